// The pinned answers of the module-loading factory.
#include "orvane/collada/CModuleLoadingFactory.h"

#include "orvane/collada/IColladaMesh.h"

namespace orvane::collada {

// Answers each loading question with a constant, ignoring the database and the other arguments, so
// all meshes loaded through this factory get the same buffer settings.
CModuleLoadingFactory::~CModuleLoadingFactory() = default;

SBufferCreationParams CModuleLoadingFactory::getVertexBufferCreationParams(CColladaDatabase&, const u8*) {
  return {4, false, 6};
}

// Same values as for vertex buffers; the two are separate overrides, so changing one leaves the
// other as it is.
SBufferCreationParams CModuleLoadingFactory::getIndexBufferCreationParams(CColladaDatabase&, const u8*) {
  return {4, false, 6};
}

// The braces fill members by position, and this type takes its bool last, unlike the creation
// parameters above.
SBufferParams CModuleLoadingFactory::getModularMeshBufferParams(CColladaDatabase&, const u8*) {
  return {4, 2, false};
}

SBufferParams CModuleLoadingFactory::getControllerBufferParams(CColladaDatabase&, const u8*) {
  return {4, 2, false};
}

bool CModuleLoadingFactory::isSharingProcessBuffer(CColladaDatabase&, const u8*) { return true; }
bool CModuleLoadingFactory::isSharingProcessBufferForModularMesh(void*, void*) { return true; }
bool CModuleLoadingFactory::isSharingProcessBufferForController(CColladaDatabase&, const u8*) { return true; }
// Null whatever the arguments.
void* CModuleLoadingFactory::extensionHookE(void*, void*, void*) { return nullptr; }

}  // namespace orvane::collada
