// The process-wide dynamic buffer pool.
#include "orvane/scene/CDynamicBufferPool.h"

namespace orvane::scene {

CDynamicBufferPool& CDynamicBufferPool::getInstance() {
  static CDynamicBufferPool pool;
  return pool;
}

}  // namespace orvane::scene
