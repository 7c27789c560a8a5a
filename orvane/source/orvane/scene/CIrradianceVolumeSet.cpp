// Finding the irradiance volumes around a point and blending their samples.
// Fade distances of 0 and weights that sum to 0 never divide: a volume
// without fade gives its own sample inside and nothing outside.
#include "orvane/scene/CIrradianceVolumeSet.h"

#include <cstring>

#include "orvane/os.h"

namespace orvane::scene {

namespace {

// How far the point lies into the volume's fade: 0 inside the box, 1 at the
// fade distance and beyond.
f32 fadeFactor(f32 distance, f32 fadeDistance) {
  // The inside test comes first, so a volume with no fade distance still gives 0 for a point in
  // its box. A distance of 2 with a fade of 8 gives 0.25.
  if (distance <= 0.f) return 0.f;
  if (fadeDistance <= 0.f) return 1.f;
  return distance / fadeDistance;
}

// The first test stands on its own so that a containing volume passes whatever its fade distance
// is.
bool withinFade(f32 distance, f32 fadeDistance) { return distance <= 0.f || distance <= fadeDistance; }

}  // namespace

// The first volume in list order that contains the point wins at once, even if a near one was
// already noted. Otherwise the nearest volume within mSearchDistance is taken, and only with
// EIBF_ACCEPT_NEAR set. When the result is false, out has not been written.
bool CIrradianceVolumeSet::findVolume(const core::vector3df& point, SHit& out) const {
  bool found = false;
  for (u32 i = 0; i < mVolumes.size(); ++i) {
    const f32 distance = SIrradianceSample::distance(mVolumes[i].getBox(), point);
    if (distance <= 0.f) {
      out = {i, 0.f, true};
      return true;
    }
    // Testing found first keeps out.Distance from being read before this method has set it. The
    // strict comparison leaves the earlier volume in place when two are equally near.
    if ((mFlags & EIBF_ACCEPT_NEAR) && distance <= mSearchDistance && (!found || distance < out.Distance)) {
      out = {i, distance, false};
      found = true;
    }
  }
  return found;
}

// Containing volumes come first and near ones after them, both in list order. If volumes 1 and 3
// contain the point and 0 and 2 are near, the result is 1, 3, 0, 2.
void CIrradianceVolumeSet::collectVolumes(const core::vector3df& point, std::vector<SHit>& out) const {
  out.clear();
  u32 containing = 0;
  for (u32 i = 0; i < mVolumes.size(); ++i) {
    const f32 distance = SIrradianceSample::distance(mVolumes[i].getBox(), point);
    if (distance <= 0.f) {
      // Before every near volume gathered so far, after the containing ones.
      out.insert(out.begin() + containing++, {i, 0.f, true});
    } else if ((mFlags & EIBF_ACCEPT_NEAR) && withinFade(distance, mVolumes[i].getFadeDistance())) {
      out.push_back({i, distance, false});
    }
  }
}

// The list holds either containing volumes or near ones, never both, so the caller can judge all
// of it by the first entry's Inside.
void CIrradianceVolumeSet::collectContainingOrNear(const core::vector3df& point, std::vector<SHit>& out) const {
  out.clear();
  for (u32 i = 0; i < mVolumes.size(); ++i)
    if (SIrradianceSample::distance(mVolumes[i].getBox(), point) <= 0.f) out.push_back({i, 0.f, true});
  if (!out.empty() || !(mFlags & EIBF_ACCEPT_NEAR)) return;
  // Reached only when no box contains the point, so these hits are all outside ones.
  for (u32 i = 0; i < mVolumes.size(); ++i) {
    const f32 distance = SIrradianceSample::distance(mVolumes[i].getBox(), point);
    if (withinFade(distance, mVolumes[i].getFadeDistance())) out.push_back({i, distance, false});
  }
}

void CIrradianceVolumeSet::getLighting(const core::vector3df& point, SSHLighting& lighting, SIrradiance& out) const {
  const SIrradianceSample sample = evaluateIrradiance(*this, point);
  std::memcpy(lighting.Coefficients, sample.Coefficients, sizeof lighting.Coefficients);
  sample.getShaderConstants(out);
}

// The flags are tested in a fixed order: without EIBF_BLENDING a single volume decides, then
// EIBF_BLEND_EVERY_VOLUME goes before EIBF_MODULATE. Blending with neither of the two gives the
// default sample.
SIrradianceSample evaluateIrradiance(const CIrradianceVolumeSet& set, const core::vector3df& point) {
  const u32 flags = set.getFlags();
  const std::vector<CIrradianceVolumeSet::SVolume>& volumes = set.getVolumes();
  const SIrradianceSample& fallback = set.getDefaultSample();

  if (!(flags & EIBF_BLENDING)) {
    CIrradianceVolumeSet::SHit hit;
    if (!set.findVolume(point, hit)) return fallback;
    const CIrradianceVolumeSet::SVolume& volume = volumes[hit.Volume];
    if (hit.Inside) return volume.getSample(point);
    // The factor moves the result from the volume towards the default sample: with a fade of 8, a
    // point at distance 2 passes 0.25.
    return SIrradianceSample::mix(volume.getSample(point), fallback, fadeFactor(hit.Distance, volume.getFadeDistance()));
  }

  std::vector<CIrradianceVolumeSet::SHit> hits;
  if (flags & EIBF_BLEND_EVERY_VOLUME) {
    set.collectVolumes(point, hits);
    SIrradianceSample sum;
    f32 weights = 0.f;
    for (const CIrradianceVolumeSet::SHit& hit : hits) {
      const CIrradianceVolumeSet::SVolume& volume = volumes[hit.Volume];
      // Near hits from collectVolumes lie within their fade, so the weight stays between 0 and 1.
      // Distance 2 with a fade of 8 weighs 0.75.
      const f32 weight = hit.Inside ? 1.f : 1.f - fadeFactor(hit.Distance, volume.getFadeDistance());
      sum.add(volume.getSample(point).getScaled(weight));
      weights += weight;
    }
    // Nothing around the point, or only volumes at the very end of their
    // fade: the default sample.
    if (hits.empty() || weights <= 0.f) return fallback;
    // Two or more hits are averaged: weights 1 and 0.75 are scaled by 1 / 1.75. A lone hit is not
    // divided by its weight, so a near volume on its own keeps its fade.
    if (hits.size() >= 2) sum.scale(1.f / weights);
    return sum;
  }

  if (flags & EIBF_MODULATE) {
    set.collectContainingOrNear(point, hits);
    if (hits.empty()) return fallback;
    const CIrradianceVolumeSet::SVolume& first = volumes[hits[0].Volume];
    if (hits[0].Inside) return first.getSample(point);
    if (hits.size() == 1)
      return SIrradianceSample::mix(first.getSample(point), fallback, fadeFactor(hits[0].Distance, first.getFadeDistance()));
    if (hits.size() == 2) {
      // The nearer volume gets the larger share: distances 1 and 3 give t = 0.25, which stays
      // closer to the first sample. Two distances of 0 would divide by 0, hence the even split.
      const f32 d0 = hits[0].Distance;
      const f32 d1 = hits[1].Distance;
      const f32 t = d0 + d1 > 0.f ? d0 / (d0 + d1) : 0.5f;
      return SIrradianceSample::mix(first.getSample(point), volumes[hits[1].Volume].getSample(point), t);
    }
    os::logfInfo("Warning : can't modulate more than 2 volumes...");
    return fallback;
  }

  return fallback;
}

}  // namespace orvane::scene
