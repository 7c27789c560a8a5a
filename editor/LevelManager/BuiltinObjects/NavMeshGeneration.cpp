// Generating a navigation mesh: cells from the meshes of a loaded scene,
// welded and cleaned, ordered by the space-division tree, with their
// neighbours and connected sections; then the links from border edges to the
// portals placed between areas of the level.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/BuiltinObjects/NavMeshObject.h"
#include "LevelManager/Collisions/CollisionGeometry.h"
#include "LevelManager/LevelObject.h"
#include "LogManager/LogManager.h"
#include "Utils/Utils.h"
#include "orvane/core/plane3d.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/IMesh.h"
#include "orvane/scene/SIndexedTriangleList.h"

using orvane::core::matrix4;
using orvane::core::vector3df;

namespace {

// Exact equality of positions, as a hash key: -0 equals 0, and a NaN equals
// nothing (not even itself), as the comparison of the components says.
struct SPositionKey {
  vector3df position;
  bool operator==(const SPositionKey& other) const {
    return position.X == other.position.X && position.Y == other.position.Y && position.Z == other.position.Z;
  }
};

// The hash is made from the bits of the three components, so positions that compare equal must
// have equal bits here. Zero is the one value with two encodings that compare equal, which is why
// it alone is made uniform.
struct SPositionHash {
  size_t operator()(const SPositionKey& key) const {
    size_t hash = 0;
    for (unsigned i = 0; i < 3; ++i) {
      float value = key.position[i];
      if (value == 0.0f) value = 0.0f;  // -0 hashes as 0
      uint32_t bits = 0;
      std::memcpy(&bits, &value, sizeof bits);
      hash = hash * 1000003u ^ bits;
    }
    return hash;
  }
};

// Edge e joins corners (e + 1) mod 3 and (e + 2) mod 3.
int EdgeStart(int edge) { return (edge + 1) % 3; }
// Edge e is therefore the one facing corner e: edge 0 joins corners 1 and 2, edge 1 joins 2 and 0,
// edge 2 joins 0 and 1. The neighbour and link code relies on this numbering.
int EdgeEnd(int edge) { return (edge + 2) % 3; }

float DistanceSqToSegment(const vector3df& point, const vector3df& a, const vector3df& b) {
  const vector3df along = b - a;
  const float lengthSq = along.getLengthSQ();
  // t tells where the point projects onto the segment, 0 at a and 1 at b; the clamp turns a
  // projection beyond an end into that end. A segment without length keeps t at 0, which avoids a
  // division by zero and gives the distance to a.
  float t = lengthSq > 0.0f ? (point - a).dotProduct(along) / lengthSq : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  return point.getDistanceFromSQ(a + along * t);
}

// x and y lie on the same side of the line a-b (or on it).
bool IsOnSameSide(const vector3df& x, const vector3df& y, const vector3df& a, const vector3df& b) {
  // Both cross products stand at right angles to the line, and their dot product is negative when
  // x and y lie on opposite sides. The height of x above the plane of a, b and y does not affect
  // the sign, so points off a quad's plane can be tested too.
  const vector3df direction = b - a;
  return direction.crossProduct(x - a).dotProduct(direction.crossProduct(y - a)) >= 0.0f;
}

}  // namespace

bool CNavMeshObject::Generate(orvane::scene::ISceneNode* sceneRoot, int32_t modificationTime) {
  // Clear comes first because ExtractMeshTriangles appends to m_vertices. A null scene counts as
  // success and leaves an empty mesh with a generate time of 0.
  Clear();
  if (sceneRoot == nullptr) return true;
  std::vector<SRawCell> cells;
  ExtractMeshTriangles(sceneRoot, matrix4(), cells);
  // Welding must precede the removal, since corners at the same place get the same number only
  // here. ComputeNeighbours also depends on it, because it recognises a shared edge by its vertex
  // numbers.
  WeldVertices(cells);
  RemoveDegenerateCells(cells);
  // Corner numbers are 32 bits wide up to this point, because the raw mesh may exceed limits that
  // the welded one meets. After this check the casts to 16 bits below lose nothing.
  if (m_vertices.size() > kMaxVertices || cells.size() > kMaxCells) {
    EditorLogError(wxString::Format(
        "OBJECT(%d): the navigation mesh has %u vertices and %u cells; at most 65535 of each fit its data. It is "
        "not generated.",
        GetOwnerId(), static_cast<unsigned>(m_vertices.size()), static_cast<unsigned>(cells.size())));
    Clear();
    RefreshDisplay();
    return false;
  }
  m_cells.resize(cells.size());
  for (size_t i = 0; i < cells.size(); ++i)
    for (int k = 0; k < 3; ++k) m_cells[i].vertices[k] = static_cast<uint16_t>(cells[i].corners[k]);
  m_cellCount = static_cast<int32_t>(m_cells.size());

  // The tree comes first because it reorders the cells, which would spoil neighbour numbers
  // computed earlier. Sections then spread over the neighbours, the tree's types are taken from
  // the sections, and portal links need to know which edges have no neighbour.
  bool built = BuildSpaceDivisionTree();
  if (built) {
    ComputeNeighbours();
    built = ComputeSections();
  }
  // The step that failed has already cleared the mesh, so the refresh shows it empty.
  if (!built) {
    RefreshDisplay();
    return false;
  }
  SetTreeTypes();
  ComputePortalLinks();
  // Stored last, so a failed generation keeps the 0 from Clear and a later Init can try again.
  m_generateTime = modificationTime;
  RefreshDisplay();
  return true;
}

