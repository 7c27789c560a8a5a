/*
 * Finds the point of the level near the cursor that a placed or dragged object should take, and
 * marks it on screen. Update walks the level's objects and collects candidates: box corners,
 * vertices and edges compete by their distance from the mouse on screen, faces by their distance
 * along the pick ray, and the candidate accepted last sets m_kind. PostProcess then turns that
 * result into the final point. ApplySnap and DrawMarker use what the last Update left behind, so
 * Update has to run before them. Projected vertices and edge lists of meshes are held in a cache
 * attached to the scene node.
 */
#include "LevelWindow/SnapManager.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <unordered_set>

#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "MainWindow/EditorProperties.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Orvane/SceneNodes/BoxSceneNode.h"
#include "Orvane/SceneNodes/CustomSkyBoxSceneNode.h"
#include "Orvane/SceneNodes/CylinderSceneNode.h"
#include "Orvane/SceneNodes/NavMeshSceneNode.h"
#include "Orvane/SceneNodes/PlaneSceneNode.h"
#include "Utils/Utils.h"
#include "orvane/core/plane3d.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/CScenePicker.h"
#include "orvane/scene/SIndexedTriangleList.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/IVideoDriver.h"

using orvane::core::aabbox3df;
using orvane::core::line3df;
using orvane::core::matrix4;
using orvane::core::triangle3df;
using orvane::core::vector3df;
using orvane::scene::ISceneNode;

namespace {

// Where a point behind the camera lands on screen: far outside any viewport.
constexpr float kBehindCamera = -10000.0f;
// Below this screen distance the marker is green, otherwise yellow.
constexpr float kCloseMarkerDistance = 400.0f;

// The first argument is alpha, followed by red, green and blue; yellow is therefore full red and
// green without blue.
const orvane::video::SColor kSnapYellow(255, 255, 255, 0);
const orvane::video::SColor kSnapGreen(255, 0, 255, 0);
const orvane::video::SColor kOrange(255, 255, 100, 0);

float Distance2D(const vector3df& a, const vector3df& b) {
  const float dx = a.X - b.X;
  const float dy = a.Y - b.Y;
  return std::sqrt(dx * dx + dy * dy);
}

// The point of the screen segment a-b nearest to p (x and y only) and its
// squared distance from p.
float NearestOnSegment2D(const vector3df& a, const vector3df& b, const vector3df& p, vector3df& nearest) {
  const float ex = b.X - a.X;
  const float ey = b.Y - a.Y;
  const float lengthSQ = ex * ex + ey * ey;
  // The position along the segment, 0 at a and 1 at b. For a (0, 0), b (10, 0) and p (4, 3) it is
  // 40 / 100 = 0.4, so the nearest point is (4, 0) and the result 9. A segment without length
  // keeps 0 and is treated as the point a.
  float t = 0.0f;
  if (lengthSQ > 0.0f) t = std::clamp(((p.X - a.X) * ex + (p.Y - a.Y) * ey) / lengthSQ, 0.0f, 1.0f);
  nearest.set(a.X + ex * t, a.Y + ey * t, 0.0f);
  const float dx = nearest.X - p.X;
  const float dy = nearest.Y - p.Y;
  return dx * dx + dy * dy;
}

// The squared distance from p to the nearest point of the rectangle.
// Where a node's geometry can show on screen: the rectangle around its
// projected box, when the whole box lies in front of the camera (a box
// reaching behind it may show anywhere).
struct SScreenRect {
  bool bounded = false;
  // The limits start reversed, so the first corner taken in replaces all four.
  float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
  // Whether a point of the rectangle lies nearer to p than the squared
  // distance.
  bool MayHold(const vector3df& p, float distanceSQ) const {
    // Without bounds nothing can be ruled out, so the answer has to be yes.
    if (!bounded) return true;
    // Each axis contributes the gap to the nearer side, or 0 when p lies between the sides. With
    // minX 100 and p.X 90, dx is 10; if p is level with the rectangle, it may hold something
    // nearer than a squared distance above 100.
    const float dx = p.X < minX ? minX - p.X : (p.X > maxX ? p.X - maxX : 0.0f);
    const float dy = p.Y < minY ? minY - p.Y : (p.Y > maxY ? p.Y - maxY : 0.0f);
    return dx * dx + dy * dy < distanceSQ;
  }
};

// A point through a matrix that ends in the view-projection, to pixels of a
// viewport of the half sizes: (-10000, -10000) behind the camera.
vector3df Project(const matrix4& toClip, const vector3df& point, float halfWidth, float halfHeight) {
  float clip[4];
  toClip.transformVect(clip, point);
  if (clip[3] < 0.0f) return vector3df(kBehindCamera, kBehindCamera, 0.0f);
  // A point exactly in the camera plane is left undivided, which avoids a division by zero.
  const float k = clip[3] == 0.0f ? 1.0f : 1.0f / clip[3];
  // Clip coordinates from -1 to 1 are spread over the viewport, with y turned over because pixels
  // count downward. With half sizes 400 and 300, a divided position of (0.5, 0.5) lands on pixel
  // (600, 150).
  return vector3df(halfWidth * clip[0] * k + halfWidth, halfHeight - halfHeight * clip[1] * k, 0.0f);
}

SScreenRect ScreenRectOf(const matrix4& toClip, const aabbox3df& box, float halfWidth, float halfHeight) {
  SScreenRect rect;
  vector3df corners[8];
  box.getEdges(corners);
  for (const vector3df& corner : corners) {
    float clip[4];
    toClip.transformVect(clip, corner);
    // Written as a negated comparison so that a NaN also counts as not in front. One such corner
    // makes the whole rectangle unbounded, since the projected corners would no longer enclose the
    // geometry.
    if (!(clip[3] > 0.0f)) return SScreenRect();
    const vector3df p = Project(toClip, corner, halfWidth, halfHeight);
    rect.minX = std::min(rect.minX, p.X);
    rect.maxX = std::max(rect.maxX, p.X);
    rect.minY = std::min(rect.minY, p.Y);
    rect.maxY = std::max(rect.maxY, p.Y);
  }
  rect.bounded = true;
  return rect;
}

bool IsSnapEditorNode(uint32_t type) {
  return type == ESNT_EDITOR_BOX || type == ESNT_EDITOR_PLANE || type == ESNT_EDITOR_CYLINDER ||
         type == ESNT_NAV_MESH;
}

}  // namespace

