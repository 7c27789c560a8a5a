// The tab pages and the tab control: placing and numbering pages, the
// active page, the row's layout, overflow and scrolling, clicks on the
// buttons, the skinned drawing and the attributes of both kinds.
#include "CGUITabControl.h"

#include <algorithm>

#include "GUIControlSupport.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/io/CAttributes.h"
#include "orvane/os.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::gui {

CGUITab::CGUITab(s32 number, IGUIEnvironment* environment, IGUIElement* parent, const core::rect<s32>& rectangle,
                 s32 id)
    : IGUITab(environment, parent, id, rectangle), mNumber(number), mTextColor(255, 0, 0, 0) {
  if (const IGUISkinPtr skin = environment ? environment->getSkin() : nullptr)
    mTextColor = skin->getColor(EGDC_BUTTON_TEXT);
}

void CGUITab::draw() {
  if (!isVisible()) return;
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  if (skin && mDrawBackground) skin->drawRectangle(this, mBackColor, mAbsoluteRect, &mAbsoluteClippingRect);
  IGUIElement::draw();
}

void CGUITab::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options) const {
  IGUIElement::serializeAttributes(out, options);
  out->addInt("TabNumber", mNumber);
  out->addBool("DrawBackground", mDrawBackground);
  out->addColor("BackColor", mBackColor);
  out->addColor("TextColor", mTextColor);
}

void CGUITab::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options) {
  IGUIElement::deserializeAttributes(in, options);
  setNumber(in->getAttributeAsInt("TabNumber"));
  setDrawBackground(in->getAttributeAsBool("DrawBackground"));
  setBackgroundColor(in->getAttributeAsColor("BackColor"));
  setTextColor(in->getAttributeAsColor("TextColor"));
  if (mParent && mParent->getType() == EGUIET_TAB_CONTROL) {
    if (auto* control = dynamic_cast<CGUITabControl*>(mParent)) {
      control->insertTab(this);
      if (isVisible()) control->setActiveTab(IGUITabPtr(this));
    }
  }
}

CGUITabControl::CGUITabControl(IGUIEnvironment* environment, IGUIElement* parent, const core::rect<s32>& rectangle,
                               bool fillBackground, bool border, s32 id)
    : IGUITabControl(environment, parent, id, rectangle), mBorder(border), mFillBackground(fillBackground) {
  mTabHeight = 32;
  const IGUISkinPtr skin = environment ? environment->getSkin() : nullptr;
  video::SColor spriteColor(255, 255, 255, 255);
  IGUISpriteBankPtr bank;
  if (skin) {
    mTabHeight = skin->getSize(EGDS_BUTTON_HEIGHT) + 2;
    spriteColor = skin->getColor(EGDC_WINDOW_SYMBOL);
    bank = skin->getSpriteBank();
  }
  const IGUIFontPtr builtIn = environment ? environment->getBuiltInFont() : nullptr;
  const auto makeScrollButton = [&](s32 icon) {
    IGUIButtonPtr button = environment->addButton(core::rect<s32>(0, 0, 10, 10), this, -1, nullptr, nullptr);
    button->setSpriteBank(bank);
    if (skin) {
      button->setSprite(EGBS_BUTTON_UP, static_cast<s32>(skin->getIcon(icon)), spriteColor, false);
      button->setSprite(EGBS_BUTTON_DOWN, static_cast<s32>(skin->getIcon(icon)), spriteColor, false);
    }
    button->setVisible(false);
    button->setSubElement(true);
    button->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
    button->setOverrideFont(builtIn);
    return button;
  };
  if (environment) {
    mScrollLeftButton = makeScrollButton(EGDI_CURSOR_LEFT);
    mScrollRightButton = makeScrollButton(EGDI_CURSOR_RIGHT);
  }
  setTabVerticalAlignment(EGUIA_UPPERLEFT);
}

CGUITabControl::~CGUITabControl() {
  mScrollLeftButton = nullptr;
  mScrollRightButton = nullptr;
  mTabs.clear();
}

IGUITabPtr CGUITabControl::addTab(const wchar_t* caption, s32 id) {
  if (!mEnvironment || !mEnvironment->getSkin()) return nullptr;
  const s32 w = mAbsoluteRect.getWidth(), h = mAbsoluteRect.getHeight();
  const core::rect<s32> r = mTabVerticalAlignment == EGUIA_UPPERLEFT ? core::rect<s32>(1, mTabHeight, w - 1, h - 1)
                                                                      : core::rect<s32>(1, 1, w - 1, h - mTabHeight);
  CGUITabPtr tab(new CGUITab(static_cast<s32>(mTabs.size()), mEnvironment, this, r, id));
  tab->setText(caption);
  tab->setAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
  tab->setVisible(false);
  mTabs.push_back(tab);
  if (mActiveTab == -1) {
    mActiveTab = 0;
    tab->setVisible(true);
  }
  updateScrollButtons();
  return tab;
}

