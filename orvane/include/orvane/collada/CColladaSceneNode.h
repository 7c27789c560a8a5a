// The scene node of a plain node of a collada document (no geometry of its
// own, type "daen"): it keeps a copy of the database it comes from and the
// node's description there, and takes its name, transformation and
// visibility from that description. The root of a constructed scene derives
// from it.
#pragma once

#include "orvane/collada/CColladaDatabase.h"
#include "orvane/scene/CEmptySceneNode.h"

namespace orvane::collada {

class CColladaSceneNode : public scene::CEmptySceneNode {
 public:
  // `description` is an SNode record of the database's document, or null.
  CColladaSceneNode(const CColladaDatabase& database, const u8* description);

  u32 getType() const override { return scene::ESNT_COLLADA_NODE; }
  // The node's id in the file ("" without a description): lookups by UID
  // (node bindings, animation targets, mesh sources) find the node by it.
  const char* getUID() const override;
  // The node's object-properties text in the file, or null without one.
  const char* getObjectProperties() const override;
  // A node on the same description, with the members and subtree of this one.
  scene::ISceneNodePtr clone() override;

  const CColladaDatabase& getDatabase() const { return Database; }
  const u8* getDescription() const { return Description; }

 protected:
  CColladaDatabase Database;
  const u8* Description;
};

using CColladaSceneNodePtr = boost::intrusive_ptr<CColladaSceneNode>;

// The transformation and visibility of a node record, read from the
// document's view.
struct SNodeTransform {
  core::vector3df Position{0.0f, 0.0f, 0.0f};
  core::quaternion Rotation;
  core::vector3df Scale{1.0f, 1.0f, 1.0f};
  bool Visible = true;
};
SNodeTransform readNodeTransform(const u8* node);

}  // namespace orvane::collada
