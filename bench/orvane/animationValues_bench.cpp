// Animation values and streaming, each against the plain work it wraps, both
// sides timed alternately in one run (sideBySide.h): the blend of two layers
// over 10,000 3-vector tracks through the track handler against a bare
// weighted-sum loop over the same floats; and a 200-block streamed clip
// played at 60 frames a second through the streaming manager's holder
// against reading and inflating the same chunks with stdio and zlib.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bdaeWriter.h"
#include "benchInstances.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CTrackHandler.h"
#include "orvane/io/CTbxFileSystem.h"
#include "sideBySide.h"
#include "streamedDocument.h"
#include "tbx/io/fs.h"

namespace {

using namespace orvane;
using namespace orvane::collada;
namespace bdae = lanthorn::test::bdae;

constexpr int kTracks = 10000;

// Times the handler's blend, called once per track, against the same sums written out in place.
// Both read the same values and weights, but each writes to an array of its own.
void BM_BlendTwoLayers10000Vectors(benchmark::State& state) {
  // Track t: its value in layer 0, then in layer 1.
  std::vector<f32> values(kTracks * 6);
  // The values run from 0 to 12 in steps of an eighth, which a float holds exactly.
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<f32>(i % 97) * 0.125f;
  std::vector<f32> bare(kTracks * 3), blended(kTracks * 3);
  const f32 weights[2] = {0.25f, 0.75f};
  // The handler is fetched once, outside the timing, so the blend side measures the calls alone.
  const CTrackHandler& handler = *getTrackHandlerMember(12);
  bench::sideBySide(
      state, "bare",
      [&] {
        for (int t = 0; t < kTracks; ++t) {
          // A track takes six floats in and three out, so track 2 reads from float 12 and writes
          // from float 6.
          const f32* v = &values[static_cast<size_t>(t) * 6];
          f32* out = &bare[static_cast<size_t>(t) * 3];
          // Track 0 has 0 in layer 0 and 0.375 in layer 1 for its first component, which gives 0 *
          // 0.25 + 0.375 * 0.75 = 0.28125.
          for (int c = 0; c < 3; ++c) out[c] = v[c] * weights[0] + v[3 + c] * weights[1];
        }
        benchmark::DoNotOptimize(bare.data());
      },
      "blend",
      [&] {
        for (int t = 0; t < kTracks; ++t)
          handler.blend(&values[static_cast<size_t>(t) * 6], weights, 2, &blended[static_cast<size_t>(t) * 3]);
        benchmark::DoNotOptimize(blended.data());
      });
}
BENCHMARK(BM_BlendTwoLayers10000Vectors)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

constexpr int kBlocks = 200;
// With 200 blocks of 100 the clip lasts 20,000, or about 1,200 frames of 16.67, roughly six to a
// block.
constexpr s32 kBlockLength = 100;

struct SStreamedFixture {
  std::string folder;
  std::string path;
  // Where each chunk lies in the file and its stored and inflated sizes, which lets the plain side
  // read the chunks without parsing the document.
  std::vector<bdae::Written::Chunk> chunks;
};

// Writes the document on the first call and hands out the same fixture afterwards. The benchmark
// library may enter a benchmark function several times while it settles the iteration count, and
// the file is not written again for that.
const SStreamedFixture& streamedFixture() {
  static const SStreamedFixture fixture = [] {
    SStreamedFixture f;
    f.folder = (std::filesystem::temp_directory_path() / ("lanthorn-stream-bench-" + std::to_string(std::rand())))
                   .string();
    std::filesystem::create_directories(f.folder);
    f.path = f.folder + "/streamed.bdae";
    bdae::Written written;
    // The call also fills written, so the chunks can be taken from it only afterwards.
    const std::string bytes = test::StreamedDocument(
        {.blocks = test::EvenBlocks(kBlocks, kBlockLength), .zlib = true, .padding = 16384}, &written);
    f.chunks = written.chunks;
    bdae::WriteFile(f.path, bytes);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(streamedFixture().folder, ignored);
    });
    return f;
  }();
  return fixture;
}

// Times one whole playback of the clip through a holder against one pass over all its chunks, each
// read and inflated once.
void BM_PlayStreamedClipAt60Fps(benchmark::State& state) {
  const SStreamedFixture& fixture = streamedFixture();
  const orvane::bench::CBenchFs fs;
  io::IFileSystemPtr fileSystem(new io::CTbxFileSystem());
  boost::intrusive_ptr<CResFileManager> manager(new CResFileManager(fileSystem));
  boost::intrusive_ptr<CColladaAnimationStreamingManager> streaming = orvane::bench::StreamingManager();
  CColladaDatabase database(fixture.path.c_str(), 0, nullptr);
  if (!database.getResFile()) state.SkipWithError("the document did not load");
  // Kept outside the timed code so that their capacity lasts from chunk to chunk and run to run;
  // once the largest chunk has been met, resize no longer allocates.
  std::vector<u8> stored, inflated;
  bench::sideBySide(
      state, "read_uncompress",
      [&] {
        std::FILE* file = std::fopen(fixture.path.c_str(), "rb");
        for (const bdae::Written::Chunk& chunk : fixture.chunks) {
          stored.resize(chunk.stored);
          inflated.resize(chunk.size);
          std::fseek(file, static_cast<long>(chunk.position), SEEK_SET);
          // A short read stops the program, since a time taken over partial data would mean
          // nothing.
          if (std::fread(stored.data(), 1, stored.size(), file) != stored.size()) std::abort();
          // uncompress reads the room available from this variable and writes the inflated length
          // back to it, so it is set again for each chunk.
          uLongf size = chunk.size;
          uncompress(inflated.data(), &size, stored.data(), chunk.stored);
          benchmark::DoNotOptimize(inflated.data());
        }
        std::fclose(file);
      },
      "update_holder",
      [&] {
        // A new holder for each run makes every playback start with no block held over from the
        // last one.
        SAnimationBlockHolder holder;
        for (f64 t = 0; t < kBlocks * kBlockLength; t += 1000.0 / 60.0) {
          // The frame time is cut to a whole number: 0, 16, 33, 50 and so on.
          streaming->updateHolder({&database, nullptr, static_cast<s32>(t)}, holder);
          benchmark::DoNotOptimize(holder.block);
        }
        // The holder is given back before it goes out of scope, and that cost counts as part of
        // the playback.
        streaming->releaseHolder(holder);
      });
}
BENCHMARK(BM_PlayStreamedClipAt60Fps)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
