// The effects editor window of the running editor, started in this process
// as the program starts (its application object, the main window, the
// effects manager and the effects window it makes), in one run:
//   BM_EffectsFrameAgainstDraw/P: a focused frame of the effects window (the
//                  effects advanced 16 ms, then the preview drawn and shown)
//                  with 20 emitters of 500 quads in the preview's scene,
//                  alternated with a bare draw of the same scene through the
//                  render device on the same canvas, then the swap; P = 1
//                  with the effects paused. "ratio" is the frame over the
//                  bare draw (aim: at most 1.15);
//   BM_EffectsWindowStartUpAgainstBareFrame: the effects window built and
//                  destroyed (its panes, panels, canvas, camera and scene),
//                  alternated with a bare wxFrame holding one wxGLCanvas and
//                  the same six empty AUI panes; "ratio" is the window over
//                  the bare frame (aim: at most 3), "window_ms" the absolute
//                  time and "properties_ms" that of the particle property
//                  notebook alone. It runs last: the editor's own window goes first
//                  (one effects window at a time), and the application is
//                  not stepped after it.
// It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/effectswindow_bench
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/aui/aui.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/init.h>
#include <wx/panel.h>

#include "../emitterBenchSetUp.h"
#include "Application.h"
#include "EffectsWindow/EffectsOrvaneCanvas.h"
#include "EffectsWindow/EffectsWindow.h"
#include "EffectsWindow/PSPropertiesPanel.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "Orvane/MainOrvaneDevice.h"
#include "ParticleSystem_CQE/EffectsConfig.h"
#include "buildPaths.h"
#include "editorEvents.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

CMainApp* sApp = nullptr;
CEffectsWindow* sEffects = nullptr;

uint64_t sNow = 1000;
uint64_t BenchClock() { return sNow; }
wxWindow* BenchFocus() { return sEffects != nullptr ? sEffects->GetCanvas() : nullptr; }

using lanthorn::bench::PumpUntil;

double Micros(Clock::duration d, benchmark::IterationCount n) {
  return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(n);
}

std::vector<cindel::CEmitterInstancePtr> sEmitters;

void BareEffectsDraw() {
  CEffectsOrvaneCanvas* canvas = sEffects->GetCanvas();
  const CEffectsConfig* settings = GetEffectsConfig();
  const wxColour colour = settings != nullptr ? settings->GetBackgroundColour() : wxColour(80, 80, 80);
  CMainOrvaneDevice::GetSingleton()->Draw(
      canvas, canvas->GetSceneManager().get(), nullptr, nullptr,
      orvane::video::SColor(colour.Alpha(), colour.Red(), colour.Green(), colour.Blue()));
  canvas->SwapBuffers();
}

