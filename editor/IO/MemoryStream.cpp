// The editor's binary stream: value layouts, string blocks and the string table.
#include "IO/MemoryStream.h"

#include <bit>
#include <climits>
#include <cstring>

#include "Memory/Memory.h"
#include "tbx/core/assert.h"

namespace {

// Serialises values and strings into one byte buffer that has a single position shared by reads
// and writes. Writes pass through BeginWrite, which grows an owned buffer or refuses, and
// EndWrite, which moves the position and the data's end; reads pass through Advance, which checks
// the bytes left and sets the error state. Strings build on both, either as counted blocks or, in
// table mode, as indices into a table of distinct texts. A writer brackets its payload with
// BeginStringTable and EndStringTable, and a reader calls ReadStringTable before it reads the
// payload.
const std::string sEmptyNarrow;
// The look-ups return references, so an index without an entry needs an object that outlives the
// call; these two serve for that.
const std::u16string sEmptyWide;

// A capacity of zero or less yields null, so a negative int is never converted to a huge size_t.
unsigned char* AllocateBuffer(int capacity) {
  return capacity > 0 ? static_cast<unsigned char*>(
                            AllocateMemory(static_cast<size_t>(capacity), 0, 0, __FILE__, __LINE__))
                      : nullptr;
}

}  // namespace

// m_capacity is worked out from m_pBuffer, which must therefore stay declared before it in the
// class. If the allocation fails the capacity is 0, and later writes are skipped as for a stream
// that owns nothing.
CMemoryStream::CMemoryStream(int capacity)
    : m_pBuffer(AllocateBuffer(capacity)),
      m_capacity(m_pBuffer ? capacity : 0),
      m_size(0),
      m_position(0),
      m_tableMode(false),
      m_wide(true),
      m_error(false) {}

CMemoryStream::CMemoryStream(void* data, int size, bool takeOwnership)
    : m_pBuffer(static_cast<unsigned char*>(data)),
      m_capacity(0),
      m_size(0),
      m_position(0),
      m_tableMode(false),
      m_wide(true),
      m_error(false) {
  TBX_ASSERT(size >= 0 && (data != nullptr || size == 0));
  if (size > 0 && data != nullptr) m_size = size;
  if (takeOwnership) {
    // Ownership is recorded only as a nonzero capacity, here equal to the data size, so the first
    // write past the end makes the buffer grow.
    if (m_size > 0) {
      m_capacity = m_size;
    } else {
      // An owned buffer has a nonzero capacity: an empty one is released now
      // rather than leaked.
      FreeMemory(data);
      m_pBuffer = nullptr;
    }
  }
}

CMemoryStream::~CMemoryStream() { FreeBuffer(); }

void CMemoryStream::FreeBuffer() {
  // A capacity of 0 marks bytes that belong to someone else: the stream drops its pointer to them
  // without freeing.
  if (m_capacity != 0) FreeMemory(m_pBuffer);
  m_pBuffer = nullptr;
  m_capacity = 0;
}

void CMemoryStream::Reset(int capacity) {
  FreeBuffer();
  m_pBuffer = AllocateBuffer(capacity);
  m_capacity = m_pBuffer ? capacity : 0;
  // The new buffer holds nothing yet, so no byte of it may be read back.
  m_size = 0;
  m_position = 0;
  m_error = false;
}

// Only the position, the size and the error go back to their start values. The capacity stays, so
// the buffer is written again from offset 0 without a new allocation; the string tables and the
// mode are not touched.
void CMemoryStream::Clear() {
  m_position = 0;
  m_size = 0;
  m_error = false;
}

void CMemoryStream::Seek(int position) {
  TBX_ASSERT(position >= 0 && position <= m_size);
  // A position equal to m_size is accepted, since that is where appending goes on. Anything beyond
  // it would leave a gap of bytes that were never written. A refused seek leaves the position
  // where it was.
  if (position < 0 || position > m_size) {
    m_error = true;
    return;
  }
  m_position = position;
}

