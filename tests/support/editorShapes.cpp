// The editor's unit shapes: positions and normals, one triangle list each,
// drawn with one material of a plain colour over the engine's shader sources,
// half transparent and without face culling (capsules and radius spheres are
// seen through, and from inside as well).
#include "editorShapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bdaeWriter.h"

namespace lanthorn::test::bdae {

namespace {

constexpr float kShapePi = 3.14159265358979f;
// Segments count quads, not vertices: each circle holds 25 vertices, the last on top of the first,
// and a band of 8 rings holds 9 rows of them.
constexpr int kShapeSegments = 24;
constexpr int kShapeRings = 8;

// Positions and normals run in parallel, three floats a vertex, so they grow only together through
// vertex(). Indices are 16-bit, which limits a mesh to 65536 vertices; the largest here, the
// half-sphere, has 251.
struct ShapeMesh {
  std::vector<float> positions;
  std::vector<float> normals;
  std::vector<uint16_t> indices;
  void vertex(float x, float y, float z, float nx, float ny, float nz) {
    positions.insert(positions.end(), {x, y, z});
    normals.insert(normals.end(), {nx, ny, nz});
  }
  uint16_t count() const { return static_cast<uint16_t>(positions.size() / 3); }
};

// Rings of the unit sphere from polar angle `fromAngle` to `toAngle` (0 the
// +Z pole), faces outward.
void SphereBand(ShapeMesh& mesh, float fromAngle, float toAngle) {
  // Indices are offset by the vertices already present, so a band can be appended to a mesh that
  // is not empty.
  const uint16_t first = mesh.count();
  for (int r = 0; r <= kShapeRings; ++r) {
    const float polar = fromAngle + (toAngle - fromAngle) * static_cast<float>(r) / kShapeRings;
    // The inclusive bound repeats the first column at the full turn, which lets the index loop use
    // the next column without wrapping around.
    for (int s = 0; s <= kShapeSegments; ++s) {
      const float azimuth = 2.0f * kShapePi * static_cast<float>(s) / kShapeSegments;
      const float x = std::sin(polar) * std::cos(azimuth);
      const float y = std::sin(polar) * std::sin(azimuth);
      const float z = std::cos(polar);
      // On a unit sphere the outward normal equals the position.
      mesh.vertex(x, y, z, x, y, z);
    }
  }
  const int row = kShapeSegments + 1;
  for (int r = 0; r < kShapeRings; ++r) {
    for (int s = 0; s < kShapeSegments; ++s) {
      // With first 0, the quad at r 0 and s 0 has a = 0 and b = 25, giving triangles 0, 25, 26 and
      // 0, 26, 1. At the +Z pole the second one has no area, because the whole first row lies on
      // one point.
      const auto a = static_cast<uint16_t>(first + r * row + s);
      const auto b = static_cast<uint16_t>(a + row);
      mesh.indices.insert(mesh.indices.end(), {a, b, static_cast<uint16_t>(b + 1)});
      mesh.indices.insert(mesh.indices.end(), {a, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(a + 1)});
    }
  }
}

// Builds effect, material, geometry and scene around one mesh. The mesh must not be empty:
// lastVertex is the vertex count minus one, in unsigned arithmetic.
std::string ShapeDocument(const std::string& name, const ShapeMesh& shape) {
  DocumentWriter doc;
  PassDescription pass;
  pass.state.cull = false;
  pass.state.blend = true;
  pass.state.srcFactor = 4;  // source alpha
  pass.state.dstFactor = 5;  // one minus source alpha
  // With culling off, near and far walls both blend; writing depth would let whichever is drawn
  // first hide the other.
  pass.state.depthWrite = false;
  pass.vertex.source = "DefaultVS.glsl";
  pass.fragment.source = "DefaultFS.glsl";
  pass.fragment.options = {{"MATERIAL_COLOR", ""}};
  // Index 0 is the effect's only parameter, the colour set below, whose alpha of 0.5 drives the
  // blend factors.
  pass.fragment.binds = {{"DiffuseColor", 0}};
  EffectDescription effect;
  effect.techniques = {{"default", {pass}, 0}};
  effect.newParams = {Float4Param("DiffuseColor", {0.2f, 0.8f, 1.0f, 0.5f})};
  Effect(doc, doc.library(format::kRootEffects, 1, format::kEffectSize), "shape", effect);
  Material(doc, doc.library(format::kRootMaterials, 1, format::kMaterialSize), name + "-material", 0, {}, 0, "",
           "#shape");

  const auto vertexCount = static_cast<uint32_t>(shape.positions.size() / 3);
  MeshDescription mesh;
  // Normals follow all the positions instead of alternating with them, so their offset is 12 bytes
  // times the vertex count: 2700 for the sphere's 225 vertices. The buffer filled further down
  // must keep this order.
  mesh.sources = {{12, 0, 6, 3}, {12, 12 * vertexCount, 6, 3}};
  MeshGroup group;
  group.sources[1] = 1;
  group.firstVertex = 0;
  group.lastVertex = vertexCount - 1;
  group.indexCount = static_cast<uint32_t>(shape.indices.size());
  group.indexChunk = doc.rawChunk(Indices16(shape.indices), true);
  mesh.groups.push_back(group);
  // The box starts inside out, so the first vertex replaces both ends. The remainder by 3 picks
  // the axis: float 7 is the y of vertex 2 and updates box[1] and box[4].
  float box[6] = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
  for (size_t i = 0; i < shape.positions.size(); ++i) {
    box[i % 3] = std::min(box[i % 3], shape.positions[i]);
    box[3 + i % 3] = std::max(box[3 + i % 3], shape.positions[i]);
  }
  std::copy(box, box + 6, mesh.box);
  std::vector<float> vertices = shape.positions;
  vertices.insert(vertices.end(), shape.normals.begin(), shape.normals.end());
  mesh.vertexChunk = doc.rawChunk(Floats(vertices), true);
  const std::string meshId = name + "-mesh";
  doc.geometry(doc.library(format::kRootGeometries, 1, format::kGeometrySize), meshId, name,
               DescribedMeshChunk(doc, mesh, true));

  const Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const Place node = doc.visualScene(scenes, "scene", 1);
  VisualSceneName(doc, scenes, name);
  doc.node(node, name, name);
  MaterialBinding binding = BoundMaterial(0);
  // The symbol repeats the name given to the material above; the two have to change together.
  binding.symbol = name + "-material";
  doc.instance(doc.instances(node, 1), kGeometry, GeometryInstance(doc, "#" + meshId, {binding}));
  SceneInstances(doc, {"#scene"});
  return Archive(doc.finish());
}

// Lowest byte first: 246 in 4 bytes becomes F6 00 00 00. At most 4 bytes may be asked for, as a
// 32-bit value cannot be shifted further.
void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string SemiSphereDocument() {
  ShapeMesh mesh;
  SphereBand(mesh, 0.0f, kShapePi / 2.0f);
  // The flat face, facing down.
  const uint16_t centre = mesh.count();
  // The disc has vertices of its own, though its rim coincides with the dome's last row, because
  // that row's normals point sideways and these must point down.
  mesh.vertex(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f);
  for (int s = 0; s <= kShapeSegments; ++s) {
    const float azimuth = 2.0f * kShapePi * static_cast<float>(s) / kShapeSegments;
    mesh.vertex(std::cos(azimuth), std::sin(azimuth), 0.0f, 0.0f, 0.0f, -1.0f);
  }
  // The rim is taken backwards so that the faces look towards -Z: with the centre at 225, the
  // first triangle is 225, 227, 226.
  for (int s = 0; s < kShapeSegments; ++s)
    mesh.indices.insert(mesh.indices.end(), {centre, static_cast<uint16_t>(centre + 2 + s),
                                             static_cast<uint16_t>(centre + 1 + s)});
  return ShapeDocument("SemiSphere", mesh);
}

// Only the side wall is built, without end caps, hence the purely radial normals.
std::string CylinderDocument() {
  ShapeMesh mesh;
  for (int s = 0; s <= kShapeSegments; ++s) {
    const float azimuth = 2.0f * kShapePi * static_cast<float>(s) / kShapeSegments;
    const float x = std::cos(azimuth);
    const float y = std::sin(azimuth);
    mesh.vertex(x, y, -0.5f, x, y, 0.0f);
    mesh.vertex(x, y, 0.5f, x, y, 0.0f);
  }
  for (int s = 0; s < kShapeSegments; ++s) {
    // Each step of the circle adds a bottom vertex (even) and a top one (odd), so step 0 gives the
    // triangles 0, 2, 3 and 0, 3, 1.
    const auto a = static_cast<uint16_t>(2 * s);
    mesh.indices.insert(mesh.indices.end(), {a, static_cast<uint16_t>(a + 2), static_cast<uint16_t>(a + 3)});
    mesh.indices.insert(mesh.indices.end(), {a, static_cast<uint16_t>(a + 3), static_cast<uint16_t>(a + 1)});
  }
  return ShapeDocument("Cylinder", mesh);
}

std::string SphereDocument() {
  ShapeMesh mesh;
  SphereBand(mesh, 0.0f, kShapePi);
  return ShapeDocument("Sphere", mesh);
}

std::string SolidBitmap(unsigned char red, unsigned char green, unsigned char blue) {
  constexpr uint32_t kSide = 8;
  constexpr uint32_t kPixels = kSide * kSide * 3;  // rows of 24 bytes need no padding
  std::string out = "BM";
  // The pixels start at 54, after a 14-byte file header and a 40-byte info header; with 192 bytes
  // of pixels the file is 246 bytes long.
  PutLittleEndian(out, 54 + kPixels, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 54, 4);
  PutLittleEndian(out, 40, 4);
  PutLittleEndian(out, kSide, 4);
  PutLittleEndian(out, kSide, 4);
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, 24, 2);
  // Zero stands for no compression, an image size left out, no stated resolution and no palette.
  for (int i = 0; i < 6; ++i) PutLittleEndian(out, 0, 4);
  for (uint32_t p = 0; p < kSide * kSide; ++p) {
    // BMP stores a 24-bit pixel as blue, green, red.
    out.push_back(static_cast<char>(blue));
    out.push_back(static_cast<char>(green));
    out.push_back(static_cast<char>(red));
  }
  return out;
}

bool WriteEditorShapeFiles(const std::string& folder) {
  // An empty folder gives bare file names, relative to the current directory; a slash is added
  // only where it is lacking.
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  // The first failed write ends the chain; files written before it stay in place.
  return WriteFile(base + kSemiSphereFileName, SemiSphereDocument()) &&
         WriteFile(base + kCylinderFileName, CylinderDocument()) &&
         WriteFile(base + kSphereFileName, SphereDocument()) &&
         WriteFile(base + kEditorWhiteFileName, SolidBitmap(255, 255, 255)) &&
         WriteFile(base + kEditorSelectionFileName, SolidBitmap(255, 160, 0));
}

}  // namespace lanthorn::test::bdae
