// Writes the seed documents of animPackage_fuzz into a folder:
//   animPackage_seeds <folder>
// Documents holding an animation package set whose library is the document
// itself (its clip's named segments are the clips), base and derived
// packages, and controllers of the axis and cyclic types with samples,
// segments and cells, of the planar, spherical, volume and cylindrical types
// with their grids, and one without data.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bdaeWriter.h"

namespace {

namespace bdae = lanthorn::test::bdae;
using Writer = bdae::DocumentWriter;

// Stores three floats in 12 consecutive bytes, which the caller must have reserved with a block.
void vector3(bdae::ImageWriter& image, bdae::Place at, float x, float y, float z) {
  image.putF32(at, x);
  image.putF32(at.at(4), y);
  image.putF32(at.at(8), z);
}

// Builds a table of 8-byte entries, an integer and then a float: entry 1 has its integer at offset
// 8 and its float at 12. The table does not hold its own length, so callers store the count in
// their own block.
bdae::Place samples(bdae::ImageWriter& image, const std::vector<std::pair<int32_t, float>>& list) {
  const bdae::Place table = image.block(static_cast<uint32_t>(list.size()) * 8);
  for (uint32_t i = 0; i < list.size(); ++i) {
    image.put32(table.at(8 * i), static_cast<uint32_t>(list[i].first));
    image.putF32(table.at(8 * i + 4), list[i].second);
  }
  return table;
}

// Gives the controller's name, type and package, and a callback that builds its data in the image.
// The callback must link its block to the field it is given.
Writer::ParametricController linear() {
  return {"speed", 0, "base", [](bdae::ImageWriter& image, bdae::Place field) {
            const bdae::Place block = image.block(12);
            image.reference(field, block);
            const bdae::Place axis = image.block(12);
            vector3(image, axis, 1, 0, 0);
            image.reference(block, axis);
            // Must equal the number of samples in the list on the next line.
            image.put32(block.at(4), 3);
            image.reference(block.at(8), samples(image, {{0, 0.1f}, {1, 0.5f}, {2, 0.9f}}));
          }};
}

Writer::ParametricController cyclic() {
  return {"turn", 1, "", [](bdae::ImageWriter& image, bdae::Place field) {
            const bdae::Place block = image.block(36);
            image.reference(field, block);
            const bdae::Place axes = image.block(24);
            vector3(image, axes, 1, 0, 0);
            vector3(image, axes.at(12), 0, 1, 0);
            image.reference(block, axes);
            image.put32(block.at(4), 3);
            image.reference(block.at(8), samples(image, {{0, 0.1f}, {1, 0.4f}, {2, 0.8f}}));
            const bdae::Place segments = image.block(24);
            // Each segment joins a sample to the next one, and the last wraps from sample 2 back
            // to 0.
            const uint16_t pairs[3][2] = {{0, 1}, {1, 2}, {2, 0}};
            // One over the gap between the two samples: 0.4 - 0.1 = 0.3, 0.8 - 0.4 = 0.4, and
            // across the wrap of a period of 1, 1 - 0.8 + 0.1 = 0.3.
            const float inverse[3] = {1 / 0.3f, 1 / 0.4f, 1 / 0.3f};
            for (uint32_t i = 0; i < 3; ++i) {
              // A segment takes 8 bytes: two 16-bit sample numbers and the float.
              image.put16(segments.at(8 * i), pairs[i][0]);
              image.put16(segments.at(8 * i + 2), pairs[i][1]);
              image.putF32(segments.at(8 * i + 4), inverse[i]);
            }
            image.reference(block.at(16), segments);
            // The number of 16-bit pairs in the table that follows.
            image.put32(block.at(20), 2);
            const bdae::Place cells = image.block(8);
            image.put16(cells, 0);
            image.put16(cells.at(2), 2);
            image.put16(cells.at(4), 1);
            image.put16(cells.at(6), 2);
            image.reference(block.at(24), cells);
            const bdae::Place list = image.block(8);
            image.put16(list, 2);
            image.put16(list.at(2), 0);
            image.put16(list.at(4), 1);
            image.put16(list.at(6), 2);
            image.reference(block.at(32), list);
          }};
}

// A table of 32-bit words; floats go in by their bits.
struct SWord {
  // The constructors are implicit so that one list can mix integers and floats. The literal's type
  // matters: 1 stores the integer, 1.0f its float bits. Without the int constructor, a plain 1
  // would be ambiguous between the other two.
  uint32_t bits;
  SWord(uint32_t w) : bits(w) {}                    // NOLINT: words and floats mix in one list
  SWord(int w) : bits(static_cast<uint32_t>(w)) {}  // NOLINT
  SWord(float f) { std::memcpy(&bits, &f, 4); }     // NOLINT
};
bdae::Place words(bdae::ImageWriter& image, const std::vector<SWord>& list) {
  // Reserves 8 bytes beyond the words, so nine words get 44 bytes and an empty list still gets a
  // block.
  const bdae::Place table = image.block(static_cast<uint32_t>(list.size()) * 4 + 8);
  for (uint32_t i = 0; i < list.size(); ++i) image.put32(table.at(4 * i), list[i].bits);
  return table;
}

// Types 2 and 3 over one triangle: the unit right triangle of the plane
// (type 2) or the octant x, y, z < 0 of the sphere (type 3), one grid cell
// listing it, its three edges on the boundary.
Writer::ParametricController triangulated(int32_t type) {
  // The type is captured by value because the callback outlives this call. Apart from the name and
  // type, the two variants differ just in their corner positions.
  return {
      type == 2 ? "planar" : "spherical", type, "", [type](bdae::ImageWriter& image, bdae::Place field) {
        const bdae::Place block = image.block(60);
        image.reference(field, block);
        image.reference(block, words(image, {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}));
        if (type == 2)
          image.reference(block.at(8), words(image, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}));
        else
          image.reference(block.at(8),
                          words(image, {-1.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, -1.0f}));
        image.reference(block.at(16), words(image, {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}));
        image.reference(block.at(24), words(image, {0, 1, 2}));
        image.reference(block.at(32), words(image, {0, 1, 2}));
        image.reference(block.at(40), words(image, {0, 0, 0, 1, 2}));
        image.put32(block.at(44), 3);
        // Three words per edge, a 0 and then two corner numbers: 0-1, 1-2 and 2-0 close the
        // outline. The count of 3 at offset 44 belongs to them.
        image.reference(block.at(48), words(image, {0, 0, 1, 0, 1, 2, 0, 2, 0}));
        image.put32(block.at(52), 1);
        // One cell of 4 x 4 from (-2, -2); the triangle's terms 1 - u - v,
        // u, v in the normalised cell.
        const bdae::Place grid = image.block(64);
        image.put32(grid, 1);
        image.put32(grid.at(4), 1);
        for (uint32_t k = 0; k < 2; ++k) {
          image.putF32(grid.at(8 + 4 * k), -2.0f);
          image.putF32(grid.at(24 + 4 * k), 4.0f);
          image.putF32(grid.at(32 + 4 * k), 4.0f);
        }
        image.put32(grid.at(40), 1);
        // After the leading 0 come three constants, three factors of s and three of t, the
        // position in the cell from 0 to 1. With u = -2 + 4s and v = -2 + 4t, 1 - u - v becomes 5
        // - 4s - 4t. At the centre, s = t = 0.5, the terms are 1, 0 and 0, which is the first
        // corner.
        image.reference(grid.at(44),
                        words(image, {0, 5.0f, -2.0f, -2.0f, -4.0f, 4.0f, 0.0f, -4.0f, 0.0f, 4.0f}));
        image.put32(grid.at(48), 1);
        image.reference(grid.at(52), words(image, {0, 1}));
        image.reference(grid.at(60), words(image, {0}));
        image.reference(block.at(56), grid);
      }};
}