bool CMemoryStream::Reserve(int n) {
  if (m_capacity == 0 || n < 0) return false;
  // The sum is taken in 64 bits, because position plus n can pass INT_MAX before the test that
  // follows.
  const long long needed = static_cast<long long>(m_position) + n;
  if (needed > INT_MAX) return false;
  if (needed <= m_capacity) return true;
  // Growing to twice the need keeps repeated small writes from copying each time: at position 60
  // with n = 8 and a capacity of 64, 68 bytes are needed and 136 are allocated.
  const int capacity = static_cast<int>(needed * 2 > INT_MAX ? INT_MAX : needed * 2);
  unsigned char* buffer = AllocateBuffer(capacity);
  if (!buffer) return false;
  // Only the m_size bytes of data are copied. The old block is freed after the copy, so pointers
  // taken earlier from GetBuffer or Advance are no longer valid once the stream has grown; a
  // failed allocation returns above with the old block intact.
  std::memcpy(buffer, m_pBuffer, static_cast<size_t>(m_size));
  FreeMemory(m_pBuffer);
  m_pBuffer = buffer;
  m_capacity = capacity;
  return true;
}

const unsigned char* CMemoryStream::Advance(int n) {
  // The remainder is compared rather than m_position + n, which could overflow for a large n read
  // from the data. As the position lies within 0..m_size, the subtraction cannot.
  if (n < 0 || n > m_size - m_position) {
    m_error = true;
    // With the position at the end, the next read of one or more bytes fails too, instead of
    // picking up from the middle of a value.
    m_position = m_size;
    return nullptr;
  }
  const unsigned char* bytes = m_pBuffer + m_position;
  m_position += n;
  return bytes;
}

// Reserves room but moves nothing, so a caller may claim the space for several values first and
// then write them one at a time. The pointer holds until the next growth.
unsigned char* CMemoryStream::BeginWrite(int n) {
  TBX_ASSERT(m_pBuffer != nullptr);
  if (!Reserve(n)) return nullptr;
  return m_pBuffer + m_position;
}

void CMemoryStream::EndWrite(int n) {
  m_position += n;
  // The size rises only when the write passes the old end. Overwriting four bytes at offset 4 of a
  // 100-byte stream leaves the size at 100, which EndStringTable relies on when it fills in the
  // header.
  if (m_position > m_size) m_size = m_position;
}

void CMemoryStream::WriteLE(uint32_t value, int bytes) {
  unsigned char* out = BeginWrite(bytes);
  if (!out) return;
  // The lowest byte goes first whatever the machine's byte order: 0x1234 in two bytes is written
  // as 34 12.
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
  EndWrite(bytes);
}

uint32_t CMemoryStream::ReadLE(int bytes) {
  const unsigned char* in = Advance(bytes);
  if (!in) return 0;
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(in[i]) << (8 * i);
  return value;
}

void CMemoryStream::WriteBool(bool value) { WriteLE(value ? 1 : 0, 1); }
void CMemoryStream::WriteChar(char value) { WriteLE(static_cast<unsigned char>(value), 1); }
void CMemoryStream::WriteSChar(signed char value) { WriteLE(static_cast<unsigned char>(value), 1); }
void CMemoryStream::WriteUChar(unsigned char value) { WriteLE(value, 1); }
void CMemoryStream::WriteShort(short value) { WriteLE(static_cast<uint16_t>(value), 2); }
void CMemoryStream::WriteInt16(short value) { WriteLE(static_cast<uint16_t>(value), 2); }
void CMemoryStream::WriteUShort(unsigned short value) { WriteLE(value, 2); }
void CMemoryStream::WriteInt(int value) { WriteLE(static_cast<uint32_t>(value), 4); }
void CMemoryStream::WriteUInt(unsigned int value) { WriteLE(value, 4); }
void CMemoryStream::WriteFloat(float value) { WriteLE(std::bit_cast<uint32_t>(value), 4); }
void CMemoryStream::WriteFloat32(float value) { WriteFloat(value); }

void CMemoryStream::WriteVector3(const orvane::core::vector3df& value) {
  // Room for all three floats is claimed before the first, so a refused growth skips the whole
  // vector and not just its tail.
  if (!BeginWrite(12)) return;
  WriteFloat(value.X);
  WriteFloat(value.Y);
  WriteFloat(value.Z);
}

void CMemoryStream::Write(const void* data, int n) {
  if (n <= 0) return;
  unsigned char* out = BeginWrite(n);
  if (!out) return;
  std::memcpy(out, data, static_cast<size_t>(n));
  EndWrite(n);
}

void CMemoryStream::ReadVector3(orvane::core::vector3df& out) {
  out.X = ReadFloat();
  out.Y = ReadFloat();
  out.Z = ReadFloat();
}

void CMemoryStream::Read(void* data, int n) {
  if (n <= 0) return;
  // When fewer than n bytes remain, none of them is copied: the caller gets zeros throughout, and
  // the error is set.
  const unsigned char* in = Advance(n);
  if (in)
    std::memcpy(data, in, static_cast<size_t>(n));
  else
    std::memset(data, 0, static_cast<size_t>(n));
}

