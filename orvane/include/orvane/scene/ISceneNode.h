// The engine's scene node: a reference-counted node of the scene graph with
// an id, a name, a parent and an ordered intrusive list of children, a
// transform relative to its parent, a flag word (visibility, culling mode,
// transformation state) and a bounding box, and the searches and walks over
// its subtree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/intrusive/list.hpp>
#include <boost/intrusive_ptr.hpp>

#include "orvane/core/aabbox3d.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/quaternion.h"
#include "orvane/core/vector3d.h"
#include "orvane/io/IAttributeExchangingObject.h"
#include "orvane/scene/ICuller.h"

namespace orvane::scene {

// Four-character node type codes, first character in the lowest byte.
constexpr uint32_t MakeNodeType(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<unsigned char>(a)) |
         (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(d)) << 24);
}
// The type of a node class that has none of its own.
constexpr uint32_t ESNT_UNKNOWN = MakeNodeType('u', 'n', 'k', 'n');
// Matches every type in searches.
constexpr uint32_t ESNT_ANY = MakeNodeType('a', 'n', 'y', '_');
// A node that draws nothing and only carries children.
constexpr uint32_t ESNT_EMPTY = MakeNodeType('e', 'm', 't', 'y');
// A plain mesh scene node.
constexpr uint32_t ESNT_MESH = MakeNodeType('d', 'a', 'e', 'm');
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
  // The automatic-culling mode: 0 off, 1 box, 2 frustum box, 3 frustum
  // sphere, 4 frustum box 3.
  ESNF_TYPE_BITS = 0x7,
  // The node's own visibility (setVisible).
  ESNF_VISIBLE = 0x8,
  // Every ancestor is visible; kept current as visibility and parents change,
  // so that a node's true visibility is one test of its own flags.
  ESNF_ANCESTORS_VISIBLE = 0x10,
  // The absolute transformation must be recomputed; a parent carrying it
  // makes its children recompute theirs.
  ESNF_ABSOLUTE_DIRTY = 0x100,
  // Active: the animators run and a non-forced refresh visits the node.
  ESNF_ACTIVE = 0x1000,
  // While the node is not truly visible, non-forced animation and refresh
  // walks skip it and its subtree.
  ESNF_SKIP_HIDDEN = 0x2000,
};

class IMesh;
class ISceneNode;
class CSceneManager;

using SSceneNodeHook =
    boost::intrusive::list_base_hook<boost::intrusive::tag<ISceneNode>,
                                     boost::intrusive::link_mode<boost::intrusive::safe_link>>;

class ISceneNode : public io::IAttributeExchangingObject, public SSceneNodeHook {
 public:
  using ChildList = boost::intrusive::list<ISceneNode, boost::intrusive::base_hook<SSceneNodeHook>,
                                           boost::intrusive::constant_time_size<false>>;

  // A node with the given id, made a child of parent when one is given.
  explicit ISceneNode(ISceneNode* parent = nullptr, int id = -1, uint32_t type = ESNT_EMPTY);
  ISceneNode(const ISceneNode&) = delete;
  ISceneNode& operator=(const ISceneNode&) = delete;

  // Draws the node; nothing by default.
  virtual void render(void* context) { (void)context; }
  // Lets the node's animators update it while the node is active.
  virtual void onAnimate(f32 time) { (void)time; }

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
  const ChildList& getChildren() const { return mChildren; }
  ChildList& getChildren() { return mChildren; }

  // Searches of the subtree, this node first, depth first in pre-order; the
  // texts compare ignoring ASCII case. Null when nothing matches.
  ISceneNodePtr findNodeByName(const char* name);
  ISceneNodePtr findNodeByUID(const char* uid);
  ISceneNodePtr findNodeByScopeID(const char* scopeId);
  ISceneNodePtr findNodeById(s32 id);
  // A type code equal to the node's, or ESNT_ANY.
  ISceneNodePtr findNodeByType(u32 type);
  // Appends every match in walk order; answers the number of nodes walked.
  u32 collectNodesOfType(u32 type, std::vector<ISceneNodePtr>& out);

