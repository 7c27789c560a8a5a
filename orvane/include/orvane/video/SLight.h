// The engine's reference-counted light description: type, colours,
// attenuation, range and cone, and the light's transformation held through a
// copy-on-write reference to the matrix pool. Light nodes, light parameters of
// materials and light attributes hold it; it writes and reads itself as
// attributes.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/CMatrixRef.h"
#include "orvane/core/SColor.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector3d.h"

namespace orvane::io {
class CAttributes;
}

namespace orvane::video {

enum E_LIGHT_TYPE : u16 {
  ELT_POINT = 0,
  ELT_SPOT = 1,
  ELT_DIRECTIONAL = 2,
  ELT_AMBIENT = 3,
};

enum E_LIGHT_FLAG : u8 {
  ELF_CAST_SHADOWS = 0x1,
};

// "Point", "Spot", "Directional", "Ambient", then null.
const char* const* getLightTypeNames();

struct SLight;
using SLightPtr = boost::intrusive_ptr<SLight>;

struct SLight {
  // The default radius: the single-precision value of the bits 5E93CD3A.
  static constexpr u32 DEFAULT_RADIUS_BITS = 0x5E93CD3Au;
  static constexpr f32 getDefaultRadius() { return std::bit_cast<f32>(DEFAULT_RADIUS_BITS); }

  // The defaults. Without `transformation` the light's transformation is made
  // private at once (a pooled identity); with it, the caller receives the
  // holder and fills it (a shared node matrix, for example). Always inline,
  // like `create`: a new light is filled and takes its block where it is made.
  [[gnu::always_inline]] explicit SLight(core::CMatrixRef** transformation = nullptr)
      : Radius(getDefaultRadius()) {
    if (transformation)
      *transformation = &Transformation;
    else
      Transformation.makePrivate();
  }
  // Copies everything but the transformation, which starts as the identity and
  // is made private the same way.
  explicit SLight(const SLight& other, core::CMatrixRef** transformation = nullptr);
  SLight& operator=(const SLight&) = delete;

  // Inline, so that the new record stays in a register instead of passing
  // through the returned pointer's memory.
  static SLightPtr create(core::CMatrixRef** transformation = nullptr);
  SLightPtr clone(core::CMatrixRef** transformation = nullptr) const;

  // "Type", "AmbientColor", "DiffuseColor", "SpecularColor", "Attenuation",
  // "Radius", "InnerConeAngle", "OuterConeAngle", "Falloff", "AspectRatio",
  // "CastShadows", in that order.
  void serializeAttributes(io::CAttributes* attributes) const;
  void deserializeAttributes(io::CAttributes* attributes);

  bool castsShadows() const { return (Flags & ELF_CAST_SHADOWS) != 0; }
  void setCastShadows(bool on) { Flags = on ? u8(Flags | ELF_CAST_SHADOWS) : u8(Flags & ~ELF_CAST_SHADOWS); }
  const core::matrix4& getTransformation() const { return Transformation.get(); }
  // The transformation's translation.
  core::vector3df getPosition() const { return getTransformation().getTranslation(); }
  // The transformation's local z axis as it stands, scale included (the
  // identity points along +z); callers normalise it.
  core::vector3df getDirection() const;

  // The count is the record's first word; it starts at 0 and the creator's
  // intrusive pointer makes it 1 (create and clone hand out a record whose
  // count is 1 already).
  mutable std::atomic<int32_t> ReferenceCounter{0};

  SColorf AmbientColor{0.f, 0.f, 0.f, 1.f};
  SColorf DiffuseColor{1.f, 1.f, 1.f, 1.f};
  SColorf SpecularColor{1.f, 1.f, 1.f, 1.f};
  // Constant, linear and quadratic.
  core::vector3df Attenuation{1.f, 0.f, 0.f};
  f32 Radius;
  // Degrees.
  f32 InnerConeAngle = 0.f;
  f32 OuterConeAngle = 45.f;
  f32 Falloff = 2.f;
  f32 AspectRatio = 1.f;
  // The factor the driver multiplies the colours by for the "multiplied"
  // light values; not one of the light's attributes.
  f32 Intensity = 1.f;
  core::CMatrixRef Transformation;
  u16 Type = ELT_POINT;
  u8 Flags = ELF_CAST_SHADOWS;
};

inline void intrusive_ptr_add_ref(const SLight* light) {
  light->ReferenceCounter.fetch_add(1, std::memory_order_relaxed);
}

// Frees the record with its last reference. A holder that sees a count of 1
// holds the only reference, which nobody can copy but itself: it frees the
// record without a locked decrement.
inline void intrusive_ptr_release(const SLight* light) {
  if (light->ReferenceCounter.load(std::memory_order_acquire) == 1 ||
      light->ReferenceCounter.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete light;
}

inline SLightPtr SLight::create(core::CMatrixRef** transformation) {
  SLight* light = new SLight(transformation);
  // The first reference, set before anyone else can see the record.
  light->ReferenceCounter.store(1, std::memory_order_relaxed);
  return SLightPtr(light, false);
}

}  // namespace orvane::video
