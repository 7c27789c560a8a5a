// Ray scenes over Embree and the passes of a bake tile.
#include "rays.h"

#include <embree3/rtcore.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::lightmapper {

namespace {

constexpr float kRaysPi = 3.14159265358979323846f;
// Stands for no far bound: sky and bounce rays, directional shadow rays and occlusion rays without
// a distance run until they hit something.
constexpr float kRaysFar = std::numeric_limits<float>::infinity();

// `user` is the RayDevice the constructor registered, so that object has to stay at its address as
// long as Embree may report errors.
void RaysErrorCallback(void* user, RTCError code, const char* text) {
  static_cast<RayDevice*>(user)->OnError(static_cast<int>(code), text);
}

// Bytes a device may hold, 0 for no bound (see SetRayMemoryLimit).
std::atomic<size_t> gRaysMemoryLimit{0};

// Refuses growth past the device's bound: Embree then reports an
// out-of-memory error through the error function, as it would on a full heap.
bool RaysMemoryMonitor(void* user, ssize_t bytes, bool post) {
  auto* held = static_cast<std::atomic<std::ptrdiff_t>*>(user);
  // Embree passes negative sizes for freed memory, and sets `post` when the allocation has already
  // happened and can't be refused. Both cases only update the count.
  if (bytes <= 0 || post) {
    held->fetch_add(bytes);
    return true;
  }
  const auto limit = static_cast<std::ptrdiff_t>(gRaysMemoryLimit.load());
  // Reaching the bound exactly is allowed. With a limit of 1000 and 900 held, a request for 100
  // passes, while one for 200 is refused and leaves the count at 900.
  if (held->load() + bytes > limit) return false;
  held->fetch_add(bytes);
  return true;
}

// A unit vector's frame: t and b complete n.
void RaysFrame(const float n[3], float t[3], float b[3]) {
  // Taking the sign of n[2] keeps the divisor `sign + n[2]` at a magnitude of at least 1, so no
  // unit normal divides by zero. For n = (0, 0, -1), a is 0.5, t is (1, 0, 0) and b is (0, -1, 0).
  const float sign = n[2] >= 0 ? 1.0f : -1.0f;
  const float a = -1.0f / (sign + n[2]);
  const float c = n[0] * n[1] * a;
  t[0] = 1.0f + sign * n[0] * n[0] * a, t[1] = sign * c, t[2] = -sign * n[0];
  b[0] = c, b[1] = sign + n[1] * n[1] * a, b[2] = -n[1];
}

// Turns local coordinates, with z along n, into world space. The frame is orthonormal, so a unit
// (x, y, z) gives a unit direction, and hit distances are then world lengths.
void RaysAlong(const float n[3], const float t[3], const float b[3], float x, float y, float z, float out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = t[k] * x + b[k] * y + n[k] * z;
}

// Stratum k of `count` in a near-square grid, jittered: two numbers in [0, 1).
// Samples past the full grid are not stratified.
void RaysStratum(uint32_t k, uint32_t count, SampleRandom& random, float& u1, float& u2) {
  // A count of 300 gives 17 columns and 17 rows, 289 strata in all, and samples 289 to 299 are
  // plain random pairs. A count of 8 gives 2 columns and 4 rows with nothing left over.
  const uint32_t columns = std::max<uint32_t>(1, static_cast<uint32_t>(std::sqrt(static_cast<double>(count))));
  const uint32_t rows = count / columns;
  if (k >= columns * rows) {
    u1 = random.Next();
    u2 = random.Next();
    return;
  }
  // With 2 columns and 4 rows, k = 5 is cell (1, 2): u1 falls in the upper half and u2 between 0.5
  // and 0.75.
  const uint32_t cx = k % columns, cy = k / columns;
  u1 = (static_cast<float>(cx) + random.Next()) / static_cast<float>(columns);
  u2 = (static_cast<float>(cy) + random.Next()) / static_cast<float>(rows);
  // Float rounding can lift the quotient to exactly 1, so it is held at the largest float below 1.
  u1 = std::min(u1, 0.99999994f);
  u2 = std::min(u2, 0.99999994f);
}

// A cosine-weighted direction about n inside the cone of half-angle whose
// sine is `sinHalf` (1: the hemisphere).
void RaysCosine(const float n[3], float u1, float u2, float sinHalf, float out[3]) {
  float t[3], b[3];
  RaysFrame(n, t, b);
  // The square root spreads points evenly over a disc, and lifting them onto the sphere gives the
  // cosine weighting. For sinHalf = 1 and u1 = 0.25, r is 0.5 and z about 0.866. A smaller sinHalf
  // shrinks the disc and so narrows the cone.
  const float r = sinHalf * std::sqrt(u1);
  const float phi = 2 * kRaysPi * u2;
  const float z = std::sqrt(std::max(0.0f, 1 - r * r));
  RaysAlong(n, t, b, r * std::cos(phi), r * std::sin(phi), z, out);
}

// Moves the start off the surface along its normal. The passes cast with tnear 0, so this offset
// alone keeps a ray from hitting the triangle it leaves.
void RaysOrigin(const float p[3], const float n[3], float bias, float out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = p[k] + n[k] * bias;
}

bool RaysFinite(const float* p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// The lower bound of 1 matters because callers divide by the count: a configured 0 still casts one
// ray. The upper bound caps the work per sample.
uint32_t RaysCount(uint32_t wanted) { return std::clamp<uint32_t>(wanted, 1, 4096); }

}  // namespace

// --- Device ------------------------------------------------------------------

RayDevice::RayDevice() {
  // One build thread: a bake builds its scene once, and its workers' time
  // goes into the rays.
  mDevice = reinterpret_cast<RTCDeviceTy*>(rtcNewDevice("threads=1,set_affinity=0"));
  // Creation errors can't reach the callback, as there is no device to register it on. They are
  // read with a null device and recorded by hand, and mDevice stays null so that IsValid is false.
  if (mDevice == nullptr) {
    const RTCError code = rtcGetDeviceError(nullptr);
    OnError(static_cast<int>(code), "the ray device could not be created");
    return;
  }
  rtcSetDeviceErrorFunction(reinterpret_cast<RTCDevice>(mDevice), RaysErrorCallback, this);
  // The monitor is installed only if a bound is set at this moment. Without one, mHeldBytes stays
  // 0.
  if (gRaysMemoryLimit.load() > 0)
    rtcSetDeviceMemoryMonitorFunction(reinterpret_cast<RTCDevice>(mDevice), RaysMemoryMonitor, &mHeldBytes);
}

void SetRayMemoryLimit(size_t bytes) { gRaysMemoryLimit.store(bytes); }

RayDevice::~RayDevice() {
  if (mDevice != nullptr) rtcReleaseDevice(reinterpret_cast<RTCDevice>(mDevice));
}

// Ray masks depend on how Embree was built. Without them the masks given to Occluded and Intersect
// wouldn't separate shadow casters from occluders. A device that failed to open also answers
// false.
bool RayDevice::MasksSupported() const {
  return mDevice != nullptr &&
         rtcGetDeviceProperty(reinterpret_cast<RTCDevice>(mDevice), RTC_DEVICE_PROPERTY_RAY_MASK_SUPPORTED) != 0;
}

// Returns a copy made under the lock, since Embree may report another error from a different
// thread meanwhile.
std::string RayDevice::LastError() const {
  std::lock_guard<std::mutex> guard(mLock);
  return mLastError;
}

void RayDevice::OnError(int code, const char* text) {
  std::lock_guard<std::mutex> guard(mLock);
  // The text is stored before the count rises, both under the lock, so a caller who sees a higher
  // ErrorCount finds that error's text, or a later one, in LastError.
  mLastError = "Embree error " + std::to_string(code) + ": " + (text != nullptr ? text : "(no text)");
  mErrors.fetch_add(1);
}

// --- Surfaces ----------------------------------------------------------------

const BakeMaterial* RaySurface::MaterialOf(uint32_t triangle) const {
  // Finds the first group whose end lies beyond the triangle, so the ends must not decrease. With
  // ends {4, 4, 10}, triangle 3 is in group 0, triangle 4 skips the empty group 1 and lands in
  // group 2, and triangle 10 has no material. A group's own entry may be null too.
  const auto it = std::upper_bound(groupEnds.begin(), groupEnds.end(), triangle);
  if (it == groupEnds.end()) return nullptr;
  return groupMaterials[static_cast<size_t>(it - groupEnds.begin())];
}

void RaySurface::LayersAt(uint32_t triangle, float u, float v, float* out) const {
  // `triangle` counts in the surface's own index buffer, so an Embree primitive has to go through
  // SourceTriangle first. `out` needs room for two floats per layer.
  const uint32_t* corner = indices + static_cast<size_t>(triangle) * 3;
  // Embree's u and v weigh the second and third corner, and the first takes the rest.
  const float w = 1 - u - v;
  for (size_t l = 0; l < uvLayers.size(); ++l) {
    const float* uv = uvLayers[l];
    for (int k = 0; k < 2; ++k)
      out[l * 2 + k] = w * uv[corner[0] * 2 + k] + u * uv[corner[1] * 2 + k] + v * uv[corner[2] * 2 + k];
  }
}

// --- Scene -------------------------------------------------------------------

RayScene::RayScene(RayDevice& device, std::vector<RaySurface> surfaces) : mSurfaces(std::move(surfaces)) {
  // On this and the next early return mScene stays null: IsValid is false, and ray queries report
  // no hit.
  if (!device.IsValid()) return;
  const RTCDevice rtc = reinterpret_cast<RTCDevice>(device.Handle());
  RTCScene scene = rtcNewScene(rtc);
  if (scene == nullptr) return;
  rtcSetSceneBuildQuality(scene, RTC_BUILD_QUALITY_MEDIUM);
  // An entry stays null for a surface that keeps every triangle, and SourceTriangle then returns
  // the primitive unchanged.
  mFiltered.resize(mSurfaces.size());
  for (uint32_t s = 0; s < mSurfaces.size(); ++s) {
    const RaySurface& surface = mSurfaces[s];
    // Triangles with a non-finite corner (a NaN matrix, an overflow) are left
    // out; the positions stay shared, only the kept indices are listed.
    const uint32_t* indices = surface.indices;
    uint32_t triangleCount = surface.triangleCount;
    for (uint32_t t = 0; t < surface.triangleCount; ++t) {
      const uint32_t* c = surface.indices + static_cast<size_t>(t) * 3;
      const bool finite = RaysFinite(surface.positions + c[0] * 3) && RaysFinite(surface.positions + c[1] * 3) &&
                          RaysFinite(surface.positions + c[2] * 3);
      if (finite && !mFiltered[s]) continue;
      // The first bad triangle starts the list, with all earlier ones copied in. If triangle 2 of
      // 5 is bad, `source` ends as {0, 1, 3, 4}, so Embree's primitive 2 maps back to triangle 3.
      if (!mFiltered[s]) {
        mFiltered[s] = std::make_unique<Filtered>();
        for (uint32_t k = 0; k < t; ++k) {
          mFiltered[s]->indices.insert(mFiltered[s]->indices.end(), surface.indices + k * 3,
                                       surface.indices + k * 3 + 3);
          mFiltered[s]->source.push_back(k);
        }
      }
      if (finite) {
        mFiltered[s]->indices.insert(mFiltered[s]->indices.end(), c, c + 3);
        mFiltered[s]->source.push_back(t);
      } else {
        ++mDropped;
      }
    }
    if (mFiltered[s]) {
      // Embree reads this array in place, so it lives in mFiltered for as long as the scene does.
      indices = mFiltered[s]->indices.data();
      triangleCount = static_cast<uint32_t>(mFiltered[s]->source.size());
    }
    RTCGeometry geometry = rtcNewGeometry(rtc, RTC_GEOMETRY_TYPE_TRIANGLE);
    // A surface whose geometry can't be made is left out. The others keep their ids, as each is
    // attached under its own index.
    if (geometry == nullptr) continue;
    // The positions are shared, not copied, and must outlive the scene. Embree may load 16 bytes
    // for a 12-byte vertex, hence the padding required after the last one.
    rtcSetSharedGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, surface.positions, 0, 12,
                               surface.vertexCount);
    // Embree wants a buffer to exist even when every triangle was dropped.
    static const uint32_t kNoTriangle[3] = {0, 0, 0};
    rtcSetSharedGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                               triangleCount > 0 ? indices : kNoTriangle, 0, 12, triangleCount);
    // A ray tests a geometry only where their masks share a bit. An instance with just the caster
    // bit blocks shadow rays but not sky, bounce or occlusion rays, and one with neither bit is
    // met by none of them.
    rtcSetGeometryMask(geometry, surface.renderStats & (kShadowCasterMask | kOccluderMask));
    bool seeThrough = false;
    for (const BakeMaterial* material : surface.groupMaterials)
      seeThrough = seeThrough || (material != nullptr && material->SeeThrough());
    if (seeThrough) {
      // Embree keeps this raw pointer. Each entry is allocated on its own so that its address
      // holds while the vector grows, and it points back to this scene, which therefore can't be
      // copied.
      mFilterData.push_back(std::make_unique<FilterData>(FilterData{this, s}));
      rtcSetGeometryUserData(geometry, mFilterData.back().get());
      // Only occlusion queries get the filter: shadow, sky and ambient occlusion rays can pass
      // through, while Intersect, used for the bounce, treats the surface as solid.
      rtcSetGeometryOccludedFilterFunction(
          geometry, [](const RTCFilterFunctionNArguments* arguments) { OpacityFilter(arguments); });
    }
    rtcCommitGeometry(geometry);
    rtcAttachGeometryByID(scene, geometry, s);  // geometry id = instance index
    // The attached scene holds its own reference, so the local one is given up here.
    rtcReleaseGeometry(geometry);
  }
  // Builds the acceleration structure. Errors in the build arrive through the device's error
  // function, so look at its ErrorCount as well as IsValid.
  rtcCommitScene(scene);
  mScene = reinterpret_cast<RTCSceneTy*>(scene);
}

