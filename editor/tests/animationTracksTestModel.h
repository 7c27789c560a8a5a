// A table-backed timeline model for the timeline tests: tracks and sub-tracks
// are elements of array properties, each with an "Events" array whose
// elements hold "TrackEventStart" and "TrackEventEnd"; events are kept
// ordered by start when asked.
#pragma once

#include <algorithm>
#include <map>
#include <vector>

#include <wx/sizer.h>

#include "AnimationTracks/AnimationTracksColumnRenderer.h"
#include "AnimationTracks/AnimationTracksModel.h"
#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "GameObjects/EnumDefinition.h"

namespace animation_tracks_test {

// Keeps timeline tracks in memory as one array property per track type and addresses a row by four
// numbers: index, type, parent and sub-track type. VisitRows defines the row order, and Rows,
// RowOf, FindTrackByName and Unique build on it. The Put methods insert directly for set-up, while
// AddTrack and AddSubTrack make a unique name first and answer with a row. SetSelectedTrack caches
// the events array of the chosen track, and the event methods for the selected track then work on
// that pointer. Names live in a map keyed by element address, so elements have to be removed
// through Erase.
class CTableTracksModel : public CAnimationTracksModel {
 public:
  // Track types by name, the parent type among them, and sub-track types
  // (none: a model without sub-tracks).
  CTableTracksModel(const std::vector<wxString>& types, const wxString& parentType,
                    const std::vector<wxString>& subTypes)
      : m_types("TrackTypes"), m_subTypes("SubTrackTypes"), m_hasSubTypes(!subTypes.empty()) {
    for (const wxString& type : types) {
      m_types.AddValue(type);
      // One list is pushed for each enumeration value, so a type's index in m_types is also its
      // index in m_lists.
      m_lists.push_back(new CArrayProperty("Tracks_" + type, "0", ""));
    }
    for (const wxString& type : subTypes) m_subTypes.AddValue(type);
    m_parentType = m_types.IndexOfValue(parentType);
  }
  ~CTableTracksModel() override {
    // The model owns the lists; a slot emptied by DropList is null, which delete accepts.
    for (CArrayProperty* list : m_lists) delete list;
  }

  bool keepOrdered = false;
  // Optional: when set, DeleteSelectedEvent resets its event edit; null skips that step.
  CAnimationTracksColumnRenderer* renderer = nullptr;
  wxSizer* sizer = nullptr;
  // Holds -1 until SetUpdateDelay is called, so a test can tell whether a delay was ever set.
  int updateDelay = -1;
  int eventsEdited = 0;
  int propertiesShown = 0;

