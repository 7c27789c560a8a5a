// The animation-selector library being edited: the library object the
// game-objects window has open, the sequence of its state sets with one level
// object per listed set, and the selection (state set, state, animation,
// track, event, trigger). It is the one model behind every pane of the
// library window, previews the library object every frame and writes every
// edit back into the game-objects library.
#pragma once

#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/treebase.h>

#include "AnimationTracks/AnimationTracksModel.h"
#include "Library_AnimationSelector/ASL_AnimationsModel.h"
#include "Library_AnimationSelector/ASL_DummiesModel.h"
#include "Library_AnimationSelector/ASL_StatesModel.h"
#include "Library_AnimationSelector/ASL_TriggersModel.h"
#include "orvane/core/SColor.h"
#include "orvane/core/vector3d.h"

class CArrayProperty;
class CASL_AnimationWindow;
class CASL_Canvas;
class CASL_ListCtrlStates;
class CASL_StatesTree;
class CAnimationSelectorLibraryWindow;
class CBaseProperty;
class CCustomSceneManager;
class CEnumDefinition;
class CGameObjectTemplate;
class CLevelObject;
class CPropertiesContainer;
class GOLTree;

class CASL_LibraryManager : public CASL_StatesModel,
                            public CASL_AnimationsModel,
                            public CAnimationTracksModel,
                            public CASL_TriggersModel,
                            public CASL_DummiesModel {
 public:
  // The warning of a configuration key the components library does not name.
  static wxString MissingKeyWarning(const wxString& key);

  // ---- Single instance ----
  // Makes the instance for the window when there is none.
  static void CreateSingleton(CAnimationSelectorLibraryWindow* window);
  static CASL_LibraryManager* GetSingleton();
  static bool Exists();
  static void DestroySingleton();

  explicit CASL_LibraryManager(CAnimationSelectorLibraryWindow* window);
  ~CASL_LibraryManager() override;
  CASL_LibraryManager(const CASL_LibraryManager&) = delete;
  CASL_LibraryManager& operator=(const CASL_LibraryManager&) = delete;

  // ---- The manager's own operations ----
  // Takes the canvas of the window's canvas pane.
  void BindCanvas();
  CASL_Canvas* GetCanvas() const { return m_pCanvas; }
  CAnimationSelectorLibraryWindow* GetWindow() const { return m_pWindow; }
  // The states list that mirrors the current set, until the library window
  // holds its states pane; a list forgets itself when it goes.
  void BindStatesList(CASL_ListCtrlStates* list) { m_pStatesList = list; }
  void ForgetStatesList(const CASL_ListCtrlStates* list) {
    if (m_pStatesList == list) m_pStatesList = nullptr;
  }
  // The animation panel, until the library window holds its notebook.
  void BindAnimationWindow(CASL_AnimationWindow* window) { m_pAnimationWindow = window; }
  void ForgetAnimationWindow(const CASL_AnimationWindow* window) {
    if (m_pAnimationWindow == window) m_pAnimationWindow = nullptr;
  }
  CASL_AnimationWindow* GetAnimationWindow() const { return m_pAnimationWindow; }
  // The same for the states tree of a library with state sets.
  void BindStatesTree(CASL_StatesTree* tree) { m_pStatesTree = tree; }
  void ForgetStatesTree(const CASL_StatesTree* tree) {
    if (m_pStatesTree == tree) m_pStatesTree = nullptr;
  }
  // Finds the state-template and track-type enumerations.
  void LoadTemplateEnums();
  // The frame step of the preview.
  void Update(int elapsedMs);
  // The library object plays the current set's events; restart rebuilds them.
  void ApplyStateSetPreview(bool restart);
  // Every object of the sequence into its game-objects template.
  void CommitAllStateSets();
  // The same for every state-set object but the library object.
  void CommitStateSetObjects();
  // An object whose template changed outside the models (the property
  // windows): the next edit's commit writes it too.
  void NoteEdited(CLevelObject* object);
  void RefreshSelection(bool refreshGrids);
  void RefreshSelectedTriggerText(bool refreshGrid);
  void RefreshSelectedEventOnTimeline();
  void RefreshTimeline();
  // The selected state's Animations and Triggers arrays and the selected
  // animation's Animation property, as far as they exist.
  void GetPropertiesEditedElsewhere(std::vector<CBaseProperty*>& out);
  // The absolute positions and colours of the dummies, one of each per dummy.
  void CollectDummies(std::vector<orvane::core::vector3df>& positions,
                      std::vector<orvane::video::SColor>& colours);
  // Lookups by configuration key of a property of element index of the array.
  CBaseProperty* GetElementProperty(const wxString& key, CArrayProperty* array, int index);
  CArrayProperty* GetElementArray(const wxString& key, CArrayProperty* array, int index);
  // The track list of a track type of an animation.
  CArrayProperty* GetTrackList(int type, CArrayProperty* animations, int animation);

  CLevelObject* GetLibraryObject() const { return m_pLibraryObject; }
  CArrayProperty* GetDummiesArray() const { return m_pDummies; }
  CArrayProperty* GetAnimationsArray() const { return m_pAnimations; }
  CArrayProperty* GetTriggersArray() const { return m_pTriggers; }
  CArrayProperty* GetBoundTrackList() const { return m_pTrackList; }
  CArrayProperty* GetSelectedTrackEvents() const { return m_pTrackEvents; }
  int GetDummyNamePosition() const { return m_dummyNamePosition; }
  int GetDummyColorPosition() const { return m_dummyColorPosition; }

  // ---- CASL_StatesModel ----
  CEnumDefinition* GetStateTemplatesEnum() override { return m_pStateTemplates; }
  int OpenLibrary(CLevelObject* library) override;
  void CloseLibrary(bool clearStatesView) override;
  bool IsLibraryOpen() override { return m_pLibraryObject != nullptr; }
  void MakeUniqueStateName(wxString& name) override;
  void AddState(int templateIndex, wxString& name) override;
  void InsertState(int templateIndex, int after, wxString& name) override;
  void CloneState(int index, wxString& name) override;
  void DeleteState(int index) override;
  void SelectStateByName(const wxString& set, const wxString& state) override;
  void SelectState(int index) override;
  int GetSelectedState() override { return m_selectedState; }
  void SetSelectedStateName(const wxString& name, bool refreshGrid) override;
  void RefreshSelectedState(bool refreshGrid) override;
  int GetStateCount(int set) override;
  int GetStateCount() override;
  void GetStateName(int set, int index, wxString& out) override;
  void GetStateName(int index, wxString& out) override;
  const wxString& GetStateTemplateName(int index) override;
  void SetStateName(int set, int index, const wxString& name, bool apply) override;
  void SetStateName(int index, const wxString& name, bool apply) override;
  void SetStateTemplate(int index, int templateIndex) override;
  void SetCurrentStateSet(int set) override { m_currentStateSet = set; }
  int GetCurrentStateSet() override { return m_currentStateSet; }
  int GetStateSetCount() override { return static_cast<int>(m_stateSets.size()); }
  void GetStateSetName(int set, wxString& out) override;
  int FindStateSet(const wxString& name) override;
  int FindState(const wxString& name) override;
  int FindState(int set, const wxString& name) override;
  void MoveState(const wxString& fromSet, const wxString& fromState, const wxString& toSet,
                 const wxString& toState) override;
  void CreateStateSet(wxString& name) override;
  void RenameStateSet(const wxString& oldName, const wxString& newName) override;
  bool UsesStateSets() override;
  int GetAvailableStateSetCount() override;
  wxString& GetAvailableStateSetName(wxString& out, int n) override;
  bool IsLibraryInStateSetGroup() override { return m_libraryInStateSetGroup; }
  int AddStateSet(const wxString& templateName) override;
  bool HasStateSet(const wxString& name) override;
  void RemoveStateSet(int set) override;
  CLevelObject* GetStateSetObject(int set) override;
  CLevelObject* GetStateSetObject() override { return GetStateSetObject(m_currentStateSet); }

  // ---- CASL_AnimationsModel ----
  void GetAnimationNames(wxArrayString& out) override;
  int GetAnimationCount() override;
  void GetAnimationName(int index, wxString& out) override;
  float GetAnimationSpeed(int index) override;
  void AddAnimation(const wxString& name) override;
  void DeleteAnimation(int index) override;
  void SelectAnimation(int index) override;
  int GetSelectedAnimation() override { return m_selectedAnimation; }
  void SetSelectedAnimationSpeed(float speed) override;
  float GetSelectedAnimationSpeed() override { return m_selectedAnimationSpeed; }
  float GetSelectedAnimationLength() override;
  void SetPaused(bool paused) override;
  bool IsPaused() override { return m_paused; }
  void SetLooping(bool looping) override;
  bool IsLooping() override { return m_looping; }
  void SetSlowMotion(bool slowMotion) override { m_slowMotion = slowMotion; }
  bool IsSlowMotion() override { return m_slowMotion; }

  // ---- CAnimationTracksModel ----
  // An empty enumeration when the components library names none.
  const CEnumDefinition& GetTrackTypes() const override;
  const CEnumDefinition* GetSubTrackTypes() const override { return nullptr; }
  void SynchronizeTracks() override {}
  int GetSelectedTypeTrackCount() override;
  int GetTrackCount(int type, bool withSubTracks) override;
  void GetTrackName(int track, int type, wxString& name) override;
  void GetSelectedTypeTrackName(int track, wxString& name) override;
  int GetSelectedTypeTrackKind(int track) override;
  void GetSelectedTrackName(wxString& name) override;
  bool MakeSubTrackName(int, int, int, int, wxString&) override { return false; }
  bool GetSubTrackName(int, wxString&, const CArrayProperty*) override { return false; }
  int AddTrack(int type, wxString& name) override;
  int AddSubTrack(int, int, int, wxString&) override { return -1; }
  void DeleteSelectedTrack() override;
  int SelectTrackByName(const wxString& name, bool keepOnMiss) override;
  int FindTrackByName(const wxString& name, int& type, int& parent, int& subType) override;
  int SetSelectedTrack(int index, int type, int parent, int subType) override;
  int GetSelectedTrack() override { return m_selectedTrack; }
  int GetSelectedTrackType() override { return m_selectedTrackType; }
  int GetSelectedParentTrack() override { return -1; }
  int GetSelectedSubTrackType() override { return -1; }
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
  CArrayProperty* GetTrackEvents(int index, int type, int parent, int subType) override;
  void ShowSelectedEventProperties() override;
  void OnEventsEdited() override;
  wxSizer* GetTimelineSizer() override;
  void SetUpdateDelay(int) override {}
  // The track list's track names made unique by the state-name rule.
  void MakeUniqueTrackName(wxString& name);
  // The track's TrackName takes the name; commits when it has one.
  void SetTrackName(int track, const wxString& name);

  // ---- CASL_TriggersModel ----
  void GetTriggerLabels(wxArrayString& out) override;
  int GetTriggerCount() override;
  void GetTriggerText(int index, wxString& out) override;
  int InsertTrigger(int after) override;
  int CloneTrigger(int index) override;
  int MoveTriggerUp(int index) override;
  int MoveTriggerDown(int index) override;
  void DeleteTrigger(int index) override;
  void SelectTrigger(int index) override;
  int GetSelectedTrigger() override { return m_selectedTrigger; }

  // ---- CASL_DummiesModel ----
  bool HasDummies() override;
  bool GetShowDummies() override { return m_showDummies; }
  void SetShowDummies(bool show) override { m_showDummies = show; }
  bool GetDummiesDepthTest() override { return m_dummiesDepthTest; }
  void SetDummiesDepthTest(bool depthTest) override { m_dummiesDepthTest = depthTest; }

 private:
  // The library's own set stands last in the sequence when it has one.
  bool HasOwnStateSet() const { return m_hasOwnStateSet; }
  int LastIndex() const { return static_cast<int>(m_stateSets.size()) - 1; }
  CArrayProperty* StateSet(int set) const;
  CArrayProperty* CurrentStates() const { return StateSet(m_currentStateSet); }
  CPropertiesContainer* State(int set, int index) const;
  // The StatesArray of a template's StateSet component; null when it has
  // none or it is no array.
  static CArrayProperty* StatesArrayOf(CGameObjectTemplate* tmpl);
  // A state-set object of the template (marked), null for a null template.
  CLevelObject* MakeStateSetObject(CGameObjectTemplate* setTemplate);
  void ReadStateSets();
  void ReadDummies();
  void DeleteStateSetObjects();
  // The name of the library template's listed set, empty otherwise.
  wxString ListedSetName(int set) const;

  // The state-set group of the game-objects tree: an item of the main
  // explorer tree when there is one, otherwise of the library's layout.
  void FindStateSetGroup();
  bool IsStateSetGroupKnown() const;
  wxString StateSetGroupText() const;
  int StateSetGroupChildCount() const;
  wxString StateSetGroupChildText(int n) const;
  bool StateSetGroupHolds(const wxString& text) const;

  // The commit after an edit: every object changed since the last commit
  // into its template, the current set's and the selected state's included.
  void CommitEdits();
  void ForgetEdited(CLevelObject* object);
  // The selection of a state lets go of the element before it goes.
  void ForgetSelectionOf(const CPropertiesContainer* state);

  // The panes.
  CASL_Canvas* WindowCanvas() const;
  // The library editors' own tree of templates, when the window is one of
  // their pages.
  GOLTree* GameObjectsWindowTree() const;
  CCustomSceneManager* CanvasScene() const;
  void TimelineTakesTrackTypes();
  void SetTriggersViewText(int index, const wxString& text);
  void TimelineRereadsEvent();
  void RebuildTimelineView();
  void RefillStatesView();
  void ClearStatesView();
  void SetStatesViewSelectedText(const wxString& text);
  void RefillAnimationsView();
  void ClearAnimationsView();
  void RefillTriggersView();
  void ClearTriggersView();
  void RefreshTriggersGrid();
  void RepaintViews();
  void ShowStateProperties(CPropertiesContainer* state);
  void ShowAnimationProperties(CPropertiesContainer* animation);
  void ShowEventProperties(CPropertiesContainer* event);
  void ShowTriggerProperties(CPropertiesContainer* trigger);
  void RefreshStatePropertiesGrid();
  void RefreshEventPropertiesGrid();
  void ShowDummiesView();
  void RebuildCameraMenu();
  void FocusAnimationPanel();
  void ShowAnimationTime(int time, int slowMotionRealTime);
  // The cursor's time and whether the user presses or drags in the timeline.
  bool ReadTimelineCursor(int& time);
  void ResetTimelineEdit();

  // The animation preview.
  void PlaySelectedAnimation();
  void StopAnimation();

  // Tracks and events.
  CArrayProperty* TrackListOfType(int type);
  CPropertiesContainer* SelectedAnimationElement() const;
  CPropertiesContainer* SelectedEventElement() const;
  // The row of track i of a type: i plus the tracks of the types before it.
  int TrackRow(int track, int type);
  int ReadEventTime(int event, const CArrayProperty* events, const wxString& key);
  void WriteEventTime(int event, int value, const wxString& key);

  CASL_Canvas* m_pCanvas = nullptr;
  CAnimationSelectorLibraryWindow* m_pWindow;
  CASL_ListCtrlStates* m_pStatesList = nullptr;
  CASL_StatesTree* m_pStatesTree = nullptr;
  CASL_AnimationWindow* m_pAnimationWindow = nullptr;
  int m_currentStateSet = 0;
  int m_selectedState = -1;
  // The element of the selected state, to know it when it goes.
  CPropertiesContainer* m_pSelectedState = nullptr;
  // The object of the set the selected state was selected in.
  CLevelObject* m_pSelectionObject = nullptr;
  // Objects changed since their last commit.
  std::vector<CLevelObject*> m_edited;
  int m_selectedAnimation = -1;
  float m_selectedAnimationSpeed = 1.0f;
  int m_selectedTrack = -1;
  int m_selectedTrackType = -1;
  int m_selectedEvent = -1;
  int m_selectedTrigger = -1;
  std::vector<CArrayProperty*> m_stateSets;
  CArrayProperty* m_pAnimations = nullptr;
  CArrayProperty* m_pTrackList = nullptr;
  CArrayProperty* m_pTrackEvents = nullptr;
  CArrayProperty* m_pTriggers = nullptr;
  CArrayProperty* m_pDummies = nullptr;
  // One per sequence entry but the library's own; the entries of the
  // sequence and of this list stand at the same positions.
  std::vector<CLevelObject*> m_stateSetObjects;
  // Where each of those sets stands in the library template's lists.
  std::vector<int> m_listedIndices;
  int m_dummyNamePosition = -1;
  int m_dummyColorPosition = -1;
  bool m_showDummies = false;
  bool m_dummiesDepthTest = false;
  CLevelObject* m_pLibraryObject = nullptr;
  bool m_paused = false;
  bool m_looping = true;
  bool m_slowMotion = false;
  CEnumDefinition* m_pStateTemplates = nullptr;
  CEnumDefinition* m_pTrackTypes = nullptr;
  // The state-set group: found once and kept.
  bool m_groupKnown = false;
  bool m_groupInMainTree = false;
  wxTreeItemId m_groupTreeItem;
  int m_groupLayoutItem = -1;
  bool m_libraryInStateSetGroup = false;
  bool m_hasOwnStateSet = false;
};
