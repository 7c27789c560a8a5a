// The batch mesh: a mesh made of batches (one mesh buffer and one material
// each), every batch cut into segments, the pieces single draws contributed.
// Here are the segment type with its pooled boxes, the records that describe
// segments, the vertex-buffer configuration, the segmented-mesh interfaces
// and the mesh itself, which builds its batches from batch descriptions and
// can make every segment's indices local to the segment.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <boost/pool/singleton_pool.hpp>

#include "orvane/core/BatchUtils.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/os.h"
#include "orvane/scene/IMesh.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "orvane/video/ICodeShaderManager.h"
#include "orvane/video/IShaderBatcher.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::scene {

// Bits of a segment's flags. The others belong to whoever describes the
// segments and are carried unchanged.
enum E_SEGMENT_FLAG : u16 {
  // buildBatches replaces a segment's whole flag word with the description's Flags. A fresh
  // segment starts with this bit set, but SSegmentInfo starts Flags at 0, so a description that
  // leaves them alone yields a disabled segment.
  ESF_ENABLED = 0x1,
  // The segment takes part in the spatial grid of the streaming package.
  ESF_GRID = 0x20,
};

// ---- the pool of segment boxes ----

// Boxes of static segments come from one process-wide pool, so that a mesh
// of many thousand segments does not make one heap block a box.
struct SSegmentBoxPoolTag {};
using SSegmentBoxPool = boost::singleton_pool<SSegmentBoxPoolTag, sizeof(core::aabbox3df)>;

// The counter is a local static of an inline function, so every translation unit that includes
// this header shares one count. Relaxed order is enough because no other data is published through
// it; it is a plain tally of blocks.
inline std::atomic<s32>& segmentBoxBlocksInUse() {
  static std::atomic<s32> count{0};
  return count;
}
// A block of the pool holding the empty box; null when the pool is exhausted.
inline core::aabbox3df* allocateSegmentBox() {
  // singleton_pool hands out raw storage, hence the placement new below. The count goes up only
  // after the null check, so a refused request leaves the tally equal to the blocks really out.
  void* block = SSegmentBoxPool::malloc();
  if (!block) return nullptr;
  segmentBoxBlocksInUse().fetch_add(1, std::memory_order_relaxed);
  return new (block) core::aabbox3df();
}
// Takes back only blocks that came from allocateSegmentBox, since the pool can free nothing but
// its own storage. Null is accepted, so callers need not test for a box first. The destructor runs
// before the block goes back, as another thread may take it at once.
inline void releaseSegmentBox(core::aabbox3df* box) {
  if (!box) return;
  box->~aabbox3d();
  SSegmentBoxPool::free(box);
  segmentBoxBlocksInUse().fetch_sub(1, std::memory_order_relaxed);
}
// Blocks taken from the pool and not given back.
inline s32 getSegmentBoxBlocksInUse() { return segmentBoxBlocksInUse().load(std::memory_order_relaxed); }

// ---- segments ----

class ISegment {
 public:
  virtual ~ISegment() = default;
  virtual void setTechnique(u8 technique) = 0;
};

// Extra data a segment carries; the void form holds nothing.
template <class TExtraData>
struct SExtraData;

template <>
struct SExtraData<void> {
  u32 getExtraData() const { return 0; }
  void setExtraData(u32) {}
};

// One piece of a batch, kept as half-open vertex and index ranges plus the end of the room
// reserved for each. Its box is in one of three states: none, a pool block of its own (no Owner),
// or a pointer to the owner's box (Owner set). Owner alone decides whether the destructor frees
// the box, so the two pointers have to change together, through setOwner, setBoundingBox and
// releaseBoundingBox.
class SBatchMeshSegmentInternal : public ISegment, public SExtraData<void> {
 public:
  SBatchMeshSegmentInternal() = default;
  // Capacity ends equal the ends; each end must not be below its start.
  SBatchMeshSegmentInternal(u32 vertexStart, u32 vertexEnd, u32 indexStart, u32 indexEnd, u8 technique)
      : mIndexStart(indexStart),
        mIndexEnd(indexEnd),
        mIndexCapacityEnd(indexEnd),
        mVertexStart(vertexStart),
        mVertexEnd(vertexEnd),
        mVertexCapacityEnd(vertexEnd),
        mTechnique(technique) {
    // Counts are unsigned differences, so an end below its start would not read as empty: start 10
    // with end 8 gives a count of 4294967294.
    TBX_ASSERT(vertexEnd >= vertexStart);
    TBX_ASSERT(indexEnd >= indexStart);
  }
  // User data, reserved word and technique are taken over in the initializer list because
  // copyFrom, shared with assignment, leaves them alone. The class declares no move constructor,
  // so a growing vector copies its segments, and each static copy takes a pool block before the
  // old one is given back.
  SBatchMeshSegmentInternal(const SBatchMeshSegmentInternal& other)
      : ISegment(),
        SExtraData<void>(),
        UserData0(other.UserData0),
        UserData1(other.UserData1),
        mReserved(other.mReserved),
        mTechnique(other.mTechnique) {
    copyFrom(other);
  }
  // Keeps this segment's user data, reserved word and technique.
  SBatchMeshSegmentInternal& operator=(const SBatchMeshSegmentInternal& other) {
    // copyFrom begins by releasing this segment's box, so assigning a segment to itself would lose
    // the box before it could be copied.
    if (this != &other) copyFrom(other);
    return *this;
  }
  ~SBatchMeshSegmentInternal() override { releaseBoundingBox(); }

  void setTechnique(u8 technique) override { mTechnique = technique; }
  u8 getTechnique() const { return mTechnique; }

  u32 getIndexStart() const { return mIndexStart; }
  u32 getIndexEnd() const { return mIndexEnd; }
  u32 getIndexCount() const { return mIndexEnd - mIndexStart; }
  u32 getIndexCapacity() const { return mIndexCapacityEnd - mIndexStart; }
  u32 getIndexCapacityEnd() const { return mIndexCapacityEnd; }
  // Refused (false, reported) outside [start, capacity end].
  bool setIndexEnd(u32 end) {
    // The limit is the capacity end and not the current end, so a segment that shrank can grow
    // again. With start 100 and capacity end 140, an end of 130 and later 140 are both taken,
    // while 141 leaves the old end in place.
    const bool inside = end >= mIndexStart && end <= mIndexCapacityEnd;
    TBX_ASSERT_MSG(inside, "segment index end %u outside [%u, %u]", end, mIndexStart, mIndexCapacityEnd);
    if (inside) mIndexEnd = end;
    return inside;
  }
  u32 getVertexStart() const { return mVertexStart; }
  u32 getVertexEnd() const { return mVertexEnd; }
  u32 getVertexCount() const { return mVertexEnd - mVertexStart; }
  u32 getVertexCapacity() const { return mVertexCapacityEnd - mVertexStart; }
  u32 getVertexCapacityEnd() const { return mVertexCapacityEnd; }
  bool setVertexEnd(u32 end) {
    const bool inside = end >= mVertexStart && end <= mVertexCapacityEnd;
    TBX_ASSERT_MSG(inside, "segment vertex end %u outside [%u, %u]", end, mVertexStart, mVertexCapacityEnd);
    if (inside) mVertexEnd = end;
    return inside;
  }

  const core::aabbox3df* getBoundingBox() const { return BoundingBox; }
  // Only for segments without an owner: the box is copied into a block of
  // the pool, taken when the segment has none.
  void setBoundingBox(const core::aabbox3df& box) {
    TBX_ASSERT_MSG(!Owner, "a box set on a segment with an owner");
    // An existing block is reused, so repeated calls do not take more from the pool. When the pool
    // is exhausted the segment stays without a box, and readers of getBoundingBox have to expect
    // null.
    if (!BoundingBox) BoundingBox = allocateSegmentBox();
    if (BoundingBox) *BoundingBox = box;
  }
  CMeshBuffer* getOwner() const { return Owner; }
  // A dynamic segment shares its owner's box.
  void setOwner(CMeshBuffer* owner, core::aabbox3df* ownerBox) {
    // Gaining, changing or losing an owner drops the present box first: a pool block is freed, an
    // owner's box is merely forgotten. A null owner on a segment that has none keeps its pool box.
    // After an owner is taken away the box is null until setBoundingBox gives a new one.
    if (Owner || owner) releaseBoundingBox();
    if (owner) BoundingBox = ownerBox;
    Owner = owner;
  }
  // The one test of who frees the box. A segment with an owner points at memory that belongs
  // elsewhere, and handing that to the pool would corrupt the pool.
  bool ownsBoundingBox() const { return BoundingBox && !Owner; }
  void releaseBoundingBox() {
    // The test reads Owner and BoundingBox, so the block is released before both are cleared.
    // Cleared first, the block would stay counted as in use for good.
    if (ownsBoundingBox()) releaseSegmentBox(BoundingBox);
    Owner = nullptr;
    BoundingBox = nullptr;
  }

  u16 getFlags() const { return Flags; }
  void setFlags(u16 flags) { Flags = flags; }
  bool isEnabled() const { return (Flags & ESF_ENABLED) != 0; }
  void setEnabled(bool on) { Flags = static_cast<u16>(on ? Flags | ESF_ENABLED : Flags & ~ESF_ENABLED); }
  u16 getTag() const { return Tag; }
  void setTag(u16 tag) { Tag = tag; }
  u32 getReserved() const { return mReserved; }

  // Carried from the description, not interpreted.
  u32 UserData0 = 0;
  u32 UserData1 = 0;
  CMeshBuffer* Owner = nullptr;
  core::aabbox3df* BoundingBox = nullptr;
  u16 Flags = ESF_ENABLED;
  u16 Tag = 0;