RayScene::~RayScene() {
  if (mScene != nullptr) rtcReleaseScene(reinterpret_cast<RTCScene>(mScene));
}

uint32_t RayScene::SourceTriangle(uint32_t surface, uint32_t primitive) const {
  const auto& filtered = mFiltered[surface];
  return filtered ? filtered->source[primitive] : primitive;
}

// A shadow ray passes a see-through surface where its opacity is below 0.5.
void RayScene::OpacityFilter(const void* arguments) {
  const auto* args = static_cast<const RTCFilterFunctionNArguments*>(arguments);
  const auto* data = static_cast<const FilterData*>(args->geometryUserPtr);
  const RaySurface& surface = data->scene->mSurfaces[data->surface];
  float uv[16];
  for (unsigned i = 0; i < args->N; ++i) {
    // Embree marks active rays with -1. Setting an entry to 0 rejects the hit and lets that ray go
    // on, and leaving it alone accepts the hit.
    if (args->valid[i] != -1) continue;
    const uint32_t triangle = data->scene->SourceTriangle(data->surface, RTCHitN_primID(args->hit, args->N, i));
    const BakeMaterial* material = surface.MaterialOf(triangle);
    if (material == nullptr || !material->SeeThrough()) continue;
    // `uv` holds eight layers of two floats. A surface with more stays opaque here.
    if (surface.uvLayers.size() > 8) continue;
    surface.LayersAt(triangle, RTCHitN_u(args->hit, args->N, i), RTCHitN_v(args->hit, args->N, i), uv);
    // An opacity of exactly 0.5 still blocks.
    if (MaterialOpacity(*material, uv) < 0.5f) args->valid[i] = 0;
  }
}

