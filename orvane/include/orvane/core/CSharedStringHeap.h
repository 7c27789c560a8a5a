// The process-wide table of interned, reference-counted narrow texts. Equal
// texts share one record, so names compare by record address; a lookup that
// does not insert tells at once that a text was never interned.
#pragma once

#include <atomic>
#include <cstddef>
#include <string_view>

#include "orvane/core/orvaneTypes.h"

namespace orvane::core {

// One interned text: a 32-bit count followed at once by the characters and
// their NUL, in one block of max(length + 5, 8) bytes.
struct SSharedStringRecord {
  std::atomic<s32> ReferenceCount;

  const char* getText() const { return reinterpret_cast<const char*>(this) + sizeof(ReferenceCount); }
  char* getText() { return reinterpret_cast<char*>(this) + sizeof(ReferenceCount); }
};
static_assert(sizeof(std::atomic<s32>) == 4, "the text starts four bytes into a record");

class CSharedStringHeap {
 public:
  // The allocation hint of every record block.
  static constexpr unsigned int RECORD_ALLOCATION_HINT = 8192;

  // Publishes a new heap; a second create is reported and changes nothing.
  // False when the heap cannot be allocated (no heap exists then).
  static bool create();
  // Destroys the heap. Records still interned are reported and left alone.
  static void destroy();
  static bool exists();

  // The record of the text with one more reference. A null text gives null;
  // the empty text gives the static empty record. A text not yet interned
  // gives null without `insert`, a new record with `insert`, or null when its
  // record cannot be allocated. Texts end at their first NUL.
  static SSharedStringRecord* get(const char* text, bool insert);
  static SSharedStringRecord* get(std::string_view text, bool insert);
  // One more reference to a record already held.
  static void grab(SSharedStringRecord* record);
  // One reference less. The last reference of an interned record is dropped
  // together with the record's removal, in one step under the heap's lock, so
  // a `get` can never revive a record that is being freed.
  static void drop(SSharedStringRecord* record);
  // The slow half of drop: takes the lock, drops one reference and removes
  // and frees the record when that was the last one.
  static void release(SSharedStringRecord* record);

  // Number of interned records; 0 without a heap.
  static u32 getCount();
  // Sum over the records of their text length + 9; 0 without a heap.
  static u32 getDumpSize();
  // Writes each record as (u32 text length + 1, text with NUL, s32 count) in
  // host byte order, whole entries only, never more than `size` bytes.
  // Returns the bytes written; 0 without a heap.
  static u32 dump(void* buffer, u32 size);

  // The golden-ratio combine over the text's bytes taken as signed.
  static u32 hash(std::string_view text);
  static SSharedStringRecord* getEmptyRecord();
  static bool isEmptyRecord(const SSharedStringRecord* record) { return record->getText()[0] == '\0'; }

 private:
  struct STable;
  static std::atomic<STable*> sInstance;
};

}  // namespace orvane::core
