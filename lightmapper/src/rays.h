// The baker's ray casting: a ray device per manager, a ray scene per job
// (one triangle geometry per scene instance, sharing the scene store's
// buffers), and the passes a bake tile runs over its texel samples: shadows,
// sky visibility, the bounce and ambient occlusion. Embree answers the ray
// queries; everything else (sampling, random sequences, accumulation) is
// ours. Embree's own types stay inside rays.cpp.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "baker.h"

struct RTCDeviceTy;
struct RTCSceneTy;

namespace platform::lightmapper {

// Geometry masks from the instances' render statistics: shadow rays see the
// casters, sky, bounce and occlusion rays the occluders.
inline constexpr uint32_t kShadowCasterMask = 0x400;
inline constexpr uint32_t kOccluderMask = 0x2000;
// The four receive bits; an instance without all of them is never shadowed.
inline constexpr uint32_t kReceiveShadowBits = 0x20 | 0x80 | 0x200 | 0x1000;

// One Embree device. Its build threads are fixed by its configuration; device
// errors are kept (the latest text and a count) for the job that meets them.
class RayDevice {
 public:
  RayDevice();
  ~RayDevice();
  RayDevice(const RayDevice&) = delete;
  RayDevice& operator=(const RayDevice&) = delete;

  bool IsValid() const { return mDevice != nullptr; }
  bool MasksSupported() const;
  RTCDeviceTy* Handle() const { return mDevice; }
  uint64_t ErrorCount() const { return mErrors.load(); }
  std::string LastError() const;

  // Called by Embree.
  void OnError(int code, const char* text);

 private:
  RTCDeviceTy* mDevice = nullptr;
  mutable std::mutex mLock;
  std::string mLastError;
  std::atomic<uint64_t> mErrors{0};
  std::atomic<std::ptrdiff_t> mHeldBytes{0};  // counted only under a memory bound
};

// Bounds the memory of devices made from now on (0: none).
void SetRayMemoryLimit(size_t bytes);

// One scene instance as the rays see it. The buffers belong to the scene
// store and outlive the ray scene.
struct RaySurface {
  const float* positions = nullptr;  // float3 at a 12-byte stride, 4 bytes of padding after
  const float* normals = nullptr;    // three floats a vertex
  uint32_t vertexCount = 0;
  const uint32_t* indices = nullptr;  // uint3
  uint32_t triangleCount = 0;
  uint32_t renderStats = 0;
  std::vector<const float*> uvLayers;  // two floats a vertex each
  int32_t bakeLayer = -1;              // the layer of its lightmap, -1 without one
  std::vector<uint32_t> groupEnds;     // the triangle past each material group
  std::vector<const BakeMaterial*> groupMaterials;

  const BakeMaterial* MaterialOf(uint32_t triangle) const;
  // The UV layers at barycentric (u, v) of `triangle`, two floats a layer.
  void LayersAt(uint32_t triangle, float u, float v, float* out) const;
};

struct RayHit {
  uint32_t surface = 0;
  uint32_t triangle = 0;
  float u = 0, v = 0, t = 0;
};

// The ray scene of a job, committed once before its first tile. Triangles
// with a non-finite corner are left out before Embree sees them.
class RayScene {
 public:
  RayScene(RayDevice& device, std::vector<RaySurface> surfaces);
  ~RayScene();
  RayScene(const RayScene&) = delete;
  RayScene& operator=(const RayScene&) = delete;

  bool IsValid() const { return mScene != nullptr; }
  size_t DroppedTriangles() const { return mDropped; }
  const RaySurface& Surface(uint32_t index) const { return mSurfaces[index]; }
  size_t SurfaceCount() const { return mSurfaces.size(); }

  bool Occluded(const float origin[3], const float direction[3], float tnear, float tfar, uint32_t mask) const;
  bool Intersect(const float origin[3], const float direction[3], float tnear, float tfar, uint32_t mask,
                 RayHit& hit) const;

  // The triangle of the surface's own index buffer behind Embree's primitive.
  uint32_t SourceTriangle(uint32_t surface, uint32_t primitive) const;

