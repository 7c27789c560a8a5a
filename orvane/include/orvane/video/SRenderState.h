// The render state of a material pass: blending, culling, depth, polygon
// rasterisation and offset, multisample coverage, stencil, line width, point
// size and the alpha-test reference, with the names of its enumerated values.
// The driver copies a pass's state into its own when it binds it.
#pragma once

#include <cstring>

#include "orvane/core/SColor.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::io {
class CAttributes;
}

namespace orvane::video {

// Each enumeration's name table ends with a "separate" entry (where it has
// one) after the last real value; it is never stored in a render state.
enum E_BLEND_FACTOR : u8 {
  EBF_ZERO = 0,
  EBF_ONE,
  EBF_SRC_COLOR,
  EBF_ONE_MINUS_SRC_COLOR,
  EBF_SRC_ALPHA,
  EBF_ONE_MINUS_SRC_ALPHA,
  EBF_DST_COLOR,
  EBF_ONE_MINUS_DST_COLOR,
  EBF_DST_ALPHA,
  EBF_ONE_MINUS_DST_ALPHA,
  EBF_CONSTANT_COLOR,
  EBF_ONE_MINUS_CONSTANT_COLOR,
  EBF_CONSTANT_ALPHA,
  EBF_ONE_MINUS_CONSTANT_ALPHA,
  EBF_SRC_ALPHA_SATURATE,
  EBF_SEPARATE,
};

enum E_BLEND_EQUATION : u8 {
  EBE_ADD = 0,
  EBE_SUBTRACT,
  EBE_REVERSE_SUBTRACT,
  EBE_MIN,
  EBE_MAX,
  EBE_SEPARATE,
};

enum E_CULL_FACE : u8 { ECF_BACK = 0, ECF_FRONT, ECF_FRONT_AND_BACK };

enum E_FRONT_FACE : u8 { EFF_CCW = 0, EFF_CW };

// Also the depth comparison of shadow samplers (textures).
enum E_COMPARE_FUNC : u32 {
  ECF_NEVER = 0,
  ECF_LESS = 1,
  ECF_EQUAL = 2,
  ECF_LEQUAL = 3,
  ECF_GREATER = 4,
  ECF_NOTEQUAL = 5,
  ECF_GEQUAL = 6,
  ECF_ALWAYS = 7,
  ECF_COUNT = 8,
};

enum E_POLYGON_MODE : u8 { EPM_FILL = 0, EPM_LINE, EPM_POINT };

enum E_STENCIL_OP : u8 {
  ESO_KEEP = 0,
  ESO_ZERO,
  ESO_REPLACE,
  ESO_INCR,
  ESO_INCR_WRAP,
  ESO_DECR,
  ESO_DECR_WRAP,
  ESO_INVERT,
  ESO_SEPARATE,
};

// Null-terminated value names, indexed by value.
const char* const* getBlendFactorNames();
const char* const* getBlendEquationNames();
const char* const* getCullFaceNames();
const char* const* getFrontFaceNames();
const char* const* getCompareFuncNames();
const char* const* getPolygonModeNames();
const char* const* getStencilOpNames();

// Three 32-bit words of bit fields (the first field of a word in its lowest
// bits), a colour and six floats: 40 bytes that materials compare and hash as
// they are, so every bit has a defined value.
struct SRenderState {
  // First word.
  u32 BlendFactorSrcRGB : 4 = EBF_ONE;
  u32 BlendFactorDestRGB : 4 = EBF_ZERO;
  u32 BlendFactorSrcAlpha : 4 = EBF_ONE;
  u32 BlendFactorDestAlpha : 4 = EBF_ZERO;
  u32 StencilFuncRef : 8 = 0;
  u32 StencilFuncMask : 8 = 255;
  // Second word.
  u32 BlendEquationRGB : 3 = EBE_ADD;
  u32 BlendEquationAlpha : 3 = EBE_ADD;
  u32 DepthFunc : 3 = ECF_LEQUAL;
  u32 StencilFunc : 3 = ECF_ALWAYS;
  u32 StencilOpFail : 3 = ESO_KEEP;
  u32 StencilOpZFail : 3 = ESO_KEEP;
  u32 StencilOpZPass : 3 = ESO_KEEP;
  u32 CullFace : 2 = ECF_BACK;
  u32 PolygonModeFront : 2 = EPM_FILL;
  u32 PolygonModeBack : 2 = EPM_FILL;
  u32 BlendEnable : 1 = 0;
  u32 CullFaceEnable : 1 = 0;
  u32 FrontFace : 1 = EFF_CCW;
  u32 DepthTestEnable : 1 = 1;
  u32 DepthMask : 1 = 1;
  // Third word.
  u32 PolygonOffsetFillEnable : 1 = 0;
  u32 PolygonOffsetLineEnable : 1 = 0;
  u32 PolygonOffsetPointEnable : 1 = 0;
  u32 SampleAlphaToCoverageEnable : 1 = 0;
  u32 SampleCoverageEnable : 1 = 0;
  u32 SampleCoverageInvert : 1 = 0;
  u32 StencilTestEnable : 1 = 0;
  u32 Unused : 25 = 0;

  SColor BlendColor{0};
  f32 AlphaRef = 0.0f;
  f32 LineWidth = 1.0f;
  f32 PointSize = 1.0f;
  f32 PolygonOffsetFactor = 0.0f;
  f32 PolygonOffsetUnits = 1.0f;
  f32 SampleCoverageValue = 1.0f;

  // Both blend equations (the six low bits of the second word) to v;
  // true when either held another value.
  bool setPairedField3(u32 v);
  // Both blend factor pairs (the two low bytes of the first word) to the
  // byte low | (high << 4): source factor low, destination factor high;
  // true when either held another value.
  bool setPairedByte(u32 low, u32 high);

  // Appends the 35 attributes of the state to the current group, in the
  // order of the debugging views, enumerations with their name tables.
  void serializeAttributes(io::CAttributes* attributes) const;

  bool operator==(const SRenderState& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
  bool operator!=(const SRenderState& other) const { return !(*this == other); }
};

static_assert(sizeof(SRenderState) == 40, "the render-state block is ten words");

// Changes a driver lays over every pass's render state while they are set
// (IVideoDriver::setRenderStateOverride), whatever the material says: the
// per-node display modes of tools (wireframe, drawn over the scene).
enum E_RENDER_STATE_OVERRIDE : u8 {
  ERSO_NONE = 0,
  // Polygons of both faces rasterised as lines.
  ERSO_WIREFRAME = 0x1,
  // No depth test, and so no depth writes.
  ERSO_NO_DEPTH_TEST = 0x2,
};

// The state with the override bits laid over it.
inline SRenderState withRenderStateOverride(SRenderState state, u8 bits) {
  if ((bits & ERSO_WIREFRAME) != 0) {
    state.PolygonModeFront = EPM_LINE;
    state.PolygonModeBack = EPM_LINE;
  }
  if ((bits & ERSO_NO_DEPTH_TEST) != 0) state.DepthTestEnable = 0;
  return state;
}

}  // namespace orvane::video
