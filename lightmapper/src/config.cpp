// The configuration file's reader over pugixml. As the editor's own reader
// does, a group element ("GISettings", ...) is found at any depth outside
// another group; inside it, a field's element is found at any depth; names
// compare without regard to case; a text that does not convert gives the
// field's default.
#include "config.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <sstream>
#include <type_traits>
#include <strings.h>

#include <pugixml.hpp>

namespace platform::lightmapper {
namespace {

// Deeper elements are not looked at: no configuration nests that far, and the
// walk stays within a small stack whatever the file holds.
constexpr int kConfigMaxDepth = 64;

template <typename T>
T ConvertConfigText(const char* text, T fallback) {
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  T value{};
  if constexpr (std::is_same_v<T, bool>) stream >> std::boolalpha;
  if (!(stream >> value)) return fallback;
  return value;
}

// The field's value: the text of the element's first child when that is text.
template <typename T>
void ReadConfigField(const pugi::xml_node& node, T& field, T fallback) {
  const pugi::xml_node first = node.first_child();
  if (first.type() != pugi::node_pcdata && first.type() != pugi::node_cdata) return;
  field = ConvertConfigText<T>(first.value(), fallback);
}

void ReadConfigGroup(const pugi::xml_node& group, const char* name, BakeConfig& config, int depth) {
  if (depth > kConfigMaxDepth) return;
  const BakeConfig defaults;
  for (pugi::xml_node node = group.first_child(); node; node = node.next_sibling()) {
    if (node.type() != pugi::node_element) continue;
    const char* field = node.name();
    if (strcasecmp(name, "GISettings") == 0) {
      if (strcasecmp(field, "enableGI") == 0) ReadConfigField(node, config.enableGI, defaults.enableGI);
      if (strcasecmp(field, "fgRays") == 0) ReadConfigField(node, config.fgRays, defaults.fgRays);
    } else if (strcasecmp(name, "TextureBakeSettings") == 0) {
      if (strcasecmp(field, "edgeDilation") == 0)
        ReadConfigField(node, config.edgeDilation, defaults.edgeDilation);
    } else if (strcasecmp(name, "AASettings") == 0) {
      if (strcasecmp(field, "minSampleRate") == 0)
        ReadConfigField(node, config.minSampleRate, defaults.minSampleRate);
      if (strcasecmp(field, "maxSampleRate") == 0)
        ReadConfigField(node, config.maxSampleRate, defaults.maxSampleRate);
    } else if (strcasecmp(name, "RenderSettings") == 0) {
      if (strcasecmp(field, "bias") == 0) ReadConfigField(node, config.bias, defaults.bias);
      if (strcasecmp(field, "minShadowRays") == 0)
        ReadConfigField(node, config.minShadowRays, defaults.minShadowRays);
      if (strcasecmp(field, "maxShadowRays") == 0)
        ReadConfigField(node, config.maxShadowRays, defaults.maxShadowRays);
    }
    // Elements that name no field are passed over; what they hold still counts.
    ReadConfigGroup(node, name, config, depth + 1);
  }
}

bool IsConfigGroup(const char* name) {
  static const char* const kGroups[] = {"outputVerbosity",     "RenderSettings",
                                        "AASettings",          "GISettings",
                                        "TextureBakeSettings", "VertexBakeSamplingOptions",
                                        "ADSSettings"};
  for (const char* group : kGroups)
    if (strcasecmp(name, group) == 0) return true;
  return false;
}

void FindConfigGroups(const pugi::xml_node& parent, BakeConfig& config, int depth) {
  if (depth > kConfigMaxDepth) return;
  for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling()) {
    if (node.type() != pugi::node_element) continue;
    if (IsConfigGroup(node.name()))
      ReadConfigGroup(node, node.name(), config, depth + 1);
    else
      FindConfigGroups(node, config, depth + 1);
  }
}

}  // namespace

bool ParseBakeConfig(const char* text, size_t size, BakeConfig& config, std::string& error) {
  pugi::xml_document document;
  const pugi::xml_parse_result result = document.load_buffer(text, size, pugi::parse_default, pugi::encoding_utf8);
  if (!result) {
    error = std::string(result.description()) + " at offset " + std::to_string(result.offset);
    return false;
  }
  FindConfigGroups(document, config, 0);
  return true;
}

bool ReadBakeConfig(const std::string& path, BakeConfig& config, std::string& error) {
  std::error_code code;
  if (!std::filesystem::exists(path, code) && !code) return true;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) {
    error = "cannot read " + path;
    return false;
  }
  return ParseBakeConfig(text.data(), text.size(), config, error);
}

}  // namespace platform::lightmapper
