// The edit box on the recording driver with a fake clock and a font of
// fixed-width characters: the bordered frame, Return in both modes, line
// breaks and the erased line feed, the character limit, the clipboard in
// UTF-8, selection keys, password masks, clicks, the cursor's blink, the
// attributes and the positions kept inside a text that shrinks.
#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/CGUIEditBox.h"
#include "gui/GUIControlSupport.h"
#include "guiEnvironmentTestSupport.h"
#include "orvane/io/CAttributes.h"
#include "platform/clipboard.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;

// The values are separate bits, so a test can hold both keys at once: CONTROL | SHIFT is 5.
constexpr s32 CONTROL = 1, SHIFT = 4;
constexpr s32 KEY_A = 10, KEY_C = 12, KEY_V = 31, KEY_X = 33, KEY_BACKSPACE = 54, KEY_DELETE = 88;

// Every character 8 pixels wide and 16 high; the texts drawn are kept.
class CEditBoxTestFont : public IGUIFont {
 public:
  // Nothing is rendered. The text is copied into the record, so it stays valid after the box
  // changes its own buffer. The two flags and the clip rectangle are not kept, so a test cannot
  // check them here.
  void draw(const wchar_t* text, const core::rect<s32>& position, video::SColor color, bool, bool,
            const core::rect<s32>*) override {
    Drawn.push_back({text, position, color});
  }
  // Each character counts the same, including spaces and line breaks, so "abc" measures 24 x 16
  // and expected positions can be worked out by hand.
  core::dimension2d<u32> getDimension(const wchar_t* text) const override {
    return core::dimension2d<u32>(8 * static_cast<u32>(std::wcslen(text)), 16);
  }
  // Integer division picks the character under the pixel. For "abc", pixel 23 gives 2, while pixel
  // 24 is past the last character and gives -1.
  s32 getCharacterIndexAt(const wchar_t* text, s32 pixelX) const override {
    const s32 index = pixelX / 8;
    return index < static_cast<s32>(std::wcslen(text)) ? index : -1;
  }
  struct SDrawn {
    std::wstring Text;
    core::rect<s32> Position;
    video::SColor Color;
  };
  // Grows with each draw call, so a test clears it just before the b->draw() it wants to examine.
  std::vector<SDrawn> Drawn;
};

// Keeps the names of the attributes read, in order.
class CEditBoxRecordingAttributes : public io::CAttributes {
 public:
  // Mutable because the getters that append to it are const.
  mutable std::vector<std::string> Asked;
  // Like the other overrides here, it logs the name first and then lets the base class answer, so
  // a box reading from this object still receives the real values.
  video::SColor getAttributeAsColor(const char* name) const override {
    Asked.push_back(name);
    return CAttributes::getAttributeAsColor(name);
  }
  bool getAttributeAsBool(const char* name) const override {
    Asked.push_back(name);
    return CAttributes::getAttributeAsBool(name);
  }
  s32 getAttributeAsInt(const char* name) const override {
    Asked.push_back(name);
    return CAttributes::getAttributeAsInt(name);
  }
  std::wstring getAttributeAsStringW(const char* name) const override {
    Asked.push_back(name);
    return CAttributes::getAttributeAsStringW(name);
  }
  s32 getAttributeAsEnumeration(const char* name, const char* const* literals) const override {
    Asked.push_back(name);
    return CAttributes::getAttributeAsEnumeration(name, literals);
  }
};

// Builds a fresh environment, parent probe and clock setting for each test. Tests drive the box
// through press, type and moveTo, which all end in OnEvent, then look at the box's state, at the
// events the parent probe collected, or at what the font and driver recorded.
class GUIEditBoxTest : public ::testing::Test {
 protected:
  // The order matters: the environment has to exist before its skin can take the fixed-width font,
  // and the font is in place before a box is built and measures its text. The clock and the
  // clipboard live outside the fixture, so both are reset here to keep one test from affecting the
  // next.
  GUIEditBoxTest() {
    mWorld.Environment = new CGUIEnvironment(nullptr, mWorld.Driver.get(), mServices.get());
    mWorld.Environment->getSkin()->setFont(mFont, EGDF_DEFAULT);
    mParent = mWorld.probe(Rect(0, 0, 640, 480));
    // What reaches the parent stops there, so a box's answer is its own.
    mParent->OnInput = [](const tbx::CoreEvent&) { return false; };
    os::setTime(10000);
    platform::clipboard::SetText("");
  }
  ~GUIEditBoxTest() override { platform::clipboard::SetText(""); }

