// Geometry objects: their rectangle, picking, extrusion and push and pull.
#include "GeometryBuilder/GeometryObject.h"

#include <algorithm>
#include <cmath>

#include "GeometryBuilder/Orvane/GeometryObjectSceneNode.h"
#include "Memory/Memory.h"
#include "Orvane/MainOrvaneDevice.h"
#include "TerrainBuilder/TerrainPicking.h"
#include "orvane/core/plane3d.h"
#include "orvane/core/triangle3d.h"
#include "orvane/scene/CSceneManager.h"

using orvane::u32;
using orvane::core::line3df;
using orvane::core::vector3df;

// Fewer than three vertices leave the normal as it was. The winding decides the side it points to:
// (0,0,0), (1,0,0), (1,1,0) give (0,0,1), and the same points in reverse order give (0,0,-1).
void GeometryFace::ComputeNormal() {
  if (vertices.size() < 3) return;
  const vector3df& p0 = *vertices[0];
  normal = (*vertices[1] - p0).crossProduct(*vertices[2] - p0);
  normal.normalize();
}

GeometryObject::GeometryObject(u32 nodeId) : m_nodeId(nodeId) {}

// m_node is a plain pointer, and other references may keep the node alive after it leaves the
// scene. It is therefore told to forget this object first; remove() may drop the last reference,
// so nothing may touch the node after that.
GeometryObject::~GeometryObject() {
  if (m_node != nullptr) {
    m_node->SetGeometryObject(nullptr);
    m_node->remove();
  }
  m_node = nullptr;
}

// Each vertex has its own allocation, so the returned pointer stays valid when m_vertices grows.
// Edges and faces rely on this, as they keep plain pointers to shared vertices.
vector3df* GeometryObject::AddVertex(const vector3df& position) {
  m_vertices.push_back(std::make_unique<vector3df>(position));
  return m_vertices.back().get();
}

GeometryEdge* GeometryObject::AddEdge(vector3df* a, vector3df* b) {
  m_edges.push_back(std::make_unique<GeometryEdge>());
  m_edges.back()->a = a;
  m_edges.back()->b = b;
  return m_edges.back().get();
}

GeometryFace* GeometryObject::AddFace() {
  m_faces.push_back(std::make_unique<GeometryFace>());
  return m_faces.back().get();
}

void GeometryObject::Create(const vector3df& point, const vector3df& normal) {
  m_start = m_end = point;
  m_normal = normal;
  m_selected = true;
  m_creating = true;
  if (m_node == nullptr) {
    const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
    orvane::scene::CSceneManager* scene = device != nullptr ? device->GetSceneManager() : nullptr;
    if (scene != nullptr) {
      CGeometryObjectSceneNodePtr node(EDITOR_NEW CGeometryObjectSceneNode(static_cast<orvane::s32>(m_nodeId)));
      scene->getRootSceneNode()->addChild(node.get());
      m_node = node.get();
      // The node joins the scene before it gets the object, because SetGeometryObject needs the
      // scene manager's driver to make the materials.
      m_node->SetGeometryObject(this);
    }
  }
  // The quad has to exist first: UpdateRectangle only places the first four vertices and sets the
  // current face's normal. With both corners at the same point, the rectangle starts with no size.
  CreateQuad();
  UpdateRectangle();
}

void GeometryObject::CreateQuad() {
  vector3df* corners[4];
  for (vector3df*& corner : corners) corner = AddVertex(vector3df());
  GeometryFace* face = AddFace();
  for (int i = 0; i < 4; ++i) {
    GeometryEdge* edge = AddEdge(corners[i], corners[(i + 1) % 4]);
    // With the same face on both sides, CanExtrude compares the normal with itself and gets 1, so
    // an open border does not stop an extrusion.
    edge->face1 = edge->face2 = face;
    face->vertices.push_back(corners[i]);
    face->edges.push_back(edge);
  }
  face->triangles = {0, 1, 2, 2, 3, 0};
  face->normal = m_normal;
  m_currentFace = face;
}

