// The mark of a selected level object in the 3D views: opaque yellow
// brackets at the eight corners of its target's world box, swelling and
// shrinking over two seconds, and, when the editor shows selection
// projections, the footprint of the box dropped onto the level's collision
// geometry (a quadrilateral with both diagonals). Everything is rebuilt from
// the target's current world box in each animation step, in world
// coordinates, so the mark follows the object without being told.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/aabbox3d.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IBuffer.h"

class CSelectionSceneNode : public orvane::scene::ISceneNode {
 public:
  // Corner brackets (8 corners of 4 vertices) and the four ground points.
  static constexpr orvane::u32 VERTEX_COUNT = 36;
  // 24 bracket lines, then the six footprint lines.
  static constexpr orvane::u32 BRACKET_INDEX_COUNT = 48;
  static constexpr orvane::u32 INDEX_COUNT = 60;
  // How far the footprint is lifted above what it lies on.
  static constexpr float PROJECTION_LIFT = 0.01f;

  // Owners pass -1; the node stays at the origin.
  explicit CSelectionSceneNode(orvane::s32 id);

  // Stores the target and makes the material and buffers through the scene
  // manager's video driver; called again whenever the object reloads its
  // mesh, which replaces them.
  void Init(orvane::scene::ISceneNode* target);
  // A new target (the object's scene node was replaced); the resources stay.
  void SetTarget(orvane::scene::ISceneNode* target) { m_target = target; }
  orvane::scene::ISceneNode* GetTarget() const { return m_target; }

  // The milliseconds every selection node has been animated by, modulo 2^32.
  static orvane::u32 GetClock();
  static void SetClock(orvane::u32 milliseconds);
  // Whether the latest animation step wrote the ground points, so that the
  // footprint is drawn.
  bool HasProjection() const { return m_projectionWritten; }
  // The vertex and index buffers (null before Init).
  const orvane::video::IBufferPtr& GetVertexBuffer() const { return m_vertices; }
  const orvane::video::IBufferPtr& GetIndexBuffer() const { return m_indices; }

  // Rebuilds the geometry from the target's box as it stands now, at the
  // shared clock's present phase, while shown, animated and targeted. A
  // view may draw before the scene's next animation step: it calls this
  // first, so that a mark shown or moved since the last step is drawn where
  // its object is.
  void Rebuild();

  // ---- engine node ----
  // Advances the shared clock by the elapsed milliseconds, then rebuilds the
  // geometry (Rebuild); the node's own animators do not run.
  void onAnimate(orvane::f32 time) override;
  bool onRegisterSceneNode(void* context) override;
  void render(void* context) override;
  const orvane::core::aabbox3df& getBoundingBox() const override { return m_box; }
  void sendCullingData(orvane::scene::ICullingDataConsumer& consumer) override { consumer.consume(this, 0); }
  orvane::video::CMaterialPtr getMaterial(orvane::u32 index) override {
    (void)index;
    return m_material;
  }
  // Editor nodes are rebuilt by their owners, never copied.
  orvane::scene::ISceneNodePtr clone() override { return nullptr; }
  orvane::u32 getMaterialCount() const override { return 1; }
  virtual void setMaterial(const orvane::video::CMaterialPtr& material) { m_material = material; }
  virtual void setBoundingBox(const orvane::core::aabbox3df& box);

 protected:
  ~CSelectionSceneNode() override;

 private:
  // The ground points under the bottom corners of the unpulsed box, when the
  // target belongs to a selected object; false when nothing was written.
  bool WriteProjection(const orvane::core::aabbox3df& box, struct SColoredVertex* vertices) const;
  // The index list never changes: it is written in the first step that
  // writes geometry after Init. False when the index buffer cannot be mapped.
  bool WriteIndicesOnce();

  orvane::scene::ISceneNode* m_target = nullptr;
  orvane::core::aabbox3df m_box;
  orvane::video::CMaterialPtr m_material;
  orvane::video::CVertexStreamsPtr m_streams;
  orvane::video::IBufferPtr m_vertices;
  orvane::video::IBufferPtr m_indices;
  bool m_projectionWritten = false;
  bool m_indicesWritten = false;
};

using CSelectionSceneNodePtr = boost::intrusive_ptr<CSelectionSceneNode>;