 private:
  // A dynamic segment copies the pointer to its owner's box, while a static one takes a block of
  // its own, so that two destructors do not free the same block. The block is taken even when the
  // source has no box; the copy then holds the empty box, not null.
  void copyFrom(const SBatchMeshSegmentInternal& other) {
    releaseBoundingBox();
    Owner = other.Owner;
    if (Owner) {
      BoundingBox = other.BoundingBox;
    } else {
      BoundingBox = allocateSegmentBox();
      if (BoundingBox && other.BoundingBox) *BoundingBox = *other.BoundingBox;
    }
    mIndexStart = other.mIndexStart;
    mIndexEnd = other.mIndexEnd;
    mIndexCapacityEnd = other.mIndexCapacityEnd;
    mVertexStart = other.mVertexStart;
    mVertexEnd = other.mVertexEnd;
    mVertexCapacityEnd = other.mVertexCapacityEnd;
    Flags = other.Flags;
    Tag = other.Tag;
  }

  u32 mIndexStart = 0;
  u32 mIndexEnd = 0;
  u32 mIndexCapacityEnd = 0;
  u32 mVertexStart = 0;
  u32 mVertexEnd = 0;
  u32 mVertexCapacityEnd = 0;
  u32 mReserved = 0;
  u8 mTechnique = 255;
};

// How a segment's extra data is kept; with void extra data there is none.
template <class TExtraData, class TSegment>
struct SSegmentExtraDataHandlingPolicy {
  using Segment = TSegment;
  static void setExtraData(TSegment& segment, u32 data) { segment.setExtraData(data); }
  static u32 getExtraData(const TSegment& segment) { return segment.getExtraData(); }
};

// ---- descriptions ----

// One segment as the batch compiler hands it over and as the batch mesh
// reports it back.
struct SSegmentInfo {
  // Null marks a static segment, anything else a dynamic one; sorting, box ownership and the
  // static count of a batch all follow from this. The pointer is not counted, so the owner and its
  // box have to outlive the segment built from the record.
  CMeshBuffer* Owner = nullptr;
  u32 UserData0 = 0;
  u32 UserData1 = 0;
  // Null when the box is to be computed from the vertices; otherwise a block
  // of the box pool that the record gives up when its segment is built.
  core::aabbox3df* BoundingBox = nullptr;
  u32 VertexStart = 0;
  u32 IndexStart = 0;
  u32 IndexCount = 0;
  u32 IndexCapacity = 0;
  u32 VertexCount = 0;
  u32 VertexCapacity = 0;
  u16 Tag = 0;
  u16 Flags = 0;
  u32 ExtraData = 0;
};

// Id travels with the record when reorderSegmentData moves it to another place, and
// constructSegments then notes the final place under that id. Callers can therefore keep using
// their ids however the batches and segments were sorted.
struct SSegmentRecord {
  // The segment's number in the whole batch mesh.
  u32 Id = 0;
  SSegmentInfo Info;
};

// One batch to build: its material, attribute map and mesh buffer, and one
// record a piece, the pieces' vertex and index ranges following each other
// from 0 in record order.
struct SBatchDescription {
  video::CMaterialPtr Material;
  video::CMaterialVertexAttributeMapPtr AttributeMap;
  CMeshBufferPtr MeshBuffer;
  std::vector<SSegmentRecord> Segments;
};

// The vertex types quantizeStaticBatches re-encodes each attribute to.
struct SBatchQuantization {
  u32 Requested[video::EVA_COUNT];
};

// The vertex-buffer configuration of buildBatches: one entry and one
// keep-client-data bit per configured buffer.
struct SBatchBufferConfig {
  // Describes a single buffer, with both counts at 1. The quantization is borrowed, not copied,
  // and has to live until buildBatches returns; null leaves the vertex formats as they are.
  SBatchBufferConfig(u32 firstBuffer, u32 setting, bool keepFirstClientData,
                     const SBatchQuantization* quantization = nullptr)
      : Buffers{firstBuffer},
        KeepClientData{keepFirstClientData},
        BufferCount(1),
        SecondCount(1),
        Setting(setting),
        Quantization(quantization) {}

  u8 AttributeSettings[30] = {};
  std::vector<u32> Buffers;
  std::vector<bool> KeepClientData;
  u32 BufferCount;
  u32 SecondCount;
  u32 Setting;
  const SBatchQuantization* Quantization;
};

// Orders the segments of one part of a batch; supplied by a caller that
// wants another order than the descriptions'.
class ISegmentSortingCallback {
 public:
  virtual ~ISegmentSortingCallback() = default;
  // Called once for each segment of the part, in its present order; the call's number is the
  // position getSortingResult refers to. The box may be null when the pool had no block for it.
  virtual void addSegment(const core::aabbox3df* box) = 0;
  // One entry a segment added: the old position of the segment that goes to
  // each new position.
  virtual void getSortingResult(std::vector<u32>& result) = 0;
  // Called before the segments of each non-empty part are added. A batch with static and dynamic
  // segments goes through the callback twice, and nothing of the first part may show up in the
  // second result.
  virtual void reset() = 0;
};

// ---- the engine's change counter ----

// Bumped by whatever moves in the scene; a mesh with moving segments
// recomputes its box when it changed since the box was made.
inline std::atomic<u32>& globalChangeCounter() {
  // Meshes compare this number with the stamp they saved and look only for a difference, not for a
  // larger value, so wrapping past 4294967295 back to 0 does no harm.
  static std::atomic<u32> counter{0};
  return counter;
}
inline u32 getGlobalChangeCounter() { return globalChangeCounter().load(std::memory_order_relaxed); }
inline void bumpGlobalChangeCounter() { globalChangeCounter().fetch_add(1, std::memory_order_relaxed); }

// ---- the segmented-mesh interfaces ----

class ISegmentedMesh : public IMesh {
 public:
  virtual u32 getSegmentCount(u32 batch) const = 0;
  virtual bool getSegmentInfo(u32 segment, SSegmentInfo& out) const = 0;
  virtual bool isSegmentReady(u32 segment) const = 0;
  virtual CMeshBuffer* getSegmentMeshBuffer(u32 segment) const = 0;
  virtual void getSegmentMeshBuffer(u32 segment, CMeshBufferPtr& out) const = 0;
  virtual bool setSegmentEnabled(u32 segment, bool on) = 0;
  virtual u32 getSegmentExtraData(u32 segment) = 0;
  virtual u32 getSegmentExtraData(u32 segment) const = 0;
  // Copies the source's vertices (and indices) into the segment's place.
  virtual bool updateSegment(u32 segment, const CMeshBufferPtr& source, bool apply, bool withIndices,
                             const video::CMaterialPtr& material,
                             const video::CMaterialVertexAttributeMapPtr& attributeMap,
                             video::IVideoDriver* driver) = 0;
  virtual bool buildBatches(std::vector<SBatchDescription>& descriptions, u32 segmentCount,
                            video::IVideoDriver* driver, const SBatchBufferConfig& config,
                            ISegmentSortingCallback* sorting = nullptr) = 0;
  virtual u32 getSegmentBatch(u32 segment) const = 0;
  virtual void clearSegmentInfo(SSegmentInfo& info) const = 0;
  virtual const ISegment* getSegment(u32 segment) const = 0;
  virtual ISegment* getSegment(u32 segment) = 0;
  virtual u32 getTotalSegmentCount() const = 0;
};

class ISegmentedMeshV1 : public ISegmentedMesh {
 public:
  virtual bool getVertexRange(u32 segment, u16& start, u16& end) const = 0;
  virtual bool getVertexCapacityRange(u32 segment, u16& start, u16& capacityEnd) const = 0;
  virtual bool getIndexRange(u32 segment, u32& start, u32& end) const = 0;
  virtual bool getIndexCapacityRange(u32 segment, u32& start, u32& capacityEnd) const = 0;
  // Operations of the interface the batch mesh answers with a constant.
  virtual bool reservedRangeOperation0(u32 segment, u32 a, u32 b) = 0;
  virtual bool reservedRangeOperation1(u32 segment, u32 a) = 0;
  virtual bool reservedRangeOperation2(u32 segment, u32 a, u32 b) = 0;
  virtual bool reservedRangeOperation3(u32 segment, u32 a) = 0;
};

// ---- the batch mesh ----

template <class TExtraData = void,
          class TPolicy = SSegmentExtraDataHandlingPolicy<void, SBatchMeshSegmentInternal>>
class CBatchMesh : public ISegmentedMeshV1, public TPolicy {
 public:
  using Segment = typename TPolicy::Segment;
  using SegmentList = std::vector<Segment>;

  // Segments [0, StaticSegmentCount) have no owner and the rest have one. Box updates,
  // quantization and buffer binding rely on this split and do not look at Owner again, so a change
  // to the order of Segments has to keep it.
  struct SBatch {
    CMeshBufferPtr MeshBuffer;
    video::CMaterialPtr Material;
    video::CMaterialVertexAttributeMapPtr AttributeMap;
    // The static segments first.
    SegmentList Segments;
    u32 StaticSegmentCount = 0;
    u8 RendererByte = 0;
    u8 Technique = 255;

    bool hasDynamicSegments() const { return Segments.size() != StaticSegmentCount; }
  };

  // The most distinct vertex buffers a batch's streams are looked at for.
  static constexpr u32 MAX_VERTEX_BUFFERS = 30;
  // Static boxes are expected to stay within this along X.
  static constexpr f32 STATIC_BOX_LIMIT = 1000000.f;

  CBatchMesh() = default;
  // The compiler keeps one on the stack while it writes a package.
  ~CBatchMesh() override = default;

