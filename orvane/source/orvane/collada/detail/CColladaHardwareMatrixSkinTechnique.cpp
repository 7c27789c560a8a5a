// Skinning in the vertex shader: the bone palette and the weight mask
// written into the material's parameters, their ids kept per renderer.
#include "CColladaHardwareMatrixSkinTechnique.h"

#include "orvane/os.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/IShader.h"

namespace orvane::collada::detail {
namespace {
constexpr u32 kHardwareNothingToDo = 16;
// Lookup result for a shader or renderer without the parameter; it must be tested before the id is
// used.
constexpr u16 kNoSkinParameter = 0xFFFF;
}  // namespace

// Judges the technique by its pass 0 shader: the bone array there must hold the skin's bones. A
// skin of 60 bones is refused by an array of 48. Success also switches the influence buffer to
// static usage.
bool CColladaHardwareMatrixSkinTechnique::supports(const video::CMaterialRenderer& renderer, u8 technique) {
  if (!usesSkinningShader(renderer, technique) || renderer.getPassCount(technique) == 0) return false;
  const video::IShaderPtr& shader = renderer.getPass(technique, 0).Shader;
  if (!shader) return false;
  const u16 bones = shader->findParameterOfType(video::ESPT_BONE_MATRICES, video::ESS_VERTEX);
  const video::SShaderParameterDef* def =
      bones != kNoSkinParameter ? shader->getParameter(bones, video::ESS_VERTEX, video::ESPS_MAIN) : nullptr;
  // A negative bone count is taken as zero, so the cast cannot turn it into a huge requirement.
  const u32 needed = skinData.BoneCount > 0 ? static_cast<u32>(skinData.BoneCount) : 0;
  if (!def || def->ArraySize == 0xFFFF || def->ArraySize < needed) return false;
  if (skinData.InfluenceBuffer) skinData.InfluenceBuffer->setUsage(video::EBU_STATIC);
  return true;
}

bool CColladaHardwareMatrixSkinTechnique::updateEntry(SSkinEntry& entry, const scene::CMeshBuffer& source,
                                                      video::IVideoDriver*, bool,
                                                      const SDynamicBufferSettings&) {
  setupSkinnedOutputBuffer(source, entry.Output, skinData);
  if (skinData.InfluenceBuffer) skinData.InfluenceBuffer->setUsage(video::EBU_STATIC);
  // No attribute is blended on the processor here, so nothing is required of the output's storage.
  entry.RequiredMask = 0;
  return false;
}

bool CColladaHardwareMatrixSkinTechnique::adoptEntry(SSkinEntry& entry, const scene::CMeshBuffer&, bool,
                                                     const IReferenceCounted*) {
  const video::CVertexStreamsPtr& out =
      entry.Output.Buffer ? entry.Output.Buffer->getVertexStreams() : nullptr;
  // An adopted output has not been through setupSkinnedOutputBuffer in this call, so its index
  // stream is looked up here.
  if (out) entry.Output.IndexStream = out->getStreamIndex(video::EVA_SKIN_INDICES);
  if (skinData.InfluenceBuffer) skinData.InfluenceBuffer->setUsage(video::EBU_STATIC);
  entry.RequiredMask = 0;
  return false;
}

std::pair<u16, u16> CColladaHardwareMatrixSkinTechnique::parameterIds(
    const video::CMaterialRenderer& renderer) {
  const auto found = mParameterIds.find(renderer.getID());
  if (found != mParameterIds.end()) return found->second;
  // Ids are cached by renderer id, misses included, so a renderer without these parameters is not
  // searched again.
  const std::pair<u16, u16> ids{renderer.findParameterOfType(video::ESPT_BONE_MATRICES),
                                renderer.findParameterOfType(video::ESPT_WEIGHT_MASK)};
  mParameterIds.emplace(renderer.getID(), ids);
  return ids;
}

void CColladaHardwareMatrixSkinTechnique::skin(u32, SSkinEntry& entry, const scene::CMeshBuffer&,
                                               const video::CMaterialPtr& material) {
  if (!material || !material->getMaterialRenderer()) return;
  bindBones();
  const video::CMaterialRenderer& renderer = *material->getMaterialRenderer();
  const auto [bones, weights] = parameterIds(renderer);
  const video::SShaderParameterDef* def =
      bones != kNoSkinParameter ? renderer.getParameterDef(bones) : nullptr;
  const u32 count = getBoneCount();
  // A missing definition or an ArraySize of 0xFFFF counts as no room.
  const u32 size = def && def->ArraySize != 0xFFFF ? def->ArraySize : 0;
  // The sum is taken in 64 bits so that it cannot wrap. With base 40 and 30 bones, 70 exceeds an
  // array of 64 and nothing is uploaded, the weight mask included.
  if (!def || static_cast<u64>(count) + entry.PaletteBase > size) {
    // The flag belongs to the technique, so later misfits stay silent even for another entry or
    // renderer.
    if (!mWarnedPaletteSize) {
      mWarnedPaletteSize = true;
      os::logf(
          ELL_WARNING,
          "Skin %s: %u bones from element %u do not fit the bone_matrices of %u elements of renderer %s; "
          "nothing uploaded",
          getSkin().SourceId.c_str(), count, entry.PaletteBase, size, renderer.getName());
    }
    return;
  }
  // The palette is built straight into the material's matrix blocks.
  mBlocks.resize(count);
  // The call fills mBlocks with the addresses that buildPalette writes through, which saves a
  // copy. If it fails the palette is skipped, but the weight mask below is still written.
  if (material->getWritableMatrices(bones, entry.PaletteBase, count, mBlocks.data()))
    buildPalette(mBlocks.data());
  if (weights != kNoSkinParameter) {
    // 0xFF means no override, so the skin's own count applies. The mask has one lane per weight:
    // two weights give (1, 1, 0, 0), and counts above four are cut to four.
    u32 n = entry.InfluenceOverride != 0xFF ? entry.InfluenceOverride : getSkin().WeightsPerVertex;
    if (n > 4) n = 4;
    material->setParameter(
        weights, 0,
        core::vector4df(n > 0 ? 1.0f : 0.0f, n > 1 ? 1.0f : 0.0f, n > 2 ? 1.0f : 0.0f, n > 3 ? 1.0f : 0.0f));
  }
}

u32 CColladaHardwareMatrixSkinTechnique::prepareBuffer(u32 pass, u32 index, video::IVideoDriver*,
                                                       SSkinEntry& entry, const scene::CMeshBuffer& source) {
  // Other passes do nothing, so the palette is uploaded once per round of passes.
  if (pass == 1) skin(index, entry, source);
  return kHardwareNothingToDo;
}

}  // namespace orvane::collada::detail
