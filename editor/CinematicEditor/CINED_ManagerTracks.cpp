// The cinematic's timeline model: track types and sub-track types from the
// configured enumerations, tracks and sub-tracks as elements of the per-type
// arrays of the cinematic component, events as elements of their
// "TrackEvents" arrays; row numbering, row names and the ordered camera
// events.
#include <algorithm>

#include "AnimationTracks/AnimationTracksViewCtrl.h"
#include "CinematicEditor/CINED_Manager.h"
#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/ComponentTemplate.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LogManager/LogManager.h"

// Maps timeline rows to array elements and back. A row is addressed by four indices: the track,
// its type, its parent track and its sub-track type; with a negative parent or sub-type the track
// index counts in the type's own array. The m_tracks fields name the list whose names are compared
// when a track is added, while the m_selected fields name the chosen row, whose events array the
// event methods edit. Adding and deleting events also passes the array to the cinematic object.
// Row numbers are computed from the array sizes on each request, so no stored number goes stale.
const CEnumDefinition& CCINED_Manager::GetTrackTypes() const { return m_trackTypes ? *m_trackTypes : m_noTypes; }

const CEnumDefinition* CCINED_Manager::GetSubTrackTypes() const { return m_subTrackTypes; }

// Null stands for a missing array as well as for an index out of range, so an unset track of -1
// can be passed in.
CPropertiesContainer* CCINED_Manager::TrackElement(int type, int track) const {
  const CArrayProperty* tracks = Tracks(type);
  return tracks && track >= 0 && track < tracks->GetElementCount() ? tracks->GetElement(track) : nullptr;
}

// A negative sub-type means the top-level tracks of the type, otherwise the list is one parent's
// sub-tracks of that kind. The list can differ from the selected row's, because AddTrack and
// AddSubTrack change these fields without selecting anything.
CArrayProperty* CCINED_Manager::GetSelectedTracks() const {
  if (m_tracksSubType < 0) return Tracks(m_tracksType);
  return SubTracks(m_tracksSubType, TrackElement(m_tracksType, m_tracksParent));
}

CArrayProperty* CCINED_Manager::GetSelectedEvents() {
  if (m_selectedTrack < 0) return nullptr;
  return GetTrackEvents(m_selectedTrack, m_selectedType, m_selectedParent, m_selectedSubType);
}

// Sums over every configured sub-track type; a type without an array under this track counts as
// zero, and without configured types the sum stays zero.
int CCINED_Manager::SubTrackCount(const CPropertiesContainer* track) const {
  const CEnumDefinition* subTypes = GetSubTrackTypes();
  int count = 0;
  for (int s = 0; subTypes && s < subTypes->GetValueCount(); ++s) {
    const CArrayProperty* subTracks = SubTracks(s, track);
    count += subTracks ? subTracks->GetElementCount() : 0;
  }
  return count;
}

int CCINED_Manager::GetSelectedTypeTrackCount() {
  const CArrayProperty* tracks = GetSelectedTracks();
  return tracks ? tracks->GetElementCount() : 0;
}

// With sub-tracks the result is a number of rows, not of elements: two animated objects with three
// and no sub-tracks give (1 + 3) + (1 + 0) = 5. Other types have no sub-track rows, so both modes
// agree for them.
int CCINED_Manager::GetTrackCount(int type, bool withSubTracks) {
  const CArrayProperty* tracks = Tracks(type);
  if (!tracks) return 0;
  if (!withSubTracks || type != m_animatedObjectType) return tracks->GetElementCount();
  int rows = 0;
  for (int i = 0; i < tracks->GetElementCount(); ++i) rows += 1 + SubTrackCount(tracks->GetElement(i));
  return rows;
}

