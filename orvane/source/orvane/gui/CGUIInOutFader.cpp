// The fader: its colours, the running fade and the colour drawn at each
// moment of it, and the two colours it keeps in GUI files.
#include "CGUIInOutFader.h"

#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/io/CAttributes.h"
#include "orvane/os.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::gui {

// No fade is running yet, so this stores opaque and transparent black without filling the pair
// that draw blends.
CGUIInOutFader::CGUIInOutFader(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                               const core::rect<s32>& rectangle)
    : IGUIInOutFader(environment, parent, id, rectangle) {
  setColors(video::SColor(255, 0, 0, 0), video::SColor(0, 0, 0, 0));
}

// Called during a fade, this changes the colours of that fade at once, because the pair draw
// blends is set again by direction.
void CGUIInOutFader::setColors(video::SColor source, video::SColor destination) {
  mSourceColor = source;
  mDestColor = destination;
  if (mAction == EFA_FADE_OUT) {
    mFullColor = destination;
    mTransColor = source;
  } else if (mAction == EFA_FADE_IN) {
    mFullColor = source;
    mTransColor = destination;
  }
}

void CGUIInOutFader::setColor(video::SColor color) {
  setColors(video::SColor(255, color.getRed(), color.getGreen(), color.getBlue()),
            video::SColor(0, color.getRed(), color.getGreen(), color.getBlue()));
}

// mAction must be set before setColors, which picks the pair by it.
void CGUIInOutFader::start(EAction action, u32 time) {
  mStartTime = os::getTime();
  mEndTime = mStartTime + time;
  mAction = action;
  setColors(mSourceColor, mDestColor);
}

void CGUIInOutFader::fadeIn(u32 time) { start(EFA_FADE_IN, time); }
void CGUIInOutFader::fadeOut(u32 time) { start(EFA_FADE_OUT, time); }

// True only past the end time, not at it. Before the first fade the end time is 0, so the fader
// counts as ready once the clock has moved.
bool CGUIInOutFader::isReady() const { return os::getTime() > mEndTime; }

void CGUIInOutFader::draw() {
  if (!isVisible() || mAction == EFA_NOTHING) return;
  const u32 now = os::getTime();
  // A finished fade-in switches itself off and leaves the area uncovered. A finished fade-out
  // keeps its action and goes on drawing with d at 0.
  if (now > mEndTime && mAction == EFA_FADE_IN) {
    mAction = EFA_NOTHING;
    return;
  }
  if (video::IVideoDriver* driver = mEnvironment ? mEnvironment->getVideoDriver() : nullptr) {
    // A fade of no length drawn in its first millisecond takes its final colour.
    const u32 length = mEndTime - mStartTime;
    // d is the share of time left, falling from 1 to 0: 250 ms into a fade of 1000 ms it is 0.75.
    // The length test also prevents a division by zero.
    const f32 d = now > mEndTime || length == 0 ? 0.0f : static_cast<f32>(mEndTime - now) / static_cast<f32>(length);
    const video::SColor color = mFullColor.blend(mTransColor, d);
    driver->draw2DRectangle(mAbsoluteRect, mAbsoluteClippingRect, color, color, color, color);
  }
  IGUIElement::draw();
}

void CGUIInOutFader::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options) const {
  IGUIElement::serializeAttributes(out, options);
  out->addColor("FullColor", mFullColor);
  out->addColor("TransColor", mTransColor);
}

void CGUIInOutFader::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options) {
  IGUIElement::deserializeAttributes(in, options);
  mFullColor = in->getAttributeAsColor("FullColor");
  mTransColor = in->getAttributeAsColor("TransColor");
}

}  // namespace orvane::gui
