// Tile sets and the terrain tile pool.
// - A tile set of 200 tiles with 16 variations each loaded into a fresh
//   CTileSet, against the engine building the same file's scene alone (aim:
//   a ratio of 1.3 or better). Both load the file anew each round.
// - A million acquire and release pairs of the tile pool, against a plain
//   std::vector free list popped and pushed as often (aim: 2 or better, with
//   no allocation after construction).
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "LogManager/LogManager.h"
#include "Orvane/CustomColladaFactory.h"
#include "Orvane/MainOrvaneDevice.h"
#include "TerrainBuilder/TerrainTilePool.h"
#include "TerrainBuilder/TileSet/TileSet.h"
#include "benchSetUp.h"
#include "bdaeWriter.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/engineStartCounting.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/video/CTextureManager.h"
#include "platform/alloc.h"
#include "tbx/core/thread.h"
#include "testSupport.h"
#include "tileSetDriver.h"
#include "tileSetWriter.h"

namespace {

namespace bdae = lanthorn::test::bdae;

constexpr int kBenchTiles = 200;
constexpr int kBenchVariations = 16;

// The engine on a null driver whose programs link, with the tile-set file
// and its texture written once in a folder of its own.
struct STileSetBench : lanthorn::bench::SBenchSetUp {
  STileSetBench() {
    log.EnableConsole(false);
    resources = new orvane::collada::CResFileManager(files);
    streaming = new orvane::collada::CColladaAnimationStreamingManager;
    driver = new lanthorn::test::CTileSetDriver();
    driver->getTextureManager()->setFileSystem(files);
    orvane::video::test::addFallbackShader(driver.get());
    device.SetVideoDriver(driver);
    tbx::ThreadMgr::Get()->SetMainThread();
    std::vector<bdae::TileSetNode> tiles;
    for (int t = 0; t < kBenchTiles; ++t) {
      bdae::TileSetNode tile;
      tile.name = "Tile" + std::to_string(t);
      tile.properties = "layer=" + std::to_string(t % 3) + "\r\ncliff=0\r\noverlay=0";
      tile.quads = {bdae::SquareTileQuad(0.0f, 0.0f, 0.125f, 0.125f)};
      for (int v = 0; v < kBenchVariations; ++v) {
        bdae::TileSetNode base;
        base.name = tile.name + "_" + std::to_string(v);
        base.properties = "corners=1234\r\nlevel=1";
        const float u = static_cast<float>(v % 4) * 0.25f, w = static_cast<float>(v / 4) * 0.25f;
        base.quads = {bdae::SquareTileQuad(u, w, u + 0.25f, w + 0.25f)};
        tile.children.push_back(base);
      }
      tiles.push_back(tile);
    }
    path = (folder.path() / "bench_tiles.bdae").string();
    bdae::WriteFile(path, bdae::TileSetDocument(tiles, {"bench_tiles.tga"}));
    bdae::WriteFile((folder.path() / "bench_tiles.tga").string(),
                    bdae::TileSetTga(256, [](uint32_t x, uint32_t y) {
                      return std::array<uint8_t, 4>{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 64, 255};
                    }));
  }
  ~STileSetBench() {
    device.SetVideoDriver(nullptr);
    resources->unloadAll();
    driver->getTextureManager()->removeAll();
  }
  // Nothing of the last round stays loaded.
  void Forget() {
    resources->unloadAll();
    driver->getTextureManager()->removeAll();
  }

