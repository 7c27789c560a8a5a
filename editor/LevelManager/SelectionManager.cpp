// The selection manager: selection changes, passes, the selection's box and
// centre, transforms of the whole selection and the inspector notifications.
#include "LevelManager/SelectionManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/LevelWindow.h"
#include "LightBuilder/LightBuilder.h"
#include "MainWindow/EditorProperties.h"
#include "UndoRedo/UndoManager.h"
#include "tbx/core/assert.h"

namespace {

// Holds the ordered selection, tells inspectors when it changes, and applies transforms to all its
// objects. The same object may have several entries; m_entryOf maps it to its first entry and its
// entry count, and must be updated with every change to m_selection. Select, Deselect and
// ClearSelection notify at once, while a pass (BeginSelectionPass, SelectInPass for each object,
// EndSelectionPass) notifies once at its end. The index keeps iterators into m_selection, so they
// must stay valid while other entries come and go.
CSelectionManager* sSelectionManager = nullptr;

// All three sides must be within the tolerance, so a flat box, such as a plane with no height,
// still counts as a real one.
bool IsSelectionPointBox(const orvane::core::aabbox3df& box) {
  constexpr float kTolerance = 1e-6f;
  return std::fabs(box.MaxCorner.X - box.MinCorner.X) <= kTolerance &&
         std::fabs(box.MaxCorner.Y - box.MinCorner.Y) <= kTolerance &&
         std::fabs(box.MaxCorner.Z - box.MinCorner.Z) <= kTolerance;
}

bool IsSelectable(const CLevelObject* object) { return object && !object->IsFrozen() && object->IsVisible(); }

}  // namespace

CSelectionManager::CSelectionManager()
    : m_notifyDepth(0), m_inspectorGaps(false), m_pass(0), m_changed(false) {
  TBX_ASSERT_MSG(sSelectionManager == nullptr, "0 == Singleton");
  sSelectionManager = this;
}

CSelectionManager::~CSelectionManager() {
  TBX_ASSERT_MSG(sSelectionManager != nullptr, "Singleton");
  // Cleared only if it still points here, so destroying one manager cannot drop another that has
  // since registered itself.
  if (sSelectionManager == this) sSelectionManager = nullptr;
}

CSelectionManager* CSelectionManager::GetSingleton() { return sSelectionManager; }

bool CSelectionManager::Exists() { return sSelectionManager != nullptr; }

// The pointer is kept and called later, so an inspector must be removed before it is destroyed.
// One added twice is called twice, and RemoveInspector takes out one registration at a time.
void CSelectionManager::AddInspector(CLevelObjectInspector* inspector) {
  if (inspector) m_inspectors.push_back(inspector);
}

void CSelectionManager::RemoveInspector(CLevelObjectInspector* inspector) {
  if (!inspector) return;
  const auto found = std::find(m_inspectors.begin(), m_inspectors.end(), inspector);
  if (found == m_inspectors.end()) return;
  // A notification walks the list by index: leave a gap instead of moving
  // the inspectors it has still to call.
  if (m_notifyDepth > 0) {
    *found = nullptr;
    m_inspectorGaps = true;
  } else {
    m_inspectors.erase(found);
  }
}

// Gaps left by removals during a notification are not counted.
int CSelectionManager::GetInspectorCount() const {
  return static_cast<int>(m_inspectors.size() -
                          std::count(m_inspectors.begin(), m_inspectors.end(), nullptr));
}

// Inspectors registered during the walk are told from the next notification
// on; inspectors removed during it are not called again.
template <class Call>
void CSelectionManager::ForEachInspector(Call call) {
  // The count is fixed here and the list is read by index, because a call may add inspectors and
  // so move the vector's storage.
  const size_t count = m_inspectors.size();
  ++m_notifyDepth;
  for (size_t i = 0; i < count; ++i)
    if (CLevelObjectInspector* inspector = m_inspectors[i]) call(inspector);
  // Only the outermost walk closes the gaps. A nested one, going from depth 2 to 1, would shift
  // entries under the walk still running around it.
  if (--m_notifyDepth == 0 && m_inspectorGaps) {
    m_inspectors.erase(std::remove(m_inspectors.begin(), m_inspectors.end(), nullptr), m_inspectors.end());
    m_inspectorGaps = false;
  }
}

void CSelectionManager::NotifyPropertyChanged(CLevelObject* object, CBaseProperty* property,
                                              const void* sender) {
  // Changes sent by the manager itself are not passed on to the inspectors.
  if (sender == this) return;
  // The centre is updated before the inspectors are called, so that they can read the new one.
  if (property && property->HasSyncFlags(static_cast<uint32_t>(SYNC_POSITION), 0)) UpdateSelectionCentre();
  ForEachInspector(
      [&](CLevelObjectInspector* inspector) { inspector->OnPropertyChanged(object, property, sender); });
}

