// Parametric controllers over a scalar: the axis type (0) and the cyclic
// type (1) turning a parameter into clip weights, their scalar mapping, the
// controllers a package set creates from its descriptors, and `apply`
// driving a synchronized blender through the package.
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "animationPlaybackSupport.h"
#include "orvane/collada/CAnimationPackageSet.h"
#include "orvane/collada/CColladaAnimationPackage.h"
#include "orvane/collada/CParametricControllerBlender.h"
#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/collada/CSceneNodeAnimatorSynchronizedBlender.h"
#include "orvane/scene/CEmptySceneNode.h"

namespace {

using namespace orvane;
using namespace orvane::collada;
namespace parbdae = lanthorn::test::bdae;
namespace bdae = lanthorn::test::bdae;
using ParWriter = parbdae::DocumentWriter;

using ParSamples = std::vector<std::pair<int32_t, float>>;

// Two sample indexes and the reciprocal of the distance between them, written as 8 bytes by
// `Cyclic`. The share of b at scalar t is the distance from a times inverseLength, so no division
// is needed. From 0.9 through 1 to 0.1 the distance is 0.2, hence 5, and t = 0.95 gives b a share
// of 0.05 * 5 = 0.25.
struct SParSegment {
  uint16_t a, b;
  float inverseLength;
};

// Fills 12 bytes at `at` with X, Y and Z in that order. It reserves nothing itself, so the caller
// must own a block with room for them.
void ParVector(parbdae::ImageWriter& image, parbdae::Place at, const core::vector3df& v) {
  image.putF32(at, v.X);
  image.putF32(at.at(4), v.Y);
  image.putF32(at.at(8), v.Z);
}

// Writes the samples as 8-byte rows, the clip id first and the scalar 4 bytes on. The 8 spare
// bytes at the end keep the block from having size zero.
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
  // The lambda runs when the document is written, long after `Linear` has returned, so it copies
  // the axis and the samples. The 12-byte block holds a reference to the axis, the sample count at
  // 4 and a reference to the sample table at 8.
  return {name, 0, package, [axis, samples](parbdae::ImageWriter& image, parbdae::Place field) {
            const parbdae::Place block = image.block(12);
            image.reference(field, block);
            const parbdae::Place vector = image.block(12);
            ParVector(image, vector, axis);
            image.reference(block, vector);
            image.put32(block.at(4), static_cast<uint32_t>(samples.size()));
            // With no samples the count is 0 and the table reference stays unwritten. The "empty"
            // controller of the apply test takes this path.
            if (!samples.empty()) image.reference(block.at(8), ParSampleTable(image, samples));
          }};
}

