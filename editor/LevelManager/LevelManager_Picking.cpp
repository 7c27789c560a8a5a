// Picking: a click in the active level canvas becomes a hit list along the
// picking segment, one hit is chosen, and the canvas applies it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "MainWindow/EditorProperties.h"
#include "ObjectExplorer/ObjectsExplorerTree.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Orvane/SceneNodes/BoxSceneNode.h"
#include "Orvane/SceneNodes/CylinderSceneNode.h"
#include "Orvane/SceneNodes/NavMeshSceneNode.h"
#include "Orvane/SceneNodes/PlaneSceneNode.h"
#include "Utils/SceneChangeCount.h"
#include "Utils/Utils.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSceneGraphTraversalBasedCuller.h"
#include "orvane/scene/CScenePicker.h"
#include "orvane/scene/SIndexedTriangleList.h"

using orvane::core::aabbox3df;
using orvane::core::line3df;
using orvane::core::matrix4;
using orvane::core::triangle3df;
using orvane::core::vector3df;
using orvane::scene::ISceneNode;
using orvane::scene::MakeNodeType;

namespace {

const uint32_t kPickingSkyNode = MakeNodeType('s', 'k', 'y', '_');
const uint32_t kSceneRootNode = MakeNodeType('d', 'a', 'e', 'r');

bool IsTerrainObject(const CLevelObject* object) {
  return object != nullptr && object->GetTemplate() != nullptr && object->GetTemplate()->IsTerrain();
}

bool IsShowMenuOnSelect() {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  return settings != nullptr && settings->IsShowMenuOnSelect();
}

line3df ToLocal(const matrix4& inverse, const line3df& ray) {
  line3df local = ray;
  inverse.transformVect(local.start);
  inverse.transformVect(local.end);
  return local;
}

// The crossing of the segment with a triangle that faces it.
bool CrossFacingTriangle(const triangle3df& triangle, const line3df& segment, vector3df& point) {
  if (triangle.getNormal().dotProduct(segment.getVector()) > 0.0f) return false;
  return triangle.getIntersectionWithLimitedLine(segment, point);
}

bool IsEditorNodeType(uint32_t type) {
  return type == ESNT_EDITOR_BOX || type == ESNT_EDITOR_PLANE || type == ESNT_EDITOR_CYLINDER || type == ESNT_NAV_MESH;
}

// Calls visit with every triangle of a buffer that is a 16-bit indexed list
// of triangles with three-float positions. Buffers in other forms, buffers
// the driver cannot read back and triangles with an index past the vertices
// are left out.
template <class Visit>
void ForEachBufferTriangle(const orvane::scene::CMeshBuffer* buffer, Visit visit) {
  const orvane::scene::SIndexedTriangleList list(buffer);
  for (uint32_t t = 0; t < list.getTriangleCount(); ++t) {
    triangle3df triangle;
    if (list.getTriangle(t, triangle.pointA, triangle.pointB, triangle.pointC)) visit(triangle);
  }
}

// The candidate of one collada mesh node: the nearest point of its mesh the
// segment reaches. False without a mesh or a hit.
bool HitColladaMeshNode(ISceneNode* node, const line3df& ray, float& distance) {
  orvane::scene::IMesh* mesh = orvane::scene::getNodeMesh(node);
  if (mesh == nullptr) return false;
  const aabbox3df& box = node->getBoundingBox();
  bool found = false;
  float best = 0.0f;
  const unsigned kind = mesh->getKind();
  if (kind >= 1 && kind <= 3) {
    if (!box.intersectsSegment(ray)) return false;
    vector3df corners[8];
    box.getEdges(corners);
    for (const vector3df& corner : corners) {
      const float d = corner.getDistanceFromSQ(ray.start);
      if (!found || d < best) best = d;
      found = true;
    }
  } else {
    matrix4 inverse;
    if (!GetNodeInverse(node, inverse)) return false;
    const line3df local = ToLocal(inverse, ray);
    if (!box.intersectsSegment(local)) return false;
    const matrix4& world = node->getAbsoluteTransformation();
    for (uint32_t b = 0; b < mesh->getMeshBufferCount(); ++b) {
      ForEachBufferTriangle(mesh->getMeshBuffer(b), [&](const triangle3df& triangle) {
        vector3df point;
        if (!CrossFacingTriangle(triangle, local, point)) return;
        world.transformVect(point);
        const float d = point.getDistanceFromSQ(ray.start);
        if (!found || d < best) best = d;
        found = true;
      });
    }
  }
  if (!found || best >= distance) return false;
  distance = best;
  return true;
}

}  // namespace

