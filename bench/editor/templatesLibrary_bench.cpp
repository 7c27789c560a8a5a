// Loading a templates library of 5,000 templates, against pugixml's parse of
// the same file alone; the ratio of the two is the reader's own cost.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "GameObjects/GameObjectsManager.h"
#include "LogManager/LogManager.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTemplates = 5000;
constexpr int kGroups = 50;

const char kComponents[] =
    "<?xml version=\"1.0\"?>\n<components>\n"
    "<component name=\"Base\"><property type=\"int\" name=\"health\" value=\"10\"/>"
    "<property type=\"string\" name=\"mesh\" value=\"box.bdae\" flags=\"SYNC_MESHFILE\"/>"
    "<property type=\"vector3d\" name=\"position\" value=\"0, 0, 0\" flags=\"SYNC_POSITION\"/>"
    "<property type=\"bool\" name=\"hidden\" value=\"false\"/></component>\n"
    "<component name=\"Path\"><property type=\"float\" name=\"speed\" value=\"1.5\"/>"
    "<property type=\"array\" name=\"points\" value=\"0\"><property type=\"vector3d\" name=\"at\" value=\"0, "
    "0, 0\"/>"
    "<property type=\"int\" name=\"wait\" value=\"0\"/></property></component>\n"
    "<component name=\"Logic\"><property type=\"string\" name=\"state\" value=\"idle\"/>"
    "<property type=\"int\" name=\"level\" value=\"0\"/></component>\n"
    "</components>\n";

// A library like a game's: groups of templates made of two or three components
// with their values set, an array of two points in every third template.
std::string MakeLibrary() {
  std::string xml = "<?xml version=\"1.0\"?>\n<objects version=\"3\">\n";
  for (int g = 0; g < kGroups; ++g) {
    xml += "\t<group name=\"Group" + std::to_string(g) + "\">\n";
    for (int t = g; t < kTemplates; t += kGroups) {
      const std::string n = std::to_string(t);
      xml += "\t\t<object name=\"Template" + n + "\" flags=\"ALLOW_CHILDREN\" id=\"" +
             std::to_string(1000 + t) +
             "\" go_item_is_bold=\"false\" go_item_color=\"0, 0, 0, 255\" lo_item_is_bold=\"false\" "
             "lo_item_color=\"0, 0, 0, 255\">\n";
      xml += "\t\t\t<component name=\"Base\">\n\t\t\t\t<p name=\"health\" value=\"" + n +
             "\" />\n\t\t\t\t<p name=\"mesh\" value=\"mesh" + n +
             ".bdae\" />\n\t\t\t\t<p name=\"position\" value=\"1.000, 2.000, 3.000\" />\n"
             "\t\t\t\t<p name=\"hidden\" value=\"false\" />\n\t\t\t</component>\n";
      if (t % 3 == 0) {
        xml +=
            "\t\t\t<component name=\"Path\">\n\t\t\t\t<p name=\"speed\" value=\"2.000\" />\n"
            "\t\t\t\t<p name=\"points\" value=\"2\">\n";
        for (int i = 0; i < 2; ++i)
          xml += "\t\t\t\t\t<element_array index=\"" + std::to_string(i) +
                 "\">\n\t\t\t\t\t\t<p name=\"at\" value=\"1.000, 0.000, 1.000\" />\n"
                 "\t\t\t\t\t\t<p name=\"wait\" value=\"3\" />\n\t\t\t\t\t</element_array>\n";
        xml += "\t\t\t\t</p>\n\t\t\t</component>\n";
      }
      xml +=
          "\t\t\t<component name=\"Logic\">\n\t\t\t\t<p name=\"state\" value=\"walk\" />\n"
          "\t\t\t\t<p name=\"level\" value=\"2\" />\n\t\t\t</component>\n\t\t</object>\n";
    }
    xml += "\t</group>\n";
  }
  xml += "</objects>\n";
  return xml;
}

// The generated solution folder, made once per process.
const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path path = fs::temp_directory_path() / ("lanthorn-templates-bench-" + std::to_string(getpid()));
    fs::create_directories(path);
    std::ofstream(path / "components.xml") << kComponents;
    std::ofstream(path / "builtin_object_components.xml") << "<?xml version=\"1.0\"?>\n<components />\n";
    std::ofstream(path / "templates.xml") << MakeLibrary();
    return path;
  }();
  return folder;
}

struct SLoader {
  SLoader() {
    log.EnableConsole(false);
    SLibraryFiles files;
    files.solutionFolder = wxString::FromUTF8(Folder().string());
    files.builtinFolder = files.solutionFolder;
    files.componentsFiles.push_back("components.xml");
    files.templatesFiles.push_back("templates.xml");
    manager.SetLibraryFiles(files);
  }
  // Components in, templates out: what stands before a templates load.
  void Prepare() {
    manager.Clear();
    manager.LoadComponents();
    manager.ResetTemplateIds();
  }
  CLogManager log;
  CGameObjectsManager manager;
};

double ParseSeconds() {
  const auto start = std::chrono::steady_clock::now();
  {
    // Released inside the measured time, as the loader releases its own.
    pugi::xml_document document;
    benchmark::DoNotOptimize(
        document.load_file((Folder() / "templates.xml").c_str(), pugi::parse_default, pugi::encoding_auto));
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PugixmlParseOnly(benchmark::State& state) {
  Folder();  // generated before the clock runs
  for (auto _ : state) ParseSeconds();
}
BENCHMARK(BM_PugixmlParseOnly)->Unit(benchmark::kMillisecond);

void BM_LoadObjectTemplates(benchmark::State& state) {
  SLoader loader;
  for (auto _ : state) {
    state.PauseTiming();
    loader.Prepare();
    state.ResumeTiming();
    loader.manager.LoadObjectTemplates(0);
  }
  state.counters["templates"] = static_cast<double>(loader.manager.GetTemplates().size());
}
BENCHMARK(BM_LoadObjectTemplates)->Unit(benchmark::kMillisecond);

// Both, alternately, in one run: "ratio" is load time over parse time (the
// aim is 3 or less).
void BM_LoadOverParseRatio(benchmark::State& state) {
  SLoader loader;
  double parse = 0;
  double load = 0;
  for (auto _ : state) {
    parse += ParseSeconds();
    state.PauseTiming();
    loader.Prepare();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    loader.manager.LoadObjectTemplates(0);
    load += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["parse_ms"] = parse * 1000 / static_cast<double>(state.iterations());
  state.counters["load_ms"] = load * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = parse > 0 ? load / parse : 0;
}
BENCHMARK(BM_LoadOverParseRatio)->Unit(benchmark::kMillisecond);

}  // namespace
