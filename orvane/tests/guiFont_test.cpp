// The sprite bank and the bitmap font: timed sprites, XML descriptions,
// images with corner markers, measuring and drawing.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "guiTestSupport.h"
#include "logCapture.h"
#include "orvane/gui/IGUIFont.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/video/CNullTexture.h"
#include "orvane/video/CTextureManager.h"
#include "video/texturePixelFormat.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;
using test::CGUIRecordingDriver;
using test::LOWER_RIGHT;
using test::markedImage;
using test::SMarker;
using test::UPPER_LEFT;

// Fixture with a fresh recording driver, environment and log capture for each test. Fonts and
// banks draw into mDriver, so a test reads back Textures or Batches for what was drawn and mLog
// for what was reported.
class GUIFontTest : public ::testing::Test {
 protected:
  GUIFontTest() : mDriver(new CGUIRecordingDriver()), mEnvironment(createGUIEnvironment(mDriver.get())) {}

  // Tests that build several fonts in a loop pass a different name each time; the others use the
  // default or the name of the image they load.
  boost::intrusive_ptr<CGUIFont> makeFont(const char* name = "font.xml") {
    return new CGUIFont(mEnvironment.get(), name);
  }
  // Copies the text into a heap array of exactly its size, with no terminating zero, and hands
  // that array on to the memory file instead of freeing it here.
  static boost::intrusive_ptr<io::IXMLReader> readerOver(const std::string& xml) {
    auto* memory = new u8[xml.size()];
    std::memcpy(memory, xml.data(), xml.size());
    return io::createWideXMLReader(
        io::createMemoryReadFile(memory, static_cast<u32>(xml.size()), "font.xml", true));
  }
  // Wraps the body in the XML declaration and a bitmap font element, so a test writes just the
  // Texture and c elements. The result of load is passed back because some bodies are meant to be
  // refused.
  bool loadXml(CGUIFont& font, const std::string& body) {
    return font.load(
        readerOver("<?xml version=\"1.0\"?>\n<font type=\"bitmap\">\n" + body + "</font>\n").get());
  }

  // Declared before mEnvironment because members are initialised in this order and the environment
  // is built from mDriver.get().
  boost::intrusive_ptr<CGUIRecordingDriver> mDriver;
  IGUIEnvironmentPtr mEnvironment;
  orvane::test::LogCapture mLog;
};

// ---- sprite bank ----

TEST_F(GUIFontTest, SpriteFramesFollowTheTimeLoopingOrStopping) {
  CGUISpriteBank bank(mEnvironment.get());
  SGUISprite sprite;
  // Each frame is a texture number followed by a rectangle number: three frames on texture 0,
  // using rectangles 0, 1 and 2.
  sprite.Frames = {{0, 0}, {0, 1}, {0, 2}};
  sprite.frameTime = 100;
  // 450 ms at 100 ms a frame is frame 4; looping over three frames gives 4 % 3 = 1, and without
  // looping it stays on the last frame, 2.
  EXPECT_EQ(CGUISpriteBank::frameAt(sprite, 1000, 1450, true), 1u);
  EXPECT_EQ(CGUISpriteBank::frameAt(sprite, 1000, 1450, false), 2u);
  // With a frame time of 0 there is nothing to divide the elapsed time by, so the first frame is
  // used however late it is.
  sprite.frameTime = 0;
  EXPECT_EQ(CGUISpriteBank::frameAt(sprite, 1000, 1450, true), 0u);

  // Drawn: the frame's rectangle, centred on the position when asked.
  bank.getRectangles() = {Rect(0, 0, 10, 10), Rect(10, 0, 30, 8), Rect(30, 0, 35, 5)};
  // The frame time is put back before the sprite goes into the bank, since push_back stores a copy
  // and later changes to this variable would not reach it.
  sprite.frameTime = 100;
  bank.getSpriteArray().push_back(sprite);
  bank.addTexture(new video::CNullTexture("sprites"));
  // Looped, 450 ms shows frame 1; the second call neither loops nor centres, so it shows frame 2
  // with its corner on the position itself.
  bank.drawSprite(0, {100, 100}, nullptr, video::SColor(255, 1, 2, 3), 0, 450, true, true);
  bank.drawSprite(0, {100, 100}, nullptr, video::SColor(255, 1, 2, 3), 0, 450, false, false);
  ASSERT_EQ(mDriver->Textures.size(), 2u);
  EXPECT_EQ(mDriver->Textures[0].Source, Rect(10, 0, 30, 8));
  // Rectangle 1 is 20 by 8, so centring moves the corner by half of that: 100 - 10 = 90 and 100 -
  // 4 = 96.
  EXPECT_EQ(mDriver->Textures[0].Position, core::position2d<s32>(90, 96));
  EXPECT_EQ(mDriver->Textures[1].Source, Rect(30, 0, 35, 5));
  EXPECT_EQ(mDriver->Textures[1].Position, core::position2d<s32>(100, 100));
}

