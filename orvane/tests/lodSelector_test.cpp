// Level choice of the range and projected-area selectors, their subsets and
// their byte forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "assertCapture.h"
#include "attributesTestSupport.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/ILodSelector.h"

namespace orvane::scene {
namespace {

using core::aabbox3df;
using core::matrix4;
using core::vector3df;

// The max x face lies at 1, so a viewer at x = 1 + d, level with the box in y and z, is d units
// away.
const aabbox3df kUnitBox(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);

// The camera belongs to no scene that would update it, so its transformation is refreshed here
// first, and the view and frustum are then built from it.
CCameraSceneNodePtr cameraAt(const vector3df& position, const vector3df& target = vector3df(0.0f, 0.0f, 0.0f)) {
  CCameraSceneNodePtr camera(new CCameraSceneNode(-1, position, target));
  camera->refreshAbsoluteTransformation();
  camera->updateViewAndFrustum();
  return camera;
}

// A viewer `distance` units beyond the unit box's max x face.
ISceneNodePtr viewerAway(f32 distance) { return cameraAt(vector3df(1.0f + distance, 0.5f, 0.5f)); }

TEST(RangeLodSelector, ChoosesByDistanceWithHysteresisAndLimits) {
  const CRangeLodSelector plain(std::vector<f32>{10.0f, 20.0f}, std::vector<f32>{0.0f, 0.0f});
  // Only the second threshold has a hysteresis, so the first switch, at 10, behaves as in the
  // plain selector.
  const CRangeLodSelector sticky(std::vector<f32>{10.0f, 20.0f}, std::vector<f32>{0.0f, 4.0f});
  // Without thresholds there is one level, so every choice is 0.
  const CRangeLodSelector single;
  // Lists the checking constructor refuses, taken as they are.
  const f32 unchecked[3] = {-5.0f, 0.0f, 10.0f};
  const f32 noHysteresis[3] = {0.0f, 0.0f, 0.0f};
  // The pointer and count constructor takes the lists without the checks of the vector one. Three
  // thresholds make four levels, 0 to 3.
  const CRangeLodSelector unordered(unchecked, noHysteresis, 3);
  const f32 wide[2] = {10.0f, 20.0f};
  const f32 tooSticky[2] = {0.0f, 25.0f};
  const CRangeLodSelector overHysteresis(wide, tooSticky, 2);
  const f32 endless[1] = {std::numeric_limits<f32>::infinity()};
  const CRangeLodSelector infinite(endless, noHysteresis, 1);
  const ISceneNodePtr none;
  // The target is moved off the camera's own position, so that the view has a direction. The
  // distance to the box is 0 from inside.
  const ISceneNodePtr inside = cameraAt(vector3df(0.5f, 0.5f, 0.5f), vector3df(0.5f, 0.5f, 2.0f));
  struct Case {
    const char* what;
    const CRangeLodSelector& selector;
    ISceneNodePtr viewer;
    u32 current;
    // A negative limit means none. A distance equal to the limit, 5 against 5, already gives the
    // coarsest level.
    f32 maxDistance;
    u32 expected;
  };
  // The first level whose threshold lies above the distance wins, and the last level is left if
  // none does. For a level coarser than the one in use, its hysteresis is added to the distance
  // first. With hysteresis 4 on threshold 20, 17 units from level 0 makes 21 and gives level 2,
  // while from level 1 the plain 17 is below 20 and gives level 1. The comparison is strict, so 10
  // against 10 moves on to level 1.
  const Case cases[] = {
      {"5 units, level 0", plain, viewerAway(5.0f), 0, -1.0f, 0},
      {"5 units, level 2", plain, viewerAway(5.0f), 2, -1.0f, 0},
      {"15 units, level 0", plain, viewerAway(15.0f), 0, -1.0f, 1},
      {"15 units, level all ones", plain, viewerAway(15.0f), 0xFFFFFFFFu, -1.0f, 1},
      {"25 units, level 0", plain, viewerAway(25.0f), 0, -1.0f, 2},
      {"25 units, level 1", plain, viewerAway(25.0f), 1, -1.0f, 2},
      {"hysteresis 4 at 17 units", sticky, viewerAway(17.0f), 0, -1.0f, 2},
      {"hysteresis 4 at 15 units", sticky, viewerAway(15.0f), 0, -1.0f, 1},
      {"null viewer", plain, none, 0, -1.0f, 2},
      {"null viewer without thresholds", single, none, 0, -1.0f, 0},
      {"negative limit ignored", plain, viewerAway(5.0f), 0, -1.0f, 0},
      {"limit reached", plain, viewerAway(5.0f), 0, 5.0f, 2},
      {"viewer inside the box", plain, inside, 2, -1.0f, 0},
      {"exactly at threshold 10", plain, viewerAway(10.0f), 0, -1.0f, 1},
      {"16 + hysteresis 4 is not below 20", sticky, viewerAway(16.0f), 0, -1.0f, 2},
      // The hysteresis holds a coarser level back; at the level in use the
      // plain threshold decides.
      {"hysteresis 4 at 17 units from level 1", sticky, viewerAway(17.0f), 1, -1.0f, 1},
      {"hysteresis 4 at 21 units from level 1", sticky, viewerAway(21.0f), 1, -1.0f, 2},
      {"thresholds -5 and 0 are never passed", unordered, viewerAway(5.0f), 0, -1.0f, 2},
      {"thresholds -5 and 0 inside the box", unordered, inside, 0, -1.0f, 2},
      {"a hysteresis above its threshold", overHysteresis, viewerAway(12.0f), 0, -1.0f, 2},
      {"an infinite threshold", infinite, viewerAway(25.0f), 0, -1.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.selector.selectLod(c.viewer, kUnitBox, c.current, c.maxDistance), c.expected);
  }
}

TEST(RangeLodSelector, ChoosesFromAPointWithinTheThresholds) {
  const CRangeLodSelector sticky(std::vector<f32>{10.0f, 20.0f}, std::vector<f32>{0.0f, 4.0f});
  // NaN compares false with everything, so it is below no threshold and the coarsest level is
  // left.
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  const f32 inf = std::numeric_limits<f32>::infinity();
  struct Case {
    const char* what;
    vector3df point;
    u32 current;
    // Unlike the limit of selectLod, a negative value is not ignored here: a point inside the box,
    // at squared distance 0, is already past -1 and gets the coarsest level.
    f32 maxSquared;
    u32 expected;
  };
  // This path does not match selectLod near a hysteresis, because squares are added instead of
  // distances. At 17 units from level 0, selectLod compares 17 + 4 = 21 with 20 and answers 2,
  // while here 16 + 289 = 305 is below 400 and the answer is 1. A level in use past the count
  // never has a hysteresis added, since no level lies beyond it.
  const Case cases[] = {
      {"5 units", {6.0f, 0.5f, 0.5f}, 0, 1e30f, 0},
      {"15 units", {16.0f, 0.5f, 0.5f}, 0, 1e30f, 1},
      // Beyond the level in use the squared hysteresis is added to the
      // squared distance: 16 + 17^2 stays below 20^2, 16 + 19.8^2 does not.
      {"17 units with hysteresis", {18.0f, 0.5f, 0.5f}, 0, 1e30f, 1},
      {"19.8 units with hysteresis", {20.8f, 0.5f, 0.5f}, 0, 1e30f, 2},
      {"19.8 units from level 1", {20.8f, 0.5f, 0.5f}, 1, 1e30f, 1},
      {"negative squared limit", {0.5f, 0.5f, 0.5f}, 0, -1.0f, 2},
      {"NaN distance", {nan, 0.5f, 0.5f}, 0, inf, 2},
      {"level in use past the count, near", {6.0f, 0.5f, 0.5f}, 7, 1e30f, 0},
      {"level in use past the count, far", {26.0f, 0.5f, 0.5f}, 7, 1e30f, 2},
      {"level in use all ones, NaN distance", {nan, nan, nan}, 0xFFFFFFFFu, inf, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The viewer may be null here, because the range selector measures from the point. In
    // selectLod a null viewer forces the coarsest level.
    EXPECT_EQ(sticky.selectLodFromPoint(nullptr, c.point, kUnitBox, c.current, c.maxSquared), c.expected);
  }
}

// An orthographic camera on +z looking down -z: a box face of side s facing
// it covers s * s of the screen.
ISceneNodePtr orthographicCamera() {
  CCameraSceneNodePtr camera = cameraAt(vector3df(0.0f, 0.0f, 10.0f));
  matrix4 projection;
  projection.makeIdentity();
  // Only depth is scaled. The x and y axes keep their identity scale, so a world unit seen face on
  // stays one unit in projected coordinates.
  projection[10] = 0.01f;
  camera->setProjectionMatrix(projection, true);
  // cameraAt ran this with the earlier projection, so it has to run again after the replacement.
  camera->updateViewAndFrustum();
  return camera;
}

aabbox3df squareOfArea(f32 area) {
  // For area 0.3 the half side is about 0.274, and the side of about 0.548 squares back to 0.3.
  // The depth of the box does not matter, as an orthographic view along z shows only the front
  // face.
  const f32 half = 0.5f * std::sqrt(area);
  return aabbox3df(-half, -half, -1.0f, half, half, 1.0f);
}

TEST(ProjectedAreaLodSelector, ChoosesByAreaWithHysteresis) {
  // Thresholds fall from level to level here, since a larger area on screen calls for a finer
  // level.
  const CProjectedAreaLodSelector selector(std::vector<f32>{0.5f, 0.1f}, std::vector<f32>{0.0f, 0.05f});
  const ISceneNodePtr camera = orthographicCamera();
  EXPECT_NEAR(CProjectedAreaLodSelector::getProjectedArea(*camera, squareOfArea(0.3f)), 0.3f, 1e-5f);
  struct Case {
    const char* what;
    aabbox3df box;
    u32 current;
    u32 expected;
  };
  // The hysteresis works the other way round from the range selector: it is added to the threshold
  // of a level finer than the one in use. From level 2, level 1 needs 0.1 + 0.05 = 0.15, so 0.12
  // stays at 2 and 0.2 moves to 1. With level 1 in use the plain 0.1 decides, and 0.12 is enough.
  const Case cases[] = {
      {"area 0.3", squareOfArea(0.3f), 0, 1},
      {"area 0.12 from level 2 stays", squareOfArea(0.12f), 2, 2},
      {"area 0.12 at level 1 in use", squareOfArea(0.12f), 1, 1},
      {"area 0.2 from level 2", squareOfArea(0.2f), 2, 1},
      {"area 0.8", squareOfArea(0.8f), 2, 0},
      {"area 0.05 from a level past the count", squareOfArea(0.05f), 7, 2},
      {"eye inside the box", aabbox3df(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 20.0f), 0, 2},
      {"empty box", aabbox3df(), 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(selector.selectLod(camera, c.box, c.current, -1.0f), c.expected);
    // The point is absurdly far away on purpose: this selector must take its answer from the
    // camera and the box and ignore the point.
    EXPECT_EQ(selector.selectLodFromPoint(camera, vector3df(1e9f, 0.0f, 0.0f), c.box, c.current, -1.0f),
              c.expected);
  }
  // -1 stands for no usable area. It is below every threshold, which is how the empty box ends up
  // at the coarsest level.
  EXPECT_EQ(CProjectedAreaLodSelector::getProjectedArea(*camera, aabbox3df()), -1.0f);
  // An area of 0.8 would give level 0, so the 2 comes from the null viewer alone.
  EXPECT_EQ(selector.selectLod(nullptr, squareOfArea(0.8f), 0, -1.0f), 2u);
}

// Area of the convex hull of `points` (monotone chain).
f32 hullArea(std::vector<std::pair<f32, f32>> points) {
  // The chain needs its points ordered by x, then by y.
  std::sort(points.begin(), points.end());
  auto cross = [](const auto& o, const auto& a, const auto& b) {
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
  };
  // Each of the two passes adds a point at most once, so twice the point count is always enough
  // room.
  std::vector<std::pair<f32, f32>> hull(2 * points.size());
  size_t k = 0;
  // The first pass builds the lower side. A point is popped when the turn through it is clockwise
  // or straight, so collinear points do not stay.
  for (size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  // The second pass builds the upper side from right to left. It starts at the last point but one,
  // because the last is already on the hull, and t keeps it from popping the finished lower side.
  for (size_t i = points.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  // The second pass ends on the point the first began with, so the duplicate is dropped.
  hull.resize(k - 1);
  f32 twice = 0.0f;
  // The shoelace sum is twice the signed area: a unit square gives 2, hence 1 after halving. The
  // modulo closes the loop from the last point to the first.
  for (size_t i = 0; i < hull.size(); ++i) {
    const auto& a = hull[i];
    const auto& b = hull[(i + 1) % hull.size()];
    twice += a.first * b.second - b.first * a.second;
  }
  return 0.5f * std::fabs(twice);
}

TEST(ProjectedAreaLodSelector, AreaFromEveryOutsideRegionIsTheProjectedHull) {
  // Unequal sides and an off-centre position keep a mix-up of axes or of min and max from
  // cancelling out.
  const aabbox3df box(-1.0f, -2.0f, -1.5f, 1.5f, 1.0f, 2.0f);
  int regions = 0;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -1; dz <= 1; ++dz) {
        // The middle cell puts the eye inside the box, where there is no outline to compare.
        if (dx == 0 && dy == 0 && dz == 0) continue;
        ++regions;
        // Each factor of -1 or 1 puts the eye beyond the box on that axis, and 0 leaves it within.
        // For x that means -6.9, 0.1 or 7.1 against the range -1 to 1.5. One, two or three faces
        // are visible, depending on how many factors are not zero.
        const vector3df eye(7.0f * dx + 0.1f, 8.0f * dy + 0.2f, 9.0f * dz + 0.3f);
        SCOPED_TRACE(testing::Message() << "eye " << eye.X << " " << eye.Y << " " << eye.Z);
        // The target differs from every eye in all three coordinates, so no view runs exactly
        // along an axis.
        CCameraSceneNodePtr camera = cameraAt(eye, vector3df(0.2f, -0.3f, 0.1f));
        const matrix4& view = camera->getViewMatrix();
        const matrix4& projection = camera->getProjectionMatrix();
        std::vector<std::pair<f32, f32>> projected;
        // The bits of the index pick the max or min side per axis: corner 5 is max x, min y, max
        // z.
        for (int corner = 0; corner < 8; ++corner) {
          const f32 p[3] = {corner & 1 ? box.MaxCorner.X : box.MinCorner.X,
                            corner & 2 ? box.MaxCorner.Y : box.MinCorner.Y,
                            corner & 4 ? box.MaxCorner.Z : box.MinCorner.Z};
          f32 seen[4], out[4];
          // The translation sits in elements 12 to 14, so the coordinates weight successive groups
          // of four elements. The projection below is applied in the same way.
          for (int r = 0; r < 4; ++r) seen[r] = view[r] * p[0] + view[4 + r] * p[1] + view[8 + r] * p[2] + view[12 + r];
          for (int r = 0; r < 4; ++r)
            out[r] = projection[r] * seen[0] + projection[4 + r] * seen[1] + projection[8 + r] * seen[2] +
                     projection[12 + r] * seen[3];
          // The perspective divide has to come before the hull, because areas are compared in
          // projected coordinates.
          projected.emplace_back(out[0] / out[3], out[1] / out[3]);
        }
        EXPECT_NEAR(CProjectedAreaLodSelector::getProjectedArea(*camera, box), hullArea(projected), 1e-3f);
      }
  // Three positions on each of three axes less the middle cell: 27 - 1 = 26.
  EXPECT_EQ(regions, 26);
}

TEST(LodSelector, ValidatingConstructorsAndSubsets) {
  test::AssertCapture quiet;
  struct Refusal {
    const char* what;
    ILodSelectorPtr selector;
  };
  // A refused pair of lists leaves a selector without thresholds, and so with one level. The
  // hysteresis of -1 in the second case is below its threshold 0, so the threshold itself is what
  // gets refused. The third case shows that a hysteresis must be strictly below its threshold.
  const Refusal refusals[] = {
      {"range, unequal lengths", new CRangeLodSelector(std::vector<f32>{10.0f, 20.0f}, std::vector<f32>{0.0f})},
      {"range, threshold 0", new CRangeLodSelector(std::vector<f32>{0.0f, 20.0f}, std::vector<f32>{-1.0f, 0.0f})},
      {"range, hysteresis at its threshold",
       new CRangeLodSelector(std::vector<f32>{10.0f, 20.0f}, std::vector<f32>{0.0f, 20.0f})},
      {"area, unequal lengths", new CProjectedAreaLodSelector(std::vector<f32>{0.5f}, std::vector<f32>{})},
      {"area of 2^32", new CProjectedAreaLodSelector(std::vector<f32>{4294967296.0f}, std::vector<f32>{0.0f})},
  };
  // At 1000 units the refused range lists would answer level 2 if they had been taken.
  const ISceneNodePtr far = viewerAway(1000.0f);
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(r.selector->getLodCount(), 1u);
    EXPECT_EQ(r.selector->selectLod(far, kUnitBox, 0, -1.0f), 0u);
  }

  const ILodSelectorPtr range(
      new CRangeLodSelector(std::vector<f32>{10.0f, 20.0f, 30.0f}, std::vector<f32>{1.0f, 2.0f, 3.0f}));
  const ILodSelectorPtr area(
      new CProjectedAreaLodSelector(std::vector<f32>{0.5f, 0.1f, 0.01f}, std::vector<f32>{0.1f, 0.01f, 0.001f}));
  range->setName("near");
  struct Subset {
    const char* what;
    const ILodSelectorPtr& from;
    u32 mask;
    bool truncate;
    std::vector<f32> thresholds;
    std::vector<f32> hystereses;
  };
  // When truncating, only the number of set bits matters. For a range selector they count levels,
  // so three bits keep two thresholds; for an area selector they count thresholds. Otherwise bit i
  // stands for level i or threshold i. A removed range level passes its distances to the next
  // finer level kept: without level 2, level 1 runs from 10 to 30. With level 0 gone there is no
  // finer one, so level 1 starts at the box and 10 is dropped.
  const Subset subsets[] = {
      {"range, truncate, 3 levels", range, 0b0111, true, {10.0f, 20.0f}, {1.0f, 2.0f}},
      {"range, truncate, every level", range, 0xFFFFFFFFu, true, {10.0f, 20.0f, 30.0f}, {1.0f, 2.0f, 3.0f}},
      {"range, truncate, 1 level", range, 0b1000, true, {}, {}},
      {"range, truncate, no level", range, 0, true, {}, {}},
      {"range, level 2 removed", range, 0b1011, false, {10.0f, 30.0f}, {1.0f, 3.0f}},
      {"range, level 0 removed", range, 0b1110, false, {20.0f, 30.0f}, {2.0f, 3.0f}},
      {"range, last level removed", range, 0b0111, false, {10.0f, 20.0f}, {1.0f, 2.0f}},
      {"range, levels 1 and 2 removed", range, 0b1001, false, {30.0f}, {3.0f}},
      {"range, every level removed", range, 0, false, {}, {}},
      {"area, truncate, 2 thresholds", area, 0b101, true, {0.5f, 0.1f}, {0.1f, 0.01f}},
      {"area, truncate, none", area, 0, true, {}, {}},
      {"area, thresholds 0 and 2", area, 0b101, false, {0.5f, 0.01f}, {0.1f, 0.001f}},
      {"area, every threshold", area, 0xFFFFFFFFu, false, {0.5f, 0.1f, 0.01f}, {0.1f, 0.01f, 0.001f}},
  };
  for (const Subset& s : subsets) {
    SCOPED_TRACE(s.what);
    const ILodSelectorPtr subset = s.from->createSubset(s.mask, s.truncate);
    EXPECT_EQ(subset->getType(), s.from->getType());
    EXPECT_EQ(subset->getThresholds(), s.thresholds);
    EXPECT_EQ(subset->getHystereses(), s.hystereses);
    // The name is not handed on, even though the range selector is called "near".
    EXPECT_STREQ(subset->getName(), "");
  }
  // The subset answers with its own thresholds: 25 units is past 10 and 20.
  const ILodSelectorPtr kept = range->createSubset(0b0111, true);
  EXPECT_EQ(kept->selectLod(viewerAway(25.0f), kUnitBox, 0, -1.0f), 2u);
  // Refusing lists in a constructor is silent, in contrast to a failed deserialize or serialize,
  // which asserts.
  EXPECT_TRUE(quiet.empty());
}

std::string bytesOf(std::initializer_list<int> values) {
  // Built byte by byte, because the zeros among the values would end a string made from a C
  // string.
  std::string bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// The expected form of a selector named "ab" with thresholds 10 and 20 and hystereses 1 and 2: the
// kind, the name with its length in front, then each list behind its own count. The tests below
// cut and patch it by position, so a change here shifts their offsets.
const std::string kRangeBytes = bytesOf({'r', 'a', 'n', 'g', 2, 0, 'a', 'b', 2, 0, 0, 0x20, 0x41, 0, 0, 0xA0, 0x41, 2,
                                         0, 0, 0x80, 0x3F, 0, 0, 0, 0x40});

io::IReadFilePtr readerOf(const std::string& bytes) {
  return new io::CMemoryReadFile(const_cast<char*>(bytes.data()), static_cast<u32>(bytes.size()), "selector",
                                 false);
}

TEST(LodSelector, SerializedFormAndRawData) {
  CRangeLodSelector range(std::vector<f32>{10.0f, 20.0f}, std::vector<f32>{1.0f, 2.0f});
  range.setName("ab");
  boost::intrusive_ptr<io::test::MemoryWriteFile> out(new io::test::MemoryWriteFile);
  EXPECT_TRUE(range.serialize(out));
  EXPECT_EQ(out->bytes(), kRangeBytes);

  boost::intrusive_ptr<io::test::MemoryWriteFile> raw(new io::test::MemoryWriteFile);
  // The raw form has neither the kind nor the list counts. Its name length includes the closing
  // zero, so "ab" counts 3 here against 2 in the serialized form, and the empty name of the next
  // selector counts 1.
  range.writeData(raw);
  EXPECT_EQ(raw->bytes(), bytesOf({0, 0, 0x20, 0x41, 0, 0, 0xA0, 0x41, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 3, 0, 0, 0,
                                   'a', 'b', 0}));

  CProjectedAreaLodSelector area;
  boost::intrusive_ptr<io::test::MemoryWriteFile> empty(new io::test::MemoryWriteFile);
  EXPECT_TRUE(area.serialize(empty));
  // Nothing but the kind is left besides zeros, for the name length and the two list counts.
  EXPECT_EQ(empty->bytes(), bytesOf({'p', 'r', 'o', 'j', 0, 0, 0, 0}));
  boost::intrusive_ptr<io::test::MemoryWriteFile> emptyRaw(new io::test::MemoryWriteFile);
  area.writeData(emptyRaw);
  EXPECT_EQ(emptyRaw->bytes(), bytesOf({1, 0, 0, 0, 0}));

  // Read back into a fresh selector: name, lists and the squared thresholds.
  CRangeLodSelector restored;
  EXPECT_TRUE(restored.deserialize(readerOf(kRangeBytes)));
  EXPECT_STREQ(restored.getName(), "ab");
  EXPECT_EQ(restored.getThresholds(), (std::vector<f32>{10.0f, 20.0f}));
  EXPECT_EQ(restored.getHystereses(), (std::vector<f32>{1.0f, 2.0f}));
  // 15 units from level 0: 225 is not below 100, but 225 plus the squared hysteresis 4 is below
  // 400, so level 1. The next point is 21 units away, and 441 is past 400.
  EXPECT_EQ(restored.selectLodFromPoint(nullptr, vector3df(16.0f, 0.5f, 0.5f), kUnitBox, 0, 1e30f), 1u);
  EXPECT_EQ(restored.selectLodFromPoint(nullptr, vector3df(22.0f, 0.5f, 0.5f), kUnitBox, 0, 1e30f), 2u);
}

TEST(LodSelector, BadSerializedFormsLeaveTheSelectorUnchanged) {
  // The first 17 bytes end right after the thresholds. A hysteresis list of one value follows, so
  // the two lists differ in length.
  std::string unequal = kRangeBytes.substr(0, 17) + bytesOf({1, 0, 0, 0x80, 0x3F});
  std::string refused = kRangeBytes;
  refused[20] = 0x20, refused[21] = 0x41;  // hysteresis 0 becomes 10: not below its threshold
  std::string otherKind = kRangeBytes;
  // Only the kind changes. The rest stays well formed, so the kind alone must cause the refusal.
  std::memcpy(otherKind.data(), "proj", 4);
  // The cuts fall inside the kind, the name, the first threshold and the first hysteresis, so
  // reading fails at a different stage each time.
  const std::string cases[] = {otherKind, kRangeBytes.substr(0, 3), kRangeBytes.substr(0, 7),
                               kRangeBytes.substr(0, 12), kRangeBytes.substr(0, 20), unequal, refused};
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    test::AssertCapture capture;
    CRangeLodSelector selector(std::vector<f32>{5.0f}, std::vector<f32>{1.0f});
    selector.setName("kept");
    EXPECT_FALSE(selector.deserialize(readerOf(bytes)));
    EXPECT_EQ(capture.count("left unchanged"), 1);
    // The name comes before the lists in the data, so in the later cases it has been read by the
    // time the failure shows. It must not be applied until everything else has been accepted.
    EXPECT_STREQ(selector.getName(), "kept");
    EXPECT_EQ(selector.getThresholds(), std::vector<f32>{5.0f});
    EXPECT_EQ(selector.getHystereses(), std::vector<f32>{1.0f});
    EXPECT_EQ(selector.selectLodFromPoint(nullptr, vector3df(4.0f, 0.5f, 0.5f), kUnitBox, 0, 1e30f), 0u);
  }
}

TEST(LodSelector, SerializeRefusesCountsThatDoNotFit) {
  const std::vector<f32> many(256, 1.0f);
  // 256 is one more than a single count byte can hold.
  CProjectedAreaLodSelector tooMany(many.data(), many.data(), 256);
  CRangeLodSelector longName;
  // 65536 is one more than the two-byte name length can hold.
  longName.setName(std::string(65536, 'n').c_str());
  for (ILodSelector* selector : {static_cast<ILodSelector*>(&tooMany), static_cast<ILodSelector*>(&longName)}) {
    test::AssertCapture capture;
    boost::intrusive_ptr<io::test::MemoryWriteFile> out(new io::test::MemoryWriteFile);
    EXPECT_FALSE(selector->serialize(out));
    // The counts have to be checked before the first byte goes out, so a refusal leaves no partial
    // record in the file.
    EXPECT_TRUE(out->bytes().empty());
    EXPECT_EQ(capture.count("do not fit"), 1);
  }
}

}  // namespace
}  // namespace orvane::scene
