// The scene node: transformation caching, hierarchy with culler
// notifications, visibility, animators, searches and attribute exchange.
#include "orvane/scene/ISceneNode.h"

#include <cmath>
#include <iterator>

#include "orvane/CTaskHandler.h"
#include "orvane/core/equalsIgnoringCase.h"
#include "orvane/io/CAttributes.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/sceneTreeWalk.h"
#include "orvane/video/CMaterial.h"
#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "tbx/task/task.h"

namespace orvane::scene {

// Keeps position, rotation and scale beside two cached matrices, with flag bits telling which
// cache is out of date. A setter raises those bits and marks the node pending; a later update
// builds the relative matrix and combines it with the parent's absolute one, so parents must be
// updated before their children. The parent's child list holds a reference to each child, and
// addChildInternal and removeChildInternal keep that reference, the visibility bits and the scene
// manager in step. Cullers are reached through the scene manager, so a node without one notifies
// nobody.
const char* const AutomaticCullingNames[] = {"false", "box", "frustum_box", "frustum_sphere", "frustum_box_3",
                                             nullptr};

namespace {

using core::equalsIgnoringCase;

// The visitor stores a raw pointer; wrapping it in ISceneNodePtr takes a reference, so the result
// stays valid even if the node is removed from the tree afterwards.
template <class Predicate>
ISceneNodePtr findFirst(ISceneNode& start, Predicate predicate) {
  SFindVisitor<Predicate> visitor(predicate);
  walkSceneTree(start, visitor);
  return ISceneNodePtr(visitor.Found);
}

// ESNF_RELATIVE_IDENTITY is added when the three single bits are all present. With position
// (0,0,0), no rotation and scale (2,1,1), the result holds the position and rotation bits alone.
u32 identityBits(const core::vector3df& position, const core::quaternion& rotation, const core::vector3df& scale) {
  u32 bits = 0;
  if (scale == core::vector3df(1.0f, 1.0f, 1.0f)) bits |= ESNF_SCALE_IDENTITY;
  if (rotation == core::quaternion(0.0f, 0.0f, 0.0f, 1.0f)) bits |= ESNF_ROTATION_IDENTITY;
  if (position == core::vector3df(0.0f, 0.0f, 0.0f)) bits |= ESNF_POSITION_IDENTITY;
  if (bits == (ESNF_SCALE_IDENTITY | ESNF_ROTATION_IDENTITY | ESNF_POSITION_IDENTITY)) bits |= ESNF_RELATIVE_IDENTITY;
  return bits;
}

// Guards the matrix setters: a single NaN or infinity would spread through the products in
// updateAbsoluteTransformation to the nodes below.
bool nodeIsFinite(const core::matrix4& m) {
  for (int i = 0; i < 16; ++i)
    if (!std::isfinite(m[i])) return false;
  return true;
}

// Rows lie four elements apart, so row 1 is made of elements 4, 5 and 6; the fourth element of a
// row is left out.
core::vector3df row(const core::matrix4& m, int r) { return core::vector3df(m[4 * r], m[4 * r + 1], m[4 * r + 2]); }

// Scale and rotation of the upper 3x3 of a matrix: the row lengths, and the
// rotation of the rows divided by them. A zero-length row gets scale 0 and
// its direction from the other two rows; with two or more such rows the
// rotation is the identity.
void decompose(const core::matrix4& m, core::vector3df& scale, core::quaternion& rotation) {
  core::vector3df rows[3] = {row(m, 0), row(m, 1), row(m, 2)};
  f32 lengths[3];
  int zero = -1, zeroCount = 0;
  for (int r = 0; r < 3; ++r) {
    lengths[r] = rows[r].getLength();
    if (lengths[r] == 0.0f) {
      zero = r;
      ++zeroCount;
    } else {
      // The stored length is taken before this division, so the scale survives while the row
      // becomes a unit direction.
      rows[r] /= lengths[r];
    }
  }
  scale.set(lengths[0], lengths[1], lengths[2]);
  if (zeroCount > 1) {
    rotation.set(0.0f, 0.0f, 0.0f, 1.0f);
    return;
  }
  if (zeroCount == 1) {
    // The cyclic order keeps the handedness of the axes. With rows (2,0,0), (0,3,0) and (0,0,0)
    // the scale is (2,3,0), zero is 2, and the third row becomes (1,0,0) x (0,1,0) = (0,0,1).
    rows[zero] = rows[(zero + 1) % 3].crossProduct(rows[(zero + 2) % 3]);
    // Two parallel rows have a zero cross product and leave no way to tell the third direction, so
    // the rotation falls back to the identity.
    if (rows[zero].getLengthSQ() == 0.0f) {
      rotation.set(0.0f, 0.0f, 0.0f, 1.0f);
      return;
    }
    // Unit rows that are not perpendicular give a cross product shorter than 1.
    rows[zero].normalize();
  }
  core::matrix4 normalised;
  for (int r = 0; r < 3; ++r) {
    normalised[4 * r] = rows[r].X;
    normalised[4 * r + 1] = rows[r].Y;
    normalised[4 * r + 2] = rows[r].Z;
  }
  // The assignment converts the matrix to a quaternion; it needs the scale divided out of the rows
  // first.
  rotation = normalised;
}

// The visibility walk: the parent-visible bit of each node becomes the
// value; below a node whose truly-visible state did not change nothing is
// visited.
struct SVisibilityVisitor : SSceneTreeVisitor {
  // One value serves the whole walk. The walk goes below a node only when its state changed, and
  // then the new state equals Value, which is just what its children must be told.
  explicit SVisibilityVisitor(bool value) : Value(value) {}
  bool visit(ISceneNode& node) {
    const bool was = node.isTrulyVisible();
    node.setFlags(Value ? node.getFlags() | ESNF_ANCESTORS_VISIBLE : node.getFlags() & ~ESNF_ANCESTORS_VISIBLE);
    const bool now = node.isTrulyVisible();
    // A node hidden by its own flag stays hidden whatever its ancestors do, so the bits below it
    // are already right. If A is shown again and its child B has ESNF_VISIBLE cleared, B takes the
    // bit and the walk stops there.
    if (now == was) return false;
    node.onTrulyVisibleChanged(now);
    return true;
  }
  bool Value;
};

// The node addChildInternal is moving: taken out of its old place only to be
// put in the new one, it keeps its scene manager on the way.
thread_local const ISceneNode* tNodeBeingMoved = nullptr;

}  // namespace

// The call runs for each culler of the node's current scene manager, so a caller that is about to
// clear m_sceneManager has to notify first.
template <class Call>
void ISceneNode::notifyCullers(Call call) {
  if (m_sceneManager == nullptr) return;
  // A copy: a culler may change the list it is called from.
  const std::vector<ICullerPtr> cullers = m_sceneManager->getCullers();
  for (const ICullerPtr& culler : cullers) call(*culler);
}

ISceneNode::ISceneNode(s32 id, const core::vector3df& position, const core::quaternion& rotation,
                       const core::vector3df& scale)
    : m_position(position), m_rotation(rotation), m_scale(scale), m_id(id), m_renderable(this) {
  // The identity bits have to be in place before the update below, which picks its shortcuts by
  // them.
  raiseFlags(identityBits(position, rotation, scale));
  // The qualified call names the base version on purpose: during construction the derived part
  // does not exist yet, so no override could run.
  if (ISceneNode::updateAbsoluteTransformation()) markChildrenDirty();
}

// The child list's reference keeps a linked node alive, so a node that gets here must already be
// out of its parent's lists. Animators are detached now, while the node is still a complete
// object.
void ISceneNode::onPreDelete() {
  TBX_ASSERT(!SSceneNodeHook::is_linked() && !SMarkedChildHook::is_linked());
  removeAnimators();
}

ISceneNode::~ISceneNode() {
  // Children that die with the node are taken apart one level at a time, so
  // that a deep chain is not destroyed by recursion.
  std::vector<ISceneNode*> dying;
  releaseChildren(*this, dying);
  // An index rather than an iterator, because releaseChildren appends to the vector while it is
  // being walked. Each pass empties one node and queues the children that die with it, so the loop
  // ends at the leaves.
  for (size_t i = 0; i < dying.size(); ++i) releaseChildren(*dying[i], dying);
  // By now these nodes have no children left, so each destructor run from here finds an empty list
  // and goes no deeper.
  for (ISceneNode* node : dying) node->drop();
  // m_renderable starts out as the node itself, which must not be deleted here; a separate
  // renderable is owned by the node.
  if (m_renderable != nullptr && m_renderable != this) delete m_renderable;
  m_userData = nullptr;
}

// ---- rendering ----

void ISceneNode::render(void*) {}

// Without a separate renderable the call comes back to the node's own render, since m_renderable
// is then this.
void ISceneNode::renderThroughDelegate(void* context) {
  TBX_ASSERT(m_renderable != nullptr);
  if (m_renderable != nullptr) m_renderable->render(context);
}

bool ISceneNode::onRegisterSceneNode(void*) { return true; }

// Takes ownership of a renderable other than the node itself and deletes the one it replaces.
// Passing the current one again must return early, or it would be deleted and then kept.
void ISceneNode::setRenderable(IRenderable* renderable) {
  if (renderable == m_renderable) return;
  if (m_renderable != nullptr && m_renderable != this) delete m_renderable;
  m_renderable = renderable;
}

bool ISceneNode::onRegisterThroughDelegate(void* context) {
  TBX_ASSERT(m_renderable != nullptr);
  return m_renderable != nullptr ? m_renderable->onRegisterSceneNode(context) : false;
}

s32 ISceneNode::reservedQueryA(void*) { return 0; }
s32 ISceneNode::reservedQueryB(void*) { return 0; }
void ISceneNode::reservedNotifyA(u32) {}
s32 ISceneNode::reservedIndexQuery(u32) { return -1; }
void* ISceneNode::reservedPointerA() { return nullptr; }
void* ISceneNode::reservedPointerB() { return nullptr; }
void ISceneNode::reservedNotifyB(u32) {}
void ISceneNode::setCustomFlag(bool) {}
bool ISceneNode::getCustomFlag() const { return false; }
void ISceneNode::setShadowCaster(bool) {}
void ISceneNode::reservedNotifyC(u32, u32) {}

// ---- animation ----

void ISceneNode::onAnimate(f32 time) {
  // Called for every node every frame: most have no animator.
  if ((m_flags & ESNF_ACTIVE) == 0 || m_animators.empty()) return;
  // A copy: an animator may remove itself.
  const AnimatorList animators = m_animators;
  for (const ISceneNodeAnimatorPtr& animator : animators) {
    if (animator->isEnabled()) animator->animateNode(this, time);
  }
}

// Takes the same copy as onAnimate, so that an animator may change the list during the loop, but
// moves the timelines on without applying them to the node.
void ISceneNode::advanceAnimators(f32 time) {
  if ((m_flags & ESNF_ACTIVE) == 0 || m_animators.empty()) return;
  const AnimatorList animators = m_animators;
  for (const ISceneNodeAnimatorPtr& animator : animators) {
    if (animator->isEnabled()) animator->advanceTimeline(time);
  }
}

// Keeps m_markedChildren in ascending m_childOrder. With marks 1, 2 and 9, a child of order 5
// steps back past 9, stops at 2 and is inserted between them.
void ISceneNode::linkMarkedChild(ISceneNode& child) {
  // Marks come mostly in child order (new children, walks): the place is
  // found a few steps from the back, or the list is left for sorting.
  constexpr int kSearchSteps = 8;
  auto position = m_markedChildren.end();
  for (int steps = 0; position != m_markedChildren.begin(); ++steps) {
    // After eight steps with earlier siblings still ahead, the child goes to the end and the flag
    // records that the order is broken. With exactly eight later siblings the loop reaches the
    // front instead and the list stays sorted.
    if (steps == kSearchSteps) {
      position = m_markedChildren.end();
      m_animationMarks |= kMarkedChildrenUnsorted;
      break;
    }
    const auto before = std::prev(position);
    if (before->m_childOrder < child.m_childOrder) break;
    position = before;
  }
  m_markedChildren.insert(position, child);
}

// The flag is cleared together with the sort, so it must be called before the list is relied on
// for child order. The cast narrows the int that the ~ operator yields.
void ISceneNode::sortMarkedChildren() {
  m_markedChildren.sort([](const ISceneNode& a, const ISceneNode& b) { return a.m_childOrder < b.m_childOrder; });
  m_animationMarks &= static_cast<u8>(~kMarkedChildrenUnsorted);
}

// Picks the sibling to visit after child. With A, B and C as children and marks on A and C, it
// goes from A to C; if the node itself is ESNF_ABSOLUTE_DIRTY, it goes from A to B.
ISceneNode* ISceneNode::nextChildToAnimate(ISceneNode& child) {
  ISceneNode* next = nullptr;
  if ((m_flags & ESNF_ABSOLUTE_DIRTY) != 0 || !child.SMarkedChildHook::is_linked()) {
    // Every child has work below a node that moved. Without a link to go on
    // from (the child was visited for that reason, and the node's mark came
    // back since) the next marked sibling is searched in child order.
    const bool every = (m_flags & ESNF_ABSOLUTE_DIRTY) != 0;
    for (auto it = std::next(ChildList::s_iterator_to(child)); it != m_children.end(); ++it) {
      if (every || it->isAnimationPending()) {
        next = &*it;
        break;
      }
    }
  } else if (const auto it = std::next(MarkedChildList::s_iterator_to(child)); it != m_markedChildren.end()) {
    next = &*it;
  }
  // Must come after the search for next, which starts from the child's place in the marked list. A
  // child that is pending again keeps its link for a later visit.
  if (!child.isAnimationPending()) unlinkMarkedChild(child);
  return next;
}

// A null animator is ignored. The animator hears of its node before it enters the list, and the
// pending mark is raised because the node may have had nothing to animate until now.
void ISceneNode::addAnimator(const ISceneNodeAnimatorPtr& animator) {
  if (!animator) return;
  animator->onAttachedToNode(this);
  m_animators.push_back(animator);
  markAnimationPending();
  notifyCullers([this](ICuller& culler) { culler.onNodeChanged(nullptr, this); });
}

void ISceneNode::removeAnimator(const ISceneNodeAnimatorPtr& animator) {
  for (auto it = m_animators.begin(); it != m_animators.end(); ++it) {
    if (*it != animator) continue;
    // A reference of its own: the argument may refer to the very list element that is erased
    // below, and the animator has to outlive that step.
    const ISceneNodeAnimatorPtr held = *it;
    held->onDetachedFromNode(this);
    m_animators.erase(it);
    notifyCullers([this](ICuller& culler) { culler.onNodeChanged(nullptr, this); });
    // One entry is removed per call, so an animator that was added twice stays attached once.
    return;
  }
}

void ISceneNode::removeAnimators() {
  AnimatorList animators;
  // The list is emptied before the callbacks run, so an animator that touches the node's animators
  // while being detached does not disturb the loop.
  animators.swap(m_animators);
  for (const ISceneNodeAnimatorPtr& animator : animators) animator->onDetachedFromNode(this);
  notifyCullers([this](ICuller& culler) { culler.onNodeChanged(nullptr, this); });
}

// ---- names, ids, simple values ----

const char* ISceneNode::getName() const { return m_name.c_str(); }
void ISceneNode::setName(const core::stringc& name) { m_name = name; }
// A null name becomes an empty one, since a string cannot be assigned from a null pointer.
void ISceneNode::setName(const char* name) { m_name = name != nullptr ? name : ""; }
s32 ISceneNode::getID() const { return m_id; }
void ISceneNode::setID(s32 id) { m_id = id; }
const char* ISceneNode::getUID() const { return ""; }
const char* ISceneNode::getScopeID() const { return ""; }
u32 ISceneNode::getType() const { return ESNT_UNKNOWN; }
boost::intrusive_ptr<video::CMaterial> ISceneNode::getMaterial(u32) { return nullptr; }
u32 ISceneNode::getMaterialCount() const { return 0; }
void ISceneNode::sendCullingData(ICullingDataConsumer&) {}
void ISceneNode::setCameraOffset(f32 offset) { m_cameraOffset = offset; }
f32 ISceneNode::getCameraOffset() const { return m_cameraOffset; }
s32 ISceneNode::getRenderingLayer() const { return m_renderingLayer; }

void ISceneNode::setRenderingLayer(s32 layer, bool recursive) {
  if (!recursive) {
    m_renderingLayer = layer;
    return;
  }
  // Passing false keeps the inner call from starting a walk of its own at each node.
  forEachSceneNode(*this, [layer](ISceneNode& node) { node.setRenderingLayer(layer, false); });
}

void ISceneNode::setAttachedObject(const boost::intrusive_ptr<IReferenceCounted>& object) {
  m_attachedObject = object;
}

void ISceneNode::setIsDebugObject(bool debug) {
  setFlags(ESNF_DEBUG_OBJECT, debug);
}

void ISceneNode::setPositionByBoxCentre(bool centred) {
  setFlags(ESNF_POSITION_BY_BOX_CENTRE, centred);
}

void ISceneNode::setAutomaticCulling(void*, u32 mode) { setAutomaticCulling(mode); }
// The mode sits unshifted in the flag word, so the masked value also serves as the index into
// AutomaticCullingNames.
u32 ISceneNode::getAutomaticCulling(void*) const { return m_flags & ESNF_AUTOMATIC_CULLING; }

// ---- transformation ----

const core::vector3df& ISceneNode::getScale() const { return m_scale; }
const core::quaternion& ISceneNode::getRotation() const { return m_rotation; }
const core::vector3df& ISceneNode::getPosition() const { return m_position; }

// Stores the value and leaves the matrices for later. Coming back to (0,0,0) raises the position
// bit but not ESNF_RELATIVE_IDENTITY, because the cached matrix still holds the old translation;
// updateRelativeTransformation raises that bit once it has reset the matrix.
void ISceneNode::setPosition(const core::vector3df& position) {
  m_position = position;
  raiseFlags(ESNF_POSITION_CHANGED | ESNF_ABSOLUTE_DIRTY);
  markAnimationPending();
  if (position == core::vector3df(0.0f, 0.0f, 0.0f))
    raiseFlags(ESNF_POSITION_IDENTITY);
  else
    dropFlags(ESNF_POSITION_IDENTITY | ESNF_RELATIVE_IDENTITY);
}

// Marks the rotation part as changed, which makes the next update rebuild the whole upper 3x3,
// scale included.
void ISceneNode::setRotation(const core::quaternion& rotation) {
  m_rotation = rotation;
  raiseFlags(ESNF_ROTATION_CHANGED | ESNF_ABSOLUTE_DIRTY);
  markAnimationPending();
  if (rotation == core::quaternion(0.0f, 0.0f, 0.0f, 1.0f))
    raiseFlags(ESNF_ROTATION_IDENTITY);
  else
    dropFlags(ESNF_ROTATION_IDENTITY | ESNF_RELATIVE_IDENTITY);
}

void ISceneNode::setScale(const core::vector3df& scale) {
  m_scale = scale;
  raiseFlags(ESNF_SCALE_CHANGED | ESNF_ABSOLUTE_DIRTY);
  markAnimationPending();
  if (scale == core::vector3df(1.0f, 1.0f, 1.0f))
    raiseFlags(ESNF_SCALE_IDENTITY);
  else
    dropFlags(ESNF_SCALE_IDENTITY | ESNF_RELATIVE_IDENTITY);
}

// Rebuilds only what the changed bits call for, and does nothing when none is set. The identity
// bits must match the three parts, because they decide whether the matrix is filled in or simply
// reset.
void ISceneNode::updateRelativeTransformation() {
  constexpr u32 changed = ESNF_SCALE_CHANGED | ESNF_ROTATION_CHANGED | ESNF_POSITION_CHANGED;
  constexpr u32 identities = ESNF_POSITION_IDENTITY | ESNF_ROTATION_IDENTITY | ESNF_SCALE_IDENTITY;
  if ((m_flags & changed) == 0) return;
  if ((m_flags & identities) != identities) {
    if ((m_flags & (ESNF_SCALE_CHANGED | ESNF_ROTATION_CHANGED)) != 0) {
      m_rotation.getMatrix(m_relativeTransformation);
      if ((m_flags & ESNF_SCALE_IDENTITY) == 0) {
        const f32 factors[3] = {m_scale.X, m_scale.Y, m_scale.Z};
        // Multiplying the rows applies the scale before the rotation: a scale of (2,1,1) doubles
        // elements 0, 1 and 2. decompose relies on the same layout when it reads the scale back as
        // row lengths.
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c) m_relativeTransformation[4 * r + c] *= factors[r];
      }
    }
    // Only the translation when only the position changed.
    m_relativeTransformation[12] = m_position.X;
    m_relativeTransformation[13] = m_position.Y;
    m_relativeTransformation[14] = m_position.Z;
    dropFlags(ESNF_RELATIVE_IDENTITY);
  } else if ((m_flags & ESNF_RELATIVE_IDENTITY) == 0) {
    raiseFlags(ESNF_RELATIVE_IDENTITY);
    // Reached when the three parts have returned to identity but the matrix has not; with
    // ESNF_RELATIVE_IDENTITY already set, this reset is skipped.
    m_relativeTransformation.makeIdentity();
  }
  dropFlags(changed);
}

