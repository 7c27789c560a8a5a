// Node creation by type name or four-character type code. The scene manager
// keeps a list of factories and asks the newest first.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::scene {

class ISceneNode;
using ISceneNodePtr = boost::intrusive_ptr<ISceneNode>;

class ISceneNodeFactory : public IReferenceCounted {
 public:
  // Null when the name is not one of the factory's types; a node made for a
  // parent is attached to it.
  virtual ISceneNodePtr createNodeByName(const char* typeName, ISceneNode* parent) = 0;
  virtual ISceneNodePtr createNode(u32 type, ISceneNode* parent) = 0;
  virtual u32 getTypeCount() const = 0;
  // ESNT_UNKNOWN past the count.
  virtual u32 getTypeAt(u32 index) const = 0;
  // Null when the code is not one of the factory's.
  virtual const char* getTypeName(u32 type) const = 0;
  // Null past the count.
  virtual const char* getTypeNameAt(u32 index) const = 0;
};

using ISceneNodeFactoryPtr = boost::intrusive_ptr<ISceneNodeFactory>;

}  // namespace orvane::scene
