// Inserting objects from templates, duplicating the selection, the insert
// preview and snapping the selection onto collision geometry.
#include <cmath>
#include <cstdint>

#include "Components/BaseProperty.h"
#include "Components/TextProperties.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "IO/MemoryStream.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "ObjectExplorer/ObjectsExplorerTree.h"
#include "Utils/Utils.h"
#include "orvane/scene/ISceneNode.h"
#include "platform/dialogs.h"
#include "tbx/core/msRandom.h"

using orvane::core::line3df;
using orvane::core::quaternion;
using orvane::core::vector3df;

namespace {

const double kDegreesToRadians = 3.14159265358979323846 / 180.0;
// Snapped objects stay this far off the surface they land on; a point less
// than kSnapBelowLimit above the object counts as below it.
constexpr float kSnapClearance = 0.01f;
constexpr float kSnapBelowLimit = 0.001f;
constexpr int kStreamCapacity = 1024;

// A random offset setting; below 1 the formulas have no range, so it counts
// as 1.
int64_t RandomOffset(int value) { return value < 1 ? 1 : value; }

// A label accepts a template when it is "*" or the template's name contains
// it.
bool LabelMatches(const wxString& label, const CGameObjectTemplate* objectTemplate) {
  // Contains is a case-sensitive substring test, so the label "Waypoint" accepts a template named
  // "Waypoint_Small" but not "waypoint_small".
  return label == "*" || objectTemplate->GetName().Contains(label);
}

// Runs body with the object's undo recording off: the preview is no part of
// the level's history.
template <class Body>
void WithoutUndo(CLevelObject* object, Body body) {
  // The earlier setting is put back instead of plain true, so a call on an object whose recording
  // was already off leaves it off.
  const bool was = object->SetUndoRecording(false);
  body();
  object->SetUndoRecording(was);
}

}  // namespace

quaternion CLevelManager::MakeRandomRotation() {
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  const int64_t offset = RandomOffset(settings ? settings->GetRandomRotateOffset() : 1);
  // The angle is whole degrees from -offset to offset - 1, wrapped into a turn. With an offset of
  // 30 the sum runs from 330 to 389, and the remainder makes that 330 to 359 and 0 to 29.
  const int64_t angle = ((360 - offset) + tbx::MsRand() % (2 * offset)) % 360;
  return quaternion(0.0f, 0.0f, static_cast<float>(static_cast<double>(angle) * kDegreesToRadians));
}

vector3df CLevelManager::MakeRandomScale() {
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  const int64_t offset = RandomOffset(settings ? settings->GetRandomScaleOffset() : 1);
  // An offset of 20 gives 80 to 119 percent, so a factor from 0.80 to 1.19. One value serves all
  // three axes, which keeps the object's proportions. The 64-bit type keeps 2 * offset from
  // overflowing for a large setting.
  const int64_t percent = (100 - offset) + tbx::MsRand() % (2 * offset);
  const float value = static_cast<float>(static_cast<double>(percent) / 100.0);
  return vector3df(value, value, value);
}

// Tries three answers in turn: the collision point along the picking ray, the place where the
// ray's line meets the plane Z = 0, and the middle of the ray. It therefore returns a point in
// every case, and callers get no sign of which one they received.
vector3df CLevelManager::GetPointUnderMouse(int x, int y) {
  // Both ends start equal so that a ray GetPickingRay leaves untouched can be recognised below.
  // Such a ray skips the collision query and the plane, and the result is the origin.
  line3df ray(vector3df(0.0f, 0.0f, 0.0f), vector3df(0.0f, 0.0f, 0.0f));
  GetPickingRay(x, y, ray);
  const vector3df& s = ray.start;
  const vector3df& e = ray.end;
  vector3df hit;
  // Without a camera the segment is empty: there is nothing to query.
  if (CCollisionManager* collisions = GetCollisionManager())
    if (s != e && collisions->GetCollisionPoint(s, e, hit)) return hit;
  // Equal heights would divide by zero below: a level ray either never meets the plane or lies
  // wholly in it.
  if (s.Z != e.Z) {
    // t is the share of the way from start to end at which Z becomes 0. From Z = 10 to Z = -30 it
    // is 10 / 40 = 0.25. It isn't clamped: from 10 to 5 it is 2, a point beyond the end of the
    // segment.
    const float t = s.Z / (s.Z - e.Z);
    return vector3df(s.X - (s.X - e.X) * t, s.Y - (s.Y - e.Y) * t, 0.0f);
  }
  return (s + e) * 0.5f;
}

