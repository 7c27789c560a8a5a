// The combo box: its items and selection, the list it opens and closes,
// the choices and focus changes that close it, the field drawn in the focus
// colours, and its attributes.
#include "CGUIComboBox.h"

#include <algorithm>
#include <string>

#include "GUIControlSupport.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/io/CAttributes.h"

namespace orvane::gui {

namespace {

// Turns a number read from attributes into an alignment. A value outside the enumeration, such as
// a negative one, gives the fallback, so the cast cannot produce an unknown alignment.
EGUIAlignment alignmentOr(s32 value, EGUIAlignment fallback) {
  return value >= EGUIA_UPPERLEFT && value <= EGUIA_SCALE ? static_cast<EGUIAlignment>(value) : fallback;
}

}  // namespace

CGUIComboBox::CGUIComboBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                           const core::rect<s32>& rectangle)
    : IGUIComboBox(environment, parent, id, rectangle) {
  const IGUISkinPtr skin = environment ? environment->getSkin() : nullptr;
  const s32 bw = skin ? skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) : 15;
  const s32 w = rectangle.getWidth(), h = rectangle.getHeight();
  // The button keeps 2 pixels from the box's edges. In a box of 100 x 20 with a button width of 15
  // it spans 83 to 98 across and 2 to 18 down, and the text field below ends at 100 - 15 - 2 = 83,
  // right where the button begins.
  mDropDownButton = environment->addButton(core::rect<s32>(w - bw - 2, 2, w - 2, h - 2), this, -1, L"", nullptr);
  if (skin && skin->getSpriteBank()) {
    mDropDownButton->setSpriteBank(skin->getSpriteBank());
    const s32 icon = static_cast<s32>(skin->getIcon(EGDI_CURSOR_DOWN));
    mDropDownButton->setSprite(EGBS_BUTTON_UP, icon, skin->getColor(EGDC_WINDOW_SYMBOL), false);
    mDropDownButton->setSprite(EGBS_BUTTON_DOWN, icon, skin->getColor(EGDC_WINDOW_SYMBOL), false);
  }
  // Both side edges follow the box's right edge while top and bottom follow their own, so on a
  // resize the button keeps its width and stays at the right. The field's left edge stays put
  // instead, so the field takes up the change in width.
  mDropDownButton->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
  mDropDownButton->setSubElement(true);
  mDropDownButton->setTabStop(false);

  const core::rect<s32> field(2, 2, mRelativeRect.getWidth() - mDropDownButton->getRelativeRect().getWidth() - 2,
                              mRelativeRect.getHeight() - 2);
  mTextField = environment->addStaticText(L"", field, false, false, this, -1, false);
  mTextField->setSubElement(true);
  mTextField->setAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
  mTextField->setTextAlignment(EGUIA_UPPERLEFT, EGUIA_CENTER);
  // draw() chooses the text colour through the override colour, according to the focus.
  mTextField->enableOverrideColor(true);

  setNotClipped(true);
  setTabStop(true);
  setTabOrder(-1);
}

CGUIComboBox::~CGUIComboBox() {
  mItems.clear();
  mPopUpList = nullptr;
  mTextField = nullptr;
  mDropDownButton = nullptr;
}

// getText() passes the selection through here as unsigned: -1 becomes 4294967295, which lies
// beyond the items and so gives null.
const wchar_t* CGUIComboBox::getItem(u32 index) const {
  return index < mItems.size() ? mItems[index].c_str() : nullptr;
}

u32 CGUIComboBox::addItem(const wchar_t* text) {
  mItems.emplace_back(text ? text : L"");
  // With nothing selected the first item is chosen, not necessarily the new one: after
  // setSelected(-1) on two items, adding a third selects item 0. The parent is not told.
  if (mSelected == -1) setSelected(0);
  return static_cast<u32>(mItems.size() - 1);
}

