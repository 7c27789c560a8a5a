// Track-handler selection: no handler family yet, so no channel is animated.
#include "orvane/collada/CTrackHandler.h"

namespace orvane::collada {

CTrackHandler* getTrackHandler(const u8* channel) {
  (void)channel;
  return nullptr;
}

}  // namespace orvane::collada
