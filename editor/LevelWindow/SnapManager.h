// Snapping of moved objects: on every mouse move over the level canvas the
// snap manager looks for the nearest candidate under the cursor (a mesh
// vertex, a point of a mesh edge, a face under the pick ray, a box corner) or
// notes that positions round to the grid; the gizmos ask it where a dragged
// point lands. Mesh nodes keep their projected vertices and unique edges in a
// CSnapCacheNode attached as user data, so edges are collected only once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "orvane/IUserData.h"
#include "orvane/core/line3d.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/triangle3d.h"
#include "orvane/core/vector3d.h"

namespace orvane::scene {
class ISceneNode;
}
class CLevelObject;

// The snap kinds, one bit each; the enabled kinds form a mask.
enum ESnapKind : int {
  ESK_NONE = 0,
  ESK_GRID_POINT = 1,
  ESK_VERTEX = 2,
  ESK_EDGE = 4,
  ESK_EDGE_MIDPOINT = 8,
  ESK_EDGE_ENDPOINT = 16,
  ESK_FACE = 32,
  ESK_FACE_CENTER = 64,
  ESK_PIVOT = 128,
  ESK_BOUNDING_BOX = 256,
  ESK_EDGE_KINDS = ESK_EDGE | ESK_EDGE_MIDPOINT | ESK_EDGE_ENDPOINT,
  ESK_FACE_KINDS = ESK_FACE | ESK_FACE_CENTER | ESK_PIVOT,
  ESK_POINT_KINDS = ESK_VERTEX | ESK_BOUNDING_BOX,
};

// The snap data of one mesh buffer: the screen positions of its vertices
// from the last search and its unique edges as vertex-index pairs. Counts are
// 32-bit: a buffer may hold more than 65,535 vertices and many more edges.
struct SSnapBufferCache {
  // Reallocates only when the count changes; the contents are undefined
  // until written. 0 leaves no array.
  void SetVertexCount(uint32_t count);
  void SetEdgeCount(uint32_t count);
  // Frees the edges and, unless told to keep them, the vertices.
  void Clear(bool keepVertices);

  uint32_t vertexCount = 0;
  std::unique_ptr<orvane::core::vector3df[]> projectedVertices;
  uint32_t edgeCount = 0;
  // 2 x edgeCount indices: start and end of each edge.
  std::unique_ptr<uint16_t[]> edges;
};

// Attached to a mesh node as its user data; one entry per mesh buffer.
class CSnapCacheNode : public orvane::IUserData {
 public:
  CSnapCacheNode() = default;
  CSnapCacheNode(const CSnapCacheNode&) = delete;
  CSnapCacheNode& operator=(const CSnapCacheNode&) = delete;

  void grab() override { ++m_referenceCount; }
  void drop() override;

  // Frees every entry and makes `count` empty ones.
  void SetBufferCount(uint32_t count);
  uint32_t GetBufferCount() const { return m_bufferCount; }
  // Null past the end.
  SSnapBufferCache* GetEntry(uint32_t index);

 private:
  ~CSnapCacheNode() override = default;

  uint32_t m_bufferCount = 0;
  std::unique_ptr<SSnapBufferCache[]> m_entries;
  uint32_t m_referenceCount = 0;
};

class CSnapManager {
 public:
  CSnapManager();
  ~CSnapManager();
  CSnapManager(const CSnapManager&) = delete;
  CSnapManager& operator=(const CSnapManager&) = delete;