  virtual int getID() const { return mId; }
  virtual void setID(int id) { mId = id; }
  const std::string& getName() const { return mName; }
  void setName(const std::string& name) { mName = name; }
  // Empty unless a node class builds one.
  virtual const char* getUID() const { return ""; }
  virtual const char* getScopeID() const { return ""; }
  virtual uint32_t getType() const { return mType; }

  // Shows or hides the node and, through isTrulyVisible, its subtree.
  void setVisible(bool visible);
  bool isVisible() const { return (mFlags & ESNF_VISIBLE) != 0; }
  // Visible itself and every ancestor visible: both visibility bits set.
  bool isTrulyVisible() const {
    return (mFlags & (ESNF_VISIBLE | ESNF_ANCESTORS_VISIBLE)) == (ESNF_VISIBLE | ESNF_ANCESTORS_VISIBLE);
  }
  uint32_t getFlags() const { return mFlags; }
  void setFlags(uint32_t flags) { mFlags = flags; }
  // Replaces the three type bits (ESNF_TYPE_BITS) by the low bits of value.
  void setTypeBits(uint32_t value) { mFlags = (mFlags & ~ESNF_TYPE_BITS) | (value & ESNF_TYPE_BITS); }
  // The automatic-culling mode; the context the culler passes is not used
  // here. A node class may keep the mode elsewhere.
  virtual void setAutomaticCulling(void* context, u32 mode) {
    (void)context;
    setTypeBits(mode);
  }
  virtual u32 getAutomaticCulling(void* context) const {
    (void)context;
    return mFlags & ESNF_TYPE_BITS;
  }
  u32 getAutomaticCulling() const { return getAutomaticCulling(nullptr); }
  void setAutomaticCulling(u32 mode) { setTypeBits(mode); }
  virtual u32 getMaterialCount() const { return 0; }

  // The mesh a mesh node draws; null for every other node.
  virtual IMesh* getMesh() const { return nullptr; }

  // Transform relative to the parent.
  const core::vector3df& getPosition() const { return mPosition; }
  void setPosition(const core::vector3df& position) {
    mPosition = position;
    mFlags |= ESNF_ABSOLUTE_DIRTY;
  }
  const core::quaternion& getRotation() const { return mRotation; }
  void setRotation(const core::quaternion& rotation) {
    mRotation = rotation;
    mFlags |= ESNF_ABSOLUTE_DIRTY;
  }
  const core::vector3df& getScale() const { return mScale; }
  void setScale(const core::vector3df& scale) {
    mScale = scale;
    mFlags |= ESNF_ABSOLUTE_DIRTY;
  }
  // Scale, then rotation, then translation.
  core::matrix4 getRelativeTransformation() const;
  // As of the last refresh: the parent's absolute transformation applied
  // after the relative one.
  const core::matrix4& getAbsoluteTransformation() const { return mAbsolute; }
  // Recomputes the absolute transformation when this node or its parent
  // carries ESNF_ABSOLUTE_DIRTY; answers whether it did.
  virtual bool updateAbsoluteTransformation();
  // Not recursive: the update above, marking the children when it ran.
  // Recursive: the whole subtree, skipping inactive nodes and hidden ones
  // that ask for it unless forced.
  void refreshAbsoluteTransformation(bool recursive = false, bool force = false);
  // The centre of the world box when the box-centre flag is set, else the
  // translation of the absolute transformation.
  core::vector3df getAbsolutePosition() const;
  void setBoxCentred(bool centred) { mBoxCentred = centred; }

  // Box in the node's own space; a new node has the point box at the origin.
  virtual const core::aabbox3df& getBoundingBox() const { return mBox; }
  void setBoundingBox(const core::aabbox3df& box) { mBox = box; }

  // A copy of the node and its subtree; null for node classes that cannot
  // be copied.
  virtual ISceneNodePtr clone() { return nullptr; }
  // Copies the name, transformation, id and flags of another node, and
  // clones its children below this one.
  void cloneMembers(const ISceneNode& source);

  // Called on a node whose scene manager was just set.
  virtual void onSceneManagerChanged() {}

 protected:
  // Children lose their parent and their reference.
  ~ISceneNode() override;

 private:
  // Sets ESNF_ANCESTORS_VISIBLE and carries a change of true visibility down.
  void setAncestorsVisible(bool visible);

  ISceneNode* mParent;
  ChildList mChildren;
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
