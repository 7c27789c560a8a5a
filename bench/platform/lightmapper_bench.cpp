// The baker's inner loops against plain loops doing the same arithmetic:
// texel mapping of a 1024 x 1024 map (about 1 M texels) over a grid of
// triangles, and direct light from 8 point lights at 1 M texels.
#include <cmath>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "baker.h"

namespace {

constexpr int kMapSide = 1024;
constexpr int kGrid = 64;  // 64 x 64 quads, 8192 triangles over the UV square

struct GridMesh {
  std::vector<float> positions, normals, uvs;
  std::vector<uint32_t> triangles;
};

GridMesh MakeGrid() {
  GridMesh mesh;
  for (int y = 0; y <= kGrid; ++y)
    for (int x = 0; x <= kGrid; ++x) {
      const float u = static_cast<float>(x) / kGrid, v = static_cast<float>(y) / kGrid;
      mesh.positions.insert(mesh.positions.end(), {u * 10, v * 10, std::sin(u * 6) * 0.5f});
      const float nx = -std::cos(u * 6) * 0.3f, len = std::sqrt(nx * nx + 1);
      mesh.normals.insert(mesh.normals.end(), {nx / len, 0, 1 / len});
      mesh.uvs.insert(mesh.uvs.end(), {u, v});
    }
  for (int y = 0; y < kGrid; ++y)
    for (int x = 0; x < kGrid; ++x) {
      const uint32_t a = y * (kGrid + 1) + x, b = a + 1, c = a + kGrid + 1, d = c + 1;
      mesh.triangles.insert(mesh.triangles.end(), {a, b, d, a, d, c});
    }
  return mesh;
}

void BM_MapTexels(benchmark::State& state) {
  const GridMesh mesh = MakeGrid();
  std::vector<platform::lightmapper::TexelSample> samples;
  for (auto _ : state) {
    platform::lightmapper::MapTexels(kMapSide, mesh.positions.data(), mesh.normals.data(), mesh.uvs.data(),
                                     mesh.triangles.data(), mesh.triangles.size() / 3, samples);
    benchmark::DoNotOptimize(samples.data());
  }
  state.SetItemsProcessed(state.iterations() * kMapSide * kMapSide);
}
BENCHMARK(BM_MapTexels)->Unit(benchmark::kMillisecond);

// The plain loop: per triangle, the texel centres of its box, barycentric
// weights, interpolated point and normalised normal.
void BM_MapTexelsPlainLoop(benchmark::State& state) {
  const GridMesh mesh = MakeGrid();
  std::vector<float> out(static_cast<size_t>(kMapSide) * kMapSide * 6);
  std::vector<uint8_t> covered(static_cast<size_t>(kMapSide) * kMapSide);
  for (auto _ : state) {
    std::fill(covered.begin(), covered.end(), 0);
    for (size_t t = 0; t < mesh.triangles.size(); t += 3) {
      const uint32_t i0 = mesh.triangles[t], i1 = mesh.triangles[t + 1], i2 = mesh.triangles[t + 2];
      const float ax = mesh.uvs[i0 * 2] * kMapSide, ay = mesh.uvs[i0 * 2 + 1] * kMapSide;
      const float bx = mesh.uvs[i1 * 2] * kMapSide, by = mesh.uvs[i1 * 2 + 1] * kMapSide;
      const float cx = mesh.uvs[i2 * 2] * kMapSide, cy = mesh.uvs[i2 * 2 + 1] * kMapSide;
      const float inv = 1 / ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax));
      const int x0 = std::max(0, static_cast<int>(std::ceil(std::min({ax, bx, cx}) - 0.5f)));
      const int x1 = std::min(kMapSide - 1, static_cast<int>(std::floor(std::max({ax, bx, cx}) - 0.5f)));
      const int y0 = std::max(0, static_cast<int>(std::ceil(std::min({ay, by, cy}) - 0.5f)));
      const int y1 = std::min(kMapSide - 1, static_cast<int>(std::floor(std::max({ay, by, cy}) - 0.5f)));
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          const float px = x + 0.5f, py = y + 0.5f;
          const float wa = ((bx - px) * (cy - py) - (by - py) * (cx - px)) * inv;
          const float wb = ((cx - px) * (ay - py) - (cy - py) * (ax - px)) * inv;
          const float wc = 1 - wa - wb;
          if (wa < 0 || wb < 0 || wc < 0) continue;
          float* o = &out[(static_cast<size_t>(y) * kMapSide + x) * 6];
          float len2 = 0;
          for (int k = 0; k < 3; ++k) {
            o[k] = wa * mesh.positions[i0 * 3 + k] + wb * mesh.positions[i1 * 3 + k] + wc * mesh.positions[i2 * 3 + k];
            o[3 + k] = wa * mesh.normals[i0 * 3 + k] + wb * mesh.normals[i1 * 3 + k] + wc * mesh.normals[i2 * 3 + k];
            len2 += o[3 + k] * o[3 + k];
          }
          const float s = 1 / std::sqrt(len2);
          for (int k = 3; k < 6; ++k) o[k] *= s;
          covered[static_cast<size_t>(y) * kMapSide + x] = 1;
        }
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(covered.data());
  }
  state.SetItemsProcessed(state.iterations() * kMapSide * kMapSide);
}
BENCHMARK(BM_MapTexelsPlainLoop)->Unit(benchmark::kMillisecond);

