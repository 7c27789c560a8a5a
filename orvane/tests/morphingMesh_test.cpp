// The morphing mesh of a written morph controller: its weights and the
// warnings of bad indices with their fallbacks, the blend of positions and
// normals for both methods, no blend while the weights stay, storage taken
// and given back around a draw, and controllers that disagree with their
// base refused with a log line.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "morphDocumentSupport.h"
#include "orvane/collada/CColladaMorphingMesh.h"
#include "orvane/collada/CSharedProcessBufferCache.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/video/SVertexStream.h"

namespace orvane::test {
namespace morphingMesh_test {

using collada::CMorphingMesh;
using collada::CMorphingMeshPtr;
using MorphRecord = bdae::DocumentWriter::MorphRecord;

// Base: a triangle facing +Z. Target 1: moved up 2 and grown, facing +X.
// Target 2: without normals; vertex 0 far out and vertex 2 at y = 0, so that
// small weights show.
const SMorphShape kBase{{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1}};
// It lies at z = 2 while the base lies at z = 0, so its share of a blend shows directly in z:
// weight 0.5 gives z = 1 with either method.
const SMorphShape kRaised{{0, 0, 2, 2, 0, 2, 0, 2, 2}, {1, 0, 0, 1, 0, 0, 1, 0, 0}};
// At weight 1e-7 the x of 1000 still adds 1e-4. The y of 0 at vertex 2 keeps a trace of another
// shape visible, where a value of 4 would swallow it in float rounding.
const SMorphShape kFlat{{1000, 4, 4, 4, 4, 4, 4, 0, 4}};

// Returns nine floats, x, y and z of vertices 0 to 2, or an empty vector when the stream can't be
// mapped. Callers therefore check for a size of 9 before they index the result. The stream must
// hold at least three elements of three floats, which the triangles built here do.
std::vector<float> Read(const video::SVertexStream& stream) {
  std::vector<float> values;
  video::SMappedVertexStream map(&stream, video::EBA_READ);
  if (!map.get()) return values;
  for (u32 v = 0; v < 3; ++v) {
    f32 element[3];
    // Elements lie Stride bytes apart, which need not be 12. Copying the bytes out makes no demand
    // on the alignment of the mapped memory.
    std::memcpy(element, map.get() + static_cast<size_t>(v) * stream.Stride, sizeof(element));
    values.insert(values.end(), element, element + 3);
  }
  return values;
}

// Writes a document, loads it and keeps the database and root of the latest Build, so that a test
// can query the root or construct further instances from the same database.
class MorphingMesh : public ColladaDriverTest {
 protected:
  // The document of the shapes (the base first) and the morph over them.
  std::string Document(const std::vector<SMorphShape>& shapes, const MorphRecord& morph) {
    bdae::DocumentWriter doc;
    MorphShapes(doc, shapes);
    // The controller refers to the shapes by position and id: "#shape-0" is the base, and a target
    // index counts the geometries from 0.
    MorphController(doc, morph);
    // The counter gives each document of a test its own file name, since several tests build more
    // than one.
    return Write("morph" + std::to_string(mFiles++) + ".bdae", doc.finish());
  }
  // The morph of the document, built into a root of its own; null when refused.
  CMorphingMeshPtr Build(const std::vector<SMorphShape>& shapes, const MorphRecord& morph) {
    // Each call replaces the database and root of the call before. A morph returned earlier lives
    // on through the pointer its test holds, but mRoot no longer knows it.
    mDatabase = collada::CColladaDatabase(Document(shapes, morph).c_str(), 0, nullptr);
    mRoot = new collada::CRootSceneNode(mDatabase);
    // The id is the one MorphController writes. The root is passed along because a morph that is
    // built gets registered there, where findMorph looks it up.
    const collada::IMeshHandle mesh = mDatabase.constructControllerById(mDriver.get(), "morph", mRoot.get());
    // A null mesh casts to null, which is how a refusal reaches the test. The returned pointer
    // takes its reference before the local handle is destroyed, so the morph survives the return.
    return dynamic_cast<CMorphingMesh*>(mesh.get());
  }
  // Targets 1 and 2 over kBase, kRaised and kFlat.
  static MorphRecord TwoTargets(int32_t method, float w1, float w2) {
    // The fields are the source of the base, the method (1 relative, 0 normalized) and pairs of
    // geometry index and weight. A fourth field, left out here, states a target count that differs
    // from the pairs.
    return MorphRecord{"#shape-0", method, {{1, w1}, {2, w2}}};
  }

