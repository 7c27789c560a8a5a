// The cinematic editor manager's life, the loading of a cinematic with the
// repair of its object tracks, the play state, the notifications it hears
// and the look-ups of the cinematic's layout through the configuration.
#include "CinematicEditor/CINED_Manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "AnimationTracks/AnimationTracksViewCtrl.h"
#include "Camera/EditorCamera.h"
#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/ComponentTemplate.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/LevelWindow.h"
#include "LogManager/LogManager.h"
#include "MainWindow/MainWindow.h"
#include "orvane/collada/CColladaCameraSceneNode.h"
#include "platform/dialogs.h"
#include "tbx/core/assert.h"

// Set by the constructor and cleared by the destructor, so it is null whenever no manager is
// alive.
CCINED_Manager* CCINED_Manager::sSingleton = nullptr;

namespace {

// The name configured for the role; empty, after the warning, when none.
const wxString& CinematicRoleName(const wxString& key) {
  // The warning is repeated on each call while the name is missing. Code that treats a missing
  // name as normal, or that runs often, calls GetConfig directly instead.
  const wxString& name = CCINED_Manager::GetConfig(key);
  if (name.empty()) EditorLogWarning(key + wxT(" attribute missing from <config> element of the components file"));
  return name;
}

}  // namespace


CEditorCamera* CCINED_WindowHooks::GetEditorCamera() {
  // Any link of the chain may be missing: without a main window, or without a level window in the
  // active viewport, the result is null, and callers have to test it.
  auto* window = dynamic_cast<MainWindow*>(CMainWindowServices::GetInstance());
  CLevelWindow* view = window != nullptr ? window->GetLevelWindow(window->GetActiveViewport()) : nullptr;
  return view != nullptr ? view->GetCamera() : nullptr;
}

// ---- Life ----

CCINED_Manager* CCINED_Manager::CreateSingleton(CCINED_WindowHooks* window) {
  // The new object is not assigned here because the constructor stores itself in sSingleton. When
  // a manager already exists it is returned unchanged and the window passed in is ignored.
  if (!sSingleton) new CCINED_Manager(window);
  return sSingleton;
}

void CCINED_Manager::DestroySingleton() { delete sSingleton; }

CCINED_Manager::CCINED_Manager(CCINED_WindowHooks* window) : m_window(window) {
  TBX_ASSERT_MSG(sSingleton == nullptr, "0 == Singleton");
  sSingleton = this;
  const CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  // Each configuration key is paired with the member it fills, so one loop resolves both
  // enumerations. A key without a configured name is skipped and its member keeps its initial
  // value.
  for (const auto& [key, types] : {std::pair{wxT("EnumTrackTemplates"), &m_trackTypes},
                                   std::pair{wxT("EnumSubTrackTemplates"), &m_subTrackTypes}}) {
    const wxString& name = CinematicRoleName(key);
    if (name.empty()) continue;
    *types = objects ? objects->FindEnum(name) : nullptr;
    // Without the track types the cinematic opens with no rows.
    if (!*types) EditorLogWarning(wxT("Enumeration ") + name + wxT(" not found in the components file"));
  }
  // These two indices are looked up after the loop, once the track type enumeration has been
  // fetched. A negative index means that the type does not exist, and the look-ups by type then
  // return null.
  m_animatedObjectType = FindTrackType(wxT("AnimatedObject"));
  m_cameraType = FindTrackType(wxT("Camera"));
  if (CSelectionManager* selection = CSelectionManager::GetSingleton()) selection->AddInspector(this);
}

CCINED_Manager::~CCINED_Manager() {
  // Set before anything is released: this object is still registered as an inspector at that
  // point, and OnPropertyChanged returns at once while the flag is set, so changes reported during
  // the release are not handled as edits.
  m_closing = true;
  if (m_restoreOnClose)
    for (const auto& tracked : m_tracked) tracked->Release();
  m_tracked.clear();
  m_objectIds.clear();
  if (CSelectionManager* selection = CSelectionManager::GetSingleton()) selection->RemoveInspector(this);
  m_cinematicId = -1;
  m_window = nullptr;
  TBX_ASSERT_MSG(sSingleton == this, "Singleton");
  sSingleton = nullptr;
}

void CCINED_Manager::SetCinematicObject(CLevelObject* object) {
  // The old cinematic is dropped before the new id is stored, since LoadCinematic finds its object
  // through m_cinematicId. A null object therefore just leaves the editor without a cinematic.
  UnloadCinematic();
  m_cinematicId = object ? object->GetId() : -1;
  if (object) LoadCinematic();
}

