// The factory a modular mesh builds its modules through: the modular mesh's
// own database factory for every hook the delegating factory passes on,
// with the buffer policies pinned so that every module keeps its vertex
// data in host memory, where the merging of the modules reads it.
#pragma once

#include "orvane/collada/CDelegatingColladaFactory.h"

namespace orvane::collada {

class CModuleLoadingFactory : public CDelegatingColladaFactory {
 public:
  explicit CModuleLoadingFactory(CColladaFactory* wrapped) : CDelegatingColladaFactory(wrapped) {}
  ~CModuleLoadingFactory() override;

  // {usage 4, not bound at once, bind argument 6}.
  SBufferCreationParams getVertexBufferCreationParams(CColladaDatabase& database,
                                                      const u8* geometry) override;
  SBufferCreationParams getIndexBufferCreationParams(CColladaDatabase& database, const u8* geometry) override;
  // {4, 2, false}.
  SBufferParams getModularMeshBufferParams(CColladaDatabase& database, const u8* instance) override;
  SBufferParams getControllerBufferParams(CColladaDatabase& database, const u8* controller) override;
  // True.
  bool isSharingProcessBuffer(CColladaDatabase& database, const u8* geometry) override;
  bool isSharingProcessBufferForModularMesh(void* a, void* b) override;
  bool isSharingProcessBufferForController(CColladaDatabase& database, const u8* controller) override;
  // Null.
  void* extensionHookE(void* a, void* b, void* c) override;
};

}  // namespace orvane::collada
