// Image records of CPU kernels: an engine texture's texels described by an
// OpenCL image format, the format of each pixel format, and the texel fetches.
#pragma once

#include "orvane/core/orvaneTypes.h"
#include "orvane/video/ITexture.h"

namespace orvane::video {

// Channel orders, numbered as OpenCL numbers them.
enum E_OCL_CHANNEL_ORDER : u32 {
  EOCO_R = 0x10B0,
  EOCO_A = 0x10B1,
  EOCO_RG = 0x10B2,
  EOCO_RA = 0x10B3,
  EOCO_RGB = 0x10B4,
  EOCO_RGBA = 0x10B5,
  EOCO_BGRA = 0x10B6,
  EOCO_ARGB = 0x10B7,
  EOCO_INTENSITY = 0x10B8,
  EOCO_LUMINANCE = 0x10B9,
  EOCO_Rx = 0x10BA,
  EOCO_RGx = 0x10BB,
  EOCO_RGBx = 0x10BC,
};

// Channel data types, numbered as OpenCL numbers them.
enum E_OCL_CHANNEL_TYPE : u32 {
  EOCT_SNORM_INT8 = 0x10D0,
  EOCT_SNORM_INT16 = 0x10D1,
  EOCT_UNORM_INT8 = 0x10D2,
  EOCT_UNORM_INT16 = 0x10D3,
  EOCT_UNORM_SHORT_565 = 0x10D4,
  EOCT_UNORM_SHORT_555 = 0x10D5,
  EOCT_UNORM_INT_101010 = 0x10D6,
  EOCT_SIGNED_INT8 = 0x10D7,
  EOCT_SIGNED_INT16 = 0x10D8,
  EOCT_SIGNED_INT32 = 0x10D9,
  EOCT_UNSIGNED_INT8 = 0x10DA,
  EOCT_UNSIGNED_INT16 = 0x10DB,
  EOCT_UNSIGNED_INT32 = 0x10DC,
  EOCT_HALF_FLOAT = 0x10DD,
  EOCT_FLOAT = 0x10DE,
};

constexpr u32 OCL_CHANNEL_ORDER_FIRST = EOCO_R;
constexpr u32 OCL_CHANNEL_ORDER_COUNT = 13;
constexpr u32 OCL_CHANNEL_TYPE_FIRST = EOCT_SNORM_INT8;
constexpr u32 OCL_CHANNEL_TYPE_COUNT = 15;
// Both mark a pixel format without an image format.
constexpr u32 OCL_NO_IMAGE_FORMAT = 0xFFFFFFFF;

// Channels of each order, indexed by order - EOCO_R.
inline constexpr u8 OclChannelCount[OCL_CHANNEL_ORDER_COUNT] = {1, 1, 2, 2, 3, 4, 4, 4, 1, 1, 1, 2, 3};
// Bytes of one channel of each type, indexed by type - EOCT_SNORM_INT8; the
// packed types give the size of their whole-texel word.
inline constexpr u8 OclChannelSize[OCL_CHANNEL_TYPE_COUNT] = {1, 2, 1, 2, 2, 2, 4, 1, 2, 4, 1, 2, 4, 2, 4};

struct SOclImageFormat {
  u32 channelOrder;
  u32 channelDataType;
};

// One pair per E_PIXEL_FORMAT value, the unknown format included.
extern const SOclImageFormat PixelFormatToOclImageFormat[63];

// A kernel's view of a texture's texels: packed without gaps, x fastest,
// then rows, then slices.
struct SOclImage {
  const u8* data = nullptr;
  // Keeps the owner of the texels alive; reads also keep to its host copy.
  ITexturePtr texture;
  u32 width = 0;
  u32 height = 0;
  u32 depth = 1;
  u32 rowPitch = 0;  // for the record's users; the fetches derive positions from the format
  u32 channelOrder = OCL_NO_IMAGE_FORMAT;
  u32 channelDataType = OCL_NO_IMAGE_FORMAT;
};

// Bytes of one texel of the record's format; 0 when the order or the type is
// not one of the tables'.
u32 getOclTexelSize(u32 channelOrder, u32 channelDataType);

// The texels that reads may touch: the record's data when it has a size, a
// known format and, for a record over a texture, lies wholly inside the
// texture's host copy; null otherwise. Reads of an image without texels
// decode nothing, as for an unknown channel type.
const u8* getOclImageTexels(const SOclImage& image);

// Place up to four stored channel values into red, green, blue and alpha by
// the channel order; an order outside the table places nothing.
void applyChannelOrder(u32 channelOrder, f32 result[4], const f32 channels[4]);
void applyChannelOrder(u32 channelOrder, s32 result[4], const s32 channels[4]);
void applyChannelOrder(u32 channelOrder, u32 result[4], const u32 channels[4]);

// One texel as red, green, blue and alpha. Positions outside the image are
// moved to its nearest texel, so a read never leaves the texel data.
// The float fetch presets 0, 0, 0, 1 and always answers true.
bool fetchTexelf(const SOclImage& image, s32 x, s32 y, s32 z, f32 result[4]);
// The integer fetches leave the channels the order does not name as they
// were, and answer false, writing nothing, for a channel type of the other
// signedness or of a normalised, packed or float type.
bool fetchTexeli(const SOclImage& image, s32 x, s32 y, s32 z, s32 result[4]);
bool fetchTexelui(const SOclImage& image, s32 x, s32 y, s32 z, u32 result[4]);

}  // namespace orvane::video