TEST_F(GUIFontTest, SetTextureGrowsTheBankWithEmptyEntries) {
  CGUISpriteBank bank(mEnvironment.get());
  video::ITexturePtr texture = new video::CNullTexture("t");
  // Setting entry 2 of an empty bank makes three entries, and the two skipped ones hold null.
  bank.setTexture(2, texture);
  ASSERT_EQ(bank.getTextureCount(), 3u);
  EXPECT_EQ(bank.getTexture(0), nullptr);
  EXPECT_EQ(bank.getTexture(1), nullptr);
  EXPECT_EQ(bank.getTexture(2), texture);
  // An index past the end reads as null, just like an entry that was left empty, so a caller has
  // one case to check.
  EXPECT_EQ(bank.getTexture(3), nullptr);
}

TEST_F(GUIFontTest, SpritesWithoutTextureRectangleOrFramesDrawNothing) {
  CGUISpriteBank bank(mEnvironment.get());
  bank.getRectangles() = {Rect(0, 0, 4, 4)};
  // Sprite 0 names texture 1 where the bank has only texture 0, sprite 1 names rectangle 5 where
  // only 0 exists, and sprite 2 has no frames at all.
  bank.getSpriteArray() = {SGUISprite{{{1, 0}}, 0}, SGUISprite{{{0, 5}}, 0}, SGUISprite{}};
  bank.addTexture(new video::CNullTexture("t"));
  // Index 3 is past the last sprite and has to be ignored in the same way as the three incomplete
  // ones.
  for (u32 sprite : {0u, 1u, 2u, 3u}) bank.drawSprite(sprite, {0, 0}, nullptr, video::SColor(0));
  EXPECT_TRUE(mDriver->Textures.empty());
}

// ---- XML fonts ----

const char* const GLYPHS =
    "<c c=\" \" r=\"0,0,4,10\" u=\"0\" o=\"0\" i=\"0\"/>\n"
    "<c c=\"a\" r=\"4,0,10,10\" u=\"1\" o=\"2\" i=\"0\"/>\n"
    "<c c=\"b\" r=\"10,0,15,12\" u=\"0\" o=\"1\" i=\"0\"/>\n"
    "<c c=\"c\" r=\"15,0,18,10\" u=\"0\" o=\"0\" i=\"0\"/>\n"
    "<c c=\"d\" r=\"18,0,25,10\" u=\"2\" o=\"0\" i=\"0\"/>\n";

TEST_F(GUIFontTest, GlyphRectanglesReadDigitsBetweenSpacesAndCommas) {
  // Spaces may stand on either side of a comma. A minus sign ends the reading without failing the
  // load: "1,-2,3,4" keeps the 1 and leaves the other three numbers at 0.
  const std::pair<const char*, Rect> cases[] = {
      {"1, 2,3 ,4", Rect(1, 2, 3, 4)}, {"10,20,30,40", Rect(10, 20, 30, 40)}, {"1,-2,3,4", Rect(1, 0, 0, 0)}};
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    boost::intrusive_ptr<CGUIFont> font = makeFont(text);
    ASSERT_TRUE(loadXml(*font, std::string("<c c=\"A\" r=\"") + text + "\" u=\"0\" o=\"0\" i=\"0\"/>\n"));
    ASSERT_EQ(font->getSpriteBank()->getRectangles().size(), 1u);
    EXPECT_EQ(font->getSpriteBank()->getRectangles()[0], expected);
  }
}