  // ---- IMesh ----
  u32 getKind() const override { return 0; }
  u32 getMeshBufferCount() const override { return static_cast<u32>(mBatches.size()); }
  CMeshBuffer* getMeshBuffer(u32 index) const override {
    return index < mBatches.size() ? mBatches[index].MeshBuffer.get() : nullptr;
  }
  boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) const override {
    return index < mBatches.size() ? mBatches[index].Material : nullptr;
  }
  boost::intrusive_ptr<video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(u32 index) const override {
    return index < mBatches.size() ? mBatches[index].AttributeMap : nullptr;
  }
  void setMaterial(u32 index, const boost::intrusive_ptr<video::CMaterial>& material,
                   const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& attributeMap) override {
    if (index >= mBatches.size()) return;
    mBatches[index].Material = material;
    mBatches[index].AttributeMap = attributeMap;
  }
  const core::aabbox3df& getBoundingBox() const override {
    // A const call can write here: when the boxes are out of date it refreshes the static box, the
    // mesh box and the stamp before answering. The reference follows later updates and is not a
    // snapshot.
    if (areBoxesOutOfDate()) const_cast<CBatchMesh*>(this)->updateBoundingBoxes();
    return mMeshBox;
  }
  void setBoundingBox(const core::aabbox3df& box) override {
    // The given box holds only until the boxes next count as out of date. With moving segments
    // that is the next bump of the change counter; with the static box still dirty it is the next
    // getBoundingBox. The static box is not touched.
    mMeshBox = box;
    mBoxStamp = getGlobalChangeCounter();
  }

  // ---- ISegmentedMesh ----
  u32 getSegmentCount(u32 batch) const override {
    return batch < mBatches.size() ? static_cast<u32>(mBatches[batch].Segments.size()) : 0;
  }
  bool getSegmentInfo(u32 id, SSegmentInfo& out) const override {
    const Segment* segment = findSegment(id);
    if (!segment) return false;
    out.Owner = segment->getOwner();
    // This is the segment's own box, not a copy, and it stays with the segment or its owner. A
    // record meant for buildBatches needs a block of its own, since building gives a static
    // record's block back to the pool.
    out.BoundingBox = const_cast<core::aabbox3df*>(segment->getBoundingBox());
    out.VertexStart = segment->getVertexStart();
    out.IndexStart = segment->getIndexStart();
    out.IndexCount = segment->getIndexCount();
    out.IndexCapacity = segment->getIndexCapacity();
    out.Flags = segment->getFlags();
    out.Tag = segment->getTag();
    out.VertexCount = segment->getVertexCount();
    out.VertexCapacity = segment->getVertexCapacity();
    out.ExtraData = TPolicy::getExtraData(*segment);
    return true;
  }
  bool isSegmentReady(u32) const override { return true; }
  CMeshBuffer* getSegmentMeshBuffer(u32 id) const override {
    return id < mSegmentTable.size() ? getMeshBuffer(mSegmentTable[id].first) : nullptr;
  }
  void getSegmentMeshBuffer(u32 id, CMeshBufferPtr& out) const override { out = getSegmentMeshBuffer(id); }
  bool setSegmentEnabled(u32 id, bool on) override {
    Segment* segment = findSegment(id);
    if (!segment) return false;
    segment->setEnabled(on);
    return true;
  }
  u32 getSegmentExtraData(u32) override { return 0; }
  u32 getSegmentExtraData(u32) const override { return 0; }
  bool updateSegment(u32 id, const CMeshBufferPtr& source, bool apply, bool withIndices,
                     const video::CMaterialPtr& material, const video::CMaterialVertexAttributeMapPtr& attributeMap,
                     video::IVideoDriver* driver) override;
  bool buildBatches(std::vector<SBatchDescription>& descriptions, u32 segmentCount, video::IVideoDriver* driver,
                    const SBatchBufferConfig& config, ISegmentSortingCallback* sorting = nullptr) override;
  u32 getSegmentBatch(u32 id) const override {
    TBX_ASSERT_MSG(id < mSegmentTable.size(), "segment %u of %u", id, u32(mSegmentTable.size()));
    // An unknown id answers 0, which is also the number of a real batch, so check the id against
    // getTotalSegmentCount first.
    return id < mSegmentTable.size() ? mSegmentTable[id].first : 0;
  }
  void clearSegmentInfo(SSegmentInfo& info) const override { info = SSegmentInfo(); }
  // The same objects as the mesh's own segment accessors.
  const Segment* getSegment(u32 id) const override { return findSegment(id); }
  Segment* getSegment(u32 id) override { return findSegment(id); }
  u32 getTotalSegmentCount() const override { return static_cast<u32>(mSegmentTable.size()); }

  // ---- ISegmentedMeshV1 ----
  bool getVertexRange(u32 id, u16& start, u16& end) const override {
    const Segment* segment = findSegment(id);
    if (!segment) return false;
    // This interface reports 16-bit vertex positions. In a batch with more than 65535 vertices,
    // 70000 comes out as 4464; getSegmentInfo gives the full 32-bit start and count.
    start = static_cast<u16>(segment->getVertexStart());
    end = static_cast<u16>(segment->getVertexEnd());
    return true;
  }
  bool getVertexCapacityRange(u32 id, u16& start, u16& capacityEnd) const override {
    const Segment* segment = findSegment(id);
    if (!segment) return false;
    start = static_cast<u16>(segment->getVertexStart());
    capacityEnd = static_cast<u16>(segment->getVertexCapacityEnd());
    return true;
  }
  bool getIndexRange(u32 id, u32& start, u32& end) const override {
    const Segment* segment = findSegment(id);
    if (!segment) return false;
    start = segment->getIndexStart();
    end = segment->getIndexEnd();
    return true;
  }
  bool getIndexCapacityRange(u32 id, u32& start, u32& capacityEnd) const override {
    const Segment* segment = findSegment(id);
    if (!segment) return false;
    start = segment->getIndexStart();
    capacityEnd = segment->getIndexCapacityEnd();
    return true;
  }
  bool reservedRangeOperation0(u32, u32, u32) override { return true; }
  bool reservedRangeOperation1(u32, u32) override { return true; }
  bool reservedRangeOperation2(u32, u32, u32) override { return true; }
  bool reservedRangeOperation3(u32, u32) override { return true; }

  // ---- the batch mesh's own ----
  virtual bool reservedQuery0(u32) { return true; }
  virtual bool reservedQuery1(u32) { return false; }
  virtual void reservedAction0() {}
  virtual bool reservedQuery2(u32) { return false; }
  virtual bool reservedQuery3(u32) { return false; }
  virtual void reservedAction1() {}
  // Addresses a segment by its place in the batch, not by its id, and checks neither number. The
  // segment table turns an id into this pair.
  virtual const Segment& getBatchSegment(u32 batch, u32 position) const {
    return mBatches[batch].Segments[position];
  }
  virtual Segment& getBatchSegment(u32 batch, u32 position) { return mBatches[batch].Segments[position]; }
  virtual typename SegmentList::const_iterator segmentsBegin(u32 batch) const {
    return mBatches[batch].Segments.begin();
  }
  virtual typename SegmentList::const_iterator segmentsEnd(u32 batch) const { return mBatches[batch].Segments.end(); }

  // ---- building and later passes ----

  // Makes every segment's indices count from its lowest referenced vertex,
  // in 32 bits for index type 2 and 16 bits otherwise. False, with nothing
  // changed in that batch, when a segment's spread does not fit the width or
  // its range lies past the index data.
  bool rebaseSegmentIndices(u32 indexType);
  void computeStaticSegmentBoxes();
  void computeSegmentBoundingBox(u32 batch, u32 position, core::aabbox3df& box) const;

  const SBatch& getBatch(u32 index) const { return mBatches[index]; }
  u32 getBatchCount() const { return static_cast<u32>(mBatches.size()); }
  // The number of batches drawn without blending; they come first.
  u32 getFirstBlendedBatch() const { return mFirstBlendedBatch; }
  // (batch, position) of each segment id.
  const std::vector<std::pair<u32, u32>>& getSegmentTable() const { return mSegmentTable; }
  const core::aabbox3df& getStaticBox() const { return mStaticBox; }
  u32 getMovingSegmentCount() const { return mMovingSegmentCount; }
  void setMovingSegmentCount(u32 count) { mMovingSegmentCount = count; }
  bool areBoxesOutOfDate() const {
    // The counter matters only while mMovingSegmentCount is not 0. buildBatches does not set that
    // count, so whoever makes segments move has to call setMovingSegmentCount, or the mesh box
    // stays as last computed.
    return mStaticBoxDirty || (mMovingSegmentCount != 0 && getGlobalChangeCounter() != mBoxStamp);
  }
  void updateBoundingBoxes();

  // Whether the material's current technique draws its first pass without
  // blending.
  static bool isOpaqueBatch(const video::CMaterial* material) {
    // Without a material, renderer, valid technique or pass there is nothing that says the batch
    // blends, so it counts as opaque and is placed among the first batches.
    if (!material || !material->getMaterialRenderer()) return true;
    const video::CMaterialRenderer& renderer = *material->getMaterialRenderer();
    const u8 technique = material->getTechnique();
    if (technique >= renderer.getTechniqueCount() || renderer.getPassCount(technique) == 0) return true;
    return renderer.getPass(technique, 0).RenderState.BlendEnable == 0;
  }

  // ---- the steps of buildBatches ----

  // The distinct buffers of the streams, with each one's stride when asked;
  // at most `maximum`.
  static u8 collectVertexBuffers(const video::CVertexStreams& streams, video::IBuffer** buffers, u16* strides,
                                 u32 maximum);
  static void computeMissingBoundingBoxes(std::vector<SSegmentRecord>& records,
                                          const video::CVertexStreams* streams);
  static bool sortSegments(const std::vector<SSegmentRecord>& records, std::vector<u32>& permutation,
                           ISegmentSortingCallback* sorting);
  static bool sortSegmentRange(const std::vector<SSegmentRecord>& records, u32* part, u32 count,
                               ISegmentSortingCallback* sorting);
  // Moves every record's vertices and indices to where the permutation puts
  // it. Needs the host copy of every buffer: without it the order is kept
  // (false, logged).
  static bool reorderSegmentData(std::vector<SSegmentRecord>& records, const std::vector<u32>& permutation,
                                 video::IBuffer** vertexBuffers, const u16* strides, u32 bufferCount,
                                 video::IBuffer* indexBuffer, u32 firstIndex, u32 indexType);
  static void offsetIndices(void* indices, u32 count, u32 indexType, s64 offset);

 private:
  // Turns an id into its segment through mSegmentTable, with null for an id past the table or an
  // entry that points outside its batch. The pointer is good until buildBatches replaces the
  // batches. The const overload goes through this one, so the checks exist once.
  Segment* findSegment(u32 id) {
    TBX_ASSERT_MSG(id < mSegmentTable.size(), "segment %u of %u", id, u32(mSegmentTable.size()));
    if (id >= mSegmentTable.size()) return nullptr;
    const auto& [batch, position] = mSegmentTable[id];
    if (batch >= mBatches.size() || position >= mBatches[batch].Segments.size()) return nullptr;
    return &mBatches[batch].Segments[position];
  }
  const Segment* findSegment(u32 id) const { return const_cast<CBatchMesh*>(this)->findSegment(id); }

  static bool checkDescription(const SBatchDescription& description, u32 segmentCount);
  u32 constructSegments(std::vector<SSegmentRecord>& records, u32 batchIndex, video::IVideoDriver* driver,
                        u8 technique);
  void bindSegmentBuffers(const SBatchBufferConfig& config, const video::CVertexStreams& streams,
                          bool hasDynamicSegments, video::IVideoDriver* driver);
  void quantizeStaticBatches(const SBatchQuantization& quantization, video::IVideoDriver* driver);
  static u8 computeRendererByte(const video::CMaterial* material);

  std::vector<std::pair<u32, u32>> mSegmentTable;
  // buildBatches replaces this list and mSegmentTable together. The table holds positions in this
  // list, so moving a batch or a segment without rewriting the table would make ids name other
  // segments.
  std::vector<SBatch> mBatches;
  core::aabbox3df mStaticBox;
  core::aabbox3df mMeshBox;
  u32 mMovingSegmentCount = 0;
  u32 mFirstBlendedBatch = 0;
  // The change counter's value when mMeshBox was last made or set. It starts at a value that
  // differs from the counter's initial 0.
  u32 mBoxStamp = 0xFFFFFFFFu;
  bool mStaticBoxDirty = true;
  bool mStaticBoxLimitLogged = false;
};