// The name is cleared first, so a null list or an index out of range yields an empty name and
// never leaves the caller's old text in place.
void CCINED_Manager::RowName(int index, const CArrayProperty* list, wxString& name) const {
  name.clear();
  const CPropertiesContainer* element = list && index >= 0 && index < list->GetElementCount() ? list->GetElement(index) : nullptr;
  if (!element) return;
  const CBaseProperty* trackName = FindConfiguredProperty(wxT("TrackName"), element);
  if (trackName && trackName->IsString() && !const_cast<CBaseProperty*>(trackName)->AsString()->GetValue().empty()) {
    name = const_cast<CBaseProperty*>(trackName)->AsString()->GetValue();
    return;
  }
  // Without a name of its own an item is named after its kind, numbered from
  // its second one on.
  CBaseProperty* kind = element->FindPropertyByName(GetConfig(wxT("TrackType")));
  // The fallbacks run from the element's own kind text through the array's first label to the
  // array's name.
  if (kind && kind->IsString())
    name = kind->AsString()->GetValue();
  else if (!list->GetLabels().empty())
    name = list->GetLabels().front();
  else
    name = list->GetName();
  // The first element keeps the bare name and the next ones count from 0, so three unnamed
  // elements of the kind Camera read Camera, Camera0 and Camera1.
  if (index > 0) name << DecimalText(index - 1);
}

void CCINED_Manager::GetTrackName(int track, int type, wxString& name) { RowName(track, Tracks(type), name); }

void CCINED_Manager::GetSelectedTypeTrackName(int track, wxString& name) { RowName(track, GetSelectedTracks(), name); }

// Returns the enum's value index, or -1 if the track has no such property or it is not an enum.
int CCINED_Manager::GetSelectedTypeTrackKind(int track) {
  CBaseProperty* kind = FindConfiguredProperty(wxT("TrackType"), GetSelectedTracks(), track);
  return kind && kind->IsEnum() ? kind->AsEnum()->GetValueIndex() : -1;
}

void CCINED_Manager::GetSelectedTrackName(wxString& name) { GetSelectedTypeTrackName(m_selectedTrack, name); }

// The name is built from the parent's reference number and the sub-type: reference 12 and a
// sub-type Position give " + 12 Position". On a bad sub-type it returns false, but the name
// already holds the part up to the number. FindTrackByName recognises sub-tracks by the leading "
// + ", so the two must stay in step.
bool CCINED_Manager::MakeSubTrackName(int, int type, int track, int subType, wxString& name) {
  name = wxT(" + ") + DecimalText(GetTrackReference(track, Tracks(type)));
  const CEnumDefinition* subTypes = GetSubTrackTypes();
  if (!subTypes || subType < 0 || subType >= subTypes->GetValueCount()) return false;
  name << wxT(" ") << subTypes->GetValue(subType);
  return true;
}

bool CCINED_Manager::GetSubTrackName(int index, wxString& name, const CArrayProperty* subTracks) {
  RowName(index, subTracks, name);
  return true;
}

// Compares against the list from GetSelectedTracks, so the m_tracks fields must name the right
// list before the call. The suffix is one above the highest in use: beside Camera and Camera7 a
// new Camera becomes Camera8, and gaps are not filled.
void CCINED_Manager::MakeUniqueTrackName(int track, wxString& name) {
  const CArrayProperty* tracks = GetSelectedTracks();
  if (!tracks) return;
  // Stays -1 while no other track clashes, in which case the name is left without a number.
  int n = -1;
  for (int j = 0; j < tracks->GetElementCount(); ++j) {
    // The track being named is left out, or its own present name could count as a clash.
    if (j == track) continue;
    wxString other;
    GetSelectedTypeTrackName(j, other);
    if (other == name) {
      n = std::max(n, 0);
      continue;
    }
    int value = 0;
    // Only a tail that reads as a whole number counts, so Camera2 matters to Camera but CameraLeft
    // does not. INT_MAX is excluded because adding one to it would overflow.
    if (other.length() > name.length() && other.StartsWith(name) && StringToInt(other.Mid(name.length()), value) &&
        value < INT_MAX)
      n = std::max(n, value + 1);
  }
  if (n >= 0) name << DecimalText(n);
}

