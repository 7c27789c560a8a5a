// File checksums: CRC-32 (zlib's), a case-folding CRC-32 and Adler-32, and
// the process-wide table from file path to the checksum the file must have.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tbx {

// CRC-32 of ISO-HDLC with zlib's continuation rule: the seed is the CRC of the
// bytes before (0 for none).
uint32_t Crc32(uint32_t seed, const void* bytes, size_t length);
uint32_t Crc32(const void* bytes, size_t length, uint32_t seed);
// CRC-32 of the bytes folded to ASCII lower case; 0 for null bytes.
uint32_t Crc32NoCase(uint32_t seed, const void* bytes, size_t length);
// Adler-32 of RFC 1950; start with seed 1.
uint32_t Adler32(const void* bytes, size_t length, uint32_t seed);
uint32_t Adler32(const char* text);

// The table of expected checksums, keyed by path ("\" and "/" are the same
// separator; letter case matters). Static entries hold the checksum a file
// must have; dynamic entries hold the running checksum of a file being
// written, and only they are saved. All operations act on one process-wide
// table and may be called from any thread.
class ChecksumRegistry {
 public:
  // Side-file forms: a list of paths, or pairs of path and checksum.
  enum LoadResult {
    LoadComplete,      // read to the end
    LoadMissing,       // could not be opened or read: nothing added
    LoadStoppedEarly,  // a token was not what the form asks for: what came before it is added
  };

  // Adds the entries of a side file (opened in the data location) whose paths
  // are not listed yet. A checksum is a decimal number from -2147483648 to
  // 4294967295, taken as its 32-bit pattern (-1 and 4294967295 are the same),
  // so the numbers Save writes load back.
  static LoadResult Load(const char* path, bool valuesForm);
  // Parses side-file text; the same rules as Load, without the file.
  static LoadResult Parse(const char* text, size_t length, bool valuesForm,
                          std::vector<std::pair<std::string, uint32_t>>& entries);
  // One checksum token as side files and manifests write it: a whole decimal
  // number in the range above.
  static bool ParseChecksum(const std::string& token, uint32_t& checksum);

  static bool Contains(const char* path);
  // True when the path is not listed or the CRC-32 of the bytes (a whole
  // file) equals its checksum.
  static bool Verify(const char* path, const void* bytes, size_t length);
  // Overwrites an existing entry; false (and nothing added) when there is none.
  static bool SetEntry(const char* path, uint32_t checksum, bool dynamic);
  static void AddIfAbsent(const char* path, uint32_t checksum, bool dynamic);
  // Continues a dynamic entry's CRC over the written bytes and saves the table.
  static void Accumulate(const char* path, const void* bytes, size_t length);
  static void SetSaveFile(const char* path);
  // Writes every dynamic entry, "<path> <unsigned checksum>\n" in path order,
  // to the save file; nothing without one.
  static void Save();
};

}  // namespace tbx
