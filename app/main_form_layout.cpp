#include "app/main_form_layout.h"

#include <algorithm>
#include <string>

#include "app/main_form.h"
#include "framework/form_of.h"

namespace corvelle {
namespace {

// The addresses behind the information panel's links.
constexpr char kHomepageUrl[] = "https://corvelle.wystan.example/";
constexpr char kSupportAddress[] = "support@corvelle.wystan.example";
constexpr char kDesignUrl[] = "https://design.wystan.example/";

// What the page control keeps of its own height for its tabs and border,
// and what the list page keeps below the grid for its button.
constexpr int kTabsHeight = 28;
constexpr int kBelowGrid = 68 - kTabsHeight;

// Puts controls on their parents at places given in design units, scaled to
// one DPI.
class Placer {
 public:
  explicit Placer(int dpi) : dpi_(dpi) {}
  int Px(int units) const { return DesignToPixels(units, dpi_); }

  template <typename T>
  T& operator()(T& control, TControl& parent, int left, int top, int width, int height) const {
    control.SetParent(&parent);
    // By edges, so that controls side by side in the design stay side by
    // side at every DPI, none a pixel over the next.
    control.SetBounds(Px(left), Px(top), Px(left + width) - Px(left), Px(top + height) - Px(top));
    return control;
  }

