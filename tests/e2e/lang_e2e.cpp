// Language files against real windows: a file in a real folder is found,
// listed and applied, and the controls' windows show its texts.

#include "platform/win32/win32_api.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "framework/forms.h"
#include "framework/page_control.h"
#include "framework/std_controls.h"
#include "framework/win32/win32_peers.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/win32_platform.h"
#include "support/lang_manager.h"
#include "tests/e2e/harness/harness.h"

namespace corvelle {
namespace {

// Reads up to 255 characters of the window's title; the buffer starts zeroed, so a failed read
// gives an empty string.
std::string WindowText(WindowHandle window) {
  char text[256] = {};
  ::GetWindowTextA(win32::ToHwnd(window), text, sizeof text);
  return text;
}

// Takes the page control's first tab-control child and asks it for tab `index`'s text; if there is
// no such child or no such tab, the zeroed buffer comes back empty.
std::string TabText(WindowHandle pageControl, int index) {
  const HWND tab = ::FindWindowExA(win32::ToHwnd(pageControl), nullptr, WC_TABCONTROLA, nullptr);
  char text[256] = {};
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  ::SendMessageA(tab, TCM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  return text;
}

// Members start in declaration order: the application is built on the platform, the form on the
// application, and the file path from the folder declared before it.
class LangE2E : public ::testing::Test {
 protected:
  win32::Win32Platform win;
  win32::Win32PeerFactory peers;
  TApplication app{win};
  TForm& form = app.CreateForm("frmLangTest", "TfrmLangTest");
  std::string folder = e2e::TempFilePath("lang", "");
  std::string file = folder + "\\deutsch.lng";

  void SetUp() override {
    // The peer factory goes in before any control asks for a window.
    app.SetPeerFactory(&peers);
    // CreateDirectoryA fails on an existing folder, so a folder left by an earlier run fails the
    // setup.
    ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr)) << folder;
  }
  // The file goes first, because RemoveDirectoryA removes only an empty folder.
  void TearDown() override {
    ::DeleteFileA(file.c_str());
    ::RemoveDirectoryA(folder.c_str());
  }
};

TEST_F(LangE2E, ASampleFileChangesTheCaptionsOfRealControls) {
  form.SetCaption("Corvelle language test");
  form.SetBounds(60, 60, 360, 260);
  auto& pages = form.Create<TPageControl>("pgctrlMain");
  pages.SetParent(&form);
  pages.SetBounds(0, 0, 340, 220);
  auto& options = form.Create<TTabSheet>("tsOptions");
  options.SetParent(&pages);
  options.SetCaption("&Options");
  auto& stayOnTop = form.Create<TCheckBox>("chbxStayOnTop");
  stayOnTop.SetParent(&options);
  stayOnTop.SetBounds(8, 8, 200, 20);
  stayOnTop.SetCaption("Stay on top");
  pages.SetActivePageIndex(0);
  form.Show();
  ASSERT_EQ(WindowText(stayOnTop.Handle()), "Stay on top");

  // Section and key names are written in other cases than the form's and controls' names, yet the
  // captions are expected to change, so they must match regardless of case.
  std::ofstream(file, std::ios::binary)
      << "; Corvelle language file\r\n"
         "[Header]\r\nLanguage=Deutsch\r\nAutor=Test\r\nVersion=1.5\r\n\r\n"
         "[tfrmlangtest]\r\n"
         "chbxstayontop.caption = Immer im Vordergrund\r\n"
         "tsOptions.Caption=&Optionen\r\n"
         "chbxStayOnTop.Visible=False\r\n"
         "[Other]\r\nNoTitle=<ohne Titel>\r\n";

  TQvLangManager manager(app);
  manager.SetLangDirectory(folder + "\\");
  ASSERT_EQ(manager.Count(), 1u);
  EXPECT_EQ(manager.Strings(0), "Deutsch");
  EXPECT_EQ(manager.Header(0)->FileName, "deutsch.lng");

  manager.LoadLanguageByIndex(0);
  EXPECT_EQ(WindowText(stayOnTop.Handle()), "Immer im Vordergrund");
  EXPECT_EQ(TabText(pages.Handle(), 0), "&Optionen");
  // The file's Visible=False is expected to leave the check box shown.
  EXPECT_TRUE(::IsWindowVisible(win32::ToHwnd(stayOnTop.Handle())));
  EXPECT_EQ(manager.GetString("Other", "NoTitle", "<no title>"), "<ohne Titel>");
  // A key that is absent from the section gives back the default passed in.
  EXPECT_EQ(manager.GetString("Other", "ConfirmExit", "Do you want exit?"), "Do you want exit?");
}

TEST_F(LangE2E, AFolderWithoutLanguageFilesListsNothing) {
  TQvLangManager manager(app);
  manager.SetLangDirectory(folder);
  EXPECT_EQ(manager.Count(), 0u);
  manager.LoadLanguage("missing.lng");
  EXPECT_EQ(manager.CurrentFile(), nullptr);
}

}  // namespace
}  // namespace corvelle
