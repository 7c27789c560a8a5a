// The animation-selector library manager: its single instance, opening and
// closing a library, the frame step of the preview, the commits into the
// game-objects library, the lookups by configuration key and the dummies.
#include "Library_AnimationSelector/ASL_LibraryManager.h"

#include <algorithm>

#include "AnimationTracks/AnimationTracksViewCtrl.h"
#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "GameObjects/TemplatesLibrary.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "LevelManager/LevelObject.h"
#include "Library_AnimationSelector/ASL_AnimationWindow.h"
#include "Library_AnimationSelector/ASL_Config.h"
#include "LogManager/LogManager.h"
#include "Memory/Memory.h"
#include "ObjectExplorer/GameObjectsTree.h"
#include "Orvane/CustomSceneManager.h"
#include "tbx/core/assert.h"

namespace {

// A library is taken apart on opening into lists that run in step: the states arrays, the level
// objects those arrays were reached through, and each set's position in the library template.
// ReadStateSets appends to these lists and CloseLibrary empties them, so OpenLibrary closes before
// it reads. Edits are noted per object and later written to the templates, each noted object once.
// The component and property names come from asl::Config, and an empty name switches off the
// lookup that depends on it. The pointer below is set by the constructor and cleared by the
// destructor.
CASL_LibraryManager* sAslSingleton = nullptr;

}  // namespace

wxString CASL_LibraryManager::MissingKeyWarning(const wxString& key) {
  return key + " attribute missing from <config> element of the components file";
}

// ---- Single instance ----

void CASL_LibraryManager::CreateSingleton(CAnimationSelectorLibraryWindow* window) {
  // The result of new is not kept here because the constructor stores it in sAslSingleton. While
  // an instance exists the call does nothing and its window argument is ignored.
  if (sAslSingleton == nullptr) EDITOR_NEW CASL_LibraryManager(window);
}

CASL_LibraryManager* CASL_LibraryManager::GetSingleton() { return sAslSingleton; }

bool CASL_LibraryManager::Exists() { return sAslSingleton != nullptr; }

// Deleting a null pointer does nothing, so this may be called without an instance. The destructor
// resets the pointer, after which CreateSingleton can make a new manager.
void CASL_LibraryManager::DestroySingleton() { delete sAslSingleton; }

CASL_LibraryManager::CASL_LibraryManager(CAnimationSelectorLibraryWindow* window) : m_pWindow(window) {
  TBX_ASSERT_MSG(sAslSingleton == nullptr, "0 == Singleton");
  sAslSingleton = this;
}

// Does not go through CloseLibrary, so the states view is not cleared and no selection change is
// sent out. The state-set objects are deleted here, while the library object is only let go
// because the manager does not own it.
CASL_LibraryManager::~CASL_LibraryManager() {
  // The panes outlive a manager their window's close deleted: the timeline,
  // which lays itself out and paints on its own, lets go of it now.
  if (m_pAnimationWindow != nullptr && m_pAnimationWindow->GetTimeline() != nullptr)
    m_pAnimationWindow->GetTimeline()->ForgetModel();
  // The arrays were found through the templates of the state-set objects, so this list is emptied
  // before those objects are deleted.
  m_stateSets.clear();
  m_pLibraryObject = nullptr;
  m_pWindow = nullptr;
  m_pCanvas = nullptr;
  DeleteStateSetObjects();
  TBX_ASSERT_MSG(sAslSingleton == this, "Singleton");
  sAslSingleton = nullptr;
}

// ---- Set-up ----

void CASL_LibraryManager::BindCanvas() { m_pCanvas = WindowCanvas(); }

void CASL_LibraryManager::LoadTemplateEnums() {
  CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  // Both pointers are reset first, so a missing objects manager or an empty configuration name
  // leaves null and not an enumeration from an earlier load.
  m_pStateTemplates = nullptr;
  m_pTrackTypes = nullptr;
  if (objects != nullptr) {
    const wxString& states = asl::Config("EnumStateTemplates");
    const wxString& tracks = asl::Config("EnumTrackTemplates");
    if (!states.empty()) m_pStateTemplates = objects->FindEnum(states);
    if (!tracks.empty()) m_pTrackTypes = objects->FindEnum(tracks);
  }
  // Runs in every case, also when no enumeration was found, so the timeline does not keep the
  // previous track types.
  TimelineTakesTrackTypes();
}