void CSelectionManager::NotifySelectionChanged() {
  UpdateSelectionCentre();
  ForEachInspector([](CLevelObjectInspector* inspector) { inspector->OnSelectionChanged(); });
  if (CLevelManager* levelManager = CLevelManager::GetSingleton()) levelManager->SetLinkDisplayDirty(true);
}

void CSelectionManager::Select(CLevelObject* object) {
  if (!IsSelectable(object)) return;
  object->MarkSelected();
  // Pass 0 comes before any real pass, as BeginSelectionPass raises m_pass to at least 1. The
  // entry is thus dropped at the next pass's end unless it is confirmed.
  m_selection.push_back({object, 0});
  // A new object enters with count 0 and is raised to 1. For one already selected, try_emplace
  // changes nothing, so its first entry stays indexed and the count goes from 1 to 2.
  ++m_entryOf.try_emplace(object, SEntryIndex{std::prev(m_selection.end()), 0}).first->second.count;
  NotifySelectionChanged();
}

// Takes out one entry, the object's first, so an object selected twice stays selected.
void CSelectionManager::Deselect(CLevelObject* object) {
  if (!object) return;
  object->UnmarkSelected();
  const auto indexed = m_entryOf.find(object);
  if (indexed == m_entryOf.end()) return;
  SEntryIndex& index = indexed->second;
  auto next = m_selection.erase(index.first);
  if (--index.count == 0) {
    m_entryOf.erase(indexed);
  } else {
    while (next->object != object) ++next;
    // A count above zero means a later entry exists, so the search ends before the list does. With
    // A, B, A, removing the first A starts at B and makes the last A the indexed one.
    index.first = next;
  }
  NotifySelectionChanged();
}

// Unlike Deselect, this takes out every entry of the object, with one unmark for each.
void CSelectionManager::RemoveFromSelection(CLevelObject* object) {
  if (m_selection.empty()) return;
  // An object missing from the index has no entries, which saves walking the list.
  if (m_entryOf.erase(object) > 0) {
    for (auto it = m_selection.begin(); it != m_selection.end();) {
      if (it->object == object) {
        object->UnmarkSelected();
        it = m_selection.erase(it);
        m_changed = true;
      } else {
        ++it;
      }
    }
  }
  // The flag is not cleared first: it still holds what earlier removals left
  // until the next pass begins.
  if (m_changed) NotifySelectionChanged();
}

void CSelectionManager::ClearSelection() {
  if (m_selection.empty()) return;
  for (const SSelectionEntry& entry : m_selection)
    if (entry.object) entry.object->UnmarkSelected();
  m_selection.clear();
  m_entryOf.clear();
  m_changed = true;
  NotifySelectionChanged();
}

// A new number makes all present entries outdated without touching them. If A and B are selected
// and the pass confirms B and adds C, EndSelectionPass drops A and leaves B, C.
void CSelectionManager::BeginSelectionPass() {
  ++m_pass;
  m_changed = false;
}

void CSelectionManager::SelectInPass(CLevelObject* object) {
  if (!IsSelectable(object)) return;
  // The object's first entry is the one confirmed; later ones go at the
  // pass's end.
  const auto indexed = m_entryOf.find(object);
  if (indexed != m_entryOf.end()) {
    // Confirming an entry is no change, so a pass that picks the same objects again sends no
    // notification.
    indexed->second.first->pass = m_pass;
    return;
  }
  object->MarkSelected();
  m_selection.push_back({object, m_pass});
  m_entryOf.emplace(object, SEntryIndex{std::prev(m_selection.end()), 1});
  m_changed = true;
}

void CSelectionManager::EndSelectionPass() {
  bool removed = false;
  for (auto it = m_selection.begin(); it != m_selection.end();) {
    if (it->pass != m_pass) {
      if (it->object) it->object->UnmarkSelected();
      it = m_selection.erase(it);
      m_changed = true;
      removed = true;
    } else {
      ++it;
    }
  }
  // An erased entry may have been counted or indexed, so the index is rebuilt. Without removals
  // SelectInPass has already kept it right.
  if (removed) IndexSelection();
  if (m_changed) NotifySelectionChanged();
}

void CSelectionManager::IndexSelection() {
  m_entryOf.clear();
  for (auto it = m_selection.begin(); it != m_selection.end(); ++it) {
    // Walking from the front makes the first entry the indexed one; later entries of the same
    // object only raise the count.
    ++m_entryOf.try_emplace(it->object, SEntryIndex{it, 0}).first->second.count;
  }
}

bool CSelectionManager::IsSelected(const CLevelObject* object) const { return m_entryOf.count(object) > 0; }

CLevelObject* CSelectionManager::GetFirstSelected() const {
  return m_selection.empty() ? nullptr : m_selection.front().object;
}

