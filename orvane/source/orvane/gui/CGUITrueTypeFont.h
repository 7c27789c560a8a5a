// TrueType fonts over FreeType: a face per font file, shared by the fonts of
// every size made from it, and a font that rasterises each glyph into a
// texture of its own on first use, lays text out on one line and can draw an
// emboldened outline pass under it or draw into a texture.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "orvane/gui/IGUIFont.h"
#include "orvane/video/ITexture.h"

// FreeType's handles, kept out of this header so that its users need no
// FreeType include paths.
struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace orvane::video {
class IVideoDriver;
}

namespace orvane::gui {

// The process-wide FreeType library: one instance, alive while a face holds it.
class CGUITrueTypeLibrary : public IReferenceCounted {
 public:
  CGUITrueTypeLibrary();
  ~CGUITrueTypeLibrary() override;
  CGUITrueTypeLibrary(const CGUITrueTypeLibrary&) = delete;
  CGUITrueTypeLibrary& operator=(const CGUITrueTypeLibrary&) = delete;

  FT_LibraryRec_* getLibrary() const { return mLibrary; }
  bool isInitialised() const { return mInitialised; }

  // The instance the faces share now; null while no face exists or when
  // FreeType failed to start.
  static CGUITrueTypeLibrary* getShared();
  // Tests: makes FreeType's start fail for the libraries made from now on.
  static void failInitialisationForTesting(bool fail);

 private:
  FT_LibraryRec_* mLibrary = nullptr;
  bool mInitialised = false;
};

using CGUITrueTypeLibraryPtr = boost::intrusive_ptr<CGUITrueTypeLibrary>;

// One font file opened by FreeType.
class CGUITrueTypeFace : public IReferenceCounted {
 public:
  CGUITrueTypeFace();
  ~CGUITrueTypeFace() override;
  CGUITrueTypeFace(const CGUITrueTypeFace&) = delete;
  CGUITrueTypeFace& operator=(const CGUITrueTypeFace&) = delete;

  // Opens face 0 of the file at the path; false when FreeType cannot (or did
  // not start), or the face is already loaded.
  bool load(const char* fileName);
  // The same from the file's bytes, which the face copies and keeps for as
  // long as FreeType reads them.
  bool load(io::IReadFile* file);

  FT_FaceRec_* getFace() const { return mFace; }
  // Glyphs of the loaded face; 0 without one.
  s32 getGlyphCount() const;
  const CGUITrueTypeLibraryPtr& getLibrary() const { return mLibrary; }

 private:
  CGUITrueTypeLibraryPtr mLibrary;
  FT_FaceRec_* mFace = nullptr;
  std::vector<u8> mBytes;
};

using CGUITrueTypeFacePtr = boost::intrusive_ptr<CGUITrueTypeFace>;

// One rasterised glyph of a font (record i holds FreeType glyph index i + 1).
struct SGUITrueTypeGlyph {
  bool cached = false;
  // Pixel height asked of FreeType.
  s32 size = 0;
  // Rows above the baseline and left bearing of the coverage bitmap.
  s32 top = 0;
  s32 left = 0;
  s32 width = 0;
  s32 rows = 0;
  // Sides of the square power-of-two texture.
  s32 textureWidth = 0;
  s32 textureHeight = 0;
  video::ITexturePtr texture;
  // The coverage bitmap, width x rows bytes, top row first.
  std::vector<u8> coverage;
  // Emboldening in 1/64 pixel; 0 is no outline.
  s32 outlineStrength = 0;
  video::SColor outlineColor{0};
};

class CGUITrueTypeFont : public IGUIFont {
 public:
  // Glyph textures of more pixels a side are not made.
  static constexpr s32 MAX_TEXTURE_SIDE = 4096;
  // Fonts of larger pixel sizes are refused by attach.
  static constexpr u32 MAX_PIXEL_SIZE = 2048;

  explicit CGUITrueTypeFont(video::IVideoDriver* driver);
  ~CGUITrueTypeFont() override;

  // Prepares one glyph record per glyph of the face at the pixel size; false
  // without a driver, a face or a usable size.
  bool attach(const CGUITrueTypeFacePtr& face, u32 size, s32 outlineStrength = 0,
              video::SColor outlineColor = video::SColor(0));
  // Drops every glyph record and its textures.
  void clearGlyphs();