  // Test set-up: a type without a list, a single-track type.
  void DropList(int type) {
    delete m_lists[static_cast<size_t>(type)];
    // The slot stays as null instead of being removed, since erasing it would shift the index of
    // every later type away from m_types. List then answers null for this type, which makes
    // AddTrack return -1 and GetTrackCount 0.
    m_lists[static_cast<size_t>(type)] = nullptr;
  }
  // The flag matters to CanAddTrack, which refuses once the list has a track; PutTrack does not
  // look at it and can still add a second. The type must have a list.
  void MakeSingular(int type) { m_lists[static_cast<size_t>(type)]->SetPropertyFlags(PROPERTY_SINGULARITY); }
  // Adds a track under a given name (names may repeat here); returns its index.
  int PutTrack(int type, const wxString& name) {
    // No range or null check here: the type must be valid and have a list. AddTrack checks this
    // before it calls.
    CArrayProperty* list = m_lists[static_cast<size_t>(type)];
    CPropertiesContainer* track = NewElement(list, name);
    if (type == m_parentType) {
      // Every parent track gets one array per sub-track type at once, named Sub0, Sub1 and so on,
      // even if it stays empty. SubList finds them by these names, and GetTrackCount relies on all
      // of them being there.
      for (int k = 0; k < m_subTypes.GetValueCount(); ++k) track->AddProperty(new CArrayProperty(SubListName(k), "0", ""));
    }
    return list->GetElementCount() - 1;
  }
  int PutSubTrack(int type, int parent, int subType, const wxString& name) {
    CArrayProperty* list = SubList(type, parent, subType);
    // Null when the type is not the parent type, the parent track does not exist or the sub-track
    // type is out of range.
    if (list == nullptr) return -1;
    NewElement(list, name);
    return list->GetElementCount() - 1;
  }
  static void PutEvent(CArrayProperty* events, int start, int end) {
    CPropertiesContainer* element = new CPropertiesContainer("Event");
    element->AddProperty(new CIntProperty("TrackEventStart", wxString::Format("%d", start), ""));
    element->AddProperty(new CIntProperty("TrackEventEnd", wxString::Format("%d", end), ""));
    events->GetElements().push_back(element);
    element->SetOwner(events);
    // The element vector was changed directly, so the array's size is set from it afterwards;
    // NewElement and Erase do the same.
    events->SetSize(events->GetElementCount());
  }
  // The rows in row order, with their addresses.
  struct SRow {
    wxString name;
    // The address of the row: parent is -1 for a track of an ordinary type and the track's own
    // index for a parent track; subType is -1 for everything but sub-tracks.
    int index, type, parent, subType;
  };
  std::vector<SRow> Rows() const {
    std::vector<SRow> rows;
    VisitRows([&](const CPropertiesContainer* element, int index, int type, int parent, int subType) {
      rows.push_back({NameOf(element), index, type, parent, subType});
      // False keeps the visit going, so all rows are collected.
      return false;
    });
    return rows;
  }
  // Calls visit(element, index, type, parent, subType) for every row in row
  // order until it answers true.
  template <typename Visit>
  void VisitRows(Visit visit) const {
    // Rows run by type, then by track, and each parent track is followed at once by its
    // sub-tracks, grouped by sub-track type. With one track of type 0 and two of the parent type
    // 1, the first having one sub-track, the rows are: type 0 track 0, type 1 track 0, its
    // sub-track, type 1 track 1.
    for (int i = 0; i < static_cast<int>(m_lists.size()); ++i) {
      const CArrayProperty* list = m_lists[static_cast<size_t>(i)];
      if (list == nullptr) continue;
      for (int j = 0; j < list->GetElementCount(); ++j) {
        const bool parent = i == m_parentType;
        // A parent track passes its own index as parent. Selections have to use the same form,
        // because RowOf compares all four numbers.
        if (visit(list->GetElement(j), j, i, parent ? j : -1, -1)) return;
        if (!parent) continue;
        for (int k = 0; k < m_subTypes.GetValueCount(); ++k) {
          const CArrayProperty* subs = SubList(i, j, k);
          for (int l = 0; subs != nullptr && l < subs->GetElementCount(); ++l)
            if (visit(subs->GetElement(l), l, i, j, k)) return;
        }
      }
    }
  }

