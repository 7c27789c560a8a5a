// The baker's arithmetic: texel mapping, dilation, direct light, packing.
#include "baker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform::lightmapper {

// Rasterises each triangle in UV space and interpolates world position and normal at the texel
// centres it covers. Clearing first leaves covered at 0 wherever no triangle lands. Triangles run
// in index order and overwrite, so where UVs overlap the later triangle's sample stays.
void MapTexels(int side, const float* positions, const float* normals, const float* uvs,
               const uint32_t* triangles, size_t triangleCount, std::vector<TexelSample>& out) {
  out.assign(static_cast<size_t>(side) * side, TexelSample{{0, 0, 0}, {0, 0, 0}, 0});
  const float fside = static_cast<float>(side);
  for (size_t t = 0; t < triangleCount; ++t) {
    const uint32_t ia = triangles[t * 3], ib = triangles[t * 3 + 1], ic = triangles[t * 3 + 2];
    // Texel-space corners: a texel centre (i + 0.5, j + 0.5).
    const float ax = uvs[ia * 2] * fside, ay = uvs[ia * 2 + 1] * fside;
    const float bx = uvs[ib * 2] * fside, by = uvs[ib * 2 + 1] * fside;
    const float cx = uvs[ic * 2] * fside, cy = uvs[ic * 2 + 1] * fside;
    const float area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    if (!(std::fabs(area) > 1e-12f)) continue;  // degenerate or NaN in UV space
    // The signed area also divides the sub-triangle areas below, so the weights come out positive
    // inside for either winding in UV space.
    const float inv = 1.0f / area;
    const float minX = std::min({ax, bx, cx}), maxX = std::max({ax, bx, cx});
    const float minY = std::min({ay, by, cy}), maxY = std::max({ay, by, cy});
    // Only centres inside the bounds are visited: with minX 0.5 and maxX 3.0, i runs from ceil(0)
    // = 0 to floor(2.5) = 2. Clamping to the map drops parts of a triangle outside UV 0..1; they
    // do not wrap round.
    const int i0 = std::max(0, static_cast<int>(std::ceil(minX - 0.5f)));
    const int i1 = std::min(side - 1, static_cast<int>(std::floor(maxX - 0.5f)));
    const int j0 = std::max(0, static_cast<int>(std::ceil(minY - 0.5f)));
    const int j1 = std::min(side - 1, static_cast<int>(std::floor(maxY - 0.5f)));
    const float* pa = positions + ia * 3;
    const float* pb = positions + ib * 3;
    const float* pc = positions + ic * 3;
    const float* na = normals + ia * 3;
    const float* nb = normals + ib * 3;
    const float* nc = normals + ic * 3;
    for (int j = j0; j <= j1; ++j) {
      const float py = static_cast<float>(j) + 0.5f;
      for (int i = i0; i <= i1; ++i) {
        const float px = static_cast<float>(i) + 0.5f;
        // Barycentric weights from the signed areas of the sub-triangles.
        const float wa = ((bx - px) * (cy - py) - (by - py) * (cx - px)) * inv;
        const float wb = ((cx - px) * (ay - py) - (cy - py) * (ax - px)) * inv;
        const float wc = 1.0f - wa - wb;
        // A weight of exactly 0 passes, so centres on an edge are kept rather than leaving a seam
        // between neighbouring triangles.
        if (wa < 0 || wb < 0 || wc < 0) continue;
        TexelSample& s = out[static_cast<size_t>(j) * side + i];
        float len2 = 0;
        for (int k = 0; k < 3; ++k) {
          s.position[k] = wa * pa[k] + wb * pb[k] + wc * pc[k];
          s.normal[k] = wa * na[k] + wb * nb[k] + wc * nc[k];
          len2 += s.normal[k] * s.normal[k];
        }
        // Corner normals that cancel out leave a zero normal instead of a division by zero.
        // LightFactor then gives 0 for directional, point and spot lights, but 0.5 for sky and 1
        // for ambient.
        const float scale = len2 > 0 ? 1.0f / std::sqrt(len2) : 0.0f;
        for (float& n : s.normal) n *= scale;
        s.covered = 1;
      }
    }
  }
}

