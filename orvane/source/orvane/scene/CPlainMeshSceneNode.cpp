// The plain mesh scene node: registration buffer by buffer and the draw of
// one registered buffer.
#include "orvane/scene/CPlainMeshSceneNode.h"

#include "drawingDriver.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::scene {

// Offers the mesh's buffers to the scene manager one by one and later draws one buffer per call.
// Registration passes the buffer's index plus one as the render argument and render undoes that
// shift, so the two must change together. Without a mesh, registration and drawing do nothing, and
// the queries answer with an empty box, null or zero.
CPlainMeshSceneNode::CPlainMeshSceneNode(const IMeshPtr& mesh, s32 id, const core::vector3df& position,
                                         const core::quaternion& rotation, const core::vector3df& scale)
    : IMeshSceneNode(id, position, rotation, scale), mMesh(mesh) {}

CPlainMeshSceneNode::~CPlainMeshSceneNode() = default;

bool CPlainMeshSceneNode::onRegisterSceneNode(void* context) {
  if (!mMesh || m_sceneManager == nullptr) return true;
  const bool receiver = getCustomFlag();
  const u32 count = mMesh->getMeshBufferCount();
  for (u32 i = 0; i < count; ++i) {
    // A named local, since drawNodeBuffer takes the material by non-const reference. The argument
    // is i + 1: buffer 0 registers as 1, and render turns down a bare 0.
    video::CMaterialPtr material = mMesh->getMaterial(i);
    m_sceneManager->drawNodeBuffer(this, context, material, i + 1, ESNRP_BY_MATERIAL, nullptr,
                                   NO_LAYER_OVERRIDE);
    // A receiver's buffer is listed a second time under the same argument, so render serves both
    // passes alike.
    if (receiver)
      m_sceneManager->drawNodeBuffer(this, context, material, i + 1, ESNRP_SHADOW_RECEIVER, nullptr,
                                     NO_LAYER_OVERRIDE);
  }
  return true;
}

void CPlainMeshSceneNode::render(void* context) {
  video::IVideoDriver* driver = drawingDriverOf(m_sceneManager);
  if (!mMesh || driver == nullptr) return;
  // Only what the registration gave is drawn: no buffer -1, none past the end.
  const u32 argument = renderArgumentFromContext(context);
  if (argument < 1 || argument > mMesh->getMeshBufferCount()) return;
  driver->setTransformWithBox(video::ETS_WORLD, getAbsoluteTransformation(), getTransformedBoundingBox());
  const u32 index = argument - 1;
  const video::CMaterialPtr material = mMesh->getMaterial(index);
  const video::CMaterialVertexAttributeMapPtr attributeMap = mMesh->getMaterialVertexAttributeMap(index);
  const CMeshBufferPtr buffer(mMesh->getMeshBuffer(index));
  if (!buffer) return;
  driver->setMaterial(material, attributeMap);
  // Counts of 0 and 1 both take the plain draw; instancing starts at 2.
  if (mDrawCount < 2)
    driver->drawMeshBuffer(buffer);
  else
    driver->drawInstanced(buffer->getVertexStreams().get(), buffer->getPrimitiveStream(),
                          static_cast<u32>(mDrawCount));
}

const core::aabbox3df& CPlainMeshSceneNode::getBoundingBox() const {
  // Static because the method returns a reference, which must outlive the call.
  static const core::aabbox3df none(core::vector3df(0.0f, 0.0f, 0.0f));
  return mMesh ? mMesh->getBoundingBox() : none;
}

video::CMaterialPtr CPlainMeshSceneNode::getMaterial(u32 index) {
  return mMesh && index < mMesh->getMeshBufferCount() ? mMesh->getMaterial(index) : nullptr;
}

u32 CPlainMeshSceneNode::getMaterialCount() const { return mMesh ? mMesh->getMeshBufferCount() : 0; }

ISceneNodePtr CPlainMeshSceneNode::clone() {
  // The copy is built on what cloneMesh returns, not on mMesh itself.
  const IMeshPtr mesh = mMesh ? mMesh->cloneMesh() : nullptr;
  CPlainMeshSceneNodePtr copy(
      new CPlainMeshSceneNode(mesh, getID(), getPosition(), getRotation(), getScale()));
  copy->cloneMembers(*this);
  return copy;
}

}  // namespace orvane::scene