void CNavMeshObject::ExtractMeshTriangles(orvane::scene::ISceneNode* node, const matrix4& parent,
                                          std::vector<SRawCell>& cells) {
  // Transforms accumulate on the way down, also through nodes that have no mesh. The root's own
  // transform is included.
  const matrix4 transform = parent * node->getRelativeTransformation();
  // One buffer: its triangles over the vertices appended after those so far.
  // A triangle naming a vertex the buffer does not have is left out.
  const auto append = [&](size_t indexCount, const auto& index, size_t vertexCount, const auto& position) {
    // Read before this buffer's vertices are added, so it is the number of the first of them: with
    // 100 vertices stored so far, index 4 becomes corner 104.
    const uint32_t base = static_cast<uint32_t>(m_vertices.size());
    // An incomplete group at the end is dropped: 7 indices give the triangles starting at 0 and 3.
    for (size_t i = 0; i + 2 < indexCount; i += 3) {
      const uint16_t corners[3] = {index(i), index(i + 1), index(i + 2)};
      if (corners[0] >= vertexCount || corners[1] >= vertexCount || corners[2] >= vertexCount) continue;
      cells.push_back({{base + corners[0], base + corners[1], base + corners[2]}});
    }
    // Vertices are added whether or not a kept triangle uses them; skipping some would shift the
    // numbers that the corners above were given.
    for (size_t v = 0; v < vertexCount; ++v) {
      vector3df placed = position(v);
      transform.transformVect(placed);
      m_vertices.push_back(placed);
    }
  };
  if (orvane::scene::isColladaMeshType(node->getType())) {
    // A node that offers collision buffers is read through those; the engine's own mesh is
    // consulted only when it does not.
    if (const ICollisionMeshNode* mesh = dynamic_cast<const ICollisionMeshNode*>(node)) {
      for (int b = 0; b < mesh->GetCollisionBufferCount(); ++b) {
        const SCollisionMeshBuffer& buffer = mesh->GetCollisionBuffer(b);
        append(
            buffer.indices.size(), [&](size_t i) { return buffer.indices[i]; }, buffer.positions.size(),
            [&](size_t v) { return buffer.positions[v]; });
      }
    } else if (const orvane::scene::IMesh* mesh = orvane::scene::getNodeMesh(node)) {
      // A mesh loaded from a file: the buffers as the engine holds them,
      // triangle lists of 16-bit indices (other buffers are passed over).
      for (orvane::u32 b = 0; b < mesh->getMeshBufferCount(); ++b) {
        const orvane::scene::SIndexedTriangleList list(mesh->getMeshBuffer(b));
        if (!list.isValid()) continue;
        append(
            list.getIndexCount(), [&](size_t i) { return list.getIndex(static_cast<orvane::u32>(i)); },
            list.getVertexCount(), [&](size_t v) { return list.getPosition(static_cast<orvane::u32>(v)); });
      }
    }
  }
  // Children are visited whatever the type of this node, with the transform accumulated so far.
  for (orvane::scene::ISceneNode& child : node->getChildren()) ExtractMeshTriangles(&child, transform, cells);
}