// Types 4 and 5: the corner tetrahedron of a unit cell.
Writer::ParametricController volume(int32_t type) {
  // The callback does not look at the type, so both types get identical data under different
  // names.
  return {type == 4 ? "volume" : "cylindrical", type, "", [](bdae::ImageWriter& image, bdae::Place field) {
            const bdae::Place block = image.block(112);
            image.reference(field, block);
            image.reference(block, words(image, {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}));
            image.reference(block.at(8), words(image, {0, 1, 1, 2}));
            image.reference(block.at(16), words(image, {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f,
                                                        0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}));
            image.reference(block.at(24), words(image, {0, 1, 2, 3}));
            // For each of the three axes: a single cell, and 1.0 in both float triples.
            for (uint32_t k = 0; k < 3; ++k) {
              image.put32(block.at(28 + 4 * k), 1);
              image.putF32(block.at(64 + 4 * k), 1.0f);
              image.putF32(block.at(76 + 4 * k), 1.0f);
            }
            // Two integers, then sixteen floats: four constants and four factors each for x, y and
            // z. They give the terms 1 - x - y - z, x, y and z, which add up to 1; at (0.25, 0.25,
            // 0.25) each is 0.25.
            image.reference(block.at(92), words(image, {0, 0, 1.0f, 0.0f, 0.0f, 0.0f, -1.0f, 1.0f, 0.0f, 0.0f,
                                                        -1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f, 1.0f}));
            image.reference(block.at(100), words(image, {0, 1}));
            image.reference(block.at(108), words(image, {0}));
          }};
}

