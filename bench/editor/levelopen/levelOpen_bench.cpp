// Opening a level, every side a fresh process, on levels generated in the
// sample's format: the sample's day level with N more objects (its crate
// and barrel copied, a hundred to a group, on a grid around the quay).
//   BM_LevelRoundTrip/N: the editor's headless load and save of the level
//     (`levelfile_roundtrip editor`, no render device) against pugixml's
//     load_file and save_file of the same file (`levelfile_roundtrip
//     pugixml`), alternated; the iteration time is the editor's, the
//     counters each side's wall and processor seconds and their ratio.
//   BM_LevelOpen/N: the headless load alone (`levelfile_roundtrip load`),
//     then the built editor started with the level (`lanthorn -l`) with a
//     preloaded probe that logs every frame presented and its draw calls.
//     The first frame showing the level is the first with more draws than
//     any frame of the editor started without a level; the editor is idle
//     once it has presented nothing for three seconds. Each iteration also
//     opens the sample level as it is, for what opening costs before the
//     objects (the sample's start). The iteration time is the start to
//     the first frame; the counters give the headless load, the sample's
//     start, the start to idle, per object beyond the sample's start, and
//     the most pictures any one viewport drew from the first frame on
//     (each should draw once until something changes).
// Each row reports mean, median, min and spread over its repetitions; the
// aims are a round trip at most twice pugixml's, a first frame at most 1.5
// times the headless load over the sample's own start, per-object
// times flat from 10,000 to 100,000 objects (within 20 %), and one picture
// per viewport. The pointer is moved to the display's corner first, off the
// viewports. It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/levelopen_bench
// LANTHORN_BENCH_EDITOR and LANTHORN_BENCH_ROUNDTRIP name other builds of
// the two programs (an older checkout's, for a before and after in one
// sitting); the editor needs its files beside it.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "buildPaths.h"
#include "editorProcess.h"
#include "generatedLevel.h"

namespace fs = std::filesystem;

