// TrueType faces and fonts over FreeType: the shared library, faces loaded
// from paths or from file bytes, glyphs rasterised into textures on first
// use, measuring, drawing with an optional outline pass and drawing into a
// texture.
#include "CGUITrueTypeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "orvane/video/CImage.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IRenderTarget.h"
#include "orvane/video/IVideoDriver.h"
#include "../video/texturePixelFormat.h"

namespace orvane::gui {

namespace {

// Turns text into textured quads in three layers: one shared FreeType library, faces that keep it
// alive, and fonts that hold a face and two glyph tables of equal length, plain and outline. A
// face has to be loaded before attach() accepts it, and attach() has to succeed before a font
// measures or draws anything. Measuring and drawing both reach glyphs through getGlyph, which
// rasterises on first use, so even const measuring can create textures. Glyph index 0 means no
// glyph, and index n lives in slot n - 1. Narrow and wide text share the same templates through
// two cursors.
CGUITrueTypeLibraryPtr sSharedLibrary;
// Read only when a library object is constructed, so it has no effect on a shared library that is
// already running.
bool sFailInitialisation = false;

// Positions and widths are summed in 64 bits and narrowed here, so a sum past the 32-bit range
// sticks at the limit instead of wrapping: 2147483647 + 10 gives 2147483647.
s32 clampTrueTypeValue(s64 value) {
  return static_cast<s32>(std::clamp<s64>(value, std::numeric_limits<s32>::min(), std::numeric_limits<s32>::max()));
}

// Code points of a zero-terminated UTF-8 text (see decodeUTF8).
struct SUTF8Cursor {
  const unsigned char* p;
  // Null is read as an empty text, so next() returns false at once and callers need no check of
  // their own.
  explicit SUTF8Cursor(const char* text) : p(reinterpret_cast<const unsigned char*>(text ? text : "")) {}
  bool next(u32& codePoint) {
    const u32 lead = *p;
    if (lead == 0) return false;
    u32 extra = 0;
    if (lead < 0x80) {
      codePoint = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      // The lead byte gives the top bits and each following byte six more. For C3 A9, 0xC3 leaves
      // 3, and (3 << 6) | 0x29 is 0xE9.
      codePoint = lead & 0x1F;
      extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
      codePoint = lead & 0x0F;
      extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
      codePoint = lead & 0x07;
      extra = 3;
    } else {
      // A byte that cannot start a sequence, such as 0x80 or 0xFF, yields code point 0 and uses up
      // one byte. The text goes on, since its end is told by the return value and not by the code
      // point.
      codePoint = 0;
    }
    ++p;
    for (u32 i = 0; i < extra; ++i) {
      // A sequence cut off by the end of the text ends the text.
      if (*p == 0) return false;
      codePoint = (codePoint << 6) | (*p & 0x3F);
      ++p;
    }
    return true;
  }
};

struct SWideCursor {
  const wchar_t* p;
  explicit SWideCursor(const wchar_t* text) : p(text ? text : L"") {}
  bool next(u32& codePoint) {
    if (*p == 0) return false;
    codePoint = static_cast<u32>(*p++);
    return true;
  }
};

bool isEmptyText(const char* text) { return !text || !*text; }
bool isEmptyText(const wchar_t* text) { return !text || !*text; }

}  // namespace

std::vector<u32> decodeUTF8(const char* text) {
  std::vector<u32> out;
  SUTF8Cursor cursor(text);
  for (u32 c = 0; cursor.next(c);) out.push_back(c);
  return out;
}

// ---- library and face ----

CGUITrueTypeLibrary::CGUITrueTypeLibrary() {
  FT_Library library = nullptr;
  // A forced failure skips the FreeType call altogether, so there is then nothing to release.
  mInitialised = !sFailInitialisation && FT_Init_FreeType(&library) == 0;
  mLibrary = mInitialised ? library : nullptr;
}

CGUITrueTypeLibrary::~CGUITrueTypeLibrary() {
  // FreeType destroys the faces still open along with their library, so each face has to be closed
  // first; faces hold a reference to the library for this reason.
  if (mLibrary) FT_Done_FreeType(mLibrary);
}

CGUITrueTypeLibrary* CGUITrueTypeLibrary::getShared() { return sSharedLibrary.get(); }

void CGUITrueTypeLibrary::failInitialisationForTesting(bool fail) { sFailInitialisation = fail; }

CGUITrueTypeFace::CGUITrueTypeFace() {
  if (!sSharedLibrary) {
    CGUITrueTypeLibraryPtr library(new CGUITrueTypeLibrary());
    // A library that did not start is not kept: the next face tries again.
    if (library->isInitialised()) sSharedLibrary = library;
  }
  // Null when the library could not start; both load() methods check for that and return false.
  mLibrary = sSharedLibrary;
}

CGUITrueTypeFace::~CGUITrueTypeFace() {
  // The face must be closed while the library is still alive, hence before the references below
  // are dropped.
  if (mFace) FT_Done_Face(mFace);
  mFace = nullptr;
  // The shared reference and this face's: the library goes with the last face.
  if (mLibrary && mLibrary == sSharedLibrary && mLibrary->getReferenceCount() == 2) sSharedLibrary = nullptr;
  mLibrary = nullptr;
}

bool CGUITrueTypeFace::load(const char* fileName) {
  // A face object loads once: a second call returns false and leaves the loaded face in place.
  if (!mLibrary || !mLibrary->isInitialised() || mFace || !fileName) return false;
  FT_Face face = nullptr;
  if (FT_New_Face(mLibrary->getLibrary(), fileName, 0, &face) != 0) return false;
  mFace = face;
  return true;
}

bool CGUITrueTypeFace::load(io::IReadFile* file) {
  if (!mLibrary || !mLibrary->isInitialised() || mFace || !file) return false;
  const s32 size = file->getSize();
  if (size <= 0) return false;
  // FreeType reads a memory face for the face's whole life: the bytes stay
  // here until FT_Done_Face, whatever becomes of the file.
  std::vector<u8> bytes(static_cast<size_t>(size));
  // The whole file is read from its start, and the caller's position is put back even when the
  // read fails.
  const s32 position = file->getPos();
  const bool read = file->seek(0) && file->read(bytes.data(), static_cast<u32>(size)) == size;
  file->seek(position);
  if (!read) return false;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(mLibrary->getLibrary(), bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0)
    return false;
  // Moving the vector hands over its heap block, so the address FreeType was given stays valid. A
  // copy would put the bytes elsewhere and leave the face reading freed memory.
  mBytes = std::move(bytes);
  mFace = face;
  return true;
}

s32 CGUITrueTypeFace::getGlyphCount() const {
  // Bounded to 0 through 0x7FFFFFFF, so the narrowing cast cannot turn the count negative.
  return mFace ? static_cast<s32>(std::max<FT_Long>(0, std::min<FT_Long>(mFace->num_glyphs, 0x7FFFFFFF))) : 0;
}

// ---- font ----

CGUITrueTypeFont::CGUITrueTypeFont(video::IVideoDriver* driver) : mDriver(driver) {}

CGUITrueTypeFont::~CGUITrueTypeFont() { clearGlyphs(); }

bool CGUITrueTypeFont::attach(const CGUITrueTypeFacePtr& face, u32 size, s32 outlineStrength,
                              video::SColor outlineColor) {
  // Refused before anything is changed, so a failed call leaves the font with its former face and
  // glyphs.
  if (!mDriver || !face || !face->getFace() || size > MAX_PIXEL_SIZE) return false;
  mFace = face;
  // Drops the textures made from the former face before the tables are sized for the new one.
  // Nothing is rasterised yet; the slots only learn their size and outline.
  clearGlyphs();
  const size_t count = static_cast<size_t>(face->getGlyphCount());
  mGlyphs.resize(count);
  mOutlineGlyphs.resize(count);
  for (SGUITrueTypeGlyph& glyph : mGlyphs) glyph.size = static_cast<s32>(size);
  for (SGUITrueTypeGlyph& glyph : mOutlineGlyphs) {
    glyph.size = static_cast<s32>(size);
    glyph.outlineStrength = outlineStrength;
    glyph.outlineColor = outlineColor;
  }
  return true;
}

void CGUITrueTypeFont::clearGlyphs() {
  // Without a driver or a texture manager the glyphs are still cleared; only the manager's release
  // is skipped.
  video::CTextureManager* textures = mDriver ? mDriver->getTextureManager() : nullptr;
  for (std::vector<SGUITrueTypeGlyph>* glyphs : {&mGlyphs, &mOutlineGlyphs}) {
    for (SGUITrueTypeGlyph& glyph : *glyphs) {
      glyph.coverage.clear();
      glyph.cached = false;
      // The manager forgets a glyph texture nobody else holds, so that
      // fonts made and dropped do not fill its table.
      if (textures) textures->releaseTexture(glyph.texture);
      glyph.texture = nullptr;
    }
    glyphs->clear();
  }
}

void CGUITrueTypeFont::setOutline(f32 factor, video::SColor color) {
  if (mOutlineGlyphs.empty()) return;
  // The outline is a share of the glyph size, cut to a whole number: factor 0.1 at size 24 gives
  // 2, while 0.03 gives 0, which turns the outline pass off.
  const s32 strength = clampTrueTypeValue(static_cast<s64>(factor * static_cast<f32>(mOutlineGlyphs.front().size)));
  for (SGUITrueTypeGlyph& glyph : mOutlineGlyphs) {
    glyph.outlineStrength = strength;
    glyph.outlineColor = color;
  }
}

// The side is the smallest power of two strictly greater than both measures, so at least one empty
// column and row remain: 15 gives 16, but 16 gives 32. Zero gives 1, so an empty glyph still has a
// valid texture size. The cap at 1 << 30 keeps the shift from overflowing.
s32 CGUITrueTypeFont::coverageTextureSide(s32 width, s32 rows) {
  const auto above = [](s32 side) {
    s32 power = 1;
    while (power <= side && power < (1 << 30)) power <<= 1;
    return power;
  };
  return std::max(above(width), above(rows));
}

// Unlike coverageTextureSide, an exact power of two is kept: 16 gives 16 and 17 gives 32.
s32 CGUITrueTypeFont::monochromeTextureSide(s32 width, s32 rows) {
  const auto notBelow = [](s32 side) {
    s32 power = 1;
    while (power < side && power < (1 << 30)) power <<= 1;
    return power;
  };
  return std::max(notBelow(width), notBelow(rows));
}

// Fills one glyph in stages and sets cached only at the very end, so a glyph that fails at any
// step is tried again on its next use.
void CGUITrueTypeFont::cache(SGUITrueTypeGlyph& glyph, u32 index, bool bold) const {
  FT_Face face = mFace->getFace();
  // The pixel size belongs to the face, which fonts of other sizes may share, so it is set before
  // each load.
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(glyph.size)) != 0) return;
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return;
  // The face has a single slot that the next load overwrites, so everything needed later is copied
  // out of it below.
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
  // An empty bitmap (a space) has nothing to embolden.
  if (bold && slot->bitmap.buffer && slot->bitmap.width > 0 && slot->bitmap.rows > 0) {
    // The slot's bitmap may be memory that the renderer owns, and emboldening can reallocate it,
    // so the slot must first own its copy.
    if (FT_GlyphSlot_Own_Bitmap(slot) != 0) return;
    if (FT_Bitmap_Embolden(mFace->getLibrary()->getLibrary(), &slot->bitmap, glyph.outlineStrength,
                           glyph.outlineStrength) != 0)
      return;
  }
  // Read after the emboldening, which enlarges the bitmap, so width and rows are those of the
  // final picture.
  const FT_Bitmap& bitmap = slot->bitmap;
  const s32 width = static_cast<s32>(bitmap.width), rows = static_cast<s32>(bitmap.rows);
  if (width < 0 || rows < 0 || width >= MAX_TEXTURE_SIDE || rows >= MAX_TEXTURE_SIDE) return;
  // The copy below takes one byte per pixel, which holds for the grey format only. An empty bitmap
  // has no pixels to misread and passes.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && width > 0 && rows > 0) return;
  // Rows lie pitch bytes apart, the bottom row first when the pitch is negative.
  const s32 pitch = std::abs(bitmap.pitch);
  glyph.coverage.assign(static_cast<size_t>(width) * static_cast<size_t>(rows), 0);
  for (s32 r = 0; r < rows; ++r) {
    // With three rows and a negative pitch, row 0 is taken from stored row 2, so coverage runs
    // from top to bottom either way.
    const s32 sourceRow = bitmap.pitch < 0 ? rows - 1 - r : r;
    std::copy_n(bitmap.buffer + static_cast<size_t>(sourceRow) * pitch, width,
                glyph.coverage.begin() + static_cast<ptrdiff_t>(r) * width);
  }
  // The metrics are stored before any texture is made, so measuring works even if the steps below
  // give up.
  glyph.top = slot->bitmap_top;
  glyph.left = slot->bitmap_left;
  glyph.width = width;
  glyph.rows = rows;
  const s32 side = coverageTextureSide(width, rows);
  glyph.textureWidth = glyph.textureHeight = side;

  video::CTextureManager* textures = mDriver->getTextureManager();
  if (!textures) return;
  video::CImagePtr image(new video::CImage(video::EPF_R8G8B8A8, static_cast<u32>(side), static_cast<u32>(side)));
  u8* pixels = static_cast<u8*>(image->getData());
  const u32 pitchOut = image->getPitch();
  for (s32 r = 0; r < rows; ++r)
    for (s32 c = 0; c < width; ++c) {
      const u8 v = glyph.coverage[static_cast<size_t>(r) * width + c];
      if (v == 0) continue;
      u8* texel = pixels + static_cast<size_t>(r) * pitchOut + static_cast<size_t>(c) * 4;
      // The texels are white with the coverage as alpha, so one texture serves every text colour:
      // the colour passed at drawing tints it.
      texel[0] = texel[1] = texel[2] = 255;
      texel[3] = v;
    }
  char name[32];
  // The 11 letters, at most 10 digits and the terminator come to 22 characters, which fit the
  // buffer.
  std::snprintf(name, sizeof name, "TTFontGlyph%u", index);
  video::ITexturePtr texture = textures->addTexture(name, image, 0, false);
  if (!texture) return;
  // Glyphs are drawn texel for pixel: nearest sampling keeps them sharp
  // under the 2D projection's fraction of a pixel.
  texture->setMinFilter(0);
  texture->setMagFilter(0);
  // The former texture is let go only once its replacement exists.
  textures->releaseTexture(glyph.texture);
  glyph.texture = texture;
  glyph.cached = true;
}

