// Writes seed tiles of editorNavTile_fuzz into a folder:
//   editorNavTile_seeds <folder>
// Tiles built by the tile builder in the files' version-4 layout: a flat
// floor, and the two tiles of two floors joined by a ramp across their border.
#include <cstdio>
#include <filesystem>
#include <string>

#include "LogManager/LogManager.h"
#include "navTileFixture.h"
#include "testSupport.h"

namespace {

bool WriteTile(Sample_TileMesh& builder, const InputMesh& soup, int tx, int ty, const std::filesystem::path& path) {
  int size = 0;
  const auto data = navtest::BuildTile(builder, soup, tx, ty, size);
  if (!data) return false;
  lanthorn::test::WriteAll(path, std::string(reinterpret_cast<const char*>(data.get()), static_cast<size_t>(size)));
  return std::filesystem::file_size(path) == static_cast<uintmax_t>(size);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  CLogManager log;
  Sample_TileMesh builder;
  float bmin[3], bmax[3];
  navtest::TileBounds(3, 7, bmin, bmax);
  InputMesh floor;
  navtest::AddQuad(floor, bmin[0] + 90, bmin[2] + 90, bmin[0] + 110, bmin[2] + 110, 1, 1);
  InputMesh floors;
  navtest::AddQuad(floors, 150, 90, 196, 110, 0, 0);
  navtest::AddQuad(floors, 196, 90, 206, 110, 0, 1);
  navtest::AddQuad(floors, 206, 90, 250, 110, 1, 1);
  const bool ok = WriteTile(builder, floor, 3, 7, folder / "Town_03x07.nav") &&
                  WriteTile(builder, floors, 50, 50, folder / "Town_50x50.nav") &&
                  WriteTile(builder, floors, 51, 50, folder / "Town_51x50.nav");
  return ok ? 0 : 1;
}
