// libFuzzer target of animation channels: the input is loaded as a ".bdae"
// through the asset database; then every channel that kept a track handler
// is sampled, with each clip's key data table that suits it, at times before,
// between and after its keys, hinted and through a sample cache. The clip
// table is then played as a streamed animation, block by block through the
// streaming manager, sampling every animated channel over each block's keys;
// and the entries of the library at root offset 100 are read as event tracks
// and fired over spans taken from the input. Last an animator set plays the
// document's clip for a few frames, applied to scene nodes and computed into
// values buffers, with and without an applier table taking changes; a
// blender of two animator sets and a track blender play it with weights
// taken from the input (NaN, negative and huge ones among them), and the
// entries of the library at root offset 100 are read as animation package
// records. A synchronized blender of three animator sets and a caching
// animator over it play a few frames with weights and clip choices taken
// from the input (out-of-range clips among them). Nothing may crash or read outside the image, the clips'
// data and the blocks' chunks. Inputs kept in the tree: tests/fuzz/findings/animation-*.bdae (one is a
// streamed document of three 100 ms blocks whose whole range is 150-250, so
// that a block played before the range and the range's last block both reach
// the block covering its start as their successor, and one a clip sharing
// key times whose first channel fails its load check and names a time source
// past the block's key table); given alone each is run once:
//   build-fuzz/tests/fuzz/animation_fuzz tests/fuzz/findings/animation-*.bdae
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "bdaeFuzzFiles.h"
#include "orvane/collada/CColladaAnimationPackage.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaOnDemandReader.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CEventsManager.h"
#include "orvane/collada/CSceneNodeAnimatorBlender.h"
#include "orvane/collada/CSceneNodeAnimatorCache.h"
#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/collada/CSceneNodeAnimatorSynchronizedBlender.h"
#include "orvane/collada/CSceneNodeAnimatorTrackBlender.h"
#include "orvane/collada/CTrackApplierTable.h"
#include "orvane/collada/CTrackHandler.h"
#include "orvane/collada/SCollada.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "tbx/core/assert.h"

