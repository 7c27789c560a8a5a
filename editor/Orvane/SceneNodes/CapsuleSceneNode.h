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

  // Loads "SemiSphere.bdae" twice (the upper and the lower half-sphere) and
  // "Cylinder.bdae", hangs them under the node and turns the lower
  // half-sphere over. A file that cannot be loaded leaves its part empty and
  // the other parts working.
  void Init();
  // The parts (null when not loaded).
  orvane::scene::ISceneNode* GetUpperHalfSphere() const { return m_pUpper.get(); }
  orvane::scene::ISceneNode* GetLowerHalfSphere() const { return m_pLower.get(); }
  orvane::scene::ISceneNode* GetCylinder() const { return m_pCylinder.get(); }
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
  // Takes the present parts out of the scene and forgets them.
  void RemoveParts();

  orvane::scene::ISceneNodePtr m_pUpper;
  orvane::scene::ISceneNodePtr m_pLower;
  orvane::scene::ISceneNodePtr m_pCylinder;
  orvane::core::aabbox3df m_box;
  float m_height = 0.0f;
  float m_radius = 0.0f;
};

using CCapsuleSceneNodePtr = boost::intrusive_ptr<CCapsuleSceneNode>;
