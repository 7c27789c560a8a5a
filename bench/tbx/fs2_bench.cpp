// The virtual file system against what it stands on: 1 MiB block reads of a
// 256 MiB file through a POSIX file system's Open and the io2 file's Read
// against a plain read() loop; Find of 100,000 paths in a directory index with
// path hashes against std::unordered_map lookups; and loading the index file
// against one read() of it. Files live in a fresh temporary folder removed
// when the program ends.
#include <benchmark/benchmark.h>
// open/fstat/read: the one read of the index file compared with.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "plainRead.h"
#include "tbx/fs2/fileSystemPosix.h"
#include "tbx/fs2/indexData.h"

namespace {

using tbx::intrusive_ptr;
using tbx::fs2::IndexData;
using tbx::fs2::Path;

// A whole number of blocks, 256 of kBlock, so the writing loop stops at exactly this size, which
// the short-read checks rely on.
constexpr uint64_t kBigFileSize = 256ull << 20;
constexpr size_t kBlock = 1u << 20;
constexpr uint32_t kFolders = 100;
constexpr uint32_t kFilesPerFolder = 1000;
// The same set goes to the constructor, to Reserve and to every add, so all entries carry the same
// kinds of data.
constexpr uint32_t kIndexFlags = IndexData::kNames | IndexData::kParents | IndexData::kFileRanges |
                                 IndexData::kSizes | IndexData::kSources | IndexData::kPathHashes;

// Owns the temporary folder, the file system and the test data. The big file and the index are
// each made on first request, so a filtered run pays only for what it uses.
class Fs2BenchWorld {
 public:
  Fs2BenchWorld() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tbx-fs2-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern holds the real folder name only after this
    // call.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    mFolder = pattern;
    mFs = tbx::fs2::CreateFileSystemPosix(Path(mFolder.string()));
  }
  ~Fs2BenchWorld() {
    // The index and the file system are let go before the folder is deleted. Errors in the
    // deletion are ignored, as this runs while the program exits.
    mIndex.reset();
    mFs.reset();
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
  }

  tbx::fs2::FileSystem* Fs() { return mFs.get(); }

  // The 256 MiB file, made on first use.
  const std::string& BigFile() {
    // An empty path marks the file as not made yet.
    if (mBigFile.empty()) {
      mBigFile = (mFolder / "big.bin").string();
      std::vector<char> block(kBlock);
      // Multiplying by 131 alone would repeat every 256 bytes; the second term shifts the pattern
      // by one every 977 bytes. The same block is then written 256 times.
      for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + i / 977);
      std::ofstream out(mBigFile, std::ios::binary);
      for (uint64_t written = 0; written < kBigFileSize; written += block.size())
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    return mBigFile;
  }

  // 100 folders of 1,000 files each below the root the index starts with,
  // their paths, and the index file.
  IndexData& Index() {
    // The index, its paths and its file are made together in this one pass, so a non-null index
    // means that all three are ready.
    if (!mIndex) {
      mIndex = new IndexData(Path(), kIndexFlags);
      // Room for 100,101 entries, 101 of them folders; the 1 in both counts is the root.
      mIndex->Reserve(kIndexFlags, 1 + kFolders + kFolders * kFilesPerFolder, 1 + kFolders);
      char name[32];
      for (uint32_t d = 0; d < kFolders; ++d) {
        std::snprintf(name, sizeof name, "folder%03u", d);
        // All folders are added under the root, entry 0, before any file, so that they take
        // entries 1 to 100.
        mIndex->AddDir(kIndexFlags, 0, name, nullptr, Path());
      }
      for (uint32_t d = 0; d < kFolders; ++d) {
        for (uint32_t f = 0; f < kFilesPerFolder; ++f) {
          std::snprintf(name, sizeof name, "texture_%04u.png", f);
          // The parent is the folder's entry number: d = 7 gives 8, because the root comes first.
          const int32_t entry = mIndex->AddFile(kIndexFlags, 1 + d, name, nullptr, Path(), f);
          // Paths are read back from the index, so the lookups use the very spelling it stores.
          mPaths.push_back(mIndex->GetFullpath(static_cast<uint32_t>(entry)));
        }
      }
      mIndex->Finalize();
      mIndexFile = (mFolder / "index.bin").string();
      // The load benchmarks have nothing to work on without this file, so a failed save ends the
      // program.
      if (!mIndex->Save(Path(mIndexFile), mFs.get())) std::abort();
    }
    return *mIndex;
  }
  const std::vector<Path>& Paths() {
    // Called for its effect: it fills mPaths if no one has asked for the index yet.
    Index();
    return mPaths;
  }
  const std::string& IndexFile() {
    Index();
    return mIndexFile;
  }

