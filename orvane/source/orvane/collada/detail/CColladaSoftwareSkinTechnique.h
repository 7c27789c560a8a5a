// The skin technique that computes the skinned vertices on the processor:
// positions, normals, tangents and binormals are blended by the bones of
// each vertex into streams of the output buffer's own.
#pragma once

#include <vector>

#include "ISkinTechnique.h"

namespace orvane::collada::detail {

class CColladaSoftwareSkinTechnique : public ISkinTechnique {
 public:
  CColladaSoftwareSkinTechnique(const SSkinControllerData& skin, SBoneBinding& binding)
      : ISkinTechnique(skin, binding) {}

  bool isSoftware() const override { return true; }
  bool usesOwnStreams() const override { return true; }
  // Lays out storage of its own for the attributes the material reads
  // (hardwareOnly: none) and empties the skinnable streams it will not
  // write. With a material whose shader skins by itself a performance
  // warning is raised once.
  bool updateEntry(SSkinEntry& entry, const scene::CMeshBuffer& source, video::IVideoDriver* driver,
                   bool hardwareOnly, const SDynamicBufferSettings& settings) override;
  // Writes the attributes updateEntry would into the adopted output, where
  // the output's streams for them have storage other than the source's.
  bool adoptEntry(SSkinEntry& entry, const scene::CMeshBuffer& source, bool hardwareOnly,
                  const IReferenceCounted* storage) override;
  // Blends the vertices of the source into the entry's output, unless the
  // attributes needed were blended already this frame.
  void skin(u32 index, SSkinEntry& entry, const scene::CMeshBuffer& source,
            const video::CMaterialPtr& material) override;
  using ISkinTechnique::skin;
  bool supports(const video::CMaterialRenderer&, u8) override { return true; }
  // Skins the entry when its storage is laid out; 16 every time (the
  // storage is kept between frames).
  u32 prepareBuffer(u32 pass, u32 index, video::IVideoDriver* driver, SSkinEntry& entry,
                    const scene::CMeshBuffer& source) override;

  // The flag a skinned mesh hands its software technique at construction.
  void setFlag(u8 flag) { mFlag = flag; }
  u8 getFlag() const { return mFlag; }
  // How often skin blended vertices (a skip does not count).
  u32 getBlendCount() const { return mBlendCount; }
  // Set by updateEntry when the material's shader skins by itself.
  bool isShaderSkinning() const { return mShaderSkinning; }

 private:
  // Makes the material's own skinning a no-op: identity bone matrices and
  // the weight mask of the skin's weights per vertex.
  void neutralizeShaderSkinning(video::CMaterial& material) const;
  // Checks the entry's influences the first time (the entry keeps the
  // answer); true when they can be skinned.
  bool checkEntryInfluences(SSkinEntry& entry, const scene::CMeshBuffer& source) const;
  // The skinnable attributes the entry's material reads (at least the
  // positions) among those of the source; none when hardware only.
  static u32 writtenAttributes(const SSkinEntry& entry, const video::CVertexStreams& from, bool hardwareOnly);
  static bool drawsWithSkinningShader(const SSkinEntry& entry);

  std::vector<core::matrix4> mPalette;
  bool mShaderSkinning = false;
  u8 mFlag = 0;
  u32 mBlendCount = 0;
};

}  // namespace orvane::collada::detail
