// Kernel samplers: the factory's classes, coordinate addressing and
// filtering, integer coordinates and results, four lanes checked against a
// scalar reading of the sampler rules, and reads that stay inside the image.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/video/CNullTexture.h"
#include "orvane/video/IOclSampler.h"
#include "video/COclSampler.h"

namespace orvane::video {
namespace {

using SamplerPtr = std::unique_ptr<IOclSampler>;

// The compile-time form of the numbering in settingsOfClass; the two have to use the same
// arithmetic or the factory test compares the wrong classes. Number 18 is filter 1, addressing 8 /
// 2 = 4 and even, so linear, mirrored repeat and normalised.
template <u32 Number>
using SamplerOfClass =
    COclSampler<EOFM_NEAREST + Number / 10, EOAM_NONE + (Number % 10) / 2, Number % 2 == 0>;

// The pack expands in order, so the entry at position n is the type of class number n.
template <u32... Numbers>
std::vector<const std::type_info*> classTypes(std::integer_sequence<u32, Numbers...>) {
  return {&typeid(SamplerOfClass<Numbers>)...};
}

// Settings of a class number: 10 x filter + 2 x addressing + (0 normalised, 1 not).
struct SSettings {
  u32 filter;
  u32 addressing;
  bool normalized;
};

SSettings settingsOfClass(u32 number) {
  // Adding to the first enumerator relies on the filter and addressing values being consecutive.
  return {EOFM_NEAREST + number / 10, EOAM_NONE + (number % 10) / 2, number % 2 == 0};
}

SamplerPtr makeSampler(u32 filter, u32 addressing, bool normalized) {
  // The factory takes its settings in the reverse order of this helper. Its plain pointer goes
  // straight into a unique_ptr, which is empty when the settings are refused.
  return SamplerPtr(createOclSampler(normalized ? 1 : 0, addressing, filter));
}

TEST(OclSamplerFactory, MapsEverySettingsCombinationToItsClass) {
  // Two filters, five addressing modes and two coordinate kinds make 20 classes.
  const auto types = classTypes(std::make_integer_sequence<u32, 20>{});
  for (u32 number = 0; number < 20; ++number) {
    const SSettings s = settingsOfClass(number);
    SamplerPtr sampler = makeSampler(s.filter, s.addressing, s.normalized);
    ASSERT_NE(sampler, nullptr) << number;
    // typeid has to be given the object through a reference to see the class actually made; on the
    // pointer it would just give the pointer's type.
    const auto& made = *sampler;
    EXPECT_EQ(typeid(made), *types[number]) << number;
  }
  // Any non-zero byte asks for normalised coordinates.
  SamplerPtr byte = SamplerPtr(createOclSampler(0x80, EOAM_MIRRORED_REPEAT, EOFM_LINEAR));
  const auto& madeFromByte = *byte;
  EXPECT_EQ(typeid(madeFromByte), typeid(SamplerOfClass<18>));
}

TEST(OclSamplerFactory, RefusesSettingsOutsideTheTables) {
  // The first two calls have a valid addressing mode with a filter outside its table, the next two
  // a valid filter with an addressing mode outside its table. Refusal is a null result, so there
  // is nothing to release.
  EXPECT_EQ(createOclSampler(1, EOAM_MIRRORED_REPEAT, 0x1142), nullptr);
  EXPECT_EQ(createOclSampler(1, EOAM_NONE, 0x113F), nullptr);
  EXPECT_EQ(createOclSampler(0, 0x1135, EOFM_NEAREST), nullptr);
  EXPECT_EQ(createOclSampler(0, 0x112F, EOFM_LINEAR), nullptr);
  EXPECT_EQ(createOclSampler(0, 0, 0), nullptr);
}

// ---------------------------------------------------------------------------
// A scalar reading of the sampler rules, one lane at a time.

f32 referenceTexelSpace(const SSettings& s, f32 u, u32 size) {
  // Coordinates in texels are divided by the size first and multiplied back at the end, so both
  // kinds pass through the same addressing rules. The rounding to f32 at each step is part of the
  // expected result, because the lanes are compared for exact equality.
  if (!s.normalized) u = f32(f64(u) / f64(size));
  switch (s.addressing) {
    case EOAM_CLAMP_TO_EDGE:
    // The upper limit is 1 itself, which becomes the position size, one past the last index; the
    // reads deal with that later. fmax also turns a NaN coordinate into 0.
    case EOAM_CLAMP:
      u = std::fmin(std::fmax(u, 0.f), 1.f);
      break;
    case EOAM_REPEAT: {
      // trunc keeps the sign, so -0.25 gives f = -0.25, f1 = 0.75 and |1 - 0.75| = 0.25; 1.25 also
      // ends at 0.25. The detour through f + 1 looks redundant, but its rounding to f32 can change
      // the last bits of the result.
      const f32 f = f32(f64(u) - std::trunc(f64(u)));
      const f32 f1 = f32(f64(f) + 1.0);
      u = f32(std::fabs(1.0 - f64(f1)));
      break;
    }
    case EOAM_MIRRORED_REPEAT: {
      // n picks the nearest even period to reflect around: 1.25 gives trunc(1.125) = 1 and |1.25 -
      // 2| = 0.75, while 2.5 gives trunc(1.75) = 1 and 0.5.
      const f64 n = std::trunc(0.5 * f64(u) + 0.5);
      u = f32(std::fabs(f64(u) - 2.0 * n));
      break;
    }
    default:
      break;
  }
  return f32(f64(u) * f64(size));
}

// Fetch of the result's type; the fetch moves positions into the image.
void referenceFetch(const SOclImage& image, s32 x, s32 y, s32 z, f32 out[4]) {
  // The three overloads let the templates below choose the fetch by result type. The float fetch
  // writes its own zeros when there is nothing to read, so its return value is not needed.
  fetchTexelf(image, x, y, z, out);
}
void referenceFetch(const SOclImage& image, s32 x, s32 y, s32 z, s32 out[4]) {
  // A refused integer fetch leaves the output untouched, so the zeros are set here. After an
  // accepted one, channels the order does not name keep the caller's values, which is why the
  // callers clear them first.
  if (!fetchTexeli(image, x, y, z, out)) out[0] = out[1] = out[2] = out[3] = 0;
}
void referenceFetch(const SOclImage& image, s32 x, s32 y, s32 z, u32 out[4]) {
  if (!fetchTexelui(image, x, y, z, out)) out[0] = out[1] = out[2] = out[3] = 0;
}

template <class T>
void referenceRead(const SSettings& s, const SOclImage& image, f32 fx, f32 fy, f32 fz, bool volume,
                   T out[4]) {
  for (int c = 0; c < 4; ++c) out[c] = 0;
  // Addressing is applied to each axis by its own extent. A two-dimensional read uses position 0
  // in z, which is the first slice.
  const f32 x = referenceTexelSpace(s, fx, image.width);
  const f32 y = referenceTexelSpace(s, fy, image.height);
  const f32 z = volume ? referenceTexelSpace(s, fz, image.depth) : 0.f;
  if (s.filter == EOFM_NEAREST) {
    // The upper limit matters at the right edge: with width 8 a coordinate of 1 gives x = 8, which
    // becomes index 7. Negative indices are left to the fetch, which moves them to 0.
    const s32 i = std::min(s32(std::trunc(x)), s32(image.width) - 1);
    const s32 j = std::min(s32(std::trunc(y)), s32(image.height) - 1);
    const s32 k = std::min(s32(std::trunc(z)), s32(image.depth) - 1);
    referenceFetch(image, i, j, k, out);
    return;
  }
  // Texel centres lie at half positions, so 0.5 is taken off before splitting into index and
  // fraction: x = 2.3 gives a = 1.8, i0 = 1 and wx = 0.2. The limit at 0 makes the left half of
  // texel 0 read that texel alone.
  const f32 a = std::fmax(f32(x - 0.5), 0.f);
  const f32 b = std::fmax(f32(y - 0.5), 0.f);
  const s32 i0 = s32(std::trunc(a));
  const s32 j0 = s32(std::trunc(b));
  const f32 wx = 1.f - (a - f32(i0));
  const f32 wy = 1.f - (b - f32(j0));
  // z is truncated without the half-texel step and is not weighted, so a linear read of a volume
  // stays within one slice.
  const s32 k = s32(std::trunc(z));
  const s32 taps[4][2] = {{i0, j0}, {i0 + 1, j0}, {i0, j0 + 1}, {i0 + 1, j0 + 1}};
  // Weights and taps share their index, with wx and wy belonging to the lower texel on each axis.
  // For wx = 0.2 and wy = 1 they are 0.2, 0.8, 0 and 0. A tap past the last texel is moved back to
  // the edge by the fetch.
  const f32 weights[4] = {wx * wy, (1 - wx) * wy, wx * (1 - wy), (1 - wx) * (1 - wy)};
  for (int t = 0; t < 4; ++t) {
    T tap[4] = {0, 0, 0, 0};
    referenceFetch(image, taps[t][0], taps[t][1], k, tap);
    for (int c = 0; c < 4; ++c) {
      // Floats are rounded after each product and each sum, so the tap order is part of the
      // result. Integer results truncate the weight first: 0.2 and 0.8 both count as 0, and a tap
      // contributes just when its weight is a full 1. The sum runs in u32, where overflow wraps
      // instead of being undefined.
      if constexpr (std::is_same_v<T, f32>)
        out[c] = f32(out[c] + f32(tap[c] * weights[t]));
      else
        out[c] = T(u32(out[c]) + u32(tap[c]) * u32(T(std::trunc(weights[t]))));
    }
  }
}

template <class T>
void referenceReadIntegers(const SSettings& s, const SOclImage& image, s32 x, s32 y, s32 z, T out[4]) {
  for (int c = 0; c < 4; ++c) out[c] = 0;
  // Integer positions ignore the filter and the normalised setting, and the repeat modes do not
  // wrap them. Without a clamp mode they go to the fetch as they are. std::clamp needs a lower
  // limit no greater than the upper one, so each extent has to be at least 1.
  if (s.addressing == EOAM_CLAMP_TO_EDGE || s.addressing == EOAM_CLAMP) {
    x = std::clamp(x, 0, s32(image.width) - 1);
    y = std::clamp(y, 0, s32(image.height) - 1);
    z = std::clamp(z, 0, s32(image.depth) - 1);
  }
  referenceFetch(image, x, y, z, out);
}

// ---------------------------------------------------------------------------

// An image over a buffer of exactly its bytes.
struct SSamplerBufferImage {
  std::vector<u8> bytes;
  SOclImage image;

