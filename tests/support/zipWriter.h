// Zip archives written in memory for tests, fixtures and seeds: entries
// stored or deflated with zlib, with or without data descriptors; and a
// reader of the stored entries of such an archive.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

namespace lanthorn::test {

struct ZipTestEntry {
  std::string name;
  std::string data;
  // 0 stores the data, 8 deflates it; any other method stores the data as it
  // is under that method number.
  uint16_t method = 8;
  // Sizes and checksum go to a data descriptor after the data (flag bit 3).
  bool dataDescriptor = false;
  // The raw deflate stream of the data when it is made already.
  std::string deflated = {};
};

inline void Put16(std::string& out, uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

inline void Put32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline uint16_t Get16(const std::string& in, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(in[at]) | (static_cast<uint8_t>(in[at + 1]) << 8));
}

inline uint32_t Get32(const std::string& in, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(in[at + i]);
  return value;
}

inline void Set16(std::string& in, size_t at, uint16_t value) {
  in[at] = static_cast<char>(value & 0xFF);
  in[at + 1] = static_cast<char>(value >> 8);
}

inline void Set32(std::string& in, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) in[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A raw deflate stream (no zlib header), as zip entries hold.
inline std::string Deflate(const std::string& data, int level = Z_DEFAULT_COMPRESSION) {
  z_stream stream{};
  deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

inline uint32_t Crc(const std::string& data) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Offsets of the records of an archive built by BuildZip.
struct ZipLayout {
  std::vector<size_t> localHeaders;
  std::vector<size_t> centralRecords;
  size_t endRecord = 0;
};

inline std::string BuildZip(const std::vector<ZipTestEntry>& entries, ZipLayout* layout = nullptr) {
  std::string out;
  std::string central;
  ZipLayout where;
  std::vector<size_t> centralOffsets;
  for (const ZipTestEntry& entry : entries) {
    const std::string stored =
        entry.method == 8 ? (entry.deflated.empty() ? Deflate(entry.data) : entry.deflated) : entry.data;
    const uint32_t crc = Crc(entry.data);
    const uint16_t flags = entry.dataDescriptor ? 0x8 : 0;
    const size_t local = out.size();
    where.localHeaders.push_back(local);
    Put32(out, 0x04034B50);
    Put16(out, 20);
    Put16(out, flags);
    Put16(out, entry.method);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, entry.dataDescriptor ? 0 : crc);
    Put32(out, entry.dataDescriptor ? 0 : static_cast<uint32_t>(stored.size()));
    Put32(out, entry.dataDescriptor ? 0 : static_cast<uint32_t>(entry.data.size()));
    Put16(out, static_cast<uint16_t>(entry.name.size()));
    Put16(out, 0);
    out += entry.name;
    out += stored;
    if (entry.dataDescriptor) {
      Put32(out, 0x08074B50);
      Put32(out, crc);
      Put32(out, static_cast<uint32_t>(stored.size()));
      Put32(out, static_cast<uint32_t>(entry.data.size()));
    }

    centralOffsets.push_back(central.size());
    Put32(central, 0x02014B50);
    Put16(central, 20);
    Put16(central, 20);
    Put16(central, flags);
    Put16(central, entry.method);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, crc);
    Put32(central, static_cast<uint32_t>(stored.size()));
    Put32(central, static_cast<uint32_t>(entry.data.size()));
    Put16(central, static_cast<uint16_t>(entry.name.size()));
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, 0);
    Put32(central, static_cast<uint32_t>(local));
    central += entry.name;
  }
  const size_t centralStart = out.size();
  for (size_t offset : centralOffsets) where.centralRecords.push_back(centralStart + offset);
  out += central;
  where.endRecord = out.size();
  Put32(out, 0x06054B50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint16_t>(entries.size()));
  Put16(out, static_cast<uint16_t>(entries.size()));
  Put32(out, static_cast<uint32_t>(central.size()));
  Put32(out, static_cast<uint32_t>(centralStart));
  Put16(out, 0);
  if (layout) *layout = where;
  return out;
}

// The entries of an archive, in the order of their local headers: names and
// data of the stored ones (deflated entries come with empty data and method 8).
// Stops at the first record that is not a local header or does not fit.
inline std::vector<ZipTestEntry> ReadZipEntries(const std::string& zip) {
  std::vector<ZipTestEntry> entries;
  size_t at = 0;
  while (at + 30 <= zip.size() && Get32(zip, at) == 0x04034B50) {
    const uint16_t method = Get16(zip, at + 8);
    const uint32_t stored = Get32(zip, at + 18);
    const uint16_t nameLength = Get16(zip, at + 26);
    const uint16_t extraLength = Get16(zip, at + 28);
    const size_t data = at + 30 + nameLength + extraLength;
    if (data > zip.size() || stored > zip.size() - data) break;
    ZipTestEntry entry;
    entry.name = zip.substr(at + 30, nameLength);
    entry.method = method;
    if (method == 0) entry.data = zip.substr(data, stored);
    entries.push_back(entry);
    at = data + stored;
  }
  return entries;
}

}  // namespace lanthorn::test
