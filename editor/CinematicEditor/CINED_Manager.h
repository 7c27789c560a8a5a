// The editing state of the cinematic editor: the open cinematic object, the
// objects its cinematic animates, the play state and the timeline selection.
// One instance exists while the cinematic editor window is open. Every name
// of the cinematic's layout is looked up through the components library's
// cinematic configuration when it is used.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "AnimationTracks/AnimationTracksModel.h"
#include "Components/StringManager.h"
#include "CinematicEditor/CINED_AnimationsModel.h"
#include "CinematicEditor/CINED_TrackedObject.h"
#include "GameObjects/EnumDefinition.h"
#include "LevelManager/SelectionManager.h"
#include "orvane/core/quaternion.h"
#include "orvane/core/vector3d.h"
#include "orvane/scene/ISceneNode.h"

class CArrayProperty;
class CAnimationTracksViewCtrl;
class CBaseProperty;
class CComponentTemplate;
class CEditorCamera;
class CLevelObject;
class CPropertiesContainer;
class wxSizer;

// What the manager asks of the window that shows it: the timeline, the
// playback pane's controls and the event-properties pane. Every call has a
// harmless default, so the manager also runs without a window; the window's
// time then lives here.
class CCINED_WindowHooks {
 public:
  virtual ~CCINED_WindowHooks() = default;
  // Null without a timeline control.
  virtual CAnimationTracksViewCtrl* GetTimeline() { return nullptr; }
  virtual wxSizer* GetTimelineSizer() { return nullptr; }
  // The timeline's cursor time; setting it also redraws the timeline.
  virtual int GetTime() { return m_time; }
  virtual void SetTime(int milliseconds) { m_time = milliseconds; }
  // A mouse button held on the timeline, or the mouse on an edge of the
  // edited event.
  virtual bool IsTimelineBusy() { return false; }
  virtual void UpdateSpeedSlider() {}
  virtual void UpdateLengthText() {}
  virtual void SetUpdateDelay(int milliseconds) { (void)milliseconds; }
  // The event-properties pane shows the event (null: none) of the object.
  virtual void ShowEvent(CPropertiesContainer* event, CLevelObject* object) {
    (void)event;
    (void)object;
  }
  virtual void RefreshEventProperty(CBaseProperty* property) { (void)property; }
  // The playback pane takes the keyboard focus.
  virtual void FocusAnimationWindow() {}
  // The editor camera the cinematic camera drives: the active viewport's.
  virtual CEditorCamera* GetEditorCamera();

 private:
  int m_time = 0;
};

class CCINED_Manager : public CCINED_AnimationsModel, public CAnimationTracksModel, public CLevelObjectInspector {
 public:
  // A point of the camera path: offsets from the cinematic object and a time.
  struct SCameraPoint {
    orvane::core::vector3df position;
    orvane::core::vector3df target;
    int time = 0;
  };

  // ---- Life ----
  // The window may be null: nothing is shown then.
  static CCINED_Manager* CreateSingleton(CCINED_WindowHooks* window);
  static void DestroySingleton();
  static bool Exists() { return sSingleton != nullptr; }
  static CCINED_Manager* GetSingleton() { return sSingleton; }

  explicit CCINED_Manager(CCINED_WindowHooks* window);
  // Releases the tracked objects unless restore on close was cleared.
  ~CCINED_Manager() override;
  CCINED_Manager(const CCINED_Manager&) = delete;
  CCINED_Manager& operator=(const CCINED_Manager&) = delete;

  void SetCinematicObject(CLevelObject* object);
  // The level manager's context object.
  void OpenLevelCinematic();
  void UnloadCinematic();
  // Null when none is open or it has left the level.
  CLevelObject* GetCinematicObject() const;
  CComponentTemplate* GetCinematicComponent() const { return m_component; }
  CCINED_WindowHooks* GetWindow() const { return m_window; }

  // ---- Play state ----
  float ReadSpeed() override;
  float GetSpeed() override { return m_speed; }
  void SetSpeed(float speed) override;
  int ReadLength() override;
  int GetLength() override { return m_length; }
  void SetLength(int milliseconds) override;
  void SetPaused(bool paused) override { m_paused = paused; }
  bool IsPaused() override { return m_paused; }

