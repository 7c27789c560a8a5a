// The timeline model of the animation-selector library manager: the tracks of
// the selected animation, one list a track type, and their events, with no
// sub-tracks.
#include <cmath>

#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/EnumDefinition.h"
#include "LevelManager/LevelObject.h"
#include "Library_AnimationSelector/ASL_Config.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "Library_AnimationSelector/ASL_UniqueName.h"

// Resolves tracks and events by index in the property arrays of the selected animation and writes
// edits back into them. A track is addressed by its type and its index in that type's list, while
// m_pTrackList, m_pTrackEvents, m_selectedTrack and m_selectedEvent hold the current selection.
// SetSelectedTrack fetches the event array that the selected-track event methods work on, so it
// has to run before them. Property names come from asl::Config, and a failed lookup ends in a
// default such as -1, 0 or null. Successful edits go through CommitEdits, and the panes are
// updated after that.
const CEnumDefinition& CASL_LibraryManager::GetTrackTypes() const {
  static const CEnumDefinition none("TrackTypes");
  return m_pTrackTypes != nullptr ? *m_pTrackTypes : none;
}

// The list is looked up anew on each call and not cached, so it follows the selected animation.
// Null without a selected state and animation; callers have to check.
CArrayProperty* CASL_LibraryManager::TrackListOfType(int type) {
  if (m_selectedAnimation < 0 || m_pAnimations == nullptr || m_selectedState < 0) return nullptr;
  return GetTrackList(type, m_pAnimations, m_selectedAnimation);
}

// Counts the list kept in m_pTrackList, the one last set by SetSelectedTrack or AddTrack, whereas
// GetTrackCount looks a list up by type.
int CASL_LibraryManager::GetSelectedTypeTrackCount() {
  if (m_selectedAnimation < 0 || m_pTrackList == nullptr) return 0;
  return m_pTrackList->GetElementCount();
}

int CASL_LibraryManager::GetTrackCount(int type, bool) {
  if (m_selectedAnimation < 0) return 0;
  const CArrayProperty* list = TrackListOfType(type);
  return list != nullptr ? list->GetElementCount() : 0;
}

namespace {

// Leaves name untouched when the list, the element or a string property of the configured name is
// not found. GetTrackName and GetSelectedTypeTrackName therefore clear it first, so a miss reads
// as an empty name.
void AslReadTrackName(CArrayProperty* list, int track, wxString& name) {
  const wxString& key = asl::Config("TrackName");
  const CPropertiesContainer* element = list != nullptr ? list->GetElement(track) : nullptr;
  CBaseProperty* property = element != nullptr && !key.empty() ? element->FindProperty(key) : nullptr;
  if (property != nullptr && property->IsString()) name = property->AsString()->GetValue();
}

}  // namespace

void CASL_LibraryManager::GetTrackName(int track, int type, wxString& name) {
  name.clear();
  if (m_selectedAnimation < 0) return;
  AslReadTrackName(TrackListOfType(type), track, name);
}

void CASL_LibraryManager::GetSelectedTypeTrackName(int track, wxString& name) {
  name.clear();
  if (m_selectedAnimation < 0) return;
  AslReadTrackName(m_pTrackList, track, name);
}

// The kind is the index of the element's enum value, not the track type that selects a list. -1
// means that there is no such element or no enum property of the configured name.
int CASL_LibraryManager::GetSelectedTypeTrackKind(int track) {
  if (m_selectedAnimation < 0 || m_pTrackList == nullptr) return -1;
  const wxString& key = asl::Config("TrackType");
  const CPropertiesContainer* element = m_pTrackList->GetElement(track);
  CBaseProperty* property = element != nullptr && !key.empty() ? element->FindProperty(key) : nullptr;
  return property != nullptr && property->IsEnum() ? property->AsEnum()->GetValueIndex() : -1;
}

void CASL_LibraryManager::GetSelectedTrackName(wxString& name) {
  GetSelectedTypeTrackName(m_selectedTrack, name);
}

// The names to avoid are those of m_pTrackList alone; tracks of other types are not consulted.
// AddTrack therefore sets m_pTrackList to the list of the new track's type before it calls this.
void CASL_LibraryManager::MakeUniqueTrackName(wxString& name) {
  const int count = m_pTrackList != nullptr ? m_pTrackList->GetElementCount() : 0;
  asl::MakeUniqueName(name, count, [this](int i, wxString& out) { AslReadTrackName(m_pTrackList, i, out); });
}

