// Saving and loading an effects project of 200 effects of 5 emitters (ten
// filters of twenty effects) against pugixml writing and parsing the same
// file, in the same run; the aim is 3x or less each. The save replaces the
// file atomically, which flushes it and its folder to disk, so pugixml's
// bytes written through the same replace are timed too.
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "EffectsWindow/EffectsProjectTree.h"
#include "EffectsWindow/EffectsProjectXml.h"
#include "LogManager/LogManager.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/CPSEffect.h"
#include "benchSetUp.h"
#include "effectsBenchProject.h"
#include "platform/files.h"

namespace effects_project_bench {

// Seconds elapsed since start. The steady clock never goes backwards, so a change of the system
// time cannot spoil a sum.
double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The project both benchmarks save. Members are built in declaration order and destroyed in
// reverse, so the log is there before the manager and the tree and outlives them both.
struct SProjectSetUp : lanthorn::bench::SBenchSetUp {
  SProjectSetUp() {
    log.EnableConsole(false);
    manager.SetSceneManagers(new orvane::scene::CSceneManager());
    wxTreeItemId filter;
    for (int i = 0; i < effects_bench::kEffects; ++i) {
      // A new filter opens at each multiple of 20: i = 0 makes Filter0, i = 20 Filter1 and i = 180
      // Filter9. As i = 0 makes one, filter is set before the first effect is appended under it.
      if (i % 20 == 0) filter = tree.AppendFilter(tree.GetRootItem(), wxString::Format("Filter%d", i / 20));
      auto* effect = new CPSEffect(wxString::Format("Effect%d", i));
      // The same effect pointer goes into the manager's list here and into its tree item's data
      // below.
      manager.Effects.push_back(effect);
      for (int e = 0; e < effects_bench::kEmittersEach; ++e) effect->AddEmitter(effects_bench::MakeEmitter(i, e));
      tree.AppendItem(filter, effect->GetName(), new CEffectTreeItemData(effect));
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    saved = (folder / "lanthorn-effects-project-bench.xml").string();
    plain = (folder / "lanthorn-effects-project-bench-pugixml.xml").string();
  }
  ~SProjectSetUp() {
    // Runs while the manager and the tree still exist, since members are destroyed only after this
    // body.
    manager.ClearEffects();
    std::error_code ignored;
    // With an error code remove does not throw, and a file that was not written, such as plain in
    // the load benchmark, is no error.
    std::filesystem::remove(saved, ignored);
    std::filesystem::remove(plain, ignored);
  }
  CLogManager log;
  CEffectsManagerCQE manager;
  CEffectsProjectItems tree;
  std::string saved;
  std::string plain;
};

void BM_ProjectSaveOverPugixmlRatio(benchmark::State& state) {
  SProjectSetUp setUp;
  // An untimed first save gives pugixml its document, so both sides write the same project.
  CEffectsProjectXml::SaveProjectXml(setUp.saved.c_str(), setUp.tree);
  pugi::xml_document document;
  document.load_file(setUp.saved.c_str(), pugi::parse_default, pugi::encoding_auto);
  double saveSeconds = 0;
  double pugixmlSeconds = 0;
  double replacedSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(CEffectsProjectXml::SaveProjectXml(setUp.saved.c_str(), setUp.tree));
    saveSeconds += Seconds(start);
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(document.save_file(setUp.plain.c_str(), PUGIXML_TEXT("\t"),
                                                pugi::format_default | pugi::format_write_bom,
                                                pugi::encoding_utf16_le));
    pugixmlSeconds += Seconds(start);
    start = std::chrono::steady_clock::now();
    // Formatting the text and copying it out are timed along with the replace, because the project
    // save also has to produce its bytes before writing them.
    std::ostringstream text;
    document.save(text, PUGIXML_TEXT("\t"), pugi::format_default | pugi::format_write_bom, pugi::encoding_utf16_le);
    const std::string bytes = text.str();
    benchmark::DoNotOptimize(platform::files::ReplaceFile(setUp.plain, bytes.data(), bytes.size()));
    replacedSeconds += Seconds(start);
  }
  // The sums are in seconds over the whole run, so each counter is a mean: 0.5 s over 100
  // iterations gives 5 ms.
  const double iterations = static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(setUp.saved));
  state.counters["save_ms"] = saveSeconds * 1000 / iterations;
  state.counters["pugixml_ms"] = pugixmlSeconds * 1000 / iterations;
  state.counters["pugixml_replace_ms"] = replacedSeconds * 1000 / iterations;
  state.counters["ratio"] = pugixmlSeconds > 0 ? saveSeconds / pugixmlSeconds : 0;
  // Against pugixml's bytes written through the same atomic replace.
  state.counters["replace_ratio"] = replacedSeconds > 0 ? saveSeconds / replacedSeconds : 0;
}
BENCHMARK(BM_ProjectSaveOverPugixmlRatio)->Unit(benchmark::kMillisecond);

void BM_ProjectLoadOverPugixmlRatio(benchmark::State& state) {
  SProjectSetUp setUp;
  CEffectsProjectXml::SaveProjectXml(setUp.saved.c_str(), setUp.tree);
  // Cleared only after the save, whose tree items point at these effects, so that the first load
  // starts with none in the manager.
  setUp.manager.ClearEffects();
  double loadSeconds = 0;
  double parseSeconds = 0;
  for (auto _ : state) {
    // A new tree for each load keeps items from piling up. It is made before the clock is read and
    // destroyed at the end of the iteration, so neither counts in loadSeconds.
    CEffectsProjectItems tree;
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(CEffectsProjectXml::LoadProjectXml(setUp.saved.c_str(), tree));
    loadSeconds += Seconds(start);
    state.PauseTiming();
    // Clears the effects between loads. The pause affects only the library's own time, as
    // loadSeconds has already been taken.
    setUp.manager.ClearEffects();
    state.ResumeTiming();
    start = std::chrono::steady_clock::now();
    // Making the document is timed with the parse, but freeing it comes after parseSeconds is
    // taken.
    pugi::xml_document document;
    benchmark::DoNotOptimize(document.load_file(setUp.saved.c_str(), pugi::parse_default, pugi::encoding_auto));
    parseSeconds += Seconds(start);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["load_ms"] = loadSeconds * 1000 / iterations;
  state.counters["pugixml_ms"] = parseSeconds * 1000 / iterations;
  state.counters["ratio"] = parseSeconds > 0 ? loadSeconds / parseSeconds : 0;
}
BENCHMARK(BM_ProjectLoadOverPugixmlRatio)->Unit(benchmark::kMillisecond);

}  // namespace effects_project_bench
