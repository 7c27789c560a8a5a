// Helpers of the image-file tests: pictures as RGBA bytes, ImageMagick runs
// that turn them into files, and small writers of the files ImageMagick does
// not make (KTX of either byte order, legacy PVR, hand-made TGA forms).
#pragma once

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "orvane/core/orvaneTypes.h"

namespace orvane::video::test {

// A picture: width x height pixels of red, green, blue, alpha bytes, top row
// first.
struct SPicture {
  u32 Width = 0;
  u32 Height = 0;
  std::vector<u8> Rgba;
};

// Pixels of distinct colours, alpha alternating 255 and 128.
inline SPicture makePicture(u32 width, u32 height) {
  SPicture p{width, height, {}};
  for (u32 y = 0; y < height; ++y)
    for (u32 x = 0; x < width; ++x)
      p.Rgba.insert(p.Rgba.end(), {u8(x * 29 + y * 7), u8(y * 53 + 11), u8((x * y * 37 + 20) & 0xFF),
                                   u8((x + y) % 2 ? 255 : 128)});
  return p;
}

inline std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeAll(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The picture as a PAM file (RGB_ALPHA), ImageMagick's input.
inline void writePAM(const std::filesystem::path& path, const SPicture& p) {
  std::string out = "P7\nWIDTH " + std::to_string(p.Width) + "\nHEIGHT " + std::to_string(p.Height) +
                    "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  out.append(reinterpret_cast<const char*>(p.Rgba.data()), p.Rgba.size());
  writeAll(path, out);
}

// Runs `convert <input> <options> <output>`; a last option of the form
// "FORMAT:" names the output's format. True when it succeeded.
inline bool runConvert(const std::filesystem::path& input, const std::string& options,
                       const std::filesystem::path& output) {
  std::string rest = options, format;
  const size_t space = rest.find_last_of(' ');
  const std::string last = space == std::string::npos ? rest : rest.substr(space + 1);
  if (!last.empty() && last.back() == ':') {
    format = last;
    rest = space == std::string::npos ? std::string() : rest.substr(0, space);
  }
  const std::string command =
      "convert '" + input.string() + "' " + rest + " " + format + "'" + output.string() + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// True when ImageMagick's identify accepts the file.
inline bool identifyAccepts(const std::filesystem::path& path) {
  const std::string command = "identify '" + path.string() + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

inline void putU16(std::string& s, u32 v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
inline void putU32(std::string& s, u32 v, bool bigEndian = false) {
  for (int i = 0; i < 4; ++i) s += char((v >> (bigEndian ? 24 - 8 * i : 8 * i)) & 0xFF);
}

// A KTX file. levels holds each level's faces' images (already in the
// file's byte order); imageSizes, when given, replaces the stated sizes.
struct SKTXFile {
  bool BigEndian = false;
  u32 GlType = 0, GlTypeSize = 1, GlFormat = 0, GlInternalFormat = 0, GlBaseInternalFormat = 0;
  u32 Width = 0, Height = 0, Depth = 0, ArrayElements = 0, Faces = 1, MipLevels = 1;
  std::string KeyValue;
  std::vector<std::vector<std::string>> Levels;  // [level][face]
  std::vector<u32> ImageSizes;
};

inline std::string writeKTX(const SKTXFile& k) {
  static const u8 kId[12] = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
  std::string out(reinterpret_cast<const char*>(kId), 12);
  putU32(out, 0x04030201, k.BigEndian);
  for (u32 v : {k.GlType, k.GlTypeSize, k.GlFormat, k.GlInternalFormat, k.GlBaseInternalFormat, k.Width, k.Height,
                k.Depth, k.ArrayElements, k.Faces, k.MipLevels, u32(k.KeyValue.size())})
    putU32(out, v, k.BigEndian);
  out += k.KeyValue;
  for (size_t l = 0; l < k.Levels.size(); ++l) {
    const u32 size = l < k.ImageSizes.size() ? k.ImageSizes[l] : u32(k.Levels[l].empty() ? 0 : k.Levels[l][0].size());
    putU32(out, size, k.BigEndian);
    for (const std::string& face : k.Levels[l]) {
      out += face;
      out.append((4 - face.size() % 4) % 4, '\0');
    }
  }
  return out;
}

// A legacy PVR file: the thirteen header words and the data.
inline std::string writePVR(u32 width, u32 height, u32 mipCount, u32 flags, u32 dataSize, u32 surfaces,
                            const std::string& data) {
  std::string out;
  for (u32 v : {52u, height, width, mipCount, flags, dataSize, 0u, 0u, 0u, 0u, 0u}) putU32(out, v);
  out += "PVR!";
  putU32(out, surfaces);
  return out + data;
}

// A TGA file from raw header fields, an optional colour map and the data,
// with or without the version-2 footer.
inline std::string writeTGA(u8 imageType, u16 width, u16 height, u8 depth, u8 descriptor, const std::string& data,
                            u16 colorMapLength = 0, u8 colorMapEntryBits = 0, bool footer = true) {
  std::string out;
  out += char(0);
  out += char(colorMapLength ? 1 : 0);
  out += char(imageType);
  putU16(out, 0);
  putU16(out, colorMapLength);
  out += char(colorMapEntryBits);
  putU16(out, 0);
  putU16(out, 0);
  putU16(out, width);
  putU16(out, height);
  out += char(depth);
  out += char(descriptor);
  out.append(size_t(colorMapLength) * (colorMapEntryBits / 8), char(0x5A));
  out += data;
  if (footer) {
    out.append(8, '\0');
    out += "TRUEVISION-XFILE.";
    out += '\0';
  }
  return out;
}

// A BMP file with a larger information header (and compression 3, its
// masks inside it) rewritten in the 40-byte form with a mask table.
inline std::string toInfo40(const std::string& bmp) {
  auto u32At = [&](size_t o) {
    return u32(u8(bmp[o])) | u32(u8(bmp[o + 1])) << 8 | u32(u8(bmp[o + 2])) << 16 | u32(u8(bmp[o + 3])) << 24;
  };
  const u32 offset = u32At(10), info = u32At(14), compression = u32At(30);
  std::string table;
  if (compression == 3)
    for (u32 i = 0; i < 4; ++i) putU32(table, u32At(54 + i * 4));
  else
    table = bmp.substr(14 + info, offset - 14 - info);
  std::string out = bmp.substr(0, 14) + bmp.substr(14, 40) + table + bmp.substr(offset);
  const u32 newOffset = 54 + u32(table.size());
  for (int i = 0; i < 4; ++i) {
    out[10 + i] = char((newOffset >> (8 * i)) & 0xFF);
    out[14 + i] = char((40u >> (8 * i)) & 0xFF);
    out[2 + i] = char((u32(out.size()) >> (8 * i)) & 0xFF);
  }
  return out;
}

}  // namespace orvane::video::test
