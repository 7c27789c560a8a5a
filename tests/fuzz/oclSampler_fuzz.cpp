// libFuzzer target of the kernel samplers and texel fetches: fuzzed sampler
// settings, image sizes and formats, and four-lane float and integer
// coordinates, read through all twelve read functions. Images over plain
// buffers have exactly the bytes they describe; records over a texture get
// fuzzed sizes and formats against the texture's exact host copy, so
// AddressSanitizer sees any read outside the texels.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "orvane/video/CNullTexture.h"
#include "orvane/video/IOclSampler.h"

namespace {

using namespace orvane;
using namespace orvane::video;

// Draws sampler settings from the input, then an image record in one of two forms, and reads
// through the sampler until the input is used up. A flag chooses between a plain buffer and a
// texture's host copy. Channel order and type may be arbitrary numbers in both forms, so the size
// and fetch code also meets values outside the enums. The texel memory is set up once and stays in
// place for the whole read loop.
u32 pickOrder(FuzzedDataProvider& input) {
  // Mostly table values, sometimes anything.
  return input.ConsumeBool() ? EOCO_R + input.ConsumeIntegralInRange<u32>(0, 13)
                             : input.ConsumeIntegral<u32>();
}

u32 pickType(FuzzedDataProvider& input) {
  return input.ConsumeBool() ? EOCT_SNORM_INT8 + input.ConsumeIntegralInRange<u32>(0, 15)
                             : input.ConsumeIntegral<u32>();
}

// Mixes four kinds of coordinate: any finite float, values a few repeats around the normalized 0
// to 1 range, exact half steps, and a moderate range. In the third, 7 gives 3.5, the centre of
// texel 3 in unnormalized coordinates, and 8 gives 4.0, the edge between two texels.
f32 pickFloat(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
      return input.ConsumeFloatingPoint<f32>();
    case 1:
      return input.ConsumeFloatingPointInRange<f32>(-3.f, 3.f);
    case 2:
      return f32(input.ConsumeIntegralInRange<s32>(-40, 40)) * 0.5f;
    default:
      return input.ConsumeFloatingPointInRange<f32>(-100.f, 100.f);
  }
}

