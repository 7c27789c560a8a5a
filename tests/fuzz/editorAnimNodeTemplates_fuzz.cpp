// libFuzzer target for the animation-tree editor's node templates file: the
// input is the file's bytes; the templates read give the "New" menu's names
// and a node of every id the menu could send.
#include <cstddef>
#include <cstdint>

#include "LogManager/LogManager.h"
#include "MainWindow/AnimTreeEditor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CLogManager* log = [] {
    auto* manager = new CLogManager();
    manager->EnableConsole(false);
    return manager;
  }();
  CAnimTreeEditor editor;
  editor.LoadTemplates(data, size);
  const size_t names = editor.GetTemplateNames().size();
  for (size_t id = 0; id < names + 2; ++id) delete editor.CreateNode(static_cast<int>(id));
  log->Clear();
  return 0;
}
