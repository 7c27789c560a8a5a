// The morphing mesh: its targets built from a morph controller and checked
// against the base, the checked weight accessors, its own buffers over the
// base's streams, and the blend of positions and normals into them.
#include "orvane/collada/CColladaMorphingMesh.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "controllerNesting.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/CColladaOnDemandReader.h"
#include "orvane/os.h"
#include "orvane/video/CStreamBufferProvider.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::collada {
namespace {

// Guards the first load of every morph record.
std::mutex& morphMutex() {
  static std::mutex mutex;
  return mutex;
}

// Statuses of the blended streams' storage.
constexpr u32 kStorageFilled = 4;   // the streams point to storage to fill
// Returned when a buffer needs no work from the caller, and also when it is not set up or no
// storage could be had.
constexpr u32 kNothingToDo = 16;

// The blend copies 12 raw bytes per element, so every stream it reads or writes has to pass this
// test.
bool isFloat3(const video::SVertexStream& stream) {
  return stream.ValueType == video::EVAVT_FLOAT && stream.ArraySize == 3;
}

// An entry without a buffer counts as no normals, so callers have a single null test for both
// cases.
const video::SVertexStreamEntry* normalStream(const video::CVertexStreams& streams) {
  const video::SVertexStreamEntry* entry = streams.cfind(video::EVA_NORMAL);
  return entry != streams.end() && entry->Buffer ? entry : nullptr;
}

// out = source x weight over `count` elements (zeros for weight 0; a block
// copy for weight 1 when both are packed).
void scaleInto(u8* out, u16 outStride, const u8* source, u16 sourceStride, u32 count, f32 weight) {
  // Only packed streams can be copied as one block: 100 elements are 1200 bytes. With a wider
  // stride, the copy would overwrite whatever is interleaved between the elements.
  if (weight == 1.0f && outStride == 12 && sourceStride == 12) {
    std::memcpy(out, source, static_cast<size_t>(count) * 12);
    return;
  }
  for (u32 v = 0; v < count; ++v, out += outStride, source += sourceStride) {
    f32 value[3];
    // Going through memcpy avoids any demand on the alignment of the stream data, and only the
    // element's 12 bytes are written.
    std::memcpy(value, source, sizeof(value));
    for (f32& c : value) c = weight == 1.0f ? c : c * weight;
    std::memcpy(out, value, sizeof(value));
  }
}

// out += source x weight over `count` elements; nothing for weight 0.
void addInto(u8* out, u16 outStride, const u8* source, u16 sourceStride, u32 count, f32 weight) {
  if (weight == 0.0f) return;
  for (u32 v = 0; v < count; ++v, out += outStride, source += sourceStride) {
    f32 sum[3], value[3];
    std::memcpy(sum, out, sizeof(sum));
    std::memcpy(value, source, sizeof(value));
    // A sum of 1.0 with a source value of 4.0 at weight 0.25 becomes 2.0. The output must already
    // hold a first element written by scaleInto.
    for (int c = 0; c < 3; ++c) sum[c] += weight == 1.0f ? value[c] : value[c] * weight;
    std::memcpy(out, sum, sizeof(sum));
  }
}

// Storage of its own for the blended streams: one vertex buffer of the
// settings' usage over a host block (which the mesh maps to blend and the
// driver draws from or uploads), the streams laid out interleaved in it.
bool setUpOwnStorage(video::IVideoDriver* driver, video::CVertexStreams& streams, u32 vertexCount,
                     const CMorphingMesh::SStorageSettings& settings) {
  // Only the blended attributes get room in the new buffer; the other streams keep the buffers
  // they have.
  const u32 mask = streams.getAttributeMask() & CMorphingMesh::BLENDED_ATTRIBUTES;
  const u16 stride = streams.computeInterleavedLayout(mask);
  // Computed in 64 bits because the description holds 32: a stride of 24 and 1000 vertices need
  // 24000 bytes, and a size that does not fit is refused, not cut short.
  const u64 size = u64{stride} * vertexCount;
  if (!driver || size == 0 || size > 0xFFFFFFFFu) return false;
  video::SBufferDescription description;
  description.Kind = video::EBK_VERTEX_DATA;
  description.Usage = static_cast<u8>(settings.Usage);
  description.Size = static_cast<u32>(size);
  // The trailing parentheses zero the block, so it has defined contents before the first blend. A
  // failed allocation gives null and is handled below.
  description.ClientData = new (std::nothrow) u8[size]();
  description.TakeOwnership = 1;
  if (!description.ClientData) return false;
  video::IBufferPtr buffer;
  if (!driver->createBuffer(buffer, description) || !buffer) {
    // The block is freed here only when no buffer exists. A buffer that was created has taken
    // ownership of it, even if the call reported failure.
    if (!buffer) delete[] static_cast<u8*>(description.ClientData);
    return false;
  }
  streams.setStreamsBuffer(buffer, stride, 0, mask);
  return true;
}

}  // namespace

