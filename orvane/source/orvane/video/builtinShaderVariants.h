// The shader variants the engine's built-in effects ask for: one pair of
// sources with option defines per effect. The tool that writes the shader
// pak's "file.map" and the tests read the same table.
#pragma once

#include <sstream>
#include <string>

#include "orvane/video/ICodeShaderManager.h"

namespace orvane::video {

struct SBuiltinShaderVariant {
  const char* Effect;
  // Option names separated by spaces; each becomes "#define NAME".
  const char* VertexOptions;
  const char* FragmentOptions;
  bool AlphaTest;
  u8 AlphaFunc;
};

constexpr const char* BUILTIN_VERTEX_SOURCE = "DefaultVS.glsl";
constexpr const char* BUILTIN_FRAGMENT_SOURCE = "DefaultFS.glsl";

constexpr SBuiltinShaderVariant BUILTIN_SHADER_VARIANTS[] = {
    {"Unlit Non Textured", "VERTEX_COLOR", "VERTEX_COLOR", false, 7},
    {"Unlit Non Textured Blend", "VERTEX_COLOR", "VERTEX_COLOR", false, 7},
    {"Unlit Non Textured Blend Material Color", "", "MATERIAL_COLOR", false, 7},
    {"Unlit Non Textured No Depth", "VERTEX_COLOR", "VERTEX_COLOR", false, 7},
    {"Unlit Non Textured Blend No Depth", "VERTEX_COLOR", "VERTEX_COLOR", false, 7},
    {"Unlit Textured", "TEXTURE0", "TEXTURE0", false, 7},
    {"Unlit Textured Blend", "TEXTURE0", "TEXTURE0", false, 7},
    // The 2D images' effect: sprites and quads tint the texels with their
    // corner colours.
    {"Unlit Textured Blend No Depth", "VERTEX_COLOR TEXTURE0", "VERTEX_COLOR TEXTURE0", false, 7},
    {"Unlit Textured Additive Blend No Depth No Culling", "TEXTURE0", "TEXTURE0 ADDITIVE", false, 7},
    // Fully transparent texels are dropped (alpha test "greater" than 0).
    {"Unlit Textured Blend Texture Alpha No Culling", "VERTEX_COLOR TEXTURE0", "VERTEX_COLOR TEXTURE0 TEXTURE_ALPHA",
     true, 4},
    {"Unlit Textured Blend Texture Alpha No Culling No Depth", "VERTEX_COLOR TEXTURE0",
     "VERTEX_COLOR TEXTURE0 TEXTURE_ALPHA", true, 4},
    {"Unlit Textured No Depth", "TEXTURE0", "TEXTURE0", false, 7},
    {"Unlit Textured On Far", "TEXTURE0 ON_FAR", "TEXTURE0", false, 7},
    {"Unlit Cube Map On Far", "CUBE_MAP ON_FAR", "CUBE_MAP", false, 7},
    {"Unlit Textured Blend Color Filter", "TEXTURE0", "TEXTURE0 COLOR_FILTER", false, 7},
    {"Unlit Multi Textured Blend", "TEXTURE0 TEXTURE1", "TEXTURE0 TEXTURE1", false, 7},
    {"Force Commit Texture", "TEXTURE0", "TEXTURE0", false, 7},
};

// Variants of the same sources that no built-in effect asks for but that
// shipped effect files do: the lightmap files' diffuse texture with the
// lightmap, the editor's terrain effect (four layer maps under the vertex
// colour), the compositor's blur along rows and along columns, and the
// bloom's combining of two textures. They have
// entries in the shader pak's "file.map" too.
struct SPakShaderVariant {
  const char* VertexOptions;
  const char* FragmentOptions;
};

constexpr SPakShaderVariant PAK_EXTRA_SHADER_VARIANTS[] = {
    {"TEXTURE0 LIGHTMAP", "TEXTURE0 LIGHTMAP"},
    {"VERTEX_COLOR TERRAIN", "VERTEX_COLOR TERRAIN"},
    {"TEXTURE0", "TEXTURE0 GAUSS_5X5_H"},
    {"TEXTURE0", "TEXTURE0 GAUSS_5X5_V"},
    {"TEXTURE0", "TEXTURE0 ADD_TEXTURE1"},
};

inline ICodeShaderManager::SCodeDescription makeBuiltinDescription(const char* source, const char* options) {
  ICodeShaderManager::SCodeDescription description;
  description.SourceFile = source;
  std::istringstream names(options);
  std::string name;
  while (names >> name) description.Options[name] = "";
  return description;
}

}  // namespace orvane::video