// Type 1 in the plane of first axis X and normal Y (its second axis is -Z);
// `cells` lists (first, count) into `indices`.
ParWriter::ParametricController Cyclic(const std::string& name, ParSamples samples,
                                       std::vector<SParSegment> segments,
                                       std::vector<std::pair<uint16_t, uint16_t>> cells,
                                       std::vector<uint16_t> indices) {
  // Copies all the lists because the lambda is called later by the document writer. The 36-byte
  // block has the axes at 0, the sample count and table at 4 and 8, the segments at 16, the cell
  // count and table at 20 and 24, and the index list at 32. The words at 12 and 28 are not
  // written.
  return {name, 1, "", [=](parbdae::ImageWriter& image, parbdae::Place field) {
            const parbdae::Place block = image.block(36);
            image.reference(field, block);
            const parbdae::Place axes = image.block(24);
            ParVector(image, axes, {1, 0, 0});
            // The two vectors lie back to back in one 24-byte block, the first axis and then the
            // normal. The second axis is not stored; the reader has to derive it from these two.
            ParVector(image, axes.at(12), {0, 1, 0});
            image.reference(block, axes);
            image.put32(block.at(4), static_cast<uint32_t>(samples.size()));
            if (!samples.empty()) image.reference(block.at(8), ParSampleTable(image, samples));
            // No segment count goes into the data block, unlike the counts of samples and cells. A
            // cell or an index list can therefore name segments that are not there, which the
            // tests of bad data make use of.
            const parbdae::Place segmentTable = image.block(static_cast<uint32_t>(segments.size()) * 8 + 8);
            for (uint32_t i = 0; i < segments.size(); ++i) {
              image.put16(segmentTable.at(8 * i), segments[i].a);
              image.put16(segmentTable.at(8 * i + 2), segments[i].b);
              image.putF32(segmentTable.at(8 * i + 4), segments[i].inverseLength);
            }
            image.reference(block.at(16), segmentTable);
            image.put32(block.at(20), static_cast<uint32_t>(cells.size()));
            if (!cells.empty()) {
              // These cells are pairs of 16-bit numbers, 4 bytes a cell. The cells of the grids
              // and volumes further down are pairs of 32-bit numbers, 8 bytes a cell, so the two
              // layouts can't share a writer.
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

// A grid triangle: the data triangle it stands for and its barycentric
// coordinates' constant terms and coefficients for the normalised u and v.
struct SParGridTriangle {
  int32_t id;
  // Coordinate k at normalised (u, v) is base[k] + u[k] * u + v[k] * v. With base {1, 0, 0}, u
  // {-1, 1, 0} and v {-1, 0, 1}, the point (0.2, 0.3) gets 1 - 0.2 - 0.3 = 0.5, then 0.2 and 0.3.
  std::array<float, 3> base, u, v;
};
// One uniform grid over the sample plane. A cell lists the triangles to try through a range of
// `indices`, so a triangle that crosses several cells can be listed in each of them without being
// stored twice.
struct SParGrid {
  uint32_t columns = 1, rows = 1;
  // Origin, extent and cell size are in sample units, while the triangles take coordinates
  // normalised by (value - origin) / extent. With origin -1.5 and extent 3, the value 0 becomes
  // 0.5.
  float originU = 0, originV = 0, extentU = 1, extentV = 1, cellU = 1, cellV = 1;
  std::vector<SParGridTriangle> triangles{};
  std::vector<std::pair<uint32_t, uint32_t>> cells{};  // first, count into `indices`
  std::vector<uint16_t> indices{};
};
// Samples of the two-dimensional types: points, weight rows, clip sets and
// vertex sets (triples), triangles (clip set, vertex set, three points),
// boundary edges (triangle, two slots) and one grid per face.
struct SParTriangulation {
  core::vector3df u{1, 0, 0}, v{0, 1, 0};
  std::vector<core::vector3df> points{};
  // One row holds the weights a corner gives to the three clips of the triangle's clip set. With
  // the identity rows used in these tests, a corner stands wholly for one clip, and the
  // barycentric coordinates become the clip weights directly.
  std::vector<std::array<float, 3>> weightRows{};
  std::vector<std::array<int32_t, 3>> clipSets{};
  std::vector<std::array<uint32_t, 3>> vertexSets{};
  std::vector<std::array<uint32_t, 5>> triangles{};
  // The two slots are positions 0 to 2 within the triangle's own three points, not point numbers.
  // Edge {1, 0, 1} of the square below joins the first two points of triangle 1, that is points 1
  // and 3.
  std::vector<std::array<uint32_t, 3>> edges{};
  std::vector<SParGrid> grids{};
  // Lets a test write a count that does not match the table. It has 64 bits so that a large
  // unsigned count such as 0xFFFFFFF0 stays positive and can't be mistaken for the -1 that asks
  // for the real number.
  int64_t edgeCount = -1;  // -1: the number of edges
};

// Writes rows of N four-byte words without gaps, so word k of row i is at 4 * (N * i + k): with N
// = 5, word 2 of row 1 is at 28. The spare 8 bytes keep an empty table from asking for a block of
// size zero.
template <class T, size_t N>
parbdae::Place ParWords(parbdae::ImageWriter& image, const std::vector<std::array<T, N>>& rows) {
  const parbdae::Place table = image.block(static_cast<uint32_t>(rows.size() * N * 4) + 8);
  for (uint32_t i = 0; i < rows.size(); ++i)
    for (uint32_t k = 0; k < N; ++k) {
      // Floats need their own branch because the cast in the other one converts the value: 0.5
      // would be stored as the integer 0. For signed integers that cast keeps the bit pattern, so
      // -1 becomes 0xFFFFFFFF.
      if constexpr (std::is_same_v<T, float>)
        image.putF32(table.at(static_cast<uint32_t>(4 * (N * i + k))), rows[i][k]);
      else
        image.put32(table.at(static_cast<uint32_t>(4 * (N * i + k))), static_cast<uint32_t>(rows[i][k]));
    }
  return table;
}

// Packs the vectors at a stride of 12 bytes, with spare bytes so that an empty list still gives a
// block that can be referenced. It serves the axis pairs as well as the sample points.
parbdae::Place ParVectors(parbdae::ImageWriter& image, const std::vector<core::vector3df>& vectors) {
  const parbdae::Place table = image.block(static_cast<uint32_t>(vectors.size()) * 12 + 8);
  for (uint32_t i = 0; i < vectors.size(); ++i) ParVector(image, table.at(12 * i), vectors[i]);
  return table;
}

// Writes one 64-byte record per grid and puts the grid's triangles, cells and indexes into blocks
// of their own. The table has no spare bytes, so an empty list would ask for a block of size zero;
// the caller leaves the call out in that case.
parbdae::Place ParGrids(parbdae::ImageWriter& image, const std::vector<SParGrid>& grids) {
  const parbdae::Place table = image.block(static_cast<uint32_t>(grids.size()) * 64);
  for (uint32_t g = 0; g < grids.size(); ++g) {
    const SParGrid& grid = grids[g];
    const parbdae::Place at = table.at(64 * g);
    image.put32(at, grid.columns);
    image.put32(at.at(4), grid.rows);
    image.putF32(at.at(8), grid.originU);
    image.putF32(at.at(12), grid.originV);
    // The extent starts at 24, not at 16: the two words after the origin are part of the record
    // but are not written here.
    image.putF32(at.at(24), grid.extentU);
    image.putF32(at.at(28), grid.extentV);
    image.putF32(at.at(32), grid.cellU);
    image.putF32(at.at(36), grid.cellV);
    image.put32(at.at(40), static_cast<uint32_t>(grid.triangles.size()));
    // A row is 40 bytes: the triangle's id, then three constants at 4, three u coefficients at 16
    // and three v coefficients at 28. The reader gets each group whole rather than the three terms
    // of one coordinate side by side.
    const parbdae::Place triangles = image.block(static_cast<uint32_t>(grid.triangles.size()) * 40 + 8);
    for (uint32_t t = 0; t < grid.triangles.size(); ++t) {
      const SParGridTriangle& triangle = grid.triangles[t];
      image.put32(triangles.at(40 * t), static_cast<uint32_t>(triangle.id));
      for (uint32_t k = 0; k < 3; ++k) {
        image.putF32(triangles.at(40 * t + 4 + 4 * k), triangle.base[k]);
        image.putF32(triangles.at(40 * t + 16 + 4 * k), triangle.u[k]);
        image.putF32(triangles.at(40 * t + 28 + 4 * k), triangle.v[k]);
      }
    }
    image.reference(at.at(44), triangles);
    image.put32(at.at(48), static_cast<uint32_t>(grid.cells.size()));
    const parbdae::Place cells = image.block(static_cast<uint32_t>(grid.cells.size()) * 8 + 8);
    for (uint32_t c = 0; c < grid.cells.size(); ++c) {
      image.put32(cells.at(8 * c), grid.cells[c].first);
      image.put32(cells.at(8 * c + 4), grid.cells[c].second);
    }
    image.reference(at.at(52), cells);
    // The length of the index list is not stored anywhere in the record. The reader knows it just
    // from the cells' ranges, so those must stay within the list for well-formed data.
    const parbdae::Place list = image.block(static_cast<uint32_t>(grid.indices.size()) * 2 + 8);
    for (uint32_t i = 0; i < grid.indices.size(); ++i) image.put16(list.at(2 * i), grid.indices[i]);
    image.reference(at.at(60), list);
  }
  return table;
}

// Types 2 and 3: the data block of the samples.
std::function<void(parbdae::ImageWriter&, parbdae::Place)> TriangulatedData(const SParTriangulation& samples,
                                                                            uint32_t faces) {
  // Keeps its own copy of the samples, since the function is stored in a descriptor and called
  // when the document is finished. Both `Triangulated` and the package test use it, which is why
  // it returns the bare writer and not a whole controller.
  return [=](parbdae::ImageWriter& image, parbdae::Place field) {
    const parbdae::Place block = image.block(60);
    image.reference(field, block);
    image.reference(block, ParVectors(image, {samples.u, samples.v}));
    // From here on the tables are found by reference alone. Points, weight rows, clip sets, vertex
    // sets and triangles carry no counts, so a number past a table's end shows only when the
    // reader follows it, as with the "bad set" controller.
    image.reference(block.at(8), ParVectors(image, samples.points));
    image.reference(block.at(16), ParWords(image, samples.weightRows));
    image.reference(block.at(24), ParWords(image, samples.clipSets));
    image.reference(block.at(32), ParWords(image, samples.vertexSets));
    image.reference(block.at(40), ParWords(image, samples.triangles));
    // A negative edgeCount selects the true number of edges. Any other value is written as it is,
    // whatever the table below holds.
    image.put32(block.at(44),
                static_cast<uint32_t>(samples.edgeCount < 0 ? static_cast<int64_t>(samples.edges.size())
                                                            : samples.edgeCount));
    image.reference(block.at(48), ParWords(image, samples.edges));
    image.put32(block.at(52), faces);
    // The reference is left out when there are no grids, because `ParGrids` would then reserve a
    // block of size zero. The face number is written on its own, so it can differ from the number
    // of grids: the planar tests write 0 faces and still supply one grid.
    if (!samples.grids.empty()) image.reference(block.at(56), ParGrids(image, samples.grids));
  };
}

ParWriter::ParametricController Triangulated(const std::string& name, int32_t type,
                                             const SParTriangulation& samples, uint32_t faces = 0) {
  return {name, type, "", TriangulatedData(samples, faces)};
}

// Types 4 and 5: tetrahedra (clip set, corner set, sixteen terms) in a grid
// of cells (first, count into `indices`).
struct SParTetrahedron {
  int32_t clipSet, cornerSet;
  std::array<float, 16> terms;  // constants, then coefficients for x, y and z
};
// The defaults describe a single unit cell at the origin with identity weight rows and one corner
// set, so a test has to fill in just the clip sets, tetrahedra, cells and indexes. Corner k then
// stands wholly for clip k of the tetrahedron's clip set.
struct SParVolume {
  core::vector3df a{1, 0, 0}, b{0, 0, 1};
  std::vector<std::array<int32_t, 4>> clipSets{};
  std::vector<std::array<float, 4>> weightRows{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  std::vector<std::array<uint32_t, 4>> cornerSets{{0, 1, 2, 3}};
  std::array<uint32_t, 3> counts{1, 1, 1};
  core::vector3df origin{0, 0, 0}, extent{1, 1, 1}, cellSize{1, 1, 1};
  std::vector<SParTetrahedron> tetrahedra{};
  std::vector<std::pair<uint32_t, uint32_t>> cells{};
  std::vector<uint16_t> indices{};
};

// Types 4 and 5 share this 112-byte layout, and `type` alone tells the reader whether the grid's
// axes are x, y, z or radius, angle, height. The lambda copies the volume, so a test may change
// its own afterwards to build a variant.
ParWriter::ParametricController Volume(const std::string& name, int32_t type, const SParVolume& volume) {
  return {name, type, "", [=](parbdae::ImageWriter& image, parbdae::Place field) {
            const parbdae::Place block = image.block(112);
            image.reference(field, block);
            image.reference(block, ParVectors(image, {volume.a, volume.b}));
            image.reference(block.at(8), ParWords(image, volume.clipSets));
            image.reference(block.at(16), ParWords(image, volume.weightRows));
            image.reference(block.at(24), ParWords(image, volume.cornerSets));
            for (uint32_t k = 0; k < 3; ++k) image.put32(block.at(28 + 4 * k), volume.counts[k]);
            ParVector(image, block.at(40), volume.origin);
            // The extent is at 64 although the origin ends at 52; the 12 bytes between them are
            // not written here.
            ParVector(image, block.at(64), volume.extent);
            ParVector(image, block.at(76), volume.cellSize);
            // The numbers of tetrahedra, cells and indexes are not stored. The cells follow from
            // the three counts along the axes, and the rest is reached through cell ranges and
            // indexes.
            const parbdae::Place tetrahedra =
                image.block(static_cast<uint32_t>(volume.tetrahedra.size()) * 72 + 8);
            for (uint32_t t = 0; t < volume.tetrahedra.size(); ++t) {
              image.put32(tetrahedra.at(72 * t), static_cast<uint32_t>(volume.tetrahedra[t].clipSet));
              image.put32(tetrahedra.at(72 * t + 4), static_cast<uint32_t>(volume.tetrahedra[t].cornerSet));
              for (uint32_t k = 0; k < 16; ++k)
                image.putF32(tetrahedra.at(72 * t + 8 + 4 * k), volume.tetrahedra[t].terms[k]);
            }
            image.reference(block.at(92), tetrahedra);
            const parbdae::Place cells = image.block(static_cast<uint32_t>(volume.cells.size()) * 8 + 8);
            for (uint32_t c = 0; c < volume.cells.size(); ++c) {
              image.put32(cells.at(8 * c), volume.cells[c].first);
              image.put32(cells.at(8 * c + 4), volume.cells[c].second);
            }
            image.reference(block.at(100), cells);
            const parbdae::Place list = image.block(static_cast<uint32_t>(volume.indices.size()) * 2 + 8);
            for (uint32_t i = 0; i < volume.indices.size(); ++i)
              image.put16(list.at(2 * i), volume.indices[i]);
            image.reference(block.at(108), list);
          }};
}

// Builds a library with one animated node and cuts its time from 0 to 1000 into clips of 100, in
// the order given. A name's position becomes its clip number, which the tests compare: for "step",
// "stride", "stop", the clip "stride" runs from 100 to 200 and has number 1.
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

// Fixture that writes two clip libraries and can build package sets over them. The names matter
// together: the package in `Load` finds its clips by the file and clip names written here.
class ParametricControllers : public orvane::test::ColladaTest {
 public:
  void SetUp() override {
    orvane::test::ColladaTest::SetUp();
    Write("walk.bdae", ParLibrary({"step", "stride", "stop"}));
    Write("run.bdae", ParLibrary({"dash", "sprint"}));
  }
  // Writes the controllers into a package set document, opens it as a database and builds the
  // runtime set on that. The newest database is at the back of `Databases`, where the tests fetch
  // it to create blenders, so a blender must be made before another database is added.
  CAnimationPackageSetPtr Load(std::vector<ParWriter::ParametricController> controllers) {
    ParWriter::PackageSet set{"people", {"walk.bdae", "run.bdae"}, {}, std::move(controllers)};
    // Clip ids 0, 1 and 2: walk's "stride", run's "sprint", walk's "stop".
    set.packages.push_back(
        {"base",
         "",
         {{"a", "walk.bdae", "stride"}, {"b", "run.bdae", "sprint"}, {"c", "walk.bdae", "stop"}}});
    ParWriter doc;
    doc.packageSets({set});
    // The running number gives each document its own file name, so a second load in one test does
    // not overwrite the file of the first.
    const std::string path = Write("set" + std::to_string(Files++) + ".bdae", doc.finish());
    Databases.emplace_back(path.c_str(), 0, nullptr);
    return new CAnimationPackageSet(Databases.back(), 0);
  }
  // Runs one weight computation and returns the filled entries in the order the controller gave
  // them. Four entries are enough because the largest types, the volumes, blend at most four
  // clips. `out`, if given, receives the parameter that the weights really stand for.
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
    // A failed ASSERT returns from this helper only. That keeps the loop from reading past the
    // shorter list, while the calling test goes on with its next case.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      // Entries are compared by position, so the expected lists must follow the controller's
      // order, such as clips 1, 3, 2 for the square's second triangle.
      EXPECT_EQ(got[i].first, expected[i].first) << i;
      EXPECT_NEAR(got[i].second, expected[i].second, 1e-5f) << i;
    }
  }

  // Keeps the databases open for the length of a test, since package sets, blenders and packages
  // are built on them.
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
  // Across the turn, 0.05 counts as 1.05, so clip 1 gets (1.05 - 0.9) * 5 = 0.75. Without a
  // segment the nearest sample wins with weight 1: from 0.5 it is 0.4 to 0.1 and 0.45 to 0.95.
  // From 0.02 the plain distance to 0.98 is 0.96, which folds to 0.04 and beats the 0.08 to 0.1.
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
    // The controller takes a direction, not a scalar, so the case's scalar is turned into a vector
    // first. The vector handed back is turned into a scalar again for the check: for a fallback it
    // names the sample used, not the request.
    ExpectWeights(Weights(*controller, controller->fromScalar(k.t), &out), k.weights);
    EXPECT_NEAR(controller->toScalar(out), k.represented, 1e-5f);
  }
  // The scalar mapping round trip over the plane.
  for (const f32 t : {0.0f, 0.125f, 0.25f, 0.5f, 0.75f, 0.99f}) {
    // A turn is mapped to scalars from 0 up to 1, and the vectors lie in the plane at right angles
    // to the normal Y, hence the zero Y.
    SCOPED_TRACE(t);
    const core::vector3df p = turn->fromScalar(t);
    EXPECT_NEAR(p.Y, 0.0f, 1e-6f);
    EXPECT_NEAR(turn->toScalar(p), t, 1e-5f);
  }
  // Y x X is (0, 0, -1), and a quarter turn towards it gives 0.25. With the factors the other way
  // round the same vector would give 0.75.
  EXPECT_NEAR(turn->toScalar({0, 0, -1}), 0.25f, 1e-6f) << "the second axis is normal x first axis";
  // Falling back to the nearest sample for an uncovered scalar is a normal result and leaves no
  // log line, unlike the fallback after bad data tested further down.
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
  // Between the samples, 0.5 gives clip 1 the share (0.5 - 0.2) / (0.6 - 0.2) = 0.75. Values up to
  // the first sample or beyond the last are clamped to that sample. The upper end 0.6 still counts
  // as between, yet yields one entry because a zero weight is dropped.
  const SCase cases[] = {{0.5f, {{0, 0.25f}, {1, 0.75f}}, 0.5f, true},
                         {0.2f, {{0, 1.0f}}, 0.2f, false},
                         {0.1f, {{0, 1.0f}}, 0.2f, false},
                         {0.9f, {{1, 1.0f}}, 0.6f, false},
                         {0.6f, {{1, 1.0f}}, 0.6f, true}};
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.t);
    // The Y of 0.5 is off the axis and must not affect the weights. It shows which path was taken:
    // in between, the parameter comes back whole, while a clamped one comes back as a point on the
    // axis with Y 0.
    const core::vector3df parameter(k.t, 0.5f, 0);
    // Starting from -1 makes an output that was never written fail the checks.
    core::vector3df out(-1, -1, -1);
    ExpectWeights(Weights(speed, parameter, &out), k.weights);
    EXPECT_NEAR(out.X, k.represented, 1e-6f);
    EXPECT_FLOAT_EQ(out.Y, k.between ? 0.5f : 0.0f);
  }
  // Comparisons with NaN are false, so it would slip past ordinary range checks. The result must
  // be no entries at all, not a clamped sample.
  EXPECT_TRUE(Weights(speed, {std::nanf(""), 0, 0}).empty()) << "no number, no weights";
}

