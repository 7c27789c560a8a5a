// Level object services other code relies on: pivot and bounding boxes,
// template tests, the update of the template copy when its library template's
// components change, and the property utilities (computed labels, script
// owners, enumeration values whose labels come from the level).
#include <cmath>

#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "Components/TextProperties.h"
#include "GameObjects/ComponentTemplate.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "MainWindow/EditorProperties.h"
#include "ObjectExplorer/GameObjectsTree.h"
#include "Utils/SceneChangeCount.h"
#include "Utils/Utils.h"
#include "tbx/core/assert.h"

namespace {

using orvane::core::aabbox3df;
using orvane::core::vector3df;

// Answers questions about a level object's place, extent and template, and keeps its properties in
// step with things outside them. The boxes build on each other: GetPivot and GetBoundingBox use
// GetNodeBoundingBox when there is a scene node, and fall back to m_position or the children's
// boxes when there is none. The object deletes and replaces its own template copy, while the
// library's template is only read. SetEnumIndex and GetEnumIndex build the same choice list, so an
// index from one fits the other.
CStringProperty* FirstStringProperty(const CPropertiesContainer* container) {
  if (container == nullptr) return nullptr;
  for (CBaseProperty* property : container->GetProperties()) {
    if (property->IsString()) return property->AsString();
  }
  return nullptr;
}

}  // namespace

vector3df& CLevelObject::GetPivot(vector3df& out) const {
  if (!m_pSceneNode) {
    out = m_position;
    return out;
  }
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  // The setting picks between two pivots: the centre of the node's box, or the node's own origin,
  // which can lie away from that centre.
  if (settings != nullptr && settings->IsSelectBoundingBox()) {
    aabbox3df box;
    out = GetNodeBoundingBox(box).getCenter();
  } else {
    out = m_pSceneNode->getAbsolutePosition();
  }
  return out;
}

// Without a scene node the box shrinks to the single point m_position, so callers get a usable box
// either way.
aabbox3df& CLevelObject::GetNodeBoundingBox(aabbox3df& out) const {
  if (!m_pSceneNode)
    out.reset(m_position);
  else
    GetSceneNodeBox(m_pSceneNode.get(), out);
  return out;
}

// A node's box wins over the children's. Without a node, a parent joins its children's boxes
// recursively, and an object with neither gets a point box at m_position.
aabbox3df& CLevelObject::GetBoundingBox(aabbox3df& out) const {
  if (m_pSceneNode) return GetNodeBoundingBox(out);
  if (AllowsChildren() && !m_children.empty()) {
    aabbox3df total(vector3df(0.0f, 0.0f, 0.0f));
    for (const CLevelObject* child : m_children) {
      aabbox3df box;
      child->GetBoundingBox(box);
      // The starting box at the origin is a placeholder and must not be joined in, or each group
      // would stretch to the origin. A point box is therefore replaced by the next child's box,
      // and later point boxes are skipped: a point at 9, then a box from 2 to 4, then a point at 7
      // gives 2 to 4.
      if (IsPointBox(total))
        total = box;
      else if (!IsPointBox(box))
        total.addInternalBox(box);
    }
    out = total;
    return out;
  }
  out.reset(m_position);
  return out;
}

// True only for an object that may have children and whose template has a component named exactly
// "Cinematic".
bool CLevelObject::HasCinematic() const {
  if (!AllowsChildren() || m_pTemplate == nullptr) return false;
  for (const CComponentTemplate* component : m_pTemplate->GetComponents()) {
    if (component != nullptr && component->GetName() == "Cinematic") return true;
  }
  return false;
}

// Shown is the default: a missing template, library, tree or tree item hides nothing.
bool CLevelObject::IsTemplateShown() const {
  if (m_pTemplate == nullptr) return true;
  const CGameObjectsManager* library = CGameObjectsManager::GetSingleton();
  const GameObjectsTree* tree = library ? library->GetGameObjTree() : nullptr;
  if (tree == nullptr) return true;
  // The library's template holds the tree item and the id the tree's checks
  // are kept under.
  const CGameObjectTemplate* libraryTemplate = library->FindTemplate(m_pTemplate->GetName());
  if (libraryTemplate == nullptr || !libraryTemplate->GetTreeItem().IsOk()) return true;
  // Only state 1 counts as shown; every other state hides the object.
  return tree->GetTemplateCheckState(libraryTemplate->GetId()) == 1;
}

