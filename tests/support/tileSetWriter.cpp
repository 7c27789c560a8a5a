/*
 * Turns a tree of tile nodes into the bytes of one scene document, and makes pixel textures to go
 * beside it. The document is built in one writer: effect, images and materials, then a flat
 * library of meshes, then the node tree, whose mesh instances refer to those meshes by numbered
 * id. The tree is walked twice, once to collect the meshes and once to write the nodes, and the
 * ids match only while both walks keep the same order. The sample set at the end uses all of this
 * to make a small terrain with two textures.
 */
#include "tileSetWriter.h"

#include <algorithm>

#include "bdaeWriter.h"
#include "sampleMeshes.h"

namespace lanthorn::test::bdae {

namespace {

// Points into the caller's nodes, so the tree must stay alive and unchanged until the meshes are
// written.
struct TileSetGeometry {
  const TileQuad* quad;
  int texture;
};

// Parent's quads first, then each child's whole subtree; a quad's place in `out` becomes its
// geometry number. A tile with one quad and two children of one quad each takes 0, 1 and 2, and
// the next tile starts at 3. WriteTileSetNode counts in this same order, so change both together.
void CollectTileSetGeometries(const TileSetNode& node, std::vector<TileSetGeometry>& out) {
  for (const TileQuad& quad : node.quads) out.push_back({&quad, node.texture});
  for (const TileSetNode& child : node.children) CollectTileSetGeometries(child, out);
}

// Positions then texture coordinates in one vertex chunk; one group over
// every vertex.
int TileQuadMeshChunk(DocumentWriter& doc, const TileQuad& quad) {
  const auto vertexCount = static_cast<uint32_t>(quad.positions.size() / 3);
  MeshDescription mesh;
  // Three floats (12 bytes) a position and two (8 bytes) a texture coordinate, the second block
  // starting where the positions end: at byte 48 for four vertices.
  mesh.sources = {{12, 0, 6, 3}, {8, 12 * vertexCount, 6, 2}};
  // Starts inside out so the first vertex sets both ends; a quad without positions leaves it that
  // way.
  float box[6] = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
  for (size_t i = 0; i < quad.positions.size(); ++i) {
    box[i % 3] = std::min(box[i % 3], quad.positions[i]);
    box[3 + i % 3] = std::max(box[3 + i % 3], quad.positions[i]);
  }
  std::copy(box, box + 6, mesh.box);
  MeshGroup group;
  // The value is an index into mesh.sources, here the second entry.
  group.sources[4] = 1;  // texture coordinates 0
  group.firstVertex = 0;
  // The last vertex is inclusive, and the test for zero keeps the unsigned subtraction from
  // wrapping.
  group.lastVertex = vertexCount == 0 ? 0 : vertexCount - 1;
  group.indexCount = static_cast<uint32_t>(quad.indices.size());
  group.indexChunk = doc.rawChunk(Indices16(quad.indices), true);
  mesh.groups.push_back(group);
  std::vector<float> vertices = quad.positions;
  vertices.insert(vertices.end(), quad.uvs.begin(), quad.uvs.end());
  mesh.vertexChunk = doc.rawChunk(Floats(vertices), true);
  return DescribedMeshChunk(doc, mesh, true);
}

// Writes the node at `place`, its mesh instances (geometries from `next` on)
// and its children.
void WriteTileSetNode(DocumentWriter& doc, Place place, const TileSetNode& node, uint32_t& next,
                      const std::string& id) {
  doc.node(place, id, node.name, node.properties);
  if (!node.quads.empty()) {
    std::vector<Place> records;
    for (size_t q = 0; q < node.quads.size(); ++q) {
      std::vector<MaterialBinding> bindings;
      // A negative texture leaves the instance without a material. Any other index is used
      // unchecked, so it must be below the number of textures given to TileSetDocument.
      if (node.texture >= 0) {
        bindings.push_back(BoundMaterial(node.texture));
        bindings.back().symbol = "tile-material-" + std::to_string(node.texture);
      }
      // `next` is shared by reference through the whole recursion, so numbering runs on across
      // nodes instead of restarting with each one.
      records.push_back(GeometryInstance(doc, "#tile-geometry-" + std::to_string(next++), bindings));
    }
    const Place instances = doc.instances(place, static_cast<uint32_t>(records.size()));
    for (size_t q = 0; q < records.size(); ++q)
      doc.instance(instances.at(static_cast<uint32_t>(q) * format::kInstanceSize), kGeometry, records[q]);
  }
  if (node.children.empty()) return;
  const Place children = doc.children(place, static_cast<uint32_t>(node.children.size()));
  for (size_t c = 0; c < node.children.size(); ++c)
    WriteTileSetNode(doc, children.at(static_cast<uint32_t>(c) * format::kNodeSize), node.children[c], next,
                     id + "-" + std::to_string(c));
}

}  // namespace

// Both triangles share the edge between vertices 1 and 2 and run counter-clockwise seen from
// positive z. The vertices at y = 1 take v0, which puts the top of the texture rectangle at the
// top of the square.
TileQuad SquareTileQuad(float u0, float v0, float u1, float v1) {
  TileQuad quad;
  quad.positions = {0, 1, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0};
  quad.uvs = {u0, v0, u1, v0, u0, v1, u1, v1};
  quad.indices = {0, 2, 1, 1, 2, 3};
  return quad;
}

std::string TileSetDocument(const std::vector<TileSetNode>& tiles, const std::vector<std::string>& textures) {
  DocumentWriter doc;
  Effect(doc, doc.library(format::kRootEffects, 1, format::kEffectSize), "textured", SampleTexturedEffect());

  const auto textureCount = static_cast<uint32_t>(textures.size());
  // Without textures neither library is written, so the nodes must then have a negative texture.
  if (textureCount > 0) {
    const Place images = doc.library(format::kRootImages, textureCount, format::kImageSize);
    const Place materials = doc.library(format::kRootMaterials, textureCount, format::kMaterialSize);
    for (uint32_t t = 0; t < textureCount; ++t) {
      const Place image = images.at(t * format::kImageSize);
      doc.imageEntry(image, "tile-image-" + std::to_string(t), textures[t]);
      ParamValue map;
      map.count = 1;
      map.references = {image};
      Material(doc, materials.at(t * format::kMaterialSize), "tile-material-" + std::to_string(t), 0,
               {{"diffuseMap", kSampler2D, map}}, 0, "", "#textured");
    }
  }

  std::vector<TileSetGeometry> geometries;
  for (const TileSetNode& tile : tiles) CollectTileSetGeometries(tile, geometries);
  if (!geometries.empty()) {
    const Place library =
        doc.library(format::kRootGeometries, static_cast<uint32_t>(geometries.size()), format::kGeometrySize);
    for (size_t g = 0; g < geometries.size(); ++g) {
      const std::string id = "tile-geometry-" + std::to_string(g);
      doc.geometry(library.at(static_cast<uint32_t>(g) * format::kGeometrySize), id, id,
                   TileQuadMeshChunk(doc, *geometries[g].quad));
    }
  }

  const Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const Place first = doc.visualScene(scenes, "scene", static_cast<uint32_t>(tiles.size()));
  // Restarts at 0 to meet the ids given in the geometry loop above.
  uint32_t next = 0;
  for (size_t t = 0; t < tiles.size(); ++t)
    WriteTileSetNode(doc, first.at(static_cast<uint32_t>(t) * format::kNodeSize), tiles[t], next,
                     "tile-" + std::to_string(t));
  SceneInstances(doc, {"#scene"});
  return Archive(doc.finish());
}

std::string TileSetTga(uint32_t size, const std::function<std::array<uint8_t, 4>(uint32_t x, uint32_t y)>& pixel) {
  // The zeroed 18-byte header leaves the id and colour map empty; width and height are 16-bit, low
  // byte first, so `size` must stay below 65536.
  std::string out(18, '\0');
  out[2] = 2;
  out[12] = static_cast<char>(size & 0xFF);
  out[13] = static_cast<char>(size >> 8);
  out[14] = static_cast<char>(size & 0xFF);
  out[15] = static_cast<char>(size >> 8);
  out[16] = 32;
  out[17] = 8;  // eight alpha bits, rows from the bottom
  for (uint32_t row = 0; row < size; ++row) {
    // The file's first row is the bottom one: for size 64, row 0 asks `pixel` for y = 63.
    const uint32_t y = size - 1 - row;
    for (uint32_t x = 0; x < size; ++x) {
      const std::array<uint8_t, 4> c = pixel(x, y);
      // TGA stores blue, green, red, alpha, while `pixel` returns red first.
      out += static_cast<char>(c[2]);
      out += static_cast<char>(c[1]);
      out += static_cast<char>(c[0]);
      out += static_cast<char>(c[3]);
    }
  }
  return out;
}

}  // namespace lanthorn::test::bdae

