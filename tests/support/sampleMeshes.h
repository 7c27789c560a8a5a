// The harbour sample's meshes and textures: simple shapes (boxes and
// cylinders) with one or two textured materials each, written as ".bdae"
// archives through the asset writer, and small patterned TGA textures. The
// quay also holds a hidden walkable floor ("collide_quay_floor") and the
// lighthouse a hidden occluder box ("occluder_lighthouse_tower"). The baked
// quay ("bake_quay", floor and wall) and crate ("bake_crate") carry bake
// materials ("MTL_BEAST_CLASSIC") and a second UV set for their lightmap.
// "guard_skinned" is the guard with a hanging arm, skinned to a two-joint
// skeleton ("guard_spine", "guard_arm") with a one-second clip that raises
// the arm.
#pragma once

#include <string>
#include <vector>

namespace lanthorn::test::bdae {

struct SampleFile {
  // Relative to the sample's "content/common" folder ("meshes/crate.bdae").
  std::string path;
  std::string bytes;
};

// Every file, in a fixed order; the same bytes on every run. The sample tile
// set's files come last.
std::vector<SampleFile> SampleMeshFiles();

// The harbour's terrain tile set "terrain/harbour_tiles.bdae" and its two
// textures beside it: the ground tiles "Ground01" and "Ground02", the cliff
// tile "CliffDetail" and the overlay tile "Road01", each with its icon in
// the top-left 16 x 16 texels of its texture and its bases.
std::vector<SampleFile> SampleTileSetFiles();

// The plain meshes' names ("quay", "crate", ...), the skinned ones'
// ("guard_skinned") and, per mesh, its textures' file names, for tests.
std::vector<std::string> SampleMeshNames();
std::vector<std::string> SampleSkinnedMeshNames();
std::vector<std::string> SampleTextureNames(const std::string& mesh);

// The samples' effect: a texture ("diffuseMap", a 2D sampler) tinted by a
// colour, over the engine's shader sources.
struct EffectDescription;
EffectDescription SampleTexturedEffect();

// "meshes/merchant_modular.bdae": the merchant as a modular mesh of three
// skinned modules over the joint "merchant_spine", one per category ("head",
// "robe" with a wider spare robe, "hands"), in the merchant's textures.
SampleFile ModularMerchantFile();

// Writes every file below `contentCommon`; false when one cannot be written.
bool WriteSampleMeshFiles(const std::string& contentCommon);

}  // namespace lanthorn::test::bdae