void DilateTexels(int side, int distance, std::vector<TexelSample>& samples) {
  std::vector<uint32_t> source;
  for (int ring = 0; ring < distance; ++ring) {
    // Each ring takes its values from texels filled before it, so a texel gets
    // a value from the nearest covered ones.
    std::vector<std::pair<uint32_t, uint32_t>> fills;
    // Fills are collected here and written after the scan; writing at once would let a value run
    // across the map within one ring. With distance 2, a row covered as 1 0 0 0 becomes 1 2 2 0.
    for (int j = 0; j < side; ++j) {
      for (int i = 0; i < side; ++i) {
        if (samples[static_cast<size_t>(j) * side + i].covered != 0) continue;
        // Diagonal neighbours count. The first covered one wins, lower j and then lower i first,
        // so the result is the same on every run. Neighbours past the border are skipped, not
        // wrapped.
        for (int dj = -1; dj <= 1; ++dj) {
          bool found = false;
          for (int di = -1; di <= 1; ++di) {
            const int ni = i + di, nj = j + dj;
            if (ni < 0 || nj < 0 || ni >= side || nj >= side) continue;
            const uint32_t n = static_cast<uint32_t>(nj * side + ni);
            if (samples[n].covered != 0) {
              fills.emplace_back(static_cast<uint32_t>(j * side + i), n);
              found = true;
              break;
            }
          }
          if (found) break;
        }
      }
    }
    // An empty ring means the map is full or has nothing to spread from, so further rings would
    // change nothing.
    if (fills.empty()) return;
    for (const auto& [to, from] : fills) {
      samples[to] = samples[from];
      // The copy brought the source's mark along; 2 keeps filled texels distinguishable from
      // mapped ones, while being non-zero lets the next ring spread from them and AddDirectLight
      // light them.
      samples[to].covered = 2;
    }
  }
}

int LightmapSide(float texelScale, double worldArea, int maxSide) {
  // A thousandth of a texel is forgiven: a world area computed from
  // transformed corners is rarely exact, and 12.0000001 texels mean 12.
  const double side = std::ceil(static_cast<double>(texelScale) * std::sqrt(std::max(0.0, worldArea)) - 1e-3);
  // Written as a negation so that NaN also gives 1, as does a zero or negative area.
  if (!(side >= 1)) return 1;
  // The limit is compared as a double before the cast, since a huge side would not fit an int. A
  // scale of 2.5 over an area of 2 gives 3.54, so a side of 4.
  return side > maxSide ? maxSide : static_cast<int>(side);
}

// A cutoff of 0 or less means no range limit in each falloff type. Distances must be above 0 for
// the exponent type, which divides by d; LightFactor returns before calling with 0.
float Falloff(const BakeLight& light, float d) {
  switch (light.falloffType) {
    case 1: {  // max range
      if (!(light.cutoff > 0)) return 1.0f;
      // Falls linearly to 0 at the cutoff, then is shaped by the exponent: cutoff 10, exponent 2
      // and d 5 give 0.5 squared, 0.25.
      const float t = std::clamp(1.0f - d / light.cutoff, 0.0f, 1.0f);
      return std::pow(t, light.exponent);
    }
    case 2: {  // polynomial
      if (light.cutoff > 0 && d > light.cutoff) return 0.0f;
      const float den = light.constant + light.linear * d + light.quadratic * d * d;
      // A denominator that is zero, negative or NaN has no usable reciprocal, so the result is
      // fixed at the clamp's ceiling of 1, or 0 without clamping.
      if (!(den > 0)) return light.clampToOne ? 1.0f : 0.0f;
      const float f = 1.0f / den;
      return light.clampToOne ? std::min(f, 1.0f) : f;
    }
    default: {  // exponent
      if (light.cutoff > 0 && d > light.cutoff) return 0.0f;
      // Exponent 2 gives 0.0625 at d 4 but 4 at d 0.5; only clampToOne holds the near values down
      // to 1.
      const float f = light.exponent == 0 ? 1.0f : std::pow(1.0f / d, light.exponent);
      return light.clampToOne ? std::min(f, 1.0f) : f;
    }
  }
}

// The penumbra lies inside the cone, not around it. With a cone of 1.0, a penumbra of 0.2 and
// exponent 1, the factor is 1 up to theta 0.3, 0.5 at 0.4 and 0 from 0.5 on.
float ConeFactor(const BakeLight& light, float theta) {
  const float half = light.coneAngle * 0.5f;
  if (theta >= half) return 0.0f;
  const float inner = half - light.penumbraAngle;
  if (theta <= inner || !(light.penumbraAngle > 0)) return 1.0f;
  return std::pow((half - theta) / light.penumbraAngle, light.penumbraExponent);
}

