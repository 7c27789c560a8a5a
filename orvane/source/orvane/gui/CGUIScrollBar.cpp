// The scroll bar: its step buttons, the slider's geometry, paging, dragging,
// wheel and keys, its skinned drawing and its attributes.
#include "CGUIScrollBar.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "GUIControlSupport.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/io/CAttributes.h"
#include "orvane/os.h"

namespace orvane::gui {

namespace {

// A position plus or minus a step, held in 32 bits.
s32 scrollStep(s32 pos, s64 step) {
  // The sum is formed in 64 bits, so a step taken near the 32-bit limits is cut off there instead
  // of wrapping: 2147483640 plus 50 gives 2147483647.
  const s64 sum = static_cast<s64>(pos) + step;
  return static_cast<s32>(std::clamp<s64>(sum, std::numeric_limits<s32>::min(), std::numeric_limits<s32>::max()));
}

// Drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2. NaN, which never equals
// itself, gives 0, and the clamp comes before the cast because converting a double outside the
// 32-bit range is undefined.
s32 scrollTruncate(f64 value) {
  if (!(value == value)) return 0;
  return static_cast<s32>(std::clamp<f64>(std::trunc(value), std::numeric_limits<s32>::min(),
                                          std::numeric_limits<s32>::max()));
}

}  // namespace

CGUIScrollBar::CGUIScrollBar(bool horizontal, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                             const core::rect<s32>& rectangle, bool noClip)
    : IGUIScrollBar(environment, parent, id, rectangle), mHorizontal(horizontal) {
  // Makes both buttons, which the later geometry updates rely on being there.
  refreshControls();
  setNotClipped(noClip);
  setTabStop(true);
  setTabOrder(-1);
  // The position is already 0. The call is made for the slider geometry, which is derived from the
  // rectangle for the first time here.
  setPos(0);
}

CGUIScrollBar::~CGUIScrollBar() {
  mDownButton = nullptr;
  mUpButton = nullptr;
}

// The extent across the scroll direction. It also serves as the side of the square step buttons
// and as the slider's length.
s32 CGUIScrollBar::thickness() const {
  return mHorizontal ? mRelativeRect.getHeight() : mRelativeRect.getWidth();
}

s32 CGUIScrollBar::length() const { return mHorizontal ? mRelativeRect.getWidth() : mRelativeRect.getHeight(); }

// A negative maximum counts as 0, which disables both buttons and makes draw leave the slider out.
// The closing setPos clamps the position to the new range, so 80 becomes 50 when the maximum drops
// to 50. No change event is posted for this.
void CGUIScrollBar::setMax(s32 max) {
  mMax = std::max(max, 0);
  const bool enable = mMax != 0;
  if (mUpButton) mUpButton->setEnabled(enable);
  if (mDownButton) mDownButton->setEnabled(enable);
  setPos(mPos);
}

// Zero or a negative step falls back to the default, so the step stays positive and negating it
// always reverses the direction.
void CGUIScrollBar::setSmallStep(s32 step) { mSmallStep = step > 0 ? step : 10; }

void CGUIScrollBar::setLargeStep(s32 step) { mLargeStep = step > 0 ? step : 50; }

// Clamps and lays out the slider but tells nobody; callers that act for the user post the change
// themselves. The clamp needs a maximum of at least 0, which setMax ensures.
void CGUIScrollBar::setPos(s32 pos) {
  mPos = std::clamp(pos, 0, mMax);
  updateSlider();
}

void CGUIScrollBar::updateSlider() {
  const s32 t = thickness();
  // A bar no longer than its two buttons and the slider has no track: the
  // slider stays at its start.
  const s64 track = static_cast<s64>(length()) - 3 * static_cast<s64>(t);
  // Pixels per unit of position. A horizontal bar of 200 by 20 has a track of 200 - 60 = 140
  // pixels, so with a maximum of 100 the factor is 1.4, and position 50 gives a draw position of
  // 10 + 70 = 80.
  const f64 factor = mMax != 0 && track > 0 ? static_cast<f64>(track) / static_cast<f64>(mMax) : 0.0;
  mDrawPos = scrollTruncate(t * 0.5 + mPos * factor);
  mDrawHeight = t;
}

// The inverse of updateSlider: one and a half thicknesses is the slider's centre at position 0. On
// a bar of 200 by 20 with a maximum of 100, a point 100 pixels in gives (100 - 30) / 140 * 100 =
// 50, and one 10 pixels in gives -14.
s32 CGUIScrollBar::getPosFromMousePos(const core::position2d<s32>& point) const {
  const s32 t = thickness();
  const s64 track = static_cast<s64>(length()) - 3 * static_cast<s64>(t);
  if (track <= 0) return 0;
  const s32 p = mHorizontal ? point.X - mAbsoluteRect.UpperLeftCorner.X : point.Y - mAbsoluteRect.UpperLeftCorner.Y;
  return scrollTruncate((p - t * 1.5) / static_cast<f64>(track) * mMax);
}

// Can be run again at any time: it makes a button only where one is missing, then gives both their
// sprites, rectangle and alignment anew, so a changed skin, size or orientation reaches existing
// buttons.
void CGUIScrollBar::refreshControls() {
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  const IGUISpriteBankPtr sprites = skin ? skin->getSpriteBank() : nullptr;
  const video::SColor symbolColour = skin ? skin->getColor(EGDC_WINDOW_SYMBOL) : video::SColor(255, 255, 255, 255);
  const s32 w = mRelativeRect.getWidth(), h = mRelativeRect.getHeight();

  // One row for each end of the bar. Slot points at the member itself, so the loop below can fill
  // it, and Align holds the left, right, top and bottom edges in the order setAlignment takes
  // them.
  struct SEnd {
    IGUIButtonPtr* Slot;
    core::rect<s32> Rect;
    s32 Icon;
    EGUIAlignment Align[4];
  };
  const s32 t = mHorizontal ? h : w;
  // The alignments pin each button to its own end and stretch it across the bar. With a bar of 200
  // by 20, the second button spans 180 to 200.
  const SEnd ends[2] = {
      mHorizontal ? SEnd{&mUpButton,
                         core::rect<s32>(0, 0, t, t),
                         EGDI_CURSOR_LEFT,
                         {EGUIA_UPPERLEFT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT}}
                  : SEnd{&mUpButton,
                         core::rect<s32>(0, 0, t, t),
                         EGDI_CURSOR_UP,
                         {EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT}},
      mHorizontal ? SEnd{&mDownButton,
                         core::rect<s32>(w - t, 0, w, t),
                         EGDI_CURSOR_RIGHT,
                         {EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT}}
                  : SEnd{&mDownButton,
                         core::rect<s32>(0, h - t, t, h),
                         EGDI_CURSOR_DOWN,
                         {EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT}},
  };
  for (const SEnd& end : ends) {
    // The buttons are parts of the bar and no tab stops, so the tab key stops at the bar as a
    // whole.
    if (!*end.Slot) {
      *end.Slot = new CGUIButton(mEnvironment, this, -1, end.Rect, isNotClipped());
      (*end.Slot)->setSubElement(true);
      (*end.Slot)->setTabStop(false);
    }
    IGUIButton* button = end.Slot->get();
    // The bank comes from the skin, so having one also means that the skin used for the icons is
    // not null.
    if (sprites) {
      button->setSpriteBank(sprites);
      const s32 icon = static_cast<s32>(skin->getIcon(end.Icon));
      button->setSprite(EGBS_BUTTON_UP, icon, symbolColour, false);
      button->setSprite(EGBS_BUTTON_DOWN, icon, symbolColour, false);
    }
    button->setRelativeRect(end.Rect);
    button->setAlignment(end.Align[0], end.Align[1], end.Align[2], end.Align[3]);
  }
}

// The button rectangles and the slider depend on the bar's size, so both are derived again after
// the base's update.
void CGUIScrollBar::updateAbsoluteRect() {
  IGUIElement::updateAbsoluteRect();
  // Before the constructor has made the buttons, the base's own update is all.
  if (!mUpButton) return;
  refreshControls();
  updateSlider();
}

void CGUIScrollBar::postChanged() { control::postToParent(this, EGEK_SCROLL_BAR_CHANGED); }

bool CGUIScrollBar::OnEvent(const tbx::CoreEvent& event) {
  if (!isEnabled()) return IGUIElement::OnEvent(event);
  if (control::isGUIEvent(event)) {
    const GUIEvent& gui = control::asGUIEvent(event);
    // A click is posted even when the position was already at its limit, unlike a key press, which
    // posts only a real change.
    if (gui.Kind == EGEK_BUTTON_CLICKED) {
      if (gui.getCaller() == mUpButton.get())
        setPos(scrollStep(mPos, -static_cast<s64>(mSmallStep)));
      else if (gui.getCaller() == mDownButton.get())
        setPos(scrollStep(mPos, mSmallStep));
      postChanged();
      return true;
    }
    // Without this, mouse moves after the focus has gone would still drag the slider.
    if (gui.Kind == EGEK_ELEMENT_FOCUS_LOST && gui.getCaller() == this) mDragging = false;
    return IGUIElement::OnEvent(event);
  }
  switch (event.mType) {
    case tbx::IET_MOUSE_BTN_DOWN: {
      const core::position2d<s32> p = control::mousePosition(event);
      if (control::asMouse(event).mButton != 0 || !isPointInside(p)) break;
      mDragging = true;
      // The slider rectangle is the one left by the last draw. A press beside it moves nothing
      // yet: it only sets the target that draw pages toward.
      mDraggedBySlider = mSliderRect.isPointInside(p);
      mTrayClick = !mDraggedBySlider;
      mDesiredPos = getPosFromMousePos(p);
      return true;
    }
    case tbx::IET_MOUSE_WHEEL: {
      if (!mEnvironment->hasFocus(this)) break;
      const f64 delta = std::trunc(static_cast<f64>(control::asMouse(event).mWheelDelta));
      // A positive wheel delta lowers the position: a delta of 1 with a small step of 10 moves by
      // -10. The clamp keeps the product within what the cast to 64 bits can hold.
      const f64 step = std::clamp(-delta * mSmallStep, -4294967296.0, 4294967296.0);
      setPos(scrollStep(getPos(), static_cast<s64>(step)));
      postChanged();
      return true;
    }
    case tbx::IET_KEY_PRESSED: {
      const s32 old = mPos;
      switch (control::asKey(event).mKeyCode) {
        case control::KEY_UP:
        case control::KEY_LEFT:
          setPos(scrollStep(mPos, -static_cast<s64>(mSmallStep)));
          break;
        case control::KEY_RIGHT:
        case control::KEY_DOWN:
          setPos(scrollStep(mPos, mSmallStep));
          break;
        case control::KEY_HOME:
          setPos(0);
          break;
        case control::KEY_END:
          setPos(mMax);
          break;
        case control::KEY_PAGE_UP:
          setPos(scrollStep(mPos, -static_cast<s64>(mLargeStep)));
          break;
        case control::KEY_PAGE_DOWN:
          setPos(scrollStep(mPos, mLargeStep));
          break;
        default:
          return IGUIElement::OnEvent(event);
      }
      if (mPos != old) postChanged();
      return true;
    }
    case tbx::IET_MOUSE_BTN_UP:
    case tbx::IET_MOUSE_MOVED: {
      if (!mDragging) break;
      const bool release = event.mType == tbx::IET_MOUSE_BTN_UP;
      // The release still runs through the code below, so its own point counts as the last one.
      // Releasing another button leaves the drag going.
      if (release && control::asMouse(event).mButton == 0) mDragging = false;
      const core::position2d<s32> p = control::mousePosition(event);
      const s32 newPos = getPosFromMousePos(p);
      const s32 old = mPos;
      // A press that began on the track turns into a slider drag once the mouse is over the
      // slider. Outside the bar paging pauses, but the drag stays on and resumes when the mouse
      // returns.
      if (!mDraggedBySlider) {
        if (isPointInside(p)) {
          mDraggedBySlider = mSliderRect.isPointInside(p);
          mTrayClick = !mDraggedBySlider;
        } else {
          mTrayClick = false;
          if (!release) return true;
        }
      }
      if (mDraggedBySlider)
        setPos(newPos);
      else
        mDesiredPos = newPos;
      if (mPos != old) postChanged();
      return true;
    }
    default:
      break;
  }
  return IGUIElement::OnEvent(event);
}

void CGUIScrollBar::draw() {
  if (!isVisible()) return;
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  if (!skin) return;
  // Paging is driven by drawing, as holding the mouse still sends no events.
  if (mDragging && !mDraggedBySlider && mTrayClick) {
    const u64 now = os::getRealTime();
    if (now > mLastChange + PAGING_INTERVAL_MS) {
      mLastChange = now;
      const s32 old = mPos;
      // From position 0 with a large step of 50 and a target of 80, the first pass moves to 50 and
      // the next lands on 80, since a full step would overshoot.
      if (mDesiredPos >= scrollStep(mPos, mLargeStep))
        setPos(scrollStep(mPos, mLargeStep));
      else if (mDesiredPos > scrollStep(mPos, -static_cast<s64>(mLargeStep)))
        setPos(mDesiredPos);
      else
        setPos(scrollStep(mPos, -static_cast<s64>(mLargeStep)));
      if (mPos != old) postChanged();
    }
  }
  // Starts as the whole bar for the track and is then narrowed to the slider along the scroll
  // direction. With a maximum of 0 it stays the whole bar.
  mSliderRect = mAbsoluteRect;
  skin->drawRectangle(this, skin->getColor(EGDC_SCROLLBAR), mSliderRect, &mAbsoluteClippingRect);
  if (mMax != 0) {
    const s32 d = mDrawPos - mDrawHeight / 2;
    const s32 t = thickness();
    if (mHorizontal) {
      // Adding the thickness skips the first button. On the bar of 200 by 20 at its maximum, the
      // draw position 150 gives an offset of 140, so the slider spans 160 to 180 and touches the
      // second button.
      mSliderRect.UpperLeftCorner.X = mAbsoluteRect.UpperLeftCorner.X + d + t;
      mSliderRect.LowerRightCorner.X = mSliderRect.UpperLeftCorner.X + mDrawHeight;
    } else {
      mSliderRect.UpperLeftCorner.Y = mAbsoluteRect.UpperLeftCorner.Y + d + t;
      mSliderRect.LowerRightCorner.Y = mSliderRect.UpperLeftCorner.Y + mDrawHeight;
    }
    skin->drawButtonPane(this, mSliderRect, &mAbsoluteClippingRect);
  }
  // The base comes last because the track was painted over the whole bar, button ends included.
  IGUIElement::draw();
}

void CGUIScrollBar::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options) const {
  IGUIElement::serializeAttributes(out, options);
  out->addBool("Horizontal", mHorizontal);
  out->addInt("Value", mPos);
  out->addInt("Max", mMax);
  out->addInt("SmallStep", mSmallStep);
  out->addInt("LargeStep", mLargeStep);
}

void CGUIScrollBar::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options) {
  IGUIElement::deserializeAttributes(in, options);
  // The orientation is read first, since the calls below lay out the slider along it.
  mHorizontal = in->getAttributeAsBool("Horizontal");
  // The maximum must come before the value, which is clamped to it: a value of 150 read under the
  // default maximum of 100 would be cut to 100.
  setMax(in->getAttributeAsInt("Max"));
  setPos(in->getAttributeAsInt("Value"));
  setSmallStep(in->getAttributeAsInt("SmallStep"));
  setLargeStep(in->getAttributeAsInt("LargeStep"));
  // Moves the buttons to the ends that the orientation just read calls for and gives them the
  // matching icons.
  refreshControls();
}

}  // namespace orvane::gui
