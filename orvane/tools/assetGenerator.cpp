// Writes the engine's generated asset files with the asset writer:
//   orvane_asset_generator default-effects <DefaultEffects.bdae to write>
//   orvane_asset_generator sample-meshes <the sample's content/common folder>
//   orvane_asset_generator modular-merchant <merchant_modular.bdae to write>
//   orvane_asset_generator link-arrow <ConeRed.bdae to write>
//   orvane_asset_generator gizmo-models <folder for ConeGreen, ConeBleu and CollisionBox>
//   orvane_asset_generator editor-shapes <folder for SemiSphere, Cylinder, Sphere and the two editor
//   textures> orvane_asset_generator lightmap-shaders <folder for "lightmap.bdae", "textured.bdae" and their
//   variants> orvane_asset_generator terrain-effects <TerrainEffects.bdae to write>
//   orvane_asset_generator gi-effects <GIBaker.bdae to write>
// "DefaultEffects.bdae" holds the 17 standard built-in effects, each one
// technique "default" of one pass over the engine's shader pak (the variant
// table the pak's index is written from) with render states that follow the
// effects' names.
#include <cstdio>
#include <string>
#include <string_view>

#include "bdaeWriter.h"
#include "editorShapes.h"
#include "giBakerEffects.h"
#include "gizmoModels.h"
#include "lightmapShaders.h"
#include "linkArrowMesh.h"
#include "sampleMeshes.h"
#include "orvane/video/SRenderState.h"
#include "orvane/video/SShaderParameterDef.h"
#include "video/builtinShaderVariants.h"

namespace bdae = lanthorn::test::bdae;
using namespace orvane::video;

