// Tracing a small GL program with apitrace and cutting the dump into scenes:
// the program marks each scene with debug messages "begin <scene>" and
// "end <scene>", and the test reads the GL calls made between them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/process.h"
#include "testSupport.h"

namespace orvane::test {

struct STracedCall {
  std::string name;
  std::string arguments;  // as the dump prints them, without the parentheses
  std::string result;     // what the call answered; empty for none
};

using SceneCalls = std::map<std::string, std::vector<STracedCall>>;

// One line of `apitrace dump`: "<number> <name>(<arguments>)[ = <result>]".
inline bool parseCall(const std::string& line, STracedCall& call) {
  const size_t space = line.find(' ');
  const size_t open = line.find('(');
  const size_t close = line.rfind(')');
  if (space == std::string::npos || open == std::string::npos || close == std::string::npos || open < space)
    return false;
  call.name = line.substr(space + 1, open - space - 1);
  call.arguments = line.substr(open + 1, close - open - 1);
  const size_t answer = line.find(" = ", close);
  const size_t last = line.find_last_not_of("\r\n");
  call.result = answer == std::string::npos ? "" : line.substr(answer + 3, last - answer - 2);
  return true;
}

// The GL calls (GLX calls left out) between "begin <scene>" and "end <scene>".
inline SceneCalls cutIntoScenes(FILE* dump) {
  SceneCalls scenes;
  std::string current;
  char buffer[8192];
  while (std::fgets(buffer, sizeof(buffer), dump)) {
    STracedCall call;
    if (!parseCall(buffer, call)) continue;
    if (call.name == "glDebugMessageInsert") {
      const size_t begin = call.arguments.find("buf = \"begin ");
      const size_t end = call.arguments.find("buf = \"end ");
      if (begin != std::string::npos) {
        current = call.arguments.substr(begin + 13, call.arguments.size() - begin - 14);
        scenes[current];
      } else if (end != std::string::npos) {
        current.clear();
      }
      continue;
    }
    if (!current.empty() && call.name.rfind("gl", 0) == 0 && call.name.rfind("glX", 0) != 0)
      scenes[current].push_back(call);
  }
  return scenes;
}

// The calls of a scene; none (with a test failure) when the trace has no such scene.
inline const std::vector<STracedCall>& findScene(const SceneCalls& scenes, const std::string& name) {
  static const std::vector<STracedCall> none;
  const auto it = scenes.find(name);
  EXPECT_NE(it, scenes.end()) << "no scene " << name << " in the trace";
  return it == scenes.end() ? none : it->second;
}

inline std::vector<std::string> namesOf(const std::vector<STracedCall>& calls) {
  std::vector<std::string> names;
  for (const STracedCall& call : calls) names.push_back(call.name + "(" + call.arguments + ")");
  return names;
}

// Traces program and cuts its calls into scenes; answers what went wrong,
// empty when nothing did.
inline std::string traceScenes(const char* program, SceneCalls& scenes) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !display[0]) return "needs an X display";
  lanthorn::test::ScopedTempDir folder("lanthorn-trace");
  const std::string trace = (folder.path() / "program.trace").string();
  // apitrace preloads its wrapper, so a sanitized program's runtime does not
  // come first in the library list, which the address sanitizer refuses
  // unless told otherwise.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string options = std::string(sanitizer ? sanitizer : "") + ":verify_asan_link_order=0";
  lanthorn::test::ScopedEnv sanitizerOptions("ASAN_OPTIONS", options.c_str());
  const platform::process::RunResult traced = platform::process::Run("apitrace", {"trace", "--output", trace, program});
  if (!traced.Succeeded())
    return "apitrace trace failed: " + traced.error + " exit " + std::to_string(traced.exitCode);
  FILE* dump = popen(("apitrace dump --color=never '" + trace + "'").c_str(), "r");
  if (!dump) return "apitrace dump did not start";
  scenes = cutIntoScenes(dump);
  if (pclose(dump) != 0) return "apitrace dump failed";
  return "";
}

}  // namespace orvane::test
