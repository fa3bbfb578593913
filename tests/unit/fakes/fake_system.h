#pragma once
// System facts and the locale: a fixed single-byte (Windows-1252 style) case
// table, a settable process list and version.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"

namespace corvelle::fake {

class FakeSystem final : public ISystem {
 public:
  std::optional<std::uint32_t> platformId = 2;
  std::optional<std::vector<ProcessEntry>> processes = std::vector<ProcessEntry>{};
  std::map<std::string, std::string> shortPaths;
  char decimalSeparator = '.';
  std::string executablePath = "C:\\Program Files\\Corvelle\\corvelle.exe";

  // Creation times of processes; AddProcess gives each a later one.
  std::map<std::uint32_t, std::uint64_t> creationTimes;
  int processListWalks = 0;
  // Whether a process can be asked for its program's name (a live process
  // in the list); without it only the list names it.
  bool processesAnswer = false;

  void AddProcess(std::uint32_t processId, std::string exeFile) {
    if (!processes) processes.emplace();
    processes->push_back({processId, std::move(exeFile)});
    creationTimes[processId] = ++lastCreation_;
  }
  // The process ends, and another may take its ID.
  void RemoveProcess(std::uint32_t processId) {
    if (processes) {
      std::erase_if(*processes,
                    [&](const ProcessEntry& entry) { return entry.processId == processId; });
    }
    creationTimes.erase(processId);
  }

  std::optional<std::uint32_t> GetVersionPlatformId() override { return platformId; }
  std::optional<std::vector<ProcessEntry>> GetProcessList() override {
    ++processListWalks;
    return processes;
  }
  std::optional<std::uint64_t> GetProcessCreationTime(std::uint32_t processId) override {
    auto it = creationTimes.find(processId);
    if (it == creationTimes.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::string> GetProcessExeFile(std::uint32_t processId) override {
    if (!processesAnswer || !processes) return std::nullopt;
    for (const ProcessEntry& entry : *processes) {
      if (entry.processId == processId) return entry.exeFile;
    }
    return std::nullopt;
  }
  std::string AnsiUpper(std::string_view text) override;
  void AnsiUpperInto(std::string_view text, std::string& result) override;
  std::string AnsiLower(std::string_view text) override;
  bool AnsiSameText(std::string_view a, std::string_view b) override;
  std::string WideToAnsi(std::u16string_view text) override;
  char DecimalSeparator() override { return decimalSeparator; }
  std::string GetShortPathName(std::string_view path) override;
  std::string ExecutablePath() override { return executablePath; }
  std::uint32_t currentProcessId = 1000;  // as FakeWindows::ownProcessId
  std::uint32_t GetCurrentProcessId() override { return currentProcessId; }
  bool is64BitWindows = false;
  bool Is64BitWindows() override { return is64BitWindows; }
  int screenHeight = 768;
  int GetSystemMetrics(int index) override { return index == 1 ? screenHeight : 0; }
  // Text in a sans-serif message font of 8 points, as wide as the one the
  // programs of a fresh Wine prefix are given (an 11-pixel Arial at 96
  // DPI): each character has its own width, the line 13 pixels at 96 DPI.
  TextExtent MeasureText(std::string_view text, int dpi) override;

 private:
  std::uint64_t lastCreation_ = 0;
};

}  // namespace corvelle::fake
