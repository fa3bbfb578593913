/*
 * Drives UninstallCleanup and UninstallBatchLines against a fake platform and checks what each
 * Windows family leaves behind. On the default NT family, the library and install folder are
 * queued with MoveFileEx and the logon value is removed. On platform id 1, a batch file is written
 * into the Windows folder, plus a RunOnce value that runs it through command.com. The fixture
 * creates the machine RunOnce key and gives "C:\Windows Folder" a short form, so tests can see
 * which form of the Windows folder ends up in paths.
 */
#include "app/uninstall.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/fakes/fake_platform.h"

namespace corvelle {
namespace {

using Lines = std::vector<std::string>;
constexpr RegKeyHandle HKLM = reg::HKEY_LOCAL_MACHINE;
constexpr std::string_view kRunOnce = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
// Batch path under the fake's default Windows folder, as the absence and presence checks below
// expect.
constexpr char kBatch[] = "C:\\WINDOWS\\RorORAR.bat";

class UninstallTest : public ::testing::Test {
 protected:
  UninstallTest() {
    // UninstallCleanup writes into this key only if it already exists;
    // AMissingRunOnceKeyLeavesTheBatchFileAlone shows the case without it.
    fake.registry.CreatePath(HKLM, kRunOnce);
    fake.system.shortPaths["C:\\Windows Folder"] = "C:\\WINDOW~1";
  }

  // Platform id 1 selects the batch-file path; by default the fake reports the family for which
  // IsWinNT holds.
  void UseOlderFamily() { fake.system.platformId = 1; }

  fake::FakePlatform fake;
};

TEST_F(UninstallTest, TheNtFamilyAsksForTheLibraryAndTheFolderToGoAtRestart) {
  UninstallCleanup(fake);

  ASSERT_EQ(fake.files.moveFileExCalls.size(), 2u);
  EXPECT_EQ(fake.files.moveFileExCalls[0].existingPath, "C:\\Program Files\\Corvelle\\Razido.dll");
  // Order matters: the library request comes before the folder that contains it.
  EXPECT_EQ(fake.files.moveFileExCalls[1].existingPath, "C:\\Program Files\\Corvelle\\");
  for (const auto& call : fake.files.moveFileExCalls) {
    // An empty new path asks for deletion at restart rather than a rename.
    EXPECT_EQ(call.newPath, "");
    EXPECT_EQ(call.flags, 5u);
  }
  EXPECT_FALSE(fake.files.FileExists(kBatch));
  EXPECT_TRUE(fake.registry.ValueNames(HKLM, kRunOnce).empty());

  // On a 64-bit Windows the 64-bit library goes with them.
  fake.files.moveFileExCalls.clear();
  fake.system.is64BitWindows = true;
  // The 64-bit library's request sits between the 32-bit library and the folder, so the folder
  // stays last.
  UninstallCleanup(fake);
  ASSERT_EQ(fake.files.moveFileExCalls.size(), 3u);
  EXPECT_EQ(fake.files.moveFileExCalls[1].existingPath,
            "C:\\Program Files\\Corvelle\\Razido64.dll");
}

TEST_F(UninstallTest, TheLogonEntryGoesFromTheMachinesAndTheUsersKey) {
  constexpr RegKeyHandle HKCU = reg::HKEY_CURRENT_USER;
  fake.registry.SetString(HKLM, kRunOnce, "Corvelle", "\"C:\\x\\corvelle.exe\" /start");
  fake.registry.CreatePath(HKCU, kRunOnce);
  fake.registry.SetString(HKCU, kRunOnce, "Corvelle", "\"C:\\x\\corvelle.exe\" /start");
  fake.registry.SetString(HKCU, kRunOnce, "Other", "other.exe");

  UninstallCleanup(fake);

  EXPECT_TRUE(fake.registry.ValueNames(HKLM, kRunOnce).empty());
  EXPECT_EQ(fake.registry.ValueNames(HKCU, kRunOnce), (Lines{"Other"}));
}

TEST_F(UninstallTest, TheOlderFamilyWritesTheBatchFileAndItsRunOnceValue) {
  UseOlderFamily();
  fake.files.windowsDirectory = "C:\\Windows Folder";

  UninstallCleanup(fake);
  // Running twice shows the value name is reused instead of a second value being added, and the
  // file is rewritten, not appended to.
  UninstallCleanup(fake);  // a second run rewrites the same file and value

  // Paths inside the file use the short Windows folder from the fixture, and the last line deletes
  // the batch file itself once the rest has run.
  EXPECT_EQ(fake.files.ReadFile("C:\\WINDOW~1\\RorORAR.bat"),
            "@echo off\r\n"
            "del \"C:\\Program Files\\Corvelle\\Razido.dll\"\r\n"
            "rmdir \"C:\\Program Files\\Corvelle\"\r\n"
            "echo Corvelle has been removed.\r\n"
            "echo Please close this window.\r\n"
            "echo -------------------------------------\r\n"
            "del \"C:\\WINDOW~1\\RorORAR.bat\"\r\n");
  EXPECT_EQ(fake.registry.ValueNames(HKLM, kRunOnce), (Lines{"Unistall Corvelle"}));
  EXPECT_EQ(fake.registry.GetString(HKLM, kRunOnce, "Unistall Corvelle"),
            "command.com /c C:\\WINDOW~1\\RorORAR.bat");
  EXPECT_TRUE(fake.files.moveFileExCalls.empty());
}

// % is doubled because batch expands variables even inside quotes, while & ^ | < > stay as given
// once quoted; a folder without a trailing backslash still gets one before the library name, and
// rmdir drops it.
TEST_F(UninstallTest, FolderNamesCannotSplitOrAddBatchCommands) {
  const struct {
    std::string folder;
    std::string del;
    std::string rmdir;
  } cases[] = {
      {"C:\\Tools & Co\\Corvelle\\", "del \"C:\\Tools & Co\\Corvelle\\Razido.dll\"",
       "rmdir \"C:\\Tools & Co\\Corvelle\""},
      {"C:\\a^b|c>d<e\\", "del \"C:\\a^b|c>d<e\\Razido.dll\"", "rmdir \"C:\\a^b|c>d<e\""},
      // Variables expand even inside quotes.
      {"C:\\50%off%x\\", "del \"C:\\50%%off%%x\\Razido.dll\"", "rmdir \"C:\\50%%off%%x\""},
      {"C:\\NoSlash", "del \"C:\\NoSlash\\Razido.dll\"", "rmdir \"C:\\NoSlash\""},
  };
  for (const auto& c : cases) {
    const Lines lines = UninstallBatchLines(c.folder, "C:\\WINDOWS");
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1], c.del);
    EXPECT_EQ(lines[2], c.rmdir);
    EXPECT_EQ(lines[6], "del \"C:\\WINDOWS\\RorORAR.bat\"");
  }
}

