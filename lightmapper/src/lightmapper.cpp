// The lightmapping library's calls over the layer's object table: managers own
// every object; handles are ids into the table, checked for kind and manager
// on every call; jobs bake on the layer's own task workers.
#include "lightmapper/lightmapper.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "baker.h"
#include "config.h"
#include "lightmapperInternal.h"
#include "rays.h"
#include "lightmapper/lightmapperTesting.h"
#include "platform/sysinfo.h"
#include "tbx/task/task.h"
#include "tbx/task/taskDirector_impl.h"
#include "tbx/task/taskManager.h"

namespace platform::lightmapper {

// Turns zero-terminated UTF-16 into UTF-8, one code point a round: surrogate pairs are joined
// first, then the value is cut into one to four bytes. Null gives an empty string, so callers may
// pass an optional name straight through. The inverse is ToUtf16.
std::string ToUtf8(const char16_t* text) {
  std::string out;
  if (text == nullptr) return out;
  for (size_t i = 0; text[i] != 0; ++i) {
    uint32_t c = text[i];
    // Looking one unit ahead stays inside the text: text[i] is not the terminator here, so text[i
    // + 1] is at worst the terminator itself, and 0 fails the low-surrogate test.
    if (c >= 0xD800 && c <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Each half carries ten bits above 0x10000. For D83D DE00 this gives 0x10000 + (0x3D << 10)
      // + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      // The low half is used up here; without this step the next round would meet it alone and
      // write a replacement character after the right one.
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // an unpaired surrogate
    }
    // The limits are the largest values that fit 7, 11 and 16 payload bits. U+20AC takes the
    // three-byte form: 0xE0 | 2, 0x80 | 0x02, 0x80 | 0x2C, which is E2 82 AC.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Decodes UTF-8 by the string's size, not by a terminator, so a zero byte inside the text is kept.
// Malformed input does not fail: what cannot be decoded becomes U+FFFD and decoding goes on behind
// it.
std::u16string ToUtf16(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    // The value for a byte that can start no sequence, such as a stray continuation byte 0x80 to
    // 0xBF or a byte from 0xF8 up. With `extra` left at 0, just that one byte is consumed.
    uint32_t c = 0xFFFD;
    size_t extra = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F, extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F, extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07, extra = 3;
    }
    ++i;
    // A sequence that breaks off gives one U+FFFD, and the byte that broke it is not consumed. E2
    // 82 41 reads E2 and 82, stops at 41 and leaves `i` there, so the next round still yields the
    // letter A.
    for (size_t k = 0; k < extra; ++k, ++i) {
      if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
        c = 0xFFFD;
        break;
      }
      c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    // Beyond 16 bits the value is split into two surrogates of ten bits each: 0x1F600 less 0x10000
    // is 0xF600, whose upper part 0x3D gives D83D and whose lower part 0x200 gives DE00.
    if (c >= 0x10000 && c <= 0x10FFFF) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      // A four-byte sequence has room for values up to 0x1FFFFF; those past 0x10FFFF have no
      // UTF-16 form and are replaced.
      out += static_cast<char16_t>(c > 0x10FFFF ? 0xFFFD : c);
    }
  }
  return out;
}

namespace {

// --- The object table -------------------------------------------------------

enum class Kind { Manager, Scene, Mesh, Instance, Material, Texture, Light, Camera, Target, Pass, Job,
                  BakeInstance, Framebuffer, Update, String };

// The enumerator's value is the index into the table, so the names must stand in the order of
// Kind: Kind::Job is the eleventh enumerator and reads entry 10, "job". A kind added in the middle
// needs its name at the same place.
const char* KindName(Kind kind) {
  static const char* const kNames[] = {"manager", "scene",  "mesh", "instance",      "material",
                                       "texture", "light",  "camera", "target",      "pass",
                                       "job",     "bake instance", "framebuffer", "update", "string"};
  return kNames[static_cast<int>(kind)];
}

struct Manager;

// The common head of everything a handle can name. `kind` lets Get check a handle before it casts,
// and `manager` is the owner, which a Manager sets to itself and a loose string leaves null. The
// destructor is virtual because a manager deletes its objects through pointers to this base.
struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  // 0 means not yet in the table. Ids are handed out from 1, so a null handle matches no object.
  uint64_t id = 0;
  Manager* manager = nullptr;
};

// Text handed out to a caller as a handle. The caller asks for its length, copies it into a buffer
// of their own and releases it.
struct StringObject : Object {
  StringObject() : Object(Kind::String) {}
  std::u16string text;
};

struct Scene;
struct Job;

// The root of one set of scenes, meshes, textures and jobs. Objects refer to one another by plain
// pointers without counting references, which works because they go together when the manager is
// freed.
struct Manager : Object {
  Manager() : Object(Kind::Manager) {}
  int32_t version = 0;
  std::u16string cacheFolder;
  int32_t cacheScope = 0;
  std::u16string beastPath;
  // The ray device of its jobs, made at the first start; it goes after them.
  std::unique_ptr<RayDevice> rays;
  // The owner of the manager's registered objects. The vectors and the map below only borrow, as
  // do the pointers between objects. It is declared after `rays`, so it is destroyed before the
  // ray device.
  std::vector<std::unique_ptr<Object>> owned;
  std::vector<Scene*> scenes;
  // Read by CollectManagers and StopIdleWorkers to learn whether this manager still has a job
  // running.
  std::vector<Job*> jobs;
  // The map answers ILBFindTexture and keeps names unique within the manager; the vector beside it
  // keeps the order of creation, which an unordered map loses and InspectScene reports.
  std::unordered_map<std::u16string, struct Texture*> textures;
  std::vector<struct Texture*> textureOrder;
};

// Eight channels, each with a colour, scale, texture and UV layer at the channel's index. A fresh
// material is opaque black in its channels but for a white diffuse, with scales of 1 and no
// textures, so a material that is never set up still reflects as white.
struct Material : Object {
  Material() : Object(Kind::Material) {
    for (auto& c : colors) c = {0, 0, 0, 1};
    colors[ILB_CC_DIFFUSE] = {1, 1, 1, 1};
    for (float& s : scales) s = 1;
  }
  Scene* scene = nullptr;
  std::u16string name;
  ILBLinearRGBA colors[8];
  float scales[8];
  struct Texture* textures[8] = {};
  // The names are resolved against each mesh when the job builds its surfaces. A name that is
  // empty or that the mesh lacks falls back to the mesh's first layer.
  std::u16string uvLayers[8];
  bool alphaAsTransparency = false;
  bool opacitySet = false;  // the opacity channel was given a colour or texture
};

// Pixels arrive in pieces and are appended to `bytes` in the format given at the start.
// ILBEndTexture closes the texture once `pixelsAdded` equals width times height, after which the
// bytes no longer move and may be pointed into.
struct Texture : Object {
  Texture() : Object(Kind::Texture) {}
  std::u16string name;
  int32_t width = 0, height = 0, format = 0;
  std::vector<unsigned char> bytes;
  size_t pixelsAdded = 0;
  bool ended = false;
};

// Geometry built up by calls in any number of pieces. At most one UV layer and one material group
// are open at a time; ILBEndMesh checks the parts against one another, and from then on the mesh
// is read only, shared by the instances made from it.
struct Mesh : Object {
  Mesh() : Object(Kind::Mesh) {}
  struct UVLayer {
    std::u16string name;
    std::vector<float> uvs;
  };
  struct Group {
    std::u16string material;
    std::vector<uint32_t> indices;
  };
  std::u16string name;
  // Flat runs of floats, three a vertex. Positions and normals are appended by the same call and
  // so have equal lengths; tangents come separately and are compared with the positions at the end
  // of the mesh.
  std::vector<float> positions, normals, tangents, bitangents;
  bool tangentsOpen = false, hasTangents = false;
  std::vector<UVLayer> layers;
  // An index rather than a pointer, because `layers` may move its elements when it grows. -1 means
  // that none is open; `openGroup` follows the same rule for `groups`.
  int openLayer = -1;
  std::vector<Group> groups;
  int openGroup = -1;
  bool ended = false;
  size_t VertexCount() const { return positions.size() / 3; }
  // Searches in the order the layers were added and gives null for an unknown name. The pointer
  // leads into `layers`, so it is good only while no layer is added; RunJob keeps such pointers
  // and compares them by address, which the ended mesh allows.
  const UVLayer* FindLayer(const std::u16string& layer) const {
    for (const UVLayer& l : layers)
      if (l.name == layer) return &l;
    return nullptr;
  }
};

// Float3 positions at a 12-byte stride in a 16-byte-aligned block with 4
// bytes after the last vertex, as shared ray-tracing vertex buffers take them.
struct VertexBlock {
  VertexBlock() = default;
  // The destructor frees `data`, so a copied block would free the same memory twice.
  VertexBlock(const VertexBlock&) = delete;
  VertexBlock& operator=(const VertexBlock&) = delete;
  // Memory from the aligned operator new has to go back through the aligned operator delete with
  // the same alignment. A block that was never allocated holds null, which delete accepts.
  ~VertexBlock() { ::operator delete(data, std::align_val_t(16)); }
  // For 3 vertices `bytes` is 3 * 12 + 4 = 40, and the allocation is rounded up to 48. Call it
  // once for a block: the old pointer is overwritten, not freed.
  void Allocate(size_t vertexCount) {
    bytes = vertexCount * 12 + 4;
    const size_t rounded = (bytes + 15) / 16 * 16;
    data = static_cast<float*>(::operator new(rounded, std::align_val_t(16)));
    // Clears the tail past the last vertex too, so the extra bytes have a defined value when they
    // are read along with it.
    std::memset(data, 0, rounded);
  }
  float* data = nullptr;
  // The length before rounding up to 16, the figure InspectScene passes on.
  size_t bytes = 0;
};

// A mesh placed in a scene. The positions and normals are put into world space once, at creation,
// so the baker reads them straight from here while names, UV layers and groups still come from the
// shared mesh.
struct Instance : Object {
  Instance() : Object(Kind::Instance) {}
  Scene* scene = nullptr;
  Mesh* mesh = nullptr;
  std::u16string name;
  ILBMatrix4x4 transform{};
  uint32_t renderStats = 0x36A0;  // every statistic of ILBRenderStats
  VertexBlock worldPositions;
  std::vector<float> worldNormals;
  std::vector<uint32_t> indices;  // uint3 triangles, every group in order
  // The sum of the triangles' areas in world space, from which the job derives the lightmap
  // square's side together with the texel scale.
  double worldArea = 0;
  // The mean of the world-space vertices, not the middle of their box; spatial packing sorts
  // instances by it.
  float centre[3] = {0, 0, 0};
};

// A light's settings live in two places: `bake` holds what the setters write in the baker's own
// form, and the fields beside it hold the rest. RunJob copies `bake` and fills the shadow
// settings, the indirect scale and the sky texture in from here, so a new setting has to reach one
// of the two places.
struct Light : Object {
  Light() : Object(Kind::Light) {}
  Scene* scene = nullptr;
  std::u16string name;
  ILBMatrix4x4 transform{};
  BakeLight bake;
  float indirectScale = 1;
  int32_t castShadows = 1;
  int32_t shadowSamples = 1;
  // Each falloff kind keeps its own terms, as they were set.
  float expCutoff = 0, expExponent = 0;
  int32_t expClamp = 0;
  float rangeCutoff = 0, rangeExponent = 0;
  float polyCutoff = 0, polyConstant = 1, polyLinear = 0, polyQuadratic = 0;
  int32_t polyClamp = 0;
  uint32_t stats = 15;
  float shadowRadius = 0, shadowAngle = 0;
  Texture* skyTexture = nullptr;
  float skyFilter = 0;
  int32_t volumeType = 0;
};

struct Camera : Object {
  Camera() : Object(Kind::Camera) {}
  Scene* scene = nullptr;
  std::u16string name;
  ILBMatrix4x4 transform{};
  // Radians: 1.5707964 is a quarter turn, a horizontal field of view of 90 degrees.
  float fov = 1.5707964f, aspect = 1;
};

// Collects instances, materials, lights and cameras until it is ended. The setters refuse an ended
// scene and a job refuses one that has not ended, which lets the worker read it without the
// layer's lock.
struct Scene : Object {
  Scene() : Object(Kind::Scene) {}
  std::u16string name;
  int32_t up = ILB_UP_POS_Z;
  bool ended = false;
  std::vector<Instance*> instances;
  std::vector<Material*> materials;
  // Names are unique within a scene. Material groups name their material by text, and this map
  // resolves them when an instance is created and again when the job builds its surfaces.
  std::unordered_map<std::u16string, Material*> materialsByName;
  std::vector<Light*> lights;
  std::vector<Camera*> cameras;
};

// Either an illumination pass or an ambient-occlusion pass, told apart by `ambientOcclusion`. The
// fields starting with `ao` have a meaning only for the second kind, whose setters check for it.
struct Pass : Object {
  Pass() : Object(Kind::Pass) {}
  Job* job = nullptr;
  std::u16string name;
  bool ambientOcclusion = false;
  int32_t output = ILB_IP_INCOMING_LIGHT;
  float aoDistance = 0, aoCone = 0, aoContrast = 1, aoScale = 1;
  int32_t aoMinRays = 0, aoMaxRays = 0;
};

struct Target;

// One instance's place in one target. The caller chooses scale and UV layer before the start; the
// job then writes the side of the square, its page and its corner. A page of -1 means that no job
// has placed it, which ILBGetAtlasInformation tests.
struct BakeInstance : Object {
  BakeInstance() : Object(Kind::BakeInstance) {}
  Target* target = nullptr;
  Instance* instance = nullptr;
  float texelScale = 1;
  std::u16string uvSet;  // empty: the mesh's first layer
  // Filled by the job.
  int32_t side = 0, page = -1, x = 0, y = 0;
};

// One lightmap image, row by row without padding. `rgb` has three floats a texel; `ao` stays empty
// when the target has no ambient-occlusion pass.
struct Page {
  int32_t width = 0, height = 0;
  std::vector<float> rgb;  // rows as the framebuffer reads them
  std::vector<float> ao;   // the ambient-occlusion pass, one value a texel
};

// A set of output pages with the passes to render and the instances to place. Atlased targets pack
// several squares on a page; the others give each bake instance a page of its own.
struct Target : Object {
  Target() : Object(Kind::Target) {}
  Job* job = nullptr;
  std::u16string name;
  int32_t width = 0, height = 0, maxPages = 0;
  bool atlased = false, spatial = false;
  std::vector<Pass*> passes;
  std::vector<BakeInstance*> entities;
  std::vector<Page> pages;  // filled by the job
};

// A view on one page through one pass. It holds no pixels, so destroying it leaves the target's
// page as it was and several may look at the same page.
struct Framebuffer : Object {
  Framebuffer() : Object(Kind::Framebuffer) {}
  Target* target = nullptr;
  Pass* pass = nullptr;
  int32_t index = 0;
};

// A change of a light or a camera that a live preview reports. One of the two pointers is set,
// according to the type, and the other stays null.
struct Update : Object {
  Update() : Object(Kind::Update) {}
  Job* job = nullptr;
  int32_t type = 0;
  Light* light = nullptr;
  Camera* camera = nullptr;
};

// What a running job and its callers share; the worker touches nothing else
// but the job's scene and targets, which no call changes once it started.
struct JobRun {
  // Guards the fields of this struct except `cancel`. Where both locks are held, the layer's lock
  // was taken first; a thread that took them the other way round could deadlock with these calls.
  std::mutex mutex;
  std::condition_variable changed;
  bool running = false, completed = false;
  int32_t result = ILB_JS_SUCCESS;
  // Pairs of activity and percentage, oldest first. Progress adds at the back and
  // ILBGetJobProgress takes from the front.
  std::deque<std::pair<std::string, int32_t>> events;  // not read yet
  std::string activity;                                  // the last read
  int32_t percent = 0;
  bool progressRead = false;  // the caller shows the progress
  // A job whose progress is shown reads as running until its last progress
  // has been read, so that a loop which stops at the end misses none.
  bool Busy() const { return running || (progressRead && !events.empty()); }
  // Atomic, because the tiles test it without taking the mutex. It is only ever raised, so a
  // cancelled job stays cancelled.
  std::atomic<bool> cancel{false};
  // Updates waiting to be fetched. The manager owns them, and an update has to leave this queue
  // before it is destroyed.
  std::deque<Update*> updates;
};

// One bake of one scene. `started` is set once and not taken back, so a job runs at most once and
// its passes, targets and entities stay fixed from then on. `started` belongs to the layer's lock,
// whereas the state in `run` has its own mutex.
struct Job : Object {
  Job() : Object(Kind::Job) {}
  Scene* scene = nullptr;
  std::u16string name;
  std::string configPath;
  bool preview = false;
  bool started = false;
  int waiters = 0;  // ILBWaitJobDone calls inside the job (under the layer's lock)
  std::vector<Pass*> passes;
  std::vector<Target*> targets;
  JobRun run;
  // A result the tests make the next start end with; none below 0.
  int64_t forcedResult = -1;
};

// The layer: the table, the managers and the workers. Workers are declared
// last so that they stop before anything they use goes.
struct Layer {
  std::mutex lock;  // every call holds it
  // Counts up and reuses nothing, so the handle of a freed object cannot come to name a newer one.
  uint64_t nextId = 1;
  // Borrowed pointers to the live objects of every kind. An object has to be taken out of here
  // before its owner destroys it, or a later Lookup would return a dangling pointer.
  std::unordered_map<uint64_t, Object*> table;
  std::vector<std::unique_ptr<Manager>> managers;
  // Strings without a manager, such as error texts, which have to exist before the first manager
  // is created. They live until ILBReleaseString.
  std::unordered_map<uint64_t, std::unique_ptr<StringObject>> looseStrings;
  bool utf16 = false;
  // One target for each of the two log categories; both start on the standard error stream, which
  // is case 2 in Log.
  int32_t logTargets[2] = {2, 2};
  std::string logFiles[2];
  // The tests' journal of calls, kept while `recording`.
  bool recording = false;
  std::vector<std::string> journal;
  tbx::TaskManager tasks;
  std::unique_ptr<tbx::TaskDirector<tbx::TaskWorker>> workers;
  // 0 means that no number was chosen yet, and the processor count is then used. The number
  // outlives the workers, so a restart brings back as many as before.
  int workerCount = 0;

  // Creates the workers when there are none; it is called at the start of a job, since
  // StopIdleWorkers may have taken them away. The director has to exist before SetWorkers runs,
  // which otherwise just notes the number.
  void EnsureWorkers() {
    if (workers) return;
    workers = std::make_unique<tbx::TaskDirector<tbx::TaskWorker>>(tasks);
    SetWorkers(workerCount > 0 ? workerCount : std::max(1, platform::sysinfo::GetProcessorCount()));
  }
  // Stores the number even when no workers exist, so it may be chosen before the first job;
  // EnsureWorkers then applies it.
  void SetWorkers(int count) {
    workerCount = count;
    if (!workers) return;
    tbx::TaskWorkerParams params;
    params.stackSize = 1u << 20;
    params.context = false;  // no rendering context: the baker draws nothing
    workers->SetWorkerCount(count, params, 0);
  }
  ~Layer() { workers.reset(); }
};

Layer& TheLayer() {
  static Layer* layer = new Layer;  // never destroyed: jobs may outlive static destruction order
  return *layer;
}

// One text for each thread, so a failure on one thread does not replace the message another is
// about to read. It has to be asked for on the thread whose call failed, and a later success
// leaves it in place.
thread_local std::string tExtendedError;

// The caller holds the layer's lock, which also keeps lines from different calls apart. `category`
// indexes the two targets directly, so it has to be 0 or 1. A log file is opened to append and
// closed again for each line, so the text is on its way to the file even if the process ends soon
// after.
void Log(int category, const std::string& text) {
  Layer& layer = TheLayer();
  switch (layer.logTargets[category]) {
    case 1:
      std::fprintf(stdout, "%s\n", text.c_str());
      break;
    case 2:
      std::fprintf(stderr, "%s\n", text.c_str());
      break;
    case 3: {
      std::ofstream file(layer.logFiles[category], std::ios::app);
      file << text << '\n';
      break;
    }
    default:
      break;  // nowhere, or the debugger output, which Linux has not
  }
}

// The one way a call reports a refusal: it keeps the text for ILBGetExtendErrorInformation, logs
// it and hands the status back, so that a check can be written as a single return. An empty job
// name reads "ILBCreateJob: name: empty or null".
ILBStatus Fail(const char* call, const char* argument, ILBStatus status, const std::string& what) {
  tExtendedError = std::string(call) + ": " + argument + ": " + what;
  Log(0, tExtendedError);
  return status;
}

// Gives the object its id, makes it reachable by handle and passes ownership to the manager. The
// plain pointer is taken first, since `object` is empty after the move. The result stays good
// until the manager is freed or the object is destroyed by its own call.
template <typename T>
T* Register(Manager* manager, std::unique_ptr<T> object) {
  Layer& layer = TheLayer();
  T* raw = object.get();
  raw->id = layer.nextId++;
  raw->manager = manager;
  layer.table[raw->id] = raw;
  manager->owned.push_back(std::move(object));
  return raw;
}

