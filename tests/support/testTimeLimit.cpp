#include "testTimeLimit.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include "platform/process.h"
#include "platform/symbols.h"

namespace lanthorn::support {
namespace {

using Clock = std::chrono::steady_clock;

// The main thread's return addresses, taken on that thread by a signal the
// watch sends once the limit has passed. The thread then stays in the
// handler: the test goes no further while the process is stopped.
constexpr int kMaxFrames = 48;
void* sMainFrames[kMaxFrames];
std::atomic<int> sMainFrameCount{-1};

int StackSignal() { return SIGRTMIN + 4; }

extern "C" void TakeMainStack(int) {
  sMainFrameCount.store(platform::symbols::CaptureStackBackTrace(sMainFrames, 0, kMaxFrames));
  const timespec pause{1, 0};
  for (;;) nanosleep(&pause, nullptr);
}

void Say(const std::string& text) {
  // Straight to the descriptor: the stuck thread may hold the stream's lock.
  const char* at = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t written = write(STDOUT_FILENO, at, left);
    if (written <= 0) return;
    at += written;
    left -= static_cast<size_t>(written);
  }
}

// Every process below this one, children before grandchildren.
std::vector<pid_t> Descendants() {
  std::multimap<pid_t, pid_t> children;
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", failed)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (name) state ppid ...": the name may hold spaces and brackets.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
    children.emplace(parent, std::stoi(name));
  }
  std::vector<pid_t> found;
  std::vector<pid_t> parents{getpid()};
  while (!parents.empty()) {
    const pid_t parent = parents.back();
    parents.pop_back();
    const auto [begin, end] = children.equal_range(parent);
    for (auto it = begin; it != end; ++it) {
      found.push_back(it->second);
      parents.push_back(it->second);
    }
  }
  return found;
}