// Returns the timeline row of the new track, not its index in the array, or -1 if the type has no
// array.
int CCINED_Manager::AddTrack(int type, wxString& name) {
  CArrayProperty* tracks = Tracks(type);
  if (!tracks) return -1;
  // Set before naming, since MakeUniqueTrackName looks for clashes in the list these fields name.
  m_tracksType = type;
  m_tracksParent = m_tracksSubType = -1;
  tracks->AddElement();
  const int index = tracks->GetElementCount() - 1;
  name = GetTrackTypes().GetValue(type);
  MakeUniqueTrackName(index, name);
  SetTrackNameAt(index, tracks, name);
  int row = RowsBeforeType(type);
  // Each earlier track takes one row plus its sub-tracks. With 3 rows in earlier types and one
  // animated object holding 2 sub-tracks, the new object lands on row 3 + 1 + 2 = 6, counting from
  // 0.
  for (int j = 0; j < index; ++j) row += 1 + (type == m_animatedObjectType ? SubTrackCount(tracks->GetElement(j)) : 0);
  return row;
}

// Like AddTrack it returns a row or -1, but the element goes to the end of its sub-type's group
// under the parent, which need not be the parent's last row.
int CCINED_Manager::AddSubTrack(int type, int track, int subType, wxString& name) {
  const CPropertiesContainer* element = TrackElement(type, track);
  CArrayProperty* subTracks = SubTracks(subType, element);
  if (!subTracks) return -1;
  m_tracksType = type;
  m_tracksParent = track;
  m_tracksSubType = subType;
  subTracks->AddElement();
  const int index = subTracks->GetElementCount() - 1;
  MakeSubTrackName(0, type, track, subType, name);
  MakeUniqueTrackName(index, name);
  SetTrackNameAt(index, subTracks, name);
  int row = RowsBeforeType(type);
  const CArrayProperty* tracks = Tracks(type);
  for (int j = 0; j < track; ++j) row += 1 + SubTrackCount(tracks->GetElement(j));
  // Steps over the parent's own row, which precedes all its sub-tracks.
  row += 1;
  // Sub-tracks are shown grouped in the order of the sub-types, so the groups of lower sub-types
  // come before the new row.
  for (int s = 0; s < subType; ++s) {
    const CArrayProperty* earlier = SubTracks(s, element);
    row += earlier ? earlier->GetElementCount() : 0;
  }
  return row + index;
}

void CCINED_Manager::DeleteSelectedTrack() {
  if (m_selectedTrack < 0 || m_selectedType < 0) return;
  if (m_selectedParent < 0 || m_selectedSubType < 0) {
    // The timeline never deletes a plain "AnimatedObject" track: it holds
    // the object's sub-tracks.
    if (m_selectedType == m_animatedObjectType) return;
    if (CArrayProperty* tracks = Tracks(m_selectedType)) tracks->RemoveElement(m_selectedTrack);
  } else if (CArrayProperty* subTracks = SubTracks(m_selectedSubType, TrackElement(m_selectedType, m_selectedParent))) {
    subTracks->RemoveElement(m_selectedTrack);
  }
  // The indices may now point at a neighbour or past the end, so the selection is dropped as a
  // whole.
  SetSelectedTrack(-1, -1, -1, -1);
}

// An unknown name clears the selection unless keepOnMiss is set; then the old selection stays and
// -1 only reports the miss.
int CCINED_Manager::SelectTrackByName(const wxString& name, bool keepOnMiss) {
  int type = -1;
  int parent = -1;
  int subType = -1;
  const int track = FindTrackByName(name, type, parent, subType);
  if (track < 0 && keepOnMiss) return -1;
  return SetSelectedTrack(track, type, parent, subType);
}

// Returns the first match in type order. For a sub-track the result is its index within parent and
// subType; for a plain animated object parent repeats the track's own index and subType stays -1,
// a form SetSelectedTrack and AddEvent depend on.
int CCINED_Manager::FindTrackByName(const wxString& name, int& type, int& parent, int& subType) {
  type = parent = subType = -1;
  const CEnumDefinition* subTypes = GetSubTrackTypes();
  const bool subTrackName = name.StartsWith(wxT(" + "));
  for (int t = 0; t < GetTrackTypes().GetValueCount(); ++t) {
    const CArrayProperty* tracks = Tracks(t);
    for (int i = 0; tracks && i < tracks->GetElementCount(); ++i) {
      wxString rowName;
      if (subTrackName && t == m_animatedObjectType) {
        const CPropertiesContainer* track = tracks->GetElement(i);
        for (int s = 0; subTypes && s < subTypes->GetValueCount(); ++s) {
          const CArrayProperty* subTracks = SubTracks(s, track);
          for (int k = 0; subTracks && k < subTracks->GetElementCount(); ++k) {
            RowName(k, subTracks, rowName);
            if (rowName != name) continue;
            type = t;
            parent = i;
            subType = s;
            return k;
          }
        }
        // Under animated objects a name with the sub-track prefix is compared with sub-tracks
        // only, so the object's own row is passed over.
        continue;
      }
      RowName(i, tracks, rowName);
      if (rowName != name) continue;
      type = t;
      if (t == m_animatedObjectType) parent = i;
      return i;
    }
  }
  return -1;
}

