// The shortcut table's defaults as the main window reads them: which command
// a key event reaches, and the key text that labels show for a command.
#include <string>

#include <gtest/gtest.h>
#include <wx/event.h>

#include "ShortcutManager.h"

namespace {

// One key press and the command number it must reach; -1 stands for a press that reaches no
// command.
struct SKeyCase {
  const char* name;
  int key;
  bool ctrl;
  bool alt;
  bool shift;
  int command;
};

// Builds a key-down event without a window. The key code goes straight into the public member
// because wxKeyEvent has no setter for it, while the modifiers have setters. All three modifiers
// are set each time, so a case never depends on the state of the real keyboard.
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
  // Context 0 is the main window, the first of the two contexts in the table.
  EXPECT_EQ(FindShortcutCommand(0, KeyDown(c.key, c.ctrl, c.alt, c.shift)), c.command);
}

// Modifiers must match exactly, not merely be included: S alone reaches 62, Ctrl+S 14 and
// Ctrl+Shift+S 15, while Shift+Q reaches nothing although Q alone reaches 34. The lambda turns the
// case's name into the test's name, so names must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Defaults, ShortcutKeyTest,
    ::testing::Values(
        // "Export obj file" has no default key, so Ctrl+V pastes.
        SKeyCase{"CtrlVPastes", 'V', true, false, false, 54},
        SKeyCase{"CtrlSSaves", 'S', true, false, false, 14},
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

// The label text joins its parts with "-" and drops the "WXK_" that the key list carries: the
// list's "WXK_F9" shows here as "F9".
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
  // Registrations outlive a single test, so they are dropped first; otherwise command 32 might
  // still have an item to toggle. Command 99 lies beyond the table's 64 entries and must give the
  // same answer.
  ClearShortcutRegistrations();
  EXPECT_FALSE(ToggleShortcutCheck(32));
  EXPECT_FALSE(ToggleShortcutCheck(99));
}

// Digits take indices 0 to 9 and letters 10 to 35. The cases from WXK_END to WXK_COMMAND all
// follow index = code - 273, for example 348 - 273 = 75 for WXK_F9. The index is also the position
// in the window's key choice, so inserting a key would shift the ones after it.
TEST(ShortcutKeyList, HoldsTheCodesAndNamesInOrder) {
  const struct {
    int index;
    int code;
    const char* name;
  } cases[] = {
      {0, '0', "0"},           {9, '9', "9"},           {10, 'A', "A"},
      {35, 'Z', "Z"},          {36, 27, "WXK_ESCAPE"},  {37, 32, "WXK_SPACE"},
      {38, 127, "WXK_DELETE"}, {39, 312, "WXK_END"},    {50, 323, "WXK_HELP"},
      {51, 324, "WXK_NUMPAD0"}, {67, 340, "WXK_F1"},    {75, 348, "WXK_F9"},
      {90, 363, "WXK_F24"},    {112, 385, "WXK_NUMPAD_DELETE"}, {122, 395, "WXK_WINDOWS_MENU"},
      // Kept at its stored number: the toolkit now gives WXK_COMMAND its Ctrl code.
      {123, 396, "WXK_COMMAND"}, {124, -2, "NO SHORTCUT"},
  };
  EXPECT_EQ(kShortcutKeyCount, 125);
  for (const auto& c : cases) {
    EXPECT_EQ(GetShortcutKeyCode(c.index), c.code) << c.index;
    EXPECT_STREQ(GetShortcutKeyName(c.index), c.name) << c.index;
    EXPECT_EQ(GetShortcutKeyIndex(c.code), c.index) << c.name;
  }
  EXPECT_STREQ(GetShortcutKeyName(125), "BAD KEY");
  // An unknown code gives 125, one past the last index, which the name look-up turns into "BAD
  // KEY". Lower-case 'a' is unknown because letters are listed by their upper-case codes, and -1
  // is unlike -2, the listed "NO SHORTCUT".
  for (int unknown : {-1, 0, 31, int{'a'}, 200, 308, 397, 1000000})
    EXPECT_EQ(GetShortcutKeyIndex(unknown), 125) << unknown;
}