  // ---- Modes ----
  void SetEditKeyFrames(bool on) { m_editKeyFrames = on; }
  bool IsEditingKeyFrames() const { return m_editKeyFrames; }
  void SetCinematicCamera(bool on);
  bool IsCinematicCamera() const { return m_cinematicCamera; }
  void ResetEditorCamera();
  void SetRestoreOnClose(bool restore) { m_restoreOnClose = restore; }
  bool IsRestoreOnClose() const { return m_restoreOnClose; }
  bool IsClosing() const { return m_closing; }

  // ---- Objects ----
  // The cinematic object or one of its direct children, by id; null when it
  // is neither (any more).
  CLevelObject* FindObjectById(int id) const;
  // The n-th of them in ascending id order.
  CLevelObject* GetObjectAt(int n) const;
  int GetObjectCount() const { return static_cast<int>(m_objectIds.size()); }
  // The tracked object of the level object with that id; null when none. A
  // tracked object whose level object is gone is dropped first.
  CCINED_TrackedObject* FindTrackedObject(int objectId);
  int GetTrackedObjectCount() const { return static_cast<int>(m_tracked.size()); }
  CCINED_TrackedObject* GetTrackedObject(int index) const;
  orvane::scene::ISceneNode* GetCameraNode() const { return m_cameraNode.get(); }

  // ---- Services ----
  // Every tracked object back to its base transform (before a level save).
  void RestoreObjects();
  void GetHiddenEventProperties(std::vector<CBaseProperty*>& list) { (void)list; }
  void OnEventPropertyEdited();
  int GetAnimatedObjectType() const { return m_animatedObjectType; }
  int GetCameraType() const { return m_cameraType; }
  int GetPositionSubType() const { return m_positionSubType; }
  int GetRotationSubType() const { return m_rotationSubType; }
  int GetScaleSubType() const { return m_scaleSubType; }

  // ---- Configuration lookups ----
  // The name configured for a role; empty when none.
  static const wxString& GetConfig(const wxString& key);
  // Null, after the "attribute missing" warning, when the role has no name.
  CBaseProperty* FindConfiguredProperty(const wxString& key, const CPropertiesContainer* container) const;
  CBaseProperty* FindConfiguredProperty(const wxString& key, const CArrayProperty* array, int index) const;
  CArrayProperty* FindConfiguredArray(const wxString& key, const CPropertiesContainer* container) const;
  CArrayProperty* FindConfiguredArray(const wxString& key, const CArrayProperty* array, int index) const;
  CArrayProperty* FindTrackArray(const wxString& key, int type) const;
  CArrayProperty* FindSubTrackArray(const wxString& key, int subType, const CPropertiesContainer* track) const;
  // tracks(type) and sub-tracks(subType, element) with "TracksPrefix".
  CArrayProperty* Tracks(int type) const { return FindTrackArray(wxT("TracksPrefix"), type); }
  CArrayProperty* SubTracks(int subType, const CPropertiesContainer* track) const {
    return FindSubTrackArray(wxT("TracksPrefix"), subType, track);
  }
  // Event values: -1, -1.0 or the shared empty string when missing.
  int GetEventInt(int event, const CArrayProperty* events, const wxString& key) const;
  float GetEventFloat(int event, const CArrayProperty* events, const wxString& key) const;
  const wxString& GetEventString(int event, const CArrayProperty* events, const wxString& key) const;
  void SetEventString(int event, const CArrayProperty* events, const wxString& key, const wxString& text);
  // False when the event has no 3D vector property of that role.
  bool GetEventVector(int event, const CArrayProperty* events, const wxString& key,
                      orvane::core::vector3df& out) const;
  void SetEventVector(int event, const CArrayProperty* events, const wxString& key,
                      const orvane::core::vector3df& value);
  // An integer property takes the value, a float property too.
  void SetEventTime(int event, const CArrayProperty* events, const wxString& key, int value);
  int GetEventStartOf(const CPropertiesContainer* event) const;
  wxString GetTrackNameAt(int track, const CArrayProperty* tracks) const;
  void SetTrackNameAt(int track, const CArrayProperty* tracks, const wxString& name);
  int GetTrackReference(int track, const CArrayProperty* tracks) const;
  void SetTrackReference(int track, const CArrayProperty* tracks, int id);