// Every group of equal positions becomes its first vertex, the others are
// removed and the corners renumbered: what merging each vertex, from the last
// down, into the highest equal one below it leaves, found by hashing instead
// of comparing every pair.
void CNavMeshObject::WeldVertices(std::vector<SRawCell>& cells) {
  std::unordered_map<SPositionKey, uint32_t, SPositionHash> first;
  first.reserve(m_vertices.size());
  std::vector<uint32_t> renumbered(m_vertices.size());
  std::vector<vector3df> kept;
  kept.reserve(m_vertices.size());
  for (size_t i = 0; i < m_vertices.size(); ++i) {
    // The number offered here is used only when the position is new. Positions A, B, A, C leave A,
    // B, C in kept, and old numbers 0, 1, 2, 3 become 0, 1, 0, 2. A position containing a NaN
    // matches nothing and is kept by itself.
    const auto [entry, added] = first.emplace(SPositionKey{m_vertices[i]}, static_cast<uint32_t>(kept.size()));
    if (added) kept.push_back(m_vertices[i]);
    renumbered[i] = entry->second;
  }
  for (SRawCell& cell : cells)
    for (uint32_t& corner : cell.corners) corner = renumbered[corner];
  m_vertices = std::move(kept);
}

void CNavMeshObject::RemoveDegenerateCells(std::vector<SRawCell>& cells) {
  cells.erase(std::remove_if(cells.begin(), cells.end(),
                             [](const SRawCell& cell) {
                               // Numbers are compared and not positions, so this depends on
                               // WeldVertices having run. Three different points on one line still
                               // pass as a cell, and a vertex that loses its last cell here stays
                               // in m_vertices.
                               return cell.corners[0] == cell.corners[1] || cell.corners[1] == cell.corners[2] ||
                                      cell.corners[0] == cell.corners[2];
                             }),
              cells.end());
}

bool CNavMeshObject::BuildSpaceDivisionTree() {
  std::vector<SObjSpaceDivObject> items(m_cells.size());
  for (size_t i = 0; i < m_cells.size(); ++i) {
    // The id carries the cell's old number through the reordering of the items.
    items[i].id = static_cast<uint32_t>(i);
    items[i].box.reset(m_vertices[m_cells[i].vertices[0]]);
    items[i].box.includePoint(m_vertices[m_cells[i].vertices[1]]);
    items[i].box.includePoint(m_vertices[m_cells[i].vertices[2]]);
  }
  if (!m_tree.Build(items.data(), static_cast<uint32_t>(items.size()))) {
    EditorLogError(wxString::Format(
        "OBJECT(%d): the space division of the navigation mesh needs more nodes than its data holds. The mesh is "
        "cleared.",
        GetOwnerId()));
    Clear();
    return false;
  }
  // Neighbours and links are recomputed after this; only the corners move.
  std::vector<SNavMeshCell> ordered(m_cells.size());
  // If the items come back with ids 2, 0, 1, old cell 2 becomes cell 0. The neighbour numbers
  // copied along still refer to the old order until ComputeNeighbours has run.
  for (size_t k = 0; k < items.size(); ++k) ordered[k] = m_cells[items[k].id];
  m_cells = std::move(ordered);
  return true;
}

// The neighbour across edge (a, b) of cell n is the highest-numbered other
// cell with both a and b as corners.
void CNavMeshObject::ComputeNeighbours() {
  // Cells are entered from the highest number down, so the first match in a list is the highest
  // one. A search then covers the cells around one vertex instead of the whole mesh.
  std::vector<std::vector<int32_t>> cellsOfVertex(m_vertices.size());
  for (int32_t n = static_cast<int32_t>(m_cells.size()) - 1; n >= 0; --n)
    for (uint16_t corner : m_cells[static_cast<size_t>(n)].vertices) {
      std::vector<int32_t>& list = cellsOfVertex[corner];
      // A cell that names a vertex twice, which data read from a level file can contain, is listed
      // once. Testing the last entry is enough, because the corners of a cell are handled one
      // after another.
      if (list.empty() || list.back() != n) list.push_back(n);
    }
  // The result is -1 for a border edge. When cells 3, 5 and 9 share one edge, 3 and 5 both get 9
  // while 9 gets 5, so being a neighbour need not be mutual.
  const auto findCellWithEdge = [&](uint16_t a, uint16_t b, int32_t excluded) -> int16_t {
    for (int32_t candidate : cellsOfVertex[a]) {
      if (candidate == excluded) continue;
      const uint16_t* corners = m_cells[static_cast<size_t>(candidate)].vertices;
      if (corners[0] == b || corners[1] == b || corners[2] == b) return static_cast<int16_t>(candidate);
    }
    return -1;
  };
  for (int32_t n = static_cast<int32_t>(m_cells.size()) - 1; n >= 0; --n) {
    SNavMeshCell& cell = m_cells[static_cast<size_t>(n)];
    for (int e = 0; e < 3; ++e)
      cell.neighbours[e] = findCellWithEdge(cell.vertices[EdgeStart(e)], cell.vertices[EdgeEnd(e)], n);
  }
}

