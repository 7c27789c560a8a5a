// The script parser and the base of script-loaded objects.
#include "Lib2D/src/Lib2D/Parser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Reads script text token by token and fills objects from it. Each reader saves the position with
// BeginRead, consumes characters through Advance, then finishes in EndToken on success or
// FailRead, which puts the position back. The current token is terminated in place: EndToken
// writes a NUL over the character after it and keeps that character in m_hidden, so it must be put
// back before the script is scanned again. IsKeyword and IsChar build optional matching on the
// same save and restore. CRefTarget::Parse drives these calls to read a header and hands the rest
// to ParseBody.
bool ParserIsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0'; }
bool ParserIsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool ParserIsDigit(char c) { return c >= '0' && c <= '9'; }
int ParserHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::unique_ptr<char[]> ReadScriptFile(const char* fileName, std::size_t& size) {
  if (fileName == nullptr) return nullptr;
  std::FILE* file = std::fopen(fileName, "rb");
  if (file == nullptr) return nullptr;
  std::unique_ptr<char[]> buffer;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long length = std::ftell(file);
    if (length >= 0 && std::fseek(file, 0, SEEK_SET) == 0) {
      buffer.reset(new char[static_cast<std::size_t>(length) + 1]);
      // A short read counts as failure. size is written only on success, so the caller must test
      // the returned pointer first.
      if (std::fread(buffer.get(), 1, static_cast<std::size_t>(length), file) == static_cast<std::size_t>(length)) {
        buffer[length] = '\0';
        size = static_cast<std::size_t>(length) + 1;
      } else {
        buffer.reset();
      }
    }
  }
  std::fclose(file);
  return buffer;
}

CParser::~CParser() { Release(); }

int CParser::UseScriptFile(const char* fileName) {
  std::size_t size = 0;
  std::unique_ptr<char[]> text = ReadScriptFile(fileName, size);
  if (!text) return -1;
  UseScriptString(text.get(), static_cast<std::ptrdiff_t>(size));
  // The name is stored after UseScriptString, whose Release clears m_fileName.
  const std::size_t nameLength = std::strlen(fileName);
  m_fileName.reset(new char[nameLength + 1]);
  std::memcpy(m_fileName.get(), fileName, nameLength + 1);
  return 0;
}

int CParser::UseScriptString(const char* text, std::ptrdiff_t length) {
  Release();
  if (text == nullptr) text = "";
  // A given length may already count a NUL, as the one from UseScriptFile does; the script then
  // simply ends in two.
  const std::size_t size = length < 0 ? std::strlen(text) + 1 : static_cast<std::size_t>(length);
  // Always NUL-terminated, whatever the given length held.
  m_script.reset(new char[size + 1]);
  if (size != 0) std::memcpy(m_script.get(), text, size);
  m_script[size] = '\0';
  m_length = size + 1;
  m_cursor = 0;
  m_atEnd = m_script[0] == '\0';
  return 0;
}

void CParser::Release() {
  // Clears m_hidden too; a leftover value would be written into the next script at a stale
  // m_tokenEnd.
  Unhide();
  m_script.reset();
  m_fileName.reset();
  m_length = 0;
  m_cursor = 0;
  m_atEnd = true;
  m_tokenKind = PARSER_TOKEN_NONE;
  m_tokenStart = m_tokenEnd = 0;
  m_hex = 0;
  m_int = 0;
  m_string[0] = '\0';
  m_stringLength = 0;
  m_stackTop = 0;
}

// Stops on the first character of a token or at the end of the script. A comment that is never
// closed runs to the end and is not reported. The hidden character must be back in place before
// this runs, or its NUL would be taken for a space.
void CParser::SkipSpaces() {
  if (!m_script) return;
  for (;;) {
    const char c = At(m_cursor);
    if (ParserIsSpace(c)) {
      if (!Advance()) return;
    } else if (c == '/' && At(m_cursor + 1) == '/') {
      while (At(m_cursor) != '\n' && At(m_cursor) != '\r')
        if (!Advance()) return;
      while (At(m_cursor) == '\n' || At(m_cursor) == '\r')
        if (!Advance()) return;
    } else if (c == '/' && At(m_cursor + 1) == '*') {
      // The closing "*/" may share the opening star.
      if (!Advance()) return;
      for (;;) {
        if (At(m_cursor) == '*' && At(m_cursor + 1) == '/') {
          Advance();
          if (!Advance()) return;
          break;
        }
        if (!Advance()) return;
      }
    } else {
      return;
    }
  }
}

void CParser::EndToken(int kind, std::size_t start, std::size_t end) {
  // Skipping comes before hiding because the cursor often stands on `end` itself. In "FLAGS{" it
  // stays on the brace, which is then hidden, and the next read finds it again through Unhide or
  // PeekChar.
  SkipSpaces();
  m_tokenKind = kind;
  m_tokenStart = start;
  m_tokenEnd = end;
  m_hidden = m_script[end];
  m_script[end] = '\0';
}