void CGUITabControl::insertTab(const CGUITabPtr& tab) {
  if (!tab || std::find(mTabs.begin(), mTabs.end(), tab) != mTabs.end()) return;
  const s32 count = static_cast<s32>(mTabs.size());
  s32 number = tab->getNumber();
  if (number < 0) number = count;
  if (number - count > MAX_EMPTY_ENTRIES) {
    os::logf(ELL_WARNING, "A tab page numbered %d goes at the end: the number is far past the other pages", number);
    number = count;
  }
  tab->setNumber(number);
  while (number >= static_cast<s32>(mTabs.size())) mTabs.push_back(nullptr);
  if (const CGUITabPtr occupant = mTabs[static_cast<size_t>(number)]) {
    mTabs.push_back(occupant);
    occupant->setNumber(static_cast<s32>(mTabs.size()) - 1);
  }
  mTabs[static_cast<size_t>(number)] = tab;
  if (mActiveTab == -1) mActiveTab = number;
  if (number == mActiveTab) setActiveTab(mActiveTab);
  // Pages read back may make the row overflow.
  updateScrollButtons();
}

IGUITabPtr CGUITabControl::getTab(s32 index) const {
  return static_cast<u32>(index) < mTabs.size() ? IGUITabPtr(mTabs[static_cast<u32>(index)].get()) : nullptr;
}

bool CGUITabControl::setActiveTab(const IGUITabPtr& tab) {
  for (size_t i = 0; i < mTabs.size(); ++i)
    if (tab && mTabs[i].get() == tab.get()) return setActiveTab(static_cast<s32>(i));
  return false;
}

bool CGUITabControl::setActiveTab(s32 index) {
  if (static_cast<u32>(index) >= mTabs.size()) return false;
  const bool changed = index != mActiveTab;
  mActiveTab = index;
  for (size_t i = 0; i < mTabs.size(); ++i)
    if (mTabs[i]) mTabs[i]->setVisible(static_cast<s32>(i) == mActiveTab);
  // Without a parent the change is nobody's to hear.
  if (changed) control::postToParent(this, EGEK_TAB_CHANGED);
  return true;
}

void CGUITabControl::setTabHeight(s32 height) {
  mTabHeight = std::max(height, 0);
  mScrollAreaWidth = 2 * mTabHeight;
  updateScrollButtons();
}

void CGUITabControl::setTabWidthPadding(s32 padding) {
  mTabWidthPadding = std::max(padding, 0);
  updateScrollButtons();
}

void CGUITabControl::setTabVerticalAlignment(EGUIAlignment alignment) {
  mTabVerticalAlignment = alignment;
  s32 s = 16;
  if (const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr)
    s = std::min(skin->getSize(EGDS_WINDOW_BUTTON_WIDTH), mTabHeight);
  mScrollAreaWidth = static_cast<s32>(static_cast<f32>(s) * 2.5f);
  const s32 x = mRelativeRect.getWidth() - mScrollAreaWidth - 1;
  s32 y;
  EGUIAlignment vertical;
  if (alignment == EGUIA_UPPERLEFT) {
    y = mTabHeight / 2 - s / 2;
    vertical = EGUIA_UPPERLEFT;
  } else {
    y = mRelativeRect.getHeight() - s / 2 - mTabHeight / 2;
    vertical = EGUIA_LOWERRIGHT;
  }
  if (mScrollLeftButton && mScrollRightButton) {
    mScrollLeftButton->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, vertical, vertical);
    mScrollRightButton->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, vertical, vertical);
    mScrollLeftButton->setRelativeRect(core::rect<s32>(x, y, x + s, y + s));
    mScrollRightButton->setRelativeRect(core::rect<s32>(x + s + 1, y, x + 2 * s + 1, y + s));
  }
  updateScrollButtons();
}

s32 CGUITabControl::buttonWidth(const IGUIFontPtr& font, const CGUITabPtr& tab) const {
  const wchar_t* text = tab ? tab->getText() : L"";
  return static_cast<s32>(font->getDimension(text).Width) + mTabWidthPadding;
}

