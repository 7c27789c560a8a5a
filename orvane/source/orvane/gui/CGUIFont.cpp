/*
 * Builds a font from an XML glyph list or a marked bitmap, then measures and draws text with it.
 * Loading adds rectangles, sprites and textures to a sprite bank. A character leads to an index
 * into mAreas, whose entry holds spacing and a sprite index, and that sprite's first frame names
 * the rectangle and texture to draw. Drawing gathers glyphs in the mRun arrays and then flushes
 * them to the driver, so a gather must be followed by a flush. While mAreas is empty, measuring
 * gives a zero size and drawing does nothing.
 */
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <limits>

#include "../video/texturePixelFormat.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUIFont.h"
#include "orvane/os.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/ITexture.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::gui {

namespace {

// Reads "left, top, right, bottom": runs of decimal digits, spaces and commas
// skipped before each but the first. No sign is read: a run that does not
// start with a digit is 0. False for a number that overflows.
bool readRectangle(const wchar_t* text, core::rect<s32>& out) {
  s32 values[4] = {0, 0, 0, 0};
  const wchar_t* p = text;
  for (int n = 0; n < 4; ++n) {
    if (n > 0)
      while (*p == L' ' || *p == L',') ++p;
    s64 value = 0;
    // A character that is neither digit, space nor comma is not stepped over, so the numbers after
    // it are 0 too: "7,-2,3,4" gives 7, 0, 0, 0.
    while (*p >= L'0' && *p <= L'9') {
      value = value * 10 + (*p - L'0');
      // Testing after each digit keeps value far below the 64-bit limit however long the run is.
      // 2147483647 passes and 2147483648 fails, with out left untouched.
      if (value > std::numeric_limits<s32>::max()) return false;
      ++p;
    }
    values[n] = static_cast<s32>(value);
  }
  out = core::rect<s32>(values[0], values[1], values[2], values[3]);
  return true;
}

// A sum of glyph values as a size: 0 to the largest int.
s32 clampToInt(s64 value) {
  return static_cast<s32>(std::clamp<s64>(value, 0, std::numeric_limits<s32>::max()));
}

bool isLineBreak(const wchar_t* p) { return *p == L'\r' || *p == L'\n'; }

// Steps over a line break: CR LF counts as one.
const wchar_t* skipLineBreak(const wchar_t* p) { return (p[0] == L'\r' && p[1] == L'\n') ? p + 2 : p + 1; }

}  // namespace

CGUIFont::CGUIFont(IGUIEnvironment* environment, const char* fileName) : mEnvironment(environment) {
  // -1 marks a code without an area; 0 could not, being a valid index into mAreas.
  std::fill(std::begin(mDirectAreas), std::end(mDirectAreas), -1);
  if (mEnvironment) {
    mDriver = mEnvironment->getVideoDriver();
    mSpriteBank = mEnvironment->addSpriteBank(fileName);
  }
}

CGUIFont::~CGUIFont() {
  mSpriteBank = nullptr;
  mDriver = nullptr;
  mCharacterMap.clear();
  mAreas.clear();
}

// Codes below 256 are copied into mDirectAreas because getAreaIndex reads that table alone for
// them. With replace false the first area given to a character stays; with true the newest wins.
void CGUIFont::mapCharacter(wchar_t character, s32 area, bool replace) {
  const auto placed = mCharacterMap.emplace(character, area);
  if (!placed.second && replace) placed.first->second = area;
  if (static_cast<u32>(character) < 256) mDirectAreas[character] = placed.first->second;
}

s32 CGUIFont::getAreaIndex(wchar_t character) const {
  if (static_cast<u32>(character) < 256) {
    const s32 area = mDirectAreas[character];
    return area >= 0 ? area : mFallbackArea;
  }
  const auto found = mCharacterMap.find(character);
  return found != mCharacterMap.end() ? found->second : mFallbackArea;
}

