// Reading every entry of a 50 MiB deflated zip archive through the engine
// file system (mounted archive, lookup by name, inflation into a memory file,
// read whole) against plain zlib inflation of the same entries read with
// pread. The archive is made once in a fresh temporary folder, removed at exit.
#include <benchmark/benchmark.h>
// open/pread/close are the baseline being compared with; nothing in the
// libraries needs them here.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include "../../orvane/tests/zipTestSupport.h"
#include "orvane/io/CTbxFileSystem.h"

namespace {

// The target for compressed data: entries are added until their deflated bytes reach it, so the
// number of entries depends on how well the text compresses.
constexpr size_t kArchiveSize = 50u << 20;
// The uncompressed size of every entry, and so also the size of the read and inflate buffers
// below.
constexpr size_t kEntrySize = 1u << 20;

// Text that compresses about three to one: words, numbers and now and then
// a run of bytes that does not compress at all.
std::string EntryData(uint32_t seed) {
  static const char* const words[] = {"lantern ", "orvane ", "texture ", "vertex ", "shader ", "level ",
                                      "forest ",  "stone ",  "river ",   "light ",  "mesh ",   "node ",
                                      "camera ",  "scene ",  "batch ",   "stream "};
  std::string text;
  text.reserve(kEntrySize + 64);
  // Each seed starts its own sequence, so entries differ from one another but are the same in
  // every run. Seed 0 starts at state 1.
  uint32_t state = seed * 2654435761u + 1;
  while (text.size() < kEntrySize) {
    state = state * 214013u + 2531011u;
    const uint32_t pick = state >> 16;
    // The tests run in this order, so a pick divisible by both 23 and 5, such as 115, gives raw
    // bytes and not a number.
    if (pick % 23 == 0) {
      for (int i = 0; i < 12; ++i) {
        state = state * 214013u + 2531011u;
        text += static_cast<char>(state >> 24);
      }
    } else if (pick % 5 == 0) {
      text += std::to_string(state % 100000);
      text += ' ';
    } else {
      text += words[pick % 16];
    }
  }
  // The last piece can run over the end by a few bytes, which the 64 spare bytes above absorb.
  // Cutting it here makes every entry exactly kEntrySize long.
  text.resize(kEntrySize);
  return text;
}

// What the zlib loop needs to find an entry without parsing the archive: where its deflated bytes
// begin and both of its sizes. The engine benchmark uses only the name.
struct Entry {
  std::string name;
  uint32_t dataOffset;
  uint32_t compressedSize;
  uint32_t uncompressedSize;
};

// Owns the temporary folder and the archive in it, together with the index of its entries. The
// constructor does all the work, and the object is read-only afterwards.
class BenchArchive {
 public:
  BenchArchive() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-zip-bench-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name only after
    // this call.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    mFolder = pattern;
    mPath = (mFolder / "bench.zip").string();

    std::vector<orvane::test::ZipTestEntry> testEntries;
    size_t compressed = 0;
    for (uint32_t i = 0; compressed < kArchiveSize; ++i) {
      // The 8 is the zip method number for deflate, matching the data stored in deflated on the
      // next line.
      orvane::test::ZipTestEntry testEntry{"entries/e" + std::to_string(i) + ".bin", EntryData(i), 8};
      testEntry.deflated = orvane::test::Deflate(testEntry.data);
      compressed += testEntry.deflated.size();
      testEntries.push_back(std::move(testEntry));
    }
    orvane::test::ZipLayout layout;
    const std::string zip = orvane::test::BuildZip(testEntries, &layout);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // anything opens the archive.
    std::ofstream(mPath, std::ios::binary).write(zip.data(), static_cast<std::streamsize>(zip.size()));
    for (size_t i = 0; i < testEntries.size(); ++i) {
      const size_t local = layout.localHeaders[i];
      // A zip local header keeps the compressed size at byte 18. It has 30 fixed bytes followed by
      // the name, so for a header at 0 and the name entries/e0.bin (14 characters) the data starts
      // at byte 44. This holds only for headers without an extra field.
      const uint32_t compressedSize = orvane::test::Get32(zip, local + 18);
      mEntries.push_back({testEntries[i].name, static_cast<uint32_t>(local + 30 + testEntries[i].name.size()),
                          compressedSize, static_cast<uint32_t>(testEntries[i].data.size())});
      mTotal += testEntries[i].data.size();
    }
    mArchiveSize = zip.size();
  }
  ~BenchArchive() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which matters in a destructor that
    // runs at exit.
    std::filesystem::remove_all(mFolder, ignored);
  }

  const std::string& path() const { return mPath; }
  const std::vector<Entry>& entries() const { return mEntries; }
  size_t total() const { return mTotal; }
  size_t archiveSize() const { return mArchiveSize; }

 private:
  std::filesystem::path mFolder;
  std::string mPath;
  std::vector<Entry> mEntries;
  size_t mTotal = 0;
  size_t mArchiveSize = 0;
};

