// The context menu: its items and sub-menus, the vertical layout, hovering
// and clicking (recursing into the open sub-menu first), the focus rules
// that close a free-standing menu, its skinned drawing and its attributes.
#include "CGUIContextMenu.h"

#include <algorithm>
#include <string>

#include "GUIControlSupport.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/io/CAttributes.h"
#include "orvane/os.h"

namespace orvane::gui {

namespace {

// Both edges count as inside, so neighbouring items share a line: with items at 3 to 15 and 15 to
// 27, a point at 15 matches both, and hoverAt takes the upper one because it asks that first.
bool containsInclusive(const core::rect<s32>& r, const core::position2d<s32>& p) {
  return r.UpperLeftCorner.X <= p.X && p.X <= r.LowerRightCorner.X && r.UpperLeftCorner.Y <= p.Y &&
         p.Y <= r.LowerRightCorner.Y;
}

// Gives the middle of a box, rounded towards zero, for sprites that are drawn around their centre.
core::position2d<s32> centreOf(s32 left, s32 top, s32 right, s32 bottom) {
  return core::position2d<s32>((left + right) / 2, (top + bottom) / 2);
}

// In the older form item 0's "Enabled" shares its name with the element's
// own flag, which is written first: the item's value is the second
// attribute of that name.
bool firstItemEnabled(const io::CAttributes* in) {
  int seen = 0;
  for (u32 i = 0; i < in->getAttributeCount(); ++i) {
    const char* name = in->getAttributeName(static_cast<s32>(i));
    if (name && std::string(name) == "Enabled" && ++seen == 2) return in->getAttributeAsBool(static_cast<s32>(i));
  }
  return false;
}

// The parent as a menu when its type code is a context menu's or a menu bar's.
CGUIContextMenu* menuParent(IGUIElement* parent) {
  if (!parent || (parent->getType() != EGUIET_CONTEXT_MENU && parent->getType() != EGUIET_MENU)) return nullptr;
  // The type code alone does not prove the class, so an element of another class with the same
  // code gives null here.
  return dynamic_cast<CGUIContextMenu*>(parent);
}

}  // namespace

// The requested corner is kept in mPosition for the saved attributes. The rectangle's size does
// not last: layoutItems fits it to the items when there is a skin with a menu font. The focus is
// asked for last, when the menu is laid out.
CGUIContextMenu::CGUIContextMenu(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                                 const core::rect<s32>& rectangle, bool getFocus, bool allowFocus)
    : IGUIContextMenu(environment, parent, id, rectangle), mPosition(rectangle.UpperLeftCorner), mAllowFocus(allowFocus) {
  // A sub-menu opens beyond the right edge of the menu that is its parent, so clipping to the
  // parent would cut it off.
  setNotClipped(true);
  layoutItems();
  if (getFocus && environment) environment->setFocus(this);
}

CGUIContextMenu::~CGUIContextMenu() {
  mLastFont = nullptr;
  mItems.clear();
}

// A null text makes a separator, while an empty one makes an ordinary item without words. The
// returned index holds until an earlier item is removed.
u32 CGUIContextMenu::addItem(const wchar_t* text, s32 commandId, bool enabled, bool hasSubMenu, bool checked) {
  SMenuItem item;
  item.Text = text ? text : L"";
  item.IsSeparator = text == nullptr;
  item.Enabled = enabled;
  item.Checked = checked;
  item.CommandId = commandId;
  if (hasSubMenu) {
    // The new menu is a child element of this one and carries the item's command id as its element
    // id. It may not take the focus and stays hidden until hoverAt opens it; the 100 x 100 size is
    // replaced by its own layout.
    item.SubMenu = new CGUIContextMenu(mEnvironment, this, commandId, core::rect<s32>(0, 0, 100, 100), false, false);
    item.SubMenu->setVisible(false);
  }
  mItems.push_back(std::move(item));
  layoutItems();
  return static_cast<u32>(mItems.size() - 1);
}

void CGUIContextMenu::addSeparator() { addItem(nullptr, -1, true, false, false); }

const wchar_t* CGUIContextMenu::getItemText(u32 index) const {
  return index < mItems.size() ? mItems[index].Text.c_str() : nullptr;
}

void CGUIContextMenu::setItemText(u32 index, const wchar_t* text) {
  if (index >= mItems.size()) return;
  // A null text empties the item but does not turn it into a separator, unlike in addItem. The new
  // text may change the menu's width, hence the layout.
  mItems[index].Text = text ? text : L"";
  layoutItems();
}

bool CGUIContextMenu::isItemEnabled(u32 index) const { return index < mItems.size() && mItems[index].Enabled; }

void CGUIContextMenu::setItemEnabled(u32 index, bool enabled) {
  if (index < mItems.size()) mItems[index].Enabled = enabled;
}

void CGUIContextMenu::setItemChecked(u32 index, bool checked) {
  if (index < mItems.size()) mItems[index].Checked = checked;
}

bool CGUIContextMenu::isItemChecked(u32 index) const { return index < mItems.size() && mItems[index].Checked; }

void CGUIContextMenu::removeItem(u32 index) {
  if (index >= mItems.size()) return;
  // Only the item's reference goes: a sub-menu stays the menu's child.
  mItems.erase(mItems.begin() + index);
  layoutItems();
}

void CGUIContextMenu::removeAllItems() {
  mItems.clear();
  layoutItems();
}

s32 CGUIContextMenu::getItemCommandId(u32 index) const {
  // -1 is also the command id of separators made by addSeparator, so it does not by itself show
  // that the index was wrong.
  return index < mItems.size() ? mItems[index].CommandId : -1;
}

void CGUIContextMenu::setItemCommandId(u32 index, s32 id) {
  if (index < mItems.size()) mItems[index].CommandId = id;
}

IGUIContextMenuPtr CGUIContextMenu::getSubMenu(u32 index) const {
  return index < mItems.size() ? IGUIContextMenuPtr(mItems[index].SubMenu.get()) : nullptr;
}

// Tells whether other can be reached from this menu through one or more sub-menu links. With A
// opening B and B opening C, A holds C, but A does not hold itself.
bool CGUIContextMenu::holdsBelow(const CGUIContextMenu* other) const {
  // The sub-menu links never form a cycle (setSubMenu refuses one), so the
  // walk ends; the visited list keeps shared sub-menus from being walked twice.
  std::vector<const CGUIContextMenu*> pending{this}, visited;
  while (!pending.empty()) {
    const CGUIContextMenu* menu = pending.back();
    pending.pop_back();
    if (std::find(visited.begin(), visited.end(), menu) != visited.end()) continue;
    visited.push_back(menu);
    for (const SMenuItem& item : menu->mItems) {
      if (!item.SubMenu) continue;
      if (item.SubMenu.get() == other) return true;
      pending.push_back(item.SubMenu.get());
    }
  }
  return false;
}

void CGUIContextMenu::setSubMenu(u32 index, const CGUIContextMenuPtr& menu) {
  if (index >= mItems.size()) return;
  // The element tree and the sub-menu links are checked separately, since a menu can be linked
  // without being a child. Either kind of loop would make the recursive hiding, hovering and
  // clicking run without end. A null menu is turned away here too, so a sub-menu cannot be
  // detached through this call.
  if (!menu || menu.get() == this || menu->isAncestorOf(this) || menu->holdsBelow(this)) {
    os::log("A menu cannot hold itself as a sub-menu, directly or through its sub-menus", ELL_WARNING);
    return;
  }
  mItems[index].SubMenu = menu;
  menu->setVisible(false);
  // This must be cleared before the focus moves on: with it still set, the menu would answer the
  // loss of the focus by removing itself from the tree.
  menu->mAllowFocus = false;
  if (mEnvironment && mEnvironment->getFocus().get() == menu.get()) mEnvironment->setFocus(this);
  layoutItems();
}

// Stacks the items from y = 3 and fits the menu around them. A text 90 wide and 14 high followed
// by a separator gives a width of 130, tops of 3 and 17, and a height of 27 + 5 = 32. Without a
// skin or a menu font the former layout stays. It has to run after a change of the items or their
// texts.
void CGUIContextMenu::layoutItems() {
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  if (!skin) return;
  const IGUIFontPtr font = skin->getFont(EGDF_MENU);
  if (!font) return;
  s32 width = 100, y = 3;
  for (SMenuItem& item : mItems) {
    if (item.IsSeparator) {
      item.Size = core::dimension2d<s32>(100, 10);
    } else {
      const core::dimension2d<u32> d = font->getDimension(item.Text.c_str());
      // The extra 40 pixels leave 20 on the left for the check mark and 20 on the right for the
      // sub-menu arrow.
      item.Size = core::dimension2d<s32>(static_cast<s32>(d.Width) + 40, static_cast<s32>(d.Height));
      width = std::max(width, item.Size.Width);
    }
    item.Top = y;
    y += item.Size.Height;
  }
  // An empty menu would come to 3 + 5 = 8 pixels, so the minimum of 10 applies.
  const s32 height = std::max(y + 5, 10);
  const core::position2d<s32> at = mRelativeRect.UpperLeftCorner;
  setRelativeRect(core::rect<s32>(at.X, at.Y, at.X + width, at.Y + height));
  // Sub-menus are placed in a second pass because they need the final width. Each keeps its size,
  // starts level with its item and overlaps this menu by 5 pixels.
  for (const SMenuItem& item : mItems) {
    if (!item.SubMenu) continue;
    const core::rect<s32>& r = item.SubMenu->getAbsoluteRect();
    item.SubMenu->setRelativeRect(
        core::rect<s32>(width - 5, item.Top, width - 5 + r.getWidth(), item.Top + r.getHeight()));
  }
}

// The whole width of the menu belongs to the item, whatever the length of its text. With a base
// from (50, 60) to (180, 92), an item at top 17 and 10 high covers y = 77 to 87.
core::rect<s32> CGUIContextMenu::getItemHoverRect(const SMenuItem& item, const core::rect<s32>& base) const {
  return core::rect<s32>(base.UpperLeftCorner.X, base.UpperLeftCorner.Y + item.Top, base.LowerRightCorner.X,
                         base.UpperLeftCorner.Y + item.Top + item.Size.Height);
}

core::rect<s32> CGUIContextMenu::getItemTextRect(const SMenuItem& item, const core::rect<s32>& base) const {
  core::rect<s32> r = getItemHoverRect(item, base);
  // The 20 pixels left free hold the check mark.
  r.UpperLeftCorner.X += 20;
  return r;
}

void CGUIContextMenu::setHighlight(s32 index) {
  mHighlightedIndex = index;
  // draw() uses this as the start time for the animation of the highlighted item's sprites.
  mHighlightTime = os::getTime();
}

// Moves the highlight to the item under the point and returns whether this menu or an open
// sub-menu was hit. The open sub-menu is asked first, so it wins where it overlaps this menu, and
// the item it belongs to stays highlighted here.
bool CGUIContextMenu::hoverAt(const core::position2d<s32>& point, bool openSubMenu) {
  s32 lastOpen = -1;
  for (u32 i = 0; i < mItems.size(); ++i) {
    const CGUIContextMenuPtr sub = mItems[i].SubMenu;
    if (!sub || !sub->isVisible()) continue;
    lastOpen = static_cast<s32>(i);
    if (sub->hoverAt(point, openSubMenu)) {
      setHighlight(lastOpen);
      return true;
    }
    // One open sub-menu at most is followed, as hovering over an item closes the sub-menus of the
    // others.
    break;
  }
  for (u32 i = 0; i < mItems.size(); ++i) {
    if (!containsInclusive(getItemHoverRect(mItems[i], mAbsoluteRect), point)) continue;
    setHighlight(static_cast<s32>(i));
    for (u32 j = 0; j < mItems.size(); ++j)
      if (j != i && mItems[j].SubMenu) mItems[j].SubMenu->setVisible(false);
    // Showing a sub-menu also clears its highlight and closes the menus below it, so coming back
    // to the item that opened it folds the deeper levels.
    if (openSubMenu && mItems[i].SubMenu) mItems[i].SubMenu->setVisible(true);
    return true;
  }
  // Off the items, the highlight falls back to the item whose sub-menu is open, or to none. This
  // keeps the path to an open sub-menu marked while the pointer is elsewhere.
  mHighlightedIndex = lastOpen;
  return false;
}

// Returns 0 when no item was hit, 1 when one was chosen and reported, and 2 when the item hit
// cannot be chosen. OnEvent keeps the menu open on 2. An open sub-menu answers first, and a 0 from
// it lets this menu try the point itself.
u32 CGUIContextMenu::clickAt(const core::position2d<s32>& point) {
  for (const SMenuItem& item : mItems) {
    const CGUIContextMenuPtr sub = item.SubMenu;
    if (!sub || !sub->isVisible()) continue;
    if (const u32 t = sub->clickAt(point)) return t;
    break;
  }
  if (!isPointInside(point)) return 0;
  // The item is the one highlighted by the last hover and is not looked up from the point. The
  // upper bound matters because items may have been removed since then.
  if (mHighlightedIndex < 0 || static_cast<u32>(mHighlightedIndex) >= mItems.size()) return 0;
  const SMenuItem& item = mItems[static_cast<u32>(mHighlightedIndex)];
  // A disabled item, a separator and an item with a sub-menu take the click without reporting
  // anything.
  if (!item.Enabled || item.IsSeparator || item.SubMenu) return 2;
  sendItemSelected();
  return 1;
}

void CGUIContextMenu::sendItemSelected() {
  GUIEvent event;
  // The caller is the menu that holds the item, which may be a sub-menu, so a receiver knows whose
  // selection to ask for.
  event.setCaller(this);
  event.setElement(nullptr);
  event.Kind = EGEK_MENU_ITEM_SELECTED;
  // A menu that has left the tree has no parent to tell, and the choice goes to the receiver
  // remembered by setFallbackReceiver. The reference taken there keeps that element alive while it
  // handles the event.
  if (mParent) {
    mParent->OnEvent(event);
  } else if (IGUIElement* receiver = getFallbackReceiver()) {
    const IGUIElementPtr keep(receiver);
    receiver->OnEvent(event);
  }
}

void CGUIContextMenu::setFallbackReceiver(IGUIElement* receiver) {
  // A handle is stored in place of a pointer and is resolved at the time of use, so the menu does
  // not keep the receiver alive. The sub-menus get the same receiver because a choice may be made
  // in one of them.
  mFallbackReceiver = getElementHandle(receiver);
  for (const SMenuItem& item : mItems)
    if (item.SubMenu) item.SubMenu->setFallbackReceiver(receiver);
}

IGUIElement* CGUIContextMenu::getFallbackReceiver() const { return resolveElementHandle(mFallbackReceiver); }

bool CGUIContextMenu::isAnySubMenuVisible() const {
  return std::any_of(mItems.begin(), mItems.end(),
                     [](const SMenuItem& item) { return item.SubMenu && item.SubMenu->isVisible(); });
}

void CGUIContextMenu::hideAllSubMenus() {
  for (const SMenuItem& item : mItems)
    if (item.SubMenu) item.SubMenu->setVisible(false);
}

bool CGUIContextMenu::OnEvent(const tbx::CoreEvent& event) {
  if (!isEnabled()) return IGUIElement::OnEvent(event);
  // Losing the focus or a chosen item may take the menu out of the tree.
  const SKeepAlive keep(this);
  if (control::isGUIEvent(event)) {
    const GUIEvent& e = control::asGUIEvent(event);
    // A free-standing menu closes when the focus goes outside it; a move to one of its own
    // children leaves it open. A menu with mAllowFocus cleared, such as a sub-menu, is left in
    // place.
    if (e.Kind == EGEK_ELEMENT_FOCUS_LOST && e.getCaller() == this && !isAncestorOf(e.getElement()) && mAllowFocus) {
      // The parent has to be remembered before remove(), which takes the menu away from it. A
      // choice reported afterwards can then still reach that element.
      setFallbackReceiver(mParent);
      remove();
      return false;
    }
    // Taking the event turns the focus away from a menu that may not have it.
    if (e.Kind == EGEK_ELEMENT_FOCUSED && e.getCaller() == this && !mAllowFocus) return true;
    return IGUIElement::OnEvent(event);
  }
  // The press is swallowed and the choice is made on release.
  if (event.mType == tbx::IET_MOUSE_BTN_DOWN && control::asMouse(event).mButton == 0) return true;
  if (event.mType == tbx::IET_MOUSE_BTN_UP && control::asMouse(event).mButton == 0) {
    const u32 t = clickAt(control::mousePosition(event));
    // A choice or a click beside the items gives up the focus, and for a menu with mAllowFocus set
    // that loss in turn removes it through the branch above. Result 2 skips this, so a click on a
    // disabled item leaves the menu open.
    if ((t == 0 || t == 1) && mEnvironment && mEnvironment->hasFocus(this)) mEnvironment->removeFocus(this);
    return true;
  }
  if (event.mType == tbx::IET_MOUSE_MOVED) {
    // The menu with the focus handles the movement for its open sub-menus too, as these do not
    // take the focus themselves.
    if (mEnvironment && mEnvironment->hasFocus(this)) hoverAt(control::mousePosition(event), true);
    return true;
  }
  return IGUIElement::OnEvent(event);
}

// Showing and hiding both start afresh: no item highlighted and all sub-menus closed, so a menu
// does not reappear with an old sub-menu open.
void CGUIContextMenu::setVisible(bool visible) {
  mHighlightedIndex = -1;
  mHighlightTime = os::getTime();
  hideAllSubMenus();
  IGUIElement::setVisible(visible);
}

IGUIFontPtr CGUIContextMenu::followMenuFont(const IGUISkin& skin) {
  IGUIFontPtr font = skin.getFont(EGDF_MENU);
  // The item sizes were measured with the former font, so another font object calls for a new
  // layout. mLastFont begins as null, which makes the first draw with a font lay out the menu as
  // well.
  if (font != mLastFont) {
    mLastFont = font;
    layoutItems();
  }
  return font;
}

void CGUIContextMenu::draw() {
  if (!isVisible()) return;
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  if (!skin) return;
  // This comes before any drawing because a new layout changes the rectangle that the pane and the
  // items are drawn in.
  const IGUIFontPtr font = followMenuFont(*skin);
  const IGUISpriteBankPtr sprites = skin->getSpriteBank();
  skin->drawMenuPane(this, mAbsoluteRect, nullptr);
  const u32 now = os::getTime();
  const core::rect<s32>& a = mAbsoluteRect;
  for (u32 i = 0; i < mItems.size(); ++i) {
    const SMenuItem& item = mItems[i];
    if (item.IsSeparator) {
      core::rect<s32> r(a.UpperLeftCorner.X + 5, a.UpperLeftCorner.Y + item.Top + 3, a.LowerRightCorner.X - 5,
                        a.UpperLeftCorner.Y + item.Top + 4);
      skin->drawRectangle(this, skin->getColor(EGDC_3D_SHADOW), r, nullptr);
      r.UpperLeftCorner.X += 1;
      r.LowerRightCorner.X += 1;
      skin->drawRectangle(this, skin->getColor(EGDC_3D_HIGH_LIGHT), r, nullptr);
      continue;
    }
    const bool highlighted = static_cast<s32>(i) == mHighlightedIndex;
    const core::rect<s32> r = getItemTextRect(item, a);
    // A disabled item can be highlighted but gets no bar, and its grey text colour below takes
    // precedence over the highlight colour.
    if (highlighted && item.Enabled)
      skin->drawRectangle(this, skin->getColor(EGDC_HIGH_LIGHT),
                          core::rect<s32>(a.UpperLeftCorner.X + 5, r.UpperLeftCorner.Y, a.LowerRightCorner.X - 5,
                                          r.LowerRightCorner.Y),
                          nullptr);
    s32 c = highlighted ? EGDC_HIGH_LIGHT_TEXT : EGDC_BUTTON_TEXT;
    if (!item.Enabled) c = EGDC_GRAY_TEXT;
    const video::SColor colour = skin->getColor(c);
    if (font) font->draw(item.Text.c_str(), r, colour, false, true, nullptr);
    if (!sprites) continue;
    // An item that is not highlighted gets zero for both times, so its sprites stand still; a
    // highlighted one runs from the moment recorded in setHighlight.
    const u32 start = highlighted ? mHighlightTime : 0, current = highlighted ? now : 0;
    // The arrow is centred in the last 15 pixels of the row and the check mark in the 15 before
    // the text. For a text starting at x = 70, the mark's box is 55 to 70 and its centre 62.
    if (item.SubMenu)
      sprites->drawSprite(skin->getIcon(EGDI_CURSOR_RIGHT),
                          centreOf(r.LowerRightCorner.X - 15, r.UpperLeftCorner.Y, r.LowerRightCorner.X,
                                   r.LowerRightCorner.Y),
                          nullptr, colour, start, current, highlighted, true);
    if (item.Checked)
      sprites->drawSprite(skin->getIcon(EGDI_CHECK_BOX_CHECKED),
                          centreOf(r.UpperLeftCorner.X - 15, r.UpperLeftCorner.Y, r.UpperLeftCorner.X,
                                   r.LowerRightCorner.Y),
                          nullptr, colour, start, current, highlighted, true);
  }
  // The open sub-menu is a child when addItem made it, so drawing the children last puts it over
  // this menu's items.
  IGUIElement::draw();
}

void CGUIContextMenu::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options) const {
  IGUIElement::serializeAttributes(out, options);
  out->addVector2di("Position", core::vector2di(mPosition.X, mPosition.Y));
  if (const auto* parent = menuParent(mParent)) {
    // When no item of the parent refers to this menu, the loop ends at the item count. Reading
    // that number back is harmless, since setSubMenu ignores an index beyond the items.
    u32 index = 0;
    while (index < parent->getItemCount() && parent->getSubMenu(index).get() != this) ++index;
    out->addInt("ParentItem", static_cast<s32>(index));
  }
  out->addInt("ItemCount", static_cast<s32>(mItems.size()));
  for (u32 k = 0; k < mItems.size(); ++k) {
    const SMenuItem& item = mItems[k];
    out->addBool(control::itemAttributeName("IsSeparator", k).c_str(), item.IsSeparator);
    // A separator is saved as its flag alone, and reading it back expects nothing more.
    if (item.IsSeparator) continue;
    out->addString(control::itemAttributeName("Text", k).c_str(), item.Text.c_str());
    out->addInt(control::itemAttributeName("CommandID", k).c_str(), item.CommandId);
    out->addBool(control::itemAttributeName("Enabled", k).c_str(), item.Enabled);
    out->addBool(control::itemAttributeName("Checked", k).c_str(), item.Checked);
  }
}

