// Copying material parameter values between materials through their typed
// reads and writes, so references and matrix blocks are taken properly.
#include "orvane/video/materialParameterCopy.h"

#include <algorithm>

#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"

namespace orvane::video {

namespace {

// Copies elements 0 to count - 1 through a local of type T. The result of the read is not checked,
// so an element the source leaves unwritten reaches the destination as initial.
template <class T>
void copyElements(CMaterial& destination, u16 destinationIndex, const CMaterial& source, u16 sourceIndex, u32 count,
                  const T& initial) {
  for (u32 e = 0; e < count; ++e) {
    // Reset on each round so that a failed read cannot pass on the previous element's value.
    T value = initial;
    source.getParameter(sourceIndex, e, value);
    destination.setParameter(destinationIndex, e, value);
  }
}

}  // namespace

// The result is true even when nothing was copied: an unknown index, an empty array or an
// unhandled type is skipped silently. Value types are not compared here;
// copyMaterialTechniqueParameters does that before calling.
bool copyMaterialParameter(CMaterial& destination, u16 destinationIndex, const CMaterial& source, u16 sourceIndex) {
  const SShaderParameterDef* to = destination.getParameterDef(destinationIndex);
  const SShaderParameterDef* from = source.getParameterDef(sourceIndex);
  if (!to || !from) return true;
  // The shorter array sets the count: 4 elements into an array of 2 copy the first 2, and 2 into 4
  // leave the destination's last 2 as they were.
  const u32 n = std::min<u32>(to->ArraySize, from->ArraySize);
  if (n == 0) return true;
  CMaterial& d = destination;
  const u16 di = destinationIndex, si = sourceIndex;
  // The source's value type alone picks T, for the read and the write alike.
  switch (from->ValueType) {
    case ESPVT_INT: copyElements(d, di, source, si, n, s32(0)); break;
    case ESPVT_INT2: copyElements(d, di, source, si, n, core::vector2di(0, 0)); break;
    case ESPVT_INT3: copyElements(d, di, source, si, n, core::vector3di(0, 0, 0)); break;
    case ESPVT_INT4: copyElements(d, di, source, si, n, core::vector4di(0, 0, 0, 0)); break;
    case ESPVT_FLOAT: copyElements(d, di, source, si, n, 0.0f); break;
    case ESPVT_FLOAT_VECTOR_2: copyElements(d, di, source, si, n, core::vector2df(0, 0)); break;
    case ESPVT_FLOAT_VECTOR_3: copyElements(d, di, source, si, n, core::vector3df(0, 0, 0)); break;
    case ESPVT_FLOAT_VECTOR_4: copyElements(d, di, source, si, n, core::vector4df(0, 0, 0, 0)); break;
    case ESPVT_FLOAT_MATRIX_4: copyElements(d, di, source, si, n, core::matrix4()); break;
    case ESPVT_COLOR: copyElements(d, di, source, si, n, SColor(0)); break;
    case ESPVT_COLORF: copyElements(d, di, source, si, n, SColorf(0, 0, 0, 1)); break;
    case ESPVT_LIGHT: copyElements(d, di, source, si, n, SLightPtr()); break;
    // Every sampler type travels as a texture pointer; other types fall through without a copy.
    default:
      if (isSamplerValueType(from->ValueType)) copyElements(d, di, source, si, n, ITexturePtr());
      break;
  }
  return true;
}

// Pairs parameters by their position in pass 0 of each technique, not by name, so both passes
// should list them in the same order. Later passes are not looked at.
void copyMaterialTechniqueParameters(CMaterial& destination, u8 destinationTechnique, const CMaterial& source,
                                     u8 sourceTechnique) {
  const CMaterialRenderer* to = destination.getMaterialRenderer().get();
  const CMaterialRenderer* from = source.getMaterialRenderer().get();
  if (!to || !from || destinationTechnique >= to->getTechniqueCount() || sourceTechnique >= from->getTechniqueCount())
    return;
  // getPass(…, 0) below needs at least one pass on each side.
  if (to->getPassCount(destinationTechnique) == 0 || from->getPassCount(sourceTechnique) == 0) return;
  const SRenderPass& toPass = to->getPass(destinationTechnique, 0);
  const SRenderPass& fromPass = from->getPass(sourceTechnique, 0);
  if (!toPass.DefinitionList || !fromPass.DefinitionList) return;
  // The lists hold one slot per bindable parameter of both stages in turn.
  const u16 count = std::min(toPass.getDefinitionCount(), fromPass.getDefinitionCount());
  // With 5 and 3 slots, only positions 0 to 2 are paired.
  for (u16 i = 0; i < count; ++i) {
    const u16 a = toPass.DefinitionList[i];
    const u16 b = fromPass.DefinitionList[i];
    // A slot bound to a global has no definition in the material; the null makes the test below
    // skip the pair.
    const SShaderParameterDef* da = (a & SRenderPass::GLOBAL_BINDING) ? nullptr : destination.getParameterDef(a);
    const SShaderParameterDef* db = (b & SRenderPass::GLOBAL_BINDING) ? nullptr : source.getParameterDef(b);
    // Different value types at one position are a caller's error: not copied.
    if (da && db && da->ValueType == db->ValueType) copyMaterialParameter(destination, a, source, b);
  }
}

}  // namespace orvane::video
