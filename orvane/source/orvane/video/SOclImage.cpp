// Channel tables of kernel images, the image format of each pixel format,
// the check of a record against its texture, and the public texel fetches.
#include "orvane/video/SOclImage.h"

#include <cstdint>

#include "oclTexelFetch.h"
#include "texturePixelFormat.h"

namespace orvane::video {

namespace {

constexpr SOclImageFormat NONE = {OCL_NO_IMAGE_FORMAT, OCL_NO_IMAGE_FORMAT};
constexpr SOclImageFormat ZERO = {0, 0};

}  // namespace

static_assert(sizeof(PixelFormatToOclImageFormat) / sizeof(SOclImageFormat) == EPF_UNKNOWN + 1);

// L8A8 and the four wide formats hold the pairs that describe their texels;
// the 16-bit and compressed formats have none, so that no image claims more
// bytes than its texture holds.
// clang-format off
const SOclImageFormat PixelFormatToOclImageFormat[63] = {
    {EOCO_LUMINANCE, EOCT_UNORM_INT8},   // L8
    {EOCO_LUMINANCE, EOCT_UNORM_INT16},  // L16
    {EOCO_A, EOCT_UNORM_INT8},           // A8
    {EOCO_RA, EOCT_UNORM_INT8},          // L8A8
    NONE, NONE, NONE, NONE, NONE, NONE,  // R5G6B5 .. R5G5B5A1
    NONE, NONE, NONE,                    // R8G8B8, R8G8B8_SRGB, B8G8R8
    {EOCO_ARGB, EOCT_UNORM_INT8},        // A8R8G8B8
    {EOCO_BGRA, EOCT_UNORM_INT8},        // B8G8R8A8
    {EOCO_RGBA, EOCT_UNORM_INT8},        // R8G8B8A8
    NONE, NONE, NONE, NONE,              // R8G8B8A8_SRGB .. A2B10G10R10
    // 20 to 46: the compressed formats
    NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE,
    NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE,
    {EOCO_RGBA, EOCT_SIGNED_INT32},  // RGBA32I
    NONE,                            // RGB16F
    {EOCO_RGBA, EOCT_HALF_FLOAT},    // RGBA16F
    NONE,                            // RGB32F
    {EOCO_RGBA, EOCT_FLOAT},         // RGBA32F
    {EOCO_LUMINANCE, EOCT_FLOAT},    // LF
    NONE, NONE,                      // DEPTH16, DEPTH16_NONLINEAR
    // 55 on: depth, stencil and the unknown format
    ZERO, ZERO, ZERO, ZERO, ZERO, ZERO, ZERO, ZERO,
};
// clang-format on

u32 getOclTexelSize(u32 channelOrder, u32 channelDataType) {
  return ocl::channelSize(channelDataType) * ocl::channelCount(channelOrder);
}

const u8* getOclImageTexels(const SOclImage& image) {
  const u32 texelSize = getOclTexelSize(image.channelOrder, image.channelDataType);
  if (!image.data || texelSize == 0 || image.width == 0 || image.height == 0 || image.depth == 0)
    return nullptr;
  if (!image.texture) return image.data;
  // Addresses compared as numbers: the record may point anywhere.
  const uintptr_t begin = reinterpret_cast<uintptr_t>(image.texture->getClientData());
  const uintptr_t data = reinterpret_cast<uintptr_t>(image.data);
  if (!begin || data < begin) return nullptr;
  const u64 offset = u64(data - begin);
  const u64 size = image.texture->getDataSize();
  if (offset > size) return nullptr;
  // width x height x depth x texelSize <= size - offset, without overflow.
  const u64 texels = (size - offset) / texelSize / image.depth;
  if (u64(image.width) * image.height > texels) return nullptr;
  return image.data;
}

void applyChannelOrder(u32 channelOrder, f32 result[4], const f32 channels[4]) {
  ocl::placeChannels(channelOrder, result, channels);
}

void applyChannelOrder(u32 channelOrder, s32 result[4], const s32 channels[4]) {
  ocl::placeChannels(channelOrder, result, channels);
}

void applyChannelOrder(u32 channelOrder, u32 result[4], const u32 channels[4]) {
  ocl::placeChannels(channelOrder, result, channels);
}

bool fetchTexelf(const SOclImage& image, s32 x, s32 y, s32 z, f32 result[4]) {
  return ocl::fetch(image, x, y, z, result);
}

bool fetchTexeli(const SOclImage& image, s32 x, s32 y, s32 z, s32 result[4]) {
  return ocl::fetch(image, x, y, z, result);
}

bool fetchTexelui(const SOclImage& image, s32 x, s32 y, s32 z, u32 result[4]) {
  return ocl::fetch(image, x, y, z, result);
}

}  // namespace orvane::video