  // A box of 200 x 30 at (10, 10) under the probe, without a border so that
  // its text starts at the rectangle.
  boost::intrusive_ptr<CGUIEditBox> box(const wchar_t* text, bool multiLine = false, bool border = false) {
    // The mode is set before the text, so setText already works under the mode the test asked for.
    // The probe is the parent, which is how events the box passes on become visible to a test.
    boost::intrusive_ptr<CGUIEditBox> b(
        new CGUIEditBox(L"", border, mWorld.Environment.get(), mParent.get(), 3, Rect(10, 10, 210, 40)));
    b->setMultiLine(multiLine);
    b->setText(text);
    return b;
  }
  // Returns the box's own answer: true when it took the key. Because the probe answers false, a
  // key that is passed on comes back as false. The character is narrowed to 16 bits, so only
  // characters up to 0xFFFF can be sent this way.
  static bool press(CGUIEditBox* b, s32 key, s32 modifiers = 0, wchar_t c = 0) {
    tbx::KeyboardEvent event = test::keyEvent(tbx::IET_KEY_PRESSED, key, modifiers);
    event.mChar = static_cast<u16>(c);
    return b->OnEvent(event);
  }
  // Sends key code 0 with only the character set, and ignores the answers. A character the box
  // refuses therefore passes silently, and the caller has to check the text afterwards.
  static void type(CGUIEditBox* b, const wchar_t* text) {
    for (const wchar_t* c = text; *c; ++c) press(b, 0, 0, *c);
  }
  // Moves the cursor to the position from the start of the text.
  static void moveTo(CGUIEditBox* b, s32 position) {
    // Control+Home gives a known starting point wherever the cursor was; each Right then advances
    // by one. No Shift is held, so an earlier selection is not extended.
    press(b, control::KEY_HOME, CONTROL);
    for (s32 i = 0; i < position; ++i) press(b, control::KEY_RIGHT);
  }
  // The length itself is a legal position, since the cursor may stand after the last character.
  // The order of the two marks is deliberately not checked: selecting leftwards leaves the start
  // above the end, as in 5 and 3.
  static void expectInvariants(const CGUIEditBox& b) {
    const s32 length = static_cast<s32>(std::wcslen(b.getText()));
    EXPECT_GE(b.getCursorPos(), 0);
    EXPECT_LE(b.getCursorPos(), length);
    EXPECT_GE(b.getMarkStart(), 0);
    EXPECT_LE(b.getMarkStart(), length);
    EXPECT_GE(b.getMarkEnd(), 0);
    EXPECT_LE(b.getMarkEnd(), length);
  }

  // Members are initialised in this order, so mServices does not exist yet when mWorld is built.
  // That is why the environment is created in the constructor's body.
  test::GUIEnvironmentWorld mWorld;
  CPlatformServicesPtr mServices{new CPlatformServices(L"test")};
  boost::intrusive_ptr<CEditBoxTestFont> mFont{new CEditBoxTestFont()};
  test::CProbePtr mParent;
};

TEST_F(GUIEditBoxTest, ABorderedBoxInsetsItsTextByTheTextDistancesAndOnePixel) {
  const IGUISkinPtr skin = mWorld.Environment->getSkin();
  // Set before the box is built, and to different values, so that mixing up the two axes would
  // show in the frame.
  skin->setSize(EGDS_TEXT_DISTANCE_X, 3);
  skin->setSize(EGDS_TEXT_DISTANCE_Y, 2);
  const boost::intrusive_ptr<CGUIEditBox> bordered(
      new CGUIEditBox(L"x", true, mWorld.Environment.get(), mParent.get(), -1, Rect(10, 10, 210, 40)));
  // Horizontally the inset is 3 + 1 = 4, giving 10 + 4 = 14 and 210 - 4 = 206. Vertically it is 2
  // + 1 = 3, giving 13 and 37.
  EXPECT_EQ(bordered->getFrameRect(), Rect(14, 13, 206, 37));
  const boost::intrusive_ptr<CGUIEditBox> plain(
      new CGUIEditBox(L"x", false, mWorld.Environment.get(), mParent.get(), -1, Rect(10, 10, 210, 40)));
  EXPECT_EQ(plain->getFrameRect(), Rect(10, 10, 210, 40));
  EXPECT_TRUE(bordered->isTabStop());
}

