// Texel addressing and decoding of kernel images. A read picks the decoder
// of the image's channel type once and decodes all its texels with it, so
// that no texel pays for a test of the type; the public fetches and the
// samplers' read functions share this code.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "orvane/video/SOclImage.h"

namespace orvane::video::ocl {

inline u32 channelCount(u32 order) {
  const u32 index = order - OCL_CHANNEL_ORDER_FIRST;
  return index < OCL_CHANNEL_ORDER_COUNT ? OclChannelCount[index] : 0;
}

inline u32 channelSize(u32 type) {
  const u32 index = type - OCL_CHANNEL_TYPE_FIRST;
  return index < OCL_CHANNEL_TYPE_COUNT ? OclChannelSize[index] : 0;
}

template <class T>
inline T load(const u8* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// c / 255 rounded to single precision, for every byte: the common format
// decodes by look-up instead of a division per channel.
inline constexpr auto UNORM_INT8_VALUES = [] {
  std::array<f32, 256> values{};
  for (u32 c = 0; c < 256; ++c) values[c] = f32(f64(c) / 255.0);
  return values;
}();

// IEEE 754 half precision, subnormals, infinities and NaN included.
inline f32 halfToFloat(u16 half) {
  const u32 sign = half >> 15;
  const u32 exponent = (half >> 10) & 0x1F;
  const u32 mantissa = half & 0x3FF;
  f32 value;
  if (exponent == 0)
    value = std::ldexp(f32(mantissa), -24);
  else if (exponent == 31)
    value = mantissa ? NAN : INFINITY;
  else
    value = std::ldexp(f32(mantissa | 0x400), s32(exponent) - 25);
  return sign ? -value : value;
}

template <class T>
inline void placeChannels(u32 order, T r[4], const T s[4]) {
  switch (order) {
    case EOCO_R:
    case EOCO_Rx:
      r[0] = s[0];
      break;
    case EOCO_A:
      r[3] = s[0];
      break;
    case EOCO_RG:
    case EOCO_RGx:
      r[0] = s[0];
      r[1] = s[1];
      break;
    case EOCO_RA:
      r[0] = s[0];
      r[3] = s[1];
      break;
    case EOCO_RGB:
    case EOCO_RGBx:
      r[0] = s[0];
      r[1] = s[1];
      r[2] = s[2];
      break;
    case EOCO_RGBA:
      r[0] = s[0];
      r[1] = s[1];
      r[2] = s[2];
      r[3] = s[3];
      break;
    case EOCO_BGRA:
      r[0] = s[2];
      r[1] = s[1];
      r[2] = s[0];
      r[3] = s[3];
      break;
    case EOCO_ARGB:
      r[0] = s[1];
      r[1] = s[2];
      r[2] = s[3];
      r[3] = s[0];
      break;
    case EOCO_INTENSITY:
      r[0] = r[1] = r[2] = r[3] = s[0];
      break;
    case EOCO_LUMINANCE:
      r[0] = r[1] = r[2] = s[0];
      break;
    default:
      break;
  }
}

// Into [0, size - 1]; 0 for an empty axis.
[[gnu::always_inline]] inline s32 clampIndex(s32 value, u32 size) {
  return std::max(0, std::min(value, s32(std::min<u32>(size, 0x7FFFFFFF)) - 1));
}

// Bytes of one texel of the image; 0 when its format is not one of the tables'.
inline u32 texelSizeOf(const SOclImage& image) {
  return channelSize(image.channelDataType) * channelCount(image.channelOrder);
}

// Texel addresses of one image, worked out once per read. Every position is
// moved to the nearest texel of the image, so no address leaves it; without
// readable texels (getOclImageTexels) or a known format every address is
// null, which decodes nothing.
struct STexelGrid {
  const u8* texels;
  size_t texelSize;
  size_t rowBytes;
  size_t sliceBytes;
  u32 width, height, depth;

  explicit STexelGrid(const SOclImage& image)
      : texels(getOclImageTexels(image)),
        texelSize(texelSizeOf(image)),
        rowBytes(texelSize * image.width),
        sliceBytes(rowBytes * image.height),
        width(image.width),
        height(image.height),
        depth(image.depth) {
    if (!texelSize) texels = nullptr;
  }

  [[gnu::always_inline]] const u8* row(s32 y, s32 z) const {
    return texels
               ? texels + size_t(clampIndex(z, depth)) * sliceBytes + size_t(clampIndex(y, height)) * rowBytes
               : nullptr;
  }
  [[gnu::always_inline]] const u8* inRow(const u8* rowStart, s32 x) const {
    return rowStart ? rowStart + size_t(clampIndex(x, width)) * texelSize : nullptr;
  }
  [[gnu::always_inline]] const u8* at(s32 x, s32 y, s32 z) const { return inRow(row(y, z), x); }
};

// Whether a result of T may come from the channel type: floats from every
// type, integers from the types of their own signedness.
template <class T>
constexpr bool acceptsType(u32 type) {
  if constexpr (std::is_same_v<T, s32>)
    return type >= EOCT_SIGNED_INT8 && type <= EOCT_SIGNED_INT32;
  else if constexpr (std::is_same_v<T, u32>)
    return type >= EOCT_UNSIGNED_INT8 && type <= EOCT_UNSIGNED_INT32;
  else
    return true;
}

// Whether the fetch of T reads the channel type: types outside the table are
// read (as nothing); the integer fetches refuse the types of the other
// signedness and the normalised, packed and float types.
template <class T>
inline bool readsType(u32 type) {
  return !channelSize(type) || acceptsType<T>(type);
}

// One stored channel of the type, as T.
template <class T, u32 Type>
inline T decodeChannel(const u8* p) {
  if constexpr (Type == EOCT_SNORM_INT8) return f32(f64(*p) / 128.0 - 1.0);
  if constexpr (Type == EOCT_SNORM_INT16) return f32(f64(load<u16>(p)) / 32767.0 - 1.0);
  if constexpr (Type == EOCT_UNORM_INT8) return UNORM_INT8_VALUES[*p];
  if constexpr (Type == EOCT_UNORM_INT16) return f32(f64(load<u16>(p)) / 65535.0);
  if constexpr (Type == EOCT_SIGNED_INT8) return T(load<s8>(p));
  if constexpr (Type == EOCT_SIGNED_INT16) return T(load<s16>(p));
  if constexpr (Type == EOCT_SIGNED_INT32) return T(load<s32>(p));
  if constexpr (Type == EOCT_UNSIGNED_INT8) return T(*p);
  if constexpr (Type == EOCT_UNSIGNED_INT16) return T(load<u16>(p));
  if constexpr (Type == EOCT_UNSIGNED_INT32) return T(load<u32>(p));
  if constexpr (Type == EOCT_HALF_FLOAT) return halfToFloat(load<u16>(p));
  if constexpr (Type == EOCT_FLOAT) return load<f32>(p);
  return T(0);
}

// The packed types hold red, green and blue in one word and bypass the
// channel order.
template <u32 Type>
inline void decodePacked(const u8* p, f32 result[4]) {
  if constexpr (Type == EOCT_UNORM_INT_101010) {
    const u32 word = load<u32>(p);
    result[0] = f32(f64(word & 0x3FF) * (1.0 / 1024.0));
    result[1] = f32(f64((word >> 10) & 0x3FF) * (1.0 / 1024.0));
    result[2] = f32(f64((word >> 20) & 0x3FF) * (1.0 / 1024.0));
  } else {
    const u32 word = load<u16>(p);
    constexpr bool is565 = Type == EOCT_UNORM_SHORT_565;
    result[0] = f32(f64(word & 0x1F) / 31.0);
    result[1] = f32(f64((word >> 5) & (is565 ? 0x3F : 0x1F)) / (is565 ? 63.0 : 31.0));
    result[2] = f32(f64((word >> (is565 ? 11 : 10)) & 0x1F) / 31.0);
  }
}

template <u32 Type>
constexpr bool isPacked =
    Type == EOCT_UNORM_SHORT_565 || Type == EOCT_UNORM_SHORT_555 || Type == EOCT_UNORM_INT_101010;

// f(0) to f(N - 1), written out (for channels and taps).
template <u32 N, class F>
[[gnu::always_inline]] inline void forEachChannel(F&& f) {
  [&]<u32... C>(std::integer_sequence<u32, C...>) { (f(C), ...); }
  (std::make_integer_sequence<u32, N>{});
}

// Reads texels for four lanes at once into the rows red, green, blue and
// alpha (element l of a row is lane l): lane l takes `taps` texels at
// at[l * taps + t]. With one tap the lane's colour is that texel; with four
// (bilinear) it is the sum of the taps times weights[l * taps + t], floats
// accumulated in single precision, integers with the weights truncated (to
// 0 or 1) and summed as 32-bit words. A texel starts from 0, 0, 0 and alpha
// 1 for floats, all 0 for integers, and gets its stored channels through the
// channel order. A null address decodes nothing.
//
// The channel order only selects, so the taps' stored channels are summed
// first and placed once per lane; that gives the same sums as placing every
// tap, while a texel costs just its own channels.
template <class T>
using TexelGather = void (*)(const SOclImage& image, const u8* const at[], const f32 weights[],
                             T* const rows[4]);

template <class T, u32 Taps, u32 Type, u32 Channels>
void gatherTexels(const SOclImage& image, const u8* const at[], const f32 weights[], T* const rows[4]) {
  static_assert(Taps == 1 || Taps == 4);
  constexpr bool isFloat = std::is_same_v<T, f32>;
  constexpr bool packed = isFloat && isPacked<Type>;
  // Where each result channel comes from: entries 0 to 3 of a lane's values
  // are its stored channels, 4 to 7 the presets of red to alpha.
  u8 source[4] = {4, 5, 6, 7};
  if constexpr (packed) {
    source[0] = 0;
    source[1] = 1;
    source[2] = 2;
  } else {
    const u8 stored[4] = {0, 1, 2, 3};
    placeChannels(image.channelOrder, source, stored);
  }
  constexpr u32 size = packed ? 0 : OclChannelSize[Type ? Type - OCL_CHANNEL_TYPE_FIRST : 0];
  for (u32 lane = 0; lane < 4; ++lane) {
    // Sums stay in registers (channel loops unrolled) until the lane is
    // placed through the channel order.
    T sum[4] = {0, 0, 0, 0};
    f32 alpha = 1.f;  // the preset alpha of floats
    const u8* const* laneAt = at + lane * Taps;
    if constexpr (Taps == 1) {
      if (const u8* p = laneAt[0]) {
        if constexpr (packed)
          decodePacked<Type>(p, sum);
        else
          forEachChannel<Channels>([&](u32 c) { sum[c] = decodeChannel<T, Type>(p + c * size); });
      }
    } else {
      const f32* laneWeights = weights + lane * Taps;
      alpha = 0.f;
      forEachChannel<Taps>([&](u32 t) {
        const f32 w = laneWeights[t];
        if (const u8* p = laneAt[t]) {
          if constexpr (packed) {
            f32 stored[4];
            decodePacked<Type>(p, stored);
            forEachChannel<3>([&](u32 c) { sum[c] += stored[c] * w; });
          } else if constexpr (isFloat) {
            forEachChannel<Channels>([&](u32 c) { sum[c] += decodeChannel<T, Type>(p + c * size) * w; });
          } else {
            const u32 weight = u32(T(w));
            forEachChannel<Channels>(
                [&](u32 c) { sum[c] = T(u32(sum[c]) + u32(decodeChannel<T, Type>(p + c * size)) * weight); });
          }
        }
        alpha += w;  // 1 x w for each tap
      });
    }
    const T values[8] = {sum[0], sum[1], sum[2], sum[3], 0, 0, 0, isFloat ? T(alpha) : T(0)};
    for (u32 c = 0; c < 4; ++c) rows[c][lane] = values[source[c]];
  }
}

// The gather of Taps taps per lane of a channel type and order for results of T; types that T
// does not read (see readsType), and unknown types and orders, get one that
// decodes nothing.
template <class T, u32 Taps>
TexelGather<T> texelGather(u32 type, u32 order) {
  const u32 channels = channelCount(order);
  auto pick = [channels]<u32 Type>() -> TexelGather<T> {
    if constexpr (!acceptsType<T>(Type) || Type == 0) {
      return &gatherTexels<T, Taps, 0, 0>;
    } else {
      switch (channels) {
        case 1:
          return &gatherTexels<T, Taps, Type, 1>;
        case 2:
          return &gatherTexels<T, Taps, Type, 2>;
        case 3:
          return &gatherTexels<T, Taps, Type, 3>;
        case 4:
          return &gatherTexels<T, Taps, Type, 4>;
        default:
          return &gatherTexels<T, Taps, 0, 0>;
      }
    }
  };
  switch (type) {
#define ORVANE_OCL_GATHER(TYPE) \
  case TYPE:                    \
    return pick.template operator()<TYPE>();
    ORVANE_OCL_GATHER(EOCT_SNORM_INT8)
    ORVANE_OCL_GATHER(EOCT_SNORM_INT16)
    ORVANE_OCL_GATHER(EOCT_UNORM_INT8)
    ORVANE_OCL_GATHER(EOCT_UNORM_INT16)
    ORVANE_OCL_GATHER(EOCT_UNORM_SHORT_565)
    ORVANE_OCL_GATHER(EOCT_UNORM_SHORT_555)
    ORVANE_OCL_GATHER(EOCT_UNORM_INT_101010)
    ORVANE_OCL_GATHER(EOCT_SIGNED_INT8)
    ORVANE_OCL_GATHER(EOCT_SIGNED_INT16)
    ORVANE_OCL_GATHER(EOCT_SIGNED_INT32)
    ORVANE_OCL_GATHER(EOCT_UNSIGNED_INT8)
    ORVANE_OCL_GATHER(EOCT_UNSIGNED_INT16)
    ORVANE_OCL_GATHER(EOCT_UNSIGNED_INT32)
    ORVANE_OCL_GATHER(EOCT_HALF_FLOAT)
    ORVANE_OCL_GATHER(EOCT_FLOAT)
#undef ORVANE_OCL_GATHER
    default:
      return &gatherTexels<T, Taps, 0, 0>;
  }
}

// One texel at (x, y, z), moved into the image. False, writing nothing,
// when T does not read the type; integer channels that the order does not
// name keep their values.
template <class T>
inline bool fetch(const SOclImage& image, s32 x, s32 y, s32 z, T result[4]) {
  const u32 type = image.channelDataType;
  if (!readsType<T>(type)) return false;
  const u8* at[4] = {STexelGrid(image).at(x, y, z), nullptr, nullptr, nullptr};
  T decoded[4][4];
  T* const rows[4] = {decoded[0], decoded[1], decoded[2], decoded[3]};
  texelGather<T, 1>(type, image.channelOrder)(image, at, nullptr, rows);
  if constexpr (std::is_same_v<T, f32>) {
    for (u32 c = 0; c < 4; ++c) result[c] = decoded[c][0];
  } else {
    // Integer fetches write only the channels of the order.
    const T zeros[4] = {0, 0, 0, 0};
    T marked[4] = {1, 1, 1, 1};
    placeChannels(image.channelOrder, marked, zeros);
    for (u32 c = 0; c < 4; ++c)
      if (marked[c] == 0) result[c] = decoded[c][0];
  }
  return true;
}

}  // namespace orvane::video::ocl
