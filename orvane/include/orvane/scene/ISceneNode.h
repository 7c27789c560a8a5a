// The base of every node of the engine's scene graph: an intrusive child
// list, the parent and scene-manager links, a local transformation (position,
// rotation, scale) with cached relative and absolute matrices, two-level
// visibility, the automatic-culling mode, animators, attribute exchange and
// the searches and walks over its subtree.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include <boost/intrusive/list.hpp>
#include <boost/intrusive_ptr.hpp>

#include "orvane/core/aabbox3d.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/orvaneString.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/quaternion.h"
#include "orvane/core/vector3d.h"
#include "orvane/IUserData.h"
#include "orvane/io/IAttributeExchangingObject.h"
#include "orvane/scene/ICuller.h"
#include "orvane/scene/ISceneNodeAnimator.h"

namespace orvane::video {
class CMaterial;
}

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
// A plain node of a COLLADA model (no geometry of its own).
constexpr uint32_t ESNT_COLLADA_NODE = MakeNodeType('d', 'a', 'e', 'n');
// The root node of a COLLADA model.
constexpr uint32_t ESNT_COLLADA_ROOT = MakeNodeType('d', 'a', 'e', 'r');
// The three kinds of COLLADA mesh node: plain, skinned and the variant.
constexpr uint32_t ESNT_COLLADA_MESH = MakeNodeType('d', 'a', 'e', 'm');
constexpr uint32_t ESNT_COLLADA_SKIN_MESH = MakeNodeType('d', 'a', 'e', 's');
constexpr uint32_t ESNT_COLLADA_MESH_VARIANT = MakeNodeType('d', 'a', 'e', 'M');
constexpr uint32_t ESNT_LIGHT = MakeNodeType('l', 'g', 'h', 't');
constexpr uint32_t ESNT_CAMERA = MakeNodeType('c', 'a', 'm', '_');
// A camera-facing textured quad.
constexpr uint32_t ESNT_BILLBOARD = MakeNodeType('b', 'i', 'l', 'l');
// The mesh node that draws one of several levels of detail.
constexpr uint32_t ESNT_LOD_MESH = MakeNodeType('d', 'o', 'd', 'l');

constexpr bool isColladaMeshType(uint32_t type) {
  return type == ESNT_COLLADA_MESH || type == ESNT_COLLADA_SKIN_MESH || type == ESNT_COLLADA_MESH_VARIANT;
}

// The node's flag word.
enum E_SCENE_NODE_FLAG : uint32_t {
  // The automatic-culling mode: 0 "false", 1 "box", 2 "frustum_box",
  // 3 "frustum_sphere", 4 "frustum_box_3".
  ESNF_AUTOMATIC_CULLING = 0x7,
  // The node's own visibility (setVisible).
  ESNF_VISIBLE = 0x8,
  // The parent chain is visible. Truly visible: both visibility bits.
  ESNF_ANCESTORS_VISIBLE = 0x10,
  // Scale, rotation, position changed since the relative matrix was built.
  ESNF_SCALE_CHANGED = 0x20,
  ESNF_ROTATION_CHANGED = 0x40,
  ESNF_POSITION_CHANGED = 0x80,
  // The absolute matrix must be recomputed; a parent carrying it makes its
  // children recompute theirs.
  ESNF_ABSOLUTE_DIRTY = 0x100,
  ESNF_DEBUG_OBJECT = 0x200,
  // The transformed bounding box must be recomputed.
  ESNF_BOX_DIRTY = 0x400,
  // getAbsolutePosition answers the centre of the transformed box.
  ESNF_POSITION_BY_BOX_CENTRE = 0x800,
  // Active: the animators run and a non-forced refresh visits the node.
  ESNF_ACTIVE = 0x1000,
  // While the node is not truly visible, non-forced animation and refresh
  // walks skip it and its subtree.
  ESNF_SKIP_HIDDEN = 0x2000,
  // Left to node classes.
  ESNF_CUSTOM = 0x4000,
  // Identity states of the relative matrix, position, rotation, scale and
  // absolute matrix.
  ESNF_RELATIVE_IDENTITY = 0x10000,
  ESNF_POSITION_IDENTITY = 0x20000,
  ESNF_ROTATION_IDENTITY = 0x40000,
  ESNF_SCALE_IDENTITY = 0x80000,
  ESNF_ABSOLUTE_IDENTITY = 0x100000,
};