// ---- caches ----

void SSnapBufferCache::SetVertexCount(uint32_t count) {
  // An unchanged count keeps the array, so repeated searches do not allocate. The old contents
  // stay in it, and the caller has to fill it again for the current view.
  if (count == vertexCount) return;
  projectedVertices.reset(count != 0 ? new vector3df[count] : nullptr);
  vertexCount = count;
}

void SSnapBufferCache::SetEdgeCount(uint32_t count) {
  if (count == edgeCount) return;
  // Two vertex indices per edge, not initialised here: the caller must write all pairs after
  // setting the count.
  edges.reset(count != 0 ? new uint16_t[static_cast<size_t>(count) * 2u] : nullptr);
  edgeCount = count;
}

void SSnapBufferCache::Clear(bool keepVertices) {
  // The edge list goes in either case. A count of 0 tells SearchMeshNode that the edges still have
  // to be gathered.
  SetEdgeCount(0);
  if (!keepVertices) SetVertexCount(0);
}

void CSnapCacheNode::drop() {
  // The object may delete itself here, so a caller must not use it after giving up its reference.
  if (--m_referenceCount == 0) delete this;
}

void CSnapCacheNode::SetBufferCount(uint32_t count) {
  // Replacing the array discards what was cached for all buffers and invalidates pointers obtained
  // from GetEntry earlier.
  m_entries.reset(count != 0 ? new SSnapBufferCache[count] : nullptr);
  m_bufferCount = count;
}

SSnapBufferCache* CSnapCacheNode::GetEntry(uint32_t index) {
  return index < m_bufferCount ? &m_entries[index] : nullptr;
}

// ---- the manager ----

// The state of one search: the pick ray and the nearest face hit so far.
struct CSnapManager::SSearch {
  line3df ray;
  float bestRayDistance = FLT_MAX;
};

CSnapManager::CSnapManager() { m_viewProjection.makeIdentity(); }

CSnapManager::~CSnapManager() = default;

CSnapCacheNode* CSnapManager::GetSnapCache(ISceneNode* node) {
  if (node == nullptr) return nullptr;
  // User data of another type is left in place and gives null here; SearchMeshNode then works with
  // its scratch entry instead of a cache.
  if (orvane::IUserData* data = node->getUserData()) return dynamic_cast<CSnapCacheNode*>(data);
  auto* cache = new CSnapCacheNode();
  node->setUserData(cache);
  return cache;
}

vector3df CSnapManager::ProjectToScreen(const vector3df& point) const {
  return Project(m_viewProjection, point, static_cast<float>(m_halfWidth), static_cast<float>(m_halfHeight));
}

