// The level-of-detail builder on scenes made in memory: which children become
// levels, the selector's thresholds, the baking of meshes into the model's
// space, the LOD node in the model's place, and the mesh collectors.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commonExtend/LODMeshSceneNodeBuilder.h"
#include "logCapture.h"
#include "meshNodeSupport.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CLodMeshSceneNode.h"
#include "support/clientBuffer.h"

namespace lodMeshBuilderTest {

using orvane::core::vector3df;
using orvane::scene::ISceneNode;
using orvane::scene::ISceneNodePtr;
// Runs the builder that replaces a model node by one LOD mesh node and compares what comes out
// with values worked out here. The fixture holds a root with one model below it; a test hangs
// level children under the model, calls Build, and looks at mLod, which is null when the builder
// refused. Expected transformations are read from the nodes before Build, since building takes the
// model out of the tree. Two tests call the collecting and the baking step directly, without
// Build.
constexpr orvane::u32 kRange = orvane::scene::CRangeLodSelector::TYPE;

// With a parent given, the parent keeps the node: Levels lets the returned pointer go at once.
// Without one, as for the root, the caller's pointer is what keeps it.
ISceneNodePtr Empty(const char* name, ISceneNode* parent) {
  ISceneNodePtr node(new orvane::scene::CEmptySceneNode(-1, parent));
  node->setName(name);
  return node;
}

// A one-triangle mesh node at the origin, normal (1, 0, 0).
ISceneNodePtr Triangle(const char* name, ISceneNode* parent) {
  // The corners lie one unit out on X, Y and Z in turn, so each vertex shows what a transformation
  // does to one axis.
  return ext_test::MakeMeshNode(
      ext_test::MakeMesh(ext_test::MakeMeshBuffer({vector3df(1, 0, 0), vector3df(0, 1, 0), vector3df(0, 0, 1)},
                                                  {0, 1, 2}, {vector3df(1, 0, 0), vector3df(1, 0, 0),
                                                              vector3df(1, 0, 0)})),
      name, parent);
}

// Null both for a null node and for a node of another type, so one check on the result covers a
// refused build too.
orvane::scene::CLodMeshSceneNode* AsLod(const ISceneNodePtr& node) {
  return dynamic_cast<orvane::scene::CLodMeshSceneNode*>(node.get());
}

class LodMeshBuilder : public testing::Test {
 protected:
  LodMeshBuilder() : mRoot(Empty("root", nullptr)), mModel(Empty("objlod_tree", mRoot.get())) {}

  // The model's children, each holding one triangle mesh node.
  void Levels(const std::vector<const char*>& names) {
    for (const char* name : names) Triangle("mesh", Empty(name, mModel.get()).get());
  }
  // Puts the first LOD node found below the root in mLod, or null if there is none. The search
  // starts at the root because the new node takes the model's place there. One level builds with
  // empty lists, and two levels build with the defaults, whose surplus values go unused.
  void Build(orvane::u32 type = kRange, std::vector<float> first = {5000, 20000},
             std::vector<float> second = {1000, 2000}, int maxLevels = 2) {
    orvane::scene::ISceneNode* root = mRoot.get();
    comext::BuildLODMeshSceneNode({mModel}, type, first, second, "lod_", maxLevels);
    std::vector<ISceneNodePtr> lods;
    root->collectNodesOfType(orvane::scene::ESNT_LOD_MESH, lods);
    mLod = lods.empty() ? nullptr : lods[0];
  }

