// The texel fetches of kernel images as inline templates, so that the
// samplers' read functions check the image once per call and then fetch
// without calls; the public fetches wrap the same code.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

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

inline s32 clampIndex(s32 value, u32 size) {
  // size is at least 1 wherever texels are read.
  return std::clamp(value, 0, s32(std::min<u32>(size, 0x7FFFFFFF)) - 1);
}

// The first byte of the texel nearest to (x, y, z); texels must be the
// record's checked texels (getOclImageTexels).
inline const u8* texelAddress(const SOclImage& image, const u8* texels, s32 x, s32 y, s32 z, u32 texelSize) {
  const size_t i = size_t(clampIndex(x, image.width));
  const size_t j = size_t(clampIndex(y, image.height));
  const size_t k = size_t(clampIndex(z, image.depth));
  return texels + ((k * image.height + j) * image.width + i) * texelSize;
}

// texels null: nothing is decoded (an image without readable texels).
inline void fetchFloat(const SOclImage& image, const u8* texels, s32 x, s32 y, s32 z, f32 result[4]) {
  result[0] = result[1] = result[2] = 0.f;
  result[3] = 1.f;
  f32 stored[4] = {0.f, 0.f, 0.f, 0.f};
  const u32 type = image.channelDataType;
  const u32 size = channelSize(type);
  const u32 count = channelCount(image.channelOrder);
  if (texels && size && count) {
    const u8* p = texelAddress(image, texels, x, y, z, size * count);
    switch (type) {
      case EOCT_UNORM_SHORT_565: {
        const u32 word = load<u16>(p);
        result[0] = f32(f64(word & 0x1F) / 31.0);
        result[1] = f32(f64((word >> 5) & 0x3F) / 63.0);
        result[2] = f32(f64(word >> 11) / 31.0);
        return;
      }
      case EOCT_UNORM_SHORT_555: {
        const u32 word = load<u16>(p);
        result[0] = f32(f64(word & 0x1F) / 31.0);
        result[1] = f32(f64((word >> 5) & 0x1F) / 31.0);
        result[2] = f32(f64((word >> 10) & 0x1F) / 31.0);
        return;
      }
      case EOCT_UNORM_INT_101010: {
        const u32 word = load<u32>(p);
        result[0] = f32(f64(word & 0x3FF) * (1.0 / 1024.0));
        result[1] = f32(f64((word >> 10) & 0x3FF) * (1.0 / 1024.0));
        result[2] = f32(f64((word >> 20) & 0x3FF) * (1.0 / 1024.0));
        return;
      }
      default:
        break;
    }
    for (u32 c = 0; c < count; ++c, p += size) {
      switch (type) {
        case EOCT_SNORM_INT8: stored[c] = f32(f64(*p) / 128.0 - 1.0); break;
        case EOCT_SNORM_INT16: stored[c] = f32(f64(load<u16>(p)) / 32767.0 - 1.0); break;
        case EOCT_UNORM_INT8: stored[c] = f32(f64(*p) / 255.0); break;
        case EOCT_UNORM_INT16: stored[c] = f32(f64(load<u16>(p)) / 65535.0); break;
        case EOCT_SIGNED_INT8: stored[c] = f32(load<s8>(p)); break;
        case EOCT_SIGNED_INT16: stored[c] = f32(load<s16>(p)); break;
        case EOCT_SIGNED_INT32: stored[c] = f32(load<s32>(p)); break;
        case EOCT_UNSIGNED_INT8: stored[c] = f32(*p); break;
        case EOCT_UNSIGNED_INT16: stored[c] = f32(load<u16>(p)); break;
        case EOCT_UNSIGNED_INT32: stored[c] = f32(load<u32>(p)); break;
        case EOCT_HALF_FLOAT: stored[c] = halfToFloat(load<u16>(p)); break;
        case EOCT_FLOAT: stored[c] = load<f32>(p); break;
        default: break;
      }
    }
  }
  placeChannels(image.channelOrder, result, stored);
}

template <class T>
inline bool acceptsType(u32 type);

template <>
inline bool acceptsType<s32>(u32 type) {
  return type >= EOCT_SIGNED_INT8 && type <= EOCT_SIGNED_INT32;
}

template <>
inline bool acceptsType<u32>(u32 type) {
  return type >= EOCT_UNSIGNED_INT8 && type <= EOCT_UNSIGNED_INT32;
}

// T is s32 or u32; channels the order does not name keep their values.
template <class T>
inline bool fetchInteger(const SOclImage& image, const u8* texels, s32 x, s32 y, s32 z, T result[4]) {
  T stored[4] = {0, 0, 0, 0};
  const u32 type = image.channelDataType;
  const u32 size = channelSize(type);
  if (size) {
    if (!acceptsType<T>(type)) return false;
    const u32 count = channelCount(image.channelOrder);
    if (texels && count) {
      const u8* p = texelAddress(image, texels, x, y, z, size * count);
      for (u32 c = 0; c < count; ++c, p += size) {
        switch (type) {
          case EOCT_SIGNED_INT8: stored[c] = T(load<s8>(p)); break;
          case EOCT_SIGNED_INT16: stored[c] = T(load<s16>(p)); break;
          case EOCT_UNSIGNED_INT8: stored[c] = T(*p); break;
          case EOCT_UNSIGNED_INT16: stored[c] = T(load<u16>(p)); break;
          default: stored[c] = load<T>(p); break;  // the 32-bit types
        }
      }
    }
  }
  placeChannels(image.channelOrder, result, stored);
  return true;
}

}  // namespace orvane::video::ocl
