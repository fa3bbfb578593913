#pragma once
// What the system will delete or rename at the next restart.

#include <string>

namespace corvelle::e2e {

// The machine's pending file renames (PendingFileRenameOperations), one path
// a line, upper-cased so that callers can look for a path whatever its case;
// empty when there are none.
std::string PendingRenames();

}  // namespace corvelle::e2e