CMorphingMesh::CMorphingMesh(CColladaDatabase& database, video::IVideoDriver* driver, const u8* controller,
                             CRootSceneNode* owner)
    : IColladaMesh(database),
      FileName(database.getFileName() ? database.getFileName() : ""),
      ControllerRecord(controller) {
  TBX_ASSERT_MSG(owner, "a morphing mesh is built into a root");
  const res::view view = database.getView();
  if (!controller || !view.holds(controller, SController::kSize)) {
    refuse("its controller lies outside the document");
    return;
  }
  if (const char* id = view.text(controller + SController::kId)) ObjectId = id;
  // Points into the ObjectId string, so ObjectId must not change while the mesh lives.
  mObjectId = ObjectId.c_str();
  mObjectName = view.text(controller + SController::kName);
  auto* record = const_cast<u8*>(view.reference(controller + SController::kData, res::ondemand::kRecordSize));
  if (!record || !res::isRecord(record)) {
    refuse("it has no morph data");
    return;
  }
  Record = res::onDemandPointer<SMorph>(record);
  if (!res::data(record)) {
    // The lock covers only the load and ends before buildTargets. A base that is itself a morph
    // comes back to this constructor on the same thread, and std::mutex must not be locked twice
    // by one thread.
    const std::lock_guard<std::mutex> lock(morphMutex());
    if (!res::data(record)) {
      CColladaOnDemandReader reader(database.getCollada());
      res::load(record, reader, 0, res::onDemandTraits<SMorph>::type);
    }
  }
  const res::span chunk = res::dataSpan(record);
  // A view over the loaded chunk alone, so the references in the morph data are resolved and
  // checked against that chunk and not against the whole document.
  const res::view within(&chunk, 1);
  if (!chunk.begin || !within.holds(chunk.begin, SMorph::kSize)) {
    refuse("its morph data could not be loaded");
    return;
  }
  // Asked before this mesh opens its own nesting scope. The scope lasts through buildTargets,
  // where a controller used as base runs this constructor again, so a cycle ends here instead of
  // recursing without limit.
  if (SControllerNestingScope::isTooDeep()) {
    refuse("its base is a chain of controllers too deep, or one that leads back to itself");
    return;
  }
  SControllerNestingScope nesting;
  buildTargets(database, driver, chunk.begin, within, owner);
}

// Takes finished targets instead of a controller record. Element 0 is the base, whatever weight it
// came with, and the same checks apply as for targets read from a document.
CMorphingMesh::CMorphingMesh(const CColladaDatabase& database, const char* objectId, std::vector<STarget> targets,
                             bool normalized)
    : IColladaMesh(database),
      ObjectId(objectId ? objectId : ""),
      FileName(database.getFileName() ? database.getFileName() : ""),
      Targets(std::move(targets)),
      Normalized(normalized) {
  mObjectId = ObjectId.c_str();
  if (!Targets.empty()) Targets[0].Weight = 1.0f;
  char why[200];
  if (const char* problem = checkTargets(why)) {
    refuse(problem);
    return;
  }
  // One entry for each buffer of the base; the mesh buffers themselves are created later by
  // initRenderBuffers.
  Buffers.resize(getMeshBufferCount());
}

CMorphingMesh::~CMorphingMesh() {
  // A null Resource in the key means that this mesh holds no entry in the shared cache, so there
  // is nothing to give back.
  if (SharedKey.Resource) CSharedProcessBufferCache::instance().release(SharedKey);
  Record.reset();
  Buffers.clear();
  Storage.clear();
  Targets.clear();
}

// Leaves the mesh empty but usable: it then reports no buffers, null mesh buffers and an empty
// box. The text is only logged, so it may lie in a caller's local array.
void CMorphingMesh::refuse(const char* why) {
  os::logf(ELL_ERROR, "database %s: morph %s is refused: %s", FileName.c_str(), ObjectId.c_str(), why);
  Targets.clear();
  Buffers.clear();
}

