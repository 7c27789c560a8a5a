// The base the collada skin techniques share: the skin and the bone binding
// they work from, the binding of the skin's bones to scene nodes by name,
// and the output mesh buffer whose bone-index and bone-weight streams point
// into the skin's influence buffer.
#pragma once

#include <memory>
#include <vector>

#include "../skinData.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"

namespace orvane::video {
class CMaterialRenderer;
class CStreamBufferProvider;
class IVideoDriver;
}  // namespace orvane::video

namespace orvane::collada::detail {

// What setupSkinnedOutputBuffer prepares for one skinned mesh buffer.
struct SSkinnedOutput {
  scene::CMeshBufferPtr Buffer;  // created on the first call, then kept
  u8 IndexStream = 0;            // the entry of the bone indices in its streams
  s32 FirstVertex = 0;           // the buffer's first vertex in the influence buffer
};

class ISkinTechnique;

// The attributes a skin technique may have to transform: position, normal,
// the four tangents and the four binormals.
constexpr u32 SKINNABLE_ATTRIBUTES = 0x3FC8001;
// The bone weights and indices.
constexpr u32 SKIN_ATTRIBUTES = 0x0C000000;

// How a skinned buffer's own streams are stored: the usage and host-copy
// count of their buffer.
struct SDynamicBufferSettings {
  u32 Usage = 2;
  u32 Copies = 2;
  bool Flag = false;
};

// One buffer of a skinned mesh as its technique sees it.
struct SSkinEntry {
  SSkinEntry();
  ~SSkinEntry();
  SSkinEntry(const SSkinEntry&) = delete;
  SSkinEntry& operator=(const SSkinEntry&) = delete;

  SSkinnedOutput Output;  // the buffer that is drawn
  video::CMaterialPtr Material;
  video::CMaterialVertexAttributeMapPtr AttributeMap;
  ISkinTechnique* Technique = nullptr;
  u8 TechniqueIndex = 255;          // the material technique the entry is drawn with
  u8 PreviousTechniqueIndex = 255;  // the one the technique last updated the entry for
  u8 PaletteBase = 0;               // the bone_matrices element of bone 0
  u8 InfluenceOverride = 0xFF;      // 0xFF: the skin's own weights per vertex
  u32 FrameNumber = 0xFFFFFFFF;
  u32 RequiredMask = 0;      // the attributes the technique must transform
  u32 DoneMask = 0;          // those transformed in the current frame
  u32 PreviousDoneMask = 0;  // those transformed in the previous frame
  // Storage of the streams the software technique writes.
  std::unique_ptr<video::CStreamBufferProvider> Storage;
  // Set once the entry's influences were checked; Skinnable tells the result.
  bool InfluencesChecked = false;
  bool Skinnable = false;
};

// The vertex attributes technique `technique` of the renderer reads (the OR
// over its passes' shaders); 0 past its technique count.
u32 getTechniqueAttributeMask(const video::CMaterialRenderer& renderer, u8 technique);
// True when a pass of the technique draws with a shader that skins by itself.
bool usesSkinningShader(const video::CMaterialRenderer& renderer, u8 technique);

class ISkinTechnique {
 public:
  virtual ~ISkinTechnique() = default;
  ISkinTechnique(const ISkinTechnique&) = delete;
  ISkinTechnique& operator=(const ISkinTechnique&) = delete;

  // Binds every bone to the absolute transformation of its node below the
  // root node, while the binding asks for it (SBoneBinding::EF_REBIND).
  // False, with a log line, when the skin or the root cannot be bound.
  virtual bool bindBones();

  void setRootNode(scene::ISceneNode* root) { rootNode = root; }
  scene::ISceneNode* getRootNode() const { return rootNode; }

