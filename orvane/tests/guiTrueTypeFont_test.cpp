// TrueType faces and fonts over DejaVu Sans on a recording driver: the
// shared FreeType library, loading, glyph records and their textures,
// measuring, the two drawing passes and drawing into a texture, and bad
// input that must draw and measure nothing.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/CGUITrueTypeFont.h"
#include "guiTestSupport.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/video/CNullDriver.h"
#include "trueTypeTestSupport.h"

namespace orvane::gui::ttf_test {
namespace {

using Rect = core::rect<s32>;
using video::SColor;

// Records which render target each texture draw went to, and makes targets
// on textures as a driver with frame-buffer objects would.
class CTrueTypeRecordingDriver : public test::CGUIRecordingDriver {
 public:
  // The caller's pointer owns the new target, while Made keeps a bare address. That address may
  // outlive the target, so tests may compare it but must not follow it.
  bool createRenderTargetFromTexture(video::IRenderTargetPtr& out, const video::ITexturePtr& texture,
                                     u8 level) override {
    (void)level;
    // The target takes the texture's full size whatever the level, as the tests here draw into
    // level 0 textures without mipmaps of interest.
    out = new video::CNullRenderTarget(this, core::dimension2d<s32>(texture->getWidth(), texture->getHeight()),
                                       video::EMM_NONE);
    Made.push_back(out.get());
    return true;
  }
  void draw2DTexture(video::ITexture* texture, const core::position2d<s32>& position, const core::rect<s32>& source,
                     const core::rect<s32>* clip, SColor color, bool useAlpha) override {
    // The current target is noted before the base records the draw, so Targets[i] belongs to
    // Textures[i] as long as both lists are cleared together.
    Targets.push_back(getCurrentRenderTarget());
    test::CGUIRecordingDriver::draw2DTexture(texture, position, source, clip, color, useAlpha);
  }
  using IVideoDriver::setFeature;
  std::vector<video::IRenderTarget*> Made;
  std::vector<video::IRenderTarget*> Targets;
};

class TrueTypeFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An ASSERT in SetUp keeps the test body from running, so a machine without the font reports
    // this one message instead of a failure for each glyph.
    ASSERT_TRUE(Reference.ok()) << "DejaVu Sans (fonts-dejavu-core) is missing: " << DEJAVU_SANS;
    Driver->onResize(core::dimension2d<s32>(640, 480));
  }
  // The local face pointer ends with this function, so the tests rely on the font keeping its face
  // alive. The checks are EXPECT because ASSERT needs a function that returns void.
  CGUITrueTypeFontPtr makeFont(u32 size = 13) {
    CGUITrueTypeFacePtr face(new CGUITrueTypeFace());
    EXPECT_TRUE(face->load(DEJAVU_SANS));
    CGUITrueTypeFontPtr font(new CGUITrueTypeFont(Driver.get()));
    EXPECT_TRUE(font->attach(face, size));
    return font;
  }
  // The Part's advance of a character that has pixels: left + width + spacing.
  s32 referenceAdvance(u32 character, u32 size, s32 spacing = 0) const {
    // This is the bitmap's bearing plus its width, not the advance stored in the font file. A
    // space has no bitmap, so its expected widths are written out in the tests instead.
    const SReferenceGlyph g = Reference.glyph(character, size);
    return g.Left + g.Width + spacing;
  }

  CReferenceFace Reference;
  boost::intrusive_ptr<CTrueTypeRecordingDriver> Driver{new CTrueTypeRecordingDriver()};
};

// ---- faces and the library ----

TEST_F(TrueTypeFontTest, FacesShareOneLibraryThatEndsWithTheLastFace) {
  // The fixture's Reference is already loaded at this point, so this also shows that the reference
  // face does not start the shared library. A face left alive by an earlier test in the process
  // would fail here.
  ASSERT_EQ(CGUITrueTypeLibrary::getShared(), nullptr);
  CGUITrueTypeFacePtr first(new CGUITrueTypeFace()), second(new CGUITrueTypeFace());
  ASSERT_NE(CGUITrueTypeLibrary::getShared(), nullptr);
  EXPECT_EQ(first->getLibrary(), second->getLibrary());
  EXPECT_EQ(first->getLibrary().get(), CGUITrueTypeLibrary::getShared());
  EXPECT_TRUE(first->load(DEJAVU_SANS));
  EXPECT_TRUE(second->load(DEJAVU_SANS));
  // The second face still holds the library, so it must survive the first one. Dropping the second
  // removes the last holder, and the shared pointer has to go back to null.
  first = nullptr;
  EXPECT_NE(CGUITrueTypeLibrary::getShared(), nullptr);
  second = nullptr;
  EXPECT_EQ(CGUITrueTypeLibrary::getShared(), nullptr);
  // A face made afterwards starts a library of its own.
  CGUITrueTypeFacePtr third(new CGUITrueTypeFace());
  EXPECT_TRUE(third->load(DEJAVU_SANS));
}

