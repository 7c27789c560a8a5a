// Objects that write their state into an attribute set and read it back.
#pragma once

#include <cstdint>

#include "orvane/IReferenceCounted.h"

namespace orvane::io {

class CAttributes;

// Options handed through a dump; each object reads the bits it knows.
struct SAttributeExchangeOptions {
  uint32_t m_flags = 0;
};

// IReferenceCounted is a shared (virtual) base, so that an object can be
// exchanging and reference counted through more than one of its bases.
class IAttributeExchangingObject : public virtual IReferenceCounted {
 public:
  // Appends the object's attributes to the current group of out.
  virtual void serializeAttributes(CAttributes* out,
                                   const SAttributeExchangeOptions* options = nullptr) const {
    (void)out;
    (void)options;
  }
  // Reads the object's attributes from the current group of in.
  virtual void deserializeAttributes(CAttributes* in, const SAttributeExchangeOptions* options = nullptr) {
    (void)in;
    (void)options;
  }
};

}  // namespace orvane::io