 private:
  std::filesystem::path mFolder;
  intrusive_ptr<tbx::fs2::FileSystem> mFs;
  std::string mBigFile;
  intrusive_ptr<IndexData> mIndex;
  std::vector<Path> mPaths;
  std::string mIndexFile;
};

// One world for the whole process, so repetitions reuse the files; its destructor removes them at
// exit.
Fs2BenchWorld& Fs2World() {
  static Fs2BenchWorld world;
  return world;
}

void BM_Fs2OpenAndRead(benchmark::State& state) {
  const Path path(Fs2World().BigFile());
  tbx::fs2::FileSystem* fs = Fs2World().Fs();
  std::vector<char> block(kBlock);
  for (auto _ : state) {
    // Opened anew in each iteration, so the open and the release of the file count in the time as
    // well as the reads.
    intrusive_ptr<tbx::io2::File> file = fs->Open(path, 1);
    if (!file) {
      state.SkipWithError("cannot open the file");
      break;
    }
    uint64_t total = 0;
    int64_t n;
    while ((n = file->Read(block.data(), static_cast<int64_t>(block.size()))) > 0) total += static_cast<uint64_t>(n);
    // Read ends the loop on an error just as at the end of the file; only the total tells them
    // apart.
    if (total != kBigFileSize) state.SkipWithError("short read");
    benchmark::DoNotOptimize(block.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigFileSize));
}

void BM_Fs2PlainReadLoop(benchmark::State& state) {
  const std::string& path = Fs2World().BigFile();
  std::vector<char> block(kBlock);
  for (auto _ : state) {
    const int64_t total = bench::PlainReadLoop(path, block);
    // A negative total means that the file did not open; a short one is caught separately below.
    if (total < 0) {
      state.SkipWithError("cannot open the file");
      break;
    }
    if (static_cast<uint64_t>(total) != kBigFileSize) state.SkipWithError("short read");
    benchmark::DoNotOptimize(block.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigFileSize));
}

void BM_IndexFindByPathHash(benchmark::State& state) {
  IndexData& index = Fs2World().Index();
  const std::vector<Path>& paths = Fs2World().Paths();
  for (auto _ : state) {
    int64_t sum = 0;
    // The sum only keeps the lookups from being optimized away; its value is not checked.
    for (const Path& p : paths) sum += index.Find(p);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * paths.size()));
}

void BM_UnorderedMapFind(benchmark::State& state) {
  const std::vector<Path>& paths = Fs2World().Paths();
  std::unordered_map<std::string, int32_t> map;
  map.reserve(paths.size());
  // The strings are made ahead of the timing, so the loop measures hashing and comparing and not
  // GetString.
  std::vector<std::string> keys;
  keys.reserve(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    keys.push_back(paths[i].GetString());
    map.emplace(keys.back(), static_cast<int32_t>(i));
  }
  for (auto _ : state) {
    int64_t sum = 0;
    // No check against end() is needed: every key was put in the map above.
    for (const std::string& key : keys) sum += map.find(key)->second;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * keys.size()));
}

void BM_IndexLoad(benchmark::State& state) {
  const Path path(Fs2World().IndexFile());
  tbx::fs2::FileSystem* fs = Fs2World().Fs();
  for (auto _ : state) {
    intrusive_ptr<IndexData> loaded = IndexData::LoadFromFile(path, fs);
    // Both counts should be 100,101. The index in memory already exists here, since IndexFile
    // built it before the loop.
    if (!loaded || loaded->GetEntryCount() != Fs2World().Index().GetEntryCount()) {
      state.SkipWithError("the index did not load");
      break;
    }
    benchmark::DoNotOptimize(loaded.get());
  }
}

// The floor for loading: the bytes are brought into memory and nothing is made of them.
void BM_IndexFileOneRead(benchmark::State& state) {
  const std::string& path = Fs2World().IndexFile();
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
      state.SkipWithError("cannot open the file");
      break;
    }
    // Allocating and zero-filling the string is part of the measured time.
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    // A single call with no loop for the rest; a partial read and a failure, which gives -1, both
    // show up as a size mismatch.
    const ssize_t n = read(fd, bytes.data(), bytes.size());
    close(fd);
    if (n != info.st_size) state.SkipWithError("short read");
    benchmark::DoNotOptimize(bytes.data());
  }
}

BENCHMARK(BM_Fs2OpenAndRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fs2PlainReadLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexFindByPathHash)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapFind)->Unit(benchmark::kMillisecond);
// The two index-file benchmarks report in microseconds, the others in milliseconds, so mind the
// unit when comparing them.
BENCHMARK(BM_IndexLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexFileOneRead)->Unit(benchmark::kMicrosecond);

}  // namespace
