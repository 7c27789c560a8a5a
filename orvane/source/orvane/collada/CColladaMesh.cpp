// The collada mesh: the first mesh of a geometry builds the record's driver
// buffers from its loaded vertex and index data (adopting the loaded blocks
// when nobody else holds them) under one class-wide mutex; later meshes share
// them. Groups whose data would make a draw read past a buffer are left out.
#include "orvane/collada/CColladaMesh.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "orvane/collada/CColladaOnDemandReader.h"
#include "orvane/collada/meshRecord.h"
#include "orvane/os.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"
#include "tbx/core/synchronization.h"

namespace orvane::collada {
namespace {

namespace record = meshRecord;

// Guards the first-instance set-up of every mesh record and the creation of
// shared mesh buffers.
tbx::Mutex& recordMutex() {
  // A function-local static is built on first use, and the language makes that construction
  // thread-safe, so no start-up order has to be kept.
  static tbx::Mutex mutex;
  return mutex;
}

// Ties the mutex to a scope, so the constructor's early return inside the locked block also
// unlocks it.
class SRecordLock {
 public:
  SRecordLock() { recordMutex().Lock(); }
  ~SRecordLock() { recordMutex().Unlock(); }
  SRecordLock(const SRecordLock&) = delete;
  SRecordLock& operator=(const SRecordLock&) = delete;
};

// Loaded data alone is not enough: the data arrives before the driver buffers are built, and the
// mark is set only after that.
bool isInitialised(const u8* meshRecord) { return res::data(meshRecord) && res::mark(meshRecord) != 0; }

// A group whose index buffer exists passed the checks when the record was set up.
bool isBuilt(const u8* group) { return runtimeSlot<video::IBuffer>(group + SPrimitiveGroup::kIndexBuffer); }

// Why the group cannot be drawn safely from the vertex data of `vertexSize`
// bytes and its index data; null when it can.
const char* checkGroup(const res::span& mesh, const u8* group, u64 vertexSize, const res::span& indices,
                       char (&why)[160]) {
  // The result points either to a literal or into the caller's `why`, so it must not be used after
  // that array is gone.
  video::E_PRIMITIVE_TYPE type;
  const u32 kind = res::read32(group + SPrimitiveGroup::kKind);
  if (!record::primitiveType(kind, type)) {
    std::snprintf(why, sizeof(why), "unknown primitive kind %u", kind);
    return why;
  }
  const u32 vertices = record::vertexCount(group);
  if (vertices == 0) return "its last vertex lies before its first";
  const u32 first = res::read32(group + SPrimitiveGroup::kFirstVertex);

  record::SAttribute attributes[video::EVA_COUNT];
  const u32 count = record::groupAttributes(group, attributes);
  for (u32 i = 0; i < count; ++i) {
    record::SSource source;
    if (attributes[i].Source < 0) return "it has no positions";
    if (!record::source(mesh, attributes[i].Source, source)) {
      std::snprintf(why, sizeof(why), "source %d is not described", attributes[i].Source);
      return why;
    }
    // Widened to 64 bits before multiplying, so that large counts from the record cannot wrap.
    // Three 4-byte components give 12.
    const u64 element = u64{video::getVertexAttributeValueTypeSize(source.ValueType)} * source.ComponentCount;
    if (element == 0) {
      std::snprintf(why, sizeof(why), "source %d has no components of a known type", attributes[i].Source);
      return why;
    }
    // The end of the last vertex's element, not of its whole stride, since the last element may
    // end the data. With offset 12, first vertex 10, 4 vertices, stride 24 and a 12-byte element
    // this is 12 + 13 * 24 + 12 = 336 bytes. The count is at least 1 here, so the subtraction
    // cannot wrap.
    const u64 end = u64{source.Offset} + (u64{first} + vertices - 1) * source.Stride + element;
    if (end > vertexSize) {
      std::snprintf(why, sizeof(why), "source %d reaches byte %llu of %llu bytes of vertex data", attributes[i].Source,
                    static_cast<unsigned long long>(end), static_cast<unsigned long long>(vertexSize));
      return why;
    }
  }

  const u32 indexCount = res::read32(group + SPrimitiveGroup::kIndexCount);
  // The index width is not stored with the group but follows from its vertex count: 65535 vertices
  // still use 2 bytes, 65536 use 4.
  const u32 width = vertices > 65535 ? 4 : 2;
  // This must come before the loop below, which reads every index without a further bounds check.
  // 30 indices of 2 bytes need 60 bytes.
  if (u64{indexCount} * width > indices.size()) {
    std::snprintf(why, sizeof(why), "%u indices of %u bytes need more than its %zu bytes of index data", indexCount,
                  width, indices.size());
    return why;
  }
  for (u32 i = 0; i < indexCount; ++i) {
    const u32 index = width == 4 ? res::read32(indices.begin + 4 * u64{i}) : res::read16(indices.begin + 2 * u64{i});
    // Indices are compared with the group's vertex count, not with its position in the buffer: a
    // group of 24 vertices that starts at vertex 100 accepts 0 to 23.
    if (index >= vertices) {
      std::snprintf(why, sizeof(why), "index %u (number %u) is not below its %u vertices", index, i, vertices);
      return why;
    }
  }
  return nullptr;
}

// A buffer over the raw data behind `handle`: the loaded block itself when
// this handle was its last holder, else a copy. The handle is let go.
video::IBufferPtr createDataBuffer(video::IVideoDriver* driver, res::onDemandPointer<SRawData>& handle, u16 kind,
                                   const SBufferCreationParams& settings) {
  // Taken before the handle is detached or reset, because the size and the copy below both depend
  // on this span.
  const res::span bytes = res::dataSpan(handle.record());
  video::SBufferDescription description;
  description.Kind = kind;
  description.Usage = static_cast<u8>(settings.Usage);
  description.Size = static_cast<u32>(bytes.size());
  description.TakeOwnership = 1;
  description.HostBufferCount = 1;
  // Someone else still reads the loaded block: the buffer gets its own copy,
  // taken while this handle still keeps the block alive.
  const bool shared = res::referenceCount(handle.record()) > 1;
  // A count above 1 means a holder besides this handle, so the block must not be detached. A null
  // result from detach leads to the copy below as well.
  u8* block = shared ? nullptr : handle.detach();
  if (block) {
    // A detached block has to go back through freeDetached, while a copy comes from new[]. The
    // release function is therefore set only here, and the failure path below makes the same
    // distinction.
    description.ClientData = block;
    description.ReleaseClientData = &res::freeDetached;
  } else if (bytes.size()) {
    // Shared, or data lying in the document's image, which lives as long as
    // the file: copied rather than a buffer without contents.
    u8* copy = new u8[bytes.size()];
    std::memcpy(copy, bytes.begin, bytes.size());
    description.ClientData = copy;
  }
  handle.reset();
  video::IBufferPtr buffer;
  if (driver) driver->createBuffer(buffer, description);
  // Also reached without a driver. No buffer took over the memory, so it is freed here in the way
  // it was obtained. With empty data the pointer is null and delete[] does nothing.
  if (!buffer) {
    if (block)
      res::freeDetached(block);
    else
      delete[] static_cast<u8*>(description.ClientData);
    return nullptr;
  }
  if (settings.BindNow) buffer->bind(settings.BindArgument, 0);
  return buffer;
}

}  // namespace

CColladaMesh::CColladaMesh(const CColladaDatabase& database, video::IVideoDriver* driver, const u8* geometry,
                           const SBufferCreationParams& vertexSettings, const SBufferCreationParams& indexSettings,
                           bool shareMeshBuffers, u8 meshBufferFlag)
    : IColladaMesh(database), mGeometry(geometry) {
  const res::view view = database.getView();
  const char* fileName = database.getFileName() ? database.getFileName() : "";
  if (!geometry || !view.holds(geometry, SGeometry::kSize)) {
    os::logf(ELL_ERROR, "database %s: a collada mesh was asked for a geometry outside the document", fileName);
    mGeometry = nullptr;
    return;
  }
  if (const char* id = view.text(geometry + SGeometry::kId)) mObjectId = id;
  mObjectName = view.text(geometry + SGeometry::kName);
  // The const is cast away because the record is also working state: loading it, its mark and its
  // runtime slots all write into it.
  u8* meshRecord = const_cast<u8*>(view.reference(geometry + SGeometry::kMesh, res::ondemand::kRecordSize));
  if (res::read32(geometry + SGeometry::kNonMesh) != 0 || !res::isRecord(meshRecord)) {
    os::logf(ELL_ERROR, "database %s: geometry %s has no mesh record", fileName, mObjectId);
    return;
  }

  // Holds the record while the constructor works. It becomes the mesh's own reference only at the
  // end, so an early return lets the record go and leaves the mesh without one.
  res::onDemandPointer<SMesh> handle(meshRecord);
  bool built = false;
  // Tested twice: the first test spares later meshes the lock, the second catches a thread that
  // finished the set-up while this one waited for it.
  if (!isInitialised(meshRecord)) {
    SRecordLock lock;
    if (!isInitialised(meshRecord)) {
      // Tells the code after the lock that this mesh has already collected its buffers, which
      // would otherwise be added a second time.
      built = true;
      // Created on the first load that needs it and then reused, so data that is already present
      // opens no reader.
      std::optional<CColladaOnDemandReader> reader;
      const auto readerFor = [&]() -> CColladaOnDemandReader& {
        if (!reader) reader.emplace(database.getCollada());
        return *reader;
      };
      if (!res::data(meshRecord)) res::load(meshRecord, readerFor(), 0, res::onDemandTraits<SMesh>::type);
      const res::span mesh = res::dataSpan(meshRecord);
      // Returns with the mark unset, so the next mesh of this geometry enters the set-up again.
      if (mesh.size() < SMesh::kSize) {
        os::logf(ELL_ERROR, "database %s: the mesh of geometry %s could not be loaded", fileName, mObjectId);
        return;
      }
      u8* meshBytes = const_cast<u8*>(mesh.begin);

      TBX_ASSERT_MSG(!runtimeSlot<video::IBuffer>(meshBytes + SMesh::kVertexBuffer),
                     "logic error in vertex buffer creation: creation on first instance expected");
      u8* vertexRecord = meshBytes + SMesh::kVertexData;
      res::onDemandPointer<SRawData> vertexHandle(vertexRecord);
      if (!res::data(vertexRecord)) res::load(vertexRecord, readerFor(), 1, res::onDemandTraits<SRawData>::type);
      // Kept in a variable because createDataBuffer lets the vertex handle go, and the group
      // checks below still need the size after that.
      const u64 vertexSize = res::dataSpan(vertexRecord).size();
      video::IBufferPtr vertexBuffer;
      if (vertexSize) vertexBuffer = createDataBuffer(driver, vertexHandle, video::EBK_VERTEX_DATA, vertexSettings);
      // Without a vertex buffer the slot is set to null and the group loop is skipped. The record
      // is still marked, so later meshes do not repeat the attempt.
      setRuntimeSlot<video::IBuffer>(meshBytes + SMesh::kVertexBuffer, vertexBuffer.get());
      const u32 groups = record::groupCount(mesh);
      if (!vertexBuffer && groups)
        os::logf(ELL_ERROR, "database %s: geometry %s has no vertex buffer; its %u groups are left out", fileName,
                 mObjectId, groups);

      for (u32 g = 0; vertexBuffer && g < groups; ++g) {
        u8* group = const_cast<u8*>(record::group(mesh, g));
        TBX_ASSERT_MSG(!isBuilt(group), "logic error in index buffer creation: creation on first instance expected");
        u8* indexRecord = group + SPrimitiveGroup::kIndexData;
        res::onDemandPointer<SRawData> indexHandle(indexRecord);
        if (!res::data(indexRecord)) res::load(indexRecord, readerFor(), 1, res::onDemandTraits<SRawData>::type);
        char why[160];
        // The check reads the index bytes, so it has to run before createDataBuffer gives up the
        // handle to them.
        if (const char* problem = checkGroup(mesh, group, vertexSize, res::dataSpan(indexRecord), why)) {
          os::logf(ELL_ERROR, "database %s: geometry %s: primitive group %u is left out: %s", fileName, mObjectId, g,
                   problem);
          // A null index buffer is how isBuilt recognises a group that was left out, so later
          // meshes skip it without checking it again.
          setRuntimeSlot<video::IBuffer>(group + SPrimitiveGroup::kIndexBuffer, nullptr);
          continue;
        }
        video::IBufferPtr indexBuffer =
            createDataBuffer(driver, indexHandle, video::EBK_INDEX_DATA, indexSettings);
        setRuntimeSlot<video::IBuffer>(group + SPrimitiveGroup::kIndexBuffer, indexBuffer.get());
        if (!indexBuffer) {
          os::logf(ELL_ERROR, "database %s: geometry %s: primitive group %u is left out: no index buffer", fileName,
                   mObjectId, g);
          continue;
        }
        scene::CMeshBufferPtr buffer = new scene::CMeshBuffer(mesh, g, meshBufferFlag);
        // When the first mesh does not share, the slot stays unfilled here, and the first later
        // mesh that does share fills it.
        if (shareMeshBuffers) setRuntimeSlot<scene::CMeshBuffer>(group + SPrimitiveGroup::kMeshBuffer, buffer.get());
        mBuffers.push_back({buffer, nullptr, nullptr});
      }
      // Set last and still under the lock. Marked any earlier, the record would let another mesh
      // pass the unlocked test and read slots that are still being filled.
      res::setMark(meshRecord, 1);
    }
  }

  const res::span mesh = res::dataSpan(meshRecord);
  // Taken when an earlier mesh, or another thread during the wait for the lock, did the set-up.
  // The groups were checked then, and only the index buffer slot is consulted now.
  if (!built && mesh.begin) {
    const u32 groups = record::groupCount(mesh);
    if (shareMeshBuffers) {
      // The slots are plain fields: they are read and filled under the lock.
      SRecordLock lock;
      for (u32 g = 0; g < groups; ++g) {
        u8* group = const_cast<u8*>(record::group(mesh, g));
        if (!isBuilt(group)) continue;
        scene::CMeshBufferPtr buffer = runtimeSlot<scene::CMeshBuffer>(group + SPrimitiveGroup::kMeshBuffer);
        // Empty when no sharing mesh has come before. The mesh that creates the buffer decides its
        // flag, and those that find it here ignore their own meshBufferFlag.
        if (!buffer) {
          buffer = new scene::CMeshBuffer(mesh, g, meshBufferFlag);
          setRuntimeSlot<scene::CMeshBuffer>(group + SPrimitiveGroup::kMeshBuffer, buffer.get());
        }
        mBuffers.push_back({buffer, nullptr, nullptr});
      }
    } else {
      // No lock is needed here: the index buffer slots are only read, and each mesh gets new mesh
      // buffers that are not stored in the record.
      for (u32 g = 0; g < groups; ++g) {
        const u8* group = record::group(mesh, g);
        if (isBuilt(group)) mBuffers.push_back({new scene::CMeshBuffer(mesh, g, meshBufferFlag), nullptr, nullptr});
      }
    }
  }

  // Moving the handle keeps the reference, so the `mesh` span taken above stays valid for the box
  // below.
  mRecord = std::move(handle);
  // The box is six consecutive floats at byte offsets 0 to 20. Data too short to hold them leaves
  // the box as it was constructed.
  if (mesh.size() >= SMesh::kBoundingBox + 6 * sizeof(f32)) {
    const u8* box = mesh.begin + SMesh::kBoundingBox;
    mBox = core::aabbox3df(res::readF32(box), res::readF32(box + 4), res::readF32(box + 8), res::readF32(box + 12),
                           res::readF32(box + 16), res::readF32(box + 20));
  }
}

// The copied entries point to the same mesh buffers, so clones share their geometry. The entry
// list itself is separate for each mesh.
CColladaMesh::CColladaMesh(const CColladaMesh& other, SCloneTag)
    : IColladaMesh(other.mDatabase), mBuffers(other.mBuffers), mGeometry(other.mGeometry), mBox(other.mBox) {}

CColladaMesh::~CColladaMesh() {
  // The record first: its last holder frees the record's own buffers, then
  // this mesh's entries go.
  mRecord.reset();
  mBuffers.clear();
}

scene::CMeshBuffer* CColladaMesh::getMeshBuffer(u32 index) const {
  return index < mBuffers.size() ? mBuffers[index].MeshBuffer.get() : nullptr;
}

IColladaMeshPtr CColladaMesh::clone() { return new CColladaMesh(*this, SCloneTag{}); }

video::CMaterialPtr CColladaMesh::getMaterial(u32 index) const {
  return index < mBuffers.size() ? mBuffers[index].Material : nullptr;
}

video::CMaterialVertexAttributeMapPtr CColladaMesh::getMaterialVertexAttributeMap(u32 index) const {
  return index < mBuffers.size() ? mBuffers[index].AttributeMap : nullptr;
}

void CColladaMesh::setMaterial(u32 index, const video::CMaterialPtr& material,
                               const video::CMaterialVertexAttributeMapPtr& map) {
  setEntryMaterial(mBuffers, index, material, map);
}

const u8* CColladaMesh::getMeshRecord() const { return reinterpret_cast<const u8*>(mRecord.get()); }

}  // namespace orvane::collada