// Returns the index even when rasterising failed, so a caller may find a slot without a texture;
// drawGlyph skips those.
u32 CGUITrueTypeFont::getGlyph(u32 character) const {
  if (!mFace || !mFace->getFace() || mGlyphs.empty()) return 0;
  const u32 index = FT_Get_Char_Index(mFace->getFace(), character);
  // A face whose character map names glyphs it does not have.
  if (index == 0 || index > mGlyphs.size()) return 0;
  SGUITrueTypeGlyph& glyph = mGlyphs[index - 1];
  if (!glyph.cached) cache(glyph, index, false);
  SGUITrueTypeGlyph& outline = mOutlineGlyphs[index - 1];
  // Strength 0 means no outline, so the second rasterising and its texture are saved.
  if (outline.outlineStrength == 0) return index;
  if (!outline.cached) cache(outline, index, true);
  return index;
}

s32 CGUITrueTypeFont::getGlyphAdvance(u32 character) const {
  if (mGlyphs.empty()) return 0;
  const u32 index = getGlyph(character);
  if (index != 0) {
    const SGUITrueTypeGlyph& glyph = mGlyphs[index - 1];
    // The advance is the right edge of the ink plus the spacing, not the face's own advance: left
    // 1, width 9 and spacing 2 give 12. A glyph without ink, such as a space, falls through to the
    // rules below.
    if (glyph.left + glyph.width > 0) return clampTrueTypeValue(s64(glyph.left) + glyph.width + mLineSpacing);
  }
  const s64 size = mGlyphs.front().size;
  // Fallback widths by character range. At size 24 with spacing 2, a character above 8191 takes
  // 26, a control character below 32 takes 0, and the rest take 24 / 2 + 2 = 14. A set space width
  // replaces that last value as it is, with no spacing added.
  if (character > 8191) return clampTrueTypeValue(size + mLineSpacing);
  if (character < 32) return 0;
  if (mSpaceWidth > 0) return mSpaceWidth;
  return clampTrueTypeValue((size >> 1) + mLineSpacing);
}

