// The look of the GUI: colours, sizes, default texts, fonts and icons by
// index, and the standard panes every element draws through it.
#pragma once

#include <string>

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/SColor.h"
#include "orvane/core/orvaneString.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/position2d.h"
#include "orvane/core/rect.h"
#include "orvane/gui/GUIVocabulary.h"
#include "orvane/gui/IGUIElement.h"
#include "orvane/gui/IGUIFont.h"
#include "orvane/gui/IGUISpriteBank.h"
#include "orvane/io/IAttributeExchangingObject.h"

namespace orvane::video {
// Declared only by name: this header handles the driver through a pointer and calls nothing on it,
// so code that includes the skin need not pull in the driver's header.
class IVideoDriver;
}

namespace orvane::gui {

// Elements draw through this interface, so a different skin changes their look without changes to
// them. An element passes itself, the rectangle to cover and an optional clip rectangle with each
// draw call.
class IGUISkin : public virtual io::IAttributeExchangingObject {
 public:
  // Each kind of entry has its own index range, but all indices are plain s32. A size's index
  // passed here still compiles and names an unrelated colour.
  virtual video::SColor getColor(s32 index) const = 0;
  virtual void setColor(s32 index, video::SColor color) = 0;
  virtual s32 getSize(s32 index) const = 0;
  // The pointer gives the caller no share in the text's lifetime; copy the text if it must outlast
  // a later setDefaultText or the skin.
  virtual const wchar_t* getDefaultText(s32 index) const = 0;
  virtual void setDefaultText(s32 index, const wchar_t* text) = 0;
  virtual void setSize(s32 index, s32 size) = 0;
  // The font of the kind (EGUI_DEFAULT_FONT), else the default font.
  virtual IGUIFontPtr getFont(s32 kind = EGDF_DEFAULT) const = 0;
  // Replacing the EGDF_DEFAULT font also changes what getFont answers for the kinds that have no
  // font of their own.
  virtual void setFont(const IGUIFontPtr& font, s32 kind = EGDF_DEFAULT) = 0;
  virtual IGUISpriteBankPtr getSpriteBank() const = 0;
  virtual void setSpriteBank(const IGUISpriteBankPtr& bank) = 0;
  // An icon is found in two steps: the icon index gives a sprite number here, and that number
  // names a sprite in the skin's bank. After setIcon(3, 40), icon 3 stands for sprite 40.
  virtual u32 getIcon(s32 index) const = 0;
  virtual void setIcon(s32 index, u32 sprite) = 0;
  virtual void drawButtonPane(IGUIElement* element, const core::rect<s32>& rectangle,
                              const core::rect<s32>* clip = nullptr) = 0;
  virtual void drawPressedButtonPane(IGUIElement* element, const core::rect<s32>& rectangle,
                                     const core::rect<s32>* clip = nullptr) = 0;
  virtual void drawSunkenPane(IGUIElement* element, video::SColor background, bool flat, bool fillBackground,
                              const core::rect<s32>& rectangle, const core::rect<s32>* clip = nullptr) = 0;
  // Returns the title bar's rectangle.
  virtual core::rect<s32> drawWindowBackground(IGUIElement* element, bool drawTitleBar,
                                               video::SColor titleBarColor, const core::rect<s32>& rectangle,
                                               const core::rect<s32>* clip = nullptr) = 0;
  virtual void drawMenuPane(IGUIElement* element, const core::rect<s32>& rectangle,
                            const core::rect<s32>* clip = nullptr) = 0;
  virtual void drawToolBar(IGUIElement* element, const core::rect<s32>& rectangle,
                           const core::rect<s32>* clip = nullptr) = 0;
  virtual void drawTabButton(IGUIElement* element, bool active, const core::rect<s32>& rectangle,
                             const core::rect<s32>* clip = nullptr,
                             EGUIAlignment alignment = EGUIA_UPPERLEFT) = 0;
  // A tab height of -1 is the size "ButtonHeight".
  virtual void drawTabBody(IGUIElement* element, bool border, bool background,
                           const core::rect<s32>& rectangle, const core::rect<s32>* clip = nullptr,
                           s32 tabHeight = -1, EGUIAlignment alignment = EGUIA_UPPERLEFT) = 0;
  // With both times left at 0 no time has elapsed, so an animated icon stays at its start. Started
  // at 1000 and drawn at 1250, it is 250 ms along, the third frame at 100 ms each. Looping is off
  // by default here, while the bank's own drawSprite loops by default.
  virtual void drawIcon(IGUIElement* element, s32 icon, const core::position2d<s32>& position,
                        u32 startTime = 0, u32 currentTime = 0, bool loop = false,
                        const core::rect<s32>* clip = nullptr) = 0;
  virtual void drawRectangle(IGUIElement* element, video::SColor color, const core::rect<s32>& rectangle,
                             const core::rect<s32>* clip = nullptr) = 0;
  // Not pure, so a skin without a type of its own may leave it out.
  virtual s32 getType() const { return EGST_UNKNOWN; }
};

using IGUISkinPtr = boost::intrusive_ptr<IGUISkin>;

// Keeps its entries in one fixed array per kind, indexed by the enumerators the interface's calls
// take. The private helpers hold the drawing steps that several panes share.
class CGUISkin : public IGUISkin {
 public:
  CGUISkin(s32 type, video::IVideoDriver* driver);
  ~CGUISkin() override;

