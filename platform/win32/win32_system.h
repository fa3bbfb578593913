/*
 * Win32 implementation of ISystem. Process queries return std::optional, so an empty answer stands
 * apart from a value; the other members cover case mapping, comparison and wide-to-narrow
 * conversion of text, machine facts, this executable's path and text extents at a given DPI.
 */
#pragma once
// System facts and locale rules through kernel32 and user32.

#include "platform/system.h"

namespace corvelle::win32 {

class Win32System final : public ISystem {
 public:
  std::optional<std::uint32_t> GetVersionPlatformId() override;
  std::optional<std::vector<ProcessEntry>> GetProcessList() override;
  std::optional<std::uint64_t> GetProcessCreationTime(std::uint32_t processId) override;
  std::optional<std::string> GetProcessExeFile(std::uint32_t processId) override;
  std::string AnsiUpper(std::string_view text) override;
  // Fills a string the caller owns rather than returning a new one, so one buffer can serve
  // repeated calls.
  void AnsiUpperInto(std::string_view text, std::string& result) override;
  std::string AnsiLower(std::string_view text) override;
  bool AnsiSameText(std::string_view a, std::string_view b) override;
  std::string WideToAnsi(std::u16string_view text) override;
  char DecimalSeparator() override;
  std::string GetShortPathName(std::string_view path) override;
  std::string ExecutablePath() override;
  std::uint32_t GetCurrentProcessId() override;
  bool Is64BitWindows() override;
  int GetSystemMetrics(int index) override;
  TextExtent MeasureText(std::string_view text, int dpi) override;
};

}  // namespace corvelle::win32