// Expects the normal, the up vector and the light's direction to have unit length, as the dot
// products are used directly as cosines.
float LightFactor(const BakeLight& light, const float up[3], const float p[3], const float n[3]) {
  switch (light.type) {
    case 0:  // directional: toward the light is against its travel
      return std::max(0.0f, -(n[0] * light.direction[0] + n[1] * light.direction[1] + n[2] * light.direction[2]));
    case 1:
    case 3: {  // point, spot
      const float lx = light.position[0] - p[0];
      const float ly = light.position[1] - p[1];
      const float lz = light.position[2] - p[2];
      const float d = std::sqrt(lx * lx + ly * ly + lz * lz);
      // A point exactly at the light has no direction toward it; returning here avoids dividing by
      // zero below and in Falloff.
      if (!(d > 0)) return 0.0f;
      const float cosN = (n[0] * lx + n[1] * ly + n[2] * lz) / d;
      if (cosN <= 0) return 0.0f;
      float e = cosN * Falloff(light, d);
      if (light.type == 3 && e > 0) {
        const float cosAxis = -(lx * light.direction[0] + ly * light.direction[1] + lz * light.direction[2]) / d;
        // Rounding can push the cosine just past 1, where acos returns NaN, hence the clamp.
        e *= ConeFactor(light, std::acos(std::clamp(cosAxis, -1.0f, 1.0f)));
      }
      return e;
    }
    case 5:  // sky, not occluded
      return (1.0f + n[0] * up[0] + n[1] * up[1] + n[2] * up[2]) * 0.5f;
    case 6:  // ambient
      return 1.0f;
    default:
      return 0.0f;
  }
}

// Accumulates, so the caller must initialise rgb; entries of uncovered samples are left untouched.
// Dilated samples are lit too, at the position and normal copied from their source.
void AddDirectLight(const BakeLight* lights, size_t lightCount, const float up[3], const TexelSample* samples,
                    size_t sampleCount, float* rgb) {
  for (size_t li = 0; li < lightCount; ++li) {
    const BakeLight& light = lights[li];
    const float k = light.intensity * light.directScale;
    const float cr = light.color[0] * k, cg = light.color[1] * k, cb = light.color[2] * k;
    for (size_t s = 0; s < sampleCount; ++s) {
      const TexelSample& t = samples[s];
      if (t.covered == 0) continue;
      const float e = LightFactor(light, up, t.position, t.normal);
      rgb[s * 3] += cr * e;
      rgb[s * 3 + 1] += cg * e;
      rgb[s * 3 + 2] += cb * e;
    }
  }
}

void SampleTexture(const BakeTexture& texture, float u, float v, float rgba[4]) {
  // White is also the result for a missing texture, an empty size or an unhandled format, and
  // alpha stays 1 for three-channel formats.
  rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1;
  if (texture.bytes == nullptr || texture.width <= 0 || texture.height <= 0) return;
  // Non-finite coordinates fall back to the first pixel, because converting them to int below is
  // undefined.
  if (!std::isfinite(u) || !std::isfinite(v)) u = v = 0;
  u -= std::floor(u);
  v -= std::floor(v);
  // Wrapping takes u -0.25 to 0.75, pixel 3 of 4. A tiny negative u can round to exactly 1.0 after
  // wrapping, and the min keeps that inside the row.
  const int x = std::min(texture.width - 1, static_cast<int>(u * static_cast<float>(texture.width)));
  const int y = std::min(texture.height - 1, static_cast<int>(v * static_cast<float>(texture.height)));
  const size_t pixel = static_cast<size_t>(y) * texture.width + x;
  switch (texture.format) {
    case 1:
    case 2: {
      const int channels = texture.format == 1 ? 3 : 4;
      float values[4] = {1, 1, 1, 1};
      // Copied with memcpy because the byte pointer carries no promise of float alignment.
      std::memcpy(values, texture.bytes + pixel * channels * sizeof(float), sizeof(float) * channels);
      for (int k = 0; k < 4; ++k) rgba[k] = values[k];
      break;
    }
    case 4:
    case 5: {
      const int channels = texture.format == 4 ? 3 : 4;
      for (int k = 0; k < channels; ++k) rgba[k] = texture.bytes[pixel * channels + k] / 255.0f;
      break;
    }
    default:
      break;
  }
}

// A diffuse texture replaces the diffuse colour rather than tinting it; the scale applies to
// either. Layer 1 reads uv[2] and uv[3], so uv must reach the highest layer the material names.
void MaterialAlbedo(const BakeMaterial& material, const float* uv, float rgb[3]) {
  float texel[4] = {1, 1, 1, 1};
  const float* colour = material.diffuse;
  if (material.diffuseTexture != nullptr) {
    SampleTexture(*material.diffuseTexture, uv[material.diffuseLayer * 2], uv[material.diffuseLayer * 2 + 1], texel);
    colour = texel;
  }
  for (int k = 0; k < 3; ++k) rgb[k] = colour[k] * material.diffuseScale;
}

