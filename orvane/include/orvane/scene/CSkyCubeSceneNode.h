// The sky box: six textured faces of a cube that stays centred on the camera,
// so they look infinitely far away. Each face is a material of the built-in
// "Unlit Textured On Far" renderer with the face's texture; faces without a
// texture are not drawn. With an orthographic camera the face the camera
// looks at is drawn as a full-screen image instead.
#pragma once

#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/ITexture.h"

namespace orvane::video {
class IVideoDriver;
class CMaterialVertexAttributeMap;
}  // namespace orvane::video

namespace orvane::scene {

// Type code "sky_".
constexpr u32 ESNT_SKY_BOX = MakeNodeType('s', 'k', 'y', '_');

class CSkyCubeSceneNode : public ISceneNode {
 public:
  static constexpr u32 FACE_COUNT = 6;
  // Per vertex: texture coordinate (two floats) at 0, position (three
  // floats) at 8.
  static constexpr u32 VERTEX_STRIDE = 20;
  static constexpr u32 VERTEX_BYTES = 4 * FACE_COUNT * VERTEX_STRIDE;

  // Each texture may be null. Faces 0 to 5 take front, left, back, right,
  // top and bottom. Without the built-in renderer, a texture parameter on
  // it, or a material that takes a texture, the error is logged and the node
  // draws nothing.
  CSkyCubeSceneNode(video::IVideoDriver* driver, const video::ITexturePtr& top,
                    const video::ITexturePtr& bottom, const video::ITexturePtr& left,
                    const video::ITexturePtr& right, const video::ITexturePtr& front,
                    const video::ITexturePtr& back, s32 id = -1);

  // Perspective: the faces around the camera's position; orthographic: the
  // face the camera looks at, as a 2D image over the render target.
  void render(void* context) override;
  // In the sky-box pass, every frame, without a material.
  bool onRegisterSceneNode(void* context) override;
  // The zero box: the node's box never hides or shows it by itself.
  const core::aabbox3df& getBoundingBox() const override { return mBox; }
  void sendCullingData(ICullingDataConsumer& consumer) override { consumer.consume(this, 0); }
  // Null for i >= 6.
  boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) override;
  u32 getMaterialCount() const override { return FACE_COUNT; }
  u32 getType() const override { return ESNT_SKY_BOX; }
  // A sky box without textures over the scene manager's driver, sharing this
  // node's six materials.
  ISceneNodePtr clone() override;

  const video::CVertexStreamsPtr& getVertexStreams() const { return mVertexStreams; }
  // The face an orthographic camera looking along the direction shows.
  static u32 getOrthogonalFace(core::vector3df direction);
  // Whether the construction found everything it needs.
  bool isUsable() const { return mUsable; }

 protected:
  ~CSkyCubeSceneNode() override;

 private:
  bool getFaceTexture(u32 face, video::ITexturePtr& texture) const;
  void renderOrthogonal(video::IVideoDriver* driver, const core::vector3df& direction);

  core::aabbox3df mBox{core::vector3df(0.0f, 0.0f, 0.0f)};
  video::CVertexStreamsPtr mVertexStreams;
  boost::intrusive_ptr<video::CMaterial> mMaterials[FACE_COUNT];
  boost::intrusive_ptr<video::CMaterialVertexAttributeMap> mAttributeMap;
  u16 mTextureParameter = 0xFFFF;
  bool mUsable = false;
};

using CSkyCubeSceneNodePtr = boost::intrusive_ptr<CSkyCubeSceneNode>;

}  // namespace orvane::scene