TEST_F(GUIFontTest, BadXmlValuesAreRefusedWithALogLine) {
  struct SCase {
    const char* Body;
    const char* Message;
  };
  // 256 and -1 lie just outside the two ends of the index range. 99999999999 does not fit in 32
  // bits, and that fails the load, whereas a stray minus sign in a rectangle does not.
  const SCase cases[] = {
      {"<Texture filename=\"missing.png\" index=\"0\" hasAlpha=\"true\"/>",
       "Unable to load all textures in the font, aborting"},
      {"<Texture filename=\"missing.png\" index=\"256\" hasAlpha=\"true\"/>",
       "CGUIFont::load : texture index 256 is outside 0 to 255"},
      {"<Texture filename=\"missing.png\" index=\"-1\" hasAlpha=\"true\"/>",
       "CGUIFont::load : texture index -1 is outside 0 to 255"},
      {"<c c=\"A\" r=\"1,2,3,99999999999\" u=\"0\" o=\"0\" i=\"0\"/>",
       "CGUIFont::load : unreadable glyph rectangle \"1,2,3,99999999999\""},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.Body);
    // Emptied for each case so that the count below covers this load alone.
    mLog.clear();
    boost::intrusive_ptr<CGUIFont> font = makeFont(c.Body);
    EXPECT_FALSE(loadXml(*font, c.Body));
    EXPECT_EQ(mLog.count(c.Message, ELL_ERROR), 1);
    // A refused index must not have grown the bank first: accepting 256 would have made 257
    // entries.
    EXPECT_LE(font->getSpriteBank()->getTextureCount(), 1u);
  }
}

TEST_F(GUIFontTest, HasAlphaFalseKeysTheColourOfPixelZeroZero) {
  for (const char* hasAlpha : {"false", "true"}) {
    SCOPED_TRACE(hasAlpha);
    // Red, half-transparent white on both rows, as A8R8G8B8 words.
    video::CImagePtr image = new video::CImage(video::EPF_A8R8G8B8, 2, 2);
    // The top byte is the alpha, 255 for red and 128 for white. Red stands at (0, 0) and again at
    // (0, 1), so the check on the second row shows that keying goes by colour and not by position.
    const u32 texels[4] = {0xFFFF0000, 0x80FFFFFF, 0xFFFF0000, 0x80FFFFFF};
    // The 16 bytes fill the image as two rows of 8 bytes, with no padding between the rows.
    std::memcpy(image->getData(), texels, sizeof(texels));
    // The texture is put in the manager before the font loads, so the file name in the XML can be
    // answered from there without a file on disk. Each round has its own image and name, so a
    // texture keyed in the first round cannot turn up in the second.
    const video::ITexturePtr glyphs =
        mDriver->getTextureManager()->addTexture((std::string("glyphs-") + hasAlpha).c_str(), image);
    ASSERT_NE(glyphs, nullptr);
    const std::string name = glyphs->getName();
    boost::intrusive_ptr<CGUIFont> font = makeFont(hasAlpha);
    ASSERT_TRUE(loadXml(*font, "<Texture filename=\"" + name + "\" index=\"1\" hasAlpha=\"" + hasAlpha +
                                   "\"/>\n" + "<c c=\"A\" r=\"0,0,2,2\" u=\"0\" o=\"0\" i=\"1\"/>\n"));
    IGUISpriteBankPtr bank = font->getSpriteBank();
    // The XML gives index 1, so the bank grows to two entries and entry 0 stays null.
    ASSERT_EQ(bank->getTextureCount(), 2u);
    EXPECT_EQ(bank->getTexture(0), nullptr);
    video::ITexturePtr texture = bank->getTexture(1);
    ASSERT_NE(texture, nullptr);
    const u32* data = static_cast<const u32*>(texture->getClientData(0, 0));
    ASSERT_NE(data, nullptr);
    // Keying happens for "false" only; with "true" the texels must keep the alpha they came with,
    // 255 and 128.
    const bool keyed = std::string(hasAlpha) == "false";
    // Keyed, the red texels become transparent and the others opaque.
    EXPECT_EQ(data[0] >> 24, keyed ? 0u : 255u);
    // Keying replaces the alpha rather than combining with it, which is why the half-transparent
    // white goes from 128 to 255.
    EXPECT_EQ(data[1] >> 24, keyed ? 255u : 128u);
    EXPECT_EQ(data[2] >> 24, keyed ? 0u : 255u);
    EXPECT_EQ(data[3] >> 24, keyed ? 255u : 128u);
  }
  mDriver->getTextureManager()->removeAll();
}

