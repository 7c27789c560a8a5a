// Grid look-up, trilinear sampling and point distance of irradiance volumes.
#include "orvane/scene/CIrradianceVolume.h"

#include <algorithm>
#include <cmath>

#include "tbx/core/assert.h"

namespace orvane::scene {

CIrradianceVolume::CIrradianceVolume(const core::aabbox3df& box, const core::vector3df& cellSize, s32 nx, s32 ny,
                                     s32 nz, f32 influenceDistance)
    : Box(box), CellSize(cellSize), SizeX(nx), SizeY(ny), SizeZ(nz), InfluenceDistance(influenceDistance) {}

u32 CIrradianceVolume::addLayer() {
  const size_t cells = isEmpty() ? 0 : static_cast<size_t>(SizeX) * static_cast<size_t>(SizeY) * static_cast<size_t>(SizeZ);
  Layers.emplace_back(cells);
  return static_cast<u32>(Layers.size() - 1);
}

const SIrradianceSample& CIrradianceVolume::getCell(s32 x, s32 y, s32 z, u32 layer) const {
  static const SIrradianceSample cleared;
  TBX_ASSERT(layer < Layers.size() && !isEmpty());
  if (layer >= Layers.size() || isEmpty()) return cleared;
  x = std::clamp(x, 0, SizeX - 1);
  y = std::clamp(y, 0, SizeY - 1);
  z = std::clamp(z, 0, SizeZ - 1);
  const size_t index = static_cast<size_t>(x) + (static_cast<size_t>(y) + static_cast<size_t>(z) * SizeY) * SizeX;
  return Layers[layer][index];
}

f32 CIrradianceVolume::getDistance(const core::aabbox3df& box, const core::vector3df& point) {
  const auto axis = [](f32 value, f32 minimum, f32 maximum) { return std::max({value - maximum, minimum - value, 0.0f}); };
  const f32 dx = axis(point.X, box.MinCorner.X, box.MaxCorner.X);
  const f32 dy = axis(point.Y, box.MinCorner.Y, box.MaxCorner.Y);
  const f32 dz = axis(point.Z, box.MinCorner.Z, box.MaxCorner.Z);
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

namespace {

// The cell index and the fraction towards the next cell along one axis. The
// position is clamped to the grid first: cells past the end repeat the last
// one, so that changes no result and keeps the index in range.
void locate(f32 coordinate, f32 minimum, f32 maximum, f32 cellSize, s32 cells, s32& index, f32& t) {
  index = 0;
  t = 0.0f;
  if (!std::isfinite(coordinate)) return;
  coordinate = std::clamp(coordinate, minimum, maximum);
  if (!(cellSize > 0.0f) || !std::isfinite(cellSize)) return;
  const f32 f = std::clamp((coordinate - minimum) / cellSize, 0.0f, static_cast<f32>(cells - 1));
  index = static_cast<s32>(f);
  t = f - static_cast<f32>(index);
}

}  // namespace

SIrradianceSample CIrradianceVolume::sample(const core::vector3df& point, u32 layer) const {
  TBX_ASSERT(layer < Layers.size());
  if (isEmpty() || layer >= Layers.size()) return SIrradianceSample();
  s32 i, j, k;
  f32 tx, ty, tz;
  locate(point.X, Box.MinCorner.X, Box.MaxCorner.X, CellSize.X, SizeX, i, tx);
  locate(point.Y, Box.MinCorner.Y, Box.MaxCorner.Y, CellSize.Y, SizeY, j, ty);
  locate(point.Z, Box.MinCorner.Z, Box.MaxCorner.Z, CellSize.Z, SizeZ, k, tz);
  const auto cell = [this, layer](s32 x, s32 y, s32 z) -> const SIrradianceSample& { return getCell(x, y, z, layer); };
  const SIrradianceSample a = SIrradianceSample::lerp(cell(i, j, k), cell(i, j, k + 1), tz);
  const SIrradianceSample b = SIrradianceSample::lerp(cell(i + 1, j, k), cell(i + 1, j, k + 1), tz);
  const SIrradianceSample c = SIrradianceSample::lerp(cell(i, j + 1, k), cell(i, j + 1, k + 1), tz);
  const SIrradianceSample d = SIrradianceSample::lerp(cell(i + 1, j + 1, k), cell(i + 1, j + 1, k + 1), tz);
  const SIrradianceSample e = SIrradianceSample::lerp(a, c, ty);
  const SIrradianceSample f = SIrradianceSample::lerp(b, d, ty);
  return SIrradianceSample::lerp(e, f, tx);
}

}  // namespace orvane::scene
