// Builds zip archives in memory for the archive tests and benchmarks: local
// headers with stored or deflated-marked data, optionally with data descriptors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tbx_test {

struct ZipBuilder {
  std::string bytes;

  void Put16(uint16_t v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>(v >> 8);
  }
  void Put32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
  }

  // Adds a local header, the name, `extra` bytes of extra field and the data.
  // With a descriptor the header's sizes are 0 and the real ones follow the
  // name and extra field, as the index expects them.
  ZipBuilder& Add(const std::string& name, const std::string& data, uint16_t method = 0,
                  bool descriptor = false, uint16_t extra = 0, uint32_t signature = 0x04034B50) {
    entries.push_back({name, static_cast<uint32_t>(data.size()), static_cast<uint32_t>(bytes.size()), method});
    Put32(signature);
    Put16(20);
    Put16(descriptor ? 0x8 : 0);
    Put16(method);
    Put16(0);
    Put16(0);
    Put32(descriptor ? 0 : 0x12345678);
    Put32(descriptor ? 0 : static_cast<uint32_t>(data.size()));
    Put32(descriptor ? 0 : static_cast<uint32_t>(data.size()));
    Put16(static_cast<uint16_t>(name.size()));
    Put16(extra);
    bytes += name;
    bytes.append(extra, 'x');
    if (descriptor) {
      Put32(0x12345678);
      Put32(static_cast<uint32_t>(data.size()));
      Put32(static_cast<uint32_t>(data.size()));
    }
    bytes += data;
    return *this;
  }

  // The central directory's start, which ends the local-header walk.
  ZipBuilder& End() {
    Put32(0x02014B50);
    return *this;
  }

  // A whole central directory and its end record, for readers that start
  // there (libzip). Entries added without a descriptor only.
  ZipBuilder& EndWithDirectory() {
    const uint32_t start = static_cast<uint32_t>(bytes.size());
    for (const Entry& entry : entries) {
      Put32(0x02014B50);
      Put16(20);
      Put16(20);
      Put16(0);
      Put16(entry.method);
      Put16(0);
      Put16(0);
      Put32(0x12345678);
      Put32(entry.size);
      Put32(entry.size);
      Put16(static_cast<uint16_t>(entry.name.size()));
      Put16(0);
      Put16(0);
      Put16(0);
      Put16(0);
      Put32(0);
      Put32(entry.offset);
      bytes += entry.name;
    }
    const uint32_t length = static_cast<uint32_t>(bytes.size()) - start;
    Put32(0x06054B50);
    Put16(0);
    Put16(0);
    Put16(static_cast<uint16_t>(entries.size()));
    Put16(static_cast<uint16_t>(entries.size()));
    Put32(length);
    Put32(start);
    Put16(0);
    return *this;
  }

  struct Entry {
    std::string name;
    uint32_t size;
    uint32_t offset;
    uint16_t method;
  };
  std::vector<Entry> entries;
};

}  // namespace tbx_test