void CCINED_Manager::OpenLevelCinematic() {
  const CLevelManager* level = CLevelManager::GetSingleton();
  SetCinematicObject(level ? level->GetLinkObject() : nullptr);
}

// Clearing the id is enough to switch off the look-ups in the component: FindComponentProperty and
// FindTrackArray resolve the cinematic object first and return null without it.
void CCINED_Manager::UnloadCinematic() { m_cinematicId = -1; }

CLevelObject* CCINED_Manager::LookUp(int id) const {
  // The cinematic is remembered by id and resolved on each call, so its pointer is not held
  // between calls. A negative id means none and is not passed to the level.
  const CLevelManager* level = CLevelManager::GetSingleton();
  return level && id >= 0 ? level->GetObjectById(id) : nullptr;
}

CLevelObject* CCINED_Manager::GetCinematicObject() const { return LookUp(m_cinematicId); }

// ---- Loading ----

void CCINED_Manager::CollectObjects() {
  m_objectIds.clear();
  CLevelObject* cinematic = GetCinematicObject();
  if (!cinematic) return;
  m_objectIds.push_back(cinematic->GetId());
  for (const CLevelObject* child : cinematic->GetChildren()) m_objectIds.push_back(child->GetId());
  // FindObjectById searches this list by bisection, so it has to stay sorted, and GetObjectAt
  // counts in the same order. A cinematic 7 with the children 12 and 3 gives 3, 7, 12. Only direct
  // children are gathered, not their descendants.
  std::sort(m_objectIds.begin(), m_objectIds.end());
  m_objectIds.erase(std::unique(m_objectIds.begin(), m_objectIds.end()), m_objectIds.end());
}

void CCINED_Manager::FindCameraNode(CLevelObject* object) {
  m_cameraNode = nullptr;
  orvane::scene::ISceneNode* node = object->GetSceneNode();
  if (!node) return;
  // The last code names a node type the engine no longer makes: it finds
  // nothing, and stays for the search order's sake.
  for (const uint32_t type : {orvane::scene::ESNT_CAMERA, orvane::collada::ESNT_COLLADA_CAMERA,
                              orvane::scene::MakeNodeType('d', 'a', 'e', 'C')}) {
    // Each type gets a search of its own and the first one with a result ends the loop, so an
    // engine camera is preferred to a Collada one wherever the two stand in the tree. With several
    // nodes of one type the first is taken.
    std::vector<orvane::scene::ISceneNodePtr> found;
    node->collectNodesOfType(type, found);
    if (!found.empty()) {
      m_cameraNode = found.front();
      return;
    }
  }
}

int CCINED_Manager::FindKeyFrameSubType(const wxString& key) {
  const CArrayProperty* tracks = Tracks(m_animatedObjectType);
  // The search goes through element templates, not through existing tracks, so it also works for a
  // cinematic whose arrays are still empty. It descends from the track's template to each kind of
  // sub-track, then to that one's event template.
  const CPropertiesContainer* trackTemplate = tracks ? tracks->GetElementTemplate() : nullptr;
  const CEnumDefinition* subTypes = GetSubTrackTypes();
  if (!trackTemplate || !subTypes) return -1;
  const wxString& payload = GetConfig(key);
  for (int j = 0; j < subTypes->GetValueCount(); ++j) {
    const CArrayProperty* subTracks = SubTracks(j, trackTemplate);
    const CPropertiesContainer* subTemplate = subTracks ? subTracks->GetElementTemplate() : nullptr;
    const CArrayProperty* events = FindConfiguredArray(wxT("TrackEvents"), subTemplate);
    const CPropertiesContainer* eventTemplate = events ? events->GetElementTemplate() : nullptr;
    // The first sub-track type whose events carry the configured property is the answer. An
    // unconfigured key leaves the payload empty and ends in -1 without a warning.
    if (eventTemplate && !payload.empty() && eventTemplate->FindPropertyByName(payload)) return j;
  }
  return -1;
}