void CLevelObject::UpdateTemplateComponents(CGameObjectTemplate* oldTemplate,
                                            CGameObjectTemplate* newTemplate,
                                            const std::vector<CComponentTemplate*>& added,
                                            const std::vector<CComponentTemplate*>& removed) {
  // Components decide whether a group is picked (a "Cinematic" one).
  NoteSceneChange();
  (void)oldTemplate;
  if (m_pTemplate == nullptr) return;
  if (!added.empty() || !removed.empty()) {
    bool removedSome = false;
    for (CComponentTemplate* component : removed) {
      m_pTemplate->RemoveComponent(component);
      removedSome = true;
    }
    for (CComponentTemplate* component : added) m_pTemplate->AddComponent(component);
    m_pTemplate->SortComponentsAndProperties();
    // After a removal the copy is rebuilt from a clone and the old one deleted, so pointers into
    // the old copy must not be kept across this call. If cloning gives null, the present copy
    // stays.
    if (removedSome) {
      if (CGameObjectTemplate* clone = m_pTemplate->Clone(false)) {
        delete m_pTemplate;
        m_pTemplate = clone;
      }
    }
  }
  if (newTemplate == nullptr) return;
  // Fetched only now, because the step above may have replaced m_pTemplate and with it this list.
  std::vector<CBaseProperty*>& own = m_pTemplate->GetProperties();
  const std::vector<CBaseProperty*>& library = newTemplate->GetProperties();
  TBX_ASSERT_MSG(own.size() == library.size(), "Template copy and library template differ in properties");
  if (own.size() != library.size()) return;
  // A library property that is itself linked passes on its own link, as a
  // linked copy does: names are read through one link only.
  for (size_t i = 0; i < own.size(); ++i) {
    CBaseProperty* names = library[i]->GetTemplateProperty();
    // Properties are paired by index, so both lists must be in the same order as well as of equal
    // size. If library property 2 links to X, own property 2 links to X too, not to library
    // property 2.
    own[i]->SetTemplateProperty(names != nullptr ? names : library[i]);
  }
}

void CLevelObject::RefreshArrayElementLabels(CBaseProperty* property) {
  if (property == nullptr || !property->IsArrayProperty() || !property->IsArrayLabels()) return;
  CArrayProperty* array = property->AsArrayProperty();
  // The dirty flag makes repeated calls cheap: labels are rebuilt only after something has set it,
  // and it is cleared at the end.
  if (!array->AreLabelsDirty()) return;
  array->FixArrayLabels(CArrayProperty::kLabelsAll);
  array->ClearLabels();
  for (const CPropertiesContainer* element : array->GetElements()) {
    // An element's label is the value of its first string property; an element without one adds no
    // label.
    if (const CStringProperty* text = FirstStringProperty(element)) {
      wxString value;
      text->GetValueString(value);
      array->AddLabel(value);
    }
  }
  // An empty array takes one label from its element template, so the list still has an entry if
  // that template holds a string.
  if (array->GetElements().empty()) {
    if (const CStringProperty* text = FirstStringProperty(array->GetElementTemplate())) {
      wxString value;
      text->GetValueString(value);
      array->AddLabel(value);
    }
  }
  array->SetLabelsDirty(false);
}

void CLevelObject::SetAnimationLabels(CBaseProperty* property, const std::vector<wxString>& labels) {
  if (property == nullptr || !property->HasSync(SYNC_ANIMATION)) return;
  const bool wellFormed = labels.size() >= 2 && labels[0] == "anim_labels";
  TBX_ASSERT_MSG(wellFormed, "Animation labels must start with \"anim_labels\" and a value list name");
  // labels[1] is read further down, so a list that is too short or wrongly headed must stop here,
  // also in builds where the assert does nothing.
  if (!wellFormed) return;
  property->SetLabels(labels);
  // Only an empty value is filled, with the first entry of the list named by labels[1]; a value
  // already chosen is kept.
  if (m_fillingEmptyAnimation && property->IsString()) {
    CLevelManager* manager = CLevelManager::GetSingleton();
    CStringProperty* text = property->AsString();
    if (manager != nullptr && text->GetValue().empty()) {
      const wxArrayString& values = manager->GetEnumValues(labels[1]);
      if (!values.empty()) text->SetValueString(values[0]);
    }
  }
  NotifyChanged(property);
}

void CLevelObject::BindScriptProperty(CBaseProperty* property) {
  if (property == nullptr || !property->IsScript()) return;
  // A locked (global) property belongs to the template, not to the object.
  const int owner = property->IsGlobal() && m_pTemplate != nullptr ? m_pTemplate->GetId() : m_id;
  property->AsScript()->SetOwnerId(owner);
}

namespace {

// Such properties have choices that are worked out on demand, so their value is kept as the chosen
// text and not as an index.
bool HasComputedLabels(const CEnumProperty* property) {
  return property->IsObjectList() || (property->IsList() && property->IsArrayLabels());
}

}  // namespace

void CLevelObject::SetEnumIndex(CEnumProperty* property, int index) {
  if (property == nullptr) return;
  if (!HasComputedLabels(property)) {
    property->SetValueIndex(index);
    return;
  }
  std::vector<wxString> choices = property->GetLabels();
  property->GetListChoices(choices, m_pTemplate, m_pTemplate != nullptr ? m_pTemplate->GetParent() : nullptr);
  if (choices.empty()) return;
  // An index outside the list selects the first choice: with three choices, both -1 and 3 become
  // 0. An empty list has already returned, leaving the value as it was.
  if (index < 0 || index >= static_cast<int>(choices.size())) index = 0;
  property->SetValueString(choices[static_cast<size_t>(index)]);
}

int CLevelObject::GetEnumIndex(CEnumProperty* property) const {
  if (property == nullptr) return -1;
  if (!HasComputedLabels(property)) return property->GetValueIndex();
  std::vector<wxString> choices = property->GetLabels();
  property->GetListChoices(choices, m_pTemplate, m_pTemplate != nullptr ? m_pTemplate->GetParent() : nullptr);
  // The first equal text wins, so with choices A, B, B a stored B reads back as 1, even if it was
  // set through index 2. Text no longer in the list gives -1.
  for (size_t i = 0; i < choices.size(); ++i) {
    if (choices[i] == property->GetValue()) return static_cast<int>(i);
  }
  return -1;
}