void CMemoryStream::WriteBlock(const std::string& text) {
  // The limit keeps n + 4 within an int, with the four bytes of the count included.
  if (text.size() > static_cast<size_t>(INT_MAX / 2 - 4)) {
    TBX_ASSERT_MSG(false, "String too long for a stream block");
    return;
  }
  const int n = static_cast<int>(text.size());
  // Count and bytes are claimed together, so a count is never written without the text it
  // announces.
  if (!BeginWrite(n + 4)) return;
  WriteInt(n);
  Write(text.data(), n);
}

void CMemoryStream::WriteBlock(const std::u16string& text) {
  // Half the limit of the narrow overload, because each unit takes two bytes and the doubled
  // length must still fit an int.
  if (text.size() > static_cast<size_t>(INT_MAX / 4 - 4)) {
    TBX_ASSERT_MSG(false, "String too long for a stream block");
    return;
  }
  // The count is in bytes, not units: u"ab" is written as 04 00 00 00 61 00 62 00.
  const int n = static_cast<int>(text.size()) * 2;
  if (!BeginWrite(n + 4)) return;
  WriteInt(n);
  // This claim succeeds without growing, as the one above already covered these n bytes behind the
  // count.
  unsigned char* out = BeginWrite(n);
  for (size_t i = 0; i < text.size(); ++i) {
    out[2 * i] = static_cast<unsigned char>(text[i]);
    out[2 * i + 1] = static_cast<unsigned char>(text[i] >> 8);
  }
  EndWrite(n);
}

void CMemoryStream::ReadBlock(std::string& text) {
  text.clear();
  const int n = ReadInt();
  // A zero or negative count gives an empty text without an error, and the position stays just
  // behind the count.
  if (n <= 0) return;
  if (const unsigned char* in = Advance(n))
    text.assign(reinterpret_cast<const char*>(in), static_cast<size_t>(n));
}

void CMemoryStream::ReadBlock(std::u16string& text) {
  text.clear();
  const int n = ReadInt();
  if (n <= 0) return;
  // The last byte of an odd count belongs to no unit and is skipped.
  const unsigned char* in = Advance(n);
  // The text is sized only after Advance has confirmed the bytes, so a damaged count causes no
  // large allocation. A count of 5 gives two units and moves the position by five bytes.
  if (!in) return;
  text.resize(static_cast<size_t>(n / 2));
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(in[2 * i] | (in[2 * i + 1] << 8));
}

void CMemoryStream::WriteString(const std::string& text) {
  if (m_tableMode) {
    // An empty text is stored as index -1 and takes no table entry; on reading, -1 is out of range
    // and yields the empty string again.
    WriteInt(m_wide ? AddWideString(Widen(text)) : AddNarrowString(text));
    return;
  }
  TBX_ASSERT_MSG(m_wide, "Inline strings need a wide stream");
  WriteBlock(Widen(text));
}

void CMemoryStream::WriteString(const std::u16string& text) {
  if (m_tableMode) {
    WriteInt(m_wide ? AddWideString(text) : AddNarrowString(Narrow(text)));
    return;
  }
  TBX_ASSERT_MSG(m_wide, "Inline strings need a wide stream");
  WriteBlock(text);
}

// A wxString always goes through UTF-16, so with a narrow table each unit is then cut to its low
// byte.
void CMemoryStream::WriteString(const wxString& text) { WriteString(ToUtf16(text)); }

void CMemoryStream::WriteString(const char* text) { WriteString(std::string(text ? text : "")); }

void CMemoryStream::ReadString(std::string& text) {
  if (m_tableMode) {
    const int index = ReadInt();
    // Assigned straight from the table entry: a conditional expression would
    // copy it into a temporary first.
    if (m_wide)
      text = Narrow(GetWideString(index));
    else
      text = GetNarrowString(index);
    return;
  }
  TBX_ASSERT_MSG(m_wide, "Inline strings need a wide stream");
  std::u16string wide;
  ReadBlock(wide);
  text = Narrow(wide);
}

void CMemoryStream::ReadString(std::u16string& text) {
  if (m_tableMode) {
    const int index = ReadInt();
    if (m_wide)
      text = GetWideString(index);
    else
      text = Widen(GetNarrowString(index));
    return;
  }
  TBX_ASSERT_MSG(m_wide, "Inline strings need a wide stream");
  ReadBlock(text);
}

void CMemoryStream::ReadString(wxString& text) {
  std::u16string wide;
  ReadString(wide);
  text = FromUtf16(wide);
}