void CParser::RestorePosition(int index, bool drop) {
  // Only the top entry can be restored, so saves and restores must nest strictly.
  if (index < 0 || index != m_stackTop - 1) return;
  // Must run while m_tokenEnd still belongs to the abandoned token, since that is where the
  // character goes back.
  Unhide();
  const SPosition& entry = m_stack[index];
  m_cursor = entry.Cursor;
  m_atEnd = entry.AtEnd;
  m_tokenKind = entry.Kind;
  m_tokenStart = entry.TokenStart;
  m_tokenEnd = entry.TokenEnd;
  m_hidden = entry.Hidden;
  if (m_hidden != 0) m_script[m_tokenEnd] = '\0';
  if (drop) --m_stackTop;
}

int CParser::BeginRead() {
  if (!m_script) return -1;
  // Saved before Unhide so that the entry records the hidden character; a failed read can then
  // terminate the previous token again and its text stays readable.
  const int index = PushPosition();
  if (index < 0) return -1;
  Unhide();
  SkipSpaces();
  return index;
}

bool CParser::FailRead(int index) {
  RestorePosition(index, true);
  return false;
}

bool CParser::ReadString() {
  const int index = BeginRead();
  if (index < 0) return false;
  if (m_atEnd || At(m_cursor) != '"' || !Advance()) return FailRead(index);
  int length = 0;
  for (;;) {
    if (m_atEnd) return FailRead(index);
    const char c = At(m_cursor);
    if (c == '"') break;
    // The buffer keeps room for its NUL: a longer string is refused.
    if (length >= kStringSize - 1) return FailRead(index);
    m_string[length++] = c;
    if (!Advance()) return FailRead(index);
  }
  m_string[length] = '\0';
  m_stringLength = length;
  // The token range is empty because the text lives in m_string; its length comes from
  // GetStringLength, not GetTokenLength. There are no escape sequences, so the first quote after
  // the opening one ends the string.
  const std::size_t quote = m_cursor;
  Advance();
  EndToken(PARSER_TOKEN_STRING, quote, quote);
  DropPosition(index);
  return true;
}

bool CParser::ReadIdentifier() {
  const int index = BeginRead();
  if (index < 0) return false;
  if (m_atEnd || !ParserIsLetter(At(m_cursor))) return FailRead(index);
  const std::size_t start = m_cursor;
  while (!m_atEnd && (ParserIsLetter(At(m_cursor)) || ParserIsDigit(At(m_cursor))))
    if (!Advance()) break;
  EndToken(PARSER_TOKEN_IDENTIFIER, start, m_cursor);
  DropPosition(index);
  return true;
}

bool CParser::ReadChar() {
  const int index = BeginRead();
  if (index < 0) return false;
  if (m_atEnd) return FailRead(index);
  const std::size_t start = m_cursor;
  Advance();
  EndToken(PARSER_TOKEN_CHAR, start, start + 1);
  DropPosition(index);
  return true;
}

bool CParser::ReadHex() {
  const int index = BeginRead();
  if (index < 0) return false;
  if (m_atEnd) return FailRead(index);
  const std::size_t start = m_cursor;
  if (At(m_cursor) == '0' && (At(m_cursor + 1) == 'x' || At(m_cursor + 1) == 'X')) {
    Advance();
    if (!Advance() || m_atEnd) return FailRead(index);
  }
  std::uint32_t value = 0;
  int digits = 0;
  while (!m_atEnd && ParserHexDigit(At(m_cursor)) >= 0) {
    // Eight digits fill 32 bits, and leading zeros count towards them. "0x1F" gives 1 * 16 + 15 =
    // 31.
    if (++digits > 8) return FailRead(index);
    value = value * 16 + static_cast<std::uint32_t>(ParserHexDigit(At(m_cursor)));
    if (!Advance()) break;
  }
  if (digits == 0) return FailRead(index);
  m_hex = value;
  EndToken(PARSER_TOKEN_HEX, start, m_cursor);
  DropPosition(index);
  return true;
}

bool CParser::ReadInt() {
  const int index = BeginRead();
  if (index < 0) return false;
  if (m_atEnd) return FailRead(index);
  const std::size_t start = m_cursor;
  bool negative = false;
  if (At(m_cursor) == '-' || At(m_cursor) == '+') {
    negative = At(m_cursor) == '-';
    if (!Advance()) return FailRead(index);
  }
  if (m_atEnd || !ParserIsDigit(At(m_cursor))) return FailRead(index);
  // Saturated at the int range, where atoi would overflow.
  long long value = 0;
  while (!m_atEnd && ParserIsDigit(At(m_cursor))) {
    // The cap lies above the int range, so the next multiplication cannot overflow and the clamp
    // below still sees a value that is too large: 3000000000 becomes 2147483647, while -2147483648
    // stays exact.
    value = std::min<long long>(value * 10 + (At(m_cursor) - '0'), 1LL << 32);
    if (!Advance()) break;
  }
  if (negative) value = -value;
  m_int = static_cast<std::int32_t>(std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                                          std::numeric_limits<std::int32_t>::max()));
  EndToken(PARSER_TOKEN_INT, start, m_cursor);
  DropPosition(index);
  return true;
}