void CCINED_Manager::LoadCinematic() {
  // The ids have to be collected first, because SynchronizeTracks judges through FindObjectById
  // whether the object of a track still belongs to the cinematic.
  CollectObjects();
  CLevelObject* cinematic = GetCinematicObject();
  CGameObjectTemplate* objectTemplate = cinematic ? cinematic->GetTemplate() : nullptr;
  const wxString& componentName = CinematicRoleName(wxT("Cinematic"));
  m_component = objectTemplate && !componentName.empty() ? objectTemplate->FindComponent(componentName) : nullptr;
  // An object whose template lacks the cinematic component cannot be edited here, so the id set by
  // SetCinematicObject is taken back and the rest of the loading is skipped.
  if (!m_component) {
    UnloadCinematic();
    return;
  }
  FindCameraNode(cinematic);
  m_speed = ReadSpeed();
  m_length = ReadLength();

  m_tracksType = m_tracksParent = m_tracksSubType = -1;
  // The current type becomes the first one for which the component has a track array; it stays -1
  // when there is none. TrackNewObject may still change it during the synchronisation below.
  for (int type = 0; type < GetTrackTypes().GetValueCount(); ++type) {
    if (Tracks(type)) {
      m_tracksType = type;
      break;
    }
  }
  if (m_animatedObjectType >= 0 && !Tracks(m_animatedObjectType))
    EditorLogWarning(wxT(" Property: ") + GetConfig(wxT("TracksPrefix")) + wxT("_AnimatedObject") +
                     wxT(" not found in Cinematic component "));
  m_positionSubType = FindKeyFrameSubType(wxT("KeyFramePosition"));
  m_rotationSubType = FindKeyFrameSubType(wxT("KeyFrameRotation"));
  m_scaleSubType = FindKeyFrameSubType(wxT("KeyFrameScale"));

  // The repair runs before the timeline is rebuilt, so the rows are built from the corrected
  // tracks.
  SynchronizeTracks();
  // TrackNewObject selects each track it adds; this clears that selection so that a freshly loaded
  // cinematic starts with nothing selected.
  SetSelectedTrack(-1, -1, -1, -1);

  CAnimationTracksViewCtrl* timeline = m_window ? m_window->GetTimeline() : nullptr;
  if (timeline) timeline->Rebuild();
  SetPaused(true);
  if (timeline) {
    timeline->GetEventsRenderer()->SetLength(m_length);
    timeline->GetEventsRenderer()->FitZoom();
  }
  if (m_window) {
    m_window->UpdateSpeedSlider();
    m_window->UpdateLengthText();
  }
  if (CArrayProperty* cameraEvents = GetTrackEvents(0, m_cameraType, -1, -1)) SortEvents(cameraEvents);
}

void CCINED_Manager::AddTracked(CLevelObject* object) {
  // An object is tracked once at most, however many tracks refer to it. The list owns its entries.
  if (!object || FindTrackedObject(object->GetId())) return;
  m_tracked.push_back(std::make_unique<CCINED_TrackedObject>(object));
}