const std::string& CMemoryStream::ReadString() {
  TBX_ASSERT_MSG(m_tableMode && !m_wide, "Reading a string by reference needs a narrow string table");
  // Outside narrow table mode nothing is read, so the position does not move. The reference
  // returned below points into the table and lasts only until that table grows or is cleared.
  if (!m_tableMode || m_wide) return sEmptyNarrow;
  return GetNarrowString(ReadInt());
}

void CMemoryStream::BeginStringTable(bool wide) {
  m_tableMode = true;
  m_wide = wide;
  // The header sits at offset 0 and takes 4 + 4 + 1 = 9 bytes, the value of
  // kStringTableHeaderSize, where the payload starts.
  m_position = 0;
  WriteInt(kStringTableMagic);
  WriteInt(-1);  // the table's offset, known at EndStringTable
  WriteUChar(wide ? 1 : 0);
}

void CMemoryStream::EndStringTable() {
  TBX_ASSERT_MSG(m_tableMode, "EndStringTable outside table mode");
  if (!m_tableMode) return;
  // The table begins at the current position, so the position must be at the end of the payload
  // when this is called. With eight payload bytes the offset is 17; it replaces the -1 at bytes 4
  // to 7.
  const int tableOffset = m_position;
  Seek(4);
  WriteInt(tableOffset);
  Seek(tableOffset);
  if (m_wide) {
    WriteInt(static_cast<int>(m_wideTable.size()));
    // Entries are written as blocks because table mode is still on: WriteString would write an
    // index and could append to the table being walked.
    for (const std::u16string& entry : m_wideTable) WriteBlock(entry);
    m_wideTable.clear();
  } else {
    WriteInt(static_cast<int>(m_narrowTable.size()));
    for (const std::string& entry : m_narrowTable) WriteBlock(entry);
    m_narrowTable.clear();
  }
  // The index maps texts to positions in the table just emptied; kept, it would hand out numbers
  // without entries to the next table.
  ForgetStringIndex();
  m_tableMode = false;
}

bool CMemoryStream::ReadStringTable() {
  m_tableMode = true;
  m_position = 0;
  // A stream too short for the magic is a plain stream of a few bytes.
  if (m_size < 4 || ReadInt() != kStringTableMagic) {
    m_position = 0;
    m_tableMode = false;
    return true;
  }
  const int tableOffset = ReadInt();
  unsigned char wide = 0;
  ReadUChar(wide);
  // An error set before this call makes the header fail as well. The offset must lie behind the
  // header and may equal m_size, in which case reading the count fails next.
  const bool headerOk = !m_error && tableOffset >= kStringTableHeaderSize && tableOffset <= m_size;
  if (headerOk) {
    ForgetStringIndex();
    m_wide = wide != 0;
    m_position = tableOffset;
    const int count = ReadInt();
    // Entries are appended to whatever the table holds, and this size lets the failure path drop
    // just the ones added here.
    const size_t before = m_wide ? m_wideTable.size() : m_narrowTable.size();
    // Each entry takes at least its four-byte count, which bounds a count
    // read from damaged data before anything is read for it.
    bool ok = !m_error && count >= 0 && count <= (m_size - m_position) / 4;
    for (int i = 0; ok && i < count; ++i) {
      if (m_wide) {
        std::u16string entry;
        ReadBlock(entry);
        m_wideTable.push_back(std::move(entry));
      } else {
        std::string entry;
        ReadBlock(entry);
        m_narrowTable.push_back(std::move(entry));
      }
      // Stops at the first truncated entry; its empty text has already been pushed and is removed
      // by the resize below.
      ok = !m_error;
    }
    if (ok) {
      // Table mode stays on, so ReadString now takes an index from the payload and looks it up.
      m_position = kStringTableHeaderSize;
      return true;
    }
    if (m_wide)
      m_wideTable.resize(before);
    else
      m_narrowTable.resize(before);
  }
  // Malformed: nothing of the payload can be trusted, so every read that
  // follows fails as at the end of the data.
  m_error = true;
  m_position = m_size;
  return false;
}

void CMemoryStream::ClearStringTable() {
  if (m_wide)
    m_wideTable.clear();
  else
    m_narrowTable.clear();
  ForgetStringIndex();
  m_tableMode = false;
}

