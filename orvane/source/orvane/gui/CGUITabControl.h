// The GUI's tab pages and tab control: a row of page buttons at the top or
// the bottom, scroll buttons when the row overflows, one page shown at a
// time, and pages that register with their control when read back.
#pragma once

#include <vector>

#include "orvane/gui/IGUIButton.h"
#include "orvane/gui/IGUITabControl.h"

namespace orvane::gui {

class CGUITab : public IGUITab {
 public:
  CGUITab(s32 number, IGUIEnvironment* environment, IGUIElement* parent, const core::rect<s32>& rectangle, s32 id);

  s32 getNumber() const override { return mNumber; }
  void setDrawBackground(bool draw) override { mDrawBackground = draw; }
  void setBackgroundColor(video::SColor color) override { mBackColor = color; }
  bool isDrawingBackground() const override { return mDrawBackground; }
  video::SColor getBackgroundColor() const override { return mBackColor; }
  void setTextColor(video::SColor color) override { mTextColor = color; }
  video::SColor getTextColor() const override { return mTextColor; }
  void setNumber(s32 number) { mNumber = number; }

  void draw() override;
  void serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options = nullptr) override;

 private:
  s32 mNumber;
  bool mDrawBackground = false;
  video::SColor mBackColor{0};
  video::SColor mTextColor;
};

using CGUITabPtr = boost::intrusive_ptr<CGUITab>;

class CGUITabControl : public IGUITabControl {
 public:
  // A page read back with a number this far past the last entry is appended
  // instead: the empty entries before it would be sized by the file.
  static constexpr s32 MAX_EMPTY_ENTRIES = 1024;

  CGUITabControl(IGUIEnvironment* environment, IGUIElement* parent, const core::rect<s32>& rectangle,
                 bool fillBackground, bool border, s32 id);
  ~CGUITabControl() override;

  IGUITabPtr addTab(const wchar_t* caption, s32 id = -1) override;
  s32 getTabCount() const override { return static_cast<s32>(mTabs.size()); }
  IGUITabPtr getTab(s32 index) const override;
  bool setActiveTab(const IGUITabPtr& tab) override;
  bool setActiveTab(s32 index) override;
  s32 getActiveTab() const override { return mActiveTab; }
  void setTabHeight(s32 height) override;
  s32 getTabHeight() const override { return mTabHeight; }
  void setTabVerticalAlignment(EGUIAlignment alignment) override;
  EGUIAlignment getTabVerticalAlignment() const override { return mTabVerticalAlignment; }
  void setTabWidthPadding(s32 padding) override;
  s32 getTabWidthPadding() const override { return mTabWidthPadding; }
  // Places a page by its number: a page without one (or with a negative one)
  // goes at the end, empty entries fill the gap before a later number, and
  // a page already there moves to the end.
  void insertTab(const CGUITabPtr& tab);

  bool OnEvent(const tbx::CoreEvent& event) override;
  void updateAbsoluteRect() override;
  void removeChild(const IGUIElementPtr& child) override;
  void draw() override;
  void serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options = nullptr) override;

  // Whether the buttons from entry start pass the row's right end (less the
  // scroll buttons' area when reserved).
  bool tabsOverflow(s32 start, bool reserveScrollArea) const;
  void updateScrollButtons();
  void scrollTabsRight();
  bool selectTabAt(const core::position2d<s32>& point);

  const IGUIButtonPtr& getScrollLeftButton() const { return mScrollLeftButton; }
  const IGUIButtonPtr& getScrollRightButton() const { return mScrollRightButton; }
  bool areScrollButtonsVisible() const { return mScrollButtonsVisible; }
  s32 getScrollAreaWidth() const { return mScrollAreaWidth; }
  s32 getFirstVisibleTab() const { return mFirstVisibleTab; }

 private:
  // The button width of an entry: its caption's width and the padding.
  s32 buttonWidth(const IGUIFontPtr& font, const CGUITabPtr& tab) const;

  std::vector<CGUITabPtr> mTabs;
  s32 mActiveTab = -1;
  bool mBorder;
  bool mFillBackground;
  bool mScrollButtonsVisible = false;
  s32 mTabHeight = 0;
  EGUIAlignment mTabVerticalAlignment = EGUIA_UPPERLEFT;
  IGUIButtonPtr mScrollLeftButton;
  IGUIButtonPtr mScrollRightButton;
  s32 mScrollAreaWidth = 0;
  s32 mFirstVisibleTab = 0;
  s32 mTabWidthPadding = 20;
};

}  // namespace orvane::gui