// Sorting the corners keeps the winding the same whichever way the user drags, so it agrees with
// the normal (0, 0, 1). A drag from (5, 1) to (2, 4) gives (2, 1), (5, 1), (5, 4), (2, 4).
void GeometryObject::UpdateRectangle() {
  if (m_vertices.size() >= 4) {
    const float minX = std::min(m_start.X, m_end.X);
    const float maxX = std::max(m_start.X, m_end.X);
    const float minY = std::min(m_start.Y, m_end.Y);
    const float maxY = std::max(m_start.Y, m_end.Y);
    *m_vertices[0] = vector3df(minX, minY, 0.0f);
    *m_vertices[1] = vector3df(maxX, minY, 0.0f);
    *m_vertices[2] = vector3df(maxX, maxY, 0.0f);
    *m_vertices[3] = vector3df(minX, maxY, 0.0f);
  }
  if (m_currentFace != nullptr) m_currentFace->normal = vector3df(0.0f, 0.0f, 1.0f);
  VerticesMoved();
}

void GeometryObject::SetEndPoint(const vector3df& point, bool finish) {
  m_end = point;
  if (finish) m_creating = false;
  UpdateRectangle();
}

// All three axes must be below the limit, so a strip 0.005 wide and 3 long does not count as
// degenerate.
bool GeometryObject::IsDegenerate() const {
  return std::fabs(m_start.X - m_end.X) < DEGENERATE_SIZE && std::fabs(m_start.Y - m_end.Y) < DEGENERATE_SIZE &&
         std::fabs(m_start.Z - m_end.Z) < DEGENERATE_SIZE;
}

bool GeometryObject::IntersectFace(const line3df& ray, const GeometryFace& face, vector3df& hit) {
  const size_t count = face.vertices.size();
  for (size_t i = 0; i + 2 < face.triangles.size(); i += 3) {
    const u32 a = face.triangles[i];
    const u32 b = face.triangles[i + 1];
    const u32 c = face.triangles[i + 2];
    if (a >= count || b >= count || c >= count) continue;
    const orvane::core::triangle3df triangle(*face.vertices[a], *face.vertices[b], *face.vertices[c]);
    if (triangle.intersectSegment(ray, hit)) return true;
  }
  return false;
}

// A distance of -1 stands for no hit so far, and is what the caller gets on a miss, with hit and
// face left untouched. Of two faces at equal distance the earlier one in the list wins.
bool GeometryObject::Pick(const line3df& ray, vector3df& hit, float& distance, GeometryFace*& face) const {
  distance = -1.0f;
  for (const std::unique_ptr<GeometryFace>& candidate : m_faces) {
    vector3df point;
    if (!IntersectFace(ray, *candidate, point)) continue;
    const float d = point.getDistanceFrom(ray.start);
    if (distance == -1.0f || distance > d) {
      distance = d;
      hit = point;
      face = candidate.get();
    }
  }
  return distance >= 0.0f;
}

void GeometryObject::SelectFace(GeometryFace* face) {
  m_selected = true;
  m_currentFace = face;
}

void GeometryObject::Deselect() { m_selected = false; }

// A flat rectangle passes, since its edges hold the same face twice. Once it is extruded, the top
// (0, 0, 1) meets its sides at right angles, the product is 0, and the next drag moves the top
// instead of adding another layer.
bool GeometryObject::CanExtrude(const GeometryFace& face) {
  for (const GeometryEdge* edge : face.edges) {
    if (edge == nullptr || edge->face1 == nullptr || edge->face2 == nullptr) continue;
    if (edge->face1->normal.dotProduct(edge->face2->normal) == 0.0f) return false;
  }
  return true;
}

void GeometryObject::StartExtrude(const line3df& ray) {
  if (m_currentFace == nullptr) return;
  vector3df hit;
  if (IntersectFace(ray, *m_currentFace, hit)) m_anchor = hit;
  m_extrusion = INITIAL_EXTRUSION;
  if (CanExtrude(*m_currentFace)) ExtrudeCurrentFace();
  VerticesMoved();
}