bool CLevelManager::GetPickingRay(int x, int y, line3df& ray) {
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::scene::CSceneManager* scene = device ? device->GetSceneManager() : nullptr;
  if (scene == nullptr || !scene->getActiveCamera() || scene->getSceneCollisionManager() == nullptr) return false;
  ray = scene->getSceneCollisionManager()->getRayFromScreen(orvane::core::position2di(x, y));
  return true;
}

void CLevelManager::ClearPickState() {
  m_collectedObjectIds.clear();
  m_collectedScreenPoints.clear();
  m_collectedCursor = 0;
  m_pickHits.clear();
  m_pickDistances.clear();
}

std::vector<int> CLevelManager::GetPickCandidates() const {
  std::vector<int> ids;
  ids.reserve(m_pickHits.size());
  for (int hit : m_pickHits)
    if (hit >= 0 && hit < static_cast<int>(m_collectedObjectIds.size())) ids.push_back(m_collectedObjectIds[hit]);
  return ids;
}

// One entry per object that a click can reach (it has a node that is no
// sky, is visible and is not frozen), in the order of GetAllObjects, and
// runs of consecutive entries with the box around their kept candidate
// boxes.
struct CLevelManager::SPickTable {
  enum EFlag : uint8_t {
    kCandidate = 1,  // taken by the frustum collection when in view
    kLiveBox = 2,    // box not kept: computed at every click
    kSceneRoot = 4,  // hits come from the meshes, not from the box
    kPlane = 8,      // flat: a segment missing the world box may still cross it
  };
  struct SEntry {
    aabbox3df worldBox;
    // Valid only through CurrentPickTable(): a scene change (a deletion among
    // them) makes the table again before the next read, so a pointer kept
    // from an earlier table may dangle.
    CLevelObject* object;
    int id;
    uint8_t flags;
  };
  struct SRun {
    aabbox3df box;
    size_t end;
    // False without kept candidate boxes or with a box that is not finite:
    // its entries are then tested one by one.
    bool bounded;
  };
  static constexpr size_t kRunLength = 64;
  std::vector<SEntry> entries;
  std::vector<SRun> runs;
  const CLevelObject* root = nullptr;
  uint64_t changeCount = 0;
  bool made = false;
};

namespace {

bool IsFiniteBox(const aabbox3df& box) {
  const vector3df& lo = box.MinCorner;
  const vector3df& hi = box.MaxCorner;
  return std::isfinite(lo.X) && std::isfinite(lo.Y) && std::isfinite(lo.Z) && std::isfinite(hi.X) &&
         std::isfinite(hi.Y) && std::isfinite(hi.Z);
}

bool IsFiniteFrustum(const orvane::scene::SViewFrustum& frustum) {
  for (const orvane::core::plane3df& plane : frustum.m_planes) {
    if (!std::isfinite(plane.Normal.X) || !std::isfinite(plane.Normal.Y) || !std::isfinite(plane.Normal.Z) ||
        !std::isfinite(plane.D))
      return false;
  }
  return true;
}

}  // namespace

