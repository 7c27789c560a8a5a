// The engine's timeline controller: steps its time by frame deltas scaled by
// a speed, wraps or stops at the range ends, carries what a wrap left over
// into a second step, and takes its range from a clip table of an animation
// image or from explicit bounds.
#pragma once

#include <vector>

#include "orvane/collada/ITimelineController.h"
#include "orvane/collada/SCollada.h"
#include "resAccess.h"

namespace orvane::collada {

class CTimelineController : public ITimelineController {
 public:
  CTimelineController() = default;

  void update(f32 delta) override;
  bool wouldLeaveRange(f32 delta) const override;
  void setTime(f32 time) override;
  s32 setClipByName(const char* name) override;
  s32 setClip(s32 index) override;
  s32 getClipIndex(const char* name) const override;
  s32 getClipCount() const override;
  f32 getClipStart(s32 index) const override;
  f32 getClipEnd(s32 index) const override;
  f32 getClipDuration(s32 index) const override;
  f32 getStart() const override { return mStart; }
  f32 getEnd() const override { return mEnd; }
  f32 getDuration() const override { return mEnd - mStart; }
  s32 getClip() const override { return mCurrentClip; }
  f32 getClipValue() const override;
  const char* getClipName(s32 index) const override;
  void setLooping(bool looping) override { mLooping = looping; }
  bool isLooping() const override { return mLooping; }
  // A speed that is not a finite number is refused.
  void setSpeed(f32 speed) override;
  f32 getSpeed() const override { return mSpeed; }
  void setRange(f32 start, f32 end, bool restart) override;
  void setListener(const ITimelineListenerPtr& listener) override { mListener = listener; }
  void setUserValue(u64 value) override { mUserValue = value; }

  // Binds the clip table at `table` (STimelineClipTable), whose records and
  // names must lie in `image`; a table that does not is refused with a log
  // line and nothing changes. With clips the first one is selected; a null
  // or empty table gives the range 0 to 1 and keeps the time. A clip's
  // segment table holds its times as s32 milliseconds (`milliseconds`), a
  // timeline's own clip table as floats.
  bool setClipTable(const u8* table, const res::view& image, bool milliseconds = false);
  // The bound table is a clip's segment table.
  bool hasSegmentTable() const { return hasClipTable() && mMilliseconds; }

  // A range end was crossed during the last update.
  bool hasPassedEnd() const { return mPassedEnd; }
  // The magnitude of the last step's change of time.
  f32 getLastStep() const { return mLastStep; }

 protected:
  ~CTimelineController() override = default;

 private:
  void step(f32 delta);
  const u8* clipRecord(s32 index) const { return mClips.at(static_cast<u32>(index), STimelineClip::kSize); }
  bool hasClipTable() const { return mClips.count != 0; }
  f32 clipTime(const u8* record, u32 field) const {
    return mMilliseconds ? static_cast<f32>(res::readS32(record + field)) : res::readF32(record + field);
  }

  bool mTimeSet = false;
  bool mLooping = true;
  bool mPassedEnd = false;
  f32 mLastStep = 0.0f;
  f32 mCarry = 0.0f;
  f32 mSpeed = 1.0f;
  // What a step reads and writes comes first: many controllers step every
  // frame, and then each should cost one cache line.
  bool mEndNotified = false;
  ITimelineListenerPtr mListener;
  res::array mClips;
  bool mMilliseconds = false;
  std::vector<const char*> mClipNames;  // resolved when the table was bound
  s32 mCurrentClip = 0;
  u64 mUserValue = 0;
};

using CTimelineControllerPtr = boost::intrusive_ptr<CTimelineController>;

}  // namespace orvane::collada
