#include "app/main_form_layout.h"

#include <string>

#include "app/main_form.h"

namespace corvelle {
namespace {

// The addresses behind the information panel's links.
constexpr char kHomepageUrl[] = "https://corvelle.wystan.example/";
constexpr char kSupportAddress[] = "support@corvelle.wystan.example";
constexpr char kDesignUrl[] = "https://design.wystan.example/";

// Puts `control` on `parent` at a place given in design units.
template <typename T>
T& Placed(T& control, TControl& parent, int left, int top, int width, int height) {
  control.SetParent(&parent);
  control.SetBounds(DesignToPixels(left), DesignToPixels(top), DesignToPixels(width),
                    DesignToPixels(height));
  return control;
}

}  // namespace

void LayOutMainForm(TfrmMain& form) {
  form.SetCaption("Corvelle");
  form.SetBounds(DesignToPixels(MainFormLeft), DesignToPixels(MainFormTop),
                 DesignToPixels(MainFormWidth), DesignToPixels(MainFormHeight));
  form.MaximizeBox = false;
  form.KeyPreview = true;

  Placed(form.pgctrlMain, form, 0, 0, 322, 404);
  Placed(form.tsTrayIconManager, form.pgctrlMain, 0, 0, 0, 0).SetCaption("&Tray Icon List");
  form.tsTrayIconManager.HelpContext = 1;
  Placed(form.tsOptions, form.pgctrlMain, 0, 0, 0, 0).SetCaption("&Options");
  form.tsOptions.HelpContext = 2;

  // The list page: the grid above (made with the window), its restore
  // button below.
  Placed(form.btnRestoreIcons, form.tsTrayIconManager, 4, 346, 306, 25)
      .SetCaption("&Restore icons");

  // The options page.
  Placed(form.lblLanguage, form.tsOptions, 8, 8, 100, 16).SetCaption("Language");
  Placed(form.cbbxLanguage, form.tsOptions, 150, 4, 160, 200);
  Placed(form.chbxHideTrayIcon, form.tsOptions, 8, 30, 140, 18).SetCaption("Hide Tray Icon");
  Placed(form.chbxNotLoadAtStartup, form.tsOptions, 150, 30, 160, 18)
      .SetCaption("Don't load at startup");
  Placed(form.chbxStayOnTop, form.tsOptions, 8, 30, 140, 18).SetCaption("Stay on top");
  form.chbxStayOnTop.SetVisible(false);
  Placed(form.lblTrayIconManager, form.tsOptions, 8, 56, 140, 16).SetCaption("Show main window");
  Placed(form.hkTrayIconManager, form.tsOptions, 150, 52, 90, 21);
  Placed(form.lblShowTrayMenu, form.tsOptions, 8, 80, 140, 16).SetCaption("Show tray menu");
  Placed(form.hkShowTrayMenu, form.tsOptions, 150, 76, 90, 21);
  for (TLabel* mark : {&form.lblTrayIconManagerInUse, &form.lblShowTrayMenuInUse}) {
    Placed(*mark, form.tsOptions, 244, mark == &form.lblTrayIconManagerInUse ? 51 : 75, 68, 24);
    mark->SetVisible(false);
  }

  Placed(form.grbxTrayIconList, form.tsOptions, 4, 102, 306, 136).SetCaption("Tray icon list");
  Placed(form.lblInactiveInterval, form.grbxTrayIconList, 8, 20, 180, 16)
      .SetCaption("Inactive interval (ms)");
  Placed(form.edInactiveInterval, form.grbxTrayIconList, 196, 16, 100, 21);
  Placed(form.chbxAddToBegin, form.grbxTrayIconList, 8, 40, 288, 18)
      .SetCaption("Add new icon to top");
  Placed(form.chbxReverIconsMenu, form.grbxTrayIconList, 8, 58, 288, 18)
      .SetCaption("Revert icons menu");
  Placed(form.chbxShowNameOfExecutable, form.grbxTrayIconList, 8, 76, 288, 18)
      .SetCaption("Show name of executable");
  Placed(form.chbxHideLongTimeNotUsed, form.grbxTrayIconList, 8, 94, 288, 18)
      .SetCaption("Hide seldom used icons");
  Placed(form.lblRecentlyUsedInterval, form.grbxTrayIconList, 8, 116, 180, 16)
      .SetCaption("Hide if not used (days)");
  Placed(form.edRecentlyUsedInterval, form.grbxTrayIconList, 196, 112, 100, 21);

  Placed(form.grbxOther, form.tsOptions, 4, 242, 306, 76).SetCaption("Other");
  Placed(form.lblTaskbar, form.grbxOther, 8, 22, 140, 16).SetCaption("Taskbar transparency");
  Placed(form.trbrTaskbar, form.grbxOther, 150, 16, 150, 26);
  Placed(form.lblMainWnd, form.grbxOther, 8, 50, 140, 16).SetCaption("Main window transparency");
  Placed(form.trbrMainWnd, form.grbxOther, 150, 44, 150, 26);

  // The information panel: the title and version over their shadows, and
  // the three links beside their captions.
  Placed(form.lblCorvelleShadow, form.tsOptions, 9, 325, 100, 16);
  Placed(form.lblCorvelle, form.tsOptions, 8, 324, 100, 16);
  Placed(form.lblVersionShadow, form.tsOptions, 9, 343, 100, 16);
  Placed(form.lblVersion, form.tsOptions, 8, 342, 100, 16);
  Placed(form.lblHomepageCaption, form.tsOptions, 120, 322, 60, 14).SetCaption("Homepage:");
  Placed(form.lblHomepage, form.tsOptions, 182, 322, 128, 14).SetCaption("corvelle.wystan.example");
  form.lblHomepage.SetURL(kHomepageUrl);
  form.lblHomepage.SetHint(kHomepageUrl);
  Placed(form.lblSupportCaption, form.tsOptions, 120, 338, 60, 14).SetCaption("Support:");
  Placed(form.lblSupport, form.tsOptions, 182, 338, 128, 14).SetCaption(kSupportAddress);
  form.lblSupport.SetURL(std::string("mailto:") + kSupportAddress);
  form.lblSupport.SetHint(std::string("mailto:") + kSupportAddress);
  Placed(form.lblDesignCaption, form.tsOptions, 120, 354, 60, 14).SetCaption("Design:");
  Placed(form.lblDesign, form.tsOptions, 182, 354, 128, 14).SetCaption("Wystan Design");
  form.lblDesign.SetURL(kDesignUrl);
  form.lblDesign.SetHint(kDesignUrl);

  // The bottom strip and the stay-on-top button at the top right.
  Placed(form.btnHelp, form, 8, 410, 75, 25);
  Placed(form.btnExit, form, 239, 410, 75, 25);
  Placed(form.btnStayOnTop, form, 300, 1, 20, 20);
  form.btnStayOnTop.SetGroupIndex(1);
}

void PlaceTrayGrid(TQvTrayGrid& grid, TTabSheet& page) { Placed(grid, page, 4, 4, 306, 336); }

}  // namespace corvelle
