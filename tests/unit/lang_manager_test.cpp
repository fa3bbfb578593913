/*
 * Tests TQvLangManager, which scans a folder for .lng files and lists each one by its Header
 * Language name. On loading, it copies each form section's "component.property" strings onto the
 * matching forms of the application, and GetString hands back free texts or the caller's default.
 * The fixture builds one TfrmMain form with nested components on a fake platform, and each test
 * fills the file system before calling SetLangDirectory. The tests also pin FindComponentDeep and
 * SetComponentProperty, and check every shipped language file against the English one.
 */
#include "support/lang_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/forms.h"
#include "framework/page_control.h"
#include "framework/std_controls.h"
#include "support/ini_file.h"
#include "tests/unit/fakes/fake_platform.h"

namespace corvelle {
namespace {

// The trailing backslash lets InFolder append bare file names.
constexpr const char* kFolder = "C:\\Program Files\\Corvelle\\";

std::string InFolder(const std::string& name) { return std::string(kFolder) + name; }

// Members are built in declaration order, so the platform and application exist before the form
// and its components, and the manager is made last over the finished application.
class LangManagerTest : public ::testing::Test {
 protected:
  fake::FakePlatform fake;
  TApplication app{fake};
  TForm& form = app.CreateForm("frmMain", "TfrmMain");
  TCheckBox& stayOnTop = form.Create<TCheckBox>("chbxStayOnTop");
  TLabel& language = form.Create<TLabel>("lblLanguage");
  TTabSheet& options = form.Create<TTabSheet>("tsOptions");
  TGroupBox& group = form.Create<TGroupBox>("grbxTrayIconList");
  TCheckBox& addToBegin = group.Create<TCheckBox>("chbxAddToBegin");  // two levels deep
  TAction& exit = form.Create<TAction>("aExit");
  TButton& exitButton = form.Create<TButton>("btnExit");
  TQvLangManager manager{app};

  void SetUp() override {
    form.SetCaption("Corvelle");
    stayOnTop.SetCaption("Stay on top");
    // Hidden so that a "Visible" line in a language file can be shown to leave it hidden.
    stayOnTop.SetVisible(false);
    language.SetCaption("Language");
    exit.SetCaption("E&xit");
    // The button takes its caption from the action, so a translated aExit must also show on
    // btnExit.
    exitButton.SetAction(&exit);
  }

  // Collects the manager's listed names by index, in scan order.
  std::vector<std::string> Languages() const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < manager.Count(); ++i) names.push_back(manager.Strings(i));
    return names;
  }
};

TEST_F(LangManagerTest, ScanListsLanguageFilesInListingOrder) {
  fake.files.AddFile(InFolder("german.lng"),
                     "[Header]\nLanguage=Deutsch\nAutor=Jana\nVersion=1.5\n[TfrmMain]\n");
  fake.files.AddFile(InFolder("readme.txt"), "[Header]\nLanguage=Not a language\n");
  fake.files.AddFolder(InFolder("old.lng"));
  fake.files.AddFile(InFolder("custom.lng"), "[TfrmMain]\nlblLanguage.Caption=Sprache\n");
  // An upper-case extension still counts as a language file. An empty Language makes the listing
  // fall back to the file name.
  fake.files.AddFile(InFolder("empty.LNG"), "[Header]\nLanguage=\n");

  manager.SetLangDirectory(kFolder);
  // readme.txt fails the extension test and old.lng is a folder, so neither is listed. custom.lng
  // has no Header section, so it is listed by its file name.
  EXPECT_EQ(Languages(), (std::vector<std::string>{"Deutsch", "custom.lng", "empty.LNG"}));
  const THeader* german = manager.Header(0);
  ASSERT_NE(german, nullptr);
  // The header keeps the bare file name, while CurrentFile keeps the full path.
  EXPECT_EQ(german->FileName, "german.lng");
  EXPECT_EQ(german->Autor, "Jana");
  EXPECT_EQ(german->Version, "1.5");

  manager.SetLangDirectory(kFolder);  // the same folder: no second scan
  EXPECT_EQ(fake.files.findCalls, 1);
  manager.ScanDirectory();  // appends without emptying
  // The rescan adds the same three files again: 3 + 3 = 6.
  EXPECT_EQ(manager.Count(), 6u);
  manager.Clear();
  EXPECT_EQ(manager.Count(), 0u);
}