TEST_F(GUIEditBoxTest, ReturnTellsTheParentInOneLineAndTypesALineFeedInSeveral) {
  const auto single = box(L"abc");
  EXPECT_TRUE(press(single.get(), control::KEY_RETURN));
  EXPECT_STREQ(single->getText(), L"abc");
  // The whole list is compared, so an additional event of another kind would fail as well.
  EXPECT_EQ(mParent->guiKinds(), std::vector<s32>{EGEK_EDITBOX_ENTER});

  const auto multi = box(L"abc", true);
  moveTo(multi.get(), 1);
  EXPECT_TRUE(press(multi.get(), control::KEY_RETURN));
  EXPECT_STREQ(multi->getText(), L"a\nbc");
  EXPECT_EQ(multi->getCursorPos(), 2);
  // Both boxes share one parent and its record is not cleared, so the count of 1 is the event from
  // the single-line box.
  EXPECT_EQ(mParent->guiKinds().size(), 1u) << "no second enter event";
  ASSERT_EQ(multi->getLines().size(), 2u);
  // The line feed sits at index 1 and belongs to the first line, so "bc" starts at 2.
  EXPECT_EQ(multi->getLineStarts()[1], 2);
}

TEST_F(GUIEditBoxTest, ACarriageReturnAndLineFeedBreakOnceAndTheLineFeedLeavesTheText) {
  const auto b = box(L"ab\r\ncd", true);
  EXPECT_STREQ(b->getText(), L"ab\rcd");
  ASSERT_EQ(b->getLines().size(), 2u);
  // The carriage return stays in the text but appears as a space in the line. The line thus keeps
  // its length of 3, which matches the next line's start at 3.
  EXPECT_EQ(b->getLines()[0], L"ab ");
  EXPECT_EQ(b->getLines()[1], L"cd");
  EXPECT_EQ(b->getLineStarts(), (std::vector<s32>{0, 3}));
}

TEST_F(GUIEditBoxTest, TurningMultiLineOnCutsTheTextOfTheMoment) {
  const auto b = box(L"old\nlines", true);
  b->setMultiLine(false);
  // Changed while the box keeps a single line. Lines left over from the first text would show up
  // below as "old " and "lines".
  b->setText(L"new\ntext\nhere");
  b->setMultiLine(true);
  EXPECT_EQ(b->getLines(), (std::vector<core::stringw>{L"new ", L"text ", L"here"}));
  // The blanks standing for the breaks count: "new " has 4 characters and "text " has 5, so the
  // starts are 0, 4 and 9.
  EXPECT_EQ(b->getLineStarts(), (std::vector<s32>{0, 4, 9}));
}

TEST_F(GUIEditBoxTest, WordWrapBreaksAtTheFrameWidthLessSixPixels) {
  // 200 - 6 = 194 pixels: 24 characters of 8.
  const auto b = box(L"");
  b->setWordWrap(true);
  b->setText(L"aaaaaaaaaa bbbbbbbbbb cccccccccc");
  ASSERT_EQ(b->getLines().size(), 2u);
  // Two words and their space take 21 characters, or 168 pixels; the third word would bring that
  // to 32 characters, or 256 pixels.
  EXPECT_EQ(b->getLines()[0], L"aaaaaaaaaa bbbbbbbbbb");
  EXPECT_EQ(b->getLines()[1], L"cccccccccc");
  // The space at the wrap is missing from the first line's string but still counts in the text: 21
  // characters plus that space put the next line at 22. A line's length alone therefore does not
  // give the next start.
  EXPECT_EQ(b->getLineStarts()[1], 22);
}

TEST_F(GUIEditBoxTest, AFullBoxTakesNoTypingButAPasteThatFits) {
  const auto b = box(L"abc");
  b->setMaxChars(3);
  moveTo(b.get(), 3);
  type(b.get(), L"x");
  EXPECT_STREQ(b->getText(), L"abc");
  moveTo(b.get(), 1);
  press(b.get(), control::KEY_RIGHT, SHIFT);
  ASSERT_EQ(b->getMarkStart(), 1);
  ASSERT_EQ(b->getMarkEnd(), 2);
  type(b.get(), L"y");
  EXPECT_STREQ(b->getText(), L"abc") << "the limit counts the text before the selection goes";

  // A paste is judged by the resulting length, unlike typing: 3 characters minus 1 selected plus 1
  // pasted is 3, which fits.
  platform::clipboard::SetText("x");
  EXPECT_TRUE(press(b.get(), KEY_V, CONTROL));
  EXPECT_STREQ(b->getText(), L"axc");
  EXPECT_EQ(b->getCursorPos(), 2);
  // Now the result would be 3 - 1 + 2 = 4, one over the limit. The paste is dropped whole, not
  // shortened, yet the selection is still cleared.
  platform::clipboard::SetText("xy");
  moveTo(b.get(), 1);
  press(b.get(), control::KEY_RIGHT, SHIFT);
  press(b.get(), KEY_V, CONTROL);
  EXPECT_STREQ(b->getText(), L"axc") << "a paste beyond the limit is dropped";
  EXPECT_EQ(b->getMarkStart(), b->getMarkEnd());
}