bool RayScene::Occluded(const float origin[3], const float direction[3], float tnear, float tfar,
                        uint32_t mask) const {
  // Without a scene nothing blocks, so the passes see every point as open.
  if (mScene == nullptr) return false;
  RTCIntersectContext context;
  rtcInitIntersectContext(&context);
  RTCRay ray{};
  ray.org_x = origin[0], ray.org_y = origin[1], ray.org_z = origin[2];
  ray.dir_x = direction[0], ray.dir_y = direction[1], ray.dir_z = direction[2];
  ray.tnear = tnear;
  ray.tfar = tfar;
  ray.mask = mask;
  ray.flags = 0;
  rtcOccluded1(reinterpret_cast<RTCScene>(mScene), &context, &ray);
  return ray.tfar < 0;  // -inf once something was hit
}

bool RayScene::Intersect(const float origin[3], const float direction[3], float tnear, float tfar, uint32_t mask,
                         RayHit& hit) const {
  if (mScene == nullptr) return false;
  RTCIntersectContext context;
  rtcInitIntersectContext(&context);
  RTCRayHit rayhit{};
  rayhit.ray.org_x = origin[0], rayhit.ray.org_y = origin[1], rayhit.ray.org_z = origin[2];
  rayhit.ray.dir_x = direction[0], rayhit.ray.dir_y = direction[1], rayhit.ray.dir_z = direction[2];
  rayhit.ray.tnear = tnear;
  rayhit.ray.tfar = tfar;
  rayhit.ray.mask = mask;
  // Embree leaves the id untouched on a miss, so it has to be invalid before the call for the test
  // below to work.
  rayhit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
  rtcIntersect1(reinterpret_cast<RTCScene>(mScene), &context, &rayhit);
  if (rayhit.hit.geomID == RTC_INVALID_GEOMETRY_ID) return false;
  hit.surface = rayhit.hit.geomID;
  hit.triangle = SourceTriangle(rayhit.hit.geomID, rayhit.hit.primID);
  hit.u = rayhit.hit.u;
  hit.v = rayhit.hit.v;
  // Embree shortens tfar to the hit distance, measured in lengths of `direction`.
  hit.t = rayhit.ray.tfar;
  return true;
}

