// The source of a resource file's dynamic chunks: its inner document, read in
// place inside the archive (through an "onDemand" window) or directly.
#pragma once

#include <memory>

#include "orvane/collada/COnDemandFileSource.h"
#include "orvane/collada/CResFile.h"
#include "orvane/io/IReadFile.h"
#include "resOnDemand.h"

namespace orvane::collada {

struct SCollada;

// The part of a file the reader reads: `Size` bytes from `Offset`.
struct SOnDemandRegion {
  u32 Offset = 0;
  u32 Size = 0;
};

class CColladaOnDemandReader : public res::chunkSource {
 public:
  // Reads the inner document of `resFile` from `file`, the opened ".bdae".
  CColladaOnDemandReader(const CResFilePtr& resFile, const io::IReadFilePtr& file);
  // Opens the file of the document's resource file by its name.
  explicit CColladaOnDemandReader(const SCollada* root);

  int64_t read(u32 size, u32 position, void* buffer) override;
  bool holdsChunk(u32 position, u32 size) const override;
  const char* name() const override;
  const void* peek(u32 size, u32 position) override;
  bool isOpen() const { return mSource != nullptr; }

  // Reads the region of `file`: the file itself when the region is all of it,
  // else an "onDemand" window of the region's size from its offset.
  void setSourceFile(const SOnDemandRegion& region, const io::IReadFilePtr& file);
  // The file reads go to (null when none).
  io::IReadFilePtr getSourceFile() const { return mSource ? mSource->getFile() : nullptr; }

  // Reads of at most half of `bytes` are then served from a window of that
  // many bytes (at most the dynamic area's size) read at once: many chunks
  // read in file order (preloading) cost a few large reads instead of one
  // each. 0 reads every chunk by itself.
  void setReadAhead(u32 bytes);

 private:
  void setSourceFile(const io::IReadFilePtr& file);
  int64_t readDirect(u32 size, u32 position, void* buffer);

  CResFilePtr mResFile;
  std::unique_ptr<COnDemandFileSource> mSource;
  std::unique_ptr<u8[]> mWindow;
  u32 mWindowCapacity = 0;
  u32 mWindowStart = 0;
  u32 mWindowSize = 0;
};

}  // namespace orvane::collada
