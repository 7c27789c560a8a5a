// The baker's arithmetic, apart from the library's handles so that tests and
// benchmarks reach it directly: texel mapping of a bake instance's triangles,
// edge dilation, direct light at the mapped texels, and the shelf packing of
// lightmap squares into atlas pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::lightmapper {

// One texel of a bake instance's square lightmap: the world point and unit
// normal at its centre. `covered` 1 where a triangle covers the centre, 2
// where dilation filled it from a covered neighbour, 0 elsewhere.
struct TexelSample {
  float position[3];
  float normal[3];
  uint8_t covered;
};

// Texel (i, j) of a side x side map has its centre at bake UV ((i + 0.5) /
// side, (j + 0.5) / side), j counting up from V = 0; `out` holds side x side
// samples, row j after row j. `positions` and `normals` are three floats a
// vertex (world space), `uvs` two, `triangles` three indices each (checked
// by the caller). A centre on a shared edge belongs to one of the triangles.
void MapTexels(int side, const float* positions, const float* normals, const float* uvs,
               const uint32_t* triangles, size_t triangleCount, std::vector<TexelSample>& out);

// Gives every uncovered texel within `distance` texels (in rings, the nearest
// ring first) of a covered one the value of a covered neighbour.
void DilateTexels(int side, int distance, std::vector<TexelSample>& samples);

// The side of a bake instance's lightmap: ceil(texelScale x sqrt(area)),
// less a thousandth of a texel for rounding, at least 1 and at most `maxSide`.
int LightmapSide(float texelScale, double worldArea, int maxSide);

struct BakeLight {
  int32_t type = 1;  // ILBLightType
  float color[3] = {1, 1, 1};
  float intensity = 1;
  float directScale = 1;
  float position[3] = {0, 0, 0};
  float direction[3] = {0, 0, -1};  // where the light travels (spot, directional)
  int32_t falloffType = 0;          // ILBFalloffType
  float cutoff = 0;
  float exponent = 0;
  bool clampToOne = false;
  float constant = 1, linear = 0, quadratic = 0;
  float coneAngle = 1.5707964f;  // full angle, radians
  float penumbraAngle = 0;
  float penumbraExponent = 1;
  // Shadows and bounce.
  bool castShadows = true;
  int32_t shadowSamples = 1;
  float shadowRadius = 0;  // point and spot: the sphere the light samples
  float shadowAngle = 0;   // directional: the full cone angle, radians
  float indirectScale = 1;
  const struct BakeTexture* skyTexture = nullptr;  // latitude-longitude about the up vector
};

// The falloff factor at distance d, as lightmapper.h describes it.
float Falloff(const BakeLight& light, float d);
// The spot cone factor at angle theta from the spot's axis.
float ConeFactor(const BakeLight& light, float theta);

// The light's incoming light at a point with unit normal `n`, before colour,
// intensity and scale, without shadows; a sky light gives its unoccluded
// share (1 + n.up) / 2.
float LightFactor(const BakeLight& light, const float up[3], const float p[3], const float n[3]);

// Adds each light's incoming light at every sample whose `covered` is not 0
// to `rgb` (three floats a sample). `up` is the scene's unit up vector.
void AddDirectLight(const BakeLight* lights, size_t lightCount, const float up[3], const TexelSample* samples,
                    size_t sampleCount, float* rgb);

// A texture as the baker samples it: the nearest pixel, repeating; row 0 is
// V = 0. Formats as ILBPixelFormat; bytes give values of 0..1.
struct BakeTexture {
  int32_t width = 0, height = 0, format = 0;
  const unsigned char* bytes = nullptr;
};
void SampleTexture(const BakeTexture& texture, float u, float v, float rgba[4]);

// What rays see of a material: the diffuse albedo (channel 0 colour, or its
// texture, times its scale) and the opacity. Opacity is the opacity channel's
// mean colour (or texture) times its scale where that channel was set, else
// the diffuse alpha where alpha is transparency, else 1.
struct BakeMaterial {
  float diffuse[4] = {1, 1, 1, 1};
  float diffuseScale = 1;
  const BakeTexture* diffuseTexture = nullptr;
  int32_t diffuseLayer = 0;  // UV layer index in the mesh
  bool alphaAsTransparency = false;
  bool opacityChannel = false;
  float opacity[3] = {1, 1, 1};
  float opacityScale = 1;
  const BakeTexture* opacityTexture = nullptr;
  int32_t opacityLayer = 0;
  bool SeeThrough() const { return alphaAsTransparency || opacityChannel; }
};
// `uv` gives each UV layer's coordinates at the point (two floats a layer).
void MaterialAlbedo(const BakeMaterial& material, const float* uv, float rgb[3]);
float MaterialOpacity(const BakeMaterial& material, const float* uv);

// Random numbers of one texel sample: a sequence fixed by the instance, the
// sample and the stream (light, sky, bounce, occlusion), whatever thread runs it.
class SampleRandom {
 public:
  SampleRandom(uint64_t instance, uint64_t sample, uint64_t stream);
  float Next();  // in [0, 1)

 private:
  uint64_t mState;
};

// A square to place on a page; `order` sorts the squares (spatial atlasing
// passes world order, plain packing the side, larger first).
struct PackItem {
  int side = 1;
  uint64_t order = 0;
  int page = -1;
  int x = 0, y = 0;  // corner on the page, V-up texels
};
inline constexpr int kAtlasGutter = 2;
// Shelf packing into pages of width x height with kAtlasGutter texels between
// squares; `maxPages` 0 is unlimited (false when they do not fit). `pageHeights`
// receives each page's used rows (the last page is cut to them; the others
// keep `height`).
bool ShelfPack(int width, int height, int maxPages, std::vector<PackItem>& items, std::vector<int>& pageHeights);

// A Morton key of a point inside a box, for spatial atlasing.
uint64_t MortonKey(const float point[3], const float boxMin[3], const float boxMax[3]);

}  // namespace platform::lightmapper