// The handle is the id dressed up as a pointer, not an address. It must not be dereferenced;
// Lookup turns it back.
template <typename H>
H ToHandle(const Object* object) {
  return reinterpret_cast<H>(static_cast<uintptr_t>(object->id));
}

// Handles are only compared with the table, so null, a stale handle or an arbitrary value gives
// nullptr without touching memory behind it. The caller holds the layer's lock, which keeps the
// found object alive.
Object* Lookup(const void* handle) {
  Layer& layer = TheLayer();
  const auto it = layer.table.find(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)));
  return it == layer.table.end() ? nullptr : it->second;
}

// Ties a C++ type to its Kind at compile time. The general template has no definition, so using
// Get with a type that is not listed below does not compile.
template <typename T>
struct KindOf;
#define LIGHTMAPPER_KIND(T, K) \
  template <>                  \
  struct KindOf<T> {           \
    static constexpr Kind kind = Kind::K; \
  };
LIGHTMAPPER_KIND(Manager, Manager)
LIGHTMAPPER_KIND(Scene, Scene)
LIGHTMAPPER_KIND(Mesh, Mesh)
LIGHTMAPPER_KIND(Instance, Instance)
LIGHTMAPPER_KIND(Material, Material)
LIGHTMAPPER_KIND(Texture, Texture)
LIGHTMAPPER_KIND(Light, Light)
LIGHTMAPPER_KIND(Camera, Camera)
LIGHTMAPPER_KIND(Target, Target)
LIGHTMAPPER_KIND(Pass, Pass)
LIGHTMAPPER_KIND(Job, Job)
LIGHTMAPPER_KIND(BakeInstance, BakeInstance)
LIGHTMAPPER_KIND(Framebuffer, Framebuffer)
LIGHTMAPPER_KIND(Update, Update)
LIGHTMAPPER_KIND(StringObject, String)
#undef LIGHTMAPPER_KIND

// The object behind `handle` when it is a live one of kind T; else the failure.
template <typename T>
ILBStatus Get(const void* handle, const char* call, const char* argument, T*& out) {
  // On a failure `out` is left as it was. The message tells a dead handle from one of the wrong
  // kind, for instance "a mesh handle where a scene is expected" with the word handle after the
  // first kind only.
  Object* object = Lookup(handle);
  if (object == nullptr) return Fail(call, argument, ILB_ST_INVALID_HANDLE, "not a live handle");
  if (object->kind != KindOf<T>::kind)
    return Fail(call, argument, ILB_ST_INVALID_HANDLE,
                std::string("a ") + KindName(object->kind) + " handle where a " + KindName(KindOf<T>::kind) +
                    " is expected");
  // Static, without a check at run time: the comparison of kinds above is what makes this cast
  // valid, so an object's `kind` must match its real type.
  out = static_cast<T*>(object);
  return ILB_ST_SUCCESS;
}

// Objects point at one another without owning. If they belonged to two managers, freeing one would
// leave pointers into it in the other.
ILBStatus SameManager(const Object* a, const Object* b, const char* call, const char* argument) {
  if (a->manager == b->manager) return ILB_ST_SUCCESS;
  return Fail(call, argument, ILB_ST_INVALID_HANDLE, "belongs to another manager");
}

// Runs a call under the layer's lock; running out of memory is a status.
template <typename F>
ILBStatus Call(const char* name, F&& body) {
  // Held for the whole body, the catch blocks included, so helpers below may use the layer freely.
  // The mutex is not recursive: a body must not enter another function that goes through Call, or
  // the thread would wait for itself.
  std::lock_guard<std::mutex> guard(TheLayer().lock);
  // The name is noted before the body runs, so the journal shows refused calls as well.
  if (TheLayer().recording) TheLayer().journal.emplace_back(name);
  // Running out of memory and asking a container for an impossible length both become
  // ILB_ST_OUT_OF_MEMORY. Other exceptions pass through.
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return Fail(name, "(memory)", ILB_ST_OUT_OF_MEMORY, "out of memory");
  } catch (const std::length_error&) {
    return Fail(name, "(memory)", ILB_ST_OUT_OF_MEMORY, "out of memory");
  }
}

// Appends the arguments to the journal's last entry, the call under way
// (under the layer's lock).
void JournalArguments(const std::string& arguments) {
  // Relies on Call having just added an entry for this call. Most callers come here after their
  // checks, so a refused call usually stands in the journal by its name alone.
  Layer& layer = TheLayer();
  if (layer.recording && !layer.journal.empty()) layer.journal.back() += " " + arguments;
}

// The checks that follow share one pattern: success is 0, so `if (ILBStatus st = ...) return st`
// goes on when all is well and passes a failure up with its text already recorded.
ILBStatus NeedPointer(const void* pointer, const char* call, const char* argument) {
  if (pointer != nullptr) return ILB_ST_SUCCESS;
  return Fail(call, argument, ILB_ST_INVALID_PARAMETER, "null");
}

// Null and a text that starts with its terminator are refused alike. Names serve as keys, and an
// empty one has a meaning of its own elsewhere, such as the first UV layer in BakeInstance.
ILBStatus NeedName(ILBConstString name, const char* call, const char* argument) {
  if (name != nullptr && name[0] != 0) return ILB_ST_SUCCESS;
  return Fail(call, argument, ILB_ST_INVALID_PARAMETER, "empty or null");
}

ILBStatus NeedFinite(float value, const char* call, const char* argument) {
  if (std::isfinite(value)) return ILB_ST_SUCCESS;
  return Fail(call, argument, ILB_ST_INVALID_PARAMETER, "not finite");
}

// The pointer is tested first because the loop reads through it. A single NaN or infinity would
// spread into the world positions, the area and the centre of what is placed with the matrix.
ILBStatus NeedMatrix(const ILBMatrix4x4* matrix, const char* call, const char* argument) {
  if (ILBStatus st = NeedPointer(matrix, call, argument)) return st;
  for (float v : matrix->m)
    if (!std::isfinite(v)) return Fail(call, argument, ILB_ST_INVALID_PARAMETER, "holds a value that is not finite");
  return ILB_ST_SUCCESS;
}

// Guards the calls that change a scene. After its end a job may be reading it on a worker without
// the layer's lock, so a change would race with the bake.
ILBStatus OpenScene(const Scene* scene, const char* call) {
  if (!scene->ended) return ILB_ST_SUCCESS;
  return Fail(call, "scene", ILB_ST_INVALID_STATE, "the scene has ended");
}

// The same rule for meshes: once ended, the checks made by ILBEndMesh have to stay true, as
// instances copy from the mesh without repeating them.
ILBStatus OpenMesh(const Mesh* mesh, const char* call) {
  if (!mesh->ended) return ILB_ST_SUCCESS;
  return Fail(call, "mesh", ILB_ST_INVALID_STATE, "the mesh has ended");
}

// Passes, targets and entities may change only until the start. `started` is not cleared at the
// end, so they stay fixed for reading the results too.
ILBStatus NotStarted(const Job* job, const char* call, const char* argument) {
  if (!job->started) return ILB_ST_SUCCESS;
  return Fail(call, argument, ILB_ST_INVALID_STATE, "the job has started");
}

// For results: a job that was not started is refused just like one still running. It takes the
// job's mutex, so the caller must not hold it. Seeing `running` false under that mutex also makes
// what the worker wrote before Finish visible to this thread.
ILBStatus Ended(Job* job, const char* call, const char* argument) {
  std::lock_guard<std::mutex> guard(job->run.mutex);
  if (job->started && !job->run.running) return ILB_ST_SUCCESS;
  return Fail(call, argument, ILB_ST_INVALID_STATE, "the job has not ended");
}

// With a manager, the string is freed along with it if the caller does not release it. Without one
// it goes among the loose strings, where only ILBReleaseString removes it.
ILBStringHandle NewString(Manager* manager, const std::u16string& text) {
  auto object = std::make_unique<StringObject>();
  object->text = text;
  if (manager != nullptr) return ToHandle<ILBStringHandle>(Register(manager, std::move(object)));
  Layer& layer = TheLayer();
  object->id = layer.nextId++;
  layer.table[object->id] = object.get();
  // Taken before the next line moves the object away, which leaves `object` empty.
  const ILBStringHandle handle = ToHandle<ILBStringHandle>(object.get());
  layer.looseStrings[object->id] = std::move(object);
  return handle;
}

// The table is cleared first, while the ids can still be read; erasing the manager then destroys
// the objects it owns. The caller has made sure that no job runs and no wait is inside one.
void FreeManager(Manager* manager) {
  Layer& layer = TheLayer();
  for (const auto& object : manager->owned) layer.table.erase(object->id);
  layer.table.erase(manager->id);
  for (auto it = layer.managers.begin(); it != layer.managers.end(); ++it) {
    if (it->get() == manager) {
      layer.managers.erase(it);
      break;
    }
  }
}

// The worker writes `running`, so it is read under the job's mutex. The callers hold the layer's
// lock, which keeps the job itself from being freed meanwhile.
bool JobRunning(Job* job) {
  std::lock_guard<std::mutex> guard(job->run.mutex);
  return job->run.running;
}

// Workers are threads of the framework, whose application joins them all at
// its end: they stop once a caller has seen the last running job end, and the
// next job starts them again. Joined outside the layer's lock, which a
// worker's task may be waiting for.
void StopIdleWorkers() {
  std::unique_ptr<tbx::TaskDirector<tbx::TaskWorker>> stopping;
  {
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> guard(layer.lock);
    // Jobs of all managers count, as they share the workers. ILBStartJob marks a job as running in
    // the same hold of the layer's lock in which it queues the task, so a job that has only just
    // been queued is seen here.
    for (const auto& manager : layer.managers)
      for (Job* job : manager->jobs)
        if (JobRunning(job)) return;
    // Moved out under the lock, so the layer has no workers from this moment and the next start
    // creates new ones, even while the old ones are still being stopped below.
    stopping = std::move(layer.workers);
  }
  stopping.reset();
}

// Calls that may be the first to see a job's end leave idle workers stopped.
// Whether the job ended is read under the layer's lock: past it, another
// thread's new manager may free the job.
ILBStatus AfterJobSeen(ILBStatus status, bool ended) {
  // To be called after Call has returned: StopIdleWorkers takes the layer's lock itself. The
  // status passes through unchanged, which lets the callers end in one line.
  if (ended) StopIdleWorkers();
  return status;
}

// Frees every earlier manager that has jobs and none of them running,
// cancelling its live previews first (their owner has discarded them before
// asking for a new manager). A manager without jobs is still being filled.
void CollectManagers() {
  // Runs inside ILBCreateManagerImp, under the layer's lock. Ordinary jobs are left to finish and
  // keep their manager; only previews are told to stop and waited for.
  Layer& layer = TheLayer();
  // Freed in a second step, since FreeManager erases from `layer.managers` and would upset the
  // loop over it.
  std::vector<Manager*> done;
  for (const auto& manager : layer.managers) {
    for (Job* job : manager->jobs) {
      if (!job->preview) continue;
      // The layer's lock is held during this wait, so the wait can only end if the job does not
      // need that lock: RunJob uses the job's mutex alone and must keep to that. A preview that
      // was never started is not running, and the wait returns at once.
      job->run.cancel = true;
      std::unique_lock<std::mutex> lock(job->run.mutex);
      job->run.changed.wait(lock, [&] { return !job->run.running; });
    }
    // Starts as false for a manager without jobs. A job that was created but not started counts as
    // idle, so its manager is freed as well.
    bool idle = !manager->jobs.empty();
    // A job is freed only once no ILBWaitJobDone is inside it.
    for (Job* job : manager->jobs) idle = idle && !JobRunning(job) && job->waiters == 0;
    if (idle) done.push_back(manager.get());
  }
  for (Manager* manager : done) FreeManager(manager);
}

// The matrix is stored by rows and multiplies a column vector, so the translation is at 3, 7 and
// 11. The last row is not used.
void TransformPoint(const ILBMatrix4x4& m, const float* p, float* out) {
  for (int r = 0; r < 3; ++r) out[r] = m.m[r * 4] * p[0] + m.m[r * 4 + 1] * p[1] + m.m[r * 4 + 2] * p[2] + m.m[r * 4 + 3];
}

// Normals go through the inverse transpose of the upper 3 x 3: the cofactor
// matrix, with the determinant's sign so mirrored instances keep their sides.
void TransformNormal(const ILBMatrix4x4& m, const float* n, float* out) {
  const float a = m.m[0], b = m.m[1], c = m.m[2], d = m.m[4], e = m.m[5], f = m.m[6], g = m.m[8], h = m.m[9],
              i = m.m[10];
  // Working with cofactors avoids dividing by the determinant, so a matrix that flattens the mesh
  // still gives a direction. A stretch of 2 along x has the cofactors 1, 2, 2 on the diagonal: the
  // normal (1, 1, 0) becomes (1, 2, 0) before it is scaled to length 1, leaning away from the
  // stretched axis.
  const float co[9] = {e * i - f * h, f * g - d * i, d * h - e * g, c * h - b * i, a * i - c * g,
                       b * g - a * h, b * f - c * e, c * d - a * f, a * e - b * d};
  const float det = a * co[0] + b * co[1] + c * co[2];
  // Mirroring x gives the cofactors 1, -1, -1 and a determinant of -1; with the sign applied they
  // are -1, 1, 1, so only x turns round, as it should.
  const float sign = det < 0 ? -1.0f : 1.0f;
  float len2 = 0;
  for (int r = 0; r < 3; ++r) {
    out[r] = sign * (co[r * 3] * n[0] + co[r * 3 + 1] * n[1] + co[r * 3 + 2] * n[2]);
    len2 += out[r] * out[r];
  }
  // A normal that came out as zero stays zero instead of being divided by nothing.
  const float scale = len2 > 0 ? 1.0f / std::sqrt(len2) : 0.0f;
  for (int r = 0; r < 3; ++r) out[r] *= scale;
}

// Gives the unit axis for one of the three accepted values; another value would give a zero
// vector, which ILBSetSceneUpVector prevents.
void UpVector(int32_t up, float out[3]) {
  out[0] = up == ILB_UP_POS_X ? 1.0f : 0.0f;
  out[1] = up == ILB_UP_POS_Y ? 1.0f : 0.0f;
  out[2] = up == ILB_UP_POS_Z ? 1.0f : 0.0f;
}

// --- The bake ----------------------------------------------------------------

// Progress is queued so that a caller who polls late still sees every
// activity, in order; percentages of the activity not yet read coalesce.
void Progress(Job* job, const std::string& activity, int32_t percent) {
  {
    std::lock_guard<std::mutex> guard(job->run.mutex);
    auto& events = job->run.events;
    // Only an event behind the front may be overwritten, hence the test for more than one. With
    // ("Packing", 0) alone in the queue, 50 is appended; a following 80 then replaces the 50. A
    // late reader sees 0 and 80, and the queue stays short however many tiles report.
    if (!events.empty() && events.back().first == activity && events.size() > 1)
      events.back().second = percent;
    else
      events.emplace_back(activity, percent);
  }
  job->run.changed.notify_all();
}

// The last the worker touches of the job: the notification goes out under
// the lock, since a caller who sees the end may free the job at once.
void Finish(Job* job, int32_t result) {
  // Result and flags change together under the mutex, so a caller who sees the job ended also
  // finds its result. RunJob calls this on each of its ways out and must return right after.
  std::lock_guard<std::mutex> guard(job->run.mutex);
  job->run.result = result;
  job->run.running = false;
  job->run.completed = true;
  job->run.changed.notify_all();
}

// One bake instance to be computed, with its UV layer already looked up. The list runs through the
// targets and their entities in order, and its index is used again for `maps`.
struct BakeWork {
  BakeInstance* entity;
  const Mesh::UVLayer* layer;
};

