// The link arrow: a cone of length 60 along +X (tip at x = 60, base at x = 0)
// with a base of radius 20 in twelve segments, positions only: the editor
// draws it with the material of the link it marks.
#include "linkArrowMesh.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "bdaeWriter.h"

namespace lanthorn::test::bdae {

namespace {

constexpr float kLength = 60.0f;
constexpr float kRadius = 20.0f;
constexpr int kSegments = 12;

}  // namespace

std::string LinkArrowDocument() {
  // Vertex 0 the tip, 1 the base's centre, 2.. the rim.
  std::vector<float> positions = {kLength, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  for (int s = 0; s < kSegments; ++s) {
    const float angle = 2.0f * 3.14159265358979f * static_cast<float>(s) / static_cast<float>(kSegments);
    positions.insert(positions.end(), {0.0f, kRadius * std::cos(angle), kRadius * std::sin(angle)});
  }
  std::vector<uint16_t> indices;
  for (int s = 0; s < kSegments; ++s) {
    const auto a = static_cast<uint16_t>(2 + s);
    const auto b = static_cast<uint16_t>(2 + (s + 1) % kSegments);
    indices.insert(indices.end(), {0, a, b});  // side, facing out
    indices.insert(indices.end(), {1, b, a});  // base, facing -X
  }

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
  const float box[6] = {0.0f, -kRadius, -kRadius, kLength, kRadius, kRadius};
  std::copy(box, box + 6, mesh.box);
  mesh.vertexChunk = doc.rawChunk(Floats(positions), true);
  const int meshChunk = DescribedMeshChunk(doc, mesh, true);
  doc.geometry(doc.library(format::kRootGeometries, 1, format::kGeometrySize), kLinkArrowMeshId, "ConeRed",
               meshChunk);

  const Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const Place node = doc.visualScene(scenes, "scene", 1);
  VisualSceneName(doc, scenes, "ConeRed");
  doc.node(node, "ConeRed", "ConeRed");
  doc.instance(doc.instances(node, 1), kGeometry,
               GeometryInstance(doc, std::string("#") + kLinkArrowMeshId, std::vector<MaterialBinding>{}));
  SceneInstances(doc, {"#scene"});
  return Archive(doc.finish());
}

}  // namespace lanthorn::test::bdae