// One index of data of the given type (0, 1 or 2).
inline u32 readBatchIndex(const u8* data, u32 indexType, u32 i) {
  // Multi-byte indices go through memcpy, which needs no alignment of the data. The byte offset is
  // computed in 64 bits so that it does not wrap for large i. Any type other than 0 and 1 is read
  // as 32-bit, so callers rule out unknown types first.
  switch (indexType) {
    case 0:
      return data[i];
    case 1: {
      u16 v;
      std::memcpy(&v, data + u64(i) * 2, 2);
      return v;
    }
    default: {
      u32 v;
      std::memcpy(&v, data + u64(i) * 4, 4);
      return v;
    }
  }
}
// The counterpart of readBatchIndex, with the same layout. Narrow types keep the low bytes of the
// value: 65537 written as 16 bits becomes 1.
inline void writeBatchIndex(u8* data, u32 indexType, u32 i, u32 value) {
  switch (indexType) {
    case 0:
      data[i] = static_cast<u8>(value);
      break;
    case 1: {
      const u16 v = static_cast<u16>(value);
      std::memcpy(data + u64(i) * 2, &v, 2);
      break;
    }
    default:
      std::memcpy(data + u64(i) * 4, &value, 4);
      break;
  }
}

// Typed passes over a range of index data, chosen once per batch.
template <class TIndex>
inline TIndex loadBatchIndex(const u8* data, u32 i) {
  TIndex value;
  std::memcpy(&value, data + u64(i) * sizeof(TIndex), sizeof(TIndex));
  return value;
}
// Finds the smallest and largest index of [start, end). An empty range answers low 0xFFFFFFFF and
// high 0, whose difference wraps to 1, so rebaseSegmentIndices skips segments without indices
// before it uses the result.
template <class TIndex>
inline void scanBatchIndexRange(const u8* data, u32 start, u32 end, u32& low, u32& high) {
  u32 lo = 0xFFFFFFFFu;
  u32 hi = 0;
  for (u32 i = start; i < end; ++i) {
    const u32 index = loadBatchIndex<TIndex>(data, i);
    lo = index < lo ? index : lo;
    hi = index > hi ? index : hi;
  }
  low = lo;
  high = hi;
}
// low must not exceed any index of the range, and each difference has to fit TOut; the scan before
// it establishes both. With indices 100, 102, 101 and low 100 it writes 0, 2, 1. In and out may be
// the same array when both types have one size, as each element is read before its own place is
// written.
template <class TIn, class TOut>
inline void rebaseBatchIndexRange(const u8* in, u8* out, u32 start, u32 end, u32 low) {
  for (u32 i = start; i < end; ++i) {
    const TOut value = static_cast<TOut>(loadBatchIndex<TIn>(in, i) - low);
    std::memcpy(out + u64(i) * sizeof(TOut), &value, sizeof(TOut));
  }
}
using BatchIndexScan = void (*)(const u8*, u32, u32, u32&, u32&);
using BatchIndexRebase = void (*)(const u8*, u8*, u32, u32, u32);
template <class TIn>
inline BatchIndexRebase batchIndexRebaseTo(u32 targetType) {
  return targetType == 2 ? &rebaseBatchIndexRange<TIn, u32> : &rebaseBatchIndexRange<TIn, u16>;
}

// Checks a description without changing it. Every record is looked at and each problem logged, so
// one run reports all of them; missing vertex streams end the check at once because nothing else
// can be tested. A description without segments is valid and may lack a mesh buffer, which
// buildBatches allows for.
template <class E, class P>
bool CBatchMesh<E, P>::checkDescription(const SBatchDescription& description, u32 segmentCount) {
  if (description.Segments.empty()) return true;
  bool valid = true;
  const CMeshBuffer* meshBuffer = description.MeshBuffer.get();
  const video::CVertexStreams* streams = meshBuffer ? meshBuffer->getVertexStreams().get() : nullptr;
  if (!streams) {
    os::logf(ELL_ERROR, "Batch mesh: segment %u: its batch has no vertex streams", description.Segments[0].Id);
    return false;
  }
  const video::CPrimitiveStream& primitives = meshBuffer->getPrimitiveStream();
  const u32 indexType = primitives.getIndexType();
  const u32 indexSize = video::getIndexTypeSize(indexType);
  const video::IBuffer* indexBuffer = primitives.getIndexBuffer().get();
  u64 indexCapacity = 0;
  if (indexBuffer && indexSize != 0) {
    // Record index ranges count from the primitive stream's first index, so the bytes before it
    // are taken off. A 100-byte buffer of 16-bit indices with first index 10 leaves (100 - 20) / 2
    // = 40. A first index past the buffer leaves 0 instead of wrapping.
    const u64 skipped = u64(primitives.getFirstIndex()) * indexSize;
    indexCapacity = indexBuffer->getSize() > skipped ? (indexBuffer->getSize() - skipped) / indexSize : 0;
  }
  u64 vertexTotal = 0;
  u64 indexTotal = 0;
  for (const SSegmentRecord& record : description.Segments) {
    const SSegmentInfo& info = record.Info;
    if (record.Id >= segmentCount) {
      os::logf(ELL_ERROR, "Batch mesh: segment %u: id past the segment count %u", record.Id, segmentCount);
      valid = false;
    }
    // Summed in 64 bits because a 32-bit sum could wrap into a range that looks valid: start
    // 4294967290 with 10 vertices would end at 4.
    const u64 vertexEnd = u64(info.VertexStart) + info.VertexCount;
    bool verticesInside = vertexEnd <= 0xFFFFFFFFu;
    for (u32 s = 0; verticesInside && s < streams->getStreamCount(); ++s) {
      const video::SVertexStreamEntry& stream = streams->getStream(s);
      if (stream.Buffer && !stream.coversVertices(info.VertexStart, static_cast<u32>(vertexEnd)))
        verticesInside = false;
    }
    if (!verticesInside) {
      os::logf(ELL_ERROR, "Batch mesh: segment %u: vertex range [%u, %llu) passes its buffers", record.Id,
               info.VertexStart, static_cast<unsigned long long>(vertexEnd));
      valid = false;
    }
    if (info.IndexCount != 0) {
      if (indexSize == 0) {
        os::logf(ELL_ERROR, "Batch mesh: segment %u: index type %u is not 0, 1 or 2", record.Id, indexType);
        valid = false;
      } else if (u64(info.IndexStart) + info.IndexCount > indexCapacity) {
        os::logf(ELL_ERROR, "Batch mesh: segment %u: index range [%u, %llu) passes its buffer of %llu indices",
                 record.Id, info.IndexStart, static_cast<unsigned long long>(u64(info.IndexStart) + info.IndexCount),
                 static_cast<unsigned long long>(indexCapacity));
        valid = false;
      }
    }
    vertexTotal += info.VertexCount;
    indexTotal += info.IndexCount;
  }
  // The segments are laid out one after the other from 0.
  if (valid && streams->getStreamCount() != 0) {
    for (u32 s = 0; s < streams->getStreamCount(); ++s) {
      const video::SVertexStreamEntry& stream = streams->getStream(s);
      // Ranges that fit one by one can still overlap, and building places them end to end. Two
      // pieces that both cover [0, 60) of a 100-vertex buffer pass the loop above but need 120
      // vertices here.
      if (stream.Buffer && vertexTotal != 0 &&
          (vertexTotal > 0xFFFFFFFFu || !stream.coversVertices(0, static_cast<u32>(vertexTotal)))) {
        os::logf(ELL_ERROR, "Batch mesh: segment %u: the batch's %llu vertices pass its buffers",
                 description.Segments.back().Id, static_cast<unsigned long long>(vertexTotal));
        valid = false;
        break;
      }
    }
  }
  // The same end-to-end test for the indices. Without it the last pieces could be given ranges
  // past the index data.
  if (valid && indexTotal > indexCapacity && indexTotal != 0) {
    os::logf(ELL_ERROR, "Batch mesh: segment %u: the batch's %llu indices pass its buffer",
             description.Segments.back().Id, static_cast<unsigned long long>(indexTotal));
    valid = false;
  }
  return valid;
}

