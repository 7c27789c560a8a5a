// A scope that puts bits of an object's flag word (a scene node's, or any
// object with getFlags and setFlags) back to a saved state when it closes,
// so that code may change them for a while and every way out restores them.
#pragma once

#include "orvane/core/orvaneTypes.h"

namespace orvane::scene {

template <class Target>
class CFlagBitRestorer {
 public:
  // On closing, the bits of mask become all set (saved true) or all clear.
  CFlagBitRestorer(Target* target, u32 mask, bool saved) : mTarget(target), mMask(mask), mSaved(saved) {}
  ~CFlagBitRestorer() { close(); }
  CFlagBitRestorer(const CFlagBitRestorer&) = delete;
  CFlagBitRestorer& operator=(const CFlagBitRestorer&) = delete;

  // Writes the flag word only when the bits differ from the saved state;
  // then forgets the target, so that a second close does nothing.
  void close() {
    if (!mTarget) return;
    const u32 flags = mTarget->getFlags();
    const u32 wanted = mSaved ? mMask : 0;
    if ((flags & mMask) != wanted) mTarget->setFlags((flags & ~mMask) | wanted);
    mTarget = nullptr;
  }

 private:
  Target* mTarget;
  u32 mMask;
  bool mSaved;
};

}  // namespace orvane::scene