TEST_F(GUIFontTest, TwoLinesMeasureAndDrawFromTheLineStart) {
  boost::intrusive_ptr<CGUIFont> font = makeFont();
  ASSERT_TRUE(loadXml(*font, GLYPHS));
  // GLYPHS has no Texture element, so the bank needs a texture for number 0 before anything can be
  // drawn. Measuring uses the rectangles and spacings and does not depend on it.
  font->getSpriteBank()->setTexture(0, new video::CNullTexture("glyphs"));
  // The tallest glyph sets the height of every line: b is 12 high, the others 10.
  EXPECT_EQ(font->getMaxHeight(), 12);
  // Lines: a (1 + 6 + 2) + b (0 + 5 + 1) = 15, c (3) + d (2 + 7) = 12.
  EXPECT_EQ(font->getDimension(L"ab\r\ncd"), core::dimension2d<u32>(15, 24));
  // A lone \r breaks a line just as \n does, while \r\n above counts as one break. That makes
  // three lines here, 3 * 12 = 36 high, and the first is still the widest at 15.
  EXPECT_EQ(font->getDimension(L"ab\ncd\rc"), core::dimension2d<u32>(15, 36));
  // An empty text has no width but keeps the height of one line.
  EXPECT_EQ(font->getDimension(L""), core::dimension2d<u32>(0, 12));
  font->draw(L"ab\r\ncd", Rect(100, 50, 300, 100), video::SColor(255, 9, 9, 9));
  ASSERT_EQ(mDriver->Textures.size(), 4u);
  // Each glyph is drawn after its own u value, and the pen then moves on by u, width and o. On the
  // first line a is at 100 + 1 = 101 and b at 100 + 9 = 109; the second starts again at 100, 12
  // lower, with d at 100 + 3 + 2 = 105.
  const std::pair<core::position2d<s32>, Rect> expected[] = {{{101, 50}, Rect(4, 0, 10, 10)},
                                                             {{109, 50}, Rect(10, 0, 15, 12)},
                                                             {{100, 62}, Rect(15, 0, 18, 10)},
                                                             {{105, 62}, Rect(18, 0, 25, 10)}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(mDriver->Textures[i].Position, expected[i].first) << i;
    EXPECT_EQ(mDriver->Textures[i].Source, expected[i].second) << i;
    EXPECT_EQ(mDriver->Textures[i].Color, video::SColor(255, 9, 9, 9)) << i;
  }
  // a takes up 9 pixels, so 9 still counts as a and 10 falls in b. The text is 15 wide, so 16 lies
  // beyond it and gives -1.
  EXPECT_EQ(font->getCharacterIndexAt(L"ab", 9), 0);
  EXPECT_EQ(font->getCharacterIndexAt(L"ab", 10), 1);
  EXPECT_EQ(font->getCharacterIndexAt(L"ab", 16), -1);
  // Missing characters take the space's glyph.
  EXPECT_EQ(font->getDimension(L"zz"), core::dimension2d<u32>(8, 12));
}