  void draw(const wchar_t* text, const core::rect<s32>& position, video::SColor color, bool hcenter = false,
            bool vcenter = false, const core::rect<s32>* clip = nullptr) override;
  void draw(const char* text, const core::rect<s32>& position, video::SColor color, bool hcenter = false,
            bool vcenter = false, const core::rect<s32>* clip = nullptr) override;
  void drawToTexture(const char* text, const video::ITexturePtr& target, const core::rect<s32>& position,
                     video::SColor color, bool hcenter = false, bool vcenter = false) override;
  void drawToTexture(const wchar_t* text, const video::ITexturePtr& target, const core::rect<s32>& position,
                     video::SColor color, bool hcenter = false, bool vcenter = false) override;
  // Sum of the glyph advances by the font size.
  core::dimension2d<u32> getDimension(const wchar_t* text) const override;
  core::dimension2d<u32> getDimension(const char* text) const override;
  s32 getCharacterIndexAt(const wchar_t* text, s32 pixelX) const override;
  // The UTF-8 form counts code points.
  s32 getCharacterIndexAt(const char* text, s32 pixelX) const;
  s32 getFontKind() const override { return EGFT_TRUETYPE; }
  // Every outline glyph emboldens by factor x the font size (1/64 pixel) in
  // the colour; glyphs rasterised already keep their textures.
  void setOutline(f32 factor, video::SColor color) override;
  void setLineSpacing(s32 spacing) override { mLineSpacing = spacing < 0 ? 0 : spacing; }
  s32 getLineSpacing() const override { return mLineSpacing; }

  s32 getMaxGlyphHeight(const wchar_t* text) const;
  s32 getMaxGlyphHeight(const char* text) const;
  // Glyphs keep the colour's alpha only with transparency on.
  void setTransparency(bool on) { mTransparency = on; }
  bool getTransparency() const { return mTransparency; }
  // Kept and reported; nothing reads it.
  void setRenderFlag(bool on) { mRenderFlag = on; }
  bool getRenderFlag() const { return mRenderFlag; }
  void setSpaceWidth(s32 width) { mSpaceWidth = width; }
  s32 getSpaceWidth() const { return mSpaceWidth; }

  // The FreeType glyph index of the character (0: none), its glyphs
  // rasterised on the way.
  u32 getGlyph(u32 character) const;
  s32 getGlyphAdvance(u32 character) const;
  s32 getGlyphHeight(u32 character) const;

  const CGUITrueTypeFacePtr& getFace() const { return mFace; }
  const std::vector<SGUITrueTypeGlyph>& getGlyphs() const { return mGlyphs; }
  const std::vector<SGUITrueTypeGlyph>& getOutlineGlyphs() const { return mOutlineGlyphs; }
  // The font size: the first glyph record's; 0 for a font without glyphs.
  s32 getSize() const { return mGlyphs.empty() ? 0 : mGlyphs.front().size; }

  // Texture sides of a coverage bitmap: the smallest power of two above
  // each side (1 for 0), the larger of the two for both.
  static s32 coverageTextureSide(s32 width, s32 rows);
  // The monochrome rule: the smallest power of two not below each side.
  static s32 monochromeTextureSide(s32 width, s32 rows);

 private:
  // Rasterises one record's glyph; bold draws it emboldened by its outline
  // strength.
  void cache(SGUITrueTypeGlyph& glyph, u32 index, bool bold) const;
  void drawGlyph(const SGUITrueTypeGlyph& glyph, s32 x, s32 y, const core::rect<s32>* clip,
                 video::SColor color) const;
  // Over the code points a cursor (UTF-8 or wide) gives: both passes from
  // the rectangle's corner, centred as asked, with the clip rectangle.
  template <class Cursor>
  void drawText(Cursor text, const core::rect<s32>& position, video::SColor color, bool hcenter, bool vcenter,
                const core::rect<s32>* clip);
  template <class Cursor>
  void drawTextToTexture(Cursor text, const video::ITexturePtr& target, const core::rect<s32>& position,
                         video::SColor color, bool hcenter, bool vcenter);
  template <class Cursor>
  s64 measure(Cursor text) const;
  template <class Cursor>
  s32 indexAt(Cursor text, s32 pixelX) const;
  template <class Cursor>
  s32 maxGlyphHeight(Cursor text) const;

  boost::intrusive_ptr<video::IVideoDriver> mDriver;
  // Measuring rasterises too, also from const operations.
  mutable std::vector<SGUITrueTypeGlyph> mGlyphs;
  mutable std::vector<SGUITrueTypeGlyph> mOutlineGlyphs;
  CGUITrueTypeFacePtr mFace;
  bool mRenderFlag = false;
  bool mTransparency = false;
  s32 mLineSpacing = 0;
  s32 mSpaceWidth = 0;
};

using CGUITrueTypeFontPtr = boost::intrusive_ptr<CGUITrueTypeFont>;

// Code points of a UTF-8 text: 1 to 4 bytes by the lead byte, combined
// without validation; any other lead byte gives 0 and moves one byte on. A
// sequence cut off by the terminating zero ends the text there.
std::vector<u32> decodeUTF8(const char* text);

}  // namespace orvane::gui