TEST_F(GUIEditBoxTest, PasteWithAnEmptyClipboardOnlyClearsTheSelection) {
  const auto b = box(L"hello");
  moveTo(b.get(), 1);
  press(b.get(), control::KEY_RIGHT, SHIFT);
  press(b.get(), control::KEY_RIGHT, SHIFT);
  // The key counts as taken even though nothing is inserted, and the cursor stays at 3, where the
  // selection ended.
  EXPECT_TRUE(press(b.get(), KEY_V, CONTROL));
  EXPECT_STREQ(b->getText(), L"hello");
  EXPECT_EQ(b->getCursorPos(), 3);
  EXPECT_EQ(b->getMarkStart(), 0);
  EXPECT_EQ(b->getMarkEnd(), 0);
}

TEST_F(GUIEditBoxTest, BackspaceAtTheStartAndDeleteAtTheEndChangeNothing) {
  const auto b = box(L"abc");
  // A key that finds nothing to delete is still taken, so it does not travel on to the parent.
  EXPECT_TRUE(press(b.get(), KEY_BACKSPACE));
  EXPECT_STREQ(b->getText(), L"abc");
  EXPECT_EQ(b->getCursorPos(), 0);
  moveTo(b.get(), 3);
  EXPECT_TRUE(press(b.get(), KEY_DELETE));
  EXPECT_STREQ(b->getText(), L"abc");
  EXPECT_EQ(b->getCursorPos(), 3);
  // Backspace at 3 removes "c", then Delete at 0 removes "a", which leaves "b".
  press(b.get(), KEY_BACKSPACE);
  moveTo(b.get(), 0);
  press(b.get(), KEY_DELETE);
  EXPECT_STREQ(b->getText(), L"b");
}

TEST_F(GUIEditBoxTest, ShiftWithTheArrowsMovesTheMovingEndOfTheSelection) {
  const auto b = box(L"abcdefg");
  moveTo(b.get(), 5);
  press(b.get(), control::KEY_LEFT, SHIFT);
  press(b.get(), control::KEY_LEFT, SHIFT);
  // The start is the fixed end, where Shift was first used, and the end follows the cursor. The
  // marks are not sorted, which lets the next Shift+Right shrink the selection from 3 to 4.
  EXPECT_EQ(b->getMarkStart(), 5);
  EXPECT_EQ(b->getMarkEnd(), 3);
  EXPECT_EQ(b->getCursorPos(), 3);
  press(b.get(), control::KEY_RIGHT, SHIFT);
  EXPECT_EQ(b->getMarkStart(), 5);
  EXPECT_EQ(b->getMarkEnd(), 4);
  EXPECT_EQ(b->getCursorPos(), 4);
  press(b.get(), control::KEY_LEFT);
  EXPECT_EQ(b->getMarkStart(), b->getMarkEnd()) << "without Shift the selection goes";
}

TEST_F(GUIEditBoxTest, ControlKeysSelectAllAndSelectToEitherEnd) {
  struct SCase {
    s32 Key;
    s32 Modifiers;
    s32 MarkStart, MarkEnd, Cursor;
  };
  // The cursor starts at 2 in five characters. Control+Shift+Home stores its marks in ascending
  // order, 0 and 2, unlike the arrows, which would keep the fixed end first. Select-all leaves the
  // cursor where it was.
  const SCase cases[] = {
      {control::KEY_END, CONTROL | SHIFT, 2, 5, 5},
      {control::KEY_HOME, CONTROL | SHIFT, 0, 2, 0},
      {KEY_A, CONTROL, 0, 5, 2},
      {control::KEY_END, CONTROL, 0, 0, 5},
  };
  for (const SCase& c : cases) {
    // A new box per case, so marks from one case cannot leak into the next.
    const auto b = box(L"abcde");
    moveTo(b.get(), 2);
    EXPECT_TRUE(press(b.get(), c.Key, c.Modifiers));
    EXPECT_EQ(b->getMarkStart(), c.MarkStart) << c.Key << " " << c.Modifiers;
    EXPECT_EQ(b->getMarkEnd(), c.MarkEnd) << c.Key << " " << c.Modifiers;
    EXPECT_EQ(b->getCursorPos(), c.Cursor) << c.Key << " " << c.Modifiers;
  }
}