// Works out box and centre together and stores them, which is why a const method can write these
// members.
void CSelectionManager::MeasureSelection() const {
  m_centreStale = false;
  orvane::core::aabbox3df box;
  box.reset(0.0f, 0.0f, 0.0f);
  orvane::core::vector3df sum;
  int count = 0;
  for (const SSelectionEntry& entry : m_selection) {
    const CLevelObject* object = entry.object;
    if (!object) continue;
    orvane::core::aabbox3df objectBox;
    orvane::core::vector3df point;
    if (orvane::scene::ISceneNode* node = object->GetSceneNode()) {
      object->GetNodeBoundingBox(objectBox);
      point = node->getAbsolutePosition();
    } else {
      object->GetBoundingBox(objectBox);
      point = objectBox.getCenter();
    }
    // The box at the origin is only a start value. It is replaced, not joined, so the origin does
    // not stretch the result.
    if (IsSelectionPointBox(box)) {
      box = objectBox;
    } else if (!IsSelectionPointBox(objectBox)) {
      box.addInternalPoint(objectBox.MinCorner);
      box.addInternalPoint(objectBox.MaxCorner);
    } else {
      // A point object beside a real box adds nothing to box or centre.
      continue;
    }
    sum += point;
    ++count;
  }
  m_box = box;
  // The two centres can differ. On one axis, boxes 0 to 2 and 4 to 10 with nodes at 1 and 5 give a
  // box centre of 5 but a mean position of 3. An empty selection gives the zero vector and avoids
  // dividing by zero.
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (settings && settings->IsSelectBoundingBox())
    m_centre = box.getCenter();
  else if (count > 0)
    m_centre = sum / static_cast<float>(count);
  else
    m_centre = orvane::core::vector3df();
}

void CSelectionManager::TranslateSelection(const orvane::core::vector3df& offset, bool commit) {
  for (const SSelectionEntry& entry : m_selection)
    if (entry.object) entry.object->Translate(offset, commit, true);
  // Updated once after all objects have moved, so the centre reflects their final places.
  UpdateSelectionCentre();
}

void CSelectionManager::ScaleSelection(const orvane::core::vector3df& factors, bool commit) {
  for (const SSelectionEntry& entry : m_selection)
    if (entry.object) entry.object->Scale(factors, commit, true);
  UpdateSelectionCentre();
}

void CSelectionManager::ScaleSelectionAround(const orvane::core::vector3df& factors,
                                             const orvane::core::vector3df& pivot, bool commit) {
  // Every object gets the same pivot, so the selection scales as one body; ScaleSelection passes
  // none.
  for (const SSelectionEntry& entry : m_selection)
    if (entry.object) entry.object->ScaleAround(factors, pivot, commit, true);
  UpdateSelectionCentre();
}

void CSelectionManager::RotateSelection(const orvane::core::quaternion& rotation, bool commit) {
  for (const SSelectionEntry& entry : m_selection)
    if (entry.object) entry.object->Rotate(rotation, commit, true);
  UpdateSelectionCentre();
}

void CSelectionManager::RotateSelectionAround(const orvane::core::quaternion& rotation,
                                              const orvane::core::vector3df& pivot, bool commit) {
  // One shared pivot turns the selection as a whole, where RotateSelection gives each object only
  // the rotation.
  for (const SSelectionEntry& entry : m_selection)
    if (entry.object) entry.object->RotateAround(rotation, pivot, commit, true);
  UpdateSelectionCentre();
}

void CSelectionManager::ApplyToSelection(int flags) {
  for (const SSelectionEntry& entry : m_selection) {
    CLevelObject* object = entry.object;
    if (!object) continue;
    // The object reports its changed transform properties, with itself as
    // sender, and rebuilds its collision data when the step is finished.
    object->SyncTransformProperties(flags);
    // A moved bake object's lightmaps no longer fit it; a scaled one is
    // measured again for its lightmap resolution.
    CGameObjectTemplate* copy = object->GetTemplate();
    // Lightmaps are touched only on commit, not at each step of a drag, and only for objects whose
    // template is a bake object.
    if ((flags & kApplyCommit) && copy != nullptr && copy->IsBeastObject())
      if (CLightBuilder* lights = CLightBuilder::GetSingleton()) {
        if (flags & kApplyScale) lights->RegisterObject(object);
        lights->InvalidateObject(object);
      }
  }
  // One drag is one undo step.
  if (flags & kApplyCommit) {
    if (CUndoManager* undo = CUndoManager::GetSingleton()) undo->EndGroup();
  }
}

void CSelectionManager::FocusSelection(CLevelWindow* window) {
  if (window == nullptr || m_selection.empty()) return;
  // The distance argument is the length of the box's extent: an extent of 3, 4, 12 gives 13.
  window->CenterCameraOn(GetSelectionCentre(), GetSelectionBox().getExtent().getLength());
}
