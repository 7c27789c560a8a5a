// The choice list of an OBJECT_LIST(ALL) property over 10,000 templates,
// built each time a grid row opens, against copying the library's template
// names into a vector; "ratio" is the list's time over the copy's (the aim is
// 1.5 or less).
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "Components/BaseProperty.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LogManager/LogManager.h"
#include "benchSetUp.h"

namespace {

// A library of 10,000 templates and one property that lists them all.
struct SChoiceLibrary : lanthorn::bench::SBenchSetUp {
  SChoiceLibrary() {
    log.EnableConsole(false);
    for (int i = 0; i < 10000; ++i)
      objects.AddTemplate(new CGameObjectTemplate(wxString::Format("Template_%05d", (i * 7919) % 10000), ""));
    // The names are put in order once, as any walk of the library does.
    for (const auto& entry : objects.GetTemplates()) benchmark::DoNotOptimize(entry.second);
    property.reset(CreateProperty("Pick", "string", "", "OBJECT_LIST(ALL)", "", "", ""));
  }
  CLogManager log;
  CGameObjectsManager objects;
  std::unique_ptr<CBaseProperty> property;
};

SChoiceLibrary& ChoiceLibrary() { return lanthorn::bench::KeptSetUp<SChoiceLibrary>(); }

void CopyNames(const CGameObjectsManager& objects, std::vector<wxString>& out) {
  out.clear();
  out.reserve(objects.GetTemplates().size());
  for (const auto& entry : objects.GetTemplates()) out.push_back(entry.first);
}

void BM_CopyTemplateNames(benchmark::State& state) {
  SChoiceLibrary& library = ChoiceLibrary();
  for (auto _ : state) {
    std::vector<wxString> names;
    CopyNames(library.objects, names);
    benchmark::DoNotOptimize(names.data());
  }
}
BENCHMARK(BM_CopyTemplateNames)->Unit(benchmark::kMicrosecond);

void BM_ObjectListChoices(benchmark::State& state) {
  SChoiceLibrary& library = ChoiceLibrary();
  for (auto _ : state) {
    std::vector<wxString> choices;
    library.property->GetListChoices(choices, nullptr, nullptr);
    benchmark::DoNotOptimize(choices.data());
  }
}
BENCHMARK(BM_ObjectListChoices)->Unit(benchmark::kMicrosecond);

// Both, alternately, in one run.
void BM_ChoicesOverCopyRatio(benchmark::State& state) {
  SChoiceLibrary& library = ChoiceLibrary();
  double copy = 0;
  double choices = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    {
      std::vector<wxString> names;
      CopyNames(library.objects, names);
      benchmark::DoNotOptimize(names.data());
    }
    copy += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    {
      std::vector<wxString> list;
      library.property->GetListChoices(list, nullptr, nullptr);
      benchmark::DoNotOptimize(list.data());
    }
    choices += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["copy_us"] = copy * 1e6 / static_cast<double>(state.iterations());
  state.counters["choices_us"] = choices * 1e6 / static_cast<double>(state.iterations());
  state.counters["ratio"] = copy > 0 ? choices / copy : 0;
}
BENCHMARK(BM_ChoicesOverCopyRatio)->Unit(benchmark::kMicrosecond);

}  // namespace