TEST_F(TrueTypeFontTest, FacesLoadFromAPathAndFromAReadFileAndNotFromAMissingFile) {
  CGUITrueTypeFacePtr byPath(new CGUITrueTypeFace());
  EXPECT_TRUE(byPath->load(DEJAVU_SANS));
  EXPECT_EQ(byPath->getGlyphCount(), static_cast<s32>(Reference.face()->num_glyphs));
  // A face is loaded once.
  EXPECT_FALSE(byPath->load(DEJAVU_SANS));

  std::string bytes = readFontBytes();
  CGUITrueTypeFacePtr byFile(new CGUITrueTypeFace());
  // The read file is a temporary that ends with this statement, so the glyph count asked for
  // afterwards comes from the face alone.
  EXPECT_TRUE(byFile->load(
      io::createMemoryReadFile(bytes.data(), static_cast<u32>(bytes.size()), "DejaVuSans.ttf", false).get()));
  EXPECT_EQ(byFile->getGlyphCount(), byPath->getGlyphCount());

  CGUITrueTypeFacePtr missing(new CGUITrueTypeFace());
  EXPECT_FALSE(missing->load("/nonexistent/NoSuchFont.ttf"));
  EXPECT_EQ(missing->getGlyphCount(), 0);
  // The cast picks the overload that takes a read file, so this is the null file case and not a
  // null path.
  EXPECT_FALSE(missing->load(static_cast<io::IReadFile*>(nullptr)));
}

TEST_F(TrueTypeFontTest, AFaceFromAReadFileKeepsItsBytesAfterTheFileGoes) {
  std::string bytes = readFontBytes();
  CGUITrueTypeFacePtr face(new CGUITrueTypeFace());
  {
    io::IReadFilePtr file =
        io::createMemoryReadFile(bytes.data(), static_cast<u32>(bytes.size()), "DejaVuSans.ttf", false);
    ASSERT_TRUE(face->load(file.get()));
  }
  // The file's memory is gone and overwritten: the face reads its own copy.
  std::memset(bytes.data(), 0xA5, bytes.size());
  // The font is attached after the bytes were overwritten, so its glyphs are rendered from
  // whatever the face still holds. A face reading the string's memory would find 0xA5 everywhere
  // and miss both the advance and the index of W.
  CGUITrueTypeFontPtr font(new CGUITrueTypeFont(Driver.get()));
  ASSERT_TRUE(font->attach(face, 13));
  EXPECT_EQ(font->getGlyphAdvance('W'), referenceAdvance('W', 13));
  EXPECT_EQ(font->getGlyph('W'), Reference.index('W'));
}

TEST_F(TrueTypeFontTest, AFailedFreeTypeStartMakesEveryLoadFalse) {
  ASSERT_EQ(CGUITrueTypeLibrary::getShared(), nullptr);
  // The switch is on just while the face is constructed, because that is when a face obtains its
  // library. Turning it off at once keeps later tests unaffected, and the loads below still fail
  // since the face does not ask for a library again.
  CGUITrueTypeLibrary::failInitialisationForTesting(true);
  CGUITrueTypeFacePtr face(new CGUITrueTypeFace());
  CGUITrueTypeLibrary::failInitialisationForTesting(false);
  EXPECT_EQ(CGUITrueTypeLibrary::getShared(), nullptr);
  EXPECT_EQ(face->getLibrary(), nullptr);
  std::string bytes = readFontBytes();
  EXPECT_FALSE(face->load(DEJAVU_SANS));
  EXPECT_FALSE(face->load(
      io::createMemoryReadFile(bytes.data(), static_cast<u32>(bytes.size()), "DejaVuSans.ttf", false).get()));
  CGUITrueTypeFontPtr font(new CGUITrueTypeFont(Driver.get()));
  EXPECT_FALSE(font->attach(face, 13));
}

// ---- glyphs ----