namespace {

using lanthorn::bench::EnvironmentWith;
using lanthorn::bench::MonotonicNs;
using lanthorn::bench::SpawnQuiet;

const char* ProgramOr(const char* variable, const char* fallback) {
  const char* named = std::getenv(variable);
  return named != nullptr && *named != '\0' ? named : fallback;
}
const char* Editor() { return ProgramOr("LANTHORN_BENCH_EDITOR", LANTHORN_EXECUTABLE); }
const char* RoundTrip() { return ProgramOr("LANTHORN_BENCH_ROUNDTRIP", LANTHORN_LEVEL_ROUNDTRIP); }

const fs::path& Work() {
  static const fs::path work = [] {
    const fs::path folder =
        fs::temp_directory_path() / ("lanthorn-level-open-bench-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
  }();
  return work;
}

// A copy of the samples whose day level holds `count` more objects; the
// level's path. Made once per count and use (a round trip saves its level).
fs::path MakeLevel(int count, const std::string& use) {
  return lanthorn::bench::MakeGeneratedLevel(Work() / (use + "-" + std::to_string(count)), count);
}

struct SRun {
  bool ok = false;
  double wall = 0.0;       // seconds
  double processor = 0.0;  // seconds, user and system
};

// One headless pass of the round-trip program, waited for.
SRun RunRoundTrip(const char* mode, const fs::path& level) {
  SRun run;
  const int64_t start = MonotonicNs();
  const pid_t pid =
      SpawnQuiet({RoundTrip(), mode, level.string()}, EnvironmentWith({}, {}), level.parent_path().string());
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
  run.wall = static_cast<double>(MonotonicNs() - start) / 1e9;
  run.processor = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

struct SFrame {
  int64_t time = 0;
  unsigned long drawable = 0;
  long long draws = 0;
};

std::vector<SFrame> ReadFrames(const fs::path& log) {
  std::vector<SFrame> frames;
  std::ifstream in(log);
  SFrame frame;
  while (in >> frame.time >> frame.drawable >> frame.draws) frames.push_back(frame);
  return frames;
}

constexpr double kQuietSeconds = 3.0;

// The editor started with the arguments and the frame probe, ended once it
// has presented nothing for the quiet time (or at the deadline); its frames
// and its start time.
std::vector<SFrame> OpenEditor(const std::vector<std::string>& args, int64_t& start, double timeoutSeconds) {
  const fs::path log = Work() / "frames.log";
  fs::remove(log);
  fs::create_directories(Work() / "config");
  std::vector<std::string> command{Editor()};
  command.insert(command.end(), args.begin(), args.end());
  const std::vector<std::string> environment = EnvironmentWith(
      {"LD_PRELOAD", "LANTHORN_FRAME_LOG_FILE", "XDG_CONFIG_HOME", "XDG_DATA_HOME"},
      {std::string("LD_PRELOAD=") + LANTHORN_FRAME_LOG_PROBE, "LANTHORN_FRAME_LOG_FILE=" + log.string(),
       "XDG_CONFIG_HOME=" + (Work() / "config").string(), "XDG_DATA_HOME=" + (Work() / "data").string()});
  start = MonotonicNs();
  const pid_t pid = SpawnQuiet(command, environment, Work().string());
  const int64_t deadline = start + static_cast<int64_t>(timeoutSeconds * 1e9);
  const int64_t quiet = static_cast<int64_t>(kQuietSeconds * 1e9);
  std::vector<SFrame> frames;
  bool exited = false;
  while (MonotonicNs() < deadline) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      exited = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    frames = ReadFrames(log);
    if (!frames.empty() && MonotonicNs() - frames.back().time > quiet) break;
  }
  if (!exited) lanthorn::bench::StopEditor(pid);
  return ReadFrames(log);
}

// The pointer to the display's lower right corner, off every viewport:
// over one, its arrival is input there, which asks for a picture.
void MovePointerAway() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  const int screen = DefaultScreen(display);
  XWarpPointer(display, None, RootWindow(display, screen), 0, 0, 0, 0, DisplayWidth(display, screen) - 1,
               DisplayHeight(display, screen) - 1);
  XSync(display, False);
  XCloseDisplay(display);
}

// The most draws a frame of the editor without a level makes, measured once.
long long EmptyEditorDraws() {
  static const long long draws = [] {
    int64_t start = 0;
    long long most = 0;
    for (const SFrame& frame : OpenEditor({}, start, 60.0)) most = std::max(most, frame.draws);
    return most;
  }();
  return draws;
}

// Statistics of a row besides mean, median and spread.
double Smallest(const std::vector<double>& values) {
  return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

void BM_LevelRoundTrip(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const fs::path level = MakeLevel(count, "roundtrip");
  if (level.empty()) {
    state.SkipWithError("the sample level has no crate or barrel to copy");
    return;
  }
  SRun editorSum, plainSum;
  for (auto _ : state) {
    const SRun editor = RunRoundTrip("editor", level);
    const SRun plain = RunRoundTrip("pugixml", level);
    if (!editor.ok || !plain.ok) {
      state.SkipWithError("a round trip failed");
      return;
    }
    state.SetIterationTime(editor.wall);
    editorSum.wall += editor.wall;
    editorSum.processor += editor.processor;
    plainSum.wall += plain.wall;
    plainSum.processor += plain.processor;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["editor_s"] = editorSum.wall / n;
  state.counters["editor_cpu_s"] = editorSum.processor / n;
  state.counters["pugixml_s"] = plainSum.wall / n;
  state.counters["pugixml_cpu_s"] = plainSum.processor / n;
  state.counters["ratio"] = plainSum.wall > 0 ? editorSum.wall / plainSum.wall : 0.0;
  state.counters["ratio_cpu"] = plainSum.processor > 0 ? editorSum.processor / plainSum.processor : 0.0;
}
BENCHMARK(BM_LevelRoundTrip)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", Smallest)
    ->Unit(benchmark::kMillisecond);

void BM_LevelOpen(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const fs::path level = MakeLevel(count, "open");
  if (level.empty()) {
    state.SkipWithError("the sample level has no crate or barrel to copy");
    return;
  }
  const fs::path sample = MakeLevel(0, "open");
  const long long baseline = EmptyEditorDraws();
  MovePointerAway();
  double loads = 0.0, firsts = 0.0, idles = 0.0, pictures = 0.0, emptyFrames = 0.0, fixed = 0.0;
  for (auto _ : state) {
    const SRun load = RunRoundTrip("load", level);
    if (!load.ok) {
      state.SkipWithError("the headless load failed");
      return;
    }
    // The sample's own start to its first frame, beside each row's: what
    // opening a level costs before its objects.
    int64_t start = 0;
    const std::vector<SFrame> sampleFrames = OpenEditor({"-l", sample.string()}, start, 120.0);
    const auto sampleFirst = std::find_if(sampleFrames.begin(), sampleFrames.end(),
                                          [&](const SFrame& f) { return f.draws > baseline; });
    if (sampleFirst == sampleFrames.end()) {
      state.SkipWithError("the editor showed no frame of the sample level");
      return;
    }
    fixed += static_cast<double>(sampleFirst->time - start) / 1e9;
    const std::vector<SFrame> frames = OpenEditor({"-l", level.string()}, start, 120.0 + count / 1000.0);
    const auto first =
        std::find_if(frames.begin(), frames.end(), [&](const SFrame& f) { return f.draws > baseline; });
    if (first == frames.end()) {
      state.SkipWithError("the editor showed no frame of the level");
      return;
    }
    // From the first frame on: the pictures each viewport drew, and the
    // frames presented without a draw.
    std::map<unsigned long, int> drawn;
    int empty = 0;
    for (auto frame = first; frame != frames.end(); ++frame) {
      if (frame->draws > 0)
        ++drawn[frame->drawable];
      else
        ++empty;
    }
    int most = 0;
    for (const auto& [drawable, number] : drawn) most = std::max(most, number);
    const double firstSeconds = static_cast<double>(first->time - start) / 1e9;
    state.SetIterationTime(firstSeconds);
    loads += load.wall;
    firsts += firstSeconds;
    idles += static_cast<double>(frames.back().time - start) / 1e9;
    pictures += most;
    emptyFrames += empty;
  }
  const double n = static_cast<double>(state.iterations());
  const double objects = lanthorn::bench::ObjectsIn(count);
  state.counters["load_s"] = loads / n;
  state.counters["sample_first_s"] = fixed / n;
  state.counters["first_frame_s"] = firsts / n;
  state.counters["idle_s"] = idles / n;
  state.counters["load_us_per_object"] = loads / n / objects * 1e6;
  // Per object beyond the sample's own start.
  state.counters["first_us_per_object"] = (firsts - fixed) / n / objects * 1e6;
  state.counters["idle_us_per_object"] = (idles - fixed) / n / objects * 1e6;
  state.counters["pictures_per_viewport"] = pictures / n;
  state.counters["empty_frames"] = emptyFrames / n;
  // The first frame beyond the sample's start against the headless load.
  state.counters["first_over_load"] = loads > 0 ? (firsts - fixed) / loads : 0.0;
}
BENCHMARK(BM_LevelOpen)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", Smallest)
    ->Unit(benchmark::kMillisecond);

}  // namespace
