/*
 * Holds the tree of GUI elements and keeps their rectangles in step. A parent owns counted
 * references to its children in mChildren, while a child points back with a plain mParent that is
 * cleared when the link ends. Geometry flows downwards: setRelativeRect records scale fractions
 * and the wished rectangle, then updateAbsoluteRect derives the relative, absolute and clipping
 * rectangles and repeats this for the children. Drawing also runs from parent to child, whereas an
 * unhandled event climbs to the parent. The order of mChildren is the stacking order, with the
 * last child on top.
 */
#include "orvane/gui/IGUIElement.h"

#include <algorithm>

#include "orvane/io/CAttributes.h"

namespace orvane::gui {

// The table of live elements (GUIEvent.cpp).
u32 registerElementHandle(IGUIElement* element);
void releaseElementHandle(u32 handle);

namespace {

// The position of a name is the type code that getTypeName looks up, so a new type needs its name
// at the matching place. The closing nullptr marks the end for callers that walk the table without
// a count.
const char* const ELEMENT_TYPE_NAMES[EGUIET_COUNT + 1] = {"button",     "checkBox",    "comboBox",       "contextMenu",
                                          "menu",       "editBox",     "fileOpenDialog", "colorSelectDialog",
                                          "inOutFader", "image",       "listBox",        "meshViewer",
                                          "messageBox", "modalScreen", "scrollBar",      "spinBox",
                                          "staticText", "tab",         "tabControl",     "table",
                                          "toolbar",    "window",      nullptr};

// Gives the new place of one edge after the parent's size on that axis changed by change. A
// centred edge takes half of it, truncated toward zero: 5 moves it by 2, -5 by -2. A scaled edge
// ignores its old place altogether: a fraction of 0.25 in a parent 200 wide gives 50.
s32 moveEdge(s32 edge, EGUIAlignment alignment, s32 change, f32 fraction, f32 parentSize) {
  switch (alignment) {
    case EGUIA_LOWERRIGHT:
      return edge + change;
    case EGUIA_CENTER:
      return edge + change / 2;
    case EGUIA_SCALE:
      return static_cast<s32>(static_cast<f64>(fraction) * static_cast<f64>(parentSize));
    default:
      return edge;
  }
}

// A fraction of the parent's size; 0 when the parent has no size (the
// division would give infinity or NaN, which no integer can hold).
f32 fractionOf(s32 edge, s32 size) {
  return size != 0 ? static_cast<f32>(edge) / static_cast<f32>(size) : 0.0f;
}

}  // namespace

const char* const* getElementTypeNameTable() { return ELEMENT_TYPE_NAMES; }

const char* const* getAlignmentNameTable() {
  static const char* const names[] = {"upperLeft", "lowerRight", "center", "scale", nullptr};
  return names;
}

IGUIElement::IGUIElement(s32 type, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                         const core::rect<s32>& rectangle)
    : mRelativeRect(rectangle),
      mAbsoluteRect(rectangle),
      mAbsoluteClippingRect(rectangle),
      mDesiredRect(rectangle),
      mID(id),
      mEnvironment(environment),
      mType(type),
      mHandle(registerElementHandle(this)) {
  SetEnabled(true);
  if (parent) {
    // The temporary reference goes at the end of the statement, leaving the
    // parent's entry as the only one.
    parent->addChild(IGUIElementPtr(this));
  }
  // mParent was set by addChild just above. The rectangle given is relative to the parent, so it
  // is shifted by the parent's corner and then clipped. Size limits and alignments play no part
  // until updateAbsoluteRect runs.
  if (mParent) {
    mLastParentRect = mParent->mAbsoluteRect;
    mAbsoluteRect = rectangle + mParent->mAbsoluteRect.UpperLeftCorner;
    mAbsoluteClippingRect = mAbsoluteRect;
    clipTo(mAbsoluteClippingRect, mParent->mAbsoluteClippingRect);
  }
}

// A child with references elsewhere outlives this element, so its back pointer is cleared before
// the list lets go of it; otherwise it would point at a destroyed parent.
IGUIElement::~IGUIElement() {
  for (const IGUIElementPtr& child : mChildren) child->mParent = nullptr;
  mChildren.clear();
  releaseElementHandle(mHandle);
}

// An event climbs one parent at a time; at the root, with nobody left to ask, it is reported as
// not handled.
bool IGUIElement::OnEvent(const tbx::CoreEvent& event) { return mParent ? mParent->OnEvent(event) : false; }

// Shrinks r to the part it shares with clip. With no overlap the upper left corner is pulled onto
// the lower right, so the result is empty but not inverted: 50 to 80 clipped by 0 to 40 first
// becomes 50 to 40, then 40 to 40.
void IGUIElement::clipTo(core::rect<s32>& r, const core::rect<s32>& clip) {
  r.LowerRightCorner.X = std::min(r.LowerRightCorner.X, clip.LowerRightCorner.X);
  r.LowerRightCorner.Y = std::min(r.LowerRightCorner.Y, clip.LowerRightCorner.Y);
  r.UpperLeftCorner.X = std::max(r.UpperLeftCorner.X, clip.UpperLeftCorner.X);
  r.UpperLeftCorner.Y = std::max(r.UpperLeftCorner.Y, clip.UpperLeftCorner.Y);
  if (r.UpperLeftCorner.Y > r.LowerRightCorner.Y) r.UpperLeftCorner.Y = r.LowerRightCorner.Y;
  if (r.UpperLeftCorner.X > r.LowerRightCorner.X) r.UpperLeftCorner.X = r.LowerRightCorner.X;
}

// Recomputes this element and its whole subtree from mDesiredRect and the parent's current
// rectangles. The parent must be up to date first, since its absolute and clipping rectangles are
// read as they stand.
void IGUIElement::updateAbsoluteRect() {
  core::rect<s32> parentRect;
  core::rect<s32> clip;
  if (mParent) {
    parentRect = mParent->mAbsoluteRect;
    // Such an element may reach beyond its parent, but is still cut at the clipping rectangle of
    // the topmost ancestor.
    if (mNoClip) {
      const IGUIElement* root = this;
      while (root->mParent) root = root->mParent;
      clip = root->mAbsoluteClippingRect;
    } else {
      clip = mParent->mAbsoluteClippingRect;
    }
  }
  // This is a reference, so alignment changes the wished rectangle for good. The size limits
  // further down work on the copy in mRelativeRect and leave the wish as it is.
  core::rect<s32>& d = mDesiredRect;
  // Edges that all stay upper-left follow nothing.
  if ((mAlignLeft | mAlignRight | mAlignTop | mAlignBottom) != EGUIA_UPPERLEFT) {
    // The change is measured from the parent rectangle seen at the last update, which is replaced
    // at the end of this method. A second call with the same parent therefore gives 0 and moves
    // nothing twice.
    const s32 dx = parentRect.getWidth() - mLastParentRect.getWidth();
    const s32 dy = parentRect.getHeight() - mLastParentRect.getHeight();
    const f32 fw = (mAlignLeft == EGUIA_SCALE || mAlignRight == EGUIA_SCALE)
                       ? static_cast<f32>(parentRect.getWidth())
                       : 0.0f;
    const f32 fh = (mAlignTop == EGUIA_SCALE || mAlignBottom == EGUIA_SCALE)
                       ? static_cast<f32>(parentRect.getHeight())
                       : 0.0f;

    d.UpperLeftCorner.X = moveEdge(d.UpperLeftCorner.X, mAlignLeft, dx, mScaleRect[0], fw);
    d.LowerRightCorner.X = moveEdge(d.LowerRightCorner.X, mAlignRight, dx, mScaleRect[2], fw);
    d.UpperLeftCorner.Y = moveEdge(d.UpperLeftCorner.Y, mAlignTop, dy, mScaleRect[1], fh);
    d.LowerRightCorner.Y = moveEdge(d.LowerRightCorner.Y, mAlignBottom, dy, mScaleRect[3], fh);
  }

  mRelativeRect = d;
  // Both sizes are taken before any limit applies, and the maximum is tested after the minimum.
  // For a width of 30 with a minimum of 50 and a maximum of 20, both tests hold and the result is
  // 20. A maximum of 0 means no limit.
  const s32 w = d.getWidth();
  const s32 h = d.getHeight();
  core::rect<s32>& r = mRelativeRect;
  if (w < mMinSize.Width) r.LowerRightCorner.X = r.UpperLeftCorner.X + mMinSize.Width;
  if (h < mMinSize.Height) r.LowerRightCorner.Y = r.UpperLeftCorner.Y + mMinSize.Height;
  if (mMaxSize.Width != 0 && w > mMaxSize.Width) r.LowerRightCorner.X = r.UpperLeftCorner.X + mMaxSize.Width;
  if (mMaxSize.Height != 0 && h > mMaxSize.Height)
    r.LowerRightCorner.Y = r.UpperLeftCorner.Y + mMaxSize.Height;
  if (r.LowerRightCorner.X < r.UpperLeftCorner.X) std::swap(r.LowerRightCorner.X, r.UpperLeftCorner.X);
  if (r.LowerRightCorner.Y < r.UpperLeftCorner.Y) std::swap(r.LowerRightCorner.Y, r.UpperLeftCorner.Y);

  mAbsoluteRect = r + parentRect.UpperLeftCorner;
  // An element without a parent is clipped by itself, which leaves its full rectangle; the empty
  // clip from above would reduce it to nothing.
  if (!mParent) clip = mAbsoluteRect;
  mAbsoluteClippingRect = mAbsoluteRect;
  if (!mIgnoreAllClipping) clipTo(mAbsoluteClippingRect, clip);
  mLastParentRect = parentRect;

  // Children come last because they read the absolute and clipping rectangles just stored here.
  for (const IGUIElementPtr& child : mChildren) child->updateAbsoluteRect();
}

// Tests the clipped rectangle, so parts cut off by a parent are not hit. Both borders count: an X
// range of 0 to 10 accepts 11 values.
bool IGUIElement::isPointInside(const core::position2d<s32>& p) const {
  const core::rect<s32>& c = mAbsoluteClippingRect;
  return c.UpperLeftCorner.X <= p.X && p.X <= c.LowerRightCorner.X && c.UpperLeftCorner.Y <= p.Y &&
         p.Y <= c.LowerRightCorner.Y;
}

// Refuses null, the element itself and its own ancestors, as a loop in the tree would make the
// recursive walks endless. An element has one parent at most, so it leaves the old one first. Its
// absolute rectangle is not recomputed here.
void IGUIElement::addChild(const IGUIElementPtr& child) {
  if (!child || child.get() == this || child->isAncestorOf(this)) return;
  // Keeps the element alive between losing the old parent's entry and gaining the new one.
  const IGUIElementPtr keep(child);
  child->remove();
  // Taking the new parent's rectangle as the last one seen stops the next update from treating the
  // difference between the two parents as a resize.
  child->mLastParentRect = mAbsoluteRect;
  child->mParent = this;
  mChildren.push_back(child);
}

void IGUIElement::removeChild(const IGUIElementPtr& child) {
  const auto it = std::find(mChildren.begin(), mChildren.end(), child);
  if (it == mChildren.end()) return;
  // The entry's reference goes last: the child may be destroyed with it.
  const IGUIElementPtr removed = std::move(*it);
  removed->mParent = nullptr;
  mChildren.erase(it);
}

void IGUIElement::remove() {
  // Holds the element during removeChild. If the parent's entry was the last other reference, the
  // element is destroyed when this method returns, so a caller that goes on using it needs its own
  // reference.
  const IGUIElementPtr self(this);
  if (mParent) mParent->removeChild(self);
}

// An invisible element hides its whole subtree. Children are drawn in list order, so later ones
// cover earlier ones.
void IGUIElement::draw() {
  if (!isVisible()) return;
  for (const IGUIElementPtr& child : mChildren) child->draw();
}

void IGUIElement::postRender(u32 timeMs) {
  if (!isVisible()) return;
  for (const IGUIElementPtr& child : mChildren) child->postRender(timeMs);
}

// Starts from the wished rectangle, not the limited one, and goes through setRelativeRect so that
// scale fractions follow the move.
void IGUIElement::move(const core::position2d<s32>& offset) { setRelativeRect(mDesiredRect + offset); }

void IGUIElement::setText(const core::stringc& text) {
  mText.clear();
  mText.reserve(text.size());
  // Signed bytes to 16-bit characters: 0x80..0xFF become 0xFF80..0xFFFF.
  for (const char c : text)
    mText.push_back(static_cast<wchar_t>(static_cast<u16>(static_cast<s16>(static_cast<signed char>(c)))));
}

void IGUIElement::setText(const wchar_t* text) { mText = text ? text : L""; }

void IGUIElement::setToolTipText(const wchar_t* text) { mToolTipText = text ? text : L""; }

void IGUIElement::setName(const char* name) { mName = name ? name : ""; }

bool IGUIElement::bringToFront(const IGUIElementPtr& child) {
  const auto it = std::find(mChildren.begin(), mChildren.end(), child);
  if (it == mChildren.end()) return false;
  // Moves the child to the end and keeps the order of the others: A B C D with B chosen becomes A
  // C D B. The last child is drawn last and is asked first by findElementAt.
  std::rotate(it, it + 1, mChildren.end());
  return true;
}

// Searches depth first: a child is compared before its descendants, and these before its next
// sibling, so with duplicate ids the first in that order wins.
IGUIElementPtr IGUIElement::findChildById(s32 id, bool searchDescendants) const {
  for (const IGUIElementPtr& child : mChildren) {
    if (child->getID() == id) return child;
    if (searchDescendants) {
      if (IGUIElementPtr found = child->findChildById(id, true)) return found;
    }
  }
  return nullptr;
}

const char* IGUIElement::getTypeName() const {
  // Codes past the table (22 to 254) have no name of their own either.
  if (mType < 0 || mType >= EGUIET_COUNT) return "unknown";
  return ELEMENT_TYPE_NAMES[mType];
}

// Records scaled edges as fractions of the parent's size, in the order left, top, right, bottom. A
// left edge at 50 in a parent 200 wide gives 0.25. Without a parent the old fractions stay.
void IGUIElement::storeScaleFractions(const core::rect<s32>& r) {
  if (!mParent) return;
  const s32 width = mParent->mAbsoluteRect.getWidth();
  const s32 height = mParent->mAbsoluteRect.getHeight();
  if (mAlignLeft == EGUIA_SCALE) mScaleRect[0] = fractionOf(r.UpperLeftCorner.X, width);
  if (mAlignRight == EGUIA_SCALE) mScaleRect[2] = fractionOf(r.LowerRightCorner.X, width);
  if (mAlignTop == EGUIA_SCALE) mScaleRect[1] = fractionOf(r.UpperLeftCorner.Y, height);
  if (mAlignBottom == EGUIA_SCALE) mScaleRect[3] = fractionOf(r.LowerRightCorner.Y, height);
}

void IGUIElement::setRelativeRect(const core::rect<s32>& rectangle) {
  // The fractions must be stored before the update, which recomputes scaled edges from them; the
  // other way round, old fractions would overwrite the new rectangle.
  storeScaleFractions(rectangle);
  mDesiredRect = rectangle;
  updateAbsoluteRect();
}

void IGUIElement::setAlignment(EGUIAlignment left, EGUIAlignment right, EGUIAlignment top,
                               EGUIAlignment bottom) {
  mAlignLeft = left;
  mAlignRight = right;
  mAlignTop = top;
  mAlignBottom = bottom;
  // Newly scaled edges get fractions from the present wished rectangle, so the element keeps its
  // place until the parent changes size.
  storeScaleFractions(mDesiredRect);
}

// The search starts with the element itself, so a tab group finds itself.
IGUIElement* IGUIElement::findTabGroup() {
  IGUIElement* e = this;
  while (e && !e->mTabGroup) e = e->mParent;
  return e;
}

// A negative index asks for a number after the highest in use. If the search finds no tab stop,
// the order stays 0.
void IGUIElement::setTabOrder(s32 index) {
  if (index >= 0) {
    mTabOrder = index;
    return;
  }
  mTabOrder = 0;
  IGUIElement* e = findTabGroup();
  // A tab group is numbered among the other groups, which may lie anywhere in the tree, so the
  // search starts from the root.
  if (e == this && mTabGroup) {
    while (e->mParent) e = e->mParent;
  }
  if (!e) return;
  IGUIElementPtr first, closest;
  // Searching backwards from -1 turns the wanted order into a very large number, so the walk
  // normally covers everything and first ends on the highest order. With orders 0, 3 and 1 it
  // holds 3, and the new order is 4.
  e->findNextTabStop(-1, true, mTabGroup, first, closest, true);
  if (first) mTabOrder = first->mTabOrder + 1;
}

// Walks the subtree, with first and closest carried through the recursion. closest is the nearest
// order beyond startOrder in the search direction; first is the lowest order, or the highest in
// reverse, for wrapping round. True means the directly adjacent order was found and the walk
// stopped; after false both results may still be filled.
bool IGUIElement::findNextTabStop(s32 startOrder, bool reverse, bool group, IGUIElementPtr& first,
                                  IGUIElementPtr& closest, bool includeInvisible) const {
  s32 wanted = startOrder + (reverse ? -1 : 1);
  if (wanted == -2) wanted = 1073741824;
  for (const IGUIElementPtr& child : mChildren) {
    if (!includeInvisible && !child->isVisible()) continue;
    // When looking for single stops, a nested tab group is passed over with everything in it.
    if (!group && child->mTabGroup) continue;
    if (child->mTabStop && child->mTabGroup == group) {
      const s32 o = child->mTabOrder;
      if (o == wanted) {
        closest = child;
        return true;
      }
      // Going forward from 2 over orders 5, 9 and 4, closest becomes 5, ignores 9 and ends as 4.
      if (!closest) {
        if (reverse ? o < startOrder : o > startOrder) closest = child;
      } else if (reverse ? (o > closest->mTabOrder && o < startOrder)
                         : (o < closest->mTabOrder && o > startOrder)) {
        closest = child;
      }
      if (!first || (reverse ? first->mTabOrder < o : first->mTabOrder > o)) first = child;
    }
    if (child->findNextTabStop(startOrder, reverse, group, first, closest, false)) return true;
  }
  return false;
}

// Asks the topmost child first, the reverse of the drawing order. Children are tried before the
// element's own rectangle, so a child reaching outside its parent can still be found.
IGUIElementPtr IGUIElement::findElementAt(const core::position2d<s32>& point) {
  if (!isVisible()) return nullptr;
  for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
    if (IGUIElementPtr found = (*it)->findElementAt(point)) return found;
  }
  return isPointInside(point) ? IGUIElementPtr(this) : nullptr;
}