std::vector<platform::lightmapper::BakeLight> EightPointLights() {
  std::vector<platform::lightmapper::BakeLight> lights(8);
  for (int k = 0; k < 8; ++k) {
    auto& l = lights[k];
    l.type = 1;
    l.position[0] = static_cast<float>(k);
    l.position[1] = static_cast<float>(k % 3);
    l.position[2] = 3;
    l.intensity = 2;
    l.exponent = 2;
  }
  return lights;
}

std::vector<platform::lightmapper::TexelSample> MillionSamples() {
  std::vector<platform::lightmapper::TexelSample> samples(static_cast<size_t>(kMapSide) * kMapSide);
  for (size_t i = 0; i < samples.size(); ++i) {
    auto& s = samples[i];
    s.position[0] = static_cast<float>(i % kMapSide) * 0.01f;
    s.position[1] = static_cast<float>(i / kMapSide) * 0.01f;
    s.position[2] = 0;
    s.normal[0] = 0, s.normal[1] = 0, s.normal[2] = 1;
    s.covered = 1;
  }
  return samples;
}

void BM_DirectLight(benchmark::State& state) {
  const auto lights = EightPointLights();
  const auto samples = MillionSamples();
  std::vector<float> rgb(samples.size() * 3);
  const float up[3] = {0, 0, 1};
  for (auto _ : state) {
    std::fill(rgb.begin(), rgb.end(), 0.0f);
    platform::lightmapper::AddDirectLight(lights.data(), lights.size(), up, samples.data(), samples.size(),
                                          rgb.data());
    benchmark::DoNotOptimize(rgb.data());
  }
  state.SetItemsProcessed(state.iterations() * samples.size() * lights.size());
}
BENCHMARK(BM_DirectLight)->Unit(benchmark::kMillisecond);

// The same arithmetic for point lights with inverse-square falloff, written
// out without the light kinds.
void BM_DirectLightPlainLoop(benchmark::State& state) {
  const auto lights = EightPointLights();
  const auto samples = MillionSamples();
  std::vector<float> rgb(samples.size() * 3);
  for (auto _ : state) {
    std::fill(rgb.begin(), rgb.end(), 0.0f);
    for (const auto& l : lights) {
      const float k = l.intensity * l.directScale;
      for (size_t s = 0; s < samples.size(); ++s) {
        const auto& t = samples[s];
        const float lx = l.position[0] - t.position[0], ly = l.position[1] - t.position[1],
                    lz = l.position[2] - t.position[2];
        const float d = std::sqrt(lx * lx + ly * ly + lz * lz);
        const float cosN = (t.normal[0] * lx + t.normal[1] * ly + t.normal[2] * lz) / d;
        if (cosN <= 0) continue;
        const float e = cosN * std::pow(1 / d, l.exponent);
        rgb[s * 3] += l.color[0] * k * e;
        rgb[s * 3 + 1] += l.color[1] * k * e;
        rgb[s * 3 + 2] += l.color[2] * k * e;
      }
    }
    benchmark::DoNotOptimize(rgb.data());
  }
  state.SetItemsProcessed(state.iterations() * samples.size() * lights.size());
}
BENCHMARK(BM_DirectLightPlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace
