// Heightmap images written by the terrain tests and benchmarks: RGB pixels
// (top row first) as an uncompressed TGA with its origin at the top left, or
// as an 8-bit RGB PNG through libpng.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <png.h>

#include "orvane/core/orvaneTypes.h"

namespace orvane::test {

struct SHeightmapPicture {
  u32 Width = 0;
  u32 Height = 0;
  std::vector<u8> Rgb;

  SHeightmapPicture(u32 width, u32 height, u8 r = 0, u8 g = 0, u8 b = 0) : Width(width), Height(height) {
    for (u32 i = 0; i < width * height; ++i) Rgb.insert(Rgb.end(), {r, g, b});
  }
  void set(u32 x, u32 y, u8 r, u8 g, u8 b) {
    u8* p = &Rgb[(size_t(y) * Width + x) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
  }
};

inline void writeHeightmapTGA(const std::filesystem::path& path, const SHeightmapPicture& picture) {
  std::string out(18, '\0');
  out[2] = 2;  // uncompressed true colour
  out[12] = char(picture.Width & 0xFF);
  out[13] = char(picture.Width >> 8);
  out[14] = char(picture.Height & 0xFF);
  out[15] = char(picture.Height >> 8);
  out[16] = 24;
  out[17] = 0x20;  // top-left origin
  for (size_t i = 0; i < picture.Rgb.size(); i += 3)
    out.append({char(picture.Rgb[i + 2]), char(picture.Rgb[i + 1]), char(picture.Rgb[i])});
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(out.data(), std::streamsize(out.size()));
}

// libpng reports errors by a jump back to here.
inline bool writePNGRows(png_structp png, png_infop info, FILE* file, const SHeightmapPicture& picture) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, picture.Width, picture.Height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (u32 y = 0; y < picture.Height; ++y)
    png_write_row(png, const_cast<png_bytep>(&picture.Rgb[size_t(y) * picture.Width * 3]));
  png_write_end(png, nullptr);
  return true;
}

inline bool writeHeightmapPNG(const std::filesystem::path& path, const SHeightmapPicture& picture) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool ok = png != nullptr && info != nullptr && writePNGRows(png, info, file, picture);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return ok;
}

}  // namespace orvane::test
