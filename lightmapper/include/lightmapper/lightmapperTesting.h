// Test-only entries of the lightmapping library: the worker count, cancelling
// a job, queueing the live preview's updates (the preview renderer's part) and
// reading back what a scene holds. Not for the editor's own code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lightmapper/lightmapper.h"

namespace platform::lightmapper_testing {

// Workers of the layer's task manager (the processor count until set).
void SetWorkerCount(int count);
int GetWorkerCount();
// Stops and joins the workers (their count is kept); the next job starts
// them again. For tests that must leave no thread running behind them: a
// framework application's end joins every thread of the process.
void StopWorkers();
// Whether the layer holds started workers now (it starts none to answer).
bool HasWorkers();

// Bounds the memory of the ray devices of managers whose first job starts
// from now on (0: no bound), so that the ray tracer runs out of memory.
void SetRayMemoryLimit(size_t bytes);

// Asks a running job to stop; it ends with result ILB_JS_CANCELLED.
ILBStatus CancelJob(ILBJobHandle job);
// Queue an update on a live-preview job, as the preview renderer would.
ILBStatus QueueLightUpdate(ILBJobHandle job, ILBLightHandle light);
ILBStatus QueueCameraUpdate(ILBJobHandle job, ILBCameraHandle camera);

// The next start of the job ends at once with this result, as the library
// ends a job it could not run (result codes ILB_JS_...).
ILBStatus EndJobWith(ILBJobHandle job, int32_t result);

// A journal of the calls made while recording: each call's name, followed
// for the calls that set the library up (string encoding, log routing,
// manager, library path) by their arguments, e.g.
// "ILBSetLogTargetImp 1 4 (no file)", "ILBCreateManagerImp 5 beast/temp/ 1".
// Starting a recording empties the journal.
void RecordCalls(bool on);
std::vector<std::string> TakeRecordedCalls();

// Managers alive in the layer (freed ones excluded).
int GetManagerCount();

struct MeshInfo {
  std::u16string name;
  int32_t vertexCount = 0;
  int32_t triangleCount = 0;
  std::vector<std::u16string> uvLayers;
  std::vector<std::u16string> materialGroups;
  bool hasTangents = false;
};
struct InstanceInfo {
  std::u16string name;
  std::u16string mesh;
  uint32_t renderStats = 0;
  ILBMatrix4x4 transform{};
  // The scene store in the layout of shared ray-tracing buffers: world
  // positions as float3 at a 12-byte stride in a 16-byte-aligned buffer with 4
  // bytes of padding after the last vertex, and uint3 triangle indices.
  const float* positions = nullptr;
  size_t positionBytes = 0;  // vertices x 12 + 4
  const uint32_t* indices = nullptr;
  int32_t vertexCount = 0;
  int32_t triangleCount = 0;
  float worldArea = 0;
};
struct MaterialInfo {
  std::u16string name;
  ILBLinearRGBA colors[8]{};
  float scales[8]{};
  std::u16string textures[8];
  std::u16string uvLayers[8];
  bool alphaAsTransparency = false;
};
struct TextureInfo {
  std::u16string name;
  int32_t width = 0;
  int32_t height = 0;
  int32_t format = 0;
  size_t byteCount = 0;
  bool ended = false;
};
struct LightInfo {
  std::u16string name;
  int32_t type = 0;
  ILBLightHandle handle = nullptr;  // for the library's own light queries
  // What no light query reads back: the sky's texture (its name, empty for
  // none) and filter width, and the volume type of sky and ambient lights.
  std::u16string skyTexture;
  float skyFilter = 0;
  int32_t volumeType = 0;
};
struct SceneInfo {
  std::u16string name;
  int32_t upVector = 0;
  bool ended = false;
  std::vector<MeshInfo> meshes;  // those the scene's instances use
  std::vector<InstanceInfo> instances;
  std::vector<MaterialInfo> materials;
  std::vector<TextureInfo> textures;  // the manager's
  std::vector<LightInfo> lights;
  std::vector<std::u16string> cameras;
};
ILBStatus InspectScene(ILBSceneHandle scene, SceneInfo& info);
// The horizontal field of view and pixel aspect ILBSetFov gave the camera.
ILBStatus InspectCamera(ILBCameraHandle camera, float& fov, float& pixelAspect);

struct BakeInstanceInfo {
  std::u16string instance;
  std::u16string uvSet;
  float texelScale = 0;
  int32_t side = 0;  // of its square lightmap, known once the job has run
  int32_t page = -1;
  int32_t x = 0, y = 0;  // its square's corner on the page, in V-up texels
};
struct TargetInfo {
  std::u16string name;
  int32_t width = 0;
  int32_t height = 0;
  bool atlased = false;
  bool spatial = false;
  std::vector<std::u16string> passes;
  std::vector<BakeInstanceInfo> bakeInstances;
};
ILBStatus InspectTargets(ILBJobHandle job, std::vector<TargetInfo>& targets);

}  // namespace platform::lightmapper_testing