bool CSnapManager::RefreshView(int x, int y, line3df& ray) {
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::scene::CSceneManager* scene = device != nullptr ? device->GetSceneManager() : nullptr;
  orvane::video::IVideoDriver* driver = RenderDriver();
  // The checks come before the first assignment, so a failed refresh leaves the matrix, the half
  // sizes and the ray as they were.
  if (scene == nullptr || driver == nullptr || !scene->getActiveCamera() ||
      scene->getSceneCollisionManager() == nullptr)
    return false;
  const orvane::scene::CCameraSceneNodePtr& camera = scene->getActiveCamera();
  // The view matrix stands on the right because it is applied to a point first, then the
  // projection. SearchMeshNode puts a node's world matrix to the right of this product for the
  // same reason.
  m_viewProjection = camera->getProjectionMatrix() * camera->getViewMatrix();
  const orvane::core::rect<orvane::s32> viewport = driver->getViewPort();
  m_halfWidth = viewport.getWidth() / 2;
  m_halfHeight = viewport.getHeight() / 2;
  ray = scene->getSceneCollisionManager()->getRayFromScreen(orvane::core::position2di(x, y));
  return true;
}

void CSnapManager::Update(int x, int y, bool updateAnchor) {
  // Cleared first, so that each early return below leaves the state "no snap" rather than the
  // result of an earlier call.
  m_kind = ESK_NONE;
  if (m_enabledKinds == 0) return;
  m_anchorFlag = updateAnchor;
  // Grid rounding excludes every other kind, and the anchor stays.
  if (IsKindEnabled(ESK_GRID_POINT)) {
    // No search is needed, because ApplySnap computes the rounded position from the coordinates it
    // is given.
    m_kind = ESK_GRID_POINT;
    return;
  }
  SSearch search;
  m_mouse.set(static_cast<float>(x), static_cast<float>(y), 0.0f);
  if (!RefreshView(x, y, search.ray)) return;
  m_bestScreenDistance = FLT_MAX;

  const CLevelManager* level = CLevelManager::GetSingleton();
  CLevelObject* found = level != nullptr ? SearchObject(level->GetRoot(), search) : nullptr;
  // The pointer serves the search alone; clearing it keeps it from outliving the node.
  m_currentNode = nullptr;
  if (m_kind == ESK_NONE) return;
  PostProcess(found);
  // The anchor is taken after PostProcess, so it is the final point and not the raw candidate.
  // Later calls without updateAnchor leave it alone, and DrawMarker draws a line from it to the
  // new snap point.
  if (updateAnchor) {
    m_anchorPoint = m_snapPoint;
    m_anchorScreenPoint = m_screenPoint;
  }
}

CLevelObject* CSnapManager::SearchObject(CLevelObject* root, SSearch& search) {
  CLevelObject* found = nullptr;
  // Each object before its children, children in order; deep levels are
  // walked without recursion.
  std::vector<CLevelObject*> pending;
  if (root != nullptr) pending.push_back(root);
  while (!pending.empty()) {
    CLevelObject* object = pending.back();
    pending.pop_back();
    SearchLevelObject(object, search, found);
    // Children are queued even when the object itself was passed over, so a visible child of a
    // hidden or frozen object can still be a target.
    const CLevelObject::ChildList& children = object->GetChildren();
    // Pushed in reverse because the last one pushed is taken first: for A, B, C the stack receives
    // C, B, A, and A is handled with all its descendants before B. The order matters for ties,
    // since an equally near candidate does not replace an earlier one.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (*it != nullptr) pending.push_back(*it);
  }
  return found;
}

void CSnapManager::SearchLevelObject(CLevelObject* object, SSearch& search, CLevelObject*& found) {
  ISceneNode* node = object->GetSceneNode();
  // Objects being dragged are not their own targets.
  if (!object->IsVisible() || object->IsFrozen() || node == nullptr || (!m_anchorFlag && object->IsSelected()))
    return;
  const uint32_t type = node->getType();
  if (type == ESNT_EDITOR_SKY_BOX) return;
  if (type == orvane::scene::ESNT_COLLADA_ROOT) {
    if (IsKindEnabled(ESK_BOUNDING_BOX)) {
      vector3df corners[8];
      node->getBoundingBox().getEdges(corners);
      for (vector3df& corner : corners) {
        // This box is in the node's own space, so its corners go to world space before they are
        // offered.
        node->getAbsoluteTransformation().transformVect(corner);
        OfferPoint(corner);
      }
    }
    // The object counts as found through a hit by the ray, not through a near vertex or edge.
    // PostProcess relies on this for the pivot and the face center.
    if (SearchSceneNode(node, search)) found = object;
    return;
  }
  if (IsSnapEditorNode(type)) SearchEditorNode(object, node, search, found);
}

