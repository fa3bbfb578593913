/*
 * Unit tests for TWinAutostart against a fake registry and system: each test sets up run keys
 * under the machine and user roots, drives SetAutoStart, WriteEntry, AutoStart and the setters,
 * and reads the values back. The value written is the quoted executable path, a blank and the
 * parameters. When the machine key is missing or refuses the value, the value goes to the user's
 * key instead, and values under both keys are read and removed. Registry failures come out as
 * ERegistryException, thrown once for each run of consecutive failures.
 */
#include "support/autostart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/fakes/fake_platform.h"

namespace corvelle {
namespace {

using Names = std::vector<std::string>;
constexpr RegKeyHandle HKLM = reg::HKEY_LOCAL_MACHINE;
constexpr RegKeyHandle HKCU = reg::HKEY_CURRENT_USER;
// The entry expected for the fake's default executable path with the parameters "/start".
constexpr char kData[] = "\"C:\\Program Files\\Corvelle\\corvelle.exe\" /start";
// The tests read the autostart's values back through this path, although RunOnceKeyPath below
// starts with a backslash and differs in case.
constexpr std::string_view kRunOnce = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

class AutostartTest : public ::testing::Test {
 protected:
  // Only the machine RunOnce key exists by default; tests that need the user key create it, and a
  // missing machine key is tested on a separate platform.
  AutostartTest() { fake.registry.CreatePath(HKLM, kRunOnce); }

  fake::FakePlatform fake;
  // A machine-wide RunOnce entry named Corvelle with the parameters /start, the setup most tests
  // use.
  TWinAutostart autostart{fake, "Corvelle", "/start", TAutoStartKind::askLocalMachine,
                          TAutoStartKey::askRunOnce};