TEST_F(GUIEditBoxTest, KeysTheBoxDoesNotTakeReachTheParent) {
  const auto b = box(L"abc");
  // Drops whatever arrived while the box was set up, so the count below covers just the six events
  // sent here.
  mParent->Seen.clear();
  EXPECT_FALSE(press(b.get(), control::KEY_UP)) << "Up in one line";
  EXPECT_FALSE(press(b.get(), control::KEY_DOWN));
  EXPECT_FALSE(press(b.get(), 53)) << "Tab";
  EXPECT_FALSE(press(b.get(), 52)) << "Escape";
  EXPECT_FALSE(press(b.get(), control::KEY_LEFT, CONTROL)) << "an unknown Control key";
  EXPECT_FALSE(b->OnEvent(test::keyEvent(tbx::IET_KEY_RELEASED, control::KEY_LEFT)));
  EXPECT_EQ(mParent->inputs().size(), 6u);
  EXPECT_STREQ(b->getText(), L"abc");
}

TEST_F(GUIEditBoxTest, UpAndDownKeepTheColumnAndStopBeforeAShorterLinesBreak) {
  // Lines "abcd " at 0, "xy " at 5 and "long line" at 8.
  const auto b = box(L"abcd\nxy\nlong line", true);
  moveTo(b.get(), 4);
  press(b.get(), control::KEY_DOWN);
  // The line "xy " covers positions 5 to 7, and position 8 would already belong to the next line.
  // The cursor is therefore held at 5 + 3 - 1 = 7.
  EXPECT_EQ(b->getCursorPos(), 7) << "column 4 on a line of 3: before its break";
  press(b.get(), control::KEY_DOWN);
  // The column comes from the cursor's present place, 7 - 5 = 2, and not from the column 4 it had
  // two lines above.
  EXPECT_EQ(b->getCursorPos(), 8 + 2);
  press(b.get(), control::KEY_DOWN);
  EXPECT_EQ(b->getCursorPos(), 10) << "the last line";
  press(b.get(), control::KEY_UP, SHIFT);
  EXPECT_EQ(b->getCursorPos(), 5 + 2);
  EXPECT_EQ(b->getMarkStart(), 10);
  EXPECT_EQ(b->getMarkEnd(), 7);
}

TEST_F(GUIEditBoxTest, DownOntoAnEmptyLastLineLandsAtItsStart) {
  const auto b = box(L"ab\n", true);
  ASSERT_EQ(b->getLines().size(), 2u);
  ASSERT_EQ(b->getLines()[1], L"");
  moveTo(b.get(), 2);
  press(b.get(), control::KEY_DOWN);
  // The last line has no break to stop before. It starts at 3, which is also the text's length;
  // taking one off as for other lines would put the cursor back on the first line.
  EXPECT_EQ(b->getCursorPos(), 3);
  press(b.get(), control::KEY_UP);
  EXPECT_EQ(b->getCursorPos(), 0);
}

TEST_F(GUIEditBoxTest, CopyAndCutCarryTheSelectionAsUTF8) {
  const auto b = box(L"na\u00EFve \u20AC1");
  moveTo(b.get(), 2);
  for (int i = 0; i < 5; ++i) press(b.get(), control::KEY_RIGHT, SHIFT);
  EXPECT_TRUE(press(b.get(), KEY_C, CONTROL));
  std::string clip;
  ASSERT_TRUE(platform::clipboard::GetText(clip));
  EXPECT_EQ(clip, "\xC3\xAFve \xE2\x82\xAC");
  EXPECT_STREQ(b->getText(), L"na\u00EFve \u20AC1");

  // The selection survives the copy, so the same five characters are cut and the cursor falls back
  // to their start.
  EXPECT_TRUE(press(b.get(), KEY_X, CONTROL));
  EXPECT_STREQ(b->getText(), L"na1");
  EXPECT_EQ(b->getCursorPos(), 2);
  platform::clipboard::SetText("\xC3\xBC\xE2\x82\xAC");
  press(b.get(), KEY_V, CONTROL);
  EXPECT_STREQ(b->getText(), L"na\u00FC\u20AC1");
  // The cursor moves by characters, not bytes: five bytes decode to two characters, so 2 + 2 = 4.
  EXPECT_EQ(b->getCursorPos(), 4);
}

TEST_F(GUIEditBoxTest, AClipboardOfInvalidUTF8PastesItsBytesAsCharacters) {
  const auto b = box(L"ab");
  moveTo(b.get(), 1);
  // 0xFF cannot occur in UTF-8, and 0xC3 needs a following byte that is not there. Each byte then
  // becomes one character, which moves the cursor from 1 to 3.
  platform::clipboard::SetText(std::string("\xFF\xC3", 2));
  press(b.get(), KEY_V, CONTROL);
  EXPECT_EQ(std::wstring(b->getText()), std::wstring(L"a\u00FF\u00C3b"));
  EXPECT_EQ(b->getCursorPos(), 3);
  expectInvariants(*b);
}

