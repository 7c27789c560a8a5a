// The baker's inner loops against plain loops doing the same arithmetic:
// texel mapping of a 1024 x 1024 map (about 1 M texels) over a grid of
// triangles, direct light from 8 point lights at 1 M texels, and shadow and
// bounce rays against bare Embree loops over the same rays.
#include <embree3/rtcore.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "baker.h"
#include "lightmapper/lightmapper.h"
#include "lightmapper/lightmapperTesting.h"
#include "rays.h"

namespace {

// Texels along each side of the square map, and the side of the sample grid for direct light: 1024
// * 1024 = 1,048,576 texels.
constexpr int kMapSide = 1024;
constexpr int kGrid = 64;  // 64 x 64 quads, 8192 triangles over the UV square

// Parallel arrays indexed by vertex, with three floats for a position or normal and two for a UV.
// Each triangle is three consecutive entries in triangles.
struct GridMesh {
  std::vector<float> positions, normals, uvs;
  std::vector<uint32_t> triangles;
};

GridMesh MakeGrid() {
  GridMesh mesh;
  // Both loops include kGrid, since 64 quads in a row need 65 vertices. The mesh has 65 * 65 =
  // 4225 of them.
  for (int y = 0; y <= kGrid; ++y)
    for (int x = 0; x <= kGrid; ++x) {
      const float u = static_cast<float>(x) / kGrid, v = static_cast<float>(y) / kGrid;
      mesh.positions.insert(mesh.positions.end(), {u * 10, v * 10, std::sin(u * 6) * 0.5f});
      // The exact normal of the wave. With x = 10u and z = 0.5 sin(6u), the slope dz/dx is 0.3
      // cos(6u), so the normal is (-0.3 cos(6u), 0, 1) divided by its length.
      const float nx = -std::cos(u * 6) * 0.3f, len = std::sqrt(nx * nx + 1);
      mesh.normals.insert(mesh.normals.end(), {nx / len, 0, 1 / len});
      mesh.uvs.insert(mesh.uvs.end(), {u, v});
    }
  for (int y = 0; y < kGrid; ++y)
    for (int x = 0; x < kGrid; ++x) {
      // Rows are 65 vertices apart. For x = 0, y = 1 the corners are a = 65, b = 66, c = 130 and d
      // = 131. The two triangles share the diagonal a-d and wind the same way in UV space.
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
  // Counts every texel of the map, covered or not, as the plain loop does, so the two rates
  // compare.
  state.SetItemsProcessed(state.iterations() * kMapSide * kMapSide);
}
BENCHMARK(BM_MapTexels)->Unit(benchmark::kMillisecond);

// The plain loop: per triangle, the texel centres of its box, barycentric
// weights, interpolated point and normalised normal.
void BM_MapTexelsPlainLoop(benchmark::State& state) {
  const GridMesh mesh = MakeGrid();
  // Six floats a texel: the point, then the normal. Coverage is kept apart in a byte array.
  std::vector<float> out(static_cast<size_t>(kMapSide) * kMapSide * 6);
  std::vector<uint8_t> covered(static_cast<size_t>(kMapSide) * kMapSide);
  for (auto _ : state) {
    // Only the coverage is cleared. Values in out mean something only where covered is 1, so old
    // ones there do no harm.
    std::fill(covered.begin(), covered.end(), 0);
    for (size_t t = 0; t < mesh.triangles.size(); t += 3) {
      const uint32_t i0 = mesh.triangles[t], i1 = mesh.triangles[t + 1], i2 = mesh.triangles[t + 2];
      // UVs are scaled to texel units, in which the centre of texel x lies at x + 0.5.
      const float ax = mesh.uvs[i0 * 2] * kMapSide, ay = mesh.uvs[i0 * 2 + 1] * kMapSide;
      const float bx = mesh.uvs[i1 * 2] * kMapSide, by = mesh.uvs[i1 * 2 + 1] * kMapSide;
      const float cx = mesh.uvs[i2 * 2] * kMapSide, cy = mesh.uvs[i2 * 2 + 1] * kMapSide;
      // One over twice the signed UV area, so the weights come out positive inside for either
      // winding. A grid quad is 16 texels wide, which gives 1 / 256 for each triangle. A triangle
      // with no UV area would divide by zero here; the grid has none.
      const float inv = 1 / ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax));
      // The first and last texels whose centres lie within the box, clamped to the map. An edge at
      // 16 gives ceil(15.5) = 16, with its centre at 16.5; an edge at 32 gives floor(31.5) = 31,
      // with its centre at 31.5.
      const int x0 = std::max(0, static_cast<int>(std::ceil(std::min({ax, bx, cx}) - 0.5f)));
      const int x1 = std::min(kMapSide - 1, static_cast<int>(std::floor(std::max({ax, bx, cx}) - 0.5f)));
      const int y0 = std::max(0, static_cast<int>(std::ceil(std::min({ay, by, cy}) - 0.5f)));
      const int y1 = std::min(kMapSide - 1, static_cast<int>(std::floor(std::max({ay, by, cy}) - 0.5f)));
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          const float px = x + 0.5f, py = y + 0.5f;
          // Each weight is the area of the triangle formed by the texel centre and the opposite
          // edge, divided by the whole. The third follows because the weights sum to 1.
          const float wa = ((bx - px) * (cy - py) - (by - py) * (cx - px)) * inv;
          const float wb = ((cx - px) * (ay - py) - (cy - py) * (ax - px)) * inv;
          const float wc = 1 - wa - wb;
          // A weight of zero passes, so centres exactly on an edge are kept. The diagonal of each
          // quad runs through 16 centres, which both triangles write, the later one last. A strict
          // test would leave them as holes.
          if (wa < 0 || wb < 0 || wc < 0) continue;
          float* o = &out[(static_cast<size_t>(y) * kMapSide + x) * 6];
          float len2 = 0;
          for (int k = 0; k < 3; ++k) {
            o[k] = wa * mesh.positions[i0 * 3 + k] + wb * mesh.positions[i1 * 3 + k] + wc * mesh.positions[i2 * 3 + k];
            o[3 + k] = wa * mesh.normals[i0 * 3 + k] + wb * mesh.normals[i1 * 3 + k] + wc * mesh.normals[i2 * 3 + k];
            len2 += o[3 + k] * o[3 + k];
          }
          // A blend of unit normals is shorter than 1 wherever they differ, so it is scaled back
          // to unit length.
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

// Eight lights at height 3, with x from 0 to 7 and y cycling through 0, 1 and 2. The fields not
// set here keep the defaults of BakeLight, and the plain loop reads its colour and directScale
// from there too.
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

// A flat 1024 x 1024 grid of points 0.01 apart, from 0 to 10.23 on both axes, all covered and
// facing up. Every light from EightPointLights() is above it, so no texel faces away from one.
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
  // An item is one texel lit by one light: 1,048,576 * 8 = 8,388,608 in each iteration.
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
    // The loop adds each light to what is already there, so without the clear the sums would carry
    // over from one iteration to the next.
    std::fill(rgb.begin(), rgb.end(), 0.0f);
    for (const auto& l : lights) {
      const float k = l.intensity * l.directScale;
      for (size_t s = 0; s < samples.size(); ++s) {
        const auto& t = samples[s];
        const float lx = l.position[0] - t.position[0], ly = l.position[1] - t.position[1],
                    lz = l.position[2] - t.position[2];
        const float d = std::sqrt(lx * lx + ly * ly + lz * lz);
        // Dividing by the distance turns the dot product into a cosine without normalising the
        // vector first. The distance is at least 3 here, so it cannot be zero.
        const float cosN = (t.normal[0] * lx + t.normal[1] * ly + t.normal[2] * lz) / d;
        if (cosN <= 0) continue;
        // With exponent 2 this is the inverse square: a light 3 units away contributes cosN / 9.
        // The exponent stays a runtime value read from the light.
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

// --- Rays ---------------------------------------------------------------------
// A harbour-like scene of about 20,000 triangles (a quay of 5,000 and 1,250
// crates and sheds of 12 each); shadow and bounce rays through the baker's
// own path against bare Embree loops over the same rays, precomputed.

namespace {

// Triangle soup in indexed form. positions ends with one extra float, so vertexCount, and not the
// size of the array, states how many vertices there are.
struct HarbourScene {
  std::vector<float> positions;  // float3, 4 bytes of padding after the last
  std::vector<float> normals;
  std::vector<uint32_t> indices;
  uint32_t vertexCount = 0;
};

void HarbourQuad(HarbourScene& scene, const float a[3], const float b[3], const float c[3], const float d[3],
                 const float n[3]) {
  // Taken before the count goes up, so the indices refer to the four vertices added below. They
  // are never shared with another quad, which keeps normals flat across each face.
  const uint32_t base = scene.vertexCount;
  for (const float* p : {a, b, c, d}) {
    scene.positions.insert(scene.positions.end(), p, p + 3);
    scene.normals.insert(scene.normals.end(), n, n + 3);
  }
  scene.vertexCount += 4;
  scene.indices.insert(scene.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

const HarbourScene& Harbour() {
  static const HarbourScene scene = [] {
    HarbourScene s;
    const float up[3] = {0, 0, 1};
    const int cells = 50;  // 5,000 triangles of quay
    for (int y = 0; y < cells; ++y)
      for (int x = 0; x < cells; ++x) {
        // Cells are 4 units wide, so 50 of them span the quay from 0 to 200 on both axes. The ray
        // points, UVs and texel scale below rely on that 200.
        const float x0 = x * 4.0f, y0 = y * 4.0f;
        const float a[3] = {x0, y0, 0}, b[3] = {x0 + 4, y0, 0}, c[3] = {x0 + 4, y0 + 4, 0}, d[3] = {x0, y0 + 4, 0};
        HarbourQuad(s, a, b, c, d, up);
      }
    uint32_t seed = 12345;
    const auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      // Dropping the low 8 bits leaves 24, which a float holds exactly; dividing by 2^24 =
      // 16777216 gives a value from 0 up to but not including 1.
      return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int k = 0; k < 1250; ++k) {  // boxes: 6 faces, 12 triangles
      // Centres lie between 2 and 198, half-widths between 0.5 and 3.5, heights between 1 and 9.
      // Boxes may overlap or reach slightly past the edge of the quay. The order of the draws
      // fixes the scene, so adding one moves every later box.
      const float cx = next() * 196 + 2, cy = next() * 196 + 2;
      const float hx = 0.5f + next() * 3, hy = 0.5f + next() * 3, h = 1 + next() * 8;
      const float p[8][3] = {{cx - hx, cy - hy, 0}, {cx + hx, cy - hy, 0}, {cx + hx, cy + hy, 0},
                             {cx - hx, cy + hy, 0}, {cx - hx, cy - hy, h}, {cx + hx, cy - hy, h},
                             {cx + hx, cy + hy, h}, {cx - hx, cy + hy, h}};
      const float nz[3] = {0, 0, 1}, nd[3] = {0, 0, -1}, nx[3] = {1, 0, 0}, nxm[3] = {-1, 0, 0};
      const float ny[3] = {0, 1, 0}, nym[3] = {0, -1, 0};
      // Corners 0 to 3 are the base and 4 to 7 lie above them in the same order. Each face lists
      // its corners counterclockwise as seen from outside, so the winding agrees with the normal
      // passed in.
      HarbourQuad(s, p[4], p[5], p[6], p[7], nz);
      HarbourQuad(s, p[0], p[3], p[2], p[1], nd);
      HarbourQuad(s, p[1], p[2], p[6], p[5], nx);
      HarbourQuad(s, p[0], p[4], p[7], p[3], nxm);
      HarbourQuad(s, p[3], p[7], p[6], p[2], ny);
      HarbourQuad(s, p[0], p[1], p[5], p[4], nym);
    }
    s.positions.push_back(0);  // the padding Embree reads past the last vertex
    return s;
  }();
  return scene;
}

// The scene in the baker's own form. The device is declared first because it is passed to the
// RayScene, and members are destroyed in reverse order, so the scene goes before its device. The
// surface points straight into the arrays of Harbour(), which is finished earlier and therefore
// destroyed later.
struct HarbourRays {
  platform::lightmapper::RayDevice device;
  std::unique_ptr<platform::lightmapper::RayScene> rays;
  HarbourRays() {
    const HarbourScene& h = Harbour();
    platform::lightmapper::RaySurface surface;
    surface.positions = h.positions.data();
    surface.normals = h.normals.data();
    surface.vertexCount = h.vertexCount;
    surface.indices = h.indices.data();
    surface.triangleCount = static_cast<uint32_t>(h.indices.size() / 3);
    surface.renderStats = 0x36A0;
    // A single group that ends at the last triangle. groupEnds and groupMaterials run in parallel,
    // so the group needs an entry in both, here a null material.
    surface.groupEnds.push_back(surface.triangleCount);
    surface.groupMaterials.push_back(nullptr);
    std::vector<platform::lightmapper::RaySurface> surfaces;
    surfaces.push_back(std::move(surface));
    rays = std::make_unique<platform::lightmapper::RayScene>(device, std::move(surfaces));
  }
};

// Built on the first call, which the benchmarks make before their timed loops, and shared by the
// shadow and bounce runs.
HarbourRays& TheHarbourRays() {
  static HarbourRays rays;
  return rays;
}

// Points on the quay, a 256 x 256 grid, facing up.
constexpr int kRayPoints = 256;
// Maps k to the centre of a grid cell, row by row. Cells are 200 / 256 = 0.78125 wide, so k = 257
// is column 1, row 1, at (1.171875, 1.171875). k has to stay below 65536, or the point leaves the
// quay.
void HarbourPoint(int k, float p[3]) {
  p[0] = (k % kRayPoints + 0.5f) * 200.0f / kRayPoints;
  p[1] = (k / kRayPoints + 0.5f) * 200.0f / kRayPoints;
  p[2] = 0;
}

// Hangs over the middle of the quay at height 30, well above the tallest box at 9, so it is not
// inside any of them.
platform::lightmapper::BakeLight HarbourLamp() {
  platform::lightmapper::BakeLight light;
  light.type = 1;
  light.position[0] = 100, light.position[1] = 100, light.position[2] = 30;
  return light;
}

void BM_ShadowRaysThroughTheBaker(benchmark::State& state) {
  HarbourRays& h = TheHarbourRays();
  const platform::lightmapper::BakeLight light = HarbourLamp();
  platform::lightmapper::BakeSettings settings;
  const float n[3] = {0, 0, 1};
  float sum = 0;
  for (auto _ : state) {
    for (int k = 0; k < kRayPoints * kRayPoints; ++k) {
      float p[3];
      HarbourPoint(k, p);
      // Made anew for each point from its index, so every iteration passes the same arguments.
      platform::lightmapper::SampleRandom random(0, static_cast<uint64_t>(k), 1);
      sum += platform::lightmapper::ShadowFactor(*h.rays, light, settings, p, n, random);
    }
  }
  // Using the sum keeps the compiler from dropping the calls whose results feed it.
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kRayPoints * kRayPoints);
}
BENCHMARK(BM_ShadowRaysThroughTheBaker)->Unit(benchmark::kMillisecond);

// The same rays, precomputed, through rtcOccluded1 or rtcOccluded8.
std::vector<RTCRay> HarbourShadowRays() {
  const platform::lightmapper::BakeLight light = HarbourLamp();
  std::vector<RTCRay> rays(kRayPoints * kRayPoints);
  for (int k = 0; k < kRayPoints * kRayPoints; ++k) {
    float p[3];
    HarbourPoint(k, p);
    // Lifts the origin off the quay. With tnear at 0, a ray starting exactly on the surface could
    // hit the triangle it starts from.
    p[2] += 0.005f;
    RTCRay& r = rays[k];
    // Zeroes the fields not set below, such as time and flags.
    r = RTCRay{};
    float d[3] = {light.position[0] - p[0], light.position[1] - p[1], light.position[2] - p[2]};
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    r.org_x = p[0], r.org_y = p[1], r.org_z = p[2];
    r.dir_x = d[0] / len, r.dir_y = d[1] / len, r.dir_z = d[2] / len;
    // The direction has unit length, so tfar is a distance, and the ray stops 0.005 short of the
    // lamp. The mask must share a bit with the geometry mask set in HarbourBareScene(): 0x400 &
    // 0x2400 is not zero.
    r.tnear = 0, r.tfar = len - 0.005f, r.mask = 0x400;
  }
  return rays;
}

RTCScene HarbourBareScene() {
  // Initialised before the scene, whose lambda uses it. Both are made once and shared by every
  // bare Embree benchmark.
  static RTCDevice device = rtcNewDevice("threads=1");
  static RTCScene scene = [] {
    const HarbourScene& h = Harbour();
    RTCScene s = rtcNewScene(device);
    RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    // Shared buffers are read in place and not copied, so the arrays must outlive the scene;
    // Harbour() is static for that reason too. The stride is 12 bytes for both, three floats or
    // three indices.
    rtcSetSharedGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, h.positions.data(), 0, 12,
                               h.vertexCount);
    rtcSetSharedGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, h.indices.data(), 0, 12,
                               h.indices.size() / 3);
    // 0x2400 is 0x2000 | 0x400, so both the shadow rays (0x400) and the bounce and sky rays
    // (0x2000) can hit this geometry.
    rtcSetGeometryMask(g, 0x2400);
    // A geometry has to be committed before the scene that holds it is. After attaching, the scene
    // keeps its own reference, so the local one can be released.
    rtcCommitGeometry(g);
    rtcAttachGeometry(s, g);
    rtcReleaseGeometry(g);
    rtcSetSceneBuildQuality(s, RTC_BUILD_QUALITY_MEDIUM);
    rtcCommitScene(s);
    return s;
  }();
  return scene;
}

void BM_ShadowRaysBareOccluded1(benchmark::State& state) {
  const RTCScene scene = HarbourBareScene();
  const std::vector<RTCRay> source = HarbourShadowRays();
  std::vector<RTCRay> rays = source;
  int open = 0;
  for (auto _ : state) {
    // An occluded ray gets its tfar set to minus infinity, so the rays must be restored before
    // each pass; otherwise later passes would trace rays that are already finished. The copy is
    // part of the measured time.
    rays = source;
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    for (RTCRay& r : rays) {
      rtcOccluded1(scene, &context, &r);
      // tfar stays as it was when nothing is in the way, so this counts the points the lamp
      // reaches.
      open += r.tfar >= 0 ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(open);
  state.SetItemsProcessed(state.iterations() * kRayPoints * kRayPoints);
}
BENCHMARK(BM_ShadowRaysBareOccluded1)->Unit(benchmark::kMillisecond);

void BM_ShadowRaysBareOccluded8(benchmark::State& state) {
  const RTCScene scene = HarbourBareScene();
  const std::vector<RTCRay> source = HarbourShadowRays();
  // 65,536 rays make exactly 8192 packets, so no lane is left empty and one mask can serve for all
  // of them.
  std::vector<RTCRay8> packets(source.size() / 8);
  for (size_t k = 0; k < source.size(); ++k) {
    // Turns an array of rays into packets with one array per field: ray 13 goes to packet 1, lane
    // 5.
    RTCRay8& p = packets[k / 8];
    const size_t i = k % 8;
    const RTCRay& r = source[k];
    p.org_x[i] = r.org_x, p.org_y[i] = r.org_y, p.org_z[i] = r.org_z;
    p.dir_x[i] = r.dir_x, p.dir_y[i] = r.dir_y, p.dir_z[i] = r.dir_z;
    p.tnear[i] = r.tnear, p.tfar[i] = r.tfar, p.mask[i] = r.mask, p.time[i] = 0, p.id[i] = 0, p.flags[i] = 0;
  }
  const std::vector<RTCRay8> fresh = packets;
  // Embree requires this mask to be aligned to 32 bytes for packets of 8; -1 marks a lane as
  // active.
  alignas(32) int valid[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  for (auto _ : state) {
    packets = fresh;
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    for (RTCRay8& p : packets) rtcOccluded8(valid, scene, &context, &p);
  }
  benchmark::DoNotOptimize(packets.data());
  state.SetItemsProcessed(state.iterations() * kRayPoints * kRayPoints);
}
BENCHMARK(BM_ShadowRaysBareOccluded8)->Unit(benchmark::kMillisecond);

constexpr uint32_t kBounceRays = 16;  // per point, on a 128 x 128 grid of the quay
constexpr int kBouncePoints = 128 * 128;

void BM_BounceRaysThroughTheBaker(benchmark::State& state) {
  HarbourRays& h = TheHarbourRays();
  platform::lightmapper::BakeSettings settings;
  settings.fgRays = kBounceRays;
  const std::vector<platform::lightmapper::BakeLight> lights;  // the bounce's own cost only
  std::vector<platform::lightmapper::BakeMap> maps;
  platform::lightmapper::BakeContext context;
  context.rays = h.rays.get();
  context.settings = &settings;
  context.lights = &lights;
  context.maps = &maps;
  // One entry for the only surface in the ray scene. It is -1 and not an index because maps is
  // empty.
  context.mapOfSurface.assign(1, -1);
  const float n[3] = {0, 0, 1};
  float sum = 0;
  for (auto _ : state) {
    for (int k = 0; k < kBouncePoints; ++k) {
      float p[3];
      // Takes every fourth point of the grid. The largest index is 16383 * 4 = 65532, still below
      // the 65536 that HarbourPoint() allows.
      HarbourPoint(k * 4, p);
      platform::lightmapper::SampleRandom random(0, static_cast<uint64_t>(k), 2);
      float rgb[3];
      platform::lightmapper::GatherBounce(context, p, n, random, rgb);
      sum += rgb[0];
    }
  }
  benchmark::DoNotOptimize(sum);
  // Counts rays, not points: 16384 * 16 = 262,144 in each iteration, the same number as the bare
  // loop.
  state.SetItemsProcessed(state.iterations() * kBouncePoints * kBounceRays);
}
BENCHMARK(BM_BounceRaysThroughTheBaker)->Unit(benchmark::kMillisecond);

void BM_BounceRaysBareIntersect1(benchmark::State& state) {
  const RTCScene scene = HarbourBareScene();
  // Cosine-weighted directions about +Z from each point, as many as the baker casts.
  std::vector<RTCRayHit> source(static_cast<size_t>(kBouncePoints) * kBounceRays);
  for (int k = 0; k < kBouncePoints; ++k) {
    float p[3];
    HarbourPoint(k * 4, p);
    platform::lightmapper::SampleRandom random(0, static_cast<uint64_t>(k), 2);
    for (uint32_t r = 0; r < kBounceRays; ++r) {
      // Two draws per ray in a fixed order. All the rays are made before the timed loop, so random
      // numbers and trigonometry cost nothing in this measurement.
      const float u1 = random.Next(), u2 = random.Next();
      // A point spread evenly over the unit disc, raised to the hemisphere, gives cosine
      // weighting. For u1 = 0.25 the radius is 0.5 and the height sqrt(0.75) = 0.866, together a
      // unit vector. The max below keeps rounding from putting a negative number under the root.
      const float radius = std::sqrt(u1), phi = 6.2831853f * u2;
      RTCRayHit& ray = source[static_cast<size_t>(k) * kBounceRays + r];
      ray = RTCRayHit{};
      ray.ray.org_x = p[0], ray.ray.org_y = p[1], ray.ray.org_z = 0.005f;
      ray.ray.dir_x = radius * std::cos(phi), ray.ray.dir_y = radius * std::sin(phi);
      ray.ray.dir_z = std::sqrt(std::max(0.0f, 1 - u1));
      ray.ray.tnear = 0, ray.ray.tfar = INFINITY, ray.ray.mask = 0x2000;
      // rtcIntersect1 writes geomID only on a hit, so it has to start out invalid for a miss to be
      // recognised.
      ray.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    }
  }
  std::vector<RTCRayHit> rays = source;
  unsigned hits = 0;
  for (auto _ : state) {
    // A hit shortens tfar and fills in geomID. Starting from the source again keeps hits of the
    // previous pass from being counted or from limiting the search.
    rays = source;
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    for (RTCRayHit& ray : rays) {
      rtcIntersect1(scene, &context, &ray);
      hits += ray.hit.geomID != RTC_INVALID_GEOMETRY_ID ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * kBouncePoints * kBounceRays);
}
BENCHMARK(BM_BounceRaysBareIntersect1)->Unit(benchmark::kMillisecond);

}  // namespace

// --- A whole bake ---------------------------------------------------------------
// The quay baked at side x side texels (1024: 1 M) under the sky, four lights
// and one bounce of 300 rays, on 1 or 2 workers; against bare loops casting
// the same numbers of occlusion rays (4 shadow and 300 sky a texel) and
// closest-hit rays (300 a texel) from the same points.

namespace {

// Copies a range of Harbour() triangles into a new mesh with one UV layer and one material group.
// The calls nest: each layer or group is ended before the next part begins, and the mesh is ended
// last.
ILBMeshHandle HarbourMesh(ILBManagerHandle manager, ILBSceneHandle scene, const char16_t* name, uint32_t firstTriangle,
                          uint32_t triangleCount) {
  const HarbourScene& h = Harbour();
  // The mesh refers to its material by this name, so the same string goes to ILBCreateMaterial and
  // to ILBBeginMaterialGroup.
  const std::u16string material = std::u16string(u"Material_") + name;
  ILBMaterialHandle m = nullptr;
  ILBCreateMaterial(scene, material.c_str(), &m);
  const ILBLinearRGBA grey{0.5f, 0.5f, 0.5f, 1};
  ILBSetMaterialColor(m, 0, &grey);
  // The triangles' own corners, with quay-wide UVs.
  std::vector<ILBVec3> positions, normals;
  std::vector<ILBVec2> uvs;
  std::vector<int32_t> indices;
  for (uint32_t t = firstTriangle; t < firstTriangle + triangleCount; ++t)
    for (int c = 0; c < 3; ++c) {
      // Corners are copied out one by one, so the new indices simply count up: 5,000 triangles
      // become 15,000 vertices.
      const uint32_t v = h.indices[t * 3 + c];
      const float* p = &h.positions[v * 3];
      positions.push_back({p[0], p[1], p[2]});
      normals.push_back({h.normals[v * 3], h.normals[v * 3 + 1], h.normals[v * 3 + 2]});
      // Seen from above, the quay fills the UV square from 0 to 1. Vertical crate walls collapse
      // to lines in this mapping, but only the quay is baked.
      uvs.push_back({p[0] / 200.0f, p[1] / 200.0f});
      indices.push_back(static_cast<int32_t>(indices.size()));
    }
  ILBMeshHandle mesh = nullptr;
  ILBBeginMesh(manager, name, &mesh);
  ILBAddVertexData(mesh, positions.data(), normals.data(), static_cast<int32_t>(positions.size()));
  ILBBeginUVLayer(mesh, u"uv0");
  ILBAddUVData(mesh, uvs.data(), static_cast<int32_t>(uvs.size()));
  ILBEndUVLayer(mesh);
  ILBBeginMaterialGroup(mesh, material.c_str());
  ILBAddTriangleData(mesh, indices.data(), static_cast<int32_t>(indices.size()));
  ILBEndMaterialGroup(mesh);
  ILBEndMesh(mesh);
  return mesh;
}

// Runs a complete bake through the public interface, with the map side and the worker count as
// arguments. Creating the manager, meshes and scene is inside the timed loop, so it counts as
// well.
void BM_HarbourBake(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const int workers = static_cast<int>(state.range(1));
  platform::lightmapper_testing::SetWorkerCount(workers);
  const std::string config = "/tmp/lightmapper_bench_config.xml";
  // The temporary stream closes at the end of the statement, so the whole file is on disk before a
  // job is given its path.
  std::ofstream(config) << "<ILConfig><GISettings><enableGI>true</enableGI><fgRays>300</fgRays></GISettings>"
                           "<RenderSettings><maxShadowRays>1</maxShadowRays></RenderSettings></ILConfig>";
  for (auto _ : state) {
    ILBSetStringEncodingImp(2);
    ILBManagerHandle manager = nullptr;
    ILBCreateManagerImp(5, u"beast/temp/", 1, &manager);
    ILBSceneHandle scene = nullptr;
    ILBBeginScene(manager, u"Harbour", &scene);
    ILBSetSceneUpVector(scene, 4);
    const ILBMatrix4x4 identity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    const ILBMeshHandle quayMesh = HarbourMesh(manager, scene, u"Quay", 0, 5000);
    // Everything after the quay: 20,000 - 5,000 = 15,000 triangles. The split relies on Harbour()
    // adding the quay first.
    const ILBMeshHandle crateMesh =
        HarbourMesh(manager, scene, u"Crates", 5000, static_cast<uint32_t>(Harbour().indices.size() / 3) - 5000);
    ILBInstanceHandle quay = nullptr, crates = nullptr;
    ILBCreateInstance(scene, quayMesh, u"Quay", &identity, &quay);
    ILBCreateInstance(scene, crateMesh, u"Crates", &identity, &crates);
    const ILBLinearRGB white{1, 1, 1};
    for (int k = 0; k < 4; ++k) {
      ILBMatrix4x4 frame = identity;
      // Elements 3, 7 and 11 hold the translation. The four lamps stand at x and y of 50 or 150
      // and height 20; k = 3 gives (150, 150, 20). BM_HarbourBareLoops aims at the same places.
      frame.m[3] = 50.0f + 100.0f * (k % 2), frame.m[7] = 50.0f + 100.0f * (k / 2), frame.m[11] = 20;
      ILBLightHandle light = nullptr;
      ILBCreatePointLight(scene, u"Lamp", &frame, &white, &light);
    }
    ILBLightHandle sky = nullptr;
    ILBCreateSkyLight(scene, u"Sky", &identity, &white, &sky);
    ILBEndScene(scene);
    const std::u16string configPath(config.begin(), config.end());
    ILBJobHandle job = nullptr;
    ILBCreateJob(manager, u"Bake", scene, configPath.c_str(), &job);
    ILBPassHandle pass = nullptr;
    ILBCreateIlluminationPass(job, u"Light", 2, &pass);
    ILBTargetHandle target = nullptr;
    ILBCreateTextureTarget(job, u"Quay", side, side, &target);
    ILBAddPassToTarget(target, pass);
    ILBTargetEntityHandle entity = nullptr;
    // Only the quay is a bake target. The crates are in the scene to block and reflect light.
    ILBAddBakeInstance(target, quay, &entity);
    // Texels per unit of length: 256 / 200 = 1.28 or 1024 / 200 = 5.12, which makes the map span
    // the quay exactly.
    ILBSetTexelScale(entity, static_cast<float>(side) / 200.0f);
    ILBStartJob(job, 0, 1);
    int32_t running = 1;
    while (running != 0 && ILBIsJobRunning(job, &running) == ILB_ST_SUCCESS) ILBWaitJobDone(job, -1);
  }
  std::remove(config.c_str());
  state.SetItemsProcessed(state.iterations() * side * side);
}
// One iteration each, because a bake is long. Real time is used since the work is spread over
// worker threads, which the CPU time of the calling thread would not include.
BENCHMARK(BM_HarbourBake)->Args({256, 1})->Args({256, 2})->Args({1024, 2})->Iterations(1)->UseRealTime()
    ->Unit(benchmark::kSecond);

// The same numbers of rays from the same texel points, bare: per texel 4
// shadow rays toward the lamps, 300 sky occlusion rays and 300 closest-hit
// rays, cosine-weighted about +Z.
void BM_HarbourBareLoops(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const RTCScene scene = HarbourBareScene();
  uint64_t answers = 0;
  for (auto _ : state) {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) {
        // Texel centres spread over the 200-unit quay. At side 256 these are the points
        // HarbourPoint() gives.
        const float px = (i + 0.5f) * 200.0f / side, py = (j + 0.5f) * 200.0f / side;
        for (int k = 0; k < 4; ++k) {
          const float lx = 50.0f + 100.0f * (k % 2), ly = 50.0f + 100.0f * (k / 2);
          float d[3] = {lx - px, ly - py, 20 - 0.005f};
          // The ray starts at height 0.005, so the vertical part above is 20 - 0.005 and the
          // length is measured from the lifted origin.
          const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
          RTCRay r{};
          r.org_x = px, r.org_y = py, r.org_z = 0.005f;
          r.dir_x = d[0] / len, r.dir_y = d[1] / len, r.dir_z = d[2] / len;
          r.tnear = 0, r.tfar = len - 0.005f, r.mask = 0x400;
          rtcOccluded1(scene, &context, &r);
          answers += r.tfar < 0 ? 1 : 0;
        }
        // Seeded with the texel's row-major index, widened to 64 bits before the multiplication,
        // so each texel has its own number.
        platform::lightmapper::SampleRandom random(0, static_cast<uint64_t>(j) * side + i, 7);
        for (int k = 0; k < 600; ++k) {
          const float u1 = random.Next(), u2 = random.Next();
          const float radius = std::sqrt(u1), phi = 6.2831853f * u2;
          const float dx = radius * std::cos(phi), dy = radius * std::sin(phi), dz = std::sqrt(std::max(0.0f, 1 - u1));
          // The first 300 directions only ask whether anything blocks the sky; the other 300 look
          // for the nearest surface, as a bounce does. Rays are built in place here, so their
          // setup is part of the time.
          if (k < 300) {
            RTCRay r{};
            r.org_x = px, r.org_y = py, r.org_z = 0.005f;
            r.dir_x = dx, r.dir_y = dy, r.dir_z = dz;
            r.tnear = 0, r.tfar = INFINITY, r.mask = 0x2000;
            rtcOccluded1(scene, &context, &r);
            answers += r.tfar < 0 ? 1 : 0;
          } else {
            RTCRayHit r{};
            r.ray.org_x = px, r.ray.org_y = py, r.ray.org_z = 0.005f;
            r.ray.dir_x = dx, r.ray.dir_y = dy, r.ray.dir_z = dz;
            r.ray.tnear = 0, r.ray.tfar = INFINITY, r.ray.mask = 0x2000;
            r.hit.geomID = RTC_INVALID_GEOMETRY_ID;
            rtcIntersect1(scene, &context, &r);
            // Only keeps the result in use. A miss adds the invalid id, so answers is not a count
            // of hits.
            answers += r.hit.geomID;
          }
        }
      }
  }
  benchmark::DoNotOptimize(answers);
  state.SetItemsProcessed(state.iterations() * side * side);
}
// Casts all its rays on the calling thread, so the bake with one worker is the closest match at
// side 256.
BENCHMARK(BM_HarbourBareLoops)->Arg(256)->Arg(1024)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
