// The source of a resource file's dynamic chunks: its inner document, read in
// place inside the archive (through an "onDemand" window) or directly.
#pragma once

#include "orvane/collada/CResFile.h"
#include "orvane/io/IReadFile.h"
#include "resOnDemand.h"

namespace orvane::collada {

struct SCollada;

class CColladaOnDemandReader : public res::chunkSource {
 public:
  // Reads the inner document of `resFile` from `file`, the opened ".bdae".
  CColladaOnDemandReader(const CResFilePtr& resFile, const io::IReadFilePtr& file);
  // Opens the file of the document's resource file by its name.
  explicit CColladaOnDemandReader(const SCollada* root);

  int64_t read(u32 size, u32 position, void* buffer) override;
  bool holdsChunk(u32 position, u32 size) const override;
  const char* name() const override;
  bool isOpen() const { return mFile != nullptr; }

 private:
  void setSourceFile(const io::IReadFilePtr& file);

  CResFilePtr mResFile;
  io::IReadFilePtr mFile;
};

}  // namespace orvane::collada
