// Parametric controllers over a scalar: the axis type (0) and the cyclic
// type (1) turning a parameter into clip weights, their scalar mapping, the
// controllers a package set creates from its descriptors, and `apply`
// driving a synchronized blender through the package.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "animationPlaybackSupport.h"
#include "orvane/collada/CAnimationPackageSet.h"
#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/collada/CSceneNodeAnimatorSynchronizedBlender.h"

namespace {

using namespace orvane;
using namespace orvane::collada;
namespace parbdae = lanthorn::test::bdae;
using ParWriter = parbdae::DocumentWriter;

using ParSamples = std::vector<std::pair<int32_t, float>>;

struct SParSegment {
  uint16_t a, b;
  float inverseLength;
};

void ParVector(parbdae::ImageWriter& image, parbdae::Place at, const core::vector3df& v) {
  image.putF32(at, v.X);
  image.putF32(at.at(4), v.Y);
  image.putF32(at.at(8), v.Z);
}

parbdae::Place ParSampleTable(parbdae::ImageWriter& image, const ParSamples& samples) {
  const parbdae::Place table = image.block(static_cast<uint32_t>(samples.size()) * 8 + 8);
  for (uint32_t i = 0; i < samples.size(); ++i) {
    image.put32(table.at(8 * i), static_cast<uint32_t>(samples[i].first));
    image.putF32(table.at(8 * i + 4), samples[i].second);
  }
  return table;
}

// Type 0 over the axis.
ParWriter::ParametricController Linear(const std::string& name, const core::vector3df& axis,
                                       ParSamples samples, const std::string& package = "") {
  return {name, 0, package, [axis, samples](parbdae::ImageWriter& image, parbdae::Place field) {
            const parbdae::Place block = image.block(12);
            image.reference(field, block);
            const parbdae::Place vector = image.block(12);
            ParVector(image, vector, axis);
            image.reference(block, vector);
            image.put32(block.at(4), static_cast<uint32_t>(samples.size()));
            if (!samples.empty()) image.reference(block.at(8), ParSampleTable(image, samples));
          }};
}

// Type 1 in the plane of first axis X and normal Y (its second axis is -Z);
// `cells` lists (first, count) into `indices`.
ParWriter::ParametricController Cyclic(const std::string& name, ParSamples samples,
                                       std::vector<SParSegment> segments,
                                       std::vector<std::pair<uint16_t, uint16_t>> cells,
                                       std::vector<uint16_t> indices) {
  return {name, 1, "", [=](parbdae::ImageWriter& image, parbdae::Place field) {
            const parbdae::Place block = image.block(36);
            image.reference(field, block);
            const parbdae::Place axes = image.block(24);
            ParVector(image, axes, {1, 0, 0});
            ParVector(image, axes.at(12), {0, 1, 0});
            image.reference(block, axes);
            image.put32(block.at(4), static_cast<uint32_t>(samples.size()));
            if (!samples.empty()) image.reference(block.at(8), ParSampleTable(image, samples));
            const parbdae::Place segmentTable = image.block(static_cast<uint32_t>(segments.size()) * 8 + 8);
            for (uint32_t i = 0; i < segments.size(); ++i) {
              image.put16(segmentTable.at(8 * i), segments[i].a);
              image.put16(segmentTable.at(8 * i + 2), segments[i].b);
              image.putF32(segmentTable.at(8 * i + 4), segments[i].inverseLength);
            }
            image.reference(block.at(16), segmentTable);
            image.put32(block.at(20), static_cast<uint32_t>(cells.size()));
            if (!cells.empty()) {
              const parbdae::Place cellTable = image.block(static_cast<uint32_t>(cells.size()) * 4);
              for (uint32_t i = 0; i < cells.size(); ++i) {
                image.put16(cellTable.at(4 * i), cells[i].first);
                image.put16(cellTable.at(4 * i + 2), cells[i].second);
              }
              image.reference(block.at(24), cellTable);
            }
            const parbdae::Place list = image.block(static_cast<uint32_t>(indices.size()) * 2 + 8);
            for (uint32_t i = 0; i < indices.size(); ++i) image.put16(list.at(2 * i), indices[i]);
            image.reference(block.at(32), list);
          }};
}

std::string ParLibrary(const std::vector<std::string>& clips) {
  orvane::test::SPlayedDocument d;
  d.channels.push_back(orvane::test::Keyed("n", 1, 3, {0, 1000}, {0, 0, 0, 1, 1, 1}));
  d.header = {.start = 0, .end = 1000};
  int32_t start = 0;
  for (const std::string& clip : clips) {
    d.header.segments.push_back({clip, start, start + 100, 0.0f});
    start += 100;
  }
  return orvane::test::PlayedDocument(d);
}

class ParametricControllers : public orvane::test::ColladaTest {
 public:
  void SetUp() override {
    orvane::test::ColladaTest::SetUp();
    Write("walk.bdae", ParLibrary({"step", "stride", "stop"}));
    Write("run.bdae", ParLibrary({"dash", "sprint"}));
  }
  CAnimationPackageSetPtr Load(std::vector<ParWriter::ParametricController> controllers) {
    ParWriter::PackageSet set{"people", {"walk.bdae", "run.bdae"}, {}, std::move(controllers)};
    // Clip ids 0, 1 and 2: walk's "stride", run's "sprint", walk's "stop".
    set.packages.push_back(
        {"base",
         "",
         {{"a", "walk.bdae", "stride"}, {"b", "run.bdae", "sprint"}, {"c", "walk.bdae", "stop"}}});
    ParWriter doc;
    doc.packageSets({set});
    const std::string path = Write("set" + std::to_string(Files++) + ".bdae", doc.finish());
    Databases.emplace_back(path.c_str(), 0, nullptr);
    return new CAnimationPackageSet(Databases.back(), 0);
  }
  static std::vector<std::pair<s32, f32>> Weights(const CColladaParametricControllerBase& controller,
                                                  const core::vector3df& parameter,
                                                  core::vector3df* out = nullptr) {
    SParametricWeight entries[4];
    const u32 n = controller.computeWeights(parameter, entries, out);
    std::vector<std::pair<s32, f32>> result;
    for (u32 i = 0; i < n; ++i) result.emplace_back(entries[i].clip, entries[i].weight);
    return result;
  }
  static void ExpectWeights(const std::vector<std::pair<s32, f32>>& got,
                            const std::vector<std::pair<s32, f32>>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].first, expected[i].first) << i;
      EXPECT_NEAR(got[i].second, expected[i].second, 1e-5f) << i;
    }
  }

  std::vector<CColladaDatabase> Databases;
  int Files = 0;
};

