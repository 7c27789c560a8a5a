// Number-to-text helpers of the engine strings, in the C locale.
#include "orvane/core/orvaneString.h"

#include "tbx/core/numberFormat.h"

namespace orvane::core {

stringc toString(s32 value) { return std::to_string(value); }

stringc toString(f32 value) { return tbx::FormatF(value, 6); }

stringw toWString(s32 value) { return std::to_wstring(value); }

}  // namespace orvane::core