  // Recomputes the snap for the mouse at (x, y) in viewport pixels.
  // updateAnchor: nothing is being dragged, so the anchor follows the snap.
  void Update(int x, int y, bool updateAnchor);
  // Where a dragged position lands: rounded to the grid, moved to the snap
  // point, or unchanged.
  orvane::core::vector3df ApplySnap(const orvane::core::vector3df& position) const;
  bool HasSnap() const { return m_kind != ESK_NONE; }
  // Any bit of the mask is enabled.
  bool IsKindEnabled(int mask) const { return (m_enabledKinds & mask) != 0; }
  // Grab offset = anchor point - position; called when a drag starts.
  void SetGrabOffset(const orvane::core::vector3df& position) { m_grabOffset = m_anchorPoint - position; }
  const orvane::core::vector3df& GetGrabOffset() const { return m_grabOffset; }
  int GetKind() const { return m_kind; }
  int GetEnabledKinds() const { return m_enabledKinds; }
  void SetEnabledKinds(int mask) { m_enabledKinds = mask; }
  void Reset() {
    m_kind = ESK_NONE;
    m_enabledKinds = 0;
  }
  void ClearKind() { m_kind = ESK_NONE; }
  // The marker of the current snap, over the scene of the active viewport.
  void DrawMarker();

  // The node's snap cache, made and attached when the node has no user
  // data; null when the node carries user data of another kind.
  static CSnapCacheNode* GetSnapCache(orvane::scene::ISceneNode* node);

  // The world point on screen through the matrices of the last Update:
  // (-10000, -10000, 0) behind the camera.
  orvane::core::vector3df ProjectToScreen(const orvane::core::vector3df& point) const;

  const orvane::core::vector3df& GetSnapPoint() const { return m_snapPoint; }
  const orvane::core::vector3df& GetAnchorPoint() const { return m_anchorPoint; }
  const orvane::core::vector3df& GetScreenPoint() const { return m_screenPoint; }
  const orvane::core::line3df& GetSnappedEdge() const { return m_snappedEdge; }
  const orvane::core::triangle3df& GetSnappedTriangle() const { return m_snappedTriangle; }
  float GetBestScreenDistance() const { return m_bestScreenDistance; }
  bool IsAnchorUpdated() const { return m_anchorFlag; }

 private:
  struct SSearch;

  // True when the matrices and the pick ray could be taken from the render
  // device's active camera.
  bool RefreshView(int x, int y, orvane::core::line3df& ray);
  CLevelObject* SearchObject(CLevelObject* root, SSearch& search);
  void SearchLevelObject(CLevelObject* object, SSearch& search, CLevelObject*& found);
  void SearchEditorNode(CLevelObject* object, orvane::scene::ISceneNode* node, SSearch& search,
                        CLevelObject*& found);
  bool SearchSceneNode(orvane::scene::ISceneNode* node, SSearch& search);
  bool SearchMeshNode(orvane::scene::ISceneNode* node, const orvane::core::matrix4& inverse, SSearch& search);
  void OfferPoint(const orvane::core::vector3df& world);
  void OfferEdge(const orvane::core::vector3df& start, const orvane::core::vector3df& end);
  void PostProcess(CLevelObject* found);
  orvane::core::vector3df PointOfEdgeUnderCursor() const;

  orvane::core::vector3df m_snapPoint;
  orvane::core::vector3df m_anchorPoint;
  orvane::core::line3df m_snappedEdge;
  orvane::core::triangle3df m_snappedTriangle;
  orvane::core::vector3df m_screenPoint;
  orvane::core::vector3df m_anchorScreenPoint;
  orvane::core::line3df m_screenEdge;
  orvane::core::triangle3df m_screenTriangle;
  orvane::core::vector3df m_grabOffset;
  int m_enabledKinds = 0;
  int m_kind = ESK_NONE;
  orvane::scene::ISceneNode* m_currentNode = nullptr;
  orvane::core::vector3df m_mouse;
  orvane::core::matrix4 m_viewProjection;
  int m_halfWidth = 0;
  int m_halfHeight = 0;
  float m_bestScreenDistance = 0.0f;
  bool m_anchorFlag = true;
  // Used for nodes whose user data is not a snap cache: their edges are
  // gathered again on every search.
  SSnapBufferCache m_scratch;
  std::vector<uint32_t> m_edgeKeys;
};