  // ---- Tracks ----
  // n ≥ 0 appended to name when another track of the selected type's list
  // has it or name followed by a number.
  void MakeUniqueTrackName(int track, wxString& name);
  // The first plain track of the type (-1: "AnimatedObject") referencing id.
  int FindTrackOfObject(int id, int type);
  void RetargetTracks(int oldId, int newId);
  void SortEvents(CArrayProperty* events);
  int ResortEvent(CArrayProperty* events, int event, int start);
  void FillAnimationChoices(int event, CLevelObject* object);

  // ---- CAnimationTracksModel ----
  const CEnumDefinition& GetTrackTypes() const override;
  const CEnumDefinition* GetSubTrackTypes() const override;
  void SynchronizeTracks() override;
  int GetSelectedTypeTrackCount() override;
  int GetTrackCount(int type, bool withSubTracks) override;
  void GetTrackName(int track, int type, wxString& name) override;
  void GetSelectedTypeTrackName(int track, wxString& name) override;
  int GetSelectedTypeTrackKind(int track) override;
  void GetSelectedTrackName(wxString& name) override;
  bool MakeSubTrackName(int ignored, int type, int track, int subType, wxString& name) override;
  bool GetSubTrackName(int index, wxString& name, const CArrayProperty* subTracks) override;
  int AddTrack(int type, wxString& name) override;
  int AddSubTrack(int type, int track, int subType, wxString& name) override;
  void DeleteSelectedTrack() override;
  int SelectTrackByName(const wxString& name, bool keepOnMiss) override;
  int FindTrackByName(const wxString& name, int& type, int& parent, int& subType) override;
  int SetSelectedTrack(int track, int type, int parent, int subType) override;
  int GetSelectedTrack() override { return m_selectedTrack; }
  int GetSelectedTrackType() override { return m_selectedType; }
  int GetSelectedParentTrack() override { return m_selectedParent; }
  int GetSelectedSubTrackType() override { return m_selectedSubType; }
  int FindTrackType(const wxString& typeName) override;
  int GetSelectedTrackRow() override;
  bool CanAddTrack(int type) override;
  int GetSelectedTrackEventCount() override;
  int GetEventCount(int track, int type, int parent, int subType) override;
  int AddEvent(int start, int end) override;
  int GetEventStart(int event, const CArrayProperty* events) override;
  int GetTrackEventStart(int track, int type, int parent, int subType, int event) override;
  int GetSelectedTrackEventStart(int event) override;
  int SetSelectedTrackEventStart(int event, int start) override;
  int GetEventEnd(int event, const CArrayProperty* events) override;
  int GetTrackEventEnd(int track, int type, int parent, int subType, int event) override;
  int GetSelectedTrackEventEnd(int event) override;
  void SetSelectedTrackEventEnd(int event, int end) override;
  int SelectEvent(int event) override;
  int GetSelectedEvent() override { return m_selectedEvent; }
  void DeleteSelectedEvent() override;
  void DeleteSelectedTrackEvents() override;
  CArrayProperty* GetTrackEvents(int track, int type, int parent, int subType) override;
  void ShowSelectedEventProperties() override;
  void OnEventsEdited() override;
  wxSizer* GetTimelineSizer() override;
  void SetUpdateDelay(int milliseconds) override;

  // The selected type's tracks list and the selected track's events, found
  // anew from the selection each time (the arrays may change under it).
  CArrayProperty* GetSelectedTracks() const;
  CArrayProperty* GetSelectedEvents();

