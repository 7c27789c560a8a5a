// Samplers of CPU kernels with OpenCL's read_imagef/i/ui semantics: four-lane
// vectors, the sampler interface handing out its read functions, and the
// factory that picks the sampler class of a settings combination.
#pragma once

#include "orvane/core/orvaneTypes.h"
#include "orvane/video/SOclImage.h"

namespace orvane::video {

// Sampler settings, numbered as OpenCL numbers them.
enum E_OCL_ADDRESSING_MODE : u32 {
  EOAM_NONE = 0x1130,
  EOAM_CLAMP_TO_EDGE = 0x1131,
  EOAM_CLAMP = 0x1132,
  EOAM_REPEAT = 0x1133,
  EOAM_MIRRORED_REPEAT = 0x1134,
};

enum E_OCL_FILTER_MODE : u32 {
  EOFM_NEAREST = 0x1140,
  EOFM_LINEAR = 0x1141,
};

// Four lanes of a value, structure of arrays: lane i is element i of every
// row. Colours use the rows as red, green, blue and alpha.
struct alignas(16) SQuadFloat2 {
  f32 X[4];
  f32 Y[4];
};

struct alignas(16) SQuadFloat4 {
  f32 X[4];
  f32 Y[4];
  f32 Z[4];
  f32 W[4];
};

struct alignas(16) SQuadInt2 {
  s32 X[4];
  s32 Y[4];
};

struct alignas(16) SQuadInt4 {
  s32 X[4];
  s32 Y[4];
  s32 Z[4];
  s32 W[4];
};

struct alignas(16) SQuadUInt4 {
  u32 X[4];
  u32 Y[4];
  u32 Z[4];
  u32 W[4];
};

// The same pair in all four lanes.
inline SQuadFloat2 broadcastQuadFloat2(f32 x, f32 y) { return {{x, x, x, x}, {y, y, y, y}}; }

// Read functions: result (written), coordinates, image; the result is returned.
using ReadImagef2Df = SQuadFloat4& (*)(SQuadFloat4&, const SQuadFloat2&, const SOclImage&);
using ReadImagef2Di = SQuadFloat4& (*)(SQuadFloat4&, const SQuadInt2&, const SOclImage&);
using ReadImagei2Df = SQuadInt4& (*)(SQuadInt4&, const SQuadFloat2&, const SOclImage&);
using ReadImagei2Di = SQuadInt4& (*)(SQuadInt4&, const SQuadInt2&, const SOclImage&);
using ReadImageui2Df = SQuadUInt4& (*)(SQuadUInt4&, const SQuadFloat2&, const SOclImage&);
using ReadImageui2Di = SQuadUInt4& (*)(SQuadUInt4&, const SQuadInt2&, const SOclImage&);
using ReadImagef3Df = SQuadFloat4& (*)(SQuadFloat4&, const SQuadFloat4&, const SOclImage&);
using ReadImagef3Di = SQuadFloat4& (*)(SQuadFloat4&, const SQuadInt4&, const SOclImage&);
using ReadImagei3Df = SQuadInt4& (*)(SQuadInt4&, const SQuadFloat4&, const SOclImage&);
using ReadImagei3Di = SQuadInt4& (*)(SQuadInt4&, const SQuadInt4&, const SOclImage&);
using ReadImageui3Df = SQuadUInt4& (*)(SQuadUInt4&, const SQuadFloat4&, const SOclImage&);
using ReadImageui3Di = SQuadUInt4& (*)(SQuadUInt4&, const SQuadInt4&, const SOclImage&);

// A sampler holds no state: its class fixes the settings, and its read
// functions are free functions that a kernel fetches once and calls often.
// Reads never touch memory outside the image's texels.
class IOclSampler {
 public:
  virtual ~IOclSampler() = default;
  virtual ReadImagef2Df getReadImagef2Df() const = 0;
  virtual ReadImagef2Di getReadImagef2Di() const = 0;
  virtual ReadImagei2Df getReadImagei2Df() const = 0;
  virtual ReadImagei2Di getReadImagei2Di() const = 0;
  virtual ReadImageui2Df getReadImageui2Df() const = 0;
  virtual ReadImageui2Di getReadImageui2Di() const = 0;
  virtual ReadImagef3Df getReadImagef3Df() const = 0;
  virtual ReadImagef3Di getReadImagef3Di() const = 0;
  virtual ReadImagei3Df getReadImagei3Df() const = 0;
  virtual ReadImagei3Di getReadImagei3Di() const = 0;
  virtual ReadImageui3Df getReadImageui3Df() const = 0;
  virtual ReadImageui3Di getReadImageui3Di() const = 0;
};

// A new sampler of the settings (the caller deletes it), or null when the
// addressing or filter mode is not one of the values above.
IOclSampler* createOclSampler(u8 normalizedCoordinates, u32 addressingMode, u32 filterMode);

}  // namespace orvane::video