// ---- Opening and closing ----

int CASL_LibraryManager::OpenLibrary(CLevelObject* library) {
  // Null is refused before anything is closed, so a failed call leaves the library that is open as
  // it was.
  if (library == nullptr) return -1;
  // The states view is not cleared here because RefillStatesView fills it again further down.
  CloseLibrary(false);
  m_pLibraryObject = library;
  if (CCustomSceneManager* scene = CanvasScene()) {
    library->SetSceneManager(scene);
    // The object's node has to hang under the root of the canvas scene to be part of what that
    // scene updates. Without a canvas scene the library still opens, only without this step.
    if (orvane::scene::ISceneNode* node = library->GetSceneNode()) scene->getRootSceneNode()->addChild(node);
  }
  // Reads through m_pLibraryObject, so it must come after the assignment above and before the
  // index check that needs the new count.
  ReadStateSets();
  // A manager opened on several libraries keeps its set within the new
  // sequence.
  const int count = GetStateSetCount();
  // An index outside the new sequence moves to the last set: with index 5 and 3 sets it becomes 2.
  // With no sets at all it becomes 0, so index 0 alone does not prove that a set exists.
  if (m_currentStateSet < 0 || m_currentStateSet >= count) m_currentStateSet = count > 0 ? count - 1 : 0;
  if (m_currentStateSet < 0) m_currentStateSet = 0;
  RefillStatesView();
  if (!IsStateSetGroupKnown()) FindStateSetGroup();
  // Worked out anew on each opening, since the group is kept from library to library while the
  // library's template changes.
  m_libraryInStateSetGroup = IsStateSetGroupKnown() && library->GetTemplate() != nullptr &&
                             StateSetGroupHolds(library->GetTemplate()->GetName());
  ReadDummies();
  ShowDummiesView();
  RebuildCameraMenu();
  return 0;
}

void CASL_LibraryManager::CloseLibrary(bool clearStatesView) {
  if (m_pLibraryObject != nullptr) {
    // The selection goes first, while the arrays and objects it points into still exist.
    SelectState(-1);
    m_stateSets.clear();
    m_listedIndices.clear();
    m_hasOwnStateSet = false;
    // The list holds plain pointers to objects that are deleted on the next line. If they stayed,
    // the next CommitEdits would call into freed memory.
    m_edited.clear();
    DeleteStateSetObjects();
    if (clearStatesView) ClearStatesView();
    // Only the pointer is dropped; the library object belongs to others and lives on.
    m_pLibraryObject = nullptr;
  }
  m_pDummies = nullptr;
}

// Deletes just the objects made by MakeStateSetObject; the library object is not in this list.
// Callers empty m_stateSets and the edited list themselves where those could still refer to the
// deleted objects.
void CASL_LibraryManager::DeleteStateSetObjects() {
  for (CLevelObject* object : m_stateSetObjects) delete object;
  m_stateSetObjects.clear();
}

CArrayProperty* CASL_LibraryManager::StatesArrayOf(CGameObjectTemplate* tmpl) {
  if (tmpl == nullptr) return nullptr;
  const wxString& component = asl::Config("StateSet");
  const wxString& states = asl::Config("StatesArray");
  // The component's presence is tested before the property lookup, so a template that is no state
  // set gives null here. ReadStateSets relies on that to leave such sets out.
  if (component.empty() || states.empty() || tmpl->FindComponent(component) == nullptr) return nullptr;
  CBaseProperty* property = tmpl->FindProperty(states, component);
  return property != nullptr ? property->AsArrayProperty() : nullptr;
}

