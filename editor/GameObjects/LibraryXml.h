// Small readers shared by the library files' XML walks.
#pragma once

#include <cstring>

#include <pugixml.hpp>
#include <wx/string.h>

// The attribute's text; a missing attribute reads as empty text.
inline wxString Attribute(const pugi::xml_node& node, const char* name) {
  return wxString::FromUTF8(node.attribute(name).value());
}

// An element of exactly this name.
inline bool IsElement(const pugi::xml_node& node, const char* name) {
  return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}
