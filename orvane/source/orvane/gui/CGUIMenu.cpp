// The menu bar: the titles' horizontal layout, the bar stretched across its
// parent, the clicks and moves that open, switch and close the sub-menus,
// and its skinned drawing.
#include "CGUIMenu.h"

#include "GUIControlSupport.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISkin.h"

namespace orvane::gui {

// Reuses the context menu's items for a horizontal bar. layoutItems measures each title and stores
// its left offset in item.Top, which the hover and text rectangles, the drawing and the sub-menus'
// positions then read. A changed title therefore needs a new layout before those rectangles fit
// it. Mouse events are turned into calls to the inherited hoverAt and clickAt, and draw highlights
// the item at mHighlightedIndex, where -1 matches none. Moves are followed only while the bar has
// the focus, which a left click requests.
CGUIMenu::CGUIMenu(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
    : CGUIContextMenu(environment, parent, id, rectangle, false, true) {
  mType = EGUIET_MENU;
  setNotClipped(false);
  // While the base constructor runs, a virtual call cannot reach this class's override, so the
  // horizontal layout has to be made here.
  layoutItems();
}

void CGUIMenu::layoutItems() {
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  if (!skin) return;
  const IGUIFontPtr font = skin->getFont(EGDF_MENU);
  if (!font) {
    if (mParent)
      mRelativeRect = core::rect<s32>(0, 0, mParent->getAbsoluteRect().LowerRightCorner.X,
                                      skin->getSize(EGDS_MENU_HEIGHT));
    return;
  }
  const s32 height = static_cast<s32>(font->getDimension(L"A").Height) + 5;
  s32 x = 0;
  for (SMenuItem& item : mItems) {
    if (item.IsSeparator) {
      // A separator takes no width, so the next title starts at the same x; draw skips it too.
      item.Size = core::dimension2d<s32>(0, height);
    } else {
      const core::dimension2d<u32> d = font->getDimension(item.Text.c_str());
      item.Size = core::dimension2d<s32>(static_cast<s32>(d.Width) + 20, static_cast<s32>(d.Height));
    }
    // Top holds a horizontal offset here. Texts 40 and 30 pixels wide give titles 60 and 50 wide,
    // at offsets 0 and 60.
    item.Top = x;
    x += item.Size.Width;
  }
  const s32 width = mParent ? mParent->getAbsoluteRect().getWidth() : x;
  setRelativeRect(core::rect<s32>(0, 0, width, height));
  // A second pass, because the sub-menus hang at the finished bar height, each with its left edge
  // at its own title's offset.
  for (const SMenuItem& item : mItems) {
    if (!item.SubMenu) continue;
    const core::rect<s32>& r = item.SubMenu->getAbsoluteRect();
    item.SubMenu->setRelativeRect(
        core::rect<s32>(item.Top, height, item.Top + r.getWidth() - 5, height + r.getHeight()));
  }
}

core::rect<s32> CGUIMenu::getItemHoverRect(const SMenuItem& item, const core::rect<s32>& base) const {
  return core::rect<s32>(base.UpperLeftCorner.X + item.Top, base.UpperLeftCorner.Y,
                         base.UpperLeftCorner.X + item.Top + item.Size.Width, base.LowerRightCorner.Y);
}

core::rect<s32> CGUIMenu::getItemTextRect(const SMenuItem& item, const core::rect<s32>& base) const {
  return getItemHoverRect(item, base);
}

// Refreshes the right edge from the parent's current width before the rectangle is recomputed, so
// the bar follows a resized parent without a new layout.
void CGUIMenu::updateAbsoluteRect() {
  if (mParent) mDesiredRect.LowerRightCorner.X = mParent->getAbsoluteRect().getWidth();
  IGUIElement::updateAbsoluteRect();
}

bool CGUIMenu::OnEvent(const tbx::CoreEvent& event) {
  if (!isEnabled()) return IGUIElement::OnEvent(event);
  // A chosen item's receiver may take the bar out of the tree.
  const SKeepAlive keep(this);
  if (control::isGUIEvent(event)) {
    const GUIEvent& e = control::asGUIEvent(event);
    // Focus moving to an element inside the bar's own tree, such as an open sub-menu, must not
    // close the menus; only focus going elsewhere does.
    if (e.Kind == EGEK_ELEMENT_FOCUS_LOST && e.getCaller() == this && !isAncestorOf(e.getElement())) {
      hideAllSubMenus();
      mHighlightedIndex = -1;
    } else if (e.Kind == EGEK_ELEMENT_FOCUSED && e.getCaller() == this && mParent) {
      mParent->bringToFront(IGUIElementPtr(this));
    }
    return IGUIElement::OnEvent(event);
  }
  if (event.mType == tbx::IET_MOUSE_BTN_UP && control::asMouse(event).mButton == 0) {
    if (mEnvironment && !mEnvironment->hasFocus(this)) mEnvironment->setFocus(this);
    if (mParent) mParent->bringToFront(IGUIElementPtr(this));
    const core::position2d<s32> p = control::mousePosition(event);
    // Read before hoverAt, which is asked below to open the title's sub-menu. A click on the bar
    // thus opens a menu when none was showing and closes the menus when one was.
    bool closeAfter = isAnySubMenuVisible();
    const core::rect<s32>& clip = mAbsoluteClippingRect;
    const bool inside = clip.UpperLeftCorner.X <= p.X && p.X <= clip.LowerRightCorner.X &&
                        clip.UpperLeftCorner.Y <= p.Y && p.Y <= clip.LowerRightCorner.Y;
    if (!inside) {
      closeAfter = false;
      const u32 t = clickAt(p);
      if ((t == 0 || t == 1) && mEnvironment && mEnvironment->hasFocus(this)) mEnvironment->removeFocus(this);
    }
    hoverAt(p, true);
    if (closeAfter) hideAllSubMenus();
    return true;
  }
  if (event.mType == tbx::IET_MOUSE_MOVED) {
    // Passing the current visibility means that moving along the bar switches menus once one is
    // open, but opens none before the first click.
    if (mEnvironment && mEnvironment->hasFocus(this))
      hoverAt(control::mousePosition(event), isAnySubMenuVisible());
    return true;
  }
  return IGUIElement::OnEvent(event);
}

void CGUIMenu::draw() {
  if (!isVisible()) return;
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  if (!skin) return;
  const IGUIFontPtr font = followMenuFont(*skin);
  skin->drawToolBar(this, mAbsoluteRect, &mAbsoluteClippingRect);
  for (u32 i = 0; i < mItems.size(); ++i) {
    const SMenuItem& item = mItems[i];
    if (item.IsSeparator) continue;
    const bool highlighted = static_cast<s32>(i) == mHighlightedIndex;
    const core::rect<s32> r = getItemTextRect(item, mAbsoluteRect);
    if (highlighted && item.Enabled)
      skin->drawSunkenPane(this, skin->getColor(EGDC_3D_DARK_SHADOW), true, true, r, &mAbsoluteClippingRect);
    s32 c = highlighted ? EGDC_HIGH_LIGHT_TEXT : EGDC_BUTTON_TEXT;
    // Disabled wins over highlighted: such a title stays gray and gets no sunken pane.
    if (!item.Enabled) c = EGDC_GRAY_TEXT;
    if (font) font->draw(item.Text.c_str(), r, skin->getColor(c), true, true, &mAbsoluteClippingRect);
  }
  IGUIElement::draw();
}

}  // namespace orvane::gui
