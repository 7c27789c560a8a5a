// Links between pairs of scene nodes that the animation code keeps for a
// scene: each record holds its two nodes and the link entries between them.
// A scene's root owns one set and releases it before anything else.
#pragma once

#include <memory>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/scene/ISceneNode.h"

namespace orvane::scene {

struct SNodeLink {
  ISceneNodePtr First;
  // The link entries the animation code made for this pair.
  std::vector<boost::intrusive_ptr<IReferenceCounted>> Links;
  ISceneNodePtr Second;
};

class CNodeLinkSet : public IReferenceCounted {
 public:
  struct SEntry {
    std::unique_ptr<SNodeLink> Link;
    boost::intrusive_ptr<IReferenceCounted> Object;
  };

  void add(std::unique_ptr<SNodeLink> link, const boost::intrusive_ptr<IReferenceCounted>& object) {
    Entries.push_back({std::move(link), object});
  }
  const std::vector<SEntry>& getEntries() const { return Entries; }

  // Destroys every record in list order (its second node, its link entries,
  // its first node, then the record), then empties the list, releasing each
  // entry's object.
  void releaseLinks() {
    for (SEntry& entry : Entries) {
      if (!entry.Link) continue;
      entry.Link->Second = nullptr;
      entry.Link->Links.clear();
      entry.Link->Links.shrink_to_fit();
      entry.Link->First = nullptr;
      entry.Link.reset();
    }
    Entries.clear();
  }

 protected:
  ~CNodeLinkSet() override { releaseLinks(); }

 private:
  std::vector<SEntry> Entries;
};

using CNodeLinkSetPtr = boost::intrusive_ptr<CNodeLinkSet>;

}  // namespace orvane::scene
