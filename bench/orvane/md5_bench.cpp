// The conversion cache's content digest of a 64 MiB input file against
// OpenSSL's MD5 of the same file read in 1 MiB pieces; and the two digests
// over memory alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "orvane/io/CConversionCache.h"
#include "orvane/io/MD5.h"

namespace {

// Hashes the same 64 MiB four times over: from a file and from memory, each with the engine's code
// and with OpenSSL. The bytes come from one vector built on first use, which inputFile() also
// writes to disk. Throughput counts these bytes alone, without the option text that the file runs
// add.
constexpr size_t kSize = 64u << 20;

std::vector<char> makeData() {
  std::vector<char> data(kSize);
  uint32_t state = 1;
  // A fixed seed gives the same bytes on every run. The cast keeps bits 16 to 23 of the state: the
  // first state is 2745024, which gives the byte 41.
  for (char& c : data) c = char((state = state * 214013u + 2531011u) >> 16);
  return data;
}

const std::vector<char>& data() {
  static const std::vector<char> bytes = makeData();
  return bytes;
}

// The input file, made once in a fresh temporary folder and removed at exit.
const std::string& inputFile() {
  static const std::string path = [] {
    std::string folder = (std::filesystem::temp_directory_path() / "lanthorn-md5-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's writable buffer.
    if (!mkdtemp(folder.data())) std::abort();
    const std::string file = folder + "/input.bin";
    // The temporary stream is closed at the end of this statement, so the data is flushed before a
    // benchmark opens the file.
    std::ofstream(file, std::ios::binary).write(data().data(), std::streamsize(kSize));
    std::atexit([] { std::filesystem::remove_all(std::filesystem::path(inputFile()).parent_path()); });
    return file;
  }();
  return path;
}

void BM_ContentDigestOfFile(benchmark::State& state) {
  const std::string& file = inputFile();
  for (auto _ : state) {
    // A new object for each iteration, so no state held in it carries over to the next.
    orvane::io::CConversionCache cache;
    cache.addOption("dds").addInputFile(file);
    benchmark::DoNotOptimize(cache.getContentDigest());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kSize));
}
BENCHMARK(BM_ContentDigestOfFile)->Unit(benchmark::kMillisecond);

void BM_OpenSSLDigestOfFile(benchmark::State& state) {
  const std::string& file = inputFile();
  std::vector<char> buffer(1u << 20);
  unsigned char digest[EVP_MAX_MD_SIZE];
  for (auto _ : state) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_md5(), nullptr);
    EVP_DigestUpdate(context, "dds", 3);
    std::ifstream in(file, std::ios::binary);
    // A short read sets the fail state yet still delivers bytes, which the gcount test lets
    // through. Here 64 full pieces are read, and the 65th read yields 0 and ends the loop.
    while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0)
      EVP_DigestUpdate(context, buffer.data(), size_t(in.gcount()));
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kSize));
}
BENCHMARK(BM_OpenSSLDigestOfFile)->Unit(benchmark::kMillisecond);

void BM_MD5OfMemory(benchmark::State& state) {
  for (auto _ : state) {
    orvane::io::MD5 digest;
    digest.update(data().data(), kSize);
    digest.finalize();
    benchmark::DoNotOptimize(digest.digest());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kSize));
}
BENCHMARK(BM_MD5OfMemory)->Unit(benchmark::kMillisecond);

void BM_OpenSSLMD5OfMemory(benchmark::State& state) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  for (auto _ : state) {
    unsigned int length = 0;
    EVP_Digest(data().data(), kSize, digest, &length, EVP_md5(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kSize));
}
BENCHMARK(BM_OpenSSLMD5OfMemory)->Unit(benchmark::kMillisecond);

}  // namespace