// The whole bake, on a worker: read the configuration, size and pack the squares, translate lights
// and materials, build the ray scene, then run the light passes into the pages. It reads the scene
// and writes the targets without the layer's lock, which works because both are closed to changes
// once the job has started. Each way out goes through Finish, otherwise waiting callers would not
// wake.
void RunJob(Job* job) {
  // Set by EndJobWith before the start; the bake is then skipped and the given result reported as
  // if it had come from one.
  if (job->forcedResult >= 0) {
    Finish(job, static_cast<int32_t>(job->forcedResult));
    return;
  }
  const std::string stage = job->preview ? "Live preview: " : "";
  Progress(job, stage + "Reading configuration", 0);
  // Starts with the defaults. A configuration file that does not exist counts as read and leaves
  // them; one that cannot be opened or parsed ends the job below.
  BakeConfig config;
  std::string error;
  if (!ReadBakeConfig(job->configPath, config, error)) {
    Progress(job, "Error parsing configuration file " + job->configPath + ": " + error, 100);
    Finish(job, ILB_JS_CONFIG_ERROR);
    return;
  }
  Progress(job, stage + "Reading configuration", 100);

  // Sizes and pages first: the pages only need each square's side.
  Progress(job, stage + "Packing lightmaps", 0);
  std::vector<BakeWork> work;
  for (Target* target : job->targets) {
    // The box starts turned inside out, so the first centre sets both ends. It spans this target's
    // centres only and is the frame for the keys of spatial packing.
    float boxMin[3] = {INFINITY, INFINITY, INFINITY}, boxMax[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (BakeInstance* entity : target->entities)
      for (int k = 0; k < 3; ++k) {
        boxMin[k] = std::min(boxMin[k], entity->instance->centre[k]);
        boxMax[k] = std::max(boxMax[k], entity->instance->centre[k]);
      }
    std::vector<PackItem> items;
    for (BakeInstance* entity : target->entities) {
      // The plain order key counts down from the largest allowed side: a square of 1024 gets 15360
      // and one of 64 gets 16320, so the bigger one comes first. The target's smaller dimension is
      // passed as the last argument for the side: 512 for a target of 1024 x 512.
      PackItem item;
      item.side = LightmapSide(entity->texelScale, entity->instance->worldArea,
                               std::min(target->width, target->height));
      // Plain packing puts the larger squares first; spatial packing keeps
      // world order.
      item.order = target->spatial ? MortonKey(entity->instance->centre, boxMin, boxMax)
                                   : static_cast<uint64_t>(16384 - item.side);
      items.push_back(item);
      const Mesh* mesh = entity->instance->mesh;
      // A mesh that has ended has at least one layer, so front() is valid. A name in `uvSet` was
      // found in this mesh by ILBSetBakeUVSet, and the mesh cannot have changed since, so
      // FindLayer does not give null here.
      const Mesh::UVLayer* layer = entity->uvSet.empty() ? &mesh->layers.front() : mesh->FindLayer(entity->uvSet);
      work.push_back(BakeWork{entity, layer});
    }
    target->pages.clear();
    // Atlased targets get pages of the full width with the heights the packer reports. When the
    // squares do not fit, the message is queued before Finish, so a caller who shows progress can
    // still read the reason.
    if (target->atlased) {
      std::vector<int> heights;
      if (!ShelfPack(target->width, target->height, target->maxPages, items, heights)) {
        Progress(job, "The lightmaps do not fit on " + std::to_string(target->maxPages) + " pages of " +
                          ToUtf8(target->name.c_str()),
                 100);
        Finish(job, ILB_JS_OTHER_ERROR);
        return;
      }
      for (int height : heights) target->pages.push_back(Page{target->width, height, {}, {}});
    } else {
      // Without an atlas each instance has a page exactly as large as its square, with the square
      // in the corner, so the page index is the instance's position in the target.
      for (PackItem& item : items) {
        item.page = static_cast<int>(target->pages.size());
        item.x = item.y = 0;
        target->pages.push_back(Page{item.side, item.side, {}, {}});
      }
    }
    // Items and entities are matched by index alone, so packing has to fill in the items where
    // they stand and must not reorder them.
    for (size_t i = 0; i < items.size(); ++i) {
      BakeInstance* entity = target->entities[i];
      entity->side = items[i].side;
      entity->page = items[i].page;
      entity->x = items[i].x;
      entity->y = items[i].y;
    }
  }
  Progress(job, stage + "Packing lightmaps", 100);

  std::vector<BakeLight> lights;
  std::vector<BakeTexture> skyTextures;
  // The lights below keep pointers to elements of this vector. Reserving room for one texture a
  // light keeps it from growing, which would move the elements and leave those pointers dangling.
  skyTextures.reserve(job->scene->lights.size());
  for (const Light* light : job->scene->lights) {
    // A copy, completed with the settings kept outside `bake`; the scene's own light stays as the
    // caller set it.
    BakeLight bake = light->bake;
    bake.castShadows = light->castShadows != 0;
    bake.shadowSamples = light->shadowSamples;
    bake.shadowRadius = light->shadowRadius;
    bake.shadowAngle = light->shadowAngle;
    bake.indirectScale = light->indirectScale;
    if (light->skyTexture != nullptr) {
      const Texture* t = light->skyTexture;
      skyTextures.push_back(BakeTexture{t->width, t->height, t->format, t->bytes.data()});
      bake.skyTexture = &skyTextures.back();
    }
    lights.push_back(bake);
  }
  BakeSettings settings;
  UpVector(job->scene->up, settings.up);
  // A negative bias becomes 0, and one that is not finite becomes 0.005, the same value the
  // configuration starts with.
  settings.bias = std::isfinite(config.bias) ? std::max(0.0f, config.bias) : 0.005f;
  settings.minShadowRays = config.minShadowRays;
  settings.maxShadowRays = config.maxShadowRays;
  settings.fgRays = config.fgRays;
  settings.enableGI = config.enableGI;
  // Samples per texel side are 2^rate, 1 to 4: 1 to 16 samples a texel.
  settings.rate = 1 << std::clamp(std::max(config.minSampleRate, config.maxSampleRate), 0, 2);

  // Cancelling is checked between the stages and inside the passes; this check saves building the
  // ray scene. Pages are already placed at this point but hold no texels.
  if (job->run.cancel) return Finish(job, ILB_JS_CANCELLED);
  // The ray scene: every instance of the scene, materials as rays see them.
  Progress(job, stage + "Building the ray scene", 0);
  // Materials keep pointers to the values in this map. An unordered_map leaves its elements where
  // they are when it grows, so those pointers stay good until the end of the job.
  std::unordered_map<const Texture*, BakeTexture> textures;
  const auto bakeTexture = [&](const Texture* t) -> const BakeTexture* {
    // No texture, or one whose pixels are not complete, counts as none, and the material's colour
    // alone is used.
    if (t == nullptr || !t->ended) return nullptr;
    auto [it, added] = textures.try_emplace(t, BakeTexture{t->width, t->height, t->format, t->bytes.data()});
    return &it->second;
  };
  // Owned through pointers, so that a material keeps its address while the vector grows; the
  // surfaces hold plain pointers to them.
  std::vector<std::unique_ptr<BakeMaterial>> materials;
  std::vector<RaySurface> surfaces;
  // From an instance to its index among the surfaces, used for the lightmap layer and for the
  // maps.
  std::unordered_map<const Instance*, uint32_t> surfaceOf;
  for (const Instance* instance : job->scene->instances) {
    const Mesh* mesh = instance->mesh;
    RaySurface surface;
    // The surface borrows positions, normals, indices and UVs from the instance and its mesh;
    // nothing is copied. They live as long as the manager, which is not freed while the job runs.
    surface.positions = instance->worldPositions.data;
    surface.normals = instance->worldNormals.data();
    surface.vertexCount = static_cast<uint32_t>(mesh->VertexCount());
    surface.indices = instance->indices.data();
    surface.triangleCount = static_cast<uint32_t>(instance->indices.size() / 3);
    surface.renderStats = instance->renderStats;
    for (const Mesh::UVLayer& layer : mesh->layers) surface.uvLayers.push_back(layer.uvs.data());
    // Turns a channel's layer name into an index for this mesh; a name the mesh does not have, the
    // empty one included, gives layer 0.
    const auto layerIndex = [&](const std::u16string& name) -> int32_t {
      for (size_t l = 0; l < mesh->layers.size(); ++l)
        if (mesh->layers[l].name == name) return static_cast<int32_t>(l);
      return 0;
    };
    // Running ends, counted in triangles. Groups of 12 and 6 indices give 4 and 6, so triangles 0
    // to 3 use the first material and 4 and 5 the second. This holds because ILBCreateInstance
    // joins the indices in the same order of groups.
    uint32_t end = 0;
    for (const Mesh::Group& group : mesh->groups) {
      end += static_cast<uint32_t>(group.indices.size() / 3);
      surface.groupEnds.push_back(end);
      const auto found = job->scene->materialsByName.find(group.material);
      const Material* m = found == job->scene->materialsByName.end() ? nullptr : found->second;
      if (m == nullptr || mesh->layers.empty()) {
        surface.groupMaterials.push_back(nullptr);
        continue;
      }
      // Made anew for each group of each instance, even when they share a material, since the
      // layer indices in it depend on the mesh.
      auto bake = std::make_unique<BakeMaterial>();
      const ILBLinearRGBA& d = m->colors[ILB_CC_DIFFUSE];
      bake->diffuse[0] = d.r, bake->diffuse[1] = d.g, bake->diffuse[2] = d.b, bake->diffuse[3] = d.a;
      bake->diffuseScale = m->scales[ILB_CC_DIFFUSE];
      bake->diffuseTexture = bakeTexture(m->textures[ILB_CC_DIFFUSE]);
      bake->diffuseLayer = layerIndex(m->uvLayers[ILB_CC_DIFFUSE]);
      bake->alphaAsTransparency = m->alphaAsTransparency;
      // True once the caller has set an opacity colour or texture, which tells a channel that was
      // given from one still at its default.
      bake->opacityChannel = m->opacitySet;
      const ILBLinearRGBA& o = m->colors[ILB_CC_OPACITY];
      bake->opacity[0] = o.r, bake->opacity[1] = o.g, bake->opacity[2] = o.b;
      bake->opacityScale = m->scales[ILB_CC_OPACITY];
      bake->opacityTexture = bakeTexture(m->textures[ILB_CC_OPACITY]);
      bake->opacityLayer = layerIndex(m->uvLayers[ILB_CC_OPACITY]);
      surface.groupMaterials.push_back(bake.get());
      materials.push_back(std::move(bake));
    }
    // Before the push the size is the index the surface is about to get.
    surfaceOf[instance] = static_cast<uint32_t>(surfaces.size());
    surfaces.push_back(std::move(surface));
  }
  // Each instance's lightmap layer, for the bounce's look-ups.
  for (const BakeWork& item : work) {
    // The instance is known to `surfaceOf`, because ILBAddBakeInstance accepts only instances of
    // the job's scene. When an instance is baked more than once, the first entry decides its
    // layer.
    RaySurface& surface = surfaces[surfaceOf[item.entity->instance]];
    if (surface.bakeLayer >= 0) continue;
    const Mesh* mesh = item.entity->instance->mesh;
    // Compares addresses, not names: `item.layer` points into this very vector.
    for (size_t l = 0; l < mesh->layers.size(); ++l)
      if (&mesh->layers[l] == item.layer) surface.bakeLayer = static_cast<int32_t>(l);
  }
  RayDevice& device = *job->manager->rays;
  // The device is shared by the manager's jobs and keeps counting, so a failure shows as a change
  // since this point rather than as a count above 0.
  const uint64_t errorsBefore = device.ErrorCount();
  const RayScene rays(device, std::move(surfaces));
  // Does the reporting and the Finish itself; when it returns true the job has ended and RunJob
  // has to return without another Finish. It is asked again after each pass, as errors may come up
  // while rays are traced.
  const auto rayError = [&]() {
    if (device.ErrorCount() == errorsBefore && rays.IsValid()) return false;
    Progress(job, "The ray tracer failed: " + device.LastError(), 100);
    Finish(job, ILB_JS_CRASHED);
    return true;
  };
  if (rayError()) return;
  if (rays.DroppedTriangles() > 0)
    Progress(job, stage + "Building the ray scene: " + std::to_string(rays.DroppedTriangles()) +
                      " triangles with non-finite corners left out", 100);
  else
    Progress(job, stage + "Building the ray scene", 100);

  if (job->run.cancel) return Finish(job, ILB_JS_CANCELLED);
  // The pages, and every bake instance's map on its page.
  for (Target* target : job->targets) {
    // Texel memory is laid out before the maps below take pointers into it, and the vectors must
    // not be resized after that. The occlusion plane is made only for targets with such a pass;
    // ReadRegion copes with an empty one.
    bool occlusion = false;
    for (const Pass* pass : target->passes) occlusion = occlusion || pass->ambientOcclusion;
    for (Page& page : target->pages) {
      page.rgb.assign(static_cast<size_t>(page.width) * page.height * 3, 0.0f);
      page.ao.assign(occlusion ? static_cast<size_t>(page.width) * page.height : 0, 0.0f);
    }
  }
  // Made at full size at once: map w belongs to work[w], and tiles on several threads refer to the
  // maps by index.
  std::vector<BakeMap> maps(work.size());
  BakeContext context;
  context.rays = &rays;
  context.settings = &settings;
  context.lights = &lights;
  context.maps = &maps;
  // -1 marks a surface without light of its own to offer. Where several maps show one surface, the
  // first one with illumination is entered below.
  context.mapOfSurface.assign(rays.SurfaceCount(), -1);
  bool anyIllumination = false, anyOcclusion = false;
  for (size_t w = 0; w < work.size(); ++w) {
    const BakeInstance* entity = work[w].entity;
    BakeMap& map = maps[w];
    map.surface = surfaceOf[entity->instance];
    map.side = entity->side;
    map.rate = settings.rate;
    // A page has one occlusion plane, so a map takes one set of occlusion settings; with several
    // such passes on a target the last one's hold.
    for (const Pass* pass : entity->target->passes) {
      if (!pass->ambientOcclusion) {
        map.illumination = true;
        continue;
      }
      map.occlusion = true;
      map.aoDistance = pass->aoDistance, map.aoCone = pass->aoCone;
      map.aoContrast = pass->aoContrast, map.aoScale = pass->aoScale;
      map.aoMinRays = pass->aoMinRays, map.aoMaxRays = pass->aoMaxRays;
    }
    Page& page = entity->target->pages[entity->page];
    // Several maps may point into the same page at different corners. Their squares come from the
    // packing, and the page size goes along so that a map can find its rows.
    map.pageRgb = page.rgb.data();
    map.pageAo = page.ao.empty() ? nullptr : page.ao.data();
    map.pageWidth = page.width, map.pageHeight = page.height;
    map.x = entity->x, map.y = entity->y;
    map.covered.assign(static_cast<size_t>(map.side) * map.side, 0);
    anyIllumination = anyIllumination || map.illumination;
    anyOcclusion = anyOcclusion || map.occlusion;
    // The buffer for indirect light, three floats a texel, is made only when the bounce will run
    // for this map; otherwise the memory is saved.
    if (map.illumination && settings.enableGI) {
      map.indirect.assign(static_cast<size_t>(map.side) * map.side * 3, 0.0f);
      if (context.mapOfSurface[map.surface] < 0) context.mapOfSurface[map.surface] = static_cast<int>(w);
    }
  }

  // The passes, in 32 x 32-texel tiles on the layer's workers: direct light
  // (with shadows and sky) and occlusion first, then the bounce, which reads
  // every map's light for bouncing. Maps are mapped to samples in batches, so
  // that a large bake holds a bounded number of samples at a time.
  Layer& layer = TheLayer();
  // Finds the texels the UV triangles cover and widens the covered area, both on the finer grid of
  // samples. It is done map by map just before the tiles need it and is repeated for the bounce,
  // because the samples are dropped after each batch.
  const auto mapSamples = [&](size_t w) {
    BakeMap& map = maps[w];
    const Instance* instance = work[w].entity->instance;
    const int sampleSide = map.SampleSide();
    MapTexels(sampleSide, instance->worldPositions.data, instance->worldNormals.data(), work[w].layer->uvs.data(),
              instance->indices.data(), instance->indices.size() / 3, map.samples);
    // The configured width counts texels, and the grid has `rate` samples to a texel: 5 texels at
    // a rate of 4 are 20 samples. Limiting the value to 16384 before the cast keeps a huge setting
    // from becoming negative or overflowing.
    DilateTexels(sampleSide, static_cast<int>(std::min<uint32_t>(config.edgeDilation, 16384)) * map.rate,
                 map.samples);
  };
  // Runs one kind of light over the maps: with `gather` false direct light and occlusion for all
  // of them, with true the bounce for those with illumination. It returns early when cancelled, so
  // the caller has to test `cancel` afterwards.
  const auto runPass = [&](bool gather, const std::string& activity) {
    const auto takesPart = [&](const BakeMap& map) { return gather ? map.illumination : true; };
    size_t total = 0;
    for (const BakeMap& map : maps) {
      // Rounded up, so a partial tile at the edge counts: a side of 100 takes 4 tiles of 32, 16
      // for the whole map. The total covers the whole pass and not just a batch, so the percentage
      // does not start again with each batch.
      const size_t perSide = static_cast<size_t>((map.side + kTileSide - 1) / kTileSide);
      if (takesPart(map)) total += perSide * perSide;
    }
    Progress(job, activity, 0);
    // Held across the call to Progress as well, so the percentages are queued in rising order even
    // when tiles finish at the same time.
    std::mutex doneLock;
    size_t done = 0;
    struct TileWork {
      size_t map;
      int x, y;
    };
    std::vector<TileWork> tiles;
    // Runs on whichever thread takes the task. After a cancel the queued tiles still come through
    // here but return at once, which lets the group empty quickly.
    const auto runTile = [&](size_t index) {
      if (job->run.cancel) return;
      // Called in each tile rather than once for the job, since the tiles are spread over threads
      // and the floating-point mode belongs to a thread.
      SetFlushToZero();
      const TileWork& tile = tiles[index];
      BakeTile(context, maps[tile.map], tile.x, tile.y, gather);
      std::lock_guard<std::mutex> guard(doneLock);
      ++done;
      // 3 of 16 tiles give 18 percent. The max only matters for a pass without tiles, where it
      // prevents a division by 0.
      Progress(job, activity, static_cast<int32_t>(done * 100 / std::max<size_t>(total, 1)));
    };
    constexpr size_t kBatchSamples = size_t{1} << 22;
    size_t next = 0;
    while (next < maps.size()) {
      // One batch: maps until the samples reach the budget.
      tiles.clear();
      std::vector<size_t> batch;
      size_t samples = 0;
      // A batch takes at least one map, even one larger than the budget, otherwise the loop would
      // not advance. The budget is tested before a map is added, so the last one may carry the
      // batch past it.
      while (next < maps.size() && (batch.empty() || samples < kBatchSamples)) {
        // No tile of this batch has been queued yet, so leaving here does not strand a task that
        // refers to local variables.
        if (job->run.cancel) return;
        const size_t w = next++;
        if (!takesPart(maps[w])) continue;
        mapSamples(w);
        samples += maps[w].samples.size();
        batch.push_back(w);
        const int perSide = (maps[w].side + kTileSide - 1) / kTileSide;
        for (int ty = 0; ty < perSide; ++ty)
          for (int tx = 0; tx < perSide; ++tx) tiles.push_back(TileWork{w, tx, ty});
      }
      tbx::TaskGroupScope group;
      group.Push();
      // The list of tiles is complete before the first task is queued and is not touched until the
      // group is done: the tasks read it by index, through references to locals of this function.
      for (size_t index = 0; index < tiles.size(); ++index) {
        tbx::Task* task = new tbx::Task([&runTile, index] { runTile(index); }, true);
        if (task == nullptr) {
          runTile(index);
          continue;
        }
        task->SetGroup(tbx::task_detail::GrabGroup());
        layer.tasks.Push(task, true);
      }
      group.Pop();
      // This task helps with the tiles: with one worker nobody else would.
      while (group.IsBusy()) {
        if (tbx::Task* task = layer.tasks.Pop()) {
          // The flag is read before Execute, and a managed task is deleted here after it has run,
          // since this loop took it from the queue.
          const bool managed = task->IsManaged();
          task->Execute();
          if (managed) delete task;
        } else {
          // Nothing is left to take, but tiles still run on other threads; the time slice is given
          // up until they are done.
          std::this_thread::yield();
        }
      }
      // Swapping with an empty vector gives the memory back, whereas clear() would keep the
      // capacity and let it pile up over the batches.
      for (size_t w : batch) std::vector<TexelSample>().swap(maps[w].samples);
    }
  };
  runPass(false, stage + "Direct light, shadows and sky" + (anyOcclusion ? "; ambient occlusion" : ""));
  // Cancelling is looked at before ray errors, so a job that was stopped reads as cancelled and
  // not as crashed.
  if (job->run.cancel) return Finish(job, ILB_JS_CANCELLED);
  if (rayError()) return;
  // The bounce needs both the setting and at least one illumination pass. The number of rays in
  // the text is shown within 1 to 4096: a setting of 300 reads 300, one of 10000 reads 4096.
  if (settings.enableGI && anyIllumination) {
    runPass(true, stage + "Bounce light (" + std::to_string(std::clamp<uint32_t>(settings.fgRays, 1, 4096)) +
                      " rays a sample)");
    if (job->run.cancel) return Finish(job, ILB_JS_CANCELLED);
    if (rayError()) return;
  }

  // A value that is not finite reads 0 and is counted.
  size_t nonFinite = 0;
  for (Target* target : job->targets)
    for (Page& page : target->pages) {
      for (float& v : page.rgb)
        if (!std::isfinite(v)) v = 0, ++nonFinite;
      for (float& v : page.ao)
        if (!std::isfinite(v)) v = 0, ++nonFinite;
    }
  if (nonFinite > 0)
    Progress(job, stage + "Writing lightmaps: " + std::to_string(nonFinite) + " values that were not finite read 0",
             100);
  // Queued before Finish, so that it is there when `running` goes false; JobRun::Busy then keeps a
  // job with visible progress "running" until this has been read.
  Progress(job, stage + "Done", 100);
  Finish(job, ILB_JS_SUCCESS);
}

// Nothing may leave a worker's task: running out of memory ends the job with
// "other error", anything else as a crash, each with a word in the progress.
void RunJobSafely(Job* job) {
  // By the time a handler runs, RunJob's maps, samples and surfaces have been released, which
  // leaves memory for the message. Finish is needed here too, or waiting callers would not wake.
  try {
    RunJob(job);
  } catch (const std::bad_alloc&) {
    Progress(job, "Out of memory", 100);
    Finish(job, ILB_JS_OTHER_ERROR);
  } catch (const std::exception& e) {
    Progress(job, std::string("The baker failed: ") + e.what(), 100);
    Finish(job, ILB_JS_CRASHED);
  }
}

}  // namespace
}  // namespace platform::lightmapper

using namespace platform::lightmapper;  // NOLINT: the C interface below is this file's reason to be

// --- Strings and errors ------------------------------------------------------