// A text goes to the driver as one batch per run of glyphs on one texture,
// in the order of the text, across its line breaks; glyphs that draw nothing
// break no run.
TEST_F(GUIFontTest, ATextIsOneBatchPerRunOfOneTexture) {
  boost::intrusive_ptr<CGUIFont> font = makeFont();
  // t lies on texture 1. n names texture 9, which the bank does not have, so it takes up room in
  // the text but draws nothing.
  ASSERT_TRUE(loadXml(*font, std::string(GLYPHS) + "<c c=\"t\" r=\"0,0,3,10\" u=\"0\" o=\"0\" i=\"1\"/>\n" +
                                 "<c c=\"n\" r=\"0,0,3,10\" u=\"0\" o=\"0\" i=\"9\"/>\n"));
  // Kept in named pointers because the expected batches below compare raw texture addresses.
  const video::ITexturePtr first = new video::CNullTexture("glyphs"),
                           second = new video::CNullTexture("more");
  font->getSpriteBank()->setTexture(0, first);
  font->getSpriteBank()->setTexture(1, second);
  struct SCase {
    const wchar_t* Text;
    std::vector<std::pair<video::ITexture*, u32>> Batches;
  };
  // In "abtta" the last a gets a third batch instead of joining the first, since that would change
  // the drawing order. In "anb" the undrawable n leaves a and b in one batch of 2, and "n" alone
  // makes no batch, not an empty one.
  const SCase cases[] = {
      {L"abcd", {{first.get(), 4}}},
      {L"ab\r\ncd", {{first.get(), 4}}},
      {L"abtta", {{first.get(), 2}, {second.get(), 2}, {first.get(), 1}}},
      {L"anb", {{first.get(), 2}}},
      {L"n", {}},
  };
  for (const SCase& c : cases) {
    // The font and driver are shared by all cases and the driver keeps adding to its records, so
    // both lists start empty for each text.
    mDriver->Batches.clear();
    mDriver->Textures.clear();
    font->draw(c.Text, Rect(0, 0, 200, 100), video::SColor(255, 1, 2, 3));
    std::vector<std::pair<video::ITexture*, u32>> batches;
    for (const CGUIRecordingDriver::SBatch& b : mDriver->Batches) batches.emplace_back(b.Texture, b.Count);
    EXPECT_EQ(batches, c.Batches) << c.Text;
  }
}

TEST_F(GUIFontTest, CentringAndClippingUseTheTextSize) {
  boost::intrusive_ptr<CGUIFont> font = makeFont();
  ASSERT_TRUE(loadXml(*font, GLYPHS));
  font->getSpriteBank()->setTexture(0, new video::CNullTexture("glyphs"));
  // "cc": 6 x 12 centred in 100 x 40: (47, 14) from the corner.
  font->draw(L"cc", Rect(0, 0, 100, 40), video::SColor(0), true, true);
  ASSERT_EQ(mDriver->Textures.size(), 2u);
  // (100 - 6) / 2 = 47 and (40 - 12) / 2 = 14. The height used is that of the line, 12, although c
  // itself is only 10 high.
  EXPECT_EQ(mDriver->Textures[0].Position, core::position2d<s32>(47, 14));
  const Rect outside(200, 200, 300, 300);
  font->draw(L"cc", Rect(0, 0, 100, 40), video::SColor(0), false, false, &outside);
  // The count is still the 2 from the centred draw above, as the records were not cleared in
  // between.
  EXPECT_EQ(mDriver->Textures.size(), 2u) << "a text wholly outside the clip draws nothing";
}

TEST_F(GUIFontTest, WithoutASpaceGlyphTheFirstGlyphStandsIn) {
  boost::intrusive_ptr<CGUIFont> font = makeFont();
  ASSERT_TRUE(loadXml(*font, "<c c=\"x\" r=\"0,0,5,9\" u=\"0\" o=\"0\" i=\"0\"/>\n"));
  // q has no glyph and there is no space to replace it, so it maps to glyph 0. Two of them measure
  // 2 * 5 = 10.
  EXPECT_EQ(font->getAreaIndex(L'q'), 0);
  EXPECT_EQ(font->getDimension(L"qq"), core::dimension2d<u32>(10, 9));
}