  // Comes before mModel: members are initialised in the order they are declared, and the model is
  // made with the root as its parent.
  ISceneNodePtr mRoot;
  ISceneNodePtr mModel;
  ISceneNodePtr mLod;
};

struct SLevelCase {
  const char* title;
  std::vector<const char*> names;
  int maxLevels;
  std::vector<int> levels;
};

class LodChildLevels : public LodMeshBuilder, public testing::WithParamInterface<SLevelCase> {};

TEST_P(LodChildLevels, ComeFromTheDigitsAfterThePrefixSortedAndCut) {
  for (const char* name : GetParam().names) Empty(name, mModel.get());
  std::vector<comext::SLODChild> entries;
  comext::collectLODChildren(mModel.get(), entries, "lod_", GetParam().maxLevels);
  std::vector<int> levels;
  for (const comext::SLODChild& entry : entries) levels.push_back(entry.level);
  EXPECT_EQ(levels, GetParam().levels);
}

// The maximum limits how many entries are kept, not how high a number may be: lod_7 with a maximum
// of 2 gives level 7, while lod_00, LOD_01 and lod_02 give 0 and 1. Each title becomes part of a
// test name, so it has to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, LodChildLevels,
    testing::Values(SLevelCase{"CaseIgnoredThirdDropped", {"lod_00", "LOD_01", "lod_02"}, 2, {0, 1}},
                    SLevelCase{"SortedByLevel", {"lod_01", "lod_00"}, 2, {0, 1}},
                    SLevelCase{"OneDigitAlone", {"lod_7"}, 2, {7}},
                    SLevelCase{"DigitsUpToALetter", {"lod_1a"}, 2, {1}},
                    SLevelCase{"NoMatchingChild", {"branch"}, 2, {}}),
    [](const testing::TestParamInfo<SLevelCase>& info) { return std::string(info.param.title); });

TEST_F(LodMeshBuilder, ChildWithoutThePrefixIsReportedAndTheRestBuilds) {
  Levels({"lod_00", "shadow", "lod_01"});
  testing::internal::CaptureStdout();
  Build();
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "[EXCEPTION] BuildLODMeshSceneNode: node's name( shadow ) not adapt( lod_xx )\n");
  ASSERT_NE(AsLod(mLod), nullptr);
  // The child named shadow uses up no level: the one after it still becomes level 1.
  EXPECT_EQ(AsLod(mLod)->getSelector()->getLodCount(), 2u);
  EXPECT_EQ(AsLod(mLod)->getLodMeshes(0).size(), 1u);
  EXPECT_EQ(AsLod(mLod)->getLodMeshes(1).size(), 1u);
}

TEST_F(LodMeshBuilder, TwoLevelsTakeTheFirstThresholdOfEachList) {
  Levels({"lod_00", "lod_01"});
  Build(kRange, {5000, 20000}, {1000, 2000});
  ASSERT_NE(AsLod(mLod), nullptr);
  EXPECT_EQ(AsLod(mLod)->getSelector()->getType(), kRange);
  // One threshold parts two levels, so 5000 and 1000 are taken and 20000 and 2000 are left unused.
  EXPECT_EQ(AsLod(mLod)->getSelector()->getThresholds(), std::vector<float>{5000});
  EXPECT_EQ(AsLod(mLod)->getSelector()->getHystereses(), std::vector<float>{1000});
}

TEST_F(LodMeshBuilder, LodNodeTakesTheModelsNameTransformationAndPlace) {
  mModel->setPosition(vector3df(100, 200, 300));
  mModel->setScale(vector3df(2, 2, 2));
  const orvane::core::matrix4 modelTransform = mModel->getRelativeTransformation();
  Levels({"lod_00", "lod_01"});
  Build();
  ASSERT_NE(AsLod(mLod), nullptr);
  EXPECT_EQ(mLod->getType(), orvane::scene::ESNT_LOD_MESH);
  EXPECT_STREQ(mLod->getName(), "objlod_tree");
  EXPECT_EQ(mLod->getParent(), mRoot.get());
  EXPECT_EQ(mModel->getParent(), nullptr);
  EXPECT_EQ(mLod->getPosition(), vector3df(100, 200, 300));
  EXPECT_EQ(mLod->getScale(), vector3df(2, 2, 2));
  EXPECT_EQ(mLod->getRelativeTransformation(), modelTransform);
  EXPECT_EQ(AsLod(mLod)->getCurrentLod(), 0u);
}