void CMorphingMesh::buildTargets(CColladaDatabase& database, video::IVideoDriver* driver, const u8* morph,
                                 const res::view& within, CRootSceneNode* owner) {
  // Method 0 makes the blend normalized: the base then gets what the target weights leave of 1.
  // With any other value the base keeps weight 1 and the targets are added to it.
  Normalized = res::readS32(morph + SMorph::kMethod) == 0;
  const char* source = within.text(morph + SMorph::kSource);
  if (!source || source[0] != '#') {
    refuse("its source is not a local reference ('#' and an id)");
    return;
  }
  const s32 count = res::readS32(morph + SMorph::kTargetCount);
  // Rejected before the conversion to size_t, which would turn -1 into a huge count.
  if (count < 0) {
    refuse("its target count is negative");
    return;
  }
  const size_t n = static_cast<size_t>(count);
  // Both lists are checked over their full length here, so the loop below can index them freely.
  // With no targets both stay null, which is accepted.
  const u8* indices = n ? within.reference(morph + SMorph::kTargets, n * SMorph::kTargetSize) : nullptr;
  const u8* weights = n ? within.reference(morph + SMorph::kWeights, n * sizeof(f32)) : nullptr;
  if (n && (!indices || !weights)) {
    refuse("its target or weight list lies outside its data");
    return;
  }

  // The name after '#' is looked up among the geometries first, so one that matches both a
  // geometry and a controller gives the geometry. The controller path allows a morph over another
  // controller.
  scene::IMeshPtr base = database.constructGeometryById(driver, source + 1);
  if (!base) base = database.constructControllerById(driver, source + 1, owner);
  if (!base) {
    refuse("its base mesh could not be built");
    return;
  }
  std::vector<STarget> targets;
  targets.reserve(n + 1);
  // The base takes element 0, so target k of the record becomes Targets[k + 1], and weight index 1
  // is the record's first target.
  targets.push_back({base, 1.0f});
  const u32 geometries = database.getGeometryCount();
  for (size_t k = 0; k < n; ++k) {
    // A geometry index of the document.
    const auto index = static_cast<s64>(res::read64(indices + k * SMorph::kTargetSize));
    // Both bounds are tested on the 64-bit value before it is narrowed to s32, so a large index
    // cannot wrap round to a valid one.
    const u8* geometry = index >= 0 && index < geometries ? database.getGeometry(static_cast<s32>(index)) : nullptr;
    scene::IMeshPtr mesh = geometry && res::read32(geometry + SGeometry::kNonMesh) == 0
                               ? database.getFactory()->createMesh(database, driver, geometry)
                               : nullptr;
    if (!mesh) {
      char why[96];
      std::snprintf(why, sizeof(why), "target %zu (geometry %lld) could not be built", k,
                    static_cast<long long>(index));
      refuse(why);
      return;
    }
    targets.push_back({mesh, res::readF32(weights + k * sizeof(f32))});
  }
  // The member is set only when every target was built, and before checkTargets, which reads the
  // member.
  Targets = std::move(targets);
  char why[200];
  if (const char* problem = checkTargets(why)) {
    refuse(problem);
    return;
  }
  Buffers.resize(getMeshBufferCount());
}