// Replaces all batches of the mesh with those described. The steps depend on their order: check,
// put opaque batches first, then per batch compute boxes, sort, move data and construct segments;
// afterwards come the mesh boxes, quantization and binding. The descriptions are working data:
// their order, records and box pointers change, and so do the contents of their buffers when
// segments are reordered. False means that nothing was changed.
template <class E, class P>
bool CBatchMesh<E, P>::buildBatches(std::vector<SBatchDescription>& descriptions, u32 segmentCount,
                                    video::IVideoDriver* driver, const SBatchBufferConfig& config,
                                    ISegmentSortingCallback* sorting) {
  // Bad input is refused before anything changes.
  bool valid = true;
  // checkDescription stands on the left of the && so that it runs for every description, also
  // after one has failed, and all problems reach the log in one go.
  for (const SBatchDescription& description : descriptions) valid = checkDescription(description, segmentCount) && valid;
  if (!valid) return false;

  // Opaque descriptions first, by the two-ended swap.
  size_t front = 0;
  // Everything before front is opaque and everything from back on is blended, until the two meet.
  // Blended, opaque, blended, opaque: the first and last swap, front moves on to 2, back comes
  // down to 2, and mFirstBlendedBatch is 2. The order within each group is not kept.
  size_t back = descriptions.size();
  for (;;) {
    while (front != back && isOpaqueBatch(descriptions[front].Material.get())) ++front;
    if (front == back) break;
    --back;
    while (front != back && !isOpaqueBatch(descriptions[back].Material.get())) --back;
    if (front == back) break;
    std::swap(descriptions[front], descriptions[back]);
    ++front;
  }
  mFirstBlendedBatch = static_cast<u32>(front);

  // Each record fills the entry of its id later. Ids should be distinct and cover 0 to
  // segmentCount - 1: an entry that no record fills stays (0, 0), the first segment of batch 0,
  // and of two records with one id the later one stays.
  mSegmentTable.assign(segmentCount, std::pair<u32, u32>(0, 0));
  mBatches.clear();
  mBatches.resize(descriptions.size());
  for (u32 i = 0; i < descriptions.size(); ++i) {
    SBatchDescription& description = descriptions[i];
    SBatch& batch = mBatches[i];
    std::vector<SSegmentRecord>& records = description.Segments;
    const u32 n = static_cast<u32>(records.size());
    const video::CVertexStreams* streams =
        description.MeshBuffer ? description.MeshBuffer->getVertexStreams().get() : nullptr;
    // checkDescription has refused records without vertex streams, so streams can be dereferenced
    // inside this block. Descriptions without segments skip it and may have null streams.
    if (n > 0) {
      video::IBuffer* buffers[MAX_VERTEX_BUFFERS];
      u16 strides[MAX_VERTEX_BUFFERS];
      const u8 bufferCount = collectVertexBuffers(*streams, buffers, strides, MAX_VERTEX_BUFFERS);
      // Has to come before the sorting, whose callback is fed these boxes, and before the data
      // moves, as the vertices are read at the records' old starts.
      computeMissingBoundingBoxes(records, streams);
      std::vector<u32> permutation;
      // The buffers are touched only when the order really changes; records that are already in
      // place need no host copy of the data.
      if (sortSegments(records, permutation, sorting)) {
        const video::CPrimitiveStream& primitives = description.MeshBuffer->getPrimitiveStream();
        reorderSegmentData(records, permutation, buffers, strides, bufferCount, primitives.getIndexBuffer().get(),
                           primitives.getFirstIndex(), primitives.getIndexType());
      }
    }
    batch.MeshBuffer = description.MeshBuffer;
    batch.Material = description.Material;
    batch.AttributeMap = description.AttributeMap;
    // Only a missing map is made here; one given in the description is kept.
    if (!batch.AttributeMap && batch.Material && batch.Material->getMaterialRenderer()) {
      batch.AttributeMap = streams ? video::CMaterialVertexAttributeMap::create(batch.Material->getMaterialRenderer(),
                                                                                *streams)
                                   : video::CMaterialVertexAttributeMap::create(batch.Material->getMaterialRenderer());
    }
    // Places for constructSegments, which replaces each of them. Filling the list copies one
    // default segment, so every static place already holds a pool box.
    batch.Segments.assign(n, Segment());
    batch.Technique = batch.Material ? batch.Material->getTechniqueByte() : 255;
    batch.StaticSegmentCount = n > 0 ? constructSegments(records, i, driver, batch.Technique) : 0;
    batch.RendererByte = computeRendererByte(batch.Material.get());

    const video::SVertexStreamEntry* positions = streams ? streams->cfind(video::EVA_POSITION) : nullptr;
    const video::IBuffer* buffer = positions && positions != streams->end() ? positions->Buffer.get() : nullptr;
    // The data of dynamic segments is expected to change after the build, which does not go with a
    // position buffer of static usage. The test only reports, and a batch without a position
    // buffer passes.
    TBX_ASSERT_MSG(!batch.hasDynamicSegments() || (buffer == 0 || buffer->getUsage() != video::EBU_STATIC),
                   "There are some dynamic segments but the buffer usage is EBU_STATIC.");
  }

  mStaticBoxDirty = true;
  // Comes before quantization, so static boxes are measured on the positions as delivered and not
  // on re-encoded ones.
  updateBoundingBoxes();
  if (config.Quantization) quantizeStaticBatches(*config.Quantization, driver);
  // Binding comes last because quantization may have given a batch another mesh buffer; bound
  // earlier, the call would reach buffers the batch no longer uses.
  for (SBatch& batch : mBatches) {
    if (batch.MeshBuffer && batch.MeshBuffer->getVertexStreams())
      bindSegmentBuffers(config, *batch.MeshBuffer->getVertexStreams(), batch.hasDynamicSegments(), driver);
  }
  return true;
}

// Lists each buffer once, in the order of the first stream that uses it; streams without a buffer
// are passed over. Three streams over buffers A, A, B give 2 entries. The search stops when
// `maximum` buffers are found, so `buffers` and `strides` need room for that many; strides may be
// null.
template <class E, class P>
u8 CBatchMesh<E, P>::collectVertexBuffers(const video::CVertexStreams& streamSet, video::IBuffer** buffers,
                                          u16* buffersStrides, u32 maximum) {
  const video::CVertexStreams* streams = &streamSet;
  u32 count = 0;
  const u8 streamCount = streams->getStreamCount();
  for (u8 streamId = 0; streamId < streamCount && count < maximum; ++streamId) {
    video::IBuffer* buffer = streams->getStream(streamId).Buffer.get();
    if (!buffer) continue;
    u32 bufferId = 0;
    while (bufferId < count && buffers[bufferId] != buffer) ++bufferId;
    // A buffer used by several streams is one interleaved array, and reorderSegmentData moves its
    // vertices with the single stride noted here. All its streams therefore have to agree on the
    // stride.
    if (bufferId < count) {
      // The report keeps the condition as written, NULL and all.
      TBX_ASSERT_MSG(buffer != buffers[bufferId] || buffersStrides == nullptr ||
                         buffersStrides[bufferId] == streams->getStream(streamId).getStride(),
                     "buffer != buffers[bufferId] || buffersStrides == NULL || buffersStrides[bufferId] == "
                     "streams->getStream(streamId).getStride()");
      continue;
    }
    buffers[count] = buffer;
    if (buffersStrides) buffersStrides[count] = streams->getStream(streamId).getStride();
    ++count;
  }
  return static_cast<u8>(count);
}

// Gives each record without a box a pool block measured from its vertices; boxes the caller
// supplied are trusted as they are. When the pool is exhausted the box stays null, and
// updateBoundingBoxes tries again for static segments.
template <class E, class P>
void CBatchMesh<E, P>::computeMissingBoundingBoxes(std::vector<SSegmentRecord>& records,
                                                   const video::CVertexStreams* streams) {
  for (SSegmentRecord& record : records) {
    SSegmentInfo& info = record.Info;
    if (info.BoundingBox) continue;
    info.BoundingBox = allocateSegmentBox();
    if (info.BoundingBox && streams)
      streams->computeBoundingBox(info.VertexStart, info.VertexStart + info.VertexCount, *info.BoundingBox);
  }
}

// Fills permutation so that entry p is the old position of the record that goes to p, static
// records first. True means that the order differs from the present one. The callback then sorts
// within the static and the dynamic part, so it cannot mix the two.
template <class E, class P>
bool CBatchMesh<E, P>::sortSegments(const std::vector<SSegmentRecord>& records, std::vector<u32>& permutation,
                                    ISegmentSortingCallback* sorting) {
  const u32 segmentsCount = static_cast<u32>(records.size());
  permutation.resize(segmentsCount);
  for (u32 k = 0; k < segmentsCount; ++k) permutation[k] = k;
  u32 staticSegmentsCount = 0;
  for (const SSegmentRecord& record : records) staticSegmentsCount += record.Info.Owner ? 0 : 1;
  const u32 dynamicSegmentsCount = segmentsCount - staticSegmentsCount;
  bool changed = false;
  if (staticSegmentsCount > 0 && staticSegmentsCount < segmentsCount) {
    u32 dynamicBefore = 0;
    for (u32 k = 0; k < segmentsCount; ++k) {
      // Stable split in one pass: a static record moves down by the dynamic ones before it, a
      // dynamic one goes behind all statics. For static, dynamic, static, dynamic the targets are
      // 0, 2, 1, 3 and the permutation becomes 0, 2, 1, 3.
      const u32 p = records[k].Info.Owner ? staticSegmentsCount + dynamicBefore : k - dynamicBefore;
      if (records[k].Info.Owner) ++dynamicBefore;
      permutation[p] = k;
      changed = changed || p != k;
    }
  }
  TBX_ASSERT(staticSegmentsCount + dynamicSegmentsCount == segmentsCount);
  if (!sorting) return changed;
  const bool staticChanged = sortSegmentRange(records, permutation.data(), staticSegmentsCount, sorting);
  const bool dynamicChanged =
      sortSegmentRange(records, permutation.data() + staticSegmentsCount, dynamicSegmentsCount, sorting);
  return changed || staticChanged || dynamicChanged;
}

