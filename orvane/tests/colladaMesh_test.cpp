// Collada meshes over written documents: the first mesh of a geometry makes
// one vertex buffer and one index buffer per group from the loaded blocks,
// later meshes share them (and, when sharing, the mesh buffers); the mesh
// buffers a group gives; unsound groups left out; the record's lifetime, also
// across threads.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "orvane/collada/CColladaMesh.h"
#include "orvane/collada/meshRecord.h"
#include "support/recordingDriver.h"
#include "videoDriverTestSupport.h"

namespace orvane::test {
namespace {

using collada::CColladaMesh;
using collada::CColladaMeshPtr;
using collada::SBufferCreationParams;

// Logs every buffer description the driver is asked for.
class CBufferLogDriver : public video::test::CRecordingDriver {
 public:
  struct SCreated {
    video::SBufferDescription Description;
    // A bare address that does not keep the buffer alive. Read through it only while a mesh or the
    // loaded record still holds the buffer.
    const video::IBuffer* Buffer;
  };
  // The base runs first, because the address to log exists only after it has filled in the output.
  // The lock is taken afterwards and covers just the append. The result is not checked before
  // logging, so a failed request counts as well.
  bool createBuffer(video::IBufferPtr& out, const video::SBufferDescription& description) override {
    const bool made = CRecordingDriver::createBuffer(out, description);
    std::lock_guard<std::mutex> lock(Mutex);
    Created.push_back({description, out.get()});
    return made;
  }
  size_t createdCount() {
    std::lock_guard<std::mutex> lock(Mutex);
    return Created.size();
  }
  // Needed where meshes are built on two threads at once. The single-threaded tests read the
  // vector directly, without the lock.
  std::mutex Mutex;
  std::vector<SCreated> Created;
};

// Four vertices: positions (source 0, float3), normals (source 1, float3)
// and texture coordinates (source 2, float2) side by side.
const std::vector<float> kVertexFloats = {
    0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0,  // positions
    0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1,  // normals
    0, 0, 1, 0, 1, 1, 0, 1,              // texture coordinates
};
// 12 position, 12 normal and 8 texture-coordinate floats make 32 floats of 4 bytes, 128 bytes.
constexpr u32 kVertexBytes = 32 * 4;

bdae::MeshDescription Quad() {
  bdae::MeshDescription mesh;
  // Stride and offset come first in each source. Four positions of 12 bytes fill bytes 0 to 47,
  // four normals 48 to 95, and four texture coordinates of 8 bytes 96 to 127, which is the exact
  // end of the vertex data.
  mesh.sources = {{12, 0, 6, 3}, {12, 48, 6, 3}, {8, 96, 6, 2}};
  bdae::MeshGroup triangles;
  // Slot 0 is left at its default and still gives the positions of source 0. The strip below sets
  // no slot, so it ends up with positions alone.
  triangles.sources[1] = 1;  // normal
  triangles.sources[4] = 2;  // texture coordinates 0
  triangles.firstVertex = 0;
  triangles.lastVertex = 3;
  triangles.indexCount = 6;
  bdae::MeshGroup strip;
  strip.kind = 1;
  // Vertices 1 to 3 are three vertices. Group indices count from the first vertex, so the strip's
  // indices 0, 1, 2 mean vertices 1, 2, 3 of the data.
  strip.firstVertex = 1;
  strip.lastVertex = 3;
  strip.indexCount = 3;
  mesh.groups = {triangles, strip};
  return mesh;
}

class ColladaMeshTest : public ColladaTest {
 protected:
  // A document with the geometry "quad" of the description. Raw data per
  // group index chunk are taken from indexData (one per group).
  std::string WriteMesh(bdae::MeshDescription mesh, const std::vector<std::string>& indexData,
                        const std::string& vertexData, const std::string& name = "mesh.bdae") {
    // The raw chunks have to be written before the mesh chunk, because the description stores
    // their numbers. The description is taken by value, so filling them in leaves the caller's
    // copy alone.
    bdae::DocumentWriter doc;
    // Empty vertex data writes no chunk and is marked by -1, which the mesh without groups uses.
    mesh.vertexChunk = vertexData.empty() ? -1 : doc.rawChunk(vertexData, false);
    // Groups beyond the given index data keep the chunk number they came with. The second argument
    // of rawChunk alternates, so a mesh of two groups covers both of its values.
    for (size_t g = 0; g < mesh.groups.size() && g < indexData.size(); ++g)
      mesh.groups[g].indexChunk = doc.rawChunk(indexData[g], g % 2 == 1);
    const int chunk = bdae::DescribedMeshChunk(doc, mesh, true);
    const bdae::Place geometry = doc.library(bdae::format::kRootGeometries, 1, bdae::format::kGeometrySize);
    doc.geometry(geometry, "quad", "Quad", chunk);
    return Write(name, doc.finish());
  }
  std::string WriteQuad() {
    return WriteMesh(Quad(), {bdae::Indices16({0, 1, 2, 0, 2, 3}), bdae::Indices16({0, 1, 2})},
                     bdae::Floats(kVertexFloats));
  }

