// Checksum functions over zlib, and the process-wide table of expected file
// checksums filled from ".crc" and ".dyn.crc" side files.
#include "tbx/io/checksumRegistry.h"

#include <cstring>
#include <map>
#include <mutex>

#include <zlib.h>

#include "tbx/io/fileStream.h"
#include "tbx/io/paths.h"

namespace tbx {

uint32_t Crc32(uint32_t seed, const void* bytes, size_t length) {
  if (bytes == nullptr) return 0;
  return static_cast<uint32_t>(crc32_z(seed, static_cast<const Bytef*>(bytes), length));
}

uint32_t Crc32(const void* bytes, size_t length, uint32_t seed) { return Crc32(seed, bytes, length); }

uint32_t Crc32NoCase(uint32_t seed, const void* bytes, size_t length) {
  if (bytes == nullptr) return 0;
  const unsigned char* in = static_cast<const unsigned char*>(bytes);
  unsigned char folded[256];
  uLong crc = seed;
  while (length > 0) {
    const size_t chunk = length < sizeof(folded) ? length : sizeof(folded);
    for (size_t i = 0; i < chunk; ++i) {
      const unsigned char c = in[i];
      folded[i] = (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
    }
    crc = crc32_z(crc, folded, chunk);
    in += chunk;
    length -= chunk;
  }
  return static_cast<uint32_t>(crc);
}

uint32_t Adler32(const void* bytes, size_t length, uint32_t seed) {
  if (bytes == nullptr) return 1;
  return static_cast<uint32_t>(adler32_z(seed, static_cast<const Bytef*>(bytes), length));
}

uint32_t Adler32(const char* text) { return Adler32(text, text ? std::strlen(text) : 0, 1); }

namespace {

struct Entry {
  uint32_t checksum = 0;
  bool dynamic = false;
};

// Writers (side files at start-up, Accumulate while files are written) and
// readers (every verified open) may meet on different threads.
struct Table {
  std::mutex mutex;
  std::map<std::string, Entry> entries;
  std::string saveFile;
};

Table& GetTable() {
  static Table table;
  return table;
}

// Side files may come from Windows tools and use "\".
std::string Key(const char* path) {
  std::string key = path;
  NormalizeSeparators(key);
  return key;
}

bool IsRegistrySpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// Signed numbers are the 32-bit pattern of the value (-1 is 0xFFFFFFFF);
// unsigned ones up to 4294967295 are what Save writes for checksums with the
// top bit set, so both ranges are read.
bool ChecksumRegistry::ParseChecksum(const std::string& token, uint32_t& checksum) {
  size_t i = 0;
  const bool negative = !token.empty() && token[0] == '-';
  if (!token.empty() && (token[0] == '-' || token[0] == '+')) i = 1;
  if (i == token.size()) return false;
  const uint64_t limit = negative ? 2147483648ull : 4294967295ull;
  uint64_t value = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return false;
    value = value * 10 + static_cast<uint64_t>(token[i] - '0');
    if (value > limit) return false;
  }
  checksum = static_cast<uint32_t>(negative ? 0 - value : value);
  return true;
}

ChecksumRegistry::LoadResult ChecksumRegistry::Parse(const char* text, size_t length, bool valuesForm,
                                                     std::vector<std::pair<std::string, uint32_t>>& entries) {
  size_t position = 0;
  // Next whitespace-separated token. A zero byte is not text: it ends the
  // token before it, and the read stops there.
  auto nextToken = [&](std::string& token, bool& bad) {
    while (position < length && IsRegistrySpace(text[position])) ++position;
    bad = position < length && text[position] == '\0';
    const size_t start = position;
    while (position < length && !IsRegistrySpace(text[position]) && text[position] != '\0') ++position;
    token.assign(text + start, position - start);
    return !token.empty();
  };

  std::string path;
  std::string number;
  bool bad = false;
  while (nextToken(path, bad)) {
    uint32_t checksum = 0;
    if (valuesForm) {
      // A path without its checksum is left out: any checksum given to it would be wrong.
      if (!nextToken(number, bad) || !ParseChecksum(number, checksum)) return LoadStoppedEarly;
    }
    NormalizeSeparators(path);
    entries.emplace_back(path, checksum);
  }
  return bad ? LoadStoppedEarly : LoadComplete;
}

ChecksumRegistry::LoadResult ChecksumRegistry::Load(const char* path, bool valuesForm) {
  if (path == nullptr) return LoadMissing;
  FileStream stream(path, Read | LocationData);
  if (!stream.IsOpened() || !stream.CanRead()) return LoadMissing;
  const uint32_t size = stream.GetSize();
  std::string text(size, '\0');
  // A folder opens on Linux but cannot be read: it counts as missing.
  if (size > 0 && stream.Read(text.data(), size) != static_cast<int32_t>(size)) return LoadMissing;
  stream.Close();

  std::vector<std::pair<std::string, uint32_t>> entries;
  const LoadResult result = Parse(text.data(), text.size(), valuesForm, entries);
  Table& table = GetTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  for (const auto& [name, checksum] : entries) table.entries.try_emplace(name, Entry{checksum, valuesForm});
  return result;
}

bool ChecksumRegistry::Contains(const char* path) {
  if (path == nullptr) return false;
  Table& table = GetTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  // Most programs register no checksum: no key is made to find nothing.
  return !table.entries.empty() && table.entries.count(Key(path)) != 0;
}

bool ChecksumRegistry::Verify(const char* path, const void* bytes, size_t length) {
  if (path == nullptr) return true;
  uint32_t expected = 0;
  {
    Table& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto found = table.entries.find(Key(path));
    if (found == table.entries.end()) return true;
    expected = found->second.checksum;
  }
  // The CRC of nothing is 0, also without bytes.
  return (length == 0 ? 0u : Crc32(0, bytes, length)) == expected;
}

bool ChecksumRegistry::SetEntry(const char* path, uint32_t checksum, bool dynamic) {
  if (path == nullptr) return false;
  Table& table = GetTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  const auto found = table.entries.find(Key(path));
  if (found == table.entries.end()) return false;
  found->second = Entry{checksum, dynamic};
  return true;
}

void ChecksumRegistry::AddIfAbsent(const char* path, uint32_t checksum, bool dynamic) {
  if (path == nullptr) return;
  Table& table = GetTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.entries.try_emplace(Key(path), Entry{checksum, dynamic});
}

void ChecksumRegistry::Accumulate(const char* path, const void* bytes, size_t length) {
  if (path == nullptr) return;
  {
    Table& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto found = table.entries.find(Key(path));
    if (found == table.entries.end() || !found->second.dynamic) return;
    if (length > 0) found->second.checksum = Crc32(found->second.checksum, bytes, length);
  }
  Save();
}

void ChecksumRegistry::SetSaveFile(const char* path) {
  Table& table = GetTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.saveFile = path ? path : "";
}

void ChecksumRegistry::Save() {
  std::string saveFile;
  std::string text;
  {
    Table& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (table.saveFile.empty()) return;
    saveFile = table.saveFile;
    for (const auto& [name, entry] : table.entries) {
      if (!entry.dynamic) continue;
      text += name;
      text += ' ';
      text += std::to_string(entry.checksum);
      text += '\n';
    }
  }
  FileStream stream(saveFile.c_str(), Write | Create | Truncate);
  if (!stream.IsOpened() || !stream.CanWrite()) return;
  stream.Write(text.data(), static_cast<uint32_t>(text.size()));
}

}  // namespace tbx
