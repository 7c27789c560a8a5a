// libFuzzer target for the readers of the script editor's vocabulary: any
// document is written to a file and read as a scripting library, then as a
// strings library. Nothing may crash, read past the data or exhaust the
// stack; every declaration ends in exactly one ")" and line break, and a
// strings library never yields more than its values and the blanks of the
// values it leaves out.
//   build-fuzz/tests/fuzz/editorScriptLibrary_fuzz -dict=tests/fuzz/editorScriptLibrary.dict corpus
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "GameObjects/GameObjectsManager.h"
#include "LogManager/LogManager.h"
#include "platform/files.h"
#include "tbx/core/assert.h"

namespace {

struct SScriptLibraryWorld {
  CLogManager log;
  CGameObjectsManager objects;
  std::string folder = platform::files::GetTempFolder() + "/";
  std::string name = "lanthorn-script-library-fuzz-" + std::to_string(getpid()) + ".xml";

  SScriptLibraryWorld() { log.EnableConsole(false); }
};

SScriptLibraryWorld* world = nullptr;

// Ends in ")\n", which it holds nowhere else.
bool ClosedOnce(const wxString& declaration) {
  static const wxString closing(L")\n");
  return declaration.EndsWith(closing) && declaration.find(closing) == declaration.size() - closing.size();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
  world = new SScriptLibraryWorld();
  std::atexit([] {
    std::remove((world->folder + world->name).c_str());
    delete world;
    world = nullptr;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = world->folder + world->name;
  if (!platform::files::ReplaceFile(path, data, size)) return 0;
  CGameObjectsManager& objects = world->objects;
  objects.LoadScriptingLibrary(wxString::FromUTF8(world->folder), {wxString::FromUTF8(world->name)});
  for (const wxString& declaration : objects.GetDeclarations())
    if (!ClosedOnce(declaration)) std::abort();
  objects.LoadStringLibrary(wxString::FromUTF8(path));
  // Each value of the input stands for at most itself and a blank; the
  // blanks of missing values are bounded by the reader's limit.
  if (objects.GetStringWords().length() > 2 * size + 65536 * (size / 16 + 1)) std::abort();
  objects.ClearScriptingLibrary();
  objects.ClearStringLibrary();
  world->log.Clear();
  return 0;
}
