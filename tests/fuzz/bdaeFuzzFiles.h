// The file system of the asset-database fuzz targets: it serves the input
// under one name and finds nothing else (names a document links to, external
// files).
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/core/CSharedStringHeap.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CTbxFileSystem.h"
#include "tbx/core/assert.h"

class CFuzzFileSystem : public orvane::io::CTbxFileSystem {
 public:
  CFuzzFileSystem(std::string& bytes, const char* name) : mBytes(bytes), mName(name) {}

  orvane::io::IReadFilePtr createAndOpenFile(const char* name) override {
    if (!name || std::strcmp(name, mName) != 0) return nullptr;
    return orvane::io::createMemoryReadFile(mBytes.data(), static_cast<orvane::u32>(mBytes.size()), mName, false);
  }
  std::string getAbsolutePath(const char* name) const override { return name ? name : ""; }

 private:
  std::string& mBytes;
  const char* mName;
};

// The resource-file manager of a target, made once, over a file system that
// serves `bytes` under `name`.
inline orvane::collada::CResFileManager* MakeFuzzResFileManager(std::string& bytes, const char* name) {
  // Corrupt documents report assertions; their reports would only slow the run.
  tbx::SetAssertsEnabled(false);
  // Technique names are looked up among the shared strings.
  if (!orvane::core::CSharedStringHeap::exists()) orvane::core::CSharedStringHeap::create();
  // No converter is found (and none is run) for outdated archives.
  setenv("XDG_CONFIG_HOME", "/nonexistent-lanthorn-fuzz-config", 1);
  new orvane::collada::CColladaAnimationStreamingManager;
  auto* created = new orvane::collada::CResFileManager(orvane::io::IFileSystemPtr(new CFuzzFileSystem(bytes, name)));
  created->grab();
  return created;
}