void CSnapManager::SearchEditorNode(CLevelObject* object, ISceneNode* node, SSearch& search, CLevelObject*& found) {
  matrix4 inverse;
  // A node without an inverse is left out entirely, including its box corners, because the ray
  // cannot be brought into its space.
  if (!GetNodeInverse(node, inverse)) return;
  line3df local = search.ray;
  inverse.transformVect(local.start);
  inverse.transformVect(local.end);
  if (IsKindEnabled(ESK_BOUNDING_BOX)) {
    aabbox3df worldBox;
    object->GetNodeBoundingBox(worldBox);
    vector3df corners[8];
    worldBox.getEdges(corners);
    for (const vector3df& corner : corners) OfferPoint(corner);
  }
  // A ray from inside a solid shape sees its far side; planes have no inside.
  // The test is made in the node's own space, where the ray start and the
  // node's box both are.
  const uint32_t type = node->getType();
  // A navigation mesh stops here as well, so it offers its box corners and nothing else.
  if (type == ESNT_NAV_MESH || (type != ESNT_EDITOR_PLANE && node->getBoundingBox().isPointInside(local.start)))
    return;
  std::vector<triangle3df> triangles;
  GetEditorNodeTriangles(node, triangles);
  const matrix4& world = node->getAbsoluteTransformation();
  const vector3df localDirection = local.getVector();
  for (const triangle3df& triangle : triangles) {
    // World-space copies are made for the candidates; the triangle itself stays in local space,
    // where it is tested against the local ray.
    vector3df corners[3] = {triangle.pointA, triangle.pointB, triangle.pointC};
    for (vector3df& corner : corners) world.transformVect(corner);
    if (IsKindEnabled(ESK_VERTEX))
      for (const vector3df& corner : corners) OfferPoint(corner);
    if (IsKindEnabled(ESK_EDGE_KINDS))
      for (int k = 0; k < 3; ++k) OfferEdge(corners[k], corners[(k + 1) % 3]);
    vector3df hit;
    // A normal pointing against the ray gives a product of 0 or less, so faces turned away from
    // the camera are not hit.
    if (IsKindEnabled(ESK_FACE_KINDS) && triangle.getNormal().dotProduct(localDirection) <= 0.0f &&
        triangle.getIntersectionWithLimitedLine(local, hit)) {
      world.transformVect(hit);
      // Measured in world space: local distances would depend on each node's scale and could not
      // be compared between nodes.
      const float distance = hit.getDistanceFrom(search.ray.start);
      if (distance < search.bestRayDistance) {
        search.bestRayDistance = distance;
        m_snappedTriangle.set(corners[0], corners[1], corners[2]);
        m_snapPoint = hit;
        m_kind = ESK_FACE;
        found = object;
      }
    }
  }
}

bool CSnapManager::SearchSceneNode(ISceneNode* node, SSearch& search) {
  bool hit = false;
  if (orvane::scene::isColladaMeshType(node->getType())) {
    if (orvane::scene::IMesh* mesh = orvane::scene::getNodeMesh(node)) {
      const orvane::u32 kind = mesh->getKind();
      if (kind >= 1 && kind <= 3) {
        // Animated meshes keep their box in world space; their triangles
        // are not examined, the nearest box corner stands for the hit.
        const aabbox3df& box = node->getBoundingBox();
        if (box.intersectsSegment(search.ray)) {
          vector3df corners[8];
          box.getEdges(corners);
          float nearest = FLT_MAX;
          for (const vector3df& corner : corners) nearest = std::min(nearest, corner.getDistanceFrom(search.ray.start));
          if (nearest < search.bestRayDistance) {
            // The distance alone is recorded, together with the hit. It still matters for the
            // nodes that follow, since their faces must now be nearer than this box.
            search.bestRayDistance = nearest;
            hit = true;
          }
        }
      } else {
        matrix4 inverse;
        // A node that cannot be brought into its own space is skipped with
        // its children.
        if (!GetNodeInverse(node, inverse)) return false;
        m_currentNode = node;
        hit = SearchMeshNode(node, inverse, search);
      }
    }
  }
  // A hit in one child's subtree ends the walk, and the siblings after it are not visited. Without
  // one, the result is the node's own hit.
  for (ISceneNode& child : node->getChildren())
    if (SearchSceneNode(&child, search)) return true;
  return hit;
}