TEST_F(ParametricControllers, CyclicTypeWeightsTheSegmentAroundTheTurn) {
  // Samples A (clip 0) at 0.9 and B (clip 1) at 0.1 joined through 1 by a
  // segment of inverse length 5.
  const CAnimationPackageSetPtr set =
      Load({Cyclic("turn", {{0, 0.9f}, {1, 0.1f}}, {{0, 1, 5}}, {{0, 1}}, {0}),
            Cyclic("far", {{0, 0.1f}, {1, 0.95f}}, {}, {}, {}),
            Cyclic("folded", {{0, 0.1f}, {1, 0.98f}}, {}, {}, {}),
            Cyclic("tie", {{0, 0.25f}, {1, 0.75f}}, {}, {}, {})});
  ASSERT_EQ(set->getControllers().size(), 4u);
  const auto& c = set->getControllers();
  const auto* turn = dynamic_cast<CColladaParametricController1DBase*>(c[0].get());
  ASSERT_NE(turn, nullptr);
  EXPECT_EQ(turn->getType(), 1);
  EXPECT_EQ(turn->getName(), "turn");
  EXPECT_EQ(turn->getMaxClipCount(), 2u);
  struct SCase {
    const char* name;
    size_t controller;
    f32 t;
    std::vector<std::pair<s32, f32>> weights;
    f32 represented;  // the scalar of the parameter handed back
  };
  const std::vector<SCase> cases = {
      {"after the last sample", 0, 0.95f, {{0, 0.75f}, {1, 0.25f}}, 0.95f},
      {"before the first sample", 0, 0.05f, {{0, 0.25f}, {1, 0.75f}}, 0.05f},
      {"uncovered: the nearer sample", 1, 0.5f, {{0, 1.0f}}, 0.1f},
      {"uncovered: the distance folds around the turn", 2, 0.02f, {{1, 1.0f}}, 0.98f},
      {"equally near: the first listed", 3, 0.0f, {{0, 1.0f}}, 0.25f},
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    const auto* controller = dynamic_cast<CColladaParametricController1DBase*>(c[k.controller].get());
    core::vector3df out;
    ExpectWeights(Weights(*controller, controller->fromScalar(k.t), &out), k.weights);
    EXPECT_NEAR(controller->toScalar(out), k.represented, 1e-5f);
  }
  // The scalar mapping round trip over the plane.
  for (const f32 t : {0.0f, 0.125f, 0.25f, 0.5f, 0.75f, 0.99f}) {
    SCOPED_TRACE(t);
    const core::vector3df p = turn->fromScalar(t);
    EXPECT_NEAR(p.Y, 0.0f, 1e-6f);
    EXPECT_NEAR(turn->toScalar(p), t, 1e-5f);
  }
  EXPECT_NEAR(turn->toScalar({0, 0, -1}), 0.25f, 1e-6f) << "the second axis is normal x first axis";
  EXPECT_TRUE(mLog.lines().empty());
}

