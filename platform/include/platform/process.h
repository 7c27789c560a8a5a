// Running other programs: a program and its argument vector, started without
// a shell and waited for. Paths are UTF-8 with '/'.
#pragma once

#include <string>
#include <vector>

namespace platform::process {

struct RunResult {
  // False when the program could not be started at all; error then says why.
  bool started = false;
  // The program's exit status once it exited normally.
  int exitCode = 0;
  // The signal that ended the program, 0 when it exited normally.
  int signal = 0;
  std::string error;
  // The system's error number when the program could not be started (0
  // otherwise, also when the reason was not a system error).
  int errorCode = 0;

  // Started, exited normally, with status 0.
  bool Succeeded() const { return started && signal == 0 && exitCode == 0; }
};

// Starts program with the given arguments (argv[0] is the program itself) and
// waits until it ends. A program with a '/' in its name is taken as a path;
// a bare name is looked for in PATH. No shell sees the arguments, so blanks,
// quotes and ';' in them reach the program as they are. The program reads
// nothing (its standard input is /dev/null) and shares this process's output.
// A program that is missing or cannot be executed is reported at once.
RunResult Run(const std::string& program, const std::vector<std::string>& arguments);

// As Run, with the program's standard output collected into `output` (at
// most `limit` bytes are kept; the rest is read and dropped, so the program
// never stalls on a full pipe).
RunResult RunCollectingOutput(const std::string& program, const std::vector<std::string>& arguments,
                              std::string& output, size_t limit = 1 << 20);

// Starts program the way Run does and returns at once; the program runs on
// beside this one and is reaped when it ends. `started` in the result tells
// whether it was started; exitCode and signal stay 0. A working folder, when
// given, becomes the program's current folder (it must exist).
RunResult Start(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& workingFolder = std::string());

// Cuts a parameter text into arguments the way a user types them: blanks and
// tabs separate, double quotes group (and are removed). Nothing else is
// interpreted.
std::vector<std::string> SplitArguments(const std::string& text);

}  // namespace platform::process