// The preview is rebuilt only when the template's id changes, so the random rotation and scale are
// drawn once and hold still while the mouse moves. A null template builds nothing and just moves
// the preview there is, such as one made by SetPreviewFromObject.
void CLevelManager::UpdateInsertPreview(int x, int y, CGameObjectTemplate* libraryTemplate, bool randomRotation,
                                        bool randomScale) {
  if (libraryTemplate != nullptr &&
      (m_pInsertPreview == nullptr || m_pInsertPreview->GetTemplate() == nullptr ||
       m_pInsertPreview->GetTemplate()->GetId() != libraryTemplate->GetId())) {
    // Clearing comes before the terrain test, so switching to a terrain template leaves no preview
    // at all.
    ClearInsertPreview();
    if (!libraryTemplate->IsTerrain()) {
      m_pInsertPreview = new CLevelObject(kPreviewId, libraryTemplate, false, nullptr);
      // The preview never takes part in collision queries: the insert ray
      // would land on it.
      m_pInsertPreview->DisableCollision();
      WithoutUndo(m_pInsertPreview, [&] {
        if (randomRotation) m_pInsertPreview->SetRotation(MakeRandomRotation(), true, true);
        if (randomScale) m_pInsertPreview->SetScale(MakeRandomScale(), true, true);
      });
    }
  }
  const vector3df point = GetPointUnderMouse(x, y);
  if (m_pInsertPreview) WithoutUndo(m_pInsertPreview, [&] { m_pInsertPreview->SetPosition(point, true, true); });
}

// The manager owns the preview. The pointer must be nulled because the other methods test it to
// learn whether a preview exists; a second call then does nothing.
void CLevelManager::ClearInsertPreview() {
  delete m_pInsertPreview;
  m_pInsertPreview = nullptr;
}

// Builds the preview as a copy of an existing object by writing it to a memory stream and reading
// it back. The old preview goes first, so a null object, a terrain or a failed copy leaves none.
void CLevelManager::SetPreviewFromObject(CLevelObject* object) {
  ClearInsertPreview();
  if (object == nullptr || (object->GetTemplate() && object->GetTemplate()->IsTerrain())) return;
  auto* preview = new CLevelObject();
  CMemoryStream stream(kStreamCapacity);
  // The string table calls go in pairs around the two halves: Begin and End enclose the writing,
  // ReadStringTable must succeed before Deserialize is tried, and ClearStringTable runs whether or
  // not the copy worked.
  stream.BeginStringTable(false);
  const bool written = object->Serialize(stream);
  stream.EndStringTable();
  const bool read = written && stream.ReadStringTable() && preview->Deserialize(stream);
  stream.ClearStringTable();
  if (!read) {
    delete preview;
    return;
  }
  m_pInsertPreview = preview;
  preview->DisableCollision();
  // The id is set after reading, so the preview doesn't keep one that came with the source
  // object's data.
  WithoutUndo(preview, [preview] { preview->SetId(kPreviewId); });
  // Neither the copied parent nor the children: the preview is in no tree,
  // and the parent may go with the next cleared level.
  preview->DetachChildren();
  preview->LinkToParent(nullptr);
  preview->UnmarkSelected();
}