// Null when the index, the fallback included, lies outside mAreas, as it must before the first
// glyph is loaded.
const CGUIFont::SFontArea* CGUIFont::areaOf(wchar_t character) const {
  const s32 index = getAreaIndex(character);
  return index >= 0 && static_cast<size_t>(index) < mAreas.size() ? &mAreas[index] : nullptr;
}

// 0 also answers a null pointer or a character without an area, so the result alone does not tell
// these from the bank's first sprite.
u32 CGUIFont::getSpriteIndex(const wchar_t* character) const {
  const SFontArea* area = character ? areaOf(*character) : nullptr;
  return area ? area->spriteIndex : 0;
}

// The tallest rectangle becomes the line height. The whole bank is scanned, so rectangles it held
// before a load count too.
void CGUIFont::computeMaxHeight() {
  mMaxHeight = 0;
  if (!mSpriteBank) return;
  for (const core::rect<s32>& r : mSpriteBank->getRectangles())
    mMaxHeight = std::max(mMaxHeight, r.getHeight());
}

// "Texture" elements fill bank slots; "c" elements append one rectangle, one sprite and one area.
// A false return midway keeps what was added so far and skips the fallback and height steps at the
// end.
bool CGUIFont::load(io::IXMLReader* reader, const char* textureFolder) {
  if (!mSpriteBank || !reader) return false;
  while (reader->read()) {
    if (reader->getNodeType() != io::EXN_ELEMENT) continue;
    const std::wstring name = reader->getNodeName();
    if (name == L"Texture") {
      const std::wstring fileName = reader->getAttributeValueSafe(L"filename");
      const s32 index = reader->getAttributeValueAsInt(L"index");
      const std::wstring hasAlpha = reader->getAttributeValueSafe(L"hasAlpha");
      // Tested before the casts to u32, which would turn -1 into 4294967295.
      if (index < 0 || index > 255) {
        os::logf(ELL_ERROR, "CGUIFont::load : texture index %d is outside 0 to 255", index);
        return false;
      }
      mSpriteBank->setTexture(static_cast<u32>(index), mSpriteBank->getTexture(static_cast<u32>(index)));
      video::ITexturePtr texture;
      video::CTextureManager* textures = mDriver ? mDriver->getTextureManager() : nullptr;
      if (textures) {
        std::string narrow(fileName.begin(), fileName.end());
        // A name that starts with a slash of either kind is used as it stands; with the folder
        // "gui", "a.png" becomes "gui/a.png".
        const bool relative = !narrow.empty() && narrow[0] != '/' && narrow[0] != '\\';
        if (textureFolder && *textureFolder && relative) narrow = std::string(textureFolder) + "/" + narrow;
        texture = textures->getTexture(narrow.c_str(), narrow.c_str());
      }
      if (texture) {
        texture->setMinFilter(0);
        texture->setMagFilter(0);
        mSpriteBank->setTexture(static_cast<u32>(index), texture);
      }
      // A texture already in the slot passes this test even when the named one could not be had.
      if (!mSpriteBank->getTexture(static_cast<u32>(index))) {
        os::log("Unable to load all textures in the font, aborting", ELL_ERROR);
        return false;
      }
      if (hasAlpha == L"false" && textures)
        textures->makeColorKeyTexture(mSpriteBank->getTexture(static_cast<u32>(index)).get(),
                                      core::position2d<s32>(0, 0));
    } else if (name == L"c") {
      const wchar_t* character = reader->getAttributeValueSafe(L"c");
      core::rect<s32> rectangle;
      if (!readRectangle(reader->getAttributeValueSafe(L"r"), rectangle)) {
        os::logf(ELL_ERROR, "CGUIFont::load : unreadable glyph rectangle \"%ls\"",
                 reader->getAttributeValueSafe(L"r"));
        return false;
      }
      std::vector<core::rect<s32>>& rectangles = mSpriteBank->getRectangles();
      std::vector<SGUISprite>& sprites = mSpriteBank->getSpriteArray();
      // mAreas.size() is the index the area pushed below will take, so the mapping must come
      // before that push. A character listed twice keeps its first area, though the second entry
      // still adds its own rectangle, sprite and area.
      mapCharacter(character[0], static_cast<s32>(mAreas.size()), false);
      SGUISprite sprite;
      // The rectangle's number is likewise taken before its push: with 40 rectangles in the bank,
      // the new frame points at 40.
      sprite.Frames.push_back(
          {static_cast<u32>(reader->getAttributeValueAsInt(L"i")), static_cast<u32>(rectangles.size())});
      sprites.push_back(sprite);
      rectangles.push_back(rectangle);
      SFontArea area;
      area.underhang = reader->getAttributeValueAsInt(L"u");
      area.overhang = reader->getAttributeValueAsInt(L"o");
      area.width = rectangle.getWidth();
      area.spriteIndex = static_cast<u32>(sprites.size() - 1);
      mAreas.push_back(area);
    }
  }
  // Without a space glyph the first glyph stands in for missing characters.
  mFallbackArea = getAreaIndex(L' ');
  computeMaxHeight();
  return true;
}

