// A timeline controller that shows another controller's timeline without
// driving it: stepping does nothing, every query and setting goes to the
// wrapped controller, which the proxy keeps alive.
#pragma once

#include "orvane/collada/ITimelineController.h"

namespace orvane::collada {

class CTimelineControllerProxy : public ITimelineController {
 public:
  explicit CTimelineControllerProxy(const ITimelineControllerPtr& host);

  // The host's own animator advances the host; the proxy never does.
  void update(f32 delta) override { (void)delta; }
  bool wouldLeaveRange(f32 delta) const override;
  f32 getCurrentTime() const override;
  void setTime(f32 time) override;
  s32 setClipByName(const char* name) override;
  s32 setClip(s32 index) override;
  s32 getClipIndex(const char* name) const override;
  s32 getClipCount() const override;
  f32 getClipStart(s32 index) const override;
  f32 getClipEnd(s32 index) const override;
  f32 getClipDuration(s32 index) const override;
  f32 getStart() const override;
  f32 getEnd() const override;
  f32 getDuration() const override;
  s32 getClip() const override;
  f32 getClipValue() const override;
  const char* getClipName(s32 index) const override;
  void setLooping(bool looping) override;
  bool isLooping() const override;
  void setSpeed(f32 speed) override;
  f32 getSpeed() const override;
  void setRange(f32 start, f32 end, bool restart) override;

  const ITimelineControllerPtr& getHost() const { return mHost; }

 protected:
  ~CTimelineControllerProxy() override = default;

 private:
  ITimelineController& host() const;

  ITimelineControllerPtr mHost;
};

}  // namespace orvane::collada
