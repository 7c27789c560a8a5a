// A token reader over a script held in memory: the caller asks for the kind
// of token it expects (keyword, character, quoted string, hex number,
// integer, identifier) and the parser either consumes it or leaves its
// position as it was. And the base of objects that load themselves from such
// a script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Token kinds.
enum EParserToken {
  PARSER_TOKEN_NONE = 0,
  PARSER_TOKEN_STRING = 2,
  PARSER_TOKEN_IDENTIFIER = 4,
  PARSER_TOKEN_CHAR = 8,
  PARSER_TOKEN_HEX = 16,
  PARSER_TOKEN_INT = 32,
};

// Reads a whole file with the C library ("rb") into a new NUL-terminated
// buffer; size becomes the file's length + 1. Null when it cannot be read.
std::unique_ptr<char[]> ReadScriptFile(const char* fileName, std::size_t& size);

class CParser {
 public:
  // Entries of the position stack.
  static constexpr int kStackSize = 16;
  // Characters of the string buffer, its terminating NUL included.
  static constexpr int kStringSize = 1024;

  CParser() = default;
  virtual ~CParser();
  CParser(const CParser&) = delete;
  CParser& operator=(const CParser&) = delete;

  // 0, or -1 when the file cannot be read (the current script stays).
  int UseScriptFile(const char* fileName);
  // Takes a copy of the text as the script (length -1: measured up to its
  // NUL); the cursor at its first character. 0.
  int UseScriptString(const char* text, std::ptrdiff_t length);
  void Release();

  bool ReadString();
  bool ReadIdentifier();
  bool ReadChar();
  bool ReadHex();
  bool ReadInt();
  // Reads an identifier and consumes it only when it equals the word.
  bool IsKeyword(const char* word);
  // Reads one character and consumes it only when it is c.
  bool IsChar(char c);

  const char* GetString() const;
  int GetStringLength() const { return m_stringLength; }
  const char* GetText() const;
  char GetChar() const;
  std::uint32_t GetHex() const;
  std::int32_t GetInt() const;
  int GetTokenLength() const { return static_cast<int>(m_tokenEnd - m_tokenStart); }
  int GetTokenKind() const { return m_tokenKind; }
  bool IsAtEnd() const { return m_atEnd; }
  const char* GetFileName() const { return m_fileName.get(); }

  // The position stack: a reader saves its position and either drops or
  // restores it. Push gives -1 when the stack is full.
  int PushPosition();
  void RestorePosition(int index, bool drop = true);
  void DropPosition(int index);

 private:
  struct SPosition {
    std::size_t Cursor = 0;
    bool AtEnd = false;
    int Kind = PARSER_TOKEN_NONE;
    std::size_t TokenStart = 0, TokenEnd = 0;
    char Hidden = 0;
  };

  bool Advance();
  void SkipSpaces();
  // Puts back the character hidden under the current token's end.
  void Unhide();
  // Ends a token at `end`: skips what follows, then hides the character at
  // `end` under a NUL.
  void EndToken(int kind, std::size_t start, std::size_t end);
  // Starts a reader: puts back the hidden character, skips spaces, pushes.
  int BeginRead();
  bool FailRead(int index);
  char At(std::size_t position) const { return m_script[position]; }
  // The script's character there, with the one hidden under the current
  // token's end put back.
  char PeekChar(std::size_t position) const;
  // True when the cursor is at a token, no space or comment before it.
  bool AtToken() const;

  std::unique_ptr<char[]> m_script;
  std::size_t m_length = 0;  // the terminating NUL included
  std::unique_ptr<char[]> m_fileName;
  std::size_t m_cursor = 0;
  bool m_atEnd = true;
  int m_tokenKind = PARSER_TOKEN_NONE;
  std::size_t m_tokenStart = 0, m_tokenEnd = 0;
  char m_hidden = 0;
  std::uint32_t m_hex = 0;
  std::int32_t m_int = 0;
  char m_string[kStringSize] = {};
  int m_stringLength = 0;
  SPosition m_stack[kStackSize];
  int m_stackTop = 0;
};

// The small steps every read takes, here so that the reads inline them.

inline bool CParser::Advance() {
  if (m_atEnd || m_cursor + 1 >= m_length) {
    m_atEnd = true;
    return false;
  }
  ++m_cursor;
  if (m_script[m_cursor] == '\0') m_atEnd = true;
  return true;
}

inline void CParser::Unhide() {
  if (m_hidden != 0 && m_script) m_script[m_tokenEnd] = m_hidden;
  m_hidden = 0;
}

inline int CParser::PushPosition() {
  if (m_stackTop >= kStackSize) return -1;
  SPosition& entry = m_stack[m_stackTop];
  entry.Cursor = m_cursor;
  entry.AtEnd = m_atEnd;
  entry.Kind = m_tokenKind;
  entry.TokenStart = m_tokenStart;
  entry.TokenEnd = m_tokenEnd;
  entry.Hidden = m_hidden;
  return m_stackTop++;
}

inline void CParser::DropPosition(int index) {
  if (index >= 0 && index == m_stackTop - 1) --m_stackTop;
}

inline char CParser::PeekChar(std::size_t position) const {
  return m_hidden != 0 && position == m_tokenEnd ? m_hidden : m_script[position];
}

inline bool CParser::AtToken() const {
  if (!m_script || m_atEnd) return false;
  const char c = PeekChar(m_cursor);
  // Spaces and comments are skipped by a read first: only a read can tell.
  return c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\0' && c != '/';
}

// Sets an owned string to a fresh copy of the text (null for null); the
// text's length, or -1 for null. The string's own text is kept as it is.
int SetString(std::unique_ptr<char[]>& string, const char* text);

class CRefTarget {
 public:
  CRefTarget() = default;
  virtual ~CRefTarget() = default;
  CRefTarget(const CRefTarget&) = delete;
  CRefTarget& operator=(const CRefTarget&) = delete;

  virtual const char* GetClassName() const { return "CRefTarget"; }
  virtual void Clear();
  virtual CRefTarget* Clone() const;
  virtual void CopyFrom(const CRefTarget& other);
  // Clear, then the file's object: 0, or negative.
  virtual int Load(const char* fileName);
  // The common header: [name] "{" [FLAGS hex] [NAME string] [DESC string]
  // body "}". 0, or -1 (or the body's negative result).
  virtual int Parse(CParser& parser);
  virtual int ParseBody(CParser& parser);
  virtual void SetUserFlag() { m_flags |= 0x10; }
  virtual void ClearUserFlag() { m_flags &= ~0x10; }

  int GetFlags() const { return m_flags; }
  const char* GetName() const { return m_name.get(); }
  const char* GetDescription() const { return m_description.get(); }
  void SetDescription(const char* text) { SetString(m_description, text); }

 protected:
  int m_flags = 11;
  std::unique_ptr<char[]> m_name;
  std::unique_ptr<char[]> m_description;
  std::unique_ptr<char[]> m_extra1;
  std::unique_ptr<char[]> m_extra2;
  int m_spare = 0;
};
