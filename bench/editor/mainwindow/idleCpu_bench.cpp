// The processor time of the editor while it waits: the built editor is
// started as a program with the sample level, its main window gets the
// keyboard focus from the display, and once its first pictures are drawn
// nothing happens for a few seconds. The editor's processor time over that
// window, as a share of one core, is the counter "idle_cpu_percent"; the aim
// is under 5 %. It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/idlecpu_bench
#include <signal.h>
#include <sys/wait.h>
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

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "buildPaths.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

using lanthorn::bench::ProcessorMs;
using lanthorn::bench::StopEditor;

// A top-level window of the display whose title holds the text; 0 for none.
Window FindWindow(Display* display, const std::string& title) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name != nullptr) {
      if (std::string(name).find(title) != std::string::npos) found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

// True when the window holding the keyboard focus is the window or inside it.
bool HasFocus(Display* display, Window window) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  while (focus != 0 && focus != PointerRoot) {
    if (focus == window) return true;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, focus, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    if (parent == root) return false;
    focus = parent;
  }
  return false;
}

pid_t StartEditor(const fs::path& work, const fs::path& level) {
  std::vector<std::string> strings{LANTHORN_EXECUTABLE, "-l", level.string()};
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (text.rfind("XDG_CONFIG_HOME=", 0) != 0) environment.push_back(text);
  }
  // No engine path is registered: the program's folder holds the shaders
  // and the editor data, and the editor runs there.
  environment.push_back("XDG_CONFIG_HOME=" + (work / "config").string());
  std::vector<char*> argv, envp;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (std::string& s : environment) envp.push_back(s.data());
  envp.push_back(nullptr);
  const std::string folder = fs::path(LANTHORN_EXECUTABLE).parent_path().string();
  const std::string log = (work / "editor.txt").string();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    if (!freopen(log.c_str(), "w", stdout) || !freopen(log.c_str(), "a", stderr)) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

void BM_IdleEditorCpu(benchmark::State& state) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    state.SkipWithError("no display (run it under xvfb-run)");
    return;
  }
  const fs::path work = fs::temp_directory_path() / "lanthorn-idle-cpu-bench";
  fs::remove_all(work);
  fs::create_directories(work / "config");
  // Opening a level writes its state file: the samples are copied.
  fs::copy(LANTHORN_SAMPLES_DIR, work / "samples", fs::copy_options::recursive);
  const fs::path level = work / "samples" / "levels" / "harbour_day.lv";
  const double windowSeconds = 5.0;
  double percent = 0.0;
  int measured = 0;
  for (auto _ : state) {
    const pid_t pid = StartEditor(work, level);
    Window window = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (window == 0 && std::chrono::steady_clock::now() < deadline && waitpid(pid, nullptr, WNOHANG) == 0) {
      window = FindWindow(display, "opened level: harbour_day");
      if (window == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (window == 0) {
      StopEditor(pid);
      state.SkipWithError("the editor showed no window with the level");
      break;
    }
    // The focus as a window manager gives it, once the window is mapped.
    XWindowAttributes attributes{};
    while (XGetWindowAttributes(display, window, &attributes) && attributes.map_state != IsViewable &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    // The start-up's work (loading, the first pictures) settles first.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    if (!HasFocus(display, window)) {
      StopEditor(pid);
      state.SkipWithError("the editor's window did not keep the focus");
      break;
    }
    const double before = ProcessorMs(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(windowSeconds));
    const double used = ProcessorMs(pid) - before;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    StopEditor(pid);
    percent += used / (seconds * 10.0);
    ++measured;
    state.SetIterationTime(seconds);
  }
  state.counters["idle_cpu_percent"] = measured > 0 ? percent / measured : 0.0;
  XCloseDisplay(display);
}
BENCHMARK(BM_IdleEditorCpu)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace
