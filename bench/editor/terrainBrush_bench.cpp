// One terrain brush stroke event at radius 10 (441 targets) on a 256 x 256
// terrain, for Raise, Add cliffs and Tile paint, each timed beside the same
// tile operations called directly on the same targets in the same run
// (aim: at most 1.2 times). Each side starts from the same ground: the
// stroke around it is committed and undone untimed.
//
// Beside them, a figure without an aim: the next frame's rebuild after one
// such event, the terrain's scene node's frame step (the stroke's events
// taken, the queued tiles' geometry, lighting, overlays, grid lines and the
// dirty render lists' indices) on the engine tests' recording driver, whose
// buffers map to memory.
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "../orvane/sideBySide.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "Orvane/MainOrvaneDevice.h"
#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainBrush.h"
#include "TerrainBuilder/TerrainBrushCommands.h"
#include "TerrainBuilder/TerrainBuilderManager.h"
#include "TerrainBuilder/TerrainTile.h"
#include "TerrainBuilder/TerrainTileSide.h"
#include "TerrainBuilder/TileSet/Tile.h"
#include "TerrainBuilder/TileSet/TileBase.h"
#include "TerrainBuilder/TileSet/TileSet.h"
#include "TerrainBuilder/TiledTerrainSceneNode.h"
#include "UndoRedo/UndoManager.h"
#include "benchSetUp.h"
#include "orvane/engineStartCounting.h"
#include "orvane/scene/CSceneManager.h"
#include "tbx/core/event.h"
#include "testSupport.h"
#include "videoDriverTestSupport.h"

namespace {

using orvane::core::line3df;
using orvane::core::vector3df;

constexpr int kBrushBenchSide = 256;

// Looks straight down: a canvas point is the world point below it.
class CBrushBenchView : public ITerrainBuilderView {
 public:
  bool IsCtrlDown() const override { return false; }
  void SendCameraEvent(const tbx::CoreEvent&) override {}
  bool GetPickRay(int x, int y, line3df& ray) const override {
    ray = line3df(vector3df(static_cast<float>(x), static_cast<float>(y), 5000.0f),
                  vector3df(static_cast<float>(x), static_cast<float>(y), -5000.0f));
    return true;
  }
  bool GetCameraPosition(vector3df& position) const override {
    position = vector3df(0.0f, 0.0f, 3000.0f);
    return true;
  }
};

struct STerrainBrushBench : lanthorn::bench::SBenchSetUp {
  STerrainBrushBench() : undo(1u << 26) {
    log.EnableConsole(false);
    paint = new CTile();
    paint->m_Name = "Sand";
    paint->m_Layer = 1;
    for (int mask = 0; mask < 16; ++mask)
      paint->m_Bases[mask].push_back(new CTileBase(nullptr, paint, false));
    tileSet.m_Tiles.push_back(paint);
    terrain = std::make_unique<CTerrain>(1);
    terrain->Resize({kBrushBenchSide, kBrushBenchSide});
    terrain->SelectTileSet(&tileSet);
    manager.Init();
    manager.SetView(&view);
    manager.SetCurrentTerrain(terrain.get());
    manager.StartEditing();
    brush = manager.GetBrush();
    brush->SetRadius(CTerrainBrush::kMaxRadius);
    brush->SetShape(0);
    // The middle vertex of the grid, hovered.
    const CTerrainTile* middle = terrain->GetTile(kBrushBenchSide / 2, kBrushBenchSide / 2);
    const vector3df at = middle->GetCornerPosition(3, false);
    const vector3df centre =
        (middle->GetCornerPosition(3, false) + middle->GetCornerPosition(12, false)) * 0.5f;
    const vector3df p = at + (centre - at) * 0.2f;
    tbx::MouseEvent move(static_cast<uint16_t>(tbx::IET_MOUSE_MOVED));
    move.mPosition.x = static_cast<int16_t>(std::lround(p.X));
    move.mPosition.y = static_cast<int16_t>(std::lround(p.Y));
    manager.OnMouseEvent(move);
  }
  ~STerrainBrushBench() {
    manager.StopEditing();
    manager.SetCurrentTerrain(nullptr);
  }
  // The command current with its first integer parameter, the targets at
  // the hovered vertex collected.
  void Use(int command, int value) {
    brush->SetCommand(command);
    brush->SetIntValue(0, value);
    brush->SetPaintTile(paint);
    brush->MarkDirty();
    brush->UpdateTargets({brush->GetMouseX(), brush->GetMouseY(), false});
  }
  // Untimed around each side: the stroke opened, then committed as one
  // record and undone, and the queued geometry work dropped.
  void Open() {
    terrain->StartStroke();
    terrain->UpdateStroke();
  }
  void CommitAndUndo() {
    terrain->EndStroke();
    terrain->UpdateStroke();
    undo.Undo();
    terrain->ClearRebuildList();
    terrain->ClearGridList();
  }
  // One event of the stroke, as the frame step processes it.
  void Event() {
    brush->QueueEvent(false);
    brush->ProcessEvents();
  }