// Returns null when every target fits the base. The blend relies on these checks and does not
// repeat them, so a new way of filling Targets has to call this too.
const char* CMorphingMesh::checkTargets(char (&why)[200]) const {
  if (Targets.empty() || !Targets[0].Mesh) return "it has no base mesh";
  const scene::IMesh& baseMesh = *Targets[0].Mesh;
  const u32 buffers = baseMesh.getMeshBufferCount();
  // The dirty and storage flags keep one bit per buffer in 32-bit words.
  if (buffers > 32) {
    std::snprintf(why, sizeof(why), "its base has %u buffers; a morph blends at most 32", buffers);
    return why;
  }
  // Starts at 0, so the base's own streams are checked as well. In these messages target 0 is the
  // base.
  for (size_t k = 0; k < Targets.size(); ++k) {
    const scene::IMesh* mesh = Targets[k].Mesh.get();
    if (!mesh) {
      std::snprintf(why, sizeof(why), "target %zu has no mesh", k);
      return why;
    }
    if (mesh->getMeshBufferCount() != buffers) {
      std::snprintf(why, sizeof(why), "target %zu has %u buffers, its base %u", k, mesh->getMeshBufferCount(),
                    buffers);
      return why;
    }
    for (u32 i = 0; i < buffers; ++i) {
      const scene::CMeshBuffer* buffer = mesh->getMeshBuffer(i);
      const scene::CMeshBuffer* baseBuffer = baseMesh.getMeshBuffer(i);
      if (!buffer || !buffer->getVertexStreams() || !baseBuffer) {
        std::snprintf(why, sizeof(why), "buffer %u of target %zu has no vertex streams", i, k);
        return why;
      }
      const video::CPrimitiveStream& range = buffer->getPrimitiveStream();
      const video::CPrimitiveStream& baseRange = baseBuffer->getPrimitiveStream();
      // One first vertex and one count serve all targets in the blend, so the ranges must be
      // identical and not merely of equal length: 0 to 50 does not match 10 to 60.
      if (range.getFirstVertex() != baseRange.getFirstVertex() || range.getVertexEnd() != baseRange.getVertexEnd()) {
        std::snprintf(why, sizeof(why), "buffer %u of target %zu covers vertices %u to %u, its base's %u to %u", i, k,
                      range.getFirstVertex(), range.getVertexEnd(), baseRange.getFirstVertex(),
                      baseRange.getVertexEnd());
        return why;
      }
      const video::CVertexStreams& streams = *buffer->getVertexStreams();
      const video::SVertexStream& positions = streams.getPositionStream();
      // Positions are added as plain floats, so quantized values would give wrong sums. The stream
      // must also reach the end of the range, because the blend reads it without further tests.
      if (!positions.Buffer || !isFloat3(positions) || streams.isPositionQuantized() ||
          !positions.coversVertices(range.getFirstVertex(), range.getVertexEnd())) {
        std::snprintf(why, sizeof(why),
                      "the positions of buffer %u of target %zu are not three floats for each of its vertices", i, k);
        return why;
      }
      const video::SVertexStreamEntry* normals = normalStream(streams);
      // Normals are optional: a target without them is accepted and adds nothing to the blended
      // normals. Those that exist must have the same form as the positions.
      if (normals && (!isFloat3(*normals) || !normals->coversVertices(range.getFirstVertex(), range.getVertexEnd()))) {
        std::snprintf(why, sizeof(why),
                      "the normals of buffer %u of target %zu are not three floats for each of its vertices", i, k);
        return why;
      }
    }
  }
  return nullptr;
}

// ---- weights ----

f32 CMorphingMesh::getWeight(s32 index) const {
  TBX_ASSERT_MSG(inRange(index),
                 "[Orvane: Warning] - CMorphingMesh::getWeight(%i) failed\n ObjectID: %s\n Filename: %s", index,
                 ObjectId.c_str(), FileName.c_str());
  // Where the assertion does not stop the program, an index out of range reads as weight 0.
  return inRange(index) ? Targets[static_cast<size_t>(index)].Weight : 0.0f;
}

void CMorphingMesh::setWeight(s32 index, f32 weight) {
  TBX_ASSERT_MSG(inRange(index),
                 "[Orvane: Warning] - CMorphingMesh::setWeight(%i, %f) failed\n ObjectID: %s\n Filename: %s", index,
                 static_cast<double>(weight), ObjectId.c_str(), FileName.c_str());
  // Setting the value a target already has marks nothing dirty, which spares a new blend.
  if (!inRange(index) || Targets[static_cast<size_t>(index)].Weight == weight) return;
  Targets[static_cast<size_t>(index)].Weight = weight;
  // A weight applies to the whole mesh, so every buffer has to be blended again.
  DirtyBuffers = ~0u;
}

// Writing through the reference sets no dirty bits, unlike setWeight. An index out of range yields
// one static value shared by all meshes, so the caller always has something to write to.
f32& CMorphingMesh::getWeightRef(s32 index) {
  static f32 dummy = 0.0f;
  TBX_ASSERT_MSG(inRange(index),
                 "[Orvane: Warning] - CMorphingMesh::getWeightRef(%i) failed\n ObjectID: %s\n Filename: %s", index,
                 ObjectId.c_str(), FileName.c_str());
  return inRange(index) ? Targets[static_cast<size_t>(index)].Weight : dummy;
}

const CMorphingMesh::STarget& CMorphingMesh::getMesh(s32 index) const {
  static const STarget none;
  TBX_ASSERT_MSG(inRange(index),
                 "[Orvane: Warning] - CMorphingMesh::getMesh(%i) failed\n ObjectID: %s\n Filename: %s", index,
                 ObjectId.c_str(), FileName.c_str());
  if (inRange(index)) return Targets[static_cast<size_t>(index)];
  // An index out of range gives the base, and a mesh without targets gives a static empty element,
  // so the returned reference is always bound to an object.
  return Targets.empty() ? none : Targets[0];
}

