// A billboard scene node: a quad of four vertices rebuilt at every render so
// that it faces the active camera, shaded from its top to its bottom colour.
#pragma once

#include "orvane/scene/IBillboardSceneNode.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IBuffer.h"

namespace orvane::video {
class IVideoDriver;
}

namespace orvane::scene {

class CBillboardSceneNode : public IBillboardSceneNode, public ISceneNode {
 public:
  // The vertex buffer: position and normal interleaved (24 bytes a vertex),
  // then the four colours, then the four texture coordinates.
  static constexpr u32 BUFFER_SIZE = 144;
  static constexpr u32 COLOR_OFFSET = 96;
  static constexpr u32 TEXCOORD_OFFSET = 112;

  // A child of parent when one is given. Without a driver there is no vertex
  // buffer and nothing is drawn.
  CBillboardSceneNode(video::IVideoDriver* driver, ISceneNode* parent, const core::vector3df& position,
                      const core::dimension2df& size, video::SColor topColor = video::SColor(0xFFFFFFFF),
                      video::SColor bottomColor = video::SColor(0xFFFFFFFF), u8 usage = video::EBU_DYNAMIC);

  // ---- billboard ----
  void setSize(const core::dimension2df& size) override;
  const core::dimension2df& getSize() const override { return mSize; }
  void setColor(video::SColor top, video::SColor bottom) override;
  void setColor(video::SColor color) override { setColor(color, color); }
  void getColor(video::SColor& top, video::SColor& bottom) const override;

  // ---- node ----
  void render(void* context) override;
  bool onRegisterSceneNode(void* context) override;
  // The quad is the node's one part: a culler tests and takes the node itself.
  void sendCullingData(ICullingDataConsumer& consumer) override { consumer.consume(this, 0); }
  const core::aabbox3df& getBoundingBox() const override { return mBox; }
  boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) override;
  u32 getMaterialCount() const override { return 1; }
  void setAutomaticCulling(void* context, u32 mode) override { (void)context, mAutomaticCulling = mode; }
  u32 getAutomaticCulling(void* context = nullptr) const override { return (void)context, mAutomaticCulling; }
  u32 getType() const override { return ESNT_BILLBOARD; }
  ISceneNodePtr clone() override;
  void serializeAttributes(io::CAttributes* out,
                           const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options = nullptr) override;

  // The node's one material, set by its owner.
  void setMaterial(const video::CMaterialPtr& material) { mMaterial = material; }
  const video::CVertexStreamsPtr& getVertexStreams() const { return mStreams; }
  const video::IBufferPtr& getVertexBuffer() const { return mBuffer; }

 private:
  enum : u32 { DIRTY_COLORS = 1 };

  // The driver outlives the scene it draws.
  video::IVideoDriver* mDriver;
  core::dimension2df mSize;
  core::aabbox3df mBox;
  u32 mAutomaticCulling = 2;
  video::SColor mTopColor;
  video::SColor mBottomColor;
  video::IBufferPtr mBuffer;
  video::CVertexStreamsPtr mStreams;
  u32 mDirty = 0;
  video::CMaterialPtr mMaterial;
};

}  // namespace orvane::scene