// Sorts one part of the permutation in place. The callback's positions count from the start of the
// part, not of the batch: a part 4, 5, 6 with the result 2, 0, 1 becomes 6, 4, 5. An empty part
// does not reach the callback.
template <class E, class P>
bool CBatchMesh<E, P>::sortSegmentRange(const std::vector<SSegmentRecord>& records, u32* part, u32 segmentsCount,
                                        ISegmentSortingCallback* sorting) {
  if (segmentsCount == 0) return false;
  sorting->reset();
  for (u32 j = 0; j < segmentsCount; ++j) sorting->addSegment(records[part[j]].Info.BoundingBox);
  std::vector<u32> sortingResult;
  sorting->getSortingResult(sortingResult);
  TBX_ASSERT(sortingResult.size() == segmentsCount);
  // Anything but a permutation of the part keeps the order.
  if (sortingResult.size() != segmentsCount) return false;
  // A repeated or too large position would duplicate one segment's data and lose another's. With
  // the size already equal, no repeats and no overflow prove that every position occurs once.
  // Nothing has been written to the part at this point.
  std::vector<bool> seen(segmentsCount, false);
  for (u32 r : sortingResult) {
    if (r >= segmentsCount || seen[r]) {
      os::logf(ELL_ERROR, "Batch mesh: the segment sorting gave %u, not a permutation of %u segments", r,
               segmentsCount);
      return false;
    }
    seen[r] = true;
  }
  // The part is overwritten while it is still being looked up, so the lookups go to a copy.
  const std::vector<u32> old(part, part + segmentsCount);
  bool changed = false;
  for (u32 j = 0; j < segmentsCount; ++j) {
    part[j] = old[sortingResult[j]];
    changed = changed || part[j] != old[j];
  }
  return changed;
}

// Adds offset to each index in place. The sum is formed in 64 bits with a sign, so segments can
// move down as well as up: index 7 with offset -4 becomes 3. The result is cut to the index width
// and has to fit it.
template <class E, class P>
void CBatchMesh<E, P>::offsetIndices(void* indices, u32 count, u32 indexType, s64 offset) {
  u8* data = static_cast<u8*>(indices);
  if (indexType > 2) {
    TBX_ASSERT_MSG(false, "Invalid (or not handled) index type. How? Why? What happened?");
    return;
  }
  for (u32 i = 0; i < count; ++i)
    writeBatchIndex(data, indexType, i, static_cast<u32>(readBatchIndex(data, indexType, i) + offset));
}

// Lays the records out from 0 in permutation order and corrects their indices for the new vertex
// positions. Example: pieces of 4 and 3 vertices with permutation 1, 0. The second goes from
// vertex 4 to 0 and its indices drop by 4; the first goes from 0 to 3 and its indices rise by 3.
// On return records[k] is the record now at place k, with its new starts.
template <class E, class P>
bool CBatchMesh<E, P>::reorderSegmentData(std::vector<SSegmentRecord>& records, const std::vector<u32>& permutation,
                                          video::IBuffer** vertexBuffers, const u16* strides, u32 vertexBuffersCount,
                                          video::IBuffer* indexBuffer, u32 firstIndex, u32 indexType) {
  const u32 indexSize = video::getIndexTypeSize(indexType);
  if (indexBuffer && indexSize == 0) {
    os::logf(ELL_ERROR, "Batch mesh: index type %u is not 0, 1 or 2; the segments keep their order", indexType);
    return false;
  }
  // All buffers are tested before the first byte moves, so a refusal leaves data and records as
  // they were and still matching each other. A batch without an index buffer needs only its vertex
  // data.
  bool clientData = vertexBuffersCount > 0 && (!indexBuffer || indexBuffer->getData());
  for (u32 bufferId = 0; clientData && bufferId < vertexBuffersCount; ++bufferId)
    clientData = vertexBuffers[bufferId]->getData() != 0;
  if (!clientData) {
    TBX_ASSERT(vertexBuffersCount > 0);
    TBX_ASSERT_MSG(false,
                   "Client data are needed but not available. Change the SBatchBufferConfig to use client data or "
                   "the sorting parameters to avoid to get here.");
    os::logf(ELL_ERROR, "Batch mesh: segment %u: the buffers keep no client data; the segments keep their order",
             records.empty() ? 0u : records[0].Id);
    return false;
  }

  // Pieces swap places and may land on data that has not moved yet, so every read comes from a
  // full copy of the old contents. This briefly doubles the memory of the batch's buffers.
  std::vector<std::vector<u8>> vertexCopies(vertexBuffersCount);
  for (u32 b = 0; b < vertexBuffersCount; ++b) {
    const u8* data = static_cast<const u8*>(vertexBuffers[b]->getData());
    vertexCopies[b].assign(data, data + vertexBuffers[b]->getSize());
  }
  std::vector<u8> indexCopy;
  u8* indexData = nullptr;
  u64 indexBytes = 0;
  if (indexBuffer) {
    const u64 skipped = u64(firstIndex) * indexSize;
    indexData = static_cast<u8*>(indexBuffer->getData()) + std::min<u64>(skipped, indexBuffer->getSize());
    indexBytes = indexBuffer->getSize() > skipped ? indexBuffer->getSize() - skipped : 0;
    indexCopy.assign(indexData, indexData + indexBytes);
  }
  // records is overwritten from the front while the permutation still names old positions, so the
  // old records are kept as well.
  const std::vector<SSegmentRecord> recordCopy = records;

  // Copies a piece of `count` elements of `size` bytes, within both blocks.
  auto movePiece = [](u8* to, const u8* from, u64 bytes, u64 toOffset, u64 fromOffset, u64 count, u64 size) {
    const u64 length = count * size;
    if (toOffset + length > bytes || fromOffset + length > bytes) return;
    std::memmove(to + toOffset, from + fromOffset, length);
  };
  u32 v = 0;
  u32 x = 0;
  for (u32 k = 0; k < records.size(); ++k) {
    const SSegmentInfo& old = recordCopy[permutation[k]].Info;
    records[k] = recordCopy[permutation[k]];
    SSegmentInfo& info = records[k].Info;
    // Data is copied only when its start changes. A piece already in place is intact in the live
    // buffer, because the pieces before it wrote only below v and x.
    const bool verticesMoved = old.VertexStart != v;
    if (verticesMoved) {
      for (u32 b = 0; b < vertexBuffersCount; ++b)
        movePiece(static_cast<u8*>(vertexBuffers[b]->getData()), vertexCopies[b].data(), vertexCopies[b].size(),
                  u64(strides[b]) * v, u64(strides[b]) * old.VertexStart, old.VertexCount, strides[b]);
      info.VertexStart = v;
    }
    if (indexData && old.IndexStart != x) {
      movePiece(indexData, indexCopy.data(), indexBytes, u64(x) * indexSize, u64(old.IndexStart) * indexSize,
                old.IndexCount, indexSize);
      info.IndexStart = x;
    }
    // Indices count vertices from the start of the batch, so they follow their vertices even when
    // the index range itself did not move. The correction is made in the live buffer after the
    // copy above, once per piece.
    if (indexData && verticesMoved && (u64(x) + old.IndexCount) * indexSize <= indexBytes)
      offsetIndices(indexData + u64(x) * indexSize, old.IndexCount, indexType, s64(v) - s64(old.VertexStart));
    v += old.VertexCount;
    x += old.IndexCount;
  }
  // The bytes were changed behind the buffers' backs through getData, so each buffer has to be
  // told that its host copy is newer.
  for (u32 b = 0; b < vertexBuffersCount; ++b) vertexBuffers[b]->setDirty(video::EBF_DATA_DIRTY);
  if (indexBuffer) indexBuffer->setDirty(video::EBF_DATA_DIRTY);
  return true;
}

// Turns records into segments, giving out ranges by running totals from 0 instead of reading the
// records' starts, so the data has to lie in record order by now. Counts of 4 and 3 vertices give
// [0, 4) and [4, 7). Capacity ends equal the ends, so a later updateSegment can fill at most the
// size built here. Returns the number of records without an owner.
template <class E, class P>
u32 CBatchMesh<E, P>::constructSegments(std::vector<SSegmentRecord>& records, u32 batchIndex,
                                        video::IVideoDriver* driver, u8 technique) {
  SegmentList& segments = mBatches[batchIndex].Segments;
  u32 v = 0;
  u32 x = 0;
  u32 statics = 0;
  for (u32 i = 0; i < records.size(); ++i) {
    SSegmentInfo* segmentInfo = &records[i].Info;
    Segment* segment = &segments[i];
    // Assignment keeps the target's technique and user data, so the place is destroyed and built
    // anew. The explicit destructor call matters: it returns the pool box the place got when the
    // list was filled.
    segment->~Segment();
    new (segment) Segment(v, v + segmentInfo->VertexCount, x, x + segmentInfo->IndexCount, technique);
    v += segmentInfo->VertexCount;
    x += segmentInfo->IndexCount;
    if (segmentInfo->ExtraData != 0) P::setExtraData(*segment, segmentInfo->ExtraData);
    segment->setTag(segmentInfo->Tag);
    segment->setFlags(segmentInfo->Flags);
    segment->UserData0 = segmentInfo->UserData0;
    segment->UserData1 = segmentInfo->UserData1;
    // The setters above do not touch ownership; this branch decides it. A dynamic segment takes
    // over the pointer to its box, while a static one copies the box and the record's block goes
    // back to the pool, with the pointer cleared so that it is not used again.
    if (segmentInfo->Owner) {
      segment->setOwner(segmentInfo->Owner, segmentInfo->BoundingBox);
      // No driver makes links yet; a missing one is never used.
      IMeshBufferAttachment* link = driver ? driver->createSegmentLink(this, records[i].Id) : nullptr;
      if (link) segmentInfo->Owner->setAttachment(link, true);
    } else if (segmentInfo->BoundingBox) {
      segment->setBoundingBox(*segmentInfo->BoundingBox);
      releaseSegmentBox(segmentInfo->BoundingBox);
      segmentInfo->BoundingBox = nullptr;
    }
    // The descriptions and records have their final order here, so this pair stays right for the
    // life of the batches.
    mSegmentTable[records[i].Id] = std::pair<u32, u32>(batchIndex, i);
    TBX_ASSERT_MSG(segment->getIndexCount() == segmentInfo->IndexCount,
                   "The constructed segment does not match the segment info.");
    if (!segmentInfo->Owner) ++statics;
  }
  return statics;
}