TEST_F(ParametricControllers, ApplySetsTheBlendersChildrenThroughThePackage) {
  const CAnimationPackageSetPtr set =
      Load({Linear("speed", {1, 0, 0}, {{0, 0.2f}, {1, 0.6f}}), Linear("empty", {1, 0, 0}, {}),
            Linear("foreign", {1, 0, 0}, {{9, 0.5f}})});
  ASSERT_EQ(set->getControllers().size(), 3u);
  const CColladaParametricControllerBase& speed = *set->getControllers()[0];
  EXPECT_EQ(speed.getPackage(), set->findPackage("base"));
  // This blender starts with fewer children than the controller can need, so `apply` has to grow
  // it to two before it can set clips and weights.
  const CSceneNodeAnimatorSynchronizedBlenderPtr grown =
      new CSceneNodeAnimatorSynchronizedBlender(Databases.back(), set->getAnimationSet());
  ASSERT_TRUE(speed.apply(*grown, {0.5f, 0, 0}, nullptr));
  EXPECT_EQ(grown->getAnimatorCount(), 2) << "a blender of fewer children gets the controller's most";

  const CSceneNodeAnimatorSynchronizedBlenderPtr blender =
      new CSceneNodeAnimatorSynchronizedBlender(Databases.back(), set->getAnimationSet());
  // The second blender has more children than the controller needs. `apply` keeps all four and
  // sets the weights of the unused ones to 0; starting them at 1 makes that visible.
  blender->setAnimatorCount(4);
  for (s32 i = 0; i < 4; ++i) blender->setWeight(i, 1.0f);
  ASSERT_TRUE(speed.apply(*blender, {0.5f, 0, 0}, nullptr));
  // Clip 0: walk's "stride" (library 0, clip 1); clip 1: run's "sprint"
  // (library 1, clip 1).
  const std::vector<std::pair<s32, s32>> clips = {{0, 1}, {1, 1}};
  for (s32 i = 0; i < 2; ++i) {
    auto* child = dynamic_cast<CSceneNodeAnimatorSet*>(blender->getAnimator(i));
    ASSERT_NE(child, nullptr);
    // A child is addressed by two numbers: the set's current clip selects the library, and the
    // clip of its timeline controller selects the clip inside that library.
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
  // The two refusals together leave a single log line. The weights checked next are those of the
  // last successful call, so a refusal must happen before anything on the blender is changed.
  EXPECT_EQ(mLog.lines().size(), 1u);
  EXPECT_FLOAT_EQ(blender->getWeight(0), 0.25f);
  EXPECT_FLOAT_EQ(blender->getWeight(1), 0.75f);
}

TEST_F(ParametricControllers, DataOutsideTheDocumentGivesNoResult) {
  // A segment naming sample 7 of 2, a cell listing segments past the list,
  // a type that does not exist and descriptors without data.
  const CAnimationPackageSetPtr set =
      Load({Cyclic("bad segment", {{0, 0.9f}, {1, 0.1f}}, {{0, 7, 5}}, {{0, 1}}, {0}),
            Cyclic("bad cell", {{0, 0.9f}, {1, 0.1f}}, {{0, 1, 5}}, {{0, 60000}}, {0}),
            {"no such type", 9, "", nullptr},
            {"planar without data", 2, "", nullptr},
            {"nothing", 0, "", nullptr}});
  // Other levels may be logged while the set loads, so the errors are counted by level rather than
  // by the number of lines.
  int errors = 0;
  for (const auto& line : mLog.lines()) errors += line.level == ELL_ERROR;
  EXPECT_EQ(errors, 3) << "the three controllers not created";
  // A descriptor that can't be turned into a controller leaves no empty entry behind. The list
  // holds just the two cyclic ones, and an index into it need not match the descriptor's position
  // once one has been refused.
  ASSERT_EQ(set->getControllers().size(), 2u);
  for (const CColladaParametricControllerPtr& controller : set->getControllers()) {
    SCOPED_TRACE(controller->getName());
    const auto& cyclic = dynamic_cast<const CColladaParametricController1DBase&>(*controller);
    // Cleared for each controller so that the count below covers one weight computation. Load
    // errors and the previous controller's line would otherwise be added in.
    mLog.clear();
    // The segment gives nothing; the nearest sample stands in.
    ExpectWeights(Weights(cyclic, cyclic.fromScalar(0.95f)), {{0, 1.0f}});
    EXPECT_EQ(mLog.lines().size(), 1u);
  }
}

// The square (0, 0)-(1, 1) of the plane z = 0 cut into triangle 0 (A, B, C)
// and triangle 1 (B, D, C), with A = (0, 0), B = (1, 0), C = (0, 1),
// D = (1, 1); clips 0 to 3 stand for A to D. One grid cell holds both.
SParTriangulation ParSquare() {
  SParTriangulation square;
  square.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  square.weightRows = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Neither triangle uses the third set as built here. It is there for the variant that points
  // triangle 0 at it to get one clip at all three corners.
  square.clipSets = {{0, 1, 2}, {1, 3, 2}, {5, 5, 5}};
  square.vertexSets = {{0, 1, 2}};
  // The points are listed in the same order as the clips of the triangle's clip set: triangle 1
  // has points 1, 3, 2 and clips 1, 3, 2. Both share vertex set 0, whose identity rows tie slot k
  // to clip k.
  square.triangles = {{0, 0, 0, 1, 2}, {1, 0, 1, 3, 2}};
  // The outer sides A-B, C-A, B-D and D-C. The diagonal B-C is left out because it lies inside the
  // square, and a parameter outside must not be drawn to it.
  square.edges = {{0, 0, 1}, {0, 2, 0}, {1, 0, 1}, {1, 1, 2}};
  SParGrid grid;
  // A: 1 - u - v, B: u, C: v; then B: 1 - v, D: u + v - 1, C: 1 - u.
  grid.triangles = {{0, {1, 0, 0}, {-1, 1, 0}, {-1, 0, 1}}, {1, {1, -1, 1}, {0, 1, -1}, {-1, 1, 0}}};
  // The single cell starts at index 0 and lists two triangles, so both are candidates for any
  // point in the square.
  grid.cells = {{0, 2}};
  grid.indices = {0, 1};
  square.grids = {grid};
  return square;
}

TEST_F(ParametricControllers, PlanarTypeWeightsTheTriangleOrTheNearestBoundaryPoint) {
  SParTriangulation oneClip = ParSquare();
  oneClip.triangles[0][0] = 2;  // all three corners clip 5
  SParTriangulation flat = ParSquare();
  // A cell width of 0 gives no cell to look in. The edges are cleared as well, so no boundary
  // point can stand in and the result has to be empty.
  flat.grids[0].cellU = 0;
  flat.edges.clear();
  SParTriangulation badSet = ParSquare();
  // The square has three clip sets, so 99 lies far outside the table. The parameter used later
  // falls into triangle 0 and therefore meets this number.
  badSet.triangles[0][0] = 99;
  SParTriangulation countless = ParSquare();
  countless.edgeCount = 0xFFFFFFF0;
  const CAnimationPackageSetPtr set =
      Load({Triangulated("square", 2, ParSquare()), Triangulated("one clip", 2, oneClip),
            Triangulated("flat", 2, flat), Triangulated("bad set", 2, badSet),
            Triangulated("edges past the document", 2, countless)});
  ASSERT_EQ(set->getControllers().size(), 5u);
  const auto& square = dynamic_cast<const CColladaParametricController2DBase&>(*set->getControllers()[0]);
  EXPECT_EQ(square.getMaxClipCount(), 3u);
  struct SCase {
    const char* name;
    size_t controller;
    core::vector3df parameter;
    std::vector<std::pair<s32, f32>> weights;
    core::vector3df represented;
  };
  // In the second triangle at (0.7, 0.6) the weights are B = 1 - 0.6 = 0.4, D = 0.7 + 0.6 - 1 =
  // 0.3 and C = 1 - 0.7 = 0.3. Outside, the parameter is moved to the nearest edge point: (2, 0.5)
  // becomes (1, 0.5), halfway from B to D. For "one clip" the sum 0.5 + 0.4999 is not scaled up to
  // 1.
  const std::vector<SCase> cases = {
      {"inside the first triangle", 0, {0.2f, 0.3f, 0}, {{0, 0.5f}, {1, 0.2f}, {2, 0.3f}}, {0.2f, 0.3f, 0}},
      {"inside the second", 0, {0.7f, 0.6f, 0}, {{1, 0.4f}, {3, 0.3f}, {2, 0.3f}}, {0.7f, 0.6f, 0}},
      {"off the plane: located by its projection",
       0,
       {0.2f, 0.3f, 5},
       {{0, 0.5f}, {1, 0.2f}, {2, 0.3f}},
       {0.2f, 0.3f, 5}},
      {"below: the middle of edge A-B", 0, {0.5f, -1, 0}, {{0, 0.5f}, {1, 0.5f}}, {0.5f, 0, 0}},
      {"right: the middle of edge B-D", 0, {2, 0.5f, 0}, {{1, 0.5f}, {3, 0.5f}}, {1, 0.5f, 0}},
      {"beyond a corner: the corner", 0, {-1, -2, 0}, {{0, 1.0f}}, {0, 0, 0}},
      // Coordinates (0.0001, 0.5, 0.4999): the first is below the threshold.
      {"one clip: from the first weight above the threshold",
       1,
       {0.5f, 0.4999f, 0},
       {{5, 0.9999f}},
       {0.5f, 0.4999f, 0}},
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    // No expected coordinate is -9, so a controller that leaves the output alone can't pass.
    core::vector3df out(-9, -9, -9);
    ExpectWeights(Weights(*set->getControllers()[k.controller], k.parameter, &out), k.weights);
    EXPECT_NEAR(out.X, k.represented.X, 1e-6f);
    EXPECT_NEAR(out.Y, k.represented.Y, 1e-6f);
    EXPECT_NEAR(out.Z, k.represented.Z, 1e-6f);
  }
  // Parameters outside the square are ordinary input: the boundary answers them without logging.
  EXPECT_TRUE(mLog.lines().empty());
  EXPECT_TRUE(Weights(square, {std::nanf(""), 0, 0}).empty());
  // A grid of empty cells, or a triangle naming a set past the document:
  // no weights, an error line.
  for (size_t bad : {2u, 3u}) {
    mLog.clear();
    EXPECT_TRUE(Weights(*set->getControllers()[bad], {0.2f, 0.3f, 0}).empty()) << bad;
    EXPECT_EQ(mLog.lines().size(), 1u) << bad;
  }
  // A boundary edge count past the document: no edge is read (the
  // parameter lies outside the triangles).
  mLog.clear();
  // The point (0.5, -1) is the one that edge A-B answered for the intact square. Here the count is
  // refused as a whole, so even the four edges that exist are not used.
  EXPECT_TRUE(Weights(*set->getControllers()[4], {0.5f, -1, 0}).empty());
  EXPECT_EQ(mLog.lines().size(), 1u);
  // For this type, moving a parameter into the domain drops its distance from the plane. The
  // weight computation hands a parameter inside the square back with its own Z, as the case with Z
  // = 5 shows.
  const core::vector3df projected = square.toDomain({0.25f, 0.5f, 3});
  EXPECT_EQ(projected, core::vector3df(0.25f, 0.5f, 0));
}

TEST(ParametricBarycentric, PlanarCoordinatesAndTheSphericalProjection) {
  f32 out[3];
  // P = (0.25, -0.75), A = (0, -1), B = (1, -1), D = 1.
  parametricBarycentric2D(0.25f, 0.25f, 0, 0, 1, 0, 0, 1, out);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[1], 0.25f);
  EXPECT_FLOAT_EQ(out[2], 0.25f);
  // A triangle away from the origin whose area factor is not 1. The point (3, 1) is at half the
  // height of the corner (3, 2), which gives that corner 0.5, and it lies midway between the
  // others, which share the rest.
  parametricBarycentric2D(3, 1, 2, 0, 4, 0, 3, 2, out);
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_FLOAT_EQ(out[1], 0.25f);
  EXPECT_FLOAT_EQ(out[2], 0.5f);
  // The octant's corners: (-2, -1, -1) meets the plane x + y + z = -1 at
  // (-0.5, -0.25, -0.25).
  parametricBarycentricSpherical({-2, -1, -1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, out);
  EXPECT_NEAR(out[0], 0.5f, 1e-6f);
  EXPECT_NEAR(out[1], 0.25f, 1e-6f);
  EXPECT_NEAR(out[2], 0.25f, 1e-6f);
}

// Face 0 of the octahedron as the Part's tables give it.
void ParFace0(core::vector3df& n, core::vector3df& u, core::vector3df& v) {
  const f32 s = 0.57735026f, h = 0.70710677f;
  n = {-s, -s, -s};
  u = {0, h, -h};
  v = n.crossProduct(u);
}

// The grid triangle whose coordinates are 1 at its corner k and 0 at the
// others, for corners given in normalised grid coordinates.
SParGridTriangle ParAffineTriangle(int32_t id, const std::array<std::pair<f32, f32>, 3>& corners) {
  // Solves for the nine terms by Cramer's rule, one corner at a time. The corners must not lie on
  // one line, as the divisor d would be 0. For (0, 0), (1, 0), (0, 1) it yields base {1, 0, 0}, u
  // {-1, 1, 0} and v {-1, 0, 1}, the same as the square's first triangle.
  SParGridTriangle t{id, {}, {}, {}};
  const auto det = [](f32 a, f32 b, f32 c, f32 d, f32 e, f32 f, f32 g, f32 h, f32 i) {
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  };
  const auto [u0, v0] = corners[0];
  const auto [u1, v1] = corners[1];
  const auto [u2, v2] = corners[2];
  // Each row is (1, u, v) of one corner, so d is twice the signed area of the triangle. The
  // winding does not matter, because the sign cancels in the quotients below.
  const f32 d = det(1, u0, v0, 1, u1, v1, 1, u2, v2);
  for (size_t k = 0; k < 3; ++k) {
    // The wanted values at the three corners: 1 at corner k and 0 at the other two. Putting this
    // column in place of the first, second or third column of d gives the constant, the u term or
    // the v term.
    const f32 r[3] = {k == 0 ? 1.0f : 0.0f, k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f};
    t.base[k] = det(r[0], u0, v0, r[1], u1, v1, r[2], u2, v2) / d;
    t.u[k] = det(1, r[0], v0, 1, r[1], v1, 1, r[2], v2) / d;
    t.v[k] = det(1, u0, r[0], 1, u1, r[1], 1, u2, r[2]) / d;
  }
  return t;
}

TEST_F(ParametricControllers, SphericalTypeTriesOnlyFacesFacingTheParameterThenTheNearestArcPoint) {
  // The octant x, y, z < 0 as one triangle of directions, on face 0's grid.
  SParTriangulation octant;
  octant.points = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
  octant.weightRows = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  octant.clipSets = {{0, 1, 2}};
  octant.vertexSets = {{0, 1, 2}};
  octant.triangles = {{0, 0, 0, 1, 2}};
  octant.edges = {{0, 0, 1}, {0, 1, 2}, {0, 2, 0}};
  core::vector3df n, u, v;
  ParFace0(n, u, v);
  SParGrid grid;
  // The square from -1.5 to 1.5 in both directions is a single cell of width 3. It has to hold all
  // three projected corners, which lie about 1.414 from the centre of the face.
  grid.originU = grid.originV = -1.5f;
  grid.extentU = grid.extentV = grid.cellU = grid.cellV = 3;
  std::array<std::pair<f32, f32>, 3> corners;
  for (size_t k = 0; k < 3; ++k) {
    // Scales the corner until it meets the plane that touches the unit sphere at n, then subtracts
    // n to get an offset within that plane. For (-1, 0, 0) the offset has u = 0 and v = -1.414.
    const core::vector3df q = octant.points[k] * (1.0f / n.dotProduct(octant.points[k])) - n;
    // Normalises by the grid's origin and extent, as the triangle terms expect: u = 0 becomes 0.5,
    // and v = -1.414 becomes about 0.029.
    corners[k] = {(u.dotProduct(q) + 1.5f) / 3, (v.dotProduct(q) + 1.5f) / 3};
  }
  grid.triangles = {ParAffineTriangle(0, corners)};
  grid.cells = {{0, 1}};
  grid.indices = {0};
  octant.grids = {grid};
  const CAnimationPackageSetPtr set = Load({Triangulated("octant", 3, octant, 1)});
  ASSERT_EQ(set->getControllers().size(), 1u);
  const auto& sphere = dynamic_cast<const CColladaParametricController2DBase&>(*set->getControllers()[0]);
  const f32 r = 0.70710677f;
  struct SCase {
    const char* name;
    core::vector3df parameter;
    std::vector<std::pair<s32, f32>> weights;
    core::vector3df represented;
  };
  // (-1, -1, 0.5) lies past the arc between the first two corners; without its z it points to the
  // middle of that arc, hence two halves. For (1, 1, 1) all three corners are equally near and
  // nearer than any point between them, and the answer is corner 1.
  const std::vector<SCase> cases = {
      {"inside, through the projection onto the corners' plane",
       {-2, -1, -1},
       {{0, 0.5f}, {1, 0.25f}, {2, 0.25f}},
       {-2, -1, -1}},
      {"outside: the arc point nearest", {-1, -1, 0.5f}, {{0, 0.5f}, {1, 0.5f}}, {-r, -r, 0}},
      // Face 0 would hold its projection; it faces away, so it is not tried.
      {"facing away: the nearest corner of the boundary", {1, 1, 1}, {{1, 1.0f}}, {0, -1, 0}},
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    core::vector3df out(-9, -9, -9);
    ExpectWeights(Weights(sphere, k.parameter, &out), k.weights);
    EXPECT_NEAR(out.X, k.represented.X, 1e-5f);
    EXPECT_NEAR(out.Y, k.represented.Y, 1e-5f);
    EXPECT_NEAR(out.Z, k.represented.Z, 1e-5f);
  }
  // The zero vector has no direction, so X stands in for it. The comparison below checks that its
  // weights and represented parameter are those of X.
  EXPECT_EQ(sphere.toDomain({0, 0, 0}), core::vector3df(1, 0, 0));
  core::vector3df zero, x;
  const auto atZero = Weights(sphere, {0, 0, 0}, &zero);
  ExpectWeights(atZero, Weights(sphere, {1, 0, 0}, &x));
  EXPECT_EQ(zero, x);
  // The face's plane mapping and back.
  const CColladaParametricController2DBase::SPoint2 mapped = sphere.toSampleSpace(0, {-1, 0, 0});
  EXPECT_NEAR(mapped.u, 0.0f, 1e-6f);
  EXPECT_NEAR(mapped.v, -1.4142135f, 1e-5f);
  const core::vector3df back = sphere.fromSampleSpace(0, mapped);
  EXPECT_NEAR(back.X, -1.0f, 1e-6f);
  EXPECT_NEAR(back.Y, 0.0f, 1e-6f);
  EXPECT_TRUE(mLog.lines().empty());
}

// The corner tetrahedron (0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1) and the
// one beyond its slanted face, (1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 1).
constexpr std::array<float, 16> kParCornerTerms = {1, 0, 0, 0, -1, 1, 0, 0, -1, 0, 1, 0, -1, 0, 0, 1};
// The last coordinate is (x + y + z - 1) / 2. It is 0 on the slanted face, negative on the
// origin's side and 1 at (1, 1, 1), so its sign tells the two tetrahedra apart.
constexpr std::array<float, 16> kParBeyondTerms = {0.5f,  0.5f, 0.5f,  -0.5f, 0.5f,  -0.5f, -0.5f, 0.5f,
                                                   -0.5f, 0.5f, -0.5f, 0.5f,  -0.5f, -0.5f, 0.5f,  0.5f};

TEST_F(ParametricControllers, VolumeTypeWeightsTheTetrahedronHoldingThePoint) {
  SParVolume volume;
  // The first set is the corner tetrahedron's, and the third gives the one beyond it clips 4 to 7,
  // so a result shows which of the two was chosen. The second repeats clip 1 for the test of
  // summing.
  volume.clipSets = {{0, 1, 2, 3}, {0, 1, 1, 2}, {4, 5, 6, 7}};
  volume.tetrahedra = {{0, 0, kParCornerTerms}, {2, 0, kParBeyondTerms}, {1, 0, kParCornerTerms}};
  volume.cells = {{0, 2}};
  volume.indices = {0, 1};
  SParVolume reversed = volume;
  // Same tetrahedra in the other order. A point on the shared face lies in both, and the cell's
  // list decides which one answers.
  reversed.indices = {1, 0};
  SParVolume summed = volume;
  summed.indices = {2};
  summed.cells = {{0, 1}};
  SParVolume flat = volume;
  // With a cell height of 0 along y no cell number can be worked out, so the controller must
  // refuse rather than divide.
  flat.cellSize = {1, 0, 1};
  SParVolume bad = volume;
  bad.indices = {0, 1};
  bad.tetrahedra[0].cornerSet = 1000;
  const CAnimationPackageSetPtr set =
      Load({Volume("volume", 4, volume), Volume("reversed", 4, reversed), Volume("summed", 4, summed),
            Volume("flat", 4, flat), Volume("bad corner set", 4, bad)});
  ASSERT_EQ(set->getControllers().size(), 5u);
  EXPECT_EQ(set->getControllers()[0]->getMaxClipCount(), 4u);
  struct SCase {
    const char* name;
    size_t controller;
    core::vector3df point;
    std::vector<std::pair<s32, f32>> weights;
  };
  // At (0.1, 0.2, 0.3) the first coordinate is 1 - 0.6 = 0.4. On the shared face the fourth corner
  // of the one, or the origin of the other, gets 0 and is dropped, leaving three entries. For
  // "summed" clip 1 collects 0.1 + 0.2. Outside the grid there is no nearest point as in the
  // planar type, just an empty result.
  const std::vector<SCase> cases = {
      {"in the corner", 0, {0.1f, 0.2f, 0.3f}, {{0, 0.4f}, {1, 0.1f}, {2, 0.2f}, {3, 0.3f}}},
      {"beyond the face", 0, {0.9f, 0.9f, 0.9f}, {{4, 0.05f}, {5, 0.05f}, {6, 0.05f}, {7, 0.85f}}},
      {"on the shared face: the first listed", 0, {0.2f, 0.3f, 0.5f}, {{1, 0.2f}, {2, 0.3f}, {3, 0.5f}}},
      {"on the shared face, listed the other way", 1, {0.2f, 0.3f, 0.5f}, {{4, 0.2f}, {5, 0.3f}, {6, 0.5f}}},
      {"one clip for two values: summed", 2, {0.1f, 0.2f, 0.3f}, {{0, 0.4f}, {1, 0.3f}, {2, 0.3f}}},
      {"before the origin", 0, {-0.1f, 0.5f, 0.5f}, {}},
      {"past the last cell", 0, {1.5f, 0.5f, 0.5f}, {}},
      {"no number", 0, {0.1f, std::nanf(""), 0.1f}, {}},
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    core::vector3df out;
    ExpectWeights(Weights(*set->getControllers()[k.controller], k.point, &out), k.weights);
  }
  // Points outside the grid and NaN count as ordinary input here and leave the log empty; the
  // broken controllers in the next loop log one line per call.
  EXPECT_TRUE(mLog.lines().empty());
  for (size_t refused : {3u, 4u}) {
    mLog.clear();
    EXPECT_TRUE(Weights(*set->getControllers()[refused], {0.1f, 0.2f, 0.3f}).empty()) << refused;
    EXPECT_EQ(mLog.lines().size(), 1u) << refused;
  }
}

TEST_F(ParametricControllers, CylindricalTypeTriesTheAngleOneTurnOverSecond) {
  // Axes A = X and B = Z: the cross axis is B x A = Y. One cell holds
  // angles -3.3 to -2.8 at radius 0 to 2 and height 0 to 1, with a
  // tetrahedron that weights its four clips evenly everywhere.
  SParVolume cylinder;
  cylinder.clipSets = {{0, 1, 2, 3}};
  // The sample axes are radius, angle and height, so the second component is an angle in radians.
  // The cell covers angles below -pi, which an angle from atan2 reaches only after a turn is taken
  // off.
  cylinder.origin = {0, -3.3f, 0};
  cylinder.extent = cylinder.cellSize = {2, 0.5f, 1};
  // Four constants are given and the other twelve terms are zero-initialised, so the coordinates
  // are 0.25 at any point. Whether there are weights then depends on the cell lookup alone.
  cylinder.tetrahedra = {{0, 0, {0.25f, 0.25f, 0.25f, 0.25f}}};
  cylinder.cells = {{0, 1}};
  cylinder.indices = {0};
  const CAnimationPackageSetPtr set = Load({Volume("cylinder", 5, cylinder)});
  ASSERT_EQ(set->getControllers().size(), 1u);
  const auto& controller = dynamic_cast<const CColladaParametricControllerVolume&>(*set->getControllers()[0]);
  const core::vector3df at31(std::cos(3.1f), std::sin(3.1f), 0.5f);
  const core::vector3df sample = controller.toSampleSpace(at31);
  EXPECT_NEAR(sample.X, 1.0f, 1e-6f);
  // The mapping itself reports the plain angle 3.1. The turn is taken off during the lookup: 3.1 -
  // 2 pi is about -3.18, which lies between -3.3 and -2.8.
  EXPECT_NEAR(sample.Y, 3.1f, 1e-6f);
  EXPECT_NEAR(sample.Z, 0.5f, 1e-6f);
  const core::vector3df back = controller.fromSampleSpace(sample);
  EXPECT_NEAR(back.X, at31.X, 1e-6f);
  EXPECT_NEAR(back.Y, at31.Y, 1e-6f);
  EXPECT_NEAR(back.Z, at31.Z, 1e-6f);
  core::vector3df out;
  ExpectWeights(Weights(controller, at31, &out), {{0, 0.25f}, {1, 0.25f}, {2, 0.25f}, {3, 0.25f}});
  // Exact equality is meant: a parameter inside the volume is handed back as it came, not rebuilt
  // from radius and angle, which would bring in rounding.
  EXPECT_EQ(out, at31);
  // The angle 1 and the same angle a turn earlier, about -5.28, both miss the cell, so the second
  // try does not accept just any angle.
  EXPECT_TRUE(Weights(controller, {std::cos(1.0f), std::sin(1.0f), 0.5f}).empty())
      << "neither angle lies there";
}

TEST_F(ParametricControllers, ADocumentsPackageControllerDrivesTheBlendersWeights) {
  // The package's clips a, b and c are walk's "stride", run's "sprint" and
  // walk's "stop"; its controller is the square's, whose clips 0 to 2 are
  // the package's first three.
  bdae::DocumentWriter doc;
  const bdae::Place record =
      doc.animationPackage({.id = "moves",
                            .files = {"walk.bdae", "run.bdae"},
                            .clips = {{"a", "stride", ""}, {"b", "sprint", ""}, {"c", "stop", ""}},
                            .controllers = {2},
                            .controllerData = {TriangulatedData(ParSquare(), 0)}});
  // Receives the final position of the blocks and of the root. A place is a block number with an
  // offset, so the record's address can't be known before `finish` has laid out the document.
  bdae::Written written;
  const std::string bytes = doc.finish(&written);
  const std::string path = Write("moves.bdae", bytes);
  Databases.emplace_back(path.c_str(), 0, nullptr);
  ASSERT_TRUE(Databases.back().getResFile());
  // Turns the record's place into an address in the loaded database. Both positions are offsets in
  // the file, so their difference is the distance from the root, which is added to the root's
  // address in memory.
  const u8* at = reinterpret_cast<const u8*>(Databases.back().getCollada()) +
                 (written.blocks[static_cast<size_t>(record.block)] + record.offset - written.root);
  const CColladaAnimationPackagePtr package = new CColladaAnimationPackage(Databases.back(), at);
  ASSERT_EQ(package->getControllers().size(), 1u);
  const CColladaParametricControllerBase& square = *package->getControllers()[0];
  EXPECT_EQ(square.getType(), 2);
  const CSceneNodeAnimatorSynchronizedBlenderPtr blender =
      new CSceneNodeAnimatorSynchronizedBlender(Databases.back(), package->getAnimationSet());
  ASSERT_TRUE(square.apply(*blender, {0.2f, 0.3f, 0}, nullptr));
  ASSERT_EQ(blender->getAnimatorCount(), 3);
  const f32 weights[] = {0.5f, 0.2f, 0.3f};
  // Library and clip number for the package's clips a, b and c. The third is again library 0 but
  // clip 2, so a mix-up between the two numbers would show.
  const std::pair<s32, s32> clips[] = {{0, 1}, {1, 1}, {0, 2}};
  for (s32 i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(blender->getWeight(i), weights[i]);
    auto* child = dynamic_cast<CSceneNodeAnimatorSet*>(blender->getAnimator(i));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getCurrentClip(), clips[i].first);
    EXPECT_EQ(child->getTimelineController()->getClip(), clips[i].second);
  }
  // Another parameter moves the weights; one in the second triangle needs
  // clip 3, which the package lacks: refused, the weights as they were.
  ASSERT_TRUE(square.apply(*blender, {0.1f, 0.1f, 0}, nullptr));
  EXPECT_FLOAT_EQ(blender->getWeight(0), 0.8f);
  // The failed call must find the lacking clip before it touches the blender. At (0.7, 0.6) clip 1
  // would come first with 0.4, so a weight other than 0.8 would betray a half-done update.
  EXPECT_FALSE(square.apply(*blender, {0.7f, 0.6f, 0}, nullptr));
  EXPECT_FLOAT_EQ(blender->getWeight(0), 0.8f);
}