// The caller owns the result: ReadStateSets either deletes it or puts it into m_stateSetObjects,
// which deletes it later. With no library open the library template handed on is null.
CLevelObject* CASL_LibraryManager::MakeStateSetObject(CGameObjectTemplate* setTemplate) {
  if (setTemplate == nullptr) return nullptr;
  CGameObjectTemplate* libraryTemplate = m_pLibraryObject ? m_pLibraryObject->GetTemplate() : nullptr;
  auto* object = EDITOR_NEW CLevelObject(0, setTemplate, true, libraryTemplate);
  object->SetStateSetObject(true);
  return object;
}

// Appends without clearing, so the lists must be empty on entry, which CloseLibrary sees to. With
// no library template they stay empty.
void CASL_LibraryManager::ReadStateSets() {
  CGameObjectTemplate* library = m_pLibraryObject ? m_pLibraryObject->GetTemplate() : nullptr;
  if (library == nullptr) return;
  const wxArrayString& names = library->GetChildNames();
  const CGameObjectTemplate::TemplateList& templates = library->GetChildTemplates();
  // Names that name no template stand after the resolved ones.
  if (names.size() != templates.size())
    EditorLogWarning(wxString::Format(
        "Animation selector: the library \"%s\" lists %zu state sets but %zu templates; "
        "only the first %zu are edited",
        library->GetName(), names.size(), templates.size(), std::min(names.size(), templates.size())));
  // Names and templates are paired by position, so the loop ends with the shorter list. With 5
  // names and 3 templates, i runs from 0 to 2.
  const size_t count = std::min(names.size(), templates.size());
  for (size_t i = 0; i < count; ++i) {
    CLevelObject* object = MakeStateSetObject(templates[i]);
    // The array is taken from the new object's template, not from templates[i], so it is the one
    // that belongs to the object committed later.
    CArrayProperty* states = object ? StatesArrayOf(object->GetTemplate()) : nullptr;
    if (states == nullptr) {
      // A set without states has nothing to edit; its object would only
      // be committed into the library unchanged.
      EditorLogWarning("Animation selector: the state set \"" + names[i] +
                       "\" has no states array; it is left out");
      // The object may be null here, when the listed template was null, and deleting null does
      // nothing.
      delete object;
      continue;
    }
    // The three lists grow together so that one index fits them all. If sets A, B and C are listed
    // and B has no states array, A and C stand at 0 and 1 and m_listedIndices holds 0 and 2.
    m_stateSets.push_back(states);
    m_stateSetObjects.push_back(object);
    m_listedIndices.push_back(static_cast<int>(i));
  }
  // The library's own set is added to m_stateSets alone, so that list is then one longer than the
  // other two. With two listed sets it has index 2, for which m_stateSetObjects has no entry.
  if (CArrayProperty* own = StatesArrayOf(library)) {
    m_stateSets.push_back(own);
    m_hasOwnStateSet = true;
  }
}

void CASL_LibraryManager::ReadDummies() {
  m_pDummies = nullptr;
  // A position of -1 means not found. Either one left at -1 makes CollectDummies return nothing.
  m_dummyNamePosition = -1;
  m_dummyColorPosition = -1;
  CGameObjectTemplate* library = m_pLibraryObject ? m_pLibraryObject->GetTemplate() : nullptr;
  const wxString& component = asl::Config("StateSet");
  const wxString& dummies = asl::Config("Dummies");
  if (library == nullptr || component.empty() || dummies.empty()) return;
  CBaseProperty* property = library->FindProperty(dummies, component);
  m_pDummies = property != nullptr ? property->AsArrayProperty() : nullptr;
  // The positions are looked up once in the array's element template, so that CollectDummies can
  // read each element by index without searching by name.
  const CPropertiesContainer* element = m_pDummies ? m_pDummies->GetElementTemplate() : nullptr;
  if (element == nullptr) return;
  const wxString& nameKey = asl::Config("DummyName");
  const wxString& colorKey = asl::Config("DummyColor");
  const std::vector<CBaseProperty*>& properties = element->GetProperties();
  for (size_t k = 0; k < properties.size(); ++k) {
    const CBaseProperty* each = properties[k];
    // Name and type must both match, and the test for a negative position keeps the first match if
    // several properties qualify.
    if (m_dummyNamePosition < 0 && each->IsString() && each->GetName() == nameKey)
      m_dummyNamePosition = static_cast<int>(k);
    if (m_dummyColorPosition < 0 && each->IsColor() && each->GetName() == colorKey)
      m_dummyColorPosition = static_cast<int>(k);
  }
}