// Choosing the same row again returns early and keeps the selected event. A negative track never
// takes that way out, so clearing the selection always clears the event too.
int CCINED_Manager::SetSelectedTrack(int track, int type, int parent, int subType) {
  if (track >= 0 && track == m_selectedTrack && type == m_selectedType && parent == m_selectedParent &&
      subType == m_selectedSubType)
    return m_selectedTrack;
  m_selectedTrack = track;
  m_selectedType = type;
  m_selectedParent = parent;
  m_selectedSubType = subType;
  // Clearing the selection leaves the m_tracks fields alone, so the list shown by the
  // selected-type methods stays the same.
  if (track >= 0) {
    m_tracksType = type;
    const bool sub = parent >= 0 && subType >= 0;
    m_tracksParent = sub ? parent : -1;
    m_tracksSubType = sub ? subType : -1;
  }
  // The event index belonged to the old track. The new track fields are set before this call
  // because SelectEvent reads the events through them.
  SelectEvent(-1);
  // Only an object's own row, not its sub-tracks, selects the object in the level. Its reference
  // is looked up by parent, which for such a row holds the track's own index.
  if (track >= 0 && type == m_animatedObjectType && subType < 0) {
    CCINED_TrackedObject* tracked = FindTrackedObject(GetTrackReference(parent, Tracks(type)));
    CLevelObject* object = tracked ? tracked->GetObject() : nullptr;
    CLevelManager* level = CLevelManager::GetSingleton();
    if (object && level) {
      if (CSelectionManager* selection = CSelectionManager::GetSingleton()) selection->ClearSelection();
      level->SelectObject(object);
    }
  }
  return m_selectedTrack;
}

int CCINED_Manager::FindTrackType(const wxString& typeName) { return GetTrackTypes().IndexOfValue(typeName); }

// Also the row of the first track of this type, as rows count from 0 and types follow each other
// in enumeration order.
int CCINED_Manager::RowsBeforeType(int type) {
  int rows = 0;
  for (int t = 0; t < type; ++t) rows += GetTrackCount(t, true);
  return rows;
}

// Must count rows the same way as AddTrack and AddSubTrack. With 4 rows before the type, sub-track
// 0 of parent 1, 2 sub-tracks under parent 0 and 1 of an earlier sub-type, it gives 4 + (1 + 2) +
// 1 + 1 + 0 = 9.
int CCINED_Manager::GetSelectedTrackRow() {
  if (m_selectedTrack < 0 || m_selectedType < 0) return -1;
  int row = RowsBeforeType(m_selectedType);
  const CArrayProperty* tracks = Tracks(m_selectedType);
  if (!tracks) return -1;
  const bool parentType = m_selectedType == m_animatedObjectType;
  if (m_selectedParent < 0 || m_selectedSubType < 0) {
    for (int j = 0; j < m_selectedTrack && j < tracks->GetElementCount(); ++j)
      row += 1 + (parentType ? SubTrackCount(tracks->GetElement(j)) : 0);
    return row;
  }
  for (int j = 0; j < m_selectedParent && j < tracks->GetElementCount(); ++j)
    row += 1 + SubTrackCount(tracks->GetElement(j));
  row += 1;
  const CPropertiesContainer* owner = tracks->GetElement(m_selectedParent);
  for (int s = 0; s < m_selectedSubType; ++s) {
    const CArrayProperty* earlier = SubTracks(s, owner);
    row += earlier ? earlier->GetElementCount() : 0;
  }
  return row + m_selectedTrack;
}

