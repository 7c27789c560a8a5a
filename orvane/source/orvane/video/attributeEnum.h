// Reading an enumeration attribute back as an 8-bit code.
#pragma once

#include "orvane/core/orvaneTypes.h"
#include "orvane/io/CAttributes.h"

namespace orvane::video {

// The value's position in the name table; 255 for a value the table does not
// hold (a code written as 255 reads back as 255).
inline u8 readEnumAttribute(const io::CAttributes* in, const char* key, const char* const* names) {
  const s32 value = in->getAttributeAsEnumeration(key, names);
  return value < 0 || value > 254 ? 255 : static_cast<u8>(value);
}

}  // namespace orvane::video
