// Where the on-demand reader's bytes come from: a source that reads a byte
// range at a position, and its form over an engine read file.
#pragma once

#include "orvane/core/orvaneTypes.h"
#include "orvane/io/IReadFile.h"

namespace orvane::collada {

// The data source of the on-demand reader.
class IOnDemandSource {
 public:
  virtual ~IOnDemandSource() = default;
  // The form with a request's flags and the caller's word; sources that read
  // synchronously ignore both.
  virtual s32 readAt(u32 count, u32 position, void* buffer, u32 flags, void* userData) = 0;
  // Reads `count` bytes at the absolute `position`; the bytes read.
  virtual s32 readAt(u32 count, u32 position, void* buffer) = 0;
};

// Reads through one engine read file.
class COnDemandFileSource : public IOnDemandSource {
 public:
  explicit COnDemandFileSource(const io::IReadFilePtr& file) : mFile(file) {}

  s32 readAt(u32 count, u32 position, void* buffer, u32 flags, void* userData) override;
  // 0 when the position cannot be reached: bytes from anywhere else would be
  // taken for the ones asked for.
  s32 readAt(u32 count, u32 position, void* buffer) override;

  const io::IReadFilePtr& getFile() const { return mFile; }

 private:
  io::IReadFilePtr mFile;
};

}  // namespace orvane::collada
