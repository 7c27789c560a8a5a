// OpenGL buffer objects: creation on first bind, uploads of the whole host
// copy or of its stale ranges, mapping, unmapping and explicit flushing, the
// rotation of copies, release (through the main thread when needed) and the
// driver's buffer binding for draws.
#include "CCommonGLBuffer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "glRenderCommands.h"
#include "orvane/CTaskHandler.h"
#include "orvane/core/orvaneAlloc.h"
#include "orvane/core/processBuffer.h"
#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "orvane/debugger/CDebugger.h"
#include "tbx/task/task.h"

namespace orvane::video {

namespace {

// Keeps OpenGL buffer objects in step with a buffer's host bytes, rotating between several copies
// where the buffer has them. bindImpl creates and fills the copies; later changes are noted as
// stale ranges for each copy, and update sends them to the copy whose turn it is. prepareBuffer
// readies a buffer for a draw and marks its copy used, which makes the next update or mapping move
// on. The main thread binds through the driver's cache, while other threads bind directly and must
// finish with endDirectBind. Without a current context, binds, uploads and deletions are handed
// over instead of done in place.
constexpr GLenum TARGETS[] = {GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER, GL_PIXEL_PACK_BUFFER,
                              GL_PIXEL_UNPACK_BUFFER};

// Feature bits of the buffer path.
constexpr u32 FEATURE_MAP = 42;
constexpr u32 FEATURE_MAP_READ = 43;
constexpr u32 FEATURE_MAP_RANGE = 44;
constexpr u32 FEATURE_MAP_UNSYNCHRONIZED = 45;
constexpr u32 FEATURE_FLUSH_RANGE = 46;

// Host blocks taken from the engine heap carry this hint.
constexpr unsigned int HOST_BLOCK_HINT = 0x3000;


u32 kindOf(u32 flags) {
  const u32 kind = flags & EBF_KIND_MASK;
  TBX_ASSERT_MSG(kind < CCommonGLDriver::BUFFER_TARGET_COUNT, "buffer kind %u", kind);
  // An out-of-range kind falls back to 0, so the result can always index TARGETS and the binding
  // cache.
  return kind < CCommonGLDriver::BUFFER_TARGET_COUNT ? kind : 0;
}

GLenum usageOf(u8 usage) {
  // Only the low three bits choose the hint; higher bits are ignored, and values other than
  // dynamic and stream count as static.
  switch (usage & 0x7) {
    case EBU_DYNAMIC:
      return GL_DYNAMIC_DRAW;
    case EBU_STREAM:
      return GL_STREAM_DRAW;
    default:
      return GL_STATIC_DRAW;
  }
}

void checkGL() { assertGLContext(); }

}  // namespace

// ---- the driver's side ----

bool CCommonGLDriver::createBuffer(IBufferPtr& out, const SBufferDescription& description) {
  out = new CBuffer(this, description);
  return true;
}

u32 CCommonGLDriver::bindBuffer(u32 kind, u32 name, u32 bindState) {
  TBX_ASSERT_MSG(tbx::IsMainThread(), "the buffer binding cache is kept on the main thread only");
  if (kind >= BUFFER_TARGET_COUNT) return bindState;
  // REBIND forces the call even when the cache already shows the name: contents changed in another
  // context are sure to be seen here only after the buffer is bound again. The returned state has
  // the bit removed, so the caller has to store it.
  if (mBoundBuffers[kind].load(std::memory_order_relaxed) != name || (bindState & CBuffer::BIND_STATE_REBIND)) {
    mFunctions.bindBuffer(TARGETS[kind], name);
    checkGL();
    mBoundBuffers[kind].store(name, std::memory_order_relaxed);
  }
  return bindState & ~u32(CBuffer::BIND_STATE_REBIND);
}

// Returns the base address for a draw. With EBU_NONE that is the client memory itself, and the
// target is unbound so that OpenGL reads pointers as addresses. For a buffer object it is null,
// because offsets then count from the start of the bound buffer.
const void* CCommonGLDriver::prepareBuffer(IBuffer* buffer) {
  if (!buffer) return nullptr;
  const u32 kind = kindOf(buffer->getFlags());
  if ((buffer->getUsage() & 0x7) == EBU_NONE) {
    bindBuffer(kind, 0, 0);
    return buffer->getData();
  }
  CBuffer* gl = static_cast<CBuffer*>(buffer);
  if (!gl->isBound())
    gl->bind(0, 0);
  else if (gl->isDirty())
    gl->update(0);
  // Still unbound if creation failed or if the bind was only posted for lack of a context.
  if (!gl->isBound()) return nullptr;
  // USED records that a draw may be reading this copy, and selectCopy then avoids writing into it
  // when there is another.
  gl->mBindState.store(bindBuffer(kind, gl->mGLNames[gl->mCurrentCopy], gl->mBindState.load()) |
                       CBuffer::BIND_STATE_USED);
  return nullptr;
}

// ---- the buffer ----

CCommonGLDriver::CBuffer::CBuffer(CCommonGLDriver* driver, const SBufferDescription& description)
    : IBuffer(driver, description), mGLDriver(driver) {
  mNextCopy = getHostBufferCount() > 1 ? 1 : 0;
}

CCommonGLDriver::CBuffer::~CBuffer() {
  // An open mapping ends before the objects are deleted. Bytes still in a host block are discarded
  // here, not uploaded.
  if (isMapped()) {
    if (mHostBlock)
      freeHostBlock();
    else if (mGLNames[0] && hasCurrentGLContext()) {
      const bool direct = bindForCall(mGLNames[mCurrentCopy]);
      mGLDriver->mFunctions.pGlUnmapBuffer(getTarget());
      checkGL();
      if (direct) endDirectBind();
    }
  }
  if (mGLNames[0]) deleteGLBuffers();
}

u32 CCommonGLDriver::CBuffer::getGLName(u32 copy) const {
  TBX_ASSERT_MSG(copy < ORVANE_MAX_HOST_BUFFER_COUNT, "buffer copy %u", copy);
  return copy < ORVANE_MAX_HOST_BUFFER_COUNT ? mGLNames[copy] : 0;
}

GLenum CCommonGLDriver::CBuffer::getTarget() const { return TARGETS[kindOf(getFlags())]; }

// True means the name was bound behind the cache's back, and the caller must call endDirectBind
// when its OpenGL work is done. On the main thread the cache stays correct and the result is
// false.
bool CCommonGLDriver::CBuffer::bindForCall(u32 name) {
  if (tbx::IsMainThread()) {
    mBindState.store(mGLDriver->bindBuffer(kindOf(getFlags()), name, mBindState.load()));
    return false;
  }
  mGLDriver->mFunctions.bindBuffer(getTarget(), name);
  checkGL();
  return true;
}

void CCommonGLDriver::CBuffer::endDirectBind() {
  mGLDriver->mFunctions.bindBuffer(getTarget(), 0);
  checkGL();
  // Makes the main thread's next bind of this buffer a real one, even if its cache still shows the
  // name.
  mBindState.fetch_or(BIND_STATE_REBIND);
  // Another context can see these changes only once the commands have been submitted, so they are
  // pushed out before returning.
  glFlush();
  checkGL();
}

u32 CCommonGLDriver::CBuffer::selectCopy() {
  const u8 count = getHostBufferCount();
  // With three copies, current 0 and next 1, a used buffer moves to current 1 and next 2. Clearing
  // USED keeps further updates on copy 1 until a draw reads it; after copy 2 the rotation wraps to
  // 0. A single copy is simply written again.
  if (count > 1 && (mBindState.load() & BIND_STATE_USED)) {
    acquireNextCopy();
    mBindState.fetch_and(~u32(BIND_STATE_USED));
  }
  return mGLNames[mCurrentCopy];
}

u32& CCommonGLDriver::CBuffer::acquireNextCopy() {
  const u8 count = getHostBufferCount();
  TBX_ASSERT_MSG(count > 1, "taking the next copy of a buffer with one copy");
  mCurrentCopy = mNextCopy;
  mNextCopy = static_cast<u8>((mNextCopy + 1) % count);
  return mGLNames[mCurrentCopy];
}

void CCommonGLDriver::CBuffer::addStaleRange(u32 offset, u32 size) {
  // Every copy gets the range, because each one catches up only when its own turn comes.
  for (u32 copy = 0; copy < getHostBufferCount(); ++copy) mDirtyRanges[copy].add(offset, size, 0);
}

void CCommonGLDriver::CBuffer::bindImpl(u32 a, u32) {
  if (!hasCurrentGLContext()) {
    // The bind is handed over, so the buffer may still be unbound when this returns.
    postBufferCommand(this, a & ~u32(0x02), 0);
    return;
  }
  CCommonGLDriver& driver = *mGLDriver;
  const CCommonGLFunctionPointerSet& gl = driver.mFunctions;
  if (isBound()) {
    if (isDirty()) update(0);
  } else if (gl.pGlGenBuffers && gl.pGlBufferData) {
    const u32 count = getHostBufferCount();
    TBX_ASSERT_MSG(!mGLNames[0] && !mGLNames[1] && !mGLNames[2], "buffer created twice");
    gl.pGlGenBuffers(static_cast<GLsizei>(count), mGLNames);
    checkGL();
    driver.reportGLErrors();
    const GLenum target = getTarget();
    const GLenum usage = usageOf(getUsage());
    s64 counted = 0;
    bool created = mGLNames[0] != 0;
    bool direct = false;
    for (u32 copy = 0; copy < count && created; ++copy) {
      direct = bindForCall(mGLNames[copy]);
      // Counted before the upload, with the same amount kept in counted, so a failure can take
      // back exactly what was added: if the second of three 1000-byte copies fails, 2000 went in
      // and 2000 come out.
      driver.mBufferMemory[0].fetch_add(getSize());
      counted += getSize();
      gl.pGlBufferData(target, static_cast<GLsizeiptr>(getSize()), getData(), usage);
      checkGL();
      if (driver.reportGLErrors()) created = false;
    }
    if (created) {
      // All copies were just filled from the same host bytes, so no stale range is left for any of
      // them.
      setFlags(EBF_BOUND, true);
      setFlags(EBF_DATA_DIRTY | EBF_RANGE_DIRTY, false);
      for (CDirtyRangeSet& ranges : mDirtyRanges) ranges.clear();
    } else {
      // One failed copy undoes them all. The names are deleted and zeroed, so the buffer never
      // holds only part of its copies and a later bind can start from scratch.
      setFlags(EBF_DRIVER_STATE, true);
      driver.mBufferMemory[0].fetch_sub(counted);
      if (gl.pGlDeleteBuffers && mGLNames[0]) gl.pGlDeleteBuffers(static_cast<GLsizei>(count), mGLNames);
      driver.mBufferDeletions.fetch_add(1, std::memory_order_relaxed);
      checkGL();
      std::fill(std::begin(mGLNames), std::end(mGLNames), 0u);
    }
    if (tbx::IsMainThread()) {
      // OpenGL holds the last copy bound (none after a failure).
      driver.mBoundBuffers[kindOf(getFlags())].store(created ? mGLNames[count - 1] : 0, std::memory_order_relaxed);
      if (!created) {
        gl.bindBuffer(target, 0);
        checkGL();
      }
    } else if (direct || !created) {
      // Done once after the loop, since each direct bind simply replaces the one before it.
      endDirectBind();
    }
  }
  // Bit 0x01 drops the host copy once OpenGL holds the content. The isBound test keeps the bytes
  // if creation failed, as they would be the only ones left.
  if ((a & 0x01) && getData() && isBound()) setData(nullptr, true);
}

void CCommonGLDriver::CBuffer::update(u32 flags) {
  const debugger::SScopedEvent event("[Orvane] CCommonGLDriver : CBuffer : update");
  TBX_ASSERT_MSG(getData(), "updating a buffer without client data");
  if (!getData() || !isBound()) return;
  // Must come before the bind and before current is taken below, because it can change
  // mCurrentCopy.
  const u32 name = selectCopy();
  const bool direct = bindForCall(name);
  CCommonGLDriver& driver = *mGLDriver;
  const CCommonGLFunctionPointerSet& gl = driver.mFunctions;
  const GLenum target = getTarget();
  CDirtyRangeSet& current = mDirtyRanges[mCurrentCopy];
  // A whole-buffer change (new data) wins over ranges.
  if (!(getFlags() & EBF_DATA_DIRTY) && !current.isEmpty()) {
    // The bits are renumbered for uploadDirtyRanges: 4 (map) becomes 2 and 1 (invalidate) becomes
    // 4, so flags 5 arrive as 6.
    uploadDirtyRanges(((flags & 4) ? 2u : 0u) | ((flags & 1) ? 4u : 0u));
  } else {
    current.clear();
    // Mapping needs the caller's request, both features and the entry point. An unsynchronized
    // mapping does not wait for earlier draws, whereas glBufferSubData is ordered after them by
    // OpenGL itself.
    const bool mapped = (flags & 4) && driver.queryFeature(FEATURE_MAP_RANGE) &&
                        driver.queryFeature(FEATURE_MAP_UNSYNCHRONIZED) && gl.pGlMapBufferRange;
    if (mapped) {
      const GLbitfield access =
          GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | ((flags & 1) ? GL_MAP_INVALIDATE_RANGE_BIT : 0);
      if (void* memory = gl.pGlMapBufferRange(target, 0, static_cast<GLsizeiptr>(getSize()), access)) {
        std::memcpy(memory, getData(), getSize());
        const GLboolean unmapped = gl.pGlUnmapBuffer(target);
        TBX_ASSERT_MSG(unmapped, "glUnmapBuffer failed");
      }
    } else {
      gl.pGlBufferSubData(target, 0, static_cast<GLsizeiptr>(getSize()), getData());
    }
    checkGL();
    // The other copies still hold the old bytes.
    for (u32 copy = 0; copy < getHostBufferCount(); ++copy) {
      if (copy == mCurrentCopy) continue;
      // One full range replaces the older ones. It is the only record that this copy is behind,
      // since the dirty flags are cleared below.
      mDirtyRanges[copy].clear();
      mDirtyRanges[copy].add(0, getSize(), 0);
    }
  }
  // The flags now describe the current copy; the other copies keep their ranges until an update
  // reaches them.
  setFlags(EBF_DATA_DIRTY | EBF_RANGE_DIRTY, false);
  if (direct) endDirectBind();
}

void CCommonGLDriver::CBuffer::uploadDirtyRanges(u32 flags) {
  CCommonGLDriver& driver = *mGLDriver;
  const CCommonGLFunctionPointerSet& gl = driver.mFunctions;
  const GLenum target = getTarget();
  CDirtyRangeSet& set = mDirtyRanges[mCurrentCopy];
  // Read in place, oldest first, and emptied afterwards: the set keeps its
  // block for the next frame's ranges.
  const CDirtyRangeSet::SRange* ranges = set.getRanges();
  const u32 count = set.getRangeCount();
  const bool mapped = (flags & 2) && driver.queryFeature(FEATURE_MAP_RANGE) &&
                      driver.queryFeature(FEATURE_MAP_UNSYNCHRONIZED) && gl.pGlMapBufferRange;
  const u8* data = static_cast<const u8*>(getData());
  const u32 size = getSize();
  for (u32 i = 0; i < count; ++i) {
    const u32 start = ranges[i].Start;
    if (start >= size) continue;
    // Cuts a range at the buffer's end: in a buffer of 1000 bytes, start 900 with size 200 uploads
    // 100 bytes. A start of 1000 or more was skipped above.
    const u32 length = std::min<u64>(ranges[i].Size, u64(size) - start);
    if (length == 0) continue;
    if (mapped) {
      const GLbitfield access =
          GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | ((flags & 4) ? GL_MAP_INVALIDATE_RANGE_BIT : 0);
      if (void* memory = gl.pGlMapBufferRange(target, start, length, access)) {
        std::memcpy(memory, data + start, length);
        const GLboolean unmapped = gl.pGlUnmapBuffer(target);
        TBX_ASSERT_MSG(unmapped, "glUnmapBuffer failed");
      }
    } else {
      gl.pGlBufferSubData(target, start, length, data + start);
    }
  }
  set.reset();
  checkGL();
}

void* CCommonGLDriver::CBuffer::mapImpl(E_BUFFER_ACCESS access, u32 offset, u32 size, u32 flags) {
  const debugger::SScopedEvent event(debugger::EDE_MAP_IMPL);
  TBX_ASSERT_MSG(isBound() && !isDirty() && !mHostBlock, "mapping a buffer without objects, dirty or mapped");
  // A dirty buffer is refused because OpenGL would show bytes older than the host copy. The sum is
  // 64-bit, since offset 4294967295 plus size 2 would wrap to 1 in 32 bits and pass.
  if (!isBound() || isDirty() || mHostBlock || size == 0 || u64(offset) + size > getSize()) return nullptr;
  if (!hasCurrentGLContext()) return nullptr;
  CCommonGLDriver& driver = *mGLDriver;
  const CCommonGLFunctionPointerSet& gl = driver.mFunctions;
  const bool reads = access != EBA_WRITE;
  const bool explicitFlush = (flags & EBMF_EXPLICIT_FLUSH) != 0;
  if (!reads || driver.queryFeature(FEATURE_MAP_READ)) {
    const bool range = driver.queryFeature(FEATURE_MAP_RANGE) && gl.pGlMapBufferRange;
    if (range || (driver.queryFeature(FEATURE_MAP) && gl.pGlMapBuffer)) {
      const bool direct = bindForCall(selectCopy());
      const GLenum target = getTarget();
      void* memory = nullptr;
      if (!range) {
        const GLenum mode = access == EBA_READ ? GL_READ_ONLY : access == EBA_WRITE ? GL_WRITE_ONLY : GL_READ_WRITE;
        // glMapBuffer maps the whole buffer, so the offset is added by hand; glMapBufferRange
        // already returns the address of the offset.
        if (u8* whole = static_cast<u8*>(gl.pGlMapBuffer(target, mode))) memory = whole + offset;
      } else {
        GLbitfield bits = access == EBA_READ ? GL_MAP_READ_BIT
                          : access == EBA_WRITE ? GL_MAP_WRITE_BIT
                                                : GL_MAP_READ_BIT | GL_MAP_WRITE_BIT;
        if (flags & EBMF_INVALIDATE) bits |= GL_MAP_INVALIDATE_RANGE_BIT;
        if (flags & EBMF_UNSYNCHRONIZED) bits |= GL_MAP_UNSYNCHRONIZED_BIT;
        if (explicitFlush) bits |= GL_MAP_FLUSH_EXPLICIT_BIT;
        memory = gl.pGlMapBufferRange(target, offset, size, bits);
      }
      checkGL();
      driver.reportGLErrors();
      mExplicitFlush = memory && explicitFlush;
      // Unbinding does not end the mapping, which belongs to the buffer object. unmapImpl binds
      // the same copy again to close it.
      if (direct) endDirectBind();
      return memory;
    }
    // Limited to writes that invalidate, because the block is not filled with the buffer's present
    // content and a caller that needs the old bytes would find none.
    if (access == EBA_WRITE && (flags & EBMF_INVALIDATE)) {
      // Nothing to map in OpenGL: the caller writes into a host block that
      // reaches the buffer when the mapping ends (or when flushed).
      const bool fromHeap = (flags & EBMF_HOST_BLOCK_FROM_HEAP) != 0;
      void* block = fromHeap ? OrvaneAlloc(size, HOST_BLOCK_HINT) : core::allocProcessBuffer(size);
      if (!block) return nullptr;
      mHostBlock = static_cast<u8*>(block);
      // SCRATCH_BLOCK remembers which allocator supplied the block, so that freeHostBlock returns
      // it to the same one.
      mBindState.fetch_or(BIND_STATE_HOST_BLOCK | (fromHeap ? 0u : u32(BIND_STATE_SCRATCH_BLOCK)));
      mExplicitFlush = explicitFlush;
      return mHostBlock;
    }
  }
  return nullptr;
}

void CCommonGLDriver::CBuffer::freeHostBlock() {
  if (mBindState.load() & BIND_STATE_SCRATCH_BLOCK)
    core::releaseProcessBuffer(mHostBlock);
  else
    FreeMemory(mHostBlock);
  mHostBlock = nullptr;
  mBindState.fetch_and(~u32(BIND_STATE_HOST_BLOCK | BIND_STATE_SCRATCH_BLOCK));
}

void CCommonGLDriver::CBuffer::unmapImpl() {
  const debugger::SScopedEvent event(debugger::EDE_UNMAP_IMPL);
  const CCommonGLFunctionPointerSet& gl = mGLDriver->mFunctions;
  const bool context = hasCurrentGLContext();
  // Takes the current copy without selectCopy: the object bound here must be the one that mapImpl
  // mapped.
  const bool direct = context && bindForCall(mGLNames[mCurrentCopy]);
  if (mHostBlock) {
    // With explicit flushing the caller has already sent the parts it wants through
    // flushMappedRangeImpl, so nothing more is uploaded.
    if (!mExplicitFlush && context)
      gl.pGlBufferSubData(getTarget(), getMapOffset(), getMapSize(), mHostBlock);
    freeHostBlock();
  } else if (context) {
    const GLboolean unmapped = gl.pGlUnmapBuffer(getTarget());
    TBX_ASSERT_MSG(unmapped, "glUnmapBuffer failed");
  }
  if (context) checkGL();
  mExplicitFlush = false;
  if (direct) endDirectBind();
}

void CCommonGLDriver::CBuffer::flushMappedRangeImpl(u32 offset, u32 size) {
  const debugger::SScopedEvent event(debugger::EDE_FLUSH_MAPPED_RANGE_IMPL);
  CCommonGLDriver& driver = *mGLDriver;
  const CCommonGLFunctionPointerSet& gl = driver.mFunctions;
  TBX_ASSERT_MSG(mExplicitFlush, "flushing a mapping opened without explicit flush");
  if (!mExplicitFlush || !hasCurrentGLContext()) return;
  const bool direct = bindForCall(mGLNames[mCurrentCopy]);
  if (mHostBlock) {
    // The offset counts from the start of the mapping. For a mapping at 256, flushing at 64 reads
    // the block from 64 and writes the buffer from 320.
    gl.pGlBufferSubData(getTarget(), getMapOffset() + offset, size, mHostBlock + offset);
  } else if (driver.queryFeature(FEATURE_FLUSH_RANGE) && gl.pGlFlushMappedBufferRange) {
    gl.pGlFlushMappedBufferRange(getTarget(), offset, size);
  }
  checkGL();
  if (direct) endDirectBind();
}

bool CCommonGLDriver::CBuffer::createBufferImpl(IBufferPtr& out, const SBufferDescription& description) const {
  if (!getData() && isBound() && mGLDriver->queryFeature(FEATURE_MAP_READ)) {
    // The content lives only in OpenGL: the copy takes it as its host copy.
    const IBufferPtr self(const_cast<CBuffer*>(this));
    SMappedBuffer mapping(self, EBA_READ, 0, getSize());
    if (mapping.getData()) {
      u8* block = new (std::nothrow) u8[getSize()];
      if (block) {
        std::memcpy(block, mapping.getData(), getSize());
        SBufferDescription copy = description;
        copy.ClientData = block;
        copy.TakeOwnership = 1;
        out = new CBuffer(mGLDriver, copy);
        return true;
      }
    }
  }
  // Also reached when the mapping or the allocation above failed; the new buffer then starts with
  // just what the description carries.
  out = new CBuffer(mGLDriver, description);
  return true;
}

void CCommonGLDriver::CBuffer::uploadRangeImpl(u32 offset, u32 size, const void* data, u32 uploadFlags, u32) {
  // A range that runs past the end is dropped whole, not shortened.
  if (size == 0 || u64(offset) + size > getSize()) return;
  if (!(uploadFlags & EBMF_UPLOAD_NOW)) {
    // Only the range: the whole-buffer bit stays for whole changes.
    setFlags(EBF_RANGE_DIRTY, true);
    // The data argument is not read on this path: a later update sends the range from the host
    // copy.
    addStaleRange(offset, size);
    return;
  }
  if (getData()) {
    addStaleRange(offset, size);
    setFlags(EBF_RANGE_DIRTY, true);
    if (!isBound()) return;
    if (!hasCurrentGLContext()) {
      postBufferCommand(this, 0, 0);
      return;
    }
    update(0);
    return;
  }
  if (!isBound()) return;
  if (!hasCurrentGLContext()) {
    // The caller's bytes are copied: it may free them once this returns.
    postBufferUpdate(this, offset, size, data, 0x10 | 0x20 | 0x80, 0);
    return;
  }
  // No selectCopy here: without host bytes there is nothing to bring another copy up to date with,
  // so the write stays on the current one.
  const bool direct = bindForCall(mGLNames[mCurrentCopy]);
  mGLDriver->mFunctions.pGlBufferSubData(getTarget(), offset, size, data);
  checkGL();
  if (direct) endDirectBind();
}

void CCommonGLDriver::CBuffer::updateImpl(CDirtyRangeSet& ranges, u32 gap, u32 uploadFlags) {
  ranges.coalesce(gap);
  for (u32 copy = 0; copy < getHostBufferCount(); ++copy) {
    mDirtyRanges[copy].coalesce(gap);
    mDirtyRanges[copy].merge(gap, ranges);
  }
  // Emptied only after every copy has merged the ranges; from here on the copies' own sets carry
  // them.
  ranges.clear();
  setFlags(EBF_RANGE_DIRTY, true);
  // If one of these is missing, the range flag stays set and the upload is left to a later bind or
  // prepareBuffer.
  if (isBound() && getData() && hasCurrentGLContext()) update(uploadFlags);
}

void CCommonGLDriver::CBuffer::unbindImpl(u32, u32) {
  if (mGLNames[0]) deleteGLBuffers();
  // Can be forgotten, because the next bindImpl fills new objects from the complete host bytes.
  for (CDirtyRangeSet& ranges : mDirtyRanges) ranges.clear();
  mCurrentCopy = 0;
  mNextCopy = getHostBufferCount() > 1 ? 1 : 0;
}

void CCommonGLDriver::CBuffer::deleteGLBuffers() {
  TBX_ASSERT_MSG(mGLNames[0], "deleting a buffer without OpenGL objects");
  if (!mGLNames[0]) return;
  CCommonGLDriver& driver = *mGLDriver;
  const u32 kind = kindOf(getFlags());
  const u32 count = getHostBufferCount();
  const u32 current = mGLNames[mCurrentCopy];
  // Matches the total that bindImpl added. It is widened before multiplying: three copies of
  // 2000000000 bytes make 6000000000, more than 32 bits hold.
  const s64 bytes = s64(getSize()) * count;
  u32 names[ORVANE_MAX_HOST_BUFFER_COUNT] = {mGLNames[0], mGLNames[1], mGLNames[2]};
  const bool mainThread = tbx::IsMainThread();
  const bool cacheShowsIt = driver.mBoundBuffers[kind].load(std::memory_order_relaxed) == current;
  // Captures plain values and not this, because it may run as a task after the buffer has been
  // destroyed and its names zeroed.
  const auto release = [kind, count, bytes, names](CCommonGLDriver& d, bool touchCache) {
    const CCommonGLFunctionPointerSet& gl = d.mFunctions;
    // OpenGL drops the binding of a deleted name; the cache must forget
    // whichever copy it shows.
    if (touchCache) {
      for (u32 copy = 0; copy < count; ++copy) {
        u32 expected = names[copy];
        // Clears the cache only if it shows one of these names: with names 5, 6 and 7, a cached 6
        // becomes 0, while a cached 9 belongs to another buffer and stays.
        if (d.mBoundBuffers[kind].compare_exchange_strong(expected, 0, std::memory_order_relaxed)) {
          gl.bindBuffer(TARGETS[kind], 0);
          checkGL();
        }
      }
    }
    d.mBufferMemory[0].fetch_sub(bytes);
    if (gl.pGlDeleteBuffers) gl.pGlDeleteBuffers(static_cast<GLsizei>(count), names);
    d.mBufferDeletions.fetch_add(1, std::memory_order_relaxed);
    checkGL();
  };
  // Another thread may delete directly only while the cache does not show the current copy, since
  // correcting the cache and its binding is the main thread's job. In other cases, or without a
  // context, a task does the release.
  if ((mainThread || !cacheShowsIt) && hasCurrentGLContext()) {
    release(driver, mainThread);
  } else {
    // The task carries its own driver pointer, so the driver is still there when the release runs.
    IVideoDriverPtr hold(&driver);
    pushTask(getRenderTaskManager(),
             new tbx::Task([hold, release] { release(static_cast<CCommonGLDriver&>(*hold), true); }, true));
  }
  // Done even if the release is still waiting, so a new bind generates fresh names and does not
  // touch the old ones.
  std::fill(std::begin(mGLNames), std::end(mGLNames), 0u);
  setFlags(EBF_BOUND, false);
}

}  // namespace orvane::video