s32 CGUITrueTypeFont::getGlyphHeight(u32 character) const {
  if (mGlyphs.empty()) return 0;
  const u32 index = getGlyph(character);
  if (index != 0) return mGlyphs[index - 1].rows;
  return character < 32 ? 0 : mGlyphs.front().size;
}

// The cursor is taken by value, so measuring leaves the caller's copy at the start of the text.
template <class Cursor>
s64 CGUITrueTypeFont::measure(Cursor text) const {
  s64 width = 0;
  for (u32 c = 0; text.next(c);) width += getGlyphAdvance(c);
  return width;
}

// Finds the first character whose right edge reaches pixelX. With two characters of 10 pixels
// each, 10 gives index 0, 11 gives index 1, and 21 lies past the end and gives -1, as an empty
// text does for any position.
template <class Cursor>
s32 CGUITrueTypeFont::indexAt(Cursor text, s32 pixelX) const {
  s64 x = 0;
  s32 index = 0;
  for (u32 c = 0; text.next(c); ++index) {
    x += getGlyphAdvance(c);
    if (x >= pixelX) return index;
  }
  return -1;
}

template <class Cursor>
s32 CGUITrueTypeFont::maxGlyphHeight(Cursor text) const {
  s32 height = 0;
  for (u32 c = 0; text.next(c);) height = std::max(height, getGlyphHeight(c));
  return height;
}