  CColladaMeshPtr Make(const collada::CColladaDatabase& db, bool share = true, const char* id = "quad") {
    return new CColladaMesh(db, mDriver.get(), db.findGeometry(id), SBufferCreationParams{}, SBufferCreationParams{},
                            share);
  }
  // The record itself lies in the document and outlasts the mesh data it points to, so a test may
  // keep this address across an unload and ask it again afterwards. The const_cast is for callers
  // that need it writable.
  static u8* MeshRecord(const collada::CColladaDatabase& db, const char* id = "quad") {
    return const_cast<u8*>(db.getView().reference(db.findGeometry(id) + collada::SGeometry::kMesh,
                                                  res::ondemand::kRecordSize));
  }
  // Counts lines that are errors and also contain the text, so that other log output does not
  // disturb the exact counts.
  int ErrorLinesWith(const std::string& part) const {
    int n = 0;
    for (const auto& line : mLog.lines())
      n += line.level == ELL_ERROR && line.text.find(part) != std::string::npos ? 1 : 0;
    return n;
  }

  boost::intrusive_ptr<CBufferLogDriver> mDriver = new CBufferLogDriver;
};

TEST_F(ColladaMeshTest, FirstMeshMakesOneVertexAndOneIndexBufferPerGroupFromTheLoadedBlocks) {
  collada::CColladaDatabase db(WriteQuad().c_str());
  ASSERT_TRUE(db.getResFile());
  CColladaMeshPtr mesh = Make(db);

  // The vertex buffer comes first and the index buffers follow in group order; later tests address
  // the log by these positions.
  ASSERT_EQ(mDriver->Created.size(), 3u);
  struct SExpected {
    u16 kind;
    u32 size;
  };
  // Index sizes are the count times two bytes: 6 indices give 12, 3 give 6. Both groups read the
  // single vertex buffer of 128 bytes.
  const SExpected expected[] = {{video::EBK_VERTEX_DATA, kVertexBytes}, {video::EBK_INDEX_DATA, 12},
                                {video::EBK_INDEX_DATA, 6}};
  for (size_t i = 0; i < 3; ++i) {
    const video::SBufferDescription& d = mDriver->Created[i].Description;
    SCOPED_TRACE(i);
    EXPECT_EQ(d.Kind, expected[i].kind);
    EXPECT_EQ(d.Usage, 4);
    EXPECT_EQ(d.Size, expected[i].size);
    EXPECT_EQ(d.TakeOwnership, 1);
    EXPECT_EQ(d.HostBufferCount, 1);
    // Adopted uncopied: the loaded block itself, which the record gave up.
    ASSERT_NE(d.ClientData, nullptr);
    EXPECT_TRUE(res::arena::instance().contains(d.ClientData, d.Size));
    EXPECT_EQ(d.ClientData, mDriver->Created[i].Buffer->getData());
  }
  EXPECT_EQ(std::memcmp(mDriver->Created[0].Buffer->getData(), kVertexFloats.data(), kVertexBytes), 0);

  const u8* record = MeshRecord(db);
  const res::span loaded = res::dataSpan(record);
  EXPECT_EQ(res::mark(record), 1);
  // The buffer owns the block now, so the record must not point to it any more; two owners would
  // free the same memory twice.
  EXPECT_EQ(res::data(loaded.begin + collada::SMesh::kVertexData), nullptr);
  EXPECT_EQ(mesh->getMeshRecord(), loaded.begin);
  EXPECT_EQ(mesh->getKind(), 0u);
  EXPECT_STREQ(mesh->getObjectId(), "quad");
  EXPECT_STREQ(mesh->getObjectName(), "Quad");
  EXPECT_EQ(mesh->getBoundingBox(), core::aabbox3df(-1, -2, -3, 4, 5, 6));

  ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
  const scene::CMeshBuffer* triangles = mesh->getMeshBuffer(0);
  const scene::CMeshBuffer* strip = mesh->getMeshBuffer(1);
  EXPECT_EQ(triangles->getPrimitiveStream().getIndexBuffer().get(), mDriver->Created[1].Buffer);
  EXPECT_EQ(strip->getPrimitiveStream().getIndexBuffer().get(), mDriver->Created[2].Buffer);
  // Bits 0, 1 and 15 are position, texture coordinates 0 and normal. The strip has bit 0 alone,
  // although it draws from the same vertex buffer.
  EXPECT_EQ(triangles->getVertexStreams()->getAttributeMask(), 1u | 1u << 1 | 1u << 15);
  EXPECT_EQ(strip->getVertexStreams()->getAttributeMask(), 1u);
  for (const auto& stream : *triangles->getVertexStreams())
    EXPECT_EQ(stream.Buffer.get(), mDriver->Created[0].Buffer);

  // A second mesh of the geometry creates nothing.
  CColladaMeshPtr second = Make(db);
  EXPECT_EQ(mDriver->Created.size(), 3u);
  EXPECT_EQ(second->getMeshBufferCount(), 2u);
}

TEST_F(ColladaMeshTest, GroupBecomesMeshBufferOverTheRecordsBuffersFromItsFirstVertex) {
  bdae::MeshDescription mesh;
  // Source 0 positions, 1 texture coordinates 0, 2 texture coordinates 2 (cut
  // off by the absent set 1), 3 normals; stride 32 throughout.
  mesh.sources = {{32, 0, 6, 3, true, {2, 2, 2, 0.5f, 0.5f, 0.5f}},
                  {32, 12, 6, 2, true, {4, 4, 1, 0, 0, 0}},
                  {32, 20, 6, 2, true, {9, 9, 9, 9, 9, 9}},
                  {32, 28, 1, 4}};
  bdae::MeshGroup group;
  group.sources[1] = 3;   // normal
  group.sources[4] = 1;   // texture coordinates 0
  group.sources[5] = -1;  // set 1 absent: set 2 is not read
  group.sources[6] = 2;
  // Four vertices, 100 to 103. The data written below is 104 x 32 bytes, so it ends exactly behind
  // the last one; the indices 0, 1, 3 are relative to vertex 100 and stay below the count of 4.
  group.firstVertex = 100;
  group.lastVertex = 103;
  group.indexCount = 3;
  mesh.groups = {group};
  collada::CColladaDatabase db(
      WriteMesh(mesh, {bdae::Indices16({0, 1, 3})}, std::string(104 * 32, '\x01')).c_str());
  CColladaMeshPtr built = Make(db);
  ASSERT_EQ(built->getMeshBufferCount(), 1u);
  const video::CVertexStreams& streams = *built->getMeshBuffer(0)->getVertexStreams();

  EXPECT_EQ(streams.getAttributeMask(), 1u | 1u << 1 | 1u << 15);
  EXPECT_EQ(streams.getVertexCount(), 4u);
  // Offsets are 100 x 32 bytes past the sources' own.
  EXPECT_EQ(streams.getPositionStream().Offset, 3200u);
  // 3200 + 12 for the texture coordinates, and 3200 + 28 for the normals below. The first vertex
  // goes into the offsets because the indices start again at 0 for the group.
  EXPECT_EQ(streams.getTexCoordStream(0).Offset, 3212u);
  EXPECT_EQ(streams.getTexCoordStream(0).ArraySize, 2);
  EXPECT_EQ(streams.getNormalStream().Offset, 3228u);
  EXPECT_EQ(streams.getNormalStream().ValueType, video::EVAVT_UBYTE);
  EXPECT_EQ(streams.getNormalStream().ArraySize, 4);
  EXPECT_EQ(streams.getNormalStream().Stride, 32);
  // The ranges of the position and the one texture-coordinate set.
  EXPECT_TRUE(streams.isPositionQuantized());
  EXPECT_EQ(streams.getPositionScaleOffset().Scale, core::vector3df(2, 2, 2));
  EXPECT_EQ(streams.getPositionScaleOffset().Offset, core::vector3df(0.5f, 0.5f, 0.5f));
  EXPECT_TRUE(streams.isTexCoordQuantized(0));
  EXPECT_EQ(streams.getTexCoordScale(0), core::vector3df(4, 4, 1));
  // Set 2 has a source and a range of its own, yet does not count: reading the sets stops at the
  // first absent one, here slot 5 with -1.
  EXPECT_EQ(streams.getTexCoordStreamCount(), 1);
}

struct SKindCase {
  const char* name;
  s32 kind;
  u32 lastVertex;
  video::E_PRIMITIVE_TYPE type;
  video::E_INDEX_TYPE indexType;
};

class ColladaMeshKinds : public ColladaMeshTest, public testing::WithParamInterface<SKindCase> {};

// A single byte per vertex keeps the documents small even at 65536 vertices. The index list
// includes the last vertex, so the largest index the group permits has to be accepted.
TEST_P(ColladaMeshKinds, GroupKindAndVertexCountChooseTypes) {
  const SKindCase& c = GetParam();
  bdae::MeshDescription mesh;
  mesh.sources = {{1, 0, 1, 1}};  // one unsigned byte a vertex
  bdae::MeshGroup group;
  group.kind = c.kind;
  group.lastVertex = c.lastVertex;
  group.indexCount = 3;
  mesh.groups = {group};
  // The width written here must be the one the mesh will choose, or the indices would be misread.
  // The choice goes by the number of vertices: a last vertex of 65534 means 65535 vertices and 16
  // bits, 65535 means 65536 vertices and 32 bits, even though an index of 65535 would still fit
  // into 16.
  const std::string indices = c.indexType == video::EIT_32BIT ? bdae::Indices32({0, 1, c.lastVertex})
                                                              : bdae::Indices16({0, 1, static_cast<u16>(c.lastVertex)});
  collada::CColladaDatabase db(WriteMesh(mesh, {indices}, std::string(c.lastVertex + 1, '\0')).c_str());
  CColladaMeshPtr built = Make(db);
  ASSERT_EQ(built->getMeshBufferCount(), 1u);
  const video::CPrimitiveStream& primitives = built->getMeshBuffer(0)->getPrimitiveStream();
  EXPECT_EQ(primitives.getPrimitiveType(), c.type);
  EXPECT_EQ(primitives.getIndexType(), c.indexType);
  EXPECT_EQ(primitives.getIndexCount(), 3u);
  // The end is one past the last vertex, which equals the vertex count because the group starts at
  // its default first vertex.
  EXPECT_EQ(primitives.getVertexEnd(), c.lastVertex + 1);
  EXPECT_EQ(built->getMeshBuffer(0)->getVertexCount(), c.lastVertex + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColladaMeshKinds,
    testing::Values(SKindCase{"Triangles", 0, 2, video::EPT_TRIANGLES, video::EIT_16BIT},
                    SKindCase{"TriangleStrip", 1, 2, video::EPT_TRIANGLE_STRIP, video::EIT_16BIT},
                    SKindCase{"Lines", 2, 2, video::EPT_LINES, video::EIT_16BIT},
                    SKindCase{"LineStrip", 3, 2, video::EPT_LINE_STRIP, video::EIT_16BIT},
                    SKindCase{"LineLoop", 4, 2, video::EPT_LINE_LOOP, video::EIT_16BIT},
                    SKindCase{"Vertices65535", 0, 65534, video::EPT_TRIANGLES, video::EIT_16BIT},
                    SKindCase{"Vertices65536", 0, 65535, video::EPT_TRIANGLES, video::EIT_32BIT}),
    [](const testing::TestParamInfo<SKindCase>& info) { return std::string(info.param.name); });

TEST_F(ColladaMeshTest, SharingOnGivesTheSameMeshBuffersAndOffGivesOwnOnesOverTheSameBuffers) {
  collada::CColladaDatabase db(WriteQuad().c_str());
  // Off first: the record keeps no mesh buffers.
  CColladaMeshPtr own = Make(db, false);
  const res::span loaded = res::dataSpan(MeshRecord(db));
  // The slot in the loaded group is where shared mesh buffers are kept. It has to be empty after a
  // mesh that does not share; otherwise the next sharing mesh would pick up buffers that belong to
  // one mesh alone.
  for (u32 g = 0; g < 2; ++g)
    EXPECT_EQ(collada::runtimeSlot<scene::CMeshBuffer>(collada::meshRecord::group(loaded, g) +
                                                            collada::SPrimitiveGroup::kMeshBuffer),
              nullptr);
  // On: made and kept now; the next one shares them.
  CColladaMeshPtr shared = Make(db, true);
  CColladaMeshPtr sharedToo = Make(db, true);
  CColladaMeshPtr ownToo = Make(db, false);
  // Four meshes, whether sharing or not, and still one vertex and two index buffers: the flag
  // decides about the mesh buffers, not about the driver buffers beneath them.
  EXPECT_EQ(mDriver->Created.size(), 3u);
  for (u32 g = 0; g < 2; ++g) {
    SCOPED_TRACE(g);
    EXPECT_EQ(shared->getMeshBuffer(g), sharedToo->getMeshBuffer(g));
    EXPECT_EQ(shared->getMeshBuffer(g), collada::runtimeSlot<scene::CMeshBuffer>(
                                            collada::meshRecord::group(loaded, g) + collada::SPrimitiveGroup::kMeshBuffer));
    EXPECT_NE(own->getMeshBuffer(g), shared->getMeshBuffer(g));
    // Two meshes that do not share must differ from each other too, not just from the shared ones.
    EXPECT_NE(own->getMeshBuffer(g), ownToo->getMeshBuffer(g));
    EXPECT_EQ(own->getMeshBuffer(g)->getPrimitiveStream().getIndexBuffer(),
              shared->getMeshBuffer(g)->getPrimitiveStream().getIndexBuffer());
    EXPECT_EQ(own->getMeshBuffer(g)->getVertexStreams()->getPositionStream().Buffer,
              shared->getMeshBuffer(g)->getVertexStreams()->getPositionStream().Buffer);
  }
}

TEST_F(ColladaMeshTest, RecordWithoutGroupsGivesAnEmptyInitialisedMesh) {
  bdae::MeshDescription mesh;
  collada::CColladaDatabase db(WriteMesh(mesh, {}, "").c_str());
  // The mesh of a pass is destroyed at its end, so the following pass starts from an unloaded
  // record and sets it up anew, once with sharing off and twice with it on.
  for (bool share : {true, false, true}) {
    CColladaMeshPtr built = Make(db, share);
    EXPECT_EQ(built->getMeshBufferCount(), 0u);
    EXPECT_EQ(built->getMeshBuffer(0), nullptr);
    EXPECT_EQ(built->getBoundingBox(), core::aabbox3df(-1, -2, -3, 4, 5, 6));
    // The record is marked as set up even though it made no buffers; having no groups is a valid
    // state, not a failure, and logs no error.
    EXPECT_EQ(res::mark(MeshRecord(db)), 1);
  }
  EXPECT_TRUE(mDriver->Created.empty());
  EXPECT_EQ(ErrorLinesWith("quad"), 0);
}

TEST_F(ColladaMeshTest, LastMeshGoneUnloadsTheRecordAndTheNextRebuildsIt) {
  collada::CColladaDatabase db(WriteQuad().c_str());
  u8* record = MeshRecord(db);
  CColladaMeshPtr first = Make(db);
  CColladaMeshPtr second = Make(db);
  first = nullptr;
  // One mesh is left, so the data must stay loaded. It may go only with the last mesh, as the next
  // two lines check.
  EXPECT_NE(res::data(record), nullptr);
  second = nullptr;
  EXPECT_EQ(res::data(record), nullptr);

  CColladaMeshPtr again = Make(db);
  // Three buffers from the first build and three from the rebuild. The old ones cannot be reused
  // because the record that held them was freed, so entry 3 is the new vertex buffer.
  EXPECT_EQ(mDriver->Created.size(), 6u);
  EXPECT_EQ(res::mark(record), 1);
  ASSERT_EQ(again->getMeshBufferCount(), 2u);
  EXPECT_EQ(std::memcmp(mDriver->Created[3].Buffer->getData(), kVertexFloats.data(), kVertexBytes), 0);
}

TEST_F(ColladaMeshTest, VertexDataSomeoneElseHoldsIsCopiedNotTakenAway) {
  collada::CColladaDatabase db(WriteQuad().c_str());
  // The preloaded mesh's vertex data, held by someone else.
  u8* vertexRecord = const_cast<u8*>(res::dataSpan(MeshRecord(db)).begin) + collada::SMesh::kVertexData;
  // A second holder of the block. The mesh may hand the block to a buffer only when nobody else
  // uses it, so from here on it has to copy.
  res::onDemandPointer<collada::SRawData> holder(vertexRecord);
  const u8* block = res::data(vertexRecord);
  ASSERT_NE(block, nullptr);

  CColladaMeshPtr mesh = Make(db);
  const video::IBuffer* vertexBuffer = mDriver->Created.at(0).Buffer;
  // The holder's block is still in place and the buffer has memory of its own with the same bytes.
  // Had the block been adopted, it would be freed with the buffer while the holder still pointed
  // to it.
  EXPECT_EQ(res::data(vertexRecord), block);
  EXPECT_NE(vertexBuffer->getData(), block);
  EXPECT_EQ(std::memcmp(vertexBuffer->getData(), kVertexFloats.data(), kVertexBytes), 0);
  // The handle goes before the mesh frees the record it lies in.
  holder.reset();
}

TEST_F(ColladaMeshTest, CloneSharesBuffersMaterialsAndBoxAndIndicesPastTheEndAnswerNull) {
  collada::CColladaDatabase db(WriteQuad().c_str());
  CColladaMeshPtr mesh = Make(db);
  video::CMaterialPtr material = makeTestMaterial(mDriver.get(), "mesh-material");
  ASSERT_TRUE(material);
  mesh->setMaterial(1, material, nullptr);
  // The mesh has two buffers, so index 2 is the first past the end; the call must neither write
  // nor enlarge anything.
  mesh->setMaterial(2, material, nullptr);  // ignored

  collada::IColladaMeshPtr clone = mesh->clone();
  ASSERT_EQ(clone->getMeshBufferCount(), 2u);
  // The same mesh buffer objects, not equal copies, so a change made through the clone is seen by
  // the original.
  for (u32 g = 0; g < 2; ++g) EXPECT_EQ(clone->getMeshBuffer(g), mesh->getMeshBuffer(g));
  EXPECT_EQ(clone->getMaterial(1), material);
  EXPECT_EQ(clone->getMaterial(0), nullptr);
  EXPECT_EQ(clone->getBoundingBox(), mesh->getBoundingBox());
  // The clone has the buffers, materials and box but not the id; it answers an empty string, not
  // null.
  EXPECT_STREQ(clone->getObjectId(), "");
  EXPECT_EQ(mesh->getMeshBuffer(2), nullptr);
  EXPECT_EQ(mesh->getMaterial(2), nullptr);
  EXPECT_EQ(mesh->getMaterialVertexAttributeMap(2), nullptr);
  EXPECT_EQ(mDriver->Created.size(), 3u);
}

// A chunk whose groups lie over the mesh's own fields (its vertex data record
// and buffer slot) has them left out with an error line.
TEST_F(ColladaMeshTest, GroupsOverlappingTheMeshFieldsAreLeftOut) {
  bdae::DocumentWriter doc;
  // The chunk has room for the mesh's own fields and nothing more, so a group array placed at
  // offset 0 necessarily covers them, the vertex data record included.
  bdae::ChunkWriter written(bdae::format::kMeshSize);
  written.onDemand(bdae::format::kMeshVertexData, doc.rawChunk(bdae::Floats(kVertexFloats), false));
  // One group, starting at the chunk's first byte.
  written.array(bdae::format::kMeshGroups, 1, 0);
  const int chunk = doc.image().chunk(written, false);
  const bdae::Place geometry = doc.library(bdae::format::kRootGeometries, 1, bdae::format::kGeometrySize);
  doc.geometry(geometry, "quad", "Quad", chunk);
  collada::CColladaDatabase db(Write("groups.bdae", doc.finish()).c_str());
  ASSERT_TRUE(db.getResFile());

  CColladaMeshPtr built = Make(db);
  EXPECT_EQ(built->getMeshBufferCount(), 0u);
  // A single line for the whole array, since the overlap is found for the groups together. Setting
  // up such a group would write its runtime slots over the mesh's fields.
  EXPECT_EQ(ErrorLinesWith("primitive groups overlap its own fields"), 1);
  built = nullptr;
  // The mesh without groups still held the record and releases it: the data is unloaded just as
  // for a sound mesh.
  EXPECT_EQ(res::data(MeshRecord(db)), nullptr);
}

struct SBadGroupCase {
  const char* name;
  u32 indexCount;
  std::vector<u16> indices;
  // For sound data this is 48, right behind the positions. Moving it affects the first group
  // alone, as the strip does not read normals.
  u32 normalOffset;  // of source 1 in the vertex data
  const char* why;
};

class ColladaMeshBadGroups : public ColladaMeshTest, public testing::WithParamInterface<SBadGroupCase> {};

// The first group is unsound; it is left out with an error line and the
// second still draws.
TEST_P(ColladaMeshBadGroups, UnsoundGroupIsLeftOutWithAnErrorLine) {
  // The case replaces parts of the first group's data and leaves the second group as Quad() made
  // it, so exactly one group can fail.
  const SBadGroupCase& c = GetParam();
  bdae::MeshDescription mesh = Quad();
  mesh.sources[1].offset = c.normalOffset;
  mesh.groups[0].indexCount = c.indexCount;
  collada::CColladaDatabase db(
      WriteMesh(mesh, {bdae::Indices16(c.indices), bdae::Indices16({0, 1, 2})}, bdae::Floats(kVertexFloats))
          .c_str());
  CColladaMeshPtr built = Make(db);

  ASSERT_EQ(built->getMeshBufferCount(), 1u);
  // The strip was the second group and is now mesh buffer 0: the remaining groups move up, so a
  // mesh buffer index need not be the group's index in the record.
  EXPECT_EQ(built->getMeshBuffer(0)->getPrimitiveStream().getPrimitiveType(), video::EPT_TRIANGLE_STRIP);
  EXPECT_EQ(ErrorLinesWith("geometry quad: primitive group 0 is left out: "), 1);
  EXPECT_EQ(ErrorLinesWith(c.why), 1);
  // One vertex buffer and the sound group's index buffer.
  EXPECT_EQ(mDriver->Created.size(), 2u);
  // Later meshes leave it out too.
  EXPECT_EQ(Make(db, false)->getMeshBufferCount(), 1u);
  // The first mesh is still alive, so these use the record already set up, once with own and once
  // with shared mesh buffers. The group must stay out on both paths.
  EXPECT_EQ(Make(db, true)->getMeshBufferCount(), 1u);
}

// Seven 16-bit indices need 14 bytes where 12 are given. Index 4 is one past the four vertices 0
// to 3, and its number 5 counts from zero. Four normals of 12 bytes from offset 100 reach byte
// 148, beyond the 128 bytes of vertex data.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColladaMeshBadGroups,
    testing::Values(SBadGroupCase{"IndexDataShorterThanCountTimesWidth", 7, {0, 1, 2, 0, 2, 3}, 48, "7 indices"},
                    SBadGroupCase{"IndexAtTheVertexCount", 6, {0, 1, 2, 0, 2, 4}, 48, "index 4 (number 5)"},
                    SBadGroupCase{"StreamPastTheVertexData", 6, {0, 1, 2, 0, 2, 3}, 100, "source 1 reaches byte 148"}),
    [](const testing::TestParamInfo<SBadGroupCase>& info) { return std::string(info.param.name); });

// Meshes of one geometry built and destroyed on two threads at once: the
// record is loaded and freed in turn, never used while it is being freed.
TEST_F(ColladaMeshTest, MeshesOfOneGeometryComeAndGoOnTwoThreads) {
  collada::CColladaDatabase db(WriteQuad().c_str());
  std::atomic<int> wrong{0};
  // The lambda captures by reference, so the database and the counter have to outlive the second
  // thread; the join comes before either is looked at again. Failures are counted in an atomic and
  // checked once at the end.
  const auto work = [&](bool share) {
    for (int i = 0; i < 300; ++i) {
      // The mesh dies at the end of each pass, so the record is unloaded whenever the other thread
      // holds none at that moment. This makes loading, sharing and freeing meet in changing order
      // over the 300 passes.
      CColladaMeshPtr mesh = Make(db, share);
      // Both groups must be present and the strip must have its three vertices, which shows that
      // the mesh did not get a record half set up or already freed.
      if (mesh->getMeshBufferCount() != 2 || mesh->getMeshBuffer(1)->getVertexCount() != 3) ++wrong;
    }
  };
  std::thread other(work, false);
  work(true);
  other.join();
  EXPECT_EQ(wrong.load(), 0);
  // With the meshes of both threads gone the data has to be unloaded; a count lost or taken twice
  // between the threads would keep it loaded or free it too early.
  EXPECT_EQ(res::data(MeshRecord(db)), nullptr);
  EXPECT_EQ(ErrorLinesWith("quad"), 0);
}

}  // namespace
}  // namespace orvane::test
