// Which animation track kinds may share one track of an animation set: every
// kind with itself, and the kinds of a few groups (the parts of a position,
// of a rotation, of a scale, and the like) with each other.
#pragma once

#include <bitset>
#include <memory>
#include <string>
#include <vector>

#include "orvane/core/orvaneTypes.h"

namespace orvane::collada {

// Track kinds run from 0 to 124.
inline constexpr s32 kTrackKindCount = 125;

using CTrackKindRow = std::bitset<kTrackKindCount>;

// Row r, bit c: kind c may share a track with kind r. The same table every
// time it is built.
const CTrackKindRow* buildTrackKindCompatibility();

// Whether tracks of kinds a and b may be one track. A kind outside 0 to 124
// matches nothing (a file's kind is data, not a programming error).
bool areTrackKindsCompatible(s32 a, s32 b);

// What an animation set's track filter filters: something with a name.
class ITrackFilterObject {
 public:
  virtual ~ITrackFilterObject() = default;
  virtual const char* getName() const = 0;
};

// The record completeFilterEntries makes for an entry.
struct STrackFilterRecord {
  std::string name;  // the filtered object's
  u32 value = 0;     // the entry's
};

// An entry of a track filter.
struct STrackFilterEntry {
  u32 counter = 0;
  u32 value = 0;
  const ITrackFilterObject* object = nullptr;
  std::unique_ptr<STrackFilterRecord> record;
  // The record was made: completing again makes no other.
  bool recordMade = false;
};

// Every entry's counter back to 0 and its record released (the flag too,
// so that the next completion makes a new record).
void resetFilterEntries(std::vector<STrackFilterEntry>& entries);
// A record for every entry that has none made yet.
void completeFilterEntries(std::vector<STrackFilterEntry>& entries);

}  // namespace orvane::collada
