// A capsule (a cylinder closed by two half-spheres) of a given radius and
// height, assembled from three editor meshes hung under the node. Level
// objects keep one per element of their capsule arrays.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/orvaneMath.h"
#include "orvane/scene/ISceneNode.h"

class CCapsuleSceneNode : public orvane::scene::ISceneNode {
 public:
  static constexpr orvane::u32 TYPE = orvane::scene::MakeNodeType('n', 'v', 'c', 'p');

  // Owners pass -1; the node sits at the origin.
  explicit CCapsuleSceneNode(orvane::s32 id);
  ~CCapsuleSceneNode() override;

  // Hangs the parts under the node. The editor's scene loading is not part
  // of this build yet, so no part can be loaded: the parts stay empty and
  // radius and height are only stored.
  void Init();
  void SetHeight(float height);
  void SetRadius(float radius);
  float GetHeight() const { return m_height; }
  float GetRadius() const { return m_radius; }

  void render(void* context) override { (void)context; }
  const orvane::core::aabbox3df& getBoundingBox() const override { return m_box; }
  void setBoundingBox(const orvane::core::aabbox3df& box) { m_box = box; }
  orvane::u32 getType() const override { return TYPE; }
  // Not copied: the node itself.
  orvane::scene::ISceneNodePtr clone() override { return this; }

 private:
  orvane::scene::ISceneNodePtr m_pUpper;
  orvane::scene::ISceneNodePtr m_pLower;
  orvane::scene::ISceneNodePtr m_pCylinder;
  orvane::core::aabbox3df m_box;
  float m_height = 0.0f;
  float m_radius = 0.0f;
};

using CCapsuleSceneNodePtr = boost::intrusive_ptr<CCapsuleSceneNode>;
