// Four-lane bilinear reads of a kernel sampler (normalised, clamp to edge,
// linear) against a plain scalar bilinear loop over the same coordinates of
// the same 1024 x 1024 RGBA image; each run does 1,000,000 four-lane reads.
#include <algorithm>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/video/IOclSampler.h"

namespace {

using namespace orvane;
using namespace orvane::video;

constexpr u32 SIZE = 1024;
constexpr u32 READS = 1000000;
// Used with a bitwise and to wrap the read number, which works only while the table's length is a
// power of two. The 65,536 coordinates are gone through about 15 times in one run of READS.
constexpr u32 COORDINATE_MASK = (1u << 16) - 1;

// The image points into this object's own texels, so a copied fixture would still refer to the
// first one's bytes; the benchmarks share one instance by reference.
struct SFixture {
  std::vector<u8> texels;
  SOclImage image;
  std::vector<SQuadFloat2> coordinates;

  SFixture() : texels(size_t(SIZE) * SIZE * 4), coordinates(COORDINATE_MASK + 1) {
    u32 seed = 1;
    // A linear congruential generator with a fixed seed, so each run gets the same texels and
    // coordinates. It returns bits 16 to 30 of the state, a value from 0 to 32,767.
    auto next = [&seed] {
      seed = seed * 214013u + 2531011u;
      return (seed >> 16) & 0x7FFF;
    };
    for (u8& b : texels) b = u8(next());
    for (SQuadFloat2& q : coordinates) {
      // The draws map to about -0.05 up to 1.042: 0 gives -0.05, 1,500 gives 0 and 32,767 gives
      // 1.0422.
      for (u32 i = 0; i < 4; ++i) {
        // A little beyond [0, 1] on both sides, as kernels' coordinates go.
        q.X[i] = f32(next()) / 30000.f - 0.05f;
        q.Y[i] = f32(next()) / 30000.f - 0.05f;
      }
    }
    image.data = texels.data();
    image.width = SIZE;
    image.height = SIZE;
    image.channelOrder = EOCO_RGBA;
    image.channelDataType = EOCT_UNORM_INT8;
  }
};

const SFixture& fixture() {
  // Built on the first call, which both benchmarks make before their timed loops.
  static const SFixture f;
  return f;
}

void SamplerBilinearReads(benchmark::State& state) {
  const SFixture& f = fixture();
  std::unique_ptr<IOclSampler> sampler(createOclSampler(1, EOAM_CLAMP_TO_EDGE, EOFM_LINEAR));
  const ReadImagef2Df read = sampler->getReadImagef2Df();
  for (auto _ : state) {
    SQuadFloat4 sum = {};
    for (u32 r = 0; r < READS; ++r) {
      SQuadFloat4 colour;
      read(colour, f.coordinates[r & COORDINATE_MASK], f.image);
      // One lane of two channels is summed per read, which keeps the result in use at little cost.
      // The scalar loop sums the same values.
      sum.X[r & 3] += colour.X[r & 3] + colour.W[r & 3];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * READS);
}
BENCHMARK(SamplerBilinearReads)->Unit(benchmark::kMillisecond);

// One lane at a time, as a hand-written bilinear loop over RGBA bytes does it.
void ScalarBilinearLoop(benchmark::State& state) {
  const SFixture& f = fixture();
  const u8* texels = f.texels.data();
  const s32 last = s32(SIZE) - 1;
  for (auto _ : state) {
    SQuadFloat4 sum = {};
    for (u32 r = 0; r < READS; ++r) {
      const SQuadFloat2& q = f.coordinates[r & COORDINATE_MASK];
      SQuadFloat4 colour;
      for (u32 lane = 0; lane < 4; ++lane) {
        const f32 x = std::clamp(q.X[lane], 0.f, 1.f) * f32(SIZE);
        const f32 y = std::clamp(q.Y[lane], 0.f, 1.f) * f32(SIZE);
        // Texel centres lie at half units, hence the 0.5. Stopping at 0 clamps the near edge and
        // lets the cast to s32 act as floor. A coordinate of 0.25 gives x = 256, a = 255.5, i0 =
        // 255 and fx = 0.5.
        const f32 a = std::max(x - 0.5f, 0.f);
        const f32 b = std::max(y - 0.5f, 0.f);
        const s32 i0 = s32(a);
        const s32 j0 = s32(b);
        const f32 fx = a - f32(i0);
        const f32 fy = b - f32(j0);
        // At the far edge x = 1024 gives i0 = 1023, and the limit makes i1 1023 too, so both
        // texels are the same one.
        const s32 i1 = std::min(i0 + 1, last);
        const s32 j1 = std::min(j0 + 1, last);
        const u8* t00 = texels + (size_t(j0) * SIZE + size_t(std::min(i0, last))) * 4;
        const u8* t10 = texels + (size_t(j0) * SIZE + size_t(i1)) * 4;
        const u8* t01 = texels + (size_t(j1) * SIZE + size_t(std::min(i0, last))) * 4;
        const u8* t11 = texels + (size_t(j1) * SIZE + size_t(i1)) * 4;
        f32 c[4];
        // The four weights sum to 1, so the result stays within the range of the bytes, which the
        // last factor scales to 0 to 1.
        for (u32 k = 0; k < 4; ++k) {
          c[k] = ((1 - fx) * (1 - fy) * t00[k] + fx * (1 - fy) * t10[k] + (1 - fx) * fy * t01[k] +
                  fx * fy * t11[k]) *
                 (1.f / 255.f);
        }
        colour.X[lane] = c[0];
        colour.Y[lane] = c[1];
        colour.Z[lane] = c[2];
        colour.W[lane] = c[3];
      }
      sum.X[r & 3] += colour.X[r & 3] + colour.W[r & 3];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * READS);
}
BENCHMARK(ScalarBilinearLoop)->Unit(benchmark::kMillisecond);

}  // namespace