TEST_F(GUIFontTest, HugeGlyphSpacingsMeasureToTheLargestIntWithoutOverflow) {
  boost::intrusive_ptr<CGUIFont> font = makeFont();
  // One glyph moves the pen by 2000000000 + 5 + 2000000000 = 4000000005, already more than a
  // signed 32-bit number holds, and three of them exceed an unsigned one too. The sums have to be
  // made in a wider type and limited afterwards.
  ASSERT_TRUE(loadXml(*font, "<c c=\"x\" r=\"0,0,5,9\" u=\"2000000000\" o=\"2000000000\" i=\"0\"/>\n"));
  font->getSpriteBank()->setTexture(0, new video::CNullTexture("glyphs"));
  EXPECT_EQ(font->getDimension(L"xxx"), core::dimension2d<u32>(2147483647, 9));
  EXPECT_EQ(font->getCharacterIndexAt(L"xxx", 2147483647), 0) << "the first glyph alone spans 4000000005 pixels";
  font->draw(L"xxx", Rect(0, 0, 10, 10), video::SColor(0));
  ASSERT_EQ(mDriver->Textures.size(), 1u) << "the glyphs past the coordinate range are not drawn";
  // The first glyph starts at its u value, which still fits a coordinate; the second would start
  // at 4000000005 + 2000000000 = 6000000005.
  EXPECT_EQ(mDriver->Textures[0].Position, core::position2d<s32>(2000000000, 0));
}

TEST_F(GUIFontTest, AFontWithoutGlyphsMeasuresNothingAndDrawsNothing) {
  boost::intrusive_ptr<CGUIFont> font = makeFont();
  // A font element with no glyphs still loads. Every character then lacks both a glyph of its own
  // and a replacement, so the width, the height and the character lookup must all cope with an
  // empty list.
  ASSERT_TRUE(loadXml(*font, ""));
  EXPECT_EQ(font->getDimension(L"abc"), core::dimension2d<u32>(0, 0));
  EXPECT_EQ(font->getCharacterIndexAt(L"abc", 0), -1);
  font->draw(L"abc", Rect(0, 0, 10, 10), video::SColor(0));
  EXPECT_TRUE(mDriver->Textures.empty());
}

TEST_F(GUIFontTest, AGlyphOfATextureOutsideTheBankDrawsNothing) {
  boost::intrusive_ptr<CGUIFont> font = makeFont();
  // A glyph may name a texture the bank does not hold and the load still succeeds; the number
  // matters only when the glyph is drawn.
  ASSERT_TRUE(loadXml(*font, "<c c=\"x\" r=\"0,0,5,9\" u=\"0\" o=\"0\" i=\"7\"/>\n"));
  // The bank is given a texture so that the draw comes to nothing because of the glyph's number 7,
  // not because the bank is empty.
  font->getSpriteBank()->setTexture(0, new video::CNullTexture("glyphs"));
  font->draw(L"x", Rect(0, 0, 10, 10), video::SColor(0));
  EXPECT_TRUE(mDriver->Textures.empty());
}

// ---- image fonts ----

const char* const MISSING_CORNERS =
    "Either no upper or lower corner pixels in the font file. If this font was made using the newly font "
    "tool, "
    "please load the XML file instead. If not, the font may be corrupted.";
const char* const UNEQUAL_CORNERS =
    "The amount of upper corner pixels and the lower corner pixels is not equal, font file may be corrupted.";

// The parameter is a colour format held as a u32, so the same marker image is built and read back
// once for each format.
class GUIImageFont : public GUIFontTest, public ::testing::WithParamInterface<u32> {};

