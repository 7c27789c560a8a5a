// An irradiance volume: an axis-aligned box filled with a regular grid of
// irradiance samples, in one or more layers, sampled trilinearly at a point.
// Points outside the box take the light of its nearest surface point, within
// the volume's influence distance.
#pragma once

#include <vector>

#include "orvane/core/aabbox3d.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector3d.h"
#include "orvane/scene/SIrradianceSample.h"

namespace orvane::scene {

class CIrradianceVolume {
 public:
  CIrradianceVolume() = default;
  // A grid of nx x ny x nz samples; no layer yet.
  CIrradianceVolume(const core::aabbox3df& box, const core::vector3df& cellSize, s32 nx, s32 ny, s32 nz,
                    f32 influenceDistance = 0.0f);

  // A new layer of cleared samples; its index.
  u32 addLayer();
  u32 getLayerCount() const { return static_cast<u32>(Layers.size()); }
  // The layer's samples, cell (x, y, z) at x + (y + z x ny) x nx.
  std::vector<SIrradianceSample>& getLayer(u32 layer) { return Layers[layer]; }

  // Coordinates below 0 become 0 and those at or beyond the grid size the
  // last cell. The layer must exist and the grid must not be empty.
  const SIrradianceSample& getCell(s32 x, s32 y, s32 z, u32 layer) const;
  // 0 inside and on the box, else the distance from its nearest point.
  f32 getDistance(const core::vector3df& point) const { return getDistance(Box, point); }
  static f32 getDistance(const core::aabbox3df& box, const core::vector3df& point);
  // The trilinear sample of the layer at the point clamped into the box. An
  // empty grid or a missing layer gives a cleared sample; an axis with a zero
  // cell size samples its first cell; a coordinate that is not finite samples
  // the box's minimum on that axis.
  SIrradianceSample sample(const core::vector3df& point, u32 layer) const;

  const core::aabbox3df& getBox() const { return Box; }
  const core::vector3df& getCellSize() const { return CellSize; }
  s32 getSizeX() const { return SizeX; }
  s32 getSizeY() const { return SizeY; }
  s32 getSizeZ() const { return SizeZ; }
  f32 getInfluenceDistance() const { return InfluenceDistance; }
  void setInfluenceDistance(f32 distance) { InfluenceDistance = distance; }

 private:
  bool isEmpty() const { return SizeX <= 0 || SizeY <= 0 || SizeZ <= 0; }

  core::aabbox3df Box;
  core::vector3df CellSize;
  s32 SizeX = 0, SizeY = 0, SizeZ = 0;
  std::vector<std::vector<SIrradianceSample>> Layers;
  f32 InfluenceDistance = 0.0f;
};

}  // namespace orvane::scene
