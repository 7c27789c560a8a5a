// The level file's text, element by element, in pugixml's printed form.
#include "LevelManager/LevelTextWriter.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace {

// Collects what pugixml prints of a node.
struct SAppendingWriter : pugi::xml_writer {
  explicit SAppendingWriter(std::string& target) : out(target) {}
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
  std::string& out;
};

// Attribute values as pugixml escapes them: control characters as two-digit
// character references, the quote, the ampersand and the less-than sign as
// entities; every other byte (UTF-8 sequences too) as it is.
constexpr bool NeedsEscape(unsigned char byte) { return byte < 32 || byte == '"' || byte == '&' || byte == '<'; }

void AppendEscaped(std::string& out, std::string_view text) {
  size_t plain = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (!NeedsEscape(byte)) continue;
    out.append(text.data() + plain, i - plain);
    plain = i + 1;
    switch (byte) {
      case '"':
        out.append("&quot;");
        break;
      case '&':
        out.append("&amp;");
        break;
      case '<':
        out.append("&lt;");
        break;
      default: {
        const char reference[] = {'&', '#', static_cast<char>('0' + byte / 10), static_cast<char>('0' + byte % 10),
                                  ';'};
        out.append(reference, sizeof(reference));
      }
    }
  }
  out.append(text.data() + plain, text.size() - plain);
}

// Per byte of a value: 0 written as it is, 1 escaped, 2 the value ends (a
// value stops at its first NUL, as pugixml's C strings do).
constexpr std::array<unsigned char, 256> MakeValueByteKinds() {
  std::array<unsigned char, 256> kinds{};
  for (int byte = 0; byte < 256; ++byte) kinds[byte] = NeedsEscape(static_cast<unsigned char>(byte)) ? 1 : 0;
  kinds[0] = 2;
  return kinds;
}
constexpr std::array<unsigned char, 256> kValueByteKinds = MakeValueByteKinds();

}  // namespace

void CLevelTextWriter::Declaration() { m_out.append("<?xml version=\"1.0\"?>\n"); }

void CLevelTextWriter::FinishStartTag() {
  if (!m_startTagOpen) return;
  m_out.append(">\n");
  m_startTagOpen = false;
}

void CLevelTextWriter::Open(const char* tag) {
  FinishStartTag();
  m_out.append(m_open.size(), '\t');
  m_out.push_back('<');
  m_out.append(tag);
  m_open.push_back(tag);
  m_startTagOpen = true;
}

void CLevelTextWriter::Attribute(std::string_view name, std::string_view value) {
  // One pass finds both the end of the value and whether it needs escapes.
  size_t plain = 0;
  while (plain < value.size() && kValueByteKinds[static_cast<unsigned char>(value[plain])] == 0) ++plain;
  bool escaped = false;
  if (plain < value.size()) {
    if (kValueByteKinds[static_cast<unsigned char>(value[plain])] == 2) {
      value = value.substr(0, plain);
    } else {
      escaped = true;
      if (const size_t end = value.find('\0'); end != std::string_view::npos) value = value.substr(0, end);
    }
  }
  // A short attribute without characters to escape, nearly every one a level
  // holds, is put together on the stack and appended at once.
  char text[192];
  const size_t length = name.size() + value.size() + 4;
  if (length <= sizeof(text) && !escaped) {
    char* at = text;
    *at++ = ' ';
    at = std::copy(name.begin(), name.end(), at);
    *at++ = '=';
    *at++ = '"';
    at = std::copy(value.begin(), value.end(), at);
    *at++ = '"';
    m_out.append(text, length);
    return;
  }
  m_out.push_back(' ');
  m_out.append(name);
  m_out.append("=\"");
  AppendEscaped(m_out, value);
  m_out.push_back('"');
}

void CLevelTextWriter::Attribute(std::string_view name, int64_t value) {
  char digits[24];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof(digits), value);
  Attribute(name, std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

void CLevelTextWriter::Close() {
  if (m_open.empty()) return;
  const char* tag = m_open.back();
  m_open.pop_back();
  if (m_startTagOpen) {
    m_out.append(" />\n");
    m_startTagOpen = false;
    return;
  }
  m_out.append(m_open.size(), '\t');
  m_out.append("</");
  m_out.append(tag);
  m_out.append(">\n");
}

void CLevelTextWriter::Node(const pugi::xml_node& node) {
  FinishStartTag();
  SAppendingWriter writer(m_out);
  node.print(writer, "\t", pugi::format_indent, pugi::encoding_utf8, static_cast<unsigned int>(m_open.size()));
}