TEST_P(GUIImageFont, CornerMarkersMakeGlyphsFromTheSpaceOn) {
  // Two glyphs opened on row 0 before either is closed: (0, 0)-(3, 5) and
  // (4, 0)-(8, 6).
  video::CImagePtr image =
      markedImage(GetParam(), 12, 8, {{4, 0, UPPER_LEFT}, {3, 5, LOWER_RIGHT}, {8, 6, LOWER_RIGHT}});
  boost::intrusive_ptr<CGUIFont> font = makeFont("marked.png");
  // The list above has one upper-left marker and two lower-right ones; the first glyph's
  // upper-left corner is the image's own (0, 0), which makes the counts equal and keeps both
  // messages out of the log.
  ASSERT_TRUE(font->loadTexture(image, "marked.png"));
  EXPECT_EQ(mLog.count(MISSING_CORNERS), 0);
  EXPECT_EQ(mLog.count(UNEQUAL_CORNERS), 0);
  IGUISpriteBankPtr bank = font->getSpriteBank();
  ASSERT_EQ(bank->getRectangles().size(), 2u);
  // Corners pair by their order: the first lower-right marker, (3, 5), closes the first glyph
  // opened, and (8, 6) closes the one opened at (4, 0).
  EXPECT_EQ(bank->getRectangles()[0], Rect(0, 0, 3, 5));
  EXPECT_EQ(bank->getRectangles()[1], Rect(4, 0, 8, 6));
  // An image carries no character codes, so glyphs are numbered from the space on: the first is
  // the space and the second the next code, '!'.
  EXPECT_EQ(font->getAreaIndex(L' '), 0);
  EXPECT_EQ(font->getAreaIndex(L'!'), 1);
  EXPECT_EQ(font->getMaxHeight(), 6);
  // The widths 3 and 4 add up to 7 with no extra spacing, and the taller glyph gives the height 6.
  EXPECT_EQ(font->getDimension(L" !"), core::dimension2d<u32>(7, 6));
  ASSERT_EQ(bank->getTextureCount(), 1u);
  EXPECT_NE(bank->getTexture(0), nullptr);
}

// The formats have 24, 32 and 16 bits a pixel, so markers have to be recognised at each pixel
// size. The casts match the parameter type of the fixture.
INSTANTIATE_TEST_SUITE_P(Formats, GUIImageFont,
                         ::testing::Values(u32(video::EPF_R8G8B8), u32(video::EPF_A8R8G8B8),
                                           u32(video::EPF_R5G6B5)));

TEST_F(GUIFontTest, MarkerCountsThatDoNotPairAreReported) {
  {
    // More lower-right than upper-left markers: detection stops, nothing loads.
    boost::intrusive_ptr<CGUIFont> font = makeFont("extra.png");
    // Only (0, 0) opens a glyph here, so the second lower-right marker has nothing to close.
    EXPECT_FALSE(font->loadTexture(
        markedImage(video::EPF_A8R8G8B8, 12, 8, {{3, 5, LOWER_RIGHT}, {8, 6, LOWER_RIGHT}}), "extra.png"));
    EXPECT_EQ(mLog.count(MISSING_CORNERS, ELL_ERROR), 1);
    EXPECT_EQ(font->getSpriteBank()->getTextureCount(), 0u);
  }
  mLog.clear();
  {
    // One glyph closed of two opened: reported, loaded.
    boost::intrusive_ptr<CGUIFont> font = makeFont("short.png");
    // Here (0, 0) and (5, 0) open two glyphs and only one is closed. Unlike the case above, this
    // is logged as an error and yet load returns true and the texture goes into the bank.
    EXPECT_TRUE(font->loadTexture(
        markedImage(video::EPF_A8R8G8B8, 12, 8, {{5, 0, UPPER_LEFT}, {3, 5, LOWER_RIGHT}}), "short.png"));
    EXPECT_EQ(mLog.count(UNEQUAL_CORNERS, ELL_ERROR), 1);
    EXPECT_EQ(font->getSpriteBank()->getTextureCount(), 1u);
  }
}

TEST_F(GUIFontTest, UnsupportedAndTinyImagesAreRefused) {
  boost::intrusive_ptr<CGUIFont> font = makeFont("grey.png");
  EXPECT_FALSE(font->loadTexture(new video::CImage(video::EPF_L8, 8, 8), "grey.png"));
  EXPECT_EQ(mLog.count("CGUIFont::loadTexture : unsupported image type", ELL_ERROR), 1);
  // This format is accepted elsewhere, so the refusal is due to the size alone: 2 by 1 is just two
  // pixels. It also shows that a font can be given another image after a refused one.
  EXPECT_FALSE(font->loadTexture(new video::CImage(video::EPF_A8R8G8B8, 2, 1), "tiny.png"));
  EXPECT_EQ(mLog.count("CGUIFont::loadTexture : the image is too small to hold the marker pixels", ELL_ERROR),
            1);
}

}  // namespace
}  // namespace orvane::gui