// Depends on the configuration alone: it can be true while no library is open or the open one has
// no dummies array.
bool CASL_LibraryManager::HasDummies() { return !asl::Config("Dummies").empty(); }

void CASL_LibraryManager::CollectDummies(std::vector<orvane::core::vector3df>& positions,
                                         std::vector<orvane::video::SColor>& colours) {
  // Cleared before the early return, so the caller gets two empty vectors and not old entries when
  // there is nothing to collect.
  positions.clear();
  colours.clear();
  orvane::scene::ISceneNode* root = m_pLibraryObject ? m_pLibraryObject->GetSceneNode() : nullptr;
  if (m_pDummies == nullptr || root == nullptr || m_dummyNamePosition < 0 || m_dummyColorPosition < 0) return;
  for (int i = 0; i < m_pDummies->GetElementCount(); ++i) {
    const CPropertiesContainer* element = m_pDummies->GetElement(i);
    if (element == nullptr) continue;
    const std::vector<CBaseProperty*>& properties = element->GetProperties();
    // The early return above has ruled out negative positions, so the conversion to size_t cannot
    // wrap to a huge index.
    const auto name = static_cast<size_t>(m_dummyNamePosition);
    const auto colour = static_cast<size_t>(m_dummyColorPosition);
    // An element made otherwise than the array's elements is passed over.
    if (name >= properties.size() || colour >= properties.size() || !properties[name]->IsString() ||
        !properties[colour]->IsColor())
      continue;
    const wxString& text = properties[name]->AsString()->GetValue();
    if (text.empty()) continue;
    // A dummy's name is the name of a node below the library object's node. Dummies with no name
    // or no such node are passed over, so the results can be fewer than the elements and their
    // indices need not match.
    const orvane::scene::ISceneNodePtr node = root->findNodeByName(text.utf8_str());
    if (!node) continue;
    // Must precede the position read below, which would otherwise return the transformation from
    // an earlier refresh.
    node->refreshAbsoluteTransformation();
    // Position and colour are appended as a pair after all the checks, which keeps both vectors
    // the same length.
    positions.push_back(node->getAbsolutePosition());
    colours.push_back(properties[colour]->AsColor()->GetValue());
  }
}

// ---- Frame step and preview ----

void CASL_LibraryManager::Update(int elapsedMs) {
  if (m_pLibraryObject != nullptr) {
    if (IAnimatedObject* animated = m_pLibraryObject->GetAnimatedObject()) {
      int cursor = 0;
      const bool dragging = ReadTimelineCursor(cursor);
      // While the user drags or the preview is paused, the timeline cursor sets the time. With 16
      // ms elapsed and the cursor at 400, the object is put at 400 and updated by 0, so the pose
      // follows the cursor without running on.
      if (dragging || m_paused) {
        animated->SetElapsed(cursor);
        // Overwrites the parameter itself, so the scene update at the end of the method stands
        // still as well.
        elapsedMs = 0;
      }
      // SetSlowMotion only stores the flag; it reaches the object here, on each frame step.
      m_pLibraryObject->EnableSlowMotion(m_slowMotion);
      m_pLibraryObject->Update(elapsedMs);
      // Read after the update, so the panes show the time just reached.
      ShowAnimationTime(animated->GetElapsed(), static_cast<int>(m_pLibraryObject->GetSlowMotionTime()));
    }
  }
  // Also runs with no library open, and then with the full elapsed time.
  if (CCustomSceneManager* scene = CanvasScene()) scene->update(static_cast<float>(elapsedMs), false);
}

