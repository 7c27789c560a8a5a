// Building an animation package set against the same tables built with
// std::map, both sides timed alternately in one run (sideBySide.h): a set
// of 20 packages over 1,000 names (one base package, 19 packages derived
// from it that replace 50 entries each) whose entries name clips of one
// library, against 20 maps from name to (library, clip) filled from the same
// texts, each derived map a copy of the base's with its 50 entries replaced.
// Reported, no aim.
//
// computeWeights of the planar type (2) over 1,000 triangles and of the
// volume type (4) over 1,000 tetrahedra, located through their grids,
// against testing every triangle or tetrahedron in turn with the same
// barycentric terms for the same 1,000 points (aim: at least 5 times faster).
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "animationPlaybackSupport.h"
#include "benchInstances.h"
#include "orvane/collada/CAnimationPackageSet.h"
#include "orvane/collada/CColladaParametricController.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/SCollada.h"
#include "orvane/io/CTbxFileSystem.h"
#include "sideBySide.h"

namespace {

using namespace orvane;
using namespace orvane::collada;

constexpr int kPackageNames = 1000;
constexpr int kPackageCount = 20;
constexpr int kPackageOverrides = 50;
constexpr int kPackageClips = 8;

// The number is padded to four digits, as in anim0007, so the names sort in number order up to
// 9999. Eight characters and the terminator fit the buffer.
std::string packageName(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "anim%04d", i);
  return text;
}