namespace {

bool named(std::string_view name, std::string_view word) { return name.find(word) != std::string_view::npos; }

// Blended effects mix with what is drawn (source alpha) and leave the depth
// buffer alone; "Additive" adds, "Color Filter" multiplies; "No Depth" draws
// over everything; every effect culls back faces unless "No Culling". "On
// Far" is the vertex stage's work (it puts the vertices on the far plane).
bdae::RenderState builtinRenderState(std::string_view name) {
  bdae::RenderState state;
  state.cull = !named(name, "No Culling");
  state.cullFace = ECF_BACK;
  if (named(name, "Blend")) {
    uint32_t source = EBF_SRC_ALPHA;
    uint32_t destination = EBF_ONE_MINUS_SRC_ALPHA;
    if (named(name, "Additive")) {
      source = EBF_ONE;
      destination = EBF_ONE;
    } else if (named(name, "Color Filter")) {
      source = EBF_DST_COLOR;
      destination = EBF_ZERO;
    }
    state.blend = true;
    state.srcFactor = source;
    state.dstFactor = destination;
    state.depthWrite = false;
  }
  if (named(name, "No Depth")) state.depthTest = false;
  return state;
}

bdae::PassStage stage(const char* source, const char* options) {
  bdae::PassStage out;
  out.source = source;
  for (const auto& [name, value] : makeBuiltinDescription(source, options).Options) out.options.push_back({name, value});
  return out;
}

std::string defaultEffects() {
  bdae::DocumentWriter doc;
  const auto count = static_cast<uint32_t>(std::size(BUILTIN_SHADER_VARIANTS));
  const bdae::Place effects = doc.library(bdae::format::kRootEffects, count, bdae::format::kEffectSize);
  for (uint32_t k = 0; k < count; ++k) {
    const SBuiltinShaderVariant& variant = BUILTIN_SHADER_VARIANTS[k];
    bdae::PassDescription pass;
    pass.alphaTest = variant.AlphaTest ? 1 : 0;
    pass.alphaFunc = variant.AlphaFunc;
    pass.state = builtinRenderState(variant.Effect);
    pass.vertex = stage(BUILTIN_VERTEX_SOURCE, variant.VertexOptions);
    pass.fragment = stage(BUILTIN_FRAGMENT_SOURCE, variant.FragmentOptions);
    bdae::EffectDescription effect;
    // Every shader parameter is bound automatically, except that the
    // texture-commit effect's texture is the parameter "texture2d", which
    // the driver's forced texture commit sets by name.
    effect.extraFlag = 1;
    if (std::string_view(variant.Effect) == "Force Commit Texture") {
      effect.extraFlag = 0;
      bdae::NewParamDescription texture;
      texture.name = "texture2d";
      texture.type = bdae::kSampler2D;
      texture.semantic = ESPT_TEXTURE;
      effect.newParams.push_back(texture);
      pass.vertex.binds.push_back({"DiffuseMap", 0});
    }
    effect.techniques.push_back({"default", {pass}, 0});
    bdae::Effect(doc, effects.at(k * bdae::format::kEffectSize), variant.Effect, effect);
  }
  return bdae::Archive(doc.finish());
}

// "TerrainEffects.bdae": effect 0 is the terrain editor's material. Its base
// techniques: 0 and 1 the tiles' four layer maps ("LayerMap0".."LayerMap3",
// the material's texture parameters in that order) under the vertex colour,
// 2 the vertex colour alone (vertex paint, grid lines, brush outline), 3 the
// same as 1 for the render-to-texture pass. Both faces are drawn: the tiles
// wind their triangles one way on screen and the other way into a texture.
std::string terrainEffects() {
  bdae::DocumentWriter doc;
  const bdae::Place effects = doc.library(bdae::format::kRootEffects, 1, bdae::format::kEffectSize);
  bdae::EffectDescription effect;
  for (int layer = 0; layer < 4; ++layer) {
    bdae::NewParamDescription map;
    map.name = "LayerMap" + std::to_string(layer);
    map.type = bdae::kSampler2D;
    effect.newParams.push_back(map);
  }
  bdae::PassDescription layered;
  layered.state.cull = false;
  layered.vertex = stage(BUILTIN_VERTEX_SOURCE, "VERTEX_COLOR TERRAIN");
  layered.fragment = stage(BUILTIN_FRAGMENT_SOURCE, "VERTEX_COLOR TERRAIN");
  for (uint16_t layer = 0; layer < 4; ++layer)
    layered.fragment.binds.push_back({"LayerMap" + std::to_string(layer), layer});
  // The grid's lines and the outline blend by their alpha: lines of a
  // detail level that is off are transparent.
  bdae::PassDescription coloured;
  coloured.state.cull = false;
  coloured.state.blend = true;
  coloured.state.srcFactor = EBF_SRC_ALPHA;
  coloured.state.dstFactor = EBF_ONE_MINUS_SRC_ALPHA;
  coloured.vertex = stage(BUILTIN_VERTEX_SOURCE, "VERTEX_COLOR");
  coloured.fragment = stage(BUILTIN_FRAGMENT_SOURCE, "VERTEX_COLOR");
  effect.techniques.push_back({"default", {layered}, 0});
  effect.techniques.push_back({"layers", {layered}, 0});
  effect.techniques.push_back({"vertex_color", {coloured}, 0});
  effect.techniques.push_back({"render_to_texture", {layered}, 0});
  bdae::Effect(doc, effects.at(0), "Terrain", effect);
  return bdae::Archive(doc.finish());
}

// "GIBaker.bdae": the baker's blend technique mixes its two lighting
// textures by the interpolation factor (the built-in stages' GI_BLEND), its
// direct technique draws the vertex colour.
std::string giBakerEffects() {
  bdae::PassDescription blend;
  blend.state = builtinRenderState("Unlit Textured");
  blend.vertex = stage(BUILTIN_VERTEX_SOURCE, "TEXTURE0");
  blend.fragment = stage(BUILTIN_FRAGMENT_SOURCE, "GI_BLEND");
  bdae::PassDescription direct;
  direct.state = builtinRenderState("Unlit Non Textured");
  direct.vertex = stage(BUILTIN_VERTEX_SOURCE, "VERTEX_COLOR");
  direct.fragment = stage(BUILTIN_FRAGMENT_SOURCE, "VERTEX_COLOR");
  return bdae::GIBakerEffects(blend, direct);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "default-effects") {
    if (bdae::WriteFile(argv[2], defaultEffects())) return 0;
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  // The harbour sample's meshes and textures (samples/content/common).
  if (argc == 3 && std::string_view(argv[1]) == "gi-effects") {
    if (bdae::WriteFile(argv[2], giBakerEffects())) return 0;
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  if (argc == 3 && std::string_view(argv[1]) == "terrain-effects") {
    if (bdae::WriteFile(argv[2], terrainEffects())) return 0;
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  if (argc == 3 && std::string_view(argv[1]) == "modular-merchant") {
    if (bdae::WriteFile(argv[2], bdae::ModularMerchantFile().bytes)) return 0;
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  if (argc == 3 && std::string_view(argv[1]) == "sample-meshes") {
    if (bdae::WriteSampleMeshFiles(argv[2])) return 0;
    std::fprintf(stderr, "%s: cannot write the sample meshes below %s\n", argv[0], argv[2]);
    return 1;
  }
  // The editor's link arrow.
  if (argc == 3 && std::string_view(argv[1]) == "link-arrow") {
    if (bdae::WriteFile(argv[2], bdae::LinkArrowDocument())) return 0;
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  // The editor's other gizmo models.
  if (argc == 3 && std::string_view(argv[1]) == "gizmo-models") {
    if (bdae::WriteGizmoModelFiles(argv[2])) return 0;
    std::fprintf(stderr, "%s: cannot write the gizmo models into %s\n", argv[0], argv[2]);
    return 1;
  }
  // The editor's unit shapes and plain textures.
  if (argc == 3 && std::string_view(argv[1]) == "editor-shapes") {
    if (bdae::WriteEditorShapeFiles(argv[2])) return 0;
    std::fprintf(stderr, "%s: cannot write the editor shapes into %s\n", argv[0], argv[2]);
    return 1;
  }
  // The game's lightmap shader files that bake materials are converted into
  // (samples/content/common/shaders).
  if (argc == 3 && std::string_view(argv[1]) == "lightmap-shaders") {
    if (bdae::WriteLightmapShaderFiles(argv[2])) return 0;
    std::fprintf(stderr, "%s: cannot write the lightmap shader files into %s\n", argv[0], argv[2]);
    return 1;
  }
  std::fprintf(
      stderr,
      "usage: %s default-effects <DefaultEffects.bdae> | sample-meshes <folder> | link-arrow <ConeRed.bdae>"
      " | gizmo-models <folder> | editor-shapes <folder> | lightmap-shaders <folder>"
      " | terrain-effects <TerrainEffects.bdae> | gi-effects <GIBaker.bdae>\n",
      argv[0]);
  return 2;
}