// Writes into m_pTrackList, so track is an index in the current list. Nothing is committed when
// the name property is missing or is not a string.
void CASL_LibraryManager::SetTrackName(int track, const wxString& name) {
  const wxString& key = asl::Config("TrackName");
  const CPropertiesContainer* element = m_pTrackList != nullptr ? m_pTrackList->GetElement(track) : nullptr;
  CBaseProperty* property = element != nullptr && !key.empty() ? element->FindProperty(key) : nullptr;
  if (property == nullptr || !property->IsString()) return;
  property->AsString()->SetValue(name);
  CommitEdits();
}

// The timeline stacks the types in order, so a row is the index within the type plus the counts of
// the types before it. With 2 tracks of type 0 and 3 of type 1, track 1 of type 2 is row 1 + 2 + 3
// = 6.
int CASL_LibraryManager::TrackRow(int track, int type) {
  int row = track;
  for (int before = 0; before < type; ++before) row += GetTrackCount(before, false);
  return row;
}

// Returns the timeline row of the new track, not its index in the list, or -1 on failure. The name
// parameter is output only: it starts as the type's name and comes back unique.
int CASL_LibraryManager::AddTrack(int type, wxString& name) {
  if (m_selectedAnimation < 0) return -1;
  m_pTrackList = TrackListOfType(type);
  if (m_pTrackList == nullptr) return -1;
  const int before = m_pTrackList->GetElementCount();
  m_pTrackList->AddElement();
  // An unchanged count means that the list took no element. Otherwise the new one is last, so the
  // old count is its index.
  if (m_pTrackList->GetElementCount() == before) return -1;
  name = m_pTrackTypes->GetValue(type);
  MakeUniqueTrackName(name);
  SetTrackName(before, name);
  const int row = TrackRow(before, type);
  CommitEdits();
  ShowAnimationProperties(SelectedAnimationElement());
  return row;
}

void CASL_LibraryManager::DeleteSelectedTrack() {
  if (m_selectedAnimation < 0 || m_pTrackList == nullptr ||
      m_pTrackList->GetElement(m_selectedTrack) == nullptr)
    return;
  // The events of the track go with it.
  m_pTrackEvents = nullptr;
  // m_pTrackEvents was taken from this element, so it has to be cleared before the removal or it
  // would point into a track that is gone.
  m_pTrackList->RemoveElement(m_selectedTrack);
  CommitEdits();
  ShowAnimationProperties(SelectedAnimationElement());
}

// On a miss with keepOnMiss the selection stays as it was and the result is 1. On a miss without
// it, index and type are both -1, which makes SetSelectedTrack drop the selection.
int CASL_LibraryManager::SelectTrackByName(const wxString& name, bool keepOnMiss) {
  int type = -1;
  int parent = -1;
  int subType = -1;
  const int track = FindTrackByName(name, type, parent, subType);
  if (track < 0 && keepOnMiss) return 1;
  return SetSelectedTrack(track, type, parent, subType);
}

// Goes through the types in order and returns the first match, so with equal names in two types
// the lower type wins. Parent and subType come back as -1, since there are no sub-tracks.
int CASL_LibraryManager::FindTrackByName(const wxString& name, int& type, int& parent, int& subType) {
  type = -1;
  parent = -1;
  subType = -1;
  if (m_pTrackTypes == nullptr) return -1;
  wxString each;
  for (int t = 0; t < m_pTrackTypes->GetValueCount(); ++t)
    for (int track = 0; track < GetTrackCount(t, false); ++track) {
      GetTrackName(track, t, each);
      if (each == name) {
        type = t;
        return track;
      }
    }
  return -1;
}

int CASL_LibraryManager::SetSelectedTrack(int index, int type, int, int) {
  // Selecting the same track again must not reset the selected event. The last test lets a
  // repeated deselection through, so index -1 still clears the events.
  if (index == m_selectedTrack && type == m_selectedTrackType && m_selectedTrack >= 0) return 0;
  m_selectedTrack = index;
  m_selectedTrackType = type;
  if (index < 0) {
    // Without a track there are no events to work on, but m_pTrackList stays, so the track count
    // and names of that type can still be read.
    m_pTrackEvents = nullptr;
  } else {
    m_pTrackList = TrackListOfType(type);
    m_pTrackEvents = m_pTrackList != nullptr ? GetElementArray("TrackEvents", m_pTrackList, index) : nullptr;
  }
  // The event index belonged to the former track and would name an unrelated event in the new
  // array.
  SelectEvent(-1);
  return 0;
}

