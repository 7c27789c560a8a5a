// What the engine debugger keeps for the client's texture inspection and
// its animator watch, and the engine's allocation tracker whose snapshot the
// client asks for.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "orvane/core/orvaneTypes.h"
#include "orvane/video/IRenderTarget.h"
#include "orvane/video/ITexture.h"

namespace orvane::scene {
class ISceneNode;
}
namespace orvane::collada {
class IColladaSceneNodeAnimator;
}

namespace orvane::debugger {

// A texture's sampler state as command 36 sends it and command 37 sets it.
struct SSamplerState {
  u32 minFilter = 0;
  u32 magFilter = 0;
  u32 wrap[3] = {0, 0, 0};
  bool compareMode = false;
  u32 compareFunction = 0;
  f32 maxAnisotropy = 1.0f;
  // The value after the anisotropy: the texture's LOD bias.
  f32 secondValue = 0.0f;
  f32 minLod = 0.0f;
  f32 maxLod = 0.0f;
};

struct STextureInspection {
  // Per texture kind, the LOD template textures by (width, height); only the
  // map of 2D textures is ever filled.
  std::map<std::pair<s32, s32>, video::ITexturePtr> lodTemplates[video::ETT_COUNT];
  // The target previews and tiles are drawn into and read from, a sheet of
  // 4 x 4 tiles of 256 x 256, made on first use; null when the driver has
  // none.
  video::IRenderTargetPtr readbackTarget;
  bool readbackTargetTried = false;
  // The 32-bit handles the packets carry for engine addresses.
  std::map<const void*, u32> handles;
};

// The animators registered by the animator code, keyed both ways, and the
// one whose state goes to the client every frame. Ids on the wire are
// handles of the watch's own (never an address), 0 for none.
struct SAnimatorWatch {
  mutable std::recursive_mutex lock;
  std::map<collada::IColladaSceneNodeAnimator*, scene::ISceneNode*> animatorNodes;
  std::multimap<scene::ISceneNode*, collada::IColladaSceneNodeAnimator*> nodeAnimators;
  std::map<const collada::IColladaSceneNodeAnimator*, u32> ids;
  std::map<u32, collada::IColladaSceneNodeAnimator*> byId;
  u32 nextId = 1;
  collada::IColladaSceneNodeAnimator* selectedAnimator = nullptr;
  scene::ISceneNode* selectedNode = nullptr;
  // Frames still to send; negative: without limit; 0: stop.
  s32 framesLeft = 0;
};

// The engine's allocation tracker: a list of tracked allocations, each with
// the tag it was made under, its time and its return addresses, guarded by
// a mutex that the writers hold while they record. Nothing in the engine
// records into it yet, so its snapshot is normally empty.
class CAllocationTracker {
 public:
  static constexpr u32 MAX_RETURN_ADDRESSES = 32;
  struct SAllocation {
    const void* tag = nullptr;
    u64 time = 0;  // microseconds, the memory monitor's clock
    const void* addresses[MAX_RETURN_ADDRESSES] = {};
  };

  // Made at the process start.
  static CAllocationTracker& getInstance();

  // Adds an allocation with up to 32 return addresses (the list ends at the
  // first null one); waits for the mutex.
  void record(const void* tag, u64 time, const void* const* addresses, u32 count);
  void clear();
  std::timed_mutex& getMutex() { return mMutex; }
  bool isBusy() const { return mBusy; }
  void setBusy(bool busy) { mBusy = busy; }
  const std::vector<SAllocation>& getAllocations() const { return mAllocations; }

  // How long the snapshot waits for a writer before it answers an empty one.
  std::chrono::milliseconds getSnapshotWait() const { return mSnapshotWait; }
  void setSnapshotWait(std::chrono::milliseconds wait) { mSnapshotWait = wait; }

 private:
  std::timed_mutex mMutex;
  bool mBusy = false;
  std::vector<SAllocation> mAllocations;
  std::chrono::milliseconds mSnapshotWait{250};
};

}  // namespace orvane::debugger