core::dimension2d<u32> CGUITrueTypeFont::getDimension(const wchar_t* text) const {
  // The height is the font's size whatever the text holds; getMaxGlyphHeight gives the tallest
  // glyph actually used.
  return {static_cast<u32>(std::clamp<s64>(measure(SWideCursor(text)), 0, std::numeric_limits<u32>::max())),
          static_cast<u32>(std::max(0, getSize()))};
}

core::dimension2d<u32> CGUITrueTypeFont::getDimension(const char* text) const {
  return {static_cast<u32>(std::clamp<s64>(measure(SUTF8Cursor(text)), 0, std::numeric_limits<u32>::max())),
          static_cast<u32>(std::max(0, getSize()))};
}

s32 CGUITrueTypeFont::getCharacterIndexAt(const wchar_t* text, s32 pixelX) const {
  return indexAt(SWideCursor(text), pixelX);
}

s32 CGUITrueTypeFont::getCharacterIndexAt(const char* text, s32 pixelX) const {
  return indexAt(SUTF8Cursor(text), pixelX);
}

s32 CGUITrueTypeFont::getMaxGlyphHeight(const wchar_t* text) const { return maxGlyphHeight(SWideCursor(text)); }

s32 CGUITrueTypeFont::getMaxGlyphHeight(const char* text) const { return maxGlyphHeight(SUTF8Cursor(text)); }