void BM_EffectsFrameAgainstDraw(benchmark::State& state) {
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  CEffectsOrvaneCanvas* canvas = sEffects->GetCanvas();
  if (sEmitters.empty()) {
    sEmitters = emitter_bench::MakeFullEmitters(*canvas->GetSceneManager()->getRootSceneNode());
    for (const cindel::CEmitterInstancePtr& emitter : sEmitters) emitter->createRenderData();
  }
  const bool paused = state.range(0) != 0;
  if (paused)
    device->PauseEffects();
  else
    device->ResumeEffects();
  Clock::duration bare{}, frame{};
  for (auto _ : state) {
    const auto start = Clock::now();
    BareEffectsDraw();
    const auto middle = Clock::now();
    sNow += 16;
    sEffects->Tick();
    const auto end = Clock::now();
    bare += middle - start;
    frame += end - middle;
  }
  device->ResumeEffects();
  state.counters["bare_us"] = Micros(bare, state.iterations());
  state.counters["frame_us"] = Micros(frame, state.iterations());
  state.counters["ratio"] = bare.count() > 0 ? static_cast<double>(frame.count()) / bare.count() : 0.0;
  int particles = 0;
  for (const cindel::CEmitterInstancePtr& emitter : sEmitters) particles += emitter->getParticleCount();
  state.counters["particles"] = particles;
}
BENCHMARK(BM_EffectsFrameAgainstDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The bare side of the start-up: a frame of the same size with a GL canvas
// in the centre and five empty panes where the window has its panels.
void BuildBareFrame(wxWindow* parent) {
  auto* frame = new wxFrame(parent, wxID_ANY, "bare", wxDefaultPosition, wxSize(1024, 768));
  wxAuiManager manager(frame);
  wxGLAttributes attributes;
  attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
  manager.AddPane(new wxGLCanvas(frame, attributes), wxAuiPaneInfo().Name("Canvas").CenterPane());
  manager.AddPane(new wxPanel(frame), wxAuiPaneInfo().Name("Project Window").Left().BestSize(160, 600));
  manager.AddPane(new wxPanel(frame), wxAuiPaneInfo().Name("PSProperties").Bottom().Layer(3));
  for (const char* name : {"Time", "Export", "Scale"})
    manager.AddPane(new wxPanel(frame), wxAuiPaneInfo().Name(name).Right().Float().Hide());
  manager.Update();
  manager.UnInit();
  delete frame;
}

void BM_EffectsWindowStartUpAgainstBareFrame(benchmark::State& state) {
  MainWindow* main = sApp->GetMainWindow();
  // The editor's own window goes first: there is one effects window at a time.
  sEmitters.clear();
  delete sEffects;
  sEffects = nullptr;
  // Where the time goes: the particle property notebook alone, built on a
  // bare frame.
  Clock::duration pages{};
  auto* host = new wxFrame(main, wxID_ANY, "pages", wxDefaultPosition, wxSize(1024, 768));
  Clock::duration window{}, bare{};
  for (auto _ : state) {
    const auto before = Clock::now();
    delete new PSPropertiesPanel(host);
    pages += Clock::now() - before;
    const auto start = Clock::now();
    delete new CEffectsWindow(main);
    const auto middle = Clock::now();
    BuildBareFrame(main);
    const auto end = Clock::now();
    window += middle - start;
    bare += end - middle;
  }
  delete host;
  state.counters["window_ms"] = Micros(window, state.iterations()) / 1000.0;
  state.counters["properties_ms"] = Micros(pages, state.iterations()) / 1000.0;
  state.counters["bare_ms"] = Micros(bare, state.iterations()) / 1000.0;
  state.counters["ratio"] = bare.count() > 0 ? static_cast<double>(window.count()) / bare.count() : 0.0;
}
BENCHMARK(BM_EffectsWindowStartUpAgainstBareFrame)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (std::getenv("DISPLAY") == nullptr) {
    std::fputs("effectswindow_bench needs a display (run it under xvfb-run)\n", stderr);
    return 1;
  }
  const fs::path work = fs::temp_directory_path() / "lanthorn-effects-window-bench";
  fs::remove_all(work);
  fs::create_directories(work / "config");
  setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
  setenv("HOME", work.c_str(), 1);
  fs::current_path(LANTHORN_PROGRAM_DIR);
  if (!lanthorn::bench::StartEditor({"lanthorn"})) {
    std::fputs("the editor did not start\n", stderr);
    return 1;
  }
  sApp = static_cast<CMainApp*>(wxTheApp);
  sEffects = sApp->GetEffectsWindow();
  if (sEffects == nullptr) {
    std::fputs("the editor made no effects window\n", stderr);
    return 1;
  }
  sEffects->Show();
  if (!PumpUntil([] { return sEffects->GetCanvas()->IsShownOnScreen(); })) {
    std::fputs("the effects window did not show\n", stderr);
    return 1;
  }
  MainWindow::SetFrameClock(&BenchClock);
  MainWindow::SetFocusSource(&BenchFocus);
  for (int i = 0; i < 10; ++i) {
    wxTheApp->Yield(true);
    sNow += 16;
    sEffects->Tick();
  }
  std::fprintf(stderr, "preview %dx%d\n", sEffects->GetCanvas()->GetClientSize().x,
               sEffects->GetCanvas()->GetClientSize().y);

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  sEmitters.clear();
  MainWindow::SetFrameClock(nullptr);
  MainWindow::SetFocusSource(nullptr);
  wxTheApp->OnExit();
  wxEntryCleanup();
  fs::remove_all(work);
  return 0;
}