bool CSnapManager::SearchMeshNode(ISceneNode* node, const matrix4& inverse, SSearch& search) {
  orvane::scene::IMesh* mesh = orvane::scene::getNodeMesh(node);
  line3df local = search.ray;
  inverse.transformVect(local.start);
  inverse.transformVect(local.end);
  const vector3df localDirection = local.getVector();

  const bool vertices = IsKindEnabled(ESK_VERTEX);
  const bool edges = IsKindEnabled(ESK_EDGE_KINDS);
  // Edges are compared on screen through their end vertices, so they need the projected vertices
  // even when vertex snapping is off.
  const bool points = vertices || edges;
  // The ray can only meet faces inside the node's box.
  const bool faces = IsKindEnabled(ESK_FACE_KINDS) && node->getBoundingBox().intersectsSegment(local);
  if (!points && !faces) return false;

  CSnapCacheNode* cache = GetSnapCache(node);
  const uint32_t bufferCount = mesh->getMeshBufferCount();
  // Entries are matched to mesh buffers by index, so a different number of buffers makes the old
  // ones useless.
  if (cache != nullptr && cache->GetBufferCount() != bufferCount) cache->SetBufferCount(bufferCount);
  const matrix4& world = node->getAbsoluteTransformation();
  // One combined matrix takes a vertex from node space to clip space in a single step.
  const matrix4 toScreen = m_viewProjection * world;
  const float halfWidth = static_cast<float>(m_halfWidth);
  const float halfHeight = static_cast<float>(m_halfHeight);
  // The projected vertices and edges of a mesh lie inside its projected box:
  // where that is farther than the best candidate, no vertex or edge of the
  // node can be better and their comparisons are passed over.
  const SScreenRect reach = ScreenRectOf(toScreen, node->getBoundingBox(), halfWidth, halfHeight);

  // Set by a face hit alone; a vertex or edge changes the snap members but does not make the node
  // count as hit.
  bool found = false;
  float nearestHit = FLT_MAX;
  triangle3df nearestTriangle;
  vector3df nearestPoint;
  for (uint32_t b = 0; b < bufferCount; ++b) {
    SSnapBufferCache* entry = cache != nullptr ? cache->GetEntry(b) : &m_scratch;
    // The scratch entry is shared by all buffers without a cache. The edges of the previous buffer
    // must go, while the vertex array stays for reuse when the next count is equal.
    if (cache == nullptr) m_scratch.Clear(true);
    const orvane::scene::SIndexedTriangleList list(mesh->getMeshBuffer(b));
    if (!list.isValid()) continue;
    const uint32_t vertexCount = list.getVertexCount();

    if (points) {
      // Cached edges name vertices of the count they were gathered with.
      if (entry->vertexCount != vertexCount) entry->Clear(false);
      entry->SetVertexCount(vertexCount);
      vector3df* projected = entry->projectedVertices.get();
      // Projected anew in each search, because the camera or the node may have moved; just the
      // memory is reused.
      for (uint32_t v = 0; v < vertexCount; ++v) projected[v] = Project(toScreen, list.getPosition(v), halfWidth, halfHeight);
      if (vertices && reach.MayHold(m_mouse, m_bestScreenDistance)) {
        // Vertices compare squared pixel distances.
        float best = m_bestScreenDistance;
        uint32_t bestVertex = UINT32_MAX;
        for (uint32_t v = 0; v < vertexCount; ++v) {
          const float dx = projected[v].X - m_mouse.X;
          const float dy = projected[v].Y - m_mouse.Y;
          const float distanceSQ = dx * dx + dy * dy;
          if (distanceSQ < best) {
            best = distanceSQ;
            bestVertex = v;
          }
        }
        if (bestVertex != UINT32_MAX) {
          m_bestScreenDistance = best;
          // The list holds positions in node space, so the winner alone is taken to world space.
          m_snapPoint = list.getPosition(bestVertex);
          world.transformVect(m_snapPoint);
          m_kind = ESK_VERTEX;
        }
      }
    } else {
      // The face test works on the mesh data directly, so the projected vertices and edges are
      // released.
      entry->Clear(false);
    }

    // In the first search of a buffer its edge list is still empty, and the edges are compared
    // while they are gathered below. Later searches use the stored list. MayHold expects a squared
    // distance, hence the product.
    if (edges && entry->edgeCount > 0 && reach.MayHold(m_mouse, m_bestScreenDistance * m_bestScreenDistance)) {
      const vector3df* projected = entry->projectedVertices.get();
      const uint16_t* pairs = entry->edges.get();
      float bestSQ = m_bestScreenDistance * m_bestScreenDistance;
      // Inside this block the name means a plain pixel distance and hides the rectangle declared
      // above. With a reach of 20 and the mouse at x 100, an edge from x 125 to x 140 is passed
      // over, while one from 125 to 90 gets the exact test.
      float reach = m_bestScreenDistance;
      uint32_t bestEdge = UINT32_MAX;
      vector3df bestScreen;
      for (uint32_t e = 0; e < entry->edgeCount; ++e) {
        const vector3df& a = projected[pairs[2 * e]];
        const vector3df& c = projected[pairs[2 * e + 1]];
        // Edges wholly beyond the best distance on one side are passed over
        // before the exact test.
        if ((a.X - m_mouse.X > reach && c.X - m_mouse.X > reach) ||
            (m_mouse.X - a.X > reach && m_mouse.X - c.X > reach) ||
            (a.Y - m_mouse.Y > reach && c.Y - m_mouse.Y > reach) ||
            (m_mouse.Y - a.Y > reach && m_mouse.Y - c.Y > reach))
          continue;
        vector3df nearest;
        const float distanceSQ = NearestOnSegment2D(a, c, m_mouse, nearest);
        if (distanceSQ < bestSQ) {
          bestSQ = distanceSQ;
          reach = std::sqrt(distanceSQ);
          bestEdge = e;
          bestScreen = nearest;
        }
      }
      if (bestEdge != UINT32_MAX) {
        m_bestScreenDistance = std::sqrt(bestSQ);
        vector3df start = list.getPosition(pairs[2 * bestEdge]);
        vector3df end = list.getPosition(pairs[2 * bestEdge + 1]);
        world.transformVect(start);
        world.transformVect(end);
        m_snappedEdge.setLine(start, end);
        // PointOfEdgeUnderCursor later sends a ray through this pixel to find the matching point
        // on the edge in the world.
        m_screenPoint = bestScreen;
        m_kind = ESK_EDGE;
      }
    }

    const bool gatherEdges = edges && entry->edgeCount == 0;
    if (gatherEdges || faces) {
      const vector3df* projected = entry->projectedVertices.get();
      bool hitInBuffer = false;
      m_edgeKeys.clear();
      std::unordered_set<uint32_t> seen;
      for (uint32_t t = 0; t < list.getTriangleCount(); ++t) {
        const uint16_t index[3] = {list.getIndex(t * 3), list.getIndex(t * 3 + 1), list.getIndex(t * 3 + 2)};
        // An index beyond the vertex count would read past the end of the projected array, so such
        // a triangle is left out.
        if (index[0] >= vertexCount || index[1] >= vertexCount || index[2] >= vertexCount) continue;
        const triangle3df triangle(list.getPosition(index[0]), list.getPosition(index[1]), list.getPosition(index[2]));
        const bool facing = triangle.getNormal().dotProduct(localDirection) <= 0.0f;
        if (gatherEdges) {
          for (int k = 0; k < 3; ++k) {
            const uint32_t a = index[k];
            const uint32_t c = index[(k + 1) % 3];
            // An edge is the same in both directions. Indices 2 and 5 give the key 2 * 65536 + 5 =
            // 131077; a neighbouring triangle usually runs from 5 to 2, with the key 327682, and
            // the second lookup recognises it.
            if (seen.count((a << 16) | c) != 0 || seen.count((c << 16) | a) != 0) continue;
            seen.insert((a << 16) | c);
            // Stored whatever its distance or facing, since the cached list has to serve other
            // mouse positions and views too.
            m_edgeKeys.push_back((a << 16) | c);
            vector3df nearest;
            const float distance = std::sqrt(NearestOnSegment2D(projected[a], projected[c], m_mouse, nearest));
            if (distance < m_bestScreenDistance && facing) {
              m_bestScreenDistance = distance;
              vector3df start = list.getPosition(a);
              vector3df end = list.getPosition(c);
              world.transformVect(start);
              world.transformVect(end);
              m_snappedEdge.setLine(start, end);
              m_screenPoint = nearest;
              m_kind = ESK_EDGE;
            }
          }
        }
        vector3df point;
        if (faces && facing && triangle.getIntersectionWithLimitedLine(local, point)) {
          world.transformVect(point);
          const float distance = point.getDistanceFrom(search.ray.start);
          // nearestTriangle stays in node space until it is known to win, whereas nearestPoint is
          // already in world space.
          if (distance < nearestHit) {
            nearestHit = distance;
            nearestTriangle = triangle;
            nearestPoint = point;
            hitInBuffer = true;
          }
        }
      }
      if (hitInBuffer && nearestHit < search.bestRayDistance) {
        search.bestRayDistance = nearestHit;
        // The corners are transformed in place. A later buffer reaches this point only after it
        // has replaced the triangle with one of its own, so none is transformed twice.
        world.transformVect(nearestTriangle.pointA);
        world.transformVect(nearestTriangle.pointB);
        world.transformVect(nearestTriangle.pointC);
        m_snappedTriangle = nearestTriangle;
        m_snapPoint = nearestPoint;
        m_kind = ESK_FACE;
        found = true;
      }
      if (!m_edgeKeys.empty()) {
        // Kept in the order of the keys, as an ordered set would keep them.
        std::sort(m_edgeKeys.begin(), m_edgeKeys.end());
        entry->SetEdgeCount(static_cast<uint32_t>(m_edgeKeys.size()));
        for (size_t e = 0; e < m_edgeKeys.size(); ++e) {
          // Undoes the packing: the key 131077 gives the indices 2 and 5 again.
          entry->edges[2 * e] = static_cast<uint16_t>(m_edgeKeys[e] >> 16);
          entry->edges[2 * e + 1] = static_cast<uint16_t>(m_edgeKeys[e] & 0xFFFFu);
        }
        m_edgeKeys.clear();
      }
    }
  }
  return found;
}

