// Level objects: construction and destruction, names, the object tree, ids,
// visibility and freezing, and transforms with their undo records.
#include "LevelManager/LevelObject.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "Components/StringManager.h"
#include "Components/TextProperties.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/BuiltinObjects/BuiltinObject.h"
#include "LevelManager/BuiltinObjects/Effect.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "Orvane/SceneNodes/CapsuleSceneNode.h"
#include "Orvane/SceneNodes/SelectionSceneNode.h"
#include "Utils/SceneChangeCount.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/SRenderState.h"

// Keeps the editor's tree of level objects, where parenthood lives in the objects' own child lists
// while their scene nodes sit flat under one scene root. Because the engine passes nothing down,
// the transform and visibility setters carry a change to the descendants themselves. A recorded
// transform goes first to the object's own copy of a template, then into an undo record, then to
// the children, and last into the object's field and scene node. Undo and redo come back through
// the same setters. Child lists and children hold links to one another, so adding, removing,
// clearing and destroying have to update both sides.
OBJECT_POOL_IMPLEMENT(CLevelObject)

namespace {

// The explorer's order option, held here until the objects explorer exists.
bool sDisplayNameFirst = false;

// Gives null when the manager does not exist, so callers test one pointer for both a missing
// manager and a failed lookup.
CGameObjectTemplate* FindLibraryTemplate(const wxString& name) {
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  return manager != nullptr ? manager->FindTemplate(name) : nullptr;
}

// Undo payloads: the raw floats, X Y Z (W).
struct SVectorPayload {
  // RecordTransform stores these bytes as they are and ApplyUndoRedo copies them back by size, so
  // a change of layout here has to suit both.
  float v[3];
};
struct SQuaternionPayload {
  float v[4];
};

SVectorPayload ToPayload(const orvane::core::vector3df& value) { return {{value.X, value.Y, value.Z}}; }
SQuaternionPayload ToPayload(const orvane::core::quaternion& value) {
  return {{value.X, value.Y, value.Z, value.W}};
}

// Undo recording suspended for the children, restored as it was.
class CSuspendUndo {
 public:
  // SetUndoRecording hands back the former state, which decides what the destructor does. A guard
  // that finds recording already off leaves it off when it ends, so nested guards do not switch it
  // on too early.
  explicit CSuspendUndo(IUndoRedoObject* owner) : m_pOwner(owner), m_wasOn(owner->SetUndoRecording(false)) {}
  ~CSuspendUndo() {
    if (m_wasOn) m_pOwner->SetUndoRecording(true);
  }
  CSuspendUndo(const CSuspendUndo&) = delete;
  CSuspendUndo& operator=(const CSuspendUndo&) = delete;

 private:
  IUndoRedoObject* m_pOwner;
  bool m_wasOn;
};

// Needs a non-null node. The identity is static because the function returns a reference, which
// must outlive the call when the node has no parent.
const orvane::core::matrix4& ParentTransform(const orvane::scene::ISceneNode* node) {
  static const orvane::core::matrix4 identity;
  return node->getParent() != nullptr ? node->getParent()->getAbsoluteTransformation() : identity;
}

}  // namespace

// Built on the first call and shared afterwards, so the returned reference stays valid for callers
// that keep it.
const std::vector<wxString>& GetBuiltinKindNames() {
  static const std::vector<wxString> names = {BUILTIN_BOX,
                                              BUILTIN_PLANE,
                                              BUILTIN_CYLINDER,
                                              BUILTIN_COLLISION_BOX,
                                              BUILTIN_COLLISION_PLANE,
                                              BUILTIN_SKY_BOX,
                                              BUILTIN_NAV_MESH,
                                              BUILTIN_NAV_MESH_AUTO,
                                              BUILTIN_NAV_SPACE,
                                              BUILTIN_TERRAIN,
                                              BUILTIN_EFFECT,
                                              BUILTIN_WAYPOINT_BOX,
                                              BUILTIN_COVER,
                                              BUILTIN_IRRADIANCE_VOLUME,
                                              BUILTIN_GROUP};
  return names;
}

