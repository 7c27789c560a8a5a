// The irradiance volumes of the global-illumination data and the blending of
// their samples at a point. Each volume's light fades out over its influence
// distance beyond its box; the set's mode flags choose how the volumes around
// a point are combined.
#pragma once

#include <vector>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector3d.h"
#include "orvane/scene/CIrradianceVolume.h"
#include "orvane/scene/SIrradianceSample.h"

namespace orvane::scene {

enum E_IRRADIANCE_BLEND_FLAG : u32 {
  EIBF_BLENDING = 0x1,
  EIBF_BLEND_EVERY_VOLUME = 0x2,
  EIBF_MODULATE = 0x4,
  EIBF_ACCEPT_NEAR = 0x8,
};

// The spherical-harmonics lighting at a point: nine coefficients for each of
// red, green and blue, in the order of SIrradianceSample's.
struct SSHLighting {
  f32 Coefficients[3][SIrradianceSample::COEFFICIENT_COUNT] = {};
};

// The volumes of a scene, shared by whoever lights objects from them.
class CIrradianceVolumeSet : public IReferenceCounted {
 public:
  struct SVolume {
    CIrradianceVolume Volume;

    const core::aabbox3df& getBox() const { return Volume.getBox(); }
    // How far beyond its box the volume still gives light, fading out.
    f32 getFadeDistance() const { return Volume.getInfluenceDistance(); }
    // The first layer sampled at the point; cleared without a layer.
    SIrradianceSample getSample(const core::vector3df& point) const {
      return Volume.getLayerCount() != 0 ? Volume.sample(point, 0) : SIrradianceSample();
    }
  };

  // A volume found near a point: its index, the point's distance from its box
  // (0 inside) and whether the box contains the point.
  struct SHit {
    u32 Volume;
    f32 Distance;
    bool Inside;
  };

  u32 getFlags() const { return mFlags; }
  void setFlags(u32 flags) { mFlags = flags; }
  f32 getSearchDistance() const { return mSearchDistance; }
  void setSearchDistance(f32 distance) { mSearchDistance = distance; }
  const SIrradianceSample& getDefaultSample() const { return mDefaultSample; }
  void setDefaultSample(const SIrradianceSample& sample) { mDefaultSample = sample; }
  void addVolume(const SVolume& volume) { mVolumes.push_back(volume); }
  virtual const std::vector<SVolume>& getVolumes() const { return mVolumes; }
  // Every volume goes; flags, search distance and default sample stay.
  void clear() { mVolumes.clear(); }

  // The irradiance at the point by the set's mode flags (evaluateIrradiance):
  // its coefficients into `lighting`, its shader vectors into `out`.
  virtual void getLighting(const core::vector3df& point, SSHLighting& lighting, SIrradiance& out) const;

  // The first volume containing the point or, with EIBF_ACCEPT_NEAR, the
  // nearest within the search distance. False when there is none.
  bool findVolume(const core::vector3df& point, SHit& out) const;
  // Every volume containing the point, in the set's order, then, with
  // EIBF_ACCEPT_NEAR, every other volume within its fade distance.
  void collectVolumes(const core::vector3df& point, std::vector<SHit>& out) const;
  // The volumes containing the point; when there is none and
  // EIBF_ACCEPT_NEAR is set, the volumes within their fade distance.
  void collectContainingOrNear(const core::vector3df& point, std::vector<SHit>& out) const;

 private:
  u32 mFlags = 0;
  f32 mSearchDistance = 0.f;
  std::vector<SVolume> mVolumes;
  SIrradianceSample mDefaultSample;
};

// The irradiance at the point by the set's mode flags.
SIrradianceSample evaluateIrradiance(const CIrradianceVolumeSet& volumes, const core::vector3df& point);

}  // namespace orvane::scene
