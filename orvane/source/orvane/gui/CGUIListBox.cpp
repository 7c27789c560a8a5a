// The list box: its items, their colours and selection, mouse, wheel,
// navigation keys and type-ahead search, its attributes, the scroll bar that follows the item heights, and its skinned drawing.
#include "CGUIListBox.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <string>

#include "GUIControlSupport.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/io/CAttributes.h"
#include "orvane/os.h"

namespace orvane::gui {

namespace {

// The skin colour each override kind falls back on, and the attribute
// names that carry an item's overrides.
constexpr EGUI_DEFAULT_COLOR DEFAULT_COLORS[EGUI_LBC_COUNT] = {EGDC_BUTTON_TEXT, EGDC_HIGH_LIGHT_TEXT, EGDC_ICON,
                                                               EGDC_ICON_HIGH_LIGHT};
// Both name tables are indexed by colour kind and must keep the order of DEFAULT_COLORS. With the
// index joined on, item 3 stores its text colour as "UseColText3" and "ColText3".
constexpr const char* USE_NAMES[EGUI_LBC_COUNT] = {"UseColText", "UseColTextHl", "UseColIcon", "UseColIconHl"};
constexpr const char* COLOR_NAMES[EGUI_LBC_COUNT] = {"ColText", "ColTextHl", "ColIcon", "ColIconHl"};

// An item's attribute name: the index joins the name as decimal text.
std::string indexed(const char* name, u32 index) { return name + std::to_string(index); }

}  // namespace

// The scroll bar lies along the right edge, 14 wide without a skin: in a list 200 wide it spans
// 186 to 200. Its alignment ties both its sides to the right edge and its bottom to the list's, so
// it follows a resize.
CGUIListBox::CGUIListBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                         const core::rect<s32>& rectangle, bool clip, bool drawBack, bool moveOverSelect)
    : IGUIListBox(environment, parent, id, rectangle), mDrawBack(drawBack), mMoveOverSelect(moveOverSelect) {
  const IGUISkinPtr skin = environment ? environment->getSkin() : nullptr;
  const s32 s = skin ? skin->getSize(EGDS_SCROLLBAR_SIZE) : 14;
  const s32 w = mRelativeRect.getWidth(), h = mRelativeRect.getHeight();
  mScrollBar = new CGUIScrollBar(false, environment, this, 0, core::rect<s32>(w - s, 0, w, h), !clip);
  mScrollBar->setSubElement(true);
  mScrollBar->setTabStop(false);
  mScrollBar->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
  mScrollBar->setVisible(false);
  mScrollBar->setPos(0);
  setNotClipped(!clip);
  setTabStop(true);
  setTabOrder(-1);
  // Runs after the bar exists, since it leads to recalculateItemHeight, which sets the bar's range
  // and visibility.
  updateAbsoluteRect();
}

CGUIListBox::~CGUIListBox() {
  mScrollBar = nullptr;
  mIconBank = nullptr;
  mFont = nullptr;
}

// The pointer belongs to the item's text and holds only until the list or that text changes.
const wchar_t* CGUIListBox::getListItem(u32 index) const {
  return index < mItems.size() ? mItems[index].Text.c_str() : nullptr;
}

u32 CGUIListBox::addItem(const wchar_t* text, s32 icon) {
  return static_cast<u32>(insertItem(static_cast<u32>(mItems.size()), text, icon));
}

// Removing an item above the selection moves the index down with it: with 5 selected, removing 2
// leaves 4, the same item. Removing the selected item leaves none selected, and the parent is not
// told.
void CGUIListBox::removeItem(u32 index) {
  if (index >= mItems.size()) return;
  if (static_cast<s32>(index) == mSelected) {
    mSelected = -1;
  } else if (static_cast<s32>(index) < mSelected) {
    --mSelected;
    mSelectTime = os::getTime();
  }
  mItems.erase(mItems.begin() + index);
  recalculateItemHeight();
}

s32 CGUIListBox::getIcon(u32 index) const { return index < mItems.size() ? mItems[index].Icon : -1; }

