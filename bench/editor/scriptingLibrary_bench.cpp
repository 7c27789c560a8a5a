// Loading a scripting library of 10,000 functions, against pugixml parsing
// the same file and walking every node with its attributes; the ratio of the
// two, taken alternately in one run, is the loader's own cost (aim: 2 or less).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "GameObjects/GameObjectsManager.h"
#include "benchSetUp.h"

namespace {

// The lambda runs once, at the first call, and writes the library file; later calls just return
// the path, so a first call inside a timed span would add the file's writing to it. Each function
// gets two parameters, the second without a description.
const std::filesystem::path& LibraryFolder() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "lanthorn-scripting-bench";
    std::filesystem::create_directories(path);
    std::string text = "<scripting>\n<script_functions>\n";
    for (int i = 0; i < 10000; ++i) {
      // Splits the functions evenly over the two sections: 0 to 4999 go under script_functions,
      // 5000 to 9999 under game_functions.
      if (i == 5000) text += "</script_functions>\n<game_functions>\n";
      text += "<function name=\"Function" + std::to_string(i) + "\">";
      text += "<param name=\"count\" type=\"int\" description=\"how many\"/><param name=\"speed\" type=\"float\"/>";
      text += "</function>\n";
    }
    text += "</game_functions>\n</scripting>\n";
    std::FILE* file = std::fopen((path / "library.xml").c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return path;
  }();
  return folder;
}

// The inner scope ends before the clock is read, so freeing the document counts as part of the
// parse.
double ParseAndWalkSeconds() {
  const auto start = std::chrono::steady_clock::now();
  {
    pugi::xml_document document;
    document.load_file((LibraryFolder() / "library.xml").c_str(), pugi::parse_default, pugi::encoding_auto);
    size_t bytes = 0;
    std::vector<pugi::xml_node> pending{document};
    while (!pending.empty()) {
      const pugi::xml_node node = pending.back();
      pending.pop_back();
      bytes += std::char_traits<char>::length(node.name());
      // Taking the length of each value makes the walk read the strings' characters, not just step
      // over the nodes.
      for (pugi::xml_attribute attribute : node.attributes()) bytes += std::char_traits<char>::length(attribute.value());
      // Pushed last to first, so that the stack gives the children back in document order.
      for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling()) pending.push_back(child);
    }
    benchmark::DoNotOptimize(bytes);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The path is built before the clock starts. Clearing is timed along with loading, and the library
// of the last call stays in the manager, where the declarations counter reads it.
double LoadSeconds(CGameObjectsManager& manager) {
  const wxString folder = wxString::FromUTF8(LibraryFolder().string()) + "/";
  const auto start = std::chrono::steady_clock::now();
  manager.ClearScriptingLibrary();
  manager.LoadScriptingLibrary(folder, {"library.xml"});
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ScriptingLoadOverParseRatio(benchmark::State& state) {
  // The manager below is the process's single instance: a set-up kept by
  // another benchmark goes first.
  const lanthorn::bench::SBenchSetUp setUp;
  CGameObjectsManager manager;
  // Has the file written before the loop; otherwise the first parse would pay for it and lower the
  // ratio.
  LibraryFolder();
  double parse = 0;
  double load = 0;
  for (auto _ : state) {
    parse += ParseAndWalkSeconds();
    load += LoadSeconds(manager);
  }
  state.counters["parse_ms"] = parse * 1000 / static_cast<double>(state.iterations());
  state.counters["load_ms"] = load * 1000 / static_cast<double>(state.iterations());
  // A ratio of the summed times, not a mean of ratios: 10 ms of parsing and 15 ms of loading in
  // total give 1.5.
  state.counters["ratio"] = parse > 0 ? load / parse : 0;
  state.counters["declarations"] = static_cast<double>(manager.GetDeclarations().size());
}
BENCHMARK(BM_ScriptingLoadOverParseRatio)->Unit(benchmark::kMillisecond);

}  // namespace
