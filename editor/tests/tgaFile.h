// An uncompressed 24-bit TGA file as the engine's writer leaves it (top row
// first, B, G, R), read back whole for the lightmap tests.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace lanthorn::test {

struct STgaFile {
  int width = 0, height = 0;
  std::vector<unsigned char> bytes;
  bool Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    if (bytes.size() < 18 || bytes[2] != 2 || bytes[16] != 24) return false;
    width = bytes[12] | (bytes[13] << 8);
    height = bytes[14] | (bytes[15] << 8);
    return bytes.size() >= 18u + size_t(width) * height * 3;
  }
  // Red, green, blue of image row `row` (the first is row 0).
  std::array<int, 3> At(int column, int row) const {
    const size_t at = 18u + (size_t(row) * width + column) * 3;
    return {bytes[at + 2], bytes[at + 1], bytes[at]};
  }
};

}  // namespace lanthorn::test