// An element counts as its own ancestor here; null has none.
bool IGUIElement::isAncestorOf(const IGUIElement* element) const {
  if (!element) return false;
  while (element != this && element->mParent) element = element->mParent;
  return element == this;
}

void IGUIElement::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions*) const {
  const char* const* alignments = getAlignmentNameTable();
  out->addInt("Id", mID);
  out->addString("Name", getName());
  out->addString("Caption", getText());
  // The wished rectangle is written, not the limited one, so size limits do not become part of the
  // saved layout.
  out->addRect("Rect", mDesiredRect);
  out->addVector2di("MinSize", core::vector2di(mMinSize.Width, mMinSize.Height));
  out->addVector2di("MaxSize", core::vector2di(mMaxSize.Width, mMaxSize.Height));
  out->addBool("NoClip", mNoClip);
  out->addBool("IgnoreAllClipping", mIgnoreAllClipping);
  out->addEnum("LeftAlign", mAlignLeft, alignments);
  out->addEnum("RightAlign", mAlignRight, alignments);
  out->addEnum("TopAlign", mAlignTop, alignments);
  out->addEnum("BottomAlign", mAlignBottom, alignments);
  out->addBool("Visible", mVisible);
  out->addBool("Enabled", mEnabled);
  out->addBool("TabStop", mTabStop);
  out->addBool("TabGroup", mTabGroup);
  out->addInt("TabOrder", mTabOrder);
}

