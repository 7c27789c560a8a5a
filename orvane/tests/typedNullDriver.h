// A null driver that answers the driver type of the test's choice, for the
// code that picks techniques, fallback shaders or vertex-input sections by
// the driver's type.
#pragma once

#include "orvane/video/CNullDriver.h"

namespace orvane::video::test {

class CTypedNullDriver : public CNullDriver {
 public:
  explicit CTypedNullDriver(u32 type) : CNullDriver(nullptr), mType(type) {}
  u32 getDriverType() const override { return mType; }

 private:
  u32 mType;
};

}  // namespace orvane::video::test