TEST_F(LangManagerTest, AnEmptyFolderListsNothingAndLoadsNothing) {
  manager.SetLangDirectory(kFolder);
  EXPECT_EQ(manager.Count(), 0u);
  // Indexes out of range, past the end or negative, are ignored and do not fail.
  manager.LoadLanguageByIndex(0);
  manager.LoadLanguageByIndex(-1);
  EXPECT_EQ(manager.CurrentFile(), nullptr);
  EXPECT_EQ(manager.GetString("Other", "NoTitle", "<no title>"), "<no title>");
}

TEST_F(LangManagerTest, LoadingAppliesByClassAndComponentNameInAnyCase) {
  fake.files.AddFile(InFolder("german.lng"),
                     "[Header]\nLanguage=Deutsch\n"
                     "[tfrmmain]\n"
                     "chbxstayontop.caption=Immer oben\n"
                     "chbxStayOnTop.Visible=True\n"
                     "chbxStayOnTop\n"
                     "lblLanguage=Sprache\n"
                     "lblMissing.Caption=Fehlt\n"
                     "lblLanguage.Cap.tion=Nein\n"
                     "chbxAddToBegin.Caption=Neue Symbole oben\n"
                     "aExit.Caption=&Beenden\n"
                     "tsOptions.Caption=&Optionen\n"
                     "frmMain.Caption=Not the form itself\n"
                     "[Other]\nchbxStayOnTop.Caption=Other is no form\n");
  manager.SetLangDirectory(kFolder);
  manager.LoadLanguageByIndex(0);

  // Section and key are matched regardless of case: "[tfrmmain]" and "chbxstayontop.caption" reach
  // TfrmMain's chbxStayOnTop.
  EXPECT_EQ(stayOnTop.Caption(), "Immer oben");
  EXPECT_FALSE(stayOnTop.Visible());  // not a string property
  // Neither "lblLanguage=Sprache", which names no property, nor "lblLanguage.Cap.tion", which
  // names one the label does not have, changes the caption.
  EXPECT_EQ(language.Caption(), "Language");
  // Components under a group box are found too.
  EXPECT_EQ(addToBegin.Caption(), "Neue Symbole oben");
  EXPECT_EQ(exit.Caption(), "&Beenden");
  EXPECT_EQ(exitButton.Caption(), "&Beenden");  // follows its action
  EXPECT_EQ(options.Caption(), "&Optionen");
  // frmMain names the form itself, which is not searched as one of its own components.
  EXPECT_EQ(form.Caption(), "Corvelle");
  ASSERT_NE(manager.CurrentFile(), nullptr);
  EXPECT_EQ(manager.CurrentFile()->FileName, InFolder("german.lng"));
}

TEST_F(LangManagerTest, HeaderIsNeverAppliedNorLookedUp) {
  // A form whose class is "Header" would match the header section if that section were applied.
  TForm& headerForm = app.CreateForm("frmHeader", "Header");
  TLabel& label = headerForm.Create<TLabel>("lblTitle");
  label.SetCaption("built in");
  fake.files.AddFile(InFolder("a.lng"), "[Header]\nLanguage=A\nlblTitle.Caption=applied\n");
  manager.SetLangDirectory(kFolder);
  manager.LoadLanguageByIndex(0);
  EXPECT_EQ(label.Caption(), "built in");
  EXPECT_EQ(manager.GetString("Header", "Language", "default"), "default");
  // The Header section is kept out of the loaded file, which here holds no other section.
  EXPECT_EQ(manager.CurrentFile()->Count(), 0u);
}

