// What a caller of the scene file hears and adds per node: its own attribute
// sets saved with each node, and the nodes as they are read back.
#pragma once

#include <boost/intrusive_ptr.hpp>

namespace orvane::io {
class CAttributes;
}

namespace orvane::scene {

class ISceneNode;

class ISceneUserDataCallback {
 public:
  virtual ~ISceneUserDataCallback() = default;
  // Once per node the load reached (created, or the root), after all of its
  // content, its children included, was read.
  virtual void onNodeLoaded(ISceneNode* node) = 0;
  // For each attribute set of the node's "userData" element.
  virtual void onUserDataRead(ISceneNode* node, io::CAttributes* userData) = 0;
  // The set saved with the node; null for none. Asked once per saved node.
  virtual boost::intrusive_ptr<io::CAttributes> getUserData(ISceneNode* node) = 0;
};

}  // namespace orvane::scene
