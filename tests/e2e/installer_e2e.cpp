// The installer made by the build, under Wine: a silent install places the
// program and its uninstall entry, the installed program runs, and a silent
// uninstall ends it cleanly and removes what the installer placed.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>

#include "platform/registry.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"
#include "platform/win32/win32_api.h"
#include "tests/e2e/harness/harness.h"
#include "tests/e2e/harness/pending_renames.h"

namespace corvelle {
namespace {

using namespace std::chrono_literals;

// The system's own spelling of a root (the core's names hide <windows.h>'s).
HKEY Root(RegKeyHandle root) {
  return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(root)));
}

constexpr char kUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvelle";
constexpr char kSettingsKey[] = "Software\\Wystan\\Corvelle\\TrayIconManager";
constexpr char kProbe[] = "InstallerProbe";
constexpr char kRunOnceKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
// An installer or uninstaller on a busy two-core machine under Wine.
constexpr auto kSetupTimeout = 60s;

std::optional<std::string> ReadString(HKEY root, const char* path, const char* name) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExA(root, path, 0, reg::KEY_QUERY_VALUE, &opened) != reg::ERROR_SUCCESS) {
    return std::nullopt;
  }
  win32::UniqueKey key(opened);
  char data[1024] = {};
  DWORD size = sizeof data - 1;
  DWORD type = 0;
  if (::RegQueryValueExA(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) !=
      reg::ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::string(data);
}

bool KeyExists(HKEY root, const char* path) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExA(root, path, 0, reg::KEY_QUERY_VALUE, &opened) != reg::ERROR_SUCCESS) {
    return false;
  }
  const win32::UniqueKey key(opened);
  return true;
}

void WriteProbeSetting() {
  HKEY created = nullptr;
  ASSERT_EQ(::RegCreateKeyExA(Root(reg::HKEY_CURRENT_USER), kSettingsKey, 0, nullptr, 0,
                              reg::KEY_ALL_ACCESS, nullptr, &created, nullptr),
            reg::ERROR_SUCCESS);
  win32::UniqueKey key(created);
  ::RegSetValueExA(key.get(), kProbe, 0, reg::REG_SZ, reinterpret_cast<const BYTE*>("1"), 2);
}

// The logon entry as a standard user's Corvelle leaves it.
void WriteUsersLogonEntry(const std::string& folder) {
  HKEY created = nullptr;
  ASSERT_EQ(::RegCreateKeyExA(Root(reg::HKEY_CURRENT_USER), kRunOnceKey, 0, nullptr, 0,
                              reg::KEY_ALL_ACCESS, nullptr, &created, nullptr),
            reg::ERROR_SUCCESS);
  win32::UniqueKey key(created);
  const std::string data = "\"" + folder + "\\corvelle.exe\" /start";
  ::RegSetValueExA(key.get(), "Corvelle", 0, reg::REG_SZ,
                   reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>(data.size() + 1));
}

void RemoveProbeSetting() {
  HKEY opened = nullptr;
  if (::RegOpenKeyExA(Root(reg::HKEY_CURRENT_USER), kSettingsKey, 0, reg::KEY_SET_VALUE, &opened) !=
      0)
    return;
  win32::UniqueKey key(opened);
  ::RegDeleteValueA(key.get(), kProbe);
}