TEST_F(UninstallTest, NoWindowsFolderMeansNothingIsDone) {
  // Platform ids 1 and 2 alike must leave no request, file or value when the Windows folder is
  // empty.
  for (const std::uint32_t family : {1u, 2u}) {
    fake.system.platformId = family;
    fake.files.windowsDirectory.clear();
    UninstallCleanup(fake);
  }
  EXPECT_TRUE(fake.files.moveFileExCalls.empty());
  EXPECT_TRUE(fake.files.FindFiles("*").empty());
  EXPECT_TRUE(fake.registry.ValueNames(HKLM, kRunOnce).empty());
}

TEST_F(UninstallTest, AMissingRunOnceKeyLeavesTheBatchFileAlone) {
  UseOlderFamily();
  // A separate platform whose RunOnce key was never created; the fixture's UseOlderFamily call
  // does not reach it, hence the explicit platform id.
  fake::FakePlatform bare;  // no run-once key at all
  bare.system.platformId = 1;
  UninstallCleanup(bare);
  // The batch file is still written; only the RunOnce value is skipped.
  EXPECT_TRUE(bare.files.FileExists(kBatch));
  EXPECT_FALSE(bare.registry.GetString(HKLM, kRunOnce, "Unistall Corvelle").has_value());
}

TEST_F(UninstallTest, ABatchFileThatCannotBeWrittenStopsWithAnError) {
  UseOlderFamily();
  // No value is written when the file fails, so the file is written before the registry value.
  fake.files.locked.insert(kBatch);
  EXPECT_THROW(UninstallCleanup(fake), std::runtime_error);
  EXPECT_TRUE(fake.registry.ValueNames(HKLM, kRunOnce).empty());
}

TEST_F(UninstallTest, WithoutAShortFormTheLongWindowsFolderIsUsed) {
  UseOlderFamily();
  fake.files.windowsDirectory = "D:\\WinNoShort";
  UninstallCleanup(fake);
  EXPECT_TRUE(fake.files.FileExists("D:\\WinNoShort\\RorORAR.bat"));
  EXPECT_EQ(fake.registry.GetString(HKLM, kRunOnce, "Unistall Corvelle"),
            "command.com /c D:\\WinNoShort\\RorORAR.bat");
}

}  // namespace
}  // namespace corvelle
