// Track handlers: the stateless objects that decode, blend and apply one kind
// of animation channel. The handler family is not part of this engine build
// yet, so no channel has a handler.
#pragma once

#include "orvane/core/orvaneTypes.h"

namespace orvane::collada {

class CTrackHandler;

// The handler of a channel record, or null when the channel cannot be
// animated; for now always null.
CTrackHandler* getTrackHandler(const u8* channel);

}  // namespace orvane::collada
