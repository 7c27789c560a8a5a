/*
 * Keeps one bit per track in 32-bit words and turns such a mask into a list of track numbers. A
 * mask starts with its tracks set; single tracks are then switched, or whole masks combined word
 * by word if their track counts agree. setAll and invert keep the bits past the last track clear,
 * and isEmpty relies on that because it compares whole words.
 */
#include "orvane/collada/CTrackMask.h"

#include <algorithm>

#include "tbx/core/assert.h"

namespace orvane::collada {

// Zero tracks still get one word; 33 tracks get (33 + 31) / 32 = 2 words.
CTrackMask::CTrackMask(u32 trackCount)
    : TrackCount(trackCount), Words(std::max(1u, (trackCount + 31) / 32), 0) {
  setAll();
}

// The reference-counted base is built afresh, so the copy does not inherit the source's count.
CTrackMask::CTrackMask(const CTrackMask& other)
    : IReferenceCounted(), TrackCount(other.TrackCount), Words(other.Words) {}

bool CTrackMask::inRange(s32 track) const {
  const bool ok = track >= 0 && static_cast<u32>(track) < TrackCount;
  TBX_ASSERT_MSG(ok, "track %d outside a mask of %u tracks", track, TrackCount);
  return ok;
}

void CTrackMask::set(s32 track) {
  if (inRange(track)) Words[static_cast<u32>(track) / 32] |= 1u << (static_cast<u32>(track) % 32);
}

void CTrackMask::clear(s32 track) {
  if (inRange(track)) Words[static_cast<u32>(track) / 32] &= ~(1u << (static_cast<u32>(track) % 32));
}

bool CTrackMask::test(s32 track) const {
  // Unlike set and clear, a track out of range answers false without an assertion.
  return track >= 0 && static_cast<u32>(track) < TrackCount &&
         (Words[static_cast<u32>(track) / 32] >> (static_cast<u32>(track) % 32) & 1u) != 0;
}

void CTrackMask::setAll() {
  std::fill(Words.begin(), Words.end(), 0u);
  for (u32 w = 0; w < TrackCount / 32; ++w) Words[w] = 0xFFFFFFFFu;
  // For 40 tracks word 0 is full and word 1 becomes (1 << 8) - 1 = 0xFF; 64 tracks leave no
  // partial word to write.
  if (TrackCount % 32) Words[TrackCount / 32] = (1u << (TrackCount % 32)) - 1u;
}

bool CTrackMask::isEmpty() const {
  return std::all_of(Words.begin(), Words.end(), [](u32 w) { return w == 0; });
}

bool CTrackMask::assign(const CTrackMask& other) {
  TBX_ASSERT_MSG(other.TrackCount == TrackCount, "masks of %u and %u tracks", TrackCount, other.TrackCount);
  if (other.TrackCount != TrackCount) return false;
  Words = other.Words;
  return true;
}

bool CTrackMask::intersect(const CTrackMask& other) {
  TBX_ASSERT_MSG(other.TrackCount == TrackCount, "masks of %u and %u tracks", TrackCount, other.TrackCount);
  if (other.TrackCount != TrackCount) return false;
  for (size_t w = 0; w < Words.size(); ++w) Words[w] &= other.Words[w];
  return true;
}

void CTrackMask::invert() {
  for (u32& w : Words) w = ~w;
  // Bits past the tracks stay clear, so a mask of no track reads as empty.
  const u32 full = TrackCount / 32;
  // Matters for zero tracks, whose one spare word was just inverted to ones.
  for (u32 w = full + (TrackCount % 32 ? 1 : 0); w < Words.size(); ++w) Words[w] = 0;
  if (TrackCount % 32) Words[full] &= (1u << (TrackCount % 32)) - 1u;
}

void CTrackIndexList::fill(const CTrackMask& mask) {
  Indices.clear();
  for (u32 t = 0; t < mask.getTrackCount(); ++t)
    if (mask.test(static_cast<s32>(t))) Indices.push_back(static_cast<u16>(t));
}

void CTrackIndexList::fillAll(u32 count) {
  Indices.resize(count);
  for (u32 t = 0; t < count; ++t) Indices[t] = static_cast<u16>(t);
}

}  // namespace orvane::collada