// Looks through all shader stages of the first pass of technique 0 for parameters with flag bit 0
// set and a non-negative index, and answers the smallest index, cut to 8 bits. Answers 0 when
// there is none or no shader to look at, which cannot be told from a smallest index of 0.
template <class E, class P>
u8 CBatchMesh<E, P>::computeRendererByte(const video::CMaterial* material) {
  if (!material || !material->getMaterialRenderer()) return 0;
  const video::CMaterialRenderer& renderer = *material->getMaterialRenderer();
  if (renderer.getTechniqueCount() == 0 || renderer.getPassCount(0) == 0) return 0;
  const video::IShader* shader = renderer.getPass(0, 0).Shader.get();
  if (!shader) return 0;
  s64 smallest = -1;
  for (u8 stage = 0; stage < video::ESS_COUNT; ++stage) {
    const u16 count = shader->getParameterCount(stage, video::ESPS_MAIN);
    for (u16 p = 0; p < count; ++p) {
      const video::SShaderParameterDef* parameter = shader->getParameter(p, stage, video::ESPS_MAIN);
      if (!parameter || (parameter->Flags & 1) == 0 || parameter->Index < 0) continue;
      if (smallest < 0 || parameter->Index < smallest) smallest = parameter->Index;
    }
  }
  return smallest < 0 ? 0 : static_cast<u8>(smallest);
}

// Binds the first config.BufferCount distinct vertex buffers of one batch; the others are left
// alone. A buffer without an entry in KeepClientData counts as not kept.
template <class E, class P>
void CBatchMesh<E, P>::bindSegmentBuffers(const SBatchBufferConfig& config, const video::CVertexStreams& streams,
                                          bool hasDynamicSegments, video::IVideoDriver* driver) {
  video::IBuffer* buffers[MAX_VERTEX_BUFFERS];
  const u32 maximum = std::min<u32>(config.BufferCount, MAX_VERTEX_BUFFERS);
  const u8 count = collectVertexBuffers(streams, buffers, nullptr, maximum);
  for (u32 p = 0; p < count; ++p) {
    const bool keep = p < config.KeepClientData.size() && config.KeepClientData[p];
    const bool canMap = driver && driver->queryFeature(video::EVDF_HW_MAP_BUFFER);
    // The first argument is 0 when the configuration keeps client data, or when the batch has
    // dynamic segments and the driver cannot map hardware buffers, including the case of no
    // driver. In the remaining cases it is 1.
    buffers[p]->bind(keep || (hasDynamicSegments && !canMap) ? 0 : 1, 0);
  }
}

// Batches with a dynamic segment are skipped, as are those without a position buffer. When
// quantizeMeshBuffer gives nothing, the batch keeps its mesh buffer, so a refusal costs only the
// saving. The segment ranges stay as they are and are used on the new mesh buffer.
template <class E, class P>
void CBatchMesh<E, P>::quantizeStaticBatches(const SBatchQuantization& quantization, video::IVideoDriver* driver) {
  for (SBatch& batch : mBatches) {
    if (batch.hasDynamicSegments() || !batch.MeshBuffer || !batch.MeshBuffer->getVertexStreams()) continue;
    const video::CVertexStreams& streams = *batch.MeshBuffer->getVertexStreams();
    const video::SVertexStreamEntry* positions = streams.cfind(video::EVA_POSITION);
    if (positions == streams.end() || !positions->Buffer) continue;
    CMeshBufferPtr quantized = core::quantizeMeshBuffer(batch.MeshBuffer, quantization.Requested, driver);
    if (quantized) batch.MeshBuffer = quantized;
  }
}

// Measures the segment's present vertex range, without its spare capacity. The box is reset first,
// so it comes back empty when the batch has no vertex streams. Batch and position are not checked.
template <class E, class P>
void CBatchMesh<E, P>::computeSegmentBoundingBox(u32 batch, u32 position, core::aabbox3df& box) const {
  box.reset();
  const SBatch& entry = mBatches[batch];
  const Segment& segment = entry.Segments[position];
  if (entry.MeshBuffer && entry.MeshBuffer->getVertexStreams())
    entry.MeshBuffer->getVertexStreams()->computeBoundingBox(segment.getVertexStart(), segment.getVertexEnd(), box);
}

// Measures only static segments that have no box yet; a box from the description is not compared
// with the vertices. Dynamic segments are left out because their boxes belong to their owners.
template <class E, class P>
void CBatchMesh<E, P>::computeStaticSegmentBoxes() {
  for (u32 b = 0; b < mBatches.size(); ++b) {
    SBatch& batch = mBatches[b];
    for (u32 i = 0; i < batch.StaticSegmentCount && i < batch.Segments.size(); ++i) {
      if (batch.Segments[i].getBoundingBox()) continue;
      core::aabbox3df box;
      computeSegmentBoundingBox(b, i, box);
      batch.Segments[i].setBoundingBox(box);
    }
  }
}

// Works in two layers. The static box is rebuilt only when marked dirty, while the mesh box is
// made anew on each call from the static box and the current boxes of the dynamic segments.
// Movement thus costs a pass over the dynamic segments only. Missing and empty boxes add nothing.
template <class E, class P>
void CBatchMesh<E, P>::updateBoundingBoxes() {
  if (mStaticBoxDirty) {
    computeStaticSegmentBoxes();
    mStaticBox.reset();
    for (const SBatch& batch : mBatches) {
      for (u32 i = 0; i < batch.StaticSegmentCount && i < batch.Segments.size(); ++i) {
        const core::aabbox3df* box = batch.Segments[i].getBoundingBox();
        if (box && !box->isEmpty()) mStaticBox.includeBox(*box);
      }
    }
    // Kept as it is: the streaming package stores what the level holds.
    if (!mStaticBox.isEmpty() && mStaticBox.MaxCorner.X > STATIC_BOX_LIMIT && !mStaticBoxLimitLogged) {
      os::logf(ELL_WARNING, "Batch mesh: the static box reaches X = %g, beyond %g", double(mStaticBox.MaxCorner.X),
               double(STATIC_BOX_LIMIT));
      // Keeps the warning to one line in the life of the mesh, also when it is built again.
      mStaticBoxLimitLogged = true;
    }
  }
  mMeshBox = mStaticBox;
  for (const SBatch& batch : mBatches) {
    for (u32 i = batch.StaticSegmentCount; i < batch.Segments.size(); ++i) {
      const core::aabbox3df* box = batch.Segments[i].getBoundingBox();
      if (box && !box->isEmpty()) mMeshBox.includeBox(*box);
    }
  }
  mStaticBoxDirty = false;
  mBoxStamp = getGlobalChangeCounter();
}

