// The harbour sample's meshes and textures: simple shapes (boxes and
// cylinders) with one or two textured materials each, written as ".bdae"
// archives through the asset writer, and small patterned TGA textures. The
// quay also holds a hidden walkable floor ("collide_quay_floor") and the
// lighthouse a hidden occluder box ("occluder_lighthouse_tower"). The baked
// quay ("bake_quay", floor and wall) and crate ("bake_crate") carry bake
// materials ("MTL_BEAST_CLASSIC") and a second UV set for their lightmap.
#pragma once

#include <string>
#include <vector>

namespace lanthorn::test::bdae {

struct SampleFile {
  // Relative to the sample's "content/common" folder ("meshes/crate.bdae").
  std::string path;
  std::string bytes;
};

// Every file, in a fixed order; the same bytes on every run.
std::vector<SampleFile> SampleMeshFiles();

// The meshes' names ("quay", "crate", ...) and, per mesh, its textures'
// file names, for tests.
std::vector<std::string> SampleMeshNames();
std::vector<std::string> SampleTextureNames(const std::string& mesh);

// Writes every file below `contentCommon`; false when one cannot be written.
bool WriteSampleMeshFiles(const std::string& contentCommon);

}  // namespace lanthorn::test::bdae