// --- Passes ------------------------------------------------------------------

float ShadowFactor(const RayScene& rays, const BakeLight& light, const BakeSettings& settings, const float p[3],
                   const float n[3], SampleRandom& random) {
  const bool directional = light.type == 0;
  const bool soft = directional ? light.shadowAngle > 0 : light.shadowRadius > 0;
  uint32_t count = 1;
  if (soft) {
    const int64_t wanted = std::max<int64_t>(1, light.shadowSamples);
    // The inner max keeps the upper bound from falling below the lower, which std::clamp requires.
    // With a minimum of 32 and a maximum of 8, a light asking for 16 gets 32. RaysCount then lifts
    // a 0 to 1 and caps the result at 4096.
    count = static_cast<uint32_t>(
        std::clamp<int64_t>(wanted, settings.minShadowRays, std::max(settings.minShadowRays, settings.maxShadowRays)));
    count = RaysCount(count);
  }
  float origin[3];
  RaysOrigin(p, n, settings.bias, origin);
  uint32_t open = 0;
  for (uint32_t k = 0; k < count; ++k) {
    float u1 = 0.5f, u2 = 0.5f;
    if (soft) RaysStratum(k, count, random, u1, u2);
    float direction[3];
    float tfar = kRaysFar;
    if (directional) {
      // The light's direction points away from it, and the ray has to run towards it.
      const float toward[3] = {-light.direction[0], -light.direction[1], -light.direction[2]};
      if (soft) {
        // Uniform over the cone's solid angle.
        float t[3], b[3];
        RaysFrame(toward, t, b);
        // shadowAngle is the full angle, so half of it is the cone, held to a hemisphere. With
        // cosHalf = 0.5 and u1 = 0.5, z is 0.75: equal steps in z cover equal areas of the sphere.
        const float cosHalf = std::cos(std::min(light.shadowAngle * 0.5f, kRaysPi * 0.5f));
        const float z = 1 - u1 * (1 - cosHalf);
        const float r = std::sqrt(std::max(0.0f, 1 - z * z));
        RaysAlong(toward, t, b, r * std::cos(2 * kRaysPi * u2), r * std::sin(2 * kRaysPi * u2), z, direction);
      } else {
        std::copy(toward, toward + 3, direction);
      }
    } else {
      float target[3] = {light.position[0], light.position[1], light.position[2]};
      float toward[3] = {target[0] - origin[0], target[1] - origin[1], target[2] - origin[2]};
      const float d = std::sqrt(toward[0] * toward[0] + toward[1] * toward[1] + toward[2] * toward[2]);
      // Written as a negation so that NaN is caught along with zero. A point on the light counts
      // as lit, and the division by d is avoided.
      if (!(d > 0)) {
        ++open;
        continue;
      }
      if (soft) {
        // The sphere as the point sees it: a disc across the direction.
        for (float& c : toward) c /= d;
        float t[3], b[3];
        RaysFrame(toward, t, b);
        // The square root spreads the targets evenly over the disc: u1 = 0.25 lands at half the
        // radius.
        const float r = light.shadowRadius * std::sqrt(u1);
        const float phi = 2 * kRaysPi * u2;
        for (int c = 0; c < 3; ++c) target[c] += t[c] * r * std::cos(phi) + b[c] * r * std::sin(phi);
      }
      for (int c = 0; c < 3; ++c) direction[c] = target[c] - origin[c];
      const float length =
          std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
      // A target no farther than the bias would leave tfar at or below zero, so the ray counts as
      // open without being cast.
      if (!(length > settings.bias)) {
        ++open;
        continue;
      }
      for (float& c : direction) c /= length;
      // Stops short of the light, so geometry right at its position casts no shadow: a length of 2
      // with a bias of 0.005 is searched up to 1.995.
      tfar = length - settings.bias;
    }
    if (!rays.Occluded(origin, direction, 0.0f, tfar, kShadowCasterMask)) ++open;
  }
  return static_cast<float>(open) / static_cast<float>(count);
}

