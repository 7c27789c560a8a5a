// The collada node scene node: construction from a node description.
#include "orvane/collada/CColladaSceneNode.h"

namespace orvane::collada {

// Reads without bounds checks: the caller must know that the whole node record is readable, as the
// constructor makes sure first.
SNodeTransform readNodeTransform(const u8* node) {
  SNodeTransform out;
  const auto f = [node](u32 offset) { return res::readF32(node + offset); };
  out.Position = core::vector3df(f(SNode::kPosition), f(SNode::kPosition + 4), f(SNode::kPosition + 8));
  // Stored as a quaternion (x, y, z, w), never as angles.
  out.Rotation = core::quaternion(f(SNode::kRotation), f(SNode::kRotation + 4), f(SNode::kRotation + 8),
                                  f(SNode::kRotation + 12));
  out.Scale = core::vector3df(f(SNode::kScale), f(SNode::kScale + 4), f(SNode::kScale + 8));
  // Any non-zero value counts as visible.
  out.Visible = res::read32(node + SNode::kVisible) != 0;
  return out;
}

CColladaSceneNode::CColladaSceneNode(const CColladaDatabase& database, const u8* description)
    : scene::CEmptySceneNode(0), Database(database), Description(description) {
  // A null description leaves the base class defaults in place; clone builds its copy this way.
  if (!Description) return;
  const res::view view = Database.getView();
  // A record the view does not hold whole is not read.
  if (!view.holds(Description, SNode::kSize)) {
    Description = nullptr;
    return;
  }
  setName(view.text(Description + SNode::kName));
  const SNodeTransform transform = readNodeTransform(Description);
  setPosition(transform.Position);
  setRotation(transform.Rotation);
  setScale(transform.Scale);
  setVisible(transform.Visible);
}

// Gives an empty string, never null, when there is no description or no id.
const char* CColladaSceneNode::getUID() const {
  if (!Description) return "";
  const char* id = Database.getView().text(Description + SNode::kId);
  return id ? id : "";
}

// Unlike getUID this can return null, so callers have to test the result.
const char* CColladaSceneNode::getObjectProperties() const {
  if (!Description) return nullptr;
  return Database.getView().text(Description + SNode::kObjectProperties);
}

scene::ISceneNodePtr CColladaSceneNode::clone() {
  // Built without a description so that the constructor does not apply the stored transform. The
  // description is set afterwards, and the copy's state comes from this node through cloneMembers.
  // Both nodes then point to the same record.
  CColladaSceneNodePtr copy(new CColladaSceneNode(Database, nullptr));
  copy->Description = Description;
  copy->cloneMembers(*this);
  copy->setBoundingBox(getBoundingBox());
  return copy;
}

}  // namespace orvane::collada