  SSamplerBufferImage(u32 order, u32 type, u32 width, u32 height, u32 depth) {
    image.width = width;
    image.height = height;
    image.depth = depth;
    image.channelOrder = order;
    image.channelDataType = type;
    // Widening width to size_t first keeps the whole product in that type. The data pointer is
    // taken after the last step that can move the storage, and the record has no texture, so
    // nothing but the buffer's end limits a read.
    bytes.resize(size_t(width) * height * depth * getOclTexelSize(order, type));
    bytes.shrink_to_fit();
    image.data = bytes.data();
  }
  template <class T>
  T* texels() {
    // The caller has to choose a T that matches the channel type the image was made with.
    return reinterpret_cast<T*>(bytes.data());
  }
};

// Deterministic varied bytes.
void fillPattern(std::vector<u8>& bytes, u32 seed) {
  for (u8& b : bytes) {
    // The u32 arithmetic wraps by definition, so the same seed gives the same bytes on every
    // platform. Bits 16 to 23 are used because the lowest bits of such a generator repeat after a
    // few steps.
    seed = seed * 214013u + 2531011u;
    b = u8(seed >> 16);
  }
}

template <class Quad>
auto lane(const Quad& q, u32 i) {
  using T = std::remove_cv_t<std::remove_reference_t<decltype(q.X[0])>>;
  // A quad stores four lanes per channel; this gathers one lane's four channels so that it can be
  // compared with a scalar result.
  return std::array<T, 4>{q.X[i], q.Y[i], q.Z[i], q.W[i]};
}

void expectLaneEq(const std::array<f32, 4>& got, const f32 want[4], const std::string& where) {
  for (int c = 0; c < 4; ++c) {
    // NaN is unequal to itself, so a wanted NaN needs its own check. This overload is not a
    // template and so is preferred for f32, while integers take the one below.
    if (std::isnan(want[c]))
      EXPECT_TRUE(std::isnan(got[c])) << where << " channel " << c;
    else
      EXPECT_EQ(got[c], want[c]) << where << " channel " << c;
  }
}

template <class T>
void expectLaneEq(const std::array<T, 4>& got, const T want[4], const std::string& where) {
  for (int c = 0; c < 4; ++c) EXPECT_EQ(got[c], want[c]) << where << " channel " << c;
}

class OclSamplerClass : public testing::TestWithParam<u32> {};

// Coordinates around and beyond both images, exact texel edges and centres
// among them, grouped four lanes at a time.
std::vector<f32> floatCoordinates(u32 seed, f32 low, f32 high) {
  // These 14 fixed values and the 50 generated ones make 64, a multiple of 4, so the padding below
  // adds nothing until a count changes. Readers step four at a time and need that multiple.
  std::vector<f32> values = {0.f,  0.25f, 0.5f, 1.f, 1.25f, -0.25f, 2.5f,
                             2.3f, 2.7f,  0.2f, 3.f, 7.5f,  -1.f,   8.f};
  for (int i = 0; i < 50; ++i) {
    seed = seed * 214013u + 2531011u;
    // Sixteen bits of the generator are scaled to the range, with 0 giving low and 65535 giving
    // high.
    values.push_back(low + (high - low) * f32((seed >> 8) & 0xFFFF) / 65535.f);
  }
  while (values.size() % 4) values.push_back(0.5f);
  return values;
}

TEST_P(OclSamplerClass, FourLanesMatchTheScalarRules) {
  const u32 number = GetParam();
  const SSettings s = settingsOfClass(number);
  SamplerPtr sampler = makeSampler(s.filter, s.addressing, s.normalized);
  ASSERT_NE(sampler, nullptr);

  // Float, signed and unsigned images of 8 x 4 x 3 texels.
  SSamplerBufferImage floatImage(EOCO_RGBA, EOCT_UNORM_INT8, 8, 4, 3);
  // The signed image has no alpha, so it also checks that integer reads give 0 for a missing
  // channel; the BGRA image below checks that channels are reordered.
  SSamplerBufferImage signedImage(EOCO_RGB, EOCT_SIGNED_INT16, 8, 4, 3);
  SSamplerBufferImage unsignedImage(EOCO_BGRA, EOCT_UNSIGNED_INT8, 8, 4, 3);
  fillPattern(floatImage.bytes, 1);
  fillPattern(signedImage.bytes, 2);
  fillPattern(unsignedImage.bytes, 3);

  // Normalised samplers see coordinates in [-2, 3], the others in texels.
  const f32 low = s.normalized ? -2.f : -10.f;
  const f32 high = s.normalized ? 3.f : 20.f;
  const std::vector<f32> xs = floatCoordinates(10 + number, low, high);
  const std::vector<f32> ys = floatCoordinates(40 + number, low, high);
  const std::vector<f32> zs = floatCoordinates(70 + number, low, high);

  for (size_t base = 0; base < xs.size(); base += 4) {
    SQuadFloat2 c2;
    SQuadFloat4 c3;
    for (u32 i = 0; i < 4; ++i) {
      c2.X[i] = c3.X[i] = xs[base + i];
      // y and z are taken 4 and 8 places further on, wrapping at the end. The lists begin with the
      // same fixed values, so without the shift those lanes would lie on the diagonal: the first
      // lane now reads x = 0, y = 1.25, z = 2.7.
      c2.Y[i] = c3.Y[i] = ys[(base + 4 + i) % ys.size()];
      c3.Z[i] = zs[(base + 8 + i) % zs.size()];
      // W is not part of a position. The scalar reading does not take it, so a sampler that used
      // it would differ.
      c3.W[i] = -7.f;
    }
    SQuadFloat4 f2, f3;
    SQuadInt4 i2, i3;
    SQuadUInt4 u2, u3;
    sampler->getReadImagef2Df()(f2, c2, floatImage.image);
    sampler->getReadImagef3Df()(f3, c3, floatImage.image);
    sampler->getReadImagei2Df()(i2, c2, signedImage.image);
    sampler->getReadImagei3Df()(i3, c3, signedImage.image);
    sampler->getReadImageui2Df()(u2, c2, unsignedImage.image);
    // The read functions return the result quad passed to them; this is checked by its address.
    EXPECT_EQ(&sampler->getReadImageui3Df()(u3, c3, unsignedImage.image), &u3);
    for (u32 i = 0; i < 4; ++i) {
      const std::string where = "lane " + std::to_string(i) + " at " + std::to_string(c3.X[i]) + ", " +
                                std::to_string(c3.Y[i]) + ", " + std::to_string(c3.Z[i]);
      f32 wantF[4];
      s32 wantI[4];
      u32 wantU[4];
      referenceRead(s, floatImage.image, c2.X[i], c2.Y[i], 0.f, false, wantF);
      expectLaneEq(lane(f2, i), wantF, "f2D " + where);
      referenceRead(s, floatImage.image, c3.X[i], c3.Y[i], c3.Z[i], true, wantF);
      expectLaneEq(lane(f3, i), wantF, "f3D " + where);
      referenceRead(s, signedImage.image, c2.X[i], c2.Y[i], 0.f, false, wantI);
      expectLaneEq(lane(i2, i), wantI, "i2D " + where);
      referenceRead(s, signedImage.image, c3.X[i], c3.Y[i], c3.Z[i], true, wantI);
      expectLaneEq(lane(i3, i), wantI, "i3D " + where);
      referenceRead(s, unsignedImage.image, c2.X[i], c2.Y[i], 0.f, false, wantU);
      expectLaneEq(lane(u2, i), wantU, "ui2D " + where);
      referenceRead(s, unsignedImage.image, c3.X[i], c3.Y[i], c3.Z[i], true, wantU);
      expectLaneEq(lane(u3, i), wantU, "ui3D " + where);
    }
  }

  // Integer coordinates from well outside to well beyond every axis.
  for (s32 base = -6; base < 14; base += 4) {
    SQuadInt2 c2;
    SQuadInt4 c3;
    for (u32 i = 0; i < 4; ++i) {
      c2.X[i] = c3.X[i] = base + s32(i);
      c2.Y[i] = c3.Y[i] = 5 - base - s32(i);
      c3.Z[i] = base / 2 + s32(i);
      c3.W[i] = 99;
    }
    SQuadFloat4 f2, f3;
    SQuadInt4 i2, i3;
    SQuadUInt4 u2, u3;
    sampler->getReadImagef2Di()(f2, c2, floatImage.image);
    sampler->getReadImagef3Di()(f3, c3, floatImage.image);
    sampler->getReadImagei2Di()(i2, c2, signedImage.image);
    sampler->getReadImagei3Di()(i3, c3, signedImage.image);
    sampler->getReadImageui2Di()(u2, c2, unsignedImage.image);
    sampler->getReadImageui3Di()(u3, c3, unsignedImage.image);
    for (u32 i = 0; i < 4; ++i) {
      // The position goes into the message because one test instance makes hundreds of
      // comparisons.
      const std::string where = "lane " + std::to_string(i) + " at " + std::to_string(c3.X[i]) + ", " +
                                std::to_string(c3.Y[i]) + ", " + std::to_string(c3.Z[i]);
      f32 wantF[4];
      s32 wantI[4];
      u32 wantU[4];
      referenceReadIntegers(s, floatImage.image, c2.X[i], c2.Y[i], 0, wantF);
      expectLaneEq(lane(f2, i), wantF, "f2Di " + where);
      referenceReadIntegers(s, floatImage.image, c3.X[i], c3.Y[i], c3.Z[i], wantF);
      expectLaneEq(lane(f3, i), wantF, "f3Di " + where);
      referenceReadIntegers(s, signedImage.image, c2.X[i], c2.Y[i], 0, wantI);
      expectLaneEq(lane(i2, i), wantI, "i2Di " + where);
      referenceReadIntegers(s, signedImage.image, c3.X[i], c3.Y[i], c3.Z[i], wantI);
      expectLaneEq(lane(i3, i), wantI, "i3Di " + where);
      referenceReadIntegers(s, unsignedImage.image, c2.X[i], c2.Y[i], 0, wantU);
      expectLaneEq(lane(u2, i), wantU, "ui2Di " + where);
      referenceReadIntegers(s, unsignedImage.image, c3.X[i], c3.Y[i], c3.Z[i], wantU);
      expectLaneEq(lane(u3, i), wantU, "ui3Di " + where);
    }
  }
}

std::string className(const testing::TestParamInfo<u32>& info) {
  static const char* const filters[] = {"Nearest", "Linear"};
  static const char* const modes[] = {"None", "ClampToEdge", "Clamp", "Repeat", "MirroredRepeat"};
  const SSettings s = settingsOfClass(info.param);
  // The enumerators are turned into table positions by subtracting the first one, so the names
  // have to stay in enumerator order. The result is part of a test name and may hold just letters,
  // digits and underscores.
  return std::string(filters[s.filter - EOFM_NEAREST]) + modes[s.addressing - EOAM_NONE] +
         (s.normalized ? "Normalized" : "Texels");
}

// The upper end of the range is excluded, so the numbers are 0 to 19.
INSTANTIATE_TEST_SUITE_P(Classes, OclSamplerClass, testing::Range(0u, 20u), className);

// ---------------------------------------------------------------------------
// The rules' own examples, on rows whose red channel is the column number.

struct SRow : SSamplerBufferImage {
  explicit SRow(u32 width, u32 height = 1) : SSamplerBufferImage(EOCO_R, EOCT_FLOAT, width, height, 1) {
    // Each row holds the same values, so the red result tells the column whatever row was read or
    // blended.
    for (u32 y = 0; y < height; ++y)
      for (u32 x = 0; x < width; ++x) texels<f32>()[y * width + x] = f32(x);
  }
};

// Red of four lanes read at x (y in the row's middle).
std::array<f32, 4> readRow(const IOclSampler& sampler, const SOclImage& image, std::array<f32, 4> xs,
                           bool normalized) {
  SQuadFloat2 coords;
  for (u32 i = 0; i < 4; ++i) {
    coords.X[i] = xs[i];
    // Both forms give the middle of the image. For a single row that is y = 0.5, the row's centre,
    // where a linear read has no share of a second row.
    coords.Y[i] = normalized ? 0.5f : 0.5f * f32(image.height);
  }
  SQuadFloat4 result;
  sampler.getReadImagef2Df()(result, coords, image);
  return {result.X[0], result.X[1], result.X[2], result.X[3]};
}

TEST(OclSampler, NearestAtTheRightEdgeReadsTheLastTexel) {
  SRow row(8);
  for (u32 addressing : {EOAM_NONE, EOAM_CLAMP_TO_EDGE, EOAM_CLAMP, EOAM_MIRRORED_REPEAT}) {
    SamplerPtr sampler = makeSampler(EOFM_NEAREST, addressing, true);
    // u = 1 gives position 8 under each of these modes, mirrored repeat included, since |1 - 2| is
    // 1. The index is then limited to 7.
    EXPECT_EQ(readRow(*sampler, row.image, {1.f, 1.f, 1.f, 1.f}, true)[0], 7.f) << std::hex << addressing;
  }
  // Repeating wraps u = 1 to 0 before the index is limited.
  SamplerPtr repeat = makeSampler(EOFM_NEAREST, EOAM_REPEAT, true);
  EXPECT_EQ(readRow(*repeat, row.image, {1.f, 1.f, 1.f, 1.f}, true)[0], 0.f);
}

TEST(OclSampler, RepeatTakesTheFractionsMagnitude) {
  SRow row(8);
  SamplerPtr sampler = makeSampler(EOFM_NEAREST, EOAM_REPEAT, true);
  // Each of the four has a fraction of magnitude 0.25, and 0.25 x 8 = 2. For -0.25 this differs
  // from ordinary wrapping, which would give 0.75 and texel 6.
  const auto red = readRow(*sampler, row.image, {0.25f, 1.25f, -0.25f, 3.25f}, true);
  for (f32 value : red) EXPECT_EQ(value, 2.f);  // the texel of 0.25
}

TEST(OclSampler, MirroredRepeatReflectsEveryOtherPeriod) {
  SRow row(8);
  SamplerPtr sampler = makeSampler(EOFM_NEAREST, EOAM_MIRRORED_REPEAT, true);
  // In texels 0.75 x 8 = 6 and 0.5 x 8 = 4; the first two coordinates fold back onto the last two.
  const auto red = readRow(*sampler, row.image, {1.25f, 2.5f, 0.75f, 0.5f}, true);
  EXPECT_EQ(red[0], red[2]);  // 1.25 reads the texel of 0.75
  EXPECT_EQ(red[1], red[3]);  // 2.5 reads the texel of 0.5
  EXPECT_EQ(red[0], 6.f);
  EXPECT_EQ(red[1], 4.f);
}

TEST(OclSampler, ClampEqualsClampToEdgeEverywhere) {
  SSamplerBufferImage image(EOCO_RGBA, EOCT_UNORM_INT8, 5, 3, 2);
  fillPattern(image.bytes, 9);
  for (u32 filter : {EOFM_NEAREST, EOFM_LINEAR}) {
    for (bool normalized : {true, false}) {
      SamplerPtr clamp = makeSampler(filter, EOAM_CLAMP, normalized);
      SamplerPtr edge = makeSampler(filter, EOAM_CLAMP_TO_EDGE, normalized);
      // The largest value is 1e9 so that the casts to s32 below stay in range, with either sign.
      for (f32 x : {-1e6f, -3.f, -0.5f, 0.f, 0.3f, 0.99f, 1.f, 1.7f, 4.6f, 1e9f}) {
        SQuadFloat4 coords = {{x, -x, x * 0.5f, 2.f}, {x * 0.25f, 0.f, -x, 1e3f}, {x, 0.5f, -x, 7.f}, {}};
        SQuadFloat4 a, b;
        clamp->getReadImagef3Df()(a, coords, image.image);
        edge->getReadImagef3Df()(b, coords, image.image);
        for (u32 i = 0; i < 4; ++i) EXPECT_EQ(lane(a, i), lane(b, i)) << x;
        SQuadInt2 ints = {{s32(x), -s32(x), 2, 100}, {3, -3, s32(x), 0}};
        SQuadFloat4 c, d;
        clamp->getReadImagef2Di()(c, ints, image.image);
        edge->getReadImagef2Di()(d, ints, image.image);
        for (u32 i = 0; i < 4; ++i) EXPECT_EQ(lane(c, i), lane(d, i)) << x;
      }
    }
  }
}

TEST(OclSampler, LinearWeighsTheTwoNearestTexels) {
  // Column x holds 10 (x + 1); y = 0.5 lies on the first row's centre.
  SRow row(6);
  // The row's column numbers are replaced so that the first texel is not 0 and its weight shows in
  // the result.
  for (u32 x = 0; x < 6; ++x) row.texels<f32>()[x] = 10.f * f32(x + 1);
  SamplerPtr sampler = makeSampler(EOFM_LINEAR, EOAM_NONE, false);
  const auto red = readRow(*sampler, row.image, {2.3f, 2.7f, 0.2f, 2.5f}, false);
  EXPECT_NEAR(red[0], 0.2f * 20 + 0.8f * 30, 1e-4);  // taps 1 and 2
  EXPECT_NEAR(red[1], 0.8f * 30 + 0.2f * 40, 1e-4);  // taps 2 and 3
  EXPECT_EQ(red[2], 10.f);                           // texel 0 alone
  EXPECT_FLOAT_EQ(red[3], 30.f);                     // a texel centre
}

TEST(OclSampler, LinearIntegerResultsKeepOnlyWholeTaps) {
  SSamplerBufferImage image(EOCO_RGBA, EOCT_UNSIGNED_INT8, 4, 2, 1);
  for (u32 i = 0; i < image.bytes.size(); ++i) image.bytes[i] = u8(i + 1);
  SamplerPtr sampler = makeSampler(EOFM_LINEAR, EOAM_CLAMP_TO_EDGE, false);
  // Lane 0 has x weights 0.2 and 0.8, and lane 1 has a fraction in y, so no tap of theirs weighs a
  // full 1 and the results are 0. Lane 2 sits on the centre of texel (1, 1), index 5, whose bytes
  // are 21 to 24. In lane 3, x = 0.1 is raised to 0 and texel 0 gets the full weight.
  const SQuadFloat2 coords = {{2.3f, 1.5f, 1.5f, 0.1f}, {0.5f, 0.7f, 1.5f, 0.5f}};
  SQuadUInt4 result;
  sampler->getReadImageui2Df()(result, coords, image.image);
  const u32 zero[4] = {0, 0, 0, 0};
  expectLaneEq(lane(result, 0), zero, "fraction in x");
  expectLaneEq(lane(result, 1), zero, "fraction in y");
  const u32 texel5[4] = {21, 22, 23, 24};  // texel (1, 1)
  expectLaneEq(lane(result, 2), texel5, "texel centre");
  const u32 texel0[4] = {1, 2, 3, 4};  // a raised to 0
  expectLaneEq(lane(result, 3), texel0, "left edge");
}

TEST(OclSampler, IntegerResultsReadAbsentChannelsAsZero) {
  SSamplerBufferImage image(EOCO_RGB, EOCT_UNSIGNED_INT8, 1, 1, 1);
  image.bytes = {5, 6, 7};
  // Assigning the list may move the vector's storage, so the pointer is taken again.
  image.image.data = image.bytes.data();
  SamplerPtr sampler = makeSampler(EOFM_NEAREST, EOAM_NONE, true);
  SQuadUInt4 u;
  std::fill_n(&u.X[0], 4, 99u);
  // The 99s show that the read itself clears W, and does not simply leave an old zero there.
  std::fill_n(&u.W[0], 4, 99u);
  sampler->getReadImageui2Df()(u, broadcastQuadFloat2(0.5f, 0.5f), image.image);
  const u32 wantU[4] = {5, 6, 7, 0};
  for (u32 i = 0; i < 4; ++i) expectLaneEq(lane(u, i), wantU, "lane " + std::to_string(i));
  SQuadFloat4 f;
  sampler->getReadImagef2Df()(f, broadcastQuadFloat2(0.5f, 0.5f), image.image);
  // A float read gives a missing alpha as 1, where the integer read above gives 0.
  EXPECT_EQ(f.W[2], 1.f);
  // A refused channel type reads as zero in every lane.
  SQuadInt4 i;
  std::fill_n(&i.X[0], 4, 99);
  // The image is unsigned, so the signed fetch refuses it and writes nothing; the zeros have to
  // come from the sampler.
  sampler->getReadImagei2Df()(i, broadcastQuadFloat2(0.5f, 0.5f), image.image);
  const s32 zero[4] = {0, 0, 0, 0};
  for (u32 l = 0; l < 4; ++l) expectLaneEq(lane(i, l), zero, "refused lane " + std::to_string(l));
}

TEST(OclSampler, IntegerCoordinatesClampOnlyUnderClampModes) {
  SRow row(10);
  const SQuadInt2 coords = {{-5, 13, 3, 9}, {0, 0, 0, 0}};
  for (u32 addressing : {EOAM_CLAMP_TO_EDGE, EOAM_CLAMP}) {
    // Linear and normalised are chosen to show that neither affects integer coordinates: 3 reads
    // exactly texel 3, with no scaling or blending.
    SamplerPtr sampler = makeSampler(EOFM_LINEAR, addressing, true);
    SQuadFloat4 result;
    sampler->getReadImagef2Di()(result, coords, row.image);
    EXPECT_EQ(result.X[0], 0.f);
    EXPECT_EQ(result.X[1], 9.f);
    EXPECT_EQ(result.X[2], 3.f);
  }
  // Not wrapped: -5 and width + 3 would wrap to 5 and 3; positions outside
  // the image are moved to its edge, so no read leaves it.
  SamplerPtr repeat = makeSampler(EOFM_NEAREST, EOAM_REPEAT, true);
  SQuadFloat4 result;
  repeat->getReadImagef2Di()(result, coords, row.image);
  EXPECT_EQ(result.X[0], 0.f);
  EXPECT_EQ(result.X[1], 9.f);
  EXPECT_EQ(result.X[2], 3.f);
  EXPECT_EQ(result.X[3], 9.f);
}

TEST(OclSampler, UnnormalisedCoordinatesComeBackToTheirTexel) {
  SRow row(10);
  SamplerPtr sampler = makeSampler(EOFM_NEAREST, EOAM_CLAMP_TO_EDGE, false);
  // The trip through the normalised range has to return whole numbers. 7 / 10 rounds to an f32 a
  // little below 0.7 and ten times that is about 6.9999999, which the rounding to f32 brings back
  // to 7; truncating before it would read texel 6.
  EXPECT_EQ(readRow(*sampler, row.image, {3.f, 7.f, 9.f, 0.f}, false),
            (std::array<f32, 4>{3.f, 7.f, 9.f, 0.f}));
}

TEST(OclSampler, VolumeLinearReadBlendsOneSlice) {
  // 2 x 2 x 3 texels; red holds 100 x slice + texel index within the slice.
  SSamplerBufferImage volume(EOCO_R, EOCT_FLOAT, 2, 2, 3);
  for (u32 i = 0; i < 12; ++i) volume.texels<f32>()[i] = f32(100 * (i / 4) + i % 4);
  SamplerPtr sampler = makeSampler(EOFM_LINEAR, EOAM_NONE, false);
  // z = 1.7 still reads slice 1. A blend with slice 2 would raise the results towards 200, so the
  // expected 100 to 102 rule it out.
  const SQuadFloat4 coords = {{0.5f, 1.5f, 1.f, 0.5f}, {0.5f, 0.5f, 1.f, 1.5f}, {1.7f, 1.7f, 1.7f, 1.2f}, {}};
  SQuadFloat4 result;
  sampler->getReadImagef3Df()(result, coords, volume.image);
  EXPECT_EQ(result.X[0], 100.f);
  EXPECT_EQ(result.X[1], 101.f);
  EXPECT_FLOAT_EQ(result.X[2], 101.5f);  // the mean of slice 1
  EXPECT_EQ(result.X[3], 102.f);
}

// ---------------------------------------------------------------------------
// Reads that would leave the image stay on its texels (exact-size buffers).

TEST(OclSampler, ReadsOutsideTheImageStayOnItsEdges) {
  SRow row(8, 2);
  const f32 inf = INFINITY;
  // Infinities, NaN and values far beyond the range of s32 are included, since the conversion to
  // an index has to cope with them too.
  const f32 far[] = {-1e30f, -9.f, -0.75f, 7.9f, 8.f, 9.5f, 1e30f, inf, -inf, NAN};
  for (u32 number = 0; number < 20; ++number) {
    const SSettings s = settingsOfClass(number);
    SamplerPtr sampler = makeSampler(s.filter, s.addressing, s.normalized);
    for (f32 x : far) {
      const SQuadFloat4 coords = {{x, -x, x, 0.5f}, {0.5f, x, -x, x}, {x, 0.f, 0.5f, -x}, {}};
      SQuadFloat4 f;
      SQuadInt4 i;
      SQuadUInt4 u;
      sampler->getReadImagef3Df()(f, coords, row.image);
      // The image is float, so both integer reads are refused and their results are not compared;
      // the calls just have to finish without touching memory outside the buffer.
      sampler->getReadImagei3Df()(i, coords, row.image);
      sampler->getReadImageui3Df()(u, coords, row.image);
      for (u32 l = 0; l < 4; ++l) {
        // A single texel, or a blend of neighbours, of columns 0 to 7.
        EXPECT_GE(f.X[l], 0.f) << number << " " << x;
        EXPECT_LE(f.X[l], 7.f) << number << " " << x;
      }
      // The x positions are the two ends of s32, -9 and 8, so they land on column 0 or column 7
      // and on nothing between. Both rows are equal, so y does not change the result.
      const SQuadInt4 ints = {
          {s32(-2147483647 - 1), 2147483647, -9, 8}, {8, -1, 2147483647, 0}, {5, -5, 0, 1}, {}};
      sampler->getReadImagef3Di()(f, ints, row.image);
      for (u32 l = 0; l < 4; ++l) EXPECT_TRUE(f.X[l] == 0.f || f.X[l] == 7.f) << number;
    }
  }
}

TEST(OclSampler, LinearTapsBeyondTheLastTexelReadTheEdge) {
  SRow row(4, 1);
  SamplerPtr sampler = makeSampler(EOFM_LINEAR, EOAM_CLAMP_TO_EDGE, true);
  // u = 1 gives a = 4 - 0.5 = 3.5, so the taps are texels 3 and 4. The second is moved back to 3,
  // and the two weights, 0.5 each, add up to the full value 3.
  EXPECT_EQ(readRow(*sampler, row.image, {1.f, 0.99f, 0.9f, 0.f}, true),
            (std::array<f32, 4>{3.f, 3.f, 3.f, 0.f}));
}

TEST(OclSampler, SlicesBeyondTheDepthReadTheLastSlice) {
  SSamplerBufferImage volume(EOCO_R, EOCT_FLOAT, 1, 1, 3);
  for (u32 i = 0; i < 3; ++i) volume.texels<f32>()[i] = f32(i);
  SamplerPtr sampler = makeSampler(EOFM_LINEAR, EOAM_REPEAT, false);
  // Repeating keeps z within the depth; whole periods land on slice 0.
  const SQuadFloat4 coords = {
      {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}, {3.f, 2.9f, 5.9f, -0.1f}, {}};
  SQuadFloat4 result;
  sampler->getReadImagef3Df()(result, coords, volume.image);
  EXPECT_EQ(result.X[0], 0.f);  // 3 / 3 repeats to 0
  EXPECT_EQ(result.X[1], 2.f);
  EXPECT_EQ(result.X[2], 2.f);
  EXPECT_EQ(result.X[3], 0.f);
  SamplerPtr none = makeSampler(EOFM_LINEAR, EOAM_NONE, false);
  const SQuadFloat4 beyond = {
      {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}, {3.f, 4.5f, 1e20f, 2.f}, {}};
  // Without an addressing mode z stays at 3, 4.5 or 1e20, and the last slice, 2, still has to be
  // read.
  none->getReadImagef3Df()(result, beyond, volume.image);
  for (u32 l = 0; l < 4; ++l) EXPECT_EQ(result.X[l], 2.f);
}

TEST(OclSampler, RecordBeyondItsTextureReadsNothing) {
  STextureDesc desc;
  desc.PixelFormat = 15;  // R8G8B8A8
  desc.Width = 2;
  desc.Height = 2;
  ITexturePtr texture(new CNullTexture("kernel image", nullptr, desc));
  u8* data = new u8[texture->getDataSize()];
  // With each byte at 255 a blend of any texels inside the image is 1, so the filter has no
  // influence on the result.
  std::fill_n(data, texture->getDataSize(), u8(255));
  texture->setClientData(data, true, false);
  SOclImage image;
  image.data = data;
  image.texture = texture;
  image.width = 2;
  image.height = 2;
  image.channelOrder = EOCO_RGBA;
  image.channelDataType = EOCT_UNORM_INT8;
  SamplerPtr sampler = makeSampler(EOFM_LINEAR, EOAM_CLAMP_TO_EDGE, true);
  SQuadFloat4 result;
  sampler->getReadImagef2Df()(result, broadcastQuadFloat2(0.9f, 0.9f), image);
  EXPECT_EQ(result.X[0], 1.f);
  // Three rows need 24 bytes and the texture has 16. The whole record is refused, not just the
  // rows beyond the end, and the second read has to replace the 1s left in the same result with
  // zeros, alpha included.
  image.height = 3;
  sampler->getReadImagef2Df()(result, broadcastQuadFloat2(0.9f, 0.9f), image);
  EXPECT_EQ(result.X[0], 0.f);
  EXPECT_EQ(result.W[3], 0.f);
}

TEST(OclQuad, BroadcastFillsEveryLane) {
  const SQuadFloat2 q = broadcastQuadFloat2(1.5f, -2.f);
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_EQ(q.X[i], 1.5f);
    EXPECT_EQ(q.Y[i], -2.f);
  }
  // Four channels of four lanes of 4 bytes make 64, and two channels make 32, so the quads hold no
  // padding.
  EXPECT_EQ(sizeof(SQuadFloat4), 64u);
  EXPECT_EQ(sizeof(SQuadInt2), 32u);
}

}  // namespace
}  // namespace orvane::video