namespace {

// The sky texture in a direction: latitude from the up vector, longitude
// about it.
void RaysSkyColour(const BakeLight& light, const float up[3], const float direction[3], float rgb[3]) {
  rgb[0] = rgb[1] = rgb[2] = 1;
  if (light.skyTexture == nullptr) return;
  float t[3], b[3];
  RaysFrame(up, t, b);
  // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
  const float z = std::clamp(direction[0] * up[0] + direction[1] * up[1] + direction[2] * up[2], -1.0f, 1.0f);
  const float x = direction[0] * t[0] + direction[1] * t[1] + direction[2] * t[2];
  const float y = direction[0] * b[0] + direction[1] * b[1] + direction[2] * b[2];
  float u = std::atan2(y, x) / (2 * kRaysPi);
  // atan2 gives -0.5 to 0.5 of a turn, and the negative half is moved up to make u run from 0 to
  // 1. v is 1 straight up, 0.5 at the horizon and 0 straight down.
  if (u < 0) u += 1;
  const float v = 1 - std::acos(z) / kRaysPi;
  float rgba[4];
  SampleTexture(*light.skyTexture, u, v, rgba);
  rgb[0] = rgba[0], rgb[1] = rgba[1], rgb[2] = rgba[2];
}

}  // namespace

void SkyVisibility(const RayScene& rays, const BakeLight& light, const BakeSettings& settings, const float p[3],
                   const float n[3], SampleRandom& random, float rgb[3]) {
  rgb[0] = rgb[1] = rgb[2] = 0;
  const uint32_t count = RaysCount(settings.fgRays);
  float origin[3];
  RaysOrigin(p, n, settings.bias, origin);
  const float* up = settings.up;
  // The share of the rays above the horizon that reach the sky, times the
  // open share (1 + n.up) / 2: an open point keeps it exactly.
  uint32_t above = 0;
  for (uint32_t k = 0; k < count; ++k) {
    float u1, u2, direction[3];
    RaysStratum(k, count, random, u1, u2);
    RaysCosine(n, u1, u2, 1.0f, direction);
    // A ray below the horizon is left out of both the sum and `above`, so it doesn't darken the
    // mean.
    if (direction[0] * up[0] + direction[1] * up[1] + direction[2] * up[2] <= 0) continue;
    ++above;
    if (rays.Occluded(origin, direction, 0.0f, kRaysFar, kOccluderMask)) continue;
    float colour[3];
    RaysSkyColour(light, up, direction, colour);
    for (int c = 0; c < 3; ++c) rgb[c] += colour[c] * light.color[c];
  }
  if (above == 0) {
    // No ray rose above the horizon: the share is too small to sample; the
    // sky straight up stands for it.
    float colour[3];
    RaysSkyColour(light, up, up, colour);
    for (int c = 0; c < 3; ++c) rgb[c] = colour[c] * light.color[c];
    // Only one colour was summed, and this also keeps the division below from being by zero.
    above = 1;
  }
  // For a wall, n.up is 0 and the open share 0.5. If 150 rays rise above the horizon and 75 reach
  // a white sky, the result is 75 / 150 x 0.5 = 0.25 of the light's colour.
  const float open = (1.0f + n[0] * up[0] + n[1] * up[1] + n[2] * up[2]) * 0.5f / static_cast<float>(above);
  for (int c = 0; c < 3; ++c) rgb[c] *= open;
}