  CLogManager log;
  CEditorProperties settings;
  CUndoManager undo;
  CTileSet tileSet;
  CTile* paint = nullptr;
  std::unique_ptr<CTerrain> terrain;
  CBrushBenchView view;
  CTerrainBuilderManager manager;
  CTerrainBrush* brush = nullptr;
};

template <class Direct>
void BrushEventAgainstDirect(benchmark::State& state, int command, int value, Direct direct) {
  STerrainBrushBench& bench = lanthorn::bench::KeptSetUp<STerrainBrushBench>();
  bench.Use(command, value);
  if (bench.brush->GetTargetCount() != 441) {
    state.SkipWithError("the brush does not hold 441 targets");
    return;
  }
  const std::vector<STerrainBrushTarget> targets(bench.brush->GetTargets().begin(),
                                                 bench.brush->GetTargets().end());
  bench.Open();
  orvane::bench::sideBySide(
      state, "event", [&] { bench.Event(); }, "direct", [&] { direct(bench, targets); },
      [&] {
        bench.CommitAndUndo();
        bench.Open();
      });
  bench.CommitAndUndo();
  state.counters["targets"] = static_cast<double>(targets.size());
}

// Raise at intensity 100: each target's owner saves its height, the height
// grows by the falloff, the height range widens, the neighbourhood is queued.
void BM_TerrainBrushRaiseEvent(benchmark::State& state) {
  BrushEventAgainstDirect(
      state, 1, 100, [](STerrainBrushBench& bench, const std::vector<STerrainBrushTarget>& targets) {
        const float s = bench.terrain->GetTileSize();
        const float reach = std::sqrt(2.0f) * static_cast<float>(CTerrainBrush::kMaxRadius) + 0.001f;
        for (const STerrainBrushTarget& target : targets) {
          CTerrainTile* owner = target.tile->GetCornerOwner(target.corner);
          const float a = 1.5f * (1.0f - target.distance / reach) * (s * 0.02f);
          owner->RecordUndo(0x4);
          float* height = target.tile->GetHeightCell(target.tile->GetCornerOwnerDirection(target.corner));
          *height += a;
          bench.terrain->ExtendHeightRange(owner, *height);
          target.tile->MarkNeighbourhoodDirty();
        }
        benchmark::ClobberMemory();
      });
}
BENCHMARK(BM_TerrainBrushRaiseEvent)->Unit(benchmark::kMillisecond)->UseRealTime();

// Add cliffs at level 2: the four corner triangles around each target's
// vertex raised, their ramps cleared, the overflow resolved and the rebuilt
// tiles' faces linked again.
void BM_TerrainBrushAddCliffsEvent(benchmark::State& state) {
  BrushEventAgainstDirect(
      state, 4, 2, [](STerrainBrushBench& bench, const std::vector<STerrainBrushTarget>& targets) {
        static constexpr int kTriangles[16] = {0, 0, 0, 11, 0, 0, 38, 0, 0, 21, 0, 0, 56, 0, 0, 0};
        for (const STerrainBrushTarget& target : targets) {
          const int k = target.corner;
          const int horizontal = (k & 1) != 0 ? 1 : 4;
          const int vertical = (k & 2) != 0 ? 2 : 8;
          CTerrainTile* quarters[4] = {target.tile, target.tile->GetNeighbour(horizontal),
                                       target.tile->GetNeighbour(vertical),
                                       target.tile->GetNeighbour(horizontal | vertical)};
          const int corners[4] = {k, k ^ 5, k ^ 10, k ^ 15};
          for (int q = 0; q < 4; ++q) {
            if (quarters[q] == nullptr || !quarters[q]->IsReal()) continue;
            quarters[q]->RaiseCliffs(kTriangles[corners[q]], 2);
            quarters[q]->ClearRamp();
          }
        }
        const std::vector<CTerrainTileSide*>& overflow = bench.terrain->GetOverflowSides();
        if (!overflow.empty()) {
          const bool notLower = overflow.front()->GetOwner()->GetCliffsNotLower();
          while (!overflow.empty()) overflow.front()->ResolveOverflow(notLower);
        }
        const std::vector<CTerrainTile*> rebuild = bench.terrain->GetRebuildTiles();
        for (CTerrainTile* tile : rebuild) tile->RelinkFaces();
        benchmark::ClobberMemory();
      });
}
BENCHMARK(BM_TerrainBrushAddCliffsEvent)->Unit(benchmark::kMillisecond)->UseRealTime();

// Tile paint of a plain tile on layer 1: the four quarters around each
// target's vertex asked, then cleared, saved, painted and queued.
void BM_TerrainBrushTilePaintEvent(benchmark::State& state) {
  BrushEventAgainstDirect(
      state, 8, 1, [](STerrainBrushBench& bench, const std::vector<STerrainBrushTarget>& targets) {
        static constexpr int kMaskBits[16] = {1, 1, 1, 1, 1, 1, 2, 1, 1, 8, 1, 1, 4, 1, 1, 1};
        for (const STerrainBrushTarget& target : targets) {
          const int k = target.corner;
          const int horizontal = (k & 1) != 0 ? 1 : 4;
          const int vertical = (k & 2) != 0 ? 2 : 8;
          CTerrainTile* quarters[4] = {target.tile, target.tile->GetCachedNeighbour(horizontal),
                                       target.tile->GetCachedNeighbour(vertical),
                                       target.tile->GetCachedNeighbour(horizontal | vertical)};
          const int corners[4] = {k, k ^ 5, k ^ 10, k ^ 15};
          bool can = true;
          for (int q = 0; q < 4 && can; ++q)
            can = quarters[q] != nullptr && quarters[q]->CanPaintLayer(bench.paint, kMaskBits[corners[q]], 1);
          if (!can) continue;
          for (int q = 0; q < 4; ++q) {
            quarters[q]->ClearCellLayer(1);
            quarters[q]->RecordUndo(0x400);
            quarters[q]->PaintLayer(bench.paint, kMaskBits[corners[q]], 1);
            quarters[q]->QueueForRebuild();
          }
          bench.terrain->MarkRttDirty();
        }
        benchmark::ClobberMemory();
      });
}
BENCHMARK(BM_TerrainBrushTilePaintEvent)->Unit(benchmark::kMillisecond)->UseRealTime();

// The engine up with a render device whose driver keeps its buffers in
// memory, made before the terrain so that its scene node gets buffers.
struct SBrushBenchDevice {
  SBrushBenchDevice() {
    device.SetVideoDriver(driver);
    device.SetSceneManager(scene);
  }
  ~SBrushBenchDevice() {
    device.SetSceneManager(nullptr);
    device.SetVideoDriver(nullptr);
  }
  struct SEngine {
    SEngine() { orvane::startEngine(); }
    ~SEngine() { orvane::stopEngine(); }
  };
  SEngine engine;
  // The device's framework writes its log in the working folder.
  lanthorn::test::ScopedTempDir folder{"lanthorn-terrain-brush-bench"};
  lanthorn::test::ScopedWorkingDirectory inFolder{folder.path()};
  // Its application folders too, which would otherwise be made in the home.
  lanthorn::test::ScopedEnv dataHome{"XDG_DATA_HOME", (folder.path() / "data").c_str()};
  lanthorn::test::ScopedEnv configHome{"XDG_CONFIG_HOME", (folder.path() / "config").c_str()};
  char arg0[9] = "lanthorn";
  char* argv[2] = {arg0, nullptr};
  CMainOrvaneDevice device{1, argv};
  boost::intrusive_ptr<orvane::video::test::CRecordingDriver> driver{
      new orvane::video::test::CRecordingDriver(true)};
  orvane::scene::CSceneManagerPtr scene{new orvane::scene::CSceneManager(nullptr, driver.get())};
};

struct STerrainBrushFrameBench : SBrushBenchDevice, STerrainBrushBench {
  STerrainBrushFrameBench() {
    // The whole terrain built once, as the first frame after loading does.
    node = terrain->GetTerrainNode();
    if (node != nullptr) node->onAnimate(0.0f);
  }
  ~STerrainBrushFrameBench() { terrain.reset(); }
  // The stroke committed as one record and undone, and the undone tiles
  // rebuilt by a frame, which leaves nothing queued.
  void CommitUndoAndRebuild() {
    terrain->EndStroke();
    terrain->UpdateStroke();
    undo.Undo();
    node->onAnimate(0.0f);
  }
  CTiledTerrainSceneNode* node = nullptr;
};

// Each iteration: the event applied untimed, then the frame step timed.
void BrushEventNextFrame(benchmark::State& state, int command, int value) {
  STerrainBrushFrameBench& bench = lanthorn::bench::KeptSetUp<STerrainBrushFrameBench>();
  if (bench.node == nullptr || bench.node->GetTileVertexCount() == 0) {
    state.SkipWithError("the terrain's node has no buffers");
    return;
  }
  bench.Use(command, value);
  if (bench.brush->GetTargetCount() != 441) {
    state.SkipWithError("the brush does not hold 441 targets");
    return;
  }
  size_t rebuilt = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench.Open();
    bench.Event();
    rebuilt = bench.terrain->GetRebuildTiles().size();
    state.ResumeTiming();
    bench.node->onAnimate(0.0f);
    state.PauseTiming();
    if (!bench.terrain->GetRebuildTiles().empty()) state.SkipWithError("the frame left tiles queued");
    bench.CommitUndoAndRebuild();
    state.ResumeTiming();
  }
  state.counters["rebuilt_tiles"] = static_cast<double>(rebuilt);
}

void BM_TerrainBrushRaiseNextFrame(benchmark::State& state) { BrushEventNextFrame(state, 1, 100); }
BENCHMARK(BM_TerrainBrushRaiseNextFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TerrainBrushAddCliffsNextFrame(benchmark::State& state) { BrushEventNextFrame(state, 4, 2); }
BENCHMARK(BM_TerrainBrushAddCliffsNextFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TerrainBrushTilePaintNextFrame(benchmark::State& state) { BrushEventNextFrame(state, 8, 1); }
BENCHMARK(BM_TerrainBrushTilePaintNextFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
