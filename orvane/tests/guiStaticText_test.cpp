// The static text: word wrap at spaces, hyphens and line breaks, drawing of
// wrapped lines with alignment, its size queries, flags and attributes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "guiEnvironmentTestSupport.h"
#include "orvane/gui/IGUIStaticText.h"
#include "orvane/io/CAttributes.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;

// Every character 10 pixels wide, every line 10 high; records its draws.
class CFixedFont : public IGUIFont {
 public:
  struct SDraw {
    std::wstring Text;
    Rect Position;
  };
  // Keeps the text and the rectangle exactly as the caller passed them. The colour, the two flags
  // and the clip are ignored, so the tests see the position before any centring a real font would
  // do.
  void draw(const wchar_t* text, const Rect& position, video::SColor, bool, bool, const Rect*) override {
    Draws.push_back({text, position});
  }
  using IGUIFont::draw;
  // The height is 10 even for a text with line breaks, so a caller has to measure line by line to
  // get a total.
  core::dimension2d<u32> getDimension(const wchar_t* text) const override {
    return {static_cast<u32>(10 * std::wstring(text).size()), 10};
  }
  using IGUIFont::getDimension;
  s32 getCharacterIndexAt(const wchar_t*, s32) const override { return -1; }
  s32 getLineSpacing() const override { return Spacing; }

  std::vector<SDraw> Draws;
  // Added by the text element between lines; a test may change it before drawing.
  s32 Spacing = 0;
};

class GUIStaticText : public ::testing::Test {
 protected:
  // The font is set in the skin before a label exists, so the first wrap already measures with it.
  GUIStaticText() { mWorld.Environment->getSkin()->setFont(mFont, EGDF_DEFAULT); }

  // The last two arguments leave the border off and turn word wrap on.
  IGUIStaticTextPtr label(const wchar_t* text, const Rect& r) {
    return mWorld.Environment->addStaticText(text, r, false, true);
  }
  // Copies the lines, so the result stays valid when the text is set again.
  static std::vector<std::wstring> linesOf(const IGUIStaticTextPtr& text) {
    const auto& lines = static_cast<CGUIStaticText*>(text.get())->getLines();
    return {lines.begin(), lines.end()};
  }

  test::GUIEnvironmentWorld mWorld;
  boost::intrusive_ptr<CFixedFont> mFont{new CFixedFont()};
};

struct SWrapCase {
  const char* Name;
  const wchar_t* Text;
  s32 Width;  // the element's; 6 pixels less are available
  std::vector<std::wstring> Lines;
};

class GUIStaticTextWrap : public GUIStaticText, public ::testing::WithParamInterface<SWrapCase> {};

TEST_P(GUIStaticTextWrap, CutsTheTextIntoLines) {
  const SWrapCase& c = GetParam();
  IGUIStaticTextPtr text = label(c.Text, Rect(0, 0, c.Width, 100));
  EXPECT_EQ(linesOf(text), c.Lines);
}

// A width of 66 leaves 60 pixels. A line has to be narrower than that to fit: "aa bbb" measures
// exactly 60 and is broken, while at 67 there are 61 and it stays whole. A hyphen remains on the
// upper line, spaces at the break vanish, and a line feed leaves one space behind.
INSTANTIATE_TEST_SUITE_P(
    Cases, GUIStaticTextWrap,
    ::testing::Values(
        SWrapCase{"AHyphenEndsTheUpperLine", L"aaaa-bbbb", 66, {L"aaaa-", L"bbbb"}},
        SWrapCase{"SpacesAtTheWrapAreDropped", L"aaaa  bbbb", 66, {L"aaaa", L"bbbb"}},
        // "aa bbb" is 60 pixels only with the final character counted.
        SWrapCase{"TheLastWordsFinalCharacterIsCounted", L"aa bbb", 66, {L"aa", L"bbb"}},
        SWrapCase{"AFittingTextStaysOneLine", L"aa bbb", 67, {L"aa bbb"}},
        SWrapCase{"ALineFeedBreaksTheLine", L"ab\ncd", 200, {L"ab ", L"cd"}}),
    [](const ::testing::TestParamInfo<SWrapCase>& info) { return std::string(info.param.Name); });

// The pair counts as one break, so no empty line appears between the two. The stored text itself
// is changed too: getText no longer holds the line feed.
TEST_F(GUIStaticText, CarriageReturnAndLineFeedLoseOnlyTheLineFeed) {
  IGUIStaticTextPtr text = label(L"ab\r\ncd", Rect(0, 0, 200, 100));
  EXPECT_STREQ(text->getText(), L"ab\rcd");
  EXPECT_EQ(linesOf(text), (std::vector<std::wstring>{L"ab ", L"cd"}));
}