bool CParser::IsKeyword(const char* word) {
  // A different word at the cursor fails at once, as a read that found it
  // would, without moving anything.
  if (word != nullptr && AtToken()) {
    std::size_t i = 0;
    while (word[i] != '\0' && PeekChar(m_cursor + i) == word[i]) ++i;
    // The word must end here too: looking for NAME in "NAMES" stops at the S and fails. PeekChar
    // is needed since the first character may be hidden under the previous token's end.
    const char after = PeekChar(m_cursor + i);
    if (word[i] != '\0' || ParserIsLetter(after) || ParserIsDigit(after)) return false;
  }
  // ReadIdentifier drops its own entry when it succeeds, so this outer one is what takes back an
  // identifier that is a different word.
  const int index = PushPosition();
  if (index < 0) return false;
  if (ReadIdentifier() && word != nullptr && std::strcmp(GetText(), word) == 0) {
    DropPosition(index);
    return true;
  }
  return FailRead(index);
}

bool CParser::IsChar(char c) {
  if (AtToken() && PeekChar(m_cursor) != c) return false;
  const int index = PushPosition();
  if (index < 0) return false;
  if (ReadChar() && GetChar() == c) {
    DropPosition(index);
    return true;
  }
  return FailRead(index);
}

const char* CParser::GetString() const { return m_tokenKind == PARSER_TOKEN_STRING ? m_string : ""; }

// Points into the script and ends at the NUL placed by EndToken, so use or copy it before the next
// read.
const char* CParser::GetText() const {
  return m_tokenKind == PARSER_TOKEN_IDENTIFIER && m_script ? m_script.get() + m_tokenStart : "";
}

char CParser::GetChar() const {
  return m_tokenKind == PARSER_TOKEN_CHAR && m_script ? m_script[m_tokenStart] : '\0';
}

std::uint32_t CParser::GetHex() const { return m_tokenKind == PARSER_TOKEN_HEX ? m_hex : 0; }

std::int32_t CParser::GetInt() const { return m_tokenKind == PARSER_TOKEN_INT ? m_int : 0; }

int SetString(std::unique_ptr<char[]>& string, const char* text) {
  if (text != nullptr && text == string.get()) return static_cast<int>(std::strlen(text));
  if (text == nullptr) {
    string.reset();
    return -1;
  }
  const std::size_t length = std::strlen(text);
  std::unique_ptr<char[]> copy(new char[length + 1]);
  std::memcpy(copy.get(), text, length + 1);
  // The old text is freed only after the copy is complete, so text may point inside it.
  string = std::move(copy);
  return static_cast<int>(length);
}

// Leaves m_flags alone, so loading a script without FLAGS keeps the earlier value.
void CRefTarget::Clear() {
  m_name.reset();
  m_description.reset();
  m_extra1.reset();
  m_extra2.reset();
}

// The caller owns the result, which is a plain CRefTarget unless a derived class overrides this.
CRefTarget* CRefTarget::Clone() const {
  auto* clone = new CRefTarget();
  clone->CopyFrom(*this);
  return clone;
}

void CRefTarget::CopyFrom(const CRefTarget& other) {
  // Runs before other is read, so other must be a different object.
  Clear();
  m_flags = other.m_flags;
  SetString(m_name, other.m_name.get());
  SetString(m_description, other.m_description.get());
  SetString(m_extra1, other.m_extra1.get());
  SetString(m_extra2, other.m_extra2.get());
  m_spare = 0;
}

int CRefTarget::Load(const char* fileName) {
  Clear();
  CParser parser;
  const int read = parser.UseScriptFile(fileName);
  if (read < 0) return read;
  return Parse(parser);
}

// The optional entries are accepted only in the order FLAGS, NAME, DESC. On failure, the fields
// read so far keep their new values.
int CRefTarget::Parse(CParser& parser) {
  if (parser.ReadString()) SetString(m_name, parser.GetString());
  if (!parser.IsChar('{')) return -1;
  if (parser.IsKeyword("FLAGS")) {
    if (!parser.ReadHex()) return -1;
    m_flags = static_cast<int>(parser.GetHex());
  }
  if (parser.IsKeyword("NAME")) {
    if (!parser.ReadString()) return -1;
    SetString(m_name, parser.GetString());
    // FLAGS replaces the whole value, so this bit has to be added after it: FLAGS 3 followed by
    // NAME gives 0x43. A name given before the brace does not set it.
    m_flags |= 0x40;
  }
  if (parser.IsKeyword("DESC")) {
    if (!parser.ReadString()) return -1;
    SetString(m_description, parser.GetString());
  }
  const int body = ParseBody(parser);
  if (body < 0) return body;
  if (!parser.IsChar('}')) return -1;
  return 0;
}

// An override starts at the first token after the header and must leave the closing brace for
// Parse; a negative result aborts the load.
int CRefTarget::ParseBody(CParser&) { return 0; }