void CCINED_Manager::SynchronizeTracks() {
  CLevelObject* cinematic = GetCinematicObject();
  CArrayProperty* tracks = Tracks(m_animatedObjectType);
  if (!cinematic || !tracks) return;
  // The first pass repairs tracks whose object is missing, the next step adds tracks for objects
  // that have none, and the last pass corrects animation names. The count is kept in a variable
  // because the first pass may remove elements.
  int n = tracks->GetElementCount();
  for (int i = 0; i < n; ++i) {
    const int id = GetTrackReference(i, tracks);
    if (CLevelObject* object = id >= 0 ? FindObjectById(id) : nullptr) {
      AddTracked(object);
      continue;
    }
    // The replacement is chosen by position: track i gets the i-th id of the sorted list. With the
    // ids 3, 7 and 12, a broken track 1 is given object 7, while a broken track 3 finds nothing
    // and is deleted.
    CLevelObject* replacement = GetObjectAt(i);
    wxString text = wxT("Object ");
    text << wxT("with ID ") << DecimalText(id) << wxT(" was not found or it is not a child of ") << wxT('"')
         << cinematic->GetObjectName() << wxT('"') << wxT(".") << wxT("\n");
    if (replacement)
      text << wxT("Will be replaced with object ") << replacement->GetObjectName() << wxT(".");
    else
      text << wxT("Its track will be deleted.");
    platform::dialogs::MessageBoxRequest box;
    box.caption = "V.R.E.L";
    box.text = text.utf8_string();
    platform::dialogs::ShowMessageBox(box);
    if (replacement) {
      // This changes every animated-object track that has the missing id, so a later track with
      // the same id already resolves when the loop reaches it and no second message appears.
      RetargetTracks(id, replacement->GetId());
      AddTracked(replacement);
    } else {
      tracks->RemoveElement(i);
      const int count = tracks->GetElementCount();
      // After a removal the next track slides into place i, so the index steps back: with 4 tracks
      // and i = 2, i becomes 1, n becomes 3, and the loop goes on at 2. If the count did not drop,
      // nothing steps back, since the loop would then repeat the same track forever.
      if (count == n - 1) {
        --i;
        --n;
      }
    }
  }
  // The cinematic object itself gets a track whether or not it is animated; a child gets one only
  // if it has an animation player or an effect.
  if (FindTrackOfObject(cinematic->GetId(), -1) < 0) TrackNewObject(cinematic);
  // The loop runs over a copy of the child list, so a change to the original while tracks are
  // being added cannot invalidate the iteration.
  for (CLevelObject* child : std::vector<CLevelObject*>(cinematic->GetChildren().begin(), cinematic->GetChildren().end())) {
    const bool animated = child->GetAnimatedObject() || child->GetBuiltinObject(BUILTIN_EFFECT);
    if (animated && FindTrackOfObject(child->GetId(), -1) < 0) TrackNewObject(child);
  }
  // Events naming animations their object's player does not have take the
  // template's first animation label.
  for (int i = 0; i < tracks->GetElementCount(); ++i) {
    CCINED_TrackedObject* tracked = FindTrackedObject(GetTrackReference(i, tracks));
    CLevelObject* object = tracked ? tracked->GetObject() : nullptr;
    const IAnimatedObject* player = object ? object->GetAnimatedObject() : nullptr;
    const CArrayProperty* events = GetTrackEvents(i, m_animatedObjectType, -1, -1);
    if (!player || !events) continue;
    CGameObjectTemplate* objectTemplate = object->GetTemplate();
    const CStringProperty* animation = objectTemplate ? objectTemplate->GetSyncAnimationProperty() : nullptr;
    // Without labels there is no name to fall back on, so the events of such an object keep what
    // they have.
    if (!animation || animation->GetLabels().empty()) continue;
    for (int e = 0; e < events->GetElementCount(); ++e) {
      const wxString name = GetEventString(e, events, wxT("AnimationName"));
      if (player->GetAnimationIndex(name.utf8_str()) < 0)
        SetEventString(e, events, wxT("AnimationName"), animation->GetLabels().front());
    }
  }
}

void CCINED_Manager::TrackNewObject(CLevelObject* object) {
  CArrayProperty* tracks = Tracks(m_animatedObjectType);
  if (!tracks) return;
  AddTracked(object);
  const int id = object->GetId();
  wxString name = DecimalText(id);
  // The track is appended, so its index is the new count less one. It is named after the object's
  // id and made unique before the name and the reference are written.
  tracks->AddElement();
  m_tracksType = m_animatedObjectType;
  m_tracksParent = m_tracksSubType = -1;
  const int index = tracks->GetElementCount() - 1;
  MakeUniqueTrackName(index, name);
  SetTrackNameAt(index, tracks, name);
  SetTrackReference(index, tracks, id);
  int type = -1;
  int parent = -1;
  int subType = -1;
  // The track is found again by the name just stored, which also fills in the type, parent and
  // sub-type that SetSelectedTrack needs.
  const int track = FindTrackByName(name, type, parent, subType);
  SetSelectedTrack(track, type, parent, subType);
  // AddEvent is given no track, so the selection above has to come first. An object with a player
  // starts with one event made from time 0 and the player's length; others start with an empty
  // track.
  if (const IAnimatedObject* player = object->GetAnimatedObject()) AddEvent(0, player->GetLength());
}

int CCINED_Manager::FindTrackOfObject(int id, int type) {
  // Tracks without a reference read as -1, so a negative id would match the first of them; it is
  // refused here.
  if (id < 0) return -1;
  // A negative type stands for the animated-object tracks.
  const CArrayProperty* tracks = Tracks(type < 0 ? m_animatedObjectType : type);
  for (int i = 0; tracks && i < tracks->GetElementCount(); ++i)
    if (GetTrackReference(i, tracks) == id) return i;
  return -1;
}