bool CGUITabControl::tabsOverflow(s32 start, bool reserveScrollArea) const {
  const s32 count = static_cast<s32>(mTabs.size());
  if (start >= count) start -= 1;
  if (start < 0) start = 0;
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  if (!skin || mTabs.empty()) return false;
  const IGUIFontPtr font = skin->getFont(EGDF_DEFAULT);
  if (!font) return false;
  const s32 limit = mAbsoluteRect.LowerRightCorner.X - (reserveScrollArea ? mScrollAreaWidth : 0);
  s32 pos = mAbsoluteRect.UpperLeftCorner.X + 2;
  for (s32 i = start; i < count; ++i) {
    pos += buttonWidth(font, mTabs[static_cast<size_t>(i)]);
    if (pos > limit) return true;
  }
  return false;
}

void CGUITabControl::updateScrollButtons() {
  mScrollButtonsVisible = tabsOverflow(0, false) || mFirstVisibleTab > 0;
  if (!mScrollLeftButton || !mScrollRightButton) return;
  mScrollLeftButton->setVisible(mScrollButtonsVisible);
  mScrollRightButton->setVisible(mScrollButtonsVisible);
  bringToFront(mScrollLeftButton);
  bringToFront(mScrollRightButton);
}

void CGUITabControl::scrollTabsRight() {
  if (mFirstVisibleTab < static_cast<s32>(mTabs.size()) - 1 && tabsOverflow(mFirstVisibleTab, true))
    ++mFirstVisibleTab;
  updateScrollButtons();
}

bool CGUITabControl::selectTabAt(const core::position2d<s32>& p) {
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  const IGUIFontPtr font = skin ? skin->getFont(EGDF_DEFAULT) : nullptr;
  if (!font) return false;
  const core::rect<s32>& a = mAbsoluteRect;
  const s32 top = mTabVerticalAlignment == EGUIA_UPPERLEFT ? a.UpperLeftCorner.Y + 2 : a.LowerRightCorner.Y - mTabHeight;
  const s32 bottom = mTabVerticalAlignment == EGUIA_UPPERLEFT ? top + mTabHeight : a.LowerRightCorner.Y;
  if (p.X < a.UpperLeftCorner.X || p.X > a.LowerRightCorner.X || p.Y < top || p.Y > bottom) return false;
  s32 pos = a.UpperLeftCorner.X + 2;
  for (size_t i = static_cast<size_t>(std::max(mFirstVisibleTab, 0)); i < mTabs.size(); ++i) {
    if (mScrollButtonsVisible && pos > a.LowerRightCorner.X) return false;
    const s32 left = pos, right = pos + buttonWidth(font, mTabs[i]);
    pos = right;
    // An empty entry has no button to click.
    if (mTabs[i] && left <= p.X && p.X <= right) return setActiveTab(static_cast<s32>(i));
  }
  return false;
}

bool CGUITabControl::OnEvent(const tbx::CoreEvent& event) {
  if (!isEnabled()) return IGUIElement::OnEvent(event);
  if (control::isGUIEvent(event)) {
    const GUIEvent& e = control::asGUIEvent(event);
    if (e.Kind == EGEK_BUTTON_CLICKED) {
      if (mScrollLeftButton && e.getCaller() == mScrollLeftButton.get()) {
        if (mFirstVisibleTab > 0) --mFirstVisibleTab;
        updateScrollButtons();
        return true;
      }
      if (mScrollRightButton && e.getCaller() == mScrollRightButton.get()) {
        scrollTabsRight();
        return true;
      }
    }
    return IGUIElement::OnEvent(event);
  }
  if (event.mType == tbx::IET_MOUSE_BTN_DOWN && control::asMouse(event).mButton == 0) return true;
  if (event.mType == tbx::IET_MOUSE_BTN_UP && control::asMouse(event).mButton == 0 &&
      selectTabAt(control::mousePosition(event)))
    return true;
  return IGUIElement::OnEvent(event);
}

void CGUITabControl::updateAbsoluteRect() {
  IGUIElement::updateAbsoluteRect();
  updateScrollButtons();
}

void CGUITabControl::removeChild(const IGUIElementPtr& child) {
  const IGUIElementPtr keep(child);
  const size_t before = mTabs.size();
  mTabs.erase(std::remove_if(mTabs.begin(), mTabs.end(),
                             [&](const CGUITabPtr& tab) { return tab && tab.get() == child.get(); }),
              mTabs.end());
  if (mTabs.size() != before)
    for (size_t i = 0; i < mTabs.size(); ++i)
      if (mTabs[i]) mTabs[i]->setNumber(static_cast<s32>(i));
  IGUIElement::removeChild(child);
  updateScrollButtons();
}

