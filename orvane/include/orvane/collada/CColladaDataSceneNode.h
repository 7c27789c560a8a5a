// The node of an entry of the document's library at offset 228: it keeps the
// entry's two shared strings, set together, and draws nothing.
#pragma once

#include "orvane/core/SSharedString.h"
#include "orvane/scene/ISceneNode.h"

namespace orvane::collada {

constexpr u32 ESNT_COLLADA_DATA = scene::MakeNodeType('d', 'a', 'c', 'd');

class CColladaDataSceneNode : public scene::ISceneNode {
 public:
  CColladaDataSceneNode() = default;

  // Both strings at once; the old ones are released.
  void setStrings(const core::SSharedString& first, const core::SSharedString& second) {
    First = first;
    Second = second;
  }
  const core::SSharedString& getFirstString() const { return First; }
  const core::SSharedString& getSecondString() const { return Second; }

  void render(void* context) override { (void)context; }
  const core::aabbox3df& getBoundingBox() const override { return Box; }
  u32 getType() const override { return ESNT_COLLADA_DATA; }
  // A new node with the same members and strings.
  scene::ISceneNodePtr clone() override {
    boost::intrusive_ptr<CColladaDataSceneNode> copy(new CColladaDataSceneNode);
    copy->cloneMembers(*this);
    copy->setStrings(First, Second);
    return copy;
  }

 private:
  core::SSharedString First;
  core::SSharedString Second;
  core::aabbox3df Box{core::vector3df(0.0f)};
};

}  // namespace orvane::collada