const CLevelManager::SPickTable& CLevelManager::CurrentPickTable() {
  if (!m_pickTable) m_pickTable = std::make_shared<SPickTable>();
  SPickTable& table = *m_pickTable;
  if (table.made && table.root == m_pRoot && table.changeCount == GetSceneChangeCount()) return table;
  table.entries.clear();
  table.runs.clear();
  table.root = m_pRoot;
  table.changeCount = GetSceneChangeCount();
  table.made = true;
  std::vector<CLevelObject*>& walk = m_pickWalk;
  walk.clear();
  if (m_pRoot) GetAllObjects(walk, m_pRoot);
  for (CLevelObject* object : walk) {
    ISceneNode* node = object->GetSceneNode();
    if (node == nullptr || !object->IsVisible() || object->IsFrozen()) continue;
    const uint32_t type = node->getType();
    if (type == kPickingSkyNode) continue;
    SPickTable::SEntry entry{aabbox3df(), object, object->GetId(), 0};
    if (IsPickCandidate(object, -1)) entry.flags |= SPickTable::kCandidate;
    if (type == kSceneRootNode) entry.flags |= SPickTable::kSceneRoot;
    if (type == ESNT_EDITOR_PLANE) entry.flags |= SPickTable::kPlane;
    // Only the editor's own shape nodes report every change of their box;
    // the boxes of other nodes (models, lights, animated meshes) are taken
    // at each click.
    if (IsEditorNodeType(type))
      GetSceneNodeBox(node, entry.worldBox);
    else
      entry.flags |= SPickTable::kLiveBox;
    table.entries.push_back(entry);
  }
  for (size_t begin = 0; begin < table.entries.size(); begin += SPickTable::kRunLength) {
    SPickTable::SRun run{aabbox3df(), std::min(begin + SPickTable::kRunLength, table.entries.size()), false};
    bool finite = true;
    for (size_t i = begin; i < run.end; ++i) {
      const SPickTable::SEntry& entry = table.entries[i];
      if ((entry.flags & (SPickTable::kCandidate | SPickTable::kLiveBox)) != SPickTable::kCandidate) continue;
      finite = finite && IsFiniteBox(entry.worldBox);
      if (run.bounded)
        run.box.addInternalBox(entry.worldBox);
      else
        run.box = entry.worldBox;
      run.bounded = true;
    }
    run.bounded = run.bounded && finite;
    table.runs.push_back(run);
  }
  return table;
}

void CLevelManager::SelectObjectAt(int x, int y, bool add) {
  line3df ray;
  const bool hasRay = GetPickingRay(x, y, ray);
  CSelectionManager* selection = CSelectionManager::GetSingleton();
  CLevelObject* current = selection ? selection->GetFirstSelected() : nullptr;
  float nearestDistance = kNoHitDistance;
  if (current == nullptr) m_lastPickDistance = 0.0f;

  ClearPickState();
  m_terrainHitIndex = -1;
  CLevelObject* nearestObject = current;
  // The collection of the candidates and the hit gathering in one pass over
  // the kept table: an object is collected before its own hits come, and
  // its own collection is all its hits look up.
  if (m_pRoot && hasRay) CollectHitsOfObject(m_pRoot, ray, &nearestDistance, &nearestObject, m_lastPickDistance);
  const SPickTable& table = CurrentPickTable();
  const orvane::scene::SViewFrustum* frustum = ActiveViewFrustum();
  const bool judgeRuns = frustum != nullptr && IsFiniteFrustum(*frustum);
  size_t i = 0;
  for (const SPickTable::SRun& run : table.runs) {
    // A run's box wholly inside the frustum holds only kept boxes that are
    // not outside, one wholly outside (behind a plane) only boxes that are:
    // the distance to a plane only grows towards the box's far corner, in
    // floats too. Between the two, each box is tested.
    orvane::u32 verdict = orvane::scene::ECR_PARTIAL;
    if (judgeRuns && run.bounded) verdict = orvane::scene::testBoxAgainstFrustumPlanes(run.box, *frustum, 0x3Fu);
    for (; i < run.end; ++i) {
      const SPickTable::SEntry& entry = table.entries[i];
      const bool candidate = frustum != nullptr && (entry.flags & SPickTable::kCandidate) != 0;
      // A scene root's hits come from its meshes, not from its box.
      if ((entry.flags & SPickTable::kSceneRoot) != 0 && !candidate) {
        if (hasRay) CollectHitsOfObject(entry.object, ray, &nearestDistance, &nearestObject, m_lastPickDistance);
        continue;
      }
      if (!candidate && !hasRay) continue;
      aabbox3df liveBox;
      const aabbox3df* worldBox = &entry.worldBox;
      const bool live = (entry.flags & SPickTable::kLiveBox) != 0;
      if (live) {
        GetSceneNodeBox(entry.object->GetSceneNode(), liveBox);
        worldBox = &liveBox;
      }
      if (candidate) {
        if (live || verdict == orvane::scene::ECR_PARTIAL)
          CollectInFrustum(entry.id, *worldBox, *frustum);
        else if (verdict == orvane::scene::ECR_INSIDE)
          m_collectedObjectIds.push_back(entry.id);
      }
      if (!hasRay) continue;
      // Every hit of a box-bounded node lies in its world box.
      if ((entry.flags & (SPickTable::kSceneRoot | SPickTable::kPlane)) == 0 && !worldBox->intersectsSegment(ray))
        continue;
      CollectHitsOfObject(entry.object, ray, &nearestDistance, &nearestObject, m_lastPickDistance, worldBox);
    }
  }
  ChooseHit(current, add, &nearestDistance);
  m_lastPickDistance =
      (nearestObject != nullptr && nearestDistance < kNoHitDistance) ? nearestDistance : 0.0f;

  if (!add) {
    if (selection) selection->ClearSelection();
    if (m_pObjectsExplorer) m_pObjectsExplorer->UnselectAll();
  }
  CLevelCanvas* canvas = GetActiveLevelCanvas();
  if (canvas == nullptr) return;
  if (m_pickHits.size() < 2)
    canvas->TogglePickedSelection();
  else
    canvas->ShowPickMenu(x, y);
}