void CCINED_Manager::RetargetTracks(int oldId, int newId) {
  const CArrayProperty* tracks = Tracks(m_animatedObjectType);
  if (!tracks) return;
  const CEnumDefinition* subTypes = GetSubTrackTypes();
  for (int i = 0; i < tracks->GetElementCount(); ++i) {
    // All tracks are visited without stopping at the first match, as several may refer to the same
    // object. An old id of -1 matches the tracks that have no reference.
    if (GetTrackReference(i, tracks) != oldId) continue;
    SetTrackReference(i, tracks, newId);
    SetTrackNameAt(i, tracks, DecimalText(newId));
    const CPropertiesContainer* track = tracks->GetElement(i);
    for (int s = 0; subTypes && s < subTypes->GetValueCount(); ++s) {
      const CArrayProperty* subTracks = SubTracks(s, track);
      for (int k = 0; subTracks && k < subTracks->GetElementCount(); ++k) {
        CBaseProperty* name = FindConfiguredProperty(wxT("TrackName"), subTracks, k);
        // Sub-track names contain the object's id and are rewritten with it: for the new id 12 and
        // a sub-type named Position the text becomes " + 12 Position".
        if (name && name->IsString())
          name->AsString()->SetValue(wxT(" + ") + DecimalText(newId) + wxT(" ") + subTypes->GetValue(s));
      }
    }
  }
}

// ---- Objects ----

CLevelObject* CCINED_Manager::FindObjectById(int id) const {
  // Only ids gathered by CollectObjects are accepted, so a child added to the cinematic later is
  // not found until the list is collected again.
  if (!std::binary_search(m_objectIds.begin(), m_objectIds.end(), id)) return nullptr;
  CLevelObject* object = LookUp(id);
  const CLevelObject* cinematic = GetCinematicObject();
  // An object that left the cinematic object (deleted, undone, moved to
  // another parent) is no longer its to drive.
  if (!object || !cinematic || (object != cinematic && object->GetParent() != cinematic)) return nullptr;
  return object;
}

CLevelObject* CCINED_Manager::GetObjectAt(int n) const {
  // The index counts in order of id, not in the order of the children. A valid index can still
  // give null when that object has since left the cinematic.
  if (n < 0 || n >= GetObjectCount()) return nullptr;
  return FindObjectById(m_objectIds[static_cast<size_t>(n)]);
}

CCINED_TrackedObject* CCINED_Manager::FindTrackedObject(int objectId) {
  if (objectId < 0) return nullptr;
  // Entries whose objects are gone are dropped on the way.
  for (auto it = m_tracked.begin(); it != m_tracked.end();) {
    if (!(*it)->GetObject()) {
      it = m_tracked.erase(it);
      continue;
    }
    if ((*it)->GetObjectId() == objectId) return it->get();
    ++it;
  }
  return nullptr;
}

CCINED_TrackedObject* CCINED_Manager::GetTrackedObject(int index) const {
  return index >= 0 && index < GetTrackedObjectCount() ? m_tracked[static_cast<size_t>(index)].get() : nullptr;
}

void CCINED_Manager::RestoreObjects() {
  // The setters notify: what they report is no edit to record.
  m_applyingKeyFrames = true;
  for (const auto& tracked : m_tracked) tracked->RestoreTransform();
  m_applyingKeyFrames = false;
}

void CCINED_Manager::OnEventPropertyEdited() {
  m_lastAppliedTime = -1;
  CAnimationTracksViewCtrl* timeline = m_window ? m_window->GetTimeline() : nullptr;
  if (m_selectedEvent >= 0 && timeline) timeline->GetEventsRenderer()->SyncEditFromModel();
}

// ---- Play state ----

CBaseProperty* CCINED_Manager::FindComponentProperty(const wxString& key) const {
  CLevelObject* cinematic = GetCinematicObject();
  // Tested before the name is asked for, so that no warning about the configuration is logged
  // while no cinematic is loaded.
  if (!m_component || !cinematic || !cinematic->GetTemplate()) return nullptr;
  const wxString& name = CinematicRoleName(key);
  return name.empty() ? nullptr : cinematic->GetTemplate()->FindProperty(name, m_component->GetName());
}

float CCINED_Manager::ReadSpeed() {
  CBaseProperty* property = FindComponentProperty(wxT("CinematicSpeed"));
  if (property && property->IsFloat()) return property->AsFloat()->GetValue();
  if (property && property->IsInt()) return static_cast<float>(property->AsInt()->GetValue());
  return 1.0f;
}