// An array marked as a singularity takes one track at most; others have no limit here. A missing
// array is logged with the property name that was expected.
bool CCINED_Manager::CanAddTrack(int type) {
  const CArrayProperty* tracks = Tracks(type);
  if (!tracks) {
    const wxString name = GetConfig(wxT("TracksPrefix")) + wxT("_") + GetTrackTypes().GetValue(type);
    EditorLogWarning(wxT(" Property: ") + name + wxT(" not found in Cinematic component "));
    return false;
  }
  return !(tracks->IsSingularity() && tracks->GetElementCount() > 0);
}

int CCINED_Manager::GetSelectedTrackEventCount() {
  const CArrayProperty* events = GetSelectedEvents();
  return events ? events->GetElementCount() : 0;
}

int CCINED_Manager::GetEventCount(int track, int type, int parent, int subType) {
  const CArrayProperty* events = GetTrackEvents(track, type, parent, subType);
  return events ? events->GetElementCount() : 0;
}

// Reorders the element pointers in place, so an index taken before the call may mean another event
// afterwards.
void CCINED_Manager::SortEvents(CArrayProperty* events) {
  if (!events) return;
  std::vector<CPropertiesContainer*>& elements = events->GetElements();
  auto earlier = [this](const CPropertiesContainer* a, const CPropertiesContainer* b) {
    return GetEventStartOf(a) < GetEventStartOf(b);
  };
  // An array already in order is left untouched and its labels are not marked dirty. The stable
  // sort below keeps events with equal starts in their old order.
  if (std::is_sorted(elements.begin(), elements.end(), earlier)) return;
  std::stable_sort(elements.begin(), elements.end(), earlier);
  events->SetLabelsDirty(true);
}

// Moves one event to keep the array ordered by start and returns its new index. The others must
// already be in order; events with an equal start stay in front of the moved one.
int CCINED_Manager::ResortEvent(CArrayProperty* events, int event, int start) {
  if (!events || event < 0 || event >= events->GetElementCount()) return event;
  // The first other event, from the front, that starts after the new start.
  int before = events->GetElementCount();
  for (int j = 0; j < events->GetElementCount(); ++j) {
    if (j != event && GetEventStartOf(events->GetElement(j)) > start) {
      before = j;
      break;
    }
  }
  // Where the event ends up when it is taken out and put back in front of
  // that one (or last).
  const int target = before > event ? before - 1 : before;
  if (target == event) return event;
  // For a move towards the front the index passed is the one before the target, -1 for the very
  // first place. With starts 10, 20, 30, 40, event 3 set to 15 has target 1 and passes 0, while
  // event 0 set to 35 has target 2 and passes 2.
  return events->MoveElement(event, target > event ? target : target - 1);
}

