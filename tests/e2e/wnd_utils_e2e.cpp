// The window utilities against real windows of another process.

#include <gtest/gtest.h>

#include "platform/win32/handle_cast.h"
#include "platform/win32/win32_platform.h"
#include "support/utils.h"
#include "support/wnd_utils.h"
#include "tests/e2e/harness/harness.h"
#include "tray/tray_icon.h"

namespace corvelle {
namespace {

// The fixture's win32 platform object is passed to every utility, so each call acts on the tray
// client's real windows in its process.
class WndUtilsE2E : public ::testing::Test {
 protected:
  win32::Win32Platform win;
};

TEST_F(WndUtilsE2E, ExeNameOfWindowNamesTheOwningProgram) {
  e2e::TrayClient client;
  const WindowHandle window = client.Window("main");

  // Only the file name of the returned path is compared, ignoring ASCII case.
  const std::string exeName = GetExeNameOfWindow(win, window);
  EXPECT_TRUE(SameTextAscii(ExtractFileName(exeName), "trayclient.exe")) << exeName;

  TQvtrayIcon icon{win, "Corvelle", 0, window, 1};
  // The icon's GetExeName must give the file name in upper case, unlike the case-blind check
  // above.
  EXPECT_EQ(ExtractFileName(icon.GetExeName()), "TRAYCLIENT.EXE");
  // Once the client has quit, its window handle names no window, so both lookups must return an
  // empty string.
  ASSERT_EQ(client.Quit(), 0u);
  EXPECT_EQ(icon.GetExeName(), "") << "the window has gone";
  EXPECT_EQ(GetExeNameOfWindow(win, window), "");
}

TEST_F(WndUtilsE2E, RootOwnerOfADialogIsItsTopLevelOwner) {
  e2e::TrayClient client(
      {"window top", "window middle owner=top", "window dlg owner=middle dialog=1"});
  const WindowHandle top = client.Window("top");
  const WindowHandle dialog = client.Window("dlg");

  // The owner chain is dlg, then middle, then top; GetRootOwner follows it up to top, returns a
  // top-level window as itself, and maps handle 0 to 0.
  EXPECT_EQ(GetRootOwner(win, dialog), top);
  EXPECT_EQ(GetRootOwner(win, top), top);
  EXPECT_EQ(GetRootOwner(win, 0), 0u);
}

TEST_F(WndUtilsE2E, WindowAlphaMakesAWindowLayeredAndTakesItOffAgain) {
  ASSERT_TRUE(IsLayeringAvailable(win));
  e2e::TrayClient client({"window target visible=1"});
  const WindowHandle target = client.Window("target");
  const HWND hwnd = win32::ToHwnd(target);
  const auto layered = [&] { return (::GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0; };

  // Alpha 128 with the switch on must set WS_EX_LAYERED and an alpha-only attribute, read back
  // through GetLayeredWindowAttributes.
  SetWindowAlpha(win, target, true, 128, false, 0);
  EXPECT_TRUE(layered());
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(::GetLayeredWindowAttributes(hwnd, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 128);
  EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));

  SetWindowAlpha(win, target, true, 255, false, 0);
  EXPECT_TRUE(layered()) << "full opacity keeps the style";

  // With the switch off the layered style is cleared, whatever alpha is passed.
  SetWindowAlpha(win, target, false, 128, false, 0);
  EXPECT_FALSE(layered());
}

}  // namespace
}  // namespace corvelle
