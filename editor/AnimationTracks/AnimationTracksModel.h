// The model behind the timeline control: the tracks, sub-tracks and timed
// events of an editor, addressed by type and index. The cinematic editor and
// the animation-selector library editor each implement it over their data.
#pragma once

#include <wx/string.h>

class CArrayProperty;
class CEnumDefinition;
class wxSizer;

// A row is addressed by (index, type, parent, subType): a plain track is
// (track, type, -1, -1), a track of the parent type (track, type, track, -1),
// a sub-track (index, type, parent, subType ≥ 0); all -1 when nothing is
// selected. Events are elements of a CArrayProperty with the integer times
// "TrackEventStart" and "TrackEventEnd" (milliseconds). Every operation
// tolerates an empty selection and indices out of range: getters answer -1,
// 0, null, false or an empty name, setters do nothing.
class CAnimationTracksModel {
 public:
  virtual ~CAnimationTracksModel() = default;

  virtual const CEnumDefinition& GetTrackTypes() const = 0;
  // Null when the model has no sub-tracks.
  virtual const CEnumDefinition* GetSubTrackTypes() const = 0;
  virtual void SynchronizeTracks() = 0;
  virtual int GetSelectedTypeTrackCount() = 0;
  // With withSubTracks and the parent type, each track counts with its sub-tracks.
  virtual int GetTrackCount(int type, bool withSubTracks) = 0;
  virtual void GetTrackName(int track, int type, wxString& name) = 0;
  virtual void GetSelectedTypeTrackName(int track, wxString& name) = 0;
  // The "TrackType" enumeration value of a track of the selected type.
  virtual int GetSelectedTypeTrackKind(int track) = 0;
  virtual void GetSelectedTrackName(wxString& name) = 0;
  // The first argument is not used.
  virtual bool MakeSubTrackName(int ignored, int type, int track, int subType, wxString& name) = 0;
  virtual bool GetSubTrackName(int index, wxString& name, const CArrayProperty* subTracks) = 0;
  // Both answer the new row, or -1.
  virtual int AddTrack(int type, wxString& name) = 0;
  virtual int AddSubTrack(int type, int parent, int subType, wxString& name) = 0;
  // Never called for a track of the parent type.
  virtual void DeleteSelectedTrack() = 0;
  // FindTrackByName, then SetSelectedTrack with what it found; on a miss with
  // keepOnMiss the selection stays as it was.
  virtual int SelectTrackByName(const wxString& name, bool keepOnMiss) = 0;
  // The first row in row order with that name; all -1 when none.
  virtual int FindTrackByName(const wxString& name, int& type, int& parent, int& subType) = 0;
  // Resolves the selected events list and selects event -1.
  virtual int SetSelectedTrack(int index, int type, int parent, int subType) = 0;
  virtual int GetSelectedTrack() = 0;
  virtual int GetSelectedTrackType() = 0;
  virtual int GetSelectedParentTrack() = 0;
  virtual int GetSelectedSubTrackType() = 0;
  virtual int FindTrackType(const wxString& typeName) = 0;
  virtual int GetSelectedTrackRow() = 0;
  // False for a full single-track type or a type without a list.
  virtual bool CanAddTrack(int type) = 0;
  virtual int GetSelectedTrackEventCount() = 0;
  virtual int GetEventCount(int track, int type, int parent, int subType) = 0;
  // The index of the new event of the selected track; -1 when none is selected.
  virtual int AddEvent(int start, int end) = 0;
  virtual int GetEventStart(int event, const CArrayProperty* events) = 0;
  virtual int GetTrackEventStart(int track, int type, int parent, int subType, int event) = 0;
  virtual int GetSelectedTrackEventStart(int event) = 0;
  // A model that keeps events ordered may move the event; its selected
  // event then still designates it.
  virtual int SetSelectedTrackEventStart(int event, int start) = 0;
  virtual int GetEventEnd(int event, const CArrayProperty* events) = 0;
  virtual int GetTrackEventEnd(int track, int type, int parent, int subType, int event) = 0;
  virtual int GetSelectedTrackEventEnd(int event) = 0;
  virtual void SetSelectedTrackEventEnd(int event, int end) = 0;
  virtual int SelectEvent(int event) = 0;
  virtual int GetSelectedEvent() = 0;
  // Then resets the control's event editing.
  virtual void DeleteSelectedEvent() = 0;
  virtual void DeleteSelectedTrackEvents() = 0;
  // Of the track (index, type) when parent or subType is negative, else of
  // sub-track index in the subType list of track parent.
  virtual CArrayProperty* GetTrackEvents(int index, int type, int parent, int subType) = 0;
  virtual void ShowSelectedEventProperties() = 0;
  // Once after the user has dragged an event.
  virtual void OnEventsEdited() = 0;
  // Its width minus the control's first column is the visible timeline width.
  virtual wxSizer* GetTimelineSizer() = 0;
  virtual void SetUpdateDelay(int milliseconds) = 0;
};
