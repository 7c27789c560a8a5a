// The effects editor's page forms and its colour dialog, in one run each:
//   BM_EffectsPageAgainstPlain/<n>: page form n built and destroyed on a
//     frame 100 times, alternated with plain code making the same controls
//     and sizers (read once from a built page) without the connect table;
//     "ratio" is the form over the plain build (aim: at most 1.3);
//   BM_ColourKeysApplyAgainstTrack: the colour dialog's "Apply" of 200 keys
//     (the grid read and the emitter's colour track written), alternated
//     with writing the same 200 keys into a colour track directly; "ratio"
//     is the dialog over the direct writes (aim: at most 3).
// It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=Effects
#include <chrono>
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/frame.h>

#include "EffectsWindow/Attraction.h"
#include "EffectsWindow/ColorAnimDialogImpl.h"
#include "EffectsWindow/Emitter.h"
#include "EffectsWindow/EmitterShape.h"
#include "EffectsWindow/ForceFields.h"
#include "EffectsWindow/Gravity.h"
#include "EffectsWindow/Material.h"
#include "EffectsWindow/PSPropertiesParticle.h"
#include "EffectsWindow/Particle.h"
#include "EffectsWindow/Rotation.h"
#include "ParticlesSystem/Animation/CPSAnim_Color.h"
#include "plainForm.h"
#include "wxToolkit.h"

namespace {

constexpr int kPageBuilds = 100;
constexpr int kColourKeys = 200;

struct SEffectsPage {
  const char* name;
  std::function<wxWindow*(wxWindow*)> build;
};

const std::vector<SEffectsPage>& EffectsPages() {
  static const std::vector<SEffectsPage> pages = {
      {"EmitterShape", [](wxWindow* parent) { return new EmitterShape(parent); }},
      {"Emitter", [](wxWindow* parent) { return new Emitter(parent); }},
      {"Particle", [](wxWindow* parent) { return new Particle(parent); }},
      {"ForceFields", [](wxWindow* parent) { return new ForceFields(parent); }},
      {"Attraction", [](wxWindow* parent) { return new Attraction(parent); }},
      {"Gravity", [](wxWindow* parent) { return new Gravity(parent); }},
      {"Rotation", [](wxWindow* parent) { return new Rotation(parent); }},
      {"Material", [](wxWindow* parent) { return new Material(parent); }},
  };
  return pages;
}

void BM_EffectsPageAgainstPlain(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) {
    state.SkipWithError("no display");
    return;
  }
  const SEffectsPage& page = EffectsPages()[static_cast<size_t>(state.range(0))];
  state.SetLabel(page.name);
  auto* frame = new wxFrame(nullptr, wxID_ANY, "effects page", wxDefaultPosition, wxSize(800, 900));
  wxWindow* sample = page.build(frame);
  const lanthorn::bench::SPlainItem tree = lanthorn::bench::CaptureSizer(sample->GetSizer());
  const wxWindowID id = sample->GetId();
  const long style = sample->GetWindowStyleFlag();
  delete sample;
  lanthorn::bench::UnmadePlainClasses().clear();
  auto plain = [&] {
    auto* panel = new wxPanel(frame, id, wxDefaultPosition, wxDefaultSize, style);
    panel->SetSizer(lanthorn::bench::BuildPlainSizer(panel, tree));
    panel->Layout();
    delete panel;
  };
  double built = 0.0;
  double plainBuilt = 0.0;
  for (auto _ : state) {
    for (int i = 0; i < kPageBuilds; ++i) {
      auto start = std::chrono::steady_clock::now();
      delete page.build(frame);
      built += lanthorn::bench::SecondsSince(start);
      start = std::chrono::steady_clock::now();
      plain();
      plainBuilt += lanthorn::bench::SecondsSince(start);
    }
  }
  delete frame;
  const double runs = static_cast<double>(state.iterations()) * kPageBuilds;
  state.counters["form_ms"] = built * 1000 / runs;
  state.counters["plain_ms"] = plainBuilt * 1000 / runs;
  state.counters["ratio"] = plainBuilt > 0 ? built / plainBuilt : 0;
  // Controls the plain side could not make would make it look cheaper.
  if (!lanthorn::bench::UnmadePlainClasses().empty())
    state.SkipWithError(("the plain side cannot make " + lanthorn::bench::UnmadePlainClasses().front())
                            .utf8_string()
                            .c_str());
}
BENCHMARK(BM_EffectsPageAgainstPlain)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->Iterations(3);

struct SColourKey {
  float time, red, green, blue, alpha;
};

void BM_ColourKeysApplyAgainstTrack(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) {
    state.SkipWithError("no display");
    return;
  }
  std::vector<SColourKey> keys;
  for (int i = 0; i < kColourKeys; ++i)
    keys.push_back({static_cast<float>(i) / (kColourKeys - 1), static_cast<float>(i % 256),
                    static_cast<float>((3 * i) % 256), static_cast<float>((7 * i) % 256), 255.0f});
  const orvane::core::vector3df zero(0, 0, 0);
  const cindel::CEmitterInstancePtr emitter(
      new cindel::CEmitterInstance(true, -1, zero, zero, orvane::core::vector3df(1, 1, 1)));
  const auto writeTrack = [&keys](cindel::CPSAnim_Color& track) {
    track.setNumKeyFrames(static_cast<int32_t>(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i)
      track.setKeyFrame(static_cast<int32_t>(i), keys[i].time, keys[i].red, keys[i].green, keys[i].blue,
                        keys[i].alpha);
  };
  writeTrack(*emitter->createColorAnim());
  auto* frame = new wxFrame(nullptr, wxID_ANY, "colour keys", wxDefaultPosition, wxSize(1200, 900));
  auto* page = new PSPropertiesParticle(frame);
  page->SetEmitter(emitter);
  auto* dialog = new ColorAnimDialogImpl(page);
  dialog->InitDialog();
  if (dialog->GetKeyCount() != kColourKeys) {
    state.SkipWithError("the dialog did not load the keys");
    delete dialog;
    delete frame;
    return;
  }
  const cindel::CEmitterInstancePtr direct(
      new cindel::CEmitterInstance(true, -1, zero, zero, orvane::core::vector3df(1, 1, 1)));
  cindel::CPSAnim_Color* track = direct->createColorAnim();
  double applied = 0.0, written = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    dialog->ApplyToEmitter();
    applied += lanthorn::bench::SecondsSince(start);
    start = std::chrono::steady_clock::now();
    writeTrack(*track);
    benchmark::ClobberMemory();
    written += lanthorn::bench::SecondsSince(start);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["apply_us"] = applied * 1e6 / runs;
  state.counters["track_us"] = written * 1e6 / runs;
  state.counters["ratio"] = written > 0 ? applied / written : 0;
  delete dialog;
  delete frame;
}
BENCHMARK(BM_ColourKeysApplyAgainstTrack)->Unit(benchmark::kMicrosecond);

}  // namespace