TEST_F(ParametricControllers, AxisTypeWeightsBetweenNeighbouringSamples) {
  const CAnimationPackageSetPtr set = Load({Linear("speed", {1, 0, 0}, {{0, 0.2f}, {1, 0.6f}})});
  ASSERT_EQ(set->getControllers().size(), 1u);
  const auto& speed = dynamic_cast<const CColladaParametricController1DBase&>(*set->getControllers()[0]);
  EXPECT_EQ(speed.getType(), 0);
  struct SCase {
    f32 t;
    std::vector<std::pair<s32, f32>> weights;
    f32 represented;
    bool between;  // the parameter comes back as it was
  };
  const SCase cases[] = {{0.5f, {{0, 0.25f}, {1, 0.75f}}, 0.5f, true},
                         {0.2f, {{0, 1.0f}}, 0.2f, false},
                         {0.1f, {{0, 1.0f}}, 0.2f, false},
                         {0.9f, {{1, 1.0f}}, 0.6f, false},
                         {0.6f, {{1, 1.0f}}, 0.6f, true}};
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.t);
    const core::vector3df parameter(k.t, 0.5f, 0);
    core::vector3df out(-1, -1, -1);
    ExpectWeights(Weights(speed, parameter, &out), k.weights);
    EXPECT_NEAR(out.X, k.represented, 1e-6f);
    EXPECT_FLOAT_EQ(out.Y, k.between ? 0.5f : 0.0f);
  }
  EXPECT_TRUE(Weights(speed, {std::nanf(""), 0, 0}).empty()) << "no number, no weights";
}

