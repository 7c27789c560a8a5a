// Drives the lightmapping library's calls from a byte script: meshes with
// arbitrary counts and indices, matrices and values with NaN and infinities,
// targets of any size up to a small page, bakes run to their end, read-backs
// of arbitrary regions and handles of every kind passed where others belong.
// Lights take shadow samples, radii, angles and sky textures; jobs read
// configuration files with few rays, anti-aliasing, bias and shadow-ray
// bounds, and ambient-occlusion passes their rays and contrast.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "lightmapper/lightmapper.h"
#include "lightmapper/lightmapperTesting.h"

namespace {

// Turns the input bytes into a run of library calls. The first byte of each loop turn chooses one
// of twenty steps, and the bytes after it supply that step's counts, values and handles. Handles
// that creation calls return are kept in one list per kind, and later steps draw from these lists,
// so a step can meet objects in any state. The configuration files and library settings are made
// once per process; the manager and scene are made anew for each input. When the bytes run out,
// the scene is ended and the jobs are cancelled and waited for.
class LightmapperScript {
 public:
  LightmapperScript(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
  bool More() const { return mPos < mSize; }
  // Past the end this returns 0 and leaves mPos alone, so a step that runs out of input half way
  // still finishes, with zeros for its remaining arguments.
  uint8_t Byte() { return mPos < mSize ? mData[mPos++] : 0; }
  // The limit itself can come out: Count(16) takes the byte modulo 17, so byte 20 gives 3 and byte
  // 16 gives 16.
  int32_t Count(int32_t limit) { return static_cast<int32_t>(Byte()) % (limit + 1); }
  // The three highest byte values give NaN and the two infinities; the others index the table by
  // their low four bits, so 0x13 gives 0.5. The table must keep sixteen entries to match the
  // modulo.
  float Value() {
    static const float kValues[] = {0,     1,    -1,   0.5f, 2,     10,    100,   1e-30f,
                                    1e30f, 3.5f, -0.1f, 0.25f, 1e-6f, 64,    1000,  -1000};
    const uint8_t b = Byte();
    if (b == 0xFF) return std::numeric_limits<float>::quiet_NaN();
    if (b == 0xFE) return std::numeric_limits<float>::infinity();
    if (b == 0xFD) return -std::numeric_limits<float>::infinity();
    return kValues[b % 16];
  }
  // Starts from the identity and overwrites up to four entries, so many matrices stay close to
  // usable ones while others turn singular or non-finite. The same entry can be hit twice, and the
  // bottom row is not spared.
  ILBMatrix4x4 Matrix() {
    ILBMatrix4x4 m{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    const int changes = Count(4);
    // From C++17 on, the right side of an assignment is evaluated first, so the value's byte comes
    // before the index's byte in the input.
    for (int k = 0; k < changes; ++k) m.m[Byte() % 16] = Value();
    return m;
  }
  // Returns a handle from the list, or a number from 0 to 255 dressed up as a handle when the list
  // is empty or the first byte is a multiple of eight. Once the input has run out this yields
  // null, because both bytes read as 0.
  template <typename T>
  T Pick(const std::vector<T>& handles) {
    if (handles.empty() || Byte() % 8 == 0) return reinterpret_cast<T>(static_cast<uintptr_t>(Byte()));
    return handles[Byte() % handles.size()];
  }

 private:
  // Borrowed from the fuzzer, so the script must not outlive the call that received the data.
  const uint8_t* mData;
  size_t mSize;
  // Stays at or below mSize, because Byte() is the one place that advances it.
  size_t mPos = 0;
};

// Reads one progress entry, as a driver that shows the progress does.
void ReadLightmapperProgress(ILBJobHandle job) {
  // Zeros to start with, as the job may be a made-up handle and the status of the next call is not
  // looked at.
  int32_t newActivity = 0, newProgress = 0;
  ILBJobHasNewProgress(job, &newActivity, &newProgress);
  ILBStringHandle activity = nullptr;
  int32_t percent = 0;
  // The string belongs to the caller after a successful read, so it is released here and nowhere
  // else.
  if (newProgress != 0 && ILBGetJobProgress(job, &activity, &percent) == ILB_ST_SUCCESS) ILBReleaseString(activity);
}

// The scene gets the first two at the start of each input. No step creates the third, so a
// material group can name a material that does not exist.
const char16_t* const kMaterialNames[] = {u"Material_0", u"Material_1", u"Material_missing"};
const char16_t* const kUVNames[] = {u"uv0", u"uv1", u"uv2"};

// Configuration files the jobs read: few rays, so that an input bakes fast.
std::vector<std::u16string> WriteLightmapperConfigs() {
  // An empty TMPDIR counts as unset; otherwise the files would land in the root folder.
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder = tmp != nullptr && tmp[0] != 0 ? tmp : "/tmp";
  // The first body is plain, the second turns bounces off and sets sample rates and a zero bias,
  // and the third holds odd values: no rays, a negative bias, and a shadow-ray minimum of 8 above
  // its maximum of 1.
  const char* const kBodies[] = {
      "<GISettings><enableGI>true</enableGI><fgRays>4</fgRays></GISettings>"
      "<RenderSettings><maxShadowRays>4</maxShadowRays></RenderSettings>",
      "<GISettings><enableGI>false</enableGI><fgRays>1</fgRays></GISettings>"
      "<AASettings><minSampleRate>-2</minSampleRate><maxSampleRate>2</maxSampleRate></AASettings>"
      "<RenderSettings><bias>0</bias><minShadowRays>2</minShadowRays><maxShadowRays>3</maxShadowRays></RenderSettings>",
      "<GISettings><fgRays>0</fgRays></GISettings><AASettings><maxSampleRate>9</maxSampleRate></AASettings>"
      "<RenderSettings><bias>-1</bias><minShadowRays>8</minShadowRays><maxShadowRays>1</maxShadowRays></RenderSettings>",
  };
  std::vector<std::u16string> paths;
  for (size_t k = 0; k < sizeof(kBodies) / sizeof(kBodies[0]); ++k) {
    // The process id keeps fuzzers that run side by side from writing over each other's files, and
    // k tells the bodies apart.
    const std::string path =
        folder + "/lightmapper_fuzz_" + std::to_string(getpid()) + "_" + std::to_string(k) + ".xml";
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // job is given the path.
    std::ofstream(path) << "<ILConfig>" << kBodies[k] << "</ILConfig>";
    paths.push_back(std::u16string(path.begin(), path.end()));
  }
  // Must stay the last entry: the job step finds it at configs.size() - 1 and picks the files
  // above by a modulo that leaves it out.
  paths.push_back(u"none.xml");  // the defaults
  return paths;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A function-local static, so the files are written on the first input and shared by the later
  // ones.
  static const std::vector<std::u16string> configs = WriteLightmapperConfigs();
  // The lambda runs on the first input, before the first manager is created; the bool exists just
  // to hang the one-time setup on.
  static const bool once = [] {
    platform::lightmapper_testing::SetWorkerCount(1);
    ILBSetStringEncodingImp(2);
    ILBSetLogTargetImp(0, 0, nullptr);
    ILBSetLogTargetImp(1, 0, nullptr);
    return true;
  }();
  (void)once;
  LightmapperScript script(data, size);
  ILBManagerHandle manager = nullptr;
  if (ILBCreateManagerImp(5, u"beast/temp/", 1, &manager) != ILB_ST_SUCCESS) return 0;
  ILBSceneHandle scene = nullptr;
  if (ILBBeginScene(manager, u"Scene", &scene) != ILB_ST_SUCCESS) return 0;
  ILBMaterialHandle material = nullptr;
  // The handle is overwritten by the next call and not used again; what matters is that the two
  // names exist for the material groups.
  ILBCreateMaterial(scene, u"Material_0", &material);
  ILBCreateMaterial(scene, u"Material_1", &material);

  // These lists hold handles from successful creations and nothing is taken out of them, so a mesh
  // or texture can still be picked after it was ended.
  std::vector<ILBMeshHandle> meshes;
  std::vector<ILBInstanceHandle> instances;
  std::vector<ILBLightHandle> lights;
  std::vector<ILBJobHandle> jobs;
  std::vector<ILBPassHandle> passes;
  std::vector<ILBTargetHandle> targets;
  std::vector<ILBTargetEntityHandle> entities;
  std::vector<ILBTextureHandle> textures;
  std::vector<ILBVec3> vectors;
  std::vector<ILBVec2> uvs;
  std::vector<int32_t> indices;
  std::vector<unsigned char> bytes;

  // Each turn reads at least the byte that picks the step, so the loop ends for any input.
  while (script.More()) {
    switch (script.Byte() % 20) {
      case 0: {
        ILBMeshHandle mesh = nullptr;
        if (ILBBeginMesh(manager, u"Mesh", &mesh) == ILB_ST_SUCCESS) meshes.push_back(mesh);
        break;
      }
      case 1: {
        const int32_t count = script.Count(16);
        vectors.resize(count);
        // Braced initialisers are evaluated left to right, so the bytes are read as x, y, z.
        for (ILBVec3& v : vectors) v = {script.Value(), script.Value(), script.Value()};
        // One array serves as both positions and normals, so the normals are of arbitrary length.
        ILBAddVertexData(script.Pick(meshes), vectors.data(), vectors.data(), count);
        break;
      }
      case 2: {
        // Picked once, so that begin, add and end reach the same mesh. Their results are ignored,
        // which also tries the add after a refused begin.
        const ILBMeshHandle mesh = script.Pick(meshes);
        ILBBeginUVLayer(mesh, kUVNames[script.Byte() % 3]);
        const int32_t count = script.Count(16);
        uvs.resize(count);
        for (ILBVec2& uv : uvs) uv = {script.Value(), script.Value()};
        ILBAddUVData(mesh, uvs.data(), count);
        ILBEndUVLayer(mesh);
        break;
      }
      case 3: {
        const ILBMeshHandle mesh = script.Pick(meshes);
        ILBBeginMaterialGroup(mesh, kMaterialNames[script.Byte() % 3]);
        const int32_t count = script.Count(24);
        indices.resize(count);
        // The signed cast gives indices from -19 to 19: byte 0xFF becomes -1 and byte 0x80 becomes
        // -8. With at most 16 vertices per add, both ends can fall outside the mesh. The count
        // need not be a multiple of three.
        for (int32_t& index : indices) index = static_cast<int8_t>(script.Byte()) % 20;
        ILBAddTriangleData(mesh, indices.data(), count);
        ILBEndMaterialGroup(mesh);
        break;
      }
      case 4: {
        const ILBMeshHandle mesh = script.Pick(meshes);
        if (script.Byte() % 2 == 0) {
          const int32_t count = script.Count(16);
          // One vector repeated count times, passed below for both arguments.
          vectors.assign(count, ILBVec3{script.Value(), 0, 1});
          ILBBeginTangents(mesh);
          ILBAddTangentData(mesh, vectors.data(), vectors.data(), count);
          ILBEndTangents(mesh);
        }
        // Runs with or without tangents, and can come again for a mesh that was already ended.
        ILBEndMesh(mesh);
        break;
      }
      case 5: {
        const ILBMatrix4x4 m = script.Matrix();
        ILBInstanceHandle instance = nullptr;
        if (ILBCreateInstance(scene, script.Pick(meshes), u"Instance", &m, &instance) == ILB_ST_SUCCESS)
          instances.push_back(instance);
        // The mask is a multiple of 0x20, up to 255 * 32 = 8160, and goes to a picked instance
        // rather than necessarily the new one.
        ILBSetRenderStats(script.Pick(instances), script.Byte() * 0x20u, script.Count(3));
        break;
      }
      case 6: {
        const ILBMatrix4x4 m = script.Matrix();
        const ILBLinearRGB color{script.Value(), script.Value(), script.Value()};
        ILBLightHandle light = nullptr;
        ILBStatus st = ILB_ST_INVALID_PARAMETER;
        switch (script.Byte() % 5) {
          case 0:
            st = ILBCreatePointLight(scene, u"Beast_PointLight.1", &m, &color, &light);
            break;
          case 1:
            st = ILBCreateSpotLight(scene, u"Beast_SpotLight.2", &m, &color, &light);
            break;
          case 2:
            st = ILBCreateDirectionalLight(scene, u"Beast_DirectionalLight.3", &m, &color, &light);
            break;
          case 3:
            st = ILBCreateSkyLight(scene, u"Beast_SkyLight.2147418112", &m, &color, &light);
            break;
          default:
            st = ILBCreateAmbientLight(scene, u"Beast_AmbientLight.2147418113", &m, &color, &light);
            break;
        }
        if (st == ILB_ST_SUCCESS) lights.push_back(light);
        break;
      }
      case 7: {
        // The setter is chosen without regard to the light's kind, so a cone can be set on a point
        // light or a sky texture on a spot light.
        const ILBLightHandle light = script.Pick(lights);
        switch (script.Byte() % 12) {
          case 0:
            ILBSetLightIntensity(light, script.Value());
            break;
          case 1:
            ILBSetLightExponentFalloff(light, script.Value(), script.Value(), script.Byte() % 2);
            break;
          case 2:
            ILBSetLightMaxRangeFalloff(light, script.Value(), script.Value());
            break;
          case 3:
            ILBSetLightPolynomialFalloff(light, script.Value(), script.Value(), script.Value(), script.Value(),
                                         script.Byte() % 2);
            break;
          case 4:
            ILBSetSpotlightCone(light, script.Value(), script.Value(), script.Value());
            break;
          case 5:
            ILBSetIntensityScale(light, script.Value(), script.Value());
            break;
          case 6:
            ILBSetCastShadows(light, script.Byte() % 2);
            break;
          case 7:
            // Ranges from -2 to 38, so negative and zero sample counts are tried too.
            ILBSetShadowSamples(light, script.Count(40) - 2);
            break;
          case 8:
            ILBSetShadowRadius(light, script.Value());
            break;
          case 9:
            ILBSetShadowAngle(light, script.Value());
            break;
          case 10:
            ILBSetSkyLightTexture(light, script.Pick(textures));
            break;
          default: {
            float a = 0, b = 0, c = 0;
            ILBGetSpotlightCone(light, &a, &b, &c);
            ILBStringHandle name = nullptr;
            if (ILBGetLightName(light, &name) == ILB_ST_SUCCESS) ILBReleaseString(name);
            break;
          }
        }
        break;
      }
      case 8:
        // Can come at any point and more than once; the steps after it then work on an ended
        // scene.
        ILBEndScene(scene);
        break;
      case 9: {
        ILBJobHandle job = nullptr;
        const bool preview = script.Byte() % 4 == 0;
        // The defaults (300 bounce rays) only now and then.
        const uint8_t pick = script.Byte();
        // With four entries, a pick of 17 gives 17 % 3 = 2, the third file, while 0, 16, 32 and so
        // on give the last one. An exhausted input reads 0 and so takes the last one as well.
        const std::u16string& config = configs[pick % 16 == 0 ? configs.size() - 1 : pick % (configs.size() - 1)];
        const ILBStatus st = preview ? ILBCreateLivePreviewJob(manager, u"Preview", scene, config.c_str(), &job)
                                     : ILBCreateJob(manager, u"BeastJob", scene, config.c_str(), &job);
        if (st == ILB_ST_SUCCESS) jobs.push_back(job);
        break;
      }
      case 10: {
        ILBPassHandle pass = nullptr;
        const ILBJobHandle job = script.Pick(jobs);
        const ILBStatus st = script.Byte() % 3 == 0
                                 ? ILBCreateAmbientOcclusionPass(job, u"AOPass0", script.Value(), script.Value(), &pass)
                                 : ILBCreateIlluminationPass(job, u"Illumination0", script.Count(3), &pass);
        if (st == ILB_ST_SUCCESS) passes.push_back(pass);
        const ILBPassHandle any = script.Pick(passes);
        // The pass may be an illumination pass or a made-up handle, and the first ray count can
        // exceed the second.
        ILBSetAONumRays(any, script.Count(40) - 2, script.Count(40));
        ILBSetAOContrast(any, script.Value(), script.Value());
        break;
      }
      case 11: {
        ILBTargetHandle target = nullptr;
        const int32_t width = script.Count(96), height = script.Count(96);
        const ILBJobHandle job = script.Pick(jobs);
        const ILBStatus st = script.Byte() % 2 == 0
                                 ? ILBCreateAtlasedTextureTarget(job, u"AtlasedTextureTarget0", width, height,
                                                                 script.Count(3), &target)
                                 : ILBCreateTextureTarget(job, u"AtlasedTextureTarget0", width, height, &target);
        if (st == ILB_ST_SUCCESS) {
          targets.push_back(target);
          // Called for both kinds of target, the plain texture target included.
          ILBEnableAtlasSpatial(target);
        }
        // Target and pass are drawn separately, so they may belong to different jobs or be joined
        // twice.
        ILBAddPassToTarget(script.Pick(targets), script.Pick(passes));
        break;
      }
      case 12: {
        ILBTargetEntityHandle entity = nullptr;
        if (ILBAddBakeInstance(script.Pick(targets), script.Pick(instances), &entity) == ILB_ST_SUCCESS)
          entities.push_back(entity);
        ILBSetTexelScale(script.Pick(entities), script.Value());
        ILBSetBakeUVSet(script.Pick(entities), kUVNames[script.Byte() % 3]);
        break;
      }
      case 13: {
        const ILBJobHandle job = script.Pick(jobs);
        // Leaves the step when the job did not start, so the loop below does not wait on it.
        if (ILBStartJob(job, script.Count(2), 1) != ILB_ST_SUCCESS) break;
        if (script.Byte() % 4 == 0) platform::lightmapper_testing::CancelJob(job);
        int32_t running = 1;
        // The body still runs in the round in which running turns 0, which gives the last progress
        // and update a chance to be read. A failing status also ends the loop.
        while (running != 0 && ILBIsJobRunning(job, &running) == ILB_ST_SUCCESS) {
          ILBWaitJobDone(job, -1);
          ReadLightmapperProgress(job);
          int32_t hasUpdate = 0;
          ILBJobUpdateHandle update = nullptr;
          if (ILBGetJobUpdate(job, &hasUpdate, &update) == ILB_ST_SUCCESS && hasUpdate != 0) ILBDestroyUpdate(update);
        }
        int32_t result = 0;
        ILBGetJobResult(job, &result);
        break;
      }
      case 14: {
        ILBFramebufferHandle framebuffer = nullptr;
        if (ILBGetFramebuffer(script.Pick(targets), script.Pick(passes), script.Count(3), &framebuffer) !=
            ILB_ST_SUCCESS)
          break;
        int32_t width = 0, height = 0;
        ILBGetResolution(framebuffer, &width, &height);
        // The corners run from -2 to 98 and from 0 to 100, so regions can be empty, reversed or
        // partly outside a target, whose sides are at most 96.
        const int32_t x0 = script.Count(100) - 2, y0 = script.Count(100) - 2;
        const int32_t x1 = script.Count(100), y1 = script.Count(100);
        const size_t texels = x1 > x0 && y1 > y0 ? static_cast<size_t>(x1 - x0) * (y1 - y0) : 0;
        // Three channels per texel, plus one so that data() points at storage for an empty region
        // too. Corners (2, 0) and (5, 2) give 6 texels and 19 bytes. Negative extents were turned
        // into 0 above, before the product is taken.
        bytes.assign(texels * 3 + 1, 0);
        std::vector<float> floats(texels * 3 + 1);
        ILBReadRegionLDR(framebuffer, x0, y0, x1, y1, 5, script.Value(), bytes.data());
        ILBReadRegionHDR(framebuffer, x0, y0, x1, y1, 5, floats.data());
        ILBDestroyFramebuffer(framebuffer);
        break;
      }
      case 15: {
        int32_t page = 0;
        ILBVec2 offset{}, scale{};
        ILBGetAtlasInformation(script.Pick(entities), &page, &offset, &scale);
        break;
      }
      case 16: {
        ILBTextureHandle texture = nullptr;
        const int32_t width = script.Count(8), height = script.Count(8);
        if (ILBBeginTexture(manager, script.Byte() % 2 ? u"a.tga" : u"b.tga", width, height, script.Count(6),
                            &texture) == ILB_ST_SUCCESS)
          textures.push_back(texture);
        // Chosen apart from width and height, so the data can be shorter or longer than the
        // texture.
        const int32_t pixels = script.Count(80);
        // Sixteen bytes per pixel leave room for four 32-bit channels, whichever format was
        // picked.
        bytes.assign(static_cast<size_t>(pixels) * 16 + 1, 0x40);
        const ILBTextureHandle t = script.Pick(textures);
        ILBAddPixelDataLDR(t, bytes.data(), pixels);
        ILBEndTexture(t);
        ILBFindTexture(manager, u"a.tga", &texture);
        break;
      }
      case 17: {
        ILBMaterialHandle m = nullptr;
        // Material_1 already exists in the scene, while Material_x is new the first time, so both
        // a repeated and a fresh name are tried.
        if (ILBCreateMaterial(scene, script.Byte() % 2 ? u"Material_1" : u"Material_x", &m) == ILB_ST_SUCCESS) {
          const ILBLinearRGBA color{script.Value(), script.Value(), script.Value(), 1};
          const int32_t channel = script.Count(8);
          ILBSetMaterialColor(m, channel, &color);
          ILBSetMaterialScale(m, channel, script.Value());
          ILBSetMaterialTexture(m, channel, script.Pick(textures));
          ILBSetChannelUVLayer(m, channel, u"uv0");
          ILBSetAlphaAsTransparency(m, script.Byte() % 2);
        }
        break;
      }
      case 18: {
        // A handle of one kind where another belongs.
        const ILBJobHandle job = reinterpret_cast<ILBJobHandle>(script.Pick(instances));
        int32_t running = 0;
        ILBIsJobRunning(job, &running);
        ILBEndMesh(reinterpret_cast<ILBMeshHandle>(script.Pick(lights)));
        break;
      }
      default: {
        ILBStringHandle text = nullptr;
        if (ILBGetExtendErrorInformation(&text) == ILB_ST_SUCCESS) {
          int32_t length = 0;
          ILBGetLength(text, &length);
          // At least one element, so the copy below gets a real buffer even for an empty text.
          std::vector<char16_t> copy(static_cast<size_t>(length > 0 ? length : 1));
          ILBCopy(text, copy.data(), static_cast<int32_t>(copy.size()));
          ILBReleaseString(text);
        }
        break;
      }
    }
  }
  // A job on every manager lets the next input's manager free this one.
  ILBEndScene(scene);
  ILBJobHandle last = nullptr;
  // Left unstarted and out of the jobs list, so the loop below does not wait for it.
  ILBCreateJob(manager, u"BeastJob", scene, u"none.xml", &last);
  for (ILBJobHandle job : jobs) {
    int32_t running = 1;
    // The second test of running skips the body for a job that is already idle, such as one that
    // was created but not started.
    while (running != 0 && ILBIsJobRunning(job, &running) == ILB_ST_SUCCESS && running != 0) {
      platform::lightmapper_testing::CancelJob(job);
      ILBWaitJobDone(job, -1);
      ReadLightmapperProgress(job);
    }
  }
  return 0;
}
