// The sprite selection window filtering a sprite of 5,000 entries (2,000
// modules, 2,000 frames, 1,000 animations) on each keystroke of a search,
// against wxRegEx::Matches over the same 5,000 names in a bare loop, with
// the same expressions compiled the same way, in one run. The aim is at most
// 1.5 times the bare loop:
//   BM_SpriteWindowFilterKeystrokes: the window's search, keystroke by keystroke;
//   BM_BareRegExFilterKeystrokes:    the bare loop over the same texts;
//   BM_SpriteWindowFilterAgainstBare: both, alternated, with "ratio" as a counter.
// It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/editor_bench --benchmark_filter=Keystrokes
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/log.h>
#include <wx/regex.h>
#include <wx/srchctrl.h>

#include "../../editor/tests/spriteTestSupport.h"
#include "Orvane/MainOrvaneDevice.h"
#include "SpriteManager/SpriteManager.h"
#include "SpriteManager/SpriteManagerWindow.h"
#include "benchSetUp.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/video/CTextureManager.h"
#include "wxToolkit.h"

namespace {

constexpr int kFilterBenchModules = 2000;
constexpr int kFilterBenchFrames = 2000;
constexpr int kFilterBenchAnims = 1000;

// The texts of the search control after each keystroke of three searches
// typed letter by letter: a plain word, an anchored expression, and an
// alternation.
std::vector<wxString> FilterBenchKeystrokes() {
  std::vector<wxString> texts;
  for (const char* search : {"walk_1", "^frame_1.*7$", "(run|jump)_[0-4]"}) {
    const std::string whole = search;
    for (size_t length = 1; length <= whole.size(); ++length) texts.push_back(whole.substr(0, length));
  }
  return texts;
}

// The sprite file, its texture, the render device with a null driver that
// reads them, the sprite manager and the window over the sprite's choices.
struct SFilterBench : lanthorn::bench::SBenchSetUp {
  SFilterBench() {
    if (!lanthorn::bench::StartToolkitOnce()) return;
    std::filesystem::create_directories(folder);
    sprite_test::SSpriteData data;
    choices.Add("none");
    for (int m = 0; m < kFilterBenchModules; ++m) {
      data.Modules.push_back({0xFC, 0, 0, 0, 0, 8, 8});
      choices.Add(wxString::Format("module_%d", m));
    }
    const char* const frameKinds[] = {"frame", "walk", "run", "jump"};
    for (int f = 0; f < kFilterBenchFrames; ++f) {
      data.Frames.push_back({0, 0, 0});
      choices.Add(wxString::Format("%s_%d", frameKinds[f % 4], f));
    }
    for (int a = 0; a < kFilterBenchAnims; ++a) {
      data.Anims.push_back({0, 0});
      choices.Add(wxString::Format("Anim_%s_%d", frameKinds[a % 4], a));
    }
    const std::string file = (folder / "bench.bsprite").string();
    data.Write(file);
    sprite_test::WriteTga(folder / "bench.tga", 8, 8, orvane::video::SColor(255, 255, 255, 255));
    choices.Add(wxString::FromUTF8(file));

    driver->getTextureManager()->setFileSystem(files);
    device.SetVideoDriver(driver);
    device.SetFileSystem(files);
    window = new CSpriteManagerWindow(nullptr, wxID_ANY, "Frame", choices);
    window->Show();
    ok = window->GetSprite() != nullptr;
  }
  ~SFilterBench() {
    if (window != nullptr) window->Destroy();
    device.SetFileSystem(nullptr);
    device.SetVideoDriver(nullptr);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
  }

  // One search typed into the window; the rows it lists. Only the window's
  // answer to each text change is timed (into `timed`): the toolkit's own
  // work of putting the text into its entry is the same without a filter.
  size_t TypeInWindow(const std::vector<wxString>& keystrokes, std::chrono::steady_clock::duration& timed) {
    size_t rows = 0;
    wxSearchCtrl* search = window->GetSearchCtrl();
    for (const wxString& text : keystrokes) {
      search->ChangeValue(text);
      const auto start = std::chrono::steady_clock::now();
      wxCommandEvent changed(wxEVT_TEXT, search->GetId());
      changed.SetEventObject(search);
      changed.SetString(text);
      search->ProcessWindowEvent(changed);
      rows += window->GetPageIndices(0).size() + window->GetPageIndices(1).size() +
              window->GetPageIndices(2).size();
      timed += std::chrono::steady_clock::now() - start;
    }
    return rows;
  }
  // The same texts compiled and matched over the same names in a bare loop.
  size_t MatchBare(const std::vector<wxString>& keystrokes) const {
    size_t rows = 0;
    wxLogNull quiet;
    for (const wxString& text : keystrokes) {
      wxRegEx expression;
      if (!expression.Compile(text, wxRE_ICASE)) continue;
      for (size_t i = 0; i + 1 < choices.size(); ++i)
        if (expression.Matches(choices[i])) ++rows;
    }
    return rows;
  }

  std::filesystem::path folder = std::filesystem::temp_directory_path() / "lanthorn-sprite-filter-bench";
  char arg0[9] = "lanthorn";
  char* argv[2] = {arg0, nullptr};
  CMainOrvaneDevice device{1, argv};
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> files{new orvane::io::CTbxFileSystem()};
  boost::intrusive_ptr<orvane::video::CNullDriver> driver{new sprite_test::CSpriteRecordingDriver()};
  CSpriteManager sprites;
  wxArrayString choices;
  CSpriteManagerWindow* window = nullptr;
  bool ok = false;
};

SFilterBench* FilterBench(benchmark::State& state) {
  SFilterBench& bench = lanthorn::bench::KeptSetUp<SFilterBench>();
  if (!bench.ok) {
    state.SkipWithError("no display, or the sprite did not load");
    return nullptr;
  }
  return &bench;
}

void BM_SpriteWindowFilterKeystrokes(benchmark::State& state) {
  SFilterBench* bench = FilterBench(state);
  if (bench == nullptr) return;
  const std::vector<wxString> keystrokes = FilterBenchKeystrokes();
  for (auto _ : state) {
    std::chrono::steady_clock::duration timed{};
    benchmark::DoNotOptimize(bench->TypeInWindow(keystrokes, timed));
    state.SetIterationTime(std::chrono::duration<double>(timed).count());
  }
  state.counters["keystrokes"] = static_cast<double>(keystrokes.size());
}
BENCHMARK(BM_SpriteWindowFilterKeystrokes)->UseManualTime();

void BM_BareRegExFilterKeystrokes(benchmark::State& state) {
  SFilterBench* bench = FilterBench(state);
  if (bench == nullptr) return;
  const std::vector<wxString> keystrokes = FilterBenchKeystrokes();
  for (auto _ : state) benchmark::DoNotOptimize(bench->MatchBare(keystrokes));
}
BENCHMARK(BM_BareRegExFilterKeystrokes);

void BM_SpriteWindowFilterAgainstBare(benchmark::State& state) {
  SFilterBench* bench = FilterBench(state);
  if (bench == nullptr) return;
  const std::vector<wxString> keystrokes = FilterBenchKeystrokes();
  using Clock = std::chrono::steady_clock;
  Clock::duration windowTime{}, bareTime{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(bench->TypeInWindow(keystrokes, windowTime));
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(bench->MatchBare(keystrokes));
    bareTime += Clock::now() - start;
  }
  state.counters["ratio"] =
      bareTime.count() > 0 ? static_cast<double>(windowTime.count()) / bareTime.count() : 0;
}
BENCHMARK(BM_SpriteWindowFilterAgainstBare);

}  // namespace