TEST_F(LangManagerTest, FreeStringsFallBackToTheirDefaults) {
  fake.files.AddFile(InFolder("full.lng"),
                     "[Other]\nConfirmExit=Wirklich beenden?\nNoTitle=<ohne Titel>\n");
  fake.files.AddFile(InFolder("lacking.lng"), "[Other]\nConfirmExit=Beenden?\n");
  // In blank.lng the empty value counts as missing, and the second section, differing only in
  // case, is never read.
  fake.files.AddFile(InFolder("blank.lng"), "[Other]\nNoTitle=\n[OTHER]\nNoTitle=unseen\n");
  manager.SetLangDirectory(kFolder);
  // Before any load there is no current file, so the default comes back.
  EXPECT_EQ(manager.GetString("Other", "NoTitle", "<no title>"), "<no title>");

  struct Case {
    int index;
    const char* noTitle;
  } cases[] = {{0, "<ohne Titel>"}, {1, "<no title>"}, {2, "<no title>"}};
  for (const Case& c : cases) {
    manager.LoadLanguageByIndex(c.index);
    // The lookup ignores the case of section and key. Index 1 lacks NoTitle and index 2 leaves it
    // empty, so both fall back to the default.
    EXPECT_EQ(manager.GetString("other", "notitle", "<no title>"), c.noTitle) << c.index;
  }
  manager.LoadLanguageByIndex(0);
  EXPECT_EQ(manager.GetString("Other", "ConfirmExit", "Do you want exit?"), "Wirklich beenden?");
  EXPECT_EQ(manager.GetString("Elsewhere", "ConfirmExit", "Do you want exit?"),
            "Do you want exit?");
}

TEST_F(LangManagerTest, SwitchingLanguagesKeepsTextsTheNewFileDoesNotName) {
  fake.files.AddFile(InFolder("a.lng"),
                     "[Header]\nLanguage=A\n[TfrmMain]\nlblLanguage.Caption=Sprache\n"
                     "chbxStayOnTop.Caption=Immer oben\n");
  fake.files.AddFile(InFolder("b.lng"),
                     "[Header]\nLanguage=B\n[TfrmMain]\nchbxStayOnTop.Caption=Toujours devant\n"
                     "lblLanguage.Caption=\n");
  manager.SetLangDirectory(kFolder);
  manager.LoadLanguageByIndex(0);
  // Loading b writes only its own non-empty entries over what a left, and nothing is reset to the
  // built-in texts first.
  manager.LoadLanguageByIndex(1);
  EXPECT_EQ(stayOnTop.Caption(), "Toujours devant");
  EXPECT_EQ(language.Caption(), "Sprache");  // b's empty line counts as absent
  EXPECT_EQ(manager.CurrentFile()->FileName, InFolder("b.lng"));
}

TEST_F(LangManagerTest, EqualLanguageNamesStillLoadTheirOwnFiles) {
  fake.files.AddFile(InFolder("de1.lng"),
                     "[Header]\nLanguage=Deutsch\n[TfrmMain]\nlblLanguage.Caption=Eins\n");
  fake.files.AddFile(InFolder("de2.lng"),
                     "[Header]\nLanguage=Deutsch\n[TfrmMain]\nlblLanguage.Caption=Zwei\n");
  manager.SetLangDirectory(kFolder);
  // Two files may share a language name, and the listing keeps both.
  EXPECT_EQ(Languages(), (std::vector<std::string>{"Deutsch", "Deutsch"}));
  // Loading goes by index to each scanned file, not by the listed name.
  manager.LoadLanguageByIndex(1);
  EXPECT_EQ(language.Caption(), "Zwei");
  manager.LoadLanguageByIndex(0);
  EXPECT_EQ(language.Caption(), "Eins");
  EXPECT_EQ(manager.Header(0)->FileName, "de1.lng");
}