// Built on the first call and kept until exit. Both benchmarks call it before their timed loops,
// so making the archive is not measured.
BenchArchive& Archive() {
  static BenchArchive archive;
  return archive;
}

void BM_EngineFileSystemReadsZipEntries(benchmark::State& state) {
  BenchArchive& archive = Archive();
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> fileSystem(new orvane::io::CTbxFileSystem());
  // Mounted once, outside the loop: the timing covers lookup, inflation and the read, not the
  // reading of the archive's directory.
  if (!fileSystem->addZipFileArchive(archive.path().c_str(), true, false)) {
    state.SkipWithError("the archive could not be mounted");
    return;
  }
  std::vector<char> buffer(kEntrySize);
  for (auto _ : state) {
    for (const Entry& entry : archive.entries()) {
      orvane::io::IReadFilePtr file = fileSystem->createAndOpenFile(entry.name.c_str());
      // A read shorter than the file counts as a failure. The buffer holds kEntrySize bytes,
      // exactly one entry, so one call can take it whole.
      if (!file || file->read(buffer.data(), static_cast<orvane::u32>(buffer.size())) != file->getSize()) {
        state.SkipWithError("an entry could not be read");
        return;
      }
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  // Both benchmarks count uncompressed bytes, so their rates compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * archive.total()));
  state.counters["archive_MiB"] = static_cast<double>(archive.archiveSize()) / (1 << 20);
  state.counters["entries"] = static_cast<double>(archive.entries().size());
}

void BM_PlainZlibInflatesZipEntries(benchmark::State& state) {
  BenchArchive& archive = Archive();
  const int fd = open(archive.path().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    state.SkipWithError("the archive could not be opened");
    return;
  }
  std::vector<unsigned char> input;
  std::vector<unsigned char> output(kEntrySize);
  for (auto _ : state) {
    for (const Entry& entry : archive.entries()) {
      // Shrinking a vector keeps its capacity, so once the largest entry has been read this no
      // longer allocates.
      input.resize(entry.compressedSize);
      if (pread(fd, input.data(), entry.compressedSize, entry.dataOffset) !=
          static_cast<ssize_t>(entry.compressedSize)) {
        state.SkipWithError("an entry could not be read");
        break;
      }
      z_stream stream{};
      stream.next_in = input.data();
      stream.avail_in = entry.compressedSize;
      stream.next_out = output.data();
      stream.avail_out = entry.uncompressedSize;
      // Negative window bits select raw deflate, which is how zip stores its data; the default
      // would expect a zlib header and fail.
      inflateInit2(&stream, -MAX_WBITS);
      // The output buffer has room for the whole entry, so a single call with Z_FINISH completes
      // it. Any result other than Z_STREAM_END means that the data was damaged or did not fit.
      const int result = inflate(&stream, Z_FINISH);
      inflateEnd(&stream);
      if (result != Z_STREAM_END) {
        state.SkipWithError("an entry did not inflate");
        break;
      }
      benchmark::DoNotOptimize(output.data());
    }
  }
  close(fd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * archive.total()));
}

// At least two seconds each, so that slow passes over the whole archive are still repeated.
BENCHMARK(BM_EngineFileSystemReadsZipEntries)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainZlibInflatesZipEntries)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