// ---- mesh ----

u32 CMorphingMesh::getMeshBufferCount() const { return base() ? base()->getMeshBufferCount() : 0; }

scene::CMeshBuffer* CMorphingMesh::getMeshBuffer(u32 index) const {
  // Indexes this mesh's own entries, whose pointers are null until initRenderBuffers has run.
  return index < Buffers.size() ? Buffers[index].MeshBuffer.get() : nullptr;
}

const core::aabbox3df& CMorphingMesh::getBoundingBox() const {
  static const core::aabbox3df empty;
  // The base's box is returned whatever the weights are; it does not grow with the blended
  // positions.
  return base() ? base()->getBoundingBox() : empty;
}

void CMorphingMesh::setBoundingBox(const core::aabbox3df&) {
  TBX_ASSERT_MSG(false, "CMorphingMesh::setBoundingBox is not supported; the box is the base mesh's");
}

IColladaMeshPtr CMorphingMesh::clone() {
  TBX_ASSERT_MSG(false, "CMorphingMesh::clone is not supported");
  return nullptr;
}

video::CMaterialPtr CMorphingMesh::getMaterial(u32 index) const {
  return index < Buffers.size() ? Buffers[index].Material : nullptr;
}

video::CMaterialVertexAttributeMapPtr CMorphingMesh::getMaterialVertexAttributeMap(u32 index) const {
  return index < Buffers.size() ? Buffers[index].AttributeMap : nullptr;
}

void CMorphingMesh::setMaterial(u32 index, const video::CMaterialPtr& material,
                                const video::CMaterialVertexAttributeMapPtr& map) {
  if (index >= Buffers.size()) return;
  // The base gets the material too, so both stay in step. Targets[0] exists here because Buffers
  // has entries only after the targets passed their checks.
  Targets[0].Mesh->setMaterial(index, material, map);
  setEntryMaterial(Buffers, index, material, map);
}

const u8* CMorphingMesh::getMeshRecord() const {
  // The base is held as a general mesh, so the cast can fail; a mesh that is no collada mesh has
  // no record to give.
  const auto* mesh = dynamic_cast<const IColladaMesh*>(base());
  return mesh ? mesh->getMeshRecord() : nullptr;
}

// ---- buffers ----

void CMorphingMesh::initRenderBuffers(video::IVideoDriver* driver, bool sharedStorage,
                                      const SStorageSettings& settings) {
  if (!isValid()) return;
  // A configuration that other instances hold already: their buffers and
  // storage are taken as they are, without building any of this instance's
  // own first.
  if (sharedStorage && joinSharedBuffers()) return;
  // Entries from the cache belong to other meshes as well. They are dropped before the loop below,
  // which reuses any mesh buffer it finds and changes its streams.
  unshareBuffers();
  const scene::IMesh& baseMesh = *Targets[0].Mesh;
  Storage.resize(Buffers.size());
  for (u32 e = 0; e < Buffers.size(); ++e) {
    const scene::CMeshBuffer* baseBuffer = baseMesh.getMeshBuffer(e);
    const video::CVertexStreams& baseStreams = *baseBuffer->getVertexStreams();
    SMeshBufferEntry& entry = Buffers[e];
    // Created once and reused by later calls, with the base's primitive range, so that only the
    // vertex data differs from the base.
    if (!entry.MeshBuffer)
      entry.MeshBuffer = new scene::CMeshBuffer(baseStreams.getAttributeMask(), baseBuffer->getPrimitiveStream(), 1);
    const video::CVertexStreamsPtr& streams = entry.MeshBuffer->getVertexStreams();
    if (!streams) continue;
    streams->setVertexCount(baseStreams.getVertexCount());
    // All streams except the blended ones are taken over from the base.
    streams->copyStreams(baseStreams, ~BLENDED_ATTRIBUTES, 0);
    // The taken-over texture coordinates keep the base's quantized values, so the matching scale
    // and offset must come along.
    for (u32 t = 0; t < streams->getTexCoordStreamCount() && t < 13; ++t)
      if (baseStreams.isTexCoordQuantized(t))
        streams->setTexCoordQuantization(t, baseStreams.getTexCoordScale(t), baseStreams.getTexCoordOffset(t));
    // Describes three floats but names no buffer. prepareBuffer takes the missing position buffer
    // as the sign that storage must still be found.
    video::SVertexStream blended;
    blended.ValueType = video::EVAVT_FLOAT;
    blended.ArraySize = 3;
    streams->setStream(0, blended);
    if (video::SVertexStreamEntry* normals = streams->find(video::EVA_NORMAL); normals != streams->end())
      streams->setStreamAt(normals, blended);

    if (!Storage[e]) Storage[e] = new CStorage(driver);
    const u32 bit = 1u << e;
    if (sharedStorage) {
      // A clear bit means that the buffer has no storage yet; prepareBuffer takes some in pass 1.
      mBufferFlags &= ~bit;
      continue;
    }
    if (!setUpOwnStorage(driver, *streams, baseStreams.getVertexCount(), settings)) {
      os::logf(ELL_ERROR, "database %s: morph %s: buffer %u gets no storage of its own; it takes storage when drawn",
               FileName.c_str(), ObjectId.c_str(), e);
      mBufferFlags &= ~bit;
      continue;
    }
    mBufferFlags |= bit;
    // New storage holds only zeros, so it is marked dirty to be blended when prepareBuffer next
    // reaches it outside pass 1.
    DirtyBuffers |= bit;
  }
  if (sharedStorage) shareBuffers();
}