// Brings the matrix up to date on demand, so it reflects the latest setters, unlike
// getAbsoluteTransformation, which returns the result of the last update.
const core::matrix4& ISceneNode::getRelativeTransformation() const {
  // The matrix is a cache of position, rotation and scale.
  const_cast<ISceneNode*>(this)->updateRelativeTransformation();
  return m_relativeTransformation;
}

const core::matrix4& ISceneNode::getAbsoluteTransformation() const { return m_absoluteTransformation; }

// Returns true when the matrix was worked out again; the caller then has to call
// markChildrenDirty, or the children keep following the old matrix. The parent's matrix is read as
// it stands and is not updated from here.
bool ISceneNode::updateAbsoluteTransformation() {
  static const core::matrix4 identity;
  const core::matrix4& p = m_parent != nullptr ? m_parent->getAbsoluteTransformation() : identity;
  const u32 parentFlags = m_parent != nullptr ? m_parent->m_flags : 0;
  // A dirty parent is reason enough, even if this node's own bit is clear.
  if (((m_flags | parentFlags) & ESNF_ABSOLUTE_DIRTY) == 0) return false;
  updateRelativeTransformation();
  // Identity flags avoid the product: identity under identity stays identity, a relative matrix
  // under an identity parent is copied, and an identity relative matrix takes the parent's. The
  // full product is left for the remaining case.
  if (m_parent == nullptr || (parentFlags & ESNF_ABSOLUTE_IDENTITY) != 0) {
    if ((m_flags & ESNF_RELATIVE_IDENTITY) != 0) {
      if ((m_flags & ESNF_ABSOLUTE_IDENTITY) == 0) {
        m_absoluteTransformation.makeIdentity();
        raiseFlags(ESNF_ABSOLUTE_IDENTITY);
      }
      raiseFlags(ESNF_BOX_DIRTY);
      return true;
    }
    m_absoluteTransformation = m_relativeTransformation;
  } else if ((m_flags & ESNF_RELATIVE_IDENTITY) == 0) {
    // The affine product: the relative matrix first, then the parent's.
    const core::matrix4& r = m_relativeTransformation;
    core::matrix4& a = m_absoluteTransformation;
    for (int i = 0; i < 3; ++i)
      for (int c = 0; c < 3; ++c) a[4 * i + c] = r[4 * i] * p[c] + r[4 * i + 1] * p[4 + c] + r[4 * i + 2] * p[8 + c];
    // Both factors are affine, so the last column is known to be 0, 0, 0, 1 and is written without
    // being computed.
    a[3] = a[7] = a[11] = 0.0f;
    // The relative translation passes through the parent's axes before the parent's own is added.
    // A child at (1,0,0) below a parent at (10,0,0) with scale 2 ends at 1 * 2 + 10 = 12 on X.
    for (int c = 0; c < 3; ++c) a[12 + c] = r[12] * p[c] + r[13] * p[4 + c] + r[14] * p[8 + c] + p[12 + c];
    a[15] = 1.0f;
  } else {
    m_absoluteTransformation = p;
  }
  // The three branches that reach this point may leave a matrix other than identity, and the
  // cached box was made with the old one.
  changeFlags((m_flags & ~ESNF_ABSOLUTE_IDENTITY) | ESNF_BOX_DIRTY);
  return true;
}