CLevelObject* CLevelManager::InsertObjectAt(int x, int y, CGameObjectTemplate* libraryTemplate,
                                            bool randomRotation, bool randomScale) {
  if (libraryTemplate == nullptr) return nullptr;
  const vector3df position = GetPointUnderMouse(x, y);
  quaternion rotation;
  vector3df scale(1.0f, 1.0f, 1.0f);
  // The new object takes what the preview showed; the preview shows the
  // next random values.
  if (randomRotation) {
    if (m_pInsertPreview) {
      rotation = m_pInsertPreview->GetRotation();
      WithoutUndo(m_pInsertPreview, [&] { m_pInsertPreview->SetRotation(MakeRandomRotation(), true, true); });
    } else {
      rotation = MakeRandomRotation();
    }
  }
  // Order matters: a random scale chosen below replaces whatever GetSyncScale put here, while
  // without one this value goes to the new object.
  libraryTemplate->GetSyncScale(scale);
  if (randomScale) {
    if (m_pInsertPreview) {
      scale = m_pInsertPreview->GetScale();
      WithoutUndo(m_pInsertPreview, [&] { m_pInsertPreview->SetScale(MakeRandomScale(), true, true); });
    } else {
      scale = MakeRandomScale();
    }
  }
  return CreateObjectAt(libraryTemplate, position, rotation, scale);
}

CLevelObject* CLevelManager::CreateObjectAt(const wxString& templateName, const vector3df& position,
                                            const quaternion& rotation, const vector3df& scale) {
  CGameObjectsManager* library = CGameObjectsManager::GetSingleton();
  CGameObjectTemplate* libraryTemplate = library ? library->FindTemplate(templateName) : nullptr;
  // A missing library and an unknown name end the same way, with a log entry and null, so callers
  // must check the result.
  if (libraryTemplate == nullptr) {
    EditorLogError("Create object: there is no template \"" + templateName + "\"");
    return nullptr;
  }
  return CreateObjectAt(libraryTemplate, position, rotation, scale);
}

// Creates the object, puts it in the tree, places it, loads its mesh, attaches it and selects it.
// The tree comes first because the parent is read back from the object when it is attached.
// Nothing returns between Freeze and Thaw; an early exit added there would leave the explorer
// frozen.
CLevelObject* CLevelManager::CreateObjectAt(CGameObjectTemplate* libraryTemplate, const vector3df& position,
                                            const quaternion& rotation, const vector3df& scale) {
  if (libraryTemplate == nullptr) return nullptr;
  if (m_pObjectsExplorer) m_pObjectsExplorer->Freeze();
  const int id = GenerateObjectId();
  auto* object = new CLevelObject(id, libraryTemplate, false, nullptr);
  // Without an explorer the object goes under the root.
  if (m_pObjectsExplorer)
    m_pObjectsExplorer->AddObjectItem(object);
  else
    CreateRoot()->AddChild(object);
  object->SetPosition(position, true, true);
  object->SetRotation(rotation, true, true);
  object->SetScale(scale, true, true);
  object->LoadMesh(true);
  object->AttachBuiltinObjects();
  AttachNewObject(object->GetParent() ? object->GetParent() : CreateRoot(), object);
  // Must run before SelectCreatedObject: the links are made from the objects selected until now,
  // and that call clears the selection.
  AutoLinkWaypoint(object);
  SelectCreatedObject(object);
  if (m_pObjectsExplorer) m_pObjectsExplorer->Thaw();
  return object;
}

// Selection manager and explorer each keep a selection of their own, so both are cleared and then
// both are given the new object. Either may be absent.
void CLevelManager::SelectCreatedObject(CLevelObject* object) {
  CSelectionManager* selection = CSelectionManager::GetSingleton();
  if (selection) selection->ClearSelection();
  if (m_pObjectsExplorer) m_pObjectsExplorer->UnselectAll();
  if (orvane::scene::ISceneNode* node = object->GetSceneNode()) node->onAnimate(0.0f);
  if (selection) selection->Select(object);
  if (m_pObjectsExplorer) m_pObjectsExplorer->SelectObjectItem(object);
}