void CGUITabControl::draw() {
  if (!isVisible()) return;
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  if (!skin) return;
  video::IVideoDriver* driver = mEnvironment->getVideoDriver();
  const core::rect<s32>& a = mAbsoluteRect;
  const core::rect<s32>& clip = mAbsoluteClippingRect;
  const auto line = [&](const core::rect<s32>& r, video::SColor c) {
    if (driver) driver->draw2DRectangle(r, clip, c, c, c, c);
  };
  if (mTabs.empty()) line(a, skin->getColor(EGDC_3D_HIGH_LIGHT));
  const IGUIFontPtr font = skin->getFont(EGDF_DEFAULT);
  if (!font) return;
  const bool top = mTabVerticalAlignment == EGUIA_UPPERLEFT;
  const s32 rowTop = top ? a.UpperLeftCorner.Y + 2 : a.LowerRightCorner.Y - mTabHeight - 1;
  const s32 rowBottom = top ? rowTop + mTabHeight : a.LowerRightCorner.Y - 2;
  s32 pos = a.UpperLeftCorner.X + 2, left = 0, right = 0;
  core::rect<s32> active;
  for (size_t i = static_cast<size_t>(std::max(mFirstVisibleTab, 0)); i < mTabs.size(); ++i) {
    const CGUITabPtr& tab = mTabs[i];
    const core::rect<s32> r(pos, rowTop, pos + buttonWidth(font, tab), rowBottom);
    pos = r.LowerRightCorner.X;
    if (static_cast<s32>(i) == mActiveTab) {
      left = r.UpperLeftCorner.X;
      right = r.LowerRightCorner.X;
      active = r;
      continue;
    }
    // An empty entry keeps its room in the row but has no button.
    if (!tab) continue;
    skin->drawTabButton(this, false, r, &clip, mTabVerticalAlignment);
    font->draw(tab->getText(), r, tab->getTextColor(), true, true, &clip);
  }
  const CGUITabPtr activeTab =
      static_cast<u32>(mActiveTab) < mTabs.size() ? mTabs[static_cast<u32>(mActiveTab)] : nullptr;
  if (left != 0 && right != 0 && activeTab) {
    active.UpperLeftCorner.X -= 2;
    active.LowerRightCorner.X += 2;
    if (top)
      active.UpperLeftCorner.Y -= 2;
    else
      active.LowerRightCorner.Y += 2;
    skin->drawTabButton(this, true, active, &clip, mTabVerticalAlignment);
    font->draw(activeTab->getText(), active, activeTab->getTextColor(), true, true, &clip);
    if (top) {
      const video::SColor c = skin->getColor(EGDC_3D_HIGH_LIGHT);
      line(core::rect<s32>(a.UpperLeftCorner.X, rowBottom - 1, left - 1, rowBottom), c);
      line(core::rect<s32>(right, rowBottom - 1, a.LowerRightCorner.X, rowBottom), c);
    } else {
      const video::SColor c = skin->getColor(EGDC_3D_DARK_SHADOW);
      line(core::rect<s32>(a.UpperLeftCorner.X, rowTop - 1, left - 1, rowTop), c);
      line(core::rect<s32>(right, rowTop - 1, a.LowerRightCorner.X, rowTop), c);
    }
  } else if (top) {
    line(core::rect<s32>(a.UpperLeftCorner.X, rowBottom - 1, a.LowerRightCorner.X, rowBottom),
         skin->getColor(EGDC_3D_HIGH_LIGHT));
  } else {
    // The bottom row's line ends at x = 1000, whatever the control's width.
    line(core::rect<s32>(a.UpperLeftCorner.X, rowTop - 1, 1000, rowTop), skin->getColor(EGDC_3D_DARK_SHADOW));
  }
  skin->drawTabBody(this, mBorder, mFillBackground, a, &clip, mTabHeight, mTabVerticalAlignment);
  IGUIElement::draw();
}

void CGUITabControl::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options) const {
  IGUIElement::serializeAttributes(out, options);
  out->addInt("ActiveTab", mActiveTab);
  out->addBool("Border", mBorder);
  out->addBool("FillBackground", mFillBackground);
  out->addInt("TabHeight", mTabHeight);
  out->addEnum("TabVerticalAlignment", mTabVerticalAlignment, getAlignmentNameTable());
}

void CGUITabControl::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options) {
  mBorder = in->getAttributeAsBool("Border");
  mFillBackground = in->getAttributeAsBool("FillBackground");
  mActiveTab = -1;
  setTabHeight(in->getAttributeAsInt("TabHeight"));
  IGUIElement::deserializeAttributes(in, options);
  setActiveTab(in->getAttributeAsInt("ActiveTab"));
  setTabVerticalAlignment(
      static_cast<EGUIAlignment>(in->getAttributeAsEnumeration("TabVerticalAlignment", getAlignmentNameTable())));
}

}  // namespace orvane::gui
