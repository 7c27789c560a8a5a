// A generated solution folder for the editor's benchmarks: a components
// library and a templates library of 5,000 templates like a game's, and a
// manager that loads them.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "GameObjects/GameObjectsManager.h"
#include "LogManager/LogManager.h"
#include "benchSetUp.h"

namespace lanthorn::bench {

namespace fs = std::filesystem;

// Templates are dealt round the groups, so each group holds 5000 / 50 = 100 of them. The game
// objects tree benchmark builds its plain labels from the same two constants.
constexpr int kTemplates = 5000;
constexpr int kGroups = 50;

// Declares the components and property names that MakeLibrary writes values for: a name changed
// here has to change there too. The array property "points" starts with value 0 and nests the
// properties that one element has, "at" and "wait".
inline const char kComponents[] =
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
inline std::string MakeLibrary() {
  std::string xml = "<?xml version=\"1.0\"?>\n<objects version=\"3\">\n";
  for (int g = 0; g < kGroups; ++g) {
    xml += "\t<group name=\"Group" + std::to_string(g) + "\">\n";
    // Steps by kGroups, so group 3 gets templates 3, 53, 103 up to 4953, and every number lands in
    // exactly one group. The tree benchmark repeats this loop and the "Group" and "Template" names
    // for its plain side; keep them alike, or the two trees differ.
    for (int t = g; t < kTemplates; t += kGroups) {
      const std::string n = std::to_string(t);
      // Ids run from 1000 to 5999, one per template.
      xml += "\t\t<object name=\"Template" + n + "\" flags=\"ALLOW_CHILDREN\" id=\"" +
             std::to_string(1000 + t) +
             "\" go_item_is_bold=\"false\" go_item_color=\"0, 0, 0, 255\" lo_item_is_bold=\"false\" "
             "lo_item_color=\"0, 0, 0, 255\">\n";
      xml += "\t\t\t<component name=\"Base\">\n\t\t\t\t<p name=\"health\" value=\"" + n +
             "\" />\n\t\t\t\t<p name=\"mesh\" value=\"mesh" + n +
             ".bdae\" />\n\t\t\t\t<p name=\"position\" value=\"1.000, 2.000, 3.000\" />\n"
             "\t\t\t\t<p name=\"hidden\" value=\"false\" />\n\t\t\t</component>\n";
      // True for 0, 3, 6 up to 4998: 1,667 templates have three components, the other 3,333 have
      // two.
      if (t % 3 == 0) {
        xml +=
            "\t\t\t<component name=\"Path\">\n\t\t\t\t<p name=\"speed\" value=\"2.000\" />\n"
            "\t\t\t\t<p name=\"points\" value=\"2\">\n";
        // Writes as many elements as the "points" value above announces; change both together.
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
inline const fs::path& Folder() {
  // The initialiser runs on the first call only, and later calls return the same path. The process
  // id in the name keeps benchmark processes running at once out of each other's files.
  static const fs::path folder = [] {
    fs::path path = fs::temp_directory_path() / ("lanthorn-templates-bench-" + std::to_string(getpid()));
    fs::create_directories(path);
    // Each stream is a temporary, closed at the end of its statement, so the files are complete
    // before the path is returned.
    std::ofstream(path / "components.xml") << kComponents;
    std::ofstream(path / "builtin_object_components.xml") << "<?xml version=\"1.0\"?>\n<components />\n";
    std::ofstream(path / "templates.xml") << MakeLibrary();
    return path;
  }();
  return folder;
}

// Construction generates the files if needed and hands their names to the manager, but loads
// nothing. The caller runs Prepare, then LoadObjectTemplates and FinishTemplatesLoad.
struct SLoader : SBenchSetUp {
  SLoader() {
    log.EnableConsole(false);
    SLibraryFiles files;
    files.solutionFolder = wxString::FromUTF8(Folder().string());
    files.builtinFolder = files.solutionFolder;
    files.componentsFiles.push_back("components.xml");
    files.templatesFiles.push_back("templates.xml");
    files.exportFiles.push_back("library.gol");
    files.exportIndices.push_back(0);
    manager.SetLibraryFiles(files);
  }
  // Components in, templates out: what stands before a templates load.
  void Prepare() {
    // Clearing first lets Prepare be called again on the same loader.
    manager.Clear();
    manager.LoadComponents();
    manager.ResetTemplateIds();
  }
  CLogManager log;
  CGameObjectsManager manager;
};

}  // namespace lanthorn::bench