// An exact, case-sensitive match against the whole name; a name with a suffix does not count as a
// built-in kind.
bool IsBuiltinKindName(const wxString& name) {
  const std::vector<wxString>& names = GetBuiltinKindNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

// ---- Construction ----

void CLevelObject::Construct() {
  // The common starting state, which the constructors set before anything else. The null pointers
  // matter: later steps and the destructor test them or delete them as they are.
  m_id = 0;
  m_layer = 0;
  m_position.set(0.0f, 0.0f, 0.0f);
  m_rotation = orvane::core::quaternion();
  m_scale.set(1.0f, 1.0f, 1.0f);
  m_visible = true;
  m_userVisible = true;
  m_frozen = false;
  m_userFrozen = false;
  m_selected = false;
  m_expanded = false;
  m_expandedInScripts = false;
  m_updateEnabled = true;
  m_group = false;
  m_root = false;
  m_capsulesEnabled = false;
  m_collisionRegistered = false;
  m_fillingEmptyAnimation = false;
  m_pendingDisplayName = DISPLAY_NAME_BUILT;
  m_pTemplate = nullptr;
  m_pTemplateNameProperty = nullptr;
  m_pObjectNameProperty = nullptr;
  m_pUserProperty = nullptr;
  m_pExportToProperty = nullptr;
  m_pParent = nullptr;
}

// The root flag has to be set before CreateOwnProperties, which asks AllowsChildren and so gives
// the root its user and export properties as well. The display name is set directly because
// UpdateEditorName does nothing during a batch run.
CLevelObject::CLevelObject() {
  Construct();
  m_root = true;
  m_displayName = "Root";
  CreateOwnProperties("Root", "Root");
}

// A null library template means a group, which then takes the library's group template if there is
// one. Without that template the object still comes into being, named "NewGroup" and with no
// template, so later code has to expect a null m_pTemplate.
CLevelObject::CLevelObject(int id, CGameObjectTemplate* libraryTemplate, bool capsulesEnabled,
                           CGameObjectTemplate* baseTemplate) {
  Construct();
  m_id = id;
  m_capsulesEnabled = capsulesEnabled;
  m_group = libraryTemplate == nullptr;
  if (libraryTemplate == nullptr)
    libraryTemplate = FindLibraryTemplate(GROUP_TEMPLATE_NAME);
  else if (libraryTemplate->GetName() == GROUP_TEMPLATE_NAME)
    m_group = true;

  wxString name = "NewGroup";
  if (libraryTemplate != nullptr) {
    TakeTemplateCopy(libraryTemplate, baseTemplate);
    if (m_pTemplate != nullptr) m_pTemplate->SetSyncId(id);
    name = libraryTemplate->GetName();
    // The scene side: model, built-in parts, selection and collision nodes.
    // The parts are built again once the object is in the level, and that
    // build reports what is missing.
    CQuietEffectReports quiet;
    LoadMesh(false);
  }
  // Runs after the template copy is taken, because IsCollidable reads it. CreateOwnProperties also
  // comes late, as the template and the group flag decide which properties it makes.
  RegisterCollision();
  CreateOwnProperties(name, name);
}

// Builds an object whose real id comes later through SetId; until then it is -1. No mesh is loaded
// here. An unknown template name is logged and leaves m_pTemplate null, but the name is still kept
// in the template name property.
CLevelObject::CLevelObject(const wxString& objectName, const wxString& templateName) {
  Construct();
  m_id = -1;
  m_group = templateName.empty();
  if (m_group) {
    if (CGameObjectTemplate* groupTemplate = FindLibraryTemplate(GROUP_TEMPLATE_NAME))
      TakeTemplateCopy(groupTemplate, nullptr);
  } else if (CGameObjectTemplate* libraryTemplate = FindLibraryTemplate(templateName)) {
    TakeTemplateCopy(libraryTemplate, nullptr);
  } else {
    EditorLogError("Create Level Object: Object Template \"" + templateName + "\" not found");
  }
  RegisterCollision();
  CreateOwnProperties(templateName, objectName);
}

void CLevelObject::TakeTemplateCopy(CGameObjectTemplate* libraryTemplate, CGameObjectTemplate* baseTemplate) {
  // The object works on its own clone, so edits do not reach the library until
  // WriteBackToLibraryTemplate. The destructor deletes the clone.
  m_pTemplate = libraryTemplate->Clone(true);
  if (m_pTemplate != nullptr && baseTemplate != nullptr) m_pTemplate->SetParent(baseTemplate);
}

void CLevelObject::CreateOwnProperties(const wxString& templateName, const wxString& objectName) {
  CreateTemplateNameProperty(templateName);
  CreateEditorNameProperty(objectName);
  // Follows the creation of the name property because the display name is made from it.
  UpdateEditorName(true, false);
  if (AllowsChildren()) {
    CreateUserProperty();
    CreateExportToProperty();
  }
}

// A plain string property (no flags, unit or description), made directly:
// every object a load creates makes two. Its name and empty description are
// interned once, not for every object.
static CStringProperty* CreateOwnStringProperty(const wxString& name, SStringIdCache& nameId,
                                                const wxString& value) {
  // One cache serves the empty description of all these properties, while each caller brings its
  // own static cache for its one fixed name.
  static SStringIdCache descriptionId;
  CStringManager* strings = CStringManager::GetSingleton();
  return new CStringProperty(strings->AddStringOnce(STRING_PROPERTY_NAME, name, nameId), value,
                             strings->AddStringOnce(STRING_DESCRIPTION, wxString(), descriptionId));
}

void CLevelObject::CreateTemplateNameProperty(const wxString& value) {
  static const wxString name(L"TemplateName");
  static SStringIdCache nameId;
  m_pTemplateNameProperty = CreateOwnStringProperty(name, nameId, value);
}

void CLevelObject::CreateEditorNameProperty(const wxString& value) {
  static const wxString name(L"EditorName");
  static SStringIdCache nameId;
  m_pObjectNameProperty = CreateOwnStringProperty(name, nameId, value);
}

void CLevelObject::CreateUserProperty() {
  m_pUserProperty =
      CreateProperty(L"User", L"enum", L"0", L"USE_ENUM(SolutionUsers)", wxString(), wxString(), wxString());
}

void CLevelObject::CreateExportToProperty() {
  static const wxString name(L"ExportTo");
  static SStringIdCache nameId;
  m_pExportToProperty = CreateOwnStringProperty(name, nameId, wxString());
}

// Cuts the links from outside before freeing what the object owns. Children are not deleted: they
// are only unlinked and may live on.
CLevelObject::~CLevelObject() {
  NoteSceneChange();
  UnlistAnimationState();
  // Every entry goes, not only one: the selection may list an object twice.
  if (CSelectionManager* selection = CSelectionManager::GetSingleton()) selection->RemoveFromSelection(this);
  UnregisterCollision();
  ForgetUndoObject();
  for (const CCapsuleSceneNodePtr& capsule : m_capsuleNodes) capsule->remove();
  m_capsuleNodes.clear();
  m_formerOwners.clear();
  // The parent's list may be the direct one or an extra one. RemoveChild clears the matching back
  // link, so the two steps below deal only with lists that still hold the object.
  if (m_pParent != nullptr) m_pParent->RemoveChild(this);
  // A list other than the parent's may still hold the object (a restored
  // record's): it must not keep an entry pointing at freed memory.
  if (m_pListedIn != nullptr) m_pListedIn->RemoveChild(this);
  // Nor may any list that took it in beside the one above.
  if (m_pExtraHolders != nullptr) {
    // A copy is needed because RemoveChild leads to ForgetExtraHolder, which erases from this very
    // vector and frees it once it is empty.
    const std::vector<CLevelObject*> holders = *m_pExtraHolders;
    for (CLevelObject* holder : holders) holder->RemoveChild(this);
    m_pExtraHolders.reset();
  }
  // Children outliving their parent must not keep pointing at it.
  for (CLevelObject* child : m_children) {
    if (child->m_pParent == this) child->m_pParent = nullptr;
  }
  // Clears the children's list links too; otherwise a child destroyed later would call RemoveChild
  // on this freed object.
  ClearChildList();
  delete m_pTemplate;
  m_pTemplate = nullptr;
  m_pendingMaterialParameters.clear();
  if (m_pRadiusSphereNode) {
    m_pRadiusSphereNode->remove();
    m_pRadiusSphereNode.reset();
  }
  // A part may share its scene node with the object. That node is removed and released here,
  // before the parts go; a node that belongs to no part is left for the check after the loop.
  for (const std::unique_ptr<IBuiltinObject>& part : m_builtinObjects) {
    if (m_pSceneNode && part->GetSceneNode().get() == m_pSceneNode.get()) {
      m_pSceneNode->remove();
      m_pSceneNode.reset();
    }
  }
  m_builtinObjects.clear();
  if (m_pSceneNode) {
    m_pSceneNode->remove();
    m_pSceneNode.reset();
  }
  RemoveSelectionNode();
  if (m_pCollisionNode) {
    m_pCollisionNode->remove();
    m_pCollisionNode.reset();
  }
  // The name and option properties belong to the object and not to the template, so they are freed
  // separately. Those that were not created are null, which delete accepts.
  delete m_pTemplateNameProperty;
  delete m_pObjectNameProperty;
  delete m_pUserProperty;
  delete m_pExportToProperty;
}

// ---- Names ----

wxString CLevelObject::GetObjectName() const {
  return m_pObjectNameProperty != nullptr ? m_pObjectNameProperty->GetValue() : wxString();
}

wxString CLevelObject::GetTemplateName() const {
  return m_pTemplate != nullptr ? m_pTemplate->GetName() : wxString();
}

// Changes the stored name first, then marks the display name as out of date, so the next GetName
// builds it from the new value.
void CLevelObject::SetObjectName(const wxString& name, bool refreshExplorer, bool notifyInspectors) {
  if (m_pObjectNameProperty != nullptr) m_pObjectNameProperty->SetValueString(name);
  UpdateEditorName(refreshExplorer, notifyInspectors);
}

wxString CLevelObject::FormatDisplayName(bool nameFirst) const {
  static const wxString none;
  const wxString& name = m_pObjectNameProperty != nullptr ? m_pObjectNameProperty->GetValue() : none;
  if (m_root) return name;
  // "<name>_<id>" or "<id>_<name>", built without printf and in one block:
  // it runs for every object a level load creates.
  wxString text;
  // Twelve extra characters cover the separator and the longest 32-bit id: "-2147483648" has 11,
  // plus one underscore.
  text.reserve(name.length() + 12);
  if (nameFirst) {
    text = name;
    text += L'_';
    AppendDecimal(text, m_id);
  } else {
    AppendDecimal(text, m_id);
    text += L'_';
    text += name;
  }
  return text;
}

// Builds the text only when someone asks for it, although the method is const. The reference is to
// the cached string, whose contents change at the first call after another UpdateEditorName.
const wxString& CLevelObject::GetName() const {
  if (m_pendingDisplayName != DISPLAY_NAME_BUILT) {
    m_displayName = FormatDisplayName(m_pendingDisplayName == DISPLAY_NAME_NAME_FIRST);
    m_pendingDisplayName = DISPLAY_NAME_BUILT;
  }
  return m_displayName;
}

void CLevelObject::UpdateEditorName(bool refreshExplorer, bool notifyInspectors) {
  // During a batch run not even the pending mark is set, so the display name stays as it was until
  // a later call outside the run.
  if (IBuiltinObject::IsBatchRun()) return;
  // The order is fixed at this moment. Changing the option afterwards does not alter this object's
  // display name until this method runs for it again.
  m_pendingDisplayName = sDisplayNameFirst ? DISPLAY_NAME_NAME_FIRST : DISPLAY_NAME_ID_FIRST;
  if (refreshExplorer) {
    if (CLevelManager* manager = CLevelManager::GetSingleton()) manager->RefreshObjectItem(this);
  }
  // Only a selected object reports its new name to the inspectors.
  if (notifyInspectors && m_selected) NotifyChanged(m_pObjectNameProperty);
}

// Stores the option alone; objects take it up at their next UpdateEditorName.
void CLevelObject::SetDisplayNameFirst(bool nameFirst) { sDisplayNameFirst = nameFirst; }

bool CLevelObject::IsDisplayNameFirst() { return sDisplayNameFirst; }

void CLevelObject::NotifyChanged(CBaseProperty* property) {
  if (property == nullptr) return;  // a template without that property
  if (CSelectionManager* selection = CSelectionManager::GetSingleton())
    selection->NotifyPropertyChanged(this, property, this);
}

// ---- Tree ----

bool CLevelObject::IsDescendantOf(const CLevelObject* ancestor) const {
  // Starts at the object itself, so an object counts as its own descendant. AddChild and SetParent
  // rely on this to refuse making an object its own parent.
  for (const CLevelObject* object = this; object != nullptr; object = object->m_pParent) {
    if (object == ancestor) return true;
  }
  return false;
}

// Does not take the child out of a former parent's list; SetParent does that first. Called
// directly, it can leave a child in two lists, which ListChild provides for.
void CLevelObject::AddChild(CLevelObject* child) {
  // An object cannot hold itself or one of its ancestors: the tree walks
  // would never end.
  if (child == nullptr || IsDescendantOf(child) || HasChild(child)) return;
  child->LinkToParent(this);
  ListChild(child);
  NoteSceneChange();
}

// The first list to hold a child is noted in the child itself, with its position, so removal needs
// no search. Any further list keeps the position in its own map and is named in the child's extra
// holders. The saved iterators need a list type whose positions survive insertions and erasures
// elsewhere.
void CLevelObject::ListChild(CLevelObject* child) {
  m_children.push_back(child);
  const ChildList::iterator position = std::prev(m_children.end());
  if (child->m_pListedIn == nullptr) {
    child->m_pListedIn = this;
    child->m_listPosition = position;
    return;
  }
  if (m_pExtraPositions == nullptr)
    m_pExtraPositions = std::make_unique<std::unordered_map<const CLevelObject*, ChildList::iterator>>();
  if (!m_pExtraPositions->emplace(child, position).second) return;
  if (child->m_pExtraHolders == nullptr) child->m_pExtraHolders = std::make_unique<std::vector<CLevelObject*>>();
  child->m_pExtraHolders->push_back(this);
}

// Frees the vector once the last extra holder is gone, so a null pointer means there are none. A
// holder that is not found changes nothing.
void CLevelObject::ForgetExtraHolder(CLevelObject* holder) {
  if (m_pExtraHolders == nullptr) return;
  std::vector<CLevelObject*>& holders = *m_pExtraHolders;
  const auto found = std::find(holders.begin(), holders.end(), holder);
  if (found != holders.end()) holders.erase(found);
  if (holders.empty()) m_pExtraHolders.reset();
}

// The back links are dropped before the list is emptied, since the positions saved in the children
// and in the map stop being valid with it. The children's m_pParent is left alone.
void CLevelObject::ClearChildList() {
  for (CLevelObject* child : m_children)
    if (child->m_pListedIn == this) child->m_pListedIn = nullptr;
  if (m_pExtraPositions != nullptr)
    for (const auto& [child, position] : *m_pExtraPositions) const_cast<CLevelObject*>(child)->ForgetExtraHolder(this);
  m_children.clear();
  m_pExtraPositions.reset();
}

// Sets the parent side of the link only; the parent's child list is filled separately by
// ListChild.
void CLevelObject::LinkToParent(CLevelObject* parent) {
  m_pParent = parent;
  // The engine scene is flat: the object tree lives in the level model only.
  if (m_pSceneNode)
    if (orvane::scene::ISceneNode* root = IBuiltinObject::GetSceneRoot()) root->addChild(m_pSceneNode.get());
  WriteParentIdToGroupProperty();
}

// Does nothing without a parent, so an object taken out of the tree keeps the id of its last
// parent in the group property.
void CLevelObject::WriteParentIdToGroupProperty() {
  if (m_pTemplate != nullptr && m_pTemplate->HasSyncGroup() && m_pParent != nullptr)
    m_pTemplate->SetSyncGroup(m_pParent->GetId());
}

// Removes the list entry and its back link but not the child's m_pParent, which the caller has to
// set or clear. Returns false, with nothing changed, when this object does not hold the child.
bool CLevelObject::RemoveChild(CLevelObject* child) {
  if (child == nullptr) return false;
  if (child->m_pListedIn == this) {
    m_children.erase(child->m_listPosition);
    child->m_pListedIn = nullptr;
  } else {
    if (m_pExtraPositions == nullptr) return false;
    const auto found = m_pExtraPositions->find(child);
    if (found == m_pExtraPositions->end()) return false;
    m_children.erase(found->second);
    m_pExtraPositions->erase(found);
    child->ForgetExtraHolder(this);
  }
  NoteSceneChange();
  return true;
}

// Empties the list only: the children still point to this object as their parent.
void CLevelObject::DetachChildren() {
  ClearChildList();
  NoteSceneChange();
}

// A target inside the object's own subtree is refused before anything is removed, so a refused
// move leaves the tree as it was. Giving the current parent again takes the object out and appends
// it, which moves it to the end of the list.
void CLevelObject::SetParent(CLevelObject* newParent) {
  if (newParent != nullptr && newParent->IsDescendantOf(this)) return;
  if (m_pParent != nullptr) m_pParent->RemoveChild(this);
  if (newParent != nullptr)
    newParent->AddChild(this);
  else
    m_pParent = nullptr;  // out of the tree: no stale parent
  NoteSceneChange();
  WriteParentIdToGroupProperty();
}

// Reads the root flag, the group flag and the template, so the answer holds only once these have
// been set during construction.
bool CLevelObject::AllowsChildren() const {
  if (m_root || m_group) return true;
  return m_pTemplate != nullptr && m_pTemplate->IsAllowChildren();
}

// ---- Identity and template ----

void CLevelObject::ChangeId(int id) {
  // The former id is kept for NoteIdChange, which is told only of a real change and only after the
  // new id is in place.
  const int former = m_id;
  m_id = id;
  if (id != former)
    if (CLevelManager* level = CLevelManager::GetSingleton()) level->NoteIdChange(this, former);
}

// Beyond ChangeId, this writes the id into the template and binds the script properties again,
// including those nested in array elements.
void CLevelObject::SetId(int id) {
  ChangeId(id);
  NoteSceneChange();
  if (m_pTemplate != nullptr) {
    m_pTemplate->SetSyncId(id);
    VisitProperties(
        m_pTemplate->GetProperties(),
        [](CLevelObject* object, CBaseProperty* property, void*) { object->BindScriptProperty(property); },
        nullptr, nullptr);
  }
  // Also for objects without a template: their display name shows the id.
  UpdateEditorName(true, false);
}

// Walks depth first: `before` sees an array property ahead of its elements and `after` sees it
// behind them. Either visitor may be null, and null elements are skipped. A visitor must not add
// to or remove from the list being walked, as the loop holds iterators into it.
void CLevelObject::VisitProperties(const std::vector<CBaseProperty*>& properties, PropertyVisitor before,
                                   PropertyVisitor after, void* context) {
  for (CBaseProperty* property : properties) {
    if (before != nullptr) before(this, property, context);
    if (property->IsArrayProperty()) {
      for (CPropertiesContainer* element : property->GetElements()) {
        if (element != nullptr) VisitProperties(element->GetProperties(), before, after, context);
      }
    }
    if (after != nullptr) after(this, property, context);
  }
}

namespace {

// Copies values from the copy's list into the library's; false when the two
// structures differ (the library keeps what was written up to there).
bool WriteBackProperties(const std::vector<CBaseProperty*>& library,
                         const std::vector<CBaseProperty*>& copy) {
  // Compares only the part both lists have. With 5 library properties and 7 in the copy, the first
  // 5 are handled and the last 2 are ignored without counting as a difference.
  const size_t count = std::min(library.size(), copy.size());
  for (size_t i = 0; i < count; ++i) {
    CBaseProperty* target = library[i];
    const CBaseProperty* source = copy[i];
    // Properties are paired by position and checked by type alone. The check also lets the script
    // branch below treat both sides as scripts.
    if (target->GetType() != source->GetType()) return false;
    target->SetLabels(source->GetLabels());
    // The id is the object's own (a preview has 0), never the template's.
    if (!source->HasSync(SYNC_ID)) {
      wxString value;
      source->GetValueString(value);
      target->SetValueString(value);
    }
    if (source->IsArrayProperty()) {
      const std::vector<CPropertiesContainer*>& sourceElements = source->GetElements();
      std::vector<CPropertiesContainer*>& targetElements = target->GetElements();
      // Array elements, unlike the outer lists, must match in number, because this function does
      // not create or delete any.
      if (sourceElements.size() != targetElements.size()) return false;
      for (size_t e = 0; e < sourceElements.size(); ++e) {
        // An empty slot in the copy leaves the library's element as it is, while an empty slot in
        // the library facing a filled one counts as a difference.
        if (sourceElements[e] == nullptr) continue;
        if (targetElements[e] == nullptr) return false;
        if (!WriteBackProperties(targetElements[e]->GetProperties(), sourceElements[e]->GetProperties()))
          return false;
      }
    } else if (source->IsScript()) {
      const CScriptProperty* sourceScript = static_cast<const CScriptProperty*>(source);
      CScriptProperty* targetScript = target->AsScript();
      targetScript->SetFunctions(sourceScript->GetFunctions());
      targetScript->SetOwnerId(sourceScript->GetOwnerId());
    }
  }
  return true;
}

}  // namespace

// Returns true only after the values and both child lists have been copied. False can also mean
// that some values were already written before a difference stopped the walk.
bool CLevelObject::WriteBackToLibraryTemplate() {
  if (m_pTemplate == nullptr) return false;
  CGameObjectTemplate* library = FindLibraryTemplate(m_pTemplate->GetName());
  if (library == nullptr || library == m_pTemplate) return false;
  // Differing structures stop the walk: the library keeps its own values
  // for the rest rather than taking another property's.
  if (!WriteBackProperties(library->GetProperties(), m_pTemplate->GetProperties())) return false;
  // Names and templates go together: the resolved templates are the first
  // names of the list, so one without the other would pair the wrong ones.
  library->GetChildNames() = m_pTemplate->GetChildNames();
  library->GetChildTemplates() = m_pTemplate->GetChildTemplates();
  return true;
}

// ---- Flags ----

namespace {

bool IsCollisionWireframeOn() {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  return settings != nullptr && settings->IsCollisionWireframe();
}

}  // namespace

void CLevelObject::MarkSelected() {
  m_selected = true;
  if (orvane::scene::ISceneNode* mark = GetSelectionNode()) mark->setVisible(true);
  RefreshAbsoluteTransforms();
  RefreshNodeLabels();
  RefreshAnimationLabels();
  // The collision parts appear on selection only while the wireframe option is on. Mode 32 draws
  // them as wireframe, and parts without a node are skipped.
  if (IsCollidable() && IsCollisionWireframeOn()) {
    for (int i = 0; i < GetCollisionCount(); ++i) {
      orvane::scene::ISceneNode* node = GetCollision(i).collisionNode.get();
      if (node == nullptr) continue;
      node->setVisible(true);
      SetNodeRenderMode(node, 32);
    }
  }
}

void CLevelObject::UnmarkSelected() {
  m_selected = false;
  if (orvane::scene::ISceneNode* mark = GetSelectionNode()) mark->setVisible(false);
  if (IsCollidable() && IsCollisionWireframeOn()) ShowCollisionParts(false);
}

// Children may go before their parent because the scene is flat: a child's absolute transform does
// not depend on this object's node.
void CLevelObject::RefreshAbsoluteTransforms() {
  if (AllowsChildren()) {
    for (CLevelObject* child : m_children) child->RefreshAbsoluteTransforms();
  }
  if (m_pSceneNode) m_pSceneNode->refreshAbsoluteTransformation(true);
}

// The flags are bits: 1 rebuilds collision data, 2 reports position, 4 rotation and 8 scale. A
// value of 10 is 2 + 8, so it reports position and scale. Properties the template lacks are null,
// which NotifyChanged ignores.
void CLevelObject::SyncTransformProperties(int flags) {
  if (m_pTemplate == nullptr) return;
  if (flags & 2) NotifyChanged(m_pTemplate->GetSyncPositionProperty());
  if (flags & 8) NotifyChanged(m_pTemplate->GetSyncScaleProperty());
  if (flags & 4) NotifyChanged(m_pTemplate->GetSyncRotationProperty());
  if ((flags & 1) && IsCollidable() && m_pSceneNode) RebuildCollisionData(false);
}

// Kind 0 picks the scene node of an object with a mesh property, 1 the collision node, and 2 the
// scene node of a navigation mesh. Other kinds change nothing. A true hasMesh also proves that the
// template exists, which the third case relies on.
void CLevelObject::ApplyViewMode(int kind, int mode) {
  const bool hasMesh = m_pTemplate != nullptr && m_pTemplate->GetSyncMeshFileProperty() != nullptr;
  orvane::scene::ISceneNode* node = nullptr;
  if (kind == 0 && hasMesh)
    node = m_pSceneNode.get();
  else if (kind == 1)
    node = GetCollisionNode();
  else if (kind == 2 && hasMesh && m_pTemplate->IsNavMesh())
    node = m_pSceneNode.get();
  if (node != nullptr) SetNodeRenderMode(node, mode);
}

void CLevelObject::SetNodeRenderMode(orvane::scene::ISceneNode* node, int mode) {
  // The display types (0 normal, 32 wireframe, 8 overlay) leave the
  // materials alone, which other nodes share: every node of the subtree
  // carries the render-state override the scene manager lays over its own
  // draws, so a mode is undone by setting another.
  if (node == nullptr) return;
  // The two bits combine: mode 40 is 32 + 8 and sets both overrides. Mode 0 leaves no bits, which
  // clears an earlier mode.
  orvane::u8 bits = orvane::video::ERSO_NONE;
  if ((mode & 32) != 0) bits |= orvane::video::ERSO_WIREFRAME;
  if ((mode & 8) != 0) bits |= orvane::video::ERSO_NO_DEPTH_TEST;
  std::vector<orvane::scene::ISceneNode*> pending{node};
  while (!pending.empty()) {
    orvane::scene::ISceneNode* current = pending.back();
    pending.pop_back();
    current->setRenderStateOverride(bits);
    for (orvane::scene::ISceneNode& child : current->getChildren()) pending.push_back(&child);
  }
}

// Reads the parent's effective flag, so parents have to be updated before their children. The
// user's own choice stays in m_userVisible: a child hidden only by its parent shows again when the
// parent does.
void CLevelObject::UpdateEffectiveVisibility() {
  NoteSceneChange();
  m_visible = m_userVisible && (m_pParent == nullptr || m_pParent->m_visible) && IsTemplateShown();
}

// When setUserValue is false, `visible` has no effect: the call only works the flags out again
// from the stored user value, the parent and the template.
void CLevelObject::SetVisible(bool visible, bool setUserValue) {
  if (setUserValue) m_userVisible = visible;
  const bool wasVisible = m_visible;
  UpdateEffectiveVisibility();
  if (m_pSceneNode) m_pSceneNode->setVisible(m_visible);
  // Descendants' flags follow; their nodes get their transforms again.
  struct SWalk {
    static void Children(CLevelObject* object) {
      const ChildList& children = object->m_children;
      for (auto at = children.begin(); at != children.end(); ++at) {
        CLevelObject* child = *at;
        PrefetchChildren(std::next(at), children.end());
        // The child's flag must be settled before the walk goes deeper, because its own children
        // read it.
        child->FollowParentVisibility();
        Children(child);
      }
    }
  };
  SWalk::Children(this);
  if (!m_root && m_pSceneNode && !wasVisible && m_visible) m_pSceneNode->refreshAbsoluteTransformation(false);
}

void CLevelObject::FollowParentVisibility() {
  UpdateEffectiveVisibility();
  if (m_visible) ApplyNodeTransform();
}

// The same as SetVisible without the walk. Descendants keep flags based on the former value, so a
// caller that needs them current has to update them itself, parents first.
void CLevelObject::SetVisibleAlone(bool visible, bool setUserValue) {
  if (setUserValue) m_userVisible = visible;
  const bool wasVisible = m_visible;
  UpdateEffectiveVisibility();
  if (m_pSceneNode) m_pSceneNode->setVisible(m_visible);
  if (!m_root && m_pSceneNode && !wasVisible && m_visible) m_pSceneNode->refreshAbsoluteTransformation(false);
}

void CLevelObject::UpdateEffectiveFrozen() {
  NoteSceneChange();
  // The root has no parent yet is in the tree: only its user flag counts,
  // or nothing in a level could ever be edited.
  m_frozen = m_userFrozen || (!m_root && (m_pParent == nullptr || m_pParent->m_frozen));
  for (CLevelObject* child : m_children) child->UpdateEffectiveFrozen();
}

void CLevelObject::SetFrozen(bool frozen) {
  m_userFrozen = frozen;
  UpdateEffectiveFrozen();
}

// ---- Scene ----

void CLevelObject::SetSceneNode(orvane::scene::ISceneNode* node) {
  // Setting the current node again has to stop here, as the steps below would remove that same
  // node from the scene.
  if (m_pSceneNode.get() == node) return;
  NoteSceneChange();
  if (m_pSceneNode) m_pSceneNode->remove();
  m_pSceneNode.reset(node);
  if (m_pSceneNode) {
    m_pSceneNode->setID(m_id);
    ApplyNodeTransform();
  }
  // Also runs when the new node is null, so the selection mark does not stay tied to the node just
  // removed.
  RetargetSelectionNode();
}

// The object's fields are the source and the node is a copy of them. Code that changes a field has
// to call this for the scene to follow.
void CLevelObject::ApplyNodeTransform() {
  if (!m_pSceneNode) return;
  NoteSceneChange();
  m_pSceneNode->setPosition(m_position);
  m_pSceneNode->setRotation(m_rotation);
  m_pSceneNode->setScale(m_scale);
  m_pSceneNode->refreshAbsoluteTransformation(true);
}

// ---- Collisions ----

// A terrain answers rays with its own test, without collision parts.
bool CLevelObject::IsCollidable() const {
  return m_pTemplate != nullptr && (m_pTemplate->HasCollision() || m_pTemplate->IsTerrain());
}

// Can be called again after the template changes: an object that is no longer collidable is taken
// out of the manager.
void CLevelObject::RegisterCollision() {
  CCollisionManager* manager = GetCollisionManager();
  if (manager == nullptr) return;
  if (IsCollidable()) {
    manager->RegisterObject(this);
    m_collisionRegistered = true;
  } else {
    UnregisterCollision();
  }
}

void CLevelObject::UnregisterCollision() {
  // The flag keeps the manager from being asked to remove an object that was not registered
  // through RegisterCollision.
  if (!m_collisionRegistered) return;
  if (CCollisionManager* manager = GetCollisionManager()) manager->UnregisterObject(this);
  m_collisionRegistered = false;
}

// ---- Transforms ----

template <typename T>
void CLevelObject::RecordTransform(unsigned key, const T& before, const T& after, bool commit) {
  // Both values are stored as flat float payloads under the key that ApplyUndoRedo later switches
  // on. Without commit the undo group stays open, so the steps of one drag can end in a single
  // group.
  const auto undo = ToPayload(before);
  const auto redo = ToPayload(after);
  AddUndoRecord(key, &undo, sizeof undo, &redo, sizeof redo);
  if (commit) EndUndoGroup();
}

// With record set, the template must accept the value unless the object is a group, which moves
// either way. With record off, the value is applied without touching the template or the undo
// list.
void CLevelObject::SetPosition(const orvane::core::vector3df& position, bool commit, bool record) {
  const bool accepted = record && m_pTemplate != nullptr && m_pTemplate->SetSyncPosition(position);
  if (accepted || m_group || !record) {
    const orvane::core::vector3df old = m_position;
    if (record) RecordTransform(kUndoPosition, old, position, commit);
    // Children move by the same offset. If the object goes from X 1 to X 4, the offset is 3 and a
    // child at X 2 ends at X 5.
    const orvane::core::vector3df delta = position - old;
    {
      // The children get no undo records of their own, because undoing the parent runs this method
      // again and moves them back. With separate records they would be moved twice. Their template
      // properties are still written, since `record` is passed on.
      CSuspendUndo suspend(this);
      for (CLevelObject* child : m_children) child->SetPosition(child->m_position + delta, commit, record);
    }
    m_position = position;
    ApplyNodeTransform();
    // Steps without commit leave the collision data alone; it is rebuilt once the change is final.
    if (commit && record && m_pSceneNode && IsCollidable()) RebuildCollisionData(false);
  }
  // Sent even when the value was refused, so the inspectors are notified after a refusal too.
  if (commit && record && m_pTemplate != nullptr) NotifyChanged(m_pTemplate->GetSyncPositionProperty());
}

void CLevelObject::SetScale(const orvane::core::vector3df& scale, bool commit, bool record) {
  const bool accepted = record && m_pTemplate != nullptr && m_pTemplate->SetSyncScale(scale);
  if (accepted || m_group || !record) {
    const orvane::core::vector3df old = m_scale;
    if (record) RecordTransform(kUndoScale, old, scale, commit);
    // From a zero component no ratio can be formed (and the children's
    // flattened matrices cannot be taken apart again): the children stay
    // where they are instead of taking a non-finite factor.
    if (old.X != 0.0f && old.Y != 0.0f && old.Z != 0.0f) {
      // The children take the ratio, not the new scale. Going from 2 to 3 on X gives 1.5, so a
      // child 4 units from this object's position ends 6 units away and is itself scaled by 1.5.
      const orvane::core::vector3df ratio(scale.X / old.X, scale.Y / old.Y, scale.Z / old.Z);
      CSuspendUndo suspend(this);
      for (CLevelObject* child : m_children) child->ScaleAround(ratio, m_position, commit, record);
    }
    m_scale = scale;
    ApplyNodeTransform();
    if (commit && record && m_pSceneNode && IsCollidable()) RebuildCollisionData(false);
  }
  if (commit && record && m_pTemplate != nullptr) NotifyChanged(m_pTemplate->GetSyncScaleProperty());
}

void CLevelObject::SetRotation(const orvane::core::quaternion& rotation, bool commit, bool record) {
  const bool accepted = record && m_pTemplate != nullptr && m_pTemplate->SetSyncRotation(rotation);
  if (accepted || m_group || !record) {
    const orvane::core::quaternion old = m_rotation;
    if (record) RecordTransform(kUndoRotation, old, rotation, commit);
    // The turn that leads from the old rotation to the new one, as delta * old gives the new one
    // for unit quaternions. From 30 to 90 degrees about one axis it is 60 degrees, which the
    // children then make around this object's position.
    const orvane::core::quaternion delta = rotation * old.getConjugate();
    {
      CSuspendUndo suspend(this);
      for (CLevelObject* child : m_children) child->RotateAround(delta, m_position, commit, record);
    }
    m_rotation = rotation;
    ApplyNodeTransform();
    if (commit && record && m_pSceneNode && IsCollidable()) RebuildCollisionData(false);
  }
  if (commit && record && m_pTemplate != nullptr) NotifyChanged(m_pTemplate->GetSyncRotationProperty());
}

void CLevelObject::Translate(const orvane::core::vector3df& offset, bool commit, bool record) {
  SetPosition(m_position + offset, commit, record);
}

// Multiplies each component: a scale of 2 with a factor of 1.5 becomes 3. A factor of 1 keeps that
// axis as it is.
void CLevelObject::Scale(const orvane::core::vector3df& factor, bool commit, bool record) {
  SetScale(m_scale * factor, commit, record);
}

// The added turn stands on the right of the current rotation, while SetRotation's delta stands on
// the left. Quaternion products depend on order, so the two are not interchangeable.
void CLevelObject::Rotate(const orvane::core::quaternion& rotation, bool commit, bool record) {
  SetRotation(m_rotation * rotation, commit, record);
}

// Position, scale and rotation that put the scene node at `world` under its
// parent.
void CLevelObject::SetWorldTransform(const orvane::core::matrix4& world, bool commit, bool record) {
  // Needs a scene node; ScaleAround and RotateAround check for one before calling. If the parent's
  // matrix cannot be inverted, the object stays unchanged.
  orvane::core::matrix4 inverse;
  if (!ParentTransform(m_pSceneNode.get()).getInverse(inverse)) return;
  orvane::core::matrix4 local = inverse * world;

  // Position goes first because SetScale and SetRotation use m_position as the pivot for this
  // object's own children. Scale goes before rotation because the loop below divides by the
  // m_scale just stored.
  SetPosition(local.getTranslation(), commit, record);
  SetScale(local.getScale(), commit, record);
  for (int row = 0; row < 3; ++row) {
    const float s = row == 0 ? m_scale.X : (row == 1 ? m_scale.Y : m_scale.Z);
    // A zero scale cannot be divided out, so that row stays as it is. Otherwise the division
    // leaves pure rotation: with X scale 2, a row (0, 2, 0) becomes (0, 1, 0).
    if (s == 0.0f) continue;
    for (int column = 0; column < 3; ++column) local.M[row * 4 + column] /= s;
  }
  SetRotation(orvane::core::quaternion(local), commit, record);
  m_pSceneNode->refreshAbsoluteTransformation(false);
}

void CLevelObject::ScaleAround(const orvane::core::vector3df& factor, const orvane::core::vector3df& pivot,
                               bool commit, bool record) {
  // Without a node there is no matrix to work on, so the object's own fields stay and the children
  // are scaled around the same pivot. With a node no loop is needed, as the setters in
  // SetWorldTransform carry the children along.
  if (!m_pSceneNode) {
    for (CLevelObject* child : m_children) child->ScaleAround(factor, pivot, commit, record);
    return;
  }
  orvane::core::matrix4 m = m_pSceneNode->getAbsoluteTransformation();
  // Scaling works about the origin, so the pivot is moved there and back. With the pivot at X 10,
  // a node at X 14 and a factor of 1.5, the offset 4 becomes 6 and the node ends at X 16.
  m.setTranslation(m.getTranslation() - pivot);
  m.postScale(factor);
  m.setTranslation(m.getTranslation() + pivot);
  SetWorldTransform(m, commit, record);
}

void CLevelObject::RotateAround(const orvane::core::quaternion& rotation,
                                const orvane::core::vector3df& pivot, bool commit, bool record) {
  if (!m_pSceneNode) {
    for (CLevelObject* child : m_children) child->RotateAround(rotation, pivot, commit, record);
    return;
  }
  orvane::core::matrix4 m = m_pSceneNode->getAbsoluteTransformation();
  m.setTranslation(m.getTranslation() - pivot);
  // The rotation stands on the left so that it turns the offset from the pivot along with the
  // orientation. With the pivot at X 10 and a node at X 14, a half turn about Y makes the offset
  // -4 and puts the node at X 6.
  m = rotation.getMatrix() * m;
  m.setTranslation(m.getTranslation() + pivot);
  SetWorldTransform(m, commit, record);
}

// Goes through the public setters with commit and record on, so the template property, the
// children, the collision data and the inspectors follow as in an ordinary edit. Null data, short
// data and unknown keys are ignored.
void CLevelObject::ApplyUndoRedo(int key, const void* data, int size) {
  if (data == nullptr) return;
  if (key == kUndoPosition || key == kUndoScale) {
    // The cast keeps the comparison signed; against a plain sizeof, a negative size would turn
    // into a huge number and pass.
    if (size < static_cast<int>(sizeof(SVectorPayload))) return;
    SVectorPayload payload;
    // Copied rather than read through a cast pointer, because the record's bytes need not be
    // aligned for floats.
    std::memcpy(&payload, data, sizeof payload);
    const orvane::core::vector3df value(payload.v[0], payload.v[1], payload.v[2]);
    if (key == kUndoPosition)
      SetPosition(value, true, true);
    else
      SetScale(value, true, true);
  } else if (key == kUndoRotation) {
    if (size < static_cast<int>(sizeof(SQuaternionPayload))) return;
    SQuaternionPayload payload;
    std::memcpy(&payload, data, sizeof payload);
    SetRotation(orvane::core::quaternion(payload.v[0], payload.v[1], payload.v[2], payload.v[3]), true, true);
  }
}
