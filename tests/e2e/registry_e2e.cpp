// The registry section store, the remembered icon parameters and the
// autostart value against Wine's real registry, read back with advapi32.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/win32/handles.h"
#include "platform/win32/win32_platform.h"
#include "support/autostart.h"
#include "support/registry.h"
#include "tray/icon_params.h"

namespace corvelle {
namespace {

// Paths relative to a root, without the leading backslash that the section store's paths carry;
// JoinBase and the save and load calls add it.
constexpr char kBase[] = "Software\\Wystan\\Corvelle";
constexpr char kAutoHideFiles[] = "Software\\Wystan\\Corvelle\\TrayIconManager\\AutoHideFiles";
constexpr char kRunOnce[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// The system's own spelling of the roots (sign-extended on 64-bit).
HKEY Root(RegKeyHandle root) {
  // Going through LONG first makes a 32-bit value with its top bit set negative, so on 64-bit, for
  // example, 0x80000000 widens to 0xFFFFFFFF80000000 and not to 0x0000000080000000.
  return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(root)));
}

// Keeps the type and the exact stored bytes, terminator included; the defaulted == lets whole
// value maps be compared in one expectation.
struct RawValue {
  DWORD type = 0;
  std::string data;
  bool operator==(const RawValue&) const = default;
};

// What advapi32 itself reports under a key: subkey names and every value.
struct RawKey {
  // Stays false when the key cannot be opened, and both lists are then empty.
  bool exists = false;
  std::vector<std::string> subKeys;
  std::map<std::string, RawValue> values;
};

// Opens the key read-only, then lists subkeys and values in the order advapi32 enumerates them,
// stopping each loop at the first nonzero return; names must fit 256 bytes and data 1024, or the
// listing ends there.
RawKey ReadRaw(RegKeyHandle root, const std::string& path) {
  RawKey result;
  HKEY opened = nullptr;
  if (::RegOpenKeyExA(Root(root), path.c_str(), 0, reg::KEY_READ, &opened) != 0) return result;
  win32::UniqueKey key(opened);
  result.exists = true;
  char name[256];
  for (DWORD i = 0;; ++i) {
    // Reset on every pass because the call overwrites it with the length of the name it returned.
    DWORD length = sizeof name;
    if (::RegEnumKeyExA(key.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != 0) {
      break;
    }
    // The returned length leaves out the terminating NUL, so the name is built from the buffer and
    // that length.
    result.subKeys.emplace_back(name, length);
  }
  for (DWORD i = 0;; ++i) {
    DWORD nameLength = sizeof name;
    BYTE data[1024];
    DWORD dataLength = sizeof data;
    DWORD type = 0;
    if (::RegEnumValueA(key.get(), i, name, &nameLength, nullptr, &type, data, &dataLength) != 0) {
      break;
    }
    // Stored byte for byte, so a string value keeps its trailing NUL, which is why Sz appends one.
    result.values[std::string(name, nameLength)] =
        RawValue{type, std::string(reinterpret_cast<const char*>(data), dataLength)};
  }
  return result;
}

// The bytes a REG_SZ value holds: Sz("ab") is type REG_SZ with the three bytes 'a', 'b', 0.
RawValue Sz(const std::string& text) { return RawValue{reg::REG_SZ, text + std::string(1, 0)}; }

std::string ExecutablePath() {
  char path[MAX_PATH];
  // The running test program's path; the autostart value is expected to name it.
  const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length);
}

class RegistryE2E : public ::testing::Test {
 protected:
  // Removes the whole base tree, so every test starts without it; TearDown reuses this so no test
  // leaves keys behind.
  void SetUp() override { TQvRegIniFile(win.platform().registry).DeleteKeyTree(JoinBase(), true); }
  void TearDown() override { SetUp(); }

  static std::string JoinBase() { return std::string("\\") + kBase; }