// Asks each program the process started to end, then ends those still there.
void StopDescendants() {
  const std::vector<pid_t> started = Descendants();
  for (const pid_t pid : started) kill(pid, SIGTERM);
  const auto deadline = Clock::now() + std::chrono::seconds(3);
  std::vector<pid_t> left = started;
  while (!left.empty() && Clock::now() < deadline) {
    std::erase_if(left, [](pid_t pid) {
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string line;
      if (!std::getline(stat, line)) return true;
      const size_t close = line.rfind(')');
      // A child that ended waits for a parent that is not listening.
      return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
    });
    if (!left.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (const pid_t pid : left) kill(pid, SIGKILL);
}

// The watch and its thread, which runs on through the static destructors
// after main: never destroyed.
class Watch {
 public:
  Watch(int seconds, std::filesystem::path runHome)
      : mLimit(seconds), mRunHome(std::move(runHome)), mMainThread(pthread_self()) {
    // The first trace loads the unwinder, which must not happen inside the
    // signal handler.
    void* frames[1];
    platform::symbols::CaptureStackBackTrace(frames, 0, 1);
    struct sigaction action {};
    action.sa_handler = TakeMainStack;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(StackSignal(), &action, nullptr);
    Enter("the start before the first test", "");
    std::thread([this] { Run(); }).detach();
  }

  // The phase that begins now, and its test when it is one.
  void Enter(std::string phase, std::string test) {
    std::lock_guard<std::mutex> lock(mMutex);
    mPhase = std::move(phase);
    mTest = std::move(test);
    mDeadline = Clock::now() + mLimit;
    mChanged.notify_one();
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
      const auto deadline = mDeadline;
      mChanged.wait_until(lock, deadline, [&] { return mDeadline != deadline; });
      if (mDeadline == deadline && Clock::now() >= deadline) break;
    }
    const std::string phase = mPhase;
    const std::string test = mTest;
    lock.unlock();
    Stop(phase, test);
  }

  [[noreturn]] void Stop(const std::string& phase, const std::string& test) {
    Say("\n[ TIMEOUT  ] " + phase + " did not end within " + std::to_string(mLimit.count()) +
        " s: stopped.\n");
    const int frames = HoldMainThread();
    StopDescendants();
    SayMainStack(frames);
    if (!test.empty()) Say("[  FAILED  ] " + test + " (did not end within the time limit)\n");
    std::error_code ignored;
    if (!mRunHome.empty()) std::filesystem::remove_all(mRunHome, ignored);
    _exit(1);
  }

  // Stops the main thread where it stands; answers the number of frames
  // taken from it, -1 when it did not answer.
  int HoldMainThread() {
    if (pthread_kill(mMainThread, StackSignal()) != 0) return -1;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (sMainFrameCount.load() < 0 && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return sMainFrameCount.load();
  }

  // Where the main thread stood: module and offset of each frame, the
  // exported name where the dynamic linker knows one, and for the frames in
  // the test program itself function, file and line from its debug
  // information. Those of the test's own code are found in a fraction of a
  // second; an address in code without it (the test framework's, the
  // program's start) can take the line tool half a minute in a large
  // program, so the first frame that takes longer than a few seconds ends
  // the look-ups.
  static void SayMainStack(int count) {
    if (count < 0) {
      Say("The main thread did not answer the signal for its stack.\n");
      return;
    }
    std::error_code unknown;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", unknown).string();
    Dl_info own;
    const void* ownBase =
        dladdr(reinterpret_cast<void*>(&TakeMainStack), &own) != 0 ? own.dli_fbase : nullptr;
    bool lookUp = !program.empty();
    Say("The main thread stood in:\n");
    // Frame 0 is the signal handler, frame 1 the kernel's return to it.
    constexpr int kFirst = 2;
    for (int i = kFirst; i < count; ++i) {
      std::string text = "  #" + std::to_string(i - kFirst) + " ";
      Dl_info module;
      if (dladdr(sMainFrames[i], &module) != 0 && module.dli_fname != nullptr) {
        // A return address lies after its call: one byte back is the call.
        const size_t offset =
            static_cast<size_t>(static_cast<char*>(sMainFrames[i]) - static_cast<char*>(module.dli_fbase)) -
            1;
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%zx", offset);
        text += std::filesystem::path(module.dli_fname).filename().string() + "+" + hex;
        if (module.dli_fbase == ownBase && lookUp) {
          std::string output;
          const platform::process::RunResult run = platform::process::RunCollectingOutput(
              "timeout", {"5", "addr2line", "-f", "-C", "-e", program, hex}, output);
          lookUp = run.Succeeded();
          // Two lines: the function ("??" when unknown) and "file:line".
          std::istringstream lines(output);
          std::string function;
          std::string place;
          if (lookUp && std::getline(lines, function) && std::getline(lines, place)) {
            if (function != "??") text += " " + function;
            if (place.rfind("??", 0) != 0) text += " at " + place;
          }
        } else if (module.dli_fbase != ownBase && module.dli_sname != nullptr) {
          text += " " + platform::symbols::Demangle(module.dli_sname);
        }
      }
      Say(text + "\n");
    }
  }

  const std::chrono::seconds mLimit;
  const std::filesystem::path mRunHome;
  const pthread_t mMainThread;
  std::mutex mMutex;
  std::condition_variable mChanged;
  Clock::time_point mDeadline;
  std::string mPhase;
  std::string mTest;
};

Watch* sWatch = nullptr;

// GoogleTest's events name the phases.
class PhaseListener : public testing::EmptyTestEventListener {
 public:
  void OnTestSuiteStart(const testing::TestSuite& suite) override {
    sWatch->Enter(std::string("the set-up of ") + suite.name(), "");
  }
  void OnTestStart(const testing::TestInfo& test) override { sWatch->Enter(Name(test), Name(test)); }
  void OnTestEnd(const testing::TestInfo& test) override {
    sWatch->Enter("the tear-down after " + Name(test), "");
  }
  void OnTestProgramEnd(const testing::UnitTest&) override { sWatch->Enter("the end of the run", ""); }

 private:
  static std::string Name(const testing::TestInfo& test) {
    return std::string(test.test_suite_name()) + "." + test.name();
  }
};

}  // namespace

int TestTimeLimit() {
  if (const char* set = std::getenv("LANTHORN_TEST_TIME_LIMIT")) {
    char* end = nullptr;
    const long seconds = std::strtol(set, &end, 10);
    if (end != set && *end == '\0' && seconds >= 0 && seconds <= 1000000) return static_cast<int>(seconds);
    std::fprintf(stderr, "LANTHORN_TEST_TIME_LIMIT=%s is no number of seconds: the build's %d s hold\n", set,
                 LANTHORN_TEST_TIME_LIMIT);
  }
  return LANTHORN_TEST_TIME_LIMIT;
}

void WatchTestTimes(int seconds, const std::filesystem::path& runHome) {
  if (seconds <= 0 || sWatch != nullptr) return;
  sWatch = new Watch(seconds, runHome);
  testing::UnitTest::GetInstance()->listeners().Append(new PhaseListener);
}

}  // namespace lanthorn::support