void CLevelManager::CollectHits(CLevelObject* object, const line3df& ray, float* nearestDistance,
                                CLevelObject** nearestObject, float minimumDistance) {
  if (object == nullptr) return;
  // The object, then its subtree in child order, parents first; deep trees
  // are walked without recursion.
  std::vector<CLevelObject*>& subtree = m_pickWalk;
  subtree.clear();
  GetAllObjects(subtree, object);
  CollectHitsOfObject(object, ray, nearestDistance, nearestObject, minimumDistance);
  for (CLevelObject* child : subtree)
    CollectHitsOfObject(child, ray, nearestDistance, nearestObject, minimumDistance);
}

void CLevelManager::CollectHitsOfObject(CLevelObject* object, const line3df& ray, float* nearestDistance,
                                        CLevelObject** nearestObject, float minimumDistance,
                                        const aabbox3df* worldBox) {
  ISceneNode* node = object->GetSceneNode();
  if (!object->IsVisible() || object->IsFrozen() || node == nullptr) return;
  const uint32_t type = node->getType();
  if (type == kPickingSkyNode) return;

  // A terrain draws its tiles itself and answers rays with its own test.
  if (IsTerrainObject(object) && object->HasTreeQuery()) {
    vector3df point;
    triangle3df triangle;
    if (object->GetTreeQuery()(ray.start, ray.end, point, triangle))
      AddHit(object, nearestObject, nearestDistance, point.getDistanceFromSQ(ray.start), minimumDistance);
    return;
  }

  if (type == kSceneRootNode) {
    float distance = kNoHitDistance;
    bool hit = HitTestMeshNode(node, ray, &distance, object->IsVisible());
    if (!hit && IsCollisionShown()) hit = HitTestMeshNode(object->GetCollisionNode(), ray, &distance, true);
    if (hit) AddHit(object, nearestObject, nearestDistance, distance, minimumDistance);
    return;
  }

  // Whatever the node's kind, its hits lie in its box: a segment that
  // misses the box in the world is done with at once.
  aabbox3df ownBox;
  if (worldBox == nullptr) {
    GetSceneNodeBox(node, ownBox);
    worldBox = &ownBox;
  }
  if (type != ESNT_EDITOR_PLANE && !worldBox->intersectsSegment(ray)) return;
  matrix4 inverse;
  if (!GetNodeInverse(node, inverse)) return;
  const line3df local = ToLocal(inverse, ray);
  const aabbox3df& box = node->getBoundingBox();
  if (IsEditorNodeType(type)) {
    // A ray from inside a solid shape would hit its far side; planes have
    // no inside. A solid's triangles lie in its box: a segment that misses
    // the box misses them all.
    if (type != ESNT_EDITOR_PLANE && (box.isPointInside(local.start) || !box.intersectsSegment(local))) return;
    std::vector<triangle3df> triangles;
    GetEditorNodeTriangles(node, triangles);
    const matrix4& world = node->getAbsoluteTransformation();
    for (const triangle3df& triangle : triangles) {
      vector3df point;
      if (!CrossFacingTriangle(triangle, local, point)) continue;
      world.transformVect(point);
      AddHit(object, nearestObject, nearestDistance, point.getDistanceFromSQ(ray.start), minimumDistance);
    }
    return;
  }
  if (!box.intersectsSegment(local)) return;
  vector3df corners[8];
  box.getEdges(corners);
  const matrix4& world = node->getAbsoluteTransformation();
  for (vector3df& corner : corners) {
    world.transformVect(corner);
    AddHit(object, nearestObject, nearestDistance, corner.getDistanceFromSQ(ray.start), minimumDistance);
  }
}

