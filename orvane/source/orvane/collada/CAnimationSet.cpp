/*
 * Merges the animation channels of several Collada libraries into one sorted list of tracks and
 * finds, for each clip and track, where the value comes from. Each library counts as one clip
 * under the same index. Libraries are added first; compile then gathers tracks through addTrack,
 * binds them to the clips through bind, and lays out bindings, value offsets and clip times.
 * TrackTargets and TrackHandlers run in parallel, so an insert or erase in one must be matched in
 * the other. Track indexes shift while compile runs and are settled only when it ends.
 */
#include "orvane/collada/CAnimationSet.h"

#include <algorithm>
#include <cstring>

#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CTrackHandler.h"
#include "orvane/collada/trackKindCompatibility.h"
#include "orvane/os.h"
#include "tbx/core/assert.h"

namespace orvane::collada {
namespace {

// The load flags of a library added by its url.
constexpr u32 kLibraryLoadFlags = 28;

// The target of a channel, its texts read through the document's view; a
// record outside the view gives a target without a type.
STrackTarget readTarget(const res::view& view, const u8* channel) {
  // The name starts as an empty string because trackTargetLess and isSameTrack pass it to strcmp
  // without a null check.
  STrackTarget target;
  target.name = "";
  const u8* record = view.reference(channel + SAnimationChannel::kTarget, SChannelTarget::kSize);
  if (!record) return target;
  target.record = record;
  if (const char* name = view.text(record + SChannelTarget::kName)) target.name = name;
  target.type = res::readS32(record + SChannelTarget::kKind);
  // Material parameter and texture-transform tracks name their parameter.
  if (target.type >= 118 && target.type <= 123)
    target.parameter = view.text(record + SChannelTarget::kParameterName);
  else
    target.subIndex = record[SChannelTarget::kSubId];
  return target;
}

bool sameText(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace

res::array CAnimationSet::getChannels(const CColladaDatabase& database) {
  const SCollada* root = database.getCollada();
  if (!root) return {};
  return database.getView().arrayOf(reinterpret_cast<const u8*>(root) + SLibraryAnimations::kChannels,
                                    SAnimationChannel::kSize);
}

// This is the sort order of TrackTargets, not a test for duplicates. Two tracks of kind 18 with
// the same name and sub-indexes 0 and 1 rank as equal here, although isSameTrack tells them apart.
bool trackTargetLess(const STrackTarget& a, const STrackTarget& b) {
  if (a.type != b.type) return a.type < b.type;
  if (a.type == 124 && a.subIndex != b.subIndex) return a.subIndex < b.subIndex;
  return std::strcmp(a.name, b.name) < 0;
}

// The kinds need only be compatible, so a channel may join a track of another kind; the track
// keeps the kind of the channel that created it. A target without a type matches nothing, not even
// another one without a type.
bool isSameTrack(const STrackTarget& track, const STrackTarget& target) {
  if (track.type == -1 || target.type == -1) return false;
  if (!areTrackKindsCompatible(track.type, target.type)) return false;
  if (std::strcmp(track.name, target.name) != 0) return false;
  if (target.type == 18 || target.type == 124) return track.subIndex == target.subIndex;
  if (target.type >= 118 && target.type <= 123) return sameText(track.parameter, target.parameter);
  return true;
}

CAnimationSet::~CAnimationSet() = default;

// A library whose resource file is already in the set gets the existing index back, so adding it
// twice makes no second clip.
s32 CAnimationSet::addAnimationLibrary(const CColladaDatabase& database) {
  for (size_t i = 0; i < Libraries.size(); ++i)
    if (Libraries[i].getResFile() == database.getResFile()) return static_cast<s32>(i);
  Libraries.push_back(database);
  return static_cast<s32>(Libraries.size()) - 1;
}

s32 CAnimationSet::addAnimationLibrary(const char* url) {
  CResFileManager* manager = CResFileManager::getInst();
  CResFilePtr file = manager && url ? manager->load(url, kLibraryLoadFlags) : nullptr;
  if (!file) {
    os::logf(ELL_ERROR, "CAnimationSet::addAnimationLibrary: Unable to add url: %s\n", url ? url : "");
    return -1;
  }
  const CColladaDatabase database(file, CColladaFactory::getDefault());
  return addAnimationLibrary(database);
}

// A channel pointer does not say which library it belongs to, so the owner is found by asking each
// library's view whether the record lies inside it.
s32 CAnimationSet::libraryOf(const u8* record) const {
  for (size_t i = 0; i < Libraries.size(); ++i)
    if (Libraries[i].getView().holds(record, SAnimationChannel::kSize)) return static_cast<s32>(i);
  return -1;
}

// Returns the channel's track index, or -1 when no library holds the channel or it can start no
// track. The index holds only until the next insert, which may shift it.
s32 CAnimationSet::addTrack(const u8* channel) {
  const s32 library = libraryOf(channel);
  if (library < 0) return -1;
  const res::view view = Libraries[static_cast<size_t>(library)].getView();
  const STrackTarget target = readTarget(view, channel);
  // The whole list is searched because compatible kinds can sort far apart. This comes before the
  // handler check, so a channel without a handler still gets the index of a track that is already
  // there.
  for (size_t i = 0; i < TrackTargets.size(); ++i)
    if (isSameTrack(TrackTargets[i], target)) return static_cast<s32>(i);
  // The handler the loader chose for the channel after checking its records
  // and keys; none for a channel it refused.
  CTrackHandler* handler =
      target.record ? runtimeSlot<CTrackHandler>(channel + SAnimationChannel::kHandler) : nullptr;
  if (!handler) return -1;
  const auto at = std::lower_bound(TrackTargets.begin(), TrackTargets.end(), target, trackTargetLess);
  // The position is turned into a number before the insert, which may invalidate the iterator; the
  // same number then places the handler.
  const auto index = at - TrackTargets.begin();
  TrackTargets.insert(at, target);
  TrackHandlers.insert(TrackHandlers.begin() + index, handler);
  return static_cast<s32>(index);
}

// The sources are tried in order: the clip's own channel, a constant from the library's document,
// then a constant from the filter. A channel that is found but has no handler ends the search at
// once, with no fallback to a constant.
SAnimationBinding CAnimationSet::bind(s32 clip, const STrackTarget& target) {
  CColladaDatabase& database = Libraries[static_cast<size_t>(clip)];
  const void* extra = target.type == 118 ? static_cast<const void*>(&target.parameter)
                                         : static_cast<const void*>(&target.subIndex);
  if (const u8* channel = database.findChannelByTarget(target.name, target.type, extra)) {
    // A channel the loader refused (no handler) is not played.
    CTrackHandler* handler = runtimeSlot<CTrackHandler>(channel + SAnimationChannel::kHandler);
    if (!handler) return {};
    return {SAnimationBinding::EK_ANIMATED, channel, handler};
  }
  const void* value = nullptr;
  const void* subId = target.type == 118 ? static_cast<const void*>(target.parameter)
                                         : static_cast<const void*>(&target.subIndex);
  if (target.type >= 0 && database.resolveAnimationTarget(target.name, target.type, &value, subId) && value)
    return {SAnimationBinding::EK_CONSTANT, value};
  if (Filter && Filter->resolve(target, &value) && value) return {SAnimationBinding::EK_CONSTANT, value};
  return {};
}

const u8* CAnimationSet::getClipHeader(s32 clip) const {
  if (clip < 0 || clip >= getClipCount()) return nullptr;
  const CColladaDatabase& database = Libraries[static_cast<size_t>(clip)];
  const SCollada* root = database.getCollada();
  if (!root) return nullptr;
  return database.getView().reference(reinterpret_cast<const u8*>(root) + SLibraryAnimations::kReference,
                                      SAnimationClipHeader::kSize);
}

void CAnimationSet::compile() {
  if (Libraries.empty()) {
    TBX_ASSERT_MSG(false, "an animation set compiled without libraries");
    return;
  }
  // The first library's channel count is just a starting capacity; further libraries may add more
  // tracks.
  const u32 first = getChannels(Libraries[0]).count;
  TrackTargets.reserve(first);
  TrackHandlers.reserve(first);
  // The filter's entries are reset and begin is called before the first accept; end runs after the
  // last channel is gathered and before anything is bound.
  if (Filter) {
    resetFilterEntries(Filter->Entries);
    Filter->begin();
  }
  for (const CColladaDatabase& library : Libraries) {
    const res::array channels = getChannels(library);
    const res::view view = library.getView();
    for (u32 i = 0; i < channels.count; ++i) {
      const u8* channel = channels.at(i, SAnimationChannel::kSize);
      if (!Filter || Filter->accept(readTarget(view, channel))) addTrack(channel);
    }
  }
  if (Filter) Filter->end(TrackTargets, TrackHandlers);
  const s32 clips = getClipCount();
  std::vector<SAnimationBinding> bindings;
  // The index moves on only when a track is kept, because an erase brings the next track into the
  // same place.
  for (size_t t = 0; t < TrackTargets.size();) {
    bool missing = false;
    for (s32 c = 0; c < clips; ++c) {
      const SAnimationBinding binding = bind(c, TrackTargets[t]);
      missing = missing || binding.Kind == SAnimationBinding::EK_NONE;
      bindings.push_back(binding);
    }
    // One library binds every track it gave; only a clip lacking a track
    // can drop it.
    if (missing && clips > 1 && !KeepMissingTracks) {
      // Takes back the entries just pushed for this track, one per clip. With 3 clips and 2 tracks
      // kept so far, the list shrinks from 9 back to 6.
      bindings.resize(bindings.size() - static_cast<size_t>(clips));
      TrackTargets.erase(TrackTargets.begin() + static_cast<std::ptrdiff_t>(t));
      TrackHandlers.erase(TrackHandlers.begin() + static_cast<std::ptrdiff_t>(t));
      continue;
    }
    ++t;
  }
  TrackCount = static_cast<s32>(TrackTargets.size());
  // Gathered track-major above; stored clip-major.
  Bindings.assign(static_cast<size_t>(clips) * TrackTargets.size(), SAnimationBinding{});
  for (size_t t = 0; t < TrackTargets.size(); ++t)
    for (s32 c = 0; c < clips; ++c) {
      // With 2 clips and 3 tracks, the binding of clip 1 and track 0 is read from 0 * 2 + 1 = 1
      // and stored at 1 * 3 + 0 = 3.
      SAnimationBinding& binding = Bindings[static_cast<size_t>(c) * TrackTargets.size() + t];
      binding = bindings[t * static_cast<size_t>(clips) + c];
      // A constant comes out of bind without a handler, so it borrows the one of its track.
      if (binding.Kind == SAnimationBinding::EK_CONSTANT) binding.Handler = TrackHandlers[t];
    }
  ValueSizes.resize(TrackTargets.size());
  ValueOffsets.resize(TrackTargets.size());
  // Offsets are a running sum of the sizes before them: sizes 12, 16 and 4 give offsets 0, 12 and
  // 28.
  u32 offset = 0;
  for (size_t t = 0; t < TrackTargets.size(); ++t) {
    ValueSizes[t] = static_cast<u8>(TrackHandlers[t]->getValueSize());
    ValueOffsets[t] = offset;
    offset += ValueSizes[t];
  }
  StartTimes.assign(static_cast<size_t>(clips), 0.0f);
  EndTimes.assign(static_cast<size_t>(clips), 0.0f);
  Durations.assign(static_cast<size_t>(clips), 0.0f);
  // A clip without a header keeps zero for its start, end and duration.
  for (s32 c = 0; c < clips; ++c) {
    const u8* header = getClipHeader(c);
    if (!header) continue;
    StartTimes[c] = static_cast<f32>(res::readS32(header + SAnimationClipHeader::kStart));
    EndTimes[c] = static_cast<f32>(res::readS32(header + SAnimationClipHeader::kEnd));
    Durations[c] = EndTimes[c] - StartTimes[c];
  }
  // Counting waits until the tracks are final, so a counter takes in only tracks that survived the
  // drop above. Entries without an object or a name are passed over.
  if (Filter) {
    for (STrackFilterEntry& entry : Filter->Entries) {
      const char* name = entry.object ? entry.object->getName() : nullptr;
      if (!name) continue;
      for (const STrackTarget& target : TrackTargets)
        if (std::strcmp(target.name, name) == 0) ++entry.counter;
    }
    completeFilterEntries(Filter->Entries);
  }
}

}  // namespace orvane::collada
