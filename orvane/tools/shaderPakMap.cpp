// Writes the shader pak's index "file.map" for the built-in shader variants,
// with the keys the GLSL manager builds, so the two never drift apart:
//   orvane_shader_pak_map <file.map to write> <glsl.config>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "video/CGLSLShaderManager.h"
#include "video/builtinShaderVariants.h"

using namespace orvane::video;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <file.map> <glsl.config>\n", argv[0]);
    return 2;
  }
  std::ifstream configFile(argv[2], std::ios::binary);
  if (!configFile) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[2]);
    return 1;
  }
  std::string config((std::istreambuf_iterator<char>(configFile)), std::istreambuf_iterator<char>());
  // The manager reads "^" as a line feed.
  std::replace(config.begin(), config.end(), '^', '\n');

  std::string text;
  std::set<std::string> written;
  unsigned entry = 0;
  const auto add = [&](const char* source, orvane::u8 stage, const ICodeShaderManager::SCodeDescription& description,
                       bool carryAlphaTest, orvane::u8 alphaFunc) {
    const std::string options = CGLSLShaderManager::makeOptionBlock(description);
    const std::string key = ICodeShaderManager::buildPakKey(source, stage, description.Extra.c_str(),
                                                            options.c_str(), config.c_str(), carryAlphaTest, alphaFunc);
    if (!written.insert(key).second) return;
    // No source needs the preprocessor skipped; a text with the alpha test
    // discards.
    text += std::string(stage == 0 ? "DefaultVS_" : "DefaultFS_") + std::to_string(entry++) + ";0;" +
            (carryAlphaTest ? "1" : "0") + ";" + key + "\n";
  };
  for (const SBuiltinShaderVariant& variant : BUILTIN_SHADER_VARIANTS) {
    add(BUILTIN_VERTEX_SOURCE, 0, makeBuiltinDescription(BUILTIN_VERTEX_SOURCE, variant.VertexOptions), false, 7);
    const auto fragment = makeBuiltinDescription(BUILTIN_FRAGMENT_SOURCE, variant.FragmentOptions);
    // Drivers with a fixed-function alpha test leave it out of the key.
    add(BUILTIN_FRAGMENT_SOURCE, 1, fragment, false, variant.AlphaFunc);
    if (variant.AlphaTest) add(BUILTIN_FRAGMENT_SOURCE, 1, fragment, true, variant.AlphaFunc);
  }
  for (const SPakShaderVariant& variant : PAK_EXTRA_SHADER_VARIANTS) {
    add(BUILTIN_VERTEX_SOURCE, 0, makeBuiltinDescription(BUILTIN_VERTEX_SOURCE, variant.VertexOptions), false, 7);
    add(BUILTIN_FRAGMENT_SOURCE, 1, makeBuiltinDescription(BUILTIN_FRAGMENT_SOURCE, variant.FragmentOptions), false,
        7);
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