// An image is fetched rather than a finished texture, because loadTexture has to read and clear
// the marker pixels first.
bool CGUIFont::load(const char* fileName) {
  if (!mDriver || !mDriver->getTextureManager()) return false;
  return loadTexture(mDriver->getTextureManager()->getTextureFromFile(fileName), fileName);
}

bool CGUIFont::load(io::IReadFile* file) {
  if (!file || !mDriver || !mDriver->getTextureManager()) return false;
  return loadTexture(mDriver->getTextureManager()->createImageFromFile(file), file->getFileName());
}

// The first three pixels give the upper-left marker, the lower-right marker and the background.
// The scan goes row by row, left to right; each upper-left marker opens a rectangle, and the nth
// lower-right marker closes the nth one opened. Both kinds of corner must therefore appear in the
// same glyph order. Marker and background pixels are zeroed on the way, so the image is changed.
template <class Pixel>
void CGUIFont::readPositions(const video::CImagePtr& image, s32& lowerRightPositions) {
  u8* data = image->getData();
  if (!data) {
    os::log("Could not lock texture while preparing texture for a font.", ELL_ERROR);
    return;
  }
  const u32 width = image->getWidth(), height = image->getHeight(), pitch = image->getPitch();
  Pixel* first = reinterpret_cast<Pixel*>(data);
  // The low bit is alpha in R5G5B5A1. With it set in the marker, other corner pixels match only if
  // theirs is set too.
  if (sizeof(Pixel) == 2) first[0] = static_cast<Pixel>(first[0] | 1);
  const Pixel upperLeft = first[0];
  const Pixel lowerRight = first[1];
  const Pixel background = first[2];
  // The second pixel is a sample of the marker, not a corner. Left alone, it would close the first
  // glyph, which opens at pixel 0, after a single pixel.
  first[1] = background;

  std::vector<core::rect<s32>>& rectangles = mSpriteBank->getRectangles();
  std::vector<SGUISprite>& sprites = mSpriteBank->getSpriteArray();
  const size_t rectangleBase = rectangles.size();
  // The number the texture will get when loadTexture adds it after the scan; no other texture may
  // be added to the bank in between.
  const u32 textureNumber = mSpriteBank->getTextureCount();
  for (u32 y = 0; y < height; ++y) {
    // Rows are pitch bytes apart, which may be more than the pixels need, so the step is made in
    // bytes.
    Pixel* row = reinterpret_cast<Pixel*>(data + static_cast<size_t>(y) * pitch);
    for (u32 x = 0; x < width; ++x) {
      Pixel& pixel = row[x];
      if (pixel == upperLeft) {
        pixel = 0;
        rectangles.emplace_back(s32(x), s32(y), s32(x), s32(y));
      } else if (pixel == lowerRight) {
        const size_t opened = rectangles.size() - rectangleBase;
        // A closing corner with no open rectangle left ends the scan. The count of 0 makes
        // loadTexture fail, though glyphs mapped so far stay.
        if (static_cast<size_t>(lowerRightPositions) >= opened) {
          lowerRightPositions = 0;
          return;
        }
        pixel = 0;
        core::rect<s32>& r = rectangles[rectangleBase + lowerRightPositions];
        r.LowerRightCorner = core::position2d<s32>(s32(x), s32(y));
        SGUISprite sprite;
        sprite.Frames.push_back({textureNumber, static_cast<u32>(rectangleBase + lowerRightPositions)});
        sprites.push_back(sprite);
        SFontArea area;
        area.width = r.getWidth();
        area.spriteIndex = static_cast<u32>(sprites.size() - 1);
        // Glyphs follow character codes from the space on: the first closed is 32, the third is
        // 34. A character mapped by an earlier load is replaced.
        mapCharacter(static_cast<wchar_t>(32 + lowerRightPositions), static_cast<s32>(mAreas.size()), true);
        mAreas.push_back(area);
        ++lowerRightPositions;
      } else if (pixel == background) {
        pixel = 0;
      }
    }
  }
}

