// The terrain's page rendering on the editor's own OpenGL device, in the
// editor started in this process with the sample level (as for the idle
// frame), in one run:
//   BM_TerrainPagesAgainstPlainPasses: a 64 x 64 terrain of the sample's
//                  tile set, its pages marked dirty, renders its 2 x 2 pages
//                  of 1024 pixels and the minimap and writes them
//                  (CTerrain::RenderTextures), alternated with four plain
//                  passes of the driver alone: a 1024 x 1024 render target
//                  on a texture pushed, cleared and read back into an image.
//                  "ratio" is the pages over the four passes (aim: at most
//                  2), "pages_ms" and "passes_ms" the absolute times.
// It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/terrainrtt_bench
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>

#include "runHome.h"
#include "editorEvents.h"
#include "Application.h"
#include "GameObjects/GameObjectsManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "MainWindow/MainWindow.h"
#include "Orvane/MainOrvaneDevice.h"
#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainExport.h"
#include "TerrainBuilder/TerrainTile.h"
#include "buildPaths.h"
#include "orvane/video/CImage.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/ITexture.h"
#include "orvane/video/IVideoDriver.h"

namespace fs = std::filesystem;

namespace {

CMainApp* sApp = nullptr;
CLevelCanvas* sCanvas = nullptr;
CTerrain* sTerrain = nullptr;
fs::path sWork;

constexpr int kPage = 1024;
constexpr int kSide = 64;

template <typename Condition>
bool PumpUntil(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    wxTheApp->Yield(true);
    sApp->Tick();
  }
  return true;
}

// The floor's render target and image, made once as the terrain keeps its
// page texture.
orvane::video::ITexturePtr sPlainTexture;
orvane::video::CImagePtr sPlainImage;

// Four passes of the driver alone: a 1024-pixel target on a texture, cleared
// and read back, as each page pass does without the terrain's draw and file.
bool PlainPasses() {
  orvane::video::IVideoDriver* driver = CMainOrvaneDevice::GetSingleton()->GetVideoDriver();
  bool read = true;
  for (int pass = 0; pass < 4; ++pass) {
    orvane::video::IRenderTargetPtr target;
    if (!driver->createRenderTargetFromTexture(target, sPlainTexture) || !target) return false;
    driver->pushRenderTarget(target);
    driver->clearBuffers(7);
    read = driver->readPixels(orvane::core::rect<orvane::s32>(0, 0, kPage, kPage), 15,
                              static_cast<orvane::s32>(sPlainImage->getPitch()), 2, 1, sPlainImage->getData()) &&
           read;
    driver->popRenderTarget();
  }
  benchmark::DoNotOptimize(sPlainImage->getData()[kPage * 4 * (kPage / 2)]);
  return read;
}