TEST_F(LodMeshBuilder, NestedMeshGetsEveryTransformationBelowTheModel) {
  // Must not show in the baked positions: the LOD node carries the model's transformation itself,
  // and baking it in would apply it twice.
  mModel->setPosition(vector3df(1000, 0, 0));
  const ISceneNodePtr level = Empty("lod_00", mModel.get());
  level->setPosition(vector3df(10, 0, 0));
  const ISceneNodePtr middle = Empty("middle", level.get());
  // Doubling X halves the X of a normal, since the inverse transpose holds 1/2 there: (1, 0, 0)
  // becomes (0.5, 0, 0) and is not brought back to unit length.
  middle->setScale(vector3df(2, 1, 1));
  const ISceneNodePtr mesh = Triangle("mesh", middle.get());
  mesh->setPosition(vector3df(0, 5, 0));
  const orvane::video::IBufferPtr original =
      orvane::scene::getNodeMesh(mesh.get())->getMeshBuffer(0)->getVertexStreams()->getPositionStream().getBuffer();
  Build(kRange, {}, {}, 1);
  ASSERT_NE(AsLod(mLod), nullptr);
  ASSERT_EQ(AsLod(mLod)->getLodMeshes(0).size(), 1u);
  const orvane::scene::IMesh& baked = *AsLod(mLod)->getLodMeshes(0)[0];
  // (1, 0, 0): +(0, 5, 0), then scaled by (2, 1, 1), then +(10, 0, 0).
  EXPECT_EQ(ext_test::ReadPosition(baked, 0), vector3df(12, 5, 0));
  // (0, 1, 0) is moved to (0, 6, 0), the scale leaves its zero X as it is, and +10 gives (10, 6,
  // 0).
  EXPECT_EQ(ext_test::ReadPosition(baked, 1), vector3df(10, 6, 0));
  EXPECT_EQ(ext_test::ReadPosition(baked, 2), vector3df(10, 5, 1));
  // Normals go through the inverse transpose, without translation.
  EXPECT_EQ(ext_test::ReadNormal(baked, 0), vector3df(0.5f, 0, 0));
  EXPECT_EQ(baked.getBoundingBox(), orvane::core::aabbox3df(10, 5, 0, 12, 6, 1));
  // The bytes the model file gave stay as they were.
  vector3df first;
  std::memcpy(&first.X, original->getData(), 12);
  EXPECT_EQ(first, vector3df(1, 0, 0));
}

TEST_F(LodMeshBuilder, MeshSharedByTwoNodesIsBakedOnceForEach) {
  const ISceneNodePtr level = Empty("lod_00", mModel.get());
  const ISceneNodePtr first = Triangle("a", level.get());
  first->setPosition(vector3df(0, 0, 5));
  // Both nodes point to one mesh. Baking it in place for each would add the offsets up and give Z
  // = 12 for both; with a copy for each node Z is 5 and 7.
  const ISceneNodePtr second = ext_test::MakeMeshNode(orvane::scene::getNodeMesh(first.get()), "b", level.get());
  second->setPosition(vector3df(0, 0, 7));
  Build(kRange, {}, {}, 1);
  ASSERT_NE(AsLod(mLod), nullptr);
  const std::vector<orvane::scene::IMeshPtr>& meshes = AsLod(mLod)->getLodMeshes(0);
  ASSERT_EQ(meshes.size(), 2u);
  EXPECT_NE(meshes[0], meshes[1]);
  EXPECT_EQ(ext_test::ReadPosition(*meshes[0], 0), vector3df(1, 0, 5));
  EXPECT_EQ(ext_test::ReadPosition(*meshes[1], 0), vector3df(1, 0, 7));
}

// Vertex layouts for the bake, each checked byte for byte against the
// matrix's own transformVect (positions, into the box) and the inverse
// transpose's rotateVect (normals) on the bytes as they were.
struct SBakeLayoutCase {
  const char* title;
  // When this and vertexCount differ, the smaller of the two is what gets baked: 5 held with a
  // count of 8 bakes 5.
  orvane::u32 held;         // vertices the vertex buffer holds
  orvane::u32 vertexCount;  // the streams' count
  // With 0 an element takes the 12 bytes of three floats. Otherwise the stride has to hold the
  // position, the bytes between and any interleaved normal, as in 12 + 8 + 12 = 32.
  orvane::u16 stride;       // 0: packed positions only
  bool normals;
  bool separateNormals;    // in a packed buffer of their own
  orvane::u32 colorBytes;  // another attribute between position and normal
  // Part of the buffer but of no vertex, so the bake has to carry them over unchanged.
  orvane::u32 tailBytes;   // bytes after the last vertex
};

