// The packed render-state record of an effect pass in a binary archive: three
// masks saying which states the record sets, followed by the values of
// exactly those states (little-endian, offsets from the record start):
//
//   0  u16  mask A: switches, one bit per boolean state
//   2  u16  mask B: 32-bit values
//   4  u32  mask C: small enumerated values, one byte each
//   8  u32  switch word (only when mask A is not 0; bit i = switch i)
//   then 4 bytes per set bit of mask B in bit order (bit 3 takes 8)
//   then 1 byte per set bit of mask C in bit order (bits 2 and 3 take 2)
//
// Archives are untrusted: the decoder is told how many bytes are available and
// refuses a record whose values run past them.
#pragma once

#include "orvane/core/orvaneTypes.h"
#include "orvane/video/SRenderState.h"

namespace orvane::collada {

// The decoder's result words: the first is always 0; the second holds the
// bits reported for switches and values that set no state (switch 6 → 0x40,
// switch 15 → 0x8000, value 2 → 0x40000, value 3 → 0x80000).
struct SRenderStateWords {
  u32 First = 0;
  u32 Reported = 0;
};

// Applies the record to the state; switch 1 goes to extraFlag and byte 4 to
// extraValue. size, when given, receives the record's length in bytes. A
// record that runs past available (or is shorter than its masks) logs an
// error and changes nothing: false, size and words untouched.
bool decodeRenderState(const u8* record, u32 available, video::SRenderState& state, bool& extraFlag,
                       u32& extraValue, SRenderStateWords* words = nullptr, u32* size = nullptr);

// The length of the record the masks announce (at least 8).
u32 getPackedRenderStateSize(u16 maskA, u16 maskB, u32 maskC);

}  // namespace orvane::collada