void BM_TerrainPagesAgainstPlainPasses(benchmark::State& state) {
  orvane::video::IVideoDriver* driver = CMainOrvaneDevice::GetSingleton()->GetVideoDriver();
  orvane::video::STextureDesc desc;
  desc.PixelFormat = 15;
  desc.Width = kPage;
  desc.Height = kPage;
  desc.IsRenderTarget = 1;
  sPlainTexture = driver->getTextureManager()->addTexture("PlainPassRTT", desc, true);
  sPlainImage = new orvane::video::CImage(15, kPage, kPage);
  if (!sPlainTexture || !PlainPasses()) {
    state.SkipWithError("the plain passes could not read back");
    return;
  }
  STerrainExportPlace place;
  place.folder = sWork.string();
  place.levelName = "bench";
  using Clock = std::chrono::steady_clock;
  Clock::duration pages{}, passes{};
  for (auto _ : state) {
    sTerrain->MarkRttDirty();
    const auto start = Clock::now();
    if (!sTerrain->RenderTextures(place)) {
      state.SkipWithError("the pages were not written");
      break;
    }
    const auto middle = Clock::now();
    if (!PlainPasses()) {
      state.SkipWithError("the plain passes could not read back");
      break;
    }
    const auto end = Clock::now();
    pages += middle - start;
    passes += end - middle;
    // The editor's geometry comes back in the next frame.
    state.PauseTiming();
    sApp->Tick();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  const double pagesMs = std::chrono::duration<double, std::milli>(pages).count() / n;
  const double passesMs = std::chrono::duration<double, std::milli>(passes).count() / n;
  state.counters["pages_ms"] = pagesMs;
  state.counters["passes_ms"] = passesMs;
  state.counters["ratio"] = passesMs > 0 ? pagesMs / passesMs : 0;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      if (!fs::exists(sWork / "textures" / ("bench_RTT_" + std::to_string(i) + "_" + std::to_string(j) + ".tga")))
        state.SkipWithError("a page file is missing");
  sPlainTexture = nullptr;
  sPlainImage = nullptr;
}
BENCHMARK(BM_TerrainPagesAgainstPlainPasses)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  // A home of the run's own, removed at the end: the editor started here
  // keeps its data folder and caches under HOME.
  const lanthorn::support::ScopedRunHome runHome("lanthorn-bench");
  benchmark::Initialize(&argc, argv);
  if (std::getenv("DISPLAY") == nullptr) {
    std::fputs("terrainrtt_bench needs a display (run it under xvfb-run)\n", stderr);
    return 1;
  }
  // The sample solution is copied: opening a level writes its state file,
  // and the pages go beside the copy.
  sWork = fs::temp_directory_path() / "lanthorn-terrain-rtt-bench";
  fs::remove_all(sWork);
  fs::create_directories(sWork / "config");
  // The export makes these before it renders.
  fs::create_directories(sWork / "textures");
  fs::create_directories(sWork / "sprites");
  fs::copy(LANTHORN_SAMPLES_DIR, sWork / "samples", fs::copy_options::recursive);
  setenv("XDG_CONFIG_HOME", (sWork / "config").c_str(), 1);
  fs::current_path(LANTHORN_PROGRAM_DIR);
  const std::string level = (sWork / "samples" / "levels" / "harbour_day.lv").string();
  if (!lanthorn::bench::StartEditor({"lanthorn", "-l", level})) {
    std::fputs("the editor did not start\n", stderr);
    return 1;
  }
  sApp = static_cast<CMainApp*>(wxTheApp);
  MainWindow* window = sApp->GetMainWindow();
  CLevelWindow* viewport = window ? window->GetLevelWindow(0) : nullptr;
  sCanvas = viewport ? viewport->GetCanvas() : nullptr;
  if (sCanvas == nullptr || !viewport->IsCanvasInitialized()) {
    std::fputs("no initialised first viewport\n", stderr);
    return 1;
  }
  for (int i = 0; i < 20; ++i) {
    wxTheApp->Yield(true);
    sApp->Tick();
  }
  // A ground of 64 x 64 tiles of the sample's tile set.
  CLevelManager* levels = CLevelManager::GetSingleton();
  CGameObjectTemplate* ground = CGameObjectsManager::GetSingleton()->FindTemplate("Ground");
  CLevelObject* object = ground != nullptr ? levels->CreateObject(levels->GetRoot(), ground) : nullptr;
  sTerrain = object != nullptr ? dynamic_cast<CTerrain*>(object->GetBuiltinObject(BUILTIN_TERRAIN)) : nullptr;
  if (sTerrain == nullptr) {
    std::fputs("the sample's Ground template gave no terrain\n", stderr);
    return 1;
  }
  const fs::path tiles = sWork / "samples" / "content" / "common" / "terrain" / "harbour_tiles.bdae";
  object->SetPropertyValue("Size", "BuiltinTerrain", wxString::Format("%d, %d", kSide, kSide), false);
  object->SetPropertyValue("Tileset", "BuiltinTerrain", wxString::FromUTF8(tiles.string()), false);
  if (!PumpUntil([] { return sTerrain->GetWidth() == kSide && sTerrain->GetTileSet() != nullptr; })) {
    std::fprintf(stderr, "the terrain is %d x %d, tile set %s\n", sTerrain->GetWidth(), sTerrain->GetHeight(),
                 sTerrain->GetTileSet() != nullptr ? "loaded" : "missing");
    return 1;
  }
  // Some relief: raised blocks with cliffs.
  for (int c = 8; c < kSide; c += 16)
    for (int r = 8; r < kSide; r += 16) sTerrain->GetTile(c, r)->RaiseCliffs(63, 1);
  for (int i = 0; i < 5; ++i) {
    wxTheApp->Yield(true);
    sApp->Tick();
  }
  std::fprintf(stderr, "terrain %d x %d, %d x %d pages\n", sTerrain->GetWidth(), sTerrain->GetHeight(),
               sTerrain->GetRttPagesX(), sTerrain->GetRttPagesY());

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  wxTheApp->OnExit();
  wxEntryCleanup();
  fs::remove_all(sWork);
  return 0;
}
