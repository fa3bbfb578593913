#pragma once
// Everything a Wine test needs: include this in a tests/e2e/*_e2e.cpp.

#include "tests/e2e/harness/child_process.h"     // IWYU pragma: export
#include "tests/e2e/harness/corvelle_program.h"  // IWYU pragma: export
#include "tests/e2e/harness/corvelle_run.h"      // IWYU pragma: export
#include "tests/e2e/harness/give_input.h"        // IWYU pragma: export
#include "tests/e2e/harness/host_program.h"      // IWYU pragma: export
#include "tests/e2e/harness/input.h"             // IWYU pragma: export
#include "tests/e2e/harness/log_file.h"          // IWYU pragma: export
#include "tests/e2e/harness/paths.h"             // IWYU pragma: export
#include "tests/e2e/harness/screen_pixels.h"     // IWYU pragma: export
#include "tests/e2e/harness/tray_client.h"       // IWYU pragma: export
#include "tests/e2e/harness/tray_spy.h"          // IWYU pragma: export
#include "tests/e2e/harness/wait.h"              // IWYU pragma: export
#include "tests/e2e/harness/xdotool.h"           // IWYU pragma: export