void CCINED_Manager::SetSpeed(float speed) {
  // The member takes the exact speed whatever the property can hold: with an integer property, 1.5
  // is kept here and 1 is stored.
  m_speed = speed;
  CBaseProperty* property = FindComponentProperty(wxT("CinematicSpeed"));
  if (property && property->IsFloat()) {
    property->AsFloat()->SetValue(speed);
  } else if (property && property->IsInt()) {
    // Truncated toward zero; a value outside the integers (or NaN) stays out.
    if (!std::isfinite(speed) || std::fabs(speed) >= 2147483520.0f) return;
    property->AsInt()->SetValue(static_cast<int>(speed));
  } else {
    return;
  }
  // The manager passes itself as the sender, by which its own OnPropertyChanged recognises the
  // change and ignores it, while other inspectors still hear of it.
  if (CSelectionManager* selection = CSelectionManager::GetSingleton())
    selection->NotifyPropertyChanged(GetCinematicObject(), property, static_cast<const void*>(this));
}

int CCINED_Manager::ReadLength() {
  // Tested separately to tell the two cases apart: no cinematic reads as length 1, a cinematic
  // without a usable length property as 0.
  if (!m_component || !GetCinematicObject()) return 1;
  CBaseProperty* property = FindComponentProperty(wxT("CinematicLength"));
  return property && property->IsInt() ? property->AsInt()->GetValue() : 0;
}

void CCINED_Manager::SetLength(int milliseconds) {
  // The member is set even when the component has no integer length property; only the storing and
  // the notification are then left out.
  m_length = milliseconds;
  CBaseProperty* property = FindComponentProperty(wxT("CinematicLength"));
  if (!property || !property->IsInt()) return;
  property->AsInt()->SetValue(milliseconds);
  if (CSelectionManager* selection = CSelectionManager::GetSingleton())
    selection->NotifyPropertyChanged(GetCinematicObject(), property, static_cast<const void*>(this));
}

// ---- Modes ----

void CCINED_Manager::SetCinematicCamera(bool on) {
  // The two directions are not mirror images: switching on takes the cinematic object out of the
  // selection, and switching off restores the camera's navigation but does not select the object
  // again.
  m_cinematicCamera = on;
  if (on) {
    CLevelObject* cinematic = GetCinematicObject();
    CSelectionManager* selection = CSelectionManager::GetSingleton();
    if (cinematic && selection) selection->RemoveFromSelection(cinematic);
  } else {
    ResetEditorCamera();
  }
}

void CCINED_Manager::ResetEditorCamera() {
  CEditorCamera* camera = m_window ? m_window->GetEditorCamera() : nullptr;
  if (!camera) return;
  // The level view's own navigation, and its up axis, which a cinematic
  // camera node may have turned.
  camera->SetNavigationStyle(CEditorCamera::kSchemeNavigation);
  camera->SetUpAxis(camera->GetUpAxis());
}

// ---- Notifications ----

void CCINED_Manager::OnPropertyChanged(CLevelObject* object, CBaseProperty* property, const void* sender) {
  // Changes sent by SetSpeed and SetLength carry this manager as the sender and stop here; without
  // the test they would come back as if made elsewhere.
  if (m_closing || sender == static_cast<const void*>(this) || !object || !property) return;
  const CGameObjectTemplate* objectTemplate = object->GetTemplate();
  // The transform properties are recognised by identity with those of the object's own template,
  // not by name. They are tested for any object, the cinematic included, before the speed and
  // length that concern the cinematic alone.
  if (objectTemplate && property == objectTemplate->GetSyncPositionProperty()) {
    OnObjectMoved(object, false);
  } else if (objectTemplate && property == objectTemplate->GetSyncRotationProperty()) {
    OnObjectRotated(object, false);
  } else if (objectTemplate && property == objectTemplate->GetSyncScaleProperty()) {
    OnObjectScaled(object, false);
  } else if (object == GetCinematicObject()) {
    // Read through GetConfig, since this runs for each change to the cinematic and a missing name
    // would otherwise fill the log.
    const wxString& speed = GetConfig(wxT("CinematicSpeed"));
    const wxString& length = GetConfig(wxT("CinematicLength"));
    if (!speed.empty() && property->GetName() == speed) {
      // The cached value is read again before the pane is told to update, because the pane takes
      // what it shows from the model.
      m_speed = ReadSpeed();
      if (m_window) m_window->UpdateSpeedSlider();
    } else if (!length.empty() && property->GetName() == length) {
      m_length = ReadLength();
      if (m_window) m_window->UpdateLengthText();
      if (CAnimationTracksViewCtrl* timeline = m_window ? m_window->GetTimeline() : nullptr)
        timeline->GetEventsRenderer()->SetLength(m_length);
    }
  }
}

// ---- Configuration look-ups ----

const wxString& CCINED_Manager::GetConfig(const wxString& key) {
  // Static, so that the reference returned without an objects manager stays valid after the call.
  static const wxString empty;
  const CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  return objects ? objects->GetCinematicConfig(key) : empty;
}

