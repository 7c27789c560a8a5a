// Clip tables of timeline controllers as an animation image holds them, and
// animator sets whose controller names its clips from one, for tests.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/collada/CTimelineController.h"
#include "orvane/collada/SCollada.h"
#include "resAccess.h"

namespace orvane::test {

// A clip table in an arena block as an animation image holds it: the header,
// 24-byte records and the names, which the records reach by arena offset.
class CClipImage {
 public:
  struct SClip {
    std::string Name;
    f32 Start, End, Value;
  };
  explicit CClipImage(const std::vector<SClip>& clips) {
    size_t size = kRecords + clips.size() * orvane::collada::STimelineClip::kSize;
    for (const SClip& clip : clips) size += clip.Name.size() + 1;
    mBlock = res::arena::instance().allocate(size);
    std::memset(mBlock, 0, size);
    mSpan = {mBlock, mBlock + size};
    res::write32(mBlock, static_cast<u32>(clips.size()));
    res::write32(mBlock + 4, kRecords - 4);
    u8* name = mBlock + kRecords + clips.size() * orvane::collada::STimelineClip::kSize;
    for (size_t i = 0; i < clips.size(); ++i) {
      u8* record = record_(i);
      std::memcpy(name, clips[i].Name.c_str(), clips[i].Name.size() + 1);
      res::write32(record + orvane::collada::STimelineClip::kName, res::arena::instance().offsetOf(name));
      std::memcpy(record + orvane::collada::STimelineClip::kStart, &clips[i].Start, 4);
      std::memcpy(record + orvane::collada::STimelineClip::kEnd, &clips[i].End, 4);
      std::memcpy(record + orvane::collada::STimelineClip::kValue, &clips[i].Value, 4);
      name += clips[i].Name.size() + 1;
    }
  }
  ~CClipImage() { res::arena::instance().release(mBlock); }
  CClipImage(const CClipImage&) = delete;
  CClipImage& operator=(const CClipImage&) = delete;

  u8* table() const { return mBlock; }
  u8* record_(size_t i) const { return mBlock + kRecords + i * orvane::collada::STimelineClip::kSize; }
  res::view view() const { return res::view(&mSpan, 1); }

 private:
  static constexpr size_t kRecords = 16;
  u8* mBlock = nullptr;
  res::span mSpan;
};

// An animator set without tracks whose timeline controller takes its clips
// from the image, which must outlive the animator.
inline orvane::collada::CSceneNodeAnimatorSetPtr NamedClipsAnimator(const CClipImage& image) {
  // An empty set has nothing to compile.
  orvane::collada::CAnimationSetPtr set(new orvane::collada::CAnimationSet);
  orvane::collada::CSceneNodeAnimatorSetPtr animator(new orvane::collada::CSceneNodeAnimatorSet(set));
  orvane::collada::CTimelineControllerPtr controller(new orvane::collada::CTimelineController);
  controller->setClipTable(image.table(), image.view());
  animator->setTimelineController(controller);
  return animator;
}

// The clips "idle" (0..1000) and "run" (1000..1500), for as long as the
// program runs.
inline const CClipImage& IdleAndRunClips() {
  static const CClipImage image({{"idle", 0.0f, 1000.0f, 0.0f}, {"run", 1000.0f, 1500.0f, 0.0f}});
  return image;
}

}  // namespace orvane::test
