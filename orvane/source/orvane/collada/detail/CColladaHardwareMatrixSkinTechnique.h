// The skin technique that leaves the blend to the vertex shader: per buffer
// it writes the bone palette into the material's bone_matrices parameter and
// the weights per vertex into its weight_mask; the output buffer keeps
// sharing the source's streams.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "ISkinTechnique.h"

namespace orvane::collada::detail {

class CColladaHardwareMatrixSkinTechnique : public ISkinTechnique {
 public:
  CColladaHardwareMatrixSkinTechnique(const SSkinControllerData& skin, SBoneBinding& binding)
      : ISkinTechnique(skin, binding) {}

  bool isSoftware() const override { return false; }
  bool usesOwnStreams() const override { return false; }
  // Makes the output (the source's streams with the skin's bone streams);
  // always false.
  bool updateEntry(SSkinEntry& entry, const scene::CMeshBuffer& source, video::IVideoDriver* driver,
                   bool hardwareOnly, const SDynamicBufferSettings& settings) override;
  bool adoptEntry(SSkinEntry& entry, const scene::CMeshBuffer& source, bool hardwareOnly,
                  const IReferenceCounted* storage) override;
  // Uploads the palette from element paletteBase on, and the weight mask.
  // A palette that does not fit the parameter is not uploaded (one warning).
  void skin(u32 index, SSkinEntry& entry, const scene::CMeshBuffer& source,
            const video::CMaterialPtr& material) override;
  using ISkinTechnique::skin;
  // A technique whose shader skins by itself with a bone_matrices array of
  // at least the skin's bone count.
  bool supports(const video::CMaterialRenderer& renderer, u8 technique) override;
  // Pass 1 uploads; 16 in every case.
  u32 prepareBuffer(u32 pass, u32 index, video::IVideoDriver* driver, SSkinEntry& entry,
                    const scene::CMeshBuffer& source) override;

  // Renderers whose parameter ids were looked up.
  size_t getCachedRendererCount() const { return mParameterIds.size(); }

 private:
  // {bone_matrices, weight_mask} of the renderer; 0xFFFF for none.
  std::pair<u16, u16> parameterIds(const video::CMaterialRenderer& renderer);

  std::map<u16, std::pair<u16, u16>> mParameterIds;
  // The material's blocks of the palette elements, refilled each call.
  std::vector<f32*> mBlocks;
  bool mWarnedPaletteSize = false;
};

}  // namespace orvane::collada::detail
