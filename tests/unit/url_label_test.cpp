/*
 * Checks the URL label control against a fake platform. The tests cover its link look and when a
 * mouse release hands the stored address to the shell's open verb. They also check that URL is
 * settable as a named published property, and that the accessibility model exposes the label as a
 * link whose default action runs the same path as a click.
 */
#include "ui/url_label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/lang_manager.h"
#include "ui/url_label_accessible.h"
#include "tests/unit/fakes/fake_platform.h"

namespace corvelle {
namespace {

using Shift = TShiftStateElement;

TEST(URLLabelTest, LooksLikeALink) {
  fake::FakePlatform fake;
  TQvURLLabel label(fake);
  EXPECT_EQ(label.Font().Color, MakeColor(0, 0, 255));
  EXPECT_TRUE(label.Font().Style.Underline);
  EXPECT_FALSE(label.Font().Style.Bold);
  EXPECT_EQ(label.Cursor(), TCursor::crHandPoint);
}

// The OnMouseUp handler runs once in each case, whether or not the address opens, so opening comes
// alongside the event rather than replacing it.
TEST(URLLabelTest, OpensOnAPlainReleaseOfAnyButton) {
  struct Case {
    const char* url;
    TMouseButton button;
    TShiftState shift;
    bool opens;
  };
  // An address of only whitespace is treated like an empty one, yet a non-blank address is passed
  // on untrimmed, leading space included.
  const std::vector<Case> cases = {
      {"https://example.org/", TMouseButton::mbLeft, {}, true},
      {"https://example.org/", TMouseButton::mbRight, {}, true},
      {"https://example.org/", TMouseButton::mbMiddle, {}, true},
      {"https://example.org/", TMouseButton::mbLeft, {Shift::ssCtrl}, false},
      {"https://example.org/", TMouseButton::mbLeft, {Shift::ssShift}, false},
      {"https://example.org/", TMouseButton::mbLeft, {Shift::ssRight}, false},  // another held
      {"  \t\r\n", TMouseButton::mbLeft, {}, false},
      {"", TMouseButton::mbLeft, {}, false},
      {" mailto:a@b.example", TMouseButton::mbLeft, {}, true},  // handed over as stored
  };
  for (const Case& c : cases) {
    // Traces the URL and the shift-state bits so a failing case can be told apart.
    SCOPED_TRACE(std::string("'") + c.url + "' shift " + std::to_string(c.shift.Bits()));
    fake::FakePlatform fake;
    TQvURLLabel label(fake);
    int mouseUps = 0;
    label.OnMouseUp = [&](TComponent&, TMouseButton, TShiftState, int, int) { ++mouseUps; };
    label.SetURL(c.url);
    label.MouseUp(c.button, c.shift, 3, 4);
    EXPECT_EQ(mouseUps, 1);
    if (!c.opens) {
      EXPECT_TRUE(fake.shell.executed.empty());
      continue;
    }
    // Window handle 0, the open verb, no parameters or directory, and SW_SHOWNA so the opened
    // program shows without being activated.
    EXPECT_EQ(fake.shell.executed,
              (std::vector<fake::ShellExecuteCall>{{0, "open", c.url, "", "", wnd::SW_SHOWNA}}));
  }
}

TEST(URLLabelTest, TheAddressIsAPublishedString) {
  fake::FakePlatform fake;
  TComponent form;
  // The form owns the label under this name, which is what lets the "lblHomepage.URL" property
  // path find it.
  TQvURLLabel& label = form.Create<TQvURLLabel>("lblHomepage", fake.platform);
  SetComponentProperty(form, "lblHomepage.URL", "https://example.org/");
  EXPECT_EQ(label.URL(), "https://example.org/");
}

// A screen reader reads the label as a link named by its caption; its
// default action opens the address as a click does, and only the address.
TEST(URLLabelTest, AssistiveToolsReadALinkAndJumpAsAClickDoes) {
  fake::FakePlatform fake;
  TQvURLLabel label(fake);
  label.SetCaption("Support");
  label.SetURL("mailto:help@corvelle.example");
  int mouseUps = 0;
  label.OnMouseUp = [&](TComponent&, TMouseButton, TShiftState, int, int) { ++mouseUps; };
  TUrlLabelAccessible model(label);
  EXPECT_EQ(model.Name(kAccSelf), "Support");
  EXPECT_EQ(model.Role(kAccSelf), TAccRole::Link);
  EXPECT_TRUE(model.State(kAccSelf).Contains(TAccStateElement::Linked));
  EXPECT_EQ(model.DefaultAction(kAccSelf), kJumpActionName);
  EXPECT_EQ(model.ChildCount(), 0);
  // Child id 1 is refused since the label has no children, and nothing is opened.
  EXPECT_FALSE(model.DoDefaultAction(1));
  EXPECT_TRUE(fake.shell.executed.empty());

  // The self action goes through the mouse-up path, so the OnMouseUp handler fires once as well.
  ASSERT_TRUE(model.DoDefaultAction(kAccSelf));
  EXPECT_EQ(mouseUps, 1);
  EXPECT_EQ(fake.shell.executed,
            (std::vector<fake::ShellExecuteCall>{
                {0, "open", "mailto:help@corvelle.example", "", "", wnd::SW_SHOWNA}}));
}

}  // namespace
}  // namespace corvelle
