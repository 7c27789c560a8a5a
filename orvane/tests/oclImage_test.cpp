// Kernel image records: channel decoding of the texel fetches, texel
// addressing, the image format of each pixel format, positions outside the
// image and records that do not fit their texture's data.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/video/CNullTexture.h"
#include "orvane/video/SOclImage.h"
#include "video/texturePixelFormat.h"

namespace orvane::video {
namespace {

// A record over a buffer of exactly the image's bytes (no texture), so that
// AddressSanitizer sees any byte read beyond it.
struct SBufferImage {
  // The record's data pointer points into this vector's storage, so the two belong together: a
  // copy of the struct would hold a record that still points at the first object's bytes.
  std::vector<u8> bytes;
  SOclImage image;

  SBufferImage(u32 order, u32 type, u32 width, u32 height, u32 depth, std::vector<u8> texels) {
    bytes = std::move(texels);
    // Spare capacity is given back before the pointer is taken. Shrinking may move the storage, so
    // taking data() earlier could leave the record pointing at freed memory.
    bytes.shrink_to_fit();
    image.data = bytes.data();
    image.width = width;
    image.height = height;
    image.depth = depth;
    image.channelOrder = order;
    image.channelDataType = type;
  }
};

// One texel as it lies in memory and the four floats its fetch must give, in red, green, blue,
// alpha order. The order and type are plain numbers so that a case can also pass values that no
// enumerator has.
struct SFetchCase {
  const char* name;
  u32 order;
  u32 type;
  std::vector<u8> texel;
  f32 expected[4];
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of a dump of the struct's bytes.
void PrintTo(const SFetchCase& c, std::ostream* os) { *os << c.name; }

class OclFetchFloat : public testing::TestWithParam<SFetchCase> {};

TEST_P(OclFetchFloat, DecodesTheChannelsByTypeAndOrder) {
  const SFetchCase& c = GetParam();
  SBufferImage image(c.order, c.type, 1, 1, 1, c.texel);
  // No case expects 7, so a channel the fetch leaves unwritten fails the comparison.
  f32 result[4] = {7.f, 7.f, 7.f, 7.f};
  EXPECT_TRUE(fetchTexelf(image.image, 0, 0, 0, result));
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(result[i], c.expected[i]) << "channel " << i;
}

std::vector<u8> word32(u32 value) {
  std::vector<u8> bytes(4);
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

std::vector<u8> words16(std::initializer_list<u16> values) {
  std::vector<u8> bytes;
  for (u16 v : values) {
    // The low byte goes first, so a 16-bit value reads back correctly on a little-endian machine;
    // word32 and floats copy the machine's own byte order instead.
    bytes.push_back(u8(v & 0xFF));
    bytes.push_back(u8(v >> 8));
  }
  return bytes;
}

std::vector<u8> floats(std::initializer_list<f32> values) {
  std::vector<u8> bytes(values.size() * 4);
  std::memcpy(bytes.data(), values.begin(), bytes.size());
  return bytes;
}

// Channels the order does not name read as 0, and alpha as 1. An unknown type gives four zeros,
// while an unknown order keeps 0, 0, 0, 1. Signed normalised values are stored with an offset:
// byte 128 gives 128 / 128 - 1 = 0 and 255 gives 0.9921875, while the 16-bit form divides by
// 32767, so 65535 ends slightly above 1. Packed types fill red, green and blue although their
// order is EOCO_R, with red in the lowest bits; the 10-bit channels divide by 1024, so full bits
// give 1023 / 1024.
const SFetchCase FETCH_CASES[] = {
    {"B8G8R8A8", EOCO_BGRA, EOCT_UNORM_INT8, {10, 20, 30, 255}, {30.f / 255, 20.f / 255, 10.f / 255, 1.f}},
    {"A8R8G8B8", EOCO_ARGB, EOCT_UNORM_INT8, {255, 1, 2, 3}, {1.f / 255, 2.f / 255, 3.f / 255, 1.f}},
    {"L8", EOCO_LUMINANCE, EOCT_UNORM_INT8, {51}, {0.2f, 0.2f, 0.2f, 1.f}},
    {"A8", EOCO_A, EOCT_UNORM_INT8, {51}, {0.f, 0.f, 0.f, 0.2f}},
    {"RA_L8A8", EOCO_RA, EOCT_UNORM_INT8, {51, 255}, {0.2f, 0.f, 0.f, 1.f}},
    {"Intensity", EOCO_INTENSITY, EOCT_UNORM_INT8, {51}, {0.2f, 0.2f, 0.2f, 0.2f}},
    {"SnormInt8Midpoint", EOCO_R, EOCT_SNORM_INT8, {128}, {0.f, 0.f, 0.f, 1.f}},
    {"SnormInt8Zero", EOCO_R, EOCT_SNORM_INT8, {0}, {-1.f, 0.f, 0.f, 1.f}},
    {"SnormInt8Top", EOCO_R, EOCT_SNORM_INT8, {255}, {0.9921875f, 0.f, 0.f, 1.f}},
    {"SnormInt16Top",
     EOCO_R,
     EOCT_SNORM_INT16,
     words16({65535}),
     {f32(65535.0 / 32767.0 - 1.0), 0.f, 0.f, 1.f}},
    {"UnormInt16", EOCO_RG, EOCT_UNORM_INT16, words16({65535, 0}), {1.f, 0.f, 0.f, 1.f}},
    {"Unorm101010AllColourBits",
     EOCO_R,
     EOCT_UNORM_INT_101010,
     word32(0x3FFFFFFF),
     {1023.f / 1024, 1023.f / 1024, 1023.f / 1024, 1.f}},
    {"Unorm101010TopBitsIgnored", EOCO_R, EOCT_UNORM_INT_101010, word32(0xC0000000), {0.f, 0.f, 0.f, 1.f}},
    {"Unorm565Red", EOCO_R, EOCT_UNORM_SHORT_565, words16({0x001F}), {1.f, 0.f, 0.f, 1.f}},
    {"Unorm565GreenBlue", EOCO_R, EOCT_UNORM_SHORT_565, words16({0xFFE0}), {0.f, 1.f, 1.f, 1.f}},
    {"Unorm555Bit15Ignored",
     EOCO_R,
     EOCT_UNORM_SHORT_555,
     words16({0x8000 | (31 << 10)}),
     {0.f, 0.f, 1.f, 1.f}},
    {"SignedInt8NotNormalised", EOCO_R, EOCT_SIGNED_INT8, {0xFF}, {-1.f, 0.f, 0.f, 1.f}},
    {"SignedInt16", EOCO_R, EOCT_SIGNED_INT16, words16({0x8000}), {-32768.f, 0.f, 0.f, 1.f}},
    {"UnsignedInt32Exact", EOCO_R, EOCT_UNSIGNED_INT32, word32(0xFFFFFFFF), {4294967295.f, 0.f, 0.f, 1.f}},
    {"FloatRgba", EOCO_RGBA, EOCT_FLOAT, floats({0.5f, -2.f, 3.25f, 0.125f}), {0.5f, -2.f, 3.25f, 0.125f}},
    {"HalfFloat",
     EOCO_RGBA,
     EOCT_HALF_FLOAT,
     words16({0x3C00, 0xC000, 0x3555, 0x0001}),
     {1.f, -2.f, 0.333251953125f, 5.9604644775390625e-8f}},
    {"RgbLeavesAlphaPreset", EOCO_RGB, EOCT_UNSIGNED_INT8, {1, 2, 3}, {1.f, 2.f, 3.f, 1.f}},
    {"UnknownTypeReadsNothing", EOCO_RGBA, 0, {1, 2, 3, 4}, {0.f, 0.f, 0.f, 0.f}},
    {"UnknownOrderKeepsPreset", 0x10C0, EOCT_UNORM_INT8, {255}, {0.f, 0.f, 0.f, 1.f}},
};

INSTANTIATE_TEST_SUITE_P(Channels, OclFetchFloat, testing::ValuesIn(FETCH_CASES),
                         [](const testing::TestParamInfo<SFetchCase>& info) {
                           // The case name becomes part of the test's name, so it has to be unique
                           // and made of letters, digits and underscores.
                           return std::string(info.param.name);
                         });

TEST(OclFetch, HalfFloatInfinityAndNaN) {
  // 0xFC00 has the sign and all exponent bits set with a zero fraction, which is minus infinity;
  // 0x7E00 has a non-zero fraction, which is NaN. They stand apart from the table because NaN
  // compares unequal even to itself, so the table's equality check could not accept it.
  SBufferImage image(EOCO_RG, EOCT_HALF_FLOAT, 1, 1, 1, words16({0xFC00, 0x7E00}));
  f32 result[4];
  fetchTexelf(image.image, 0, 0, 0, result);
  EXPECT_TRUE(std::isinf(result[0]) && result[0] < 0);
  EXPECT_TRUE(std::isnan(result[1]));
}

TEST(OclFetch, TexelOfAVolumeStartsWhereTheLayoutPutsIt) {
  // Texel (1, 2, 3) of a 4 x 5 x 6 RGBA image starts at byte 276.
  std::vector<u8> bytes(4 * 5 * 6 * 4);
  // Multiplying by 7 gives different values to any 256 neighbouring bytes, so an offset that is
  // wrong by a few bytes shows. The expected start is ((3 x 5 + 2) x 4 + 1) x 4 = 276: slices of 5
  // rows, rows of 4 texels, texels of 4 bytes.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = u8(i * 7);
  SBufferImage image(EOCO_RGBA, EOCT_UNSIGNED_INT8, 4, 5, 6, bytes);
  u32 result[4];
  ASSERT_TRUE(fetchTexelui(image.image, 1, 2, 3, result));
  for (u32 c = 0; c < 4; ++c) EXPECT_EQ(result[c], bytes[276 + c]);
}

TEST(OclFetch, IntegerFetchesAcceptOnlyTheirOwnTypes) {
  struct Case {
    u32 type;
    bool signedAccepts, unsignedAccepts;
  };
  const Case cases[] = {
      {EOCT_SNORM_INT8, false, false},
      {EOCT_SNORM_INT16, false, false},
      {EOCT_UNORM_INT8, false, false},
      {EOCT_UNORM_INT16, false, false},
      {EOCT_UNORM_SHORT_565, false, false},
      {EOCT_UNORM_SHORT_555, false, false},
      {EOCT_UNORM_INT_101010, false, false},
      {EOCT_SIGNED_INT8, true, false},
      {EOCT_SIGNED_INT16, true, false},
      {EOCT_SIGNED_INT32, true, false},
      {EOCT_UNSIGNED_INT8, false, true},
      {EOCT_UNSIGNED_INT16, false, true},
      {EOCT_UNSIGNED_INT32, false, true},
      {EOCT_HALF_FLOAT, false, false},
      {EOCT_FLOAT, false, false},
  };
  for (const Case& c : cases) {
    // Four bytes are enough for the widest type of the list with the single channel of EOCO_R.
    // Bytes of 0x11 decode to 0x11, 0x1111 or 0x11111111, none of which is the preset 5, so a
    // written first channel can be told from an untouched one.
    SBufferImage image(EOCO_R, c.type, 1, 1, 1, std::vector<u8>(4, 0x11));
    s32 signedResult[4] = {5, 6, 7, 8};
    u32 unsignedResult[4] = {5, 6, 7, 8};
    EXPECT_EQ(fetchTexeli(image.image, 0, 0, 0, signedResult), c.signedAccepts) << std::hex << c.type;
    EXPECT_EQ(fetchTexelui(image.image, 0, 0, 0, unsignedResult), c.unsignedAccepts) << std::hex << c.type;
    // A refusal writes nothing; an acceptance leaves the channels R does not name.
    EXPECT_EQ(signedResult[0] == 5, !c.signedAccepts);
    EXPECT_EQ(unsignedResult[0] == 5, !c.unsignedAccepts);
    EXPECT_EQ(signedResult[3], 8);
    EXPECT_EQ(unsignedResult[3], 8u);
  }
}

TEST(OclFetch, IntegerFetchesExtendBySignedness) {
  SBufferImage signed8(EOCO_RG, EOCT_SIGNED_INT8, 1, 1, 1, {0xFF, 0x7F});
  SBufferImage signed16(EOCO_R, EOCT_SIGNED_INT16, 1, 1, 1, words16({0x8000}));
  // Alpha is stored first in ARGB, so 0xFFFF ends up in the last result channel. It has to arrive
  // as 65535, widened with zeros and not with its top bit.
  SBufferImage unsigned16(EOCO_ARGB, EOCT_UNSIGNED_INT16, 1, 1, 1, words16({0xFFFF, 1, 2, 3}));
  s32 s[4] = {0, 0, 0, 0};
  ASSERT_TRUE(fetchTexeli(signed8.image, 0, 0, 0, s));
  EXPECT_EQ(s[0], -1);
  EXPECT_EQ(s[1], 127);
  // The array still holds the 8-bit results; EOCO_R replaces just the first channel, the one
  // checked next.
  ASSERT_TRUE(fetchTexeli(signed16.image, 0, 0, 0, s));
  EXPECT_EQ(s[0], -32768);
  u32 u[4] = {0, 0, 0, 0};
  ASSERT_TRUE(fetchTexelui(unsigned16.image, 0, 0, 0, u));
  EXPECT_EQ(u[0], 1u);
  EXPECT_EQ(u[1], 2u);
  EXPECT_EQ(u[2], 3u);
  EXPECT_EQ(u[3], 65535u);
}

TEST(OclFetch, IntegerFetchOfAnUnknownTypePlacesZerosThroughTheOrder) {
  // An unknown type is not refused like a known type of the wrong kind: the fetch returns true and
  // stores zeros, but just in the channels EOCO_RG names. The 9s in blue and alpha show that the
  // order still decides what is written.
  SBufferImage image(EOCO_RG, 0xFFFFFFFF, 1, 1, 1, {1, 2});
  s32 result[4] = {9, 9, 9, 9};
  EXPECT_TRUE(fetchTexeli(image.image, 0, 0, 0, result));
  EXPECT_EQ(result[0], 0);
  EXPECT_EQ(result[1], 0);
  EXPECT_EQ(result[2], 9);
  EXPECT_EQ(result[3], 9);
}

TEST(OclFetch, ChannelOrderPlacesStoredChannels) {
  struct Case {
    u32 order;
    f32 expected[4];
  };
  const f32 stored[4] = {1.f, 2.f, 3.f, 4.f};
  // Each row lists the result for stored channels 1 to 4, with -1 where nothing may be written.
  // ARGB gives {2, 3, 4, 1} because the first stored channel is alpha, and the unknown order in
  // the last row leaves the four presets alone.
  const Case cases[] = {
      {EOCO_R, {1, -1, -1, -1}},       {EOCO_A, {-1, -1, -1, 1}},  {EOCO_RG, {1, 2, -1, -1}},
      {EOCO_RA, {1, -1, -1, 2}},       {EOCO_RGB, {1, 2, 3, -1}},  {EOCO_RGBA, {1, 2, 3, 4}},
      {EOCO_BGRA, {3, 2, 1, 4}},       {EOCO_ARGB, {2, 3, 4, 1}},  {EOCO_INTENSITY, {1, 1, 1, 1}},
      {EOCO_LUMINANCE, {1, 1, 1, -1}}, {EOCO_Rx, {1, -1, -1, -1}}, {EOCO_RGx, {1, 2, -1, -1}},
      {EOCO_RGBx, {1, 2, 3, -1}},      {0x10BD, {-1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    f32 result[4] = {-1, -1, -1, -1};
    // The destination comes before the source, and channels the order does not name keep what the
    // caller put there. The fetches depend on this for their presets.
    applyChannelOrder(c.order, result, stored);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(result[i], c.expected[i]) << std::hex << c.order << " channel " << i;
  }
}

TEST(OclFetch, PositionsOutsideTheImageReadItsNearestTexel) {
  // 3 x 2 x 2 texels, each byte its own texel index.
  std::vector<u8> bytes(12);
  for (u8 i = 0; i < 12; ++i) bytes[i] = i;
  SBufferImage image(EOCO_R, EOCT_UNSIGNED_INT8, 3, 2, 2, bytes);
  struct Case {
    s32 x, y, z;
    u32 texel;
  };
  // Each axis is clamped by itself before the index (z x 2 + y) x 3 + x is formed: (5, 7, 9)
  // becomes (2, 1, 1), texel 11, and (1, -1, 2) becomes (1, 0, 1), texel 7. The smallest s32 is
  // written as a subtraction because 2147483648 does not fit in an int.
  const Case cases[] = {
      {-1, 0, 0, 0}, {-2147483647 - 1, -5, -9, 0}, {3, 0, 0, 2},
      {5, 7, 9, 11}, {2147483647, 1, 0, 5},        {1, 1, 1, 10},
      {1, -1, 2, 7},
  };
  for (const Case& c : cases) {
    u32 result[4] = {0, 0, 0, 0};
    ASSERT_TRUE(fetchTexelui(image.image, c.x, c.y, c.z, result));
    EXPECT_EQ(result[0], c.texel) << c.x << ", " << c.y << ", " << c.z;
  }
}

TEST(OclFetch, ImageWithoutTexelsReadsNothing) {
  // Three ways to have no texels: a zero width, a zero depth, and a record with a size and format
  // whose data is not set. In the first two the missing extent alone has to stop the read.
  SBufferImage empty(EOCO_RGBA, EOCT_UNORM_INT8, 0, 1, 1, {});
  SBufferImage flat(EOCO_RGBA, EOCT_UNORM_INT8, 1, 1, 0, {});
  SOclImage noData;
  noData.width = noData.height = 4;
  noData.channelOrder = EOCO_RGBA;
  noData.channelDataType = EOCT_UNORM_INT8;
  for (const SOclImage* image : {&empty.image, &flat.image, &noData}) {
    EXPECT_EQ(getOclImageTexels(*image), nullptr);
    // The array is left without values on purpose of the check below: the zeros, alpha included,
    // have to be written by the fetch.
    f32 result[4];
    fetchTexelf(*image, 0, 0, 0, result);
    EXPECT_EQ(result[0], 0.f);
    EXPECT_EQ(result[3], 0.f);
  }
}

// A texture whose host copy holds exactly its texels, and a record over it.
struct STextureImage {
  // The record and the texture refer to the same host bytes, and the record also holds the
  // texture, so either one can be compared with the other. Tests change the record alone to make
  // the two disagree.
  ITexturePtr texture;
  SOclImage image;

  STextureImage(u32 pixelFormat, u32 width, u32 height, u32 depth = 1) {
    STextureDesc desc;
    desc.Type = depth > 1 ? ETT_3D : ETT_2D;
    desc.PixelFormat = pixelFormat;
    desc.Width = width;
    desc.Height = height;
    desc.Depth = depth;
    texture = new CNullTexture("kernel image", nullptr, desc);
    const u32 size = texture->getDataSize();
    u8* data = new u8[size];
    // Byte n holds n + 1, so the first 255 bytes are distinct and non-zero, and a value read back
    // tells which byte it came from.
    for (u32 i = 0; i < size; ++i) data[i] = u8(i + 1);
    // The bytes are handed to the texture and not deleted here, while the record below keeps the
    // plain pointer. That pointer is good just as long as the texture keeps this host copy.
    texture->setClientData(data, true, false);
    image.data = data;
    image.texture = texture;
    image.width = width;
    image.height = height;
    image.depth = depth;
    image.rowPitch = pixel_format::computePitch(pixelFormat, width);
    // The order and type come from the same table that the format tests check, so the record
    // describes the texels the way the pixel format lays them out.
    image.channelOrder = PixelFormatToOclImageFormat[pixelFormat].channelOrder;
    image.channelDataType = PixelFormatToOclImageFormat[pixelFormat].channelDataType;
  }
};

TEST(OclImageRecord, RecordThatFitsItsTextureIsRead) {
  STextureImage image(pixel_format::EPF_R8G8B8A8, 3, 2, 2);
  ASSERT_EQ(image.texture->getDataSize(), 3u * 2 * 2 * 4);
  EXPECT_EQ(getOclImageTexels(image.image), image.image.data);
  u32 unused[4];
  // The record fits its texture, but its normalised type is not an integer type, so the integer
  // fetch refuses it. The array needs no start values because a refusal writes nothing.
  EXPECT_FALSE(fetchTexelui(image.image, 0, 0, 0, unused));
  f32 last[4];
  // Texel (2, 1, 1) has index (1 x 2 + 1) x 3 + 2 = 11 and starts at byte 44. It is the last
  // texel, so its alpha is the final byte, 47, which holds 48.
  fetchTexelf(image.image, 2, 1, 1, last);
  EXPECT_FLOAT_EQ(last[0], 45.f / 255);  // byte 44 holds 45
  EXPECT_FLOAT_EQ(last[3], 48.f / 255);
}

TEST(OclImageRecord, RecordsBeyondTheirTextureReadNothing) {
  struct Case {
    const char* name;
    void (*spoil)(SOclImage&);
  };
  // The texture holds 4 x 2 = 8 bytes, and each entry spoils one property. Three rows need 12
  // bytes, float or RGBA texels need 32, and the product of the huge extents does not even fit in
  // 64 bits. Moving the data by one byte either way keeps the size right but puts part of the
  // image outside the host copy.
  const Case cases[] = {
      {"wider", [](SOclImage& r) { r.width = 5; }},
      {"taller", [](SOclImage& r) { r.height = 3; }},
      {"deeper", [](SOclImage& r) { r.depth = 2; }},
      {"huge", [](SOclImage& r) { r.width = r.height = r.depth = 0xFFFFFFFF; }},
      {"wider texels", [](SOclImage& r) { r.channelDataType = EOCT_FLOAT; }},
      {"more channels", [](SOclImage& r) { r.channelOrder = EOCO_RGBA; }},
      {"data moved on", [](SOclImage& r) { r.data += 1; }},
      {"data before", [](SOclImage& r) { r.data -= 1; }},
      {"other data",
       [](SOclImage& r) {
         // The other array is large enough for the image, so the record can be refused just
         // because its data is not the texture's. It is static so that the pointer outlives the
         // lambda.
         static const u8 elsewhere[64] = {};
         r.data = elsewhere;
       }},
  };
  for (const Case& c : cases) {
    // A new image for each case keeps one spoiled property from hiding the next.
    STextureImage image(pixel_format::EPF_L8, 4, 2);
    c.spoil(image.image);
    EXPECT_EQ(getOclImageTexels(image.image), nullptr) << c.name;
    f32 result[4];
    fetchTexelf(image.image, 3, 1, 0, result);
    EXPECT_EQ(result[0], 0.f) << c.name;
  }
  STextureImage withoutHostCopy(pixel_format::EPF_L8, 4, 2);
  // The record still carries the old data address, but the texture no longer has a host copy to
  // match it against, so the record must be turned down without reading through the pointer.
  withoutHostCopy.texture->setClientData(nullptr, true, false);
  EXPECT_EQ(getOclImageTexels(withoutHostCopy.image), nullptr);
}

TEST(OclImageFormat, PairsOfThePixelFormats) {
  namespace pf = pixel_format;
  struct Case {
    u32 format, order, type;
  };
  const Case cases[] = {
      {pf::EPF_L8, EOCO_LUMINANCE, EOCT_UNORM_INT8},
      {pf::EPF_L16, EOCO_LUMINANCE, EOCT_UNORM_INT16},
      {pf::EPF_A8, EOCO_A, EOCT_UNORM_INT8},
      {pf::EPF_A8R8G8B8, EOCO_ARGB, EOCT_UNORM_INT8},
      {pf::EPF_B8G8R8A8, EOCO_BGRA, EOCT_UNORM_INT8},
      {pf::EPF_R8G8B8A8, EOCO_RGBA, EOCT_UNORM_INT8},
      // The five pairs at the formats whose layouts they describe.
      {pf::EPF_L8A8, EOCO_RA, EOCT_UNORM_INT8},
      {pf::EPF_RGBA32I, EOCO_RGBA, EOCT_SIGNED_INT32},
      {pf::EPF_RGBA16F, EOCO_RGBA, EOCT_HALF_FLOAT},
      {pf::EPF_RGBA32F, EOCO_RGBA, EOCT_FLOAT},
      {pf::EPF_LF, EOCO_LUMINANCE, EOCT_FLOAT},
  };
  // The loop includes EPF_UNKNOWN, so the whole table is checked and not just the listed formats.
  // A format without a listed pair expects the same value in both fields: 0 from number 55 on,
  // OCL_NO_IMAGE_FORMAT below that.
  for (u32 format = 0; format <= pf::EPF_UNKNOWN; ++format) {
    const SOclImageFormat& pair = PixelFormatToOclImageFormat[format];
    u32 order = format >= 55 ? 0 : OCL_NO_IMAGE_FORMAT;
    u32 type = order;
    for (const Case& c : cases) {
      if (c.format == format) {
        order = c.order;
        type = c.type;
      }
    }
    EXPECT_EQ(pair.channelOrder, order) << pf::getName(format);
    EXPECT_EQ(pair.channelDataType, type) << pf::getName(format);
  }
}

TEST(OclImageFormat, NoImageFormatDescribesMoreThanItsPixel) {
  namespace pf = pixel_format;
  for (u32 format = 0; format < pf::EPF_UNKNOWN; ++format) {
    const SOclImageFormat& pair = PixelFormatToOclImageFormat[format];
    const u32 texelSize = getOclTexelSize(pair.channelOrder, pair.channelDataType);
    // A size of 0 means the pair describes no texel. For the rest the size has to equal the pixel
    // format's own unit, because texel addresses are computed from it and a larger one would run
    // past the texture's data.
    if (texelSize == 0) continue;
    EXPECT_FALSE(pf::isCompressed(format)) << pf::getName(format);
    EXPECT_EQ(texelSize, pf::getDesc(format).bytesPerUnit) << pf::getName(format);
  }
}

TEST(OclImageFormat, ChannelTables) {
  // The size is channel count times channel size: RGB bytes give 3, RGBA floats 4 x 4 = 16, and
  // RGx halves 2 x 2 = 4, so the x adds no storage. A packed type is the whole texel, 4 bytes
  // here, and an unknown order or type gives 0.
  EXPECT_EQ(getOclTexelSize(EOCO_RGB, EOCT_UNORM_INT8), 3u);
  EXPECT_EQ(getOclTexelSize(EOCO_RGBA, EOCT_FLOAT), 16u);
  EXPECT_EQ(getOclTexelSize(EOCO_R, EOCT_UNORM_INT_101010), 4u);
  EXPECT_EQ(getOclTexelSize(EOCO_RGx, EOCT_HALF_FLOAT), 4u);
  EXPECT_EQ(getOclTexelSize(0x10BD, EOCT_UNORM_INT8), 0u);
  EXPECT_EQ(getOclTexelSize(EOCO_R, 0x10DF), 0u);
  EXPECT_EQ(getOclTexelSize(0, 0), 0u);
}

}  // namespace
}  // namespace orvane::video