// Writes a clip library and a package document to a temporary folder and opens the second as a
// database. The weight benchmarks use it too, for its folder and its managers.
struct SPackageBenchFixture {
  explicit SPackageBenchFixture(benchmark::State& state) {
    folder =
        std::filesystem::temp_directory_path() / ("lanthorn-package-bench-" + std::to_string(std::rand()));
    std::filesystem::create_directories(folder);
    fileSystem = new io::CTbxFileSystem();
    manager = new CResFileManager(fileSystem);
    streaming = orvane::bench::StreamingManager();
    // The library: a clip of named segments.
    test::SPlayedDocument library;
    library.channels.push_back(test::Keyed("n", 1, 3, {0, 1000}, {0, 0, 0, 1, 1, 1}));
    library.header = {.start = 0, .end = 1000};
    // Segment c covers 100 units from c * 100, so clip3 runs from 300 to 400 and the last one ends
    // at 800, within the header's end of 1000.
    for (int c = 0; c < kPackageClips; ++c)
      library.header.segments.push_back({"clip" + std::to_string(c), c * 100, c * 100 + 100, 0.0f});
    test::bdae::WriteFile((folder / "moves.bdae").string(), test::PlayedDocument(library));
    test::bdae::DocumentWriter::PackageSet set{"bench", {"moves.bdae"}, {}, {}};
    test::bdae::DocumentWriter::Package base{"base", "", {}};
    for (int i = 0; i < kPackageNames; ++i)
      base.entries.push_back({packageName(i), "moves.bdae", "clip" + std::to_string(i % kPackageClips)});
    set.packages.push_back(base);
    for (int p = 1; p < kPackageCount; ++p) {
      test::bdae::DocumentWriter::Package derived{"derived" + std::to_string(p), "base", {}};
      // The steps of 19 span at most 931, less than the 1,000 names, so the 50 names replaced in
      // one package are all different. Package 1 replaces anim0037, anim0056 and so on up to
      // anim0968; anim0037 moves from clip5 to clip1.
      for (int k = 0; k < kPackageOverrides; ++k)
        derived.entries.push_back({packageName((p * 37 + k * 19) % kPackageNames), "moves.bdae",
                                   "clip" + std::to_string((p + k) % kPackageClips)});
      set.packages.push_back(derived);
    }
    // Kept after writing because the map side of the benchmark reads the same texts from here.
    sets = {set};
    test::bdae::DocumentWriter doc;
    doc.packageSets(sets);
    const std::string path = (folder / "packages.bdae").string();
    test::bdae::WriteFile(path, doc.finish());
    // The database can only be opened once both documents are on disk, which is why the member is
    // optional and filled last.
    database.emplace(path.c_str(), 0, nullptr);
    if (!database->getResFile()) state.SkipWithError("the package document did not load");
  }
  ~SPackageBenchFixture() {
    // The database goes first, while the managers made before it still exist, then the managers in
    // reverse order of creation. The folder is deleted only after the database has been let go.
    database.reset();
    streaming = nullptr;
    manager = nullptr;
    // With an error code, a failed removal is reported through it and not by an exception, which
    // must not leave a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::filesystem::path folder;
  io::IFileSystemPtr fileSystem;
  boost::intrusive_ptr<CResFileManager> manager;
  boost::intrusive_ptr<CColladaAnimationStreamingManager> streaming;
  std::vector<test::bdae::DocumentWriter::PackageSet> sets;
  std::optional<CColladaDatabase> database;
};

void BM_PackageSetTwentyPackages(benchmark::State& state) {
  SPackageBenchFixture f(state);
  const auto& written = f.sets[0];
  bench::sideBySide(
      state, "package_set",
      [&] {
        // The set is a local of the timed call, so letting go of it counts towards the time, as
        // freeing the maps does on the other side.
        const CAnimationPackageSetPtr set = new CAnimationPackageSet(*f.database, 0);
        benchmark::DoNotOptimize(set->getPackages().back()->getEntries().data());
      },
      "std_map",
      [&] {
        // The same lookups by text: the library by name, the clip by name
        // in the library's segment names, the entry by animation name.
        std::vector<std::map<std::string, std::pair<int, int>>> maps(kPackageCount);
        // Both name tables are filled inside the timed call, so the map side also pays for
        // building what it looks names up in.
        std::map<std::string, int> libraries{{"moves.bdae", 0}};
        std::map<std::string, int> clips;
        for (int c = 0; c < kPackageClips; ++c) clips["clip" + std::to_string(c)] = c;
        for (size_t p = 0; p < written.packages.size(); ++p) {
          // The base must be package 0 and already filled when the first derived package copies
          // it. This holds for one level of derivation, where each later package derives from the
          // base.
          if (p > 0) maps[p] = maps[0];
          // Assigning through the index replaces a copied entry of the same name, so a derived map
          // still has 1,000 entries.
          for (const auto& entry : written.packages[p].entries)
            maps[p][entry.animation] = {libraries[entry.bdae], clips[entry.clip]};
        }
        benchmark::DoNotOptimize(maps.back().size());
      });
}
BENCHMARK(BM_PackageSetTwentyPackages)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// --- computeWeights through the grids against every cell's candidates ----

namespace pcb = lanthorn::test::bdae;

// Triangles and tetrahedra are numbered in 16-bit index tables, so larger grids must stay within
// 65,536 of either.
constexpr int kPlanarColumns = 25;
constexpr int kPlanarRows = 20;             // 25 x 20 squares, two triangles each
constexpr int kVolumeCells[3] = {5, 5, 8};  // 200 cubes, five tetrahedra each
constexpr int kWeightPoints = 1000;

// The affine barycentric terms of a triangle over (u, v): constants, then
// u coefficients, then v coefficients, from its corners.
std::array<float, 9> triangleTerms(const std::array<std::array<float, 2>, 3>& c) {
  // Twice the signed area of the triangle. It must not be 0, as every term is divided by it, but
  // its sign does not matter: swapping two corners flips numerator and divisor alike. Corners (0,
  // 0), (0.04, 0) and (0, 0.05) give 0.002, so b1 = 25u and b2 = 20v.
  const float d = (c[1][0] - c[0][0]) * (c[2][1] - c[0][1]) - (c[2][0] - c[0][0]) * (c[1][1] - c[0][1]);
  std::array<float, 9> t{};
  // b1 = ((c2.y - c0.y)(u - c0.x) - (c2.x - c0.x)(v - c0.y)) / d, b2 likewise.
  const float b1u = (c[2][1] - c[0][1]) / d, b1v = -(c[2][0] - c[0][0]) / d;
  const float b2u = -(c[1][1] - c[0][1]) / d, b2v = (c[1][0] - c[0][0]) / d;
  // The constants are chosen so that b1 and b2 are 0 at corner 0.
  const float b1c = -(b1u * c[0][0] + b1v * c[0][1]), b2c = -(b2u * c[0][0] + b2v * c[0][1]);
  // The first coordinate is 1 - b1 - b2, so the constants sum to 1 and the u and v coefficients to
  // 0. The three coordinates therefore sum to 1 at any point, apart from rounding.
  t = {1 - b1c - b2c, b1c, b2c, -b1u - b2u, b1u, b2u, -b1v - b2v, b1v, b2v};
  return t;
}

// The affine barycentric terms of a tetrahedron: four constants, then the
// four coefficients for x, for y and for z.
std::array<float, 16> tetrahedronTerms(const std::array<std::array<float, 3>, 4>& p) {
  // The columns are the edges from corner 0 to corners 1, 2 and 3. The inverse turns an offset
  // from corner 0 into the coordinates b1, b2 and b3, one per row.
  float m[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      m[r][c] = p[static_cast<size_t>(c) + 1][static_cast<size_t>(r)] - p[0][static_cast<size_t>(r)];
  // Six times the signed volume. A flat tetrahedron would give 0 and make the divisions below
  // meaningless.
  const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                    m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                    m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  float inv[3][3];
  inv[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
  inv[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
  inv[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
  inv[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
  inv[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
  inv[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
  inv[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
  inv[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
  inv[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
  std::array<float, 16> t{};
  // Row k - 1 of the inverse holds the coefficients of coordinate k, stored at 4 + 4 * axis + k:
  // the y coefficient of b2 lands in t[10]. The constant subtracts corner 0's position, so b1 to
  // b3 are 0 there.
  for (int k = 1; k < 4; ++k) {
    float constant = 0;
    for (int a = 0; a < 3; ++a) {
      t[static_cast<size_t>(4 + 4 * a + k)] = inv[k - 1][a];
      constant -= inv[k - 1][a] * p[0][static_cast<size_t>(a)];
    }
    t[static_cast<size_t>(k)] = constant;
  }
  // Corner 0 takes what the others leave of 1, so its axis coefficients are the negated sums of
  // theirs.
  t[0] = 1 - t[1] - t[2] - t[3];
  for (int a = 0; a < 3; ++a)
    t[static_cast<size_t>(4 + 4 * a)] =
        -(t[static_cast<size_t>(4 + 4 * a + 1)] + t[static_cast<size_t>(4 + 4 * a + 2)] +
          t[static_cast<size_t>(4 + 4 * a + 3)]);
  return t;
}

// Like the two writers after it, this stores the values back to back and returns the block's place
// for the caller to reference. The 8 spare bytes mean that even an empty list gets a block of some
// size.
pcb::Place benchFloats(pcb::ImageWriter& image, const std::vector<float>& values) {
  const pcb::Place table = image.block(static_cast<uint32_t>(values.size()) * 4 + 8);
  for (uint32_t i = 0; i < values.size(); ++i) image.putF32(table.at(4 * i), values[i]);
  return table;
}
pcb::Place benchWords(pcb::ImageWriter& image, const std::vector<uint32_t>& values) {
  const pcb::Place table = image.block(static_cast<uint32_t>(values.size()) * 4 + 8);
  for (uint32_t i = 0; i < values.size(); ++i) image.put32(table.at(4 * i), values[i]);
  return table;
}
pcb::Place benchShorts(pcb::ImageWriter& image, const std::vector<uint16_t>& values) {
  const pcb::Place table = image.block(static_cast<uint32_t>(values.size()) * 2 + 8);
  for (uint32_t i = 0; i < values.size(); ++i) image.put16(table.at(2 * i), values[i]);
  return table;
}

// Filled while the controller's tables are built, so the search works on the very terms and clips
// that go into the document.
struct SWeightBenchData {
  // Per triangle or tetrahedron: its terms (9 or 16 floats) and clip ids.
  std::vector<float> terms;
  // One clip per corner, so corner k of candidate t is at t * corners + k.
  std::vector<uint32_t> clips;
  // 3 or 4; the search also derives from it the number of terms per candidate and of point
  // coordinates it reads.
  int corners = 0;
  int count = 0;
};

// Fills the search data and the document's tables in one pass. The returned writer runs after this
// function has ended, so it captures the tables by value.
pcb::DocumentWriter::ParametricController planarController(SWeightBenchData& data) {
  data.corners = 3;
  std::vector<float> gridTriangles;  // id, then 9 terms, per triangle (40 bytes)
  std::vector<uint32_t> triangles;   // clip set, vertex set, three points
  std::vector<uint32_t> clipSets;
  std::vector<float> points;
  std::vector<uint32_t> cells;
  std::vector<uint16_t> indices;
  for (int j = 0; j <= kPlanarRows; ++j)
    for (int i = 0; i <= kPlanarColumns; ++i) {
      points.insert(points.end(),
                    {static_cast<float>(i) / kPlanarColumns, static_cast<float>(j) / kPlanarRows, 0.0f});
    }
  // Points are stored row by row with 26 to a row, one more than the columns. Point (1, 2) is
  // number 53, at u = 0.04 and v = 0.1.
  const auto point = [](int i, int j) { return static_cast<uint32_t>(j * (kPlanarColumns + 1) + i); };
  for (int j = 0; j < kPlanarRows; ++j)
    for (int i = 0; i < kPlanarColumns; ++i) {
      // A cell is the position of its first index and a count, so it must be added before its
      // triangles are. Cell n starts at index 2n.
      cells.insert(cells.end(), {static_cast<uint32_t>(indices.size()), 2u});
      const uint32_t quad[4] = {point(i, j), point(i + 1, j), point(i, j + 1), point(i + 1, j + 1)};
      // The square is cut along the diagonal from its second to its third corner. Both triangles
      // stay inside the cell, so a point in it needs only these two candidates.
      const uint32_t split[2][3] = {{quad[0], quad[1], quad[2]}, {quad[1], quad[3], quad[2]}};
      for (const auto& corner : split) {
        const int t = data.count++;
        indices.push_back(static_cast<uint16_t>(t));
        std::array<std::array<float, 2>, 3> c{};
        for (int k = 0; k < 3; ++k)
          c[static_cast<size_t>(k)] = {points[corner[k] * 3], points[corner[k] * 3 + 1]};
        const std::array<float, 9> terms = triangleTerms(c);
        data.terms.insert(data.terms.end(), terms.begin(), terms.end());
        float id;
        const auto tid = static_cast<uint32_t>(t);
        // The number's bits are copied into a float slot of the record; a cast would store 5 as
        // 5.0f, which has other bits.
        std::memcpy(&id, &tid, 4);
        gridTriangles.push_back(id);
        gridTriangles.insert(gridTriangles.end(), terms.begin(), terms.end());
        // Every triangle has a clip set of its own, three entries starting at 3t in clipSets, and
        // all share vertex set 0.
        triangles.insert(triangles.end(), {static_cast<uint32_t>(t), 0u, corner[0], corner[1], corner[2]});
        for (int k = 0; k < 3; ++k) {
          // Corners 0, 1 and 26 give clips 0, 1 and 10. The offsets within a square stay distinct
          // modulo 16, so no triangle names a clip twice.
          clipSets.push_back(corner[k] % 16);
          data.clips.push_back(corner[k] % 16);
        }
      }
    }
  return {"planar", 2, "", [=](pcb::ImageWriter& image, pcb::Place field) {
            const pcb::Place block = image.block(60);
            image.reference(field, block);
            image.reference(block, benchFloats(image, {1, 0, 0, 0, 1, 0}));
            image.reference(block.at(8), benchFloats(image, points));
            image.reference(block.at(16), benchFloats(image, {1, 0, 0, 0, 1, 0, 0, 0, 1}));
            image.reference(block.at(24), benchWords(image, clipSets));
            image.reference(block.at(32), benchWords(image, {0, 1, 2}));
            image.reference(block.at(40), benchWords(image, triangles));
            const pcb::Place grid = image.block(64);
            image.put32(grid, kPlanarColumns);
            image.put32(grid.at(4), kPlanarRows);
            image.putF32(grid.at(24), 1);
            image.putF32(grid.at(28), 1);
            // The width and height of a cell, 0.04 and 0.05, matching the spacing of the points.
            image.putF32(grid.at(32), 1.0f / kPlanarColumns);
            image.putF32(grid.at(36), 1.0f / kPlanarRows);
            // A record is 10 floats, the number and nine terms. The cell count below is likewise
            // halved, as a cell takes two words.
            image.put32(grid.at(40), static_cast<uint32_t>(gridTriangles.size() / 10));
            image.reference(grid.at(44), benchFloats(image, gridTriangles));
            image.put32(grid.at(48), static_cast<uint32_t>(cells.size() / 2));
            image.reference(grid.at(52), benchWords(image, cells));
            image.reference(grid.at(60), benchShorts(image, indices));
            image.reference(block.at(56), grid);
          }};
}

// Works as planarController does, but the grid's fields lie in the controller's own block and no
// table lengths are written.
pcb::DocumentWriter::ParametricController volumeController(SWeightBenchData& data) {
  data.corners = 4;
  std::vector<float> tetrahedra;  // clip set, corner set, 16 terms (72 bytes)
  std::vector<uint32_t> clipSets;
  std::vector<uint32_t> cells;
  std::vector<uint16_t> indices;
  // A cube's corners by their x, y, z bits; five tetrahedra fill it.
  constexpr int kSplit[5][4] = {{1, 2, 4, 7}, {0, 1, 2, 4}, {3, 1, 2, 7}, {5, 1, 4, 7}, {6, 2, 4, 7}};
  const float size[3] = {1.0f / kVolumeCells[0], 1.0f / kVolumeCells[1], 1.0f / kVolumeCells[2]};
  // x runs fastest, so cube (x, y, z) is cell x + 5 * (y + 5 * z), and its indices start at five
  // times that number.
  for (int z = 0; z < kVolumeCells[2]; ++z)
    for (int y = 0; y < kVolumeCells[1]; ++y)
      for (int x = 0; x < kVolumeCells[0]; ++x) {
        cells.insert(cells.end(), {static_cast<uint32_t>(indices.size()), 5u});
        // The first tetrahedron is the middle one, a third of the cube; the other four cut off
        // corners 0, 3, 5 and 6, a sixth each. None reaches outside its cube, so five candidates
        // cover a cell.
        for (const auto& split : kSplit) {
          const int t = data.count++;
          indices.push_back(static_cast<uint16_t>(t));
          std::array<std::array<float, 3>, 4> p{};
          for (int k = 0; k < 4; ++k) {
            const int c = split[k];
            // Corner 5 has the x and z bits set, so in cube (1, 0, 0) it lies at (0.4, 0, 0.125).
            p[static_cast<size_t>(k)] = {
                (static_cast<float>(x) + static_cast<float>(c & 1)) * size[0],
                (static_cast<float>(y) + static_cast<float>((c >> 1) & 1)) * size[1],
                (static_cast<float>(z) + static_cast<float>((c >> 2) & 1)) * size[2]};
          }
          const std::array<float, 16> terms = tetrahedronTerms(p);
          data.terms.insert(data.terms.end(), terms.begin(), terms.end());
          float words[2];
          const uint32_t sets[2] = {static_cast<uint32_t>(t), 0u};
          std::memcpy(words, sets, 8);
          tetrahedra.insert(tetrahedra.end(), {words[0], words[1]});
          tetrahedra.insert(tetrahedra.end(), terms.begin(), terms.end());
          for (int k = 0; k < 4; ++k) {
            // The four corner numbers differ and are below 8, so the clips of one tetrahedron stay
            // distinct even when the sum wraps, as 22 does to 6.
            const uint32_t clip = static_cast<uint32_t>((x + y + z + split[k]) % 16);
            clipSets.push_back(clip);
            data.clips.push_back(clip);
          }
        }
      }
  return {
      "volume", 4, "", [=](pcb::ImageWriter& image, pcb::Place field) {
        const pcb::Place block = image.block(112);
        image.reference(field, block);
        image.reference(block.at(8), benchWords(image, clipSets));
        image.reference(block.at(16), benchFloats(image, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
        image.reference(block.at(24), benchWords(image, {0, 1, 2, 3}));
        // Each group is three consecutive 4-byte fields, one per axis; the cell sizes written last
        // are 0.2, 0.2 and 0.125.
        for (int k = 0; k < 3; ++k) {
          image.put32(block.at(28 + 4 * static_cast<uint32_t>(k)), static_cast<uint32_t>(kVolumeCells[k]));
          image.putF32(block.at(64 + 4 * static_cast<uint32_t>(k)), 1.0f);
          image.putF32(block.at(76 + 4 * static_cast<uint32_t>(k)), size[k]);
        }
        image.reference(block.at(92), benchFloats(image, tetrahedra));
        image.reference(block.at(100), benchWords(image, cells));
        image.reference(block.at(108), benchShorts(image, indices));
      }};
}

// Every candidate tested in turn: the first whose coordinates are all at
// or above the threshold, then its weights summed per clip as the
// controller does.
u32 bruteForceWeights(const SWeightBenchData& data, const float* point, SParametricWeight* entries) {
  const int n = data.corners;
  const size_t termCount = n == 3 ? 9 : 16;
  for (int t = 0; t < data.count; ++t) {
    const float* terms = data.terms.data() + static_cast<size_t>(t) * termCount;
    float b[4];
    bool inside = true;
    for (int k = 0; k < n; ++k) {
      b[k] = terms[k];
      // Terms are grouped by axis after the n constants: for a triangle, the v coefficient of b2
      // is terms[8]. Only n - 1 coordinates are read, so a triangle ignores the point's third.
      for (int a = 0; a < n - 1; ++a) b[k] += terms[n + n * a + k] * point[a];
      // The slack below 0 keeps a point on a shared edge from being refused by both neighbours
      // through rounding; the first one in order takes it.
      inside = inside && b[k] >= -CColladaParametricControllerBase::kWeightEpsilon;
    }
    if (!inside) continue;
    u32 count = 0;
    for (int k = 0; k < n; ++k) {
      const s32 clip = static_cast<s32>(data.clips[static_cast<size_t>(t * n + k)]);
      u32 e = 0;
      while (e < count && entries[e].clip != clip) ++e;
      // A clip already listed gains the weight, while a new one is listed only if its weight is
      // not negligible. There are at most n entries, so the caller needs room for four.
      if (e < count)
        entries[e].weight += b[k];
      else if (std::fabs(b[k]) > CColladaParametricControllerBase::kWeightEpsilon)
        entries[count++] = {clip, b[k]};
    }
    return count;
  }
  return 0;
}

void weightsAgainstBruteForce(benchmark::State& state, int type) {
  SPackageBenchFixture f(state);
  SWeightBenchData data;
  const std::string path = (f.folder / "controllers.bdae").string();
  {
    pcb::DocumentWriter doc;
    pcb::DocumentWriter::PackageSet set{"weights", {}, {}, {}};
    // Building the controller also fills data, which has to happen before the search can run.
    set.controllers.push_back(type == 2 ? planarController(data) : volumeController(data));
    doc.packageSets({set});
    pcb::WriteFile(path, doc.finish());
  }
  const CColladaDatabase database(path.c_str(), 0, nullptr);
  const CAnimationPackageSetPtr set = new CAnimationPackageSet(database, 0);
  // The controller is taken by index below, so there must be exactly one before going on.
  if (set->getControllers().size() != 1) {
    state.SkipWithError("the controller was not created");
    return;
  }
  // This refers into the set, which must therefore stay alive until the timing is over.
  const CColladaParametricControllerBase& controller = *set->getControllers()[0];
  std::vector<core::vector3df> points;
  // A fixed seed gives the same points on every run. It is set after the fixture has drawn its
  // folder number, so that draw does not shift the points.
  std::srand(7);
  for (int i = 0; i < kWeightPoints; ++i) {
    // The result is at least 0 and at most 9972 / 9973, so no point lies on the grid's far edge.
    const auto r = [] { return static_cast<float>(std::rand() % 9973) / 9973.0f; };
    points.emplace_back(r(), r(), type == 2 ? 0.0f : r());
  }
  // Both sides must agree before they are timed.
  for (const core::vector3df& p : points) {
    SParametricWeight a[4], b[4];
    const float at[3] = {p.X, p.Y, p.Z};
    const u32 n = controller.computeWeights(p, a, nullptr);
    // The test for 0 comes first, so the first entries are compared only when both sides have
    // written one. It also ensures that the timed code, which reads entry count - 1, never indexes
    // below 0.
    if (n == 0 || n != bruteForceWeights(data, at, b) || a[0].clip != b[0].clip) {
      state.SkipWithError("the grid and the search disagree");
      return;
    }
  }
  float sum = 0;
  // The ratio is the search's time over the grid's.
  bench::sideBySide(
      state, "every_candidate",
      [&] {
        SParametricWeight entries[4];
        for (const core::vector3df& p : points) {
          const float at[3] = {p.X, p.Y, p.Z};
          // Adding the last weight to a sum that is used after the timing keeps the work of both
          // sides from being dropped.
          sum += entries[bruteForceWeights(data, at, entries) - 1].weight;
        }
      },
      "grid",
      [&] {
        SParametricWeight entries[4];
        for (const core::vector3df& p : points)
          sum += entries[controller.computeWeights(p, entries, nullptr) - 1].weight;
      });
  benchmark::DoNotOptimize(sum);
  state.counters["candidates"] = data.count;
}

void BM_PlanarWeightsAgainstEveryTriangle(benchmark::State& state) { weightsAgainstBruteForce(state, 2); }
BENCHMARK(BM_PlanarWeightsAgainstEveryTriangle)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_VolumeWeightsAgainstEveryTetrahedron(benchmark::State& state) { weightsAgainstBruteForce(state, 4); }
BENCHMARK(BM_VolumeWeightsAgainstEveryTetrahedron)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