void ISceneNode::getTransformedBoundingBox(void*, core::aabbox3df& out) { out = getTransformedBoundingBox(); }

// The box is transformed when asked for, not at each move. A subclass whose own box changes
// without a move must raise ESNF_BOX_DIRTY, or the cached box is returned.
const core::aabbox3df& ISceneNode::getTransformedBoundingBox() {
  if ((m_flags & ESNF_BOX_DIRTY) != 0) {
    m_transformedBoundingBox = getBoundingBox();
    m_absoluteTransformation.transformBoxEx(m_transformedBoundingBox);
    dropFlags(ESNF_BOX_DIRTY);
  }
  return m_transformedBoundingBox;
}

// Both answers rest on the last absolute update, so a setPosition shows up here only after the
// node has been refreshed. The cast is needed because the box cache may be filled on the way.
core::vector3df ISceneNode::getAbsolutePosition() const {
  if ((m_flags & ESNF_POSITION_BY_BOX_CENTRE) != 0)
    return const_cast<ISceneNode*>(this)->getTransformedBoundingBox().getCenter();
  return m_absoluteTransformation.getTranslation();
}

void ISceneNode::setRelativeTransformation(const core::matrix4& matrix) {
  if (!nodeIsFinite(matrix)) return;
  core::vector3df scale;
  core::quaternion rotation;
  decompose(matrix, scale, rotation);
  // The setters are used for their side effects as well: they raise ESNF_ABSOLUTE_DIRTY, mark the
  // node pending and settle the identity bits.
  setPosition(core::vector3df(matrix[12], matrix[13], matrix[14]));
  setScale(scale);
  setRotation(rotation);
  // The given matrix replaces what would be rebuilt from the parts, so it is kept to the last bit.
  // Clearing the changed bits afterwards stops the next update from rebuilding it; a later
  // setRotation or setScale does rebuild it.
  m_relativeTransformation = matrix;
  dropFlags(ESNF_SCALE_CHANGED | ESNF_ROTATION_CHANGED | ESNF_POSITION_CHANGED);
}

