// The render states of a COLLADA FX "pass": the pass's blend, cull, depth,
// stencil, polygon-offset and coverage states, the shader's alpha test and
// the driver's colour mask, stencil write mask and dither.
#include <string>
#include <utility>

#include "colladaWriteContext.h"
#include "orvane/core/orvaneString.h"
#include "orvane/io/colladaMaterialWriter.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/numberFormat.h"

namespace orvane::io {
namespace {

// Appends a pass's render states to its COLLADA "pass" element as child elements whose settings
// sit in "value" attributes. Control starts in writePassRenderStates, which adds the elements in a
// fixed order and calls the small writers for states made of several values. Those turn engine
// numbers into COLLADA names through the lookup functions, which give a fallback name for a number
// they do not know. Values come from the pass and its shader, except the colour mask, stencil
// write mask and dither, which are unpacked from the driver's framebuffer state.
const char* boolText(bool value) { return value ? "true" : "false"; }

// Equation 0 has no case of its own: it shares FUNC_ADD with every number above 4, so an unknown
// equation still yields a usable name.
const char* blendEquationName(u32 equation) {
  switch (equation) {
    case 1: return "FUNC_SUBTRACT";
    case 2: return "FUNC_REVERSE_SUBTRACT";
    case 3: return "MIN";
    case 4: return "MAX";
    default: return "FUNC_ADD";
  }
}

// Face 1 falls to the default together with any number above 2, so an added face needs its own
// case or it goes out as FRONT.
const char* cullFaceName(u32 face) {
  switch (face) {
    case 0: return "BACK";
    case 2: return "FRONT_AND_BACK";
    default: return "FRONT";
  }
}

// Colour and alpha factors are not compared: unlike the stencil writers, this uses the separate
// form even when both pairs agree.
void writeBlendFuncSeparate(TiXmlElement* pass, SColladaWriteContext& context, u32 srcRGB, u32 destRGB,
                            u32 srcAlpha, u32 destAlpha) {
  TiXmlElement* element = context.addElement(pass, "blend_func_separate");
  context.addValue(element, "src_rgb", getColladaBlendFactorName(srcRGB));
  context.addValue(element, "dest_rgb", getColladaBlendFactorName(destRGB));
  context.addValue(element, "src_alpha", getColladaBlendFactorName(srcAlpha));
  context.addValue(element, "dest_alpha", getColladaBlendFactorName(destAlpha));
}

void writeBlendEquationSeparate(TiXmlElement* pass, SColladaWriteContext& context, u32 rgb, u32 alpha) {
  TiXmlElement* element = context.addElement(pass, "blend_equation_separate");
  context.addValue(element, "rgb", blendEquationName(rgb));
  context.addValue(element, "alpha", blendEquationName(alpha));
}

void writeCullFace(TiXmlElement* pass, SColladaWriteContext& context, u32 face) {
  context.addValue(pass, "cull_face", cullFaceName(face));
}

// The two-face writers write the single-face element when both faces agree,
// else one separate element for "FRONT" and one for "BACK".
void writeStencilMask(TiXmlElement* pass, SColladaWriteContext& context, u32 front, u32 back) {
  if (front == back) {
    context.addValue(pass, "stencil_mask", std::to_string(front));
    return;
  }
  // std::pair deduces its types by value, so both literals decay to const char* although their
  // lengths differ. That gives the two entries one type, which the braced list needs.
  for (const auto& [face, mask] : {std::pair{"FRONT", front}, std::pair{"BACK", back}}) {
    TiXmlElement* element = context.addElement(pass, "stencil_mask_separate");
    context.addValue(element, "face", face);
    context.addValue(element, "mask", std::to_string(mask));
  }
}

// One face's three operations, grouped so that front and back compare in one step. The fields are
// filled by position and are all u32, so reordering them would still compile but mix up the
// operations.
struct SStencilOps {
  u32 Fail, ZFail, ZPass;
  // The defaulted comparison covers every field. A field added here therefore counts when the
  // faces are compared, and addStencilOps has to write it too.
  bool operator==(const SStencilOps&) const = default;
};

// Shared by the single-face and the separate form, so both carry the same children in the same
// order; the caller adds "face" beforehand where one is needed.
void addStencilOps(TiXmlElement* element, SColladaWriteContext& context, const SStencilOps& ops) {
  context.addValue(element, "fail", getColladaStencilOpName(ops.Fail));
  context.addValue(element, "zfail", getColladaStencilOpName(ops.ZFail));
  context.addValue(element, "zpass", getColladaStencilOpName(ops.ZPass));
}

void writeStencilOp(TiXmlElement* pass, SColladaWriteContext& context, const SStencilOps& front,
                    const SStencilOps& back) {
  if (front == back) {
    addStencilOps(context.addElement(pass, "stencil_op"), context, front);
    return;
  }
  for (const auto& [face, ops] : {std::pair{"FRONT", front}, std::pair{"BACK", back}}) {
    TiXmlElement* element = context.addElement(pass, "stencil_op_separate");
    context.addValue(element, "face", face);
    addStencilOps(element, context, ops);
  }
}

// Compared as a whole: faces with equal functions and masks but references 1 and 2 already make
// writeStencilFunc write two elements.
struct SStencilFunc {
  u32 Function, Mask, Reference;
  bool operator==(const SStencilFunc&) const = default;
};

void addStencilFunc(TiXmlElement* element, SColladaWriteContext& context, const SStencilFunc& func) {
  context.addValue(element, "func", getColladaCompareFuncName(func.Function));
  context.addValue(element, "mask", std::to_string(func.Mask));
  context.addValue(element, "ref", std::to_string(func.Reference));
}

void writeStencilFunc(TiXmlElement* pass, SColladaWriteContext& context, const SStencilFunc& front,
                      const SStencilFunc& back) {
  if (front == back) {
    addStencilFunc(context.addElement(pass, "stencil_func"), context, front);
    return;
  }
  for (const auto& [face, func] : {std::pair{"FRONT", front}, std::pair{"BACK", back}}) {
    TiXmlElement* element = context.addElement(pass, "stencil_func_separate");
    context.addValue(element, "face", face);
    addStencilFunc(element, context, func);
  }
}

void writeAlphaFunc(TiXmlElement* pass, SColladaWriteContext& context, u32 function, f32 reference) {
  TiXmlElement* element = context.addElement(pass, "alpha_func");
  context.addValue(element, "func", getColladaCompareFuncName(function));
  context.addValue(element, "value", core::toString(reference));
}

}  // namespace

// The position in the table is the engine's number, so entries must not be reordered: 3 gives
// LEQUAL. A number of 8 or more gives ALWAYS instead of reading past the table.
const char* getColladaCompareFuncName(u32 function) {
  static const char* const kNames[] = {"NEVER", "LESS", "EQUAL", "LEQUAL", "GREATER", "NOTEQUAL", "GEQUAL", "ALWAYS"};
  return function < 8 ? kNames[function] : "ALWAYS";
}

// Numbers 0 to 9 index the table and 14 is tested apart, because 10 to 13 have no name here: 12
// gives ZERO, 14 gives SRC_ALPHA_SATURATE. The mixed DEST_ and DST_ spellings are COLLADA's own,
// so making them uniform would produce names outside its schema.
const char* getColladaBlendFactorName(u32 factor) {
  static const char* const kNames[] = {"ZERO",      "ONE",      "SRC_COLOR",           "ONE_MINUS_SRC_COLOR",
                                       "SRC_ALPHA", "ONE_MINUS_SRC_ALPHA", "DEST_COLOR", "ONE_MINUS_DEST_COLOR",
                                       "DST_ALPHA", "ONE_MINUS_DST_ALPHA"};
  if (factor < 10) return kNames[factor];
  return factor == 14 ? "SRC_ALPHA_SATURATE" : "ZERO";
}

// The engine's number is again the table position, so 5 gives DECR. The fallback KEEP leaves the
// stencil value unchanged.
const char* getColladaStencilOpName(u32 operation) {
  static const char* const kNames[] = {"KEEP", "ZERO", "REPLACE", "INCR", "INCR_WRAP", "DECR", "DECR_WRAP", "INVERT"};
  return operation < 8 ? kNames[operation] : "KEEP";
}

void writePassRenderStates(const video::CMaterialPtr& material, u8 technique, u8 passIndex,
                           const video::SRenderPass& pass, TiXmlElement* passElement, SColladaWriteContext& context) {
  (void)material;
  (void)technique;
  (void)passIndex;
  const video::SRenderState& state = pass.RenderState;
  const video::IVideoDriver* driver = context.Driver;
  // One packed word supplies three settings: bits 0 to 7 are the stencil write mask, bits 16 to 19
  // the colour mask and bit 20 dither. Without a driver, 0x1F00FF sets all of these bits, giving a
  // stencil mask of 255, a colour mask of "1 1 1 1" and dither on.
  const u32 masks = driver ? driver->getFramebufferState()->StencilAndColorMasks : 0x1F00FFu;
  const u32 stencilWriteMask = masks & 0xFF;

  context.addValue(passElement, "blend_enable", boolText(state.BlendEnable));
  writeBlendFuncSeparate(passElement, context, state.BlendFactorSrcRGB, state.BlendFactorDestRGB,
                         state.BlendFactorSrcAlpha, state.BlendFactorDestAlpha);
  writeBlendEquationSeparate(passElement, context, state.BlendEquationRGB, state.BlendEquationAlpha);
  context.addValue(passElement, "cull_face_enable", boolText(state.CullFaceEnable));
  // The face is written only while culling is enabled; the depth function and the stencil details
  // below follow the same rule.
  if (state.CullFaceEnable) writeCullFace(passElement, context, state.CullFace);
  context.addValue(passElement, "depth_test_enable", boolText(state.DepthTestEnable));
  if (state.DepthTestEnable) context.addValue(passElement, "depth_func", getColladaCompareFuncName(state.DepthFunc));
  context.addValue(passElement, "stencil_test_enable", boolText(state.StencilTestEnable));
  if (state.StencilTestEnable) {
    // This mask is the driver's at the time of writing, not a field of the pass. The same value,
    // and below the same operations and function, is given for both faces, so the writers take
    // their single-element path.
    writeStencilMask(passElement, context, stencilWriteMask, stencilWriteMask);
    const SStencilOps ops{state.StencilOpFail, state.StencilOpZFail, state.StencilOpZPass};
    writeStencilOp(passElement, context, ops, ops);
    const SStencilFunc func{state.StencilFunc, state.StencilFuncMask, state.StencilFuncRef};
    writeStencilFunc(passElement, context, func, func);
  }
  std::string colorMask;
  // Bits are read from the lowest up, with a space before each digit but the first. With masks
  // 0x1700FF, bits 16 to 18 are set and bit 19 is clear, so the text is "1 1 1 0".
  for (u32 bit = 16; bit < 20; ++bit) colorMask += std::string(bit > 16 ? " " : "") + ((masks >> bit) & 1 ? "1" : "0");
  context.addValue(passElement, "color_mask", colorMask);
  context.addValue(passElement, "polygon_offset_fill_enable", boolText(state.PolygonOffsetFillEnable));
  context.addValue(passElement, "polygon_offset_line_enable", boolText(state.PolygonOffsetLineEnable));
  context.addValue(passElement, "polygon_offset_point_enable", boolText(state.PolygonOffsetPointEnable));
  // Fill, line and point share one factor and one units value, so any of the three flags is enough
  // to write the pair, factor first, in a single attribute.
  if (state.PolygonOffsetFillEnable || state.PolygonOffsetLineEnable || state.PolygonOffsetPointEnable)
    context.addValue(passElement, "polygon_offset",
                     tbx::FormatG(state.PolygonOffsetFactor) + " " + tbx::FormatG(state.PolygonOffsetUnits));
  const video::IShader* shader = pass.Shader.get();
  // The null test has to come first: a pass without a shader is written with its alpha test off,
  // and shader is dereferenced below only when alphaTest is true.
  const bool alphaTest = shader && shader->hasAlphaTest();
  context.addValue(passElement, "alpha_test_enable", boolText(alphaTest));
  // The compare function belongs to the shader, while the reference value comes from the pass's
  // render state.
  if (alphaTest) writeAlphaFunc(passElement, context, shader->getAlphaFunc(), state.AlphaRef);
  context.addValue(passElement, "depth_mask", boolText(state.DepthMask));
  context.addValue(passElement, "dither_enable", boolText((masks >> 20) & 1));
  context.addValue(passElement, "sample_alpha_to_coverage_enable", boolText(state.SampleAlphaToCoverageEnable));
  context.addValue(passElement, "sample_coverage_enable", boolText(state.SampleCoverageEnable));
  context.addValue(passElement, "stencil_test_enable", boolText(state.StencilTestEnable));
}

}  // namespace orvane::io