namespace lanthorn::test::bdae {

namespace {

// A base of `texels` square at column `column`, row `row` of 16-texel cells
// of a 64 x 64 texture.
TileSetNode SampleTileBase(const std::string& name, const std::string& properties, int column, int row) {
  TileSetNode base;
  base.name = name;
  base.properties = properties;
  // One cell is a quarter of the texture, so column 1, row 0 covers u 0.25 to 0.5 and v 0 to 0.25.
  const float cell = 16.0f / 64.0f;
  base.quads = {SquareTileQuad(column * cell, row * cell, (column + 1) * cell, (row + 1) * cell)};
  return base;
}

TileSetNode SampleTile(const std::string& name, const std::string& properties, int texture) {
  TileSetNode tile;
  tile.name = name;
  tile.properties = properties;
  tile.texture = texture;
  tile.quads = {SquareTileQuad(0.0f, 0.0f, 0.25f, 0.25f)};
  return tile;
}

}  // namespace

std::vector<SampleFile> SampleTileSetFiles() {
  // Ground: a cobbled grey with darker joints; the cliff: layered brown rock.
  const auto ground = [](uint32_t x, uint32_t y) -> std::array<uint8_t, 4> {
    const bool joint = x % 8 == 0 || y % 8 == 0;
    // At most 163, so the blue channel's extra 8 still fits a byte.
    const auto shade = static_cast<uint8_t>(joint ? 90 : 140 + (x * 7 + y * 13) % 24);
    return {shade, shade, static_cast<uint8_t>(shade + 8), 255};
  };
  const auto cliff = [](uint32_t x, uint32_t y) -> std::array<uint8_t, 4> {
    const auto band = static_cast<uint8_t>((y / 4) % 2 == 0 ? 120 : 96);
    return {band, static_cast<uint8_t>(band * 3 / 4), static_cast<uint8_t>(band / 2 + x % 4), 255};
  };

  std::vector<TileSetNode> tiles;
  TileSetNode ground1 = SampleTile("Ground01", "layer=0\r\ncliff=0\r\noverlay=0", 0);
  ground1.children = {SampleTileBase("Ground01_full_a", "corners=1234\r\nlevel=1", 1, 0),
                      SampleTileBase("Ground01_full_b", "corners=1234\r\nlevel=1", 2, 0)};
  tiles.push_back(ground1);
  // The second ground tile's transitions: one base for every corner mask.
  TileSetNode ground2 = SampleTile("Ground02", "layer=0\r\ncliff=0\r\noverlay=0", 0);
  // Bit n - 1 of the mask stands for corner n: mask 5 gives corners "13" and the cell at column 1,
  // row 1. Mask 0 has no corners and is left out; its cell, column 0, row 0, is the one the tile's
  // own quad shows.
  for (int mask = 1; mask < 16; ++mask) {
    std::string corners;
    for (int corner = 1; corner <= 4; ++corner)
      if (mask & (1 << (corner - 1))) corners += static_cast<char>('0' + corner);
    ground2.children.push_back(SampleTileBase("Ground02_" + std::to_string(mask), "corners=" + corners + "\r\nlevel=1",
                                              mask % 4, mask / 4));
  }
  tiles.push_back(ground2);
  TileSetNode rock = SampleTile("CliffDetail", "layer=0\r\ncliff=1\r\noverlay=0", 1);
  rock.children = {SampleTileBase("CliffDetail_face", "corners=1234\r\nlevel=1", 1, 0)};
  tiles.push_back(rock);
  TileSetNode road = SampleTile("Road01", "layer=1\r\ncliff=0\r\noverlay=1", 0);
  road.children = {SampleTileBase("Road01_strip", "corners=1234\r\nlevel=1\r\noverlay=1", 3, 0)};
  tiles.push_back(road);

  // The order of the texture names fixes the indices used above: 0 is the ground, 1 the cliff. The
  // document names them without the folder its files are listed under.
  return {{"terrain/harbour_tiles.bdae", TileSetDocument(tiles, {"harbour_ground.tga", "harbour_cliff.tga"})},
          {"terrain/harbour_ground.tga", TileSetTga(64, ground)},
          {"terrain/harbour_cliff.tga", TileSetTga(64, cliff)}};
}

}  // namespace lanthorn::test::bdae