TEST_F(GUIStaticText, ThreeCentredLinesStartHalfTheirHeightAboveTheCentre) {
  mFont->Spacing = 2;
  IGUIStaticTextPtr text = label(L"aaa\nbbb\nccc", Rect(0, 0, 200, 100));
  text->setTextAlignment(EGUIA_UPPERLEFT, EGUIA_CENTER);
  text->draw();
  // One draw for each line; the assertion guards the indexing below.
  ASSERT_EQ(mFont->Draws.size(), 3u);
  // Total 3 x 10 + 2 x 2 = 34; the centre is at 50.
  EXPECT_EQ(mFont->Draws[0].Position.UpperLeftCorner.Y, 50 - 17);
  // Each line starts its height of 10 plus the spacing of 2 below the one before: 33, 45, 57.
  EXPECT_EQ(mFont->Draws[1].Position.UpperLeftCorner.Y, 50 - 17 + 12);
  EXPECT_EQ(mFont->Draws[2].Position.UpperLeftCorner.Y, 50 - 17 + 24);
  EXPECT_EQ(text->getTextHeight(), 30) << "lines, not the spacing between them";
  EXPECT_EQ(text->getTextWidth(), 40) << "the widest line, \"aaa \"";
}

TEST_F(GUIStaticText, BorderAndBackgroundColoursSwitchTheirFlagsOn) {
  IGUIStaticTextPtr text = label(L"x", Rect(0, 0, 50, 20));
  auto* concrete = static_cast<CGUIStaticText*>(text.get());
  ASSERT_FALSE(concrete->isDrawBorderEnabled());
  ASSERT_FALSE(concrete->isDrawBackgroundEnabled());
  text->setBorderColor(video::SColor(255, 1, 2, 3));
  EXPECT_TRUE(concrete->isDrawBorderEnabled());
  EXPECT_EQ(concrete->getBorderColor(), video::SColor(255, 1, 2, 3));
  text->setBackgroundColor(video::SColor(255, 4, 5, 6));
  EXPECT_TRUE(concrete->isDrawBackgroundEnabled());
  EXPECT_EQ(concrete->getBackgroundColor(), video::SColor(255, 4, 5, 6));
  // The background is filled with its colour before the text is drawn.
  mWorld.Driver->Rectangles.clear();
  // The border is switched off again so that the first recorded rectangle is the background's and
  // not part of a frame.
  text->setDrawBorder(false);
  text->draw();
  ASSERT_FALSE(mWorld.Driver->Rectangles.empty());
  EXPECT_EQ(mWorld.Driver->Rectangles.front().Colors[0], video::SColor(255, 4, 5, 6));
}

TEST_F(GUIStaticText, ReadingAttributesLeavesTheOverrideColourAsTheFlagSays) {
  for (const bool enabled : {false, true}) {
    IGUIStaticTextPtr source = label(L"x", Rect(0, 0, 50, 20));
    source->setOverrideColor(video::SColor(255, 10, 20, 30));
    // Comes after the colour is set, so that the flag saved is the one this round asks for.
    source->enableOverrideColor(enabled);
    boost::intrusive_ptr<io::CAttributes> attributes(new io::CAttributes());
    source->serializeAttributes(attributes.get());
    IGUIStaticTextPtr target = label(L"y", Rect(0, 0, 50, 20));
    // The target starts with the opposite flag, so a reader that ignored the saved flag would
    // fail. In the round with false, reading the colour must not switch the override on.
    target->enableOverrideColor(!enabled);
    target->deserializeAttributes(attributes.get());
    EXPECT_EQ(target->isOverrideColorEnabled(), enabled);
    EXPECT_EQ(target->getOverrideColor(), video::SColor(255, 10, 20, 30));
    EXPECT_TRUE(target->isWordWrapEnabled());
  }
}

TEST_F(GUIStaticText, WithoutASkinNothingIsDrawnOrWrapped) {
  // Of 50 pixels 44 are available, so this text wraps into two lines of 40 while the skin is still
  // there.
  IGUIStaticTextPtr text = label(L"aaaa bbbb", Rect(0, 0, 50, 20));
  mWorld.Environment->setSkin(nullptr);
  mFont->Draws.clear();
  // Without a skin there is no font to measure with, so the new text is stored but the lines of
  // the old one are kept. The height is 0 even though two lines remain.
  text->setText(L"cc dd");
  text->draw();
  EXPECT_TRUE(mFont->Draws.empty());
  EXPECT_EQ(text->getTextHeight(), 0);
  EXPECT_EQ(linesOf(text), (std::vector<std::wstring>{L"aaaa", L"bbbb"})) << "the last wrap stays";
}

}  // namespace
}  // namespace orvane::gui