// Solves for the relative matrix as the given one times the inverse of the parent's. With the
// parent moved to (10,0,0) and a target of (12,0,0), the relative translation is 12 - 10 = 2 on X.
void ISceneNode::setAbsoluteTransformation(const core::matrix4& matrix) {
  if (!nodeIsFinite(matrix)) return;
  m_absoluteTransformation = matrix;
  core::matrix4 relative = matrix;
  core::matrix4 inverse;
  // Without a parent, below an identity parent, or when the parent's matrix has no inverse,
  // relative remains a plain copy of the given matrix.
  if (m_parent != nullptr && (m_parent->m_flags & ESNF_ABSOLUTE_IDENTITY) == 0 &&
      m_parent->getAbsoluteTransformation().getInverse(inverse)) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        f32 sum = 0.0f;
        for (int k = 0; k < 4; ++k) sum += matrix[4 * r + k] * inverse[4 * k + c];
        relative[4 * r + c] = sum;
      }
  }
  m_relativeTransformation = relative;
  m_position.set(relative[12], relative[13], relative[14]);
  decompose(relative, m_scale, m_rotation);
  // raiseFlags can only add bits, so the old identity bits have to go before the new ones are set.
  dropFlags(ESNF_POSITION_IDENTITY | ESNF_ROTATION_IDENTITY | ESNF_SCALE_IDENTITY | ESNF_RELATIVE_IDENTITY);
  raiseFlags(identityBits(m_position, m_rotation, m_scale));
  if ((m_flags & ESNF_RELATIVE_IDENTITY) != 0 &&
      (m_parent == nullptr || (m_parent->m_flags & ESNF_ABSOLUTE_IDENTITY) != 0))
    raiseFlags(ESNF_ABSOLUTE_IDENTITY);
  else
    dropFlags(ESNF_ABSOLUTE_IDENTITY);
  markChildrenDirty();
}

