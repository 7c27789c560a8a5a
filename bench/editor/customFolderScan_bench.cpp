// Scanning a folder tree of 20,000 files into the editor file system's
// custom-folder index, against a plain std::filesystem recursive walk that
// only collects the file names.
#include <benchmark/benchmark.h>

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
  for (auto _ : state) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
      if (!entry.is_directory()) names.push_back(entry.path().filename().string());
    benchmark::DoNotOptimize(names.size());
  }
}
BENCHMARK(BM_FilesystemWalk)->Unit(benchmark::kMillisecond);

}  // namespace
