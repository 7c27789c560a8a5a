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
  // The corners in the order of the chain of lerps: along z for the four
  // columns (i, j), (i + 1, j), (i, j + 1), (i + 1, j + 1), then along y,
  // then along x. Each value goes through the same steps as
  // SIrradianceSample::lerp, without building the six samples between.
  const SIrradianceSample* corner[8] = {
      &getCell(i, j, k, layer),         &getCell(i, j, k + 1, layer),         &getCell(i + 1, j, k, layer),
      &getCell(i + 1, j, k + 1, layer), &getCell(i, j + 1, k, layer),         &getCell(i, j + 1, k + 1, layer),
      &getCell(i + 1, j + 1, k, layer), &getCell(i + 1, j + 1, k + 1, layer)};
  const f32 ux = 1.0f - tx, uy = 1.0f - ty, uz = 1.0f - tz;
  SIrradianceSample out;
  for (u32 channel = 0; channel < 3; ++channel)
    for (u32 n = 0; n < SIrradianceSample::COEFFICIENT_COUNT; ++n) {
      const auto z = [&](u32 column) {
        return SIrradianceSample::lerpCoefficient(corner[2 * column]->Coefficients[channel][n],
                                                  corner[2 * column + 1]->Coefficients[channel][n], tz, uz);
      };
      const f32 e = SIrradianceSample::lerpCoefficient(z(0), z(2), ty, uy);
      const f32 f = SIrradianceSample::lerpCoefficient(z(1), z(3), ty, uy);
      out.Coefficients[channel][n] = SIrradianceSample::lerpCoefficient(e, f, tx, ux);
    }
  const auto chain = [&](const core::vector3df SIrradianceSample::*field, auto step) {
    const auto z = [&](u32 column) { return step(corner[2 * column]->*field, corner[2 * column + 1]->*field, tz); };
    return step(step(z(0), z(2), ty), step(z(1), z(3), ty), tx);
  };
  out.Direction = chain(&SIrradianceSample::Direction, &SIrradianceSample::lerpDirection);
  out.Color = chain(&SIrradianceSample::Color, &SIrradianceSample::lerpColor);
  return out;
}

}  // namespace orvane::scene
