// The GUI's label: a text in a rectangle with an optional sunken border, a
// filled background, an override colour and font, alignment and word wrap.
#pragma once

#include <vector>

#include "orvane/core/SColor.h"
#include "orvane/gui/IGUIElement.h"
#include "orvane/gui/IGUIFont.h"

namespace orvane::gui {

class IGUIStaticText : public IGUIElement {
 public:
  IGUIStaticText(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
      : IGUIElement(EGUIET_STATIC_TEXT, environment, parent, id, rectangle) {}

  virtual void setOverrideFont(const IGUIFontPtr& font) = 0;
  virtual IGUIFontPtr getOverrideFont() const = 0;
  // Also switches the override colour on.
  virtual void setOverrideColor(video::SColor color) = 0;
  virtual video::SColor getOverrideColor() const = 0;
  virtual void enableOverrideColor(bool enable) = 0;
  virtual bool isOverrideColorEnabled() const = 0;
  // Also switches the background on.
  virtual void setBackgroundColor(video::SColor color) = 0;
  // Also switches the border on.
  virtual void setBorderColor(const video::SColor& color) = 0;
  virtual void setDrawBackground(bool draw) = 0;
  virtual void setDrawBorder(bool draw) = 0;
  virtual void setTextAlignment(EGUIAlignment horizontal, EGUIAlignment vertical) = 0;
  virtual void setWordWrap(bool enable) = 0;
  virtual bool isWordWrapEnabled() const = 0;
  // The height of one line times the wrapped lines, without the spacing
  // between them; 0 without a font.
  virtual s32 getTextHeight() const = 0;
  virtual s32 getTextWidth() const = 0;
};

using IGUIStaticTextPtr = boost::intrusive_ptr<IGUIStaticText>;

class CGUIStaticText : public IGUIStaticText {
 public:
  // A null text is an empty one.
  CGUIStaticText(const wchar_t* text, bool border, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                 const core::rect<s32>& rectangle, bool background = false);
  ~CGUIStaticText() override;

  void setOverrideFont(const IGUIFontPtr& font) override;
  IGUIFontPtr getOverrideFont() const override { return mOverrideFont; }
  void setOverrideColor(video::SColor color) override;
  video::SColor getOverrideColor() const override { return mOverrideColor; }
  void enableOverrideColor(bool enable) override { mOverrideColorEnabled = enable; }
  bool isOverrideColorEnabled() const override { return mOverrideColorEnabled; }
  void setBackgroundColor(video::SColor color) override;
  void setBorderColor(const video::SColor& color) override;
  void setDrawBackground(bool draw) override { mBackground = draw; }
  void setDrawBorder(bool draw) override { mBorder = draw; }
  void setTextAlignment(EGUIAlignment horizontal, EGUIAlignment vertical) override;
  void setWordWrap(bool enable) override;
  bool isWordWrapEnabled() const override { return mWordWrap; }
  s32 getTextHeight() const override;
  s32 getTextWidth() const override;

  void updateAbsoluteRect() override;
  void setText(const core::stringc& text) override;
  void setText(const wchar_t* text) override;
  void draw() override;
  void serializeAttributes(io::CAttributes* out,
                           const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in,
                             const io::SAttributeExchangeOptions* options = nullptr) override;

  bool isDrawBorderEnabled() const { return mBorder; }
  bool isDrawBackgroundEnabled() const { return mBackground; }
  video::SColor getBackgroundColor() const { return mBackgroundColor; }
  video::SColor getBorderColor() const { return mBorderColor; }
  EGUIAlignment getHorizontalAlignment() const { return mHAlign; }
  EGUIAlignment getVerticalAlignment() const { return mVAlign; }
  // The display lines of the last wrap.
  const std::vector<core::stringw>& getLines() const { return mLines; }

 private:
  // The override font, else the skin's default font; null without either.
  IGUIFontPtr activeFont() const;
  void wrapText();

  std::vector<core::stringw> mLines;
  bool mBorder;
  EGUIAlignment mHAlign = EGUIA_UPPERLEFT;
  EGUIAlignment mVAlign = EGUIA_UPPERLEFT;
  bool mOverrideColorEnabled = false;
  bool mWordWrap = false;
  bool mBackground;
  video::SColor mOverrideColor{101, 255, 255, 255};
  video::SColor mBackgroundColor{101, 210, 210, 210};
  video::SColor mBorderColor{0};
  IGUIFontPtr mOverrideFont;
  IGUIFontPtr mWrapFont;
};

}  // namespace orvane::gui