  // ---- what a skinned mesh asks of its techniques ----
  // True when the technique computes the vertices on the processor.
  virtual bool isSoftware() const = 0;
  // True when the entry's output has streams of its own for the skinnable
  // attributes; false when it keeps sharing the source's.
  virtual bool usesOwnStreams() const = 0;
  // Makes the entry's output ready for the entry's material; the answer is
  // the entry's bit of the mesh (true: the technique writes its streams).
  virtual bool updateEntry(SSkinEntry& entry, const scene::CMeshBuffer& source, video::IVideoDriver* driver,
                           bool hardwareOnly, const SDynamicBufferSettings& settings) = 0;
  // Makes the entry draw `entry.Output.Buffer`, an output that updateEntry
  // made for another instance of the same skin and configuration: leaves the
  // entry as updateEntry would, without making any buffer or touching the
  // output's streams, which the other instances draw too. `storage` holds
  // the streams the output has of its own (null: none). The answer as
  // updateEntry's.
  virtual bool adoptEntry(SSkinEntry& entry, const scene::CMeshBuffer& source, bool hardwareOnly,
                          const IReferenceCounted* storage) = 0;
  virtual void skin(u32 index, SSkinEntry& entry, const scene::CMeshBuffer& source,
                    const video::CMaterialPtr& material) = 0;
  void skin(u32 index, SSkinEntry& entry, const scene::CMeshBuffer& source) {
    const video::CMaterialPtr material = entry.Material;
    skin(index, entry, source, material);
  }
  // Whether the technique can draw technique `technique` of the renderer
  // for the skin's bones.
  virtual bool supports(const video::CMaterialRenderer& renderer, u8 technique) = 0;
  // Pass 0 (registration) or 1 (rendering) of the entry's buffer; the
  // drawing statuses of IMesh::prepareBuffer.
  virtual u32 prepareBuffer(u32 pass, u32 index, video::IVideoDriver* driver, SSkinEntry& entry,
                            const scene::CMeshBuffer& source) = 0;

  // The bones' palette: per bone its node's transformation times its
  // inverse bind matrix (the affine product), the identity for a bone
  // without a node. A bone whose product is not finite is drawn in bind
  // pose (the identity) with one warning for the skin.
  void buildPalette(std::vector<core::matrix4>& palette);
  // The same into getBoneCount() matrices at `palette`.
  void buildPalette(core::matrix4* palette);
  // The same straight into getBoneCount() blocks of 16 floats (a material's
  // own storage); a null block is skipped.
  void buildPalette(f32* const* blocks);
  // Bone count of the binding, after bindBones.
  u32 getBoneCount() const { return static_cast<u32>(binding.Nodes.size()); }
  const SSkinControllerData& getSkin() const { return skinData; }

  // Checks the influences of vertices [first, end) once: weights per vertex
  // 1 to 4, bone indices below the bone count, records inside the
  // influence buffer. False, with a log line naming the skin, otherwise.
  static bool checkInfluences(const SSkinControllerData& skin, u32 first, u32 end);

  // Makes or refreshes the output buffer of `source`: its streams, vertex
  // count and quantization records, plus the bone indices and weights of the
  // skin's influence buffer from the output's first vertex on. False, with a
  // log line, when the skin's influence layout or the output's streams
  // cannot take them.
  static bool setupSkinnedOutputBuffer(const scene::CMeshBuffer& source, SSkinnedOutput& output,
                                       const SSkinControllerData& skin);

 protected:
  ISkinTechnique(const SSkinControllerData& skin, SBoneBinding& binding) : skinData(skin), binding(binding) {}

  const SSkinControllerData& skinData;
  SBoneBinding& binding;
  scene::ISceneNode* rootNode = nullptr;
  bool warnedNonFinite = false;

 private:
  // Writes bone j's palette matrix to the 16 floats at(j) (null: skipped).
  template <class At>
  void buildPaletteAt(At at);
};

// The affine product of a bone's transformation and its inverse bind
// matrix: rotation part J x B, translation J applied to B's translation.
core::matrix4 affineProduct(const core::matrix4& joint, const core::matrix4& inverseBind);

}  // namespace orvane::collada::detail