void CASL_LibraryManager::ApplyStateSetPreview(bool restart) {
  if (m_pLibraryObject == nullptr) return;
  wxString name;
  GetStateSetName(m_currentStateSet, name);
  // The set is passed on by name, not by its index in the sequence, since that index is this
  // manager's own numbering.
  m_pLibraryObject->PreviewStateSet(name, restart);
}

// ---- Commits ----

void CASL_LibraryManager::CommitAllStateSets() {
  // The set objects are written first and the library object after them.
  CommitStateSetObjects();
  // The library object carries the list of its sets whether or not it has
  // states of its own.
  if (m_pLibraryObject != nullptr) m_pLibraryObject->WriteBackToLibraryTemplate();
  // CommitStateSetObjects has already dropped its own objects from the list; this removes what is
  // left, such as the library object.
  m_edited.clear();
}

void CASL_LibraryManager::CommitStateSetObjects() {
  for (CLevelObject* object : m_stateSetObjects)
    if (object != nullptr && object != m_pLibraryObject) {
      object->WriteBackToLibraryTemplate();
      // Takes the object out of m_edited so that the next CommitEdits does not write it again. The
      // list being looped over is a different one and is not changed.
      ForgetEdited(object);
    }
}

void CASL_LibraryManager::NoteEdited(CLevelObject* object) {
  // Keeps null and duplicates out, so CommitEdits can call each entry without a check and writes
  // each object once.
  if (object != nullptr && std::find(m_edited.begin(), m_edited.end(), object) == m_edited.end())
    m_edited.push_back(object);
}

void CASL_LibraryManager::ForgetEdited(CLevelObject* object) {
  m_edited.erase(std::remove(m_edited.begin(), m_edited.end(), object), m_edited.end());
}

void CASL_LibraryManager::CommitEdits() {
  // An edit changes the current set or the selected state's set: every
  // object not changed since its last commit would write the library what
  // it holds already.
  NoteEdited(GetStateSetObject());
  // The selected state may have been selected in a set other than the current one, so its object
  // is noted separately. If both are the same object, or one is null, NoteEdited takes care of it.
  NoteEdited(m_pSelectionObject);
  for (CLevelObject* object : m_edited) object->WriteBackToLibraryTemplate();
  m_edited.clear();
}

// ---- Refreshes ----

void CASL_LibraryManager::RefreshSelection(bool refreshGrids) {
  RefreshSelectedState(refreshGrids);
  RefreshSelectedTriggerText(refreshGrids);
}

void CASL_LibraryManager::RefreshSelectedTriggerText(bool refreshGrid) {
  // With no trigger selected the grid is not refreshed either, whatever refreshGrid says.
  if (m_selectedTrigger < 0) return;
  wxString text;
  GetTriggerText(m_selectedTrigger, text);
  SetTriggersViewText(m_selectedTrigger, text);
  if (refreshGrid) RefreshTriggersGrid();
}

void CASL_LibraryManager::RefreshSelectedEventOnTimeline() {
  if (m_selectedEvent >= 0) TimelineRereadsEvent();
}

void CASL_LibraryManager::RefreshTimeline() { RebuildTimelineView(); }

void CASL_LibraryManager::GetPropertiesEditedElsewhere(std::vector<CBaseProperty*>& out) {
  out.clear();
  if (m_pAnimations != nullptr) out.push_back(m_pAnimations);
  // The index is tested first because GetElementProperty hands it to the array as it is.
  if (m_selectedAnimation >= 0)
    if (CBaseProperty* animation = GetElementProperty("Animation", m_pAnimations, m_selectedAnimation))
      out.push_back(animation);
  if (m_pTriggers != nullptr) out.push_back(m_pTriggers);
}

// ---- Lookups ----

