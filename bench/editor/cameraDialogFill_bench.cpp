// Filling the camera-properties dialog's three pages against binding the
// same camera records' models to plain views directly, in one run. The aim
// is at most twice the plain binding's time, with no growth of the models'
// view lists:
//   BM_FillPanels:            the dialog's FillPanels, 1,000 times;
//   BM_PlainViews:            each record's scheme and six values given a
//                             plain view again (the old one left), 1,000 times;
//   BM_FillAgainstPlain:      both, alternated, with their ratio as a counter.
// It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=Fill
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "MainWindow/EditorProperties.h"
#include "MainWindow/PanelSliderCamera.h"
#include "benchSetUp.h"
#include "wxToolkit.h"

namespace {

constexpr int kFills = 1000;

// Kept between this file's benchmarks, and ended before another file's
// set-up makes the editor's settings of its own.
struct SCameraFill : lanthorn::bench::SBenchSetUp {
  SCameraFill() {
    if (!lanthorn::bench::StartToolkitOnce()) return;
    settings = std::make_unique<CEditorProperties>();
    dialog = new CCameraPropertiesDialog(nullptr);
    for (unsigned r = 0; r < 3; ++r) {
      CCameraProperties* record = settings->GetCameraProperties(r);
      schemes.push_back(&record->GetSchemeModel());
      for (LimitedValueFloat* value : {&record->GetFarClip(), &record->GetFov(), &record->GetZNear(),
                                       &record->GetPanSensitivity(), &record->GetZoomSensitivity(),
                                       &record->GetRotateSensitivity()})
        values.push_back(value);
    }
    schemeViews.resize(schemes.size());
    valueViews.resize(values.size());
  }
  // The dialog's sliders detach from the settings' models: it goes first,
  // at once (never shown, so no pending events).
  ~SCameraFill() { delete dialog; }
  SCameraFill(const SCameraFill&) = delete;
  SCameraFill& operator=(const SCameraFill&) = delete;
  bool Ready() const { return dialog != nullptr; }

  void Fill() {
    for (int i = 0; i < kFills; ++i) dialog->FillPanels();
  }
  void Plain() {
    for (int i = 0; i < kFills; ++i) {
      for (size_t s = 0; s < schemes.size(); ++s) {
        schemeViews[s] = std::make_unique<CallbackHolderViewer<int>>([this](const int& v) { sink += v; });
        schemes[s]->AttachView(schemeViews[s].get());
        schemeViews[s]->GetCallback()(schemes[s]->Get());
      }
      for (size_t v = 0; v < values.size(); ++v) {
        valueViews[v] = std::make_unique<CallbackHolderViewer<SClampedVal>>(
            [this](const SClampedVal& value) { sink += static_cast<int>(value.value); });
        values[v]->AttachView(valueViews[v].get());
        valueViews[v]->GetCallback()(values[v]->Get());
      }
    }
  }
  size_t ViewCount() const {
    size_t count = 0;
    for (auto* s : schemes) count += s->GetViews().size();
    for (auto* v : values) count += v->GetViews().size();
    return count;
  }

  std::unique_ptr<CEditorProperties> settings;
  CCameraPropertiesDialog* dialog = nullptr;
  std::vector<Model<int>*> schemes;
  std::vector<LimitedValueFloat*> values;
  std::vector<std::unique_ptr<CallbackHolderViewer<int>>> schemeViews;
  std::vector<std::unique_ptr<CallbackHolderViewer<SClampedVal>>> valueViews;
  int sink = 0;
};

SCameraFill& Fill() { return lanthorn::bench::KeptSetUp<SCameraFill>(); }

void BM_FillPanels(benchmark::State& state) {
  SCameraFill& f = Fill();
  if (!f.Ready()) {
    state.SkipWithError("no display");
    return;
  }
  for (auto _ : state) f.Fill();
  state.counters["views"] = static_cast<double>(f.ViewCount());
}
BENCHMARK(BM_FillPanels)->Unit(benchmark::kMillisecond);

void BM_PlainViews(benchmark::State& state) {
  SCameraFill& f = Fill();
  if (!f.Ready()) {
    state.SkipWithError("no display");
    return;
  }
  for (auto _ : state) f.Plain();
  state.counters["views"] = static_cast<double>(f.ViewCount());
}
BENCHMARK(BM_PlainViews)->Unit(benchmark::kMillisecond);

void BM_FillAgainstPlain(benchmark::State& state) {
  SCameraFill& f = Fill();
  if (!f.Ready()) {
    state.SkipWithError("no display");
    return;
  }
  double fill = 0.0;
  double plain = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    f.Fill();
    fill += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    f.Plain();
    plain += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["ratio"] = plain > 0.0 ? fill / plain : 0.0;
  state.counters["views"] = static_cast<double>(f.ViewCount());
}
BENCHMARK(BM_FillAgainstPlain)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