bool CNavMeshObject::ComputeSections() {
  // The section id doubles as the visited mark of the flood, so old values must be wiped first.
  // The part holding the highest-numbered cell becomes section 0.
  for (SNavMeshCell& cell : m_cells) cell.sectionId = kNoSection;
  IndexedQueue<int16_t> work(10, 10);
  int section = 0;
  for (int32_t start = static_cast<int32_t>(m_cells.size()) - 1; start >= 0;) {
    // Exactly 255 parts still pass: they take the numbers 0 to 254, and the loop ends with a count
    // of 255 before this test is reached again.
    if (section == kNoSection) {
      // 255 marks a cell without a section: a 256th part could never be told
      // from one, and the flood would never end.
      EditorLogError(wxString::Format(
          "OBJECT(%d): the navigation mesh has more than 255 separate parts. The mesh is cleared.", GetOwnerId()));
      Clear();
      return false;
    }
    m_cells[static_cast<size_t>(start)].sectionId = static_cast<uint8_t>(section);
    work.Push(static_cast<int16_t>(start));
    while (!work.IsEmpty()) {
      const SNavMeshCell& cell = m_cells[static_cast<size_t>(work.Pop())];
      for (int16_t neighbour : cell.neighbours) {
        if (neighbour < 0 || m_cells[static_cast<size_t>(neighbour)].sectionId != kNoSection) continue;
        // Marked when it is queued and not when it is taken out, so a cell reached from several
        // sides enters the queue once.
        m_cells[static_cast<size_t>(neighbour)].sectionId = static_cast<uint8_t>(section);
        work.Push(neighbour);
      }
    }
    while (start >= 0 && m_cells[static_cast<size_t>(start)].sectionId != kNoSection) --start;
    // The scan for the next start moves only downwards, since the cells above it have their
    // section already.
    ++section;
  }
  m_sectionCount = static_cast<uint8_t>(section);
  return true;
}

void CNavMeshObject::SetTreeTypes() {
  // Types are matched by position, which works because BuildSpaceDivisionTree has put the cells
  // into the tree's order. ComputeSections must have run before.
  std::vector<uint8_t> types(m_cells.size());
  for (size_t i = 0; i < m_cells.size(); ++i) types[i] = m_cells[i].sectionId;
  m_tree.ComputeTypesMasks(types.data(), static_cast<uint32_t>(types.size()));
}

// ---------------------------------------------------------------------------
// Portal links

void CNavMeshObject::ComputePortalLinks() {
  if (m_cells.empty()) return;
  CLevelObject* owner = GetOwner();
  m_portals.clear();
  m_links.Clear();
  // LinkPortal only adds bits, so those of an earlier run are wiped here. This happens before the
  // area is looked up, so a mesh for which no area is found ends up without links.
  for (SNavMeshCell& cell : m_cells) cell.flags = 0;
  CLevelObject* area = FindAreaObject(owner);
  if (area == nullptr) return;
  orvane::core::quaternion inverse = owner->GetRotation();
  inverse.makeInverse();
  matrix4 toMesh = inverse.getMatrix();
  toMesh.setTranslation(-owner->GetPosition());
  // The search begins at the area's parent, so portals placed beside the area are found as well as
  // those below it.
  CollectPortals(area->GetParent(), area->GetId(), toMesh);
  for (const SNavMeshPortal& portal : m_portals) LinkPortal(portal);
}

