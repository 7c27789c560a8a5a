// Painting the UV mapper at 200 % over a 1024-pixel square texture with the
// grid on (64 texture pixels, so a line every 128 panel pixels), into a
// panel-sized memory bitmap, against a bare wxDC::DrawBitmap of the same
// scaled bitmap plus the same grid lines. Both alternate in one run;
// "ratio" is the mapper's paint over the bare one (aim: 1.5 or less). The
// texture is a 32-bit TGA with alpha written to a temporary folder that is
// removed at the end.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <wx/dcmemory.h>

#include "EffectsWindow/PSPropertiesUVMapping.h"
#include "LogManager/LogManager.h"
#include "benchSetUp.h"
#include "wxToolkit.h"

namespace {

constexpr int kUVTextureSide = 1024;
constexpr int kUVPaints = 20;

void WriteBenchTga(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 32, 0x28};
  out.write(reinterpret_cast<const char*>(header), sizeof(header));
  std::string row(static_cast<size_t>(kUVTextureSide) * 4, '\0');
  for (int y = 0; y < kUVTextureSide; ++y) {
    for (int x = 0; x < kUVTextureSide; ++x) {
      row[static_cast<size_t>(4 * x)] = static_cast<char>(x);
      row[static_cast<size_t>(4 * x + 1)] = static_cast<char>(y);
      row[static_cast<size_t>(4 * x + 2)] = static_cast<char>(x ^ y);
      row[static_cast<size_t>(4 * x + 3)] = static_cast<char>(x + y);
    }
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
}

void BM_UVMapperPaintOverBareDrawRatio(benchmark::State& state) {
  if (!lanthorn::bench::StartToolkitOnce()) {
    state.SkipWithError("no display");
    return;
  }
  // The managers below are the process's single instances: a set-up kept
  // by another benchmark goes first.
  const lanthorn::bench::SBenchSetUp setUp;
  CLogManager log;
  log.EnableConsole(false);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("lanthorn-uvmapper-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "texture.tga").string();
  WriteBenchTga(file);

  auto* dialog = new PSPropertiesUVMapping(nullptr);
  if (!dialog->LoadTexture(file) || dialog->GetZoom() != 2.0) {
    state.SkipWithError("the texture did not load at 200 %");
    dialog->Destroy();
    std::filesystem::remove_all(folder);
    return;
  }
  const wxBitmap scaled(
      dialog->GetTexture().Scale(2 * kUVTextureSide, 2 * kUVTextureSide, wxIMAGE_QUALITY_NORMAL));
  const double step = dialog->GridStep();
  wxBitmap target(1280, 1024, 24);
  wxMemoryDC dc(target);

  double mapper = 0.0;
  double bare = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kUVPaints; ++i) dialog->Render(dc, target.GetSize());
    mapper += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kUVPaints; ++i) {
      dc.DrawBitmap(scaled, 0, 0, false);
      dc.SetPen(wxPen(*wxRED, 1));
      for (double x = 0; x < scaled.GetWidth(); x += step)
        dc.DrawLine(static_cast<int>(x), 0, static_cast<int>(x), scaled.GetHeight());
      for (double y = 0; y < scaled.GetHeight(); y += step)
        dc.DrawLine(0, static_cast<int>(y), scaled.GetWidth(), static_cast<int>(y));
    }
    bare += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  dc.SelectObject(wxNullBitmap);
  state.counters["ratio"] = bare > 0.0 ? mapper / bare : 0.0;
  state.counters["mapper_ms"] = 1000.0 * mapper / (static_cast<double>(state.iterations()) * kUVPaints);
  state.counters["bare_ms"] = 1000.0 * bare / (static_cast<double>(state.iterations()) * kUVPaints);
  dialog->Destroy();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_UVMapperPaintOverBareDrawRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