void CGUIListBox::clear() {
  mItems.clear();
  mItemsIconWidth = 0;
  mSelected = -1;
  if (mScrollBar) mScrollBar->setPos(0);
  recalculateItemHeight();
}

// The kind is tested because it indexes the item's colour array directly.
void CGUIListBox::setItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorKind, video::SColor color) {
  if (index >= mItems.size() || !isColorKind(colorKind)) return;
  mItems[index].OverrideColors[colorKind] = SOverrideColor{true, color};
}

void CGUIListBox::setItemOverrideColor(u32 index, video::SColor color) {
  if (index >= mItems.size()) return;
  for (SOverrideColor& c : mItems[index].OverrideColors) c = SOverrideColor{true, color};
}

// Only the flag is dropped; the colour stays stored, and getItemOverrideColor still returns it.
void CGUIListBox::clearItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorKind) {
  if (index >= mItems.size() || !isColorKind(colorKind)) return;
  mItems[index].OverrideColors[colorKind].Use = false;
}

void CGUIListBox::clearItemOverrideColor(u32 index) {
  if (index >= mItems.size()) return;
  for (SOverrideColor& c : mItems[index].OverrideColors) c.Use = false;
}

bool CGUIListBox::hasItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorKind) const {
  return index < mItems.size() && isColorKind(colorKind) && mItems[index].OverrideColors[colorKind].Use;
}

video::SColor CGUIListBox::getItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorKind) const {
  if (index >= mItems.size() || !isColorKind(colorKind)) return video::SColor(0);
  return mItems[index].OverrideColors[colorKind].Color;
}

video::SColor CGUIListBox::getItemDefaultColor(EGUI_LISTBOX_COLOR colorKind) const {
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  if (!skin || !isColorKind(colorKind)) return video::SColor(0);
  return skin->getColor(DEFAULT_COLORS[colorKind]);
}

// Does not test kind, so callers must pass a valid one.
video::SColor CGUIListBox::itemColor(const SItem& item, EGUI_LISTBOX_COLOR kind) const {
  return item.OverrideColors[kind].Use ? item.OverrideColors[kind].Color : getItemDefaultColor(kind);
}

void CGUIListBox::setItem(u32 index, const wchar_t* text, s32 icon) {
  if (index >= mItems.size()) return;
  mItems[index].Text = text ? text : L"";
  mItems[index].Icon = icon;
  recalculateItemHeight();
  // The icon column only widens here. Changing to a narrower icon does not shrink it; clear sets
  // it back to 0.
  widenIconColumn(icon);
}

// An index equal to the item count appends; a larger one gives -1 and changes nothing. Null text
// becomes an empty string.
s32 CGUIListBox::insertItem(u32 index, const wchar_t* text, s32 icon) {
  if (index > mItems.size()) return -1;
  SItem item;
  item.Text = text ? text : L"";
  item.Icon = icon;
  mItems.insert(mItems.begin() + index, std::move(item));
  recalculateItemHeight();
  widenIconColumn(icon);
  return static_cast<s32>(index);
}

void CGUIListBox::swapItems(u32 indexA, u32 indexB) {
  if (indexA >= mItems.size() || indexB >= mItems.size()) return;
  std::swap(mItems[indexA], mItems[indexB]);
}

void CGUIListBox::setSelected(s32 index) {
  // The cast sends negative indices far above any item count, so one comparison turns both -1 and
  // a too large index into -1.
  mSelected = static_cast<u32>(index) < mItems.size() ? index : -1;
  mSelectTime = os::getTime();
  recalculateScrollPosition();
}