CBaseProperty* CASL_LibraryManager::GetElementProperty(const wxString& key, CArrayProperty* array,
                                                       int index) {
  // Only these keys are reported when the configuration lacks them; for any other key the result
  // is null without a warning.
  static const wxString kWarned[] = {"Animation",    "Animations",   "Triggers",        "TrackEvents",
                                     "TriggerEvent", "TriggerParam", "TriggerNextState"};
  const wxString& name = asl::Config(key);
  if (name.empty()) {
    if (std::find(std::begin(kWarned), std::end(kWarned), key) != std::end(kWarned))
      EditorLogWarning(MissingKeyWarning(key));
    return nullptr;
  }
  // A null array, a null element and an unknown property all end in null, so callers need just one
  // check.
  const CPropertiesContainer* element = array != nullptr ? array->GetElement(index) : nullptr;
  return element != nullptr ? element->FindProperty(name) : nullptr;
}

CArrayProperty* CASL_LibraryManager::GetElementArray(const wxString& key, CArrayProperty* array, int index) {
  CBaseProperty* property = GetElementProperty(key, array, index);
  return property != nullptr ? property->AsArrayProperty() : nullptr;
}

CArrayProperty* CASL_LibraryManager::GetTrackList(int type, CArrayProperty* animations, int animation) {
  const wxString& prefix = asl::Config("TracksPrefix");
  if (prefix.empty()) {
    EditorLogWarning(MissingKeyWarning("TracksPrefix"));
    return nullptr;
  }
  // GetValue below needs an index within the enumeration: with 4 track types, 0 to 3 pass and -1
  // or 4 give null.
  if (m_pTrackTypes == nullptr || type < 0 || type >= m_pTrackTypes->GetValueCount()) return nullptr;
  const CPropertiesContainer* element = animations != nullptr ? animations->GetElement(animation) : nullptr;
  // The property name is the prefix, an underscore and the type's name: a prefix "List" and a type
  // "Sound" give "List_Sound".
  CBaseProperty* property =
      element ? element->FindProperty(prefix + "_" + m_pTrackTypes->GetValue(type)) : nullptr;
  return property != nullptr ? property->AsArrayProperty() : nullptr;
}

// ---- The state-set group ----

void CASL_LibraryManager::FindStateSetGroup() {
  CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  const wxString& component = asl::Config("StateSet");
  CGameObjectTemplate* library = m_pLibraryObject ? m_pLibraryObject->GetTemplate() : nullptr;
  if (objects == nullptr) return;
  // The name of the first listed set, or empty if there is none. It decides below which of two
  // ways is used to find the group.
  const wxString first = library != nullptr && !library->GetChildTemplates().empty() &&
                                 library->GetChildTemplates().front() != nullptr
                             ? library->GetChildTemplates().front()->GetName()
                             : wxString();
  // Once there is an explorer tree, the search ends in this block; the layout is not tried, even
  // if the tree has no match.
  if (GameObjectsTree* tree = objects->GetGameObjTree()) {
    wxTreeItemId group;
    if (!first.empty()) {
      // The group is taken to be the parent of the first set's item. If that item is missing,
      // there is no fallback to the search by component name, which serves only libraries with no
      // usable first set.
      const wxTreeItemId item = tree->FindTemplateItem(first);
      if (item.IsOk()) group = tree->GetItemParent(item);
    } else if (!component.empty()) {
      wxTreeItemIdValue cookie;
      for (wxTreeItemId child = tree->GetFirstChild(tree->GetRootItem(), cookie); child.IsOk();
           child = tree->GetNextChild(tree->GetRootItem(), cookie))
        if (tree->IsFolder(child) && tree->GetItemText(child).Contains(component)) {
          group = child;
          break;
        }
    }
    // Leaves the known flag as it was, so after an unsuccessful first search the next caller
    // searches again.
    if (!group.IsOk()) return;
    m_groupKnown = true;
    m_groupInMainTree = true;
    m_groupTreeItem = group;
    return;
  }
  // The same two ways as above, applied to the stored layout when there is no explorer tree.
  const CTemplatesLayout& layout = GetTemplatesLayout();
  int group = CTemplatesLayout::kNone;
  if (!first.empty()) {
    const int item = layout.FindItem(CTemplatesLayout::kRoot, first);
    if (item != CTemplatesLayout::kNone) group = layout.GetParent(item);
  } else if (!component.empty()) {
    for (int child : layout.GetChildren(CTemplatesLayout::kRoot))
      if (layout.IsFolder(child) && layout.GetText(child).Contains(component)) {
        group = child;
        break;
      }
  }
  if (group == CTemplatesLayout::kNone) return;
  m_groupKnown = true;
  m_groupInMainTree = false;
  m_groupLayoutItem = group;
}

