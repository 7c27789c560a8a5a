// libFuzzer target for the templates library reader: any document is written
// as the templates file of a solution whose components library holds plain,
// array and script properties, loaded, saved back and loaded again. Nothing
// may crash, read past the data or exhaust the stack, and what one load
// reads a save writes so that the next load reads the same templates.
//   build-fuzz/tests/fuzz/editorTemplatesLibrary_fuzz -dict=tests/fuzz/editorTemplatesLibrary.dict corpus
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "GameObjects/GameObjectsManager.h"
#include "LogManager/LogManager.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "tbx/core/assert.h"

namespace {

const char kTemplatesFuzzComponents[] =
    "<?xml version=\"1.0\"?>\n<components>\n"
    "<component name=\"Base\"><property type=\"int\" name=\"health\" value=\"10\"/>"
    "<property type=\"string\" name=\"mesh\" value=\"box.bdae\" flags=\"SYNC_MESHFILE\"/>"
    "<property type=\"vector3d\" name=\"position\" value=\"0, 0, 0\" flags=\"SYNC_POSITION\"/>"
    "<property type=\"color\" name=\"tint\" value=\"1, 2, 3, 4\"/>"
    "<property type=\"bool\" name=\"hidden\" value=\"false\"/></component>\n"
    "<component name=\"Path\"><property type=\"float\" name=\"speed\" value=\"1.5\"/>"
    "<property type=\"array\" name=\"points\" value=\"0\"><property type=\"vector3d\" name=\"at\" value=\"0, 0, 0\"/>"
    "<property type=\"int\" name=\"wait\" value=\"0\"/></property></component>\n"
    "<component name=\"Logic\"><property type=\"string\" name=\"state\" value=\"idle\"/>"
    "<property type=\"script\" name=\"onUse\" value=\"\"/></component>\n"
    "</components>\n";

struct STemplatesLibraryWorld {
  CLogManager log;
  CGameObjectsManager objects;
  std::filesystem::path folder =
      std::filesystem::path(platform::files::GetTempFolder()) / ("lanthorn-templates-fuzz-" + std::to_string(getpid()));

  STemplatesLibraryWorld() {
    log.EnableConsole(false);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "components.xml") << kTemplatesFuzzComponents;
    std::ofstream(folder / "builtin_object_components.xml") << "<?xml version=\"1.0\"?>\n<components />\n";
    SLibraryFiles files;
    files.solutionFolder = wxString::FromUTF8(folder.string());
    files.builtinFolder = files.solutionFolder;
    files.componentsFiles.push_back("components.xml");
    files.templatesFiles.push_back("templates.xml");
    files.exportFiles.push_back("library.gol");
    files.exportIndices.push_back(0);
    objects.SetLibraryFiles(files);
  }

  void Load() {
    objects.Clear();
    objects.LoadComponents();
    objects.ResetTemplateIds();
    objects.LoadObjectTemplates(0);
    objects.FinishTemplatesLoad();
  }
};

STemplatesLibraryWorld* world = nullptr;

std::string ReadTemplatesFile() {
  std::ifstream in(world->folder / "templates.xml", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
  platform::dialogs::SetInteractive(false);
  world = new STemplatesLibraryWorld();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(world->folder, ignored);
    delete world;
    world = nullptr;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = (world->folder / "templates.xml").string();
  if (!platform::files::ReplaceFile(path, data, size)) return 0;
  world->Load();
  // A file that did not read is never written over; one that did is saved,
  // and its save reads back into the same templates. Saves settle: names of
  // child templates that resolve to nothing go to the end of their list, the
  // last one found first, so each load turns that tail round and every other
  // save is the same file.
  if (world->objects.GetTemplatesVersion() >= 0 && world->objects.SaveObjectTemplates(0)) {
    const size_t count = world->objects.GetTemplates().size();
    const std::string first = ReadTemplatesFile();
    world->Load();
    if (world->objects.GetTemplates().size() != count) std::abort();
    if (!world->objects.SaveObjectTemplates(0)) std::abort();
    world->Load();
    if (world->objects.GetTemplates().size() != count) std::abort();
    if (!world->objects.SaveObjectTemplates(0) || ReadTemplatesFile() != first) std::abort();
  }
  world->log.Clear();
  return 0;
}