  const CEnumDefinition& GetTrackTypes() const override { return m_types; }
  // Null, not an empty enumeration, tells the caller that this model has no sub-tracks.
  const CEnumDefinition* GetSubTrackTypes() const override { return m_hasSubTypes ? &m_subTypes : nullptr; }
  void SynchronizeTracks() override {}
  // Without a selection the type is -1, for which the count is 0.
  int GetSelectedTypeTrackCount() override { return GetTrackCount(m_sel[1], false); }
  int GetTrackCount(int type, bool withSubTracks) override {
    const CArrayProperty* list = List(type);
    if (list == nullptr) return 0;
    int count = list->GetElementCount();
    // Sub-tracks count only for the parent type: two parent tracks with three sub-tracks under the
    // first give 2 without them and 5 with them.
    if (withSubTracks && type == m_parentType) {
      for (int j = 0; j < list->GetElementCount(); ++j)
        for (int k = 0; k < m_subTypes.GetValueCount(); ++k) count += SubList(type, j, k)->GetElementCount();
    }
    return count;
  }
  void GetTrackName(int track, int type, wxString& name) override { name = NameOf(Track(type, track)); }
  void GetSelectedTypeTrackName(int track, wxString& name) override { GetTrackName(track, m_sel[1], name); }
  int GetSelectedTypeTrackKind(int track) override {
    (void)track;
    return -1;
  }
  void GetSelectedTrackName(wxString& name) override { GetSelectedTypeTrackName(m_sel[0], name); }
  bool MakeSubTrackName(int ignored, int type, int track, int subType, wxString& name) override {
    (void)ignored;
    if (!m_hasSubTypes || subType < 0 || subType >= m_subTypes.GetValueCount() || Track(type, track) == nullptr)
      return false;
    // The name is built from the parent track's name and the sub-track type: "Effect" and "Sound"
    // give " + Effect Sound", and the next one " + Effect Sound1". On failure name is left as it
    // was.
    name = Unique(" + " + NameOf(Track(type, track)) + " " + m_subTypes.GetValue(subType));
    return true;
  }
  bool GetSubTrackName(int index, wxString& name, const CArrayProperty* subTracks) override {
    if (!m_hasSubTypes || subTracks == nullptr || index < 0 || index >= subTracks->GetElementCount()) return false;
    name = NameOf(subTracks->GetElement(index));
    return true;
  }
  int AddTrack(int type, wxString& name) override {
    if (List(type) == nullptr) return -1;
    name = Unique(m_types.GetValue(type));
    const int track = PutTrack(type, name);
    // The answer is the row in the whole timeline, not the index in the type's list: the first
    // track of type 1 has index 0, but with two tracks of type 0 above it the result is 2.
    return RowOf(track, type, type == m_parentType ? track : -1, -1);
  }
  int AddSubTrack(int type, int parent, int subType, wxString& name) override {
    if (!MakeSubTrackName(0, type, parent, subType, name) || type != m_parentType) return -1;
    const int index = PutSubTrack(type, parent, subType, name);
    return RowOf(index, type, parent, subType);
  }
  void DeleteSelectedTrack() override {
    // A sub-track type of 0 or more means a sub-track is selected, so the index counts in that
    // sub-list and not in the list of the type.
    CArrayProperty* list = m_sel[3] >= 0 ? SubList(m_sel[1], m_sel[2], m_sel[3]) : List(m_sel[1]);
    if (list == nullptr || m_sel[0] < 0 || m_sel[0] >= list->GetElementCount()) return;
    // A parent track itself is never deleted here, only its sub-tracks are.
    if (m_sel[1] == m_parentType && m_sel[3] < 0) return;
    Erase(list, m_sel[0]);
    // m_selEvents still points at the array of the erased track, so the selection is cleared right
    // after; SetSelectedTrack replaces the pointer without reading through it.
    SetSelectedTrack(-1, -1, -1, -1);
  }
  int SelectTrackByName(const wxString& name, bool keepOnMiss) override {
    int type = -1, parent = -1, subType = -1;
    const int index = FindTrackByName(name, type, parent, subType);
    // On a miss, keepOnMiss leaves the current selection alone; otherwise the index -1 goes on to
    // SetSelectedTrack and clears it. Both ways return -1.
    if (index < 0 && keepOnMiss) return -1;
    return SetSelectedTrack(index, type, parent, subType);
  }
  int FindTrackByName(const wxString& name, int& type, int& parent, int& subType) override {
    int found = type = parent = subType = -1;
    VisitRows([&](const CPropertiesContainer* element, int index, int rowType, int rowParent, int rowSubType) {
      // Looks in the map instead of calling NameOf, which answers an empty string for an unnamed
      // element and would let an empty search name match it. If names repeat, the first row in row
      // order wins.
      const auto named = m_names.find(element);
      if (named == m_names.end() || named->second != name) return false;
      found = index;
      type = rowType;
      parent = rowParent;
      subType = rowSubType;
      return true;
    });
    return found;
  }
  int SetSelectedTrack(int index, int type, int parent, int subType) override {
    // Selecting the same track again returns early, which keeps the selected event; going on would
    // drop it through SelectEvent(-1).
    if (index >= 0 && index == m_sel[0] && type == m_sel[1] && parent == m_sel[2] && subType == m_sel[3]) return index;
    m_selEvents = index >= 0 ? GetTrackEvents(index, type, parent, subType) : nullptr;
    // An address that leads to no events array clears the whole selection, so m_selEvents is null
    // exactly when m_sel[0] is -1.
    if (m_selEvents == nullptr) index = type = parent = subType = -1;
    m_sel[0] = index;
    m_sel[1] = type;
    m_sel[2] = parent;
    m_sel[3] = subType;
    SelectEvent(-1);
    return index;
  }
  int GetSelectedTrack() override { return m_sel[0]; }
  int GetSelectedTrackType() override { return m_sel[1]; }
  int GetSelectedParentTrack() override { return m_sel[2]; }
  int GetSelectedSubTrackType() override { return m_sel[3]; }
  int FindTrackType(const wxString& typeName) override { return m_types.IndexOfValue(typeName); }
  int GetSelectedTrackRow() override { return m_sel[0] < 0 ? -1 : RowOf(m_sel[0], m_sel[1], m_sel[2], m_sel[3]); }
  bool CanAddTrack(int type) override {
    const CArrayProperty* list = List(type);
    // A singular type accepts a track only while its list is empty; a type without a list accepts
    // none.
    return list != nullptr && !(list->IsSingularity() && list->GetElementCount() > 0);
  }
  int GetSelectedTrackEventCount() override { return m_selEvents != nullptr ? m_selEvents->GetElementCount() : 0; }
  int GetEventCount(int track, int type, int parent, int subType) override {
    const CArrayProperty* events = GetTrackEvents(track, type, parent, subType);
    return events != nullptr ? events->GetElementCount() : 0;
  }
  int AddEvent(int start, int end) override {
    if (m_selEvents == nullptr) return -1;
    // The event is appended with -1 for both times and selected, and its times then go through the
    // setters so that ordering applies. With keepOrdered and starts 0 and 100, AddEvent(50, 80)
    // appends at 2, the start setter moves it to 1, and the end has to be written at that returned
    // index.
    PutEvent(m_selEvents, -1, -1);
    m_selEvent = m_selEvents->GetElementCount() - 1;
    const int index = SetSelectedTrackEventStart(m_selEvent, start);
    SetSelectedTrackEventEnd(index, end);
    return index;
  }
  int GetEventStart(int event, const CArrayProperty* events) override { return ReadTime(event, events, "TrackEventStart"); }
  int GetTrackEventStart(int track, int type, int parent, int subType, int event) override {
    return GetEventStart(event, GetTrackEvents(track, type, parent, subType));
  }
  int GetSelectedTrackEventStart(int event) override { return GetEventStart(event, m_selEvents); }
  int SetSelectedTrackEventStart(int event, int start) override {
    if (!WriteTime(event, "TrackEventStart", start)) return -1;
    if (!keepOrdered) return event;
    std::vector<CPropertiesContainer*>& elements = m_selEvents->GetElements();
    // Sorting changes the indices, so the moved and the selected event are remembered by pointer
    // and looked up again afterwards. The stable sort keeps events with equal starts in their
    // earlier order.
    CPropertiesContainer* moved = elements[static_cast<size_t>(event)];
    CPropertiesContainer* selected = m_selEvent >= 0 ? elements[static_cast<size_t>(m_selEvent)] : nullptr;
    std::stable_sort(elements.begin(), elements.end(), [](CPropertiesContainer* a, CPropertiesContainer* b) {
      return ReadContainer(a, "TrackEventStart") < ReadContainer(b, "TrackEventStart");
    });
    if (selected != nullptr) m_selEvent = IndexIn(elements, selected);
    return IndexIn(elements, moved);
  }
  int GetEventEnd(int event, const CArrayProperty* events) override { return ReadTime(event, events, "TrackEventEnd"); }
  int GetTrackEventEnd(int track, int type, int parent, int subType, int event) override {
    return GetEventEnd(event, GetTrackEvents(track, type, parent, subType));
  }
  int GetSelectedTrackEventEnd(int event) override { return GetEventEnd(event, m_selEvents); }
  void SetSelectedTrackEventEnd(int event, int end) override { WriteTime(event, "TrackEventEnd", end); }
  int SelectEvent(int event) override {
    // Any index outside the selected track's events, or no selected track, becomes -1, so a stored
    // index is valid at the time it is set.
    m_selEvent = m_selEvents != nullptr && event >= 0 && event < m_selEvents->GetElementCount() ? event : -1;
    return m_selEvent;
  }
  int GetSelectedEvent() override { return m_selEvent; }
  void DeleteSelectedEvent() override {
    if (m_selEvents == nullptr || m_selEvent < 0) return;
    Erase(m_selEvents, m_selEvent);
    m_selEvent = -1;
    // Comes last, when the event is gone and the selection already reads -1.
    if (renderer != nullptr) renderer->ResetEventEdit();
  }
  void DeleteSelectedTrackEvents() override {
    while (m_selEvents != nullptr && m_selEvents->GetElementCount() > 0) Erase(m_selEvents, 0);
    // The events are gone but the track stays selected, with an empty array.
    m_selEvent = -1;
  }
  CArrayProperty* GetTrackEvents(int index, int type, int parent, int subType) override {
    const CPropertiesContainer* element = nullptr;
    // Without both a parent and a sub-track type the address means a track of the type's own list.
    // This covers parent tracks too, whose parent is their own index while subType is -1.
    if (parent < 0 || subType < 0) {
      element = Track(type, index);
    } else {
      const CArrayProperty* subs = SubList(type, parent, subType);
      element = subs != nullptr && index >= 0 && index < subs->GetElementCount() ? subs->GetElement(index) : nullptr;
    }
    return element != nullptr ? ArrayOf(element, "Events") : nullptr;
  }
  void ShowSelectedEventProperties() override { ++propertiesShown; }
  void OnEventsEdited() override { ++eventsEdited; }
  wxSizer* GetTimelineSizer() override { return sizer; }
  void SetUpdateDelay(int milliseconds) override { updateDelay = milliseconds; }