void CSnapManager::OfferPoint(const vector3df& world) {
  const vector3df screen = ProjectToScreen(world);
  const float dx = screen.X - m_mouse.X;
  const float dy = screen.Y - m_mouse.Y;
  const float distanceSQ = dx * dx + dy * dy;
  // An equal distance does not count, so the first of several equally near points stays. Corners
  // of bounding boxes pass through here too and are then reported as vertices.
  if (distanceSQ < m_bestScreenDistance) {
    m_bestScreenDistance = distanceSQ;
    m_snapPoint = world;
    m_kind = ESK_VERTEX;
  }
}

void CSnapManager::OfferEdge(const vector3df& start, const vector3df& end) {
  vector3df nearest;
  const float distance = std::sqrt(NearestOnSegment2D(ProjectToScreen(start), ProjectToScreen(end), m_mouse, nearest));
  if (distance < m_bestScreenDistance) {
    m_bestScreenDistance = distance;
    // The edge is stored in world space and m_snapPoint is not set; PostProcess chooses the point
    // once the search is over.
    m_snappedEdge.setLine(start, end);
    m_screenPoint = nearest;
    m_kind = ESK_EDGE;
  }
}

void CSnapManager::PostProcess(CLevelObject* found) {
  // The kinds are tried in a fixed order: on a hit object the pivot comes first, then the face
  // center, whatever candidate the search left. Otherwise an edge is reduced to a point, and a
  // vertex or face point stays as it is.
  if (found != nullptr && IsKindEnabled(ESK_PIVOT)) {
    m_snapPoint = found->GetPosition();
    m_kind = ESK_PIVOT;
  } else if (found != nullptr && IsKindEnabled(ESK_FACE_CENTER)) {
    // The mean of the three world corners: (0, 0, 0), (3, 0, 0) and (0, 3, 0) give about (1, 1,
    // 0).
    m_snapPoint = (m_snappedTriangle.pointA + m_snappedTriangle.pointB + m_snappedTriangle.pointC) * 0.33333334f;
    m_kind = ESK_FACE_CENTER;
  } else if (m_kind == ESK_EDGE) {
    // An edge candidate leaves only the edge: the point on it comes now.
    const vector3df& start = m_snappedEdge.start;
    const vector3df& end = m_snappedEdge.end;
    if (IsKindEnabled(ESK_EDGE_ENDPOINT)) {
      m_screenEdge.setLine(ProjectToScreen(start), ProjectToScreen(end));
      const float toStart = Distance2D(m_screenEdge.start, m_mouse);
      const float toEnd = Distance2D(m_screenEdge.end, m_mouse);
      // The ends are compared by their distance from the mouse on screen, and the start wins a
      // tie.
      m_snapPoint = toEnd < toStart ? end : start;
      // The middle has to be nearer than both ends. With the ends 30 and 50 pixels away and the
      // middle 10, the middle is taken. The world midpoint is projected, because perspective moves
      // it away from the middle of the screen line.
      if (IsKindEnabled(ESK_EDGE_MIDPOINT) &&
          Distance2D(ProjectToScreen(m_snappedEdge.getMiddle()), m_mouse) < std::min(toStart, toEnd))
        m_snapPoint = m_snappedEdge.getMiddle();
    } else if (IsKindEnabled(ESK_EDGE_MIDPOINT)) {
      m_snapPoint = m_snappedEdge.getMiddle();
    } else {
      m_snapPoint = PointOfEdgeUnderCursor();
    }
  }
  // Projected last, so the marker sits on the chosen point; for an edge this replaces the pixel
  // the search left here.
  m_screenPoint = ProjectToScreen(m_snapPoint);
}