TEST_F(TrueTypeFontTest, AdvancesFollowTheGlyphOrTheFallbackRules) {
  CGUITrueTypeFontPtr font = makeFont(13);
  struct SCase {
    const char* what;
    u32 character;
    s32 spacing, spaceWidth;
    s32 expected;
  };
  // Half of 13 rounds down to 6, so a space with spacing 2 advances by 6 + 2 = 8. A space width of
  // 5 replaces the whole sum, giving 5 and not 7. For 0x10FFFD, which has no glyph, the size
  // stands in: 13 + 3 = 16. Control characters stay at 0 even when spacing and space width are
  // set.
  const s32 a = referenceAdvance('a', 13), a2 = referenceAdvance('a', 13, 2);
  const SCase cases[] = {
      {"a glyph: left + width", 'a', 0, 0, a},
      {"a glyph: left + width + spacing", 'a', 2, 0, a2},
      {"a space: half the size", ' ', 0, 0, 6},
      {"a space: half the size plus spacing", ' ', 2, 0, 8},
      {"a space: the space width when set", ' ', 2, 5, 5},
      {"above 8191 without a glyph: the size", 0x10FFFD, 0, 0, 13},
      {"above 8191 without a glyph: the size plus spacing", 0x10FFFD, 3, 0, 16},
      {"a control character: 0", 0x1F, 3, 5, 0},
      {"CR: a control character like any other", '\r', 3, 0, 0},
      {"LF: a control character like any other", '\n', 3, 0, 0},
  };
  for (const SCase& c : cases) {
    // Both values are set for each case, so nothing carries over from the case before. The same
    // font serves them all, which also shows that an advance follows the current spacing even
    // after the glyph has been cached.
    font->setLineSpacing(c.spacing);
    font->setSpaceWidth(c.spaceWidth);
    EXPECT_EQ(font->getGlyphAdvance(c.character), c.expected) << c.what;
  }
  // Negative spacing is raised to 0, so spacing can never pull glyphs together.
  font->setLineSpacing(-4);
  EXPECT_EQ(font->getLineSpacing(), 0);
}

TEST_F(TrueTypeFontTest, GlyphRecordsHoldFreeTypesBitmapInASquareTextureNamedAfterTheIndex) {
  CGUITrueTypeFontPtr font = makeFont(13);
  const u32 index = font->getGlyph('g');
  ASSERT_EQ(index, Reference.index('g'));
  // Index 0 means that a character has no glyph, so the records start with index 1 in slot 0.
  // Check for 0 before subtracting, or the unsigned index wraps around.
  const SGUITrueTypeGlyph& glyph = font->getGlyphs()[index - 1];
  const SReferenceGlyph expected = Reference.glyph('g', 13);
  EXPECT_TRUE(glyph.cached);
  EXPECT_EQ(glyph.size, 13);
  EXPECT_EQ(glyph.left, expected.Left);
  EXPECT_EQ(glyph.top, expected.Top);
  EXPECT_EQ(glyph.width, expected.Width);
  EXPECT_EQ(glyph.rows, expected.Rows);
  EXPECT_EQ(glyph.coverage, expected.Coverage);
  // The side depends on the larger of width and rows, and the texture is square, so both texture
  // dimensions are compared with the same number.
  const s32 side = CGUITrueTypeFont::coverageTextureSide(expected.Width, expected.Rows);
  EXPECT_EQ(glyph.textureWidth, side);
  EXPECT_EQ(glyph.textureHeight, side);
  ASSERT_TRUE(glyph.texture);
  // The name carries the glyph index, not the character code: index 74 would give TTFontGlyph74.
  EXPECT_EQ(glyph.texture->getName(), "TTFontGlyph" + std::to_string(index));
  EXPECT_EQ(glyph.texture->getWidth(), side);
  EXPECT_EQ(glyph.texture->getHeight(), side);
  // Without an outline the outline records stay empty.
  EXPECT_FALSE(font->getOutlineGlyphs()[index - 1].cached);
  // There is one record for each glyph of the face. FreeType's indices end at num_glyphs - 1, so
  // index - 1 stays inside the list.
  EXPECT_EQ(font->getGlyphs().size(), static_cast<size_t>(Reference.face()->num_glyphs));
}