TEST_F(ParametricControllers, ApplySetsTheBlendersChildrenThroughThePackage) {
  const CAnimationPackageSetPtr set =
      Load({Linear("speed", {1, 0, 0}, {{0, 0.2f}, {1, 0.6f}}), Linear("empty", {1, 0, 0}, {}),
            Linear("foreign", {1, 0, 0}, {{9, 0.5f}})});
  ASSERT_EQ(set->getControllers().size(), 3u);
  const CColladaParametricControllerBase& speed = *set->getControllers()[0];
  EXPECT_EQ(speed.getPackage(), set->findPackage("base"));
  const CSceneNodeAnimatorSynchronizedBlenderPtr grown =
      new CSceneNodeAnimatorSynchronizedBlender(Databases.back(), set->getAnimationSet());
  ASSERT_TRUE(speed.apply(*grown, {0.5f, 0, 0}, nullptr));
  EXPECT_EQ(grown->getAnimatorCount(), 2) << "a blender of fewer children gets the controller's most";

  const CSceneNodeAnimatorSynchronizedBlenderPtr blender =
      new CSceneNodeAnimatorSynchronizedBlender(Databases.back(), set->getAnimationSet());
  blender->setAnimatorCount(4);
  for (s32 i = 0; i < 4; ++i) blender->setWeight(i, 1.0f);
  ASSERT_TRUE(speed.apply(*blender, {0.5f, 0, 0}, nullptr));
  // Clip 0: walk's "stride" (library 0, clip 1); clip 1: run's "sprint"
  // (library 1, clip 1).
  const std::vector<std::pair<s32, s32>> clips = {{0, 1}, {1, 1}};
  for (s32 i = 0; i < 2; ++i) {
    auto* child = dynamic_cast<CSceneNodeAnimatorSet*>(blender->getAnimator(i));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getCurrentClip(), clips[static_cast<size_t>(i)].first) << i;
    EXPECT_EQ(child->getTimelineController()->getClip(), clips[static_cast<size_t>(i)].second) << i;
  }
  EXPECT_FLOAT_EQ(blender->getWeight(0), 0.25f);
  EXPECT_FLOAT_EQ(blender->getWeight(1), 0.75f);
  EXPECT_FLOAT_EQ(blender->getWeight(2), 0.0f);
  EXPECT_FLOAT_EQ(blender->getWeight(3), 0.0f);

  // No clip, or a clip id outside the package: false, the blender as it was.
  mLog.clear();
  EXPECT_FALSE(set->getControllers()[1]->apply(*blender, {0.5f, 0, 0}, nullptr));
  EXPECT_FALSE(set->getControllers()[2]->apply(*blender, {0.5f, 0, 0}, nullptr));
  EXPECT_EQ(mLog.lines().size(), 1u);
  EXPECT_FLOAT_EQ(blender->getWeight(0), 0.25f);
  EXPECT_FLOAT_EQ(blender->getWeight(1), 0.75f);
}

TEST_F(ParametricControllers, DataOutsideTheDocumentGivesNoResult) {
  // A segment naming sample 7 of 2, a cell listing segments past the list,
  // a type this build lacks and a descriptor without data.
  const CAnimationPackageSetPtr set =
      Load({Cyclic("bad segment", {{0, 0.9f}, {1, 0.1f}}, {{0, 7, 5}}, {{0, 1}}, {0}),
            Cyclic("bad cell", {{0, 0.9f}, {1, 0.1f}}, {{0, 1, 5}}, {{0, 60000}}, {0}),
            {"planar", 2, "", nullptr},
            {"nothing", 0, "", nullptr}});
  int errors = 0;
  for (const auto& line : mLog.lines()) errors += line.level == ELL_ERROR;
  EXPECT_EQ(errors, 2) << "the two controllers not created";
  ASSERT_EQ(set->getControllers().size(), 2u);
  for (const CColladaParametricControllerPtr& controller : set->getControllers()) {
    SCOPED_TRACE(controller->getName());
    const auto& cyclic = dynamic_cast<const CColladaParametricController1DBase&>(*controller);
    mLog.clear();
    // The segment gives nothing; the nearest sample stands in.
    ExpectWeights(Weights(cyclic, cyclic.fromScalar(0.95f)), {{0, 1.0f}});
    EXPECT_EQ(mLog.lines().size(), 1u);
  }
}

}  // namespace
