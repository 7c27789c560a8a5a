// The TrueType font's measuring of a 1,000-character text with its glyphs
// rasterised already, against summing FreeType's own advances over the same
// text, timed alternately in one run; and the cost of a glyph's first use
// (rasterising it into a texture), reported per glyph.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "gui/CGUITrueTypeFont.h"
#include "orvane/video/CNullDriver.h"
#include "sideBySide.h"

namespace {

using namespace orvane;
using namespace orvane::gui;

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr u32 kSize = 13;

// Words of letters, digits and punctuation, 1,000 characters with spaces.
std::wstring thousandCharacters() {
  const std::wstring words[] = {L"Lanthorn", L"harbour", L"quay", L"lights,", L"42", L"levels", L"(editor)",
                                L"Orvane", L"glyphs!", L"tide"};
  std::wstring text;
  for (u32 i = 0; text.size() < 1000; ++i) {
    text += words[(i * 7) % 10];
    text += L' ';
  }
  text.resize(1000);
  return text;
}

struct SFontWorld {
  SFontWorld() {
    face = new CGUITrueTypeFace();
    loaded = face->load(kFont);
  }
  video::CNullDriverPtr driver{new video::CNullDriver(nullptr)};
  CGUITrueTypeFacePtr face;
  bool loaded = false;
};

void BM_TrueTypeDimensionAgainstFreeTypeAdvances(benchmark::State& state) {
  SFontWorld world;
  CGUITrueTypeFontPtr font(new CGUITrueTypeFont(world.driver.get()));
  if (!world.loaded || !font->attach(world.face, kSize)) {
    state.SkipWithError("DejaVu Sans (fonts-dejavu-core) is missing");
    return;
  }
  const std::wstring text = thousandCharacters();
  benchmark::DoNotOptimize(font->getDimension(text.c_str()));  // warms every glyph
  // FreeType's side on a face of its own, at the same size and load flags.
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kFont, 0, &face) != 0) {
    state.SkipWithError("FreeType cannot open the font");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, kSize);
  constexpr int kRounds = 100;
  orvane::bench::sideBySide(
      state, "getDimension",
      [&] {
        for (int r = 0; r < kRounds; ++r) benchmark::DoNotOptimize(font->getDimension(text.c_str()));
      },
      "FT_Get_Advance",
      [&] {
        for (int r = 0; r < kRounds; ++r) {
          FT_Fixed sum = 0;
          for (const wchar_t c : text) {
            FT_Fixed advance = 0;
            FT_Get_Advance(face, FT_Get_Char_Index(face, static_cast<FT_ULong>(c)), FT_LOAD_NO_HINTING, &advance);
            sum += advance;
          }
          benchmark::DoNotOptimize(sum);
        }
      });
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}
BENCHMARK(BM_TrueTypeDimensionAgainstFreeTypeAdvances)->Unit(benchmark::kMillisecond)->Iterations(40);

// The 94 printable ASCII glyphs rasterised by a fresh font each iteration.
void BM_TrueTypeFirstUsePerGlyph(benchmark::State& state) {
  SFontWorld world;
  if (!world.loaded) {
    state.SkipWithError("DejaVu Sans (fonts-dejavu-core) is missing");
    return;
  }
  std::wstring printable;
  for (wchar_t c = L'!'; c <= L'~'; ++c) printable += c;
  std::vector<double> perGlyph;
  for (auto _ : state) {
    state.PauseTiming();
    CGUITrueTypeFontPtr font(new CGUITrueTypeFont(world.driver.get()));
    font->attach(world.face, kSize);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(font->getDimension(printable.c_str()));
    perGlyph.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
                       static_cast<double>(printable.size()));
    state.PauseTiming();
    font = nullptr;
    state.ResumeTiming();
  }
  state.counters["us_per_glyph"] = orvane::bench::medianOf(perGlyph);
  if (!perGlyph.empty()) state.counters["us_per_glyph_min"] = *std::min_element(perGlyph.begin(), perGlyph.end());
}
BENCHMARK(BM_TrueTypeFirstUsePerGlyph)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
