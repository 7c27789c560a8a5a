// Engine-wide services live while at least one engine device exists: the
// first start sets them up, the last stop tears them down. Tools and tests
// without a device call the pair themselves.
#pragma once

namespace orvane {

// True when this call set the services up (the counter was 0).
bool startEngine();
// True when this call tore them down (the counter fell to 0). A stop without
// a start is reported and changes nothing.
bool stopEngine();

}  // namespace orvane
