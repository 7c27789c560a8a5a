// Decoding packed render-state records beside copying the same bytes, and
// creating and releasing lights that own a pooled transformation beside new
// and delete of the same size. Both sides of each run alternately in one
// process (sideBySide.h); the ratio is the first side's median over the
// second's (aims: decoding within 10x of memcpy; lights at most 1x).
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bdaeWriter.h"
#include "collada/packedRenderState.h"
#include "orvane/video/SLight.h"
#include "sideBySide.h"

namespace {

namespace bdae = lanthorn::test::bdae;
using orvane::u32;
using orvane::u8;

constexpr int kCount = 1000000;

// A realistic mix: the full record the converter writes for a plain pass, an
// additive one without depth writes, one with only the depth function, and one
// with a colour, polygon offsets and stencil bytes.
std::vector<std::string> recordMix() {
  bdae::RenderState plain;
  bdae::RenderState additive;
  additive.blend = true;
  additive.srcFactor = additive.dstFactor = 1;
  additive.depthWrite = false;
  const bdae::PackedRenderState depthOnly{0, 0, 0x0040, 0, {}, {4}};
  const bdae::PackedRenderState offsets{0x4080, 0x0081, 0x00038E00, 0x4080, {0x80402010u, 0x3F800000u},
                                        {7, 1, 255, 0, 2, 3}};
  return {plain.encode(), additive.encode(), depthOnly.encode(), offsets.encode()};
}

void BM_DecodeRenderStatesBesideMemcpy(benchmark::State& state) {
  const std::vector<std::string> mix = recordMix();
  std::vector<u8> records;
  std::vector<u32> offsets;
  for (int i = 0; i < kCount; ++i) {
    const std::string& r = mix[static_cast<size_t>(i) % mix.size()];
    offsets.push_back(static_cast<u32>(records.size()));
    records.insert(records.end(), r.begin(), r.end());
  }
  offsets.push_back(static_cast<u32>(records.size()));
  std::vector<u8> copy(records.size());
  orvane::bench::sideBySide(
      state, "decode",
      [&] {
        orvane::video::SRenderState s;
        bool flag = false;
        u32 value = 0;
        for (int i = 0; i < kCount; ++i)
          orvane::collada::decodeRenderState(records.data() + offsets[i], offsets[i + 1] - offsets[i], s, flag, value);
        benchmark::DoNotOptimize(s);
      },
      "memcpy",
      [&] {
        for (int i = 0; i < kCount; ++i)
          std::memcpy(copy.data() + offsets[i], records.data() + offsets[i], offsets[i + 1] - offsets[i]);
        benchmark::DoNotOptimize(copy.data());
      });
}
BENCHMARK(BM_DecodeRenderStatesBesideMemcpy)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

// A light and its owned block against a heap object of the same size.
struct SameSize {
  u8 bytes[sizeof(orvane::video::SLight) + sizeof(orvane::core::matrix4)];
};

void BM_OwningLightsBesideNewDelete(benchmark::State& state) {
  orvane::bench::sideBySide(
      state, "lights",
      [] {
        for (int i = 0; i < kCount; ++i) {
          const orvane::video::SLightPtr light = orvane::video::SLight::create();
          benchmark::DoNotOptimize(light->Transformation.getWritable());
        }
      },
      "newDelete",
      [] {
        for (int i = 0; i < kCount; ++i) {
          auto object = std::make_unique<SameSize>();
          benchmark::DoNotOptimize(object.get());
        }
      });
}
BENCHMARK(BM_OwningLightsBesideNewDelete)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