vector3df CSnapManager::PointOfEdgeUnderCursor() const {
  const vector3df& start = m_snappedEdge.start;
  const vector3df& end = m_snappedEdge.end;
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::scene::CSceneManager* scene = device != nullptr ? device->GetSceneManager() : nullptr;
  if (scene == nullptr || scene->getSceneCollisionManager() == nullptr) return start;
  const line3df ray = scene->getSceneCollisionManager()->getRayFromScreen(
      orvane::core::position2di(static_cast<int>(m_screenPoint.X), static_cast<int>(m_screenPoint.Y)));
  // The plane through the edge and the common normal of edge and ray holds
  // the point of the ray nearest to the edge.
  const vector3df direction = ray.getVector();
  vector3df normal = (end - start).crossProduct(direction);
  // The cross product's length depends on the length of the ray. Giving it the length of the edge
  // puts the plane's third point at a distance in keeping with the other two.
  normal.normalize();
  normal *= (end - start).getLength();
  const orvane::core::plane3df plane(start, end, start + normal);
  vector3df crossing;
  // Without a crossing, as with a ray parallel to the plane, the point of the edge closest to the
  // start of the ray is used.
  if (!plane.getIntersectionWithLine(ray.start, direction, crossing)) return m_snappedEdge.closestPointTo(ray.start);
  return m_snappedEdge.closestPointTo(crossing);
}

