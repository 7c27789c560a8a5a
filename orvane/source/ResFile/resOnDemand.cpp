// Loading, relocating and freeing dynamic chunks. A chunk is read (or
// inflated) whole into one arena block, its relocation entries taken from the
// block's front, every entry and target checked against the payload, and the
// data published with a full barrier: the mark first, then the data word.
#include "resOnDemand.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include <zlib.h>

#include "orvane/core/processBuffer.h"
#include "orvane/os.h"

namespace res {
namespace {

using namespace ondemand;

std::atomic_ref<int32_t> countOf(const void* record) {
  return std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(const_cast<uint8_t*>(
      static_cast<const uint8_t*>(record) + kReferenceCount)));
}
std::atomic_ref<uint32_t> dataOf(const void* record) {
  return std::atomic_ref<uint32_t>(
      *reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(record) + kData)));
}
std::atomic_ref<uint32_t> sealOf(const void* record) {
  return std::atomic_ref<uint32_t>(
      *reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(record) + kSeal)));
}
std::atomic_ref<uint8_t> byteOf(const void* record, uint32_t offset) {
  return std::atomic_ref<uint8_t>(*const_cast<uint8_t*>(static_cast<const uint8_t*>(record) + offset));
}

// Serialises what makes data appear and disappear: attaching loaded data,
// taking the first reference, and detaching data when the last one goes.
// Otherwise a handle taken on one thread could find data that the last
// handle on another thread is about to free.
std::mutex& transitions() {
  static std::mutex mutex;
  return mutex;
}

// The seal of `offset` attached to `record`: tied to both, so neither a stray
// data word nor a record's bytes copied elsewhere read as attached data.
uint32_t sealFor(const void* record, uint32_t offset) {
  return offset ^ static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record)) ^ 0x5EA1D47Au;
}

// The data word when the loader wrote it (with its seal), else 0.
uint32_t attachedOffset(const void* record) {
  const uint32_t offset = dataOf(record).load(std::memory_order_acquire);
  return offset && sealOf(record).load(std::memory_order_relaxed) == sealFor(record, offset) ? offset : 0;
}

// Publishes `payload` as the record's data: the seal first, then the data
// word with a full barrier, so whoever sees the data word sees its seal, the
// mark and the payload.
void publish(void* record, const uint8_t* payload) {
  const uint32_t offset = arena::instance().offsetOf(payload);
  sealOf(record).store(sealFor(record, offset), std::memory_order_relaxed);
  dataOf(record).store(offset, std::memory_order_seq_cst);
}

uint32_t payloadSize(const void* record) {
  const auto count = static_cast<int16_t>(read16(static_cast<const uint8_t*>(record) + kRelocationCount));
  const uint32_t size = read32(static_cast<const uint8_t*>(record) + kSize);
  const uint64_t table = count > 0 ? uint64_t{8} * static_cast<uint64_t>(count) : 0;
  return table <= size ? static_cast<uint32_t>(size - table) : 0;
}

uint8_t* refuse(chunkSource& reader, uint32_t position, const char* why, uint8_t* block = nullptr) {
  if (block) arena::instance().release(block);
  orvane::os::logf(orvane::ELL_ERROR, "Refused the dynamic chunk at %u of \"%s\": %s", position, reader.name(), why);
  return nullptr;
}

// Turns each self-relative pointer field of the payload into the arena offset
// of its target. False for an entry or a target outside the payload.
bool relocateChunk(const uint8_t* table, uint32_t count, uint8_t* payload, uint32_t size) {
  const arena& where = arena::instance();
  for (uint32_t i = 0; i < count; ++i) {
    // Entries count from their own position, as if the table lay in front of
    // the payload.
    const uint64_t entry = read64(table + 8 * static_cast<size_t>(i));
    const uint64_t behind = uint64_t{8} * (count - i);
    if (size < 8 || entry < behind || entry - behind > size - 8) return false;
    const auto field = static_cast<int64_t>(entry - behind);
    const auto relative = static_cast<int64_t>(read64(payload + field));
    if (relative < -field || relative >= static_cast<int64_t>(size) - field) return false;
    write32(payload + field, where.offsetOf(payload + field + relative));
  }
  return true;
}

}  // namespace

bool isRecord(const void* record) { return record && reinterpret_cast<uintptr_t>(record) % 4 == 0; }

void clearRecord(void* record) {
  auto* bytes = static_cast<uint8_t*>(record);
  write32(bytes + kReferenceCount, 0);
  bytes[kMark] = 0;
  bytes[kOwned] = 0;
  write64(bytes + kData, 0);
}

uint8_t* data(const void* record) {
  if (!isRecord(record)) return nullptr;
  return arena::instance().address(attachedOffset(record));
}

span dataSpan(const void* record) {
  uint8_t* first = data(record);
  return first ? span{first, first + payloadSize(record)} : span{};
}

uint8_t mark(const void* record) {
  return isRecord(record) ? byteOf(record, kMark).load(std::memory_order_acquire) : 0;
}

void setMark(void* record, uint8_t value) {
  if (isRecord(record)) byteOf(record, kMark).store(value, std::memory_order_release);
}