// Collects what the callback hears, one value and one owner per call at matching positions. The
// values are copied, as the callback gets nothing but a pointer to three floats.
struct SParReported {
  std::vector<std::array<f32, 3>> values;
  std::vector<void*> owners;
};
// The callback is a plain function pointer and can't capture anything, so it finds its record
// through this pointer. It must be set before the animator runs and refers to a local of the test,
// which clears it at the end.
SParReported* gParReported = nullptr;
void ParRecordTranslation(const f32* value, void* owner) {
  gParReported->values.push_back({value[0], value[1], value[2]});
  gParReported->owners.push_back(owner);
}

TEST_F(ParametricControllers, AnInstanceOfTheBlendersDescriptionHearsOfChangedTranslations) {
  const CAnimationPackageSetPtr set = Load({Triangulated("square", 2, ParSquare())});
  ASSERT_EQ(set->getControllers().size(), 1u);
  const scene::ISceneNodePtr walker = new scene::CEmptySceneNode();
  const scene::ISceneNodePtr other = new scene::CEmptySceneNode();
  const CParametricControllerDescriptionPtr description = new CParametricControllerDescription;
  // The second argument selects the transform part: 0 for translation and 1 for rotation. The same
  // pair of node and number is used later to attach a callback to that output.
  description->addOutput(walker.get(), 0);
  description->addOutput(walker.get(), 1);
  description->addOutput(other.get(), 0);
  const CSceneNodeAnimatorSynchronizedBlenderPtr blender =
      new CSceneNodeAnimatorSynchronizedBlender(Databases.back(), set->getAnimationSet());
  const CParametricControllerBlenderPtr animator =
      new CParametricControllerBlender(set->getControllers()[0], blender, description);
  // The parameter lives in the blender animator. `animate` passes it to the controller, so it has
  // to be set before the first frame for the weight check below to hold.
  animator->setParameter({0.2f, 0.3f, 0});
  SParReported reported;
  gParReported = &reported;
  int owner = 0;
  const CParametricControllerPtr first = new CParametricController(animator.get());
  first->setOwner(&owner);
  ASSERT_EQ(first->getOutputs().size(), 3u);
  // Only the walker's translation is evaluated: its rotation has no
  // callback, the other node's translation options 0.
  first->setOutputCallback(walker.get(), 0, ParRecordTranslation, 1);
  first->setOutputCallback(other.get(), 0, ParRecordTranslation, 0);

  // The first frame sets the weights and has no earlier translation to differ from, so it reports
  // nothing. Later frames report an output when its value differs from that of the frame before.
  ASSERT_TRUE(animator->animate(0.016f, nullptr));
  EXPECT_FLOAT_EQ(blender->getWeight(0), 0.5f) << "the controller set the blender's weights";
  EXPECT_TRUE(reported.values.empty()) << "nothing moved yet";
  walker->setPosition({1, 2, 3});
  // The rotation is an output of the description too, but without a callback. Changing it together
  // with the position shows that the one report is the translation's.
  walker->setRotation(core::quaternion(0, 0.7071068f, 0, 0.7071068f));
  other->setPosition({4, 5, 6});
  animator->animate(0.016f, nullptr);
  ASSERT_EQ(reported.values.size(), 1u);
  EXPECT_EQ(reported.values[0], (std::array<f32, 3>{1, 2, 3}));
  EXPECT_EQ(reported.owners[0], &owner);
  animator->animate(0.016f, nullptr);
  EXPECT_EQ(reported.values.size(), 1u) << "an unchanged frame reports nothing";
  walker->setPosition({1, 2, 4});
  animator->animate(0.016f, nullptr);
  ASSERT_EQ(reported.values.size(), 2u);
  EXPECT_EQ(reported.values[1], (std::array<f32, 3>{1, 2, 4}));

  // The slot shared through the description holds the instance made
  // current last.
  const CParametricControllerPtr second = new CParametricController(animator.get());
  first->makeCurrent();
  second->makeCurrent();
  // Both instances come from the same animator and so see one slot, as the address comparison
  // confirms. Making the second current replaces the first in it and leaves Changed set.
  EXPECT_EQ(second->getCurrentSlot().Current, second);
  EXPECT_EQ(&first->getCurrentSlot(), &second->getCurrentSlot());
  EXPECT_TRUE(first->getCurrentSlot().Changed);
  first->getCurrentSlot().Current = nullptr;
  gParReported = nullptr;
}