void CGUITrueTypeFont::drawGlyph(const SGUITrueTypeGlyph& glyph, s32 x, s32 y, const core::rect<s32>* clip,
                                 video::SColor color) const {
  // With transparency off, the text colour's own alpha is overridden; the glyph's coverage still
  // shapes its edges.
  if (!mTransparency) color.setAlpha(255);
  if (!glyph.texture) return;
  // The baseline lies size pixels below y, and top is the ink's height above it: at size 24 with
  // top 18 the picture starts 6 pixels below y.
  const core::position2d<s32> at(clampTrueTypeValue(s64(x) + glyph.left), clampTrueTypeValue(s64(y) + glyph.size - glyph.top));
  mDriver->draw2DTexture(glyph.texture.get(), at,
                         core::rect<s32>(0, 0, glyph.textureWidth - 1, glyph.textureHeight - 1), clip, color, true);
}

template <class Cursor>
void CGUITrueTypeFont::drawText(Cursor text, const core::rect<s32>& position, video::SColor color, bool hcenter,
                                bool vcenter, const core::rect<s32>* clip) {
  s64 startX = position.UpperLeftCorner.X, startY = position.UpperLeftCorner.Y;
  // The difference is signed, so a text too wide for its rectangle sticks out equally on both
  // sides: 120 pixels in 100 start at -10.
  if (hcenter) startX += (s64(position.getWidth()) - measure(text)) / 2;
  if (vcenter) startY += (s64(position.getHeight()) - getSize()) / 2;
  const s32 y = clampTrueTypeValue(startY);
  // front() needs a filled table. Callers return early when mGlyphs is empty, and attach() gives
  // both tables the same length. The strength is set alike for all glyphs, so the first one speaks
  // for the rest.
  if (mOutlineGlyphs.front().outlineStrength != 0) {
    s64 x = startX;
    // This pass walks a copy, because next() uses the cursor up and the second pass needs the text
    // from its start.
    Cursor outlineText = text;
    for (u32 c = 0; outlineText.next(c);) {
      if (const u32 index = getGlyph(c)) {
        const SGUITrueTypeGlyph& outline = mOutlineGlyphs[index - 1];
        const SGUITrueTypeGlyph& glyph = mGlyphs[index - 1];
        // The emboldened glyph is the larger: half the growth either side.
        const u32 dx = static_cast<u32>(outline.width - glyph.width) >> 1;
        const u32 dy = static_cast<u32>(outline.rows - glyph.rows) >> 1;
        drawGlyph(outline, clampTrueTypeValue(x - dx), clampTrueTypeValue(s64(y) - dy), clip, outline.outlineColor);
      }
      // Both passes advance by the plain glyph's width, so each letter stays centred on its
      // outline.
      x += getGlyphAdvance(c);
    }
  }
  // The letters are drawn after the complete outline pass, so that no outline covers part of a
  // neighbouring letter.
  s64 x = startX;
  for (u32 c = 0; text.next(c);) {
    if (const u32 index = getGlyph(c)) drawGlyph(mGlyphs[index - 1], clampTrueTypeValue(x), y, clip, color);
    x += getGlyphAdvance(c);
  }
}