// A row is the height of "A" plus 4, measured again only when the skin's font changes. With a font
// height of 12, rows are 16, and 20 items make 320; a list 100 high then scrolls up to 220 and
// shows its bar. Without a font the row height is 0, which other methods test before dividing.
void CGUIListBox::recalculateItemHeight() {
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  const IGUIFontPtr font = skin ? skin->getFont(EGDF_DEFAULT) : nullptr;
  if (font != mFont) {
    mFont = font;
    mItemHeight = 0;
    if (mFont) mItemHeight = static_cast<s32>(mFont->getDimension(L"A").Height) + 4;
  }
  mTotalItemHeight = mItemHeight * static_cast<s32>(mItems.size());
  if (!mScrollBar) return;
  mScrollBar->setMax(mTotalItemHeight - mAbsoluteRect.getHeight());
  mScrollBar->setVisible(mAbsoluteRect.getHeight() < mTotalItemHeight);
}

// The icon's first frame decides its width. Without an icon bank, or with an index the bank does
// not hold, the column stays as it is.
void CGUIListBox::widenIconColumn(s32 icon) {
  if (!mIconBank || icon < 0) return;
  const std::vector<SGUISprite>& sprites = mIconBank->getSpriteArray();
  if (static_cast<u32>(icon) >= sprites.size() || sprites[icon].Frames.empty()) return;
  const u32 rect = sprites[icon].Frames[0].rectNumber;
  const std::vector<core::rect<s32>>& rects = mIconBank->getRectangles();
  if (rect < rects.size()) mItemsIconWidth = std::max(mItemsIconWidth, rects[rect].getWidth());
}

// Scrolls just far enough to show the selected row whole, or the end of the list when nothing is
// selected. With rows of 16, height 100 and position 0, row 10 starts at 160, past the limit of
// 84, so the position becomes 160 - 100 + 16 = 76.
void CGUIListBox::recalculateScrollPosition() {
  if (!mAutoScroll || !mScrollBar) return;
  const s32 selPos = (mSelected == -1 ? mTotalItemHeight : mSelected * mItemHeight) - mScrollBar->getPos();
  const s32 height = mAbsoluteRect.getHeight();
  if (selPos < 0)
    mScrollBar->setPos(mScrollBar->getPos() + selPos);
  else if (selPos > height - mItemHeight)
    mScrollBar->setPos(mScrollBar->getPos() + selPos - height + mItemHeight);
}

bool CGUIListBox::postToParent(s32 kind) { return control::postToParent(this, kind); }

// Turns a screen height into a row, less 1 for the border. With the bar at 32, the list's top at
// 100 and rows of 16, y 150 gives 81 / 16 = row 5. A click below the last row picks the last row.
void CGUIListBox::selectItemAt(s32 y) {
  const s32 old = mSelected;
  if (mItemHeight != 0)
    mSelected = (mScrollBar->getPos() + y - mAbsoluteRect.UpperLeftCorner.Y - 1) / mItemHeight;
  if (mSelected < 0) mSelected = 0;
  // Must follow the test for negative values: in an empty list that one gives 0, and this one
  // brings it back to -1.
  if (mSelected >= static_cast<s32>(mItems.size())) mSelected = static_cast<s32>(mItems.size()) - 1;
  recalculateScrollPosition();
  const u32 now = os::getTime();
  if (mParent) postToParent(mSelected == old && now < mSelectTime + SELECTED_AGAIN_MS ? EGEK_LISTBOX_SELECTED_AGAIN
                                                                                       : EGEK_LISTBOX_CHANGED);
  // Set after the event is chosen, because the test above needs the time of the previous
  // selection.
  mSelectTime = now;
}

// Compares without regard to case. The length test comes first so that the loop stays inside the
// item's text.
bool CGUIListBox::startsWithKeyBuffer(const SItem& item) const {
  if (item.Text.size() < mKeyBuffer.size()) return false;
  for (size_t i = 0; i < mKeyBuffer.size(); ++i)
    if (std::towlower(static_cast<wint_t>(item.Text[i])) != std::towlower(static_cast<wint_t>(mKeyBuffer[i])))
      return false;
  return true;
}

