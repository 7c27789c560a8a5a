// An idle frame of the editor on the sample level against a bare draw of the
// same viewport, in one run. The editor is started in this process as the
// program starts (its application object, every manager, the main window and
// the level named on the command line), the first viewport's canvas holds
// the focus, and nothing changes between frames:
//   BM_BareDraw:   the render device's Draw of that canvas, then the swap;
//   BM_IdleFrame:  the editor's idle step (the render device's run, then the
//                  main window's frame step) with nothing changed: no
//                  viewport waits for a picture, so nothing is drawn;
//   BM_IdleFrameAgainstDraw/N: the bare draw and an idle step in which the
//                  focused viewport waits for a picture (as after input),
//                  alternated, with their ratio as a counter (steadier than
//                  two runs on a shared machine); N crates are added to the
//                  sample level first, in groups of 100 on a grid around the
//                  harbour (0: the sample level as it is).
// The aim is a drawing idle frame at most 1.15 times the bare draw, at every
// size. It needs
// a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/mainwindow_bench
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>

#include "Application.h"
#include "GameObjects/GameObjectsManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "Orvane/MainOrvaneDevice.h"
#include "orvane/CTaskHandler.h"
#include "tbx/task/taskManager.h"
#include "buildPaths.h"

namespace fs = std::filesystem;

namespace {

CMainApp* sApp = nullptr;
MainWindow* sWindow = nullptr;
CLevelCanvas* sCanvas = nullptr;

// Runs the toolkit's events until the condition holds or ten seconds pass.
template <typename Condition>
bool PumpUntil(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    wxTheApp->Yield(true);
  }
  return true;
}

// Work queued for the engine's workers or this thread, or a worker busy.
bool EngineLoading() {
  const tbx::TaskManager& background = orvane::getBackgroundTaskManager();
  return background.HasWork() || background.GetAwakeCount() > 0 || orvane::getRenderTaskManager().HasWork() ||
         orvane::getExtensionTaskManager().HasWork();
}

void BareDraw() {
  const wxColour background = CEditorProperties::GetSingleton()->GetEditorBGColor();
  const orvane::video::SColor clear(background.Alpha(), background.Red(), background.Green(), background.Blue());
  CMainOrvaneDevice::GetSingleton()->Draw(sCanvas, nullptr, nullptr, nullptr, clear);
  sCanvas->SwapBuffers();
}

void BM_BareDraw(benchmark::State& state) {
  for (auto _ : state) BareDraw();
}
BENCHMARK(BM_BareDraw)->Unit(benchmark::kMicrosecond);

void BM_IdleFrame(benchmark::State& state) {
  for (auto _ : state) sApp->Tick();
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

// Crates added to the level until it holds count more than the sample's
// own objects.
void AddCrates(int count) {
  static int added = 0;
  CLevelManager* level = CLevelManager::GetSingleton();
  CGameObjectTemplate* crate = CGameObjectsManager::GetSingleton()->FindTemplate("Crate");
  CLevelObject* group = nullptr;
  for (; added < count; ++added) {
    if (added % 100 == 0) group = level->CreateObject(level->GetRoot());
    CLevelObject* object = level->CreateObject(group, crate);
    const int side = 316;
    object->SetPropertyValue("Position", "Base",
                             wxString::Format("%d, %d, 100", (added % side - side / 2) * 150,
                                              (added / side - side / 2) * 150),
                             false);
  }
  // Settle: the new objects' first frames, and more until the engine's loads
  // (the crates' meshes) have reached the scene, so that both sides draw the
  // whole level: measured while the loads still came in, the bare draw
  // drew fewer crates than it did a moment later.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (int i = 0; i < 5 || (EngineLoading() && std::chrono::steady_clock::now() < deadline); ++i) {
    wxTheApp->Yield(true);
    sCanvas->RequestDraw();
    sApp->Tick();
  }
}

void BM_IdleFrameAgainstDraw(benchmark::State& state) {
  AddCrates(static_cast<int>(state.range(0)));
  using Clock = std::chrono::steady_clock;
  Clock::duration bare{}, frame{};
  for (auto _ : state) {
    const auto start = Clock::now();
    BareDraw();
    const auto middle = Clock::now();
    sCanvas->RequestDraw();
    sApp->Tick();
    const auto end = Clock::now();
    bare += middle - start;
    frame += end - middle;
  }
  const auto micros = [&](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(state.iterations());
  };
  state.counters["bare_us"] = micros(bare);
  state.counters["frame_us"] = micros(frame);
  state.counters["ratio"] = bare.count() > 0 ? static_cast<double>(frame.count()) / bare.count() : 0.0;
}
BENCHMARK(BM_IdleFrameAgainstDraw)->Arg(0)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (std::getenv("DISPLAY") == nullptr) {
    std::fputs("mainwindow_bench needs a display (run it under xvfb-run)\n", stderr);
    return 1;
  }
  // The sample solution is copied: opening a level writes its state file.
  const fs::path work = fs::temp_directory_path() / "lanthorn-idle-frame-bench";
  fs::remove_all(work);
  fs::create_directories(work / "config");
  fs::copy(LANTHORN_SAMPLES_DIR, work / "samples", fs::copy_options::recursive);
  // No engine path is registered: the program's folder holds the shaders.
  setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
  // The editor reads its settings from the program's folder, as it does when
  // started.
  fs::current_path(LANTHORN_PROGRAM_DIR);
  const std::string level = (work / "samples" / "levels" / "harbour_day.lv").string();
  std::vector<std::string> args = {"lanthorn", "-l", level};
  std::vector<char*> editorArgv;
  for (std::string& arg : args) editorArgv.push_back(arg.data());
  editorArgv.push_back(nullptr);
  int editorArgc = static_cast<int>(args.size());

  if (!wxEntryStart(editorArgc, editorArgv.data()) || !wxTheApp->CallOnInit()) {
    std::fputs("the editor did not start\n", stderr);
    return 1;
  }
  sApp = static_cast<CMainApp*>(wxTheApp);
  sWindow = sApp->GetMainWindow();
  CLevelWindow* viewport = sWindow ? sWindow->GetLevelWindow(0) : nullptr;
  sCanvas = viewport ? viewport->GetCanvas() : nullptr;
  if (sCanvas == nullptr || !viewport->IsCanvasInitialized() || CLevelManager::GetSingleton()->GetLevelFullPath().empty()) {
    std::fputs("no level on an initialised first viewport\n", stderr);
    return 1;
  }
  // The first viewport takes the keyboard focus, as after a click in it.
  sWindow->Raise();
  sCanvas->SetFocus();
  const auto canvasFocused = [] { return wxWindow::FindFocus() == sCanvas; };
  if (!PumpUntil(canvasFocused)) {
    std::fputs("the canvas did not get the toolkit's focus\n", stderr);
    return 1;
  }
  // Settle: the first frames load what the level's meshes name.
  for (int i = 0; i < 50; ++i) {
    wxTheApp->Yield(true);
    sApp->Tick();
  }
  if (!canvasFocused()) {
    std::fputs("the canvas lost the toolkit's focus\n", stderr);
    return 1;
  }
  std::fprintf(stderr, "canvas %dx%d, %d objects\n", sCanvas->GetClientSize().x, sCanvas->GetClientSize().y,
               static_cast<int>(CLevelManager::GetSingleton()->GetObjects().size()));

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
