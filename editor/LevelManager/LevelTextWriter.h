// A level file's text written as it is produced, in the bytes pugixml prints
// for the same document with tab indentation (format_indent, UTF-8 without
// byte-order mark): the save writes its objects straight into the file's
// text instead of building a document and printing it. Elements built as
// pugixml nodes elsewhere (kept unknown elements, built-in data, scripts,
// curves) are printed in place at the writer's depth.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

class CLevelTextWriter {
 public:
  explicit CLevelTextWriter(std::string& out) : m_out(out) {}
  CLevelTextWriter(const CLevelTextWriter&) = delete;
  CLevelTextWriter& operator=(const CLevelTextWriter&) = delete;

  // `<?xml version="1.0"?>` and its line end.
  void Declaration();
  // Starts an element inside the open one. The tag must outlive the
  // element (the save's tags are literals).
  void Open(const char* tag);
  // An attribute of the element just opened, before its first child. The
  // value ends at its first NUL, as a C string would.
  void Attribute(std::string_view name, std::string_view value);
  void Attribute(std::string_view name, int64_t value);
  // Ends the innermost open element: " />" when it has no child.
  void Close();
  // The node and everything below it, as pugixml prints it at this depth.
  void Node(const pugi::xml_node& node);
  // Elements open now.
  size_t Depth() const { return m_open.size(); }

 private:
  void FinishStartTag();

  std::string& m_out;
  std::vector<const char*> m_open;
  // The innermost element's start tag still takes attributes.
  bool m_startTagOpen = false;
};