// Looks for an entry made by another mesh with the same resource, controller, materials, masks and
// attribute maps. This mesh changes nothing of its own until one is found, so a false result lets
// the normal set-up go on.
bool CMorphingMesh::joinSharedBuffers() {
  const void* resource = getDatabase().getResFile().get();
  if (!resource || Buffers.empty()) return false;
  const scene::IMesh& baseMesh = *Targets[0].Mesh;
  // These records serve only to form the key, so their First and Second stay empty. The fields set
  // here must match what shareBuffers puts in, or the two would never find each other's entries.
  std::vector<SProcessBufferRecord> records(Buffers.size());
  for (u32 e = 0; e < Buffers.size(); ++e) {
    const scene::CMeshBuffer* baseBuffer = baseMesh.getMeshBuffer(e);
    if (!baseBuffer || !baseBuffer->getVertexStreams()) return false;
    records[e].Material = Buffers[e].Material;
    // The mask of the buffer initRenderBuffers would build over the base's.
    records[e].AttributeMask =
        video::CVertexStreams::getMaskFromMask(baseBuffer->getVertexStreams()->getAttributeMask());
    records[e].AttributeMap = Buffers[e].AttributeMap;
  }
  CSharedProcessBufferCache& cache = CSharedProcessBufferCache::instance();
  SSharedProcessBufferKey key = CSharedProcessBufferCache::makeKey(resource, ControllerRecord, records, {});
  const CSharedProcessBufferCache::Buffers* shared = cache.acquire(key, records.size());
  if (!shared) return false;
  // Released after the new entry was acquired, so that an unchanged
  // configuration keeps its entry.
  if (SharedKey.Resource) cache.release(SharedKey);
  SharedKey = std::move(key);
  Storage.resize(Buffers.size());
  for (u32 e = 0; e < Buffers.size(); ++e) {
    // The casts rely on shareBuffers, which stores the mesh buffer as First and the storage as
    // Second.
    Buffers[e].MeshBuffer = static_cast<scene::CMeshBuffer*>((*shared)[e].First.get());
    Storage[e] = static_cast<CStorage*>((*shared)[e].Second.get());
    // The storage is taken when the buffer is drawn.
    mBufferFlags &= ~(1u << e);
  }
  return true;
}

void CMorphingMesh::shareBuffers() {
  const void* resource = getDatabase().getResFile().get();
  // A mesh that already holds an entry must not take another, since SharedKey can name only one to
  // release.
  if (!resource || SharedKey.Resource || Buffers.empty() || Storage.size() != Buffers.size()) return;
  std::vector<SProcessBufferRecord> records(Buffers.size());
  for (u32 e = 0; e < Buffers.size(); ++e) {
    const SMeshBufferEntry& entry = Buffers[e];
    // Sharing is all or nothing: one incomplete entry leaves every buffer with this mesh alone.
    if (!entry.MeshBuffer || !entry.MeshBuffer->getVertexStreams() || !Storage[e]) return;
    records[e].First = entry.MeshBuffer;
    records[e].Second = Storage[e];
    records[e].Material = entry.Material;
    records[e].AttributeMask = entry.MeshBuffer->getVertexStreams()->getAttributeMask();
    records[e].AttributeMap = entry.AttributeMap;
  }
  CSharedProcessBufferCache& cache = CSharedProcessBufferCache::instance();
  SSharedProcessBufferKey key = CSharedProcessBufferCache::makeKey(resource, ControllerRecord, records, {});
  const CSharedProcessBufferCache::Buffers* shared = cache.acquire(key, records.size());
  // Inserted only when no mesh has the same configuration in the cache. If acquire finds one, its
  // buffers are used and those just built here are dropped.
  if (!shared) shared = cache.insert(key, records);
  if (!shared) return;
  SharedKey = std::move(key);
  for (u32 e = 0; e < Buffers.size(); ++e) {
    Buffers[e].MeshBuffer = static_cast<scene::CMeshBuffer*>((*shared)[e].First.get());
    Storage[e] = static_cast<CStorage*>((*shared)[e].Second.get());
  }
}

