// Node bindings: anchors of a scene node bound to other nodes with a weight.
// The table only stores the bindings documents register; applying them to
// scene nodes is not part of this engine build yet.
#pragma once

#include <string>
#include <vector>

#include "orvane/core/orvaneTypes.h"

namespace orvane::scene {

class CNodeBindingsManager {
 public:
  struct SBinding {
    std::string nodeId;
    std::string anchorId;
    f32 weight;
    bool flag;
  };

  // Registers a binding of an anchor to a node; both ids are required.
  static void addBinding(const char* nodeId, const char* anchorId, f32 weight, bool flag);
  // The bindings registered so far, in order.
  static std::vector<SBinding> getBindings();
  static void clearBindings();
};

}  // namespace orvane::scene
