// The engine's read file: a reference-counted file opened for reading, with a
// name, a size, a position, and synchronous and asynchronous reads.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::io {

class IReadFile;
using IReadFilePtr = boost::intrusive_ptr<IReadFile>;

class IReadFile : public IReferenceCounted {
 public:
  // Completion of an asynchronous read: the bytes read, whether they differ
  // from the size asked for, the file and the caller's word.
  using AsyncCallback = void (*)(u32 bytesRead, bool shortRead, IReadFile* file, void* userData);

  // Bytes read, 0 at the end or on failure.
  virtual s32 read(void* buffer, u32 size) = 0;
  // Reads at an absolute offset; true when the read was started. The callback
  // may run on another thread.
  virtual bool readAsync(void* buffer, u32 size, u32 offset, AsyncCallback callback, void* userData) = 0;
  // The same at the current position.
  virtual bool readAsync(void* buffer, u32 size, AsyncCallback callback, void* userData) {
    return readAsync(buffer, size, static_cast<u32>(getPos()), callback, userData);
  }
  virtual bool seek(s32 position, bool relative = false) = 0;
  // A new read file on the same data with a position of its own.
  virtual IReadFilePtr clone(bool keepPosition = true) = 0;
  virtual s32 getSize() const = 0;
  virtual s32 getPos() const = 0;
  // The name the file answers to.
  virtual const char* getFileName() const = 0;
  virtual void setFileName(const char* name) = 0;
  // The path the data was found under.
  virtual const char* getFullPath() const = 0;
  // The file's bytes when they lie in memory (see isMemoryFile), else null;
  // the position is written to the out argument when one is given.
  virtual void* getMemory(s32* position = nullptr) {
    (void)position;
    return nullptr;
  }
  // True when getMemory addresses the whole file.
  virtual bool isMemoryFile() const { return false; }
  // The whole file's bytes, to be read in place, when the file holds them in
  // memory already (or can take them there with one read), with their count
  // in size; else null. The position is neither used nor moved, and the
  // bytes stay valid as long as the file.
  virtual const u8* viewContents(u32& size) {
    size = 0;
    return nullptr;
  }
  // Releases the underlying stream; the file must not be used afterwards.
  virtual void close() {}
};

}  // namespace orvane::io
