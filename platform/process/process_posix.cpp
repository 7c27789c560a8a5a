// Running programs through posix_spawn: never a shell, the exit status read
// with waitpid.
#include <cerrno>
#include <algorithm>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process.h"

extern char** environ;

namespace platform::process {

namespace {

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string Describe(const std::string& program, int error) {
  if (error == ENOENT) return "cannot run \"" + program + "\": it is not installed (no such file)";
  if (error == EACCES) return "cannot run \"" + program + "\": it is not an executable program";
  return "cannot run \"" + program + "\": " + std::strerror(error);
}

// Starts the program with standard input on /dev/null and, when
// `outputFd` is not -1, standard output on it; -1 when it could not be
// started (the result then says why).
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments, int outputFd,
            int closeFd, RunResult& result, const std::string& workingFolder = std::string()) {
  if (program.empty()) {
    result.error = "cannot run a program without a name";
    result.errorCode = ENOENT;
    return -1;
  }
  const bool isPath = program.find('/') != std::string::npos;
  if (isPath) {
    // A folder passes the executable test; spawning it would fail later with
    // a less helpful EACCES.
    struct stat info;
    if (stat(program.c_str(), &info) != 0) {
      result.errorCode = errno;
      result.error = Describe(program, result.errorCode);
      return -1;
    }
    if (!S_ISREG(info.st_mode) || access(program.c_str(), X_OK) != 0) {
      result.errorCode = EACCES;
      result.error = Describe(program, EACCES);
      return -1;
    }
  }

  std::vector<std::string> strings{program};
  strings.insert(strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A program that waits for input would otherwise wait for ever in a batch
  // run nobody types into.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (outputFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, outputFd);
  }
  if (closeFd >= 0) posix_spawn_file_actions_addclose(&actions, closeFd);
  if (!workingFolder.empty()) {
    // A missing folder fails the spawn itself; said here by name.
    if (!IsFolder(workingFolder)) {
      posix_spawn_file_actions_destroy(&actions);
      result.errorCode = ENOENT;
      result.error = "cannot run \"" + program + "\" in \"" + workingFolder + "\": no such folder";
      return -1;
    }
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  }

  pid_t pid = -1;
  // glibc reports a failed exec as the result of the spawn itself.
  const int error = isPath ? posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                           : posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    result.errorCode = error;
    result.error = Describe(program, error);
    return -1;
  }
  return pid;
}

void Wait(const std::string& program, pid_t pid, RunResult& result) {
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0) {
    result.errorCode = errno;
    result.error = "cannot wait for \"" + program + "\": " + std::strerror(result.errorCode);
    return;
  }
  result.started = true;
  if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
    result.error = "\"" + program + "\" was ended by signal " + std::to_string(result.signal);
  }
}

}  // namespace

RunResult Run(const std::string& program, const std::vector<std::string>& arguments) {
  RunResult result;
  const pid_t pid = Spawn(program, arguments, -1, -1, result);
  if (pid >= 0) Wait(program, pid, result);
  return result;
}

RunResult RunCollectingOutput(const std::string& program, const std::vector<std::string>& arguments,
                              std::string& output, size_t limit) {
  RunResult result;
  output.clear();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    result.errorCode = errno;
    result.error = "cannot run \"" + program + "\": " + std::strerror(result.errorCode);
    return result;
  }
  const pid_t pid = Spawn(program, arguments, fds[1], fds[0], result);
  close(fds[1]);
  if (pid >= 0) {
    char chunk[4096];
    for (;;) {
      const ssize_t got = read(fds[0], chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      const size_t room = limit - output.size();
      output.append(chunk, std::min(room, static_cast<size_t>(got)));
    }
  }
  close(fds[0]);
  if (pid >= 0) Wait(program, pid, result);
  return result;
}

RunResult Start(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& workingFolder) {
  RunResult result;
  const pid_t pid = Spawn(program, arguments, -1, -1, result, workingFolder);
  if (pid < 0) return result;
  result.started = true;
  // The program outlives this call; a waiting thread reaps it so it never
  // lingers as a zombie.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return result;
}

std::vector<std::string> SplitArguments(const std::string& text) {
  std::vector<std::string> arguments;
  std::string current;
  bool inArgument = false, quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      inArgument = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      if (inArgument) arguments.push_back(current);
      current.clear();
      inArgument = false;
    } else {
      current += c;
      inArgument = true;
    }
  }
  if (inArgument) arguments.push_back(current);
  return arguments;
}

}  // namespace platform::process