 private:
  static wxString SubListName(int subType) { return wxString::Format("Sub%d", subType); }
  static CArrayProperty* ArrayOf(const CPropertiesContainer* element, const wxString& name) {
    CBaseProperty* property = element->FindPropertyByName(name);
    return property != nullptr ? property->AsArrayProperty() : nullptr;
  }
  static int IndexIn(const std::vector<CPropertiesContainer*>& elements, const CPropertiesContainer* element) {
    // The element must be in the vector; otherwise the result is the vector's size, not -1.
    return static_cast<int>(std::find(elements.begin(), elements.end(), element) - elements.begin());
  }
  static int ReadContainer(const CPropertiesContainer* element, const wxString& name) {
    CBaseProperty* property = element->FindPropertyByName(name);
    // A missing or non-integer property reads as -1, the same value a new event holds until its
    // times are set.
    return property != nullptr && property->IsInt() ? property->AsInt()->GetValue() : -1;
  }
  static int ReadTime(int event, const CArrayProperty* events, const wxString& name) {
    if (events == nullptr || event < 0 || event >= events->GetElementCount()) return -1;
    return ReadContainer(events->GetElement(event), name);
  }
  bool WriteTime(int event, const wxString& name, int value) {
    if (m_selEvents == nullptr || event < 0 || event >= m_selEvents->GetElementCount()) return false;
    CBaseProperty* property = m_selEvents->GetElement(event)->FindPropertyByName(name);
    if (property == nullptr || !property->IsInt()) return false;
    property->AsInt()->SetValue(value);
    return true;
  }
  CPropertiesContainer* NewElement(CArrayProperty* list, const wxString& name) {
    CPropertiesContainer* element = new CPropertiesContainer("Track");
    element->AddProperty(new CArrayProperty("Events", "0", ""));
    list->GetElements().push_back(element);
    element->SetOwner(list);
    list->SetSize(list->GetElementCount());
    // The name is kept only here and not as a property of the element; the map key is the
    // element's address.
    m_names[element] = name;
    return element;
  }
  void Erase(CArrayProperty* list, int index) {
    std::vector<CPropertiesContainer*>& elements = list->GetElements();
    // The map entry goes before the element is deleted, so no key outlives its element. Events
    // have no entry, for which erase does nothing, so the same method serves tracks and events.
    // The index must be valid.
    m_names.erase(elements[static_cast<size_t>(index)]);
    delete elements[static_cast<size_t>(index)];
    elements.erase(elements.begin() + index);
    list->SetSize(list->GetElementCount());
  }
  CArrayProperty* List(int type) const {
    return type >= 0 && type < static_cast<int>(m_lists.size()) ? m_lists[static_cast<size_t>(type)] : nullptr;
  }
  CPropertiesContainer* Track(int type, int track) const {
    const CArrayProperty* list = List(type);
    return list != nullptr && track >= 0 && track < list->GetElementCount() ? list->GetElement(track) : nullptr;
  }
  CArrayProperty* SubList(int type, int parent, int subType) const {
    if (type != m_parentType || subType < 0 || subType >= m_subTypes.GetValueCount()) return nullptr;
    const CPropertiesContainer* track = Track(type, parent);
    return track != nullptr ? ArrayOf(track, SubListName(subType)) : nullptr;
  }
  wxString NameOf(const CPropertiesContainer* element) const {
    const auto found = m_names.find(element);
    return found != m_names.end() ? found->second : wxString();
  }
  int RowOf(int index, int type, int parent, int subType) const {
    // Rebuilds all rows and compares the full address; -1 when nothing matches.
    const std::vector<SRow> rows = Rows();
    for (size_t r = 0; r < rows.size(); ++r) {
      const SRow& row = rows[r];
      if (row.index == index && row.type == type && row.parent == parent && row.subType == subType)
        return static_cast<int>(r);
    }
    return -1;
  }
  wxString Unique(const wxString& name) const {
    wxString candidate = name;
    // Numbers are appended to the original name and not to the last candidate: "Sound", "Sound1",
    // "Sound2". The check covers the rows of all types, sub-tracks included.
    for (int n = 1;; ++n) {
      bool taken = false;
      for (const SRow& row : Rows()) taken = taken || row.name == candidate;
      if (!taken) return candidate;
      candidate = wxString::Format("%s%d", name, n);
    }
  }

  CEnumDefinition m_types;
  CEnumDefinition m_subTypes;
  bool m_hasSubTypes;
  int m_parentType = -1;
  std::vector<CArrayProperty*> m_lists;
  std::map<const CPropertiesContainer*, wxString> m_names;
  // Index, type, parent and sub-track type of the selected track, in this order; SetSelectedTrack
  // writes all four together, and all are -1 without a selection.
  int m_sel[4] = {-1, -1, -1, -1};
  // Not owned: it points into the selected track's element and must be replaced when that element
  // is erased.
  CArrayProperty* m_selEvents = nullptr;
  int m_selEvent = -1;
};

}  // namespace animation_tracks_test
