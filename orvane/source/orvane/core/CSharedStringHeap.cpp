// The shared string heap: one hash set of record pointers under a spin lock,
// looked up by text without building a record first.
#include "orvane/core/CSharedStringHeap.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <unordered_set>

#include "orvane/core/orvaneAlloc.h"
#include "tbx/core/assert.h"
#include "tbx/core/hash.h"
#include "tbx/core/synchronization.h"

namespace orvane::core {

namespace {

// A text looked up: its bytes and its hash, computed once outside the lock.
struct SKey {
  const char* Text;
  size_t Length;
  u32 Hash;
};

bool textEquals(const SSharedStringRecord* record, const SKey& key) {
  // strncmp stops at the record's NUL, which the key's bytes never hold, so a
  // shorter record is never read past its end.
  const char* text = record->getText();
  return std::strncmp(text, key.Text, key.Length) == 0 && text[key.Length] == '\0';
}

struct SRecordHash {
  using is_transparent = void;
  // Deliberately not noexcept: the set then keeps each element's hash in its
  // node, so growing the table never hashes a text again.
  size_t operator()(const SSharedStringRecord* record) const { return CSharedStringHeap::hash(record->getText()); }
  size_t operator()(const SKey& key) const { return key.Hash; }
};

struct SRecordEqual {
  using is_transparent = void;
  // Two records are equal only when they are the same record: texts in the
  // table are unique.
  bool operator()(const SSharedStringRecord* a, const SSharedStringRecord* b) const { return a == b; }
  bool operator()(const SKey& key, const SSharedStringRecord* record) const { return textEquals(record, key); }
  bool operator()(const SSharedStringRecord* record, const SKey& key) const { return textEquals(record, key); }
};

// The empty text: never in the table, never freed. Its count starts at 1 so
// that handles dropping it never bring it to zero.
struct SEmptyRecordStorage {
  SSharedStringRecord Record;
  char Text[4];
};
static_assert(offsetof(SEmptyRecordStorage, Text) == sizeof(SSharedStringRecord));
SEmptyRecordStorage sEmptyRecord{{{1}}, {0, 0, 0, 0}};

using SLockScope = tbx::LockScope<tbx::SpinLock>;

std::string_view untilNul(std::string_view text) {
  if (const void* nul = std::memchr(text.data(), 0, text.size()))
    text = text.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - text.data()));
  return text;
}

}  // namespace

struct CSharedStringHeap::STable {
  std::unordered_set<SSharedStringRecord*, SRecordHash, SRecordEqual> Records;
  tbx::SpinLock Lock;
};

std::atomic<CSharedStringHeap::STable*> CSharedStringHeap::sInstance{nullptr};

bool CSharedStringHeap::create() {
  TBX_ASSERT_MSG(sInstance.load() == nullptr, "the shared string heap exists already");
  if (sInstance.load() != nullptr) return true;
  void* block = OrvaneAlloc(sizeof(STable), 0);
  if (!block) return false;
  sInstance.store(new (block) STable());
  return true;
}

void CSharedStringHeap::destroy() {
  STable* table = sInstance.load();
  TBX_ASSERT_MSG(table != nullptr, "destroying a shared string heap that does not exist");
  if (!table) return;
  TBX_ASSERT_MSG(table->Records.empty(), "%u shared strings are still in use when the heap goes",
                 static_cast<u32>(table->Records.size()));
  sInstance.store(nullptr);
  table->~STable();
  FreeMemory(table);
}

bool CSharedStringHeap::exists() { return sInstance.load() != nullptr; }

u32 CSharedStringHeap::hash(std::string_view text) { return tbx::ComputeStringHash(text); }

SSharedStringRecord* CSharedStringHeap::getEmptyRecord() { return &sEmptyRecord.Record; }

SSharedStringRecord* CSharedStringHeap::get(const char* text, bool insert) {
  if (!text) return nullptr;
  return get(std::string_view(text), insert);
}