// Gives the entry back and forgets its objects, so the next set-up builds new ones. The entries'
// materials stay.
void CMorphingMesh::unshareBuffers() {
  if (!SharedKey.Resource) return;
  CSharedProcessBufferCache::instance().release(SharedKey);
  SharedKey = {};
  // The shared objects stay as they are for the other users.
  for (u32 e = 0; e < Buffers.size(); ++e) Buffers[e].MeshBuffer = nullptr;
  Storage.clear();
}

// In pass 1 a buffer without storage takes some and is blended for this draw. In other passes a
// buffer that has storage is blended only when dirty.
u32 CMorphingMesh::prepareBuffer(u32 pass, video::IVideoDriver* driver, u32 index) {
  TBX_ASSERT_MSG(index < getMeshBufferCount(), "CMorphingMesh::prepareBuffer: buffer %u of %u", index,
                 getMeshBufferCount());
  // Storage is empty until initRenderBuffers has run, so a buffer prepared too early ends here.
  if (index >= getMeshBufferCount() || index >= Buffers.size() || index >= Storage.size() || !Buffers[index].MeshBuffer)
    return kNothingToDo;
  // The base goes first because it may itself be a morph, whose streams have to be filled before
  // the blend reads them.
  const u32 d = Targets[0].Mesh->prepareBuffer(pass, driver, index);
  const u32 bit = 1u << index;
  video::CVertexStreams& streams = *Buffers[index].MeshBuffer->getVertexStreams();
  if (pass == 1) {
    // Storage of its own is filled already; otherwise the buffer takes
    // storage for this draw.
    if (streams.getPositionStream().Buffer) return kNothingToDo;
    const u32 status = Storage[index]->prepare(streams.getVertexCount(), streams.getAttributeMask() & BLENDED_ATTRIBUTES,
                                               streams, video::EBU_NONE, 1);
    if (status != video::CStreamBufferProvider::OK) return kNothingToDo;
    mBufferFlags |= bit;
    // Blended without looking at the dirty bit, because storage just taken does not hold this
    // mesh's result.
    blendBuffer(index, false);
    return kStorageFilled;
  }
  if (mBufferFlags & bit) {
    if (DirtyBuffers & bit) {
      // A base result of 5 becomes the discard argument, which maps the output with
      // EBMF_INVALIDATE.
      blendBuffer(index, d == 5);
      // Cleared so that further passes reuse the result until a weight changes.
      DirtyBuffers &= ~bit;
    }
    return d;
  }
  // Storage comes when the buffer is drawn.
  return kNothingToDo;
}

void CMorphingMesh::releaseBuffer(video::IVideoDriver*, u32 index) {
  if (index >= Buffers.size() || index >= Storage.size() || !Buffers[index].MeshBuffer || !Storage[index]) return;
  video::CVertexStreams& streams = *Buffers[index].MeshBuffer->getVertexStreams();
  Storage[index]->release(streams, streams.getAttributeMask() & BLENDED_ATTRIBUTES);
  // With the bit cleared, prepareBuffer does not blend this buffer again until it has taken
  // storage.
  mBufferFlags &= ~(1u << index);
}