CBaseProperty* CCINED_Manager::FindConfiguredProperty(const wxString& key, const CPropertiesContainer* container) const {
  // The name is asked for before the container is tested, so a missing configuration entry is
  // reported even when there is nothing to search.
  const wxString& name = CinematicRoleName(key);
  if (name.empty() || !container) return nullptr;
  return container->FindPropertyByName(name);
}

CBaseProperty* CCINED_Manager::FindConfiguredProperty(const wxString& key, const CArrayProperty* array, int index) const {
  const CPropertiesContainer* element = array && index >= 0 && index < array->GetElementCount() ? array->GetElement(index) : nullptr;
  if (!element) {
    // Called only for its warning: a missing name is reported even if the array is null or the
    // index out of range.
    CinematicRoleName(key);
    return nullptr;
  }
  return FindConfiguredProperty(key, element);
}

CArrayProperty* CCINED_Manager::FindConfiguredArray(const wxString& key, const CPropertiesContainer* container) const {
  CBaseProperty* property = FindConfiguredProperty(key, container);
  return property ? property->AsArrayProperty() : nullptr;
}

CArrayProperty* CCINED_Manager::FindConfiguredArray(const wxString& key, const CArrayProperty* array, int index) const {
  CBaseProperty* property = FindConfiguredProperty(key, array, index);
  return property ? property->AsArrayProperty() : nullptr;
}

CArrayProperty* CCINED_Manager::FindTrackArray(const wxString& key, int type) const {
  if (type < 0) return nullptr;
  const wxString& prefix = CinematicRoleName(key);
  const CLevelObject* cinematic = GetCinematicObject();
  const CGameObjectTemplate* objectTemplate = cinematic ? cinematic->GetTemplate() : nullptr;
  if (prefix.empty() || !objectTemplate || !m_component) return nullptr;
  const wxString& typeName = GetTrackTypes().GetValue(type);
  if (typeName.empty()) return nullptr;
  // The array's name joins prefix and type: a prefix Tracks and a type Camera give
  // "Tracks_Camera". It is searched only within the cinematic component, so a property of that
  // name in another component is not taken.
  CBaseProperty* property = objectTemplate->FindProperty(prefix + wxT("_") + typeName, m_component->GetName());
  return property ? property->AsArrayProperty() : nullptr;
}

CArrayProperty* CCINED_Manager::FindSubTrackArray(const wxString& key, int subType,
                                                  const CPropertiesContainer* track) const {
  if (subType < 0) return nullptr;
  const wxString& prefix = CinematicRoleName(key);
  const CEnumDefinition* subTypes = GetSubTrackTypes();
  // Unlike the main tracks, the array is searched in the track passed in, which may be an existing
  // element or an element template.
  if (prefix.empty() || !track || !subTypes || subType >= subTypes->GetValueCount()) return nullptr;
  wxString name = prefix;
  name += wxT('_');
  name += subTypes->GetValue(subType);
  // By the name's interned id: a name never interned is no property's.
  const CStringManager* strings = CStringManager::Exists() ? CStringManager::GetSingleton() : nullptr;
  CBaseProperty* property = strings ? FindPropertyById(track, strings->FindString(STRING_PROPERTY_NAME, name))
                                    : track->FindPropertyByName(name);
  return property ? property->AsArrayProperty() : nullptr;
}

StringId CCINED_Manager::RoleNameId(const wxString& key) const {
  const wxString& name = CinematicRoleName(key);
  const CStringManager* strings = CStringManager::Exists() ? CStringManager::GetSingleton() : nullptr;
  // A caller can resolve the name once and then read many events through GetEventIntById, which
  // compares ids instead of looking up the configuration and comparing texts for each event.
  return name.empty() || !strings ? kNoStringId : strings->FindString(STRING_PROPERTY_NAME, name);
}

CBaseProperty* CCINED_Manager::FindPropertyById(const CPropertiesContainer* element, StringId nameId) {
  // The no-string id is refused up front, so an unknown name can never match a property that
  // carries that same id.
  if (!element || nameId == kNoStringId) return nullptr;
  for (CBaseProperty* property : element->GetProperties())
    if (property->GetNameId() == nameId) return property;
  return nullptr;
}

