// The font every GUI text is measured and drawn through, and the bitmap font
// whose glyphs are rectangles of textures kept in a sprite bank, read from an
// XML description or from an image whose corner pixels mark the glyphs.
#pragma once

#include <map>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/SColor.h"
#include "orvane/core/dimension2d.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/rect.h"
#include "orvane/gui/IGUISpriteBank.h"
#include "orvane/io/IReadFile.h"
#include "orvane/io/IXMLReader.h"
#include "orvane/video/CImage.h"

namespace orvane::video {
class IVideoDriver;
}

namespace orvane::gui {

class IGUIEnvironment;

enum EGUI_FONT_KIND { EGFT_BITMAP = 0, EGFT_VECTOR = 1, EGFT_TRUETYPE = 2 };

class IGUIFont : public virtual IReferenceCounted {
 public:
  // The text from the rectangle's upper-left corner, or centred in it, cut by
  // the clip rectangle when one is given.
  virtual void draw(const char* text, const core::rect<s32>& position, video::SColor color,
                    bool hcenter = false, bool vcenter = false, const core::rect<s32>* clip = nullptr) {
    (void)text, (void)position, (void)color, (void)hcenter, (void)vcenter, (void)clip;
  }
  virtual void draw(const wchar_t* text, const core::rect<s32>& position, video::SColor color,
                    bool hcenter = false, bool vcenter = false, const core::rect<s32>* clip = nullptr) = 0;
  // One text of drawTexts: it starts at its rectangle's upper-left corner.
  struct SDrawnText {
    const wchar_t* text = nullptr;
    core::rect<s32> position;
    video::SColor color;
  };
  // The texts in order, each as draw (neither centred nor clipped) writes
  // it; a font may write them in fewer driver calls, with the same pixels.
  virtual void drawTexts(const SDrawnText* texts, u32 count) {
    for (u32 i = 0; i < count; ++i) draw(texts[i].text, texts[i].position, texts[i].color);
  }
  virtual void drawToTexture(const char* text, const video::ITexturePtr& target,
                             const core::rect<s32>& position, video::SColor color, bool hcenter = false,
                             bool vcenter = false) {
    (void)text, (void)target, (void)position, (void)color, (void)hcenter, (void)vcenter;
  }
  virtual void drawToTexture(const wchar_t* text, const video::ITexturePtr& target,
                             const core::rect<s32>& position, video::SColor color, bool hcenter = false,
                             bool vcenter = false) {
    (void)text, (void)target, (void)position, (void)color, (void)hcenter, (void)vcenter;
  }
  virtual core::dimension2d<u32> getDimension(const char* text) const {
    (void)text;
    return {0, 0};
  }
  // Width of the widest line and height of all lines, in pixels.
  virtual core::dimension2d<u32> getDimension(const wchar_t* text) const = 0;
  // The character under pixel x of the text; -1 past its end.
  virtual s32 getCharacterIndexAt(const wchar_t* text, s32 pixelX) const = 0;
  virtual s32 getFontKind() const { return EGFT_BITMAP; }
  virtual void setKerningWidth(s32 kerning) { (void)kerning; }
  virtual void setKerningHeight(s32 kerning) { (void)kerning; }
  virtual void setOutline(f32 strength, video::SColor color) { (void)strength, (void)color; }
  virtual s32 getKerningWidth(const wchar_t* thisLetter = nullptr,
                              const wchar_t* previousLetter = nullptr) const {
    (void)thisLetter, (void)previousLetter;
    return 0;
  }
  virtual s32 getKerningHeight() const { return 0; }
  virtual void setLineSpacing(s32 spacing) { (void)spacing; }
  virtual s32 getLineSpacing() const { return 0; }
};

using IGUIFontPtr = boost::intrusive_ptr<IGUIFont>;

class CGUIFont : public IGUIFont {
 public:
  struct SFontArea {
    s32 underhang = 0;
    s32 overhang = 0;
    s32 width = 0;
    u32 spriteIndex = 0;
  };

  CGUIFont(IGUIEnvironment* environment, const char* fileName);
  ~CGUIFont() override;

  // From an XML description; false (with a log line) when a texture or a
  // value cannot be used. Relative texture names are looked up in the
  // texture folder when one is given.
  bool load(io::IXMLReader* reader, const char* textureFolder = nullptr);
  // From an image file whose corner pixels mark the glyphs.
  bool load(const char* fileName);
  // The same from an open file, read through the driver's image loaders.
  bool load(io::IReadFile* file);
  // Finds the glyphs in the image (which it changes) and makes its texture.
  bool loadTexture(const video::CImagePtr& image, const char* name);

  void draw(const wchar_t* text, const core::rect<s32>& position, video::SColor color, bool hcenter = false,
            bool vcenter = false, const core::rect<s32>* clip = nullptr) override;
  using IGUIFont::draw;
  // All the texts' glyphs of one texture in one driver call, each glyph in
  // its text's colour.
  void drawTexts(const SDrawnText* texts, u32 count) override;
  core::dimension2d<u32> getDimension(const wchar_t* text) const override;
  using IGUIFont::getDimension;
  s32 getCharacterIndexAt(const wchar_t* text, s32 pixelX) const override;
  void setKerningWidth(s32 kerning) override { mKerningWidth = kerning; }
  void setKerningHeight(s32 kerning) override { mKerningHeight = kerning; }
  s32 getKerningWidth(const wchar_t* thisLetter = nullptr,
                      const wchar_t* previousLetter = nullptr) const override;
  s32 getKerningHeight() const override { return mKerningHeight; }

  virtual IGUISpriteBankPtr getSpriteBank() const { return mSpriteBank; }
  virtual u32 getSpriteIndex(const wchar_t* character) const;

  // The area of the character's glyph, or the fallback area.
  s32 getAreaIndex(wchar_t character) const;
  const std::vector<SFontArea>& getAreas() const { return mAreas; }
  s32 getMaxHeight() const { return mMaxHeight; }

 private:
  // Marks glyph rectangles from the corner pixels of 32- or 16-bit pixels.
  template <class Pixel>
  void readPositions(const video::CImagePtr& image, s32& lowerRightPositions);
  void computeMaxHeight();
  void mapCharacter(wchar_t character, s32 area, bool replace);
  // The area for drawing and measuring; null when the font has no glyphs.
  const SFontArea* areaOf(wchar_t character) const;
  // Gathers the glyphs of the text from (x, y) in the colour, drawing the
  // run gathered so far whenever the glyphs' texture changes.
  void gatherGlyphs(const wchar_t* text, s64 x, s64 y, video::SColor color, const core::rect<s32>* clip);
  // Draws the glyphs gathered for one texture in one driver call.
  void drawRun(const core::rect<s32>* clip);

  std::vector<SFontArea> mAreas;
  std::map<wchar_t, s32> mCharacterMap;
  // The areas of characters 0 to 255 (-1: not mapped), kept with the map so
  // that common text does not search it.
  s32 mDirectAreas[256];
  boost::intrusive_ptr<video::IVideoDriver> mDriver;
  IGUISpriteBankPtr mSpriteBank;
  IGUIEnvironment* mEnvironment;
  s32 mFallbackArea = 0;
  s32 mMaxHeight = 0;
  s32 mKerningWidth = 0;
  s32 mKerningHeight = 0;
  // The glyphs of the run being drawn, kept between draws.
  std::vector<core::position2d<s32>> mRunPositions;
  std::vector<core::rect<s32>> mRunSources;
  std::vector<video::SColor> mRunColors;
  u32 mRunTexture = 0;
};

}  // namespace orvane::gui