namespace {

// The light for bouncing at a hit on a surface without a lightmap in this job:
// its lights with shadows, the sky unoccluded.
void RaysIndirectAt(const BakeContext& context, const float p[3], const float n[3], SampleRandom& random,
                    float rgb[3]) {
  rgb[0] = rgb[1] = rgb[2] = 0;
  for (const BakeLight& light : *context.lights) {
    float e = LightFactor(light, context.settings->up, p, n);
    // Lights that add nothing are dropped before any shadow rays are spent on them.
    if (e <= 0) continue;
    if (light.castShadows && (light.type == 0 || light.type == 1 || light.type == 3))
      e *= ShadowFactor(*context.rays, light, *context.settings, p, n, random);
    const float k = light.intensity * light.indirectScale * e;
    for (int c = 0; c < 3; ++c) rgb[c] += light.color[c] * k;
  }
}

// Whether the ray met the side of the triangle its normals are on.
bool RaysFacing(const RaySurface& surface, const RayHit& hit, const float direction[3]) {
  const uint32_t* corner = surface.indices + static_cast<size_t>(hit.triangle) * 3;
  const float w = 1 - hit.u - hit.v;
  float dot = 0;
  // Uses the interpolated vertex normals rather than the winding. Only the sign counts, so they
  // need not be unit length. A ray exactly along the surface counts as not facing.
  for (int c = 0; c < 3; ++c)
    dot += direction[c] * (w * surface.normals[corner[0] * 3 + c] + hit.u * surface.normals[corner[1] * 3 + c] +
                           hit.v * surface.normals[corner[2] * 3 + c]);
  return dot < 0;
}

}  // namespace

