// A plain scene node that answers a type code the test chooses: stands for
// the engine's and the editor's node classes in scene-walking tests.
#pragma once

#include <cstdint>

#include "orvane/scene/CEmptySceneNode.h"

namespace lanthorn::test {

class CTypedSceneNode : public orvane::scene::CEmptySceneNode {
 public:
  explicit CTypedSceneNode(uint32_t type, orvane::scene::ISceneNode* parent = nullptr, int id = -1)
      : CEmptySceneNode(id, parent), mType(type) {}
  uint32_t getType() const override { return mType; }

 private:
  uint32_t mType;
};

}  // namespace lanthorn::test
