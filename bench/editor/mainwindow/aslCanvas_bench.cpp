// The animation-selector library window over the harbour sample's guard
// library, in the editor started in this process as the program starts (its
// application object, the main window and the render device on OpenGL) with
// the sample solution opened, in one run:
//   BM_AslDummiesFrameAgainstBareBoxes: a frame of the library canvas with
//                  200 dummies shown (its Render: the scene, the dummies'
//                  positions and colours collected from the library, the
//                  boxes, the swap), alternated with CMainOrvaneDevice::Draw
//                  of the same scene manager on the same canvas with 200
//                  draw3DBox calls at the same places in a bare loop after
//                  the scene, then the swap. "ratio" is the frame over the
//                  bare loop (aim: at most 1.1).
//   BM_AslFrameStepAgainstCanvasFrame: the window's whole frame step
//                  (the manager's Update with 16 ms of the guard's Idle
//                  state playing, then the canvas frame) alternated with the
//                  canvas frame alone. "ratio" is the step over the canvas
//                  frame (aim: at most 1.3).
// "*_min_us" are the fastest iterations of each side. It needs a display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/aslcanvas_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>

#include "Application.h"
#include "buildPaths.h"
#include "editorEvents.h"
#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "GOLWindow/GOLTree.h"
#include "GOLWindow/GOLWindow.h"
#include "LevelManager/LevelObject.h"
#include "Library_AnimationSelector/ASL_Canvas.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "Library_AnimationSelector/AnimationSelectorLibraryWindow.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/MultiWindow.h"
#include "Orvane/CustomSceneManager.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Solution/Solution.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/IVideoDriver.h"
#include "runHome.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDummies = 200;

CAnimationSelectorLibraryWindow* sWindow = nullptr;
CASL_Canvas* sCanvas = nullptr;
CASL_LibraryManager* sManager = nullptr;
// Where the library's dummies stand and their colours, for the bare loop.
std::vector<orvane::core::vector3df> sPositions;
std::vector<orvane::video::SColor> sColours;
// Made once, as a caller drawing boxes every frame keeps it; released
// before the engine stops.
orvane::video::CMaterialPtr sBoxMaterial;

using lanthorn::bench::PumpUntil;
using lanthorn::bench::Seconds;

// The boxes as the canvas draws them, with nothing looked up.
void BareBoxes(wxGLCanvas*) {
  orvane::video::IVideoDriver* driver = CMainOrvaneDevice::GetSingleton()->GetVideoDriver();
  orvane::core::matrix4 identity;
  identity.makeIdentity();
  driver->setTransform(orvane::video::ETS_WORLD, identity);
  driver->setMaterial(sBoxMaterial);
  const float h = CASL_Canvas::DummyHalfSize(CEditorProperties::GetSingleton()->GetSystemUnits());
  for (size_t i = 0; i < sPositions.size(); ++i) {
    const orvane::core::vector3df& p = sPositions[i];
    driver->draw3DBox(orvane::core::aabbox3df(p.X - h, p.Y - h, p.Z - h, p.X + h, p.Y + h, p.Z + h), sColours[i]);
  }
}

void BareFrame() {
  sCanvas->GetSceneManager()->setActiveCamera(orvane::scene::CCameraSceneNodePtr(sCanvas->GetActiveCamera()));
  CMainOrvaneDevice::GetSingleton()->Draw(sCanvas, sCanvas->GetSceneManager(), nullptr, &BareBoxes,
                                          orvane::video::SColor(255, 80, 80, 80));
  sCanvas->SwapBuffers();
}

struct SAlternation {
  Clock::duration base{}, measured{};
  double baseMin = std::numeric_limits<double>::max(), measuredMin = std::numeric_limits<double>::max();

  template <typename Base, typename Measured>
  void Step(Base base, Measured measured) {
    const auto start = Clock::now();
    base();
    const auto middle = Clock::now();
    measured();
    const auto end = Clock::now();
    this->base += middle - start;
    this->measured += end - middle;
    baseMin = std::min(baseMin, Seconds(middle - start));
    measuredMin = std::min(measuredMin, Seconds(end - middle));
  }
  void Report(benchmark::State& state, const char* baseName, const char* measuredName) const {
    const double iterations = static_cast<double>(state.iterations());
    state.counters[std::string(baseName) + "_us"] = Seconds(base) * 1e6 / iterations;
    state.counters[std::string(measuredName) + "_us"] = Seconds(measured) * 1e6 / iterations;
    state.counters[std::string(baseName) + "_min_us"] = baseMin * 1e6;
    state.counters[std::string(measuredName) + "_min_us"] = measuredMin * 1e6;
    state.counters["ratio"] = base.count() > 0 ? static_cast<double>(measured.count()) / base.count() : 0.0;
  }
};

void BM_AslDummiesFrameAgainstBareBoxes(benchmark::State& state) {
  sManager->SetShowDummies(true);
  SAlternation times;
  for (auto _ : state) times.Step(BareFrame, [] { sCanvas->Render(); });
  times.Report(state, "bare", "frame");
  state.counters["dummies"] = static_cast<double>(sPositions.size());
}
BENCHMARK(BM_AslDummiesFrameAgainstBareBoxes)->Unit(benchmark::kMicrosecond);