// Finds the next item that starts with the keys typed in quick succession. With "Anna", "Bob" and
// "Ben", b selects Bob, a second b moves on to Ben and a third wraps round to Bob. Typing b and
// then e gives "be" and selects Ben.
void CGUIListBox::typeAhead(wchar_t c) {
  const u32 now = os::getTime();
  // The unsigned difference stays right when the clock wraps. A repeat of a lone letter leaves the
  // buffer as it is, which is what lets the same key step through the matches.
  if (now - mLastKeyTime > TYPE_AHEAD_MS)
    mKeyBuffer.assign(1, c);
  else if (mKeyBuffer.size() != 1 || mKeyBuffer[0] != c)
    mKeyBuffer += c;
  mLastKeyTime = now;

  const s32 count = static_cast<s32>(mItems.size());
  // A longer word that still fits the selected item keeps it, so typing on does not jump to the
  // next match.
  if (mSelected >= 0 && mSelected < count && mKeyBuffer.size() > 1 && startsWithKeyBuffer(mItems[mSelected])) return;
  const bool tell = mParent && !mSelecting && !mMoveOverSelect;
  for (s32 i = mSelected + 1; i < count; ++i) {
    if (!startsWithKeyBuffer(mItems[i])) continue;
    // The parent hears of the change while the old selection still answers.
    if (tell && i != mSelected) postToParent(EGEK_LISTBOX_CHANGED);
    setSelected(i);
    return;
  }
  // The search wraps to the top and ends with the selected item itself, which counts as no change.
  for (s32 i = 0; i <= mSelected && i < count; ++i) {
    if (!startsWithKeyBuffer(mItems[i])) continue;
    if (tell) {
      const bool changed = i != mSelected;
      // Unlike in the forward search, the selection is moved before the parent is told, so a
      // parent that asks for it sees the new item.
      mSelected = i;
      if (changed) postToParent(EGEK_LISTBOX_CHANGED);
    }
    setSelected(i);
    return;
  }
}

bool CGUIListBox::OnEvent(const tbx::CoreEvent& event) {
  if (!isEnabled()) return IGUIElement::OnEvent(event);
  if (control::isGUIEvent(event)) {
    const GUIEvent& gui = control::asGUIEvent(event);
    // Losing the focus ends a press whose release may go elsewhere; otherwise mSelecting would
    // stay set and mute the change events of the keys.
    if (gui.Kind == EGEK_ELEMENT_FOCUS_LOST && gui.getCaller() == this) mSelecting = false;
    // Nothing needs updating, since draw reads the bar's position each time.
    if (gui.Kind == EGEK_SCROLL_BAR_CHANGED && gui.getCaller() == mScrollBar.get()) return true;
    return IGUIElement::OnEvent(event);
  }
  switch (event.mType) {
    case tbx::IET_MOUSE_BTN_DOWN:
      if (control::asMouse(event).mButton != 0) break;
      // A press only marks the start; the item is picked on release, and only if the pointer is
      // still inside the list.
      mSelecting = true;
      return true;
    case tbx::IET_MOUSE_BTN_UP: {
      if (control::asMouse(event).mButton != 0) break;
      mSelecting = false;
      const core::position2d<s32> p = control::mousePosition(event);
      if (isPointInside(p)) selectItemAt(p.Y);
      return true;
    }
    case tbx::IET_MOUSE_MOVED:
      if ((mSelecting || mMoveOverSelect) && isPointInside(control::mousePosition(event))) return true;
      break;
    case tbx::IET_MOUSE_WHEEL: {
      const f64 delta = std::trunc(static_cast<f64>(control::asMouse(event).mWheelDelta));
      // A whole wheel step moves 10 units, and a delta of 0.5 is cut to 0. The clamp is made in
      // floating point because casting a value beyond the int range is undefined.
      const f64 moved = std::clamp(mScrollBar->getPos() - delta * 10.0, -2147483648.0, 2147483647.0);
      mScrollBar->setPos(static_cast<s32>(moved));
      return true;
    }
    case tbx::IET_KEY_PRESSED: {
      const s32 key = control::asKey(event).mKeyCode;
      const s32 page = mItemHeight != 0 ? mAbsoluteRect.getHeight() / mItemHeight : 0;
      // 64 bits keep the sums from overflowing; next may leave the list here and is brought back
      // after the switch.
      s64 next;
      switch (key) {
        case control::KEY_UP:
          next = static_cast<s64>(mSelected) - 1;
          break;
        case control::KEY_DOWN:
          next = static_cast<s64>(mSelected) + 1;
          break;
        case control::KEY_HOME:
          next = 0;
          break;
        case control::KEY_END:
          next = static_cast<s64>(mItems.size()) - 1;
          break;
        case control::KEY_PAGE_UP:
          next = static_cast<s64>(mSelected) - page;
          break;
        case control::KEY_PAGE_DOWN:
          next = static_cast<s64>(mSelected) + page;
          break;
        default:
          if (control::asKey(event).mChar == 0) return IGUIElement::OnEvent(event);
          typeAhead(static_cast<wchar_t>(control::asKey(event).mChar));
          return true;
      }
      const s32 old = mSelected;
      // With 2 selected and 6 rows to a page, page up gives -4 and so 0. The empty list is handled
      // apart because std::clamp needs its lower bound not to exceed the upper.
      mSelected = mItems.empty() ? -1 : static_cast<s32>(std::clamp<s64>(next, 0, s64(mItems.size()) - 1));
      recalculateScrollPosition();
      if (mSelected != old && mParent && !mSelecting && !mMoveOverSelect) postToParent(EGEK_LISTBOX_CHANGED);
      return true;
    }
    case tbx::IET_KEY_RELEASED: {
      const s32 key = control::asKey(event).mKeyCode;
      if (key != control::KEY_RETURN && key != control::KEY_ACTIVATE) break;
      // Sent on release and without a look at the selection, so the parent may find none when it
      // asks.
      if (mParent) postToParent(EGEK_LISTBOX_SELECTED_AGAIN);
      return true;
    }
    default:
      break;
  }
  return IGUIElement::OnEvent(event);
}