// Makes a new event on the selected track, usually as a copy of an existing one so that it
// inherits the other properties, then sets its times. Returns its index, or -1 without a track or
// an events array.
int CCINED_Manager::AddEvent(int start, int end) {
  CArrayProperty* events = GetSelectedEvents();
  if (m_selectedTrack < 0 || !events) return -1;
  int index = -1;
  if (events->GetElementCount() == 0) {
    events->AddElement();
    index = events->GetElementCount() - 1;
  } else if (m_selectedType == m_cameraType) {
    // The search below stops at the first later start, which only finds the right place in a
    // sorted array.
    SortEvents(events);
    // The last event that does not start after the new start.
    int p = events->GetElementCount() - 1;
    for (int j = 0; j < events->GetElementCount(); ++j) {
      if (GetEventStartOf(events->GetElement(j)) > start) {
        p = j - 1;
        break;
      }
    }
    // With starts 0, 50 and 100, a new start of 60 gives p = 1 and index 2. A start before all
    // others gives p = -1: the first event is copied to the front and index is 0.
    if (p < 0)
      events->InsertElementCopy(-1, *events->GetElement(0));
    else
      events->CloneElement(p);
    index = p + 1;
  } else {
    // Other tracks are not kept in order of time: the new event copies the last one and goes
    // behind it.
    events->InsertElementCopy(events->GetElementCount() - 1, *events->GetElement(events->GetElementCount() - 1));
    index = events->GetElementCount() - 1;
  }
  if (index < 0 || index >= events->GetElementCount()) return -1;
  SetEventTime(index, events, wxT("TrackEventStart"), start);
  SetEventTime(index, events, wxT("TrackEventEnd"), end);

  const int owner = m_selectedParent >= 0 ? m_selectedParent : -1;
  const int reference = owner >= 0 ? GetTrackReference(owner, Tracks(m_selectedType)) : -1;
  CCINED_TrackedObject* tracked = reference >= 0 ? FindTrackedObject(reference) : nullptr;
  CLevelObject* object = tracked ? tracked->GetObject() : nullptr;
  // An event on the object's own row plays an animation and needs the list of clips; on a
  // sub-track it takes the object's present position, rotation or scale, if key frame editing is
  // on.
  if (object && m_selectedSubType < 0) {
    FillAnimationChoices(index, object);
  } else if (object && m_editKeyFrames) {
    // The new event is made the selected one just for the recording, and the old index is put back
    // afterwards.
    const int selected = m_selectedEvent;
    m_selectedEvent = index;
    if (m_selectedSubType == m_positionSubType)
      OnObjectMoved(object, true);
    else if (m_selectedSubType == m_rotationSubType)
      OnObjectRotated(object, true);
    else if (m_selectedSubType == m_scaleSubType)
      OnObjectScaled(object, true);
    m_selectedEvent = selected;
  }
  // The second test matters when no camera type is configured: then both values could be -1 and
  // match. Key frame editing is switched on for the recording and restored, so a camera event gets
  // its key in either mode.
  if (m_selectedType == m_cameraType && m_cameraType >= 0) {
    const int selected = m_selectedEvent;
    const bool editing = m_editKeyFrames;
    m_selectedEvent = index;
    m_editKeyFrames = true;
    RecordCameraKey(start);
    m_editKeyFrames = editing;
    m_selectedEvent = selected;
  }
  // Comes last, so the cinematic gets the event with its times, clip and keys already filled in.
  ApplyEventsToCinematic(events);
  return index;
}

void CCINED_Manager::ApplyEventsToCinematic(CArrayProperty* events) {
  if (CLevelObject* cinematic = GetCinematicObject(); cinematic && events)
    cinematic->ApplyPropertyRecursive(events, nullptr);
}

// Offers the object's clips as labels of the event's animation name and sets the name to the
// current clip. Without an animation player the labels end up empty and the name keeps its value.
void CCINED_Manager::FillAnimationChoices(int event, CLevelObject* object) {
  CArrayProperty* events = GetSelectedEvents();
  if (m_selectedTrack < 0 || !events || !object) return;
  CBaseProperty* name = FindConfiguredProperty(wxT("AnimationName"), events, event);
  if (!name || !name->IsString()) return;
  name->ClearLabels();
  IAnimatedObject* player = object->GetAnimatedObject();
  if (!player) return;
  for (int i = 0; i < player->GetAnimationCount(); ++i) {
    wxString clip;
    player->GetAnimationName(i, clip);
    name->AddLabel(clip);
  }
  // With no current clip the first one is started, so that there is a clip name to store below.
  if (player->GetCurrentClip() < 0 && player->GetAnimationCount() > 0) object->SetAnimation(0, true);
  wxString current;
  player->GetAnimationName(player->GetCurrentClip(), current);
  name->AsString()->SetValue(current);
}

int CCINED_Manager::GetEventStart(int event, const CArrayProperty* events) {
  return GetEventInt(event, events, wxT("TrackEventStart"));
}

int CCINED_Manager::GetTrackEventStart(int track, int type, int, int, int event) {
  const CPropertiesContainer* element = TrackElement(type, track);
  return element ? GetEventStart(event, FindConfiguredArray(wxT("TrackEvents"), element)) : -1;
}

int CCINED_Manager::GetSelectedTrackEventStart(int event) { return GetEventStart(event, GetSelectedEvents()); }

// Returns the event's index after the change, which for a camera event may differ from the one
// passed in; callers must go on with the returned value.
int CCINED_Manager::SetSelectedTrackEventStart(int event, int start) {
  CArrayProperty* events = GetSelectedEvents();
  if (m_selectedTrack < 0 || !events || event < 0 || event >= events->GetElementCount()) return event;
  SetEventTime(event, events, wxT("TrackEventStart"), start);
  if (m_selectedType != m_cameraType || m_cameraType < 0) return event;
  const int moved = ResortEvent(events, event, start);
  // The selection is held as an index, so it has to follow the event to its new place.
  if (event == m_selectedEvent) m_selectedEvent = moved;
  return moved;
}

