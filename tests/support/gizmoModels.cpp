// Gizmo models: positions only (the editor draws them with a material of its
// own colour), one triangle list each. The cone has its base of twelve
// segments at 0 and its tip on the axis; the green and blue cones are the red
// one with its coordinates turned cyclically, so their faces keep facing out.
#include "gizmoModels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bdaeWriter.h"

namespace lanthorn::test::bdae {

namespace {

constexpr int kSegments = 12;
const char* const kConeNames[3] = {"ConeRed", "ConeGreen", "ConeBleu"};

// One document holding one geometry of the positions and 16-bit triangle
// indices, instanced by one node of the same name.
std::string PositionsDocument(const std::string& name, const std::vector<float>& positions,
                              const std::vector<uint16_t>& indices) {
  DocumentWriter doc;
  MeshDescription mesh;
  const auto vertexCount = static_cast<uint32_t>(positions.size() / 3);
  mesh.sources = {{12, 0, 6, 3}};
  MeshGroup group;
  group.firstVertex = 0;
  group.lastVertex = vertexCount - 1;
  group.indexCount = static_cast<uint32_t>(indices.size());
  group.indexChunk = doc.rawChunk(Indices16(indices), true);
  mesh.groups.push_back(group);
  float box[6] = {positions[0], positions[1], positions[2], positions[0], positions[1], positions[2]};
  for (size_t i = 0; i < positions.size(); ++i) {
    box[i % 3] = std::min(box[i % 3], positions[i]);
    box[3 + i % 3] = std::max(box[3 + i % 3], positions[i]);
  }
  std::copy(box, box + 6, mesh.box);
  mesh.vertexChunk = doc.rawChunk(Floats(positions), true);
  const int meshChunk = DescribedMeshChunk(doc, mesh, true);
  const std::string meshId = name + "-mesh";
  doc.geometry(doc.library(format::kRootGeometries, 1, format::kGeometrySize), meshId, name, meshChunk);

  const Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const Place node = doc.visualScene(scenes, "scene", 1);
  VisualSceneName(doc, scenes, name);
  doc.node(node, name, name);
  doc.instance(doc.instances(node, 1), kGeometry,
               GeometryInstance(doc, std::string("#") + meshId, std::vector<MaterialBinding>{}));
  SceneInstances(doc, {"#scene"});
  return Archive(doc.finish());
}

}  // namespace

std::string GizmoConeDocument(int axis) {
  axis = std::clamp(axis, 0, 2);
  // Along X: vertex 0 the tip, 1 the base's centre, 2.. the rim.
  std::vector<float> alongX = {kGizmoConeLength, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  for (int s = 0; s < kSegments; ++s) {
    const float angle = 2.0f * 3.14159265358979f * static_cast<float>(s) / static_cast<float>(kSegments);
    alongX.insert(alongX.end(), {0.0f, kGizmoConeRadius * std::cos(angle), kGizmoConeRadius * std::sin(angle)});
  }
  // (x, y, z) along X becomes (z, x, y) along Y and (y, z, x) along Z.
  std::vector<float> positions(alongX.size());
  for (size_t v = 0; v < alongX.size(); v += 3)
    for (int c = 0; c < 3; ++c) positions[v + static_cast<size_t>((c + axis) % 3)] = alongX[v + static_cast<size_t>(c)];
  std::vector<uint16_t> indices;
  for (int s = 0; s < kSegments; ++s) {
    const auto a = static_cast<uint16_t>(2 + s);
    const auto b = static_cast<uint16_t>(2 + (s + 1) % kSegments);
    indices.insert(indices.end(), {0, a, b});  // side, facing out
    indices.insert(indices.end(), {1, b, a});  // base, facing back along the axis
  }
  return PositionsDocument(kConeNames[axis], positions, indices);
}

std::string GizmoBoxDocument() {
  const float h = kGizmoBoxHalfEdge;
  std::vector<float> positions;
  for (int corner = 0; corner < 8; ++corner)
    positions.insert(positions.end(), {corner & 1 ? h : -h, corner & 2 ? h : -h, corner & 4 ? h : -h});
  // Two triangles a face, counter-clockwise seen from outside.
  const std::vector<uint16_t> indices = {0, 2, 3, 0, 3, 1,  4, 5, 7, 4, 7, 6,  0, 1, 5, 0, 5, 4,
                                         2, 6, 7, 2, 7, 3,  0, 4, 6, 0, 6, 2,  1, 3, 7, 1, 7, 5};
  return PositionsDocument("CollisionBox", positions, indices);
}

const char* GizmoConeFileName(int axis) {
  static const char* const names[3] = {"ConeRed.bdae", "ConeGreen.bdae", "ConeBleu.bdae"};
  return names[std::clamp(axis, 0, 2)];
}

bool WriteGizmoModelFiles(const std::string& folder) {
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  return WriteFile(base + GizmoConeFileName(1), GizmoConeDocument(1)) &&
         WriteFile(base + GizmoConeFileName(2), GizmoConeDocument(2)) &&
         WriteFile(base + kGizmoBoxFileName, GizmoBoxDocument());
}

}  // namespace lanthorn::test::bdae