namespace {

// The text's position in the table, appended when new. The index covers the
// first `indexed` entries and is brought up to the table's end first.
template <typename Text>
int AddToTable(std::vector<Text>& table, std::unordered_map<Text, int>& index, size_t& indexed, const Text& text) {
  // emplace keeps an existing key, so the first of two equal entries wins. For a table read as a,
  // b, a the index gets a = 0 and b = 1; adding a then returns 0, and adding c returns 3.
  for (; indexed < table.size(); ++indexed) index.emplace(table[indexed], static_cast<int>(indexed));
  // One look-up both searches and inserts. The table's size is the position the text will take if
  // it is new, and is ignored when the text is already known.
  const auto [entry, added] = index.emplace(text, static_cast<int>(table.size()));
  if (added) {
    table.push_back(text);
    // Keeps `indexed` equal to the table's size, so the loop above has nothing to do on the next
    // call.
    ++indexed;
  }
  return entry->second;
}

}  // namespace

int CMemoryStream::AddNarrowString(const std::string& text) {
  TBX_ASSERT_MSG(m_tableMode && !m_wide, "AddNarrowString needs a narrow string table");
  if (text.empty() || text[0] == '\0') return -1;
  return AddToTable(m_narrowTable, m_narrowIndex, m_narrowIndexed, text);
}

int CMemoryStream::AddWideString(const std::u16string& text) {
  TBX_ASSERT_MSG(m_tableMode && m_wide, "AddWideString needs a wide string table");
  if (text.empty() || text[0] == u'\0') return -1;
  return AddToTable(m_wideTable, m_wideIndex, m_wideIndexed, text);
}

// Clears both kinds whatever m_wide says. The counts must drop to 0 along with the maps, or
// AddToTable would take the missing entries as already indexed.
void CMemoryStream::ForgetStringIndex() {
  m_narrowIndex.clear();
  m_wideIndex.clear();
  m_narrowIndexed = 0;
  m_wideIndexed = 0;
}

const std::string& CMemoryStream::GetNarrowString(int index) const {
  TBX_ASSERT_MSG(m_tableMode && !m_wide, "GetNarrowString needs a narrow string table");
  // Negative indices are rejected before the conversion to size_t, which would turn them into huge
  // values.
  if (index < 0 || static_cast<size_t>(index) >= m_narrowTable.size()) return sEmptyNarrow;
  return m_narrowTable[static_cast<size_t>(index)];
}

const std::u16string& CMemoryStream::GetWideString(int index) const {
  TBX_ASSERT_MSG(m_tableMode && m_wide, "GetWideString needs a wide string table");
  if (index < 0 || static_cast<size_t>(index) >= m_wideTable.size()) return sEmptyWide;
  return m_wideTable[static_cast<size_t>(index)];
}

std::u16string CMemoryStream::Widen(const std::string& text) {
  std::u16string wide(text.size(), u'\0');
  // Sign extension: bytes 0x80-0xFF become 0xFF80-0xFFFF, as the game's
  // readers expect, and narrow back to the same byte.
  for (size_t i = 0; i < text.size(); ++i)
    wide[i] = static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(text[i])));
  return wide;
}

std::string CMemoryStream::Narrow(const std::u16string& text) {
  std::string narrow(text.size(), '\0');
  // Undoes Widen (0xFF80 gives 0x80 again), but a unit from elsewhere loses its high byte: 0x0141
  // becomes 0x41.
  for (size_t i = 0; i < text.size(); ++i) narrow[i] = static_cast<char>(text[i] & 0xFF);
  return narrow;
}

std::u16string CMemoryStream::ToUtf16(const wxString& text) {
  std::u16string wide;
  wide.reserve(text.length());
  for (const wchar_t* p = text.wc_str(); *p != L'\0'; ++p) {
    uint32_t c = static_cast<uint32_t>(*p);
    // Characters beyond 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
    // upper bits give 0xD83D and whose low ten bits give 0xDE00. Where wchar_t has 16 bits the
    // pair is already in the text, and its units are copied one by one.
    if (c >= 0x10000 && c <= 0x10FFFF) {
      c -= 0x10000;
      wide += static_cast<char16_t>(0xD800 + (c >> 10));
      wide += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      wide += static_cast<char16_t>(c);
    }
  }
  return wide;
}

wxString CMemoryStream::FromUtf16(const std::u16string& text) {
  std::wstring chars;
  chars.reserve(text.size());
  for (size_t i = 0; i < text.size() && text[i] != u'\0'; ++i) {
    const char16_t c = text[i];
    // The bound on i + 1 is tested before the next unit is read, so a high surrogate at the very
    // end is handled as a lone one.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      chars += static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      // A lone surrogate is kept as it is, so the text survives a round trip.
      chars += static_cast<wchar_t>(c);
    }
  }
  return wxString(chars);
}
