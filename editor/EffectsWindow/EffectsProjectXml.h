// The effects project file: an XML file of the engine's writer (UTF-16LE,
// CR LF, tab-indented) whose root element "CindelEffectsEditor" holds only
// the format version, followed at the top level by the project tree's
// "filter" and "effect" elements, each effect with its emitters' attribute
// sets. The project panel saves and opens it over its tree.
#pragma once

#include <cstdint>
#include <string>

#include "orvane/io/IXMLWriter.h"

class IEffectsProjectTree;
class wxTreeItemId;

class CEffectsProjectXml {
 public:
  // Writes the whole tree through an atomic replace and, on success, names
  // the manager's project after the path and retakes its snapshot. False,
  // with an error line, the old file and the project path as they were, when
  // the file cannot be written.
  static bool SaveProjectXml(const char* path, IEffectsProjectTree& tree);
  // Writes the item (a filter or an effect; other items write nothing
  // themselves), its subtree and its following siblings.
  static void WriteTreeItem(const IEffectsProjectTree& tree, const wxTreeItemId& item,
                            const orvane::io::IXMLWriterPtr& writer, const std::string& folder);
  // Reads the file into the emptied project: the manager's project path
  // becomes the path, its format version the file's, filters are appended
  // to the tree and effects to the manager, each effect remembering the item
  // it belongs under. 0 when read; 1 when the file cannot be opened, or is
  // refused because its first element is not "CindelEffectsEditor" of a
  // version above 2.5 (logged "Can't load older version. Use Convert."; the
  // version held before is kept).
  static int32_t LoadProjectXml(const char* path, IEffectsProjectTree& tree);
};