void CNavMeshObject::CollectPortals(CLevelObject* object, int areaId, const matrix4& toMesh) {
  if (object == nullptr) return;
  const CGameObjectTemplate* tmpl = object->GetTemplate();
  CBaseProperty* vrel1 = tmpl != nullptr ? tmpl->FindProperty("vrel1", "VrelsLink") : nullptr;
  CBaseProperty* vrel2 = tmpl != nullptr ? tmpl->FindProperty("vrel2", "VrelsLink") : nullptr;
  // An object is a portal of this area when it has both link properties and either of them holds
  // the area's id.
  if (vrel1 != nullptr && vrel2 != nullptr && vrel1->IsObject() && vrel2->IsObject() &&
      (vrel1->AsObject()->GetValue() == areaId || vrel2->AsObject()->GetValue() == areaId)) {
    CBaseProperty* navigable = tmpl->FindProperty("Navigabil", "VrelsLink");
    // Only a bool that is false keeps the portal out; a missing property, or one of another type,
    // counts as navigable.
    if (navigable == nullptr || !navigable->IsBool() || navigable->AsBool()->GetValue()) {
      float width = 0.0f;
      float height = 0.0f;
      matrix4 placement;
      CBaseProperty* size = tmpl->FindProperty("Size", "BuiltinPlane");
      if (size != nullptr && size->IsVector2d()) {
        width = size->AsVector2d()->GetValue().X;
        height = size->AsVector2d()->GetValue().Y;
        placement = MakePlacement(object->GetRotation(), object->GetScale(), object->GetPosition());
      } else {
        orvane::scene::ISceneNode* node = object->GetSceneNode();
        // A hidden node is shown while its box is measured, with its absolute transformations
        // brought up to date first, and is hidden again straight afterwards.
        const bool reveal = !object->IsVisible() && node != nullptr;
        if (reveal) {
          node->setVisible(true);
          RefreshAbsoluteTransformations(node);
        }
        orvane::core::aabbox3df box;
        object->GetNodeBoundingBox(box);
        if (reveal) node->setVisible(false);
        width = box.getExtent().X;
        // The Z extent serves as the height, in keeping with the quarter turn below, which carries
        // the Y axis onto Z.
        height = box.getExtent().Z;
        // The quad stands upright: a quarter turn about X before the object's rotation.
        matrix4 quarterTurn;
        quarterTurn.setRotationDegrees(vector3df(90.0f, 0.0f, 0.0f));
        const matrix4 rotation = object->GetRotation().getMatrix() * quarterTurn;
        placement = rotation;
        for (unsigned row = 0; row < 3; ++row) placement.setRow(row, rotation.getRow(row) * object->GetScale()[row]);
        // The quad is centred on the measured box, whose centre need not be the object's position.
        placement.setTranslation(box.getCenter());
      }
      SNavMeshPortal portal;
      portal.portalId = object->GetId();
      MakePortalCorners(width, height, toMesh * placement, portal.corners);
      m_portals.push_back(portal);
    }
  }
  for (CLevelObject* child : object->GetChildren()) CollectPortals(child, areaId, toMesh);
}

float CNavMeshObject::DistanceSqToQuad(const vector3df& x, const SNavMeshPortal& portal) const {
  const vector3df* q = portal.corners;
  // The first side that x lies beyond decides, and the distance to that side's segment is
  // returned. With right angles, a point past a corner is beyond two sides, but both clamp to the
  // same corner, so the order does not matter. For a quad from (0,0) to (4,2), the point (5,3)
  // gives 1 + 1 = 2.
  if (!IsOnSameSide(x, q[2], q[1], q[0])) return DistanceSqToSegment(x, q[1], q[0]);
  if (!IsOnSameSide(x, q[3], q[2], q[1])) return DistanceSqToSegment(x, q[2], q[1]);
  if (!IsOnSameSide(x, q[0], q[3], q[2])) return DistanceSqToSegment(x, q[3], q[2]);
  if (!IsOnSameSide(x, q[1], q[0], q[3])) return DistanceSqToSegment(x, q[0], q[3]);
  // x projects into the quad here, so its distance to the plane is its distance to the quad.
  const float distance = orvane::core::plane3df(q[0], q[1], q[2]).getDistanceTo(x);
  return distance * distance;
}

void CNavMeshObject::StoreLink(int cell, int edge, const vector3df& position, int32_t portalId) {
  // Four keys are set aside per cell, so cell 5 with edge 2 gets 22 and edges do not collide. An
  // edge holds one link: a second portal stored on the same edge replaces the first.
  SNavMeshLink& link = m_links.FindOrInsert(cell * 4 + edge);
  link.cellIndex = static_cast<int16_t>(cell);
  link.edge = static_cast<uint8_t>(edge);
  link.position = position;
  link.portalId = portalId;
}