int32_t referenceCount(const void* record) {
  return isRecord(record) ? countOf(record).load(std::memory_order_relaxed) : 0;
}

void addReference(void* record) {
  if (!isRecord(record)) return;
  auto count = countOf(record);
  int32_t seen = count.load(std::memory_order_relaxed);
  while (seen > 0)
    if (count.compare_exchange_weak(seen, seen + 1, std::memory_order_acq_rel)) return;
  std::lock_guard<std::mutex> lock(transitions());
  count.fetch_add(1, std::memory_order_acq_rel);
}

namespace {

// The data of a record whose count reached 0, taken off the record; an empty
// span when another holder came meanwhile or the data is not the loader's.
span takeUnheldData(void* record) {
  std::lock_guard<std::mutex> lock(transitions());
  if (countOf(record).load(std::memory_order_acquire) != 0 ||
      byteOf(record, kOwned).load(std::memory_order_relaxed) == 0)
    return {};
  const span attached = dataSpan(record);
  if (!attached.begin) return {};
  dataOf(record).store(0, std::memory_order_release);
  byteOf(record, kOwned).store(0, std::memory_order_relaxed);
  return attached;
}

// False when the count went below 0 (released more often than taken; it is
// kept at 0) or stays above it.
bool releaseReference(void* record) {
  const int32_t count = countOf(record).fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count < 0) {
    countOf(record).fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  return count == 0;
}

}  // namespace

void dropReference(void* record, const recordType& type) {
  if (!isRecord(record) || !releaseReference(record)) return;
  const span attached = takeUnheldData(record);
  if (!attached.begin) return;
  if (type.cleanup) type.cleanup(const_cast<uint8_t*>(attached.begin), static_cast<uint32_t>(attached.size()));
  arena::instance().release(attached.begin);
}

uint8_t* detachOnRelease(void* record) {
  if (!isRecord(record) || !releaseReference(record)) return nullptr;
  return const_cast<uint8_t*>(takeUnheldData(record).begin);
}

void freeDetached(void* data) {
  if (data) arena::instance().release(data);
}

uint8_t* load(void* record, chunkSource& reader, uint8_t markValue, const recordType& type) {
  if (!isRecord(record) || attachedOffset(record) != 0) return nullptr;
  const auto* bytes = static_cast<const uint8_t*>(record);
  const auto count = static_cast<int16_t>(read16(bytes + kRelocationCount));
  const uint32_t position = read32(bytes + kPosition);
  const uint32_t size = read32(bytes + kSize);
  const uint32_t compressed = read32(bytes + kCompressedSize);
  if (count < 0 || uint64_t{8} * static_cast<uint64_t>(count) > size)
    return refuse(reader, position, "its relocation count does not fit its size");
  const uint32_t stored = compressed ? compressed : size;
  if (!reader.holdsChunk(position, stored)) return refuse(reader, position, "it lies outside the dynamic area");

  uint8_t* block = arena::instance().allocate(size);
  if (!block) return refuse(reader, position, "the resource arena has no room for it");
  if (compressed == 0) {
    if (reader.read(size, position, block) != size) return refuse(reader, position, "the file ends inside it", block);
  } else {
    orvane::core::SProcessBufferPtr packed;
    const void* source = reader.peek(compressed, position);
    if (!source) {
      packed.reset(compressed);
      if (!packed.get()) return refuse(reader, position, "no memory to read it", block);
      if (reader.read(compressed, position, packed.get()) != compressed)
        return refuse(reader, position, "the file ends inside it", block);
      source = packed.get();
    }
    uLongf inflated = size;
    const int result = uncompress(block, &inflated, static_cast<const Bytef*>(source), compressed);
    if (result != Z_OK || inflated != size) return refuse(reader, position, "it does not inflate to its size", block);
  }

  const uint32_t tableBytes = 8 * static_cast<uint32_t>(count);
  uint8_t* payload = block + tableBytes;
  if (!relocateChunk(block, static_cast<uint32_t>(count), payload, size - tableBytes))
    return refuse(reader, position, "a relocation entry or pointer lies outside it", block);
  if (type.prepare) type.prepare(payload, size - tableBytes);

  {
    std::lock_guard<std::mutex> lock(transitions());
    if (attachedOffset(record) == 0) {
      setMark(record, markValue);
      byteOf(record, kOwned).store(1, std::memory_order_relaxed);
      publish(record, payload);
      return payload;
    }
  }
  // Another thread attached it meanwhile.
  arena::instance().release(block);
  return nullptr;
}

bool attachEmbedded(void* record, const view& within) {
  if (!isRecord(record) || attachedOffset(record) != 0) return false;
  const auto* field = static_cast<const uint8_t*>(record) + kPosition;
  const auto target =
      reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(field) + static_cast<intptr_t>(readS32(field)));
  if (!within.holds(target, payloadSize(record))) return false;
  std::lock_guard<std::mutex> lock(transitions());
  if (attachedOffset(record) != 0) return false;
  setMark(record, 1);
  byteOf(record, kOwned).store(0, std::memory_order_relaxed);
  publish(record, target);
  return true;
}

}  // namespace res