TEST_F(GUIEditBoxTest, APasswordBoxDrawsMasksAndCopiesNothing) {
  const auto b = box(L"");
  // Turned on first, so that the password mode has something to switch off.
  b->setMultiLine(true);
  b->setPasswordBox(true, L'#');
  EXPECT_FALSE(b->isMultiLineEnabled());
  EXPECT_FALSE(b->isWordWrapEnabled());
  b->setText(L"secret");
  mWorld.Environment->setFocus(b.get());
  // With everything selected, copy and cut would have something to take; without a selection the
  // checks below would prove nothing.
  press(b.get(), KEY_A, CONTROL);
  // A known text in the clipboard shows whether either key wrote to it. Cut must also leave the
  // box's text alone.
  platform::clipboard::SetText("before");
  press(b.get(), KEY_C, CONTROL);
  press(b.get(), KEY_X, CONTROL);
  std::string clip;
  ASSERT_TRUE(platform::clipboard::GetText(clip));
  EXPECT_EQ(clip, "before");
  EXPECT_STREQ(b->getText(), L"secret");

  mFont->Drawn.clear();
  b->draw();
  bool masks = false;
  for (const auto& d : mFont->Drawn) {
    // The box has the focus and a selection, so this covers the highlighted text as well as the
    // plain text.
    EXPECT_EQ(d.Text.find(L's'), std::wstring::npos) << "no character of the text shows";
    masks = masks || d.Text == L"######";
  }
  EXPECT_TRUE(masks);
}

TEST_F(GUIEditBoxTest, AClickOutsideAFocusedBoxGoesOnAndAClickInsidePlacesTheCursor) {
  const auto b = box(L"abcdef");
  mWorld.Environment->setFocus(b.get());
  mParent->Seen.clear();
  EXPECT_FALSE(b->OnEvent(test::mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, 300, 20)));
  EXPECT_EQ(mParent->inputs().size(), 1u);
  // Pixel 13 of the text (x 23) plus the 3 the hit test adds: character 2.
  EXPECT_TRUE(b->OnEvent(test::mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, 23, 20)));
  EXPECT_EQ(b->getCursorPos(), 2);
  // Pixel 33 of the text plus 3 is 36, and 36 / 8 gives character 4. The press fixed the
  // selection's start at 2, and moving drags only its end.
  EXPECT_TRUE(b->OnEvent(test::mouseEvent(tbx::IET_MOUSE_MOVED, -1, 43, 20)));
  EXPECT_TRUE(b->OnEvent(test::mouseEvent(tbx::IET_MOUSE_BTN_UP, 0, 43, 20)));
  EXPECT_EQ(b->getMarkStart(), 2);
  EXPECT_EQ(b->getMarkEnd(), 4);
  EXPECT_FALSE(b->OnEvent(test::mouseEvent(tbx::IET_MOUSE_MOVED, -1, 60, 20))) << "the drag ended";

  // New text resets the cursor and both marks, since the old positions may not exist in it.
  b->setText(L"new text");
  EXPECT_EQ(b->getCursorPos(), 0);
  EXPECT_EQ(b->getMarkStart(), 0);
  EXPECT_EQ(b->getMarkEnd(), 0);
}

TEST_F(GUIEditBoxTest, TheCursorBlinks350On350Off) {
  const auto b = box(L"ab");
  mWorld.Environment->setFocus(b.get());
  os::setTime(20000);
  moveTo(b.get(), 1);  // restarts the blink at 20000
  const struct {
    u32 Time;
    bool Shown;
  } cases[] = {{20000, true}, {20349, true}, {20350, false}, {20699, false}, {20700, true}, {21050, false}};
  // Times count from the restart at 20000: 349 is still shown, 350 is hidden, 700 starts the next
  // round, and 1050 is 350 into it and hidden again.
  for (const auto& c : cases) {
    os::setTime(c.Time);
    mFont->Drawn.clear();
    b->draw();
    bool cursor = false;
    for (const auto& d : mFont->Drawn) cursor = cursor || d.Text == L"_";
    EXPECT_EQ(cursor, c.Shown) << c.Time;
  }
  mWorld.Environment->removeFocus(b.get());
  // Back to a moment at which the cursor was shown, so only the missing focus can explain its
  // absence.
  os::setTime(20000);
  mFont->Drawn.clear();
  b->draw();
  for (const auto& d : mFont->Drawn) EXPECT_NE(d.Text, L"_") << "no cursor without the focus";
}

