// Builds archives in memory as the framework's zip index reads them: local
// headers with an extra field, either signature, and the data descriptor's 12
// bytes right after the name and extra field (not after the data, as
// tests/support/zipWriter.h writes it for standard readers).
#pragma once

#include <cstdint>
#include <string>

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
};

}  // namespace tbx_test
