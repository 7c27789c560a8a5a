// The base the collada skin techniques share: the skin and the bone binding
// they work from, the binding of the skin's bones to scene nodes by name,
// and the output mesh buffer whose bone-index and bone-weight streams point
// into the skin's influence buffer.
#pragma once

#include "../skinData.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/ISceneNode.h"

namespace orvane::collada::detail {

// What setupSkinnedOutputBuffer prepares for one skinned mesh buffer.
struct SSkinnedOutput {
  scene::CMeshBufferPtr Buffer;  // created on the first call, then kept
  u8 IndexStream = 0;            // the entry of the bone indices in its streams
  s32 FirstVertex = 0;           // the buffer's first vertex in the influence buffer
};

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

  // Makes or refreshes the output buffer of `source`: its streams, vertex
  // count and quantization records, plus the bone indices and weights of the
  // skin's influence buffer from the output's first vertex on. False, with a
  // log line, when the skin's influence layout or the output's streams
  // cannot take them.
  static bool setupSkinnedOutputBuffer(const scene::CMeshBuffer& source, SSkinnedOutput& output,
                                       const SSkinControllerData& skin);

 protected:
  ISkinTechnique(const SSkinControllerData& skin, SBoneBinding& binding) : skin(skin), binding(binding) {}

  const SSkinControllerData& skin;
  SBoneBinding& binding;
  scene::ISceneNode* rootNode = nullptr;
};

}  // namespace orvane::collada::detail