  std::optional<std::string> Entry() { return fake.registry.GetString(HKLM, kRunOnce, "Corvelle"); }
  std::optional<std::string> UserEntry() {
    return fake.registry.GetString(HKCU, kRunOnce, "Corvelle");
  }
};

TEST_F(AutostartTest, TheKeyPathsAreTheRunKeysFromTheRoot) {
  EXPECT_EQ(RunKeyPath, "\\SOFTWARE\\MICROSOFT\\WINDOWS\\CurrentVersion\\Run");
  EXPECT_EQ(RunOnceKeyPath, "\\SOFTWARE\\MICROSOFT\\WINDOWS\\CurrentVersion\\RunOnce");
}

// Construction neither writes a value nor leaves a registry handle open.
TEST_F(AutostartTest, ConstructionTouchesNothing) {
  EXPECT_TRUE(fake.registry.ValueNames(HKLM, kRunOnce).empty());
  EXPECT_EQ(fake.registry.OpenHandles(), 0u);
}

TEST_F(AutostartTest, WritesTheQuotedPathABlankAndTheParameters) {
  autostart.SetAutoStart(true);
  EXPECT_EQ(Entry(), "\"C:\\Program Files\\Corvelle\\corvelle.exe\" /start");
  EXPECT_TRUE(autostart.AutoStart());
}

// The second write, made after the executable has moved, replaces the value rather than adding a
// second one.
TEST_F(AutostartTest, WritingTwiceLeavesOneValue) {
  autostart.SetAutoStart(true);
  fake.system.executablePath = "D:\\Moved\\corvelle.exe";
  autostart.SetAutoStart(true);
  EXPECT_EQ(fake.registry.ValueNames(HKLM, kRunOnce), (Names{"Corvelle"}));
  EXPECT_EQ(Entry(), "\"D:\\Moved\\corvelle.exe\" /start");
}

// Switching off with no value present neither throws nor creates anything; after WriteEntry,
// switching off removes the value.
TEST_F(AutostartTest, SwitchingOffRemovesTheValueAndIsQuietWithoutOne) {
  autostart.SetAutoStart(false);
  EXPECT_TRUE(fake.registry.ValueNames(HKLM, kRunOnce).empty());
  autostart.WriteEntry();
  autostart.SetAutoStart(false);
  EXPECT_EQ(Entry(), std::nullopt);
  EXPECT_FALSE(autostart.AutoStart());
}

// AutoStart only checks that a non-empty string is stored under the name, not what it holds; names
// match without case, so "corvelle" overwrites the same value.
TEST_F(AutostartTest, ReadingOnlyTestsThatTheValueIsNotEmpty) {
  fake.registry.SetString(HKLM, kRunOnce, "Corvelle", "");
  EXPECT_FALSE(autostart.AutoStart());
  fake.registry.SetString(HKLM, kRunOnce, "Corvelle", "C:\\Other\\program.exe");
  EXPECT_TRUE(autostart.AutoStart());
  fake.registry.SetString(HKLM, kRunOnce, "corvelle", "x");  // the same name
  EXPECT_TRUE(autostart.AutoStart());
}

// A REG_DWORD stored under the name makes AutoStart throw ERegistryException naming the value.
TEST_F(AutostartTest, AValueThatIsNoStringIsAnError) {
  fake.registry.SetValue(HKLM, kRunOnce, "Corvelle", reg::REG_DWORD, std::string(4, '\1'));
  try {
    autostart.AutoStart();
    FAIL() << "no error";
  } catch (const ERegistryException& error) {
    EXPECT_STREQ(error.what(), "Invalid data type for 'Corvelle'");
  }
}

// The bare platform has no machine RunOnce key; SetAutoStart neither creates it nor fails, but
// writes under HKCU, which AutoStart then reads.
TEST_F(AutostartTest, AMissingMachineKeyIsNeverCreatedAndTheUserKeyStandsIn) {
  fake::FakePlatform bare;
  TWinAutostart other{bare, "Corvelle", "/start", TAutoStartKind::askLocalMachine,
                      TAutoStartKey::askRunOnce};
  other.SetAutoStart(true);
  EXPECT_FALSE(bare.registry.KeyExists(HKLM, kRunOnce));
  EXPECT_EQ(bare.registry.GetString(HKCU, kRunOnce, "Corvelle"), kData);
  EXPECT_TRUE(other.AutoStart());
}

// A standard user's process: the machine's run key reads but takes nothing.
TEST_F(AutostartTest, AMachineKeyThatRefusesTheValueSendsItToTheUsersKey) {
  // Each case makes the machine key refuse in a different way; writing, rewriting and removing
  // must all go to the user key in both cases.
  struct Case {
    const char* name;
    void (*refuse)(fake::FakeRegistry&);
  };
  const Case cases[] = {
      {"no write access",
       [](fake::FakeRegistry& r) { r.RestrictAccess(HKLM, kRunOnce, reg::KEY_READ); }},
      {"write refused", [](fake::FakeRegistry& r) { r.RefuseWrites(HKLM, kRunOnce); }},
  };
  for (const Case& c : cases) {
    fake::FakePlatform user;
    user.registry.CreatePath(HKLM, kRunOnce);
    user.registry.SetString(HKLM, kRunOnce, "Corvelle", "set by an administrator");
    c.refuse(user.registry);
    TWinAutostart entry{user, "Corvelle", "/start", TAutoStartKind::askLocalMachine,
                        TAutoStartKey::askRunOnce};

    entry.SetAutoStart(true);  // the machine's value cannot be removed either
    EXPECT_EQ(user.registry.GetString(HKCU, kRunOnce, "Corvelle"), kData) << c.name;
    // The administrator's machine value survives the write here and the switch-off below.
    EXPECT_EQ(user.registry.GetString(HKLM, kRunOnce, "Corvelle"), "set by an administrator");
    entry.WriteEntry();  // the periodic rewrite goes the same way
    EXPECT_EQ(user.registry.ValueNames(HKCU, kRunOnce), (Names{"Corvelle"})) << c.name;

    entry.SetAutoStart(false);
    EXPECT_EQ(user.registry.GetString(HKCU, kRunOnce, "Corvelle"), std::nullopt) << c.name;
  }
}

// A value under the user key alone makes AutoStart true; a successful machine write removes it,
// and switching off removes both.
TEST_F(AutostartTest, TheUsersValueIsReadAndRemovedBesideTheMachinesOne) {
  fake.registry.CreatePath(HKCU, kRunOnce);
  fake.registry.SetString(HKCU, kRunOnce, "Corvelle", "left by an earlier run");
  EXPECT_TRUE(autostart.AutoStart());
  // Once the machine key takes the value, one value starts the program.
  autostart.WriteEntry();
  EXPECT_EQ(Entry(), kData);
  EXPECT_EQ(UserEntry(), std::nullopt);
  fake.registry.SetString(HKCU, kRunOnce, "Corvelle", "left by an earlier run");
  autostart.SetAutoStart(false);
  EXPECT_EQ(Entry(), std::nullopt);
  EXPECT_EQ(UserEntry(), std::nullopt);
  EXPECT_FALSE(autostart.AutoStart());
}

// With read-only access the machine value is neither removed nor reported as an error, and
// AutoStart still sees it until all access is taken away.
TEST_F(AutostartTest, ARunKeyWithoutWriteAccessIsLeftAlone) {
  fake.registry.SetString(HKLM, kRunOnce, "Corvelle", "set by an administrator");
  fake.registry.RestrictAccess(HKLM, kRunOnce, reg::KEY_READ);
  autostart.SetAutoStart(false);
  EXPECT_EQ(Entry(), "set by an administrator");
  EXPECT_TRUE(autostart.AutoStart());

  fake.registry.RestrictAccess(HKLM, kRunOnce, 0);
  EXPECT_FALSE(autostart.AutoStart());
}

// When both keys refuse, the first failure throws, a repeat while still failing stays quiet, and
// after a success the next failure throws again.
TEST_F(AutostartTest, AValueNoKeyTakesIsAnErrorOncePerRunOfFailures) {
  fake.registry.RefuseWrites(HKLM, kRunOnce);
  fake.registry.CreatePath(HKCU, kRunOnce);
  fake.registry.RefuseWrites(HKCU, kRunOnce);
  try {
    autostart.SetAutoStart(true);
    FAIL() << "no error";
  } catch (const ERegistryException& error) {
    EXPECT_STREQ(error.what(), "Failed to set data for 'Corvelle'");
  }
  EXPECT_NO_THROW(autostart.WriteEntry());  // the same failure again: told already
  EXPECT_FALSE(autostart.AutoStart());

  fake::FakePlatform other;
  other.registry.CreatePath(HKLM, kRunOnce);
  other.registry.RestrictAccess(HKLM, kRunOnce, reg::KEY_READ);
  other.registry.RestrictAccess(HKCU, kRunOnce, reg::KEY_READ);
  TWinAutostart entry{other, "Corvelle", "/start", TAutoStartKind::askLocalMachine,
                      TAutoStartKey::askRunOnce};
  EXPECT_THROW(entry.WriteEntry(), ERegistryException);
  other.registry.RestrictAccess(HKLM, kRunOnce, reg::KEY_ALL_ACCESS);
  entry.WriteEntry();  // a success in between: the next failure is told again
  other.registry.RestrictAccess(HKLM, kRunOnce, reg::KEY_READ);
  EXPECT_THROW(entry.WriteEntry(), ERegistryException);
}

// The key setting chooses RunOnce or Run and the kind chooses HKCU or HKLM; each case creates only
// its own key and checks the value WriteEntry puts there.
TEST_F(AutostartTest, KindAndKeySelectRootAndRunKey) {
  struct Case {
    TAutoStartKind kind;
    TAutoStartKey key;
    RegKeyHandle root;
    std::string_view path;
  };
  const Case cases[] = {
      {TAutoStartKind::askCurrentUser, TAutoStartKey::askRunOnce, reg::HKEY_CURRENT_USER,
       RunOnceKeyPath},
      {TAutoStartKind::askCurrentUser, TAutoStartKey::askRun, reg::HKEY_CURRENT_USER, RunKeyPath},
      {TAutoStartKind::askLocalMachine, TAutoStartKey::askRun, HKLM, RunKeyPath},
  };
  for (const Case& c : cases) {
    fake::FakePlatform other;
    other.registry.CreatePath(c.root, c.path);
    TWinAutostart entry{other, "App", "-x", c.kind, c.key};
    entry.WriteEntry();
    EXPECT_EQ(other.registry.GetString(c.root, c.path, "App"),
              "\"C:\\Program Files\\Corvelle\\corvelle.exe\" -x")
        << c.path;
  }
}

// SetAlias with a name that differs only in case keeps the value; a different name, or new
// parameters, removes the written value first.
TEST_F(AutostartTest, ChangedSettingsRemoveTheOldValueFirst) {
  autostart.WriteEntry();
  autostart.SetAlias("CORVELLE");  // the same name: kept
  EXPECT_TRUE(Entry().has_value());
  autostart.SetAlias("Renamed");
  EXPECT_EQ(Entry(), std::nullopt);
  autostart.WriteEntry();
  autostart.SetAppParams("/other");
  EXPECT_TRUE(fake.registry.ValueNames(HKLM, kRunOnce).empty());
}

// WriteEntry leaves one registry handle open, and destroying the object closes it while the value
// stays.
TEST_F(AutostartTest, TheAccessorKeyIsClosedWithTheObject) {
  {
    TWinAutostart local{fake, "Corvelle", "/start", TAutoStartKind::askLocalMachine,
                        TAutoStartKey::askRunOnce};
    local.WriteEntry();
    EXPECT_EQ(fake.registry.OpenHandles(), 1u);  // kept open between operations
  }
  EXPECT_EQ(fake.registry.OpenHandles(), 0u);
  EXPECT_TRUE(Entry().has_value());  // the value outlives the object
}

}  // namespace
}  // namespace corvelle
