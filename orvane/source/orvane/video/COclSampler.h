// The sampler classes: one per combination of filter, addressing and
// coordinate normalising, each with read functions built for its settings
// alone, so that the per-lane work has no run-time tests of them.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

#include "oclTexelFetch.h"
#include "orvane/video/IOclSampler.h"

namespace orvane::video {

namespace ocl {

// Beyond every image, and small enough that index + 1 stays a valid s32;
// floats this large have no fraction, so limiting them changes no weight.
constexpr f32 COORDINATE_LIMIT = 1073741824.f;  // 2^30

// trunc toward zero, saturated, NaN as 0.
inline s32 truncToIndex(f32 value) {
  if (!(value > -COORDINATE_LIMIT)) return value != value ? 0 : -s32(COORDINATE_LIMIT);
  if (value > COORDINATE_LIMIT) return s32(COORDINATE_LIMIT);
  return s32(value);
}

// Normalising, addressing and scaling of one float coordinate: arithmetic in
// double, every stored intermediate rounded to single precision.
template <u32 Addressing, bool Normalized>
[[gnu::always_inline]] inline f32 toTexelSpace(f32 u, u32 size) {
  if constexpr (!Normalized) u = f32(f64(u) / f64(size));
  if constexpr (Addressing == EOAM_CLAMP_TO_EDGE || Addressing == EOAM_CLAMP) {
    u = std::min(std::max(u, 0.f), 1.f);
  } else if constexpr (Addressing == EOAM_REPEAT) {
    // |1 - (f + 1)| rather than |f|: f + 1 is rounded to single precision.
    const f32 f = f32(f64(u) - std::trunc(f64(u)));
    u = f32(std::fabs(1.0 - f64(f32(f64(f) + 1.0))));
  } else if constexpr (Addressing == EOAM_MIRRORED_REPEAT) {
    const f64 n = std::trunc(0.5 * f64(u) + 0.5);
    u = f32(std::fabs(f64(u) - 2.0 * n));
  }
  return f32(f64(u) * f64(size));
}

template <class Quad>
using ElementOf = std::remove_reference_t<decltype(Quad::X[0])>;

// Integer reads of a refused channel type leave every lane at zero.
template <class Result>
inline bool refusesType(const SOclImage& image, Result& result) {
  if (readsType<ElementOf<Result>>(image.channelDataType)) return false;
  result = Result{};
  return true;
}

// The four result rows, red to alpha.
template <class Result>
inline std::array<ElementOf<Result>*, 4> rowsOf(Result& result) {
  return {result.X, result.Y, result.Z, result.W};
}

// Lanes of coordinate rows; the two-dimensional vectors have no third row.
template <class Coords>
inline auto laneZ(const Coords& coords, u32 lane) {
  if constexpr (requires { coords.Z[lane]; })
    return coords.Z[lane];
  else
    return ElementOf<Coords>(0);
}

template <class Coords>
constexpr bool isVolume = requires(Coords c) {
  c.Z[0];
};

// Integer coordinates address texels directly: the read depends only on
// whether the sampler clamps them, so the twenty sampler classes share two
// instantiations of it instead of compiling one each.
template <bool ClampsCoordinates, class Result, class Coords>
Result& readIntegerCoordinates(Result& result, const Coords& coords, const SOclImage& image) {
  using T = ElementOf<Result>;
  if (refusesType(image, result)) return result;
  const STexelGrid grid(image);
  const u8* at[4];
  for (u32 lane = 0; lane < 4; ++lane) {
    s32 i = coords.X[lane];
    s32 j = coords.Y[lane];
    s32 k = laneZ(coords, lane);
    if constexpr (ClampsCoordinates) {
      i = clampIndex(i, image.width);
      j = clampIndex(j, image.height);
      k = clampIndex(k, image.depth);
    }
    at[lane] = grid.at(i, j, k);
  }
  texelGather<T, 1>(image.channelDataType, image.channelOrder)(image, at, nullptr, rowsOf(result).data());
  return result;
}

}  // namespace ocl

template <u32 FilterMode, u32 AddressingMode, bool Normalized>
class COclSampler final : public IOclSampler {
  static_assert(FilterMode == EOFM_NEAREST || FilterMode == EOFM_LINEAR);
  static_assert(AddressingMode >= EOAM_NONE && AddressingMode <= EOAM_MIRRORED_REPEAT);

 public:
  // The number the factory knows the class by.
  static constexpr u32 ClassNumber =
      10 * (FilterMode - EOFM_NEAREST) + 2 * (AddressingMode - EOAM_NONE) + (Normalized ? 0 : 1);
  static constexpr bool ClampsIntegerCoordinates =
      AddressingMode == EOAM_CLAMP_TO_EDGE || AddressingMode == EOAM_CLAMP;

  template <class Result, class Coords>
  static constexpr auto readIntegerCoordinates =
      &ocl::readIntegerCoordinates<ClampsIntegerCoordinates, Result, Coords>;

