// The TrueType font tests' fixture font (DejaVu Sans from Debian's
// fonts-dejavu-core) and FreeType's own bitmaps of its glyphs, rasterised
// here apart from the font under test, to compare against.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_SYNTHESIS_H

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/core/orvaneTypes.h"

namespace orvane::gui::ttf_test {

inline const char* const DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
inline std::string readFontBytes(const char* path = DEJAVU_SANS) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A glyph as FreeType renders it without hinting, top row first.
struct SReferenceGlyph {
  u32 Index = 0;
  s32 Left = 0, Top = 0, Width = 0, Rows = 0;
  std::vector<u8> Coverage;
  // Outside the bitmap the coverage is 0, so glyphs with boxes of different sizes can be compared
  // over a common area.
  u8 at(s32 column, s32 row) const {
    if (column < 0 || row < 0 || column >= Width || row >= Rows) return 0;
    return Coverage[static_cast<size_t>(row) * Width + column];
  }
};

class CReferenceFace {
 public:
  // If either step fails the face stays null, and ok() reports it. index() and glyph() use the
  // face unchecked, so ask ok() first.
  explicit CReferenceFace(const char* path = DEJAVU_SANS) {
    if (FT_Init_FreeType(&mLibrary) != 0) mLibrary = nullptr;
    if (mLibrary && FT_New_Face(mLibrary, path, 0, &mFace) != 0) mFace = nullptr;
  }
  ~CReferenceFace() {
    // The face goes before the library, because closing the library also frees the faces that
    // belong to it.
    if (mFace) FT_Done_Face(mFace);
    if (mLibrary) FT_Done_FreeType(mLibrary);
  }
  // A copy would release the same FreeType handles a second time.
  CReferenceFace(const CReferenceFace&) = delete;
  CReferenceFace& operator=(const CReferenceFace&) = delete;

  bool ok() const { return mFace != nullptr; }
  FT_Face face() const { return mFace; }
  u32 index(u32 character) const { return FT_Get_Char_Index(mFace, character); }

  // Emboldened by `strength` 1/64 pixels when it is not 0.
  SReferenceGlyph glyph(u32 character, u32 size, s32 strength = 0) const {
    SReferenceGlyph out;
    // Set before the calls that can fail, so an early return still carries the index, with an
    // empty bitmap.
    out.Index = index(character);
    FT_Set_Pixel_Sizes(mFace, 0, size);
    if (FT_Load_Glyph(mFace, out.Index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return out;
    FT_GlyphSlot slot = mFace->glyph;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return out;
    if (strength != 0 && slot->bitmap.buffer) {
      // The slot must own its bitmap before it is changed in place. Left and Top keep the values
      // from before emboldening, while Width and Rows include the growth.
      FT_GlyphSlot_Own_Bitmap(slot);
      FT_Bitmap_Embolden(mLibrary, &slot->bitmap, strength, strength);
    }
    out.Left = slot->bitmap_left;
    out.Top = slot->bitmap_top;
    out.Width = static_cast<s32>(slot->bitmap.width);
    out.Rows = static_cast<s32>(slot->bitmap.rows);
    const s32 pitch = std::abs(slot->bitmap.pitch);
    for (s32 r = 0; r < out.Rows; ++r) {
      // A negative pitch means the bottom row comes first in memory: with 4 rows, row 0 is read
      // from row 3. Copying row by row also drops the padding when the pitch exceeds the width.
      const s32 source = slot->bitmap.pitch < 0 ? out.Rows - 1 - r : r;
      out.Coverage.insert(out.Coverage.end(), slot->bitmap.buffer + source * pitch,
                          slot->bitmap.buffer + source * pitch + out.Width);
    }
    return out;
  }

 private:
  FT_Library mLibrary = nullptr;
  FT_Face mFace = nullptr;
};

}  // namespace orvane::gui::ttf_test