TEST_F(ParametricControllers, ApplyGivesABlenderOfFewerChildrenTheTypesMostClips) {
  SParVolume volume;
  // The package has three clips, so the fourth corner repeats clip 0. The repeated clip is summed
  // into one entry, so this volume never needs more than three children, yet the blender must get
  // the type's four.
  volume.clipSets = {{0, 1, 2, 0}};
  volume.tetrahedra = {{0, 0, kParCornerTerms}};
  volume.cells = {{0, 1}};
  volume.indices = {0};
  const CAnimationPackageSetPtr set =
      Load({Linear("axis", {1, 0, 0}, {{0, 0.2f}, {1, 0.6f}}),
            Cyclic("turn", {{0, 0.9f}, {1, 0.1f}}, {{0, 1, 5}}, {{0, 1}}, {0}),
            Triangulated("plane", 2, ParSquare()), Triangulated("sphere", 3, ParSquare(), 0),
            Volume("volume", 4, volume), Volume("cylinder", 5, volume)});
  ASSERT_EQ(set->getControllers().size(), 6u);
  // Expected child numbers by type, with the controllers loaded in type order so that the index is
  // also the type. The numbers belong to the type, not to the parameter: on the axis, 0.1 lies
  // before the first sample and needs a single clip, but the blender still gets two children.
  const s32 most[] = {2, 2, 3, 3, 4, 4};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(set->getControllers()[i]->getName());
    EXPECT_EQ(set->getControllers()[i]->getType(), static_cast<s32>(i));
    const CSceneNodeAnimatorSynchronizedBlenderPtr blender =
        new CSceneNodeAnimatorSynchronizedBlender(Databases.back(), set->getAnimationSet());
    blender->setAnimatorCount(1);
    // The result is ignored on purpose, since the parameter need not suit all six types. Starting
    // from one child, the count afterwards is the only thing under test.
    set->getControllers()[i]->apply(*blender, {0.1f, 0.1f, 0.1f}, nullptr);
    EXPECT_EQ(blender->getAnimatorCount(), most[i]);
  }
}

}  // namespace
