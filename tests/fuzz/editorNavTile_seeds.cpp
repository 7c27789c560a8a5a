// Writes seed tiles of editorNavTile_fuzz into a folder:
//   editorNavTile_seeds <folder>
// Tiles built by the tile builder in the files' version-4 layout: a flat
// floor, and the two tiles of two floors joined by a ramp across their border.
#include <cstdio>
#include <memory>
#include <string>

#include "LogManager/LogManager.h"
#include "NavMeshTileBuilder/InputGeometry.h"
#include "NavMeshTileBuilder/Sample_TileMesh.h"

namespace {

void AddQuad(InputMesh& mesh, float x0, float z0, float x1, float z1, float y0, float y1) {
  const int base = mesh.GetVertexCount();
  mesh.AddVertex(x0, y0, z0);
  mesh.AddVertex(x0, y0, z1);
  mesh.AddVertex(x1, y1, z1);
  mesh.AddVertex(x1, y1, z0);
  mesh.AddTriangle(base, base + 1, base + 2);
  mesh.AddTriangle(base, base + 2, base + 3);
}

bool WriteTile(Sample_TileMesh& builder, const InputMesh& soup, int tx, int ty, const std::string& path) {
  InputGeometry geometry;
  if (!geometry.SetMesh(std::make_unique<InputMesh>(soup))) return false;
  builder.HandleMeshChanged(&geometry);
  const float bmin[3] = {-10000.0f + 200.0f * tx, -500.0f, -10000.0f + 200.0f * ty};
  const float bmax[3] = {bmin[0] + 200.0f, 5000.0f, bmin[2] + 200.0f};
  int size = 0;
  const auto data = builder.BuildTileData(tx, ty, bmin, bmax, size);
  builder.HandleMeshChanged(nullptr);
  if (!data) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(data.get(), 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  CLogManager log;
  Sample_TileMesh builder;
  InputMesh floor;
  AddQuad(floor, -9400 + 90, -8600 + 90, -9400 + 110, -8600 + 110, 1, 1);
  InputMesh floors;
  AddQuad(floors, 150, 90, 196, 110, 0, 0);
  AddQuad(floors, 196, 90, 206, 110, 0, 1);
  AddQuad(floors, 206, 90, 250, 110, 1, 1);
  const bool ok = WriteTile(builder, floor, 3, 7, folder + "/Town_03x07.nav") &&
                  WriteTile(builder, floors, 50, 50, folder + "/Town_50x50.nav") &&
                  WriteTile(builder, floors, 51, 50, folder + "/Town_51x50.nav");
  return ok ? 0 : 1;
}