// The base class goes first because the scroll range depends on the new height.
void CGUIListBox::updateAbsoluteRect() {
  IGUIElement::updateAbsoluteRect();
  recalculateItemHeight();
}

void CGUIListBox::draw() {
  if (!isVisible()) return;
  // Run at each draw so that a new skin or font takes effect without a call from outside.
  recalculateItemHeight();
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  if (skin) {
    const s32 barSize = skin->getSize(EGDS_SCROLLBAR_SIZE);
    const bool bar = mScrollBar && mScrollBar->isVisible();
    core::rect<s32> clientClip(mAbsoluteRect.UpperLeftCorner.X + 1, mAbsoluteRect.UpperLeftCorner.Y + 1,
                               mAbsoluteRect.LowerRightCorner.X - (bar ? barSize : 0),
                               mAbsoluteRect.LowerRightCorner.Y - 1);
    // Saved before the clipping below, so a partly hidden list keeps the full width of its rows
    // and just draws less of them.
    const s32 itemRight = clientClip.LowerRightCorner.X;
    clientClip.clipAgainst(mAbsoluteClippingRect);
    skin->drawSunkenPane(this, skin->getColor(EGDC_3D_HIGH_LIGHT), true, mDrawBack, mAbsoluteRect, &clientClip);

    const s32 scroll = mScrollBar ? mScrollBar->getPos() : 0;
    // The first row starts above the list by the scroll position; each later one is a row height
    // lower.
    core::rect<s32> item(mAbsoluteRect.UpperLeftCorner.X + 1, mAbsoluteRect.UpperLeftCorner.Y - scroll, itemRight,
                         mAbsoluteRect.UpperLeftCorner.Y - scroll + mItemHeight);
    const u32 now = os::getTime();
    for (s32 i = 0; i < static_cast<s32>(mItems.size()); ++i) {
      // Rows out of sight are skipped but still move the rectangle on. Rows that touch an edge are
      // drawn and cut by clientClip.
      if (item.LowerRightCorner.Y >= mAbsoluteRect.UpperLeftCorner.Y &&
          item.UpperLeftCorner.Y <= mAbsoluteRect.LowerRightCorner.Y) {
        const bool selected = i == mSelected;
        if (selected) skin->drawRectangle(this, skin->getColor(EGDC_HIGH_LIGHT), item, &clientClip);
        if (mFont) {
          if (mIconBank && mItems[i].Icon >= 0) {
            // The sprite is drawn centred, so this is the middle of the icon column: 3 pixels in
            // plus half its width.
            const core::position2d<s32> at(item.UpperLeftCorner.X + 3 + mItemsIconWidth / 2,
                                           item.UpperLeftCorner.Y + item.getHeight() / 2);
            mIconBank->drawSprite(static_cast<u32>(mItems[i].Icon), at, &clientClip,
                                  itemColor(mItems[i], selected ? EGUI_LBC_ICON_HIGHLIGHT : EGUI_LBC_ICON),
                                  selected ? mSelectTime : 0,
                                  selected ? now : 0, false, true);
          }
          core::rect<s32> text = item;
          // Text starts behind the icon column with 3 pixels on either side: 22 in for icons 16
          // wide, 6 without icons.
          text.UpperLeftCorner.X += 3 + mItemsIconWidth + 3;
          mFont->draw(mItems[i].Text.c_str(), text,
                      itemColor(mItems[i], selected ? EGUI_LBC_TEXT_HIGHLIGHT : EGUI_LBC_TEXT), false, true,
                      &clientClip);
        }
      }
      item += core::position2d<s32>(0, mItemHeight);
    }
  }
  IGUIElement::draw();
}