SSharedStringRecord* CSharedStringHeap::get(std::string_view text, bool insert) {
  if (!text.data()) return nullptr;
  text = untilNul(text);
  if (text.empty()) {
    sEmptyRecord.Record.ReferenceCount.fetch_add(1, std::memory_order_relaxed);
    return &sEmptyRecord.Record;
  }
  STable* table = sInstance.load();
  TBX_ASSERT_MSG(table != nullptr, "shared string \"%.*s\" asked for without a heap", static_cast<int>(text.size()),
                 text.data());
  if (!table) return nullptr;

  const SKey key{text.data(), text.size(), hash(text)};
  {
    SLockScope scope(table->Lock);
    const auto found = table->Records.find(key);
    if (found != table->Records.end()) {
      (*found)->ReferenceCount.fetch_add(1, std::memory_order_relaxed);
      return *found;
    }
  }
  if (!insert) return nullptr;

  // The record is made before the lock is taken again; another thread may
  // intern the same text meanwhile, and then this one is not used.
  const size_t blockSize = text.size() + 5 < 8 ? 8 : text.size() + 5;
  void* block = OrvaneAlloc(blockSize, RECORD_ALLOCATION_HINT);
  if (!block) return nullptr;
  auto* record = new (block) SSharedStringRecord{{0}};
  std::memcpy(record->getText(), text.data(), text.size());
  record->getText()[text.size()] = '\0';

  SSharedStringRecord* result = nullptr;
  {
    SLockScope scope(table->Lock);
    const auto found = table->Records.find(key);
    if (found != table->Records.end()) {
      result = *found;
    } else {
      try {
        table->Records.insert(record);
        result = record;
      } catch (const std::bad_alloc&) {
        result = nullptr;
      }
    }
    if (result) result->ReferenceCount.fetch_add(1, std::memory_order_relaxed);
  }
  if (result != record) FreeMemory(record);
  return result;
}

void CSharedStringHeap::grab(SSharedStringRecord* record) {
  record->ReferenceCount.fetch_add(1, std::memory_order_relaxed);
}

void CSharedStringHeap::drop(SSharedStringRecord* record) {
  if (isEmptyRecord(record)) {
    const s32 count = record->ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    TBX_ASSERT_MSG(count > 0, "the empty shared string was dropped more often than it was taken");
    if (count <= 0) record->ReferenceCount.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  // Any reference but the last goes without the lock. The last one goes
  // under it, where `get` could otherwise take a new one.
  s32 count = record->ReferenceCount.load(std::memory_order_relaxed);
  while (count > 1) {
    if (record->ReferenceCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel,
                                                     std::memory_order_relaxed))
      return;
  }
  release(record);
}

void CSharedStringHeap::release(SSharedStringRecord* record) {
  STable* table = sInstance.load();
  TBX_ASSERT_MSG(table != nullptr, "shared string \"%s\" released without a heap", record->getText());
  if (!table) return;
  bool erased = false;
  {
    SLockScope scope(table->Lock);
    const s32 count = record->ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    TBX_ASSERT_MSG(count >= 0, "shared string \"%s\" released more often than it was taken", record->getText());
    if (count == 0) {
      const auto found = table->Records.find(record);
      TBX_ASSERT_MSG(found != table->Records.end(), "shared string \"%s\" is not in the heap", record->getText());
      if (found != table->Records.end()) {
        table->Records.erase(found);
        erased = true;
      }
    }
  }
  if (erased) FreeMemory(record);
}

u32 CSharedStringHeap::getCount() {
  STable* table = sInstance.load();
  if (!table) return 0;
  SLockScope scope(table->Lock);
  return static_cast<u32>(table->Records.size());
}

u32 CSharedStringHeap::getDumpSize() {
  STable* table = sInstance.load();
  if (!table) return 0;
  SLockScope scope(table->Lock);
  u32 size = 0;
  for (const SSharedStringRecord* record : table->Records)
    size += static_cast<u32>(std::strlen(record->getText())) + 9;
  return size;
}

u32 CSharedStringHeap::dump(void* buffer, u32 size) {
  STable* table = sInstance.load();
  if (!table || !buffer) return 0;
  auto* out = static_cast<unsigned char*>(buffer);
  u32 written = 0;
  SLockScope scope(table->Lock);
  for (const SSharedStringRecord* record : table->Records) {
    const u32 length = static_cast<u32>(std::strlen(record->getText())) + 1;
    const u32 entrySize = length + 8;
    // A table that grew since its size was asked for loses its last entries,
    // never the caller's memory.
    if (entrySize > size - written) break;
    const s32 count = record->ReferenceCount.load(std::memory_order_relaxed);
    std::memcpy(out + written, &length, 4);
    std::memcpy(out + written + 4, record->getText(), length);
    std::memcpy(out + written + 4 + length, &count, 4);
    written += entrySize;
  }
  return written;
}

}  // namespace orvane::core