void CNavMeshObject::LinkPortal(const SNavMeshPortal& portal) {
  const orvane::core::plane3df plane(portal.corners[0], portal.corners[1], portal.corners[2]);
  const vector3df& normal = plane.Normal;
  const auto corner = [&](int cell, int k) -> const vector3df& {
    return m_vertices[m_cells[static_cast<size_t>(cell)].vertices[k]];
  };

  // The border edge nearest to the portal, within the cell size.
  float limit = GetCellSize() * GetCellSize() * 2.0f;
  int nearestCell = -1;
  int nearestEdge = -1;
  for (int c = static_cast<int>(m_cells.size()) - 1; c >= 0; --c) {
    for (int e = 0; e < 3; ++e) {
      if (m_cells[static_cast<size_t>(c)].neighbours[e] != -1) continue;
      const float d = std::min(DistanceSqToQuad(corner(c, EdgeStart(e)), portal),
                               DistanceSqToQuad(corner(c, EdgeEnd(e)), portal));
      // Of equally near edges the first one found stays: the one with the higher cell number, then
      // the lower edge number.
      if (d < limit) {
        limit = d;
        nearestCell = c;
        nearestEdge = e;
      }
    }
  }
  if (nearestCell < 0) return;

  // A factor of 1.44 on the square is 1.2 on the distance, so corners less than 20 percent farther
  // away than the nearest one count as near.
  const float threshold = limit * 1.44f;
  IndexedQueue<int16_t> work(10, 10);
  IndexedTree<int32_t> done(10);
  bool linked = false;
  work.Push(static_cast<int16_t>(nearestCell));
  while (!work.IsEmpty()) {
    const int c = work.Pop();
    // A cell is marked when handled and not when queued, so several neighbours can queue it; the
    // repeats end here.
    if (done.Contains(c)) continue;
    int nearMask = 0;
    for (int k = 0; k < 3; ++k)
      if (DistanceSqToQuad(corner(c, k), portal) < threshold) nearMask |= 1 << k;
    // A cell without a near corner is neither linked nor crossed, which keeps the spread close to
    // the portal.
    if (nearMask == 0) continue;

    SNavMeshCell& cell = m_cells[static_cast<size_t>(c)];
    const auto tryEdge = [&](int e, const vector3df& at) {
      if (cell.neighbours[e] != -1) return;
      const vector3df along = (corner(c, EdgeEnd(e)) - corner(c, EdgeStart(e))).normalize();
      // Both vectors have unit length, so 0.3 admits edges that lean less than about 17 degrees
      // out of the portal's plane.
      if (std::fabs(along.dotProduct(normal)) >= 0.3f) return;
      cell.flags |= static_cast<uint8_t>(1 << e);
      StoreLink(c, e, at, portal.portalId);
      linked = true;
    };
    const auto midpoint = [&](int e) { return (corner(c, EdgeStart(e)) + corner(c, EdgeEnd(e))) * 0.5f; };
    const int nearCount = (nearMask & 1) + ((nearMask >> 1) & 1) + ((nearMask >> 2) & 1);
    if (nearCount == 1) {
      // With nearMask 2, k is 1, and the edges tried are 2 (corners 0 and 1) and 0 (corners 1 and
      // 2). The link sits on the near corner, because the other end of the edge is too far away.
      const int k = nearMask == 1 ? 0 : nearMask == 2 ? 1 : 2;
      // The edges touching corner k are the two that do not face it.
      tryEdge((k + 1) % 3, corner(c, k));
      tryEdge((k + 2) % 3, corner(c, k));
    } else if (nearCount == 2) {
      // The edge facing the far corner joins the two near ones: nearMask 5 means corners 0 and 2,
      // so far is 1 and edge 1 is tried.
      const int far = (nearMask & 1) == 0 ? 0 : (nearMask & 2) == 0 ? 1 : 2;
      tryEdge(far, midpoint(far));
    } else {
      for (int e = 0; e < 3; ++e) tryEdge(e, midpoint(e));
    }

    done.Insert(c);
    for (int16_t neighbour : cell.neighbours)
      if (neighbour >= 0 && !done.Contains(neighbour)) work.Push(neighbour);
  }
  if (linked) return;

  // No edge runs along the portal: the nearest one is linked alone, at its
  // corner nearer to the portal's plane.
  SNavMeshCell& cell = m_cells[static_cast<size_t>(nearestCell)];
  const vector3df& a = corner(nearestCell, EdgeStart(nearestEdge));
  const vector3df& b = corner(nearestCell, EdgeEnd(nearestEdge));
  const vector3df& at = std::fabs(plane.getDistanceTo(a)) < std::fabs(plane.getDistanceTo(b)) ? a : b;
  // The direction test of tryEdge is not applied here, so a portal within reach gets a link even
  // where the edge runs across it.
  cell.flags |= static_cast<uint8_t>(1 << nearestEdge);
  StoreLink(nearestCell, nearestEdge, at, portal.portalId);
}
