#include "app/uninstall.h"

#include <stdexcept>

#include "app/hook_link.h"
#include "app/program.h"
#include "support/autostart.h"
#include "support/registry.h"
#include "support/utils.h"

namespace corvelle {
namespace {

constexpr std::uint32_t kDeleteAtReboot =
    movefile::MOVEFILE_REPLACE_EXISTING | movefile::MOVEFILE_DELAY_UNTIL_REBOOT;

// A path as one argument of a batch command. Quotes keep blanks, '&', '|',
// '^', '<' and '>' of a folder name from splitting the command or starting
// another one; '%' is doubled because variables are expanded even inside
// quotes. A Windows path cannot hold a '"' itself.
std::string BatchArgument(std::string_view path) {
  std::string quoted = "\"";
  for (const char c : path) {
    quoted += c;
    if (c == '%') quoted += '%';
  }
  quoted += '"';
  return quoted;
}

}  // namespace

std::vector<std::string> UninstallBatchLines(std::string_view programFolder,
                                             std::string_view windowsFolder) {
  std::string_view folderOnly = programFolder;
  if (!folderOnly.empty() && folderOnly.back() == '\\') folderOnly.remove_suffix(1);
  return {
      "@echo off",
      "del " + BatchArgument(JoinPath(programFolder, HookLibraryName)),
      "rmdir " + BatchArgument(folderOnly),
      "echo Corvelle has been removed.",
      "echo Please close this window.",
      "echo " + std::string(37, '-'),
      "del " + BatchArgument(JoinPath(windowsFolder, UninstallBatchName)),
  };
}

void UninstallCleanup(Platform& platform) {
  TWinAutostart(platform, AutostartAlias, AutostartParams, TAutoStartKind::askLocalMachine,
                TAutoStartKey::askRunOnce)
      .RemoveEntry();

  const std::string programFolder = ProgramFolder(platform);
  const std::string windowsFolder = platform.files.GetWindowsDirectory();
  if (windowsFolder.empty()) return;

  if (IsWinNT(platform)) {
    platform.files.MoveFileEx(JoinPath(programFolder, HookLibraryName), "", kDeleteAtReboot);
    if (platform.system.Is64BitWindows()) {
      platform.files.MoveFileEx(JoinPath(programFolder, Hook64LibraryName), "", kDeleteAtReboot);
    }
    platform.files.MoveFileEx(programFolder, "", kDeleteAtReboot);
    return;
  }

  // The short form keeps the run-once command free of blanks; should the
  // system not give one, the long form still names the right file.
  std::string shortWindowsFolder = GetShortPath(platform, windowsFolder);
  if (shortWindowsFolder.empty()) shortWindowsFolder = windowsFolder;

  std::string text;
  for (const std::string& line : UninstallBatchLines(programFolder, shortWindowsFolder)) {
    text += line + "\r\n";
  }
  const std::string batchPath = JoinPath(shortWindowsFolder, UninstallBatchName);
  if (!platform.files.WriteTextFile(batchPath, text)) {
    throw std::runtime_error("Cannot create file \"" + batchPath + "\"");
  }

  TRegistry registry(platform.registry, reg::KEY_ALL_ACCESS);
  registry.SetRootKey(reg::HKEY_LOCAL_MACHINE);
  if (!registry.OpenKey(RunOnceKeyPath, false)) return;
  registry.WriteString(UninstallValueName, "command.com /c " + batchPath);
}

}  // namespace corvelle
