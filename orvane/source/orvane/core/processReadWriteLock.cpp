#include "orvane/core/processReadWriteLock.h"

namespace orvane::core {

tbx::Mutex& getProcessReadWriteLock() {
  // Never destroyed: asynchronous work may still take it while statics go.
  static tbx::Mutex* lock = new tbx::Mutex(0);
  return *lock;
}

}  // namespace orvane::core
