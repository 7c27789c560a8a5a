// The tracks of the animation clips of one or more documents gathered into
// one table: each track one animated target (a node transform component, a
// material parameter...), each clip one document. For every clip and track
// the set says where the track's values lie in that clip (an animated
// channel, a constant value or nothing), and per track the size and offset
// of its value in a values buffer, per clip its start, end and duration.
#pragma once

#include <memory>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/trackKindCompatibility.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::collada {

class CTrackHandler;

// What a track animates: read once from a channel's target record
// (SChannelTarget), with its texts resolved in the document that holds it.
struct STrackTarget {
  const u8* record = nullptr;       // the SChannelTarget record
  const char* name = nullptr;       // never null: the empty text for none
  s32 type = -1;                    // -1: no type; 0 to 124 otherwise
  u8 subIndex = 0;                  // types 18 and 124
  const char* parameter = nullptr;  // types 118 to 123: the parameter's name
};

// Where a track's values lie in one clip.
struct SAnimationBinding {
  enum EKind : u32 { EK_NONE = 0, EK_CONSTANT = 1, EK_ANIMATED = 2 };
  u32 Kind = EK_NONE;
  // Animated: the channel record in the clip's document; constant: the value.
  const void* Data = nullptr;
  // Animated: the channel's handler; constant: the track's.
  CTrackHandler* Handler = nullptr;
};

// Chooses the tracks of a set while it compiles, and may give a constant
// value for a track that a clip lacks. Each compilation starts the entries
// afresh (counters 0, records released) and ends with every entry counting
// the set's tracks that animate its object (by name) and holding a record
// of that object's name and the entry's value.
class ITrackFilter {
 public:
  virtual ~ITrackFilter() = default;
  virtual void begin() {}
  virtual bool accept(const STrackTarget& target) = 0;
  // True with `*value` set when the filter has a value for the track.
  virtual bool resolve(const STrackTarget& target, const void** value) = 0;
  virtual void end(std::vector<STrackTarget>& targets, std::vector<CTrackHandler*>& handlers) {
    (void)targets;
    (void)handlers;
  }

  std::vector<STrackFilterEntry> Entries;
};

class CAnimationSet : public IReferenceCounted {
 public:
  CAnimationSet() = default;
  ~CAnimationSet() override;
  CAnimationSet(const CAnimationSet&) = delete;
  CAnimationSet& operator=(const CAnimationSet&) = delete;

  // Non-zero: a track that some clip can neither find nor resolve stays,
  // with an empty binding there; zero: compile drops it.
  virtual void setKeepMissingTracks(s32 keep) { KeepMissingTracks = keep; }
  virtual const STrackTarget& getTrackTarget(s32 index) const {
    return TrackTargets.at(static_cast<size_t>(index));
  }
  virtual CTrackHandler* getTrackHandler(s32 index) const {
    return TrackHandlers.at(static_cast<size_t>(index));
  }
  // The clip index of the document; the same document (the same loaded
  // file) twice gives the same index.
  virtual s32 addAnimationLibrary(const CColladaDatabase& database);
  // Loads the file; -1 (logged) when it does not load.
  virtual s32 addAnimationLibrary(const char* url);
  // Gathers the tracks of every clip and binds them; after the last library
  // was added and before any animator uses the set.
  virtual void compile();
  // The track of the channel (of a document of the set): an existing track
  // that animates the same target, or a new one at its place in the track
  // order. Answers the track's index, -1 when the channel has no track
  // handler or lies in no document of the set.
  virtual s32 addTrack(const u8* channel);

  // The set owns the filter; null removes it.
  void setFilter(std::unique_ptr<ITrackFilter> filter) { Filter = std::move(filter); }

  // Where track `track`'s values lie in clip `clip`.
  const SAnimationBinding& getBinding(s32 clip, s32 track) const {
    return Bindings.at(static_cast<size_t>(clip) * static_cast<size_t>(TrackCount) +
                       static_cast<size_t>(track));
  }
  s32 getClipCount() const { return static_cast<s32>(Libraries.size()); }
  // The animation channels of a document (SAnimationChannel records).
  static res::array getChannels(const CColladaDatabase& database);
  // The clip's header (SAnimationClipHeader), null when the document has none.
  const u8* getClipHeader(s32 clip) const;

  s32 KeepMissingTracks = 0;
  std::vector<STrackTarget> TrackTargets;  // in track order
  std::vector<CTrackHandler*> TrackHandlers;
  s32 TrackCount = 0;
  std::vector<u8> ValueSizes;
  // Byte offsets of the tracks' values: 32-bit, so large sets never wrap
  // into each other's storage.
  std::vector<u32> ValueOffsets;
  std::vector<CColladaDatabase> Libraries;  // clip index = library index
  std::vector<SAnimationBinding> Bindings;  // clip-major: clip * TrackCount + track
  std::vector<f32> StartTimes;
  std::vector<f32> EndTimes;
  std::vector<f32> Durations;

 private:
  // The library whose document holds the record; -1 for none.
  s32 libraryOf(const u8* record) const;
  // The track's channel in a clip, or its constant value there.
  SAnimationBinding bind(s32 clip, const STrackTarget& target);

  std::unique_ptr<ITrackFilter> Filter;
};

using CAnimationSetPtr = boost::intrusive_ptr<CAnimationSet>;

// Track order: smaller type first; for two of type 124 the smaller sub-index;
// otherwise the names as unsigned bytes.
bool trackTargetLess(const STrackTarget& a, const STrackTarget& b);
// Whether a channel's target is an existing track's: valid compatible types,
// equal names, and for types 18 and 124 equal sub-indices, for 118 equal
// parameter names.
bool isSameTrack(const STrackTarget& track, const STrackTarget& target);

}  // namespace orvane::collada