void GatherBounce(const BakeContext& context, const float p[3], const float n[3], SampleRandom& random,
                  float rgb[3]) {
  rgb[0] = rgb[1] = rgb[2] = 0;
  const uint32_t count = RaysCount(context.settings->fgRays);
  float origin[3];
  RaysOrigin(p, n, context.settings->bias, origin);
  float uv[16];
  for (uint32_t k = 0; k < count; ++k) {
    float u1, u2, direction[3];
    RaysStratum(k, count, random, u1, u2);
    RaysCosine(n, u1, u2, 1.0f, direction);
    RayHit hit;
    // A miss adds nothing but still counts in the divisor at the end, so open surroundings lower
    // the bounce.
    if (!context.rays->Intersect(origin, direction, 0.0f, kRaysFar, kOccluderMask, hit)) continue;
    const RaySurface& surface = context.rays->Surface(hit.surface);
    if (surface.uvLayers.size() > 8) continue;
    surface.LayersAt(hit.triangle, hit.u, hit.v, uv);
    float albedo[3] = {1, 1, 1};
    if (const BakeMaterial* material = surface.MaterialOf(hit.triangle)) MaterialAlbedo(*material, uv, albedo);
    float light[3] = {0, 0, 0};
    // Picks the source of the light: the hit surface's own baked texel if it has a covered one,
    // otherwise lighting worked out at the hit point.
    const int mapIndex = context.mapOfSurface[hit.surface];
    bool found = false;
    if (mapIndex >= 0 && surface.bakeLayer >= 0) {
      const BakeMap& map = (*context.maps)[static_cast<size_t>(mapIndex)];
      const int side = map.side;
      float bu = uv[surface.bakeLayer * 2], bv = uv[surface.bakeLayer * 2 + 1];
      // Converting a NaN or infinite float to int is undefined, so such coordinates fall back to
      // lighting the point directly.
      if (std::isfinite(bu) && std::isfinite(bv)) {
        // Takes the texel that contains the coordinate. With a side of 64, 0.5 gives 32, and 1.0
        // gives 64, which is clamped to 63.
        const int i = std::clamp(static_cast<int>(bu * static_cast<float>(side)), 0, side - 1);
        const int j = std::clamp(static_cast<int>(bv * static_cast<float>(side)), 0, side - 1);
        const size_t t = static_cast<size_t>(j) * side + i;
        if (map.covered[t] != 0) {
          // A one-sided surface hit from behind gives nothing back.
          if (!RaysFacing(surface, hit, direction)) continue;
          // Reads the light stored by the direct pass, which must be complete for all maps. The
          // gather pass never writes `indirect`, so the result holds one bounce and doesn't depend
          // on tile order.
          for (int c = 0; c < 3; ++c) light[c] = map.indirect[t * 3 + c];
          found = true;
        }
      }
    }
    if (!found) {
      // The hit point itself, lit on the fly.
      const uint32_t* corner = surface.indices + static_cast<size_t>(hit.triangle) * 3;
      const float w = 1 - hit.u - hit.v;
      float point[3], normal[3];
      float len2 = 0;
      for (int c = 0; c < 3; ++c) {
        point[c] = origin[c] + direction[c] * hit.t;
        normal[c] = w * surface.normals[corner[0] * 3 + c] + hit.u * surface.normals[corner[1] * 3 + c] +
                    hit.v * surface.normals[corner[2] * 3 + c];
        len2 += normal[c] * normal[c];
      }
      // Opposed corner normals can cancel out to zero length, which can't be normalized. NaN fails
      // this test too.
      if (!(len2 > 0)) continue;
      for (float& c : normal) c /= std::sqrt(len2);
      if (!RaysFacing(surface, hit, direction)) continue;
      RaysIndirectAt(context, point, normal, random, light);
    }
    for (int c = 0; c < 3; ++c) rgb[c] += light[c] * albedo[c];
  }
  // No cosine or pi appears, because the directions are already cosine-weighted and a plain mean
  // is enough.
  for (int c = 0; c < 3; ++c) rgb[c] /= static_cast<float>(count);
}

float AmbientOcclusion(const RayScene& rays, const BakeMap& map, const BakeSettings& settings, const float p[3],
                       const float n[3], SampleRandom& random) {
  // The larger of the two ray settings is used for every sample: 16 and 64 cast 64.
  const uint32_t count = RaysCount(static_cast<uint32_t>(std::max({1, map.aoMinRays, map.aoMaxRays})));
  const float half = std::clamp(map.aoCone * 0.5f, 0.0f, kRaysPi * 0.5f);
  // aoCone is a full angle, and 0 or less means the whole hemisphere.
  const float sinHalf = half > 0 ? std::sin(half) : 1.0f;
  const float tfar = map.aoDistance > 0 ? map.aoDistance : kRaysFar;
  float origin[3];
  RaysOrigin(p, n, settings.bias, origin);
  uint32_t open = 0;
  for (uint32_t k = 0; k < count; ++k) {
    float u1, u2, direction[3];
    RaysStratum(k, count, random, u1, u2);
    RaysCosine(n, u1, u2, sinHalf, direction);
    if (!rays.Occluded(origin, direction, 0.0f, tfar, kOccluderMask)) ++open;
  }
  const float share = static_cast<float>(open) / static_cast<float>(count);
  // With a scale of 1 and a contrast of 2, a half-open point drops from 0.5 to 0.25.
  const float shaped = map.aoScale * std::pow(share, map.aoContrast);
  // A share of 0 with a negative contrast gives infinity, which ends as 0 here rather than being
  // clamped to 1.
  return std::isfinite(shaped) ? std::clamp(shaped, 0.0f, 1.0f) : 0.0f;
}

