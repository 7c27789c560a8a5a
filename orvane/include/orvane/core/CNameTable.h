// A table of entries keyed by name, for the engine's registries: an
// intrusive hash set of entries that carry their name and its golden-ratio
// hash (tbx::ComputeStringHash), in power-of-two buckets that double when the
// entries reach the bucket count. It takes no lock: its owner guards it.
#pragma once

#include <cstring>
#include <memory>
#include <string_view>

#include <boost/intrusive/unordered_set.hpp>

#include "orvane/core/orvaneTypes.h"
#include "tbx/core/assert.h"
#include "tbx/core/hash.h"

namespace orvane::core {

// The base of an entry; the entry also has `const char* Name` and `u32 Hash`.
using CNameTableHook = boost::intrusive::unordered_set_base_hook<boost::intrusive::store_hash<true>>;

template <class Entry>
class CNameTable {
  struct SKey {
    std::string_view Name;
    u32 Hash;
  };
  struct SKeyHash {
    size_t operator()(const SKey& key) const { return key.Hash; }
    size_t operator()(const Entry& entry) const { return entry.Hash; }
  };
  struct SKeyEqual {
    bool operator()(const SKey& key, const Entry& entry) const { return key.Name == entry.Name; }
    bool operator()(const Entry& entry, const SKey& key) const { return key.Name == entry.Name; }
  };
  struct SEntryHash {
    size_t operator()(const Entry& entry) const { return entry.Hash; }
  };
  struct SEntryEqual {
    bool operator()(const Entry& a, const Entry& b) const { return std::strcmp(a.Name, b.Name) == 0; }
  };
  using Set = boost::intrusive::unordered_set<Entry, boost::intrusive::hash<SEntryHash>,
                                              boost::intrusive::equal<SEntryEqual>,
                                              boost::intrusive::power_2_buckets<true>,
                                              boost::intrusive::constant_time_size<true>>;
  using Bucket = typename Set::bucket_type;
  using BucketTraits = typename Set::bucket_traits;

 public:
  using iterator = typename Set::iterator;

  static u32 hashOf(std::string_view name) { return tbx::ComputeStringHash(name); }

  // The bucket count must be a power of two other than 0 (reported
  // otherwise, and rounded up to one).
  explicit CNameTable(u32 bucketCount) : mSet(makeBuckets(bucketCount)) {}
  CNameTable(const CNameTable&) = delete;
  CNameTable& operator=(const CNameTable&) = delete;

  // The entry of that name; null when none.
  Entry* find(std::string_view name) const { return find(name, hashOf(name)); }
  Entry* find(std::string_view name, u32 hash) const {
    const auto found = mSet.find(SKey{name, hash}, SKeyHash(), SKeyEqual());
    return found != mSet.end() ? const_cast<Entry*>(&*found) : nullptr;
  }
  // Links the entry (its Name and Hash set); the buckets double first when
  // the table is full. False when an entry of that name is linked already.
  bool insert(Entry& entry) {
    if (mSet.size() >= mSet.bucket_count()) grow();
    return mSet.insert(entry).second;
  }
  void erase(Entry& entry) { mSet.erase(mSet.iterator_to(entry)); }
  void clear() { mSet.clear(); }

  size_t size() const { return mSet.size(); }
  size_t bucketCount() const { return mSet.bucket_count(); }
  iterator begin() { return mSet.begin(); }
  iterator end() { return mSet.end(); }

 private:
  BucketTraits makeBuckets(u32 count) {
    const bool valid = count != 0 && (count & (count - 1)) == 0;
    TBX_ASSERT_MSG(valid, "bucket count %u is not a power of two", count);
    u32 rounded = 1;
    while (rounded < count && rounded < 0x80000000u) rounded <<= 1;
    mBuckets.reset(new Bucket[rounded]);
    return BucketTraits(mBuckets.get(), rounded);
  }

  // Doubles the buckets and relinks every entry.
  void grow() {
    const size_t count = mSet.bucket_count() * 2;
    std::unique_ptr<Bucket[]> buckets(new Bucket[count]);
    mSet.rehash(BucketTraits(buckets.get(), count));
    mBuckets = std::move(buckets);
  }

  std::unique_ptr<Bucket[]> mBuckets;
  Set mSet;
};

}  // namespace orvane::core