// Rewrites one segment in place from a source mesh buffer, through the batching object of the
// source material's first pass. Everything is checked first, and the segment's ends move only
// after the geometry was appended, so a false answer leaves its ranges as they were. With apply
// false it does nothing and answers false.
template <class E, class P>
bool CBatchMesh<E, P>::updateSegment(u32 id, const CMeshBufferPtr& source, bool apply, bool withIndices,
                                     const video::CMaterialPtr& material,
                                     const video::CMaterialVertexAttributeMapPtr& attributeMap,
                                     video::IVideoDriver* driver) {
  if (!apply) return false;
  Segment* segment = findSegment(id);
  if (!segment) return false;
  SBatch& batch = mBatches[mSegmentTable[id].first];
  if (!source || !source->getVertexStreams() || !material || !material->getMaterialRenderer() || !driver ||
      !batch.MeshBuffer || !batch.MeshBuffer->getVertexStreams()) {
    os::logf(ELL_ERROR, "Batch mesh: segment %u: nothing to update it from", id);
    return false;
  }
  const video::CMaterialRenderer& renderer = *material->getMaterialRenderer();
  const u8 technique = material->getTechnique();
  if (technique >= renderer.getTechniqueCount() || renderer.getPassCount(technique) == 0) return false;
  video::ICodeShaderManager* shaders = driver->getShaderManager();
  const video::IShaderBatcherPtr processing =
      shaders ? shaders->getShaderBatcher(renderer.getPass(technique, 0).Shader) : nullptr;
  if (!processing) {
    os::logf(ELL_ERROR, "Batch mesh: segment %u: the material's first pass has no batching object", id);
    return false;
  }

  const video::CPrimitiveStream& sourcePrimitives = source->getPrimitiveStream();
  const u32 vertexCount = source->getVertexCount();
  // Without indices the triangle count is 0: the capacity test then looks at the vertices alone,
  // the append is asked for no triangles and the index end stays.
  const u32 primitiveCount = withIndices ? sourcePrimitives.getPrimitiveCount() : 0;
  // Each primitive counts as a triangle of 3 indices. A segment with index start 12 and capacity
  // end 30 takes at most 6 triangles. The limits are the capacity ends, so a segment that was
  // updated with less can be filled up again. The sums are 64-bit so that large counts cannot wrap
  // past the test.
  if (u64(segment->getVertexStart()) + vertexCount > segment->getVertexCapacityEnd() ||
      u64(segment->getIndexStart()) + u64(primitiveCount) * 3 > segment->getIndexCapacityEnd()) {
    os::logf(ELL_ERROR, "Batch mesh: segment %u: %u vertices and %u triangles pass its capacity", id, vertexCount,
             primitiveCount);
    return false;
  }

  u8 sourceTable[32];
  u8 batchTable[32];
  const u32 sourcePass = renderer.getBatchPassIndex(technique, 0);
  // The two tables give, for each of the 32 attributes, the stream that holds it in the source and
  // in the batch. They are filled separately because the two materials can use different renderers
  // and passes. Without a map every entry is 255.
  for (u32 a = 0; a < 32; ++a)
    sourceTable[a] = attributeMap ? attributeMap->getStreamIndex(sourcePass, static_cast<u8>(a)) : 255;
  const video::CMaterialRenderer* batchRenderer =
      batch.Material ? batch.Material->getMaterialRenderer().get() : nullptr;
  const u8 batchTechnique = batch.Material ? batch.Material->getTechnique() : 0;
  const u32 batchPass = batchRenderer && batchTechnique < batchRenderer->getTechniqueCount()
                            ? batchRenderer->getBatchPassIndex(batchTechnique, 0)
                            : 0;
  for (u32 a = 0; a < 32; ++a)
    batchTable[a] = batch.AttributeMap ? batch.AttributeMap->getStreamIndex(batchPass, static_cast<u8>(a)) : 255;

  // A local copy, so a change made to it through the pointer below does not reach the mesh
  // buffer's own primitive stream.
  video::CPrimitiveStream batchPrimitives = batch.MeshBuffer->getPrimitiveStream();
  const video::SBatchAppendSource from{.VertexStreams = source->getVertexStreams().get(),
                                       .Primitives = &sourcePrimitives,
                                       .Material = material.get(),
                                       .AttributeTable = sourceTable,
                                       .VertexStart = 0,
                                       .VertexEnd = vertexCount,
                                       .FirstTriangle = 0,
                                       .TriangleCount = primitiveCount,
                                       .Technique = technique,
                                       .InstanceId = 0};
  // The destination is given in triangles, so the segment's index start has to be a multiple of 3:
  // index 12 becomes triangle 4. The ends passed are the segment's present ones, from before this
  // update.
  const video::SBatchAppendDestination to{.VertexStreams = batch.MeshBuffer->getVertexStreams().get(),
                                          .Primitives = &batchPrimitives,
                                          .Material = batch.Material.get(),
                                          .AttributeTable = batchTable,
                                          .VertexStart = segment->getVertexStart(),
                                          .VertexEnd = segment->getVertexEnd(),
                                          .FirstTriangle = segment->getIndexStart() / 3,
                                          .EndTriangle = segment->getIndexEnd() / 3,
                                          .Reserved = -1};
  if (!processing->appendGeometry(from, to, driver)) {
    os::logf(ELL_ERROR, "Batch mesh: segment %u: its geometry could not be rewritten", id);
    return false;
  }
  // Both ends were tested against the capacity above, so these setters accept them.
  segment->setVertexEnd(segment->getVertexStart() + vertexCount);
  if (withIndices) segment->setIndexEnd(segment->getIndexStart() + primitiveCount * 3);
  return true;
}

// Handles each batch by itself: one that cannot be converted is logged and left alone while the
// others go on, so after false some batches may be rebased. The lowest vertex of each segment is
// not stored here. A second run with the same type changes nothing, because every segment then
// starts from 0. Run it only after buildBatches, whose reordering expects indices that count from
// the start of the batch.
template <class E, class P>
bool CBatchMesh<E, P>::rebaseSegmentIndices(u32 indexType) {
  // The id of the segment at (batch, position), for the log lines.
  auto idOf = [this](u32 batch, u32 position) {
    for (u32 id = 0; id < mSegmentTable.size(); ++id)
      if (mSegmentTable[id] == std::pair<u32, u32>(batch, position)) return id;
    return 0xFFFFFFFFu;
  };

  // Type 0 is not a possible target: asking for 0 or 1 gives 16-bit indices.
  const u32 targetType = indexType == 2 ? 2 : 1;
  const u32 targetSize = video::getIndexTypeSize(targetType);
  const u32 widest = targetType == 2 ? 0xFFFFFFFFu : 0xFFFFu;
  bool done = true;
  for (u32 b = 0; b < mBatches.size(); ++b) {
    SBatch& batch = mBatches[b];
    if (!batch.MeshBuffer) continue;
    // A copy on purpose: indexBuffer below refers into it, and setPrimitiveStream at the end
    // replaces the mesh buffer's own stream while that reference is still in use.
    const video::CPrimitiveStream primitives = batch.MeshBuffer->getPrimitiveStream();
    const video::IBufferPtr& indexBuffer = primitives.getIndexBuffer();
    if (!indexBuffer || !primitives.isIndexed()) continue;
    const u32 sourceType = primitives.getIndexType();
    const u32 sourceSize = video::getIndexTypeSize(sourceType);
    if (sourceSize == 0) {
      os::logf(ELL_ERROR, "Batch mesh: batch %u: index type %u is not 0, 1 or 2", b, sourceType);
      done = false;
      continue;
    }
    u8* data = static_cast<u8*>(indexBuffer->getData());
    if (!data) {
      os::logf(ELL_ERROR, "Batch mesh: batch %u: the index buffer keeps no client data", b);
      done = false;
      continue;
    }
    // Segment ranges count from the stream's first index, so data is moved there and the usable
    // count is the smaller of the stream's count and what the buffer holds behind it.
    const u64 skipped = u64(primitives.getFirstIndex()) * sourceSize;
    const u64 available = indexBuffer->getSize() > skipped ? (indexBuffer->getSize() - skipped) / sourceSize : 0;
    const u32 count = static_cast<u32>(std::min<u64>(primitives.getIndexCount(), available));
    data += skipped;

    // The width is chosen once per batch through function pointers, so the loops over the indices
    // have no switch inside.
    const BatchIndexScan scan = sourceType == 0   ? &scanBatchIndexRange<u8>
                                : sourceType == 1 ? &scanBatchIndexRange<u16>
                                                  : &scanBatchIndexRange<u32>;
    const BatchIndexRebase rebase = sourceType == 0   ? batchIndexRebaseTo<u8>(targetType)
                                    : sourceType == 1 ? batchIndexRebaseTo<u16>(targetType)
                                                      : batchIndexRebaseTo<u32>(targetType);

    // A conversion writes into a new array, dropped when a segment does not
    // fit; in place every segment is checked before anything is written.
    const bool inPlace = sourceType == targetType;
    std::unique_ptr<u8[]> converted(inPlace ? nullptr : new u8[u64(count) * targetSize]);
    u8* output = inPlace ? data : converted.get();
    if (!inPlace) {
      // Indices outside every segment are 0; the segments, laid out in
      // order, leave only their gaps to clear.
      u64 cursor = 0;
      // The new array is uninitialized, so whatever no segment fills has to be cleared. Segments
      // [0, 6) and [9, 12) of 15 indices clear 6 to 8 and 12 to 14. Overlapping, unsorted or too
      // long ranges make the gaps unreliable, and the whole array is cleared instead.
      bool ordered = true;
      for (const Segment& segment : batch.Segments) {
        if (segment.getIndexCount() == 0) continue;
        if (segment.getIndexStart() < cursor || segment.getIndexEnd() > count) {
          ordered = false;
          break;
        }
        std::memset(output + cursor * targetSize, 0, (segment.getIndexStart() - cursor) * targetSize);
        cursor = segment.getIndexEnd();
      }
      if (ordered)
        std::memset(output + cursor * targetSize, 0, (count - cursor) * targetSize);
      else
        std::memset(output, 0, u64(count) * targetSize);
    }
    // Keeps each segment's lowest index from the check until the in-place pass below, which starts
    // only when all segments are known to fit.
    std::vector<u32> lowest(batch.Segments.size(), 0);
    bool fits = true;
    for (u32 p = 0; p < batch.Segments.size(); ++p) {
      const Segment& segment = batch.Segments[p];
      if (segment.getIndexCount() == 0) continue;
      if (segment.getIndexEnd() > count) {
        os::logf(ELL_ERROR, "Batch mesh: segment %u: indices [%u, %u) pass the batch's %u indices", idOf(b, p),
                 segment.getIndexStart(), segment.getIndexEnd(), count);
        fits = false;
        continue;
      }
      u32 low = 0;
      u32 high = 0;
      scan(data, segment.getIndexStart(), segment.getIndexEnd(), low, high);
      // The spread counts, not the index values: indices 70000 to 135535 spread over 65535 and fit
      // 16 bits, one more does not. For 32-bit targets the test cannot fail.
      if (high - low > widest) {
        os::logf(ELL_ERROR, "Batch mesh: segment %u: its indices spread over %u, more than %u-bit indices hold",
                 idOf(b, p), high - low, targetSize * 8);
        fits = false;
      }
      lowest[p] = low;
      // After a first misfit the array will be thrown away, so conversion stops, but the scan goes
      // on so that every offending segment is logged.
      if (fits && !inPlace) rebase(data, output, segment.getIndexStart(), segment.getIndexEnd(), low);
    }
    if (!fits) {
      done = false;
      continue;
    }
    if (inPlace) {
      for (u32 p = 0; p < batch.Segments.size(); ++p) {
        const Segment& segment = batch.Segments[p];
        // Segments without indices pass through an empty loop. Indices outside every segment keep
        // their values here, whereas a conversion sets them to 0.
        rebase(data, output, segment.getIndexStart(), segment.getIndexEnd(), lowest[p]);
      }
    }
    if (inPlace) {
      indexBuffer->setDirty(video::EBF_DATA_DIRTY);
    } else {
      // The buffer takes over the new array, hence release(). It now holds just this batch's
      // range, so the new stream starts at index 0, whatever the first index was before. Anything
      // else that reads this index buffer would find the new width and layout, so the batch has to
      // be its only user.
      indexBuffer->reset(count * targetSize, converted.release(), true);
      batch.MeshBuffer->setPrimitiveStream(video::CPrimitiveStream(
          indexBuffer, 0, count, primitives.getFirstVertex(), primitives.getVertexEnd(),
          static_cast<video::E_INDEX_TYPE>(targetType), primitives.getPrimitiveType()));
    }
  }
  return done;
}

}  // namespace orvane::scene
