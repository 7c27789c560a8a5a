// The animation-set page's preview in the running editor, started in this
// process as the program starts (its application object, the main window and
// the render device on OpenGL), in one run:
//   BM_AnimPreviewFrameAgainstDraw: a frame of the preview as the page's
//                  Update gives it (the scene animated 16 ms, the played
//                  clip at its time, then the preview drawn and shown) with
//                  the sample's skinned guard playing "walk" of an animation
//                  file written with the tests' clip headers, alternated with
//                  CMainOrvaneDevice::Draw of the same scene manager on the
//                  same canvas alone, then the swap. "ratio" is the frame
//                  over the bare draw (aim: at most 1.1), "*_min_us" the
//                  fastest iteration of each side.
// It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/animpreview_bench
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
#include <wx/frame.h>
#include <wx/init.h>

#include "Application.h"
#include "MainWindow/AnimSetEditorWindow.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "Orvane/CustomSceneManager.h"
#include "Orvane/MainOrvaneDevice.h"
#include "animationEditorsFixtures.h"
#include "buildPaths.h"
#include "editorEvents.h"
#include "orvane/collada/CAnimationSet.h"
#include "orvane/collada/CSceneNodeAnimatorSet.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

CAnimPreview* sPreview = nullptr;

using lanthorn::bench::PumpUntil;
using lanthorn::bench::Seconds;


void BareDraw() {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  const wxColour colour = settings != nullptr ? settings->GetColour() : wxColour(80, 80, 80);
  CMainOrvaneDevice::GetSingleton()->Draw(
      sPreview, sPreview->GetSceneManager(), nullptr, nullptr,
      orvane::video::SColor(colour.Alpha(), colour.Red(), colour.Green(), colour.Blue()));
  sPreview->SwapBuffers();
}

void BM_AnimPreviewFrameAgainstDraw(benchmark::State& state) {
  Clock::duration bare{}, frame{};
  double bareMin = std::numeric_limits<double>::max(), frameMin = bareMin;
  for (auto _ : state) {
    const auto start = Clock::now();
    BareDraw();
    const auto middle = Clock::now();
    sPreview->Animate(16);
    sPreview->Redraw();
    const auto end = Clock::now();
    bare += middle - start;
    frame += end - middle;
    bareMin = std::min(bareMin, Seconds(middle - start));
    frameMin = std::min(frameMin, Seconds(end - middle));
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["bare_us"] = Seconds(bare) * 1e6 / iterations;
  state.counters["frame_us"] = Seconds(frame) * 1e6 / iterations;
  state.counters["bare_min_us"] = bareMin * 1e6;
  state.counters["frame_min_us"] = frameMin * 1e6;
  state.counters["ratio"] = bare.count() > 0 ? static_cast<double>(frame.count()) / bare.count() : 0.0;
}
BENCHMARK(BM_AnimPreviewFrameAgainstDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (std::getenv("DISPLAY") == nullptr) {
    std::fputs("animpreview_bench needs a display (run it under xvfb-run)\n", stderr);
    return 1;
  }
  const fs::path work = fs::temp_directory_path() / "lanthorn-anim-preview-bench";
  fs::remove_all(work);
  fs::create_directories(work / "config");
  setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
  setenv("HOME", work.c_str(), 1);
  const std::string clips = (work / "hero.bdae").string();
  if (!lanthorn::test::bdae::WriteFile(clips, lanthorn::test::anim_editors::ClipsDocument({"walk", "run"}))) {
    std::fputs("the animation file could not be written\n", stderr);
    return 1;
  }
  fs::current_path(LANTHORN_PROGRAM_DIR);
  if (!lanthorn::bench::StartEditor({"lanthorn"})) {
    std::fputs("the editor did not start\n", stderr);
    return 1;
  }
  auto* app = static_cast<CMainApp*>(wxTheApp);
  auto* host = new wxFrame(app->GetMainWindow(), wxID_ANY, "animation preview bench", wxDefaultPosition,
                           wxSize(700, 560));
  sPreview = new CAnimPreview(host, wxID_ANY, wxDefaultPosition, wxSize(640, 480), 0, "GOL Editor");
  host->Show();
  if (!PumpUntil([] { return sPreview->IsShownOnScreen(); })) {
    std::fputs("the preview did not show\n", stderr);
    return 1;
  }
  sPreview->CreateControlCanvas();
  sPreview->Init(0);
  const std::string guard =
      (fs::path(LANTHORN_SAMPLES_DIR) / "content" / "common" / "meshes" / "guard_skinned.bdae").string();
  sPreview->LoadMesh(guard.c_str());
  orvane::collada::CAnimationSetPtr set(new orvane::collada::CAnimationSet);
  const bool added = set->addAnimationLibrary(clips.c_str()) >= 0;
  if (added) set->compile();
  orvane::collada::CSceneNodeAnimatorSetPtr walk(new orvane::collada::CSceneNodeAnimatorSet(set));
  walk->setCurrentClip(0);
  walk->getTimelineController()->setClipByName("walk");
  sPreview->SetAnimator(walk);
  if (!added || sPreview->GetShownNode() == nullptr || sPreview->GetShownNode()->getAnimators().size() != 1) {
    std::fputs("the guard or its clip did not load\n", stderr);
    return 1;
  }
  for (int i = 0; i < 10; ++i) {
    wxTheApp->Yield(true);
    sPreview->Animate(16);
    sPreview->Redraw();
  }
  std::fprintf(stderr, "preview %dx%d\n", sPreview->GetClientSize().x, sPreview->GetClientSize().y);

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete host;
  wxTheApp->OnExit();
  wxEntryCleanup();
  fs::remove_all(work);
  return 0;
}