 private:
  struct Filtered {
    std::vector<uint32_t> indices;  // the kept triangles
    std::vector<uint32_t> source;   // their index in the surface's buffer
  };
  struct FilterData {
    const RayScene* scene;
    uint32_t surface;
  };
  static void OpacityFilter(const void* arguments);

  RTCSceneTy* mScene = nullptr;
  std::vector<RaySurface> mSurfaces;
  std::vector<std::unique_ptr<Filtered>> mFiltered;
  std::vector<std::unique_ptr<FilterData>> mFilterData;
  size_t mDropped = 0;
};

// How a job bakes: the configuration's values and the scene's up vector.
struct BakeSettings {
  float bias = 0.005f;
  uint32_t minShadowRays = 0, maxShadowRays = 4294967295u;
  uint32_t fgRays = 300;  // sky and bounce rays a sample
  bool enableGI = true;
  float up[3] = {0, 0, 1};
  int rate = 1;  // samples per texel side
};

// One bake instance's lightmap: its samples at rate x rate a texel (mapped
// for the batch of maps being baked, empty otherwise), and where the passes
// leave their texels: the page's light and occlusion, the light for bouncing.
struct BakeMap {
  uint32_t surface = 0;  // its instance in the ray scene
  int side = 0;          // texels
  int rate = 1;
  bool illumination = false;
  bool occlusion = false;
  float aoDistance = 0, aoCone = 0, aoContrast = 1, aoScale = 1;
  int32_t aoMinRays = 0, aoMaxRays = 0;
  std::vector<TexelSample> samples;  // (side x rate) squared, rows V-up
  std::vector<uint8_t> covered;      // texels with a covered sample
  std::vector<float> indirect;       // three floats a texel, with the bounce on
  // The page: texel (i, j) of the square is page texel
  // (pageHeight - 1 - (y + j)) x pageWidth + x + i.
  float* pageRgb = nullptr;  // three floats a texel
  float* pageAo = nullptr;   // one float a texel
  int pageWidth = 0, pageHeight = 0, x = 0, y = 0;
  int SampleSide() const { return side * rate; }
  size_t PageTexel(int i, int j) const {
    return static_cast<size_t>(pageHeight - 1 - (y + j)) * pageWidth + x + i;
  }
};

// What every tile of a job reads.
struct BakeContext {
  const RayScene* rays = nullptr;
  const BakeSettings* settings = nullptr;
  const std::vector<BakeLight>* lights = nullptr;
  std::vector<BakeMap>* maps = nullptr;
  std::vector<int> mapOfSurface;  // the illumination map of each surface, -1 without one
};

inline constexpr int kTileSide = 32;  // texels

// The unshadowed share of a light at a point (0..1): the light's samples
// clamped to the configured shadow rays; a radius or angle of 0 casts one
// hard ray.
float ShadowFactor(const RayScene& rays, const BakeLight& light, const BakeSettings& settings, const float p[3],
                   const float n[3], SampleRandom& random);
// The sky's light at a point: cosine-weighted rays, each unoccluded one above
// the horizon adding the sky's colour (or texture) in its direction, the sum
// taken over the rays above the horizon times (1 + n.up) / 2, so that an open
// point keeps that share exactly; before intensity and scale.
void SkyVisibility(const RayScene& rays, const BakeLight& light, const BakeSettings& settings, const float p[3],
                   const float n[3], SampleRandom& random, float rgb[3]);
// Light bounced once onto a point: cosine-weighted rays, a hit adding the hit
// point's direct light for bouncing times its albedo.
void GatherBounce(const BakeContext& context, const float p[3], const float n[3], SampleRandom& random,
                  float rgb[3]);
// The shaped unoccluded share of the pass's rays inside its cone, up to its
// distance: clamp(scale x share^contrast, 0, 1).
float AmbientOcclusion(const RayScene& rays, const BakeMap& map, const BakeSettings& settings, const float p[3],
                       const float n[3], SampleRandom& random);

// Runs one pass over one tile of one map, each texel the mean of its covered
// samples: `gather` false for direct light (and occlusion), true for the
// bounce, which needs every map's direct pass and adds to the page.
void BakeTile(const BakeContext& context, BakeMap& map, int tileX, int tileY, bool gather);

// Sets flush-to-zero and denormals-are-zero on the calling thread.
void SetFlushToZero();

}  // namespace platform::lightmapper
