// Logger throughput into a file against plain stdio on the same kind of file:
// the standard-output path with standard output sent to a file, and the
// file output, which opens and closes its file for every record.
#include <benchmark/benchmark.h>
// dup/dup2 send standard output to a file for the length of one benchmark;
// nothing in the libraries needs this, so it stays here.
#include <cstdio>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "tbx/debug/logger.h"

namespace {

constexpr const char* kFormat = "frame %d: %s took %d us";

std::string BenchFile(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("tbx_logger_bench_") + name)).string();
}

// Standard output goes to a fresh file while the object lives.
class StdoutToFile {
 public:
  explicit StdoutToFile(const std::string& path) : mPath(path) {
    std::fflush(stdout);
    mSaved = dup(STDOUT_FILENO);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDOUT_FILENO);
    close(fd);
  }
  ~StdoutToFile() {
    std::fflush(stdout);
    dup2(mSaved, STDOUT_FILENO);
    close(mSaved);
    std::filesystem::remove(mPath);
  }

 private:
  std::string mPath;
  int mSaved;
};

// A logger of its own whose only enabled output is the standard-output one.
void LogToStdout(benchmark::State& state, bool flush) {
  tbx::Logger logger;
  logger.DisableOutput(tbx::Logger::SLOT_DEBUGGER);
  logger.GetOutput(tbx::Logger::SLOT_STDOUT)->SetFlag(tbx::LogOutput::FLAG_FLUSH, flush);
  StdoutToFile redirect(BenchFile("stdout.txt"));
  int frame = 0;
  for (auto _ : state) logger.Log("render", tbx::LOG_INFO, kFormat, ++frame, "DrawScene", 1234);
  state.SetItemsProcessed(state.iterations());
}

void Fprintf(benchmark::State& state, bool flush) {
  const std::string path = BenchFile("fprintf.txt");
  std::FILE* file = std::fopen(path.c_str(), "w");
  int frame = 0;
  for (auto _ : state) {
    std::fprintf(file, kFormat, ++frame, "DrawScene", 1234);
    std::fputc('\n', file);
    if (flush) std::fflush(file);
  }
  std::fclose(file);
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations());
}

// The logger's default: standard output flushed after every record.
void BM_LogToRedirectedStdout(benchmark::State& state) { LogToStdout(state, true); }
void BM_FprintfFlushedEachLine(benchmark::State& state) { Fprintf(state, true); }
void BM_LogToRedirectedStdoutUnflushed(benchmark::State& state) { LogToStdout(state, false); }
void BM_Fprintf(benchmark::State& state) { Fprintf(state, false); }

void BM_LogToFileLogOutput(benchmark::State& state) {
  const std::string path = BenchFile("file_output.txt");
  tbx::Logger logger;
  logger.DisableOutput(tbx::Logger::SLOT_STDOUT);
  logger.DisableOutput(tbx::Logger::SLOT_DEBUGGER);
  tbx::intrusive_ptr<tbx::FileLogOutput> output(new tbx::FileLogOutput(path.c_str()));
  logger.EnableOutput(logger.AddOutput(output.get(), tbx::LOG_DEBUG));
  int frame = 0;
  for (auto _ : state) logger.Log("render", tbx::LOG_INFO, kFormat, ++frame, "DrawScene", 1234);
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations());
}

// What the file output does for each record, without the logger.
void BM_FprintfOpenAppendClose(benchmark::State& state) {
  const std::string path = BenchFile("append.txt");
  std::fclose(std::fopen(path.c_str(), "w"));
  int frame = 0;
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "a");
    std::fprintf(file, kFormat, ++frame, "DrawScene", 1234);
    std::fputc('\n', file);
    std::fclose(file);
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_LogToRedirectedStdout);
BENCHMARK(BM_FprintfFlushedEachLine);
BENCHMARK(BM_LogToRedirectedStdoutUnflushed);
BENCHMARK(BM_Fprintf);
BENCHMARK(BM_LogToFileLogOutput);
BENCHMARK(BM_FprintfOpenAppendClose);

}  // namespace
