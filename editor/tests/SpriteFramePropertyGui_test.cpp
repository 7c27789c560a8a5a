// The sprite-frame row's text: the choice its index names, and the index a
// typed text gives. Property-grid rows need the toolkit started.
#include <gtest/gtest.h>
#include <wx/propgrid/propgrid.h>

#include "SpriteManager/SpriteFrameProperty.h"
#include "wxGuiTest.h"

namespace sprite_frame_property_test {

class SpriteFramePropertyGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
  }
  void TearDown() override { StopWindows(); }
};

// The text a row shows for its value (asked of the row itself: a row
// outside a grid has no text of its own).
wxString Shown(const wxSpriteFrameProperty& row) {
  wxVariant value = row.GetValue();
  return row.ValueToString(value);
}

wxArrayString FrameChoices() {
  wxArrayString choices;
  for (const char* name : {"none", "bow", "Bat", "stand", "walk", "hero.bsprite"}) choices.Add(name);
  return choices;
}

TEST_F(SpriteFramePropertyGui, ShowsTheChoiceItsValueNames) {
  struct Case {
    bool filled;
    long value;
    const char* shown;
  };
  const Case cases[] = {
      {false, 0, ""},  // no choices yet
      {false, 3, ""},     {true, 0, "none"},         {true, 2, "Bat"},
      {true, -1, "none"},                                            // none shows the first choice
      {true, -7, "none"}, {true, 5, "hero.bsprite"}, {true, 6, ""},  // at or past the end of a stale list
      {true, 1000, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    wxSpriteFrameProperty row("Frame", wxPG_LABEL, c.value);
    if (c.filled) row.SetChoices(FrameChoices());
    EXPECT_EQ(row.GetValue().GetLong(), c.value);
    EXPECT_EQ(row.GetValueSeen(), c.value);
    EXPECT_EQ(Shown(row), c.shown);
  }
}

TEST_F(SpriteFramePropertyGui, TypedTextsGiveTheIndexOfTheirChoice) {
  struct Case {
    long value;
    const char* typed;
    bool changed;
    long index;
  };
  const Case cases[] = {
      {2, "Bat", false, 0},  // the text shown changes nothing
      {-1, "none", false, 0},   {2, "stand", true, 3},
      {2, "bat", true, -1},  // choices are matched in their letter case
      {2, "nothing", true, -1}, {2, "", true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    wxSpriteFrameProperty row("Frame", wxPG_LABEL, c.value);
    row.SetChoices(FrameChoices());
    wxVariant typed = 99L;
    EXPECT_EQ(row.StringToValue(typed, c.typed), c.changed);
    if (c.changed) {
      EXPECT_EQ(typed.GetLong(), c.index);
    }
  }
  // Without choices only the empty text is the one shown.
  wxSpriteFrameProperty empty("Frame", wxPG_LABEL, 0);
  wxVariant typed;
  EXPECT_FALSE(empty.StringToValue(typed, ""));
  EXPECT_TRUE(empty.StringToValue(typed, "x"));
  EXPECT_EQ(typed.GetLong(), -1);
}

TEST_F(SpriteFramePropertyGui, IsARowWithATextAndAButtonRegisteredByName) {
  wxSpriteFrameProperty row;
  EXPECT_EQ(row.GetClassInfo()->GetClassName(), wxString("wxSpriteFrameProperty"));
  EXPECT_EQ(row.GetEditorClass(), wxPGEditor_TextCtrlAndButton);
  EXPECT_EQ(row.GetValue().GetLong(), 0);
  wxObject* made = wxCreateDynamicObject("wxSpriteFrameProperty");
  ASSERT_NE(made, nullptr);
  EXPECT_NE(wxDynamicCast(made, wxSpriteFrameProperty), nullptr);
  delete made;
  // The row's own copy: the list given may change afterwards.
  wxArrayString choices = FrameChoices();
  row.SetChoices(choices);
  choices.Clear();
  EXPECT_EQ(row.GetChoices().size(), 6u);
  // Without a grid nothing is reported as a change.
  wxCommandEvent event(wxEVT_TEXT);
  EXPECT_FALSE(row.OnEvent(nullptr, nullptr, event));
}

}  // namespace sprite_frame_property_test
