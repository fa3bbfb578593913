#include "support/registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/unit/fakes/fake_registry.h"

namespace corvelle {
namespace {

using Names = std::vector<std::string>;
constexpr RegKeyHandle HKCU = reg::HKEY_CURRENT_USER;

class RegistryTest : public ::testing::Test {
 protected:
  fake::FakeRegistry fake;
  TQvRegIniFile ini{fake};

  std::string Message(const std::function<void()>& action) {
    try {
      action();
    } catch (const ERegistryException& error) {
      return error.what();
    }
    return "no error";
  }
};

TEST_F(RegistryTest, PathsWithABackslashStartAtTheRootOthersAtTheCurrentKey) {
  fake.CreatePath(HKCU, "Software\\A\\B");
  fake.CreatePath(HKCU, "B");

  ASSERT_TRUE(ini.OpenKey("Software", false));  // no key open: from the root
  EXPECT_EQ(ini.CurrentPath(), "Software");
  ASSERT_TRUE(ini.OpenKey("A", false));
  EXPECT_EQ(ini.CurrentPath(), "Software\\A");
  ASSERT_TRUE(ini.OpenKey("\\B", false));
  EXPECT_EQ(ini.CurrentPath(), "B");
  ini.OpenKey("\\Software\\A", false);
  ini.WriteString("B", "V", "relative");
  EXPECT_EQ(fake.GetString(HKCU, "Software\\A\\B", "V"), "relative");
  ini.WriteString("\\B", "V", "absolute");
  EXPECT_EQ(fake.GetString(HKCU, "B", "V"), "absolute");
  EXPECT_EQ(ini.CurrentPath(), "Software\\A");
}

TEST_F(RegistryTest, AFailedOpenKeepsTheCurrentKey) {
  fake.CreatePath(HKCU, "Software\\A");
  ASSERT_TRUE(ini.OpenKey("\\Software\\A", false));
  EXPECT_FALSE(ini.OpenKey("Missing", false));
  EXPECT_FALSE(fake.KeyExists(HKCU, "Software\\A\\Missing"));
  EXPECT_EQ(ini.CurrentPath(), "Software\\A");
  EXPECT_NE(ini.CurrentKey(), 0u);

  ASSERT_TRUE(ini.OpenKey("Missing\\Deeper", true));
  EXPECT_EQ(ini.CurrentPath(), "Software\\A\\Missing\\Deeper");
  EXPECT_TRUE(fake.KeyExists(HKCU, "Software\\A\\Missing\\Deeper"));
  ini.CloseKey();
  EXPECT_EQ(ini.CurrentKey(), 0u);
  EXPECT_EQ(ini.CurrentPath(), "");
  EXPECT_EQ(fake.OpenHandles(), 0u);
}

TEST_F(RegistryTest, ReadStringGivesTheDefaultForAMissingKeyOrValue) {
  fake.SetString(HKCU, "S", "Present", "text");
  fake.SetString(HKCU, "S", "Empty", "");
  ini.OpenKey("\\S", false);

  EXPECT_EQ(ini.ReadString("\\Nowhere", "Present", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("\\S", "Absent", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("\\S", "PRESENT", "dflt"), "text");  // names ignore case
  EXPECT_EQ(ini.ReadString("\\S", "Empty", "dflt"), "");
  EXPECT_EQ(ini.ReadString("", "Present", "dflt"), "text");  // the current key itself
  EXPECT_EQ(ini.ReadString("Present"), "text");
  EXPECT_EQ(ini.ReadString("Absent"), "");
  EXPECT_EQ(ini.CurrentPath(), "S");
  ini.CloseKey();
  EXPECT_EQ(fake.OpenHandles(), 0u);
}

TEST_F(RegistryTest, StringDataIsReadUpToItsFirstNul) {
  fake.SetValue(HKCU, "S", "NoNul", reg::REG_SZ, "abc");
  fake.SetValue(HKCU, "S", "Expand", reg::REG_EXPAND_SZ, std::string("%TEMP%\0junk", 11));
  EXPECT_EQ(ini.ReadString("\\S", "NoNul", ""), "abc");
  EXPECT_EQ(ini.ReadString("\\S", "Expand", ""), "%TEMP%");  // not expanded
}

TEST_F(RegistryTest, AValueOfAnotherTypeIsAnError) {
  fake.SetValue(HKCU, "S", "Number", reg::REG_DWORD, std::string("\x01\0\0\0", 4));
  fake.SetValue(HKCU, "S", "Blob", reg::REG_BINARY, "");
  EXPECT_EQ(Message([&] { ini.ReadString("\\S", "Number", "0"); }),
            "Invalid data type for 'Number'");
  EXPECT_EQ(Message([&] { ini.ReadString("\\S", "Blob", "0"); }), "Invalid data type for 'Blob'");
  ini.OpenKey("\\S", false);
  EXPECT_EQ(Message([&] { ini.ReadString("Number"); }), "Invalid data type for 'Number'");
  EXPECT_EQ(ini.CurrentPath(), "S");
}

TEST_F(RegistryTest, RefusedWritesAreErrors) {
  fake.RefuseWrites(HKCU, "Locked");
  EXPECT_EQ(Message([&] { ini.WriteString("\\Locked", "Value", "x"); }),
            "Failed to set data for 'Value'");

  // A key that cannot be made refuses its values as well.
  fake.RestrictAccess(HKCU, "Sealed", reg::KEY_READ);
  EXPECT_EQ(Message([&] { ini.WriteString("\\Sealed\\Sub", "Value", "x"); }),
            "Failed to set data for 'Value'");
  EXPECT_FALSE(fake.KeyExists(HKCU, "Sealed\\Sub"));

  // So does a key opened for reading only.
  TRegIniFile reader(fake, reg::KEY_READ);
  fake.CreatePath(HKCU, "Open");
  ASSERT_TRUE(reader.OpenKey("\\Open", false));
  EXPECT_EQ(Message([&] { reader.WriteString("Value", "x"); }), "Failed to set data for 'Value'");
  EXPECT_EQ(fake.GetValue(HKCU, "Open", "Value"), std::nullopt);
}

TEST_F(RegistryTest, KeyNamesAndDeletion) {
  fake.SetString(HKCU, "K\\b", "V", "1");
  fake.SetString(HKCU, "K\\A\\deep\\deeper", "V", "1");
  fake.SetString(HKCU, "K", "Value", "1");
  ASSERT_TRUE(ini.OpenKey("\\K", false));
  EXPECT_EQ(ini.GetKeyNames(), (Names{"A", "b"}));
  EXPECT_TRUE(ini.KeyExists("A\\deep"));

  EXPECT_TRUE(ini.DeleteKey("A"));  // with everything below it
  EXPECT_FALSE(fake.KeyExists(HKCU, "K\\A"));
  EXPECT_FALSE(ini.DeleteKey("A"));
  EXPECT_TRUE(ini.DeleteValue("VALUE"));
  EXPECT_FALSE(ini.DeleteValue("Value"));
  EXPECT_EQ(ini.GetKeyNames(), (Names{"b"}));
  EXPECT_FALSE(ini.DeleteKey(""));  // never the current key itself
  EXPECT_TRUE(fake.KeyExists(HKCU, "K"));
}

TEST_F(RegistryTest, DeleteKeyTreeRemovesThreeLevelsAndReopensThePreviousKey) {
  fake.SetString(HKCU, "Cfg\\Tree\\0\\a\\x", "V", "1");
  fake.SetString(HKCU, "Cfg\\Tree\\0\\b", "V", "1");
  fake.SetString(HKCU, "Cfg\\Tree\\1", "V", "1");
  fake.SetString(HKCU, "Cfg\\Tree", "V", "1");
  fake.CreatePath(HKCU, "Cfg\\Other");
  TQvRegIniFile reader(fake, reg::KEY_READ);
  ASSERT_TRUE(reader.OpenKey("\\Cfg\\Other", false));

  reader.DeleteKeyTree("\\Cfg\\Tree", true);

  EXPECT_FALSE(fake.KeyExists(HKCU, "Cfg\\Tree"));
  EXPECT_EQ(fake.SubKeyNames(HKCU, "Cfg"), (Names{"Other"}));
  EXPECT_EQ(reader.CurrentPath(), "Cfg\\Other");
  EXPECT_NE(reader.CurrentKey(), 0u);
  EXPECT_EQ(reader.Access(), reg::KEY_READ);
  EXPECT_EQ(fake.OpenHandles(), 1u);

  reader.DeleteKeyTree("\\Cfg\\Missing", true);
  EXPECT_EQ(fake.SubKeyNames(HKCU, "Cfg"), (Names{"Other"}));
  EXPECT_EQ(reader.CurrentPath(), "Cfg\\Other");
}

TEST_F(RegistryTest, DeleteKeyTreeSkipsWhatItCannotOpenAndStillRestores) {
  fake.CreatePath(HKCU, "T\\Free\\Leaf");
  fake.CreatePath(HKCU, "T\\Locked\\Leaf");
  fake.RestrictAccess(HKCU, "T\\Locked", reg::KEY_READ);

  ini.DeleteKeyTree("\\T", true);  // no key open before

  EXPECT_FALSE(fake.KeyExists(HKCU, "T\\Free"));
  EXPECT_TRUE(fake.KeyExists(HKCU, "T\\Locked\\Leaf"));
  EXPECT_EQ(ini.CurrentKey(), 0u);
  EXPECT_EQ(fake.OpenHandles(), 0u);
}

TEST_F(RegistryTest, DeleteKeyTreeWithoutRecursionIsThePlainDeletion) {
  fake.CreatePath(HKCU, "T\\Sub\\Leaf");
  ini.OpenKey("\\T", false);
  ini.DeleteKeyTree("Sub", false);
  EXPECT_FALSE(fake.KeyExists(HKCU, "T\\Sub"));
  EXPECT_EQ(ini.CurrentPath(), "T");
}

TEST_F(RegistryTest, ChangingTheRootClosesTheKey) {
  fake.CreatePath(reg::HKEY_LOCAL_MACHINE, "Machine");
  fake.CreatePath(HKCU, "User");
  ini.OpenKey("\\User", false);
  ini.SetRootKey(reg::HKEY_LOCAL_MACHINE);
  EXPECT_EQ(ini.CurrentKey(), 0u);
  EXPECT_TRUE(ini.OpenKey("Machine", false));
  EXPECT_FALSE(ini.OpenKey("\\User", false));
}

}  // namespace
}  // namespace corvelle