  win32::Win32Platform win;
  // Declared after win, so it binds to a platform that is already built.
  IRegistry& registry = win.platform().registry;
};

TEST_F(RegistryE2E, IconParamsRoundTripWithTheExactLayout) {
  TIconParams params(win);
  params.FindOrAdd("NOTEPAD.EXE", "Notepad", false);
  params.FindOrAdd("C:\\PROGRAM FILES\\MAIL\\MAIL.EXE", "", false);
  // The last argument true places this entry first, so the list becomes this editor, Notepad, then
  // the mail program.
  params.FindOrAdd(
      "\xC9"
      "DITEUR.EXE",
      "TEditor", true);  // Windows-1252 bytes, placed first
  params.Items(1).IconState = IconStateAutoHide;
  params.Items(2).IconState = IconStateHidden;
  params.Items(2).LastAccessTime = 45000;
  // Items 0 and 1 keep the stamp FindOrAdd gave them, read once here as a decimal string; only
  // item 2 is changed, to 45000.
  const std::string today = std::to_string(static_cast<long>(params.Items(0).LastAccessTime));

  // Saves need write access; the load below uses TRegIniFile with read access only.
  TQvRegIniFile writer(registry, reg::KEY_ALL_ACCESS);
  params.SaveToRegistry(&writer, std::string("\\") + kAutoHideFiles);

  const RawKey key = ReadRaw(reg::HKEY_CURRENT_USER, kAutoHideFiles);
  ASSERT_TRUE(key.exists);
  // One numbered subkey per item in list order, and nothing stored directly under the key.
  EXPECT_EQ(key.subKeys, (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_TRUE(key.values.empty());
  // Every field is saved as REG_SZ text: AutoHide comes out as "1", Hidden as "0", the untouched
  // first item as "2", and Order is the item's position.
  const std::map<std::string, RawValue> expected[] = {
      {{"ExeName", Sz("\xC9"
                      "DITEUR.EXE")},
       {"IconState", Sz("2")},
       {"Order", Sz("0")},
       {"ClassName", Sz("TEditor")},
       {"LastAccessTime", Sz(today)}},
      {{"ExeName", Sz("NOTEPAD.EXE")},
       {"IconState", Sz("1")},
       {"Order", Sz("1")},
       {"ClassName", Sz("Notepad")},
       {"LastAccessTime", Sz(today)}},
      {{"ExeName", Sz("C:\\PROGRAM FILES\\MAIL\\MAIL.EXE")},
       {"IconState", Sz("0")},
       {"Order", Sz("2")},
       {"ClassName", Sz("")},
       {"LastAccessTime", Sz("45000")}},
  };
  for (int n = 0; n < 3; ++n) {
    const RawKey entry =
        ReadRaw(reg::HKEY_CURRENT_USER, std::string(kAutoHideFiles) + "\\" + std::to_string(n));
    EXPECT_TRUE(entry.subKeys.empty());
    EXPECT_EQ(entry.values, expected[n]) << "subkey " << n;
  }

  // A different store type with read access reads back what the writer saved.
  TRegIniFile reader(registry, reg::KEY_READ);
  TIconParams loaded(win);
  loaded.LoadFromRegistry(&reader, std::string("\\") + kAutoHideFiles);
  ASSERT_EQ(loaded.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(loaded.Items(i).ExeName, params.Items(i).ExeName);
    EXPECT_EQ(loaded.Items(i).IconState, params.Items(i).IconState);
    EXPECT_EQ(loaded.Items(i).Order, i);
    EXPECT_EQ(loaded.Items(i).ClassName, params.Items(i).ClassName);
    EXPECT_EQ(loaded.Items(i).LastAccessTime, params.Items(i).LastAccessTime);
  }
  // The load leaves no key open.
  EXPECT_EQ(reader.CurrentKey(), 0u);
}

TEST_F(RegistryE2E, ASmallerSaveLeavesNoStaleEntries) {
  TIconParams params(win);
  for (const char* name : {"A.EXE", "B.EXE", "C.EXE"}) params.FindOrAdd(name, "", false);
  TQvRegIniFile writer(registry, reg::KEY_ALL_ACCESS);
  params.SaveToRegistry(&writer, std::string("\\") + kAutoHideFiles);

  TIconParams smaller(win);
  smaller.FindOrAdd("Z.EXE", "", false);
  // The same writer saves one item over three; keys "1" and "2" must go and "0" must hold the new
  // item.
  smaller.SaveToRegistry(&writer, std::string("\\") + kAutoHideFiles);

  EXPECT_EQ(ReadRaw(reg::HKEY_CURRENT_USER, kAutoHideFiles).subKeys,
            (std::vector<std::string>{"0"}));
  EXPECT_EQ(
      ReadRaw(reg::HKEY_CURRENT_USER, std::string(kAutoHideFiles) + "\\0").values.at("ExeName"),
      Sz("Z.EXE"));

  TIconParams empty(win);
  // An empty list still keeps the key itself but leaves no subkeys.
  empty.SaveToRegistry(&writer, std::string("\\") + kAutoHideFiles);
  const RawKey key = ReadRaw(reg::HKEY_CURRENT_USER, kAutoHideFiles);
  EXPECT_TRUE(key.exists);
  EXPECT_TRUE(key.subKeys.empty());
}

TEST_F(RegistryE2E, DeleteKeyTreeRemovesNestedKeysTheSystemWillNotDeleteAtOnce) {
  TQvRegIniFile ini(registry, reg::KEY_ALL_ACCESS);
  // Writing creates every missing key on the way, so Tree ends up with a nested chain and a
  // sibling.
  ini.WriteString(JoinBase() + "\\Tree\\a\\b\\c", "V", "deep");
  ini.WriteString(JoinBase() + "\\Tree\\d", "V", "shallow");
  // The base is made the current key first, to check that deleting a tree below it leaves it open.
  ASSERT_TRUE(ini.OpenKey(JoinBase(), false));
  HKEY opened = nullptr;
  ASSERT_EQ(::RegOpenKeyExA(Root(reg::HKEY_CURRENT_USER), kBase, 0, reg::KEY_ALL_ACCESS, &opened),
            0);
  win32::UniqueKey base(opened);
  // The system refuses to delete a key that has subkeys, so DeleteKeyTree has to remove the
  // deepest keys first.
  EXPECT_NE(::RegDeleteKeyA(base.get(), "Tree"), 0) << "a key with subkeys stays";

  ini.DeleteKeyTree(JoinBase() + "\\Tree", true);

  EXPECT_FALSE(ReadRaw(reg::HKEY_CURRENT_USER, std::string(kBase) + "\\Tree").exists);
  // The current path is reported without the leading backslash.
  EXPECT_EQ(ini.CurrentPath(), kBase);
  // A relative name resolves against the current key, so this write shows a real open handle.
  ini.WriteString("Again", "V", "x");  // the key is really open again
  EXPECT_EQ(ReadRaw(reg::HKEY_CURRENT_USER, std::string(kBase) + "\\Again").values.at("V"),
            Sz("x"));
}

TEST_F(RegistryE2E, AValueOfAnotherTypeIsAnError) {
  TQvRegIniFile ini(registry, reg::KEY_ALL_ACCESS);
  ini.WriteString(JoinBase(), "Text", "x");
  HKEY opened = nullptr;
  ASSERT_EQ(::RegOpenKeyExA(Root(reg::HKEY_CURRENT_USER), kBase, 0, reg::KEY_ALL_ACCESS, &opened),
            0);
  win32::UniqueKey key(opened);
  const DWORD number = 5;
  // A REG_DWORD value written past the store, under the same key as a string value.
  ASSERT_EQ(::RegSetValueExA(key.get(), "Number", 0, reg::REG_DWORD,
                             reinterpret_cast<const BYTE*>(&number), sizeof number),
            0);

  EXPECT_EQ(ini.ReadString(JoinBase(), "Text", ""), "x");
  try {
    // Reading a value of another type throws and does not fall back to the default.
    ini.ReadString(JoinBase(), "Number", "0");
    ADD_FAILURE() << "no error";
  } catch (const ERegistryException& error) {
    EXPECT_STREQ(error.what(), "Invalid data type for 'Number'");
  }
}

TEST(AutostartE2E, WritesTestsAndRemovesTheRunOnceValue) {
  win32::Win32Platform win;
  // Only the test makes sure the key is there: autostart never creates it.
  HKEY created = nullptr;
  // HKEY_LOCAL_MACHINE is used here, so the test needs write access there.
  ASSERT_EQ(::RegCreateKeyExA(Root(reg::HKEY_LOCAL_MACHINE), kRunOnce, 0, nullptr, 0,
                              reg::KEY_ALL_ACCESS, nullptr, &created, nullptr),
            0);
  win32::UniqueKey runOnce(created);
  TWinAutostart autostart(win, "Corvelle", "/start", TAutoStartKind::askLocalMachine,
                          TAutoStartKey::askRunOnce);

  autostart.SetAutoStart(true);
  // The value is the quoted executable path, a blank, then the parameter; operator[] inserts an
  // empty value when the name is missing, so a missing value fails the comparison instead of
  // throwing.
  EXPECT_EQ(ReadRaw(reg::HKEY_LOCAL_MACHINE, kRunOnce).values["Corvelle"],
            Sz("\"" + ExecutablePath() + "\" /start"));
  EXPECT_TRUE(autostart.AutoStart());

  // Enabling a second time keeps the state enabled.
  autostart.SetAutoStart(true);
  EXPECT_TRUE(autostart.AutoStart());

  autostart.SetAutoStart(false);
  // count is used so that checking does not insert the name.
  EXPECT_EQ(ReadRaw(reg::HKEY_LOCAL_MACHINE, kRunOnce).values.count("Corvelle"), 0u);
  EXPECT_FALSE(autostart.AutoStart());
}

}  // namespace
}  // namespace corvelle