  // Error lines holding the text.
  int Logged(const std::string& text) const {
    int n = 0;
    // Each matching line adds 1, however often the text occurs in it. Other log levels don't
    // count.
    for (const auto& line : mLog.lines()) n += line.level == ELL_ERROR && line.text.find(text) != std::string::npos;
    return n;
  }

  // Starts without a file; Build assigns the real database.
  collada::CColladaDatabase mDatabase{collada::CResFilePtr(), nullptr};
  collada::CRootSceneNodePtr mRoot;
  int mFiles = 0;
};

// The controller writes two targets, yet the morph reports three: the base is entry 0 with weight
// 1, and the written targets follow it as entries 1 and 2.
TEST_F(MorphingMesh, TakesItsTargetsAndDefaultWeightsFromTheController) {
  const CMorphingMeshPtr morph = Build({kBase, kRaised, kFlat}, TwoTargets(1, 0.25f, 0.75f));
  ASSERT_TRUE(morph);
  EXPECT_STREQ(morph->getObjectId(), "morph");
  EXPECT_STREQ(morph->getName(), "Morph");
  EXPECT_EQ(morph->getKind(), collada::ECMT_MORPHING);
  EXPECT_FALSE(morph->isNormalized());
  ASSERT_EQ(morph->getTargetCount(), 3);
  EXPECT_EQ(morph->getWeight(0), 1.0f);
  EXPECT_EQ(morph->getWeight(1), 0.25f);
  EXPECT_EQ(morph->getWeight(2), 0.75f);
  EXPECT_EQ(morph->getMeshBufferCount(), 1u);
  EXPECT_EQ(mRoot->findMorph("morph"), morph.get());
  // The base's box.
  EXPECT_EQ(&morph->getBoundingBox(), &morph->getMesh(0).Mesh->getBoundingBox());
  // A controller without targets still builds over its base, and method 0 makes it normalized.
  // This second Build replaces mRoot, so the findMorph check has to come before it.
  EXPECT_TRUE(Build({kBase}, MorphRecord{"#shape-0", 0})->isNormalized());
}

TEST_F(MorphingMesh, BadIndicesWarnAndFallBack) {
  const CMorphingMeshPtr morph = Build({kBase, kRaised, kFlat}, TwoTargets(1, 0.25f, 0.75f));
  ASSERT_TRUE(morph);
  // Starts from no dirty buffers, so that the 0 expected at the end proves that no failing call
  // marked one.
  morph->clearDirtyBuffers();
  AssertCapture asserts;
  const struct {
    const char* call;
    std::function<void()> run;
    const char* warning;
  } cases[] = {
      {"getWeight one past the last", [&] { EXPECT_EQ(morph->getWeight(3), 0.0f); },
       "CMorphingMesh::getWeight(3) failed\n ObjectID: morph\n Filename: "},
      {"getWeight below 0", [&] { EXPECT_EQ(morph->getWeight(-1), 0.0f); }, "CMorphingMesh::getWeight(-1) failed"},
      {"setWeight", [&] { morph->setWeight(5, 0.5f); }, "CMorphingMesh::setWeight(5, 0.500000) failed"},
      {"getWeightRef", [&] { morph->getWeightRef(7) = 9.0f; }, "CMorphingMesh::getWeightRef(7) failed"},
      {"getMesh", [&] { EXPECT_EQ(morph->getMesh(9).Mesh, morph->getMesh(0).Mesh); },
       "CMorphingMesh::getMesh(9) failed"},
  };
  // Valid indices are 0 to 2, so 3 is the first bad one. The write of 9 through getWeightRef(7)
  // must have somewhere to go without reaching a real weight, which the checks after the loop
  // confirm. A bad mesh index falls back to entry 0, the base.
  for (const auto& c : cases) {
    // Comparing totals shows that a call raises exactly one warning, not just that the expected
    // text is among several.
    const int before = asserts.count("[Orvane: Warning] - ");
    c.run();
    EXPECT_EQ(asserts.count(c.warning), 1) << c.call;
    EXPECT_EQ(asserts.count("[Orvane: Warning] - "), before + 1) << c.call;
  }
  // None of them changed a weight or marked a buffer.
  EXPECT_EQ(morph->getWeight(1), 0.25f);
  EXPECT_EQ(morph->getWeight(2), 0.75f);
  EXPECT_EQ(morph->getDirtyBuffers(), 0u);
}

// For x of vertex 1, with 1 in the base and 2 in kRaised, weight 0.5 gives 1 + 0.5 x 2 = 2 when
// relative. Normalized, the base gets the remaining 1 - 0.5, so the result is 0.5 x 1 + 0.5 x 2 =
// 1.5. Blended normals are plain weighted sums and are not brought back to length 1, hence (0.5,
// 0, 1) and (0.5, 0, 0.5).
TEST_F(MorphingMesh, BlendsPositionsAndNormalsByMethod) {
  // Expected normals when kFlat alone contributes: it has none to add, but the buffer still has a
  // normal stream because the base has one.
  const std::vector<float> zero(9, 0.0f);
  const struct {
    const char* name;
    int32_t method;
    float w1, w2;
    bool baseNormals;
    std::vector<float> positions, normals;  // no normals: the buffer has none
  } cases[] = {
      {"relative: base + 0.5 target", 1, 0.5f, 0.0f, true, {0, 0, 1, 2, 0, 1, 0, 2, 1}, {0.5f, 0, 1, 0.5f, 0, 1, 0.5f, 0, 1}},
      {"normalized: 0.5 base + 0.5 target", 0, 0.5f, 0.0f, true, {0, 0, 1, 1.5f, 0, 1, 0, 1.5f, 1},
       {0.5f, 0, 0.5f, 0.5f, 0, 0.5f, 0.5f, 0, 0.5f}},
      {"normalized, targets summing to 1: no base", 0, 0.5f, 0.5f, true, {500, 2, 3, 3, 2, 3, 2, 1, 3},
       {0.5f, 0, 0, 0.5f, 0, 0, 0.5f, 0, 0}},
      {"a tiny weight before the first significant one is skipped", 0, 1e-7f, 1.0f, true,
       {1000, 4, 4, 4, 4, 4, 4, 0, 4}, zero},
      {"a tiny weight after it is added", 1, 0.0f, 1e-7f, true,
       {1000 * 1e-7f, 4e-7f, 4e-7f, 1 + 4e-7f, 4e-7f, 4e-7f, 4e-7f, 1, 4e-7f}, {0, 0, 1, 0, 0, 1, 0, 0, 1}},
      {"a base without normals blends positions only", 1, 0.5f, 0.0f, false, {0, 0, 1, 2, 0, 1, 0, 2, 1}, {}},
  };
  for (const auto& c : cases) {
    SMorphShape base = kBase;
    // The base decides whether the blended buffer has normals. kRaised keeps its own here, and
    // they are ignored.
    if (!c.baseNormals) base.normals.clear();
    const CMorphingMeshPtr morph = Build({base, kRaised, kFlat}, TwoTargets(c.method, c.w1, c.w2));
    ASSERT_TRUE(morph) << c.name;
    // False asks for storage of the morph's own, so the buffer already counts as prepared before
    // the first prepareBuffer call.
    morph->initRenderBuffers(mDriver.get(), false, {});
    EXPECT_EQ(morph->getDynamicBuffers(), 1u) << c.name;
    EXPECT_TRUE(morph->isBufferPrepared(0)) << c.name;
    morph->prepareBuffer(0, mDriver.get(), 0);
    const video::CVertexStreams& streams = *morph->getMeshBuffer(0)->getVertexStreams();
    const std::vector<float> positions = Read(streams.getPositionStream());
    ASSERT_EQ(positions.size(), 9u) << c.name;
    // The tolerance lies far below the smallest contribution that matters. If the skipped 1e-7 of
    // kRaised were added, y of vertex 2 would be 2e-7 instead of 0 and the case would fail.
    for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(positions[i], c.positions[i], 1e-9) << c.name << " " << i;
    const bool hasNormals = streams.hasAttribute(video::EVA_NORMAL);
    EXPECT_EQ(hasNormals, !c.normals.empty()) << c.name;
    // Without the attribute there is no normal stream to read, so the case ends here.
    if (!hasNormals) continue;
    const std::vector<float> normals = Read(streams.getNormalStream());
    ASSERT_EQ(normals.size(), 9u) << c.name;
    for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(normals[i], c.normals[i], 1e-9) << c.name << " " << i;
  }
}

// The blend writes positions and normals, so the morph needs a mesh buffer of its own with a
// separate position buffer. The index buffer is the very object the base uses, and the attribute
// mask is the same.
TEST_F(MorphingMesh, SharesEveryStreamOfTheBaseButPositionAndNormal) {
  SMorphShape base = kBase;
  const CMorphingMeshPtr morph = Build({base, kRaised}, MorphRecord{"#shape-0", 1, {{1, 0.5f}}});
  ASSERT_TRUE(morph);
  morph->initRenderBuffers(mDriver.get(), false, {});
  const scene::CMeshBuffer* own = morph->getMeshBuffer(0);
  // Entry 0 is the base, so this is the unblended buffer to compare with.
  const scene::CMeshBuffer* of = morph->getMesh(0).Mesh->getMeshBuffer(0);
  ASSERT_TRUE(own && of);
  EXPECT_NE(own, of);
  EXPECT_EQ(own->getVertexStreams()->getAttributeMask(), of->getVertexStreams()->getAttributeMask());
  EXPECT_EQ(own->getPrimitiveStream().getIndexBuffer(), of->getPrimitiveStream().getIndexBuffer());
  EXPECT_NE(own->getVertexStreams()->getPositionStream().Buffer, of->getVertexStreams()->getPositionStream().Buffer);
}

TEST_F(MorphingMesh, BlendsAgainOnlyWhenAWeightChanged) {
  const CMorphingMeshPtr morph = Build({kBase, kRaised}, MorphRecord{"#shape-0", 1, {{1, 0.5f}}});
  ASSERT_TRUE(morph);
  morph->initRenderBuffers(mDriver.get(), false, {});
  // The reference follows the stream through all later calls, so each Read sees what the last
  // prepareBuffer left there.
  const video::SVertexStream& positions = morph->getMeshBuffer(0)->getVertexStreams()->getPositionStream();
  // Overwrites x of vertex 0 with a value no blend of these shapes gives. Any new blend puts 0
  // back, so a surviving -42 proves that none ran.
  const auto mark = [&] {
    video::SMappedVertexStream map(&positions, video::EBA_WRITE);
    ASSERT_TRUE(map.get());
    const f32 marker = -42.0f;
    std::memcpy(map.get(), &marker, sizeof(marker));
  };
  morph->prepareBuffer(0, mDriver.get(), 0);
  EXPECT_EQ(Read(positions)[3], 2.0f);  // 1 + 0.5 x 2
  // Blending clears the buffer's dirty bit. With the bit clear, the next prepareBuffer leaves the
  // data alone.
  EXPECT_EQ(morph->getDirtyBuffers() & 1u, 0u);
  mark();
  const struct {
    const char* change;
    std::function<void()> apply;
    bool blends;
  } steps[] = {
      {"nothing", [] {}, false},
      {"the same weight again", [&] { morph->setWeight(1, 0.5f); }, false},
      {"a write through the weight's reference", [&] { morph->getWeightRef(1) = 0.5f; }, false},
      {"another weight", [&] { morph->setWeight(1, 1.0f); }, true},
  };
  // The marker is written only once, so the step that blends has to come last. The write through
  // the reference stores the value already there, and like setting an equal weight it must not
  // cause a blend.
  for (const auto& step : steps) {
    step.apply();
    morph->prepareBuffer(0, mDriver.get(), 0);
    EXPECT_EQ(Read(positions)[0], step.blends ? 0.0f : -42.0f) << step.change;
  }
  EXPECT_EQ(Read(positions)[3], 3.0f);  // 1 + 1 x 2
}

TEST_F(MorphingMesh, SharedStorageIsTakenForADrawAndGivenBack) {
  const CMorphingMeshPtr morph = Build({kBase, kRaised}, MorphRecord{"#shape-0", 1, {{1, 0.5f}}});
  ASSERT_TRUE(morph);
  // True asks for shared storage: the morph holds none between draws, so isBufferPrepared stays
  // false until the draw phase of prepareBuffer.
  morph->initRenderBuffers(mDriver.get(), true, {});
  const video::CVertexStreams& streams = *morph->getMeshBuffer(0)->getVertexStreams();
  EXPECT_FALSE(morph->isBufferPrepared(0));
  // Registration leaves the buffer for the draw; the draw takes storage,
  // fills it and asks to be released.
  EXPECT_EQ(morph->prepareBuffer(0, mDriver.get(), 0), 16u);
  EXPECT_FALSE(streams.getPositionStream().Buffer);
  EXPECT_EQ(morph->prepareBuffer(1, mDriver.get(), 0), 4u);
  EXPECT_TRUE(morph->isBufferPrepared(0));
  // Exact comparison works because weight 0.5 and these coordinates have exact float values.
  EXPECT_EQ(Read(streams.getPositionStream()), (std::vector<float>{0, 0, 1, 2, 0, 1, 0, 2, 1}));
  // Ends the cycle of register, draw and release. Both blended streams lose their buffer, and the
  // next draw must prepare again before anything reads them.
  morph->releaseBuffer(mDriver.get(), 0);
  EXPECT_FALSE(morph->isBufferPrepared(0));
  EXPECT_FALSE(streams.getPositionStream().Buffer);
  EXPECT_FALSE(streams.getNormalStream().Buffer);
}

TEST_F(MorphingMesh, ControllersThatDisagreeWithTheirBaseAreRefused) {
  // Otherwise a good target, so the fourth vertex alone is to blame for the refusal: the base has
  // vertices 0 to 2.
  SMorphShape square = kRaised;
  square.positions.insert(square.positions.end(), {1, 1, 2});  // a fourth vertex
  square.normals.insert(square.normals.end(), {1, 0, 0});
  // Three vertices like the base, but two floats per position, so the count agrees and only the
  // format is wrong.
  const SMorphShape flat2D{{0, 0, 1, 0, 0, 1}, {}, 2};
  const struct {
    const char* name;
    std::vector<SMorphShape> shapes;
    MorphRecord morph;
    const char* why;
  } cases[] = {
      {"a count past the written targets", {kBase, kRaised}, {"#shape-0", 1, {{1, 0.5f}}, 100}, "lies outside its data"},
      {"a negative count", {kBase, kRaised}, {"#shape-0", 1, {{1, 0.5f}}, -2}, "negative"},
      {"a target index one past the geometries", {kBase, kRaised}, {"#shape-0", 1, {{2, 0.5f}}},
       "target 0 (geometry 2) could not be built"},
      {"a negative target index", {kBase, kRaised}, {"#shape-0", 1, {{-1, 0.5f}}}, "could not be built"},
      {"a target of other vertices", {kBase, square}, {"#shape-0", 1, {{1, 0.5f}}}, "covers vertices 0 to 4"},
      {"a target of two-float positions", {kBase, flat2D}, {"#shape-0", 1, {{1, 0.5f}}}, "are not three floats"},
      {"a source without '#'", {kBase, kRaised}, {"shape-0", 1, {{1, 0.5f}}}, "not a local reference"},
      {"an unknown source", {kBase, kRaised}, {"#shape-9", 1, {{1, 0.5f}}}, "base mesh could not be built"},
      {"a source naming the morph itself", {kBase, kRaised}, {"#morph", 1, {{1, 0.5f}}}, "leads back to itself"},
  };
  // The log is cleared for each case, or a line from an earlier refusal could satisfy a later one.
  // In the message "target 0 (geometry 2)", 0 counts the written targets without the base, and 2
  // is the geometry index, one past the two shapes 0 and 1.
  for (const auto& c : cases) {
    mLog.clear();
    EXPECT_FALSE(Build(c.shapes, c.morph)) << c.name;
    // The first "morph" is the message's own word and the second is the controller's id. One line
    // or more is accepted.
    EXPECT_GE(Logged("morph morph is refused"), 1) << c.name;
    EXPECT_GE(Logged(c.why), 1) << c.name;
    // A refused morph must not stay registered at the root, where a later lookup would find it.
    EXPECT_EQ(mRoot->findMorph("morph"), nullptr) << c.name;
  }
}

// Instances of one morph share their buffers and storage: each blends its
// own weights into them for its draw and reads as an instance of its own.
TEST_F(MorphingMesh, InstancesOfOneMorphShareTheirBuffersAndBlendTheirOwnWeights) {
  // Loads the document into mDatabase for the ten instances below. It never gets render buffers
  // itself, so it does not count as a user of the shared ones.
  const CMorphingMeshPtr first = Build({kBase, kRaised}, MorphRecord{"#shape-0", 1, {{1, 0.5f}}});
  ASSERT_TRUE(first);
  std::vector<collada::CRootSceneNodePtr> roots;
  std::vector<CMorphingMeshPtr> instances;
  for (int i = 0; i < 10; ++i) {
    // A separate root for each instance yields ten distinct morphs from one database.
    roots.push_back(new collada::CRootSceneNode(mDatabase));
    const collada::IMeshHandle mesh =
        mDatabase.constructControllerById(mDriver.get(), "morph", roots.back().get());
    instances.push_back(dynamic_cast<CMorphingMesh*>(mesh.get()));
    ASSERT_TRUE(instances.back()) << i;
    instances.back()->initRenderBuffers(mDriver.get(), true, {});
  }
  collada::CSharedProcessBufferCache& cache = collada::CSharedProcessBufferCache::instance();
  // Kept as a copy, because the cache is asked about it again after the instances are gone.
  const collada::SSharedProcessBufferKey key = instances[0]->getSharedProcessBufferKey();
  ASSERT_TRUE(instances[0]->isSharingProcessBuffers());
  EXPECT_EQ(cache.getUserCount(key), 10);
  for (const CMorphingMeshPtr& morph : instances)
    EXPECT_EQ(morph->getMeshBuffer(0), instances[0]->getMeshBuffer(0));

  // Own storage, blended at registration, against each shared draw.
  const CMorphingMeshPtr own = Build({kBase, kRaised}, MorphRecord{"#shape-0", 1, {{1, 0.5f}}});
  ASSERT_TRUE(own);
  // This morph is the reference: it blends the same weights into storage no other morph touches.
  // Its Build replaced mDatabase, so it has to come after the ten instances are constructed.
  own->initRenderBuffers(mDriver.get(), false, {});
  EXPECT_FALSE(own->isSharingProcessBuffers());
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    // The weights run from 0 to 0.9 and differ for each instance, so data left over from the
    // previous draw would not match.
    const f32 weight = 0.1f * static_cast<f32>(i);
    instances[static_cast<size_t>(i)]->setWeight(1, weight);
    own->setWeight(1, weight);
    own->prepareBuffer(0, mDriver.get(), 0);
    const std::vector<float> expected = Read(own->getMeshBuffer(0)->getVertexStreams()->getPositionStream());
    ASSERT_EQ(expected.size(), 9u);
    CMorphingMesh& morph = *instances[static_cast<size_t>(i)];
    EXPECT_EQ(morph.prepareBuffer(0, mDriver.get(), 0), 16u);
    EXPECT_EQ(morph.prepareBuffer(1, mDriver.get(), 0), 4u);
    // Exact equality holds even for weights such as 0.3 that have no exact float value, because
    // both sides blend the same inputs in the same way.
    EXPECT_EQ(Read(morph.getMeshBuffer(0)->getVertexStreams()->getPositionStream()), expected);
    // Released before the next turn, since the next instance takes the same streams for its own
    // draw.
    morph.releaseBuffer(mDriver.get(), 0);
  }
  // The roots hold their morphs too.
  instances.clear();
  roots.clear();
  // The count reaches 0 only when both vectors have let go of the morphs.
  EXPECT_EQ(cache.getUserCount(key), 0);
}

}  // namespace morphingMesh_test
}  // namespace orvane::test