// Builds one seed document. The flags add to a common base, so the simplest seed holds one package
// and two controllers.
std::string document(bool derived, bool planar) {
  Writer doc;
  Writer::PackageSet set{"people", {"", "missing.bdae"}, {}, {linear(), cyclic()}};
  // An entry gives the clip's name, its library and the segment. The segment names must match
  // those in the clip header below. main() writes no "missing.bdae", so clip c covers a library
  // that is not among the seeds.
  set.packages.push_back({"base", "", {{"a", "", "idle"}, {"b", "", "walk"}, {"c", "missing.bdae", "run"}}});
  if (derived) {
    // Gives b another segment than its base does and adds zz, which the base lacks.
    set.packages.push_back({"tired", "base", {{"b", "", "run"}, {"zz", "", "walk"}}});
    // A second package called "base" that also names "base" as its own base, so lookups by name
    // meet a duplicate and a possible loop.
    set.packages.push_back({"base", "base", {{"a", "", ""}}});
  }
  if (planar) {
    // No callback, so this controller carries no data at all.
    set.controllers.push_back({"without data", 2, "", nullptr});
    for (const int32_t type : {2, 3}) set.controllers.push_back(triangulated(type));
    for (const int32_t type : {4, 5}) set.controllers.push_back(volume(type));
  }
  doc.packageSets({set});
  Writer::ClipHeader header{.start = 0, .end = 1000};
  // The segments touch without gaps and together cover the header's range from 0 to 1000.
  header.segments = {{"idle", 0, 300, 0.0f}, {"walk", 300, 600, 0.0f}, {"run", 600, 1000, 0.0f}};
  doc.clipHeader(header);
  return doc.finish();
}

}  // namespace

// Returns 2 for a wrong argument count, 1 when a file cannot be written and 0 on success.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  // All documents are built before the first is written. The planar one also contains the derived
  // packages.
  const std::vector<std::pair<std::string, std::string>> seeds = {{"base.bdae", document(false, false)},
                                                                  {"derived.bdae", document(true, false)},
                                                                  {"planar.bdae", document(true, true)}};
  for (const auto& [name, bytes] : seeds) {
    const std::string path = std::string(argv[1]) + "/" + name;
    // Stops at the first failure; files written before it stay in the folder.
    if (!bdae::WriteFile(path, bytes)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