TEST_F(TrueTypeFontTest, TextureSidesFollowTheCoverageAndTheMonochromeRules) {
  struct SCase {
    s32 width, rows, coverage, monochrome;
  };
  // The coverage side is the smallest power of two strictly above the larger dimension: 12 gives
  // 16, but 8 gives 16 and 16 gives 32. The monochrome side may equal it, so 8 stays 8 and 16
  // stays 16. An empty bitmap still gets a side of 1 under both rules.
  const SCase cases[] = {
      {7, 12, 16, 16}, {8, 8, 16, 8}, {0, 0, 1, 1}, {1, 1, 2, 1}, {9, 3, 16, 16}, {16, 2, 32, 16},
  };
  for (const SCase& c : cases) {
    EXPECT_EQ(CGUITrueTypeFont::coverageTextureSide(c.width, c.rows), c.coverage) << c.width << " x " << c.rows;
    EXPECT_EQ(CGUITrueTypeFont::monochromeTextureSide(c.width, c.rows), c.monochrome) << c.width << " x " << c.rows;
  }
}

TEST_F(TrueTypeFontTest, DimensionsAndCharacterIndicesSumTheAdvances) {
  CGUITrueTypeFontPtr font = makeFont(13);
  font->setLineSpacing(1);
  // Spacing is added after every character, the last one included, so the width of "Ab b" holds it
  // four times. The space is 13 / 2 = 6 plus that 1.
  const s32 A = referenceAdvance('A', 13, 1), b = referenceAdvance('b', 13, 1), space = 6 + 1;
  const s32 e = referenceAdvance(0xE9, 13, 1);
  EXPECT_EQ(font->getDimension(L"Ab b"), core::dimension2d<u32>(A + b + space + b, 13));
  EXPECT_EQ(font->getDimension("Ab b"), core::dimension2d<u32>(A + b + space + b, 13));
  // CR and LF break no line: they advance by 0 and the height stays the size.
  EXPECT_EQ(font->getDimension(L"A\r\nb"), core::dimension2d<u32>(A + b, 13));
  EXPECT_EQ(font->getDimension(L""), core::dimension2d<u32>(0, 13));

  // The index is that of the first character whose right end is at or past x. With x equal to A
  // the first character still answers, one pixel more gives the second, and past the end of the
  // text the answer is -1.
  EXPECT_EQ(font->getCharacterIndexAt(L"Ab", 0), 0);
  EXPECT_EQ(font->getCharacterIndexAt(L"Ab", A), 0);
  EXPECT_EQ(font->getCharacterIndexAt(L"Ab", A + 1), 1);
  EXPECT_EQ(font->getCharacterIndexAt(L"Ab", A + b), 1);
  EXPECT_EQ(font->getCharacterIndexAt(L"Ab", A + b + 1), -1);
  // The UTF-8 form counts code points: "é" is two bytes and one character.
  EXPECT_EQ(font->getDimension("\xC3\xA9" "A"), core::dimension2d<u32>(e + A, 13));
  EXPECT_EQ(font->getCharacterIndexAt("\xC3\xA9" "Ab", e + 1), 1);
  EXPECT_EQ(font->getCharacterIndexAt("\xC3\xA9" "Ab", e + A + 1), 2);
  EXPECT_EQ(font->getCharacterIndexAt("\xC3\xA9" "Ab", e + A + b + 1), -1);

  EXPECT_EQ(font->getMaxGlyphHeight(L"ab"), Reference.glyph('b', 13).Rows);
  // An empty text has no tallest glyph and gives 0. A character above 8191 without a glyph counts
  // as the size, 13, and a control character as 0, matching their advances.
  EXPECT_EQ(font->getMaxGlyphHeight(""), 0);
  EXPECT_EQ(font->getGlyphHeight(0x10FFFD), 13);
  EXPECT_EQ(font->getGlyphHeight('\n'), 0);
  EXPECT_EQ(font->getFontKind(), EGFT_TRUETYPE);
}

TEST_F(TrueTypeFontTest, UTF8DecodingCombinesWithoutValidationAndStopsAtTheEnd) {
  struct SCase {
    const char* what;
    const char* text;
    std::vector<u32> expected;
  };
  // For C3 41 the lead gives 3 << 6 = 0xC0 and the low six bits of 41 give 1, so the result is
  // 0xC1 and the A is used up. A bad lead byte uses one byte and yields 0, while a sequence cut
  // short yields no character at all. The literals are split because a hex escape would otherwise
  // take in the A that follows.
  const SCase cases[] = {
      {"ASCII", "Ab", {'A', 'b'}},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {0xE9, 0x20AC, 0x1F600}},
      {"a continuation byte as lead gives 0", "\x80" "A", {0, 'A'}},
      {"an invalid lead byte gives 0", "\xFF" "A", {0, 'A'}},
      {"continuations are not checked", "\xC3" "A", {0xC1}},
      {"a sequence cut by the end ends the text", "A\xE2\x82", {'A'}},
      {"a four-byte lead at the end", "A\xF0", {'A'}},
  };
  for (const SCase& c : cases) EXPECT_EQ(decodeUTF8(c.text), c.expected) << c.what;
  // A null text decodes to an empty list, just as an empty text would.
  EXPECT_TRUE(decodeUTF8(nullptr).empty());
}