TEST_F(LangManagerTest, AFileThatDisappearedChangesNothing) {
  fake.files.AddFile(InFolder("a.lng"), "[TfrmMain]\nlblLanguage.Caption=A\n");
  fake.files.AddFile(InFolder("b.lng"), "[TfrmMain]\nlblLanguage.Caption=B\n");
  manager.SetLangDirectory(kFolder);
  // Removed after the scan, so the listing still has it at index 0.
  fake.files.RemoveFile(InFolder("a.lng"));
  manager.LoadLanguageByIndex(0);
  // A failed read leaves no current file and the forms untouched.
  EXPECT_EQ(manager.CurrentFile(), nullptr);
  manager.LoadLanguageByIndex(1);
  fake.files.RemoveFile(InFolder("b.lng"));
  manager.CurrentFile()->LoadFromFile(InFolder("b.lng"));  // keeps what it holds
  // The one TfrmMain section is still held.
  EXPECT_EQ(manager.CurrentFile()->Count(), 1u);
  EXPECT_EQ(language.Caption(), "B");
}

TEST_F(LangManagerTest, SectionsAreSortedWithoutCaseAndKeepTheFirstOccurrence) {
  fake.files.AddFile(InFolder("a.lng"),
                     "[Zeta]\nk=1\n[alpha]\nb=2\na=1\nB=3\nc=\n[ALPHA]\nd=4\n[Beta]\nk=2\n");
  manager.SetLangDirectory(kFolder);
  manager.LoadLanguage("a.lng");
  const TLangFile& file = *manager.CurrentFile();
  // Sections come out sorted regardless of case, and the later "[ALPHA]" with d=4 does not add a
  // fourth.
  ASSERT_EQ(file.Count(), 3u);
  EXPECT_EQ(file.Items(0).SectionName, "alpha");
  EXPECT_EQ(file.Items(1).SectionName, "Beta");
  EXPECT_EQ(file.Items(2).SectionName, "Zeta");
  const TFormLang& alpha = file.Items(0);
  // From b=2, a=1, B=3 and c=, the empty c is dropped and the two spellings of b make one entry.
  // Entries keep file order and are not sorted.
  ASSERT_EQ(alpha.Count(), 2u);
  EXPECT_EQ(alpha.Strings(0), "B=2");  // first value, at the first occurrence's place
  EXPECT_EQ(alpha.Strings(1), "a=1");
  // Each section points back to the file that holds it.
  EXPECT_EQ(alpha.LangFile, manager.CurrentFile());
}

TEST_F(LangManagerTest, OnlyTheFormsOfTheApplicationAreTranslated) {
  // A second form of class TfrmMain is translated from the same section.
  TForm& second = app.CreateForm("frmSecond", "TfrmMain");
  TLabel& secondLabel = second.Create<TLabel>("lblLanguage");
  TLabel& nested = second.Create<TGroupBox>("grbx").Create<TLabel>("lblInner");
  TForm& other = app.CreateForm("frmOther", "TfrmOther");
  // The same component name on a form of another class, for which the file has no section.
  TLabel& otherLabel = other.Create<TLabel>("lblLanguage");
  fake.files.AddFile(InFolder("a.lng"),
                     "[TfrmMain]\nlblLanguage.Caption=Sprache\nlblInner.Hint=Tipp\n");
  manager.SetLangDirectory(kFolder);
  manager.LoadLanguageByIndex(0);
  EXPECT_EQ(language.Caption(), "Sprache");
  EXPECT_EQ(secondLabel.Caption(), "Sprache");  // every form of that class
  // A property other than Caption is set too, two levels below the second form.
  EXPECT_EQ(nested.Hint(), "Tipp");
  EXPECT_EQ(otherLabel.Caption(), "");
}

