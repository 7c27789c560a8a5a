// A node registerer that records what nodes register (material, render data,
// pass, and the node), without filing anything.
#pragma once

#include <vector>

#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/INodeRegisterer.h"
#include "orvane/video/CMaterial.h"

namespace orvane::scene {

class CRecordingRegisterer : public INodeRegisterer {
 public:
  struct SEntry {
    video::CMaterial* Material;
    u32 Argument;
    u32 Pass;
    bool operator==(const SEntry&) const = default;
  };
  bool registerNode(ISceneNode* node, void*, video::CMaterialPtr& material, u32 argument, u32 pass,
                    const core::vector3df*, s32) override {
    Entries.push_back({material.get(), argument, pass});
    Nodes.push_back(node);
    return true;
  }
  std::vector<SEntry> Entries;
  std::vector<ISceneNode*> Nodes;
};

// What the node registers in one onRegisterSceneNode call; the manager's own
// registerer is put back after.
inline std::vector<CRecordingRegisterer::SEntry> recordRegistrations(CSceneManager& manager, ISceneNode& node) {
  CRecordingRegisterer registerer;
  manager.setNodeRegisterer(&registerer);
  node.onRegisterSceneNode(nullptr);
  manager.setNodeRegisterer(&manager);
  return registerer.Entries;
}

}  // namespace orvane::scene
