// The tab control's interfaces: pages (tabs) that cover the control's body,
// and the control that shows a row of their buttons and one page at a time.
#pragma once

#include "orvane/core/SColor.h"
#include "orvane/gui/IGUIElement.h"

namespace orvane::gui {

class IGUITab : public IGUIElement {
 public:
  IGUITab(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
      : IGUIElement(EGUIET_TAB, environment, parent, id, rectangle) {}

  // The page's index in its control; -1 until it is placed.
  virtual s32 getNumber() const = 0;
  virtual void setDrawBackground(bool draw) = 0;
  virtual void setBackgroundColor(video::SColor color) = 0;
  virtual bool isDrawingBackground() const = 0;
  virtual video::SColor getBackgroundColor() const = 0;
  // The colour of the caption on the page's button.
  virtual void setTextColor(video::SColor color) = 0;
  virtual video::SColor getTextColor() const = 0;
};

using IGUITabPtr = boost::intrusive_ptr<IGUITab>;

class IGUITabControl : public IGUIElement {
 public:
  IGUITabControl(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
      : IGUIElement(EGUIET_TAB_CONTROL, environment, parent, id, rectangle) {}

  // A new hidden page (shown when it is the first); null without a skin.
  virtual IGUITabPtr addTab(const wchar_t* caption, s32 id = -1) = 0;
  virtual s32 getTabCount() const = 0;
  // Null for an index past the pages and for an empty entry.
  virtual IGUITabPtr getTab(s32 index) const = 0;
  // False for a page that is not one of the control's.
  virtual bool setActiveTab(const IGUITabPtr& tab) = 0;
  // False for an index past the pages; another page than the active one is
  // reported to the parent.
  virtual bool setActiveTab(s32 index) = 0;
  virtual s32 getActiveTab() const = 0;
  virtual void setTabHeight(s32 height) = 0;
  virtual s32 getTabHeight() const = 0;
  // Upper-left puts the row of buttons at the top, anything else at the bottom.
  virtual void setTabVerticalAlignment(EGUIAlignment alignment) = 0;
  virtual EGUIAlignment getTabVerticalAlignment() const = 0;
  virtual void setTabWidthPadding(s32 padding) = 0;
  virtual s32 getTabWidthPadding() const = 0;
};

using IGUITabControlPtr = boost::intrusive_ptr<IGUITabControl>;

}  // namespace orvane::gui
