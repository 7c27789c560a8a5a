// A tools folder holding stand-ins for the desktop debugger programs
// (tools/debugger/tbxDebugger and tbxDebuggerConsole): each run appends one
// line, its program name and arguments, to "launched" in the folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testSupport.h"
#include "tbx/core/thread.h"
#include "tbx/core/time.h"

namespace tbx_test {

class FakeDebuggerTools {
 public:
  FakeDebuggerTools() {
    const std::filesystem::path programs = mFolder.path() / "tools" / "debugger";
    std::filesystem::create_directories(programs);
    for (const char* name : {"tbxDebugger", "tbxDebuggerConsole"}) {
      const std::filesystem::path program = programs / name;
      std::ofstream(program) << "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> \"" << Launched().string() << "\"\n";
      std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
  }

  const std::filesystem::path& Path() const { return mFolder.path(); }
  std::filesystem::path Launched() const { return mFolder.path() / "launched"; }

  // The lines written so far.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::ifstream in(Launched());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The lines once there are `count` of them, or what came before the
  // deadline.
  std::vector<std::string> WaitLines(size_t count) const {
    const uint64_t end = tbx::GetMilliseconds() + 1000 * lanthorn::test::kGenerousWait.count();
    while (Lines().size() < count && tbx::GetMilliseconds() < end) tbx::Sleep(2);
    return Lines();
  }

 private:
  lanthorn::test::ScopedTempDir mFolder{"lanthorn-tools"};
};

}  // namespace tbx_test
