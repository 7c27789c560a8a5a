// The time from the editor's start to its first drawn frame: the editor is
// started as a program (with the sample solution, and with a sample level),
// a preloaded probe notes when the first canvas presents its first frame,
// and the time from the start (just before the process is made) to then is
// the iteration's time. The editor is then ended with a terminate request.
// The editor's processor time up to then is a counter. The aim is under 2 s. It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/startup_bench
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "editorProcess.h"
#include "buildPaths.h"

namespace fs = std::filesystem;

namespace {

using lanthorn::bench::MonotonicNs;
using lanthorn::bench::ProcessorMs;
using lanthorn::bench::StopEditor;

const fs::path& Work() {
  static const fs::path work = [] {
    const fs::path folder = fs::temp_directory_path() / "lanthorn-startup-bench";
    fs::remove_all(folder);
    fs::create_directories(folder / "config");
    // Opening a level writes its state file: the samples are copied.
    fs::copy(LANTHORN_SAMPLES_DIR, folder / "samples", fs::copy_options::recursive);
    return folder;
  }();
  return work;
}

// Starts the editor with the arguments; the first frame's time lands in
// `stamp`.
pid_t StartEditor(const std::vector<std::string>& args, const fs::path& stamp) {
  std::vector<std::string> command{LANTHORN_EXECUTABLE};
  command.insert(command.end(), args.begin(), args.end());
  // No engine path is registered: the program's folder holds the shaders.
  return lanthorn::bench::SpawnQuiet(
      command,
      lanthorn::bench::EnvironmentWith({"LD_PRELOAD", "XDG_CONFIG_HOME", "LANTHORN_FIRST_FRAME_FILE"},
                                       {std::string("LD_PRELOAD=") + LANTHORN_FIRST_FRAME_PROBE,
                                        "XDG_CONFIG_HOME=" + (Work() / "config").string(),
                                        "LANTHORN_FIRST_FRAME_FILE=" + stamp.string()}));
}

void StartToFirstFrame(benchmark::State& state, const std::vector<std::string>& args) {
  const fs::path stamp = Work() / "first-frame";
  double processor = 0.0;
  int measured = 0;
  for (auto _ : state) {
    fs::remove(stamp);
    const int64_t start = MonotonicNs();
    const pid_t pid = StartEditor(args, stamp);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool exited = false;
    while (!fs::exists(stamp) && std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        exited = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int64_t drawn = 0;
    std::ifstream(stamp) >> drawn;
    const double used = exited ? 0.0 : ProcessorMs(pid);
    if (!exited) StopEditor(pid);
    if (drawn == 0) {
      state.SkipWithError("the editor drew no frame");
      break;
    }
    // An editor that has already ended left no processor time to read.
    if (!exited) {
      processor += used;
      ++measured;
    }
    state.SetIterationTime(static_cast<double>(drawn - start) / 1e9);
  }
  // The editor's own processor time up to its first frame (a little after):
  // on a busy machine the wall time holds waits for the processor too.
  state.counters["editor_cpu_ms"] = measured > 0 ? processor / measured : 0.0;
}

void BM_StartToFirstFrame_Solution(benchmark::State& state) {
  StartToFirstFrame(state, {"-ls", (Work() / "samples" / "harbour.lvs").string()});
}
BENCHMARK(BM_StartToFirstFrame_Solution)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_StartToFirstFrame_Level(benchmark::State& state) {
  StartToFirstFrame(state, {"-l", (Work() / "samples" / "levels" / "harbour_day.lv").string()});
}
BENCHMARK(BM_StartToFirstFrame_Level)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
