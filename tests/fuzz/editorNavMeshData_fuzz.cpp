// libFuzzer target for the navigation mesh's "navmesh_data" reader: any
// document parsed in memory is read into a nav mesh, whose derived data is then
// rebuilt, written back and exported; none of it may read or write out of
// bounds.
#include <cstddef>
#include <cstdint>

#include <pugixml.hpp>

#include "IO/MemoryStream.h"
#include "LevelManager/BuiltinObjects/NavMeshObject.h"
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
  CNavMeshObject nav(5);
  if (nav.ReadNavMeshData(document.first_child())) {
    std::vector<orvane::core::triangle3df> triangles;
    nav.GetTriangles(triangles);
    pugi::xml_document written;
    pugi::xml_node object = written.append_child("object");
    nav.WriteNavMeshData(object);
    CMemoryStream stream(1024);
    nav.ExportNavMesh(stream);
    nav.Init();
  }
  log->Clear();
  return 0;
}