bool CGUIFont::loadTexture(const video::CImagePtr& source, const char* name) {
  if (!source || !mSpriteBank) return false;
  // The first three pixels are the markers and the background.
  if (u64(source->getWidth()) * source->getHeight() < 3) {
    os::log("CGUIFont::loadTexture : the image is too small to hold the marker pixels", ELL_ERROR);
    return false;
  }
  // Formats readPositions can take directly are edited in place, so the caller's image loses its
  // markers. The other supported ones are first copied into a format with alpha, since a zeroed
  // pixel needs alpha bits to become transparent.
  video::CImagePtr image = source;
  s32 lowerRightPositions = 0;
  const size_t rectangleBase = mSpriteBank->getRectangles().size();
  switch (source->getPixelFormat()) {
    case video::EPF_R5G6B5:
    case video::EPF_A1R5G5B5:
      image = new video::CImage(video::EPF_R5G5B5A1, source->getWidth(), source->getHeight());
      source->copyTo(image, core::position2di(0, 0));
      [[fallthrough]];
    case video::EPF_R5G5B5A1:
      readPositions<u16>(image, lowerRightPositions);
      break;
    case video::EPF_R8G8B8:
      image = new video::CImage(video::EPF_A8R8G8B8, source->getWidth(), source->getHeight());
      source->copyTo(image, core::position2di(0, 0));
      [[fallthrough]];
    case video::EPF_A8R8G8B8:
    case video::EPF_B8G8R8A8:
    case video::EPF_R8G8B8A8:
      readPositions<u32>(image, lowerRightPositions);
      break;
    default:
      os::log("CGUIFont::loadTexture : unsupported image type", ELL_ERROR);
      return false;
  }
  mFallbackArea = getAreaIndex(L' ');
  const size_t rectangles = mSpriteBank->getRectangles().size() - rectangleBase;
  // A difference here means upper-left corners that were not closed. It is logged but does not
  // fail the load, and the closed glyphs stay usable.
  if (lowerRightPositions != 0 && static_cast<size_t>(lowerRightPositions) != rectangles)
    os::log(
        "The amount of upper corner pixels and the lower corner pixels is not equal, font file may be "
        "corrupted.",
        ELL_ERROR);
  bool result = false;
  if (lowerRightPositions == 0 || rectangles == 0) {
    os::log(
        "Either no upper or lower corner pixels in the font file. If this font was made using the newly font "
        "tool, please load the XML file instead. If not, the font may be corrupted.",
        ELL_ERROR);
  } else {
    video::CTextureManager* textures = mDriver ? mDriver->getTextureManager() : nullptr;
    video::ITexturePtr texture = textures ? textures->addTexture(name, image, 0, true) : nullptr;
    if (texture) {
      texture->setMinFilter(0);
      texture->setMagFilter(0);
    }
    mSpriteBank->addTexture(texture);
    result = true;
  }
  computeMaxHeight();
  return result;
}