TEST_F(GUIEditBoxTest, AFocusedSelectionIsHighlightedAndItsTextDrawnOverIt) {
  const auto b = box(L"abcdef");
  mWorld.Environment->setFocus(b.get());
  moveTo(b.get(), 1);
  press(b.get(), control::KEY_RIGHT, SHIFT);
  press(b.get(), control::KEY_RIGHT, SHIFT);
  mWorld.Driver->Rectangles.clear();
  mFont->Drawn.clear();
  b->draw();
  const video::SColor highlight = mWorld.Environment->getSkin()->getColor(EGDC_HIGH_LIGHT);
  bool bar = false;
  for (const auto& r : mWorld.Driver->Rectangles)
    if (r.Colors[0] == highlight) {
      // The flag is needed because a loop that finds no bar would check nothing and pass. The
      // selection runs from character 1 to 3, so the bar covers pixels 8 to 24 of the text.
      bar = true;
      EXPECT_EQ(r.Position.UpperLeftCorner.X, 10 + 8);
      EXPECT_EQ(r.Position.LowerRightCorner.X, 10 + 24);
    }
  EXPECT_TRUE(bar);
  bool marked = false;
  // The marked part is drawn as a string of its own, separate from the line around it.
  for (const auto& d : mFont->Drawn) marked = marked || d.Text == L"bc";
  EXPECT_TRUE(marked);
}

TEST_F(GUIEditBoxTest, AttributesAreWrittenInOrderAndReadBaseFirst) {
  const auto b = box(L"text");
  b->setOverrideColor(video::SColor(255, 10, 20, 30));
  b->setMaxChars(9);
  b->setWordWrap(true);
  // Two different values, so that swapping the horizontal and vertical alignment would be noticed.
  b->setTextAlignment(EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT);
  io::CAttributes written;
  b->serializeAttributes(&written);
  const char* const order[] = {"OverrideColorEnabled", "OverrideColor", "MaxChars", "WordWrap", "MultiLine",
                               "AutoScroll", "PasswordBox", "PasswordChar", "HTextAlign", "VTextAlign"};
  ASSERT_GT(written.getAttributeCount(), 10u);
  for (s32 i = 0; i < 10; ++i) EXPECT_STREQ(written.getAttributeName(i), order[i]);
  EXPECT_STREQ(written.getAttributeName(10), "Id") << "the element base's follow";

  CEditBoxRecordingAttributes recorded;
  b->serializeAttributes(&recorded);
  const auto read = box(L"");
  read->deserializeAttributes(&recorded);
  // Not the order of writing: the colour is read before its switch, and the vertical alignment
  // before the horizontal one.
  const std::vector<std::string> ownReads = {"OverrideColor", "OverrideColorEnabled", "MaxChars", "WordWrap",
                                             "MultiLine",     "AutoScroll",           "PasswordBox", "PasswordChar",
                                             "VTextAlign",    "HTextAlign"};
  // Guards the iterator arithmetic below, which steps back ten entries from the end.
  ASSERT_GT(recorded.Asked.size(), ownReads.size());
  EXPECT_EQ(std::vector<std::string>(recorded.Asked.end() - ownReads.size(), recorded.Asked.end()), ownReads)
      << "after the element base's";
  // The search stops before the box's own ten reads; getting that limit back would mean the name
  // was not asked for earlier.
  EXPECT_NE(std::find(recorded.Asked.begin(), recorded.Asked.end() - ownReads.size(), "Caption"),
            recorded.Asked.end() - ownReads.size());
  EXPECT_TRUE(read->isOverrideColorEnabled());
  EXPECT_EQ(read->getOverrideColor(), video::SColor(255, 10, 20, 30));
  EXPECT_EQ(read->getMaxChars(), 9u);
  EXPECT_TRUE(read->isWordWrapEnabled());
  EXPECT_EQ(read->getHorizontalAlignment(), EGUIA_LOWERRIGHT);
  EXPECT_EQ(read->getVerticalAlignment(), EGUIA_UPPERLEFT);
  EXPECT_STREQ(read->getText(), L"text");
}