  ReadImagef2Df getReadImagef2Df() const override { return &readFloatCoordinates<SQuadFloat4, SQuadFloat2>; }
  ReadImagef2Di getReadImagef2Di() const override { return readIntegerCoordinates<SQuadFloat4, SQuadInt2>; }
  ReadImagei2Df getReadImagei2Df() const override { return &readFloatCoordinates<SQuadInt4, SQuadFloat2>; }
  ReadImagei2Di getReadImagei2Di() const override { return readIntegerCoordinates<SQuadInt4, SQuadInt2>; }
  ReadImageui2Df getReadImageui2Df() const override { return &readFloatCoordinates<SQuadUInt4, SQuadFloat2>; }
  ReadImageui2Di getReadImageui2Di() const override { return readIntegerCoordinates<SQuadUInt4, SQuadInt2>; }
  ReadImagef3Df getReadImagef3Df() const override { return &readFloatCoordinates<SQuadFloat4, SQuadFloat4>; }
  ReadImagef3Di getReadImagef3Di() const override { return readIntegerCoordinates<SQuadFloat4, SQuadInt4>; }
  ReadImagei3Df getReadImagei3Df() const override { return &readFloatCoordinates<SQuadInt4, SQuadFloat4>; }
  ReadImagei3Di getReadImagei3Di() const override { return readIntegerCoordinates<SQuadInt4, SQuadInt4>; }
  ReadImageui3Df getReadImageui3Df() const override { return &readFloatCoordinates<SQuadUInt4, SQuadFloat4>; }
  ReadImageui3Di getReadImageui3Di() const override { return readIntegerCoordinates<SQuadUInt4, SQuadInt4>; }

  // The texel addresses of all four lanes are found before any texel is
  // decoded, so that the lanes' memory reads overlap.
  template <class Result, class Coords>
  static Result& readFloatCoordinates(Result& result, const Coords& coords, const SOclImage& image) {
    using T = ocl::ElementOf<Result>;
    if (ocl::refusesType(image, result)) return result;
    const ocl::STexelGrid grid(image);
    if constexpr (FilterMode == EOFM_NEAREST) {
      const u8* at[4];
      for (u32 lane = 0; lane < 4; ++lane) {
        const f32 x = ocl::toTexelSpace<AddressingMode, Normalized>(coords.X[lane], image.width);
        const f32 y = ocl::toTexelSpace<AddressingMode, Normalized>(coords.Y[lane], image.height);
        s32 k = 0;
        if constexpr (ocl::isVolume<Coords>) {
          const f32 z = ocl::toTexelSpace<AddressingMode, Normalized>(coords.Z[lane], image.depth);
          k = std::min(ocl::truncToIndex(z), s32(image.depth) - 1);
        }
        const s32 i = std::min(ocl::truncToIndex(x), s32(image.width) - 1);
        const s32 j = std::min(ocl::truncToIndex(y), s32(image.height) - 1);
        at[lane] = grid.at(i, j, k);
      }
      ocl::texelGather<T, 1>(image.channelDataType, image.channelOrder)(image, at, nullptr,
                                                                        ocl::rowsOf(result).data());
    } else {
      const u8* at[16];
      f32 weights[16];
      for (u32 lane = 0; lane < 4; ++lane) {
        const f32 x = ocl::toTexelSpace<AddressingMode, Normalized>(coords.X[lane], image.width);
        const f32 y = ocl::toTexelSpace<AddressingMode, Normalized>(coords.Y[lane], image.height);
        s32 k = 0;
        if constexpr (ocl::isVolume<Coords>)
          k = ocl::truncToIndex(ocl::toTexelSpace<AddressingMode, Normalized>(coords.Z[lane], image.depth));
        linearTaps(grid, x, y, k, at + 4 * lane, weights + 4 * lane);
      }
      ocl::texelGather<T, 4>(image.channelDataType, image.channelOrder)(image, at, weights,
                                                                        ocl::rowsOf(result).data());
    }
    return result;
  }

 private:
  // The four taps of a bilinear read within slice k and their weights.
  [[gnu::always_inline]] static void linearTaps(const ocl::STexelGrid& grid, f32 x, f32 y, s32 k,
                                                const u8* at[4], f32 weights[4]) {
    f32 a = x - 0.5f;
    f32 b = y - 0.5f;
    a = !(a >= 0.f) ? 0.f : std::min(a, ocl::COORDINATE_LIMIT);
    b = !(b >= 0.f) ? 0.f : std::min(b, ocl::COORDINATE_LIMIT);
    const s32 i0 = s32(a);
    const s32 j0 = s32(b);
    const f32 wx = 1.f - (a - f32(i0));
    const f32 wy = 1.f - (b - f32(j0));
    weights[0] = wx * wy;
    weights[1] = (1.f - wx) * wy;
    weights[2] = wx * (1.f - wy);
    weights[3] = (1.f - wx) * (1.f - wy);
    const u8* row0 = grid.row(j0, k);
    const u8* row1 = grid.row(j0 + 1, k);
    at[0] = grid.inRow(row0, i0);
    at[1] = grid.inRow(row0, i0 + 1);
    at[2] = grid.inRow(row1, i0);
    at[3] = grid.inRow(row1, i0 + 1);
  }
};

}  // namespace orvane::video
