// Scanning a folder tree of 20,000 files into the editor file system's
// custom-folder index, against a plain std::filesystem recursive walk that
// only collects the file names.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Orvane/EditorFileSystem.h"

namespace fs = std::filesystem;

namespace {

// 20 folders of 1,000 empty files each, made once for the run.
const fs::path& Tree() {
  static const fs::path root = [] {
    fs::path path = fs::temp_directory_path() / "lanthorn-scan-bench";
    fs::remove_all(path);
    for (int folder = 0; folder < 20; ++folder) {
      const fs::path sub = path / ("folder" + std::to_string(folder));
      fs::create_directories(sub);
      for (int file = 0; file < 1000; ++file) std::ofstream(sub / ("Texture_" + std::to_string(file) + ".pvx"));
    }
    return path;
  }();
  return root;
}

std::vector<std::string> WalkNames(const fs::path& root) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
    if (!entry.is_directory()) names.push_back(entry.path().filename().string());
  return names;
}

template <typename F>
double Seconds(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CustomFolderScan(benchmark::State& state) {
  const std::string root = Tree().string();
  for (auto _ : state) {
    CCustomFileReader reader(nullptr, root.c_str());
    benchmark::DoNotOptimize(reader.GetEntryCount());
  }
}
BENCHMARK(BM_CustomFolderScan)->Unit(benchmark::kMillisecond);

void BM_FilesystemWalk(benchmark::State& state) {
  const fs::path root = Tree();
  for (auto _ : state) benchmark::DoNotOptimize(WalkNames(root).size());
}
BENCHMARK(BM_FilesystemWalk)->Unit(benchmark::kMillisecond);

// Both, alternately, in one run: "ratio" is scan time over walk time (the
// aim is 1.3 or less).
void BM_ScanOverWalkRatio(benchmark::State& state) {
  const fs::path root = Tree();
  const std::string rootText = root.string();
  double walk = 0;
  double scan = 0;
  for (auto _ : state) {
    walk += Seconds([&] { benchmark::DoNotOptimize(WalkNames(root).size()); });
    scan += Seconds([&] {
      CCustomFileReader reader(nullptr, rootText.c_str());
      benchmark::DoNotOptimize(reader.GetEntryCount());
    });
  }
  state.counters["walk_ms"] = walk * 1000 / static_cast<double>(state.iterations());
  state.counters["scan_ms"] = scan * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = walk > 0 ? scan / walk : 0;
}
BENCHMARK(BM_ScanOverWalkRatio)->Unit(benchmark::kMillisecond);

}  // namespace