  video::SColor getColor(s32 index) const override;
  void setColor(s32 index, video::SColor color) override;
  s32 getSize(s32 index) const override;
  const wchar_t* getDefaultText(s32 index) const override;
  void setDefaultText(s32 index, const wchar_t* text) override;
  void setSize(s32 index, s32 size) override;
  // Default arguments come from the static type of the call, not from the object. The overrides
  // here repeat the interface's values so that a call through either class means the same.
  IGUIFontPtr getFont(s32 kind = EGDF_DEFAULT) const override;
  void setFont(const IGUIFontPtr& font, s32 kind = EGDF_DEFAULT) override;
  IGUISpriteBankPtr getSpriteBank() const override { return mSpriteBank; }
  // Drops the skin's reference to the previous bank and leaves the icon numbers alone, so they
  // must also fit the sprites of the new bank.
  void setSpriteBank(const IGUISpriteBankPtr& bank) override { mSpriteBank = bank; }
  u32 getIcon(s32 index) const override;
  void setIcon(s32 index, u32 sprite) override;
  void drawButtonPane(IGUIElement* element, const core::rect<s32>& rectangle,
                      const core::rect<s32>* clip = nullptr) override;
  void drawPressedButtonPane(IGUIElement* element, const core::rect<s32>& rectangle,
                             const core::rect<s32>* clip = nullptr) override;
  void drawSunkenPane(IGUIElement* element, video::SColor background, bool flat, bool fillBackground,
                      const core::rect<s32>& rectangle, const core::rect<s32>* clip = nullptr) override;
  core::rect<s32> drawWindowBackground(IGUIElement* element, bool drawTitleBar, video::SColor titleBarColor,
                                       const core::rect<s32>& rectangle,
                                       const core::rect<s32>* clip = nullptr) override;
  void drawMenuPane(IGUIElement* element, const core::rect<s32>& rectangle,
                    const core::rect<s32>* clip = nullptr) override;
  void drawToolBar(IGUIElement* element, const core::rect<s32>& rectangle,
                   const core::rect<s32>* clip = nullptr) override;
  void drawTabButton(IGUIElement* element, bool active, const core::rect<s32>& rectangle,
                     const core::rect<s32>* clip = nullptr,
                     EGUIAlignment alignment = EGUIA_UPPERLEFT) override;
  void drawTabBody(IGUIElement* element, bool border, bool background, const core::rect<s32>& rectangle,
                   const core::rect<s32>* clip = nullptr, s32 tabHeight = -1,
                   EGUIAlignment alignment = EGUIA_UPPERLEFT) override;
  void drawIcon(IGUIElement* element, s32 icon, const core::position2d<s32>& position, u32 startTime = 0,
                u32 currentTime = 0, bool loop = false, const core::rect<s32>* clip = nullptr) override;
  void drawRectangle(IGUIElement* element, video::SColor color, const core::rect<s32>& rectangle,
                     const core::rect<s32>* clip = nullptr) override;
  s32 getType() const override { return mSkinType; }

  void serializeAttributes(io::CAttributes* out,
                           const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in,
                             const io::SAttributeExchangeOptions* options = nullptr) override;

 private:
  // The helpers give clip no default, so a caller that forgets to pass its own clip on fails to
  // compile instead of drawing outside it.
  void fill(const core::rect<s32>& rectangle, video::SColor color, const core::rect<s32>* clip) const;
  // The four corners share one type, so a swapped pair goes unnoticed by the compiler. Equal
  // colours within the upper pair and within the lower pair give a purely vertical run.
  void gradient(const core::rect<s32>& rectangle, video::SColor leftUp, video::SColor rightUp,
                video::SColor leftDown, video::SColor rightDown, const core::rect<s32>* clip) const;
  // The frame of windows and menu panes.
  void drawFrame(const core::rect<s32>& r, const core::rect<s32>* clip) const;
  // The face of raised and pressed panes.
  void drawFace(const core::rect<s32>& r, const core::rect<s32>* clip) const;

  // Valid indices run from 0 to EGDC_COUNT - 1, and the array itself checks none. An enumerator
  // added before the count enlarges it.
  video::SColor mColors[EGDC_COUNT];
  // Sizes and icon numbers have no initialiser and hold no defined value until written, so a new
  // enumerator needs a starting value too.
  s32 mSizes[EGDS_COUNT];
  u32 mIcons[EGDI_COUNT];
  // Slots start out null, which marks a kind without its own font.
  IGUIFontPtr mFonts[EGDF_COUNT];
  IGUISpriteBankPtr mSpriteBank;
  core::stringw mTexts[EGDT_COUNT];
  // A plain pointer, unlike the intrusive_ptr in CGUISpriteBank: assigning it neither takes nor
  // drops a reference.
  video::IVideoDriver* mDriver;
  bool mUseGradient;
  // Members are initialised in the order declared, so this one comes after mUseGradient. An
  // initialiser for mUseGradient must read the constructor's type parameter, not this member.
  s32 mSkinType;
};

}  // namespace orvane::gui
