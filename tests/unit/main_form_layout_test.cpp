// The main window's layout at the DPIs users run: every control scales from
// its design place, none covers another, and every caption of every shipped
// language fits its control as the system measures the message font.

#include "app/main_form_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "tests/unit/main_form_fixture.h"

namespace corvelle {
namespace {

using testing::MainFormHarness;

constexpr int kDpis[] = {96, 120, 144, 192};

std::string ShippedLanguage(const char* fileName) {
  const std::filesystem::path path =
      std::filesystem::path(__FILE__).parent_path() / "../../resources/lang" / fileName;
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Overlap(const TRect& a, const TRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TRect BoundsOf(const TControl& control) {
  return {control.Left(), control.Top(), control.Left() + control.Width(),
          control.Top() + control.Height()};
}

// What a control covers on its parent: a drop-down list's height is that
// of its open list, its closed box one line of the edit's height.
TRect CoveredBy(const TControl& control, int dpi) {
  TRect bounds = BoundsOf(control);
  if (dynamic_cast<const TComboBox*>(&control) != nullptr) {
    bounds.bottom = bounds.top + DesignToPixels(21, dpi);
  }
  return bounds;
}

std::string Shown(std::string caption) {
  std::erase(caption, '&');
  return caption;
}

class MainFormLayoutTest : public ::testing::Test, public MainFormHarness {
 protected:
  // Starts the program at `dpi`, in the shipped language `language` ("" for
  // the built-in texts), with both hot-key marks shown.
  TfrmMain& StartAt(int dpi, const char* language = "") {
    fake.windows.dpi = dpi;
    if (*language != '\0') {
      fake.files.AddFile(std::string(testing::kProgramFolder) + language,
                         ShippedLanguage(language));
    }
    TfrmMain& form = Start();
    if (*language != '\0') form.cbbxLanguage.SetItemIndex(0);
    form.UpdateHotKeyMarks();
    form.lblTrayIconManagerInUse.SetVisible(true);
    form.lblShowTrayMenuInUse.SetVisible(true);
    return form;
  }

  int Px(int units, int dpi) const { return DesignToPixels(units, dpi); }

  // The room a control's own parts leave its caption, and whether the
  // caption may wrap.
  int CaptionRoom(const TControl& control, int dpi) const {
    if (dynamic_cast<const TCheckBox*>(&control) != nullptr) return control.Width() - Px(17, dpi);
    if (dynamic_cast<const TButton*>(&control) != nullptr) return control.Width() - Px(12, dpi);
    if (dynamic_cast<const TGroupBox*>(&control) != nullptr) return control.Width() - Px(16, dpi);
    return control.Width();
  }

  // The caption's lines as a label wraps it at word breaks to `width`.
  std::vector<std::string> Wrapped(const std::string& text, int width, int dpi) {
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
      if (!lines.empty() &&
          fake.system.MeasureText(lines.back() + " " + word, dpi).width <= width) {
        lines.back() += " " + word;
      } else {
        lines.push_back(word);
      }
    }
    return lines;
  }

  // Every caption that does not fit its control, named.
  std::vector<std::string> CaptionsThatDoNotFit(TControl& parent, int dpi) {
    std::vector<std::string> misfits;
    for (TControl* control : parent.Controls()) {
      const std::vector<std::string> nested = CaptionsThatDoNotFit(*control, dpi);
      misfits.insert(misfits.end(), nested.begin(), nested.end());
      const bool captioned = dynamic_cast<TLabel*>(control) != nullptr ||
                             dynamic_cast<TCheckBox*>(control) != nullptr ||
                             dynamic_cast<TButton*>(control) != nullptr ||
                             dynamic_cast<TGroupBox*>(control) != nullptr;
      if (!captioned || control->Caption().empty() || control->Name() == "chbxStayOnTop") continue;
      const std::string text = Shown(control->Caption());
      const int room = CaptionRoom(*control, dpi);
      const TextExtent line = fake.system.MeasureText(text, dpi);
      // A label two lines high or more wraps; everything else keeps one line.
      const int lines = dynamic_cast<TLabel*>(control) != nullptr
                            ? std::max(1, control->Height() / line.height)
                            : 1;
      const std::vector<std::string> wrapped =
          lines > 1 ? Wrapped(text, room, dpi) : std::vector<std::string>{text};
      bool fits = static_cast<int>(wrapped.size()) <= lines && line.height <= control->Height();
      for (const std::string& part : wrapped) {
        fits = fits && fake.system.MeasureText(part, dpi).width <= room;
      }
      if (!fits) {
        misfits.push_back(control->Name() + " \"" + text + "\" (" + std::to_string(line.width) +
                          " in " + std::to_string(room) + ")");
      }
    }
    return misfits;
  }

  // Pairs of controls on one parent that cover each other, and controls
  // that reach out of their parent's area, named. A shadow lies under its
  // label by design; a hidden stand-in shares its place.
  std::vector<std::string> Overlaps(TControl& parent, TPoint area, int dpi) {
    std::vector<std::string> found;
    std::vector<TControl*> children;
    for (TControl* child : parent.Controls()) {
      if (child->Name() == "chbxStayOnTop" || child->Name().ends_with("Shadow")) continue;
      // The pin sits on the page control's strip beside its tabs (below).
      if (child->Name() == "btnStayOnTop") continue;
      children.push_back(child);
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
      const TRect bounds = CoveredBy(*children[i], dpi);
      if (bounds.left < 0 || bounds.top < 0 || bounds.right > area.x || bounds.bottom > area.y) {
        found.push_back(children[i]->Name() + " outside " + parent.Name());
      }
      for (std::size_t j = i + 1; j < children.size(); ++j) {
        if (Overlap(bounds, CoveredBy(*children[j], dpi))) {
          found.push_back(children[i]->Name() + " covers " + children[j]->Name());
        }
      }
    }
    return found;
  }

  std::map<std::string, TRect> Places(TControl& parent) {
    std::map<std::string, TRect> places;
    for (TControl* control : parent.Controls()) {
      places[control->Name()] = BoundsOf(*control);
      places.merge(Places(*control));
    }
    return places;
  }
};

TEST_F(MainFormLayoutTest, EveryCaptionOfEveryLanguageFitsAndNoControlCoversAnother) {
  for (const char* language : {"", "english.lng", "deutsch.lng"}) {
    for (const int dpi : kDpis) {
      SCOPED_TRACE(std::string(*language != '\0' ? language : "built-in") + " at " +
                   std::to_string(dpi) + " DPI");
      TfrmMain& form = StartAt(dpi, language);
      EXPECT_EQ(CaptionsThatDoNotFit(form, dpi), std::vector<std::string>{});

      const TPoint client{Px(MainFormClientWidth, dpi), Px(MainFormClientHeight, dpi)};
      EXPECT_EQ(Overlaps(form, client, dpi), std::vector<std::string>{});
      // What a page shows below its tabs.
      const TPoint page{form.pgctrlMain.Width() - Px(4, dpi),
                        form.pgctrlMain.Height() - Px(28, dpi)};
      EXPECT_EQ(Overlaps(form.tsOptions, page, dpi), std::vector<std::string>{});
      EXPECT_EQ(Overlaps(form.tsTrayIconManager, page, dpi), std::vector<std::string>{});
      for (TGroupBox* group : {&form.grbxTrayIconList, &form.grbxOther}) {
        EXPECT_EQ(Overlaps(*group, {group->Width(), group->Height()}, dpi),
                  std::vector<std::string>{});
      }
      // The tabs, each its caption and a margin, end before the pin.
      int tabs = Px(2, dpi);
      for (TTabSheet* sheet : {&form.tsTrayIconManager, &form.tsOptions}) {
        tabs += fake.system.MeasureText(Shown(sheet->Caption()), dpi).width + Px(12, dpi);
      }
      EXPECT_LT(tabs, form.btnStayOnTop.Left());
      EXPECT_LE(form.btnStayOnTop.Left() + form.btnStayOnTop.Width(), client.x);
      Stop();
      NewApplication();
    }
  }
}

TEST_F(MainFormLayoutTest, ControlsAndTheGridsRowsScaleWithTheDpi) {
  std::map<std::string, TRect> design = Places(StartAt(96));
  Stop();
  for (const int dpi : kDpis) {
    SCOPED_TRACE(std::to_string(dpi) + " DPI");
    NewApplication();
    TfrmMain& form = StartAt(dpi);
    EXPECT_EQ(form.Dpi(), dpi);
    EXPECT_EQ(form.Width(), Px(330, dpi));
    EXPECT_EQ(form.Height(), Px(470, dpi));
    for (const auto& [name, place] : Places(form)) {
      const TRect at96 = design.at(name);
      // Each edge where the design's edge lands at this DPI, give or take
      // the rounding of one place and one size.
      EXPECT_NEAR(place.left, at96.left * dpi / 96.0, 1.5) << name;
      EXPECT_NEAR(place.top, at96.top * dpi / 96.0, 1.5) << name;
      EXPECT_NEAR(place.right, at96.right * dpi / 96.0, 2.5) << name;
      EXPECT_NEAR(place.bottom, at96.bottom * dpi / 96.0, 2.5) << name;
    }
    TQvTrayGrid& grid = *form.Running().TrayGrid;
    EXPECT_EQ(grid.DefaultRowHeight(), Px(17, dpi));
    const TRect text = grid.GetPartRect(0, TTrayGridPart::tgpText);
    EXPECT_EQ(text.left, Px(35, dpi));
    EXPECT_EQ(grid.GetPartRect(0, TTrayGridPart::tgpCheck).right, Px(16, dpi));
    Stop();
  }
}

// A move to a monitor of another scale lays the window out again at the
// place the system suggests; the window's limits follow the new DPI.
TEST_F(MainFormLayoutTest, ADpiChangeLaysTheWindowOutAgainAtTheSuggestedPlace) {
  TfrmMain& form = StartAt(96);
  const WinRect suggested{1200, 80, 1200 + 495, 80 + 705};
  form.WndProc(msg::WM_DPICHANGED, (144 << 16) | 144, reinterpret_cast<LParam>(&suggested));
  EXPECT_EQ(form.Dpi(), 144);
  EXPECT_EQ(BoundsOf(form), (TRect{1200, 80, 1695, 785}));
  EXPECT_EQ(form.btnExit.Left(), Px(322 - 83, 144));
  EXPECT_EQ(form.Running().TrayGrid->DefaultRowHeight(), 26);

  fake.system.screenHeight = 1440;
  MinMaxInfo info{};
  form.WndProc(msg::WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&info));
  EXPECT_EQ((std::vector<int>{info.minTrackSize[0], info.minTrackSize[1], info.maxTrackSize[0],
                              info.maxTrackSize[1]}),
            (std::vector<int>{495, 705, 495, 1440}));
}

// The window made taller: the list and the bottom strip follow, the options
// stay where they were; the grid's column leaves its scroll bar room.
TEST_F(MainFormLayoutTest, ATallerWindowGivesTheListMoreRows) {
  TfrmMain& form = StartAt(96);
  TQvTrayGrid& grid = *form.Running().TrayGrid;
  const int gridHeight = grid.Height();
  const int rows = grid.VisibleRowCount();
  const TRect options = BoundsOf(form.grbxOther);

  form.UserBoundsChanged({100, 75, 430, 820}, {322, 718});
  EXPECT_EQ(grid.Height(), gridHeight + 275);
  EXPECT_GT(grid.VisibleRowCount(), rows + 14);
  EXPECT_EQ(form.btnExit.Top() + form.btnExit.Height(), 718 - 8);
  EXPECT_EQ(form.btnRestoreIcons.Top() + form.btnRestoreIcons.Height(),
            form.pgctrlMain.Height() - 28 - 5);
  EXPECT_EQ(BoundsOf(form.grbxOther), options);

  form.FormShow();
  EXPECT_EQ(grid.ColWidth(), grid.Width() - 4 - 17);
}

// Where the user leaves the window is what the settings keep, and where the
// next run opens it; a stored width other than the design's is not taken.
TEST_F(MainFormLayoutTest, TheWindowOpensWhereAndAsLargeAsTheUserLeftIt) {
  TfrmMain& form = StartAt(96);
  form.UserBoundsChanged({140, 90, 470, 835}, {322, 718});
  Stop();
  EXPECT_EQ(Setting("Left"), "140");
  EXPECT_EQ(Setting("Top"), "90");
  EXPECT_EQ(Setting("Width"), "330");
  EXPECT_EQ(Setting("Height"), "745");

  SetSetting("Width", "900");
  NewApplication();
  TfrmMain& again = StartAt(96);
  EXPECT_EQ(BoundsOf(again), (TRect{140, 90, 470, 835}));
}

// The window belongs to the application's hidden window (no taskbar button of
// its own); with it in front, the hot key that sends a window to the tray
// finds that hidden window at the end of the owner chain and leaves it be.
TEST_F(MainFormLayoutTest, TheMinimiseHotKeyLeavesTheApplicationWindowAlone) {
  application->Handle = fake.windows.AddWindow(fake.windows.ownProcessId, "CorvelleApplication");
  TfrmMain& form = StartAt(96);
  fake.windows.Window(form.Handle()).owner = application->Handle;
  fake.windows.Activate(form.Handle());
  form.hkMainHotKeys2HotKey();
  EXPECT_EQ(form.Running().TrayedWindowIcons->Count(), 0u);
}

}  // namespace
}  // namespace corvelle
