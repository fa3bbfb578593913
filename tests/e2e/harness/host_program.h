#pragma once
// A host program of tests/e2e/hosts/ and the hook's delivery to a list.

#include <optional>
#include <string>

#include "platform/notify_records.h"
#include "platform/win32/win32_api.h"
#include "tests/e2e/harness/child_process.h"

namespace corvelle::e2e {

// Starts `exeName` (beside the test) and finds its control window: class
// `className`, titled "<titlePrefix> <pid>". The test asks it questions with
// messages; the destructor closes it, and ends it by handle if it lingers.
class HostProgram {
 public:
  HostProgram(const std::string& exeName, const char* className, const std::string& titlePrefix);
  ~HostProgram();
  HostProgram(const HostProgram&) = delete;
  HostProgram& operator=(const HostProgram&) = delete;

  // The control window's answer to `message`; throws when it does not answer
  // within 10 s.
  LRESULT Ask(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  HWND Control() const { return control_; }

 private:
  std::string name_;
  ChildProcess process_;
  HWND control_ = nullptr;
};

// The hook's delivery of a notify record to `list` in `caller`'s name:
// WM_COPYDATA with a bounded wait, so that a hung list cannot hang the test.
// Nothing when the list does not answer.
std::optional<LRESULT> Deliver(HWND list, HWND caller, const void* data, DWORD size);
inline std::optional<LRESULT> Deliver(HWND list, HWND caller, const TrayNotifyRecord& record) {
  return Deliver(list, caller, &record, sizeof record);
}

}  // namespace corvelle::e2e