// A new node's flag word before the identity bits: culling off, visible,
// parent truly visible, all three change bits, absolute dirty, active,
// hidden nodes skipped.
constexpr uint32_t ESNF_NEW_NODE = 0x31F8;

class CSceneManager;
class ISceneNode;

// Rendering and registration; a node forwards both to its delegate, itself
// by default.
class IRenderable {
 public:
  virtual ~IRenderable() = default;
  virtual void render(void* context) = 0;
  virtual void renderThroughDelegate(void* context) = 0;
  virtual bool onRegisterSceneNode(void* context) = 0;
  virtual bool onRegisterThroughDelegate(void* context) = 0;
};

class IObject {};

// What a culler hands drawable nodes and cameras to.
class ICullingDataConsumer {
 public:
  virtual ~ICullingDataConsumer() = default;
  virtual void consume(ISceneNode* node, u32 argument) = 0;
};

using SSceneNodeHook =
    boost::intrusive::list_base_hook<boost::intrusive::tag<ISceneNode>,
                                     boost::intrusive::link_mode<boost::intrusive::safe_link>>;

// Links a node into its parent's list of children marked for the animation
// pass.
struct SMarkedChildTag;
using SMarkedChildHook =
    boost::intrusive::list_base_hook<boost::intrusive::tag<SMarkedChildTag>,
                                     boost::intrusive::link_mode<boost::intrusive::safe_link>>;