// ---- drawing ----

TEST_F(TrueTypeFontTest, GlyphsAreDrawnAtTheirBearingsBelowTheSizeLine) {
  CGUITrueTypeFontPtr font = makeFont(13);
  // The line feed advances by 0 and starts no new line, so c is expected directly after b and at
  // the same height.
  font->draw(L"Ab\nc", Rect(10, 20, 300, 60), SColor(255, 1, 2, 3));
  ASSERT_EQ(Driver->Textures.size(), 3u);  // LF has no glyph with pixels
  s32 x = 10;
  const u32 characters[] = {'A', 'b', 'c'};
  for (size_t i = 0; i < 3; ++i) {
    const SReferenceGlyph g = Reference.glyph(characters[i], 13);
    const auto& drawn = Driver->Textures[i];
    EXPECT_EQ(drawn.Position, core::position2d<s32>(x + g.Left, 20 + 13 - g.Top)) << i;
    // The source rectangle ends at side - 1. Since the side is strictly larger than the bitmap,
    // this still covers all of it: a bitmap 15 wide has side 16 and a source 15 wide.
    const s32 side = CGUITrueTypeFont::coverageTextureSide(g.Width, g.Rows);
    EXPECT_EQ(drawn.Source, Rect(0, 0, side - 1, side - 1));
    EXPECT_FALSE(drawn.Clipped);
    x += g.Left + g.Width;
  }
  // Centred both ways in the rectangle, by the text's width and the size.
  Driver->Textures.clear();
  // Vertically the text is centred by the size and not by the glyph: (40 - 13) / 2 = 13, and the
  // size line lies another 13 below that, at 26. The glyph's top bearing is then taken off.
  const s32 width = static_cast<s32>(font->getDimension(L"A").Width);
  const Rect clip(0, 0, 100, 100);
  font->draw(L"A", Rect(0, 0, 101, 40), SColor(255, 1, 2, 3), true, true, &clip);
  ASSERT_EQ(Driver->Textures.size(), 1u);
  const SReferenceGlyph g = Reference.glyph('A', 13);
  EXPECT_EQ(Driver->Textures[0].Position, core::position2d<s32>((101 - width) / 2 + g.Left, (40 - 13) / 2 + 13 - g.Top));
  EXPECT_TRUE(Driver->Textures[0].Clipped);
}

TEST_F(TrueTypeFontTest, WithoutTransparencyTheColourIsOpaque) {
  CGUITrueTypeFontPtr font = makeFont(13);
  font->draw(L"A", Rect(0, 0, 100, 40), SColor(0x80, 10, 20, 30));
  // The same colour is drawn before and after the switch. With transparency off the alpha 0x80
  // becomes 255, and with it on the alpha passes through unchanged. Red, green and blue are the
  // same in both.
  font->setTransparency(true);
  EXPECT_TRUE(font->getTransparency());
  font->draw(L"A", Rect(0, 0, 100, 40), SColor(0x80, 10, 20, 30));
  ASSERT_EQ(Driver->Textures.size(), 2u);
  EXPECT_EQ(Driver->Textures[0].Color, SColor(255, 10, 20, 30));
  EXPECT_EQ(Driver->Textures[1].Color, SColor(0x80, 10, 20, 30));
}