bool CASL_LibraryManager::IsStateSetGroupKnown() const {
  // The group methods below call this first and return an empty result when it is false. That is
  // why they can use the objects manager and its tree without null checks of their own.
  if (!m_groupKnown) return false;
  // A group found in the layout does not depend on the explorer tree, so it stays known once
  // found.
  if (!m_groupInMainTree) return true;
  // The explorer tree refills (a solution load): its old items are gone.
  const CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  return objects != nullptr && objects->GetGameObjTree() != nullptr && m_groupTreeItem.IsOk();
}

wxString CASL_LibraryManager::StateSetGroupText() const {
  if (!IsStateSetGroupKnown()) return wxString();
  if (m_groupInMainTree)
    return CGameObjectsManager::GetSingleton()->GetGameObjTree()->GetItemText(m_groupTreeItem);
  return GetTemplatesLayout().GetText(m_groupLayoutItem);
}

int CASL_LibraryManager::StateSetGroupChildCount() const {
  if (!IsStateSetGroupKnown()) return 0;
  // The false argument counts direct children only, which matches the size of the layout's child
  // list in the other branch.
  if (m_groupInMainTree)
    return static_cast<int>(
        CGameObjectsManager::GetSingleton()->GetGameObjTree()->GetChildrenCount(m_groupTreeItem, false));
  return static_cast<int>(GetTemplatesLayout().GetChildren(m_groupLayoutItem).size());
}

wxString CASL_LibraryManager::StateSetGroupChildText(int n) const {
  if (!IsStateSetGroupKnown() || n < 0) return wxString();
  if (m_groupInMainTree) {
    const GameObjectsTree* tree = CGameObjectsManager::GetSingleton()->GetGameObjTree();
    wxTreeItemIdValue cookie;
    int at = 0;
    // The tree gives no access by index, so the children are walked from the first one: for n = 2,
    // the third child is returned. An n past the end falls through to the empty string.
    for (wxTreeItemId child = tree->GetFirstChild(m_groupTreeItem, cookie); child.IsOk();
         child = tree->GetNextChild(m_groupTreeItem, cookie), ++at)
      if (at == n) return tree->GetItemText(child);
    return wxString();
  }
  const std::vector<int>& children = GetTemplatesLayout().GetChildren(m_groupLayoutItem);
  return n < static_cast<int>(children.size())
             ? GetTemplatesLayout().GetText(children[static_cast<size_t>(n)])
             : wxString();
}

bool CASL_LibraryManager::StateSetGroupHolds(const wxString& text) const {
  if (!IsStateSetGroupKnown()) return false;
  if (m_groupInMainTree)
    return CGameObjectsManager::GetSingleton()->GetGameObjTree()->FindItem(m_groupTreeItem, text).IsOk();
  return GetTemplatesLayout().FindItem(m_groupLayoutItem, text) != CTemplatesLayout::kNone;
}

bool CASL_LibraryManager::UsesStateSets() {
  // A configuration that names a state template rules out state sets, and the group is then not
  // even searched for.
  if (!asl::Config("StateTemplateName").empty()) return false;
  // The search runs only while the group is unknown, so the first call can walk the tree and later
  // ones reuse what it found.
  if (!IsStateSetGroupKnown()) FindStateSetGroup();
  return IsStateSetGroupKnown();
}

int CASL_LibraryManager::GetAvailableStateSetCount() { return StateSetGroupChildCount(); }

wxString& CASL_LibraryManager::GetAvailableStateSetName(wxString& out, int n) {
  // Fills the caller's string and returns that same string, so the reference lives as long as the
  // argument. An index out of range gives an empty name.
  out = StateSetGroupChildText(n);
  return out;
}