void CGUIComboBox::removeItem(u32 index) {
  if (index >= mItems.size()) return;
  if (static_cast<s32>(index) == mSelected) setSelected(-1);
  mItems.erase(mItems.begin() + index);
}

void CGUIComboBox::clear() {
  mItems.clear();
  // -1 passes the range check of setSelected even with no items left, and it empties the field.
  setSelected(-1);
}

void CGUIComboBox::setSelected(s32 index) {
  // An index out of range is ignored and the old selection stays. The field's text is changed
  // together with mSelected, so the two agree; the parent hears nothing, as reporting is left to
  // OnEvent.
  if (index < -1 || index >= static_cast<s32>(mItems.size())) return;
  mSelected = index;
  mTextField->setText(index == -1 ? L"" : mItems[static_cast<u32>(index)].c_str());
}

void CGUIComboBox::setTextAlignment(EGUIAlignment horizontal, EGUIAlignment vertical) {
  mHTextAlign = horizontal;
  mVTextAlign = vertical;
  mTextField->setTextAlignment(horizontal, vertical);
}

void CGUIComboBox::toggleListBox() {
  if (mPopUpList) {
    // The list's own code may still be running below this call.
    const IGUIElementPtr closing = mPopUpList;
    // The focus goes to the box while the list is still in place. OnEvent accepts the box as the
    // next holder of the focus, so this step does not call toggleListBox a second time.
    mEnvironment->setFocus(this);
    mPopUpList->remove();
    mPopUpList = nullptr;
    return;
  }
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  if (!skin) return;
  // The list is a child of the box, so raising the box among its siblings raises the list with it.
  if (mParent) mParent->bringToFront(IGUIElementPtr(this));
  // The list shows one to five rows, an empty one still having the height of one. With a font 12
  // pixels high, eight items give 5 * (12 + 4) = 80 pixels.
  const s32 rows = std::clamp<s32>(static_cast<s32>(mItems.size()), 1, 5);
  const IGUIFontPtr font = skin->getFont(EGDF_DEFAULT);
  const s32 listHeight = font ? rows * (static_cast<s32>(font->getDimension(L"A").Height) + 4) : rows;
  const s32 w = mAbsoluteRect.getWidth(), h = mAbsoluteRect.getHeight();
  mPopUpList = new CGUIListBox(mEnvironment, this, -1, core::rect<s32>(0, h, w, h + listHeight), false, true, true);
  mPopUpList->setSubElement(true);
  for (const core::stringw& item : mItems) mPopUpList->addItem(item.c_str());
  // The items must be in the list before one of them can be selected. The focus comes last, since
  // OnEvent relies on the list or something inside it holding the focus to notice when the user
  // goes elsewhere.
  mPopUpList->setSelected(mSelected);
  mEnvironment->setFocus(mPopUpList.get());
}

void CGUIComboBox::notifySelectionChanged() { control::postToParent(this, EGEK_COMBO_BOX_CHANGED); }

bool CGUIComboBox::OnEvent(const tbx::CoreEvent& event) {
  if (!isEnabled() || !control::isGUIEvent(event)) return IGUIElement::OnEvent(event);
  // The parent hearing of a choice may take the box out of the tree, and
  // closing the list drops it while its own code may still run.
  const SKeepAlive keep(this);
  // This second reference keeps the list alive to the end of the event, although toggleListBox
  // clears mPopUpList.
  const IGUIElementPtr list = mPopUpList;
  const GUIEvent& e = control::asGUIEvent(event);
  switch (e.Kind) {
    case EGEK_ELEMENT_FOCUS_LOST: {
      IGUIElement* next = e.getElement();
      // The list closes when the focus leaves it for something outside the box's own parts. The
      // drop-down button is excepted because its click toggles the list anyway: closing here first
      // would make that click open it again.
      if (list && (mEnvironment->hasFocus(list.get()) || list->isAncestorOf(e.getCaller())) && next != this &&
          next != mDropDownButton.get() && !list->isAncestorOf(next))
        toggleListBox();
      break;
    }
    case EGEK_BUTTON_CLICKED:
      if (e.getCaller() == mDropDownButton.get()) {
        toggleListBox();
        return true;
      }
      break;
    case EGEK_LISTBOX_CHANGED:
    case EGEK_LISTBOX_SELECTED_AGAIN:
      // Choosing the item already selected also closes the list and is reported. The selection is
      // stored and the list closed before the parent is told, so its handler finds the box in its
      // final state and may even remove it.
      if (list && e.getCaller() == list.get()) {
        setSelected(mPopUpList->getSelected());
        if (mSelected < 0 || mSelected >= static_cast<s32>(mItems.size())) setSelected(-1);
        toggleListBox();
        notifySelectionChanged();
      }
      // The list's own events stop here; the parent gets the combo box's event instead.
      return true;
    default:
      break;
  }
  return IGUIElement::OnEvent(event);
}

