// One object of the geometry builder: polygon faces over shared vertices,
// first a rectangle dragged out on the ground, then grown by extruding or
// pushing and pulling its faces along their normals. The object owns its
// vertices, edges and faces; its scene node (held by the scene graph) shows
// it.
#pragma once

#include <memory>
#include <vector>

#include "orvane/core/aabbox3d.h"
#include "orvane/core/line3d.h"
#include "orvane/core/vector3d.h"
#include "orvane/core/orvaneTypes.h"

class CGeometryObjectSceneNode;
struct GeometryFace;

struct GeometryEdge {
  orvane::core::vector3df* a = nullptr;
  orvane::core::vector3df* b = nullptr;
  // The faces on either side; an open border edge holds its face twice.
  GeometryFace* face1 = nullptr;
  GeometryFace* face2 = nullptr;
};

struct GeometryFace {
  // In winding order; edge i joins vertex i and vertex i + 1.
  std::vector<orvane::core::vector3df*> vertices;
  std::vector<GeometryEdge*> edges;
  // Three indices into the face's vertices per triangle.
  std::vector<orvane::u32> triangles;
  // Unit length; set when the face is made, not when its vertices move.
  orvane::core::vector3df normal;

  // The normalised (P1 - P0) x (P2 - P0) of the first three vertices.
  void ComputeNormal();
};

class GeometryObject {
 public:
  // Offset of a freshly extruded face along its normal.
  static constexpr float INITIAL_EXTRUSION = 0.1f;
  // Half the length of the axis an extrusion drag slides along.
  static constexpr float EXTRUSION_AXIS_HALF_LENGTH = 100000.0f;
  // Rectangles whose corners differ by less than this on every axis are
  // dropped.
  static constexpr float DEGENERATE_SIZE = 0.01f;

  explicit GeometryObject(orvane::u32 nodeId);
  // Takes the node out of the scene; frees the vertices, edges and faces.
  ~GeometryObject();
  GeometryObject(const GeometryObject&) = delete;
  GeometryObject& operator=(const GeometryObject&) = delete;

  // Starts a rectangle at the point on the plane of that normal: selected
  // and creating, one quad, its node added under the render device's scene
  // root.
  void Create(const orvane::core::vector3df& point, const orvane::core::vector3df& normal);
  // Moves the rectangle's second corner; finishing ends the creation.
  void SetEndPoint(const orvane::core::vector3df& point, bool finish);
  // The first four vertices span the corners' X and Y at height 0; the
  // current face's normal is (0, 0, 1).
  void UpdateRectangle();
  // Four new vertices, four border edges and one quad, made the current face.
  void CreateQuad();

  // The nearest face that the segment crosses: the hit point, its distance
  // from the segment's start and the face; false when no face is crossed.
  bool Pick(const orvane::core::line3df& ray, orvane::core::vector3df& hit, float& distance,
            GeometryFace*& face) const;
  // Where the segment crosses the face (its first triangle crossed).
  static bool IntersectFace(const orvane::core::line3df& ray, const GeometryFace& face,
                            orvane::core::vector3df& hit);
  void SelectFace(GeometryFace* face);
  void Deselect();

  bool IsCreating() const { return m_creating; }
  bool IsSelected() const { return m_selected; }
  bool IsDegenerate() const;

  // Anchors a drag of the current face where the segment meets it, and
  // extrudes the face unless one of its edges joins perpendicular faces (then
  // the drag pushes and pulls the face itself).
  void StartExtrude(const orvane::core::line3df& ray);
  // Moves the current face along its normal to the point of its axis
  // nearest to the segment.
  void DragExtrude(const orvane::core::line3df& ray);

  orvane::u32 GetNodeId() const { return m_nodeId; }
  CGeometryObjectSceneNode* GetNode() const { return m_node; }
  const orvane::core::vector3df& GetStart() const { return m_start; }
  const orvane::core::vector3df& GetEnd() const { return m_end; }
  const orvane::core::vector3df& GetNormal() const { return m_normal; }
  const std::vector<std::unique_ptr<orvane::core::vector3df>>& GetVertices() const { return m_vertices; }
  const std::vector<std::unique_ptr<GeometryEdge>>& GetEdges() const { return m_edges; }
  const std::vector<std::unique_ptr<GeometryFace>>& GetFaces() const { return m_faces; }
  GeometryFace* GetCurrentFace() const { return m_currentFace; }
  const orvane::core::vector3df& GetAnchor() const { return m_anchor; }
  float GetExtrusion() const { return m_extrusion; }
  // The box of every vertex (the point at the origin without vertices).
  orvane::core::aabbox3df ComputeBoundingBox() const;

 private:
  // Whether the face's edges all join faces that are not perpendicular.
  static bool CanExtrude(const GeometryFace& face);
  void ExtrudeCurrentFace();
  orvane::core::vector3df* AddVertex(const orvane::core::vector3df& position);
  GeometryEdge* AddEdge(orvane::core::vector3df* a, orvane::core::vector3df* b);
  GeometryFace* AddFace();
  // The node's box follows the vertices.
  void VerticesMoved();

  orvane::u32 m_nodeId;
  CGeometryObjectSceneNode* m_node = nullptr;
  bool m_selected = false;
  bool m_creating = false;
  orvane::core::vector3df m_start;
  orvane::core::vector3df m_end;
  orvane::core::vector3df m_normal{0.0f, 0.0f, 1.0f};
  std::vector<std::unique_ptr<orvane::core::vector3df>> m_vertices;
  std::vector<std::unique_ptr<GeometryEdge>> m_edges;
  std::vector<std::unique_ptr<GeometryFace>> m_faces;
  GeometryFace* m_currentFace = nullptr;
  orvane::core::vector3df m_anchor;
  float m_extrusion = 0.0f;
};