void BM_AslFrameStepAgainstCanvasFrame(benchmark::State& state) {
  sManager->SetShowDummies(false);
  SAlternation times;
  for (auto _ : state) times.Step([] { sCanvas->Render(); }, [] { sWindow->Tick(16); });
  times.Report(state, "canvas", "step");
}
BENCHMARK(BM_AslFrameStepAgainstCanvasFrame)->Unit(benchmark::kMicrosecond);

int Fail(const char* why) {
  std::fprintf(stderr, "aslcanvas_bench: %s\n", why);
  return 1;
}

// The guard's dummies made 200, each naming one of the library's nodes in
// turn, so that every one is found and drawn.
bool MakeDummies() {
  CArrayProperty* dummies = sManager->GetDummiesArray();
  if (dummies == nullptr || dummies->GetElementCount() == 0) return false;
  const int first = dummies->GetElementCount();
  for (int i = first; i < kDummies; ++i) dummies->CloneElement(i % first);
  sManager->CollectDummies(sPositions, sColours);
  return static_cast<int>(sPositions.size()) == kDummies && sColours.size() == sPositions.size();
}

}  // namespace

int main(int argc, char** argv) {
  const lanthorn::support::ScopedRunHome runHome("lanthorn-bench");
  benchmark::Initialize(&argc, argv);
  if (std::getenv("DISPLAY") == nullptr) return Fail("it needs a display (run it under xvfb-run)");
  // The sample solution is copied: opening it writes beside it.
  const fs::path work = fs::temp_directory_path() / "lanthorn-asl-canvas-bench";
  fs::remove_all(work);
  fs::create_directories(work / "config");
  fs::copy(LANTHORN_SAMPLES_DIR, work / "samples", fs::copy_options::recursive);
  setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
  fs::current_path(LANTHORN_PROGRAM_DIR);
  if (!lanthorn::bench::StartEditor({"lanthorn"})) return Fail("the editor did not start");
  MainWindow* mainWindow = static_cast<CMainApp*>(wxTheApp)->GetMainWindow();
  if (mainWindow == nullptr) return Fail("no main window");
  if (CSolution::GetSingleton() == nullptr ||
      !CSolution::GetSingleton()->Open(wxString::FromUTF8((work / "samples" / "harbour.lvs").string())))
    return Fail("the sample solution did not open");

  // The library editors frame on the guard's template, then its states page
  // with the guard's own state Idle playing, as a user opens it.
  mainWindow->OpenLibraryEditor();
  CMultiWindow* frame = mainWindow->GetMultiWindow();
  if (frame == nullptr || !PumpUntil([frame] { return frame->IsShownOnScreen(); }))
    return Fail("the library editors frame did not show");
  frame->SelectPage(CMultiWindow::kGolPage);
  GOLTree* tree = frame->GetGolPage()->GetTree();
  tree->SelectItem(tree->FindItem(tree->GetRootItem(), "GuardStates"));
  if (frame->GetGolPage()->GetPreviewObject() == nullptr) return Fail("no GuardStates template");
  frame->SelectPage(CMultiWindow::kStatesPage);
  sWindow = frame->GetStatesPage();
  sManager = sWindow->GetLibraryManager();
  sCanvas = sWindow->GetCanvas();
  if (sManager == nullptr || !sManager->IsLibraryOpen() || sCanvas == nullptr || sCanvas->GetSceneManager() == nullptr)
    return Fail("the guard's library did not open on a canvas");
  if (!PumpUntil([] { return sCanvas->IsShownOnScreen(); })) return Fail("the canvas did not show");
  sManager->SelectStateByName("", "Idle");
  if (sManager->GetSelectedState() < 0 || sManager->GetAnimationCount() == 0) return Fail("no Idle state to play");
  sManager->SelectAnimation(0);
  if (!MakeDummies()) return Fail("the dummies did not make 200 boxes");
  orvane::video::IVideoDriver* driver = CMainOrvaneDevice::GetSingleton()->GetVideoDriver();
  sBoxMaterial = driver->getMaterialRendererManager()->createMaterialInstance(
      driver, orvane::video::EBMR_UNLIT_NON_TEXTURED, 0,
      orvane::video::getBuiltinMaterialRendererName(orvane::video::EBMR_UNLIT_NON_TEXTURED));
  for (int i = 0; i < 20; ++i) {
    wxTheApp->Yield(true);
    sWindow->Tick(16);
  }
  std::fprintf(stderr, "canvas %dx%d, %zu dummies\n", sCanvas->GetClientSize().x, sCanvas->GetClientSize().y,
               sPositions.size());

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  sBoxMaterial = nullptr;
  // Closing would ask whether to save the library; the frame just goes.
  sManager->SetShowDummies(false);
  mainWindow->ClearMultiWindow();
  frame->Destroy();
  PumpUntil([frame] { return !wxTopLevelWindows.Find(frame); });
  wxTheApp->OnExit();
  wxEntryCleanup();
  fs::remove_all(work);
  return 0;
}
