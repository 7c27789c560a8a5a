// The game's lightmap shader files, written with the asset writer.
#include "lightmapShaders.h"

#include <filesystem>
#include <system_error>

#include "bdaeWriter.h"

namespace lanthorn::test::bdae {

namespace {

// What one file's material takes from a bake material.
struct ShaderFileKind {
  const char* name;
  // Besides its two parameters, this flag turns on the LIGHTMAP option in both stages and the
  // display switches.
  bool lightmap;
  bool layered;
  bool env;
  bool alphaMap;
  // Water also brings in the environment sampler, so env need not be set with it.
  bool water;
};

// Each row becomes one file. Rows with equal flags still give distinct effects, since the effect
// id comes from the file name.
constexpr ShaderFileKind kShaderFiles[] = {
    {"lightmap_env_transparent.bdae", true, false, true, false, false},
    {"lightmap_env_transparent_alphamap.bdae", true, false, true, true, false},
    {"lightmap_env_spec.bdae", true, false, true, false, false},
    {"lightmap_env_spec_alphamap.bdae", true, false, true, true, false},
    {"lightmap_env.bdae", true, false, true, false, false},
    {"lightmap_env_alphamap.bdae", true, false, true, true, false},
    {"lightmap_2-sided.bdae", true, false, false, false, false},
    {"lightmap_layered.bdae", true, true, false, false, false},
    {"lightmap_transparent_vertexanim.bdae", true, false, false, false, false},
    {"lightmap_transparent.bdae", true, false, false, false, false},
    {"lightmap_transparent_singlesided.bdae", true, false, false, false, false},
    {"lightmap_spec.bdae", true, false, false, false, false},
    {"lightmap_layered_spec.bdae", true, false, false, false, false},
    {"lightmap_waterfx.bdae", true, false, false, false, true},
    {"lightmap.bdae", true, false, false, false, false},
    {"textured.bdae", false, false, false, false, false},
    {"textured_vc_vanim.bdae", false, false, false, false, false},
    {"textured_blend.bdae", false, false, false, false, false},
};

// The position in the returned list becomes the index a shader symbol is bound to. For
// "lightmap.bdae" that is the diffuse sampler at 0, the lightmap sampler at 1 and the scale and
// offset at 2; "lightmap_waterfx.bdae" reaches ten entries.
std::vector<LightmapShaderParameter> ParametersOf(const ShaderFileKind& kind) {
  // The engine's DefaultFS samples "DiffuseMap" on the first UV set and,
  // with LIGHTMAP, "LightMapSampler" on the second, placed by
  // "LightmapScaleOffset".
  std::vector<LightmapShaderParameter> parameters = {{"DiffuseMapSampler", "DiffuseMap", kSampler2D}};
  if (kind.lightmap) {
    parameters.push_back({"LightMapSampler", "LightMapSampler", kSampler2D});
    parameters.push_back({"LightmapScaleOffset", "LightmapScaleOffset", kFloat4});
  }
  if (kind.layered) {
    parameters.push_back({"DiffuseMapSampler1", "DiffuseMapSampler1", kSampler2D});
    parameters.push_back({"DiffuseMapSampler2", "DiffuseMapSampler2", kSampler2D});
  }
  // One test for both flags keeps the sampler from being declared twice.
  if (kind.env || kind.water) parameters.push_back({"EnvMapSampler", "EnvMapSampler", kSampler2D});
  if (kind.alphaMap) parameters.push_back({"AlphaMapSampler", "AlphaMapSampler", kSampler2D});
  if (kind.water) {
    parameters.push_back({"NormapMapSampler", "NormapMapSampler", kSampler2D});
    parameters.push_back({"WaterColorGain", "WaterColorGain", kFloat3});
    parameters.push_back({"WaterColorOffset", "WaterColorOffset", kFloat3});
    parameters.push_back({"UVTile", "UVTile", kFloat2});
    parameters.push_back({"UVOffset", "UVOffset", kFloat2});
    parameters.push_back({"ReflDistortFactor", "ReflDistortFactor", kFloat});
  }
  return parameters;
}

// The name must end in ".bdae", because the id is made by cutting off that many characters:
// "lightmap.bdae" gives "lightmap".
std::string ShaderFileDocument(const std::string& name, const std::vector<LightmapShaderParameter>& parameters,
                               bool lightmap) {
  DocumentWriter doc;
  // The effect is named after the file: a renderer of each.
  const std::string effectId = name.substr(0, name.size() - std::string(".bdae").size());
  EffectDescription effect;
  PassDescription pass;
  pass.vertex.source = "DefaultVS.glsl";
  pass.fragment.source = "DefaultFS.glsl";
  // Both stages get the same options, so the vertex and fragment sources are built with matching
  // switches.
  for (PassStage* stage : {&pass.vertex, &pass.fragment}) {
    stage->options.push_back({"TEXTURE0", ""});
    if (lightmap) stage->options.push_back({"LIGHTMAP", ""});
  }
  // The transform is the driver's own; the display switches are the
  // editor's global parameters.
  if (lightmap)
    for (const char* display : kLightmapDisplaySwitches) pass.fragment.autos.push_back({display, display});
  // Declaring a parameter and binding its symbol happen in one step, which keeps index i valid for
  // both. The parameter's name and the symbol may differ, as with DiffuseMapSampler feeding
  // DiffuseMap.
  for (size_t i = 0; i < parameters.size(); ++i) {
    NewParamDescription parameter;
    parameter.name = parameters[i].name;
    parameter.type = parameters[i].type;
    // A converted mesh's second UV set already lies in its lightmap page.
    if (parameter.name == "LightmapScaleOffset") {
      // Scale 1 and offset 0 leave a coordinate where it is: 0.25 * 1 + 0 is 0.25. Without a
      // material value, this default is what the effect itself supplies.
      parameter.hasDefault = true;
      parameter.defaultValue = ParamValue::FromFloats({1.0f, 1.0f, 0.0f, 0.0f}, 1);
    }
    effect.newParams.push_back(parameter);
    pass.fragment.binds.push_back({parameters[i].symbol, static_cast<uint16_t>(i)});
  }
  // The pass is copied into the technique here, so its options, autos and binds have to be
  // complete by now.
  effect.techniques.push_back({"default", {pass}, 0});
  Effect(doc, doc.library(format::kRootEffects, 1, format::kEffectSize), effectId, effect);
  // The material shares the effect's id and refers to it with a leading "#".
  Material(doc, doc.library(format::kRootMaterials, 1, format::kMaterialSize), effectId, 0, {}, 255, "",
           "#" + effectId);
  return doc.finish();
}

}  // namespace

// The files come in table order, and all documents are built anew on each call, so a caller
// needing them repeatedly should keep the result.
std::vector<LightmapShaderFile> LightmapShaderFiles() {
  std::vector<LightmapShaderFile> files;
  for (const ShaderFileKind& kind : kShaderFiles) {
    LightmapShaderFile file;
    file.name = kind.name;
    file.parameters = ParametersOf(kind);
    // The parameters must be filled in first: the document is written from the same list that the
    // caller receives, so the two agree.
    file.bytes = ShaderFileDocument(file.name, file.parameters, kind.lightmap);
    files.push_back(std::move(file));
  }
  return files;
}

bool WriteLightmapShaderFiles(const std::string& folder) {
  std::error_code error;
  // The error is not looked at here; a folder that could not be made shows up as a failed write
  // below. An existing folder is no error.
  std::filesystem::create_directories(folder, error);
  for (const LightmapShaderFile& file : LightmapShaderFiles())
    if (!WriteFile((std::filesystem::path(folder) / file.name).string(), file.bytes)) return false;
  // Reached only when every file was written. The loop returns at the first failure and leaves the
  // earlier files on disk.
  return true;
}

}  // namespace lanthorn::test::bdae
