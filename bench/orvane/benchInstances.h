// The single-instance objects a benchmark's world works with: the live one
// when there is one (the OpenGL benchmarks' window and the worlds some
// benchmarks keep to the end of the process hold theirs), else one of its
// own. Two may never live at once.
#pragma once

#include <optional>

#include <boost/intrusive_ptr.hpp>

#include "benchGlobals.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "tbx/io/fs.h"

namespace orvane::bench {

// The framework's file layer: the live one (the framework globals hold one),
// else one of its own for its life.
class CBenchFs {
 public:
  CBenchFs() {
    if (tbx::GetFs() == nullptr) mOwn.emplace();
  }
  CBenchFs(const CBenchFs&) = delete;
  CBenchFs& operator=(const CBenchFs&) = delete;

 private:
  std::optional<tbx::Fs> mOwn;
};

// The animation streaming manager: the live one, else a new one.
inline boost::intrusive_ptr<collada::CColladaAnimationStreamingManager> StreamingManager() {
  if (collada::CColladaAnimationStreamingManager* live = collada::CColladaAnimationStreamingManager::getInst())
    return live;
  return new collada::CColladaAnimationStreamingManager;
}

}  // namespace orvane::bench