// Reaches the direct children only; deeper levels follow when each child is updated in turn and
// marks its own.
void ISceneNode::markChildrenDirty() {
  for (ISceneNode& child : m_children) {
    child.raiseFlags(ESNF_ABSOLUTE_DIRTY);
    child.markAnimationPending();
  }
}

// Without recursion the children are only marked and catch up in a later walk. The recursive form
// updates the subtree through the visitor, which receives the force flag.
void ISceneNode::refreshAbsoluteTransformation(bool recursive, bool force) {
  if (!recursive) {
    if (updateAbsoluteTransformation()) markChildrenDirty();
    return;
  }
  STransformationRefreshVisitor visitor(force);
  walkSceneTree(*this, visitor);
}

// ---- hierarchy ----

void ISceneNode::addChild(ISceneNode* child) { addChildInternal(child, false); }

void ISceneNode::addChildThreadSafe(ISceneNode* child) {
  if (tbx::IsMainThread()) {
    addChildImmediate(child);
    return;
  }
  // The captured pointers hold a reference to both nodes until the task has run. Off the main
  // thread the call returns before the child is attached.
  const ISceneNodePtr self(this);
  const ISceneNodePtr held(child);
  pushTask(getRenderTaskManager(), new tbx::Task([self, held] { self->addChildImmediate(held.get()); }, true));
}

