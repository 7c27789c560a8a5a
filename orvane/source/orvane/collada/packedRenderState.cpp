/*
 * Decodes a render-state record of variable length by walking three bit masks in order and moving
 * a read position past the value of each set bit. The length is first worked out from the masks
 * alone and compared with the bytes available, and the loops that follow rely on that single
 * check. The size function and the loops must therefore agree on the width of every value. Changes
 * gather in local copies that are handed to the caller at the end.
 */
#include "packedRenderState.h"

#include <bit>
#include <cstring>

#include "orvane/os.h"

namespace orvane::collada {
namespace {

// Built from single bytes, so neither the host's byte order nor the alignment of the record
// matters: 78 56 34 12 reads as 0x12345678.
u32 readU32(const u8* at) {
  return static_cast<u32>(at[0]) | static_cast<u32>(at[1]) << 8 | static_cast<u32>(at[2]) << 16 |
         static_cast<u32>(at[3]) << 24;
}

u16 readU16(const u8* at) { return static_cast<u16>(at[0] | at[1] << 8); }

f32 readF32(const u8* at) { return std::bit_cast<f32>(readU32(at)); }

void applySwitch(u32 bit, bool on, video::SRenderState& s, bool& extraFlag, u32& reported) {
  const u32 v = on ? 1u : 0u;
  switch (bit) {
    case 0: s.BlendEnable = v; break;
    case 1: extraFlag = on; break;
    case 2: s.CullFaceEnable = v; break;
    case 3: s.FrontFace = v; break;
    case 4: s.DepthTestEnable = v; break;
    case 5: s.DepthMask = v; break;
    case 6: reported |= 0x40u; break;
    case 7: s.PolygonOffsetFillEnable = v; break;
    case 8: s.PolygonOffsetLineEnable = v; break;
    case 9: s.PolygonOffsetPointEnable = v; break;
    case 10: s.SampleAlphaToCoverageEnable = v; break;
    case 11: s.SampleCoverageEnable = v; break;
    case 12: s.SampleCoverageInvert = v; break;
    case 14: s.StencilTestEnable = v; break;
    case 15: reported |= 0x8000u; break;
    // A mask bit without a case, such as 13, changes nothing and is not reported.
    default: break;
  }
}

void applyValue(u32 bit, const u8* at, video::SRenderState& s, u32& reported) {
  switch (bit) {
    case 0: s.BlendColor = video::SColor(readU32(at)); break;
    case 1: s.AlphaRef = readF32(at); break;
    case 2: reported |= 0x40000u; break;
    case 3: reported |= 0x80000u; break;
    case 5: s.LineWidth = readF32(at); break;
    case 6: s.PointSize = readF32(at); break;
    // One stored float sets both the factor and the units.
    case 7: s.PolygonOffsetFactor = s.PolygonOffsetUnits = readF32(at); break;
    case 8: s.SampleCoverageValue = readF32(at); break;
    // Bits without a case set no state, but the caller still steps over their 4 bytes.
    default: break;
  }
}

// Each byte is cut to the width of the field it replaces, so a byte too wide
// never reaches a neighbouring field.
void applyByte(u32 bit, const u8* at, video::SRenderState& s, u32& extraValue) {
  const u32 b = at[0];
  switch (bit) {
    case 0: s.BlendEquationRGB = b & 7u; break;
    case 1: s.BlendEquationAlpha = b & 7u; break;
    case 2:
      s.BlendFactorSrcRGB = b & 15u;
      // Bits 2 and 3 carry a pair, source first and destination second, which is why the caller
      // moves on by 2 for them.
      s.BlendFactorDestRGB = at[1] & 15u;
      break;
    case 3:
      s.BlendFactorSrcAlpha = b & 15u;
      s.BlendFactorDestAlpha = at[1] & 15u;
      break;
    case 4: extraValue = b; break;
    case 5: s.CullFace = b & 3u; break;
    case 6: s.DepthFunc = b & 7u; break;
    case 7: s.PolygonModeFront = b & 3u; break;
    case 8: s.PolygonModeBack = b & 3u; break;
    case 9: s.StencilFunc = b & 7u; break;
    case 10: s.StencilFuncRef = b; break;
    case 11: s.StencilFuncMask = b; break;
    case 15: s.StencilOpFail = b & 7u; break;
    case 16: s.StencilOpZFail = b & 7u; break;
    case 17: s.StencilOpZPass = b & 7u; break;
    default: break;
  }
}

}  // namespace

// For masks 0x1, 0x9 and 0x5 the length is 8 + 4 + (2 * 4 + 4) + (2 + 1) = 27. With all bits set
// it is 114, so the sum can't overflow.
u32 getPackedRenderStateSize(u16 maskA, u16 maskB, u32 maskC) {
  u32 size = 8;
  if (maskA) size += 4;
  size += 4u * static_cast<u32>(std::popcount(maskB)) + ((maskB & 0x8u) ? 4u : 0u);
  size += static_cast<u32>(std::popcount(maskC)) + ((maskC & 0x4u) ? 1u : 0u) + ((maskC & 0x8u) ? 1u : 0u);
  return size;
}

bool decodeRenderState(const u8* record, u32 available, video::SRenderState& state, bool& extraFlag,
                       u32& extraValue, SRenderStateWords* words, u32* size) {
  if (!record || available < 8) {
    os::logf(ELL_ERROR, "render-state record of %u bytes is shorter than its masks", available);
    return false;
  }
  const u16 maskA = readU16(record);
  const u16 maskB = readU16(record + 2);
  const u32 maskC = readU32(record + 4);
  const u32 length = getPackedRenderStateSize(maskA, maskB, maskC);
  // Must come before the first value is read, since nothing below checks the remaining bytes
  // again.
  if (length > available) {
    os::logf(ELL_ERROR, "render-state record needs %u bytes, only %u are there", length, available);
    return false;
  }

  // Starting from the caller's state keeps every field the record does not mention.
  video::SRenderState s = state;
  bool flag = extraFlag;
  u32 value = extraValue;
  SRenderStateWords result;
  const u8* at = record + 8;
  if (maskA) {
    // The mask says which switches are set, this word to what: mask 0x5 with word 0x4 turns
    // blending off and face culling on, and leaves the rest alone.
    const u32 switches = readU32(at);
    at += 4;
    // Set bits only, lowest first.
    for (u32 bits = maskA; bits; bits &= bits - 1) {
      const auto bit = static_cast<u32>(std::countr_zero(bits));
      applySwitch(bit, (switches >> bit) & 1u, s, flag, result.Reported);
    }
  }
  for (u32 bits = maskB; bits; bits &= bits - 1) {
    const auto bit = static_cast<u32>(std::countr_zero(bits));
    applyValue(bit, at, s, result.Reported);
    // The step is taken for bits that set nothing too; otherwise all later values would be read
    // from the wrong place.
    at += bit == 3 ? 8 : 4;
  }
  for (u32 bits = maskC; bits; bits &= bits - 1) {
    const auto bit = static_cast<u32>(std::countr_zero(bits));
    applyByte(bit, at, s, value);
    at += bit == 2 || bit == 3 ? 2 : 1;
  }

  state = s;
  extraFlag = flag;
  extraValue = value;
  if (words) *words = result;
  // Equals the length computed from the masks, so a caller can use it to find what follows the
  // record.
  if (size) *size = static_cast<u32>(at - record);
  return true;
}

}  // namespace orvane::collada
