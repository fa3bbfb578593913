#pragma once
// Facts about the system and the user's locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvelle {

struct ProcessEntry {
  std::uint32_t processId = 0;
  std::string exeFile;  // as the process list reports it, at most 260 characters
};

// The size of a line of text in pixels.
struct TextExtent {
  int width = 0;
  int height = 0;
};

class ISystem {
 public:
  virtual ~ISystem() = default;

  // The platform identifier of GetVersionExA (2 on the NT family); empty when
  // the call fails.
  virtual std::optional<std::uint32_t> GetVersionPlatformId() = 0;

  // A ToolHelp snapshot of the running processes; empty when the ToolHelp
  // functions are missing or the snapshot cannot be taken.
  virtual std::optional<std::vector<ProcessEntry>> GetProcessList() = 0;

  // When the process with this ID was created, in the system's own units;
  // empty when it cannot be had (no such process, no access). Together with
  // the ID it names one process: an ID can be reused, a creation time with
  // it cannot.
  virtual std::optional<std::uint64_t> GetProcessCreationTime(std::uint32_t processId) {
    (void)processId;
    return std::nullopt;
  }

  // The file name (no folder) of the program the process with this ID runs,
  // asked of the process itself: as the process list names it, without
  // walking the list. Empty when it cannot be had; the list then answers.
  virtual std::optional<std::string> GetProcessExeFile(std::uint32_t processId) {
    (void)processId;
    return std::nullopt;
  }

  // Case mapping and comparison by the rules of the user's locale (the ANSI
  // code page under Windows).
  virtual std::string AnsiUpper(std::string_view text) = 0;
  // AnsiUpper into `result`, whose buffer a caller that does this often keeps.
  virtual void AnsiUpperInto(std::string_view text, std::string& result) {
    result = AnsiUpper(text);
  }
  virtual std::string AnsiLower(std::string_view text) = 0;
  virtual bool AnsiSameText(std::string_view a, std::string_view b) = 0;

  // ANSI <-> UTF-16 in the ANSI code page.
  virtual std::string WideToAnsi(std::u16string_view text) = 0;

  // The user's decimal separator (LOCALE_SDECIMAL), for numbers stored as text.
  virtual char DecimalSeparator() = 0;

  // GetShortPathNameA with a 260-character buffer; empty on failure.
  virtual std::string GetShortPathName(std::string_view path) = 0;

  // GetSystemMetrics (SM_CYSCREEN = 1: the screen's height in pixels).
  virtual int GetSystemMetrics(int index) = 0;

  // Full path of the running program's executable.
  virtual std::string ExecutablePath() = 0;

  // The ID of the calling process (0 where a platform has none).
  virtual std::uint32_t GetCurrentProcessId() { return 0; }

  // Whether the system is a 64-bit Windows: true for a 32-bit program under
  // WoW64 and for a 64-bit program; false elsewhere.
  virtual bool Is64BitWindows() { return false; }

  // The size of `text` on one line in the system's message font (the font
  // of dialogs and controls) at `dpi`; a platform that cannot measure
  // answers 0 by 0.
  virtual TextExtent MeasureText(std::string_view text, int dpi) {
    (void)text, (void)dpi;
    return {};
  }
};

}  // namespace corvelle
