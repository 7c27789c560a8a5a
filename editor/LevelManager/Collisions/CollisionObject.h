// The collidable side of a level object: its collision parts (triangle lists
// with a collision type and a sound type per triangle) or a faster query of
// its own, which the collision manager runs segment queries over.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "orvane/core/SColor.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/quaternion.h"
#include "orvane/core/triangle3d.h"
#include "orvane/core/vector3d.h"
#include "orvane/scene/ISceneNode.h"

struct SCollisionMeshBuffer;

// Part of a node subtree that marks it as a collision part of its own.
inline constexpr const char* kCollisionPartMarker = "collisionPart_";
// Collision type of a triangle whose material is not a "CollisionTypes" value.
inline constexpr uint8_t kUnknownCollisionType = 0xFF;

struct SCollisionPart {
  // Name of the collision node.
  std::string name;
  // The node the triangles were taken from.
  orvane::scene::ISceneNodePtr collisionNode;
  // The node whose absolute transformation places the triangles in the world.
  orvane::scene::ISceneNodePtr linkedNode;
  // In the collision node's own space: the nodes below it are applied, its
  // own transformation is not.
  std::vector<orvane::core::triangle3df> triangles;
  std::vector<uint8_t> collisionTypes;
  std::vector<uint8_t> soundTypes;
};

// (start, end, hit out, triangle out): true on a hit, with the hit written.
using CollisionTreeQuery =
    std::function<bool(const orvane::core::vector3df& start, const orvane::core::vector3df& end,
                       orvane::core::vector3df& hit, orvane::core::triangle3df& triangle)>;

class ICollisionObject {
 public:
  ICollisionObject() = default;
  ICollisionObject(const ICollisionObject&) = delete;
  ICollisionObject& operator=(const ICollisionObject&) = delete;
  // Leaves the collision manager, so no query can meet a destroyed object.
  virtual ~ICollisionObject();
  virtual bool IsCollidable() const { return true; }
  // Takes the object out of the queries for a while (it stays registered,
  // in its place): an object that is being placed must not catch the ray
  // that places it.
  void DisableCollision() { m_collisionDisabled = true; }
  void EnableCollision() { m_collisionDisabled = false; }
  bool IsCollisionEnabled() const { return !m_collisionDisabled; }

  int GetCollisionCount() const { return static_cast<int>(m_parts.size()); }
  // The index must be below GetCollisionCount.
  const SCollisionPart& GetCollision(int index) const;
  int GetTriangleCount() const { return m_triangleCount; }

  void SetTreeQuery(CollisionTreeQuery query) { m_treeQuery = std::move(query); }
  bool HasTreeQuery() const { return static_cast<bool>(m_treeQuery); }
  const CollisionTreeQuery& GetTreeQuery() const { return m_treeQuery; }

  // Empties the lists of every part; the parts stay.
  void ClearTriangles();
  void ClearParts();
  // Makes node a part when force is set or its name carries the part marker,
  // then looks for marked nodes below it. The parts follow the nodes of the
  // same name in root's subtree (root itself when none; node when root is
  // null).
  void CollectCollisionParts(orvane::scene::ISceneNode* node, orvane::scene::ISceneNode* root, bool force);
  // Fills every part's lists from its collision node.
  void BuildTriangles();
  // Appends the triangles of a node subtree, transformed by transform and by
  // the relative transformations below the top node. Children that are parts
  // of their own are left out.
  void AddNodeTriangles(orvane::scene::ISceneNode* node, bool top,
                        std::vector<orvane::core::triangle3df>& triangles, std::vector<uint8_t>& types,
                        std::vector<uint8_t>& soundTypes, const orvane::core::matrix4& transform);

  // Recomputes the collision data of an object whose collision node (may be
  // null) is placed with the object's transform; with rebuild the parts are
  // collected anew, following the nodes of the main scene node (may be null).
  void RefreshCollisionData(orvane::scene::ISceneNode* collisionNode, orvane::scene::ISceneNode* sceneNode,
                            const orvane::core::vector3df& position, const orvane::core::quaternion& rotation,
                            const orvane::core::vector3df& scale, bool rebuild);
  // Shows or hides the collision node of every part.
  void ShowCollisionParts(bool show);

  // Index of the material name among the "CollisionTypes" values, ignoring
  // case; kUnknownCollisionType when it is none of them.
  uint8_t GetCollisionTypeIndex(const std::string& materialName) const;
  // Index of the "CollisionSoundTypes" value whose colour in the template's
  // "BuiltinColors" component is closest; 0 when nothing can tell.
  uint8_t GetCollisionSoundType(const orvane::video::SColor& color) const;

 private:
  // Appends the triangles of one mesh buffer, its corners transformed.
  void AddBufferTriangles(const SCollisionMeshBuffer& buffer, const orvane::core::matrix4& transform,
                          std::vector<orvane::core::triangle3df>& triangles, std::vector<uint8_t>& types,
                          std::vector<uint8_t>& soundTypes);

  std::vector<SCollisionPart> m_parts;
  int m_triangleCount = 0;
  CollisionTreeQuery m_treeQuery;
  bool m_collisionDisabled = false;
};