int CASL_LibraryManager::FindTrackType(const wxString& typeName) {
  return m_pTrackTypes != nullptr ? m_pTrackTypes->IndexOfValue(typeName) : -1;
}

int CASL_LibraryManager::GetSelectedTrackRow() {
  if (m_selectedTrack < 0 || m_selectedTrackType < 0) return -1;
  return TrackRow(m_selectedTrack, m_selectedTrackType);
}

// Refuses a second track only where the list is marked as a singularity. A missing list also gives
// true here; AddTrack is what turns that case away with -1.
bool CASL_LibraryManager::CanAddTrack(int type) {
  const CArrayProperty* list = TrackListOfType(type);
  return !(list != nullptr && list->IsSingularity() && list->GetElementCount() > 0);
}

// ---- Events ----

int CASL_LibraryManager::GetSelectedTrackEventCount() {
  if (m_selectedTrack < 0 || m_pTrackEvents == nullptr) return 0;
  return m_pTrackEvents->GetElementCount();
}

// Tells two empty cases apart: -1 when no animation or no list of the type is there, 0 when the
// track has no event array.
int CASL_LibraryManager::GetEventCount(int track, int type, int, int) {
  if (m_selectedAnimation < 0) return -1;
  CArrayProperty* list = TrackListOfType(type);
  if (list == nullptr) return -1;
  const CArrayProperty* events = GetElementArray("TrackEvents", list, track);
  return events != nullptr ? events->GetElementCount() : 0;
}

// Key is the configuration key, not the property name, which asl::Config supplies. -1 stands for
// no value.
int CASL_LibraryManager::ReadEventTime(int event, const CArrayProperty* events, const wxString& key) {
  const wxString& name = asl::Config(key);
  const CPropertiesContainer* element = events != nullptr ? events->GetElement(event) : nullptr;
  CBaseProperty* property = element != nullptr && !name.empty() ? element->FindProperty(name) : nullptr;
  return property != nullptr && property->IsInt() ? property->AsInt()->GetValue() : -1;
}

// Reaches events of the selected track only. The time is stored in the property's own type,
// integer or float; for another type nothing is written and the commit is skipped.
void CASL_LibraryManager::WriteEventTime(int event, int value, const wxString& key) {
  const wxString& name = asl::Config(key);
  const CPropertiesContainer* element =
      m_selectedTrack >= 0 && m_pTrackEvents != nullptr ? m_pTrackEvents->GetElement(event) : nullptr;
  CBaseProperty* property = element != nullptr && !name.empty() ? element->FindProperty(name) : nullptr;
  if (property == nullptr) return;
  if (property->IsInt())
    property->AsInt()->SetValue(value);
  else if (property->IsFloat())
    property->AsFloat()->SetValue(static_cast<float>(value));
  else
    return;
  CommitEdits();
}

int CASL_LibraryManager::AddEvent(int start, int end) {
  if (m_selectedTrack < 0 || m_pTrackEvents == nullptr) return -1;
  const int before = m_pTrackEvents->GetElementCount();
  m_pTrackEvents->AddElement();
  if (m_pTrackEvents->GetElementCount() == before) return -1;
  // The two setters address the new event by index in m_pTrackEvents, and each commits on its own.
  // The commit further down covers what ApplyPropertyRecursive does after them.
  SetSelectedTrackEventStart(before, start);
  SetSelectedTrackEventEnd(before, end);
  if (CLevelObject* object = GetStateSetObject())
    object->ApplyPropertyRecursive(m_pTrackEvents, m_pLibraryObject);
  CommitEdits();
  ShowAnimationProperties(SelectedAnimationElement());
  return before;
}

int CASL_LibraryManager::GetEventStart(int event, const CArrayProperty* events) {
  return ReadEventTime(event, events, "TrackEventStart");
}

