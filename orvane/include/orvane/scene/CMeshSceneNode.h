// The scene nodes that draw a mesh. IMeshSceneNode is the abstract node that
// holds one and can be a shadow receiver; CMeshSceneNode draws a mesh of the
// COLLADA family buffer by buffer: registration files each buffer with its
// material in the scene manager's render lists, and the manager calls the
// node back with the buffer's index plus one to draw it. Drawing happens on
// the main thread; another thread's draw is handed to it and waited for.
#pragma once

#include <atomic>

#include "orvane/scene/IMesh.h"
#include "orvane/scene/ISceneNode.h"

namespace orvane::scene {

class IMeshSceneNode : public ISceneNode {
 public:
  explicit IMeshSceneNode(s32 id = -1, const core::vector3df& position = core::vector3df(0.0f, 0.0f, 0.0f),
                          const core::quaternion& rotation = core::quaternion(),
                          const core::vector3df& scale = core::vector3df(1.0f, 1.0f, 1.0f))
      : ISceneNode(id, position, rotation, scale) {}

  // Shadow receivers (ESNF_CUSTOM) are registered a second time, for the
  // shadow-receiver pass.
  void setCustomFlag(bool receiver) override { setFlags(ESNF_CUSTOM, receiver); }
  bool getCustomFlag() const override { return (getFlags() & ESNF_CUSTOM) != 0; }
  // Cullers see the node as its one part (its mode and world box).
  void sendCullingData(ICullingDataConsumer& consumer) override { consumer.consume(this, 0); }

  virtual void setMesh(const IMeshPtr& mesh) = 0;
  virtual IMesh* getMesh() const = 0;
};

class CMeshSceneNode : public IMeshSceneNode {
 public:
  // Made a child of parent when one is given; `type` tells which kind of
  // COLLADA mesh node it is (the kinds share this class).
  explicit CMeshSceneNode(const IMeshPtr& mesh, ISceneNode* parent = nullptr, s32 id = -1,
                          u32 type = ESNT_COLLADA_MESH);
  // A node built from a scene description: `source` is the description's
  // identifier text, which the node does not own (null: none).
  CMeshSceneNode(const IMeshPtr& mesh, const char* source, s32 id, const core::vector3df& position,
                 const core::quaternion& rotation, const core::vector3df& scale);

  // Draws buffer (argument - 1), the argument being what registration gave.
  void render(void* context) override;
  // Files every buffer the mesh prepares in the automatic pass, and a
  // shadow receiver's also in the shadow-receiver pass. Always true.
  bool onRegisterSceneNode(void* context) override;
  // The animators first, then the mesh, both only while the node is active.
  void onAnimate(f32 time) override;
  // The vertex count of buffer (argument - 1); -1 without such a buffer.
  s32 reservedIndexQuery(u32 argument) override;
  // The mesh's box; a point box at the origin while the node has no mesh.
  const core::aabbox3df& getBoundingBox() const override;
  // With ESNF_POSITION_BY_BOX_CENTRE the world box is that of the mesh's
  // transformed vertices and of the children's world boxes.
  const core::aabbox3df& getTransformedBoundingBox() override;
  using ISceneNode::getTransformedBoundingBox;
  // The source's identifier; else the mesh's name; under a parent the
  // parent's UID, "_" and the mesh's name, composed once and kept.
  const char* getUID() const override;
  boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) override;
  // The mesh's buffer count; 0 without a mesh.
  u32 getMaterialCount() const override;
  // The mode lives in the node's member; the flag word keeps its own bits.
  void setAutomaticCulling(void* context, u32 mode) override {
    (void)context;
    AutomaticCulling = mode;
  }
  u32 getAutomaticCulling(void* context = nullptr) const override {
    (void)context;
    return AutomaticCulling;
  }
  using ISceneNode::setAutomaticCulling;
  u32 getType() const override { return Type; }
  // Not supported: reported, and nothing is made.
  ISceneNodePtr clone() override;
  // Batch segments of the buffers are not kept yet: nothing to show or hide.
  void onTrulyVisibleChanged(bool nowTrulyVisible) override;
  // Not supported: reported, and the mesh stays.
  void setMesh(const IMeshPtr& mesh) override;
  IMesh* getMesh() const override { return mMesh.get(); }

  const char* getSource() const { return mSource; }
  // The vertex-attribute mask a batch gets with one of the node's buffers.
  u32 getBatchAttributeMask() const { return BatchAttributeMask; }
  void setBatchAttributeMask(u32 mask) { BatchAttributeMask = mask; }

  // The draw itself: buffer i with its material and attribute map, fetched
  // afresh from the mesh. Main thread only.
  void drawBuffer(u32 index);

  // Asks for what the draw (or the reserved-index query) of a node of this
  // class with this render argument reads, in steps some time apart, each
  // reading only what the steps before fetched: step 0 the mesh (the node
  // itself must be fetched already), step 1 the mesh's entry of the buffer,
  // step 2 the buffer and its attribute map. Nodes of other classes, also
  // subclasses, are left alone.
  static void prefetchBufferData(const ISceneNode* node, u32 argument, u32 step);
  // Asks for the lines of a node of this class that the steps above read
  // (its class and its mesh member); harmless for a node of another class.
  static void prefetchNode(const ISceneNode* node);

 protected:
  ~CMeshSceneNode() override;
  // For nodes that draw several meshes through this one's operations: points
  // the node at the mesh the next operation works on.
  void setCurrentMesh(const IMeshPtr& mesh) { mMesh = mesh; }

 private:
  // Hands the mesh the node's world transformation and box. Main thread
  // only; needs the mesh.
  void applyTransformation(video::IVideoDriver* driver);

  const char* mSource = nullptr;
  IMeshPtr mMesh;
  u32 BatchAttributeMask = 0xFFFFFFFF;
  // Built by the first getUID under a parent; render may ask from several
  // threads at once.
  mutable std::atomic<char*> mUidCache{nullptr};
  // 2: "frustum_box".
  u32 AutomaticCulling = 2;
  u32 Type;
};

// The mesh a node draws: that of a mesh scene node, null for every other.
IMesh* getNodeMesh(ISceneNode* node);

}  // namespace orvane::scene
