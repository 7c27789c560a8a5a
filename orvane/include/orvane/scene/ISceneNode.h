// The engine's scene node: a reference-counted node of the scene graph with
// an id, a name, a parent and ordered children, a transform relative to its
// parent, flags (visibility among them) and a bounding box. Nodes are kept
// but not drawn here.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/quaternion.h"
#include "orvane/core/vector3d.h"

namespace orvane::scene {

// Four-character node type codes, first character in the lowest byte.
constexpr uint32_t MakeNodeType(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<unsigned char>(a)) |
         (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(d)) << 24);
}
// A node that draws nothing and only carries children.
constexpr uint32_t ESNT_EMPTY = MakeNodeType('e', 'm', 'p', 't');
// The root node of a COLLADA model.
constexpr uint32_t ESNT_COLLADA_ROOT = MakeNodeType('d', 'a', 'e', 'r');
// The three kinds of COLLADA mesh node: plain, skinned and the variant.
constexpr uint32_t ESNT_COLLADA_MESH = MakeNodeType('d', 'a', 'e', 'm');
constexpr uint32_t ESNT_COLLADA_SKIN_MESH = MakeNodeType('d', 'a', 'e', 's');
constexpr uint32_t ESNT_COLLADA_MESH_VARIANT = MakeNodeType('d', 'a', 'e', 'M');
constexpr uint32_t ESNT_LIGHT = MakeNodeType('l', 'g', 'h', 't');
constexpr uint32_t ESNT_CAMERA = MakeNodeType('c', 'a', 'm', '_');

constexpr bool isColladaMeshType(uint32_t type) {
  return type == ESNT_COLLADA_MESH || type == ESNT_COLLADA_SKIN_MESH || type == ESNT_COLLADA_MESH_VARIANT;
}

// Node flag bits.
enum E_SCENE_NODE_FLAG : uint32_t {
  // Three bits whose meaning belongs to the node's type (COLLADA mesh nodes
  // keep their mesh options there).
  ESNF_TYPE_BITS = 0x7,
  // The node's own visibility (setVisible).
  ESNF_VISIBLE = 0x8,
  // Every ancestor is visible; kept current as visibility and parents change,
  // so that a node's true visibility is one test of its own flags.
  ESNF_ANCESTORS_VISIBLE = 0x10,
};

class IMesh;
class ISceneNode;
using ISceneNodePtr = boost::intrusive_ptr<ISceneNode>;

class ISceneNode : public IReferenceCounted {
 public:
  // A node with the given id, made a child of parent when one is given.
  explicit ISceneNode(ISceneNode* parent = nullptr, int id = -1, uint32_t type = ESNT_EMPTY);
  ISceneNode(const ISceneNode&) = delete;
  ISceneNode& operator=(const ISceneNode&) = delete;

  // Tree. A parent holds a reference to each child.
  // Makes the node a child of this one, taking it from its previous parent;
  // null, this node itself and its own ancestors are refused.
  void addChild(ISceneNode* child);
  // False when the node is not a child of this one.
  bool removeChild(ISceneNode* child);
  // Removes this node from its parent; nothing without a parent.
  void remove();
  // Removes every child.
  void removeAll();
  ISceneNode* getParent() const { return mParent; }
  const std::list<ISceneNode*>& getChildren() const { return mChildren; }
  // The first node of the subtree, this one first, depth first, whose name
  // equals the text ignoring letter case; null when none.
  ISceneNodePtr findNodeByName(const char* name);

  int getID() const { return mId; }
  void setID(int id) { mId = id; }
  const std::string& getName() const { return mName; }
  void setName(const std::string& name) { mName = name; }
  uint32_t getType() const { return mType; }

  // Shows or hides the node and, through isTrulyVisible, its subtree.
  void setVisible(bool visible);
  bool isVisible() const { return (mFlags & ESNF_VISIBLE) != 0; }
  // Visible itself and every ancestor visible: both visibility bits set.
  bool isTrulyVisible() const {
    return (mFlags & (ESNF_VISIBLE | ESNF_ANCESTORS_VISIBLE)) == (ESNF_VISIBLE | ESNF_ANCESTORS_VISIBLE);
  }
  uint32_t getFlags() const { return mFlags; }
  // Replaces the three type bits (ESNF_TYPE_BITS) by the low bits of value.
  void setTypeBits(uint32_t value) { mFlags = (mFlags & ~ESNF_TYPE_BITS) | (value & ESNF_TYPE_BITS); }
  // The automatic-culling mode lives in those three bits: 0 off, 1 box,
  // 2 frustum box, 3 frustum sphere, 4 frustum box 3.
  uint32_t getAutomaticCulling() const { return mFlags & ESNF_TYPE_BITS; }
  void setAutomaticCulling(uint32_t mode) { setTypeBits(mode); }

  // The mesh a mesh node draws; null for every other node.
  virtual IMesh* getMesh() const { return nullptr; }

  // Transform relative to the parent.
  const core::vector3df& getPosition() const { return mPosition; }
  void setPosition(const core::vector3df& position) { mPosition = position; }
  const core::quaternion& getRotation() const { return mRotation; }
  void setRotation(const core::quaternion& rotation) { mRotation = rotation; }
  const core::vector3df& getScale() const { return mScale; }
  void setScale(const core::vector3df& scale) { mScale = scale; }
  // Scale, then rotation, then translation.
  core::matrix4 getRelativeTransformation() const;
  // As of the last refresh: the parent's absolute transformation applied
  // after the relative one.
  const core::matrix4& getAbsoluteTransformation() const { return mAbsolute; }
  void refreshAbsoluteTransformation(bool wholeSubtree = false);
  // The centre of the world box when the box-centre flag is set, else the
  // translation of the absolute transformation.
  core::vector3df getAbsolutePosition() const;
  void setBoxCentred(bool centred) { mBoxCentred = centred; }

  // Box in the node's own space; a new node has the point box at the origin.
  const core::aabbox3df& getBoundingBox() const { return mBox; }
  void setBoundingBox(const core::aabbox3df& box) { mBox = box; }

 protected:
  // Children lose their parent and their reference.
  ~ISceneNode() override;

 private:
  void refreshSubtree();
  // Sets ESNF_ANCESTORS_VISIBLE and carries a change of true visibility down.
  void setAncestorsVisible(bool visible);

  ISceneNode* mParent;
  std::list<ISceneNode*> mChildren;
  int mId;
  uint32_t mType;
  std::string mName;
  uint32_t mFlags;
  bool mBoxCentred;
  core::vector3df mPosition;
  core::quaternion mRotation;
  core::vector3df mScale;
  core::matrix4 mAbsolute;
  core::aabbox3df mBox;
};

}  // namespace orvane::scene
