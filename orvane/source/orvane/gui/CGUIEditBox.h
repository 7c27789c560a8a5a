// The GUI's edit box: a text edited by keys and the mouse, with a cursor, a
// selection, copy, cut and paste through the platform clipboard, a character
// limit, a password mask, lines broken by line feeds or wrapped at the frame
// width, and scrolling that keeps the cursor in view.
#pragma once

#include <vector>

#include "orvane/CPlatformServices.h"
#include "orvane/gui/IGUIEditBox.h"

namespace orvane::gui {

class CGUIEditBox : public IGUIEditBox {
 public:
  // The cursor shows for this long, then hides for as long (milliseconds).
  static constexpr u32 BLINK_HALF_PERIOD_MS = 350;

  CGUIEditBox(const wchar_t* text, bool border, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
              const core::rect<s32>& rectangle);
  ~CGUIEditBox() override;

  void setOverrideFont(const IGUIFontPtr& font) override;
  void setOverrideColor(video::SColor color) override;
  void enableOverrideColor(bool enable) override { mOverrideColorEnabled = enable; }
  void setDrawBorder(bool border) override { mBorder = border; }
  void setTextAlignment(EGUIAlignment horizontal, EGUIAlignment vertical) override;
  void setWordWrap(bool enable) override;
  bool isWordWrapEnabled() const override { return mWordWrap; }
  void setMultiLine(bool enable) override;
  bool isMultiLineEnabled() const override { return mMultiLine; }
  void setAutoScroll(bool enable) override { mAutoScroll = enable; }
  bool isAutoScrollEnabled() const override { return mAutoScroll; }
  void setPasswordBox(bool passwordBox, wchar_t passwordChar = L'*') override;
  bool isPasswordBox() const override { return mPasswordBox; }
  core::dimension2d<u32> getTextDimension() override;
  void setMaxChars(u32 max) override;
  u32 getMaxChars() const override { return mMaxChars; }

  bool OnEvent(const tbx::CoreEvent& event) override;
  void updateAbsoluteRect() override;
  void draw() override;
  void setText(const core::stringc& text) override;
  void setText(const wchar_t* text) override;
  void serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options = nullptr) override;

  // The editing state, for the spin box and for tests.
  s32 getCursorPos() const { return mCursorPos; }
  s32 getMarkStart() const { return mMarkStart; }
  s32 getMarkEnd() const { return mMarkEnd; }
  const std::vector<core::stringw>& getLines() const { return mLines; }
  const std::vector<s32>& getLineStarts() const { return mLineStarts; }
  const core::rect<s32>& getFrameRect() const { return mFrameRect; }
  s32 getScrollX() const { return mScrollX; }
  s32 getScrollY() const { return mScrollY; }
  video::SColor getOverrideColor() const { return mOverrideColor; }
  bool isOverrideColorEnabled() const { return mOverrideColorEnabled; }
  wchar_t getPasswordChar() const { return mPasswordChar; }
  EGUIAlignment getHorizontalAlignment() const { return mHAlign; }
  EGUIAlignment getVerticalAlignment() const { return mVAlign; }

 private:
  IGUIFontPtr activeFont() const;
  bool linesKept() const { return mWordWrap || mMultiLine; }
  s32 textLength() const { return static_cast<s32>(mText.size()); }
  // Keeps the cursor and both selection ends within the text.
  void clampPositions();
  void clearSelection() { mMarkStart = mMarkEnd = 0; }
  bool hasSelection() const { return mMarkStart != mMarkEnd; }
  void wrapText();
  void placeLine(s32 line);
  s32 lineOfPosition(s32 position) const;
  s32 lineStart(s32 line) const;
  // The line's text, or the whole text when no lines are kept.
  const core::stringw& lineText(s32 line) const;
  s32 positionAtPoint(s32 x, s32 y);
  void scrollToCursor();
  void insertChar(wchar_t c);
  bool handleKey(const tbx::KeyboardEvent& event);
  bool handleMouse(const tbx::MouseEvent& event);
  void copySelection();
  void paste();
  // The width in pixels of the text's first count characters.
  static s32 widthOf(const IGUIFontPtr& font, const core::stringw& text, s32 count);

  bool mMouseMarking = false;
  bool mBorder;
  bool mOverrideColorEnabled = false;
  s32 mMarkStart = 0;
  s32 mMarkEnd = 0;
  video::SColor mOverrideColor{101, 255, 255, 255};
  IGUIFontPtr mOverrideFont;
  IGUIFontPtr mWrapFont;
  CPlatformServicesPtr mOSServices;
  u32 mBlinkStart = 0;
  s32 mCursorPos = 0;
  s32 mScrollX = 0;
  s32 mScrollY = 0;
  u32 mMaxChars = 0;
  bool mWordWrap = false;
  bool mMultiLine = false;
  bool mAutoScroll = true;
  bool mPasswordBox = false;
  wchar_t mPasswordChar = L'*';
  EGUIAlignment mHAlign = EGUIA_UPPERLEFT;
  EGUIAlignment mVAlign = EGUIA_CENTER;
  std::vector<core::stringw> mLines;
  std::vector<s32> mLineStarts;
  core::rect<s32> mLineRect{0, 0, 1, 1};
  core::rect<s32> mFrameRect;
};

}  // namespace orvane::gui
