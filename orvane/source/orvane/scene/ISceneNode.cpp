// Tree, transform, visibility and searches of the engine's scene nodes.
#include "orvane/scene/ISceneNode.h"

#include "orvane/scene/sceneTreeWalk.h"

namespace orvane::scene {

namespace {

bool equalIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const unsigned char x = static_cast<unsigned char>(*a);
    const unsigned char y = static_cast<unsigned char>(*b);
    const unsigned char lx = x >= 'A' && x <= 'Z' ? static_cast<unsigned char>(x - 'A' + 'a') : x;
    const unsigned char ly = y >= 'A' && y <= 'Z' ? static_cast<unsigned char>(y - 'A' + 'a') : y;
    if (lx != ly) return false;
    if (x == '\0') return true;
  }
}

template <class Predicate>
ISceneNodePtr findFirst(ISceneNode& start, Predicate predicate) {
  SFindVisitor<Predicate> visitor(predicate);
  walkSceneTree(start, visitor);
  return ISceneNodePtr(visitor.Found);
}

}  // namespace

ISceneNode::ISceneNode(ISceneNode* parent, int id, uint32_t type)
    : mParent(nullptr),
      mId(id),
      mType(type),
      mFlags(ESNF_VISIBLE | ESNF_ANCESTORS_VISIBLE | ESNF_ABSOLUTE_DIRTY | ESNF_ACTIVE | ESNF_SKIP_HIDDEN),
      mBoxCentred(false),
      mPosition(0.0f, 0.0f, 0.0f),
      mScale(1.0f, 1.0f, 1.0f),
      mBox(core::vector3df(0.0f, 0.0f, 0.0f)) {
  if (parent != nullptr) parent->addChild(this);
}

ISceneNode::~ISceneNode() { removeAll(); }

void ISceneNode::addChild(ISceneNode* child) {
  if (child == nullptr) return;
  for (const ISceneNode* node = this; node != nullptr; node = node->mParent) {
    if (node == child) return;
  }
  if (child->mParent == this) return;
  child->grab();  // before remove(), which may drop the last reference
  child->remove();
  child->mParent = this;
  mChildren.push_back(*child);
  child->mFlags |= ESNF_ABSOLUTE_DIRTY;
  child->setAncestorsVisible(isTrulyVisible());
}

bool ISceneNode::removeChild(ISceneNode* child) {
  if (child == nullptr || child->mParent != this) return false;
  mChildren.erase(ChildList::s_iterator_to(*child));
  child->mParent = nullptr;
  child->setAncestorsVisible(true);
  child->drop();
  return true;
}

void ISceneNode::remove() {
  if (mParent != nullptr) mParent->removeChild(this);
}

void ISceneNode::removeAll() {
  while (!mChildren.empty()) removeChild(&mChildren.front());
}

ISceneNodePtr ISceneNode::findNodeByName(const char* name) {
  if (name == nullptr) return nullptr;
  return findFirst(*this, [name](ISceneNode& node) { return equalIgnoringCase(node.getName().c_str(), name); });
}

ISceneNodePtr ISceneNode::findNodeByUID(const char* uid) {
  if (uid == nullptr) return nullptr;
  return findFirst(*this, [uid](ISceneNode& node) { return equalIgnoringCase(node.getUID(), uid); });
}

ISceneNodePtr ISceneNode::findNodeByScopeID(const char* scopeId) {
  if (scopeId == nullptr) return nullptr;
  return findFirst(*this,
                   [scopeId](ISceneNode& node) { return equalIgnoringCase(node.getScopeID(), scopeId); });
}

ISceneNodePtr ISceneNode::findNodeById(s32 id) {
  return findFirst(*this, [id](ISceneNode& node) { return node.getID() == id; });
}

ISceneNodePtr ISceneNode::findNodeByType(u32 type) {
  return findFirst(*this, [type](ISceneNode& node) { return type == ESNT_ANY || node.getType() == type; });
}

u32 ISceneNode::collectNodesOfType(u32 type, std::vector<ISceneNodePtr>& out) {
  SCollectByTypeVisitor visitor(type, out);
  return walkSceneTree(*this, visitor);
}

void ISceneNode::setVisible(bool visible) {
  const bool wasTrulyVisible = isTrulyVisible();
  mFlags = visible ? (mFlags | ESNF_VISIBLE) : (mFlags & ~ESNF_VISIBLE);
  if (isTrulyVisible() != wasTrulyVisible) {
    for (ISceneNode& child : mChildren) child.setAncestorsVisible(isTrulyVisible());
  }
}

void ISceneNode::setAncestorsVisible(bool visible) {
  if (((mFlags & ESNF_ANCESTORS_VISIBLE) != 0) == visible) return;
  const bool wasTrulyVisible = isTrulyVisible();
  mFlags = visible ? (mFlags | ESNF_ANCESTORS_VISIBLE) : (mFlags & ~ESNF_ANCESTORS_VISIBLE);
  if (isTrulyVisible() != wasTrulyVisible) {
    for (ISceneNode& child : mChildren) child.setAncestorsVisible(isTrulyVisible());
  }
}

core::matrix4 ISceneNode::getRelativeTransformation() const {
  core::matrix4 m = mRotation.getMatrix();
  for (int row = 0; row < 3; ++row) {
    const float factor = row == 0 ? mScale.X : (row == 1 ? mScale.Y : mScale.Z);
    for (int column = 0; column < 3; ++column) m.M[row * 4 + column] *= factor;
  }
  m.setTranslation(mPosition);
  return m;
}

bool ISceneNode::updateAbsoluteTransformation() {
  const uint32_t parentFlags = mParent != nullptr ? mParent->mFlags : 0;
  if (((mFlags | parentFlags) & ESNF_ABSOLUTE_DIRTY) == 0) return false;
  // The relative transformation runs first, then the parent's.
  mAbsolute =
      mParent != nullptr ? mParent->mAbsolute * getRelativeTransformation() : getRelativeTransformation();
  return true;
}

void ISceneNode::refreshAbsoluteTransformation(bool recursive, bool force) {
  if (!recursive) {
    if (updateAbsoluteTransformation()) {
      for (ISceneNode& child : mChildren) child.mFlags |= ESNF_ABSOLUTE_DIRTY;
    }
    return;
  }
  STransformationRefreshVisitor visitor(force);
  walkSceneTree(*this, visitor);
}

core::vector3df ISceneNode::getAbsolutePosition() const {
  if (mBoxCentred) {
    core::aabbox3df box = getBoundingBox();
    mAbsolute.transformBoxEx(box);
    return box.getCenter();
  }
  return mAbsolute.getTranslation();
}

void ISceneNode::cloneMembers(const ISceneNode& source) {
  mName = source.mName;
  mAbsolute = source.mAbsolute;
  mPosition = source.mPosition;
  mRotation = source.mRotation;
  mScale = source.mScale;
  mId = source.mId;
  mFlags = source.mFlags;
  mBoxCentred = source.mBoxCentred;
  for (const ISceneNode& child : source.mChildren) {
    const ISceneNodePtr copy = const_cast<ISceneNode&>(child).clone();
    addChild(copy.get());
  }
}

}  // namespace orvane::scene