int CASL_LibraryManager::GetTrackEventStart(int track, int type, int, int, int event) {
  if (m_selectedAnimation < 0) return -1;
  CArrayProperty* list = TrackListOfType(type);
  if (list == nullptr) return -1;
  return GetEventStart(event, GetElementArray("TrackEvents", list, track));
}

int CASL_LibraryManager::GetSelectedTrackEventStart(int event) {
  return m_selectedTrack >= 0 ? GetEventStart(event, m_pTrackEvents) : -1;
}

// Returns the event index it was given, whether or not a time was written.
int CASL_LibraryManager::SetSelectedTrackEventStart(int event, int start) {
  WriteEventTime(event, start, "TrackEventStart");
  return event;
}

int CASL_LibraryManager::GetEventEnd(int event, const CArrayProperty* events) {
  return ReadEventTime(event, events, "TrackEventEnd");
}

int CASL_LibraryManager::GetTrackEventEnd(int track, int type, int, int, int event) {
  if (m_selectedAnimation < 0 || m_pTrackList == nullptr) return -1;
  CArrayProperty* list = TrackListOfType(type);
  if (list == nullptr) return -1;
  return GetEventEnd(event, GetElementArray("TrackEvents", list, track));
}

int CASL_LibraryManager::GetSelectedTrackEventEnd(int event) {
  return m_selectedTrack >= 0 ? GetEventEnd(event, m_pTrackEvents) : -1;
}

void CASL_LibraryManager::SetSelectedTrackEventEnd(int event, int end) {
  WriteEventTime(event, end, "TrackEventEnd");
}

CPropertiesContainer* CASL_LibraryManager::SelectedEventElement() const {
  return m_selectedTrack >= 0 && m_pTrackEvents != nullptr ? m_pTrackEvents->GetElement(m_selectedEvent)
                                                           : nullptr;
}

// A negative index empties the event pane and leaves the keyboard focus alone. Any other index
// shows the element first and then moves the focus to the animation panel.
int CASL_LibraryManager::SelectEvent(int event) {
  m_selectedEvent = event;
  if (event < 0) {
    ShowEventProperties(nullptr);
    return event;
  }
  ShowEventProperties(SelectedEventElement());
  FocusAnimationPanel();
  return event;
}

void CASL_LibraryManager::DeleteSelectedEvent() {
  if (m_selectedTrack < 0 || m_selectedEvent < 0 || m_pTrackEvents == nullptr ||
      m_pTrackEvents->GetElement(m_selectedEvent) == nullptr)
    return;
  // The pane lets go of the event before it goes.
  ShowEventProperties(nullptr);
  // From here on m_selectedEvent no longer names the deleted event. The timeline's edit is reset
  // for that reason, and the selection is dropped at the end.
  m_pTrackEvents->RemoveElement(m_selectedEvent);
  ResetTimelineEdit();
  // The preview of a listed set reads it from the game-objects library.
  CommitEdits();
  OnEventsEdited();
  SelectEvent(-1);
}

// Keeps the track and its array, so m_pTrackEvents stays valid and new events can be added at
// once.
void CASL_LibraryManager::DeleteSelectedTrackEvents() {
  if (m_selectedTrack < 0 || m_pTrackEvents == nullptr) return;
  ShowEventProperties(nullptr);
  // One write of the array's value string takes the place of removing the elements one by one.
  m_pTrackEvents->SetValueString("0");
  CommitEdits();
  OnEventsEdited();
  SelectEvent(-1);
}

CArrayProperty* CASL_LibraryManager::GetTrackEvents(int index, int type, int, int) {
  CArrayProperty* list = TrackListOfType(type);
  return list != nullptr ? GetElementArray("TrackEvents", list, index) : nullptr;
}

// Rereads the pane without giving it another container, so it suits a change of values, not of
// selection.
void CASL_LibraryManager::ShowSelectedEventProperties() {
  if (SelectedEventElement() != nullptr) RefreshEventPropertiesGrid();
}

// Only edits to the effect tracks bring the state-set preview up to date. The list is recognised
// by its name: with a configured prefix of "Tracks" it would have to be "Tracks_Effect".
void CASL_LibraryManager::OnEventsEdited() {
  if (m_pLibraryObject == nullptr || m_pTrackList == nullptr || m_selectedTrack < 0) return;
  if (m_pTrackList->GetName() == asl::Config("TracksPrefix") + "_Effect") ApplyStateSetPreview(true);
}
