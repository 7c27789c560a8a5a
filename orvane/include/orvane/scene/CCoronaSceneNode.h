// The corona: a glow sprite for a point of a COLLADA scene. A textured quad
// faces the camera, placed at the point's projected screen position with axes
// taken from the camera alone (its size does not depend on the point's
// distance), and turned about the view direction by an angle that grows with
// that distance. It is drawn over everything in its way (depth test always
// passing), with the material its scene's root supplies.
#pragma once

#include "orvane/core/SColor.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CVertexStreams.h"

namespace orvane::collada {
class CRootSceneNode;
}
namespace orvane::video {
class IVideoDriver;
}

namespace orvane::scene {

// Type code "crns".
constexpr u32 ESNT_CORONA = MakeNodeType('c', 'r', 'n', 's');

class CCoronaSceneNode : public ISceneNode {
 public:
  // Per vertex: position, texture coordinate, normal, colour.
  struct SVertex {
    f32 Position[3];
    f32 TexCoord[2];
    f32 Normal[3];
    video::SColor Colour;
  };
  static constexpr u32 VERTEX_BYTES = 4 * sizeof(SVertex);

  // `root` is not referenced: the node lives inside the root's scene. The
  // vertex buffer is made over the driver, or over the scene manager's at
  // the first draw when none is given.
  CCoronaSceneNode(collada::CRootSceneNode* root, const char* name, f32 width, f32 height, f32 rotationRate,
                   f32 rotationOffset, video::IVideoDriver* driver = nullptr);

  // Rebuilds the quad from the camera, then draws it when the render data
  // is not 0. Nothing without an active camera or a driver, nor in a frame
  // whose projection puts the point on the camera plane.
  void render(void* context) override;
  // Once, in the automatic pass, with render data 1.
  bool onRegisterSceneNode(void* context) override;
  // Empty, and never updated.
  const core::aabbox3df& getBoundingBox() const override { return mBox; }
  void sendCullingData(ICullingDataConsumer& consumer) override { consumer.consume(this, 0); }
  boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) override;
  u32 getMaterialCount() const override { return 1; }
  u32 getType() const override { return ESNT_CORONA; }
  // Not supported: reported, and nothing is made.
  ISceneNodePtr clone() override;

  // "Width", "Height" and "VColor" (the first vertex's colour), nothing else.
  void serializeAttributes(io::CAttributes* out,
                           const io::SAttributeExchangeOptions* options = nullptr) const override;
  // The colour goes to the first vertex only; the size through setSize.
  void deserializeAttributes(io::CAttributes* in,
                             const io::SAttributeExchangeOptions* options = nullptr) override;

  // A size of 0 becomes 1; so does one that is not finite, and a negative
  // one counts by its magnitude, so the quad stays finite.
  void setSize(f32 width, f32 height);
  f32 getWidth() const { return mWidth; }
  f32 getHeight() const { return mHeight; }
  // The root's material of that id (built from the entry when it is not
  // cached and an entry and a driver are given); may be empty.
  void setMaterial(const char* materialId, const u8* materialEntry = nullptr,
                   video::IVideoDriver* driver = nullptr);
  void setMaterial(const boost::intrusive_ptr<video::CMaterial>& material);
  f32 getRotationRate() const { return mRotationRate; }
  f32 getRotationOffset() const { return mRotationOffset; }
  const SVertex* getVertices() const { return mVertices; }
  const video::CVertexStreamsPtr& getVertexStreams() const { return mVertexStreams; }

 protected:
  ~CCoronaSceneNode() override;

 private:
  bool createVertexStreams(video::IVideoDriver* driver);
  // The quad for the current camera; false when it cannot be placed.
  bool updateQuad(video::IVideoDriver* driver);

  f32 mRotationRate;
  f32 mRotationOffset;
  f32 mWidth = 1.0f;
  f32 mHeight = 1.0f;
  core::aabbox3df mBox;
  boost::intrusive_ptr<video::CMaterial> mMaterial;
  SVertex mVertices[4];
  video::CVertexStreamsPtr mVertexStreams;
  collada::CRootSceneNode* mRoot;
};

using CCoronaSceneNodePtr = boost::intrusive_ptr<CCoronaSceneNode>;

}  // namespace orvane::scene