void IGUIElement::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions*) {
  const char* const* alignments = getAlignmentNameTable();
  setID(in->getAttributeAsInt("Id"));
  setName(in->getAttributeAsString("Name").c_str());
  setText(in->getAttributeAsStringW("Caption").c_str());
  setVisible(in->getAttributeAsBool("Visible"));
  setEnabled(in->getAttributeAsBool("Enabled"));
  mTabStop = in->getAttributeAsBool("TabStop");
  mTabGroup = in->getAttributeAsBool("TabGroup");
  mTabOrder = in->getAttributeAsInt("TabOrder");
  const core::vector2di maxSize = in->getAttributeAsVector2di("MaxSize");
  mMaxSize = core::dimension2d<s32>(maxSize.X, maxSize.Y);
  updateAbsoluteRect();
  const core::vector2di minSize = in->getAttributeAsVector2di("MinSize");
  // A minimum of at least 1 on both axes keeps a loaded element from shrinking to nothing.
  mMinSize = core::dimension2d<s32>(std::max(minSize.X, 1), std::max(minSize.Y, 1));
  updateAbsoluteRect();
  mNoClip = in->getAttributeAsBool("NoClip");
  mIgnoreAllClipping = in->getAttributeAsBool("IgnoreAllClipping");
  const auto bottom = static_cast<EGUIAlignment>(in->getAttributeAsEnumeration("BottomAlign", alignments));
  const auto top = static_cast<EGUIAlignment>(in->getAttributeAsEnumeration("TopAlign", alignments));
  const auto right = static_cast<EGUIAlignment>(in->getAttributeAsEnumeration("RightAlign", alignments));
  const auto left = static_cast<EGUIAlignment>(in->getAttributeAsEnumeration("LeftAlign", alignments));
  // The alignments go before the rectangle so that setRelativeRect can store fractions for the
  // scaled edges from the loaded values. The updates above have already brought mLastParentRect up
  // to date, so centred and lower right edges are not shifted either.
  setAlignment(left, right, top, bottom);
  setRelativeRect(in->getAttributeAsRect("Rect"));
}

}  // namespace orvane::gui