bool Exists(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

long long FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The copies an uninstaller runs of itself from the temporary folder (it
// leaves at once so that its own file can be deleted): Au_*.exe or Un*.exe,
// by the packager's version.
int UninstallerCopies() {
  const auto processes = e2e::RunningProcesses();
  if (!processes) return -1;
  return static_cast<int>(std::count_if(processes->begin(), processes->end(), [](const auto& p) {
    const char* name = p.exeName.c_str();
    return ::_strnicmp(name, "Au_", 3) == 0 ||
           (::_strnicmp(name, "Un", 2) == 0 && ::lstrcmpiA(name, "uninstall.exe") != 0);
  }));
}

constexpr const char* kPartsOf64BitWindows[] = {"Razido64.dll", "corvelle-hook64.exe"};

bool Is64BitWindows() {
  BOOL wow64 = FALSE;
  return ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64;
}

// Gone, or (when other programs still hold it) to be deleted at restart.
bool GoneOrGoing(const std::string& path) {
  if (!Exists(path)) return true;
  std::string upper = path;
  for (char& c : upper) c = static_cast<char>(::toupper(static_cast<unsigned char>(c)));
  return e2e::PendingRenames().find(upper) != std::string::npos;
}

bool IsOwnIconAdd(const e2e::TrayEvent& event) {
  return event.message == nim::NIM_ADD && event.tip == "Corvelle";
}

// The folder the installer chose, from its uninstall entry.
std::string InstallSilently() {
  const std::string installer = e2e::ToolPath("corvelle-setup.exe");
  EXPECT_TRUE(Exists(installer)) << "the build made no installer (makensis missing?)";
  e2e::ChildProcess setup(installer, {"/S"});
  EXPECT_EQ(setup.Wait(kSetupTimeout), 0u);
  return ReadString(Root(reg::HKEY_LOCAL_MACHINE), kUninstallKey, "InstallLocation").value_or("");
}

// The uninstaller runs a copy of itself and leaves at once; that copy has
// done its work when the entry is gone and it has ended.
bool UninstallSilently(const std::string& folder, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "/S");
  e2e::ChildProcess uninstall(folder + "\\uninstall.exe", arguments);
  if (uninstall.Wait(kSetupTimeout) != 0u) return false;
  return e2e::WaitUntil(
      [] {
        return !KeyExists(Root(reg::HKEY_LOCAL_MACHINE), kUninstallKey) && UninstallerCopies() == 0;
      },
      kSetupTimeout);
}

TEST(InstallerE2E, InstallsRunsAndUninstallsSilently) {
  const std::string folder = InstallSilently();
  ASSERT_FALSE(folder.empty()) << "no uninstall entry";
  EXPECT_NE(folder.find("Program Files"), std::string::npos) << folder;
  EXPECT_EQ(FileSize(folder + "\\corvelle.exe"), FileSize(e2e::ToolPath("corvelle.exe")));
  EXPECT_EQ(FileSize(folder + "\\Razido.dll"), FileSize(e2e::ToolPath("Razido.dll")));
  EXPECT_EQ(FileSize(folder + "\\corvelle-watchdog.exe"),
            FileSize(e2e::ToolPath("corvelle-watchdog.exe")));
  for (const char* name : {"uninstall.exe", "english.lng", "deutsch.lng"}) {
    EXPECT_TRUE(Exists(folder + "\\" + name)) << name;
  }
  // The 64-bit helper and library come with a 64-bit Windows only.
  for (const char* name : kPartsOf64BitWindows) {
    if (Is64BitWindows()) {
      EXPECT_EQ(FileSize(folder + "\\" + name), FileSize(e2e::ToolPath(name))) << name;
    } else {
      EXPECT_FALSE(Exists(folder + "\\" + name)) << name;
    }
  }
  EXPECT_EQ(ReadString(Root(reg::HKEY_LOCAL_MACHINE), kUninstallKey, "DisplayName"), "Corvelle");
  EXPECT_EQ(ReadString(Root(reg::HKEY_LOCAL_MACHINE), kUninstallKey, "UninstallString"),
            "\"" + folder + "\\uninstall.exe\"");
  WriteProbeSetting();

  e2e::TraySpy spy;
  e2e::LogFile log("installed");
  e2e::ChildProcess app(folder + "\\corvelle.exe", {"/log", log.Path()});
  ASSERT_TRUE(spy.WaitFor([](const auto& events) {
    return std::any_of(events.begin(), events.end(), IsOwnIconAdd);
  })) << e2e::Describe(spy.Events());
  const e2e::TrayEvent add = spy.Events().front();
  EXPECT_TRUE(ReadString(Root(reg::HKEY_LOCAL_MACHINE), kRunOnceKey, "Corvelle").has_value())
      << "the running copy keeps its logon entry";
  WriteUsersLogonEntry(folder);

  ASSERT_TRUE(UninstallSilently(folder, {}));
  EXPECT_EQ(app.Wait(e2e::kDefaultTimeout), 0u) << "ended cleanly" << log.Dump();
  EXPECT_TRUE(log.WaitForLine("exit", 0ms)) << log.Dump();
  const auto iconEvents = spy.EventsOf(add.window, add.id);
  ASSERT_FALSE(iconEvents.empty());
  EXPECT_EQ(iconEvents.back().message, nim::NIM_DELETE) << e2e::Describe(spy.Events());

  for (const char* name :
       {"corvelle.exe", "corvelle-watchdog.exe", "uninstall.exe", "english.lng", "deutsch.lng"}) {
    EXPECT_FALSE(Exists(folder + "\\" + name)) << name;
  }
  // The hook libraries may still be loaded into other programs.
  EXPECT_TRUE(GoneOrGoing(folder + "\\Razido.dll"));
  EXPECT_TRUE(GoneOrGoing(folder + "\\Razido64.dll"));
  EXPECT_FALSE(Exists(folder + "\\corvelle-hook64.exe"));
  EXPECT_TRUE(GoneOrGoing(folder)) << "the emptied folder goes too";
  EXPECT_EQ(ReadString(Root(reg::HKEY_CURRENT_USER), kSettingsKey, kProbe), "1")
      << "settings are kept";
  for (const RegKeyHandle root : {reg::HKEY_LOCAL_MACHINE, reg::HKEY_CURRENT_USER}) {
    EXPECT_EQ(ReadString(Root(root), kRunOnceKey, "Corvelle"), std::nullopt)
        << "no logon starts the removed program";
  }
  RemoveProbeSetting();
}

TEST(InstallerE2E, AnUpgradeEndsTheRunningCopyAndSettingsGoOnlyWhenAsked) {
  std::string folder = InstallSilently();
  ASSERT_FALSE(folder.empty());
  e2e::LogFile log("upgraded");
  e2e::ChildProcess app(folder + "\\corvelle.exe", {"/log", log.Path()});
  ASSERT_TRUE(log.WaitForLine("icon shown")) << log.Dump();

  folder = InstallSilently();
  EXPECT_EQ(app.Wait(e2e::kDefaultTimeout), 0u) << "the installer ended the running copy";
  EXPECT_TRUE(Exists(folder + "\\corvelle.exe"));
  // The running copy's watchdog ended with it, so its file was replaced too.
  EXPECT_EQ(FileSize(folder + "\\corvelle-watchdog.exe"),
            FileSize(e2e::ToolPath("corvelle-watchdog.exe")));

  WriteProbeSetting();
  ASSERT_TRUE(UninstallSilently(folder, {"/REMOVESETTINGS"}));
  EXPECT_FALSE(Exists(folder + "\\corvelle.exe"));
  EXPECT_FALSE(KeyExists(Root(reg::HKEY_CURRENT_USER), kSettingsKey));
}

}  // namespace
}  // namespace corvelle