TEST(SetComponentProperty, FindsTheFirstComponentDepthFirst) {
  TComponent root;
  auto& outer = root.Create<TGroupBox>("outer");
  auto& deep = outer.Create<TLabel>("target");
  auto& shallow = root.Create<TLabel>("TARGET");
  // The search is depth-first and ignores case, so "target" inside outer is found before the
  // "TARGET" sitting directly under root.
  EXPECT_EQ(FindComponentDeep(root, "Target"), &deep);  // outer's tree comes first
  EXPECT_EQ(FindComponentDeep(root, "root"), nullptr);
  EXPECT_EQ(FindComponentDeep(outer, "outer"), nullptr);  // the root is no candidate

  SetComponentProperty(root, "target.caption", "set");
  // A property name the component lacks leaves the caption as the previous line set it.
  SetComponentProperty(root, "target.Caption" + std::string(300, 'x'), "cut");
  EXPECT_EQ(deep.Caption(), "set");
  // Only the first match is set, not every component of that name.
  EXPECT_EQ(shallow.Caption(), "");
}

// Components made at run time have no name; a line with an empty
// component name must not reach them.
TEST(SetComponentProperty, AnEmptyComponentNameFindsNothing) {
  TComponent root;
  auto& unnamed = root.Create<TLabel>("");
  auto& inner = root.Create<TGroupBox>("grbx").Create<TMenuItem>("");
  EXPECT_EQ(FindComponentDeep(root, ""), nullptr);
  SetComponentProperty(root, ".Caption", "set");
  EXPECT_EQ(unnamed.Caption(), "");
  EXPECT_EQ(inner.Caption(), "");
}

TEST(SetComponentProperty, ErrorsOfASetterReachTheCaller) {
  // Strict adds a "Text" property whose setter always throws; its table chains to TComponent's
  // own.
  struct Strict : TComponent {
    const TPropertyTable& Properties() const override {
      static const TPropertyTable table(
          &TComponent::Table(), {{"Text", TPropertyKind::String, [](TComponent&, std::string) {
                                    throw std::length_error("too long");
                                  }}});
      return table;
    }
  };
  TComponent root;
  root.Create<Strict>("strict");
  // SetComponentProperty lets the setter's exception pass through uncaught.
  EXPECT_THROW(SetComponentProperty(root, "strict.Text", "x"), std::length_error);
}

// The language files shipped as templates: every one names its language and
// carries every text of the English one, none left empty.
TEST(ShippedLanguageFiles, AreCompleteTranslationsOfTheEnglishOne) {
  // The path is relative to this source file, so the test finds the resources whatever the working
  // folder is.
  const std::filesystem::path folder =
      std::filesystem::path(__FILE__).parent_path() / "../../resources/lang";
  auto read = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes and parses it with the same IniFile.
    return IniFile(std::string(std::istreambuf_iterator<char>(in), {}));
  };
  const IniFile english = read(folder / "english.lng");
  ASSERT_EQ(english.ReadString("Header", "Language", ""), "English");
  EXPECT_EQ(english.ReadString("TfrmMain", "aExit.Caption", ""), "E&xit");
  EXPECT_EQ(english.ReadString("Other", "NoTitle", ""), "<no title>");

  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // Only .lng files are checked, english.lng among them.
    if (entry.path().extension() != ".lng") continue;
    ++files;
    const IniFile translation = read(entry.path());
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(translation.ReadString("Header", "Language", "").empty()) << name;
    // Vectors are compared, so sections, and each section's keys below, must match the English
    // ones in the same order.
    EXPECT_EQ(translation.ReadSections(), english.ReadSections()) << name;
    for (const std::string& section : english.ReadSections()) {
      EXPECT_EQ(translation.ReadSection(section), english.ReadSection(section)) << name;
      for (const std::string& key : english.ReadSection(section)) {
        EXPECT_FALSE(translation.ReadString(section, key, "").empty()) << name << " " << key;
      }
    }
  }
  // English and at least one translation.
  EXPECT_GE(files, 2);
}

}  // namespace
}  // namespace corvelle
