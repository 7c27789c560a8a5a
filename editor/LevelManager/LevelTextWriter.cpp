// The level file's text, element by element, in pugixml's printed form.
#include "LevelManager/LevelTextWriter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace {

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
        const char reference[] = {'&', '#', static_cast<char>('0' + byte / 10),
                                  static_cast<char>('0' + byte % 10), ';'};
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

// Whether any of the eight bytes needs an escape or ends the value: a byte
// below 32 (NUL included), or one of the quote, the ampersand and the
// less-than sign. Each test is exact for the word as a whole: a borrow only
// starts at a byte that matches.
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;
constexpr uint64_t ZeroBytes(uint64_t word) { return (word - kOnes) & ~word & kHighBits; }
constexpr bool HasSpecialByte(uint64_t word) {
  return (((word - kOnes * 32) & ~word & kHighBits) | ZeroBytes(word ^ (kOnes * '"')) |
          ZeroBytes(word ^ (kOnes * '&')) | ZeroBytes(word ^ (kOnes * '<'))) != 0;
}

uint64_t Load8(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof(word));
  return word;
}

// The length of the value's first run of bytes written as they are, eight
// bytes at a time; the last eight are looked at once more rather than one by
// one.
size_t PlainLength(std::string_view value) {
  const size_t size = value.size();
  size_t plain = 0;
  if (size >= 8) {
    while (plain + 8 <= size && !HasSpecialByte(Load8(value.data() + plain))) plain += 8;
    if (plain == size || (plain + 8 > size && !HasSpecialByte(Load8(value.data() + size - 8)))) return size;
  }
  while (plain < size && kValueByteKinds[static_cast<unsigned char>(value[plain])] == 0) ++plain;
  return plain;
}

// Short copies inline, sixteen bytes at a time: the room written to always
// holds the whole text, and no byte is read past the source's end.
char* Put(char* at, const char* text, size_t size) {
  if (size >= 16) {
    for (size_t i = 0; i + 16 <= size; i += 16) std::memcpy(at + i, text + i, 16);
    std::memcpy(at + size - 16, text + size - 16, 16);
  } else if (size >= 8) {
    std::memcpy(at, text, 8);
    std::memcpy(at + size - 8, text + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(at, text, 4);
    std::memcpy(at + size - 4, text + size - 4, 4);
  } else {
    for (size_t i = 0; i < size; ++i) at[i] = text[i];
  }
  return at + size;
}

char* Put(char* at, std::string_view text) { return Put(at, text.data(), text.size()); }

template <size_t N>
char* Put(char* at, const char (&text)[N]) {
  std::memcpy(at, text, N - 1);
  return at + N - 1;
}

constexpr char kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";

char* PutTabs(char* at, size_t count) {
  if (count <= sizeof(kTabs) - 1) {
    std::memcpy(at, kTabs, sizeof(kTabs) - 1);
  } else {
    std::memset(at, '\t', count);
  }
  return at + count;
}

// Room taken at once when the string must grow, so that most writes find
// theirs already there.
constexpr size_t kGrowth = 64 * 1024;

}  // namespace

// A short text (one attribute) takes little more than it needs.
void CLevelTextWriter::Grow(size_t size) {
  m_out.resize(m_length + std::max(size, std::min(kGrowth, m_length + 64)));
}

void CLevelTextWriter::Flush() { m_out.resize(m_length); }

void CLevelTextWriter::Declaration() { Advance(Put(Room(64), "<?xml version=\"1.0\"?>\n")); }

void CLevelTextWriter::FinishStartTag() {
  if (!m_startTagOpen) return;
  Advance(Put(Room(2), ">\n"));
  m_startTagOpen = false;
}

void CLevelTextWriter::Open(std::string_view tag) {
  const size_t depth = m_open.size();
  // The tabs are copied sixteen at a time: room for all of them.
  char* at = Room(2 + std::max<size_t>(depth, sizeof(kTabs)) + 1 + tag.size());
  if (m_startTagOpen) {
    at = Put(at, ">\n");
    m_startTagOpen = false;
  }
  at = PutTabs(at, depth);
  *at++ = '<';
  Advance(Put(at, tag));
  m_open.push_back(tag);
  m_startTagOpen = true;
}

void CLevelTextWriter::EmptyElement(std::string_view tag, std::string_view attributes,
                                    std::string_view more) {
  const size_t depth = m_open.size();
  char* at =
      Room(2 + std::max<size_t>(depth, sizeof(kTabs)) + 1 + tag.size() + attributes.size() + more.size() + 4);
  if (m_startTagOpen) {
    at = Put(at, ">\n");
    m_startTagOpen = false;
  }
  at = PutTabs(at, depth);
  *at++ = '<';
  at = Put(at, tag);
  at = Put(at, attributes);
  at = Put(at, more);
  Advance(Put(at, " />\n"));
}

void CLevelTextWriter::Attribute(std::string_view name, std::string_view value) {
  const size_t plain = PlainLength(value);
  if (plain == value.size()) {
    WriteAttribute(name, value);
  } else if (value[plain] == '\0') {
    WriteAttribute(name, value.substr(0, plain));
  } else {
    WriteEscapedAttribute(name, value, plain);
  }
}

void CLevelTextWriter::WriteEscapedAttribute(std::string_view name, std::string_view value, size_t plain) {
  if (const size_t end = value.find('\0'); end != std::string_view::npos) value = value.substr(0, end);
  std::string escaped(value.substr(0, plain));
  AppendEscaped(escaped, value.substr(plain));
  WriteAttribute(name, escaped);
}

void CLevelTextWriter::WriteAttribute(std::string_view name, std::string_view value) {
  char* at = Room(name.size() + value.size() + 4);
  *at++ = ' ';
  at = Put(at, name);
  *at++ = '=';
  *at++ = '"';
  at = Put(at, value);
  *at++ = '"';
  Advance(at);
}

std::string CLevelTextWriter::FormatAttribute(std::string_view name, std::string_view value) {
  std::string text;
  CLevelTextWriter(text).Attribute(name, value);
  return text;
}

void CLevelTextWriter::AttributeText(std::string_view text) { Advance(Put(Room(text.size()), text)); }

void CLevelTextWriter::Attribute(std::string_view name, int64_t value) {
  char digits[24];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof(digits), value);
  Attribute(name, std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

void CLevelTextWriter::Close() {
  if (m_open.empty()) return;
  const std::string_view tag = m_open.back();
  m_open.pop_back();
  if (m_startTagOpen) {
    Advance(Put(Room(4), " />\n"));
    m_startTagOpen = false;
  } else {
    const size_t depth = m_open.size();
    char* at = Room(std::max<size_t>(depth, sizeof(kTabs)) + tag.size() + 4);
    at = PutTabs(at, depth);
    at = Put(at, "</");
    at = Put(at, tag);
    Advance(Put(at, ">\n"));
  }
  if (m_open.empty()) Flush();
}

struct CLevelTextWriter::SNodeWriter : pugi::xml_writer {
  explicit SNodeWriter(CLevelTextWriter& target) : out(target) {}
  void write(const void* data, size_t size) override {
    out.Advance(Put(out.Room(size), static_cast<const char*>(data), size));
  }
  CLevelTextWriter& out;
};

void CLevelTextWriter::Node(const pugi::xml_node& node) {
  FinishStartTag();
  SNodeWriter writer(*this);
  node.print(writer, "\t", pugi::format_indent, pugi::encoding_utf8,
             static_cast<unsigned int>(m_open.size()));
}