void ISceneNode::addChildImmediate(ISceneNode* child) { addChildInternal(child, true); }
bool ISceneNode::removeChild(ISceneNode* child) { return removeChildInternal(child, false); }

void ISceneNode::removeAll() {
  while (!m_children.empty()) {
    // Holds the child through its removal, which gives up the list's reference. Taking the front
    // again each time copes with a list that changes during the notifications.
    const ISceneNodePtr child(&m_children.front());
    removeChildInternal(child.get(), false);
  }
}

void ISceneNode::removeAllThreadSafe() {
  for (auto it = m_children.begin(); it != m_children.end();) {
    // The iterator moves on before the removal, because on the main thread the child leaves the
    // list, and may be destroyed, within the call.
    ISceneNode& child = *it++;
    child.removeThreadSafe();
  }
}

void ISceneNode::removeAllImmediate() {
  while (!m_children.empty()) {
    const ISceneNodePtr child(&m_children.front());
    removeChildInternal(child.get(), true);
  }
}

void ISceneNode::remove() {
  if (m_parent == nullptr) return;
  // The parent's list may hold the last reference, so the node keeps itself alive until the call
  // returns.
  const ISceneNodePtr self(this);
  m_parent->removeChild(this);
}

void ISceneNode::removeThreadSafe() {
  if (tbx::IsMainThread()) {
    removeImmediate();
    return;
  }
  const ISceneNodePtr self(this);
  pushTask(getRenderTaskManager(), new tbx::Task([self] { self->removeImmediate(); }, true));
}

void ISceneNode::removeImmediate() {
  if (m_parent == nullptr) return;
  const ISceneNodePtr self(this);
  m_parent->removeChildInternal(this, true);
}

// Adding a node that is already a child here takes it out and puts it at the end, with a new order
// number. Null and the node itself are ignored.
void ISceneNode::addChildInternal(ISceneNode* child, bool immediate) {
  if (child == nullptr || child == this) return;
  // An ancestor below its own descendant would make the tree a cycle. Only a
  // node with children can be an ancestor, so adding a leaf (a new node, the
  // common case) costs nothing however deep this node lies.
  if (!child->m_children.empty())
    for (const ISceneNode* node = m_parent; node != nullptr; node = node->m_parent)
      if (node == child) return;
  // Taken before the removal below, which drops the old parent's reference and could otherwise
  // destroy the child.
  child->grab();  // the child list's reference
  // Callbacks during the removal may move another node, so the outer value is saved and put back.
  const ISceneNode* const outerMove = tNodeBeingMoved;
  tNodeBeingMoved = child;
  if (immediate)
    child->removeImmediate();
  else
    child->remove();
  tNodeBeingMoved = outerMove;
  // Numbers only grow, so they match the list order and linkMarkedChild can compare them without
  // walking the siblings.
  child->m_childOrder = m_nextChildOrder;
  m_children.push_back(*child);
  if (++m_nextChildOrder == 0) {
    // Counted through: the children are numbered afresh, in their order.
    for (ISceneNode& node : m_children) node.m_childOrder = m_nextChildOrder++;
  }
  // Comes after any renumbering, since marking the child may place it by its order number.
  attachChild(child);

  const bool wasTrulyVisible = child->isTrulyVisible();
  // The child takes this node's truly-visible state as its ancestor bit, and the walk carries it
  // down as far as something changes.
  SVisibilityVisitor visibility(isTrulyVisible());
  walkSceneTree(*child, visibility);
  const bool visibilityChanged = child->isTrulyVisible() != wasTrulyVisible;

  notifyCullers([this, child](ICuller& culler) { culler.onNodeChanged(this, child); });
  if (visibilityChanged) notifyCullers([this](ICuller& culler) { culler.onNodeVisibilityChanged(this); });
}

void ISceneNode::releaseChildren(ISceneNode& node, std::vector<ISceneNode*>& dying) {
  while (!node.m_children.empty()) {
    ISceneNode* child = &node.m_children.front();
    // A count of 1 means the child list holds the only reference, so the child dies with this
    // node.
    if (child->getReferenceCount() > 1) {
      // Held elsewhere: it lives on as a removed child.
      node.removeChildInternal(child, true);
      continue;
    }
    node.unlinkMarkedChild(*child);
    node.m_children.pop_front();
    child->m_parent = nullptr;
    node.notifyCullers([&node, child](ICuller& culler) { culler.onNodeChanged(&node, child); });
    dying.push_back(child);  // the list's reference goes with it
  }
}

