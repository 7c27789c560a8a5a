// The engine's fixed-width number names, used by the value types and by every
// interface that gives a field its width.
#pragma once

#include <cstdint>

namespace orvane {

using s8 = int8_t;
using u8 = uint8_t;
using s16 = int16_t;
using u16 = uint16_t;
using s32 = int32_t;
using u32 = uint32_t;
using s64 = int64_t;
using u64 = uint64_t;
using f32 = float;
using f64 = double;

}  // namespace orvane