// Each glyph advances by underhang, width, overhang and mKerningWidth, the last one of a line
// included. With 1, 8, 1 and 2 that is 12, so "abc" is 36 wide; "ab\r\nc" is 24 wide and two lines
// high. Empty text is 0 wide and one line high.
core::dimension2d<u32> CGUIFont::getDimension(const wchar_t* text) const {
  if (mAreas.empty() || !text) return {0, 0};
  // Sums in 64 bits: glyph values read from a file may be as large as an int.
  s64 lines = 1, lineWidth = 0, widest = 0;
  for (const wchar_t* p = text; *p;) {
    if (isLineBreak(p)) {
      p = skipLineBreak(p);
      widest = std::max(widest, lineWidth);
      lineWidth = 0;
      ++lines;
      continue;
    }
    const SFontArea& area = *areaOf(*p);
    lineWidth += s64(area.underhang) + area.width + area.overhang + mKerningWidth;
    ++p;
  }
  // The last line has no break after it, so its width is compared here.
  widest = std::max(widest, lineWidth);
  return {static_cast<u32>(clampToInt(widest)), static_cast<u32>(clampToInt(lines * mMaxHeight))};
}

// Finds the first glyph whose right edge reaches pixelX. With edges at 10 and 20, pixel 10 gives
// 0, pixel 11 gives 1 and pixel 21 gives -1.
s32 CGUIFont::getCharacterIndexAt(const wchar_t* text, s32 pixelX) const {
  if (mAreas.empty() || !text) return -1;
  s64 x = 0;
  for (s32 i = 0; text[i]; ++i) {
    const SFontArea& area = *areaOf(text[i]);
    x += s64(area.underhang) + area.width + area.overhang;
    if (x >= pixelX) return i;
  }
  return -1;
}

// A null letter adds nothing, so two nulls give the plain mKerningWidth.
s32 CGUIFont::getKerningWidth(const wchar_t* thisLetter, const wchar_t* previousLetter) const {
  s64 kerning = mKerningWidth;
  if (thisLetter)
    if (const SFontArea* area = areaOf(*thisLetter)) kerning += area->overhang;
  if (previousLetter)
    if (const SFontArea* area = areaOf(*previousLetter)) kerning += area->underhang;
  return static_cast<s32>(
      std::clamp<s64>(kerning, std::numeric_limits<s32>::min(), std::numeric_limits<s32>::max()));
}

void CGUIFont::draw(const wchar_t* text, const core::rect<s32>& position, video::SColor color, bool hcenter,
                    bool vcenter, const core::rect<s32>* clip) {
  if (!mDriver || !mSpriteBank || !text || mAreas.empty()) return;
  s64 x = position.UpperLeftCorner.X, y = position.UpperLeftCorner.Y;
  if (hcenter || vcenter || clip) {
    const core::dimension2d<u32> size = getDimension(text);
    const s64 width = size.Width, height = size.Height;
    // The text is centred as one block, so its lines share a left edge. In a rectangle 100 wide,
    // text of 40 moves right by 30, while text of 140 moves left by 20 and sticks out on both
    // sides.
    if (hcenter) x += (s64(position.LowerRightCorner.X) - position.UpperLeftCorner.X - width) >> 1;
    if (vcenter) y += (s64(position.LowerRightCorner.Y) - position.UpperLeftCorner.Y - height) >> 1;
    if (clip) {
      const s64 left = std::max<s64>(x, clip->UpperLeftCorner.X),
                top = std::max<s64>(y, clip->UpperLeftCorner.Y);
      const s64 right = std::min<s64>(x + width, clip->LowerRightCorner.X);
      const s64 bottom = std::min<s64>(y + height, clip->LowerRightCorner.Y);
      // Skips the glyph walk when no part of the text's box lies inside the clip.
      if (right <= left || bottom <= top) return;
    }
  }
  mRunTexture = 0;
  gatherGlyphs(text, x, y, color, clip);
  // Sends the last run. gatherGlyphs flushes only when the texture changes, so without this call
  // those glyphs would wait and mix with the next text drawn.
  drawRun(clip);
}