TEST_F(TrueTypeFontTest, AnOutlineIsDrawnFirstEmboldenedAndCentredOnEachGlyph) {
  CGUITrueTypeFontPtr font = makeFont(13);
  font->draw(L"Ab", Rect(10, 20, 300, 60), SColor(255, 1, 2, 3));
  EXPECT_EQ(Driver->Textures.size(), 2u) << "strength 0: the main pass alone";

  Driver->Textures.clear();
  const SColor outlineColor(255, 200, 0, 0);
  font->setOutline(10.0f, outlineColor);
  // The strength is the outline value times the pixel size, 10 x 13 = 130. It is already in the
  // records before any outline glyph is drawn, and the reference glyphs below use the same number.
  ASSERT_EQ(font->getOutlineGlyphs().front().outlineStrength, 130);
  font->draw(L"Ab", Rect(10, 20, 300, 60), SColor(255, 1, 2, 3));
  ASSERT_EQ(Driver->Textures.size(), 4u);
  s32 x = 10;
  const u32 characters[] = {'A', 'b'};
  // The whole outline pass comes before the main pass, so draws 0 and 1 are outlines and 2 and 3
  // their glyphs. Drawn glyph by glyph instead, the outline of b could cover part of A.
  for (size_t i = 0; i < 2; ++i) {
    const SReferenceGlyph g = Reference.glyph(characters[i], 13);
    const SReferenceGlyph bold = Reference.glyph(characters[i], 13, 130);
    ASSERT_GT(bold.Width, g.Width);
    // The outline moves back by half of what it grew, rounded down: a bitmap 3 wider shifts by 1.
    // Without this the thicker glyph would stick out to the right and below.
    const s32 dx = (bold.Width - g.Width) >> 1, dy = (bold.Rows - g.Rows) >> 1;
    const auto& outline = Driver->Textures[i];
    EXPECT_EQ(outline.Color, outlineColor);
    EXPECT_EQ(outline.Position, core::position2d<s32>(x - dx + bold.Left, 20 - dy + 13 - bold.Top)) << i;
    const auto& main = Driver->Textures[2 + i];
    EXPECT_EQ(main.Color, SColor(255, 1, 2, 3));
    EXPECT_EQ(main.Position, core::position2d<s32>(x + g.Left, 20 + 13 - g.Top)) << i;
    const u32 index = Reference.index(characters[i]);
    EXPECT_EQ(font->getOutlineGlyphs()[index - 1].coverage, bold.Coverage);
    // The pen moves by the plain glyph's width in both passes, so an outline does not change the
    // spacing of the text.
    x += g.Left + g.Width;
  }
}

TEST_F(TrueTypeFontTest, DrawingIntoATextureUsesATargetOnItAndRestoresThePreviousOne) {
  CGUITrueTypeFontPtr font = makeFont(13);
  ASSERT_TRUE(Driver->getTextureManager());
  video::ITexturePtr target =
      Driver->getTextureManager()->addTexture(64, 32, "text target", video::EPF_R8G8B8A8, false);
  ASSERT_TRUE(target);
  // This is the target in use before any drawing, and each call below has to leave it current
  // again.
  video::IRenderTarget* window = Driver->getCurrentRenderTarget();
  ASSERT_NE(window, nullptr);

  struct SCase {
    const char* what;
    bool framebufferObjects;
    size_t targetDraws;
  };
  for (const SCase c : {SCase{"the target keeps its picture", true, 0},
                        SCase{"the target's picture is drawn under the text first", false, 1}}) {
    // With frame-buffer objects there are just the two glyph draws. Without them the target's own
    // picture comes first at (0, 0), making three draws, and that extra draw must land on the new
    // target as well.
    Driver->setFeature(video::EVDF_FRAMEBUFFER_OBJECT, c.framebufferObjects);
    Driver->Textures.clear();
    Driver->Targets.clear();
    Driver->Made.clear();
    font->drawToTexture(L"Ab", target, Rect(0, 0, 64, 32), SColor(255, 255, 255, 255));
    ASSERT_EQ(Driver->Made.size(), 1u) << c.what;
    ASSERT_EQ(Driver->Textures.size(), 2 + c.targetDraws) << c.what;
    if (c.targetDraws) {
      EXPECT_EQ(Driver->Textures[0].Texture, target.get()) << c.what;
      EXPECT_EQ(Driver->Textures[0].Position, core::position2d<s32>(0, 0)) << c.what;
    }
    for (size_t i = 0; i < Driver->Targets.size(); ++i) EXPECT_EQ(Driver->Targets[i], Driver->Made[0]) << c.what;
    EXPECT_EQ(Driver->getCurrentRenderTarget(), window) << c.what;
  }
  // Called while 2D drawing is on, it leaves 2D drawing on.
  Driver->setFeature(video::EVDF_FRAMEBUFFER_OBJECT, true);
  // Switching targets in the middle of 2D drawing must not end it, so the mode has to read 1 both
  // before and after the call.
  Driver->begin2D();
  font->drawToTexture("Ab", target, Rect(0, 0, 64, 32), SColor(255, 255, 255, 255));
  EXPECT_EQ(Driver->getMode2D(), 1);
  Driver->end2D();
  EXPECT_EQ(Driver->getCurrentRenderTarget(), window);
}

