// Runs the built editor as a child process for the start-up tests: its
// standard output and error go to files, its environment is this process's
// with some variables changed, and it is stopped when it outlives its time.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sanitizers.h"
#include "testSupport.h"
#include "buildPaths.h"

extern char** environ;

namespace lanthorn::test {

class ChildProcess {
 public:
  // Starts `program` with `args` (argv[0] is added), writing its output to
  // stdout.txt and stderr.txt in `folder`. A variable mapped to nullopt is
  // removed from the child's environment.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::filesystem::path& folder,
               const std::map<std::string, std::optional<std::string>>& environment)
      : mStdoutPath(folder / "stdout.txt"), mStderrPath(folder / "stderr.txt") {
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings;
    for (char** entry = environ; *entry; ++entry) {
      const std::string text = *entry;
      if (environment.count(text.substr(0, text.find('='))) == 0) envStrings.push_back(text);
    }
    for (const auto& [name, value] : environment)
      if (value) envStrings.push_back(name + "=" + *value);

    // Everything the child needs is built before fork: after it, the child
    // only redirects its output and executes.
    std::vector<char*> argv, envp;
    for (std::string& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    const std::string out = mStdoutPath.string(), err = mStderrPath.string();

    mPid = fork();
    if (mPid == 0) {
      const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (outFd < 0 || errFd < 0) _exit(126);
      dup2(outFd, STDOUT_FILENO);
      dup2(errFd, STDERR_FILENO);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
  }

  ~ChildProcess() {
    if (mPid > 0 && !mStatus) {
      kill(mPid, SIGKILL);
      waitpid(mPid, nullptr, 0);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return mPid > 0; }
  void Signal(int signal) const { kill(mPid, signal); }

  // The exit code once the child has exited within `timeout`; -1 when it was
  // ended by a signal, nullopt when it is still running.
  std::optional<int> Wait(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!mStatus) {
      int status = 0;
      if (waitpid(mPid, &status, WNOHANG) == mPid) {
        mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        break;
      }
      if (std::chrono::steady_clock::now() >= end) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return mStatus;
  }

  std::string Stdout() const { return ReadAll(mStdoutPath); }
  std::string Stderr() const { return ReadAll(mStderrPath); }

 private:
  std::filesystem::path mStdoutPath;
  std::filesystem::path mStderrPath;
  pid_t mPid = -1;
  std::optional<int> mStatus;
};

// The built editor placed in `folder` for one test, with the files it reads
// beside its program: the editor works in its program's folder, where it
// keeps its settings ("config.xml") and its log, so each test's editor keeps
// them apart from the build folder, from other tests' editors and from later
// runs. The program is hard-linked where the file system allows (copied
// otherwise); files already in `folder` (staged engine files) stay. Unless
// the test wrote settings of its own, the settings give the live link any
// free port: tests run side by side, and beside editors started by hand.
// Answers the program's path.
inline std::filesystem::path PlaceEditor(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const fs::path built(LANTHORN_EXECUTABLE);
  const fs::path program = folder / built.filename();
  if (!fs::exists(program)) {
    std::error_code otherFileSystem;
    fs::create_hard_link(built, program, otherFileSystem);
    if (otherFileSystem) fs::copy_file(built, program);
  }
  for (const char* name : {"Shaders.zip", "DefaultEffects.bdae", "id_config.xml", "builtin_object_components.xml",
                           "editor_data", "engine", "wxWidgets"}) {
    const fs::path from = built.parent_path() / name;
    if (fs::exists(from))
      fs::copy(from, folder / name, fs::copy_options::recursive | fs::copy_options::skip_existing);
  }
  if (!fs::exists(folder / "config.xml"))
    WriteAll(folder / "config.xml",
             "<?xml version=\"1.0\" ?>\n<Config>\n    <Options LiveLinkPort=\"0\" />\n</Config>\n");
  return program;
}

// The sanitizers' settings for a child editor: the toolkit's libraries leak a
// little, and ThreadSanitizer's reports inside system libraries say nothing
// about the editor (sanitizers.h).
inline std::map<std::string, std::optional<std::string>> SanitizerEnvironment(
    const std::filesystem::path& folder) {
  const std::filesystem::path suppressions = folder / "tsan-suppressions.txt";
  WriteAll(suppressions, lanthorn::test::kThreadSanitizerSuppressions);
  const char* tsan = std::getenv("TSAN_OPTIONS");
  return {{"LSAN_OPTIONS", "detect_leaks=0"},
          {"TSAN_OPTIONS", std::string(tsan ? tsan : "") + " suppressions=" + suppressions.string()}};
}

// Runs the editor, placed in `folder` (PlaceEditor), to its end (a few
// seconds at most) and answers its exit code, -1 for a signal, nullopt when
// it had to be stopped.
inline std::optional<int> RunEditor(const std::vector<std::string>& args, const std::filesystem::path& folder,
                                    const std::map<std::string, std::optional<std::string>>& environment,
                                    std::string* out, std::string* err) {
  std::map<std::string, std::optional<std::string>> childEnvironment = SanitizerEnvironment(folder);
  for (const auto& [name, value] : environment) childEnvironment[name] = value;
  ChildProcess child(PlaceEditor(folder).string(), args, folder, childEnvironment);
  if (!child.Started()) return std::nullopt;
  const std::optional<int> status = child.Wait(kGenerousWait);
  if (out) *out = child.Stdout();
  if (err) *err = child.Stderr();
  return status;
}

}  // namespace lanthorn::test
