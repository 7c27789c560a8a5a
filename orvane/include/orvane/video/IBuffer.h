// A buffer of vertex or index data: its host copy (the client data), its
// size, kind and usage, and mapping of ranges of the host copy. The concrete
// driver creates and refreshes the driver copy through bindImpl.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

class IVideoDriver;

enum E_BUFFER_KIND : u16 {
  EBK_VERTEX_DATA = 0,
  EBK_INDEX_DATA = 1,
};

// Usage kinds (low three bits of the usage byte); bits 3-5 are access hints.
enum E_BUFFER_USAGE : u8 {
  EBU_STATIC = 0,
  EBU_DYNAMIC = 1,
  EBU_STREAM = 2,
  EBU_SYSTEM = 3,
  EBU_NONE = 4,
};

enum E_BUFFER_ACCESS : u8 {
  EBA_READ = 0,
  EBA_WRITE = 1,
  EBA_READ_WRITE = 2,
};

// What createBuffer needs to make a buffer.
struct SBufferDescription {
  u16 Kind = EBK_VERTEX_DATA;
  u8 Usage = EBU_STATIC;
  u32 Size = 0;
  // Initial bytes; null gives a zero-filled host copy of Size bytes.
  void* ClientData = nullptr;
  // The buffer frees ClientData (allocated with new[]) when it dies.
  bool TakeOwnership = false;
  u8 HostBufferCount = 1;
};

class IBuffer : public virtual IReferenceCounted {
 public:
  // Mappings nest at most this deep.
  static constexpr u8 MAX_MAP_NESTING = 31;

  IBuffer(IVideoDriver* driver, const SBufferDescription& description);
  IBuffer(const IBuffer&) = delete;
  IBuffer& operator=(const IBuffer&) = delete;

  IVideoDriver* getDriver() const { return mDriver; }
  u32 getSize() const { return mSize; }
  E_BUFFER_KIND getKind() const { return static_cast<E_BUFFER_KIND>(mKind); }
  u8 getUsage() const { return mUsage; }
  const void* getClientData() const { return mClientData; }
  bool isBound() const { return mBound; }
  bool isDirty() const { return mDirty; }
  bool isMapped() const { return mMapNesting != 0; }

  // A pointer to [offset, offset + size) of the host copy; null when the
  // range does not lie inside the buffer or the nesting is exhausted. A
  // mapping for writing marks the buffer dirty.
  void* map(E_BUFFER_ACCESS access, u32 offset, u32 size, u32 flags = 0);
  void unmap();

  // Creates or refreshes the driver copy when it is missing or dirty.
  bool bind();
  // Releases the driver copy; the host copy stays.
  void unbind();

 protected:
  ~IBuffer() override;

  virtual bool bindImpl() = 0;
  virtual void unbindImpl() = 0;

 private:
  IVideoDriver* mDriver;
  u8* mClientData = nullptr;
  u32 mSize = 0;
  u16 mKind = EBK_VERTEX_DATA;
  u8 mUsage = EBU_STATIC;
  u8 mMapNesting = 0;
  bool mOwnsClientData = false;
  bool mDirty = true;
  bool mBound = false;
};

using IBufferPtr = boost::intrusive_ptr<IBuffer>;

}  // namespace orvane::video