// ---- bad input ----

TEST_F(TrueTypeFontTest, AFontWithoutGlyphsMeasuresAndDrawsNothing) {
  CGUITrueTypeFontPtr unattached(new CGUITrueTypeFont(Driver.get()));
  // Even the height is 0 here, unlike the empty text of an attached font, which measures 0 x 13,
  // because a font that was never attached has no size.
  EXPECT_EQ(unattached->getDimension(L"Ab"), core::dimension2d<u32>(0, 0));
  EXPECT_EQ(unattached->getDimension("Ab"), core::dimension2d<u32>(0, 0));
  EXPECT_EQ(unattached->getCharacterIndexAt(L"Ab", 3), -1);
  EXPECT_EQ(unattached->getGlyphAdvance(' '), 0);
  EXPECT_EQ(unattached->getGlyph('A'), 0u);
  // The outline is set while there are no glyph records at all, so the call must cope with an
  // empty list, and so must the drawing after it.
  unattached->setOutline(2.0f, SColor(255, 0, 0, 0));
  unattached->draw(L"Ab", Rect(0, 0, 100, 40), SColor(255, 0, 0, 0));
  unattached->draw("Ab", Rect(0, 0, 100, 40), SColor(255, 0, 0, 0));
  video::ITexturePtr target = Driver->getTextureManager()->addTexture(8, 8, "t", video::EPF_R8G8B8A8, false);
  // With nothing to draw, no render target is made on the texture either, which the empty Made
  // list confirms.
  unattached->drawToTexture(L"Ab", target, Rect(0, 0, 8, 8), SColor(255, 0, 0, 0));
  EXPECT_TRUE(Driver->Textures.empty());
  EXPECT_TRUE(Driver->Made.empty());

  // No driver, no face, a face that is not loaded, a huge size: no attach.
  CGUITrueTypeFacePtr face(new CGUITrueTypeFace());
  // This attach fails because the face is not loaded. The face is then loaded, so that each
  // failure below has a single cause: no face, a size over the limit, or no driver.
  EXPECT_FALSE(unattached->attach(face, 13));
  ASSERT_TRUE(face->load(DEJAVU_SANS));
  EXPECT_FALSE(unattached->attach(nullptr, 13));
  EXPECT_FALSE(unattached->attach(face, 1u << 30));
  // One above the limit is the nearest size that must be refused, while 1u << 30 above stands for
  // sizes far out of range.
  EXPECT_FALSE(unattached->attach(face, CGUITrueTypeFont::MAX_PIXEL_SIZE + 1));
  EXPECT_FALSE(CGUITrueTypeFontPtr(new CGUITrueTypeFont(nullptr))->attach(face, 13));
  // The refused attaches must leave the font as it was, with no records made for a face it did not
  // take.
  EXPECT_TRUE(unattached->getGlyphs().empty());
}

// The table whose tag is given, or npos.
size_t findTable(const std::string& font, const char* tag) {
  // The header of a TrueType file is 12 bytes and holds the number of tables at byte 4, high byte
  // first. The casts keep bytes above 0x7F from turning negative.
  const size_t tables = (static_cast<u8>(font[4]) << 8) | static_cast<u8>(font[5]);
  // Directory entries are 16 bytes each and follow the header. The second condition stops the
  // search at an entry that would run past the end of the data.
  for (size_t i = 0; i < tables && 12 + 16 * i + 16 <= font.size(); ++i)
    if (font.compare(12 + 16 * i, 4, tag) == 0) {
      // An entry holds tag, checksum, offset and length, four bytes each, so the offset starts 8
      // bytes in.
      const u8* p = reinterpret_cast<const u8*>(font.data()) + 12 + 16 * i + 8;
      return (size_t(p[0]) << 24) | (size_t(p[1]) << 16) | (size_t(p[2]) << 8) | p[3];
    }
  return std::string::npos;
}