vector3df CSnapManager::ApplySnap(const vector3df& position) const {
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (settings == nullptr || !settings->IsSnapMovement()) return position;
  if (m_kind == ESK_GRID_POINT) {
    float unit = static_cast<float>(settings->GetGridCellSize()) *
                 ConvertUnits(1.0f, settings->GetGridUnits(), settings->GetSystemUnits(), 1.0f,
                              settings->GetSystemUnitsScale());
    const int groupSize = settings->GetGridGroupSize();
    int step = settings->GetSnapMovementUnits() / 2;
    if (groupSize == 0) return position;
    // A setting of 1 means parts of a cell: with a unit of 10 and a group size of 5, the unit
    // becomes 2 and 23 snaps to 24. The check for a group size of 0 has to come before this
    // division.
    if (step == 0) {
      step = 1;
      unit /= static_cast<float>(groupSize);
    }
    // A unit of zero or less, or one that is not a number, would make the division by it below
    // meaningless.
    if (!(unit > 0.0f) || !std::isfinite(unit)) return position;
    // Clearing the low bits rounds down to a multiple of step, which works when step is a power of
    // two. With a unit of 10 and a setting of 4, step is 2: 23 gives 3 cells, cut to 2, so 20; 31
    // gives 4 cells, so 40; -31 gives -3, cut to -4, so -40.
    const int mask = ~(step - 1);
    vector3df snapped = position;
    for (float* c : {&snapped.X, &snapped.Y, &snapped.Z}) {
      const float cells = std::ceil(*c / unit);
      // A coordinate too far out for a whole number of cells stays.
      if (!(cells >= static_cast<float>(INT_MIN) && cells < static_cast<float>(INT_MAX))) continue;
      *c = static_cast<float>(static_cast<int>(cells) & mask) * unit;
    }
    return snapped;
  }
  // When the anchor is being set, the snap point itself is the answer. During a drag the grab
  // offset is taken off, so that the position plus the offset meets the snap point: (10, 0, 0)
  // with an offset of (2, 0, 0) gives (8, 0, 0).
  if (m_kind != ESK_NONE) return m_anchorFlag ? m_snapPoint : m_snapPoint - m_grabOffset;
  return position;
}

void CSnapManager::DrawMarker() {
  // Grid rounding has no point under the cursor to mark.
  if (m_kind == ESK_NONE || m_kind == ESK_GRID_POINT || m_enabledKinds == 0) return;
  orvane::video::IVideoDriver* driver = RenderDriver();
  if (driver == nullptr) return;
  const orvane::video::CMaterialPtr material = driver->getMaterialRendererManager()->createMaterialInstance(
      driver, orvane::video::EBMR_UNLIT_NON_TEXTURED_NO_DEPTH, 0,
      orvane::video::getBuiltinMaterialRendererName(orvane::video::EBMR_UNLIT_NON_TEXTURED_NO_DEPTH));
  // The stored triangle, edge and points are already in world space, so no node transformation may
  // be applied to them.
  matrix4 identity;
  identity.makeIdentity();
  driver->setTransform(orvane::video::ETS_WORLD, identity);
  if (material) driver->setMaterial(material);
  const orvane::video::SColor closeness = m_bestScreenDistance < kCloseMarkerDistance ? kSnapGreen : kSnapYellow;
  if (m_kind == ESK_FACE || m_kind == ESK_FACE_CENTER)
    driver->draw3DTriangle(m_snappedTriangle, kSnapYellow);
  else if ((m_kind & ESK_EDGE_KINDS) != 0)
    driver->draw3DLine(m_snappedEdge.start, m_snappedEdge.end, closeness);
  // Drawn while dragging, not while the anchor is being set, when the anchor and the snap point
  // are the same.
  if (!m_anchorFlag) driver->draw3DLine(m_anchorPoint, m_snapPoint, kOrange);

  driver->begin2D();
  driver->setTransform(orvane::video::ETS_WORLD, identity);
  if (material) driver->setMaterial(material);
  // The marker is a square 20 pixels wide around the screen point, cut to whole pixels: x 300.6
  // gives 290 and 310.
  const int left = static_cast<int>(m_screenPoint.X - 10.0f);
  const int right = static_cast<int>(m_screenPoint.X + 10.0f);
  const int top = static_cast<int>(m_screenPoint.Y - 10.0f);
  const int bottom = static_cast<int>(m_screenPoint.Y + 10.0f);
  using orvane::core::position2di;
  driver->draw2DLine(position2di(left, top), position2di(right, top), closeness);
  driver->draw2DLine(position2di(right, top), position2di(right, bottom), closeness);
  driver->draw2DLine(position2di(right, bottom), position2di(left, bottom), closeness);
  driver->draw2DLine(position2di(left, bottom), position2di(left, top), closeness);
  driver->end2D();
}