ILBStatus ILBSetStringEncodingImp(int32_t encoding) {
  // Has to come before the first manager, which ILBCreateManagerImp checks. Only UTF-16 is
  // accepted, the one form in which this interface takes names and paths.
  return Call("ILBSetStringEncodingImp", [&]() -> ILBStatus {
    if (encoding != ILB_SE_UTF16)
      return Fail("ILBSetStringEncodingImp", "encoding", ILB_ST_INVALID_PARAMETER,
                  std::to_string(encoding) + " is not 2 (UTF-16)");
    JournalArguments(std::to_string(encoding));
    TheLayer().utf16 = true;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetLogTargetImp(int32_t category, int32_t target, ILBConstString fileName) {
  return Call("ILBSetLogTargetImp", [&]() -> ILBStatus {
    const char* call = "ILBSetLogTargetImp";
    // Checked first because the category is used as an index into the two-element arrays of the
    // layer.
    if (category != 0 && category != 1)
      return Fail(call, "category", ILB_ST_INVALID_PARAMETER, std::to_string(category) + " is not 0 or 1");
    if (target < 0 || target > 4)
      return Fail(call, "target", ILB_ST_INVALID_PARAMETER, std::to_string(target) + " is not 0 to 4");
    // Only target 3 writes to a file and needs its name; for the others a name may be null and is
    // not kept.
    if (target == 3)
      if (ILBStatus st = NeedName(fileName, call, "fileName")) return st;
    JournalArguments(std::to_string(category) + " " + std::to_string(target) + " " +
                     (fileName != nullptr ? ToUtf8(fileName) : std::string("(no file)")));
    Layer& layer = TheLayer();
    layer.logTargets[category] = target;
    layer.logFiles[category] = target == 3 ? ToUtf8(fileName) : std::string();
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBErrorToString(ILBStatus status, ILBStringHandle* text) {
  // Works before a manager exists: the text is a loose string that the caller releases. A status
  // outside the table is not refused but answered with "Unknown status" and its number.
  return Call("ILBErrorToString", [&]() -> ILBStatus {
    if (ILBStatus st = NeedPointer(text, "ILBErrorToString", "text")) return st;
    // Indexed by the status, so the texts have to follow the order of the status values, from
    // success at 0 to ILB_ST_UNKNOWN_ERROR as the last entry.
    static const char* const kTexts[] = {"Success",          "Invalid parameter", "Invalid handle",
                                         "Invalid state",    "Not found",         "Out of memory",
                                         "Buffer too small", "File error",        "Unknown error"};
    const std::string message = status >= 0 && status <= ILB_ST_UNKNOWN_ERROR
                                    ? kTexts[status]
                                    : "Unknown status " + std::to_string(status);
    *text = NewString(nullptr, ToUtf16(message));
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBGetExtendErrorInformation(ILBStringHandle* text) {
  // Gives the text of the last failure on the calling thread, empty if there was none. Passing
  // null is itself a failure and replaces that text.
  return Call("ILBGetExtendErrorInformation", [&]() -> ILBStatus {
    if (ILBStatus st = NeedPointer(text, "ILBGetExtendErrorInformation", "text")) return st;
    *text = NewString(nullptr, ToUtf16(tExtendedError));
    return ILB_ST_SUCCESS;
  });
}

// Counts UTF-16 units with the terminator, so "abc" gives 4, just the size ILBCopy asks for.
ILBStatus ILBGetLength(ILBStringHandle text, int32_t* length) {
  return Call("ILBGetLength", [&]() -> ILBStatus {
    StringObject* string = nullptr;
    if (ILBStatus st = Get(text, "ILBGetLength", "text", string)) return st;
    if (ILBStatus st = NeedPointer(length, "ILBGetLength", "length")) return st;
    *length = static_cast<int32_t>(string->text.size() + 1);
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBCopy(ILBStringHandle text, ILBChar* target, int32_t maxLength) {
  return Call("ILBCopy", [&]() -> ILBStatus {
    StringObject* string = nullptr;
    if (ILBStatus st = Get(text, "ILBCopy", "text", string)) return st;
    if (ILBStatus st = NeedPointer(target, "ILBCopy", "target")) return st;
    // The negative case is tested first, since a cast to size_t would turn it into a huge number.
    // For "abc" a buffer of 3 is refused and nothing is written; there is no shortened copy.
    if (maxLength < 0 || static_cast<size_t>(maxLength) < string->text.size() + 1)
      return Fail("ILBCopy", "maxLength", ILB_ST_BUFFER_TOO_SMALL,
                  std::to_string(maxLength) + " is less than " + std::to_string(string->text.size() + 1));
    std::copy(string->text.begin(), string->text.end(), target);
    target[string->text.size()] = 0;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBReleaseString(ILBStringHandle text) {
  return Call("ILBReleaseString", [&]() -> ILBStatus {
    StringObject* string = nullptr;
    if (ILBStatus st = Get(text, "ILBReleaseString", "text", string)) return st;
    Layer& layer = TheLayer();
    layer.table.erase(string->id);
    // A string without a manager is held by the layer, the others by their manager; erasing it
    // from the holder is what destroys it, so `string` must not be used afterwards.
    if (string->manager == nullptr) {
      layer.looseStrings.erase(string->id);
    } else {
      auto& owned = string->manager->owned;
      owned.erase(std::find_if(owned.begin(), owned.end(), [&](const auto& o) { return o.get() == string; }));
    }
    return ILB_ST_SUCCESS;
  });
}

// --- Manager -----------------------------------------------------------------

ILBStatus ILBCreateManagerImp(int32_t version, ILBConstString cacheFolder, int32_t cacheScope,
                              ILBManagerHandle* manager) {
  return Call("ILBCreateManagerImp", [&]() -> ILBStatus {
    const char* call = "ILBCreateManagerImp";
    Layer& layer = TheLayer();
    if (!layer.utf16)
      return Fail(call, "(encoding)", ILB_ST_INVALID_STATE, "ILBSetStringEncodingImp with 2 must come first");
    if (version != 5) return Fail(call, "version", ILB_ST_INVALID_PARAMETER, std::to_string(version) + " is not 5");
    if (ILBStatus st = NeedName(cacheFolder, call, "cacheFolder")) return st;
    if (cacheScope != 0 && cacheScope != 1)
      return Fail(call, "cacheScope", ILB_ST_INVALID_PARAMETER, std::to_string(cacheScope) + " is not 0 or 1");
    if (ILBStatus st = NeedPointer(manager, call, "manager")) return st;
    JournalArguments(std::to_string(version) + " " + ToUtf8(cacheFolder) + " " + std::to_string(cacheScope));
    // Comes after the checks, so a refused call frees nothing. From here on the handles of the
    // managers it collects are dead, and the call may take a while, as it waits for live previews
    // to stop.
    CollectManagers();
    auto object = std::make_unique<Manager>();
    // Done by hand rather than by Register, because a manager is held by the layer and not by
    // another manager.
    object->id = layer.nextId++;
    // Pointing at itself lets SameManager compare a manager with an object of its own, as
    // CreateJob does with the scene.
    object->manager = object.get();
    object->version = version;
    object->cacheFolder = cacheFolder;
    object->cacheScope = cacheScope;
    layer.table[object->id] = object.get();
    *manager = ToHandle<ILBManagerHandle>(object.get());
    layer.managers.push_back(std::move(object));
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetBeastPath(ILBManagerHandle manager, ILBConstString path) {
  return Call("ILBSetBeastPath", [&]() -> ILBStatus {
    Manager* m = nullptr;
    if (ILBStatus st = Get(manager, "ILBSetBeastPath", "manager", m)) return st;
    if (ILBStatus st = NeedName(path, "ILBSetBeastPath", "path")) return st;
    JournalArguments(ToUtf8(path));
    m->beastPath = path;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBClearCache(ILBManagerHandle manager) {
  // Succeeds for a live manager and changes nothing; the call still takes part in the journal and
  // in the check of handles.
  return Call("ILBClearCache", [&]() -> ILBStatus {
    Manager* m = nullptr;
    return Get(manager, "ILBClearCache", "manager", m);
  });
}

// --- Scene -------------------------------------------------------------------

ILBStatus ILBBeginScene(ILBManagerHandle manager, ILBConstString name, ILBSceneHandle* scene) {
  return Call("ILBBeginScene", [&]() -> ILBStatus {
    Manager* m = nullptr;
    if (ILBStatus st = Get(manager, "ILBBeginScene", "manager", m)) return st;
    if (ILBStatus st = NeedName(name, "ILBBeginScene", "name")) return st;
    if (ILBStatus st = NeedPointer(scene, "ILBBeginScene", "scene")) return st;
    // The scene starts open, with z up. It is filled by the calls that take its handle and must be
    // ended before a job can use it.
    auto object = std::make_unique<Scene>();
    object->name = name;
    Scene* s = Register(m, std::move(object));
    m->scenes.push_back(s);
    *scene = ToHandle<ILBSceneHandle>(s);
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetSceneUpVector(ILBSceneHandle scene, int32_t up) {
  return Call("ILBSetSceneUpVector", [&]() -> ILBStatus {
    Scene* s = nullptr;
    if (ILBStatus st = Get(scene, "ILBSetSceneUpVector", "scene", s)) return st;
    if (ILBStatus st = OpenScene(s, "ILBSetSceneUpVector")) return st;
    // Tested against the three named axes one by one; a sum such as 3 is refused, so UpVector gets
    // exactly one axis.
    if (up != ILB_UP_POS_X && up != ILB_UP_POS_Y && up != ILB_UP_POS_Z)
      return Fail("ILBSetSceneUpVector", "up", ILB_ST_INVALID_PARAMETER, std::to_string(up) + " is not 1, 2 or 4");
    s->up = up;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBEndScene(ILBSceneHandle scene) {
  return Call("ILBEndScene", [&]() -> ILBStatus {
    Scene* s = nullptr;
    if (ILBStatus st = Get(scene, "ILBEndScene", "scene", s)) return st;
    if (ILBStatus st = OpenScene(s, "ILBEndScene")) return st;
    // There is no way back: ending twice is refused, and from now on the calls that change the
    // scene or what is in it fail.
    s->ended = true;
    return ILB_ST_SUCCESS;
  });
}

// --- Meshes and instances ----------------------------------------------------

namespace {

// Zero is allowed, so callers can pass an empty list without a special case.
ILBStatus NeedCount(int32_t count, const char* call, const char* argument) {
  if (count >= 0) return ILB_ST_SUCCESS;
  return Fail(call, argument, ILB_ST_INVALID_PARAMETER, std::to_string(count) + " is negative");
}

// The pointer may be null when there are no elements. The message names the first element that is
// not finite, and the check is complete before the caller stores anything.
ILBStatus NeedVectors(const ILBVec3* v, int32_t count, const char* call, const char* argument) {
  if (count > 0)
    if (ILBStatus st = NeedPointer(v, call, argument)) return st;
  for (int32_t i = 0; i < count; ++i)
    if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y) || !std::isfinite(v[i].z))
      return Fail(call, argument, ILB_ST_INVALID_PARAMETER, "element " + std::to_string(i) + " is not finite");
  return ILB_ST_SUCCESS;
}

}  // namespace

ILBStatus ILBBeginMesh(ILBManagerHandle manager, ILBConstString name, ILBMeshHandle* mesh) {
  return Call("ILBBeginMesh", [&]() -> ILBStatus {
    Manager* m = nullptr;
    if (ILBStatus st = Get(manager, "ILBBeginMesh", "manager", m)) return st;
    if (ILBStatus st = NeedName(name, "ILBBeginMesh", "name")) return st;
    if (ILBStatus st = NeedPointer(mesh, "ILBBeginMesh", "mesh")) return st;
    // A mesh belongs to the manager and not to a scene, so instances in several scenes may share
    // it.
    auto object = std::make_unique<Mesh>();
    object->name = name;
    *mesh = ToHandle<ILBMeshHandle>(Register(m, std::move(object)));
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBAddVertexData(ILBMeshHandle mesh, const ILBVec3* positions, const ILBVec3* normals,
                           int32_t vertexCount) {
  return Call("ILBAddVertexData", [&]() -> ILBStatus {
    const char* call = "ILBAddVertexData";
    Mesh* m = nullptr;
    if (ILBStatus st = Get(mesh, call, "mesh", m)) return st;
    if (ILBStatus st = OpenMesh(m, call)) return st;
    // The checks come in this order because the later ones use the count as the length to read.
    // They are finished before the first insert, so a refused call leaves the mesh as it was; it
    // may be called repeatedly and appends each time.
    if (ILBStatus st = NeedCount(vertexCount, call, "vertexCount")) return st;
    if (ILBStatus st = NeedVectors(positions, vertexCount, call, "positions")) return st;
    if (ILBStatus st = NeedVectors(normals, vertexCount, call, "normals")) return st;
    for (int32_t i = 0; i < vertexCount; ++i) {
      m->positions.insert(m->positions.end(), {positions[i].x, positions[i].y, positions[i].z});
      m->normals.insert(m->normals.end(), {normals[i].x, normals[i].y, normals[i].z});
    }
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBBeginTangents(ILBMeshHandle mesh) {
  return Call("ILBBeginTangents", [&]() -> ILBStatus {
    Mesh* m = nullptr;
    if (ILBStatus st = Get(mesh, "ILBBeginTangents", "mesh", m)) return st;
    if (ILBStatus st = OpenMesh(m, "ILBBeginTangents")) return st;
    // A mesh takes one list of tangents; both an open and a finished one stand in the way of
    // another.
    if (m->tangentsOpen || m->hasTangents)
      return Fail("ILBBeginTangents", "mesh", ILB_ST_INVALID_STATE, "the mesh already has tangents");
    m->tangentsOpen = true;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBAddTangentData(ILBMeshHandle mesh, const ILBVec3* tangents, const ILBVec3* bitangents,
                            int32_t count) {
  return Call("ILBAddTangentData", [&]() -> ILBStatus {
    const char* call = "ILBAddTangentData";
    Mesh* m = nullptr;
    if (ILBStatus st = Get(mesh, call, "mesh", m)) return st;
    // There is no test for an ended mesh, since ILBEndMesh refuses while the list is open: an open
    // list implies an open mesh.
    if (!m->tangentsOpen) return Fail(call, "mesh", ILB_ST_INVALID_STATE, "no ILBBeginTangents before");
    if (ILBStatus st = NeedCount(count, call, "count")) return st;
    if (ILBStatus st = NeedVectors(tangents, count, call, "tangents")) return st;
    if (ILBStatus st = NeedVectors(bitangents, count, call, "bitangents")) return st;
    for (int32_t i = 0; i < count; ++i) {
      m->tangents.insert(m->tangents.end(), {tangents[i].x, tangents[i].y, tangents[i].z});
      m->bitangents.insert(m->bitangents.end(), {bitangents[i].x, bitangents[i].y, bitangents[i].z});
    }
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBEndTangents(ILBMeshHandle mesh) {
  return Call("ILBEndTangents", [&]() -> ILBStatus {
    Mesh* m = nullptr;
    if (ILBStatus st = Get(mesh, "ILBEndTangents", "mesh", m)) return st;
    if (!m->tangentsOpen) return Fail("ILBEndTangents", "mesh", ILB_ST_INVALID_STATE, "no ILBBeginTangents before");
    // The number of tangents is not checked here, because vertices may still be added; ILBEndMesh
    // compares the two.
    m->tangentsOpen = false;
    m->hasTangents = true;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBBeginUVLayer(ILBMeshHandle mesh, ILBConstString layerName) {
  return Call("ILBBeginUVLayer", [&]() -> ILBStatus {
    const char* call = "ILBBeginUVLayer";
    Mesh* m = nullptr;
    if (ILBStatus st = Get(mesh, call, "mesh", m)) return st;
    if (ILBStatus st = OpenMesh(m, call)) return st;
    if (ILBStatus st = NeedName(layerName, call, "layerName")) return st;
    if (m->openLayer >= 0) return Fail(call, "mesh", ILB_ST_INVALID_STATE, "a UV layer is open");
    // Materials and bake instances choose a layer by name, so a second one with the same name
    // could not be reached.
    if (m->FindLayer(layerName) != nullptr)
      return Fail(call, "layerName", ILB_ST_INVALID_PARAMETER, "\"" + ToUtf8(layerName) + "\" exists");
    m->layers.push_back(Mesh::UVLayer{layerName, {}});
    m->openLayer = static_cast<int>(m->layers.size()) - 1;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBAddUVData(ILBMeshHandle mesh, const ILBVec2* uvs, int32_t count) {
  return Call("ILBAddUVData", [&]() -> ILBStatus {
    const char* call = "ILBAddUVData";
    Mesh* m = nullptr;
    if (ILBStatus st = Get(mesh, call, "mesh", m)) return st;
    // An open layer also means that the mesh has not ended, as ILBEndMesh refuses while one is
    // open.
    if (m->openLayer < 0) return Fail(call, "mesh", ILB_ST_INVALID_STATE, "no UV layer is open");
    if (ILBStatus st = NeedCount(count, call, "count")) return st;
    if (count > 0)
      if (ILBStatus st = NeedPointer(uvs, call, "uvs")) return st;
    // The whole list is checked before the first pair is stored, so a refused call adds nothing.
    // The pairs are then appended flat, u before v, at two floats a vertex.
    for (int32_t i = 0; i < count; ++i)
      if (!std::isfinite(uvs[i].x) || !std::isfinite(uvs[i].y))
        return Fail(call, "uvs", ILB_ST_INVALID_PARAMETER, "element " + std::to_string(i) + " is not finite");
    auto& layer = m->layers[m->openLayer].uvs;
    for (int32_t i = 0; i < count; ++i) layer.insert(layer.end(), {uvs[i].x, uvs[i].y});
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBEndUVLayer(ILBMeshHandle mesh) {
  return Call("ILBEndUVLayer", [&]() -> ILBStatus {
    Mesh* m = nullptr;
    if (ILBStatus st = Get(mesh, "ILBEndUVLayer", "mesh", m)) return st;
    if (m->openLayer < 0) return Fail("ILBEndUVLayer", "mesh", ILB_ST_INVALID_STATE, "no UV layer is open");
    // Closes the layer but does not count its coordinates; that is left to ILBEndMesh, when the
    // number of vertices is final.
    m->openLayer = -1;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBBeginMaterialGroup(ILBMeshHandle mesh, ILBConstString materialName) {
  return Call("ILBBeginMaterialGroup", [&]() -> ILBStatus {
    const char* call = "ILBBeginMaterialGroup";
    Mesh* m = nullptr;
    if (ILBStatus st = Get(mesh, call, "mesh", m)) return st;
    if (ILBStatus st = OpenMesh(m, call)) return st;
    if (ILBStatus st = NeedName(materialName, call, "materialName")) return st;
    if (m->openGroup >= 0) return Fail(call, "mesh", ILB_ST_INVALID_STATE, "a material group is open");
    // The material need not exist yet, as a mesh knows no scene; the name is looked up when an
    // instance is created. Two groups may name the same material.
    m->groups.push_back(Mesh::Group{materialName, {}});
    m->openGroup = static_cast<int>(m->groups.size()) - 1;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBAddTriangleData(ILBMeshHandle mesh, const int32_t* indices, int32_t indexCount) {
  return Call("ILBAddTriangleData", [&]() -> ILBStatus {
    const char* call = "ILBAddTriangleData";
    Mesh* m = nullptr;
    if (ILBStatus st = Get(mesh, call, "mesh", m)) return st;
    if (m->openGroup < 0) return Fail(call, "mesh", ILB_ST_INVALID_STATE, "no material group is open");
    if (ILBStatus st = NeedCount(indexCount, call, "indexCount")) return st;
    // Only whole triangles in one call: 6 indices pass, 7 are refused, so a triangle cannot be
    // split over two calls.
    if (indexCount % 3 != 0)
      return Fail(call, "indexCount", ILB_ST_INVALID_PARAMETER, std::to_string(indexCount) + " is not a multiple of 3");
    if (indexCount > 0)
      if (ILBStatus st = NeedPointer(indices, call, "indices")) return st;
    // Only the lower bound can be tested now, since more vertices may follow; ILBEndMesh tests the
    // upper one. With negatives ruled out, storing the values as unsigned changes none of them.
    for (int32_t i = 0; i < indexCount; ++i)
      if (indices[i] < 0)
        return Fail(call, "indices", ILB_ST_INVALID_PARAMETER, "index " + std::to_string(indices[i]) + " is negative");
    auto& group = m->groups[m->openGroup].indices;
    group.insert(group.end(), indices, indices + indexCount);
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBEndMaterialGroup(ILBMeshHandle mesh) {
  return Call("ILBEndMaterialGroup", [&]() -> ILBStatus {
    Mesh* m = nullptr;
    if (ILBStatus st = Get(mesh, "ILBEndMaterialGroup", "mesh", m)) return st;
    if (m->openGroup < 0)
      return Fail("ILBEndMaterialGroup", "mesh", ILB_ST_INVALID_STATE, "no material group is open");
    m->openGroup = -1;
    return ILB_ST_SUCCESS;
  });
}

// The place where the parts are held against one another. Instance creation and the baker index
// into the mesh without checking again, so they depend on these tests. If one fails the mesh stays
// open, and the caller may add what is missing and try again.
ILBStatus ILBEndMesh(ILBMeshHandle mesh) {
  return Call("ILBEndMesh", [&]() -> ILBStatus {
    const char* call = "ILBEndMesh";
    Mesh* m = nullptr;
    if (ILBStatus st = Get(mesh, call, "mesh", m)) return st;
    if (ILBStatus st = OpenMesh(m, call)) return st;
    if (m->openLayer >= 0 || m->openGroup >= 0 || m->tangentsOpen)
      return Fail(call, "mesh", ILB_ST_INVALID_STATE, "a UV layer, material group or tangent list is open");
    const size_t vertices = m->VertexCount();
    if (vertices == 0) return Fail(call, "mesh", ILB_ST_INVALID_PARAMETER, "no vertices");
    if (m->layers.empty()) return Fail(call, "mesh", ILB_ST_INVALID_PARAMETER, "no UV layer");
    if (m->groups.empty()) return Fail(call, "mesh", ILB_ST_INVALID_PARAMETER, "no material group");
    // Both lists have three floats an element, so comparing their lengths compares the counts.
    // Bitangents are added together with the tangents and need no test of their own.
    if (m->hasTangents && m->tangents.size() != m->positions.size())
      return Fail(call, "tangents", ILB_ST_INVALID_PARAMETER,
                  std::to_string(m->tangents.size() / 3) + " tangents for " + std::to_string(vertices) + " vertices");
    // Each layer needs one coordinate pair for every vertex, because the same index reads both: 24
    // vertices need 48 floats.
    for (const Mesh::UVLayer& layer : m->layers)
      if (layer.uvs.size() / 2 != vertices)
        return Fail(call, "uvLayer", ILB_ST_INVALID_PARAMETER,
                    "\"" + ToUtf8(layer.name.c_str()) + "\" has " + std::to_string(layer.uvs.size() / 2) +
                        " coordinates for " + std::to_string(vertices) + " vertices");
    for (const Mesh::Group& group : m->groups)
      for (uint32_t index : group.indices)
        if (index >= vertices)
          return Fail(call, "indices", ILB_ST_INVALID_PARAMETER,
                      "index " + std::to_string(index) + " is past the vertex count " + std::to_string(vertices));
    m->ended = true;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBCreateInstance(ILBSceneHandle scene, ILBMeshHandle mesh, ILBConstString name,
                            const ILBMatrix4x4* transform, ILBInstanceHandle* instance) {
  return Call("ILBCreateInstance", [&]() -> ILBStatus {
    const char* call = "ILBCreateInstance";
    Scene* s = nullptr;
    Mesh* m = nullptr;
    if (ILBStatus st = Get(scene, call, "scene", s)) return st;
    if (ILBStatus st = Get(mesh, call, "mesh", m)) return st;
    if (ILBStatus st = SameManager(s, m, call, "mesh")) return st;
    if (ILBStatus st = OpenScene(s, call)) return st;
    // The vertices are copied into world space just once, below, so a mesh that could still grow
    // would leave the instance out of step.
    if (!m->ended) return Fail(call, "mesh", ILB_ST_INVALID_STATE, "the mesh has not ended");
    if (ILBStatus st = NeedName(name, call, "name")) return st;
    if (ILBStatus st = NeedMatrix(transform, call, "transform")) return st;
    if (ILBStatus st = NeedPointer(instance, call, "instance")) return st;
    // Materials have to be in the scene before the instances that use them. Asking here gives the
    // caller the missing name at once instead of a bake with an unknown material.
    for (const Mesh::Group& group : m->groups)
      if (s->materialsByName.count(group.material) == 0)
        return Fail(call, "mesh", ILB_ST_NOT_FOUND,
                    "material \"" + ToUtf8(group.material.c_str()) + "\" is not in the scene");
    auto object = std::make_unique<Instance>();
    object->scene = s;
    object->mesh = m;
    object->name = name;
    object->transform = *transform;
    const size_t vertices = m->VertexCount();
    object->worldPositions.Allocate(vertices);
    object->worldNormals.resize(vertices * 3);
    float sum[3] = {0, 0, 0};
    for (size_t v = 0; v < vertices; ++v) {
      TransformPoint(*transform, &m->positions[v * 3], object->worldPositions.data + v * 3);
      TransformNormal(*transform, &m->normals[v * 3], &object->worldNormals[v * 3]);
      for (int k = 0; k < 3; ++k) sum[k] += object->worldPositions.data[v * 3 + k];
    }
    // The count cannot be 0, since ILBEndMesh refuses a mesh without vertices.
    for (int k = 0; k < 3; ++k) object->centre[k] = sum[k] / static_cast<float>(vertices);
    // The groups are joined in their order in the mesh; RunJob relies on this when it tells from a
    // triangle's number which group it belongs to.
    for (const Mesh::Group& group : m->groups) object->indices.insert(object->indices.end(), group.indices.begin(), group.indices.end());
    const float* p = object->worldPositions.data;
    // Half the length of the cross product of two edges: legs of 2 and 3 at a right angle give 6
    // and an area of 3. The sum is kept in double so that many small triangles do not get lost
    // beside a large total. A mesh without triangles has an area of 0.
    for (size_t t = 0; t + 2 < object->indices.size(); t += 3) {
      const float* a = p + object->indices[t] * 3;
      const float* b = p + object->indices[t + 1] * 3;
      const float* c = p + object->indices[t + 2] * 3;
      const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      const double x = u[1] * w[2] - u[2] * w[1], y = u[2] * w[0] - u[0] * w[2], z = u[0] * w[1] - u[1] * w[0];
      object->worldArea += 0.5 * std::sqrt(x * x + y * y + z * z);
    }
    Instance* i = Register(s->manager, std::move(object));
    s->instances.push_back(i);
    *instance = ToHandle<ILBInstanceHandle>(i);
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetRenderStats(ILBInstanceHandle instance, uint32_t stats, int32_t operation) {
  return Call("ILBSetRenderStats", [&]() -> ILBStatus {
    Instance* i = nullptr;
    if (ILBStatus st = Get(instance, "ILBSetRenderStats", "instance", i)) return st;
    if (ILBStatus st = OpenScene(i->scene, "ILBSetRenderStats")) return st;
    // The bits in `stats` are cleared, added or put in place of the old ones. Disabling 0x20 on
    // the initial 0x36A0 leaves 0x3680. An unknown operation is refused and the value stays as it
    // was.
    switch (operation) {
      case ILB_RSOP_DISABLE:
        i->renderStats &= ~stats;
        break;
      case ILB_RSOP_ENABLE:
        i->renderStats |= stats;
        break;
      case ILB_RSOP_SET:
        i->renderStats = stats;
        break;
      default:
        return Fail("ILBSetRenderStats", "operation", ILB_ST_INVALID_PARAMETER,
                    std::to_string(operation) + " is not 0, 1 or 2");
    }
    return ILB_ST_SUCCESS;
  });
}

// --- Materials and textures --------------------------------------------------

namespace {

// Keeps the channel within the eight slots of Material, which are indexed with it directly. 6 lies
// within the range but is not a channel, so its slot keeps the defaults.
ILBStatus NeedChannel(int32_t channel, const char* call) {
  if (channel >= 0 && channel <= 7 && channel != 6) return ILB_ST_SUCCESS;
  return Fail(call, "channel", ILB_ST_INVALID_PARAMETER, std::to_string(channel) + " is not a material channel");
}

// A material may be changed only while its scene is open; the setters below all come through here.
ILBStatus GetOpenMaterial(ILBMaterialHandle material, const char* call, Material*& m) {
  if (ILBStatus st = Get(material, call, "material", m)) return st;
  return OpenScene(m->scene, call);
}

// Channels times bytes a channel: four floats are 16 bytes. 0 stands for a format that is not
// supported, which is how ILBBeginTexture tests the argument.
size_t PixelBytes(int32_t format) {
  switch (format) {
    case ILB_IF_RGB_FLOAT:
      return 12;
    case ILB_IF_RGBA_FLOAT:
      return 16;
    case ILB_IF_RGB_BYTE:
      return 3;
    case ILB_IF_RGBA_BYTE:
      return 4;
    default:
      return 0;
  }
}

// The limit for textures and targets alike. The key for plain packing in RunJob subtracts a
// square's side from the same number, so a larger limit would have to be changed there as well.
constexpr int32_t kMaxSize = 16384;

ILBStatus NeedSize(int32_t value, const char* call, const char* argument) {
  if (value >= 1 && value <= kMaxSize) return ILB_ST_SUCCESS;
  return Fail(call, argument, ILB_ST_INVALID_PARAMETER, std::to_string(value) + " is not 1 to 16384");
}

}  // namespace

ILBStatus ILBCreateMaterial(ILBSceneHandle scene, ILBConstString name, ILBMaterialHandle* material) {
  return Call("ILBCreateMaterial", [&]() -> ILBStatus {
    const char* call = "ILBCreateMaterial";
    Scene* s = nullptr;
    if (ILBStatus st = Get(scene, call, "scene", s)) return st;
    if (ILBStatus st = OpenScene(s, call)) return st;
    if (ILBStatus st = NeedName(name, call, "name")) return st;
    if (ILBStatus st = NeedPointer(material, call, "material")) return st;
    // Groups find their material by name, so a name can stand for only one in a scene. Another
    // scene may use it again.
    if (s->materialsByName.count(name) != 0)
      return Fail(call, "name", ILB_ST_INVALID_PARAMETER, "\"" + ToUtf8(name) + "\" exists in the scene");
    auto object = std::make_unique<Material>();
    object->scene = s;
    object->name = name;
    Material* m = Register(s->manager, std::move(object));
    s->materials.push_back(m);
    s->materialsByName[m->name] = m;
    *material = ToHandle<ILBMaterialHandle>(m);
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetMaterialColor(ILBMaterialHandle material, int32_t channel, const ILBLinearRGBA* color) {
  return Call("ILBSetMaterialColor", [&]() -> ILBStatus {
    Material* m = nullptr;
    if (ILBStatus st = GetOpenMaterial(material, "ILBSetMaterialColor", m)) return st;
    if (ILBStatus st = NeedChannel(channel, "ILBSetMaterialColor")) return st;
    if (ILBStatus st = NeedPointer(color, "ILBSetMaterialColor", "color")) return st;
    m->colors[channel] = *color;
    // Remembers that opacity was given at all; setting the channel to its default colour still
    // counts.
    if (channel == ILB_CC_OPACITY) m->opacitySet = true;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetMaterialTexture(ILBMaterialHandle material, int32_t channel, ILBTextureHandle texture) {
  return Call("ILBSetMaterialTexture", [&]() -> ILBStatus {
    const char* call = "ILBSetMaterialTexture";
    Material* m = nullptr;
    Texture* t = nullptr;
    if (ILBStatus st = GetOpenMaterial(material, call, m)) return st;
    if (ILBStatus st = NeedChannel(channel, call)) return st;
    if (ILBStatus st = Get(texture, call, "texture", t)) return st;
    if (ILBStatus st = SameManager(m, t, call, "texture")) return st;
    // The pixels must be complete: the baker is handed a plain pointer to them, which further
    // additions could make invalid.
    if (!t->ended) return Fail(call, "texture", ILB_ST_INVALID_STATE, "the texture has not ended");
    m->textures[channel] = t;
    if (channel == ILB_CC_OPACITY) m->opacitySet = true;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetChannelUVLayer(ILBMaterialHandle material, int32_t channel, ILBConstString layerName) {
  return Call("ILBSetChannelUVLayer", [&]() -> ILBStatus {
    Material* m = nullptr;
    if (ILBStatus st = GetOpenMaterial(material, "ILBSetChannelUVLayer", m)) return st;
    if (ILBStatus st = NeedChannel(channel, "ILBSetChannelUVLayer")) return st;
    if (ILBStatus st = NeedName(layerName, "ILBSetChannelUVLayer", "layerName")) return st;
    // Not compared with a mesh here, since one material may serve several meshes with different
    // layers; the job resolves the name for each.
    m->uvLayers[channel] = layerName;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetMaterialScale(ILBMaterialHandle material, int32_t channel, float scale) {
  return Call("ILBSetMaterialScale", [&]() -> ILBStatus {
    Material* m = nullptr;
    if (ILBStatus st = GetOpenMaterial(material, "ILBSetMaterialScale", m)) return st;
    if (ILBStatus st = NeedChannel(channel, "ILBSetMaterialScale")) return st;
    if (ILBStatus st = NeedFinite(scale, "ILBSetMaterialScale", "scale")) return st;
    m->scales[channel] = scale;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetAlphaAsTransparency(ILBMaterialHandle material, int32_t on) {
  return Call("ILBSetAlphaAsTransparency", [&]() -> ILBStatus {
    Material* m = nullptr;
    if (ILBStatus st = GetOpenMaterial(material, "ILBSetAlphaAsTransparency", m)) return st;
    m->alphaAsTransparency = on != 0;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBFindTexture(ILBManagerHandle manager, ILBConstString name, ILBTextureHandle* texture) {
  return Call("ILBFindTexture", [&]() -> ILBStatus {
    Manager* m = nullptr;
    if (ILBStatus st = Get(manager, "ILBFindTexture", "manager", m)) return st;
    if (ILBStatus st = NeedName(name, "ILBFindTexture", "name")) return st;
    if (ILBStatus st = NeedPointer(texture, "ILBFindTexture", "texture")) return st;
    // Textures whose pixels are still being added are found too. When there is none, the handle is
    // left untouched, and neither the log nor the extended error is written.
    const auto it = m->textures.find(name);
    if (it == m->textures.end()) return ILB_ST_NOT_FOUND;  // an answer, not an error
    *texture = ToHandle<ILBTextureHandle>(it->second);
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBBeginTexture(ILBManagerHandle manager, ILBConstString name, int32_t width, int32_t height,
                          int32_t format, ILBTextureHandle* texture) {
  return Call("ILBBeginTexture", [&]() -> ILBStatus {
    const char* call = "ILBBeginTexture";
    Manager* m = nullptr;
    if (ILBStatus st = Get(manager, call, "manager", m)) return st;
    if (ILBStatus st = NeedName(name, call, "name")) return st;
    if (ILBStatus st = NeedSize(width, call, "width")) return st;
    if (ILBStatus st = NeedSize(height, call, "height")) return st;
    if (PixelBytes(format) == 0)
      return Fail(call, "format", ILB_ST_INVALID_PARAMETER, std::to_string(format) + " is not 1, 2, 4 or 5");
    if (ILBStatus st = NeedPointer(texture, call, "texture")) return st;
    // Names are unique in the manager, so a caller looks for a texture first and begins it only
    // when ILBFindTexture finds none.
    if (m->textures.count(name) != 0)
      return Fail(call, "name", ILB_ST_INVALID_PARAMETER, "\"" + ToUtf8(name) + "\" exists");
    auto object = std::make_unique<Texture>();
    object->name = name;
    object->width = width;
    object->height = height;
    object->format = format;
    Texture* t = Register(m, std::move(object));
    m->textures[t->name] = t;
    m->textureOrder.push_back(t);
    *texture = ToHandle<ILBTextureHandle>(t);
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBAddPixelDataLDR(ILBTextureHandle texture, const unsigned char* data, int32_t pixelCount) {
  return Call("ILBAddPixelDataLDR", [&]() -> ILBStatus {
    const char* call = "ILBAddPixelDataLDR";
    Texture* t = nullptr;
    if (ILBStatus st = Get(texture, call, "texture", t)) return st;
    if (t->ended) return Fail(call, "texture", ILB_ST_INVALID_STATE, "the texture has ended");
    if (ILBStatus st = NeedCount(pixelCount, call, "pixelCount")) return st;
    if (pixelCount > 0)
      if (ILBStatus st = NeedPointer(data, call, "data")) return st;
    const size_t total = static_cast<size_t>(t->width) * t->height;
    // Data may come in several pieces, but together they must not exceed the image. The test comes
    // before the copy, so a refused piece adds nothing.
    if (t->pixelsAdded + static_cast<size_t>(pixelCount) > total)
      return Fail(call, "pixelCount", ILB_ST_INVALID_PARAMETER,
                  std::to_string(t->pixelsAdded + pixelCount) + " pixels for a " + std::to_string(t->width) + " x " +
                      std::to_string(t->height) + " texture");
    // `pixelCount` counts pixels, not bytes: 10 pixels of three bytes copy 30 bytes. The data are
    // taken over as they are, in the format given at the beginning.
    t->bytes.insert(t->bytes.end(), data, data + static_cast<size_t>(pixelCount) * PixelBytes(t->format));
    t->pixelsAdded += static_cast<size_t>(pixelCount);
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBEndTexture(ILBTextureHandle texture) {
  return Call("ILBEndTexture", [&]() -> ILBStatus {
    Texture* t = nullptr;
    if (ILBStatus st = Get(texture, "ILBEndTexture", "texture", t)) return st;
    if (t->ended) return Fail("ILBEndTexture", "texture", ILB_ST_INVALID_STATE, "the texture has ended");
    const size_t total = static_cast<size_t>(t->width) * t->height;
    // The number has to match exactly, so that a reader may index the full width and height
    // without a check of its own.
    if (t->pixelsAdded != total)
      return Fail("ILBEndTexture", "pixelCount", ILB_ST_INVALID_PARAMETER,
                  std::to_string(t->pixelsAdded) + " pixels for a " + std::to_string(t->width) + " x " +
                      std::to_string(t->height) + " texture");
    t->ended = true;
    return ILB_ST_SUCCESS;
  });
}

// --- Lights ------------------------------------------------------------------

namespace {

// The common part of the five kinds of light. `call` is the name of the outer function, so that
// errors name what the caller used. The caller holds the layer's lock.
ILBStatus CreateLight(ILBSceneHandle scene, ILBConstString name, const ILBMatrix4x4* transform,
                      const ILBLinearRGB* color, ILBLightHandle* light, int32_t type, const char* call) {
  Scene* s = nullptr;
  if (ILBStatus st = Get(scene, call, "scene", s)) return st;
  if (ILBStatus st = OpenScene(s, call)) return st;
  if (ILBStatus st = NeedName(name, call, "name")) return st;
  if (ILBStatus st = NeedMatrix(transform, call, "transform")) return st;
  if (ILBStatus st = NeedPointer(color, call, "color")) return st;
  if (!std::isfinite(color->r) || !std::isfinite(color->g) || !std::isfinite(color->b))
    return Fail(call, "color", ILB_ST_INVALID_PARAMETER, "not finite");
  if (ILBStatus st = NeedPointer(light, call, "light")) return st;
  auto object = std::make_unique<Light>();
  object->scene = s;
  object->name = name;
  object->transform = *transform;
  BakeLight& bake = object->bake;
  bake.type = type;
  bake.color[0] = color->r;
  bake.color[1] = color->g;
  bake.color[2] = color->b;
  const float* m = transform->m;
  // The translation column of the matrix, stored by rows.
  bake.position[0] = m[3];
  bake.position[1] = m[7];
  bake.position[2] = m[11];
  // Spot and directional lights shine along the frame's negative second column.
  float len = std::sqrt(m[1] * m[1] + m[5] * m[5] + m[9] * m[9]);
  // A column of length 0 would divide by 0; with 1 in its place the direction is zero. For the
  // identity the column is (0, 1, 0), and the light shines along (0, -1, 0).
  if (!(len > 0)) len = 1;
  bake.direction[0] = -m[1] / len;
  bake.direction[1] = -m[5] / len;
  bake.direction[2] = -m[9] / len;
  Light* l = Register(s->manager, std::move(object));
  s->lights.push_back(l);
  *light = ToHandle<ILBLightHandle>(l);
  return ILB_ST_SUCCESS;
}

// The light behind the handle, for a setter (its scene still open) or a getter.
ILBStatus GetLight(ILBLightHandle light, const char* call, bool setter, Light*& l) {
  // Getters still work after the scene has ended, for instance on the light of a preview's update;
  // setters do not.
  if (ILBStatus st = Get(light, call, "light", l)) return st;
  return setter ? OpenScene(l->scene, call) : ILB_ST_SUCCESS;
}

// Decides which lights accept the three falloff setters. The falloff getters do not ask and return
// the initial terms for other lights.
bool HasFalloff(const Light* l) { return l->bake.type == ILB_LT_POINT || l->bake.type == ILB_LT_SPOT; }

ILBStatus NeedFalloffLight(const Light* l, const char* call) {
  if (HasFalloff(l)) return ILB_ST_SUCCESS;
  return Fail(call, "light", ILB_ST_INVALID_PARAMETER, "only point and spot lights have a falloff");
}

// Wraps a setter in the lock, the look-up of the handle and the test for an open scene; `apply`
// then runs with a valid light and returns the status. As it runs inside Call, it must not use
// another function of the interface.
template <typename F>
ILBStatus LightSetter(ILBLightHandle light, const char* call, F&& apply) {
  return Call(call, [&]() -> ILBStatus {
    Light* l = nullptr;
    if (ILBStatus st = GetLight(light, call, true, l)) return st;
    return apply(l);
  });
}

// The counterpart for reading, without the test for an open scene.
template <typename F>
ILBStatus LightGetter(ILBLightHandle light, const char* call, F&& read) {
  return Call(call, [&]() -> ILBStatus {
    Light* l = nullptr;
    if (ILBStatus st = GetLight(light, call, false, l)) return st;
    return read(l);
  });
}

}  // namespace

ILBStatus ILBCreatePointLight(ILBSceneHandle scene, ILBConstString name, const ILBMatrix4x4* transform,
                              const ILBLinearRGB* color, ILBLightHandle* light) {
  // The name goes in twice, once for the journal and once for the error texts. The four functions
  // below differ only in it and in the type of light.
  return Call("ILBCreatePointLight", [&] {
    return CreateLight(scene, name, transform, color, light, ILB_LT_POINT, "ILBCreatePointLight");
  });
}
ILBStatus ILBCreateSpotLight(ILBSceneHandle scene, ILBConstString name, const ILBMatrix4x4* transform,
                             const ILBLinearRGB* color, ILBLightHandle* light) {
  return Call("ILBCreateSpotLight", [&] {
    return CreateLight(scene, name, transform, color, light, ILB_LT_SPOT, "ILBCreateSpotLight");
  });
}
ILBStatus ILBCreateDirectionalLight(ILBSceneHandle scene, ILBConstString name, const ILBMatrix4x4* transform,
                                    const ILBLinearRGB* color, ILBLightHandle* light) {
  return Call("ILBCreateDirectionalLight", [&] {
    return CreateLight(scene, name, transform, color, light, ILB_LT_DIRECTIONAL, "ILBCreateDirectionalLight");
  });
}
ILBStatus ILBCreateSkyLight(ILBSceneHandle scene, ILBConstString name, const ILBMatrix4x4* transform,
                            const ILBLinearRGB* color, ILBLightHandle* light) {
  return Call("ILBCreateSkyLight", [&] {
    return CreateLight(scene, name, transform, color, light, ILB_LT_SKY, "ILBCreateSkyLight");
  });
}
ILBStatus ILBCreateAmbientLight(ILBSceneHandle scene, ILBConstString name, const ILBMatrix4x4* transform,
                                const ILBLinearRGB* color, ILBLightHandle* light) {
  return Call("ILBCreateAmbientLight", [&] {
    return CreateLight(scene, name, transform, color, light, ILB_LT_AMBIENT, "ILBCreateAmbientLight");
  });
}

ILBStatus ILBSetLightIntensity(ILBLightHandle light, float intensity) {
  return LightSetter(light, "ILBSetLightIntensity", [&](Light* l) -> ILBStatus {
    if (ILBStatus st = NeedFinite(intensity, "ILBSetLightIntensity", "intensity")) return st;
    l->bake.intensity = intensity;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetCastShadows(ILBLightHandle light, int32_t on) {
  return LightSetter(light, "ILBSetCastShadows", [&](Light* l) -> ILBStatus {
    // Reduced to 0 or 1, so the getter gives 1 back even if the caller passed another number for
    // "on".
    l->castShadows = on != 0 ? 1 : 0;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetShadowSamples(ILBLightHandle light, int32_t samples) {
  return LightSetter(light, "ILBSetShadowSamples", [&](Light* l) -> ILBStatus {
    if (samples < 1)
      return Fail("ILBSetShadowSamples", "samples", ILB_ST_INVALID_PARAMETER, std::to_string(samples) + " is below 1");
    l->shadowSamples = samples;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetIntensityScale(ILBLightHandle light, float direct, float indirect) {
  return LightSetter(light, "ILBSetIntensityScale", [&](Light* l) -> ILBStatus {
    // Both values are tested before one is stored, so a refused call does not leave half of the
    // pair changed.
    if (ILBStatus st = NeedFinite(direct, "ILBSetIntensityScale", "direct")) return st;
    if (ILBStatus st = NeedFinite(indirect, "ILBSetIntensityScale", "indirect")) return st;
    l->bake.directScale = direct;
    l->indirectScale = indirect;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetLightExponentFalloff(ILBLightHandle light, float cutoff, float exponent, int32_t clampToOne) {
  return LightSetter(light, "ILBSetLightExponentFalloff", [&](Light* l) -> ILBStatus {
    const char* call = "ILBSetLightExponentFalloff";
    if (ILBStatus st = NeedFalloffLight(l, call)) return st;
    if (ILBStatus st = NeedFinite(cutoff, call, "cutoff")) return st;
    if (ILBStatus st = NeedFinite(exponent, call, "exponent")) return st;
    // The terms are kept twice: here for the getter, and in `bake` for the baker. The kind set
    // last is the one that acts. After an exponent falloff and then a polynomial one,
    // ILBGetLightFalloffType names the polynomial, while ILBGetLightExponentFalloff still returns
    // the earlier terms.
    l->expCutoff = cutoff, l->expExponent = exponent, l->expClamp = clampToOne != 0;
    l->bake.falloffType = ILB_FO_EXPONENT;
    l->bake.cutoff = cutoff, l->bake.exponent = exponent, l->bake.clampToOne = clampToOne != 0;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetLightMaxRangeFalloff(ILBLightHandle light, float cutoff, float exponent) {
  return LightSetter(light, "ILBSetLightMaxRangeFalloff", [&](Light* l) -> ILBStatus {
    const char* call = "ILBSetLightMaxRangeFalloff";
    if (ILBStatus st = NeedFalloffLight(l, call)) return st;
    if (ILBStatus st = NeedFinite(cutoff, call, "cutoff")) return st;
    if (ILBStatus st = NeedFinite(exponent, call, "exponent")) return st;
    l->rangeCutoff = cutoff, l->rangeExponent = exponent;
    l->bake.falloffType = ILB_FO_MAX_RANGE;
    // This kind has no clamp of its own, so the flag is cleared; otherwise one set with an earlier
    // falloff would go on acting.
    l->bake.cutoff = cutoff, l->bake.exponent = exponent, l->bake.clampToOne = false;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetLightPolynomialFalloff(ILBLightHandle light, float cutoff, float constant, float linear,
                                       float quadratic, int32_t clampToOne) {
  return LightSetter(light, "ILBSetLightPolynomialFalloff", [&](Light* l) -> ILBStatus {
    const char* call = "ILBSetLightPolynomialFalloff";
    if (ILBStatus st = NeedFalloffLight(l, call)) return st;
    if (ILBStatus st = NeedFinite(cutoff, call, "cutoff")) return st;
    if (ILBStatus st = NeedFinite(constant, call, "constant")) return st;
    if (ILBStatus st = NeedFinite(linear, call, "linear")) return st;
    if (ILBStatus st = NeedFinite(quadratic, call, "quadratic")) return st;
    // As with the other kinds, first the terms for the getter, then the same ones for the baker,
    // which sees only the latest falloff.
    l->polyCutoff = cutoff, l->polyConstant = constant, l->polyLinear = linear, l->polyQuadratic = quadratic;
    l->polyClamp = clampToOne != 0;
    l->bake.falloffType = ILB_FO_POLYNOMIAL;
    l->bake.cutoff = cutoff, l->bake.constant = constant, l->bake.linear = linear, l->bake.quadratic = quadratic;
    l->bake.clampToOne = clampToOne != 0;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetLightStats(ILBLightHandle light, uint32_t stats, int32_t operation) {
  return LightSetter(light, "ILBSetLightStats", [&](Light* l) -> ILBStatus {
    // Works on the bits like ILBSetRenderStats, including the refusal of an unknown operation
    // without a change.
    switch (operation) {
      case ILB_LSOP_DISABLE:
        l->stats &= ~stats;
        break;
      case ILB_LSOP_ENABLE:
        l->stats |= stats;
        break;
      case ILB_LSOP_SET:
        l->stats = stats;
        break;
      default:
        return Fail("ILBSetLightStats", "operation", ILB_ST_INVALID_PARAMETER,
                    std::to_string(operation) + " is not 0, 1 or 2");
    }
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetShadowRadius(ILBLightHandle light, float radius) {
  return LightSetter(light, "ILBSetShadowRadius", [&](Light* l) -> ILBStatus {
    if (ILBStatus st = NeedFinite(radius, "ILBSetShadowRadius", "radius")) return st;
    l->shadowRadius = radius;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetSpotlightCone(ILBLightHandle light, float angle, float penumbraAngle, float penumbraExponent) {
  return LightSetter(light, "ILBSetSpotlightCone", [&](Light* l) -> ILBStatus {
    const char* call = "ILBSetSpotlightCone";
    // The cone belongs to spot lights alone; the getter answers for other lights too, with the
    // values the light started with.
    if (l->bake.type != ILB_LT_SPOT) return Fail(call, "light", ILB_ST_INVALID_PARAMETER, "not a spot light");
    if (ILBStatus st = NeedFinite(angle, call, "angle")) return st;
    if (ILBStatus st = NeedFinite(penumbraAngle, call, "penumbraAngle")) return st;
    if (ILBStatus st = NeedFinite(penumbraExponent, call, "penumbraExponent")) return st;
    l->bake.coneAngle = angle, l->bake.penumbraAngle = penumbraAngle, l->bake.penumbraExponent = penumbraExponent;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetShadowAngle(ILBLightHandle light, float angle) {
  return LightSetter(light, "ILBSetShadowAngle", [&](Light* l) -> ILBStatus {
    if (ILBStatus st = NeedFinite(angle, "ILBSetShadowAngle", "angle")) return st;
    l->shadowAngle = angle;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetSkyLightTexture(ILBLightHandle light, ILBTextureHandle texture) {
  return LightSetter(light, "ILBSetSkyLightTexture", [&](Light* l) -> ILBStatus {
    const char* call = "ILBSetSkyLightTexture";
    if (l->bake.type != ILB_LT_SKY) return Fail(call, "light", ILB_ST_INVALID_PARAMETER, "not a sky light");
    Texture* t = nullptr;
    if (ILBStatus st = Get(texture, call, "texture", t)) return st;
    // The light keeps a plain pointer to the texture, so both have to live and go with the same
    // manager.
    if (ILBStatus st = SameManager(l, t, call, "texture")) return st;
    l->skyTexture = t;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetSkyLightTextureFilter(ILBLightHandle light, float filterWidth) {
  return LightSetter(light, "ILBSetSkyLightTextureFilter", [&](Light* l) -> ILBStatus {
    if (l->bake.type != ILB_LT_SKY)
      return Fail("ILBSetSkyLightTextureFilter", "light", ILB_ST_INVALID_PARAMETER, "not a sky light");
    if (ILBStatus st = NeedFinite(filterWidth, "ILBSetSkyLightTextureFilter", "filterWidth")) return st;
    l->skyFilter = filterWidth;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetSkyLightVolumeType(ILBLightHandle light, int32_t volumeType) {
  return LightSetter(light, "ILBSetSkyLightVolumeType", [&](Light* l) -> ILBStatus {
    if (l->bake.type != ILB_LT_SKY)
      return Fail("ILBSetSkyLightVolumeType", "light", ILB_ST_INVALID_PARAMETER, "not a sky light");
    l->volumeType = volumeType;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetLightVolumeType(ILBLightHandle light, int32_t volumeType) {
  return LightSetter(light, "ILBSetLightVolumeType", [&](Light* l) -> ILBStatus {
    // Writes the same field as ILBSetSkyLightVolumeType, but for a light of whatever type.
    l->volumeType = volumeType;
    return ILB_ST_SUCCESS;
  });
}

// Returns from the function or lambda it stands in, which must therefore return ILBStatus. `#p`
// puts the parameter's own name into the message, so the variable should be named as in the
// interface.
#define LIGHTMAPPER_NEED(p, call) \
  if (ILBStatus st = NeedPointer(p, call, #p)) return st

ILBStatus ILBGetLightName(ILBLightHandle light, ILBStringHandle* name) {
  // Gives a new string with each call. The caller may release it; if not, it goes with the light's
  // manager.
  return LightGetter(light, "ILBGetLightName", [&](Light* l) -> ILBStatus {
    LIGHTMAPPER_NEED(name, "ILBGetLightName");
    *name = NewString(l->manager, l->name);
    return ILB_ST_SUCCESS;
  });
}
ILBStatus ILBGetLightType(ILBLightHandle light, int32_t* type) {
  return LightGetter(light, "ILBGetLightType", [&](Light* l) -> ILBStatus {
    LIGHTMAPPER_NEED(type, "ILBGetLightType");
    *type = l->bake.type;
    return ILB_ST_SUCCESS;
  });
}
ILBStatus ILBGetLightColor(ILBLightHandle light, ILBLinearRGB* color) {
  return LightGetter(light, "ILBGetLightColor", [&](Light* l) -> ILBStatus {
    LIGHTMAPPER_NEED(color, "ILBGetLightColor");
    *color = {l->bake.color[0], l->bake.color[1], l->bake.color[2]};
    return ILB_ST_SUCCESS;
  });
}
ILBStatus ILBGetLightIntensity(ILBLightHandle light, float* intensity) {
  return LightGetter(light, "ILBGetLightIntensity", [&](Light* l) -> ILBStatus {
    LIGHTMAPPER_NEED(intensity, "ILBGetLightIntensity");
    *intensity = l->bake.intensity;
    return ILB_ST_SUCCESS;
  });
}
ILBStatus ILBGetLightCastShadows(ILBLightHandle light, int32_t* on) {
  return LightGetter(light, "ILBGetLightCastShadows", [&](Light* l) -> ILBStatus {
    LIGHTMAPPER_NEED(on, "ILBGetLightCastShadows");
    *on = l->castShadows;
    return ILB_ST_SUCCESS;
  });
}
ILBStatus ILBGetLightShadowSamples(ILBLightHandle light, int32_t* samples) {
  return LightGetter(light, "ILBGetLightShadowSamples", [&](Light* l) -> ILBStatus {
    LIGHTMAPPER_NEED(samples, "ILBGetLightShadowSamples");
    *samples = l->shadowSamples;
    return ILB_ST_SUCCESS;
  });
}
ILBStatus ILBGetLightIntensityScale(ILBLightHandle light, float* direct, float* indirect) {
  return LightGetter(light, "ILBGetLightIntensityScale", [&](Light* l) -> ILBStatus {
    // Both pointers are tested before the first write, so a refused call writes neither value. The
    // getters with several results below do the same.
    LIGHTMAPPER_NEED(direct, "ILBGetLightIntensityScale");
    LIGHTMAPPER_NEED(indirect, "ILBGetLightIntensityScale");
    *direct = l->bake.directScale;
    *indirect = l->indirectScale;
    return ILB_ST_SUCCESS;
  });
}
ILBStatus ILBGetLightFalloffType(ILBLightHandle light, int32_t* type) {
  return LightGetter(light, "ILBGetLightFalloffType", [&](Light* l) -> ILBStatus {
    LIGHTMAPPER_NEED(type, "ILBGetLightFalloffType");
    *type = l->bake.falloffType;
    return ILB_ST_SUCCESS;
  });
}
ILBStatus ILBGetLightExponentFalloff(ILBLightHandle light, float* cutoff, float* exponent, int32_t* clampToOne) {
  return LightGetter(light, "ILBGetLightExponentFalloff", [&](Light* l) -> ILBStatus {
    LIGHTMAPPER_NEED(cutoff, "ILBGetLightExponentFalloff");
    LIGHTMAPPER_NEED(exponent, "ILBGetLightExponentFalloff");
    LIGHTMAPPER_NEED(clampToOne, "ILBGetLightExponentFalloff");
    *cutoff = l->expCutoff, *exponent = l->expExponent, *clampToOne = l->expClamp;
    return ILB_ST_SUCCESS;
  });
}
ILBStatus ILBGetLightMaxRangeFalloff(ILBLightHandle light, float* cutoff, float* exponent) {
  return LightGetter(light, "ILBGetLightMaxRangeFalloff", [&](Light* l) -> ILBStatus {
    LIGHTMAPPER_NEED(cutoff, "ILBGetLightMaxRangeFalloff");
    LIGHTMAPPER_NEED(exponent, "ILBGetLightMaxRangeFalloff");
    *cutoff = l->rangeCutoff, *exponent = l->rangeExponent;
    return ILB_ST_SUCCESS;
  });
}
ILBStatus ILBGetLightPolynomialFalloff(ILBLightHandle light, float* cutoff, float* constant, float* linear,
                                       float* quadratic, int32_t* clampToOne) {
  return LightGetter(light, "ILBGetLightPolynomialFalloff", [&](Light* l) -> ILBStatus {
    const char* call = "ILBGetLightPolynomialFalloff";
    LIGHTMAPPER_NEED(cutoff, call);
    LIGHTMAPPER_NEED(constant, call);
    LIGHTMAPPER_NEED(linear, call);
    LIGHTMAPPER_NEED(quadratic, call);
    LIGHTMAPPER_NEED(clampToOne, call);
    *cutoff = l->polyCutoff, *constant = l->polyConstant, *linear = l->polyLinear;
    *quadratic = l->polyQuadratic, *clampToOne = l->polyClamp;
    return ILB_ST_SUCCESS;
  });
}
ILBStatus ILBGetLightStats(ILBLightHandle light, uint32_t asked, uint32_t* stats) {
  // Only the bits asked for are returned: 15 asked with 4 gives 4, and with 16 gives 0.
  return LightGetter(light, "ILBGetLightStats", [&](Light* l) -> ILBStatus {
    LIGHTMAPPER_NEED(stats, "ILBGetLightStats");
    *stats = l->stats & asked;
    return ILB_ST_SUCCESS;
  });
}
ILBStatus ILBGetShadowRadius(ILBLightHandle light, float* radius) {
  return LightGetter(light, "ILBGetShadowRadius", [&](Light* l) -> ILBStatus {
    LIGHTMAPPER_NEED(radius, "ILBGetShadowRadius");
    *radius = l->shadowRadius;
    return ILB_ST_SUCCESS;
  });
}
ILBStatus ILBGetSpotlightCone(ILBLightHandle light, float* angle, float* penumbraAngle, float* penumbraExponent) {
  return LightGetter(light, "ILBGetSpotlightCone", [&](Light* l) -> ILBStatus {
    LIGHTMAPPER_NEED(angle, "ILBGetSpotlightCone");
    LIGHTMAPPER_NEED(penumbraAngle, "ILBGetSpotlightCone");
    LIGHTMAPPER_NEED(penumbraExponent, "ILBGetSpotlightCone");
    *angle = l->bake.coneAngle, *penumbraAngle = l->bake.penumbraAngle;
    *penumbraExponent = l->bake.penumbraExponent;
    return ILB_ST_SUCCESS;
  });
}
ILBStatus ILBGetShadowAngle(ILBLightHandle light, float* angle) {
  return LightGetter(light, "ILBGetShadowAngle", [&](Light* l) -> ILBStatus {
    LIGHTMAPPER_NEED(angle, "ILBGetShadowAngle");
    *angle = l->shadowAngle;
    return ILB_ST_SUCCESS;
  });
}
ILBStatus ILBGetLightTransform(ILBLightHandle light, ILBMatrix4x4* transform) {
  // Returns the matrix as it was given, not the position and direction that were derived from it.
  return LightGetter(light, "ILBGetLightTransform", [&](Light* l) -> ILBStatus {
    LIGHTMAPPER_NEED(transform, "ILBGetLightTransform");
    *transform = l->transform;
    return ILB_ST_SUCCESS;
  });
}

// --- Cameras -----------------------------------------------------------------

ILBStatus ILBCreatePerspectiveCamera(ILBSceneHandle scene, ILBConstString name, const ILBMatrix4x4* transform,
                                     ILBCameraHandle* camera) {
  return Call("ILBCreatePerspectiveCamera", [&]() -> ILBStatus {
    const char* call = "ILBCreatePerspectiveCamera";
    Scene* s = nullptr;
    if (ILBStatus st = Get(scene, call, "scene", s)) return st;
    if (ILBStatus st = OpenScene(s, call)) return st;
    if (ILBStatus st = NeedName(name, call, "name")) return st;
    if (ILBStatus st = NeedMatrix(transform, call, "transform")) return st;
    LIGHTMAPPER_NEED(camera, call);
    auto object = std::make_unique<Camera>();
    object->scene = s;
    object->name = name;
    object->transform = *transform;
    Camera* c = Register(s->manager, std::move(object));
    s->cameras.push_back(c);
    *camera = ToHandle<ILBCameraHandle>(c);
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetFov(ILBCameraHandle camera, float horizontalFov, float pixelAspect) {
  return Call("ILBSetFov", [&]() -> ILBStatus {
    Camera* c = nullptr;
    if (ILBStatus st = Get(camera, "ILBSetFov", "camera", c)) return st;
    if (ILBStatus st = OpenScene(c->scene, "ILBSetFov")) return st;
    // Written as a negated "within" test so that NaN, which fails every comparison, is refused as
    // well. The next test does the same and rules out infinity separately.
    if (!(horizontalFov > 0 && horizontalFov < 3.14159265f))
      return Fail("ILBSetFov", "horizontalFov", ILB_ST_INVALID_PARAMETER, "not between 0 and pi");
    if (!(pixelAspect > 0) || !std::isfinite(pixelAspect))
      return Fail("ILBSetFov", "pixelAspect", ILB_ST_INVALID_PARAMETER, "not positive");
    c->fov = horizontalFov;
    c->aspect = pixelAspect;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBGetCameraTransform(ILBCameraHandle camera, ILBMatrix4x4* transform) {
  return Call("ILBGetCameraTransform", [&]() -> ILBStatus {
    Camera* c = nullptr;
    if (ILBStatus st = Get(camera, "ILBGetCameraTransform", "camera", c)) return st;
    LIGHTMAPPER_NEED(transform, "ILBGetCameraTransform");
    *transform = c->transform;
    return ILB_ST_SUCCESS;
  });
}

// --- Jobs --------------------------------------------------------------------

namespace {

// Makes ordinary jobs and live previews. A preview differs in the words before its progress, in
// taking queued updates, and in being cancelled when a new manager is created.
ILBStatus CreateJob(ILBManagerHandle manager, ILBConstString name, ILBSceneHandle scene, ILBConstString configFile,
                    ILBJobHandle* job, bool preview, const char* call) {
  Manager* m = nullptr;
  Scene* s = nullptr;
  if (ILBStatus st = Get(manager, call, "manager", m)) return st;
  if (ILBStatus st = Get(scene, call, "scene", s)) return st;
  if (ILBStatus st = SameManager(m, s, call, "scene")) return st;
  // The scene has to be closed before a worker may read it without the layer's lock.
  if (!s->ended) return Fail(call, "scene", ILB_ST_INVALID_STATE, "the scene has not ended");
  if (ILBStatus st = NeedName(name, call, "name")) return st;
  if (ILBStatus st = NeedName(configFile, call, "configFile")) return st;
  LIGHTMAPPER_NEED(job, call);
  auto object = std::make_unique<Job>();
  object->scene = s;
  object->name = name;
  // Only the path is stored. The file is read when the job runs, so one that cannot be read shows
  // as the job's result and not as a failure of this call.
  std::string path = ToUtf8(configFile);
  std::replace(path.begin(), path.end(), '\\', '/');  // paths from the editor may use either separator
  object->configPath = path;
  object->preview = preview;
  Job* j = Register(m, std::move(object));
  m->jobs.push_back(j);
  *job = ToHandle<ILBJobHandle>(j);
  return ILB_ST_SUCCESS;
}

ILBStatus GetJob(ILBJobHandle job, const char* call, Job*& j) { return Get(job, call, "job", j); }

// The caller prepares the object with the settings of its kind; here it gets its job and name. If
// a check fails, the object is dropped along with the argument and nothing was registered.
ILBStatus CreatePass(Job* j, ILBConstString name, ILBPassHandle* pass, const char* call, std::unique_ptr<Pass> object) {
  if (ILBStatus st = NotStarted(j, call, "job")) return st;
  if (ILBStatus st = NeedName(name, call, "name")) return st;
  LIGHTMAPPER_NEED(pass, call);
  object->job = j;
  object->name = name;
  Pass* p = Register(j->manager, std::move(object));
  j->passes.push_back(p);
  *pass = ToHandle<ILBPassHandle>(p);
  return ILB_ST_SUCCESS;
}

// Serves both kinds of target. The width and height bound the side of a single square as well as
// the size of an atlas page.
ILBStatus CreateTarget(ILBJobHandle job, ILBConstString name, int32_t width, int32_t height, int32_t maxPages,
                       bool atlased, ILBTargetHandle* target, const char* call) {
  Job* j = nullptr;
  if (ILBStatus st = GetJob(job, call, j)) return st;
  if (ILBStatus st = NotStarted(j, call, "job")) return st;
  if (ILBStatus st = NeedName(name, call, "name")) return st;
  if (ILBStatus st = NeedSize(width, call, "width")) return st;
  if (ILBStatus st = NeedSize(height, call, "height")) return st;
  if (maxPages < 0)
    return Fail(call, "maxPages", ILB_ST_INVALID_PARAMETER, std::to_string(maxPages) + " is negative");
  LIGHTMAPPER_NEED(target, call);
  auto object = std::make_unique<Target>();
  object->job = j;
  object->name = name;
  object->width = width;
  object->height = height;
  object->maxPages = maxPages;
  object->atlased = atlased;
  Target* t = Register(j->manager, std::move(object));
  j->targets.push_back(t);
  *target = ToHandle<ILBTargetHandle>(t);
  return ILB_ST_SUCCESS;
}

// For setters of a pass: the job behind it must not have started, because the worker reads the
// pass without a lock.
ILBStatus GetOpenPass(ILBPassHandle pass, const char* call, Pass*& p) {
  if (ILBStatus st = Get(pass, call, "pass", p)) return st;
  return NotStarted(p->job, call, "pass");
}

// The same for a bake instance, whose job is reached through its target.
ILBStatus GetOpenEntity(ILBTargetEntityHandle entity, const char* call, BakeInstance*& e) {
  if (ILBStatus st = Get(entity, call, "entity", e)) return st;
  return NotStarted(e->target->job, call, "entity");
}

}  // namespace

ILBStatus ILBCreateJob(ILBManagerHandle manager, ILBConstString name, ILBSceneHandle scene,
                       ILBConstString configFile, ILBJobHandle* job) {
  return Call("ILBCreateJob", [&] { return CreateJob(manager, name, scene, configFile, job, false, "ILBCreateJob"); });
}

ILBStatus ILBCreateLivePreviewJob(ILBManagerHandle manager, ILBConstString name, ILBSceneHandle scene,
                                  ILBConstString configFile, ILBJobHandle* job) {
  return Call("ILBCreateLivePreviewJob", [&] {
    return CreateJob(manager, name, scene, configFile, job, true, "ILBCreateLivePreviewJob");
  });
}

ILBStatus ILBCreateIlluminationPass(ILBJobHandle job, ILBConstString name, int32_t output, ILBPassHandle* pass) {
  return Call("ILBCreateIlluminationPass", [&]() -> ILBStatus {
    const char* call = "ILBCreateIlluminationPass";
    Job* j = nullptr;
    if (ILBStatus st = GetJob(job, call, j)) return st;
    if (output != ILB_IP_INCOMING_LIGHT)
      return Fail(call, "output", ILB_ST_INVALID_PARAMETER,
                  std::to_string(output) + " is not 2 (incoming light, the only output rendered)");
    auto object = std::make_unique<Pass>();
    object->output = output;
    return CreatePass(j, name, pass, call, std::move(object));
  });
}

ILBStatus ILBCreateAmbientOcclusionPass(ILBJobHandle job, ILBConstString name, float maxDistance, float coneAngle,
                                        ILBPassHandle* pass) {
  return Call("ILBCreateAmbientOcclusionPass", [&]() -> ILBStatus {
    const char* call = "ILBCreateAmbientOcclusionPass";
    Job* j = nullptr;
    if (ILBStatus st = GetJob(job, call, j)) return st;
    if (ILBStatus st = NeedFinite(maxDistance, call, "maxDistance")) return st;
    if (ILBStatus st = NeedFinite(coneAngle, call, "coneAngle")) return st;
    // The number of rays starts at 0 and contrast and scale at 1; ILBSetAONumRays and
    // ILBSetAOContrast change them until the job starts.
    auto object = std::make_unique<Pass>();
    object->ambientOcclusion = true;
    object->aoDistance = maxDistance;
    object->aoCone = coneAngle;
    return CreatePass(j, name, pass, call, std::move(object));
  });
}

ILBStatus ILBSetAONumRays(ILBPassHandle pass, int32_t minRays, int32_t maxRays) {
  return Call("ILBSetAONumRays", [&]() -> ILBStatus {
    Pass* p = nullptr;
    if (ILBStatus st = GetOpenPass(pass, "ILBSetAONumRays", p)) return st;
    if (!p->ambientOcclusion)
      return Fail("ILBSetAONumRays", "pass", ILB_ST_INVALID_PARAMETER, "not an ambient-occlusion pass");
    // Equal numbers are allowed and 0 is too; only a negative minimum or a maximum below the
    // minimum is refused.
    if (minRays < 0 || maxRays < minRays)
      return Fail("ILBSetAONumRays", "minRays", ILB_ST_INVALID_PARAMETER, "needs 0 <= minRays <= maxRays");
    p->aoMinRays = minRays, p->aoMaxRays = maxRays;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetAOContrast(ILBPassHandle pass, float contrast, float scale) {
  return Call("ILBSetAOContrast", [&]() -> ILBStatus {
    Pass* p = nullptr;
    if (ILBStatus st = GetOpenPass(pass, "ILBSetAOContrast", p)) return st;
    if (!p->ambientOcclusion)
      return Fail("ILBSetAOContrast", "pass", ILB_ST_INVALID_PARAMETER, "not an ambient-occlusion pass");
    if (ILBStatus st = NeedFinite(contrast, "ILBSetAOContrast", "contrast")) return st;
    if (ILBStatus st = NeedFinite(scale, "ILBSetAOContrast", "scale")) return st;
    p->aoContrast = contrast, p->aoScale = scale;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBCreateAtlasedTextureTarget(ILBJobHandle job, ILBConstString name, int32_t width, int32_t height,
                                        int32_t maxPages, ILBTargetHandle* target) {
  return Call("ILBCreateAtlasedTextureTarget", [&] {
    return CreateTarget(job, name, width, height, maxPages, true, target, "ILBCreateAtlasedTextureTarget");
  });
}

ILBStatus ILBEnableAtlasSpatial(ILBTargetHandle target) {
  return Call("ILBEnableAtlasSpatial", [&]() -> ILBStatus {
    Target* t = nullptr;
    if (ILBStatus st = Get(target, "ILBEnableAtlasSpatial", "target", t)) return st;
    if (ILBStatus st = NotStarted(t->job, "ILBEnableAtlasSpatial", "target")) return st;
    // The order matters only when squares are packed together, which happens for atlased targets
    // alone.
    if (!t->atlased) return Fail("ILBEnableAtlasSpatial", "target", ILB_ST_INVALID_PARAMETER, "not an atlased target");
    t->spatial = true;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBCreateTextureTarget(ILBJobHandle job, ILBConstString name, int32_t width, int32_t height,
                                 ILBTargetHandle* target) {
  // Passes 0 for the pages, since the limit is read only when an atlas is packed; here the number
  // of pages follows from the number of bake instances.
  return Call("ILBCreateTextureTarget",
              [&] { return CreateTarget(job, name, width, height, 0, false, target, "ILBCreateTextureTarget"); });
}

ILBStatus ILBAddPassToTarget(ILBTargetHandle target, ILBPassHandle pass) {
  return Call("ILBAddPassToTarget", [&]() -> ILBStatus {
    const char* call = "ILBAddPassToTarget";
    Target* t = nullptr;
    Pass* p = nullptr;
    if (ILBStatus st = Get(target, call, "target", t)) return st;
    if (ILBStatus st = Get(pass, call, "pass", p)) return st;
    // Target and pass have to belong to one job: the pass is frozen when its own job starts, so
    // one from another job could still change during this bake.
    if (p->job != t->job) return Fail(call, "pass", ILB_ST_INVALID_HANDLE, "belongs to another job");
    if (ILBStatus st = NotStarted(t->job, call, "target")) return st;
    // Listed twice, a pass would gain nothing, as its page is computed once. A pass may be on
    // several targets of the job, though.
    if (std::find(t->passes.begin(), t->passes.end(), p) != t->passes.end())
      return Fail(call, "pass", ILB_ST_INVALID_PARAMETER, "already on the target");
    t->passes.push_back(p);
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBAddBakeInstance(ILBTargetHandle target, ILBInstanceHandle instance, ILBTargetEntityHandle* entity) {
  return Call("ILBAddBakeInstance", [&]() -> ILBStatus {
    const char* call = "ILBAddBakeInstance";
    Target* t = nullptr;
    Instance* i = nullptr;
    if (ILBStatus st = Get(target, call, "target", t)) return st;
    if (ILBStatus st = Get(instance, call, "instance", i)) return st;
    // RunJob looks the instance up among the surfaces made from the job's scene, so one from
    // another scene would not be found there.
    if (i->scene != t->job->scene) return Fail(call, "instance", ILB_ST_INVALID_HANDLE, "not in the job's scene");
    if (ILBStatus st = NotStarted(t->job, call, "target")) return st;
    LIGHTMAPPER_NEED(entity, call);
    auto object = std::make_unique<BakeInstance>();
    object->target = t;
    object->instance = i;
    BakeInstance* e = Register(t->manager, std::move(object));
    t->entities.push_back(e);
    *entity = ToHandle<ILBTargetEntityHandle>(e);
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetTexelScale(ILBTargetEntityHandle entity, float texelScale) {
  return Call("ILBSetTexelScale", [&]() -> ILBStatus {
    BakeInstance* e = nullptr;
    if (ILBStatus st = GetOpenEntity(entity, "ILBSetTexelScale", e)) return st;
    // The first half also refuses NaN, the second infinity.
    if (!(texelScale > 0) || !std::isfinite(texelScale))
      return Fail("ILBSetTexelScale", "texelScale", ILB_ST_INVALID_PARAMETER, "not a positive finite number");
    e->texelScale = texelScale;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBSetBakeUVSet(ILBTargetEntityHandle entity, ILBConstString uvLayerName) {
  return Call("ILBSetBakeUVSet", [&]() -> ILBStatus {
    BakeInstance* e = nullptr;
    if (ILBStatus st = GetOpenEntity(entity, "ILBSetBakeUVSet", e)) return st;
    if (ILBStatus st = NeedName(uvLayerName, "ILBSetBakeUVSet", "uvLayerName")) return st;
    // Found now so that RunJob can use the result of the same search without a test. The mesh has
    // ended, so the layer cannot disappear.
    if (e->instance->mesh->FindLayer(uvLayerName) == nullptr)
      return Fail("ILBSetBakeUVSet", "uvLayerName", ILB_ST_NOT_FOUND,
                  "the mesh has no UV layer \"" + ToUtf8(uvLayerName) + "\"");
    e->uvSet = uvLayerName;
    return ILB_ST_SUCCESS;
  });
}

// Checks the job, prepares the ray device and the workers, marks the job as running and queues it.
// Whatever can be refused comes before `started` is set, so after a failure the job can still be
// started.
ILBStatus ILBStartJob(ILBJobHandle job, int32_t showResults, int32_t destination) {
  return Call("ILBStartJob", [&]() -> ILBStatus {
    const char* call = "ILBStartJob";
    Job* j = nullptr;
    if (ILBStatus st = GetJob(job, call, j)) return st;
    if (j->started) return Fail(call, "job", ILB_ST_INVALID_STATE, "the job has been started before");
    if (showResults < 0 || showResults > 2)
      return Fail(call, "showResults", ILB_ST_INVALID_PARAMETER, std::to_string(showResults) + " is not 0, 1 or 2");
    if (destination != 1)
      return Fail(call, "destination", ILB_ST_INVALID_PARAMETER, std::to_string(destination) + " is not 1");
    Layer& layer = TheLayer();
    Manager* m = j->manager;
    // One device for each manager, made at the first start and used again by its later jobs.
    if (!m->rays) m->rays = std::make_unique<RayDevice>();
    if (!m->rays->IsValid())
      return Fail(call, "job", ILB_ST_UNKNOWN_ERROR, "no ray device: " + m->rays->LastError());
    // Shadows need the casters apart from the other occluders.
    if (!m->rays->MasksSupported())
      return Fail(call, "job", ILB_ST_UNKNOWN_ERROR,
                  "the ray tracer was built without ray masks, which shadows need: the job does not start");
    layer.EnsureWorkers();
    tbx::Task* task = new tbx::Task([j] { RunJobSafely(j); }, true);
    if (task == nullptr) return Fail(call, "job", ILB_ST_OUT_OF_MEMORY, "no memory for the job's task");
    // These flags are set before the task is queued. A worker may take the task at once and even
    // finish it; set afterwards, `running` would overwrite the false from Finish, and a wait would
    // not end.
    j->started = true;
    {
      std::lock_guard<std::mutex> guard(j->run.mutex);
      j->run.running = true;
      // The live preview's driver waits for updates and never reads progress.
      j->run.progressRead = showResults != 0 && !j->preview;
    }
    layer.tasks.Push(task, true);
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBWaitJobDone(ILBJobHandle job, int32_t timeoutMs) {
  // Returns when the job has ended, but also when there is progress or an update to read, or when
  // the time is up. Success therefore does not mean that the job is done; the caller asks
  // ILBIsJobRunning.
  Job* j = nullptr;
  {
    const ILBStatus st = Call("ILBWaitJobDone", [&]() -> ILBStatus {
      if (ILBStatus s = GetJob(job, "ILBWaitJobDone", j)) return s;
      if (!j->started) return Fail("ILBWaitJobDone", "job", ILB_ST_INVALID_STATE, "the job has not been started");
      if (timeoutMs < -1)
        return Fail("ILBWaitJobDone", "timeoutMs", ILB_ST_INVALID_PARAMETER, std::to_string(timeoutMs) + " is below -1");
      // Counted under the layer's lock, in the same hold in which the handle was found, so there
      // is no moment in which CollectManagers could free the job before this thread waits in it.
      ++j->waiters;
      return ILB_ST_SUCCESS;
    });
    if (st != ILB_ST_SUCCESS) return st;
  }
  // Without the layer's lock: other calls go on while this one waits. The job
  // lives until its manager is freed, which never happens while it runs nor
  // while a wait is counted in it.
  {
    std::unique_lock<std::mutex> lock(j->run.mutex);
    // Events count only if the caller shows progress; for others the unread ones would end each
    // wait at once. Both waits test this before they sleep, so a job that has already ended
    // returns immediately.
    const auto ready = [&] {
      return !j->run.running || (j->run.progressRead && !j->run.events.empty()) || !j->run.updates.empty();
    };
    if (timeoutMs < 0)
      j->run.changed.wait(lock, ready);
    else
      j->run.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
  }
  bool ended = false;
  {
    // The job's mutex has been released by now, which keeps the order of the two locks. Once the
    // count is lowered and this lock given up, the job may be freed, so what is needed of it is
    // read here.
    std::lock_guard<std::mutex> guard(TheLayer().lock);
    --j->waiters;
    ended = !JobRunning(j);
  }
  return AfterJobSeen(ILB_ST_SUCCESS, ended);
}

ILBStatus ILBIsJobRunning(ILBJobHandle job, int32_t* running) {
  bool ended = false;
  const ILBStatus status = Call("ILBIsJobRunning", [&]() -> ILBStatus {
    Job* j = nullptr;
    if (ILBStatus st = GetJob(job, "ILBIsJobRunning", j)) return st;
    LIGHTMAPPER_NEED(running, "ILBIsJobRunning");
    // The two answers may differ: while the last progress is unread the caller still hears
    // "running", yet `ended` is true, because the worker has finished and the idle threads can be
    // stopped.
    std::lock_guard<std::mutex> guard(j->run.mutex);
    *running = j->run.Busy() ? 1 : 0;
    ended = !j->run.running;
    return ILB_ST_SUCCESS;
  });
  return AfterJobSeen(status, ended);
}

ILBStatus ILBIsJobCompleted(ILBJobHandle job, int32_t* completed) {
  bool ended = false;
  const ILBStatus status = Call("ILBIsJobCompleted", [&]() -> ILBStatus {
    Job* j = nullptr;
    if (ILBStatus st = GetJob(job, "ILBIsJobCompleted", j)) return st;
    LIGHTMAPPER_NEED(completed, "ILBIsJobCompleted");
    // Completed turns to 1 only after the visible progress has been read, the opposite of what
    // ILBIsJobRunning says at that moment, so a loop on either of them stops at the same point.
    std::lock_guard<std::mutex> guard(j->run.mutex);
    *completed = j->run.completed && !j->run.Busy() ? 1 : 0;
    ended = !j->run.running;
    return ILB_ST_SUCCESS;
  });
  return AfterJobSeen(status, ended);
}

ILBStatus ILBJobHasNewProgress(ILBJobHandle job, int32_t* newActivity, int32_t* newProgress) {
  return Call("ILBJobHasNewProgress", [&]() -> ILBStatus {
    Job* j = nullptr;
    if (ILBStatus st = GetJob(job, "ILBJobHasNewProgress", j)) return st;
    LIGHTMAPPER_NEED(newActivity, "ILBJobHasNewProgress");
    LIGHTMAPPER_NEED(newProgress, "ILBJobHasNewProgress");
    std::lock_guard<std::mutex> guard(j->run.mutex);
    // Only looks and takes nothing. The next event is compared with the activity read last: after
    // "Packing lightmaps" at 0, a waiting "Packing lightmaps" at 100 is new progress but no new
    // activity.
    const auto& events = j->run.events;
    *newActivity = !events.empty() && events.front().first != j->run.activity ? 1 : 0;
    *newProgress = events.empty() ? 0 : 1;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBGetJobProgress(ILBJobHandle job, ILBStringHandle* activity, int32_t* percent) {
  return Call("ILBGetJobProgress", [&]() -> ILBStatus {
    Job* j = nullptr;
    if (ILBStatus st = GetJob(job, "ILBGetJobProgress", j)) return st;
    LIGHTMAPPER_NEED(activity, "ILBGetJobProgress");
    LIGHTMAPPER_NEED(percent, "ILBGetJobProgress");
    std::string text;
    {
      std::lock_guard<std::mutex> guard(j->run.mutex);
      // Takes one event a call, so a caller reads until ILBJobHasNewProgress says there are no
      // more. With an empty queue the last values are given again.
      if (!j->run.events.empty()) {
        std::tie(j->run.activity, j->run.percent) = j->run.events.front();
        j->run.events.pop_front();
      }
      // Copied, so that the string object is made after the job's mutex has been released and the
      // worker is not held up meanwhile.
      text = j->run.activity;
      *percent = j->run.percent;
    }
    *activity = NewString(j->manager, ToUtf16(text));
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBGetJobResult(ILBJobHandle job, int32_t* result) {
  bool ended = false;
  const ILBStatus status = Call("ILBGetJobResult", [&]() -> ILBStatus {
    Job* j = nullptr;
    if (ILBStatus st = GetJob(job, "ILBGetJobResult", j)) return st;
    LIGHTMAPPER_NEED(result, "ILBGetJobResult");
    // Ended takes the job's mutex and gives it back, so it has to come before the guard on the
    // next line; the mutex cannot be taken twice by one thread.
    if (ILBStatus st = Ended(j, "ILBGetJobResult", "job")) return st;
    std::lock_guard<std::mutex> guard(j->run.mutex);
    *result = j->run.result;
    ended = !j->run.running;
    return ILB_ST_SUCCESS;
  });
  return AfterJobSeen(status, ended);
}

ILBStatus ILBGetJobUpdate(ILBJobHandle job, int32_t* hasUpdate, ILBJobUpdateHandle* update) {
  return Call("ILBGetJobUpdate", [&]() -> ILBStatus {
    Job* j = nullptr;
    if (ILBStatus st = GetJob(job, "ILBGetJobUpdate", j)) return st;
    LIGHTMAPPER_NEED(hasUpdate, "ILBGetJobUpdate");
    LIGHTMAPPER_NEED(update, "ILBGetJobUpdate");
    std::lock_guard<std::mutex> guard(j->run.mutex);
    *hasUpdate = j->run.updates.empty() ? 0 : 1;
    *update = nullptr;
    // Fetching takes the update from the queue but does not destroy it: the handle stays good
    // until ILBDestroyUpdate or the end of the manager. Without an update the caller gets 0 and a
    // null handle.
    if (!j->run.updates.empty()) {
      *update = ToHandle<ILBJobUpdateHandle>(j->run.updates.front());
      j->run.updates.pop_front();
    }
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBGetJobUpdateType(ILBJobUpdateHandle update, int32_t* type) {
  return Call("ILBGetJobUpdateType", [&]() -> ILBStatus {
    Update* u = nullptr;
    if (ILBStatus st = Get(update, "ILBGetJobUpdateType", "update", u)) return st;
    LIGHTMAPPER_NEED(type, "ILBGetJobUpdateType");
    *type = u->type;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBGetUpdateLightSource(ILBJobUpdateHandle update, ILBLightHandle* light) {
  return Call("ILBGetUpdateLightSource", [&]() -> ILBStatus {
    Update* u = nullptr;
    if (ILBStatus st = Get(update, "ILBGetUpdateLightSource", "update", u)) return st;
    LIGHTMAPPER_NEED(light, "ILBGetUpdateLightSource");
    // A camera update carries no light, so the caller should look at the type first.
    if (u->light == nullptr)
      return Fail("ILBGetUpdateLightSource", "update", ILB_ST_INVALID_PARAMETER, "not a light update");
    *light = ToHandle<ILBLightHandle>(u->light);
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBGetUpdateCamera(ILBJobUpdateHandle update, ILBCameraHandle* camera) {
  return Call("ILBGetUpdateCamera", [&]() -> ILBStatus {
    Update* u = nullptr;
    if (ILBStatus st = Get(update, "ILBGetUpdateCamera", "update", u)) return st;
    LIGHTMAPPER_NEED(camera, "ILBGetUpdateCamera");
    // The reverse case: an update about a light has no camera.
    if (u->camera == nullptr)
      return Fail("ILBGetUpdateCamera", "update", ILB_ST_INVALID_PARAMETER, "not a camera update");
    *camera = ToHandle<ILBCameraHandle>(u->camera);
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBDestroyUpdate(ILBJobUpdateHandle update) {
  return Call("ILBDestroyUpdate", [&]() -> ILBStatus {
    Update* u = nullptr;
    if (ILBStatus st = Get(update, "ILBDestroyUpdate", "update", u)) return st;
    {
      // An update that was not fetched yet is still in the queue and has to leave it first. This
      // needs the job's mutex, because ILBWaitJobDone reads the queue without the layer's lock.
      std::lock_guard<std::mutex> guard(u->job->run.mutex);
      auto& queue = u->job->run.updates;
      queue.erase(std::remove(queue.begin(), queue.end(), u), queue.end());
    }
    TheLayer().table.erase(u->id);
    auto& owned = u->manager->owned;
    // Destroys the update, so it comes last, after its id and manager have been read.
    owned.erase(std::find_if(owned.begin(), owned.end(), [&](const auto& o) { return o.get() == u; }));
    return ILB_ST_SUCCESS;
  });
}

// --- Results -----------------------------------------------------------------

namespace {

// The checks shared by both readers. There is no question whether the job has ended: a framebuffer
// can be made only after the end, and a job does not run twice, so the page is final.
ILBStatus GetRegion(ILBFramebufferHandle framebuffer, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                    int32_t channels, const void* target, const char* call, Framebuffer*& f) {
  if (ILBStatus st = Get(framebuffer, call, "framebuffer", f)) return st;
  const Page& page = f->target->pages[f->index];
  // The right and lower ends are exclusive and an empty region is refused. A whole page of 512 x
  // 256 is read with 0, 0, 512, 256.
  if (x0 < 0 || x1 > page.width || x0 >= x1)
    return Fail(call, "x0", ILB_ST_INVALID_PARAMETER,
                "columns " + std::to_string(x0) + " to " + std::to_string(x1) + " are not within 0 to " +
                    std::to_string(page.width));
  if (y0 < 0 || y1 > page.height || y0 >= y1)
    return Fail(call, "y0", ILB_ST_INVALID_PARAMETER,
                "rows " + std::to_string(y0) + " to " + std::to_string(y1) + " are not within 0 to " +
                    std::to_string(page.height));
  if (channels != ILB_CS_RGB)
    return Fail(call, "channels", ILB_ST_INVALID_PARAMETER, std::to_string(channels) + " is not 5 (RGB)");
  return NeedPointer(target, call, "target");
}

// The texel value the framebuffer holds: an ambient-occlusion pass reads its
// occlusion in every channel.
template <typename Out>
void ReadRegion(const Framebuffer* f, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Out&& out) {
  // Calls `out` with a running number and a value, row by row from `y0`, three values a texel. The
  // caller's buffer is thus filled without gaps: a region of 2 x 2 takes 12 values, numbered 0 to
  // 11, wherever it lies on the page.
  const Page& page = f->target->pages[f->index];
  size_t k = 0;
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x)
      for (int c = 0; c < 3; ++c, ++k)
        out(k, f->pass->ambientOcclusion ? (page.ao.empty() ? 0.0f : page.ao[static_cast<size_t>(y) * page.width + x])
                                         : page.rgb[(static_cast<size_t>(y) * page.width + x) * 3 + c]);
}

}  // namespace

ILBStatus ILBGetFramebufferCount(ILBTargetHandle target, int32_t* count) {
  return Call("ILBGetFramebufferCount", [&]() -> ILBStatus {
    Target* t = nullptr;
    if (ILBStatus st = Get(target, "ILBGetFramebufferCount", "target", t)) return st;
    LIGHTMAPPER_NEED(count, "ILBGetFramebufferCount");
    // The pages are made by the worker and must not be counted while it may still add some.
    if (ILBStatus st = Ended(t->job, "ILBGetFramebufferCount", "target")) return st;
    *count = static_cast<int32_t>(t->pages.size());
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBGetFramebuffer(ILBTargetHandle target, ILBPassHandle pass, int32_t index,
                            ILBFramebufferHandle* framebuffer) {
  return Call("ILBGetFramebuffer", [&]() -> ILBStatus {
    const char* call = "ILBGetFramebuffer";
    Target* t = nullptr;
    Pass* p = nullptr;
    if (ILBStatus st = Get(target, call, "target", t)) return st;
    if (ILBStatus st = Get(pass, call, "pass", p)) return st;
    // A page holds results only for the passes of its target, so a pass of another one is refused
    // even if it belongs to the same job.
    if (std::find(t->passes.begin(), t->passes.end(), p) == t->passes.end())
      return Fail(call, "pass", ILB_ST_INVALID_PARAMETER, "not a pass of the target");
    if (ILBStatus st = Ended(t->job, call, "target")) return st;
    // Negative numbers are ruled out before the cast to an unsigned type. The index is stored and
    // used without a check from then on, as the pages do not change after the job.
    if (index < 0 || static_cast<size_t>(index) >= t->pages.size())
      return Fail(call, "index", ILB_ST_INVALID_PARAMETER,
                  std::to_string(index) + " is not below the framebuffer count " + std::to_string(t->pages.size()));
    LIGHTMAPPER_NEED(framebuffer, call);
    auto object = std::make_unique<Framebuffer>();
    object->target = t;
    object->pass = p;
    object->index = index;
    *framebuffer = ToHandle<ILBFramebufferHandle>(Register(t->manager, std::move(object)));
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBGetResolution(ILBFramebufferHandle framebuffer, int32_t* width, int32_t* height) {
  return Call("ILBGetResolution", [&]() -> ILBStatus {
    Framebuffer* f = nullptr;
    // The size comes from the page and not from the target: pages may be lower than the target,
    // and without an atlas they are as large as their single square.
    if (ILBStatus st = Get(framebuffer, "ILBGetResolution", "framebuffer", f)) return st;
    LIGHTMAPPER_NEED(width, "ILBGetResolution");
    LIGHTMAPPER_NEED(height, "ILBGetResolution");
    *width = f->target->pages[f->index].width;
    *height = f->target->pages[f->index].height;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBReadRegionLDR(ILBFramebufferHandle framebuffer, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                           int32_t channels, float gamma, unsigned char* target) {
  return Call("ILBReadRegionLDR", [&]() -> ILBStatus {
    Framebuffer* f = nullptr;
    if (ILBStatus st = GetRegion(framebuffer, x0, y0, x1, y1, channels, target, "ILBReadRegionLDR", f)) return st;
    if (!(gamma > 0) || !std::isfinite(gamma))
      return Fail("ILBReadRegionLDR", "gamma", ILB_ST_INVALID_PARAMETER, "not a positive finite number");
    // The exponent that encodes linear light. With a gamma of 2 a value of 0.25 becomes 0.5, then
    // 127.5, and is stored as 128; values above 1 are stored as 255.
    const float power = 1.0f / gamma;
    ReadRegion(f, x0, y0, x1, y1, [&](size_t k, float value) {
      const float v = std::clamp(value, 0.0f, 1.0f);  // NaN too: clamp keeps it, the test below does not
      target[k] = static_cast<unsigned char>(v > 0 ? std::lround(std::min(255.0f, std::pow(v, power) * 255.0f)) : 0);
    });
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBReadRegionHDR(ILBFramebufferHandle framebuffer, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                           int32_t channels, float* target) {
  return Call("ILBReadRegionHDR", [&]() -> ILBStatus {
    Framebuffer* f = nullptr;
    if (ILBStatus st = GetRegion(framebuffer, x0, y0, x1, y1, channels, target, "ILBReadRegionHDR", f)) return st;
    // Values go out as the page holds them, linear and not limited to 1, which is what sets this
    // apart from the reader above.
    ReadRegion(f, x0, y0, x1, y1, [&](size_t k, float value) { target[k] = value; });
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBDestroyFramebuffer(ILBFramebufferHandle framebuffer) {
  return Call("ILBDestroyFramebuffer", [&]() -> ILBStatus {
    Framebuffer* f = nullptr;
    if (ILBStatus st = Get(framebuffer, "ILBDestroyFramebuffer", "framebuffer", f)) return st;
    // Removes the view only; the page stays with its target and can be opened again. The entry in
    // the table goes first, while the id can still be read.
    TheLayer().table.erase(f->id);
    auto& owned = f->manager->owned;
    owned.erase(std::find_if(owned.begin(), owned.end(), [&](const auto& o) { return o.get() == f; }));
    return ILB_ST_SUCCESS;
  });
}

ILBStatus ILBGetAtlasInformation(ILBTargetEntityHandle entity, int32_t* page, ILBVec2* offset, ILBVec2* scale) {
  return Call("ILBGetAtlasInformation", [&]() -> ILBStatus {
    const char* call = "ILBGetAtlasInformation";
    BakeInstance* e = nullptr;
    if (ILBStatus st = Get(entity, call, "entity", e)) return st;
    LIGHTMAPPER_NEED(page, call);
    LIGHTMAPPER_NEED(offset, call);
    LIGHTMAPPER_NEED(scale, call);
    if (ILBStatus st = Ended(e->target->job, call, "entity")) return st;
    // Ended lets a job pass that failed before this instance was given a page, and then there is
    // no page to divide by.
    if (e->page < 0) return Fail(call, "entity", ILB_ST_INVALID_STATE, "the job did not place it");
    const Page& p = e->target->pages[e->page];
    *page = e->page;
    // The square's size and corner as fractions of its page. A square of 128 at (256, 0) on a page
    // of 512 x 256 has the scale (0.25, 0.5) and the offset (0.5, 0). Both axes are needed because
    // pages need not be square.
    scale->x = static_cast<float>(e->side) / static_cast<float>(p.width);
    scale->y = static_cast<float>(e->side) / static_cast<float>(p.height);
    offset->x = static_cast<float>(e->x) / static_cast<float>(p.width);
    offset->y = static_cast<float>(e->y) / static_cast<float>(p.height);
    return ILB_ST_SUCCESS;
  });
}

// --- Test entries ------------------------------------------------------------

namespace platform::lightmapper_testing {

void SetWorkerCount(int count) {
  std::lock_guard<std::mutex> guard(TheLayer().lock);
  // At least one worker. Without running workers the number is only noted, and the next start uses
  // it.
  TheLayer().SetWorkers(std::max(1, count));
}

void StopWorkers() {
  // Unlike StopIdleWorkers, this does not ask whether a job is running.
  std::unique_ptr<tbx::TaskDirector<tbx::TaskWorker>> stopping;
  {
    std::lock_guard<std::mutex> guard(TheLayer().lock);
    stopping = std::move(TheLayer().workers);
  }
  // Joined outside the layer's lock, which a worker's task may be waiting for.
  stopping.reset();
}

// Lets a test see whether idle workers were stopped after a job's end, without starting them the
// way GetWorkerCount does.
bool HasWorkers() {
  std::lock_guard<std::mutex> guard(TheLayer().lock);
  return TheLayer().workers != nullptr;
}

void SetRayMemoryLimit(size_t bytes) { platform::lightmapper::SetRayMemoryLimit(bytes); }

int GetWorkerCount() {
  std::lock_guard<std::mutex> guard(TheLayer().lock);
  Layer& layer = TheLayer();
  // Asking starts the workers when there are none, so the answer is the director's own count and
  // not just the number that was noted.
  layer.EnsureWorkers();
  return layer.workers->GetWorkerCount();
}

ILBStatus EndJobWith(ILBJobHandle job, int32_t result) {
  return Call("EndJobWith", [&]() -> ILBStatus {
    Job* j = nullptr;
    if (ILBStatus st = GetJob(job, "EndJobWith", j)) return st;
    // Negative numbers are kept for "no forced result". RunJob looks at the value when it begins,
    // so it has to be set before ILBStartJob.
    if (result < 0) return Fail("EndJobWith", "result", ILB_ST_INVALID_PARAMETER, "negative");
    j->forcedResult = result;
    return ILB_ST_SUCCESS;
  });
}

void RecordCalls(bool on) {
  std::lock_guard<std::mutex> guard(TheLayer().lock);
  Layer& layer = TheLayer();
  // Switching on clears the journal only when it was off, so a second switch keeps what was
  // recorded. Switching off leaves the entries to be taken.
  if (on && !layer.recording) layer.journal.clear();
  layer.recording = on;
}

std::vector<std::string> TakeRecordedCalls() {
  std::lock_guard<std::mutex> guard(TheLayer().lock);
  // Hands the entries over and leaves the journal empty, so each is returned once; recording goes
  // on if it was on.
  return std::exchange(TheLayer().journal, {});
}

ILBStatus InspectCamera(ILBCameraHandle camera, float& fov, float& pixelAspect) {
  return Call("InspectCamera", [&]() -> ILBStatus {
    Camera* c = nullptr;
    if (ILBStatus st = Get(camera, "InspectCamera", "camera", c)) return st;
    fov = c->fov;
    pixelAspect = c->aspect;
    return ILB_ST_SUCCESS;
  });
}

ILBStatus CancelJob(ILBJobHandle job) {
  return Call("CancelJob", [&]() -> ILBStatus {
    Job* j = nullptr;
    if (ILBStatus st = GetJob(job, "CancelJob", j)) return st;
    // Only raises the flag. The job notices at its next check and ends with ILB_JS_CANCELLED, so
    // the caller still has to wait for it.
    j->run.cancel = true;
    return ILB_ST_SUCCESS;
  });
}

namespace {

// Called with the layer's lock held, as it registers an object. The update gets its handle before
// it enters the queue, so a reader can fetch it at once.
ILBStatus QueueUpdate(Job* j, int32_t type, Light* light, Camera* camera) {
  if (!j->preview) return Fail("QueueUpdate", "job", ILB_ST_INVALID_PARAMETER, "not a live-preview job");
  auto object = std::make_unique<Update>();
  object->job = j;
  object->type = type;
  object->light = light;
  object->camera = camera;
  Update* u = Register(j->manager, std::move(object));
  {
    std::lock_guard<std::mutex> guard(j->run.mutex);
    j->run.updates.push_back(u);
  }
  // Wakes an ILBWaitJobDone, which returns early when an update is waiting.
  j->run.changed.notify_all();
  return ILB_ST_SUCCESS;
}

}  // namespace

ILBStatus QueueLightUpdate(ILBJobHandle job, ILBLightHandle light) {
  return Call("QueueLightUpdate", [&]() -> ILBStatus {
    Job* j = nullptr;
    Light* l = nullptr;
    if (ILBStatus st = GetJob(job, "QueueLightUpdate", j)) return st;
    if (ILBStatus st = Get(light, "QueueLightUpdate", "light", l)) return st;
    // The update points at both the job and the light, so they have to be freed together.
    if (ILBStatus st = SameManager(j, l, "QueueLightUpdate", "light")) return st;
    return QueueUpdate(j, ILB_UT_LIGHT_MODIFIED, l, nullptr);
  });
}

ILBStatus QueueCameraUpdate(ILBJobHandle job, ILBCameraHandle camera) {
  return Call("QueueCameraUpdate", [&]() -> ILBStatus {
    Job* j = nullptr;
    Camera* c = nullptr;
    if (ILBStatus st = GetJob(job, "QueueCameraUpdate", j)) return st;
    if (ILBStatus st = Get(camera, "QueueCameraUpdate", "camera", c)) return st;
    // As for lights: job and camera must share a manager.
    if (ILBStatus st = SameManager(j, c, "QueueCameraUpdate", "camera")) return st;
    return QueueUpdate(j, ILB_UT_CAMERA_CHANGED, nullptr, c);
  });
}

int GetManagerCount() {
  std::lock_guard<std::mutex> guard(TheLayer().lock);
  // Managers whose jobs have ended still count until the next one is created, since that is when
  // they are collected.
  return static_cast<int>(TheLayer().managers.size());
}

ILBStatus InspectScene(ILBSceneHandle scene, SceneInfo& info) {
  // Fills `info` from scratch. Positions and indices are passed as pointers into the instances, so
  // they are good only as long as the scene's manager lives; names and numbers are copies.
  return Call("InspectScene", [&]() -> ILBStatus {
    Scene* s = nullptr;
    if (ILBStatus st = Get(scene, "InspectScene", "scene", s)) return st;
    info = SceneInfo{};
    info.name = s->name;
    info.upVector = s->up;
    info.ended = s->ended;
    // A scene does not list its meshes, so they are gathered from the instances: each once, in the
    // order of first use. A mesh without an instance here does not appear.
    std::vector<const Mesh*> meshes;
    for (const Instance* i : s->instances) {
      InstanceInfo in;
      in.name = i->name;
      in.mesh = i->mesh->name;
      in.renderStats = i->renderStats;
      in.transform = i->transform;
      in.positions = i->worldPositions.data;
      in.positionBytes = i->worldPositions.bytes;
      in.indices = i->indices.data();
      in.vertexCount = static_cast<int32_t>(i->mesh->VertexCount());
      in.triangleCount = static_cast<int32_t>(i->indices.size() / 3);
      in.worldArea = static_cast<float>(i->worldArea);
      info.instances.push_back(in);
      if (std::find(meshes.begin(), meshes.end(), i->mesh) == meshes.end()) meshes.push_back(i->mesh);
    }
    for (const Mesh* m : meshes) {
      MeshInfo mi;
      mi.name = m->name;
      mi.vertexCount = static_cast<int32_t>(m->VertexCount());
      for (const auto& group : m->groups) {
        // Summed over the groups, to be set beside the triangle count of the instances, which
        // comes from their joined indices.
        mi.triangleCount += static_cast<int32_t>(group.indices.size() / 3);
        mi.materialGroups.push_back(group.material);
      }
      for (const auto& layer : m->layers) mi.uvLayers.push_back(layer.name);
      mi.hasTangents = m->hasTangents;
      info.meshes.push_back(mi);
    }
    for (const Material* m : s->materials) {
      MaterialInfo mi;
      mi.name = m->name;
      for (int c = 0; c < 8; ++c) {
        mi.colors[c] = m->colors[c];
        mi.scales[c] = m->scales[c];
        if (m->textures[c] != nullptr) mi.textures[c] = m->textures[c]->name;
        mi.uvLayers[c] = m->uvLayers[c];
      }
      mi.alphaAsTransparency = m->alphaAsTransparency;
      info.materials.push_back(mi);
    }
    // Textures belong to the manager, so those used by its other scenes are listed too, in the
    // order they were begun.
    for (const Texture* t : s->manager->textureOrder)
      info.textures.push_back(TextureInfo{t->name, t->width, t->height, t->format, t->bytes.size(), t->ended});
    for (const Light* l : s->lights)
      info.lights.push_back(LightInfo{l->name, l->bake.type, ToHandle<ILBLightHandle>(l),
                                      l->skyTexture != nullptr ? l->skyTexture->name : std::u16string(), l->skyFilter,
                                      l->volumeType});
    for (const Camera* c : s->cameras) info.cameras.push_back(c->name);
    return ILB_ST_SUCCESS;
  });
}

ILBStatus InspectTargets(ILBJobHandle job, std::vector<TargetInfo>& targets) {
  return Call("InspectTargets", [&]() -> ILBStatus {
    Job* j = nullptr;
    if (ILBStatus st = GetJob(job, "InspectTargets", j)) return st;
    std::lock_guard<std::mutex> guard(j->run.mutex);  // placements are the job's until it ends
    // The guard above stays in place for the whole copy. A job that was not started is accepted
    // and shows its entities with page -1; after the end they carry their places.
    if (j->run.running) return Fail("InspectTargets", "job", ILB_ST_INVALID_STATE, "the job runs");
    targets.clear();
    for (const Target* t : j->targets) {
      TargetInfo ti;
      ti.name = t->name;
      ti.width = t->width;
      ti.height = t->height;
      ti.atlased = t->atlased;
      ti.spatial = t->spatial;
      for (const Pass* p : t->passes) ti.passes.push_back(p->name);
      for (const BakeInstance* e : t->entities)
        ti.bakeInstances.push_back(
            BakeInstanceInfo{e->instance->name, e->uvSet, e->texelScale, e->side, e->page, e->x, e->y});
      targets.push_back(ti);
    }
    return ILB_ST_SUCCESS;
  });
}

}  // namespace platform::lightmapper_testing
