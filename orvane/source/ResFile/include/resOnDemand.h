// On-demand records: a 32-byte record in a document says where a dynamic
// chunk lies (raw or zlib-compressed, with its own relocation entries), or
// where embedded data lies in the image. A chunk is loaded when first needed,
// kept while handles on its record live and freed with the last handle.
#pragma once

#include <cstdint>
#include <utility>

#include "resAccess.h"
#include "tbx/core/assert.h"

namespace res {

// Record fields (byte offsets).
namespace ondemand {
constexpr uint32_t kReferenceCount = 0;
constexpr uint32_t kRelocationCount = 4;
constexpr uint32_t kMark = 6;
// Run-time: 1 when the attached data is a chunk this loader allocated (embedded
// data is never freed). 0 in the file, like the count and the data.
constexpr uint32_t kOwned = 7;
constexpr uint32_t kPosition = 8;
constexpr uint32_t kSize = 16;
constexpr uint32_t kCompressedSize = 20;
// Run-time: the attached data as an arena offset in the low word.
constexpr uint32_t kData = 24;
// Run-time: the high word of the data field seals the offset to this record.
// A data word without its seal (bytes some other write left there, e.g. of a
// record the file lets overlap this one) reads as no data.
constexpr uint32_t kSeal = 28;
constexpr uint32_t kRecordSize = 32;
}  // namespace ondemand

// Where chunks are read from: the inner document of a resource file.
class chunkSource {
 public:
  virtual ~chunkSource() = default;
  // Reads `size` bytes at the absolute `position` of the inner document; the
  // bytes read (0 when the position cannot be reached).
  virtual int64_t read(uint32_t size, uint32_t position, void* buffer) = 0;
  // Whether `size` stored bytes at `position` lie in the dynamic area.
  virtual bool holdsChunk(uint32_t position, uint32_t size) const = 0;
  // The `size` bytes at `position` where the source already holds them in
  // memory (until its next read), or null: they are then read.
  virtual const void* peek(uint32_t size, uint32_t position) {
    (void)size;
    (void)position;
    return nullptr;
  }
  // The document's name, for log lines.
  virtual const char* name() const = 0;
};

// What a record type does with its data: `prepare` runs on freshly loaded
// data (it clears the run-time slots the engine fills, which a file must not
// preset), `cleanup` before the data is freed (it releases what the engine
// attached to those slots). Either may be null.
struct recordType {
  void (*prepare)(uint8_t* payload, uint32_t size);
  void (*cleanup)(uint8_t* payload, uint32_t size);
};

// The behaviour of a record type T; types with run-time slots specialise it.
template <typename T>
struct onDemandTraits {
  static constexpr recordType type{nullptr, nullptr};
};

// Whether a record can be used in place (not null, 4-byte aligned: its count
// and data word are changed atomically).
bool isRecord(const void* record);
// Sets the run-time fields (count, mark, ownership, data) to their file state.
void clearRecord(void* record);
// The attached data, or null.
uint8_t* data(const void* record);
// The attached data's bytes: the chunk without its relocation entries.
span dataSpan(const void* record);
uint8_t mark(const void* record);
void setMark(void* record, uint8_t mark);
int32_t referenceCount(const void* record);
// Taking the first reference waits for a release that is freeing the data on
// another thread: the new holder then finds the record unloaded, never data
// that is being freed.
void addReference(void* record);
// At 0 the data this loader attached is cleaned up and freed.
void dropReference(void* record, const recordType& type);
// Drops a reference; when it was the last one on data this loader attached,
// the data is detached (the record reads as unloaded) and handed to the
// caller, who owns it from then on and frees it with freeDetached. Null
// otherwise. No clean-up runs: for record types without run-time slots.
uint8_t* detachOnRelease(void* record);
void freeDetached(void* data);

// Attaches the chunk: the new data, or null when data was attached already or
// the chunk is refused (bad relocation count or entry, outside the dynamic
// area, short read, zlib error or wrong inflated size; each logged).
uint8_t* load(void* record, chunkSource& reader, uint8_t mark, const recordType& type);
// Attaches embedded data: the position field's address plus its value, when
// `size` bytes there lie in the view; mark 1. False when nothing was attached.
bool attachEmbedded(void* record, const view& within);

// A handle that keeps one record's data loaded.
template <typename T>
class onDemandPointer {
 public:
  onDemandPointer() = default;
  explicit onDemandPointer(void* record) : m_onDemand(isRecord(record) ? static_cast<uint8_t*>(record) : nullptr) {
    if (m_onDemand) addReference(m_onDemand);
  }
  onDemandPointer(void* record, chunkSource& reader, uint8_t mark) : onDemandPointer(record) {
    if (m_onDemand) load(m_onDemand, reader, mark, onDemandTraits<T>::type);
  }
  onDemandPointer(const onDemandPointer& other) : onDemandPointer(other.m_onDemand) {}
  onDemandPointer(onDemandPointer&& other) noexcept : m_onDemand(std::exchange(other.m_onDemand, nullptr)) {}
  onDemandPointer& operator=(onDemandPointer other) noexcept {
    std::swap(m_onDemand, other.m_onDemand);
    return *this;
  }
  ~onDemandPointer() { reset(); }

  void reset() {
    if (m_onDemand) dropReference(std::exchange(m_onDemand, nullptr), onDemandTraits<T>::type);
  }
  // Lets the handle go; the record's data when this was its last handle (see
  // detachOnRelease), else null.
  uint8_t* detach() {
    static_assert(onDemandTraits<T>::type.cleanup == nullptr, "detached data would skip its clean-up");
    return m_onDemand ? detachOnRelease(std::exchange(m_onDemand, nullptr)) : nullptr;
  }
  // The record's data, or null when nothing is attached.
  T* get() const {
    TBX_ASSERT_MSG(m_onDemand, "res::onDemandPointer::get(): not properly set up");
    return m_onDemand ? reinterpret_cast<T*>(data(m_onDemand)) : nullptr;
  }
  uint8_t* record() const { return m_onDemand; }

 private:
  uint8_t* m_onDemand = nullptr;
};

}  // namespace res
