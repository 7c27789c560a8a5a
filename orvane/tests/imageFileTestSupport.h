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

// A run-length BMP (8 bits, or 4 bits when `bits` is 4) of palette indices,
// top row first, coded as common encoders code it: equal neighbours as runs,
// others as literal packets inside the width, each row ended by an end-of-row
// escape and the file by end-of-bitmap. With `codePadding` the row's fill
// pixels up to the padded row size are coded too, as a run of index 0.
inline std::string writeRunLengthBMP(u32 width, u32 height, u32 bits, const std::vector<u32>& palette,
                                     const std::vector<u8>& indices, bool codePadding) {
  const u32 rowBytes = ((width * bits + 7) / 8 + 3) & ~3u;
  const u32 rowPixels = rowBytes * 8 / bits;
  std::string data;
  const auto run = [&](u32 count, u8 index) {
    data += char(count);
    data += char(bits == 4 ? (index << 4) | index : index);
  };
  for (u32 y = height; y-- > 0;) {
    const u8* row = indices.data() + size_t(y) * width;
    u32 x = 0;
    while (x < width) {
      u32 same = 1;
      while (x + same < width && same < 255 && row[x + same] == row[x]) ++same;
      if (same > 1) {
        run(same, row[x]);
        x += same;
        continue;
      }
      // Pixels up to the next pair of equal neighbours, an even number of
      // them for 4 bits (readers differ on an odd literal's last nibble).
      u32 count = 1;
      while (x + count < width && count < 254 && !(x + count + 1 < width && row[x + count] == row[x + count + 1]))
        ++count;
      if (bits == 4) count &= ~1u;
      if (count < 3) {
        run(1, row[x]);
        ++x;
        continue;
      }
      data += '\0';
      data += char(count);
      std::string literal;
      for (u32 n = 0; n < count; ++n) {
        if (bits == 8)
          literal += char(row[x + n]);
        else if (n % 2 == 0)
          literal += char(row[x + n] << 4);
        else
          literal.back() = char(literal.back() | row[x + n]);
      }
      if (literal.size() % 2) literal += '\0';
      data += literal;
      x += count;
    }
    if (codePadding && rowPixels > width) run(rowPixels - width, 0);
    data += std::string("\0\0", 2);
  }
  data += std::string("\0\1", 2);

  std::string out = "BM";
  const u32 offset = 54 + u32(palette.size()) * 4;
  for (u32 w : {offset + u32(data.size()), 0u, offset, 40u, width, height}) putU32(out, w);
  putU16(out, 1);
  putU16(out, bits);
  for (u32 w : {bits == 4 ? 2u : 1u, u32(data.size()), 2835u, 2835u, u32(palette.size()), 0u}) putU32(out, w);
  for (u32 colour : palette) putU32(out, colour);
  return out + data;
}

// The file's pixels as Pillow decodes them: red, green, blue bytes, top row
// first; empty when Pillow cannot read it.
inline std::string pillowRgb(const std::filesystem::path& file, const std::filesystem::path& output) {
  // The system's python3 first: interpreter managers' shims may lack Pillow.
  const std::string command =
      "PATH=\"/usr/bin:$PATH\" python3 -c 'import sys; from PIL import Image; "
      "open(sys.argv[2], \"wb\").write(Image.open(sys.argv[1]).convert(\"RGB\").tobytes())' '" +
      file.string() + "' '" + output.string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  return readAll(output);
}

}  // namespace orvane::video::test
