// A level file's text written as it is produced, in the bytes pugixml prints
// for the same document with tab indentation (format_indent, UTF-8 without
// byte-order mark): the save writes its objects straight into the file's
// text instead of building a document and printing it. Elements built as
// pugixml nodes elsewhere (kept unknown elements, built-in data, scripts,
// curves) are printed in place at the writer's depth.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

class CLevelTextWriter {
 public:
  // The text is appended to `out`. While elements are open the string may
  // hold room not yet written past the text; it holds exactly the text again
  // whenever no element is open, and when the writer goes.
  explicit CLevelTextWriter(std::string& out) : m_out(out), m_length(out.size()) {}
  // The text is out's first `length` bytes; the bytes after them are room
  // written over.
  CLevelTextWriter(std::string& out, size_t length) : m_out(out), m_length(std::min(length, out.size())) {}
  ~CLevelTextWriter() { Flush(); }
  CLevelTextWriter(const CLevelTextWriter&) = delete;
  CLevelTextWriter& operator=(const CLevelTextWriter&) = delete;

  // `<?xml version="1.0"?>` and its line end.
  void Declaration();
  // Starts an element inside the open one. The tag must outlive the
  // element (the save's tags are literals).
  void Open(const char* tag) { Open(std::string_view(tag)); }
  template <size_t N>
  void Open(const char (&tag)[N]) {
    Open(std::string_view(tag, N - 1));
  }
  void Open(std::string_view tag);
  // An attribute of the element just opened, before its first child. The
  // value ends at its first NUL, as a C string would.
  void Attribute(std::string_view name, std::string_view value);
  template <size_t N>
  void Attribute(const char (&name)[N], std::string_view value) {
    Attribute(std::string_view(name, N - 1), value);
  }
  void Attribute(std::string_view name, int64_t value);
  // What Attribute writes for the name and value, for a caller that writes
  // the same attribute many times; AttributeText writes it as it is.
  static std::string FormatAttribute(std::string_view name, std::string_view value);
  void AttributeText(std::string_view text);
  // An element without children inside the open one, its attributes given
  // as AttributeText takes them.
  void EmptyElement(std::string_view tag, std::string_view attributes, std::string_view more);
  // Ends the innermost open element: " />" when it has no child.
  void Close();
  // The node and everything below it, as pugixml prints it at this depth.
  void Node(const pugi::xml_node& node);
  // Elements open now.
  size_t Depth() const { return m_open.size(); }

 private:
  // Where the next `size` bytes of text go; Advance moves the text's end
  // past what was written there. Inlined into every write: a level's text
  // makes it for each element and attribute.
  [[gnu::always_inline]] char* Room(size_t size) {
    if (m_out.size() - m_length < size) Grow(size);
    return m_out.data() + m_length;
  }
  void Advance(const char* end) { m_length = static_cast<size_t>(end - m_out.data()); }
  void Grow(size_t size);
  // The string cut back to the text written.
  void Flush();
  void FinishStartTag();
  // ` name="value"`, the value written as it is.
  void WriteAttribute(std::string_view name, std::string_view value);
  void WriteEscapedAttribute(std::string_view name, std::string_view value, size_t plain);
  // Takes what pugixml prints of a node into the writer's room.
  struct SNodeWriter;

  std::string& m_out;
  // The text's length in m_out; bytes past it are room not yet written.
  size_t m_length;
  std::vector<std::string_view> m_open;
  // The innermost element's start tag still takes attributes.
  bool m_startTagOpen = false;
};
