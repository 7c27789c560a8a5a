// The engine's write file: a reference-counted file opened for writing, used
// by every engine writer (XML, binary streams, images).
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::io {

class IWriteFile;
using IWriteFilePtr = boost::intrusive_ptr<IWriteFile>;

class IWriteFile : public IReferenceCounted {
 public:
  // Bytes written; fewer than asked (or 0) when the file could not take them.
  virtual s32 write(const void* buffer, u32 size) = 0;
  virtual void flush() {}
  virtual bool seek(s32 position, bool relative = false) = 0;
  virtual s32 getPos() const = 0;
  // The name the file was created under.
  virtual const char* getFileName() const = 0;
  // The path the bytes go to.
  virtual const char* getFullPath() const { return getFileName(); }
};

}  // namespace orvane::io