TEST_F(TrueTypeFontTest, TruncatedAndCorruptFontFilesGiveNoFaceOrDrawHarmlessly) {
  const std::string bytes = readFontBytes();
  struct SCase {
    const char* what;
    std::string data;
    bool neverLoads;
  };
  std::string directory = bytes;
  // The table directory's offsets and lengths point past the end.
  for (size_t i = 12; i < 12 + 16 * 8; ++i) directory[i] = '\xFF';
  std::string noGlyphs = bytes;
  const size_t maxp = findTable(noGlyphs, "maxp");
  ASSERT_NE(maxp, std::string::npos);
  // The glyph count is a 16-bit number after the table's 4-byte version. Clearing it gives a font
  // that claims to have no glyphs while its other tables stay as they were.
  noGlyphs[maxp + 4] = noGlyphs[maxp + 5] = 0;
  std::string glyphData = bytes;
  const size_t glyf = findTable(glyphData, "glyf");
  ASSERT_NE(glyf, std::string::npos);
  // Changing every seventh byte spoils outlines and leaves the table directory intact, so the
  // damage can show up when glyphs are loaded and not just when the file is opened.
  for (size_t i = glyf; i < glyf + 20000 && i < glyphData.size(); i += 7) glyphData[i] = '\x7F';
  // Where neverLoads is false the test accepts either outcome of load. If the face does load, the
  // font must still attach, measure and draw without crashing.
  const SCase cases[] = {
      {"empty", "", true},
      {"the header alone", bytes.substr(0, 12), true},
      {"cut in the table directory", bytes.substr(0, 100), true},
      {"random bytes", std::string(4096, '\x5A'), true},
      {"a corrupt table directory", directory, false},
      {"cut in the glyph data", bytes.substr(0, bytes.size() / 2), false},
      {"no glyphs", noGlyphs, false},
      {"scrambled glyph outlines", glyphData, false},
  };
  // The text mixes plain letters, spaces, an accented letter and 0x4E2D, which is above 8191 and
  // so can reach the fallback for missing glyphs.
  const wchar_t* const text = L"Lanthorn \x4E2D\x00E9 W";
  for (const SCase& c : cases) {
    std::string data = c.data;
    CGUITrueTypeFacePtr face(new CGUITrueTypeFace());
    const bool loaded =
        face->load(io::createMemoryReadFile(data.data(), static_cast<u32>(data.size()), "bad.ttf", false).get());
    if (c.neverLoads) EXPECT_FALSE(loaded) << c.what;
    if (!loaded) continue;
    CGUITrueTypeFontPtr font(new CGUITrueTypeFont(Driver.get()));
    ASSERT_TRUE(font->attach(face, 13)) << c.what;
    // Setting an outline sends the damaged glyphs through emboldening and both drawing passes.
    font->setOutline(8.0f, SColor(255, 0, 0, 0));
    (void)font->getDimension(text);
    (void)font->getCharacterIndexAt(text, 30);
    font->draw(text, Rect(0, 0, 200, 40), SColor(255, 0, 0, 0), true, true);
    // A face may load with no glyphs at all. Attaching still succeeds, but the text then measures
    // 0 x 0, as with a font that was never attached.
    if (face->getGlyphCount() == 0) {
      EXPECT_EQ(font->getDimension(text), core::dimension2d<u32>(0, 0)) << c.what;
    }
  }
}

TEST_F(TrueTypeFontTest, BrokenUTF8TextsAndHugeSpacingsMeasureWithinRange) {
  CGUITrueTypeFontPtr font = makeFont(13);
  const char* const texts[] = {"\xC3", "A\xF0\x9F", "\xFF\xFE\xFD", "\x80\x80\x80\x41", ""};
  // Most results here are not compared: the point is that measuring, searching and centred drawing
  // all come to an end on malformed text.
  for (const char* text : texts) {
    (void)font->getDimension(text);
    (void)font->getCharacterIndexAt(text, 5);
    font->draw(text, Rect(0, 0, 100, 40), SColor(255, 0, 0, 0), true, true);
  }
  EXPECT_EQ(font->getDimension("\xC3").Width, 0u);
  // Adding the glyph's own width to this spacing would pass the s32 range, so the advance stops at
  // 0x7FFFFFFF. Four such advances exceed 32 bits, and the width stops at 0xFFFFFFFF instead of
  // wrapping to a small number.
  font->setLineSpacing(0x7FFFFFFF);
  EXPECT_EQ(font->getGlyphAdvance('A'), 0x7FFFFFFF);
  EXPECT_EQ(font->getDimension(L"AAAA").Width, 0xFFFFFFFFu);
  // Centring has to work with that extreme width too, and the glyph positions with the extreme
  // advances. Finishing the call is what is tested.
  font->draw(L"AAAA", Rect(0, 0, 100, 40), SColor(255, 0, 0, 0), true, true);
}

}  // namespace
}  // namespace orvane::gui::ttf_test