bool CLevelManager::HitTestMeshNode(ISceneNode* node, const line3df& ray, float* distance, bool enabled) {
  if (!enabled || node == nullptr) return false;
  // The node, then its children in order, depth first; the first hit ends
  // the walk.
  std::vector<ISceneNode*> pending{node};
  while (!pending.empty()) {
    ISceneNode* current = pending.back();
    pending.pop_back();
    if (orvane::scene::isColladaMeshType(current->getType()) && HitColladaMeshNode(current, ray, *distance))
      return true;
    std::vector<ISceneNode*> children;
    for (ISceneNode& child : current->getChildren()) children.push_back(&child);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return false;
}

void CLevelManager::AddHit(CLevelObject* object, CLevelObject** nearestObject, float* nearestDistance,
                           float distance, float minimumDistance) {
  if ((*nearestDistance > distance && distance > minimumDistance) || IsTerrainObject(*nearestObject)) {
    *nearestObject = object;
    if (!IsShowMenuOnSelect()) *nearestDistance = distance;
  }
  const int index = FindCollectedIndex(object->GetId());
  if (index < 0) return;
  if (IsTerrainObject(object)) m_terrainHitIndex = index;
  if (std::find(m_pickHits.begin(), m_pickHits.end(), index) != m_pickHits.end()) return;
  m_pickHits.push_back(index);
  m_pickDistances.push_back(distance);
}

int CLevelManager::FindCollectedIndex(int id) {
  const size_t count = m_collectedObjectIds.size();
  for (size_t k = 0; k < count; ++k) {
    const size_t i = (m_collectedCursor + k) % count;
    if (m_collectedObjectIds[i] == id) {
      m_collectedCursor = i;
      return static_cast<int>(i);
    }
  }
  return -1;
}

void CLevelManager::SortHits() {
  // Adjacent swaps until a pass swaps nothing: equal distances keep their
  // order.
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (size_t i = 0; i + 1 < m_pickDistances.size(); ++i) {
      if (m_pickDistances[i] > m_pickDistances[i + 1]) {
        std::swap(m_pickDistances[i], m_pickDistances[i + 1]);
        std::swap(m_pickHits[i], m_pickHits[i + 1]);
        swapped = true;
      }
    }
  }
}

int CLevelManager::FindHitIndex(const CLevelObject* object) const {
  if (object == nullptr) return -1;
  for (size_t i = 0; i < m_pickHits.size(); ++i) {
    const int hit = m_pickHits[i];
    if (hit >= 0 && hit < static_cast<int>(m_collectedObjectIds.size()) &&
        m_collectedObjectIds[hit] == object->GetId())
      return static_cast<int>(i);
  }
  return -1;
}

void CLevelManager::ChooseHit(CLevelObject* current, bool add, float* distance) {
  SortHits();
  const int c = FindHitIndex(current);
  const int n = static_cast<int>(m_pickHits.size());
  if (IsShowMenuOnSelect() || n < 2) return;
  int i = 0;
  if (c >= 0 && !add) i = (c + n + 1) % n;
  // The terrain is passed over for the hit after it.
  if (m_pickHits[i] == m_terrainHitIndex) i = (i + 1) % n;
  *distance = m_pickDistances[i];
  const int chosen = m_pickHits[i];
  m_pickHits.assign(1, chosen);
  m_pickDistances.assign(1, *distance);
}

void CLevelManager::SelectObject(CLevelObject* object) {
  if (object == nullptr) return;
  CSelectionManager* selection = CSelectionManager::GetSingleton();
  if (selection == nullptr) return;
  if (!selection->IsSelected(object)) {
    selection->Select(object);
    if (m_pObjectsExplorer) m_pObjectsExplorer->SelectObjectItem(object);
  }
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (settings != nullptr && settings->IsInsertObjectClone() && selection->GetSelectionCount() > 0)
    SetPreviewFromObject(selection->GetFirstSelected());
}

bool CLevelManager::DeselectObject(CLevelObject* object) {
  CSelectionManager* selection = CSelectionManager::GetSingleton();
  if (object == nullptr || selection == nullptr || !selection->IsSelected(object)) return false;
  selection->Deselect(object);
  if (m_pObjectsExplorer) m_pObjectsExplorer->DeselectObjectItem(object);
  return true;
}
