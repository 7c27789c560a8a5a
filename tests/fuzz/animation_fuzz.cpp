// libFuzzer target of animation channels: the input is loaded as a ".bdae"
// through the asset database; then every channel that kept a track handler
// is sampled, with each clip's key data table that suits it, at times before,
// between and after its keys, hinted and through a sample cache. Nothing may
// crash or read outside the image and the clip's data.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bdaeFuzzFiles.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaOnDemandReader.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CTrackHandler.h"
#include "orvane/collada/SCollada.h"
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
    if (db.getResFile()) Exercise(db);
  }
  manager->unloadAll();
  return 0;
}