int CCINED_Manager::GetEventEnd(int event, const CArrayProperty* events) {
  return GetEventInt(event, events, wxT("TrackEventEnd"));
}

int CCINED_Manager::GetTrackEventEnd(int track, int type, int, int, int event) {
  const CPropertiesContainer* element = TrackElement(type, track);
  return element ? GetEventEnd(event, FindConfiguredArray(wxT("TrackEvents"), element)) : -1;
}

int CCINED_Manager::GetSelectedTrackEventEnd(int event) { return GetEventEnd(event, GetSelectedEvents()); }

void CCINED_Manager::SetSelectedTrackEventEnd(int event, int end) {
  CArrayProperty* events = GetSelectedEvents();
  if (m_selectedTrack < 0 || !events) return;
  SetEventTime(event, events, wxT("TrackEventEnd"), end);
}

// A negative index hands the window a null element, which is how the selection is cleared. The
// window is updated even if the index did not change.
int CCINED_Manager::SelectEvent(int event) {
  m_selectedEvent = event;
  CArrayProperty* events = GetSelectedEvents();
  CPropertiesContainer* element = events && event >= 0 ? events->GetElement(event) : nullptr;
  if (m_window) {
    m_window->ShowEvent(element, GetCinematicObject());
    m_window->FocusAnimationWindow();
  }
  return event;
}

void CCINED_Manager::DeleteSelectedEvent() {
  CArrayProperty* events = GetSelectedEvents();
  if (m_selectedTrack < 0 || m_selectedEvent < 0 || !events) return;
  events->RemoveElement(m_selectedEvent);
  ApplyEventsToCinematic(events);
  if (CAnimationTracksViewCtrl* timeline = m_window ? m_window->GetTimeline() : nullptr)
    timeline->GetEventsRenderer()->ResetEventEdit();
  else
    SelectEvent(-1);
}

// Empties the array but keeps the track; the new size is set and then applied before the cinematic
// gets the array.
void CCINED_Manager::DeleteSelectedTrackEvents() {
  CArrayProperty* events = GetSelectedEvents();
  if (m_selectedTrack < 0 || !events) return;
  events->SetSize(0);
  events->ApplySize();
  ApplyEventsToCinematic(events);
}

// For a sub-track, track is the index within the parent's sub-type array; if parent or subType is
// negative it is the index within the type's own array.
CArrayProperty* CCINED_Manager::GetTrackEvents(int track, int type, int parent, int subType) {
  if (parent < 0 || subType < 0) return FindConfiguredArray(wxT("TrackEvents"), TrackElement(type, track));
  const CArrayProperty* subTracks = SubTracks(subType, TrackElement(type, parent));
  return subTracks ? FindConfiguredArray(wxT("TrackEvents"), subTracks, track) : nullptr;
}

void CCINED_Manager::ShowSelectedEventProperties() {
  CArrayProperty* events = GetSelectedEvents();
  const CPropertiesContainer* element = events && m_selectedEvent >= 0 ? events->GetElement(m_selectedEvent) : nullptr;
  if (!element || !m_window) return;
  for (CBaseProperty* property : element->GetProperties()) m_window->RefreshEventProperty(property);
}

void CCINED_Manager::OnEventsEdited() {
  // The effect events are the elements of the effect track's arrays: an
  // events list inside the effect track changes the object's effect hooks.
  CArrayProperty* events = GetSelectedEvents();
  CLevelObject* cinematic = GetCinematicObject();
  if (events && cinematic && CLevelObject::IsEffectTrackProperty(events)) cinematic->RefreshEffects(true);
}

wxSizer* CCINED_Manager::GetTimelineSizer() { return m_window ? m_window->GetTimelineSizer() : nullptr; }

void CCINED_Manager::SetUpdateDelay(int milliseconds) {
  if (m_window) m_window->SetUpdateDelay(milliseconds);
}