void CLevelManager::AutoLinkWaypoint(CLevelObject* object) {
  const CGameObjectTemplate* own = object->GetTemplate();
  if (own == nullptr) return;
  // The new object counts as a waypoint when one of its link properties has the label "Waypoint"
  // and its own template's name contains that word too. Any other object leaves here without links
  // or a warning.
  bool waypoint = false;
  for (const CBaseProperty* property : own->GetProperties())
    if (IsLinkProperty(property))
      for (const wxString& label : property->GetLabels())
        waypoint = waypoint || (label == "Waypoint" && LabelMatches(label, own));
  if (!waypoint) return;

  const CSelectionManager* selection = CSelectionManager::GetSingleton();
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  bool linked = false;
  if (selection)
    for (const SSelectionEntry& entry : selection->GetSelection()) {
      CLevelObject* source = entry.object;
      CGameObjectTemplate* sourceTemplate = source->GetTemplate();
      if (sourceTemplate == nullptr) continue;
      // Starting at true blocks every "Waypoint" link when the setting is off or there are no
      // settings. Otherwise each selected source gets one such link at most, as the flag starts
      // anew for each.
      bool linkedOnce = !(settings && settings->IsAutolinkWaypoints());
      for (CBaseProperty* property : sourceTemplate->GetProperties()) {
        if (!IsLinkProperty(property)) continue;
        auto* link = static_cast<CObjectProperty*>(property);
        // -1 marks a link that isn't set; a link that already points to an object is kept.
        if (link->GetValue() != -1) continue;
        const wxString* match = nullptr;
        for (const wxString& label : link->GetLabels())
          if (LabelMatches(label, sourceTemplate)) {
            match = &label;
            break;
          }
        if (match == nullptr) continue;
        // The limit looks at the label matched first. For a property whose labels are "*" and then
        // "Waypoint" that is "*", so the limit doesn't apply to it.
        if (*match == "Waypoint") {
          if (linkedOnce) continue;
          linkedOnce = true;
        }
        link->SetValue(object->GetId());
        linked = true;
      }
    }
  if (linked)
    RefreshLinks(nullptr);
  else
    EditorLogWarning(wxString::Format(" Object: %d cannot be auto linked", object->GetId()));
}

// Copies only the first selected object, however many are selected. Unlike CreateObjectAt it makes
// no waypoint links. Without a random rotation or scale the copy keeps the values read from the
// original.
CLevelObject* CLevelManager::DuplicateSelectionAt(int x, int y, bool randomRotation, bool randomScale) {
  CSelectionManager* selection = CSelectionManager::GetSingleton();
  CLevelObject* first = selection ? selection->GetFirstSelected() : nullptr;
  if (first == nullptr) return nullptr;
  auto* copy = new CLevelObject();
  CMemoryStream stream(kStreamCapacity);
  const bool written = first->Serialize(stream);
  // Writing leaves the stream at its end, so it has to go back to the start before the copy can
  // read.
  stream.Seek(0);
  if (!written || !copy->Deserialize(stream)) {
    delete copy;
    return nullptr;
  }
  // Comes after Deserialize so that the copy gets an id of its own. A failed copy has returned by
  // now, before an id is drawn or the tree is touched.
  copy->SetId(GenerateObjectId());
  // Children are not duplicated; the copy's place in the tree is set below.
  copy->DetachChildren();
  copy->LinkToParent(nullptr);
  copy->UnmarkSelected();
  const vector3df position = GetPointUnderMouse(x, y);
  if (m_pObjectsExplorer) {
    // The copy goes under the same tree parent as the original; if the original has no item, it is
    // added like a new object.
    const wxTreeItemId item = m_pObjectsExplorer->FindItemByObject(m_pObjectsExplorer->GetRootItem(), first);
    if (item.IsOk())
      m_pObjectsExplorer->InsertObjectItem(m_pObjectsExplorer->GetItemParent(item), copy, -1);
    else
      m_pObjectsExplorer->AddObjectItem(copy);
  } else {
    (first->GetParent() ? first->GetParent() : CreateRoot())->AddChild(copy);
  }
  copy->SetPosition(position, true, true);
  if (randomRotation) {
    if (m_pInsertPreview) {
      copy->SetRotation(m_pInsertPreview->GetRotation(), true, true);
      WithoutUndo(m_pInsertPreview, [&] { m_pInsertPreview->SetRotation(MakeRandomRotation(), true, true); });
    } else {
      copy->SetRotation(MakeRandomRotation(), true, true);
    }
  }
  if (randomScale) {
    if (m_pInsertPreview) {
      copy->SetScale(m_pInsertPreview->GetScale(), true, true);
      WithoutUndo(m_pInsertPreview, [&] { m_pInsertPreview->SetScale(MakeRandomScale(), true, true); });
    } else {
      copy->SetScale(MakeRandomScale(), true, true);
    }
  }
  copy->LoadMesh(true);
  AttachNewObject(copy->GetParent() ? copy->GetParent() : CreateRoot(), copy);
  SelectCreatedObject(copy);
  return copy;
}