  // ---- Playback ----
  void Advance(int elapsedMilliseconds);
  void ApplyObjectAnimations(int time);
  void ApplyKeyFrames(int time);
  void UpdateCamera(int time);
  void RecordCameraKey(int time);
  void EvaluatePosition(int time, int subType, CCINED_TrackedObject& tracked, const CPropertiesContainer* track);
  void EvaluateRotation(int time, int subType, CCINED_TrackedObject& tracked, const CPropertiesContainer* track);
  void EvaluateScale(int time, int subType, CCINED_TrackedObject& tracked, const CPropertiesContainer* track);
  // The key at or before the time and the key at or after it; next is
  // previous when none follows; both -1 for no events.
  void FindSurroundingKeys(const CArrayProperty* events, int time, int& previous, int& next) const;
  int FindEventAt(int track, int type, int parent, int subType, int time);
  int FindFirstEvent(int track, int type, int parent, int subType);
  bool CollectCameraPoints(const CArrayProperty* events, int time, int trajectory, std::vector<SCameraPoint>& points);
  int GetTime();
  int GetLastAppliedTime() const { return m_lastAppliedTime; }

  // ---- Key recording ----
  void OnObjectMoved(CLevelObject* object, bool force);
  void OnObjectRotated(CLevelObject* object, bool force);
  void OnObjectScaled(CLevelObject* object, bool force);

  // ---- CLevelObjectInspector ----
  void OnSelectionChanged() override {}
  void OnPropertyChanged(CLevelObject* object, CBaseProperty* property, const void* sender) override;

 private:
  void LoadCinematic();
  void CollectObjects();
  void FindCameraNode(CLevelObject* object);
  int FindKeyFrameSubType(const wxString& key);
  // A tracked object and an "AnimatedObject" track for the object.
  void TrackNewObject(CLevelObject* object);
  void AddTracked(CLevelObject* object);
  // The tracks array, track element and track index a row address names.
  CPropertiesContainer* TrackElement(int type, int track) const;
  // Rows before the type, and the rows of the type up to a track.
  int RowsBeforeType(int type);
  int SubTrackCount(const CPropertiesContainer* track) const;
  // The row name of element index of a list.
  void RowName(int index, const CArrayProperty* list, wxString& name) const;
  // Whether the selected item lies in [start, end) of the selected event at
  // the timeline's time, and the event to record into.
  bool CanRecordInto(CLevelObject* object, bool force, CCINED_TrackedObject*& tracked);
  bool IsSelectedEventAtTime();
  void ApplyEventsToCinematic(CArrayProperty* events);
  // The keys of every sub-track of the list around the time, handed to the
  // blend with the fraction between them (first: the first sub-track that
  // has keys); the number of sub-tracks that had some.
  using KeyBlend = std::function<void(const orvane::core::vector3df& a, const orvane::core::vector3df& b,
                                      float fraction, bool first)>;
  int BlendSubTracks(const CArrayProperty* subTracks, int time, const wxString& key,
                     const orvane::core::vector3df& origin, const KeyBlend& blend);
  // The interned name of the property the role names, looked up through
  // the configuration: kNoStringId (after the warning) when the role has no
  // name, or when no property has that name.
  StringId RoleNameId(const wxString& key) const;
  // The element's property of that name; null when none.
  static CBaseProperty* FindPropertyById(const CPropertiesContainer* element, StringId nameId);
  // The integer of the event's property of that name; -1 when none.
  static int GetEventIntById(int event, const CArrayProperty* events, StringId nameId);
  // FindSurroundingKeys with the start's name already looked up.
  static void FindSurroundingKeysById(const CArrayProperty* events, int time, StringId startId, int& previous,
                                      int& next);
  // The component's property named by the role; null when there is none.
  CBaseProperty* FindComponentProperty(const wxString& key) const;

