// The collada controller node: what scene finalisation binds.
#include "orvane/collada/CColladaControllerSceneNode.h"

namespace orvane::collada {

// A null sourceId is stored as an empty string, so SourceId never records that none was given.
CColladaControllerSceneNode::CColladaControllerSceneNode(const CColladaDatabase& database, const u8* description,
                                                         s32 controllerKind, const char* sourceId)
    : CColladaSceneNode(database, description), ControllerKind(controllerKind), SourceId(sourceId ? sourceId : "") {}

void CColladaControllerSceneNode::resolveControllerNodes(scene::ISceneNode* root) { (void)root; }

void* CColladaControllerSceneNode::getControllerParameter(s32 id) {
  (void)id;
  return nullptr;
}

// Mesh and name are replaced together; a null name clears the earlier one to empty instead of
// keeping it.
void CColladaControllerSceneNode::setControllerSource(const scene::IMeshPtr& mesh, const char* name) {
  SourceMesh = mesh;
  SourceName = name ? name : "";
}

}  // namespace orvane::collada