// Writes only the entries of the tile's own texels, in the page and in the map's arrays. The
// gather pass also reads other maps' `covered` and `indirect`, so no direct pass may still be
// running then.
void BakeTile(const BakeContext& context, BakeMap& map, int tileX, int tileY, bool gather) {
  const BakeSettings& settings = *context.settings;
  const RayScene& rays = *context.rays;
  const RaySurface& surface = rays.Surface(map.surface);
  const bool receives = (surface.renderStats & kReceiveShadowBits) == kReceiveShadowBits;
  const int sampleSide = map.SampleSide();
  const int rate = map.rate;
  const int i0 = tileX * kTileSide, j0 = tileY * kTileSide;
  // Edge tiles are cut to the map: with a side of 70, tile 2 covers texels 64 to 69.
  const int i1 = std::min(map.side, i0 + kTileSide), j1 = std::min(map.side, j0 + kTileSide);
  const std::vector<BakeLight>& lights = *context.lights;
  const bool keepIndirect = !map.indirect.empty();
  for (int j = j0; j < j1; ++j) {
    for (int i = i0; i < i1; ++i) {
      float direct[3] = {0, 0, 0}, indirect[3] = {0, 0, 0}, bounce[3] = {0, 0, 0};
      float ao = 0;
      int covered = 0;
      for (int sj = 0; sj < rate; ++sj) {
        for (int si = 0; si < rate; ++si) {
          // Samples lie in rows across the whole map, not grouped by texel. With side 4 and rate
          // 2, texel (1, 2) with si = 1 and sj = 0 is sample 4 x 8 + 3 = 35.
          const size_t s = static_cast<size_t>(j * rate + sj) * sampleSide + (i * rate + si);
          const TexelSample& sample = map.samples[s];
          if (sample.covered == 0) continue;
          ++covered;
          const float* p = sample.position;
          const float* n = sample.normal;
          if (gather) {
            SampleRandom random(map.surface, s, 0xB0B0);
            float rgb[3];
            GatherBounce(context, p, n, random, rgb);
            for (int c = 0; c < 3; ++c) bounce[c] += rgb[c];
            continue;
          }
          if (map.illumination) {
            for (size_t l = 0; l < lights.size(); ++l) {
              const BakeLight& light = lights[l];
              // Each light gets a generator made anew from the surface, the sample and its own
              // key, which starts at 1. No state carries over from other lights, samples or tiles.
              SampleRandom random(map.surface, s, l + 1);
              float rgb[3];
              if (light.type == 5) {
                SkyVisibility(rays, light, settings, p, n, random, rgb);
              } else {
                float e = LightFactor(light, settings.up, p, n);
                // Receive bits and castShadows matter only here: the sky branch above casts its
                // rays regardless, and type 6 is never shadowed.
                if (e > 0 && receives && light.castShadows && light.type != 6)
                  e *= ShadowFactor(rays, light, settings, p, n, random);
                for (int c = 0; c < 3; ++c) rgb[c] = light.color[c] * e;
              }
              for (int c = 0; c < 3; ++c) {
                // Both sums use the same shadowed value, so the rays are cast once and only the
                // scales differ.
                direct[c] += rgb[c] * light.intensity * light.directScale;
                indirect[c] += rgb[c] * light.intensity * light.indirectScale;
              }
            }
          }
          if (map.occlusion) {
            SampleRandom random(map.surface, s, 0xA0A0);
            ao += AmbientOcclusion(rays, map, settings, p, n, random);
          }
        }
      }
      // The page keeps what it held for a texel without covered samples.
      if (covered == 0) continue;
      // Averages over covered samples only. With rate 2 and three of four covered, each weighs a
      // third, so the edge of a chart isn't darkened.
      const float share = 1.0f / static_cast<float>(covered);
      const size_t texel = map.PageTexel(i, j);
      // The map's own arrays run upwards from row 0, while PageTexel flips the rows and adds the
      // map's place on the page. The two indices can't be swapped.
      const size_t own = static_cast<size_t>(j) * map.side + i;
      if (gather) {
        // Adds to the direct light already on the page, so this must follow the direct pass and
        // run once per tile.
        for (int c = 0; c < 3; ++c) map.pageRgb[texel * 3 + c] += bounce[c] * share;
        continue;
      }
      // Tells GatherBounce that this texel holds light it can use.
      map.covered[own] = 1;
      if (map.illumination) {
        // Assigns rather than adds, so this pass discards any bounce already on the page.
        for (int c = 0; c < 3; ++c) map.pageRgb[texel * 3 + c] = direct[c] * share;
        if (keepIndirect)
          for (int c = 0; c < 3; ++c) map.indirect[own * 3 + c] = indirect[c] * share;
      }
      if (map.occlusion) map.pageAo[texel] = ao * share;
    }
  }
}

// The control register belongs to one thread, so each thread that needs the setting has to call
// this. The OR keeps its rounding mode and exception masks.
void SetFlushToZero() { _mm_setcsr(_mm_getcsr() | 0x8040); }

}  // namespace platform::lightmapper