  // The key frames of the object tracks read into plain arrays, so that a
  // frame evaluates them without looking every key's properties up again.
  // They are read anew when any property has changed since
  // (CBaseProperty::GetEditCount), or a name the layout is found by has.
  struct SKeyTable {
    // Per event: the start the search for the surrounding keys compares
    // (found where the event before had it), the start a fraction counts
    // from (the first property of that name; the same but for an event with
    // two), and the value when the event has one.
    std::vector<int> searchStarts;
    std::vector<int> starts;
    std::vector<orvane::core::vector3df> values;
    std::vector<uint8_t> hasValue;
  };
  struct SChannelKeys {
    // The sub-track list, one table a sub-track (empty without events).
    bool present = false;
    std::vector<SKeyTable> subTracks;
  };
  struct SObjectTrackKeys {
    int reference = -1;
    // Position, rotation, scale.
    SChannelKeys channels[3];
  };
  struct SKeyTables {
    bool valid = false;
    uint64_t editCount = 0;
    const CArrayProperty* tracks = nullptr;
    int subTypes[3] = {-1, -1, -1};
    // The configured role names and sub-track type names they were read with.
    std::vector<wxString> names;
    std::vector<SObjectTrackKeys> objects;
  };
  // True when the tables hold the keys of tracks, read now if they did not;
  // false when a role has no configured name (the property-reading path
  // then says so, as it does) or there are no tracks.
  bool PrepareKeyTables(const CArrayProperty* tracks);
  void ReadKeyTables(const CArrayProperty* tracks);
  static void ReadKeyTable(const CArrayProperty* events, StringId startId, StringId valueId, SKeyTable& table);
  // BlendSubTracks over a channel's tables.
  static int BlendKeyTables(const SChannelKeys& channel, int time, const orvane::core::vector3df& origin,
                            const KeyBlend& blend);
  void EvaluateTables(int time, const SObjectTrackKeys& keys, CCINED_TrackedObject& tracked);
  // What FindTrackedObject gives for each id called in turn, dropping the
  // entries it would drop, with one look-up of each entry's object.
  void FindTrackedObjects(const std::vector<int>& ids, std::vector<CCINED_TrackedObject*>& found);
  // The tracked objects of the tracks' references into m_frameTracked, when
  // the key tables hold the tracks; how many were resolved (0: none).
  size_t ResolveFrameTracked(const CArrayProperty* tracks);
  // Whether the track is one of those resolved and nothing has been edited
  // since the tables were read.
  bool FrameTablesHold(int track, size_t resolved) const;
  CLevelObject* LookUp(int id) const;

  static CCINED_Manager* sSingleton;

  CCINED_WindowHooks* m_window;
  float m_speed = 1.0f;
  int m_length = 0;
  int m_selectedTrack = -1;
  int m_selectedType = -1;
  int m_selectedSubType = -1;
  int m_selectedParent = -1;
  int m_selectedEvent = -1;
  // Which list the selected type's tracks are: tracks(type), or the
  // sub-track list subType of track parent of tracks(type).
  int m_tracksType = -1;
  int m_tracksParent = -1;
  int m_tracksSubType = -1;
  int m_animatedObjectType = -1;
  int m_cameraType = -1;
  bool m_editKeyFrames = false;
  bool m_cinematicCamera = false;
  bool m_closing = false;
  bool m_applyingKeyFrames = false;
  int m_lastAppliedTime = -1;
  // The cinematic's time while no window shows it.
  int m_time = 0;
  int m_positionSubType = -1;
  int m_rotationSubType = -1;
  int m_scaleSubType = -1;
  // The cinematic object and the objects it animates are kept by id and
  // looked up when used: they can leave the level while the editor is open.
  int m_cinematicId = -1;
  std::vector<std::unique_ptr<CCINED_TrackedObject>> m_tracked;
  orvane::scene::ISceneNodePtr m_cameraNode;
  CComponentTemplate* m_component = nullptr;
  std::vector<int> m_objectIds;
  bool m_paused = false;
  bool m_restoreOnClose = true;
  const CEnumDefinition* m_trackTypes = nullptr;
  const CEnumDefinition* m_subTrackTypes = nullptr;
  // Stands for a missing track-type enumeration: no types, no rows.
  CEnumDefinition m_noTypes{wxT("")};
  SKeyTables m_keyTables;
  // Scratch of a frame: the tracks' references and their tracked objects.
  std::vector<int> m_frameReferences;
  std::vector<CCINED_TrackedObject*> m_frameTracked;
  std::vector<std::pair<int, size_t>> m_liveTracked;
};
