// The engine's reference-counted light description. Attributes and shader
// parameters only hold and hand out references to it; its contents are the
// video core's.
#pragma once

#include <atomic>
#include <cstdint>

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/SColor.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector3d.h"

namespace orvane::video {

struct SLight {
  // The count is the record's first word; it starts at 0 and the creator's
  // intrusive pointer makes it 1.
  mutable std::atomic<int32_t> ReferenceCounter{0};

  SColorf AmbientColor{0.f, 0.f, 0.f, 0.f};
  SColorf DiffuseColor{0.f, 0.f, 0.f, 0.f};
  SColorf SpecularColor{0.f, 0.f, 0.f, 0.f};
  core::vector3df Direction{1.f, 0.f, 0.f};
  // The two values that follow the direction (spot exponent and cut-off).
  f32 Value0 = 0.f;
  f32 Value1 = 0.f;
  f32 Range = 1.f;
  u16 Type = 3;
  bool Enabled = false;
  // What the driver feeds the per-light shader values with besides the
  // above: the light's world position, its attenuation (constant, linear,
  // quadratic), the factor its colours are multiplied by, and the width
  // over height of its projection.
  core::vector3df Position{0.f, 0.f, 0.f};
  core::vector3df Attenuation{1.f, 0.f, 0.f};
  f32 Intensity = 1.f;
  f32 AspectRatio = 1.f;

  SLight() = default;
  SLight(const SLight&) = delete;
  SLight& operator=(const SLight&) = delete;
};

using SLightPtr = boost::intrusive_ptr<SLight>;

inline void intrusive_ptr_add_ref(const SLight* light) {
  light->ReferenceCounter.fetch_add(1, std::memory_order_relaxed);
}

// Frees the record with its last reference.
inline void intrusive_ptr_release(const SLight* light) {
  if (light->ReferenceCounter.fetch_sub(1, std::memory_order_acq_rel) == 1) delete light;
}

}  // namespace orvane::video