TEST_F(GUIEditBoxTest, AnEmptyPasswordCharacterReadsAsAStarAndAnUnknownAlignmentKeepsTheBoxs) {
  io::CAttributes in;
  in.addBool("PasswordBox", true);
  in.addString("PasswordChar", L"");
  // The name is not one of the table's, so the box keeps its present alignment. The vertical
  // alignment is not supplied at all and keeps its value too.
  in.addEnum("HTextAlign", "sideways", getAlignmentNameTable());
  // Taken over as an unsigned 32-bit number, -5 would be a limit of 4294967291; the box stores 0
  // instead.
  in.addInt("MaxChars", -5);
  const auto b = box(L"");
  b->deserializeAttributes(&in);
  EXPECT_TRUE(b->isPasswordBox());
  EXPECT_EQ(b->getPasswordChar(), L'*');
  EXPECT_EQ(b->getHorizontalAlignment(), EGUIA_UPPERLEFT);
  EXPECT_EQ(b->getVerticalAlignment(), EGUIA_CENTER);
  EXPECT_EQ(b->getMaxChars(), 0u) << "a negative limit is none";
}

TEST_F(GUIEditBoxTest, ShrinkingTheTextKeepsTheCursorAndTheMarksInsideIt) {
  const auto b = box(L"hello");
  moveTo(b.get(), 5);
  // Puts the end mark at 5 with the cursor also at 5, both beyond the two characters that remain
  // after the cut.
  press(b.get(), KEY_A, CONTROL);
  b->setMaxChars(2);
  EXPECT_STREQ(b->getText(), L"he");
  expectInvariants(*b);
  press(b.get(), KEY_BACKSPACE);
  EXPECT_STREQ(b->getText(), L"") << "the selection of the whole shortened text";

  // The lines follow the cut text.
  const auto wrapped = box(L"one two three four five six seven eight nine ten", true);
  wrapped->setWordWrap(true);
  // Makes sure there are several lines to begin with; otherwise the single line expected below
  // could be there without any new breaking.
  ASSERT_GT(wrapped->getLines().size(), 1u);
  wrapped->setMaxChars(5);
  EXPECT_EQ(wrapped->getLines(), std::vector<core::stringw>{L"one t"});
  EXPECT_EQ(wrapped->getLineStarts(), std::vector<s32>{0});

  // A line feed typed in one line leaves the text once lines are kept.
  const auto typed = box(L"");
  type(typed.get(), L"a\r\n");
  press(typed.get(), KEY_A, CONTROL);
  // In one line both break characters are kept as ordinary text, so the length is 3 and select-all
  // leaves the cursor at 3.
  ASSERT_EQ(typed->getCursorPos(), 3);
  typed->setMultiLine(true);
  typed->setWordWrap(false);
  EXPECT_STREQ(typed->getText(), L"a\r");
  // Erasing the line feed shortens the text to 2, and the cursor and end mark have to follow from
  // 3 to 2. Typing then replaces exactly the characters that are left.
  EXPECT_EQ(typed->getCursorPos(), 2);
  EXPECT_EQ(typed->getMarkEnd(), 2);
  type(typed.get(), L"b");
  EXPECT_STREQ(typed->getText(), L"b");
}

TEST_F(GUIEditBoxTest, WithoutASkinLinesAreNotComputedAndTheKeysStayInTheText) {
  const auto b = box(L"one\ntwo", true);
  mWorld.Environment->setSkin(nullptr);
  b->setText(L"three\nfour");
  // Without a skin there is no font to measure with. The lines may be dropped or the earlier two
  // may stay, and the keys must cope with either state.
  EXPECT_TRUE(b->getLines().empty() || b->getLines().size() == 2u);
  for (const s32 key : {control::KEY_END, control::KEY_DOWN, control::KEY_UP, control::KEY_HOME, control::KEY_RIGHT}) {
    press(b.get(), key);
    expectInvariants(*b);
  }
  b->draw();
}

TEST_F(GUIEditBoxTest, AHundredThousandCharacterTextIsWrappedAndEdited) {
  std::wstring text;
  // Every seventh character is a space, giving words of six letters. Three words fit in the 24
  // characters of a line, so each line uses up 21 characters and the text makes roughly 4,760
  // lines, far above the bound checked.
  for (int i = 0; i < 100000; ++i) text.push_back(i % 7 == 6 ? L' ' : static_cast<wchar_t>(L'a' + i % 26));
  const auto b = box(L"", true);
  b->setWordWrap(true);
  b->setText(text.c_str());
  EXPECT_GT(b->getLines().size(), 1000u);
  press(b.get(), control::KEY_END, CONTROL);
  type(b.get(), L"z");
  // Selects back across a line start near the end of the text, where a line start that is wrong
  // would push a mark outside it.
  press(b.get(), control::KEY_UP, SHIFT);
  EXPECT_EQ(std::wcslen(b->getText()), 100001u);
  expectInvariants(*b);
}

}  // namespace
}  // namespace orvane::gui
