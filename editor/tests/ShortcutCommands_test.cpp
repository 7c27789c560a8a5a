// The shortcut table's defaults as the main window reads them: which command
// a key event reaches, and the key text that labels show for a command.
#include <string>

#include <gtest/gtest.h>
#include <wx/event.h>

#include "ShortcutManager.h"

namespace {

struct SKeyCase {
  const char* name;
  int key;
  bool ctrl;
  bool alt;
  bool shift;
  int command;
};

wxKeyEvent KeyDown(int key, bool ctrl, bool alt, bool shift) {
  wxKeyEvent event(wxEVT_KEY_DOWN);
  event.m_keyCode = key;
  event.SetControlDown(ctrl);
  event.SetAltDown(alt);
  event.SetShiftDown(shift);
  return event;
}

class ShortcutKeyTest : public ::testing::TestWithParam<SKeyCase> {};

TEST_P(ShortcutKeyTest, ReachesTheCommandOfItsDefaultKey) {
  const SKeyCase& c = GetParam();
  const int command = GetShortcutCommand(KeyDown(c.key, c.ctrl, c.alt, c.shift));
  if (c.command < 0) {
    EXPECT_GT(command, 63);
  } else {
    EXPECT_EQ(command, c.command);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Defaults, ShortcutKeyTest,
    ::testing::Values(
        // "Export obj file" has no default key, so Ctrl+V pastes.
        SKeyCase{"CtrlVPastes", 'V', true, false, false, 54},
        SKeyCase{"QIsSelectionMode", 'Q', false, false, false, 34},
        SKeyCase{"RIsUniformScale", 'R', false, false, false, 37},
        SKeyCase{"CtrlRReopens", 'R', true, false, false, 16},
        SKeyCase{"CtrlShiftSSavesAs", 'S', true, false, true, 15},
        SKeyCase{"SAloneOpensTheScript", 'S', false, false, false, 62},
        SKeyCase{"AltF4Exits", WXK_F4, false, true, false, 27},
        SKeyCase{"F4CyclesDisplayModes", WXK_F4, false, false, false, 0},
        SKeyCase{"CtrlF5IsTheFirstSimulator", WXK_F5, true, false, false, 1},
        SKeyCase{"LIsViewLeft", 'L', false, false, false, 43},
        SKeyCase{"FIsViewFront", 'F', false, false, false, 46},
        SKeyCase{"SpaceTogglesAnimations", WXK_SPACE, false, false, false, 47},
        SKeyCase{"NumpadDeleteDeletes", WXK_NUMPAD_DELETE, false, false, false, 50},
        SKeyCase{"ShiftInsertPastes", WXK_INSERT, false, false, true, 55},
        SKeyCase{"EscapeResetsTools", WXK_ESCAPE, false, false, false, 57},
        SKeyCase{"CtrlBIsNoCommand", 'B', true, false, false, -1},
        SKeyCase{"ShiftQIsNoCommand", 'Q', false, false, true, -1}),
    [](const ::testing::TestParamInfo<SKeyCase>& info) { return std::string(info.param.name); });

TEST(ShortcutKeyText, ShowsModifiersInOrderBeforeTheKeyName) {
  const struct {
    int command;
    const char* text;
  } cases[] = {
      {12, "Ctrl-N"}, {15, "Ctrl-Shift-S"}, {27, "Alt-F4"}, {8, "F9"}, {51, "Alt-C"},
      // No default key, and numbers outside the table.
      {23, ""}, {17, ""}, {64, ""}, {-1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetShortcutKeyText(c.command), c.text) << c.command;
}

TEST(ShortcutKeyText, ToggleWithoutARegisteredItemAnswersFalse) {
  ClearShortcutRegistrations();
  EXPECT_FALSE(ToggleShortcutMenuItem(32));
  EXPECT_FALSE(ToggleShortcutMenuItem(99));
}

}  // namespace