void CGUIComboBox::draw() {
  if (!isVisible()) return;
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  if (!skin) return;
  const IGUIElementPtr focus = mEnvironment->getFocus();
  // The colours are chosen on the first draw and then again when another element has the focus.
  // The box counts as focused when one of its children is, the open list included.
  if (!mFocusColoursChosen || focus.get() != mLastFocusSeen) {
    mFocusColoursChosen = true;
    mShowsFocus = focus.get() == this || isAncestorOf(focus.get());
    mLastFocusSeen = focus.get();
    mTextField->setBackgroundColor(skin->getColor(EGDC_HIGH_LIGHT));
    mTextField->setDrawBackground(mShowsFocus);
    mTextField->setOverrideColor(skin->getColor(mShowsFocus ? EGDC_HIGH_LIGHT_TEXT : EGDC_BUTTON_TEXT));
  }
  skin->drawSunkenPane(this, skin->getColor(EGDC_3D_HIGH_LIGHT), true, true, mAbsoluteRect, &mAbsoluteClippingRect);
  IGUIElement::draw();
}

void CGUIComboBox::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options) const {
  IGUIElement::serializeAttributes(out, options);
  out->addEnum("HTextAlign", mHTextAlign, getAlignmentNameTable());
  out->addEnum("VTextAlign", mVTextAlign, getAlignmentNameTable());
  out->addInt("Selected", mSelected);
  out->addInt("ItemCount", static_cast<s32>(mItems.size()));
  for (u32 k = 0; k < mItems.size(); ++k)
    out->addString(control::itemAttributeName("Item", k, "Text").c_str(), mItems[k].c_str());
}

void CGUIComboBox::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options) {
  IGUIElement::deserializeAttributes(in, options);
  setTextAlignment(alignmentOr(in->getAttributeAsEnumeration("HTextAlign", getAlignmentNameTable()), EGUIA_UPPERLEFT),
                   alignmentOr(in->getAttributeAsEnumeration("VTextAlign", getAlignmentNameTable()), EGUIA_CENTER));
  // Emptying first also resets the selection to -1, so the first addItem below selects item 0.
  clear();
  // Each item has an attribute of its own: a count beyond them comes from a
  // damaged file, and the items end at the first one missing. Files of
  // older writers name the items by one character of their index, item 0
  // by the bare "Item"; such names repeat after 256 items.
  const control::SItemAttributeNames names(in, "Item");
  for (u32 k = 0, count = names.count(); k < count; ++k) {
    const std::string name = names("Item", k, "Text");
    if (!in->existsAttribute(name.c_str())) break;
    addItem(in->getAttributeAsStringW(name.c_str()).c_str());
  }
  // This comes after the items because an index is checked against them. A saved -1 undoes the
  // automatic choice of item 0, while an index beyond the items is ignored and leaves it: with
  // three items, a saved 7 ends as 0.
  setSelected(in->getAttributeAsInt("Selected"));
}

}  // namespace orvane::gui