class ISceneNode : public IRenderable,
                   public SSceneNodeHook,
                   public SMarkedChildHook,
                   public IObject,
                   public virtual io::IAttributeExchangingObject {
 public:
  using ChildList = boost::intrusive::list<ISceneNode, boost::intrusive::base_hook<SSceneNodeHook>,
                                           boost::intrusive::constant_time_size<false>>;
  using MarkedChildList = boost::intrusive::list<ISceneNode, boost::intrusive::base_hook<SMarkedChildHook>,
                                                 boost::intrusive::constant_time_size<false>>;
  using AnimatorList = std::list<ISceneNodeAnimatorPtr>;

  explicit ISceneNode(s32 id = -1, const core::vector3df& position = core::vector3df(0.0f, 0.0f, 0.0f),
                      const core::quaternion& rotation = core::quaternion(),
                      const core::vector3df& scale = core::vector3df(1.0f, 1.0f, 1.0f));
  ISceneNode(const ISceneNode&) = delete;
  ISceneNode& operator=(const ISceneNode&) = delete;

  // ---- virtual operations, in slot order (the destructor, protected, first) ----
  void render(void* context) override;
  void renderThroughDelegate(void* context) override;
  bool onRegisterSceneNode(void* context) override;
  bool onRegisterThroughDelegate(void* context) override;
  virtual s32 reservedQueryA(void* context);
  // Lets every animator update the node while the node is active.
  virtual void onAnimate(f32 time);
  virtual s32 reservedQueryB(void* context);
  // Advances every animator's timeline while the node is active.
  virtual void advanceAnimators(f32 time);
  virtual void reservedNotifyA(u32 value);
  virtual s32 reservedIndexQuery(u32 index);
  virtual const char* getName() const;
  virtual void setName(const core::stringc& name);
  virtual void setName(const char* name);
  // The box in the node's own space.
  virtual const core::aabbox3df& getBoundingBox() const = 0;
  virtual void getTransformedBoundingBox(void* context, core::aabbox3df& out);
  // The box in world space, recomputed when the absolute matrix changed.
  virtual const core::aabbox3df& getTransformedBoundingBox();
  virtual const core::matrix4& getAbsoluteTransformation() const;
  virtual bool isTrulyVisible(void* context = nullptr) const;
  virtual void setVisible(bool visible);
  virtual void sendCullingData(ICullingDataConsumer& consumer);
  virtual s32 getID() const;
  virtual void setID(s32 id);
  virtual const char* getUID() const;
  virtual const char* getScopeID() const;
  // The key=value text the modelling tool exported for the node, or null
  // when it has none (every node but a collada node's).
  virtual const char* getObjectProperties() const { return nullptr; }
  virtual void addChild(ISceneNode* child);
  // Attaches at once on the main thread, as a task of the render thread
  // elsewhere; the caller does not wait.
  virtual void addChildThreadSafe(ISceneNode* child);
  virtual void addChildImmediate(ISceneNode* child);
  // False when the node is not a child of this one.
  virtual bool removeChild(ISceneNode* child);
  virtual void removeAll();
  virtual void removeAllThreadSafe();
  virtual void removeAllImmediate();
  // Leaves the parent; nothing without one.
  virtual void remove();
  virtual void removeThreadSafe();
  virtual void removeImmediate();
  virtual void addAnimator(const ISceneNodeAnimatorPtr& animator);
  virtual void removeAnimator(const ISceneNodeAnimatorPtr& animator);
  virtual void removeAnimators();
  virtual boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index);
  virtual u32 getMaterialCount() const;
  virtual const core::vector3df& getScale() const;
  virtual void setScale(const core::vector3df& scale);
  virtual const core::quaternion& getRotation() const;
  virtual void setRotation(const core::quaternion& rotation);
  virtual const core::vector3df& getPosition() const;
  virtual void setPosition(const core::vector3df& position);
  // Bits 0-2 of the flag word; the context the culler passes is not used
  // here. Node classes may keep the mode elsewhere.
  virtual void setAutomaticCulling(void* context, u32 mode);
  virtual u32 getAutomaticCulling(void* context = nullptr) const;
  virtual void* reservedPointerA();
  virtual void* reservedPointerB();
  virtual void setAttachedObject(const boost::intrusive_ptr<IReferenceCounted>& object);
  // Recomputes the absolute matrix when the node or its parent carries
  // ESNF_ABSOLUTE_DIRTY; true when it did.
  virtual bool updateAbsoluteTransformation();
  virtual u32 getType() const;
  // A copy of the node and its subtree, as a new reference.
  virtual ISceneNodePtr clone() = 0;
  virtual void setCameraOffset(f32 offset);
  virtual f32 getCameraOffset() const;
  // Recursive: the node and every node below it.
  virtual void setRenderingLayer(s32 layer, bool recursive);
  virtual s32 getRenderingLayer() const;
  virtual void reservedNotifyB(u32 value);
  virtual void setCustomFlag(bool value);
  virtual bool getCustomFlag() const;
  // Switches shadow casting; node kinds that cast no shadows ignore it.
  virtual void setShadowCaster(bool caster);
  virtual void reservedNotifyC(u32 a, u32 b);
  virtual void addChildInternal(ISceneNode* child, bool immediate);
  virtual bool removeChildInternal(ISceneNode* child, bool immediate);
  // Gives the node and its whole subtree the scene manager.
  virtual void setSceneManager(CSceneManager* sceneManager);
  // A change of the parent-visible bit changed the truly-visible state.
  virtual void onTrulyVisibleChanged(bool nowTrulyVisible);
  // Called on every node whose scene manager was just set.
  virtual void onSceneManagerChanged();

  // ---- attribute exchange and cloning ----
  void serializeAttributes(io::CAttributes* out,
                           const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options = nullptr) override;
  // Copies the shared state of another node and clones its children and
  // animators below this one.
  void cloneMembers(const ISceneNode& source);

  // ---- non-virtual members ----
  ISceneNode* getParent() const { return m_parent; }
  CSceneManager* getSceneManager() const { return m_sceneManager; }
  const ChildList& getChildren() const { return m_children; }
  ChildList& getChildren() { return m_children; }
  const AnimatorList& getAnimators() const { return m_animators; }
  const boost::intrusive_ptr<IReferenceCounted>& getAttachedObject() const { return m_attachedObject; }
  // The object rendering and registration are forwarded to: the node itself
  // unless replaced. Another object becomes the node's and is deleted with
  // it (or when replaced); null leaves the node without one.
  IRenderable* getRenderable() const { return m_renderable; }
  void setRenderable(IRenderable* renderable);
  IUserData* getUserData() const { return m_userData.get(); }
  // Takes a reference to the new data and releases the old.
  void setUserData(IUserData* data) { m_userData = data; }
  u32 getFlags() const { return m_flags; }
  // Every change of the flag word goes through changeFlags, which marks the
  // node for the animation pass when a change gives it work there.
  void setFlags(u32 flags) { changeFlags(flags); }
  // Sets (on) or clears the mask's bits; answers the new flag word.
  u32 setFlags(u32 mask, bool on) {
    changeFlags(on ? m_flags | mask : m_flags & ~mask);
    return m_flags;
  }
  // The flag word as given, leaving the animation marks alone: for the walks,
  // which keep those marks themselves.
  void writeFlags(u32 flags) { m_flags = flags; }

  // The animation pass's marks. A node is marked when it may have work for
  // the pass (a new node, a changed transformation or visibility, animators,
  // a class that animates every frame), and so is every ancestor of a marked
  // node, so that a pass that skips quiet subtrees reaches it. Each node
  // keeps its marked children in a list of their own, in child order, so
  // that such a pass visits them without looking at the others. Only such a
  // pass clears the marks (CSceneManager::setQuietSubtreesSkipped).
  void markAnimationPending() {
    // Up to the first node that was marked and is linked to its parent: its
    // ancestors are marked already. A node the pass is visiting is linked
    // with its mark cleared: the climb goes on past it.
    for (ISceneNode* node = this;; node = node->m_parent) {
      const bool wasMarked = node->isAnimationPending();
      node->m_animationMarks |= kAnimationPending;
      if (node->m_parent == nullptr) return;
      if (!node->SMarkedChildHook::is_linked())
        node->m_parent->linkMarkedChild(*node);
      else if (wasMarked)
        return;
    }
  }
  bool isAnimationPending() const { return (m_animationMarks & kAnimationPending) != 0; }
  void clearAnimationPending() { m_animationMarks &= static_cast<u8>(~kAnimationPending); }
  // The children linked as marked, in child order (sorted first when marks
  // came out of order).
  const MarkedChildList& getMarkedChildren() {
    if ((m_animationMarks & kMarkedChildrenUnsorted) != 0) sortMarkedChildren();
    return m_markedChildren;
  }
  // The walk of a pass that skips quiet subtrees. The first child with work:
  // every child when this node recomputed its place during the pass
  // (ESNF_ABSOLUTE_DIRTY), else the first marked one; null without.
  ISceneNode* firstChildToAnimate() {
    if ((m_flags & ESNF_ABSOLUTE_DIRTY) != 0) return m_children.empty() ? nullptr : &m_children.front();
    const MarkedChildList& marked = getMarkedChildren();
    return marked.empty() ? nullptr : const_cast<ISceneNode*>(&marked.front());
  }
  // The child with work after the given one, which the walk has left: it
  // stays linked as marked only when it was marked again meanwhile.
  ISceneNode* nextChildToAnimate(ISceneNode& child);
  // The walk ends at the node: it leaves its parent's marked list unless it
  // was marked again.
  void settleAnimationMark() {
    if (!isAnimationPending() && m_parent != nullptr && SMarkedChildHook::is_linked())
      m_parent->m_markedChildren.erase(MarkedChildList::s_iterator_to(*this));
  }
  // onAnimate does work of its own every frame, with or without animators.
  bool animatesEveryFrame() const { return (m_animationMarks & kAnimatesEveryFrame) != 0; }
  // The animators run in onAnimate.
  bool isAnimated() const { return (m_flags & ESNF_ACTIVE) != 0; }
  bool isVisible() const { return (m_flags & ESNF_VISIBLE) != 0; }
  bool isDebugObject() const { return (m_flags & ESNF_DEBUG_OBJECT) != 0; }
  void setIsDebugObject(bool debug);
  // Bits 0-2 of the flag word, whatever the node class.
  void setAutomaticCulling(u32 mode) {
    changeFlags((m_flags & ~ESNF_AUTOMATIC_CULLING) | (mode & ESNF_AUTOMATIC_CULLING));
  }
  void setPositionByBoxCentre(bool centred);
  // The centre of the transformed box when ESNF_POSITION_BY_BOX_CENTRE is
  // set, else the translation of the absolute matrix.
  core::vector3df getAbsolutePosition() const;
  // Rebuilds the relative matrix first when a change bit is set.
  const core::matrix4& getRelativeTransformation() const;
  // False while position, rotation and scale are all at their identity.
  bool hasRelativeTransformation() const {
    return (m_flags & (ESNF_POSITION_IDENTITY | ESNF_ROTATION_IDENTITY | ESNF_SCALE_IDENTITY)) !=
           (ESNF_POSITION_IDENTITY | ESNF_ROTATION_IDENTITY | ESNF_SCALE_IDENTITY);
  }
  // Position, scale and rotation taken from a matrix. A matrix with a
  // non-finite element is ignored; a zero-length row gives scale 0 on that
  // axis.
  void setRelativeTransformation(const core::matrix4& matrix);
  void setAbsoluteTransformation(const core::matrix4& matrix);
  // Not recursive: the absolute update, marking the children when it ran.
  // Recursive: the walk over the subtree, skipping inactive nodes and hidden
  // ones that ask for it unless forced.
  void refreshAbsoluteTransformation(bool recursive = false, bool force = false);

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

 protected:
  // Children, animators, the delegate, user data and the attached object go.
  ~ISceneNode() override;
  void onPreDelete() override;
  // Runs the relative update: rebuilds the relative matrix from the changed
  // members.
  void updateRelativeTransformation();
  void raiseFlags(u32 bits) { changeFlags(m_flags | bits); }
  void dropFlags(u32 bits) { changeFlags(m_flags & ~bits); }
  // For node classes whose onAnimate works every frame (a level-of-detail
  // choice, particles, a camera): the pass never leaves them out.
  void setAnimatesEveryFrame() {
    m_animationMarks |= kAnimatesEveryFrame;
    markAnimationPending();
  }
  // Every culler of the scene manager, in list order.
  template <class Call>
  void notifyCullers(Call call);

  static constexpr u8 kAnimationPending = 0x1;
  static constexpr u8 kAnimatesEveryFrame = 0x2;
  // A child was linked as marked out of its place (after a long search from
  // the back): the list is sorted before the next walk uses it.
  static constexpr u8 kMarkedChildrenUnsorted = 0x4;
  // Bits whose setting gives the animation pass work at the node: it becomes
  // visible or active, or its transformation changed.
  static constexpr u32 kAnimationWakingBits = ESNF_VISIBLE | ESNF_ANCESTORS_VISIBLE | ESNF_SCALE_CHANGED |
                                              ESNF_ROTATION_CHANGED | ESNF_POSITION_CHANGED | ESNF_ABSOLUTE_DIRTY |
                                              ESNF_ACTIVE;
  // First of the members, beside the sibling links: a pass that skips quiet
  // subtrees reads this line of each node it visits.
  u8 m_animationMarks = kAnimationPending;
  // The node's place among its siblings: its parent's count of children
  // added when it was added (the order of the marked list).
  u32 m_childOrder = 0;
  u32 m_nextChildOrder = 0;
  MarkedChildList m_markedChildren;
  core::stringc m_name;
  core::matrix4 m_absoluteTransformation;
  core::matrix4 m_relativeTransformation;
  core::vector3df m_position;
  core::quaternion m_rotation;
  core::vector3df m_scale;
  core::aabbox3df m_transformedBoundingBox;
  ISceneNode* m_parent = nullptr;
  ChildList m_children;
  AnimatorList m_animators;
  s32 m_id;
  CSceneManager* m_sceneManager = nullptr;
  IRenderable* m_renderable;
  boost::intrusive_ptr<IReferenceCounted> m_attachedObject;

 private:
  // Read through getFlags, written through changeFlags (or writeFlags by the
  // walks): a node whose flags gave it work would otherwise be left out of
  // a pass that skips quiet subtrees.
  u32 m_flags = ESNF_NEW_NODE;

 protected:
  boost::intrusive_ptr<IUserData> m_userData;
  f32 m_cameraOffset = 0.0f;
  s32 m_renderingLayer = 0;

 private:
  void changeFlags(u32 flags) {
    const u32 raised = flags & ~m_flags;
    const u32 dropped = m_flags & ~flags;
    m_flags = flags;
    if ((raised & kAnimationWakingBits) != 0 || (dropped & ESNF_SKIP_HIDDEN) != 0) markAnimationPending();
  }
  void attachChild(ISceneNode* child);
  // Links a child into the marked list at its place in child order.
  void linkMarkedChild(ISceneNode& child);
  void unlinkMarkedChild(ISceneNode& child) {
    if (child.SMarkedChildHook::is_linked()) m_markedChildren.erase(MarkedChildList::s_iterator_to(child));
  }
  void sortMarkedChildren();
  // Detaches every child; those that only the list held are appended to
  // dying, with the list's reference, instead of being destroyed now.
  static void releaseChildren(ISceneNode& node, std::vector<ISceneNode*>& dying);
  // Sets the parent-visible bit of the node and carries a change of its
  // truly-visible state down its subtree.
  static void propagateVisibility(ISceneNode& node, bool parentTrulyVisible);
  void markChildrenDirty();
};

// The literals of the automatic-culling modes, null-terminated.
extern const char* const AutomaticCullingNames[];

}  // namespace orvane::scene
