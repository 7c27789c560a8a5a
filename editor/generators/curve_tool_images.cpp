// Writes the curve editor's tool pictures as 24-bit BMP files into
// <engine folder>/media/CurveEditor/: for each tool a 24 x 24 picture and a
// 16 x 16 one named with "16"; and the tangent type popup's three 32 x 32
// pictures into <engine folder>/../wxWidgets/CurveEditor/resource/. Each is
// a grey tile with a dark glyph that tells the tools apart.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Glyphs are drawn on a unit square: (u, v) in [0, 1), v up.
using Glyph = std::function<bool(double u, double v)>;

// True within an open band 0.16 wide around b. With pixel centres sampled, a line at 0.5 comes out
// 2 pixels thick at size 16, 4 at size 24 and 6 at size 32, so strokes grow with the picture.
bool Near(double a, double b) { return a > b - 0.08 && a < b + 0.08; }

// Appends the low `bytes` bytes of value, lowest first, as BMP headers need whatever the byte
// order of the host.
void PutLittle(std::vector<unsigned char>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Builds the whole file in memory: a 14-byte file header, a 40-byte info header, then the pixel
// rows. At size 24 the pixels take 72 * 24 = 1728 bytes and the file 1782.
bool WriteBmp(const std::filesystem::path& file, int size, const Glyph& glyph) {
  // BMP rows must fill a multiple of 4 bytes. Sizes 16, 24 and 32 already do; a size of 5 would go
  // from 15 to 16.
  const int rowBytes = (size * 3 + 3) & ~3;
  const uint32_t pixelBytes = static_cast<uint32_t>(rowBytes * size);
  std::vector<unsigned char> out;
  out.push_back('B');
  out.push_back('M');
  PutLittle(out, 54 + pixelBytes, 4);
  PutLittle(out, 0, 4);
  PutLittle(out, 54, 4);
  PutLittle(out, 40, 4);
  PutLittle(out, static_cast<uint32_t>(size), 4);
  PutLittle(out, static_cast<uint32_t>(size), 4);  // bottom-up rows
  PutLittle(out, 1, 2);
  PutLittle(out, 24, 2);
  PutLittle(out, 0, 4);
  PutLittle(out, pixelBytes, 4);
  PutLittle(out, 2835, 4);
  PutLittle(out, 2835, 4);
  PutLittle(out, 0, 4);
  PutLittle(out, 0, 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Samples the pixel's centre, so size 16 runs from 0.03125 to 0.96875. Row 0 is the bottom
      // one, which makes v point up without a flip.
      const double u = (x + 0.5) / size, v = (y + 0.5) / size;
      const unsigned char shade = glyph(u, v) ? 40 : 200;
      out.insert(out.end(), {shade, shade, shade});
    }
    for (int pad = size * 3; pad < rowBytes; ++pad) out.push_back(0);
  }
  // Binary mode keeps Windows from expanding bytes of value 10. A failed open leaves the stream in
  // a failed state, which the result reports.
  std::ofstream stream(file, std::ios::binary);
  stream.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(stream);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <engine folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::path(argv[1]) / "media" / "CurveEditor";
  std::error_code error;
  // An existing folder is no error but makes the call return false, hence the test of `error`
  // instead.
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "cannot make %s: %s\n", folder.string().c_str(), error.message().c_str());
    return 1;
  }
  const std::vector<std::pair<std::string, Glyph>> tools = {
      {"move", [](double u, double v) { return Near(u, 0.5) || Near(v, 0.5); }},
      {"add",
       [](double u, double v) {
         // The bars stop at 0.2 and 0.8, which sets this cross apart from "move", whose bars reach
         // the edges.
         return (Near(u, 0.5) && v > 0.2 && v < 0.8) || (Near(v, 0.5) && u > 0.2 && u < 0.8);
       }},
      {"del", [](double u, double v) { return Near(u, v) || Near(u, 1.0 - v); }},
      {"step",
       [](double u, double v) {
         // The riser at 0.5 spans 0.3 to 0.7 to join the two treads.
         return (u < 0.5 && Near(v, 0.3)) || (u >= 0.5 && Near(v, 0.7)) ||
                (Near(u, 0.5) && v > 0.3 && v < 0.7);
       }},
      {"linear", [](double u, double v) { return Near(u, v); }},
      {"bezier", [](double u, double v) { return Near(v, 0.5 - 0.4 * std::cos(u * 3.14159)); }},
      {"zoom_h", [](double u, double v) { return Near(v, 0.5) || (Near(u, 0.1) || Near(u, 0.9)); }},
      {"zoom_v", [](double u, double v) { return Near(u, 0.5) || (Near(v, 0.1) || Near(v, 0.9)); }},
      {"zoom_auto",
       [](double u, double v) { return Near(u, 0.1) || Near(u, 0.9) || Near(v, 0.1) || Near(v, 0.9); }},
      {"show_value", [](double u, double v) { return Near(v, 0.5) && (u < 0.3 || u > 0.7); }},
      {"discretnonuniform", [](double u, double) { return Near(u, 0.2) || Near(u, 0.35) || Near(u, 0.8); }},
      {"discret",
       [](double u, double v) { return (Near(u, 0.2) || Near(u, 0.5) || Near(u, 0.8)) && v < 0.8; }},
  };
  for (const auto& [name, glyph] : tools) {
    // The first failure ends the run; pictures already written stay.
    if (!WriteBmp(folder / (name + ".bmp"), 24, glyph) || !WriteBmp(folder / (name + "16.bmp"), 16, glyph)) {
      std::fprintf(stderr, "cannot write %s\n", (folder / name).string().c_str());
      return 1;
    }
  }
  // The ".." is looked up through the engine folder, which the first create_directories has made
  // if it was absent.
  const std::filesystem::path popup = std::filesystem::path(argv[1]) / ".." / "wxWidgets" / "CurveEditor" / "resource";
  std::filesystem::create_directories(popup, error);
  if (error) {
    std::fprintf(stderr, "cannot make %s: %s\n", popup.string().c_str(), error.message().c_str());
    return 1;
  }
  for (const auto& [name, glyph] : tools) {
    // These names must match the table's: a tool renamed only there would be skipped without a
    // message.
    if (name != "linear" && name != "step" && name != "bezier") continue;
    if (!WriteBmp(popup / (name + ".bmp"), 32, glyph)) {
      std::fprintf(stderr, "cannot write %s\n", (popup / name).string().c_str());
      return 1;
    }
  }
  return 0;
}