 private:
  int dpi_;
};

// The client area: as the window reported it, else the design's for the
// window's size.
TPoint ClientSize(const TfrmMain& form) {
  if (const std::optional<TPoint> reported = form.ReportedClientSize()) return *reported;
  const int dpi = form.Dpi();
  return {form.Width() - DesignToPixels(MainFormWidth - MainFormClientWidth, dpi),
          form.Height() - DesignToPixels(MainFormHeight - MainFormClientHeight, dpi)};
}

void SetCaptions(TfrmMain& form) {
  form.SetCaption("Corvelle");
  form.tsTrayIconManager.SetCaption("&Tray Icon List");
  form.tsTrayIconManager.HelpContext = 1;
  form.tsOptions.SetCaption("&Options");
  form.tsOptions.HelpContext = 2;
  form.btnRestoreIcons.SetCaption("&Restore icons");
  form.lblLanguage.SetCaption("Language");
  form.chbxHideTrayIcon.SetCaption("Hide Tray Icon");
  form.chbxNotLoadAtStartup.SetCaption("Don't load at startup");
  form.chbxStayOnTop.SetCaption("Stay on top");
  form.chbxStayOnTop.SetVisible(false);
  form.lblTrayIconManager.SetCaption("Show main window");
  form.lblShowTrayMenu.SetCaption("Show tray menu");
  form.lblTrayIconManagerInUse.SetVisible(false);
  form.lblShowTrayMenuInUse.SetVisible(false);
  form.grbxTrayIconList.SetCaption("Tray icon list");
  form.lblInactiveInterval.SetCaption("Inactive interval (ms)");
  form.chbxAddToBegin.SetCaption("Add new icon to top");
  form.chbxReverIconsMenu.SetCaption("Revert icons menu");
  form.chbxShowNameOfExecutable.SetCaption("Show name of executable");
  form.chbxHideLongTimeNotUsed.SetCaption("Hide seldom used icons");
  form.lblRecentlyUsedInterval.SetCaption("Hide if not used (days)");
  form.grbxOther.SetCaption("Other");
  form.lblTaskbar.SetCaption("Taskbar transparency");
  form.lblMainWnd.SetCaption("Main window transparency");

  form.lblHomepageCaption.SetCaption("Homepage:");
  form.lblHomepage.SetCaption("corvelle.wystan.example");
  form.lblHomepage.SetURL(kHomepageUrl);
  form.lblHomepage.SetHint(kHomepageUrl);
  form.lblSupportCaption.SetCaption("Support:");
  form.lblSupport.SetCaption(kSupportAddress);
  form.lblSupport.SetURL(std::string("mailto:") + kSupportAddress);
  form.lblSupport.SetHint(std::string("mailto:") + kSupportAddress);
  form.lblDesignCaption.SetCaption("Design:");
  form.lblDesign.SetCaption("Wystan Design");
  form.lblDesign.SetURL(kDesignUrl);
  form.lblDesign.SetHint(kDesignUrl);
}

// The options page: rows of a label and its editor, each check box on a row
// of its own, the two groups, and the information panel below them. The
// widths leave room for the longest caption of the shipped languages.
void ArrangeOptions(TfrmMain& form, const Placer& place) {
  TTabSheet& page = form.tsOptions;
  place(form.lblLanguage, page, 8, 8, 136, 16);
  place(form.cbbxLanguage, page, 150, 4, 160, 200);
  place(form.chbxHideTrayIcon, page, 8, 29, 302, 17);
  place(form.chbxStayOnTop, page, 8, 29, 302, 17);
  place(form.chbxNotLoadAtStartup, page, 8, 46, 302, 17);
  // The hot keys: each mark beside its editor wraps to two lines.
  place(form.lblTrayIconManager, page, 8, 71, 116, 16);
  place(form.hkTrayIconManager, page, 126, 67, 94, 21);
  place(form.lblTrayIconManagerInUse, page, 222, 64, 88, 27);
  place(form.lblShowTrayMenu, page, 8, 97, 116, 16);
  place(form.hkShowTrayMenu, page, 126, 93, 94, 21);
  place(form.lblShowTrayMenuInUse, page, 222, 91, 88, 27);

  TGroupBox& list = form.grbxTrayIconList;
  place(list, page, 4, 119, 306, 132);
  place(form.lblInactiveInterval, list, 8, 20, 184, 16);
  place(form.edInactiveInterval, list, 196, 16, 100, 21);
  place(form.chbxAddToBegin, list, 8, 40, 288, 17);
  place(form.chbxReverIconsMenu, list, 8, 57, 288, 17);
  place(form.chbxShowNameOfExecutable, list, 8, 74, 288, 17);
  place(form.chbxHideLongTimeNotUsed, list, 8, 91, 288, 17);
  place(form.lblRecentlyUsedInterval, list, 8, 112, 184, 16);
  place(form.edRecentlyUsedInterval, list, 196, 108, 100, 21);

  TGroupBox& other = form.grbxOther;
  place(other, page, 4, 253, 306, 70);
  place(form.lblTaskbar, other, 8, 20, 162, 16);
  place(form.trbrTaskbar, other, 172, 14, 128, 26);
  place(form.lblMainWnd, other, 8, 46, 162, 16);
  place(form.trbrMainWnd, other, 172, 40, 128, 26);

  // The information panel: the title and version over their shadows beside
  // the home page and design links, the support address on the full width.
  place(form.lblCorvelleShadow, page, 9, 328, 84, 16);
  place(form.lblCorvelle, page, 8, 327, 84, 16);
  place(form.lblVersionShadow, page, 9, 344, 84, 16);
  place(form.lblVersion, page, 8, 343, 84, 16);
  place(form.lblHomepageCaption, page, 94, 327, 64, 15);
  place(form.lblHomepage, page, 160, 327, 150, 15);
  place(form.lblDesignCaption, page, 94, 343, 64, 15);
  place(form.lblDesign, page, 160, 343, 150, 15);
  place(form.lblSupportCaption, page, 8, 359, 64, 15);
  place(form.lblSupport, page, 74, 359, 236, 15);
}

}  // namespace

void LayOutMainForm(TfrmMain& form) {
  SetCaptions(form);
  form.SetBounds(DesignToPixels(MainFormLeft), DesignToPixels(MainFormTop),
                 DesignToPixels(MainFormWidth), DesignToPixels(MainFormHeight));
  form.MaximizeBox = false;
  form.KeyPreview = true;
  form.btnStayOnTop.SetGroupIndex(1);
  ArrangeMainForm(form);
}

void ArrangeMainForm(TfrmMain& form) {
  const Placer place(form.Dpi());
  const TPoint client = ClientSize(form);
  // In design units: the page control and the bottom strip follow the
  // client area's height, the buttons at the right its width.
  const int width = std::max(client.x * DesignDpi / form.Dpi(), MainFormClientWidth);
  const int height = std::max(client.y * DesignDpi / form.Dpi(), MainFormClientHeight);
  const int pagesHeight = height - (MainFormClientHeight - 404);
  const int stripTop = height - (MainFormClientHeight - 410);

  place(form.pgctrlMain, form, 0, 0, width, pagesHeight);
  place(form.tsTrayIconManager, form.pgctrlMain, 0, 0, 0, 0);
  place(form.tsOptions, form.pgctrlMain, 0, 0, 0, 0);
  place(form.btnRestoreIcons, form.tsTrayIconManager, 4, pagesHeight - kTabsHeight - 30, width - 16,
        25);
  if (TQvTrayGrid* grid = form.Running().TrayGrid) PlaceTrayGrid(*grid, form.tsTrayIconManager);
  ArrangeOptions(form, place);

  place(form.btnHelp, form, 8, stripTop, 75, 25);
  place(form.btnExit, form, width - 83, stripTop, 75, 25);
  place(form.btnStayOnTop, form, width - 22, 1, 20, 20);
}

void PlaceTrayGrid(TQvTrayGrid& grid, TTabSheet& page) {
  TForm* form = FormOf(page);
  const int dpi = form != nullptr ? form->Dpi() : DesignDpi;
  const Placer place(dpi);
  TControl* pages = page.Parent();
  // The page control's height and width in design units.
  const int pagesWidth = pages != nullptr ? pages->Width() * DesignDpi / dpi : MainFormClientWidth;
  const int pagesHeight = pages != nullptr ? pages->Height() * DesignDpi / dpi : 404;
  grid.SetDpi(dpi);
  place(grid, page, 4, 4, pagesWidth - 16, pagesHeight - kTabsHeight - kBelowGrid);
}

TPoint MainFormMinSize(int dpi) {
  return {DesignToPixels(MainFormWidth, dpi), DesignToPixels(MainFormHeight, dpi)};
}

TPoint MainFormMaxSize(int dpi, int screenHeight) {
  return {DesignToPixels(MainFormWidth, dpi), std::max(screenHeight, MainFormMinSize(dpi).y)};
}

TRect MainFormPlace(const TRect& stored, int dpi) {
  const TPoint least = MainFormMinSize(dpi);
  return {stored.left, stored.top, stored.left + least.x,
          stored.top + std::max(stored.Height(), least.y)};
}

}  // namespace corvelle
