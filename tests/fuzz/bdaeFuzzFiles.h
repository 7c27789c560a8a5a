// The file system of the asset-database fuzz targets: it serves the input
// under one name and finds nothing else (names a document links to, external
// files).
#pragma once

#include <cstring>
#include <string>

#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CTbxFileSystem.h"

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
