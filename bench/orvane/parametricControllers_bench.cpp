// Building an animation package set against the same tables built with
// std::map, both sides timed alternately in one run (sideBySide.h): a set
// of 20 packages over 1,000 names (one base package, 19 packages derived
// from it that replace 50 entries each) whose entries name clips of one
// library, against 20 maps from name to (library, clip) filled from the same
// texts, each derived map a copy of the base's with its 50 entries replaced.
// Reported, no aim.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "animationPlaybackSupport.h"
#include "orvane/collada/CAnimationPackageSet.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/SCollada.h"
#include "orvane/io/CTbxFileSystem.h"
#include "sideBySide.h"

namespace {

using namespace orvane;
using namespace orvane::collada;

constexpr int kPackageNames = 1000;
constexpr int kPackageCount = 20;
constexpr int kPackageOverrides = 50;
constexpr int kPackageClips = 8;

std::string packageName(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "anim%04d", i);
  return text;
}

struct SPackageBenchFixture {
  explicit SPackageBenchFixture(benchmark::State& state) {
    folder =
        std::filesystem::temp_directory_path() / ("lanthorn-package-bench-" + std::to_string(std::rand()));
    std::filesystem::create_directories(folder);
    fileSystem = new io::CTbxFileSystem();
    manager = new CResFileManager(fileSystem);
    streaming = new CColladaAnimationStreamingManager;
    // The library: a clip of named segments.
    test::SPlayedDocument library;
    library.channels.push_back(test::Keyed("n", 1, 3, {0, 1000}, {0, 0, 0, 1, 1, 1}));
    library.header = {.start = 0, .end = 1000};
    for (int c = 0; c < kPackageClips; ++c)
      library.header.segments.push_back({"clip" + std::to_string(c), c * 100, c * 100 + 100, 0.0f});
    test::bdae::WriteFile((folder / "moves.bdae").string(), test::PlayedDocument(library));
    test::bdae::DocumentWriter::PackageSet set{"bench", {"moves.bdae"}, {}, {}};
    test::bdae::DocumentWriter::Package base{"base", "", {}};
    for (int i = 0; i < kPackageNames; ++i)
      base.entries.push_back({packageName(i), "moves.bdae", "clip" + std::to_string(i % kPackageClips)});
    set.packages.push_back(base);
    for (int p = 1; p < kPackageCount; ++p) {
      test::bdae::DocumentWriter::Package derived{"derived" + std::to_string(p), "base", {}};
      for (int k = 0; k < kPackageOverrides; ++k)
        derived.entries.push_back({packageName((p * 37 + k * 19) % kPackageNames), "moves.bdae",
                                   "clip" + std::to_string((p + k) % kPackageClips)});
      set.packages.push_back(derived);
    }
    sets = {set};
    test::bdae::DocumentWriter doc;
    doc.packageSets(sets);
    const std::string path = (folder / "packages.bdae").string();
    test::bdae::WriteFile(path, doc.finish());
    database.emplace(path.c_str(), 0, nullptr);
    if (!database->getResFile()) state.SkipWithError("the package document did not load");
  }
  ~SPackageBenchFixture() {
    database.reset();
    streaming = nullptr;
    manager = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::filesystem::path folder;
  io::IFileSystemPtr fileSystem;
  boost::intrusive_ptr<CResFileManager> manager;
  boost::intrusive_ptr<CColladaAnimationStreamingManager> streaming;
  std::vector<test::bdae::DocumentWriter::PackageSet> sets;
  std::optional<CColladaDatabase> database;
};

void BM_PackageSetTwentyPackages(benchmark::State& state) {
  SPackageBenchFixture f(state);
  const auto& written = f.sets[0];
  bench::sideBySide(
      state, "package_set",
      [&] {
        const CAnimationPackageSetPtr set = new CAnimationPackageSet(*f.database, 0);
        benchmark::DoNotOptimize(set->getPackages().back()->getEntries().data());
      },
      "std_map",
      [&] {
        // The same lookups by text: the library by name, the clip by name
        // in the library's segment names, the entry by animation name.
        std::vector<std::map<std::string, std::pair<int, int>>> maps(kPackageCount);
        std::map<std::string, int> libraries{{"moves.bdae", 0}};
        std::map<std::string, int> clips;
        for (int c = 0; c < kPackageClips; ++c) clips["clip" + std::to_string(c)] = c;
        for (size_t p = 0; p < written.packages.size(); ++p) {
          if (p > 0) maps[p] = maps[0];
          for (const auto& entry : written.packages[p].entries)
            maps[p][entry.animation] = {libraries[entry.bdae], clips[entry.clip]};
        }
        benchmark::DoNotOptimize(maps.back().size());
      });
}
BENCHMARK(BM_PackageSetTwentyPackages)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