// Writes the first element that counts over the output and adds the others. In a normalized morph
// with target weights 0.25 and 0.5 the base gets 0.25, so the coordinates 4, 8 and 2 give 1 + 2 +
// 1 = 4.
void CMorphingMesh::blendBuffer(u32 index, bool discard) {
  const scene::CMeshBuffer* output = getMeshBuffer(index);
  const scene::CMeshBuffer* baseBuffer = base()->getMeshBuffer(index);
  const video::CPrimitiveStream& range = baseBuffer->getPrimitiveStream();
  const u32 first = range.getFirstVertex();
  const u32 end = range.getVertexEnd();
  if (end <= first) return;
  const u32 count = end - first;

  Targets[0].Weight = 1.0f;
  if (Normalized && Targets.size() >= 2) {
    // Summed in double precision to keep rounding small over many targets. Weights of 0.75 and
    // 0.75 leave the base -0.5, which is used as it is.
    f64 w0 = 1.0;
    for (size_t k = 1; k < Targets.size(); ++k) w0 -= Targets[k].Weight;
    Targets[0].Weight = static_cast<f32>(w0);
  }
  // Finds the element that overwrites the output; those before it are left out. The absolute value
  // lets a negative weight count. With weights 0 and 1 the base is skipped and the target alone is
  // copied.
  size_t f = 0;
  while (f < Targets.size() && !(std::fabs(Targets[f].Weight) > SIGNIFICANT_WEIGHT)) ++f;
  // No significant weight at all: the base's (about zero) weight gives the result.
  if (f == Targets.size()) f = 0;

  const video::CVertexStreams& outStreams = *output->getVertexStreams();
  const video::SVertexStream& outPositions = outStreams.getPositionStream();
  const video::SVertexStreamEntry* outNormals = normalStream(outStreams);
  // Checked before mapping, since the writes below trust the format and the range.
  if (!outPositions.Buffer || !isFloat3(outPositions) || !outPositions.coversVertices(first, end) ||
      (outNormals && (!isFloat3(*outNormals) || !outNormals->coversVertices(first, end)))) {
    os::logf(ELL_ERROR, "database %s: morph %s: buffer %u has no room for its blended vertices", FileName.c_str(),
             ObjectId.c_str(), index);
    return;
  }
  const u32 flags = discard ? video::EBMF_INVALIDATE : 0u;
  video::SMappedVertexStream positionsOut;
  video::SMappedVertexStream normalsOut;
  u8* positions = positionsOut.map(&outPositions, video::EBA_WRITE, flags);
  u8* normals = outNormals ? normalsOut.map(outNormals, video::EBA_WRITE, flags) : nullptr;
  if (!positions) return;
  // The output keeps the base's vertex numbering, so writing starts at the first vertex: vertex 10
  // at a stride of 24 is byte 240.
  positions += static_cast<size_t>(first) * outPositions.Stride;
  if (normals) normals += static_cast<size_t>(first) * outNormals->Stride;

  bool normalsWritten = false;
  for (size_t k = f; k < Targets.size(); ++k) {
    const f32 weight = Targets[k].Weight;
    // After the first element only an exact zero is skipped, so small weights still add their
    // share.
    if (k != f && weight == 0.0f) continue;
    // Every target was checked to cover the base's vertex range with three
    // floats a vertex.
    const video::CVertexStreams& streams = *Targets[k].Mesh->getMeshBuffer(index)->getVertexStreams();
    const video::SVertexStream& source = streams.getPositionStream();
    video::SMappedVertexStream sourceMap(&source, video::EBA_READ);
    if (!sourceMap.get()) continue;
    const u8* from = sourceMap.get() + static_cast<size_t>(first) * source.Stride;
    if (k == f)
      scaleInto(positions, outPositions.Stride, from, source.Stride, count, weight);
    else
      addInto(positions, outPositions.Stride, from, source.Stride, count, weight);

    const video::SVertexStreamEntry* sourceNormals = normals ? normalStream(streams) : nullptr;
    if (!sourceNormals) continue;
    video::SMappedVertexStream normalMap(sourceNormals, video::EBA_READ);
    if (!normalMap.get()) continue;
    const u8* normalsFrom = normalMap.get() + static_cast<size_t>(first) * sourceNormals->Stride;
    // Tested apart from the positions because the first element may have no normals. The first one
    // that has them must overwrite, since the output may still hold an older result. The sums are
    // not brought back to unit length.
    if (!normalsWritten)
      scaleInto(normals, outNormals->Stride, normalsFrom, sourceNormals->Stride, count, weight);
    else
      addInto(normals, outNormals->Stride, normalsFrom, sourceNormals->Stride, count, weight);
    normalsWritten = true;
  }
  // No element with normals took part: the blended normals are zero.
  if (normals && !normalsWritten) {
    // Clears only the 12 bytes of each normal, because the positions may be interleaved in the
    // same buffer.
    for (u32 v = 0; v < count; ++v) std::memset(normals + static_cast<size_t>(v) * outNormals->Stride, 0, 12);
  }
}

}  // namespace orvane::collada
