// The game's lightmap shader files that bake materials are converted into
// ("lightmap.bdae", "textured.bdae" and their variants), written with the
// asset writer: each holds one effect named after the file, of one technique
// "default" whose pass draws with the engine's DefaultVS/DefaultFS (the
// diffuse texture on the first UV set, and in the lightmap files the
// lightmap on the second, option LIGHTMAP), and one material of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lanthorn::test::bdae {

// One parameter of a lightmap shader file's effect: its name, the shader
// symbol it is bound to and its document type (bdae::DocumentType).
struct LightmapShaderParameter {
  std::string name;
  std::string symbol;
  uint32_t type;
};

struct LightmapShaderFile {
  std::string name;  // "lightmap_env_transparent_alphamap.bdae"
  std::vector<LightmapShaderParameter> parameters;
  std::string bytes;
};

// The editor's display switches that the lightmap files' pass takes from
// the driver's global parameters of the same names.
inline constexpr const char* kLightmapDisplaySwitches[] = {"EDITOR_UseLightmap", "EDITOR_ShowLightmapOnly",
                                                           "EDITOR_LightMapIntensity"};

// Every file the conversion can choose, in a fixed order; the same bytes on
// every run.
std::vector<LightmapShaderFile> LightmapShaderFiles();

// Writes every file into `folder`; false when one cannot be written.
bool WriteLightmapShaderFiles(const std::string& folder);

}  // namespace lanthorn::test::bdae