// The channels are averaged before scaling: a texel of 0.2, 0.4, 0.6 with scale 0.5 gives 0.2.
// Alpha taken from the diffuse is not scaled, and no result is clamped to 0..1.
float MaterialOpacity(const BakeMaterial& material, const float* uv) {
  if (material.opacityChannel) {
    if (material.opacityTexture != nullptr) {
      float texel[4];
      SampleTexture(*material.opacityTexture, uv[material.opacityLayer * 2], uv[material.opacityLayer * 2 + 1],
                    texel);
      return (texel[0] + texel[1] + texel[2]) / 3.0f * material.opacityScale;
    }
    return (material.opacity[0] + material.opacity[1] + material.opacity[2]) / 3.0f * material.opacityScale;
  }
  if (material.alphaAsTransparency) {
    if (material.diffuseTexture != nullptr) {
      float texel[4];
      SampleTexture(*material.diffuseTexture, uv[material.diffuseLayer * 2], uv[material.diffuseLayer * 2 + 1],
                    texel);
      return texel[3];
    }
    return material.diffuse[3];
  }
  return 1.0f;
}

namespace {
// Steps the caller's state by an odd constant, so it passes through all 64-bit values before
// repeating, and returns a scrambled copy of it.
uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

// Each input is folded in after a scrambling step, so neighbouring instances, samples or streams
// do not start from neighbouring states. Changing the order or the constants changes every
// sequence.
SampleRandom::SampleRandom(uint64_t instance, uint64_t sample, uint64_t stream) {
  uint64_t seed = instance * 0x100000001B3ull ^ 0xCBF29CE484222325ull;
  mState = SplitMix(seed) ^ sample;
  mState = SplitMix(mState) ^ stream;
  SplitMix(mState);
}

float SampleRandom::Next() {
  // The shift leaves 24 bits, which a float holds exactly; the largest result is 16777215 /
  // 16777216, so 1 is never returned.
  return static_cast<float>(SplitMix(mState) >> 40) * (1.0f / 16777216.0f);
}

// Fills shelves left to right and never returns to an earlier shelf or page. On a 10 x 10 page,
// sides 4, 4 and 3 land at (0, 0), (6, 0) and (0, 6), and the page height is 9.
bool ShelfPack(int width, int height, int maxPages, std::vector<PackItem>& items, std::vector<int>& pageHeights) {
  std::vector<size_t> order(items.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Indices are sorted instead of the items, so the caller's order survives; the stable sort
  // places equal keys in input order.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return items[a].order < items[b].order; });
  pageHeights.clear();
  int page = -1, shelfY = 0, shelfHeight = 0, x = 0;
  for (size_t index : order) {
    PackItem& item = items[index];
    // Writes the reduced side back, so callers must read it again after packing. It also
    // guarantees that a square fits an empty page. Both page dimensions must be at least 1.
    item.side = std::clamp(item.side, 1, std::min(width, height));
    if (page >= 0 && x + item.side > width) {  // next shelf
      shelfY += shelfHeight + kAtlasGutter;
      shelfHeight = 0;
      x = 0;
    }
    // Tested after the shelf step, because moving to a new shelf may be what overruns the page.
    if (page < 0 || shelfY + item.side > height) {  // next page
      // On failure the squares placed so far keep their places and pageHeights covers only the
      // pages opened.
      if (maxPages > 0 && page + 1 >= maxPages) return false;
      ++page;
      pageHeights.push_back(0);
      shelfY = 0;
      shelfHeight = 0;
      x = 0;
    }
    item.page = page;
    item.x = x;
    item.y = shelfY;
    x += item.side + kAtlasGutter;
    shelfHeight = std::max(shelfHeight, item.side);
    pageHeights[page] = std::max(pageHeights[page], shelfY + item.side);
  }
  // Comparing p + 1 avoids the unsigned wrap of size() - 1 when nothing was packed.
  for (size_t p = 0; p + 1 < pageHeights.size(); ++p) pageHeights[p] = height;
  return true;
}

// Points close together tend to get close keys, so sorting by them groups neighbours. A box with
// no extent along an axis puts every point in cell 0 there.
uint64_t MortonKey(const float point[3], const float boxMin[3], const float boxMax[3]) {
  uint64_t key = 0;
  uint32_t cell[3];
  for (int k = 0; k < 3; ++k) {
    const float extent = boxMax[k] - boxMin[k];
    float t = extent > 0 ? (point[k] - boxMin[k]) / extent : 0.0f;
    if (!(t >= 0)) t = 0;  // NaN too
    // 2097151 is 2^21 - 1, so a point on or beyond the box's maximum still fits in 21 bits.
    cell[k] = static_cast<uint32_t>(std::min(t, 1.0f) * 2097151.0f);
  }
  // Interleaves from the highest bit down, the first axis leading, into 63 bits; cells 1, 0, 1
  // give binary 101, key 5.
  for (int bit = 20; bit >= 0; --bit)
    for (int k = 0; k < 3; ++k) key = (key << 1) | ((cell[k] >> bit) & 1u);
  return key;
}

}  // namespace platform::lightmapper