int CCINED_Manager::GetEventIntById(int event, const CArrayProperty* events, StringId nameId) {
  const CPropertiesContainer* element =
      events && event >= 0 && event < events->GetElementCount() ? events->GetElement(event) : nullptr;
  CBaseProperty* property = FindPropertyById(element, nameId);
  // A result of -1 covers an index out of range, a missing property and one that is not an
  // integer; a stored -1 looks the same to the caller.
  return property && property->IsInt() ? property->AsInt()->GetValue() : -1;
}

int CCINED_Manager::GetEventInt(int event, const CArrayProperty* events, const wxString& key) const {
  CBaseProperty* property = FindConfiguredProperty(key, events, event);
  return property && property->IsInt() ? property->AsInt()->GetValue() : -1;
}

float CCINED_Manager::GetEventFloat(int event, const CArrayProperty* events, const wxString& key) const {
  CBaseProperty* property = FindConfiguredProperty(key, events, event);
  // No conversion is made: an integer property also reads as -1.
  return property && property->IsFloat() ? property->AsFloat()->GetValue() : -1.0f;
}

const wxString& CCINED_Manager::GetEventString(int event, const CArrayProperty* events, const wxString& key) const {
  static const wxString empty;
  CBaseProperty* property = FindConfiguredProperty(key, events, event);
  return property && property->IsString() ? property->AsString()->GetValue() : empty;
}

void CCINED_Manager::SetEventString(int event, const CArrayProperty* events, const wxString& key,
                                   const wxString& text) {
  CBaseProperty* property = FindConfiguredProperty(key, events, event);
  if (property && property->IsString()) property->AsString()->SetValue(text);
}

bool CCINED_Manager::GetEventVector(int event, const CArrayProperty* events, const wxString& key,
                                    orvane::core::vector3df& out) const {
  CBaseProperty* property = FindConfiguredProperty(key, events, event);
  // On failure the output is left untouched, so the return value alone tells whether it was
  // filled.
  if (!property || !property->IsVector3d()) return false;
  out = property->AsVector3d()->GetValue();
  return true;
}

void CCINED_Manager::SetEventVector(int event, const CArrayProperty* events, const wxString& key,
                                   const orvane::core::vector3df& value) {
  CBaseProperty* property = FindConfiguredProperty(key, events, event);
  if (!property || !property->IsVector3d()) return;
  // Nothing that is not a number reaches the level file.
  if (!std::isfinite(value.X) || !std::isfinite(value.Y) || !std::isfinite(value.Z)) return;
  property->AsVector3d()->SetValue(value);
  if (m_window) m_window->RefreshEventProperty(property);
}

void CCINED_Manager::SetEventTime(int event, const CArrayProperty* events, const wxString& key, int value) {
  CBaseProperty* property = FindConfiguredProperty(key, events, event);
  // Times may be kept as integers or floats, and both are written. A property of another type is
  // left alone.
  if (property && property->IsInt())
    property->AsInt()->SetValue(value);
  else if (property && property->IsFloat())
    property->AsFloat()->SetValue(static_cast<float>(value));
}

int CCINED_Manager::GetEventStartOf(const CPropertiesContainer* event) const {
  CBaseProperty* property = FindConfiguredProperty(wxT("TrackEventStart"), event);
  // An event without an integer start counts as starting at 0, not at -1 as in GetEventInt.
  return property && property->IsInt() ? property->AsInt()->GetValue() : 0;
}

wxString CCINED_Manager::GetTrackNameAt(int track, const CArrayProperty* tracks) const {
  CBaseProperty* property = FindConfiguredProperty(wxT("TrackName"), tracks, track);
  return property && property->IsString() ? property->AsString()->GetValue() : wxString();
}

void CCINED_Manager::SetTrackNameAt(int track, const CArrayProperty* tracks, const wxString& name) {
  CBaseProperty* property = FindConfiguredProperty(wxT("TrackName"), tracks, track);
  if (property && property->IsString()) property->AsString()->SetValue(name);
}

int CCINED_Manager::GetTrackReference(int track, const CArrayProperty* tracks) const {
  CBaseProperty* property = FindConfiguredProperty(wxT("ReferenceId"), tracks, track);
  // The -1 for a missing reference is what SynchronizeTracks and FindTrackOfObject rely on to
  // recognise a track without an object.
  return property && property->IsInt() ? property->AsInt()->GetValue() : -1;
}

void CCINED_Manager::SetTrackReference(int track, const CArrayProperty* tracks, int id) {
  CBaseProperty* property = FindConfiguredProperty(wxT("ReferenceId"), tracks, track);
  if (property && property->IsInt()) property->AsInt()->SetValue(id);
}