// Adds a copy of the current face, moved along the normal, and one side quad per edge; the old
// face stays in the list as the base. A single rectangle grows from 4 vertices, 4 edges and 1 face
// to 8, 12 and 6. The copy becomes the current face, so the drag that follows moves it.
void GeometryObject::ExtrudeCurrentFace() {
  GeometryFace* face = m_currentFace;
  const vector3df offset = face->normal * INITIAL_EXTRUSION;
  // The new face joins the list after its side faces.
  auto newFace = std::make_unique<GeometryFace>();
  GeometryFace* top = newFace.get();
  const size_t count = face->vertices.size();
  std::vector<GeometryEdge*> sideEdges(count);
  for (size_t i = 0; i < count; ++i) {
    vector3df* moved = AddVertex(*face->vertices[i] + offset);
    top->vertices.push_back(moved);
    sideEdges[i] = AddEdge(face->vertices[i], moved);
  }
  for (size_t i = 0; i < face->edges.size() && i < count; ++i) {
    GeometryEdge* edge = face->edges[i];
    const size_t next = (i + 1) % count;
    GeometryEdge* topEdge = AddEdge(top->vertices[i], top->vertices[next]);
    top->edges.push_back(topEdge);
    GeometryFace* side = AddFace();
    // Vertices and edges are listed in step, so that edge k of the side joins its vertices k and k
    // + 1, as GeometryFace requires.
    side->vertices = {face->vertices[i], top->vertices[i], top->vertices[next], face->vertices[next]};
    side->edges = {sideEdges[i], topEdge, sideEdges[next], edge};
    side->triangles = {0, 1, 2, 2, 3, 0};
    edge->face1 = face;
    edge->face2 = side;
    topEdge->face1 = top;
    topEdge->face2 = side;
    // Each upright edge is shared by two neighbouring sides: the first to reach it takes face1,
    // the second face2. On a quad, edge 0 gets side 0 first and side 3 last.
    for (GeometryEdge* sideEdge : {sideEdges[i], sideEdges[next]}) {
      if (sideEdge->face1 == nullptr) {
        sideEdge->face1 = side;
      } else {
        sideEdge->face2 = side;
      }
    }
    side->ComputeNormal();
  }
  // The copied vertices are in the same order as the old ones, so the old triangle indices fit
  // unchanged.
  top->triangles = face->triangles;
  top->normal = face->normal;
  m_faces.push_back(std::move(newFace));
  m_currentFace = top;
}

void GeometryObject::DragExtrude(const line3df& ray) {
  if (m_currentFace == nullptr) return;
  const vector3df n = m_currentFace->normal;
  const float L = EXTRUSION_AXIS_HALF_LENGTH;
  float s = 0.0f;
  float t = 0.0f;
  vector3df onRay;
  vector3df onAxis;
  ClosestPointsBetweenSegments(ray.start, ray.end, m_anchor - n * L, m_anchor + n * L, s, t, onRay, onAxis);
  // t runs along an axis centred on the anchor, so 0.5 means no offset. With L = 100000, t =
  // 0.500015 gives an offset of 3.
  const float a = (2.0f * t - 1.0f) * L;
  // A drag that gives no finite offset leaves the face.
  if (!std::isfinite(a) || a == m_extrusion) return;
  // The offset counts from the anchor, not from the last mouse event, so only the difference is
  // applied. Going from 0.1 to 3 moves the face by 2.9.
  const vector3df step = n * (a - m_extrusion);
  // Neighbouring faces point to the same vertices and stretch along without further work.
  for (vector3df* vertex : m_currentFace->vertices) *vertex += step;
  m_extrusion = a;
  VerticesMoved();
}

orvane::core::aabbox3df GeometryObject::ComputeBoundingBox() const {
  orvane::core::aabbox3df box(vector3df(0.0f, 0.0f, 0.0f));
  if (m_vertices.empty()) return box;
  // Starting from a real vertex keeps the origin out of the box when the object lies elsewhere.
  box.reset(*m_vertices.front());
  for (const std::unique_ptr<vector3df>& vertex : m_vertices) box.addInternalPoint(*vertex);
  return box;
}

void GeometryObject::VerticesMoved() {
  if (m_node != nullptr) m_node->OnGeometryChanged();
}
