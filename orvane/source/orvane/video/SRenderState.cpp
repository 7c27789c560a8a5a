// Value names of the render-state enumerations, the paired blend setters and
// the attribute form of a render state that the debugging views show.
#include "orvane/video/SRenderState.h"

#include "orvane/io/CAttributes.h"

namespace orvane::video {

namespace {
// Turns render-state values into names and sets colour and alpha blending in pairs. In each table
// the position of a name is the enumeration value it stands for, so entries cannot be reordered
// alone, and a null ends the list for code that walks it. The getters hand out the same tables
// that serializeAttributes uses. The paired setters write the state and report whether it changed,
// which lets a caller such as the debug view's blend scope notify the driver just when needed.
constexpr const char* BLEND_FACTOR_NAMES[] = {"zero",
                                              "one",
                                              "src_color",
                                              "one_minus_src_color",
                                              "src_alpha",
                                              "one_minus_src_alpha",
                                              "dst_color",
                                              "one_minus_dst_color",
                                              "dst_alpha",
                                              "one_minus_dst_alpha",
                                              "constant_color",
                                              "one_minus_constant_color",
                                              "constant_alpha",
                                              "one_minus_constant_alpha",
                                              "src_alpha_saturate",
                                              "separate",
                                              nullptr};
// The six names take the values 0 to 5, which fit the three bits setPairedField3 keeps.
constexpr const char* BLEND_EQUATION_NAMES[] = {"add", "subtract", "reverse_subtract", "min", "max", "separate",
                                                nullptr};
constexpr const char* CULL_FACE_NAMES[] = {"back", "front", "front_and_back", nullptr};
constexpr const char* FRONT_FACE_NAMES[] = {"ccw", "cw", nullptr};
// Shared by the depth and the stencil function. The first eight names follow the order of OpenGL's
// comparison constants.
constexpr const char* COMPARE_FUNC_NAMES[] = {"never",    "less",   "equal",  "lequal",   "greater",
                                              "notequal", "gequal", "always", "separate", nullptr};
constexpr const char* POLYGON_MODE_NAMES[] = {"fill", "line", "point", nullptr};
constexpr const char* STENCIL_OP_NAMES[] = {"keep", "zero",      "replace", "incr",     "incr_wrap",
                                            "decr", "decr_wrap", "invert",  "separate", nullptr};
}  // namespace

// These getters return static storage: callers read up to the null entry and do not free it.
const char* const* getBlendFactorNames() { return BLEND_FACTOR_NAMES; }
const char* const* getBlendEquationNames() { return BLEND_EQUATION_NAMES; }
const char* const* getCullFaceNames() { return CULL_FACE_NAMES; }
const char* const* getFrontFaceNames() { return FRONT_FACE_NAMES; }
const char* const* getCompareFuncNames() { return COMPARE_FUNC_NAMES; }
const char* const* getPolygonModeNames() { return POLYGON_MODE_NAMES; }
const char* const* getStencilOpNames() { return STENCIL_OP_NAMES; }

// Gives colour and alpha the same blend equation. The result is true if either one differed, so a
// state with equal colour but different alpha equation still counts as changed, and repeating the
// call returns false.
bool SRenderState::setPairedField3(u32 v) {
  v &= 7;
  // Compared before the writes below, after which the old values are gone.
  const bool changed = BlendEquationRGB != v || BlendEquationAlpha != v;
  BlendEquationRGB = v;
  BlendEquationAlpha = v;
  return changed;
}

// Packs both factors into one byte and applies them to colour and alpha alike. Source 1 (one) and
// destination 10 (constant_color) give 0xA1, which splits into 1 and 10 again.
bool SRenderState::setPairedByte(u32 low, u32 high) {
  // The shift binds tighter than the or. low must stay within 0 to 15, since a higher bit would
  // spill into the destination: 17 would set its lowest bit. Bits of high above the fourth are cut
  // off.
  const u32 pair = (low | high << 4) & 0xFF;
  const u32 source = pair & 15, destination = pair >> 4;
  const bool changed = BlendFactorSrcRGB != source || BlendFactorDestRGB != destination ||
                       BlendFactorSrcAlpha != source || BlendFactorDestAlpha != destination;
  BlendFactorSrcRGB = source;
  BlendFactorDestRGB = destination;
  BlendFactorSrcAlpha = source;
  BlendFactorDestAlpha = destination;
  return changed;
}

// Writes a snapshot under fixed keys and leaves the state untouched; without an attribute set it
// does nothing. Switches are stored as numbers and become bools through the comparison with zero.
void SRenderState::serializeAttributes(io::CAttributes* a) const {
  if (!a) return;
  // The fields are passed on as signed numbers.
  const auto e = [](u32 value) { return static_cast<s32>(value); };
  a->addBool("BlendEnable", BlendEnable != 0, false);
  a->addColor("BlendColor", BlendColor, false);
  // Each enumeration goes out with its own table, so pairing a field with the wrong one would show
  // a valid but misleading name.
  a->addEnum("BlendEquationRGB", e(BlendEquationRGB), BLEND_EQUATION_NAMES, false);
  a->addEnum("BlendEquationAlpha", e(BlendEquationAlpha), BLEND_EQUATION_NAMES, false);
  a->addEnum("BlendFactorSrcRGB", e(BlendFactorSrcRGB), BLEND_FACTOR_NAMES, false);
  a->addEnum("BlendFactorDestRGB", e(BlendFactorDestRGB), BLEND_FACTOR_NAMES, false);
  a->addEnum("BlendFactorSrcAlpha", e(BlendFactorSrcAlpha), BLEND_FACTOR_NAMES, false);
  a->addEnum("BlendFactorDestAlpha", e(BlendFactorDestAlpha), BLEND_FACTOR_NAMES, false);
  a->addFloat("AlphaRef", AlphaRef, false);
  a->addBool("CullFaceEnable", CullFaceEnable != 0, false);
  a->addEnum("CullFace", e(CullFace), CULL_FACE_NAMES, false);
  a->addEnum("FrontFace", e(FrontFace), FRONT_FACE_NAMES, false);
  a->addBool("DepthTestEnable", DepthTestEnable != 0, false);
  a->addEnum("DepthFunc", e(DepthFunc), COMPARE_FUNC_NAMES, false);
  a->addBool("DepthMask", DepthMask != 0, false);
  a->addFloat("LineWidth", LineWidth, false);
  a->addFloat("PointSize", PointSize, false);
  a->addEnum("PolygonModeFront", e(PolygonModeFront), POLYGON_MODE_NAMES, false);
  a->addEnum("PolygonModeBack", e(PolygonModeBack), POLYGON_MODE_NAMES, false);
  // OpenGL enables the offset separately for filled, line and point polygons, while the factor and
  // units below apply to all three.
  a->addBool("PolygonOffsetFillEnable", PolygonOffsetFillEnable != 0, false);
  a->addBool("PolygonOffsetLineEnable", PolygonOffsetLineEnable != 0, false);
  a->addBool("PolygonOffsetPointEnable", PolygonOffsetPointEnable != 0, false);
  a->addFloat("PolygonOffsetFactor", PolygonOffsetFactor, false);
  a->addFloat("PolygonOffsetUnits", PolygonOffsetUnits, false);
  a->addBool("SampleAlphaToCoverageEnable", SampleAlphaToCoverageEnable != 0, false);
  a->addBool("SampleCoverageEnable", SampleCoverageEnable != 0, false);
  a->addBool("SampleCoverageInvert", SampleCoverageInvert != 0, false);
  a->addFloat("SampleCoverageValue", SampleCoverageValue, false);
  a->addBool("StencilTestEnable", StencilTestEnable != 0, false);
  a->addEnum("StencilFunc", e(StencilFunc), COMPARE_FUNC_NAMES, false);
  a->addInt("StencilFuncRef", e(StencilFuncRef), false);
  // Shown as a signed number, so a mask of 0xFFFFFFFF appears as -1.
  a->addInt("StencilFuncMask", e(StencilFuncMask), false);
  // The three operations apply when the stencil test fails, when it passes but the depth test
  // fails, and when both pass.
  a->addEnum("StencilOpFail", e(StencilOpFail), STENCIL_OP_NAMES, false);
  a->addEnum("StencilOpZFail", e(StencilOpZFail), STENCIL_OP_NAMES, false);
  a->addEnum("StencilOpZPass", e(StencilOpZPass), STENCIL_OP_NAMES, false);
}

}  // namespace orvane::video