// The strings share one set of run arrays, so neighbours with the same texture reach the driver in
// one call even if their colours differ. Only the upper left corner of a position is used, without
// centring or clipping.
void CGUIFont::drawTexts(const SDrawnText* texts, u32 count) {
  if (!mDriver || !mSpriteBank || !texts || mAreas.empty()) return;
  mRunTexture = 0;
  for (u32 i = 0; i < count; ++i)
    if (texts[i].text)
      gatherGlyphs(texts[i].text, texts[i].position.UpperLeftCorner.X, texts[i].position.UpperLeftCorner.Y,
                   texts[i].color, nullptr);
  drawRun(nullptr);
}

void CGUIFont::gatherGlyphs(const wchar_t* text, s64 x, s64 y, video::SColor color, const core::rect<s32>* clip) {
  // Consecutive glyphs of one texture go to the driver together, in order.
  const std::vector<SGUISprite>& sprites = mSpriteBank->getSpriteArray();
  const size_t rectangleCount = mSpriteBank->getRectangles().size();
  const s64 lineStart = x;
  for (const wchar_t* p = text; *p;) {
    if (isLineBreak(p)) {
      p = skipLineBreak(p);
      y += mMaxHeight;
      x = lineStart;
      continue;
    }
    const SFontArea& area = *areaOf(*p);
    x += area.underhang;
    // Glyphs beyond the coordinate range are off every screen.
    if (x >= std::numeric_limits<s32>::min() && x <= std::numeric_limits<s32>::max() &&
        y >= std::numeric_limits<s32>::min() && y <= std::numeric_limits<s32>::max() &&
        area.spriteIndex < sprites.size() && !sprites[area.spriteIndex].Frames.empty()) {
      // A glyph is a still sprite: its first frame.
      const SGUISpriteFrame& frame = sprites[area.spriteIndex].Frames[0];
      if (frame.rectNumber < rectangleCount && mSpriteBank->getTexture(frame.textureNumber)) {
        if (frame.textureNumber != mRunTexture) {
          // The waiting glyphs belong to the old texture and must go out before mRunTexture
          // changes.
          drawRun(clip);
          mRunTexture = frame.textureNumber;
        }
        mRunPositions.emplace_back(s32(x), s32(y));
        mRunSources.push_back(mSpriteBank->getRectangles()[frame.rectNumber]);
        mRunColors.push_back(color);
      }
    }
    // The advance is made for a skipped glyph too, which keeps the glyphs after it where
    // getDimension counted them.
    x += s64(area.width) + area.overhang + mKerningWidth;
    ++p;
  }
}

void CGUIFont::drawRun(const core::rect<s32>* clip) {
  if (mRunPositions.empty()) return;
  const video::ITexturePtr texture = mSpriteBank->getTexture(mRunTexture);
  const u32 count = static_cast<u32>(mRunPositions.size());
  // A run in one colour uses the call that takes a single colour; a mixed run passes the colour of
  // each glyph.
  const bool oneColor = std::all_of(mRunColors.begin(), mRunColors.end(),
                                    [&](video::SColor c) { return c == mRunColors.front(); });
  if (oneColor)
    mDriver->draw2DTextures(texture.get(), mRunPositions.data(), mRunSources.data(), count, clip,
                            mRunColors.front(), true);
  else
    mDriver->draw2DTexturesInColors(texture.get(), mRunPositions.data(), mRunSources.data(), mRunColors.data(),
                                    count, clip, true);
  mRunPositions.clear();
  mRunSources.clear();
  mRunColors.clear();
}

}  // namespace orvane::gui