namespace {

using namespace orvane;
using namespace orvane::collada;

std::string gBytes;
constexpr const char* kName = "fuzz.bdae";

// Samples one channel over a clip's key table at times around its keys.
f32 SampleChannel(const CTrackHandler& handler, const u8* channel, const u8* sources) {
  STrackSampleCache cache;
  STrack track;
  track.channel = channel;
  track.keySources = sources;
  track.cache = &cache;
  u8 value[32];
  f32 sum = 0;
  int hint = 0;
  const f32 times[] = {-1000.0f, 0.0f, 16.5f, 33.4f, 100.0f, 1000.0f, 1e6f, 1e9f, -0.0f};
  for (const f32 time : times) {
    for (const bool interpolate : {false, true}) {
      handler.sampleWithHint(track, time, value, &hint, interpolate);
      handler.sample(track, time, value, interpolate);
      sum += static_cast<f32>(value[0]);
    }
  }
  return sum;
}

void Exercise(const CColladaDatabase& db) {
  const res::view view = db.getView();
  const auto* root = reinterpret_cast<const u8*>(db.getCollada());
  const res::array channels = view.arrayOf(root + SLibraryAnimations::kChannels, SAnimationChannel::kSize);
  const u8* table = view.reference(root + SLibraryAnimations::kClipTable, 8);
  if (!table || channels.count == 0) return;
  const res::array clips = view.arrayOf(table, SAnimationClip::kSize);
  CColladaOnDemandReader reader(db.getCollada());
  f32 sum = 0;
  for (u32 c = 0; c < clips.count && c < 8; ++c) {
    u8* record = const_cast<u8*>(clips.at(c, SAnimationClip::kSize)) + SAnimationClip::kData;
    res::onDemandPointer<SAnimationData> data(record, reader, 0);
    const res::span chunk = res::dataSpan(record);
    if (!data.get() || chunk.size() < 8) continue;
    const res::view within(&chunk, 1);
    // A clip's data begins with its key data table.
    const res::array sources = within.arrayOf(chunk.begin, SKeySource::kSize);
    for (u32 i = 0; i < channels.count; ++i) {
      const u8* channel = channels.at(i, SAnimationChannel::kSize);
      const CTrackHandler* handler = runtimeSlot<CTrackHandler>(channel + SAnimationChannel::kHandler);
      if (!handler || checkKeySources(within, channel, sources.first, sources.count)) continue;
      sum += SampleChannel(*handler, channel, sources.first);
    }
  }
  if (sum == 1.0e30f) std::abort();
}

// Streamed play: holders follow times around every block record and across
// the document's whole range; each block that kept its keys drives every
// animated channel (the block checked them against its chunk when it loaded).
void PlayStreamed(const CColladaDatabase& db) {
  CColladaAnimationStreamingManager* streaming = CColladaAnimationStreamingManager::getInst();
  const res::view view = db.getView();
  const auto* root = reinterpret_cast<const u8*>(db.getCollada());
  const res::array channels = view.arrayOf(root + SLibraryAnimations::kChannels, SAnimationChannel::kSize);
  const u8* table = view.reference(root + SLibraryAnimations::kClipTable, 8);
  if (!streaming || !table || channels.count == 0) return;
  const res::array records = view.arrayOf(table, SAnimationClip::kSize);
  std::vector<s32> times;
  for (u32 i = 0; i < records.count && i < 16; ++i) {
    const s32 start = res::readS32(records.at(i, SAnimationClip::kSize));
    const s32 end = res::readS32(records.at(i, SAnimationClip::kSize) + 4);
    for (const s64 t : {s64{start} - 1, s64{start}, s64{end}, s64{end} + 1})
      times.push_back(static_cast<s32>(std::clamp<s64>(t, INT32_MIN, INT32_MAX)));
  }
  const s64 first = res::readS32(root + 48);
  const s64 last = res::readS32(root + 52);
  for (int step = 0; step <= 32; ++step) times.push_back(static_cast<s32>(first + (last - first) * step / 32));
  SAnimationBlockHolder holder, looping;
  f32 sum = 0;
  for (const s32 time : times) {
    streaming->updateHolder({&db, nullptr, time}, holder);
    streaming->updateHolder({&db, nullptr, static_cast<s32>(last - (time - first))}, looping);
    if (!holder.block) continue;
    const res::span chunk = holder.block->getData();
    if (chunk.size() == 0) continue;
    const res::view within(&chunk, 1);
    const res::array sources = within.arrayOf(chunk.begin, SKeySource::kSize);
    for (u32 i = 0; i < channels.count; ++i) {
      const u8* channel = channels.at(i, SAnimationChannel::kSize);
      if (const CTrackHandler* handler = runtimeSlot<CTrackHandler>(channel + SAnimationChannel::kHandler))
        sum += SampleChannel(*handler, channel, sources.first);
    }
  }
  streaming->releaseHolder(holder);
  streaming->releaseHolder(looping);
  if (sum == 1.0e30f) std::abort();
}

void CountEvent(const scene::SEvent* event, void* user) {
  if (event && event->name) ++*static_cast<u32*>(user);
}

// Spans: a few fixed ones, then pairs of floats from the input's last bytes.
void FireEvents(const CColladaDatabase& db, const uint8_t* data, size_t size) {
  const res::view view = db.getView();
  const auto* root = reinterpret_cast<const u8*>(db.getCollada());
  const res::array tracks = view.arrayOf(root + SCollada::kLibrary100, 24);
  std::vector<f32> spans = {0, 1000, -100, 50, 500, 100, 1e9f, -1e9f, 0, 0, 33.3f, 66.7f};
  for (size_t at = size >= 64 ? size - 64 : 0; at + 4 <= size; at += 4) {
    f32 value;
    std::memcpy(&value, data + at, 4);
    spans.push_back(value);
  }
  u32 fired = 0;
  for (u32 i = 0; i < tracks.count && i < 8; ++i) {
    const u8* track = tracks.at(i, 24);
    if (!eventTrackFits(view, track)) continue;
    const CEventsManagerPtr events = new CEventsManager(track);
    events->setEventsCallback(&CountEvent, &fired);
    for (size_t s = 0; s + 1 < spans.size(); s += 2) {
      events->dispatch(spans[s], spans[s + 1]);
      events->dispatchLooped(spans[s], spans[s + 1], 0.0f, 1000.0f);
      events->dispatchLooped(spans[s + 1], spans[s], spans[s], spans[s + 1]);
    }
    events->getEventTime("event");
    events->reset();
  }
  if (fired == 0xFFFFFFFFu) std::abort();
}

int IgnoreValue(const CTrackHandler*, void*, const STrackTargetBinding*, u8, const void*, void*) { return 1; }

// The document's animation set, and a binding whose node transform and
// visibility tracks go to scene nodes and whose float tracks (a particle
// or controller parameter) to floats; other kinds stay without a target.
struct SFuzzBinding {
  explicit SFuzzBinding(const CColladaDatabase& db) : set(new CAnimationSet) {
    set->addAnimationLibrary(db);
    set->compile();
    binding = new CAnimationTarget(set);
    floats.assign(static_cast<size_t>(std::max(set->TrackCount, 0)), 0.0f);
    for (s32 t = 0; t < set->TrackCount; ++t) {
      const s32 kind = set->getTrackTarget(t).type;
      if (set->getTrackHandler(t) == getFloatTrackHandler()) {
        binding->setTarget(t, &floats[static_cast<size_t>(t)]);
        continue;
      }
      if ((kind < 1 || kind > 13) && kind != 28) continue;
      nodes.push_back(new scene::CEmptySceneNode());
      binding->setTarget(t, static_cast<scene::ISceneNode*>(nodes.back().get()));
    }
  }
  CAnimationSetPtr set;
  CAnimationTargetPtr binding;
  std::vector<scene::ISceneNodePtr> nodes;
  std::vector<f32> floats;
};

void PlayAnimatorSet(const CColladaDatabase& db, const uint8_t* data, size_t size) {
  const SFuzzBinding bound(db);
  const CAnimationSetPtr& set = bound.set;
  const CAnimationTargetPtr& binding = bound.binding;
  const CSceneNodeAnimatorSetPtr animator = new CSceneNodeAnimatorSet(set);
  u32 fired = 0;
  animator->setEventsCallback(&CountEvent, &fired);
  CAnimationValuesBuffer buffer(binding);
  buffer.resize(2);
  const u8 mode = size ? data[size / 2] : 0;
  for (const s32 interpolation : {0, 1, 3}) {
    animator->setInterpolationMode(interpolation);
    for (s32 clip = 0; clip < set->getClipCount(); ++clip) {
      animator->setCurrentClip(clip);
      const f32 start = animator->getTimelineController()->getStart();
      const f32 duration = animator->getDuration();
      for (int frame = 0; frame <= 6; ++frame) {
        const f32 time = start + duration * static_cast<f32>(frame) / 4.0f - 10.0f;
        animator->applyAnimation(time, binding);
        animator->computeAnimationValues(time, binding, {&buffer, static_cast<u32>(frame & 1)});
        animator->computeAnimationValuesBetween(time - 33.0f, time, binding, {&buffer, 0});
        for (s32 t = 0; t < set->TrackCount; ++t) {
          u8 value[64];
          animator->getTrackValue(t, time, value);
        }
      }
      if (set->TrackCount == 0) continue;
      const CTrackApplierTablePtr table = new CTrackApplierTable(*binding);
      table->setAllAppliers(&IgnoreValue, true);
      for (s32 t = 0; t < set->TrackCount; t += 2) table->setMode(t, mode);
      binding->setApplyTable(table);
      for (int frame = 0; frame <= 6; ++frame) {
        const f32 time = start + duration * static_cast<f32>(frame) / 3.0f;
        animator->applyAnimation(time, binding);
        animator->computeAnimationValues(time, binding, {&buffer, 1});
        animator->computeAnimationValuesBetween(time - 100.0f, time, binding, {&buffer, 0});
      }
      binding->setApplyTable(nullptr);
    }
  }
  if (fired == 0xFFFFFFFFu) std::abort();
}

// Weights: a few hostile ones, then floats from the input's first bytes.
std::vector<f32> FuzzWeights(const uint8_t* data, size_t size) {
  std::vector<f32> weights = {0.5f,
                              0.5f,
                              0.0f,
                              1.0f,
                              std::numeric_limits<f32>::quiet_NaN(),
                              1.0f,
                              -1.0f,
                              2.0f,
                              std::numeric_limits<f32>::infinity(),
                              0.25f,
                              3.0e38f,
                              3.0e38f,
                              1e-8f,
                              1e-8f,
                              -std::numeric_limits<f32>::infinity(),
                              0.0f};
  for (size_t at = 0; at + 4 <= size && at < 64; at += 4) {
    f32 value;
    std::memcpy(&value, data + at, 4);
    weights.push_back(value);
  }
  return weights;
}

void PlayBlenders(const CColladaDatabase& db, const uint8_t* data, size_t size) {
  const SFuzzBinding bound(db);
  const CAnimationSetPtr& set = bound.set;
  const CAnimationTargetPtr& binding = bound.binding;
  const CSceneNodeAnimatorBlenderPtr blender = new CSceneNodeAnimatorBlender;
  const CSceneNodeAnimatorTrackBlenderPtr trackBlender = new CSceneNodeAnimatorTrackBlender;
  for (int i = 0; i < 2; ++i) {
    const CSceneNodeAnimatorSetPtr input = new CSceneNodeAnimatorSet(set);
    input->setTimelineController(new CLoopingTimelineController);
    blender->addAnimator(input);
    trackBlender->addAnimator(new CSceneNodeAnimatorSet(set));
  }
  const std::vector<f32> weights = FuzzWeights(data, size);
  const CTrackWeightsPtr trackWeights = new CTrackWeights(static_cast<u32>(set->TrackCount));
  for (size_t t = 0; t < trackWeights->Weights.size(); ++t)
    trackWeights->Weights[t] = weights[t % weights.size()];
  trackBlender->setTrackWeights(trackWeights);
  blender->setBinding(binding);
  trackBlender->setBinding(binding);
  CAnimationValuesBuffer buffer(binding);
  buffer.resize(2);
  for (size_t w = 0; w + 1 < weights.size(); w += 2) {
    const f32 time = 100.0f * static_cast<f32>(w) - 50.0f;
    CSceneNodeAnimatorBlenderBase* const both[] = {blender.get(), trackBlender.get()};
    for (CSceneNodeAnimatorBlenderBase* each : both) {
      each->setWeight(0, weights[w]);
      each->setWeight(1, weights[w + 1]);
      each->setAdditive((w / 2) % 3 == 2);
      each->applyAnimation(time, binding);
      each->computeAnimationValues(time, binding, {&buffer, static_cast<u32>(w & 1)});
    }
  }
}

void PlaySynchronized(const CColladaDatabase& db, const uint8_t* data, size_t size) {
  const SFuzzBinding bound(db);
  const CAnimationTargetPtr& binding = bound.binding;
  const CSceneNodeAnimatorSynchronizedBlenderPtr blender =
      new CSceneNodeAnimatorSynchronizedBlender(db, bound.set);
  blender->setAnimatorCount(3);
  blender->setBinding(binding);
  blender->onAttach(nullptr, binding);
  const CSceneNodeAnimatorCachePtr cache = new CSceneNodeAnimatorCache(bound.set);
  cache->setAnimator(blender);
  cache->setBinding(binding);
  cache->onAttach(nullptr, binding);
  const std::vector<f32> weights = FuzzWeights(data, size);
  CAnimationValuesBuffer buffer(binding);
  buffer.resize(2);
  for (size_t w = 0; w + 2 < weights.size(); w += 3) {
    const u8 choice = size ? data[(w * 7) % size] : 0;
    blender->setChildAnimation(static_cast<s32>(w % 4), choice % 3 - 1, choice / 64 - 1);
    for (s32 i = 0; i < 3; ++i) blender->setWeight(i, weights[w + static_cast<size_t>(i)]);
    blender->setAdditive(choice & 1);
    blender->getTimelineController()->setLooping((choice & 2) != 0);
    blender->getTimelineController()->setSpeed((choice & 4) != 0 ? -1.0f : 1.0f);
    if ((choice & 8) != 0 && bound.set->TrackCount > 0) {
      // Every other track moves the object by its change.
      CTrackMaskPtr moving = new CTrackMask(static_cast<u32>(bound.set->TrackCount));
      for (s32 t = 1; t < bound.set->TrackCount; t += 2) moving->clear(t);
      binding->setMotionState(new CAnimationMotionState(moving));
    } else {
      binding->setMotionState(nullptr);
    }
    const f32 delta = weights[w] * 100.0f;
    ++binding->AnimateCount;
    blender->applyAnimation(delta, binding);
    blender->computeAnimationValues(delta, binding, {&buffer, static_cast<u32>(w & 1)});
    cache->computeAnimationValues(delta, binding, {&buffer, 0});
    cache->computeAnimationValues(delta, binding, {&buffer, 1});
    cache->applyAnimationValues(delta, binding);
  }
}

void BuildPackages(CColladaDatabase& db) {
  const u32 count = db.getLibraryCount(100, 64);
  for (u32 i = 0; i < count && i < 8; ++i) {
    const IReferenceCountedPtr built =
        db.getFactory()->createAnimationPackage(db, db.getLibraryEntry(100, 64, static_cast<s32>(i)));
    if (auto* package = dynamic_cast<CColladaAnimationPackage*>(built.get())) {
      package->findClip(nullptr);
      package->findClip("idle");
    }
  }
}

CResFileManager* Manager() {
  static CResFileManager* manager = MakeFuzzResFileManager(gBytes, kName);
  return manager;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  CResFileManager* manager = Manager();
  gBytes.assign(reinterpret_cast<const char*>(data), size);
  {
    CColladaDatabase db(kName, CResFileManager::ELF_ANIMATIONS | CResFileManager::ELF_PRELOAD, nullptr);
    if (db.getResFile()) {
      Exercise(db);
      PlayStreamed(db);
      FireEvents(db, data, size);
      PlayAnimatorSet(db, data, size);
      PlayBlenders(db, data, size);
      PlaySynchronized(db, data, size);
      BuildPackages(db);
    }
  }
  manager->unloadAll();
  return 0;
}