// Icons are not written, so items come back from a file without one.
void CGUIListBox::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options) const {
  IGUIElement::serializeAttributes(out, options);
  out->addBool("DrawBack", mDrawBack);
  out->addBool("MoveOverSelect", mMoveOverSelect);
  out->addBool("AutoScroll", mAutoScroll);
  out->addInt("ItemCount", static_cast<s32>(mItems.size()));
  for (u32 i = 0; i < mItems.size(); ++i) {
    out->addString(indexed("text", i).c_str(), mItems[i].Text.c_str());
    for (s32 kind = 0; kind < EGUI_LBC_COUNT; ++kind) {
      const SOverrideColor& c = mItems[i].OverrideColors[kind];
      out->addBool(indexed(USE_NAMES[kind], i).c_str(), c.Use);
      // Written only when in use; the reader checks the flag before it asks for the colour.
      if (c.Use) out->addColor(indexed(COLOR_NAMES[kind], i).c_str(), c.Color);
    }
  }
}

void CGUIListBox::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options) {
  // Old items go first, so the indices used below start at 0 and match those in the attribute
  // names.
  clear();
  mDrawBack = in->getAttributeAsBool("DrawBack");
  mMoveOverSelect = in->getAttributeAsBool("MoveOverSelect");
  mAutoScroll = in->getAttributeAsBool("AutoScroll");
  IGUIElement::deserializeAttributes(in, options);
  // Each item writes at least its text, so a count beyond the attributes
  // present comes from a damaged file.
  const s32 count = std::clamp<s32>(in->getAttributeAsInt("ItemCount"), 0, static_cast<s32>(in->getAttributeCount()));
  for (s32 i = 0; i < count; ++i) {
    const u32 index = static_cast<u32>(i);
    addItem(in->getAttributeAsStringW(indexed("text", index).c_str()).c_str(), -1);
    for (s32 kind = 0; kind < EGUI_LBC_COUNT; ++kind) {
      // Taken after addItem, whose insertion may move the items in memory and leave an earlier
      // reference dangling.
      SOverrideColor& c = mItems[index].OverrideColors[kind];
      c.Use = in->getAttributeAsBool(indexed(USE_NAMES[kind], index).c_str());
      if (c.Use) c.Color = in->getAttributeAsColor(indexed(COLOR_NAMES[kind], index).c_str());
    }
  }
}

}  // namespace orvane::gui
