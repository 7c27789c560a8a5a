/*
 * Falls back from a mesh node's own name to its COLLADA parent's name; the result can still be
 * null or empty.
 */
#include "commonExtend/MeshNodeName.h"

namespace comext {

const char* GetMeshNodeName(const orvane::scene::ISceneNode& node) {
  const char* name = node.getName();
  if (name != nullptr && *name != '\0') return name;
  const orvane::scene::ISceneNode* parent = node.getParent();
  if (parent != nullptr && parent->getType() == orvane::scene::ESNT_COLLADA_NODE) return parent->getName();
  return name;
}

}  // namespace comext