// Each call takes input for its coordinates while any is left, which is what ends the callers'
// loops. The 2D and 3D reads share X and Y.
void readAll(const IOclSampler& sampler, const SOclImage& image, FuzzedDataProvider& input) {
  SQuadFloat2 f2;
  SQuadFloat4 f4;
  SQuadInt2 i2;
  SQuadInt4 i4;
  for (u32 lane = 0; lane < 4; ++lane) {
    f2.X[lane] = f4.X[lane] = pickFloat(input);
    f2.Y[lane] = f4.Y[lane] = pickFloat(input);
    f4.Z[lane] = pickFloat(input);
    f4.W[lane] = pickFloat(input);
    i2.X[lane] = i4.X[lane] = input.ConsumeIntegral<s32>();
    // Y stays near the image, reaching past both edges even at the largest height of 20, while X,
    // Z and W take any value.
    i2.Y[lane] = i4.Y[lane] = input.ConsumeIntegralInRange<s32>(-20, 20);
    i4.Z[lane] = input.ConsumeIntegral<s32>();
    i4.W[lane] = input.ConsumeIntegral<s32>();
  }
  SQuadFloat4 rf;
  SQuadInt4 ri;
  SQuadUInt4 ru;
  // Results are overwritten and never compared; only the memory accesses matter here.
  sampler.getReadImagef2Df()(rf, f2, image);
  sampler.getReadImagef2Di()(rf, i2, image);
  sampler.getReadImagei2Df()(ri, f2, image);
  sampler.getReadImagei2Di()(ri, i2, image);
  sampler.getReadImageui2Df()(ru, f2, image);
  sampler.getReadImageui2Di()(ru, i2, image);
  sampler.getReadImagef3Df()(rf, f4, image);
  sampler.getReadImagef3Di()(rf, i4, image);
  sampler.getReadImagei3Df()(ri, f4, image);
  sampler.getReadImagei3Di()(ri, i4, image);
  sampler.getReadImageui3Df()(ru, f4, image);
  sampler.getReadImageui3Di()(ru, i4, image);
  f32 texel[4];
  // No sampler is passed, so the fetch gets lane 0's integer coordinates as they are.
  fetchTexelf(image, i4.X[0], i4.Y[0], i4.Z[0], texel);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const u8 normalized = input.ConsumeIntegral<u8>();
  const u32 addressing = input.ConsumeBool() ? EOAM_NONE + input.ConsumeIntegralInRange<u32>(0, 5)
                                             : input.ConsumeIntegral<u32>();
  const u32 filter = EOFM_NEAREST + input.ConsumeIntegralInRange<u32>(0, 2);
  std::unique_ptr<IOclSampler> sampler(createOclSampler(normalized, addressing, filter));
  // Addressing can be any number, so a null sampler is an expected result and ends the run.
  if (!sampler) return 0;

  if (input.ConsumeBool()) {
    // A record over a buffer of exactly its bytes.
    SOclImage image;
    image.width = input.ConsumeIntegralInRange<u32>(0, 9);
    image.height = input.ConsumeIntegralInRange<u32>(0, 9);
    image.depth = input.ConsumeIntegralInRange<u32>(0, 5);
    image.channelOrder = pickOrder(input);
    image.channelDataType = pickType(input);
    // A 4 x 3 x 2 image with 4-byte texels needs 96 bytes; a zero in any dimension gives 0.
    const size_t bytes = size_t(image.width) * image.height * image.depth *
                         getOclTexelSize(image.channelOrder, image.channelDataType);
    // This returns fewer bytes when the input runs short; the resize fills the rest and keeps at
    // least one byte, so data() points at real storage even for an empty image.
    std::vector<u8> texels = input.ConsumeBytes<u8>(bytes);
    texels.resize(std::max<size_t>(bytes, 1), 0x5A);
    // Spare capacity behind the last texel could hide an overrun from AddressSanitizer.
    texels.shrink_to_fit();
    image.data = texels.data();
    while (input.remaining_bytes() > 0) readAll(*sampler, image, input);
    return 0;
  }

  // A record with fuzzed sizes and format over a texture's host copy.
  STextureDesc desc;
  desc.Type = input.ConsumeBool() ? ETT_3D : ETT_2D;
  desc.PixelFormat = input.ConsumeIntegralInRange<u32>(0, 62);
  desc.Width = input.ConsumeIntegralInRange<u32>(1, 16);
  desc.Height = input.ConsumeIntegralInRange<u32>(1, 16);
  desc.Depth = input.ConsumeIntegralInRange<u32>(1, 4);
  ITexturePtr texture(new CNullTexture("fuzzed", nullptr, desc));
  const u32 bytes = texture->getDataSize();
  if (bytes == 0) return 0;
  u8* texels = new u8[bytes];
  std::fill_n(texels, bytes, u8(0x3C));
  texture->setClientData(texels, true, false);
  SOclImage image;
  image.texture = texture;
  // The upper end is inclusive, so data may point just past the last texel, with nothing left to
  // read.
  image.data = texels + input.ConsumeIntegralInRange<u32>(0, bytes);
  // The record may claim more than the texture has, such as 20 x 20 x 6 over at most 16 x 16 x 4.
  image.width = input.ConsumeIntegralInRange<u32>(0, 20);
  image.height = input.ConsumeIntegralInRange<u32>(0, 20);
  image.depth = input.ConsumeIntegralInRange<u32>(0, 6);
  image.channelOrder = pickOrder(input);
  image.channelDataType = pickType(input);
  while (input.remaining_bytes() > 0) readAll(*sampler, image, input);
  return 0;
}
