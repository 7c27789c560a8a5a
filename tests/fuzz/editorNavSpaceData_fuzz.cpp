// libFuzzer target for the navigation space's "navspace_data" reader: any
// document parsed in memory is read into a nav space, whose regions are then
// recomputed, written back and exported; none of it may read or write out of
// bounds or allocate a grid beyond the limits.
#include <cstddef>
#include <cstdint>

#include <pugixml.hpp>

#include "IO/MemoryStream.h"
#include "LevelManager/BuiltinObjects/NavSpaceObject.h"
#include "LogManager/LogManager.h"
#include "tbx/core/assert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CLogManager* log = [] {
    tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
    auto* manager = new CLogManager();
    manager->EnableConsole(false);
    return manager;
  }();
  pugi::xml_document document;
  if (!document.load_buffer(data, size)) return 0;
  CNavSpaceObject space(5);
  space.ReadNavSpaceData(document.first_child());
  pugi::xml_document written;
  pugi::xml_node object = written.append_child("object");
  space.WriteNavSpaceData(object);
  CMemoryStream stream(1024);
  space.ExportNavSpace(stream);
  space.KeepLargestRegion();
  log->Clear();
  return 0;
}