void CLevelManager::SnapSelectionToCollision() {
  CSelectionManager* selection = CSelectionManager::GetSingleton();
  CCollisionManager* collisions = GetCollisionManager();
  if (selection == nullptr) return;
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  const float reach = static_cast<float>(RandomOffset(settings ? settings->GetSnapCollisionOffset() : 1));
  std::vector<CLevelObject*> objects;
  // The loop below works on its own list, so a selection that changes while objects move or a
  // message box is open can't disturb the iteration.
  for (const SSelectionEntry& entry : selection->GetSelection()) objects.push_back(entry.object);
  for (CLevelObject* object : objects) {
    vector3df position = object->GetPosition();
    // Otherwise the vertical query, which runs through the object's own position, could hit the
    // object itself. Collision is turned on again at the end of the pass, on both the found and
    // the not found path.
    object->DisableCollision();
    std::vector<vector3df> points;
    if (collisions)
      collisions->GetAllCollisionPoints(vector3df(position.X, position.Y, position.Z + reach),
                                        vector3df(position.X, position.Y, position.Z - reach), points);
    // Only points within reach count: the query returns crossings anywhere
    // on the line.
    bool below = false;
    bool above = false;
    float belowD = 0.0f;
    float aboveD = 0.0f;
    for (const vector3df& point : points) {
      const float d = point.Z - position.Z;
      if (std::fabs(d) > reach) continue;
      // d is the signed height of the point over the object. Of the points below, the greatest d
      // is the nearest; of those above, the smallest.
      if (d <= kSnapBelowLimit) {
        if (!below || d >= belowD) belowD = d;
        below = true;
      } else {
        if (!above || d <= aboveD) aboveD = d;
        above = true;
      }
    }
    if (below || above) {
      // The nearer side wins, and a tie goes to the point above. For an object at 5 with points at
      // 3 and 6, belowD is -2 and aboveD is 1, so it moves to 6 - 0.01 = 5.99, just under the
      // upper surface. With the point at 3 alone it lands at 3.01.
      if (below && (!above || aboveD > -belowD))
        position.Z += belowD + kSnapClearance;
      else
        position.Z += aboveD - kSnapClearance;
      object->SetPosition(position, true, true);
    } else {
      platform::dialogs::MessageBoxRequest request;
      request.caption = "Snap To Collision";
      request.text = ("Can't find collision to snap object " + object->GetName()).utf8_string();
      platform::dialogs::ShowMessageBox(request);
    }
    object->EnableCollision();
  }
  selection->NotifySelectionChanged();
}
