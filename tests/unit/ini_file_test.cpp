/*
 * Checks IniFile, which parses profile text given to its constructor, through its three readers:
 * ReadSections lists section names, ReadSection lists one section's keys, and ReadString finds a
 * value by section and key regardless of case, returning the caller's default when either is
 * absent.
 */
#include "support/ini_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvelle {
namespace {

using Names = std::vector<std::string>;

TEST(IniFile, SectionsKeysAndValuesFollowTheProfileRules) {
  // Lines may end in CRLF, LF or a lone CR, as after "a=b". The unclosed "[Other" opens no
  // section, so the lines after it still belong to TfrmMain.
  const IniFile ini(
      "; a comment before everything\r\n"
      "orphan=outside any section\r\n"
      "  [ TfrmMain ]  \r\n"
      "  chbxStayOnTop.Caption  =  Stay on top  \r\n"
      "; chbxStayOnTop.Hint=commented out\n"
      "CHBXSTAYONTOP.CAPTION=second occurrence\n"
      "lblLanguage.Caption=\n"
      "bare key\n"
      "=no key\n"
      "aExit.Caption=a=b\r"
      "[Other\n"
      "quoted=\"  kept blanks \"\n"
      "single='x'\n"
      "half=\"open\n"
      "[tfrmmain]\n"
      "hidden=the second section of that name is not seen\n");

  // Both headers are listed, in file order, though they differ only in case.
  EXPECT_EQ(ini.ReadSections(), (Names{"TfrmMain", "tfrmmain"}));
  // Only the first TfrmMain section's keys come back, in file order, with the duplicate key listed
  // again under its own spelling. The orphan, the commented line and "=no key" are absent.
  EXPECT_EQ(ini.ReadSection("TFRMMAIN"),
            (Names{"chbxStayOnTop.Caption", "CHBXSTAYONTOP.CAPTION", "lblLanguage.Caption",
                   "bare key", "aExit.Caption", "quoted", "single", "half"}));
  struct Case {
    const char* key;
    const char* value;
  } cases[] = {
      {"chbxstayontop.caption", "Stay on top"},  // first occurrence, trimmed
      {"lblLanguage.Caption", ""},
      {"bare key", ""},
      {"aExit.Caption", "a=b"},
      {"quoted", "  kept blanks "},
      {"single", "x"},
      {"half", "\"open"},
      {"hidden", "default"},
      {"orphan", "default"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ini.ReadString("TfrmMain", c.key, "default"), c.value) << c.key;
  EXPECT_EQ(ini.ReadString("Other", "quoted", "default"), "default");  // "[Other" opens nothing
  EXPECT_EQ(ini.ReadString("Missing", "x", "default"), "default");
}

TEST(IniFile, NulEndsItsLineAndAByteOrderMarkIsSkipped) {
  using namespace std::string_view_literals;
  // The sv literal keeps the embedded NUL inside the text; a plain char literal would end there.
  const IniFile ini("\xEF\xBB\xBF[Header]\nLanguage=Deu\0tsch\nVersion=1.5\n"sv);
  EXPECT_EQ(ini.ReadSections(), Names{"Header"});
  EXPECT_EQ(ini.ReadString("header", "language", ""), "Deu");
  EXPECT_EQ(ini.ReadString("header", "version", ""), "1.5");
}

TEST(IniFile, ValuesAreCutTo2047Characters) {
  const std::string longValue(5000, 'v');
  // A value of exactly 2047 characters is kept whole, and one of 5000 is cut to 2047.
  const IniFile ini("[S]\nk=" + longValue + "\nexact=" + std::string(2047, 'e') + "\n");
  EXPECT_EQ(ini.ReadString("S", "k", ""), std::string(2047, 'v'));
  EXPECT_EQ(ini.ReadString("S", "exact", "").size(), 2047u);
}

TEST(IniFile, NameListsStopAtTheirBuffers) {
  // Names of 99 characters take 100 bytes each; with the final NUL, 163
  // fit into 16384 bytes and the 164th does not.
  std::string text;
  for (int i = 0; i < 200; ++i) {
    std::string name = std::to_string(1000 + i);
    name.resize(99, 'n');
    // Each name starts with its own four-digit number, so all 200 sections and keys are distinct.
    text += "[" + name + "]\n" + name + "=x\n";
  }
  const IniFile sections(text);
  EXPECT_EQ(sections.ReadSections().size(), 163u);
  EXPECT_EQ(sections.ReadString("1199" + std::string(95, 'n'), "1199" + std::string(95, 'n'), "-"),
            "x");  // a section beyond the list is still readable by name

  std::string keys = "[S]\n";
  for (int i = 0; i < 200; ++i) {
    std::string key = std::to_string(1000 + i);
    key.resize(99, 'k');
    keys += key + "=v\n";
  }
  EXPECT_EQ(IniFile(keys).ReadSection("S").size(), 163u);
}

}  // namespace
}  // namespace corvelle
