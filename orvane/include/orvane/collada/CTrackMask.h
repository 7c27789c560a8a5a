// Masks of animation tracks (one bit per track) and the ordered lists of
// track indices that the evaluation walks.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::collada {

class CTrackMask : public IReferenceCounted {
 public:
  // Every track's bit set.
  explicit CTrackMask(u32 trackCount);
  CTrackMask(const CTrackMask& other);
  CTrackMask& operator=(const CTrackMask&) = delete;

  u32 getTrackCount() const { return TrackCount; }
  // Precondition: 0 <= track < the track count (reported otherwise, and
  // nothing changes).
  void set(s32 track);
  void clear(s32 track);
  bool test(s32 track) const;
  // Sets the bits of the tracks and clears the rest of the last word.
  void setAll();
  // No word has a bit set (also for 0 tracks).
  bool isEmpty() const;
  // Both masks must count the same tracks (reported otherwise; false, and
  // nothing changes).
  bool assign(const CTrackMask& other);
  bool intersect(const CTrackMask& other);
  // Complements the tracks' bits; the bits past them stay clear.
  void invert();
  // At least one word, also for 0 tracks.
  const std::vector<u32>& getWords() const { return Words; }
  u32 getStorageSize() const { return static_cast<u32>(Words.size() * 4); }

 private:
  bool inRange(s32 track) const;

  u32 TrackCount;
  std::vector<u32> Words;
};

using CTrackMaskPtr = boost::intrusive_ptr<CTrackMask>;

class CTrackIndexList : public IReferenceCounted {
 public:
  explicit CTrackIndexList(u32 capacity) { Indices.reserve(capacity); }
  // Every track of the mask, in increasing order.
  void fill(const CTrackMask& mask);
  // Every track from 0 to count - 1.
  void fillAll(u32 count);

  std::vector<u16> Indices;
};

using CTrackIndexListPtr = boost::intrusive_ptr<CTrackIndexList>;

}  // namespace orvane::collada