class LodBakeLayouts : public LodMeshBuilder, public testing::WithParamInterface<SBakeLayoutCase> {
 protected:
  // Floats no transformation keeps tidy: signed zeros, denormals, the
  // largest finite value, infinities, NaN, values that round.
  static float OddFloat(orvane::u32 i) {
    static const float kValues[] = {0.0f,
                                    -0.0f,
                                    1e-40f,
                                    -3e-39f,
                                    std::numeric_limits<float>::max(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::quiet_NaN(),
                                    0.1f,
                                    -1.0f / 3.0f,
                                    12345.678f,
                                    -7.25e-6f,
                                    1.0f};
    // Thirteen specials, met at every seventh index: 3 gives the first, 10 the second, and 94
    // starts over, as 94 / 7 = 13 and 13 % 13 = 0.
    constexpr orvane::u32 kCount = sizeof(kValues) / sizeof(kValues[0]);
    // Specials now and then, ordinary values of many magnitudes in between.
    if (i % 7 == 3) return kValues[(i / 7) % kCount];
    // The first factor runs from -504.5 to 503.5 and is never zero, because of the half; the
    // second is a power of two from 1/2048 to 2048.
    return (float(i % 1009) - 504.5f) * std::ldexp(1.0f, int(i % 23) - 11);
  }
  // Gives each byte a value that follows from its place, so that a byte between or after the
  // vertices that was lost, moved or cleared shows up in the comparison.
  static std::vector<orvane::u8> Bytes(size_t size, orvane::u32 seed) {
    std::vector<orvane::u8> bytes(size);
    for (size_t k = 0; k < size; ++k) bytes[k] = static_cast<orvane::u8>(k * 7 + seed);
    return bytes;
  }
  static void PutFloat(std::vector<orvane::u8>& bytes, size_t at, float value) {
    std::memcpy(bytes.data() + at, &value, 4);
  }
};

TEST_P(LodBakeLayouts, BakedBytesAreTheMatrixTransformsOfTheOriginals) {
  using namespace orvane::video;
  const SBakeLayoutCase& layout = GetParam();
  const orvane::u32 element = layout.stride != 0 ? layout.stride : 12u;
  const orvane::u32 normalOffset = 12 + layout.colorBytes;
  const bool interleavedNormals = layout.normals && !layout.separateNormals;
  std::vector<orvane::u8> vertices = Bytes(size_t(layout.held) * element + layout.tailBytes, 1);
  std::vector<orvane::u8> normals = Bytes(layout.separateNormals ? size_t(layout.held) * 12 + layout.tailBytes : 0, 2);
  for (orvane::u32 i = 0; i < layout.held; ++i)
    for (orvane::u32 c = 0; c < 3; ++c) {
      // Each vertex has six indices: vertex 1 takes 6 to 8 for its position and 9 to 11 for its
      // normal, so no index serves both.
      PutFloat(vertices, size_t(i) * element + 4 * c, OddFloat(i * 6 + c));
      if (interleavedNormals) PutFloat(vertices, size_t(i) * element + normalOffset + 4 * c, OddFloat(i * 6 + 3 + c));
      if (layout.separateNormals) PutFloat(normals, size_t(i) * 12 + 4 * c, OddFloat(i * 6 + 3 + c));
    }
  // The mask asks for normals alone, as the position stream is there without a bit: it is set as
  // stream 0 either way.
  CVertexStreamsPtr streams = CVertexStreams::createFromMask(layout.normals ? (1u << EVA_NORMAL) : 0u);
  const IBufferPtr vertexBuffer = orvane::test::ClientBuffer(EBK_VERTEX_DATA, vertices.data(), vertices.size());
  const IBufferPtr normalBuffer =
      layout.separateNormals ? orvane::test::ClientBuffer(EBK_VERTEX_DATA, normals.data(), normals.size()) : nullptr;
  SVertexStream stream;
  stream.Buffer = vertexBuffer;
  stream.ValueType = EVAVT_FLOAT;
  stream.ArraySize = 3;
  stream.Stride = layout.stride;
  streams->setStream(0, stream);
  if (layout.normals) {
    if (layout.separateNormals) {
      stream.Buffer = normalBuffer;
      stream.Stride = 12;
    } else {
      // Buffer and stride still hold what the position stream was given; the offset alone tells
      // the interleaved normals apart from it.
      stream.Offset = static_cast<orvane::u16>(normalOffset);
    }
    streams->setStream(streams->getStreamIndex(EVA_NORMAL), stream);
  }
  streams->setVertexCount(layout.vertexCount);
  // One triangle, however many vertices there are: the bake goes by the vertex count and reaches
  // vertices that no index names.
  const orvane::u16 triangle[3] = {0, 1, 2};
  const IBufferPtr indices = orvane::test::ClientBuffer(EBK_INDEX_DATA, triangle, sizeof(triangle));
  boost::intrusive_ptr<orvane::scene::CSimpleMesh> mesh(new orvane::scene::CSimpleMesh());
  mesh->addMeshBuffer(orvane::scene::CMeshBufferPtr(new orvane::scene::CMeshBuffer(
      streams, CPrimitiveStream(indices, 0, 3, 0, layout.held, EIT_16BIT, EPT_TRIANGLES))));
  // Does not fit the vertices, so a box left as it was would fail the comparison at the end.
  mesh->setBoundingBox(orvane::core::aabbox3df(-1, -1, -1, 1, 1, 1));

  const ISceneNodePtr level = Empty("lod_00", mModel.get());
  level->setPosition(vector3df(10, -20, 30.5f));
  const ISceneNodePtr node = ext_test::MakeMeshNode(mesh, "mesh", level.get());
  node->setRotation(orvane::core::quaternion(0.3f, -0.2f, 0.7f));
  // Unequal scales make the normals' matrix differ from the positions' one, so using the wrong one
  // would show.
  node->setScale(vector3df(2, 0.5f, 3));
  mModel->setPosition(vector3df(1000, 0, 0));

  // What the bake must give: the matrices of the nodes between the mesh and
  // the model, applied vertex by vertex to the bytes as they were.
  const orvane::core::matrix4 transform = level->getRelativeTransformation() * node->getRelativeTransformation();
  orvane::core::matrix4 inverse;
  ASSERT_TRUE(transform.getInverse(inverse));
  const orvane::core::matrix4 normalMatrix = inverse.getTransposed();
  // Starting from copies of the input means that bytes in the gaps, bytes after the end and
  // vertices past the count are expected unchanged.
  std::vector<orvane::u8> expectedVertices = vertices;
  std::vector<orvane::u8> expectedNormals = normals;
  orvane::core::aabbox3df expectedBox;
  const orvane::u32 baked = std::min(layout.held, layout.vertexCount);
  for (orvane::u32 i = 0; i < baked; ++i) {
    vector3df value;
    std::memcpy(&value.X, expectedVertices.data() + size_t(i) * element, 12);
    transform.transformVect(value);
    expectedBox.addInternalPoint(value);
    std::memcpy(expectedVertices.data() + size_t(i) * element, &value.X, 12);
    if (!layout.normals) continue;
    orvane::u8* at = layout.separateNormals ? expectedNormals.data() + size_t(i) * 12
                                            : expectedVertices.data() + size_t(i) * element + normalOffset;
    std::memcpy(&value.X, at, 12);
    normalMatrix.rotateVect(value);
    std::memcpy(at, &value.X, 12);
  }

  Build(kRange, {}, {}, 1);
  ASSERT_NE(AsLod(mLod), nullptr);
  ASSERT_EQ(AsLod(mLod)->getLodMeshes(0).size(), 1u);
  const orvane::scene::IMesh& result = *AsLod(mLod)->getLodMeshes(0)[0];
  const CVertexStreamsPtr& bakedStreams = result.getMeshBuffer(0)->getVertexStreams();
  const IBufferPtr& bakedVertices = bakedStreams->getPositionStream().getBuffer();
  ASSERT_NE(bakedVertices, vertexBuffer);
  ASSERT_EQ(bakedVertices->getSize(), expectedVertices.size());
  // Compared as bytes because a float comparison would call NaN unequal to itself and 0.0 equal to
  // -0.0.
  EXPECT_EQ(std::memcmp(bakedVertices->getData(), expectedVertices.data(), expectedVertices.size()), 0);
  if (layout.normals) {
    const IBufferPtr& bakedNormals = bakedStreams->getNormalStream().getBuffer();
    if (layout.separateNormals) {
      ASSERT_NE(bakedNormals, normalBuffer);
      ASSERT_EQ(bakedNormals->getSize(), expectedNormals.size());
      EXPECT_EQ(std::memcmp(bakedNormals->getData(), expectedNormals.data(), expectedNormals.size()), 0);
    } else {
      EXPECT_EQ(bakedNormals, bakedVertices);
    }
  }
  const orvane::core::aabbox3df box = result.getBoundingBox();
  EXPECT_EQ(std::memcmp(&box, &expectedBox, sizeof(box)), 0)
      << box.MinCorner.X << " " << box.MinCorner.Y << " " << box.MinCorner.Z << " / " << box.MaxCorner.X << " "
      << box.MaxCorner.Y << " " << box.MaxCorner.Z;
  // The bytes the mesh came with stay as they were.
  EXPECT_EQ(std::memcmp(vertexBuffer->getData(), vertices.data(), vertices.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LodBakeLayouts,
                         testing::Values(
                             // Several thousand vertices, so that the work is split in parts.
                             SBakeLayoutCase{"InterleavedPositionsAndNormals", 2600, 2600, 24, true, false, 0, 0},
                             SBakeLayoutCase{"OtherAttributeBetweenAndBytesAfter", 2100, 2100, 32, true, false, 8, 13},
                             SBakeLayoutCase{"NormalsInABufferOfTheirOwn", 1500, 1500, 16, true, true, 0, 5},
                             SBakeLayoutCase{"PackedPositionsOnly", 1030, 1030, 0, false, false, 0, 0},
                             SBakeLayoutCase{"FewerVerticesThanTheBufferHolds", 2000, 1025, 24, true, false, 0, 0},
                             // A count past the packed buffer's end bakes what the buffer holds.
                             SBakeLayoutCase{"CountPastAPackedBuffer", 5, 8, 0, false, false, 0, 0}),
                         [](const testing::TestParamInfo<SBakeLayoutCase>& info) {
                           return std::string(info.param.title);
                         });

// A buffer that scrambles its bytes as it goes: whatever reads them after
// its last owner let go reads the scrambled bytes.
class CScramblingBuffer : public orvane::video::CNullBuffer {
 public:
  using CNullBuffer::CNullBuffer;
  ~CScramblingBuffer() override {
    // Runs before the base class's destructor, while the bytes are still there; a buffer without
    // data is skipped.
    if (getData() != nullptr) std::memset(const_cast<void*>(getData()), 0xAB, getSize());
  }
};

TEST_F(LodMeshBuilder, ABufferOnlyItsStreamsHoldIsReadWholeBeforeItGoes) {
  using namespace orvane::video;
  // Several parts' worth of packed positions, owned by the stream alone.
  constexpr orvane::u32 kVertices = 3000;
  std::vector<float> positions(kVertices * 3);
  // Whole numbers from -48 to 48, so that adding the small offsets later is exact and the results
  // can be compared for equality.
  for (size_t k = 0; k < positions.size(); ++k) positions[k] = float(k % 97) - 48.0f;
  SBufferDescription description;
  description.Kind = EBK_VERTEX_DATA;
  description.Size = static_cast<orvane::u32>(positions.size() * 4);
  auto* bytes = new orvane::u8[description.Size];
  std::memcpy(bytes, positions.data(), description.Size);
  description.ClientData = bytes;
  description.TakeOwnership = 1;
  CVertexStreamsPtr streams = CVertexStreams::createFromMask(0u);
  SVertexStream stream;
  stream.Buffer = IBufferPtr(new CScramblingBuffer(nullptr, description));
  stream.ValueType = EVAVT_FLOAT;
  stream.ArraySize = 3;
  streams->setStream(0, stream);
  // Leaves the stream as the buffer's only owner. Once a new buffer takes its place there, the old
  // one is destroyed and scrambled unless the bake still holds it, so the reading has to be over
  // before the last reference goes.
  stream.Buffer = nullptr;
  streams->setVertexCount(kVertices);
  const orvane::u16 triangle[3] = {0, 1, 2};
  boost::intrusive_ptr<orvane::scene::CSimpleMesh> mesh(new orvane::scene::CSimpleMesh());
  mesh->addMeshBuffer(orvane::scene::CMeshBufferPtr(new orvane::scene::CMeshBuffer(
      streams, CPrimitiveStream(orvane::test::ClientBuffer(EBK_INDEX_DATA, triangle, sizeof(triangle)), 0, 3, 0,
                                kVertices, EIT_16BIT, EPT_TRIANGLES))));
  const ISceneNodePtr node = ext_test::MakeMeshNode(mesh, "mesh", mModel.get());
  node->setPosition(vector3df(1, 2, 3));

  // Changes the mesh it is given, so the result is read from the same mesh. The node hangs
  // directly under the model, which leaves the move by (1, 2, 3) as the whole transformation.
  comext::bakeMeshToModelSpace(*mesh, node.get(), mModel.get());

  const IBufferPtr& baked = mesh->getMeshBuffer(0)->getVertexStreams()->getPositionStream().getBuffer();
  ASSERT_NE(baked, nullptr);
  ASSERT_EQ(baked->getSize(), positions.size() * 4);
  const auto* values = static_cast<const float*>(baked->getData());
  // The offset of the float's axis is k % 3 + 1, so 1, 2 or 3: float 0 goes from -48 to -47 and
  // float 1 from -47 to -45.
  for (size_t k = 0; k < positions.size(); ++k)
    ASSERT_EQ(values[k], positions[k] + float(k % 3 + 1)) << "float " << k;
}

struct SRefusedCase {
  const char* title;
  orvane::u32 type;
  std::vector<float> first;
  std::vector<float> second;
};

class LodRefused : public LodMeshBuilder, public testing::WithParamInterface<SRefusedCase> {};

TEST_P(LodRefused, LeavesTheModelWithOneLogLine) {
  Levels({"lod_00", "lod_01", "lod_02"});
  orvane::test::LogCapture log;
  Build(GetParam().type, GetParam().first, GetParam().second, 3);
  EXPECT_EQ(mLod, nullptr);
  EXPECT_EQ(mModel->getParent(), mRoot.get());
  EXPECT_EQ(log.lines().size(), 1u);
}

// Three levels need two thresholds, so one value in each list is too few although the lists are
// equally long. The unknown selector comes with two values in each list, which leaves its type as
// the reason for the refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, LodRefused,
    testing::Values(SRefusedCase{"UnknownSelector", orvane::scene::MakeNodeType('b', 'o', 'x', '_'), {1, 2}, {0, 0}},
                    SRefusedCase{"UnequalLists", kRange, {5000, 20000}, {1000}},
                    SRefusedCase{"ListsTooShort", kRange, {5000}, {1000}}),
    [](const testing::TestParamInfo<SRefusedCase>& info) { return std::string(info.param.title); });

TEST_F(LodMeshBuilder, CollectorsGiveMeshNodesFirstThenLodLevelsInOrder) {
  // Added below the root after the model, yet its mesh has to come first in the collected list.
  const ISceneNodePtr plain = Triangle("plain", mRoot.get());
  const ISceneNodePtr level0 = Empty("lod_00", mModel.get());
  const ISceneNodePtr level1 = Empty("lod_01", mModel.get());
  Triangle("a", level0.get());
  Triangle("b", level0.get());
  Triangle("c", level1.get());
  Build();
  ASSERT_NE(AsLod(mLod), nullptr);
  const auto& l0 = AsLod(mLod)->getLodMeshes(0);
  const auto& l1 = AsLod(mLod)->getLodMeshes(1);
  ASSERT_EQ(l0.size(), 2u);
  ASSERT_EQ(l1.size(), 1u);
  std::vector<orvane::scene::IMeshPtr> level;
  // The last argument picks the level: 1 gives the mesh of c and none of level 0.
  comext::getLODLevelMeshes(mLod.get(), level, 1);
  EXPECT_EQ(level, (std::vector<orvane::scene::IMeshPtr>{l1[0]}));
  std::vector<orvane::scene::IMeshPtr> all;
  comext::collectMeshes(mRoot.get(), all);
  const orvane::scene::IMeshPtr plainMesh(orvane::scene::getNodeMesh(plain.get()));
  EXPECT_EQ(all, (std::vector<orvane::scene::IMeshPtr>{plainMesh, l0[0], l0[1], l1[0]}));
}

}  // namespace lodMeshBuilderTest
