// Tree, transform and visibility of the engine's scene nodes.
#include "orvane/scene/ISceneNode.h"

#include <algorithm>
#include <cctype>

namespace orvane::scene {

namespace {

bool EqualIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return i == a.size() && b[i] == '\0';
}

}  // namespace

ISceneNode::ISceneNode(ISceneNode* parent, int id, uint32_t type)
    : mParent(nullptr),
      mId(id),
      mType(type),
      mFlags(ESNF_VISIBLE | ESNF_ANCESTORS_VISIBLE),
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
  mChildren.push_back(child);
  child->setAncestorsVisible(isTrulyVisible());
}

bool ISceneNode::removeChild(ISceneNode* child) {
  const auto found = std::find(mChildren.begin(), mChildren.end(), child);
  if (found == mChildren.end()) return false;
  mChildren.erase(found);
  child->mParent = nullptr;
  child->setAncestorsVisible(true);
  child->drop();
  return true;
}

void ISceneNode::remove() {
  if (mParent != nullptr) mParent->removeChild(this);
}

void ISceneNode::removeAll() {
  std::list<ISceneNode*> children;
  children.swap(mChildren);
  for (ISceneNode* child : children) {
    child->mParent = nullptr;
    child->setAncestorsVisible(true);
    child->drop();
  }
}

ISceneNodePtr ISceneNode::findNodeByName(const char* name) {
  if (name == nullptr) return nullptr;
  if (EqualIgnoringCase(mName, name)) return ISceneNodePtr(this);
  for (ISceneNode* child : mChildren) {
    if (ISceneNodePtr found = child->findNodeByName(name)) return found;
  }
  return nullptr;
}

void ISceneNode::setVisible(bool visible) {
  const bool wasTrulyVisible = isTrulyVisible();
  mFlags = visible ? (mFlags | ESNF_VISIBLE) : (mFlags & ~ESNF_VISIBLE);
  if (isTrulyVisible() != wasTrulyVisible) {
    for (ISceneNode* child : mChildren) child->setAncestorsVisible(isTrulyVisible());
  }
}

void ISceneNode::setAncestorsVisible(bool visible) {
  if (((mFlags & ESNF_ANCESTORS_VISIBLE) != 0) == visible) return;
  const bool wasTrulyVisible = isTrulyVisible();
  mFlags = visible ? (mFlags | ESNF_ANCESTORS_VISIBLE) : (mFlags & ~ESNF_ANCESTORS_VISIBLE);
  if (isTrulyVisible() != wasTrulyVisible) {
    for (ISceneNode* child : mChildren) child->setAncestorsVisible(isTrulyVisible());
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

void ISceneNode::refreshAbsoluteTransformation(bool wholeSubtree) {
  // The relative transformation runs first, then the parent's.
  mAbsolute =
      mParent != nullptr ? mParent->mAbsolute * getRelativeTransformation() : getRelativeTransformation();
  if (wholeSubtree) refreshSubtree();
}

void ISceneNode::refreshSubtree() {
  for (ISceneNode* child : mChildren) child->refreshAbsoluteTransformation(true);
}

core::vector3df ISceneNode::getAbsolutePosition() const {
  if (mBoxCentred) {
    core::aabbox3df box = mBox;
    mAbsolute.transformBoxEx(box);
    return box.getCenter();
  }
  return mAbsolute.getTranslation();
}

}  // namespace orvane::scene