// Expects the child to be in m_children already; it sets the parent link and passes on the scene
// manager. The manager is compared first, so a move within one scene does not walk the subtree.
void ISceneNode::attachChild(ISceneNode* child) {
  const ISceneNodePtr held(child);
  child->remove();
  TBX_ASSERT(child->m_parent == nullptr);
  child->m_parent = this;
  // Raised once the node hangs here: its new ancestors take the mark.
  child->raiseFlags(ESNF_ABSOLUTE_DIRTY);
  child->markAnimationPending();
  if (child->m_sceneManager != m_sceneManager) child->setSceneManager(m_sceneManager);
}

bool ISceneNode::removeChildInternal(ISceneNode* child, bool) {
  TBX_ASSERT(child != nullptr);
  // A node that belongs to another parent is refused with false and left untouched.
  if (child == nullptr || child->m_parent != this) return false;
  // Needed because the drop below may give up the last other reference, while the child is still
  // used by the walk and the notification.
  const ISceneNodePtr held(child);
  unlinkMarkedChild(*child);
  m_children.erase(ChildList::s_iterator_to(*child));
  child->m_parent = nullptr;
  child->drop();  // the child list's reference
  // Without a parent no hidden ancestor hides the node any more.
  SVisibilityVisitor visibility(true);
  walkSceneTree(*child, visibility);
  notifyCullers([this, child](ICuller& culler) { culler.onNodeChanged(this, child); });
  // Out of the tree the subtree is out of the scene: it keeps no pointer to a
  // scene manager that may end before the last reference to it goes.
  if (child != tNodeBeingMoved && child->m_sceneManager != nullptr) child->setSceneManager(nullptr);
  return true;
}

// The pointer is set in the whole subtree before the cullers hear of it, and they are those of the
// new manager. Leaving a scene, with null, sends no entry notice.
void ISceneNode::setSceneManager(CSceneManager* sceneManager) {
  forEachSceneNode(*this, [sceneManager](ISceneNode& node) {
    node.m_sceneManager = sceneManager;
    node.onSceneManagerChanged();
  });
  if (sceneManager != nullptr)
    notifyCullers([this, sceneManager](ICuller& culler) { culler.onNodeEnteredScene(sceneManager, this); });
}

void ISceneNode::onTrulyVisibleChanged(bool) {}
void ISceneNode::onSceneManagerChanged() {}

// ---- visibility ----

bool ISceneNode::isTrulyVisible(void*) const {
  return (m_flags & (ESNF_VISIBLE | ESNF_ANCESTORS_VISIBLE)) == (ESNF_VISIBLE | ESNF_ANCESTORS_VISIBLE);
}

void ISceneNode::setVisible(bool visible) {
  if (visible == ((m_flags & ESNF_VISIBLE) != 0)) return;
  const bool wasTrulyVisible = isTrulyVisible();
  setFlags(ESNF_VISIBLE, visible);
  const bool now = isTrulyVisible();
  if (now == wasTrulyVisible || m_sceneManager == nullptr) return;
  for (auto it = m_children.begin(); it != m_children.end(); ++it) {
    SVisibilityVisitor visibility(now);
    walkSceneTree(*it, visibility);
  }
  notifyCullers([this](ICuller& culler) { culler.onNodeVisibilityChanged(this); });
}

// ---- searches ----

ISceneNodePtr ISceneNode::findNodeByName(const char* name) {
  if (name == nullptr) return nullptr;
  return findFirst(*this, [name](ISceneNode& node) { return equalsIgnoringCase(node.getName(), name); });
}

// Null matches nothing and returns null, which also keeps it away from the string comparison. Case
// is ignored, as in the other text searches.
ISceneNodePtr ISceneNode::findNodeByUID(const char* uid) {
  if (uid == nullptr) return nullptr;
  return findFirst(*this, [uid](ISceneNode& node) { return equalsIgnoringCase(node.getUID(), uid); });
}

ISceneNodePtr ISceneNode::findNodeByScopeID(const char* scopeId) {
  if (scopeId == nullptr) return nullptr;
  return findFirst(*this,
                   [scopeId](ISceneNode& node) { return equalsIgnoringCase(node.getScopeID(), scopeId); });
}

ISceneNodePtr ISceneNode::findNodeById(s32 id) {
  return findFirst(*this, [id](ISceneNode& node) { return node.getID() == id; });
}

ISceneNodePtr ISceneNode::findNodeByType(u32 type) {
  // ESNT_ANY accepts the first node the walk visits.
  return findFirst(*this, [type](ISceneNode& node) { return type == ESNT_ANY || node.getType() == type; });
}

u32 ISceneNode::collectNodesOfType(u32 type, std::vector<ISceneNodePtr>& out) {
  SCollectByTypeVisitor visitor(type, out);
  return walkSceneTree(*this, visitor);
}

// ---- attributes and cloning ----

