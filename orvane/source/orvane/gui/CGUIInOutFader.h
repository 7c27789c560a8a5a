// The GUI's fader: fades in from its source colour to its destination,
// fades out the other way, and keeps covering its rectangle after a fade-out.
#pragma once

#include "orvane/gui/IGUIInOutFader.h"

namespace orvane::gui {

class CGUIInOutFader : public IGUIInOutFader {
 public:
  enum EAction { EFA_NOTHING = 0, EFA_FADE_IN = 1, EFA_FADE_OUT = 2 };

  CGUIInOutFader(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle);

  video::SColor getColor() const override { return mDestColor; }
  void setColors(video::SColor source, video::SColor destination) override;
  void setColor(video::SColor color) override;
  void fadeIn(u32 time) override;
  void fadeOut(u32 time) override;
  bool isReady() const override;

  void draw() override;
  void serializeAttributes(io::CAttributes* out,
                           const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options = nullptr) override;

  s32 getAction() const { return mAction; }

 private:
  void start(EAction action, u32 time);

  u32 mStartTime = 0;
  u32 mEndTime = 0;
  s32 mAction = EFA_NOTHING;
  video::SColor mSourceColor{0};
  video::SColor mDestColor{0};
  video::SColor mFullColor{0};
  video::SColor mTransColor{0};
};

}  // namespace orvane::gui