void CGUITrueTypeFont::draw(const wchar_t* text, const core::rect<s32>& position, video::SColor color, bool hcenter,
                            bool vcenter, const core::rect<s32>* clip) {
  // These checks also protect drawText, which uses the driver and the first outline glyph without
  // testing them.
  if (!mDriver || mGlyphs.empty() || isEmptyText(text)) return;
  drawText(SWideCursor(text), position, color, hcenter, vcenter, clip);
}

void CGUITrueTypeFont::draw(const char* text, const core::rect<s32>& position, video::SColor color, bool hcenter,
                            bool vcenter, const core::rect<s32>* clip) {
  if (!mDriver || mGlyphs.empty() || isEmptyText(text)) return;
  drawText(SUTF8Cursor(text), position, color, hcenter, vcenter, clip);
}

template <class Cursor>
void CGUITrueTypeFont::drawTextToTexture(Cursor text, const video::ITexturePtr& target,
                                         const core::rect<s32>& position, video::SColor color, bool hcenter,
                                         bool vcenter) {
  video::IRenderTargetPtr renderTarget;
  // Tried before any driver state changes, so a failure needs nothing undone.
  if (!mDriver->createRenderTargetFromTexture(renderTarget, target) || !renderTarget) return;
  // Targets change outside 2D mode only.
  const bool in2D = mDriver->getMode2D() == 1;
  if (in2D) mDriver->end2D();
  mDriver->pushRenderTarget(renderTarget);
  mDriver->begin2D();
  // Without frame-buffer objects the target is drawn in the window and
  // copied into the texture afterwards: the texture's own picture is put
  // under the text first, so that drawing adds to it.
  if (!mDriver->queryFeature(video::EVDF_FRAMEBUFFER_OBJECT)) {
    mDriver->clearBuffers(video::ECB_COLOR | video::ECB_DEPTH);
    mDriver->draw2DTexture(target.get(), core::position2d<s32>(0, 0),
                           core::rect<s32>(0, 0, target->getWidth(), target->getHeight()), nullptr,
                           video::SColor(255, 255, 255, 255), true);
  }
  // No clip rectangle is passed; the position is in the target's own coordinates, not the
  // window's.
  drawText(text, position, color, hcenter, vcenter, nullptr);
  // The order mirrors the setup: 2D mode ends before the target is popped, and is begun again only
  // if the caller was in it.
  mDriver->end2D();
  mDriver->popRenderTarget();
  if (in2D) mDriver->begin2D();
}

void CGUITrueTypeFont::drawToTexture(const char* text, const video::ITexturePtr& target,
                                     const core::rect<s32>& position, video::SColor color, bool hcenter,
                                     bool vcenter) {
  // The target is dereferenced further down without a check, so null has to be turned away here.
  if (!mDriver || !target || mGlyphs.empty() || isEmptyText(text)) return;
  drawTextToTexture(SUTF8Cursor(text), target, position, color, hcenter, vcenter);
}

void CGUITrueTypeFont::drawToTexture(const wchar_t* text, const video::ITexturePtr& target,
                                     const core::rect<s32>& position, video::SColor color, bool hcenter,
                                     bool vcenter) {
  if (!mDriver || !target || mGlyphs.empty() || isEmptyText(text)) return;
  drawTextToTexture(SWideCursor(text), target, position, color, hcenter, vcenter);
}

}  // namespace orvane::gui