void ISceneNode::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options) const {
  if (out == nullptr) return;
  const u32 value = options != nullptr ? options->m_flags : 0;
  // This bit limits the exchange to position, rotation and scale; deserializeAttributes tests it
  // the same way, so the two must change together.
  const bool transformationOnly = (value & 0x10) != 0;
  if (!transformationOnly) {
    const u32 type = getType();
    // The type code is written as four characters, lowest byte first, with a terminator:
    // 0x64636261 gives "abcd".
    const char typeText[5] = {static_cast<char>(type & 0xFF), static_cast<char>((type >> 8) & 0xFF),
                              static_cast<char>((type >> 16) & 0xFF), static_cast<char>(type >> 24), '\0'};
    out->addString("Type", typeText, true);
    out->addString("Name", getName());
    out->addString("UID", getUID());
    out->addString("ScopeID", getScopeID());
    out->addInt("Id", m_id);
  }
  out->addVector3d("Position", getPosition());
  out->addQuaternion("Rotation", getRotation());
  out->addVector3d("Scale", getScale());
  if (transformationOnly) return;
  // The node's own visibility: a visible child of a hidden parent stays
  // visible once the parent is shown again after a reload.
  out->addBool("Visible", (m_flags & ESNF_VISIBLE) != 0);
  out->addEnum("AutomaticCulling", static_cast<s32>(m_flags & ESNF_AUTOMATIC_CULLING), AutomaticCullingNames);
  out->addBool("IsDebugObject", (m_flags & ESNF_DEBUG_OBJECT) != 0);
  // Compared as a whole value, not as a bit: 2 writes these two entries and 3 does not.
  if (value == 2) {
    out->addFloat("Camera Offset", getCameraOffset());
    out->addInt("Rendering Layer", getRenderingLayer());
  }
}

namespace {

bool nodeIsFinite(const core::vector3df& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }
bool nodeIsFinite(const core::quaternion& q) {
  return std::isfinite(q.X) && std::isfinite(q.Y) && std::isfinite(q.Z) && std::isfinite(q.W);
}

}  // namespace

// Values go through the setters where they have effects beyond the field, such as dirty bits or
// the visibility walk. Type, UID and ScopeID are written by serializeAttributes but not read back
// here.
void ISceneNode::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options) {
  if (in == nullptr) return;
  const u32 value = options != nullptr ? options->m_flags : 0;
  const bool transformationOnly = (value & 0x10) != 0;
  // A missing key, or a value that is not finite, keeps the node's state.
  auto has = [in](const char* name) { return in->existsAttribute(name); };
  if (!transformationOnly) {
    if (has("Name")) setName(in->getAttributeAsString("Name"));
    if (has("Id")) m_id = in->getAttributeAsInt("Id");
  }
  if (has("Position")) {
    const core::vector3df position = in->getAttributeAsVector3d("Position");
    if (nodeIsFinite(position)) setPosition(position);
  }
  if (has("Rotation")) {
    core::quaternion rotation;
    const wchar_t* kind = in->getAttributeTypeString("Rotation");
    // The stored attribute type decides how the rotation is read: a three-component vector is
    // taken as angles, anything else as a quaternion.
    if (kind != nullptr && std::wstring(kind) == L"vector3d") {
      // Euler angles in degrees.
      const core::vector3df degrees = in->getAttributeAsVector3d("Rotation") * 0.017453292f;
      rotation.set(degrees.X, degrees.Y, degrees.Z);
    } else {
      rotation = in->getAttributeAsQuaternion("Rotation");
    }
    if (nodeIsFinite(rotation)) setRotation(rotation);
  }
  if (has("Scale")) {
    const core::vector3df scale = in->getAttributeAsVector3d("Scale");
    if (nodeIsFinite(scale)) setScale(scale);
  }
  if (!transformationOnly) {
    if (has("Visible")) setVisible(in->getAttributeAsBool("Visible"));
    if (has("AutomaticCulling")) {
      const s32 culling = in->getAttributeAsEnumeration("AutomaticCulling", AutomaticCullingNames);
      // The range covers the five names of the table; any other index leaves the current mode as
      // it is.
      if (culling >= 0 && culling <= 4) setAutomaticCulling(static_cast<u32>(culling));
    }
    if (has("IsDebugObject")) setIsDebugObject(in->getAttributeAsBool("IsDebugObject"));
    if (value == 2) {
      if (has("Camera Offset")) {
        const f32 offset = in->getAttributeAsFloat("Camera Offset");
        if (std::isfinite(offset)) setCameraOffset(offset);
      }
      if (has("Rendering Layer")) setRenderingLayer(in->getAttributeAsInt("Rendering Layer"), false);
    }
  }
  // Applies the new transformation at once instead of waiting for the next walk, using the
  // parent's matrix as it stands.
  if (updateAbsoluteTransformation()) markChildrenDirty();
}

// Copies the matrices and the flags together, so the identity and dirty bits still describe the
// caches they came with. The attached object and the user data are shared with the source, while
// children and animators are cloned.
void ISceneNode::cloneMembers(const ISceneNode& source) {
  m_name = source.m_name;
  m_absoluteTransformation = source.m_absoluteTransformation;
  m_relativeTransformation = source.m_relativeTransformation;
  m_position = source.m_position;
  m_rotation = source.m_rotation;
  m_scale = source.m_scale;
  m_id = source.m_id;
  setAttachedObject(source.m_attachedObject);
  // Only the kAnimatesEveryFrame bit is taken over; the other marks describe this node's own lists
  // and links.
  m_animationMarks = static_cast<u8>((m_animationMarks & ~kAnimatesEveryFrame) |
                                     (source.m_animationMarks & kAnimatesEveryFrame));
  changeFlags(source.m_flags);
  markAnimationPending();
  // The copy belongs to no scene until it is added to one, where attachChild hands it the manager.
  m_sceneManager = nullptr;
  m_userData = source.m_userData;
  for (const ISceneNode& child : source.m_children) {
    // The children are visited in list order and each copy is added at the end, so the clone keeps
    // the sibling order. A null clone would be ignored by addChild.
    const ISceneNodePtr copy = const_cast<ISceneNode&>(child).clone();
    addChild(copy.get());
  }
  for (const ISceneNodeAnimatorPtr& animator : source.m_animators) {
    // An animator whose createClone returns null is left out of the copy.
    if (ISceneNodeAnimatorPtr copy = animator->createClone()) addAnimator(copy);
  }
}

}  // namespace orvane::scene
