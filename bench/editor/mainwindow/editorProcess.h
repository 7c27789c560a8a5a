// What the benchmarks that run the built editor as a program share: the
// processor time the child has used (read from /proc) and ending it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace lanthorn::bench {

// The monotonic clock in nanoseconds.
inline int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// This process's environment less the variables named in `drop`, with the
// entries of `add` ("NAME=value") after it.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& drop,
                                                const std::vector<std::string>& add) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (std::find(drop.begin(), drop.end(), text.substr(0, text.find('='))) == drop.end())
      environment.push_back(text);
  }
  environment.insert(environment.end(), add.begin(), add.end());
  return environment;
}

// Starts the program (args[0]) with the arguments and the environment in
// the folder (none: this one's), its output thrown away; its process id,
// or -1.
inline pid_t SpawnQuiet(std::vector<std::string> args, std::vector<std::string> environment,
                        const std::string& folder = {}) {
  std::vector<char*> argv, envp;
  for (std::string& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (std::string& s : environment) envp.push_back(s.data());
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// The processor time (user and system, all threads) the process has used so
// far, in milliseconds; 0 when it cannot be read.
inline double ProcessorMs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  // The fields after the command name (which may hold spaces) in brackets.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0.0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double user = 0.0, system = 0.0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::stod(field);
    if (i == 15) system = std::stod(field);
  }
  return (user + system) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Ends the editor: asked first, killed when it has not gone ten seconds on.
inline void StopEditor(pid_t pid) {
  kill(pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (waitpid(pid, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace lanthorn::bench