TEST(ShortcutKeyText, AKeyOutsideTheListIsABadKey) {
  // A copy, not the pointer: SetShortcutKeys changes the entry itself, and these values are needed
  // to put it back. The table is shared by the whole test program, so a change left behind would
  // reach other tests.
  const SShortcut saved = *GetShortcut(FindShortcutByCommand(62));
  for (int key : {123456789, -7, 396 + 1}) {
    // SetShortcutKeys takes a table index, so the command number is converted first.
    SetShortcutKeys(FindShortcutByCommand(62), true, false, false, key);
    EXPECT_EQ(GetShortcutKeyText(62), "Ctrl-BAD KEY") << key;
  }
  SetShortcutKeys(FindShortcutByCommand(62), saved.ctrl, saved.alt, saved.shift, saved.key);
  EXPECT_EQ(GetShortcutKeyText(62), "S");
}

// Two entries given one key combination: both look-ups answer the entry
// that comes first in the table, whichever of the two was given it last.
TEST(ShortcutTable, AmongEntriesSharingKeysTheFirstInTheTableWins) {
  const struct {
    const char* what;
    int changed;  // the command whose entry takes the other's keys
    int other;    // the command that has them by default
    int winner;   // the command a key press of them reaches
  } cases[] = {
      {"an earlier entry takes a later one's keys", 23, 54, 23},
      {"a later entry takes an earlier one's keys", 63, 14, 14},
      {"neighbours", 11, 10, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int changed = FindShortcutByCommand(c.changed);
    const int other = FindShortcutByCommand(c.other);
    // A look-up that fails gives -1, which must not go on to be used as an index whose result is
    // dereferenced.
    ASSERT_GE(changed, 0);
    ASSERT_GE(other, 0);
    const SShortcut saved = *GetShortcut(changed);
    const SShortcut keys = *GetShortcut(other);
    SetShortcutKeys(changed, keys.ctrl, keys.alt, keys.shift, keys.key);
    // The two look-ups answer in different numbers: the event gives a command, the keys give a
    // table index. That is why the second expectation converts the winner.
    EXPECT_EQ(FindShortcutCommand(0, KeyDown(keys.key, keys.ctrl, keys.alt, keys.shift)), c.winner);
    EXPECT_EQ(FindShortcutByKeys(keys.ctrl, keys.alt, keys.shift, keys.key), FindShortcutByCommand(c.winner));
    SetShortcutKeys(changed, saved.ctrl, saved.alt, saved.shift, saved.key);
    // With the entry restored, the keys reach their default holder again, which also shows that
    // nothing leaks into the next case.
    EXPECT_EQ(FindShortcutCommand(0, KeyDown(keys.key, keys.ctrl, keys.alt, keys.shift)), c.other);
  }
}

TEST(ShortcutTable, FindsEntriesByCommandAndNamesItsContexts) {
  EXPECT_EQ(GetShortcutCount(), 64);
  EXPECT_EQ(GetShortcutContextCount(), 2);
  EXPECT_STREQ(GetShortcutContextName(0), "Main window");
  EXPECT_STREQ(GetShortcutContextName(1), "Object tree");
  // Command numbers and table indices are separate numberings: command 12 is entry 0 and command 0
  // is entry 29, while 63 happens to be both. A command outside the table gives -1.
  const struct {
    int command;
    int index;
  } cases[] = {{12, 0}, {14, 2}, {0, 29}, {27, 15}, {63, 63}, {56, 51}, {64, -1}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(FindShortcutByCommand(c.command), c.index) << c.command;
  EXPECT_STREQ(GetShortcut(2)->name, "Save");
  // Indices run from 0 to 63, so 64 is the first one without an entry.
  EXPECT_EQ(GetShortcut(64), nullptr);
}

}  // namespace