  struct SEngine {
    SEngine() { orvane::startEngine(); }
    ~SEngine() { orvane::stopEngine(); }
  };
  SEngine engine;
  lanthorn::test::ScopedTempDir folder{"lanthorn-tile-set-bench"};
  lanthorn::test::ScopedWorkingDirectory inFolder{folder.path()};
  char arg0[9] = "lanthorn";
  char* argv[2] = {arg0, nullptr};
  CMainOrvaneDevice device{1, argv};
  CLogManager log;
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> files{new orvane::io::CTbxFileSystem()};
  boost::intrusive_ptr<orvane::collada::CResFileManager> resources;
  boost::intrusive_ptr<orvane::collada::CColladaAnimationStreamingManager> streaming;
  boost::intrusive_ptr<lanthorn::test::CTileSetDriver> driver;
  CCustomColladaFactory colladaFactory{files.get()};
  std::string path;
};

void BM_TileSetLoad(benchmark::State& state) {
  STileSetBench& bench = lanthorn::bench::KeptSetUp<STileSetBench>();
  for (auto _ : state) {
    state.PauseTiming();
    bench.Forget();
    auto set = std::make_unique<CTileSet>();
    state.ResumeTiming();
    if (!set->Load(bench.path) || set->m_Tiles.size() != kBenchTiles) state.SkipWithError("the tile set did not load");
    benchmark::DoNotOptimize(set.get());
    state.PauseTiming();
    set.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TileSetLoad)->Unit(benchmark::kMillisecond);

void BM_TileSetSceneAlone(benchmark::State& state) {
  STileSetBench& bench = lanthorn::bench::KeptSetUp<STileSetBench>();
  for (auto _ : state) {
    state.PauseTiming();
    bench.Forget();
    state.ResumeTiming();
    auto root = LoadColladaScene(bench.path.c_str());
    if (!root) state.SkipWithError("the scene did not load");
    benchmark::DoNotOptimize(root.get());
    state.PauseTiming();
    root = nullptr;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TileSetSceneAlone)->Unit(benchmark::kMillisecond);

constexpr int kPoolPairs = 1000000;
constexpr orvane::u32 kPoolSlots = 4096;

// The heap's live blocks and bytes are read before and after the rounds:
// a pool that allocated on the way would hold more, or more blocks, after.
void BM_TerrainTilePoolPairs(benchmark::State& state) {
  CTerrainTilePool pool(kPoolSlots);
  std::vector<STerrainTileSlot*> held(64, nullptr);
  for (STerrainTileSlot*& holder : held) pool.Acquire(holder);
  const platform::alloc::Stats before = platform::alloc::GetStats();
  for (auto _ : state) {
    for (int i = 0; i < kPoolPairs; ++i) {
      STerrainTileSlot*& holder = held[static_cast<size_t>(i) & 63];
      pool.Release(holder);
      pool.Acquire(holder);
      benchmark::DoNotOptimize(holder);
    }
    benchmark::DoNotOptimize(held.data());
  }
  const platform::alloc::Stats after = platform::alloc::GetStats();
  state.counters["heap_blocks_added"] = static_cast<double>(after.liveBlocks) - static_cast<double>(before.liveBlocks);
  state.counters["heap_bytes_added"] = static_cast<double>(after.liveBytes) - static_cast<double>(before.liveBytes);
  for (STerrainTileSlot*& holder : held) pool.Release(holder);
  state.SetItemsProcessed(state.iterations() * kPoolPairs);
}
BENCHMARK(BM_TerrainTilePoolPairs)->Unit(benchmark::kMillisecond);

// The same pairs on a vector of free indices. The compiler would fold a push
// straight followed by a pop of the same value into nothing at all, leaving
// a loop that keeps no list; the vector is made visible to the barrier
// between them, so that each push and pop happens, as a pool's release and
// acquire called apart do.
void BM_VectorFreeListPairs(benchmark::State& state) {
  std::vector<orvane::u32> free;
  free.reserve(kPoolSlots);
  for (orvane::u32 i = kPoolSlots; i > 0; --i) free.push_back(i - 1);
  benchmark::DoNotOptimize(free);
  std::vector<orvane::u32> held(64);
  for (orvane::u32& holder : held) {
    holder = free.back();
    free.pop_back();
  }
  for (auto _ : state) {
    for (int i = 0; i < kPoolPairs; ++i) {
      orvane::u32& holder = held[static_cast<size_t>(i) & 63];
      free.push_back(holder);
      benchmark::ClobberMemory();
      holder = free.back();
      free.pop_back();
      benchmark::DoNotOptimize(holder);
    }
    benchmark::DoNotOptimize(held.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoolPairs);
}
BENCHMARK(BM_VectorFreeListPairs)->Unit(benchmark::kMillisecond);

}  // namespace