void CGUIContextMenu::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options) {
  IGUIElement::deserializeAttributes(in, options);
  const core::vector2di position = in->getAttributeAsVector2di("Position");
  mPosition = core::position2d<s32>(position.X, position.Y);
  // A sub-menu links itself to its parent's item, so the parent must have read its items before
  // this runs. An index beyond them, or a negative one, which becomes very large as unsigned,
  // changes nothing.
  if (auto* parent = menuParent(mParent))
    parent->setSubMenu(static_cast<u32>(in->getAttributeAsInt("ParentItem")), this);
  removeAllItems();
  // Every saved item has its "IsSeparator"; the items end at the first one
  // missing. Files of older writers name the items by one character of
  // their index, item 0 by the bare prefixes.
  const control::SItemAttributeNames name(in, "IsSeparator");
  for (u32 k = 0, count = name.count(); k < count; ++k) {
    const std::string separator = name("IsSeparator", k);
    if (!in->existsAttribute(separator.c_str())) break;
    if (in->getAttributeAsBool(separator.c_str())) {
      addSeparator();
      continue;
    }
    const bool enabled =
        name.byCharacter() && k == 0 ? firstItemEnabled(in) : in->getAttributeAsBool(name("Enabled", k).c_str());
    // No sub-menu is made here even if the saved item had one: a saved sub-menu names its item in
    // ParentItem and attaches itself when it is read.
    addItem(in->getAttributeAsStringW(name("Text", k).c_str()).c_str(), in->getAttributeAsInt(name("CommandID", k).c_str()),
            enabled, false, in->getAttributeAsBool(name("Checked", k).c_str()));
  }
  layoutItems();
}

}  // namespace orvane::gui
