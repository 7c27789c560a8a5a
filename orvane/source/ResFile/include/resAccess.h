// Reading records of a relocated image or chunk in place. Numbers are read
// byte-wise (records need not be aligned); every reference a record holds is
// followed only after its target was found inside the spans the record may
// lead to (its own image or chunk, and the images that one depends on), and
// reads as none otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "resArena.h"

namespace res {

inline uint32_t read32(const void* p) {
  uint32_t value;
  std::memcpy(&value, p, sizeof(value));
  return value;
}
inline int32_t readS32(const void* p) { return static_cast<int32_t>(read32(p)); }
inline uint16_t read16(const void* p) {
  uint16_t value;
  std::memcpy(&value, p, sizeof(value));
  return value;
}
inline uint64_t read64(const void* p) {
  uint64_t value;
  std::memcpy(&value, p, sizeof(value));
  return value;
}
inline float readF32(const void* p) {
  float value;
  std::memcpy(&value, p, sizeof(value));
  return value;
}
inline void write32(void* p, uint32_t value) { std::memcpy(p, &value, sizeof(value)); }
inline void write64(void* p, uint64_t value) { std::memcpy(p, &value, sizeof(value)); }

// A range of bytes [begin, end).
struct span {
  const uint8_t* begin = nullptr;
  const uint8_t* end = nullptr;

  bool holds(const void* p, size_t size) const {
    const auto at = reinterpret_cast<uintptr_t>(p);
    const auto first = reinterpret_cast<uintptr_t>(begin);
    const auto last = reinterpret_cast<uintptr_t>(end);
    return begin && at >= first && at <= last && size <= last - at;
  }
  size_t size() const { return static_cast<size_t>(end - begin); }
};

// An array field as it resolved: `count` elements from `first`.
struct array {
  uint32_t count = 0;
  const uint8_t* first = nullptr;

  const uint8_t* at(uint32_t index, size_t elementSize) const {
    return index < count ? first + static_cast<size_t>(index) * elementSize : nullptr;
  }
};

// Where references read from some records may lead: spans owned by whoever
// hands the view out (a loaded chunk), or a list of them (a resource file's,
// which grows as the file gains dependencies; the view always reads it whole).
class view {
 public:
  view() = default;
  view(const span* spans, size_t count) : mSpans(spans), mCount(count) {}
  explicit view(const std::vector<span>& list) : mList(&list) {}

  // The span that holds all `size` bytes at p, or null.
  const span* spanOf(const void* p, size_t size) const {
    const span* spans = mList ? mList->data() : mSpans;
    const size_t count = mList ? mList->size() : mCount;
    for (size_t i = 0; i < count; ++i)
      if (spans[i].holds(p, size)) return &spans[i];
    return nullptr;
  }
  bool holds(const void* p, size_t size) const { return spanOf(p, size) != nullptr; }

  // The target of a relocated 8-byte pointer field (its low word an arena
  // offset), when `size` bytes of it lie in the view.
  const uint8_t* pointer(const void* field, size_t size) const {
    if (!holds(field, 8)) return nullptr;
    const uint8_t* target = arena::instance().address(read32(field));
    return target && holds(target, size) ? target : nullptr;
  }
  // The zero-terminated text a pointer field addresses; null when the text
  // does not end inside the span it starts in.
  const char* text(const void* field) const {
    if (!holds(field, 8)) return nullptr;
    return textAt(arena::instance().address(read32(field)));
  }
  // The target of a self-relative 32-bit reference (0 is none).
  const uint8_t* reference(const void* field, size_t size) const {
    if (!holds(field, 4)) return nullptr;
    const int32_t offset = readS32(field);
    if (offset == 0) return nullptr;
    const auto target = reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(field) + offset);
    return holds(target, size) ? target : nullptr;
  }
  // A self-relative {count, offset} array whose elements all lie in one span;
  // an empty array when they do not.
  array arrayOf(const void* field, size_t elementSize) const {
    array result;
    if (!holds(field, 8)) return result;
    const uint32_t count = read32(field);
    const int32_t offset = readS32(static_cast<const uint8_t*>(field) + 4);
    if (count == 0) return result;
    const auto first = reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(field) + 4 + offset);
    if (elementSize && static_cast<uint64_t>(count) * elementSize > UINT32_MAX) return result;
    if (!holds(first, static_cast<size_t>(count) * elementSize)) return result;
    result.count = count;
    result.first = first;
    return result;
  }
  // A zero-terminated text starting at p inside the view, or null.
  const char* textAt(const uint8_t* p) const {
    const span* where = p ? spanOf(p, 1) : nullptr;
    if (!where) return nullptr;
    return std::memchr(p, 0, static_cast<size_t>(where->end - p)) ? reinterpret_cast<const char*>(p) : nullptr;
  }

 private:
  const span* mSpans = nullptr;
  size_t mCount = 0;
  const std::vector<span>* mList = nullptr;
};

}  // namespace res
