// The editor's one main frame: the four level viewports in a four-way
// splitter at its centre, the docked panes around them, the status bar, the
// menus and tool bars, the live link, and the frame step that the
// application's idle loop runs once per idle pass.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/aui/framemanager.h>
#include <wx/cursor.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "MainWindow/CameraProperties.h"
#include "MainWindow/GridInterface.h"
#include "MainWindow/MainWindowServices.h"

class wxEventFilter;
namespace live_link {
class CHostLookup;
class CServer;
}

class CAlignTool_Window;
class CBaseProperty;
class CCINED_Window;
class CCameraPropertiesDialog;
class CContentBrowserWindow;
class CLayers_Window;
class CLightmapOptionsWindow;
class CLevelObject;
class CMeshInfoWindow;
class COptionsWindow;
class CScriptWindow;
class CShortcutsWindow;
class CSpawnManagerWindow;
class CCurveEditorInspector;
class CGameObjectsWindow;
class CLevelObjectsWindow;
class CLevelWindow;
class CLogWindow;
class CMainStatusBar;
class CMultiWindow;
class CObjectPropertiesWindow;
class CSnapDialog;
class CSolutionWindow;
class CSpriteManagerWindow;
class CTerrainBuilderWindow;
class CurveEditorFrame;
class GameObjectsTree;
class wxAuiToolBar;
class wxAuiToolBarEvent;
class wxChoice;
class wxFourWaySplitter;
class wxSlider;
class wxStaticText;
class wxTextCtrl;

class MainWindow : public wxFrame, public CMainWindowServices, public IGrid {
 public:
  // ---- Construction, panes and layout ----
  // Pane ids and View menu items the layout keeps in step.
  static constexpr int kLevelObjectsPaneId = 6103;
  static constexpr int kSolutionBrowserPaneId = 6104;
  static constexpr int kGameObjectsPaneId = 6105;
  static constexpr int kObjectPropertiesPaneId = 6106;
  static constexpr int kConsolePaneId = 6108;
  static constexpr int kTerrainBuilderPaneId = 6110;
  static constexpr int kCurveEditorPaneId = 6112;
  static constexpr int kFirstViewItem = 6019;
  static constexpr int kLastViewItem = 6024;

  // Builds the whole frame, hidden; a batch run of the application gets the
  // reduced frame.
  explicit MainWindow(const wxString& title);
  // A batch window holds the viewports and the "Level Objects", "Solution
  // Browser" and "Game Objects" panes only: no menus, tool bars, other
  // panes, status bar or live link.
  MainWindow(const wxString& title, bool batchMode);
  // Stores the layout into the settings and takes the frame down.
  ~MainWindow() override;

  bool IsBatchWindow() const { return m_batchMode; }
  CMultiWindow* GetMultiWindow() const { return m_pMultiWindow; }
  wxFourWaySplitter* GetSplitter() const { return m_pSplitter; }
  // The splitter's window 0..3; null without a splitter or past the range.
  CLevelWindow* GetLevelWindow(int index) const;
  // Once the frame is on screen: each level window's canvas, the first one
  // making the shared context and the engine device. Answers the first
  // window's result (0 when the device exists); when it failed, logs it and
  // leaves the other canvases and the grid for a later call.
  int InitViewports();
  wxAuiManager& GetAuiManager() { return m_auiManager; }
  CTerrainBuilderWindow* GetTerrainBuilder() const { return m_pTerrainBuilder; }
  CLogWindow* GetLogWindow() const { return m_pLogWindow; }
  CObjectPropertiesWindow* GetObjectProperties() const { return m_pObjectProperties; }
  CurveEditorFrame* GetCurveEditor() const { return m_pCurveEditor; }
  CMainStatusBar* GetMainStatusBar() const { return m_pStatusBar; }
  GameObjectsTree* GetGameObjTree() const { return m_pGameObjTree; }
  CCINED_Window* GetCinematicEditor() const { return m_pCinematicEditor; }
  // Called by a cinematic editor that closes: forgotten only when it is the
  // open one.
  void ForgetCinematicEditor(const CCINED_Window* editor) {
    if (m_pCinematicEditor == editor) m_pCinematicEditor = nullptr;
  }
  // A level being opened or discarded ends cinematic editing, leaving its
  // objects as they are.
  void CloseCinematicEditorKeepingObjects();
  // Made hidden with the status bar and kept as long as the frame (none in
  // a batch window).
  CSnapDialog* GetSnapDialog() const { return m_pSnapDialog; }
  CCameraPropertiesDialog* GetCameraPropertiesDialog() const { return m_pCameraPropertiesDialog; }

  void OnSize(wxSizeEvent& event);
  // Updates the docking manager once it manages the frame.
  void UpdateLayout() override;
  // Field 0..6 of the status bar (kept by the services in a batch window).
  void SetStatusField(const wxString& text, int field) override;
  // The level camera's control scheme, through the status bar, whose field 2
  // then names it.
  void SelectCameraScheme(int scheme) override;
  // Close Solution and the library commands are enabled while a solution is
  // open.
  void OnSolutionChanged(bool loaded) override;
  // The View menu follows the panes: closing one of the six named panes
  // unchecks its item; toggling an item shows or hides its pane.
  void OnPaneClose(wxAuiManagerEvent& event);
  void OnTogglePane(wxCommandEvent& event);
  // The sprite selection window whose canvas the frame step renders; a new
  // one takes the place of the one before.
  void SetSpriteWindow(CSpriteManagerWindow* window) { m_pSpriteManagerWindow = window; }
  CSpriteManagerWindow* GetSpriteWindow() const { return m_pSpriteManagerWindow; }
  // Called by a sprite selection window when it goes: forgotten only when it
  // is the registered one.
  void ClearSpriteManagerWindow(const CSpriteManagerWindow* window) {
    if (m_pSpriteManagerWindow == window) m_pSpriteManagerWindow = nullptr;
  }

  // ---- Frame step and focus ----
  // One editor frame: autosave, satellite windows, the viewports whose
  // picture is out of date drawn, and the scene animated while the focus is
  // in the frame.
  void UpdateFrame();
  // Whether the level's objects animate with the play flag, or the open
  // cinematic plays: the frame clock then paces the pictures.
  bool IsAnimating() const;
  // True when the window with the keyboard focus belongs to this program.
  bool HasProgramFocus() const;
  // True when window is the focused window or one of its ancestors up to the
  // first top-level window (floating panes are walked through).
  static bool ContainsFocus(const wxWindow* window);
  // The level canvases draw while this is true: the focus is in the frame
  // (its floating panes included) or in the cinematic editor, the same test
  // the frame step makes before it renders a viewport.
  bool IsFocused() const override;

  // Milliseconds on a monotonic clock; the frame step's clock and the
  // focused window come from these (null restores the real ones).
  using FrameClock = uint64_t (*)();
  using FocusSource = wxWindow* (*)();
  static void SetFrameClock(FrameClock clock);
  // The frame clock's time now.
  static uint64_t GetFrameClockMs();
  static void SetFocusSource(FocusSource source);
  // The viewport that edits and is drawn from the frame clock, 0..3.
  int GetActiveViewport() const;
  uint32_t GetLastElapsedMs() const { return m_lastElapsedMs; }
  // The time of the last autosave attempt.
  static uint64_t GetLastAutosaveMs();
  // True while a viewport on screen waits for a picture that the next frame
  // step can draw: the idle processing then goes on at once. Otherwise the
  // editor waits for input, or for the frame clock while something animates.
  bool NeedsAnotherFrame() const;
  // True while the frame clock runs: the level's objects animate with the
  // play flag, the cinematic editor plays, or the engine still loads what
  // the level names.
  bool IsFrameClockRunning() const { return m_frameClock.IsRunning(); }
  // The pause between two frames while something animates (about 60 a
  // second).
  static constexpr int kFrameIntervalMs = 16;

 private:
  // ---- Construction, panes and layout ----
  void BuildFrame();
  void AddDockedPane(wxWindow* window, const wxString& name, const wxSize& bestSize, int direction, int row);
  void SyncViewMenu();
  void CheckViewItem(int id, bool checked);

  bool m_batchMode;
  wxFourWaySplitter* m_pSplitter = nullptr;
  CMultiWindow* m_pMultiWindow = nullptr;
  CCINED_Window* m_pCinematicEditor = nullptr;
  CObjectPropertiesWindow* m_pObjectProperties = nullptr;
  CSpriteManagerWindow* m_pSpriteManagerWindow = nullptr;
  GameObjectsTree* m_pGameObjTree = nullptr;
  CLevelObjectsWindow* m_pLevelObjects = nullptr;
  CSolutionWindow* m_pSolutionWindow = nullptr;
  CGameObjectsWindow* m_pGameObjectsWindow = nullptr;
  CurveEditorFrame* m_pCurveEditor = nullptr;
  CLogWindow* m_pLogWindow = nullptr;
  CTerrainBuilderWindow* m_pTerrainBuilder = nullptr;
  CMainStatusBar* m_pStatusBar = nullptr;
  CSnapDialog* m_pSnapDialog = nullptr;
  CCameraPropertiesDialog* m_pCameraPropertiesDialog = nullptr;
  CCurveEditorInspector* m_pCurveInspector = nullptr;
  wxCursor m_cursor;
  wxAuiManager m_auiManager;

  // ---- Frame step ----
  static constexpr int kHousekeepingIntervalMs = 1000;
  // The input watch and the two clocks of the frame step, from construction
  // to destruction.
  void StartFrameClocks();
  void StopFrameClocks();
  void OnFrameClock(wxTimerEvent& event);
  void OnHousekeepingClock(wxTimerEvent& event);

  uint64_t m_lastTickMs = 0;
  bool m_hasTicked = false;
  uint32_t m_lastElapsedMs = 0;
  bool m_activeViewport[4] = {true, false, false, false};
  // Ticks while something animates; each tick asks every viewport for a
  // picture.
  wxTimer m_frameClock;
  // Wakes a quiet editor now and then, so time-driven work (autosave) runs
  // without input.
  wxTimer m_housekeepingClock;
  // Input anywhere in the program asks the viewports for new pictures.
  std::unique_ptr<wxEventFilter> m_inputWatch;

  // ---- Level and solution commands, save prompt, closing (MainWindow_File.cpp) ----
 public:
  // Menu and tool ids of the File commands, and the items enabled only while
  // a solution is loaded.
  enum {
    ID_NEW_LEVEL = 6000,
    ID_OPEN_LEVEL = 6001,
    ID_SAVE_LEVEL = 6002,
    ID_SAVE_LEVEL_AS = 6003,
    ID_REOPEN_LEVEL = 6004,
    ID_OPEN_SOLUTION = 6005,
    ID_CLOSE_SOLUTION = 6006,
    ID_EXPORT_LIBRARY_AND_HEADERS = 6013,
    ID_EDIT_LIBRARY = 6014,
    ID_EDIT_COMPONENTS = 6015,
    ID_EXIT = 6016,
  };

  // Asks whether to save the level: wxYES, wxNO or wxCANCEL, or wxYES_NO when
  // there was nothing to ask. Any answer but Cancel marks the level "closed";
  // a Yes whose save fails answers wxCANCEL.
  int PromptSave(const wxString& message = wxString());
  // Loads the level whose path the level manager holds.
  void LoadCurrentLevel();
  // Saves the level under its name, asking for one when it has none. False
  // (with the reason in the log) when nothing was saved.
  bool SaveCurrentLevel();
  // Saves the components library to a file the user names in a save dialog,
  // then opens the solution again. False when nothing was saved.
  bool SaveComponentsLibraryAs();
  // Enables or disables 6006, 6013, 6014 and 6015 together.
  void EnableSolutionItems(bool enable);
  // A solution file is open and reports itself loaded.
  static bool IsSolutionLoaded();
  // Closes the frame for a terminate request: nobody is asked, the level
  // keeps the state "opened", so its next open offers recovery.
  void Terminate();

  void OnNewLevel(wxCommandEvent& event);
  void OnOpenLevel(wxCommandEvent& event);
  void OnSaveLevel(wxCommandEvent& event);
  void OnSaveLevelAs(wxCommandEvent& event);
  void OnReopenLevel(wxCommandEvent& event);
  void OnOpenSolution(wxCommandEvent& event);
  void OnCloseSolution(wxCommandEvent& event);
  void OnEditComponents(wxCommandEvent& event);
  void OnExit(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);

 private:
  // Empties the level, forgets its file name and resets the tools.
  void LeaveLevel();
  bool m_terminating = false;

  // ---- Live link to devices (MainWindow_LiveLink.cpp) ----
 public:
  // Listens for devices on the live-link port (127.0.0.1 unless the settings
  // open the network tools).
  void StartServer();
  // Asks for a device address, looks it up off the GUI thread and then
  // connects to it; the device's requests are served over that connection.
  void ConnectToDevice();
  // The live link's server (null in batch mode until a device is connected).
  live_link::CServer* GetSocketServer() const { return m_pSocketServer; }
  // How long a reply and its acknowledgement, a device's name lookup or the
  // connection to it may take.
  void SetLiveLinkTimeout(int milliseconds);

 private:
  live_link::CServer& LiveLink();
  // Closes the server and every connection (the window is going).
  void StopLiveLink();
  live_link::CServer* m_pSocketServer = nullptr;
  int m_liveLinkTimeoutMs = 3000;
  // Looks device names up off the GUI thread (made on first use).
  live_link::CHostLookup* m_pHostLookup = nullptr;

  // ---- Menus, tool bars and commands; edit modes, tools, camera controls ----
  // (MainWindow_Menus.cpp, MainWindow_EditModes.cpp)
 public:
  // The six menus, File to Help, installed on the frame; the items that have
  // a keyboard command are registered with the shortcut table.
  void CreateMenuBar();
  // The main, tool-window, geometry and camera tool bars as panes of the
  // docking manager, set from the stored modes; binds the camera controls.
  void CreateToolBars();
  // The keyboard command dispatcher.
  void OnKeyDown(wxKeyEvent& event);
  // A key pressed anywhere in the frame, before the focused window sees it:
  // while the frame itself or a viewport that lets the key go (see
  // CLevelCanvas::TakesKey) has the focus, a key of the shortcut table runs
  // its command (a menu command as its item would). Other children keep
  // their keys; the menu accelerators take what those leave.
  void OnCharHook(wxKeyEvent& event);
  // The tools and menu ids without an entry of their own.
  void OnToolOrMenu(wxCommandEvent& event);
  void OnToolRightClick(wxAuiToolBarEvent& event);

  // Edit modes: 1 camera (placement and transform), 2 geometry, 3 terrain.
  void SetEditMode(int mode);
  void ShowModePane(int mode);
  void HideModePane(int mode);
  // 1 selection, 2 translation, 3 rotation, 4 uniform and 5 non-uniform
  // scale, 6 align.
  void SetTransformMode(int mode);
  // 0 cursor, 1 rectangle, 2 circle, 3 extrude.
  void SetGeometryTool(int tool);
  // Arms the built-in placement of tool id 6094..6098 (on) or none; true when
  // it was armed, which needs its template in the library.
  bool SelectBuiltinTool(bool on, int toolId);
  // Disarms the built-in placement when another template was selected.
  void CheckBuiltinPlacement();
  void ResetAfterLevelChange();
  void ResetTools();
  // A stock cursor id on the four viewports.
  void SetViewportCursors(int cursorId);
  void TogglePlay();
  void ToggleSelectMenu();
  void ToggleSelectOnRightClick();
  // The align tool, made on first use and kept (closing it only hides it),
  // in align mode, its sources taken from the selection.
  void OpenAlignTool();
  CAlignTool_Window* GetAlignTool();
  // Transform mode 6 (the align gizmo) when on, 1 (selection) when off.
  void SetAlignTransform(bool on);
  // Toggles a tool of the main tool bar.
  void ToggleMainTool(int toolId, bool state);
  // The level view's names for ToggleMainTool and SyncFovControls.
  void ToggleTool(int commandId, bool on) override;
  void UpdateFovControl() override { SyncFovControls(); }
  void BindCameraControls();
  // Shows the active camera's horizontal field of view on the FOV controls.
  void SyncFovControls();

  wxAuiToolBar* GetMainToolBar() const { return m_pMainToolBar; }
  wxAuiToolBar* GetToolWindowsBar() const { return m_pToolWindowsBar; }
  wxAuiToolBar* GetGeometryToolsBar() const { return m_pGeometryToolsBar; }
  wxAuiToolBar* GetCameraToolsBar() const { return m_pCameraToolsBar; }
  wxChoice* GetCoordinateChoice() const { return m_pCoordinateChoice; }
  wxSlider* GetFarPlaneSlider() const { return m_pFarPlaneSlider; }
  wxTextCtrl* GetFarPlaneText() const { return m_pFarPlaneText; }
  wxSlider* GetFovSlider() const { return m_pFovSlider; }
  wxTextCtrl* GetFovText() const { return m_pFovText; }
  wxSlider* GetLodScaleSlider() const { return m_pLodScaleSlider; }
  wxStaticText* GetLodScaleLabel() const { return m_pLodScaleLabel; }

 private:
  void OnFarPlaneSlider(wxCommandEvent& event);
  void OnFovSlider(wxCommandEvent& event);
  void OnLodScaleSlider(wxCommandEvent& event);
  void OnFarPlaneText(wxCommandEvent& event);
  void OnFovText(wxCommandEvent& event);
  void OnCoordinateChoice(wxCommandEvent& event);
  void OnUndo(wxCommandEvent& event);
  void OnRedo(wxCommandEvent& event);
  // The File menu's export entries.
  void OnExportLevel(wxCommandEvent& event);
  void OnExportCollisions(wxCommandEvent& event);
  void OnExportNavMesh(wxCommandEvent& event);
  void OnExportDynamicOcclusion(wxCommandEvent& event);
  void OnExportObj(wxCommandEvent& event);
  void OnExportBatchScene(wxCommandEvent& event);
  void OnExportLibrary(wxCommandEvent& event);
  void OnPlacementTool(int toolId);
  void OnKeyCommand(int command);
  void ToggleCameraTool(int toolId, bool state);
  void SetToolBitmap(wxAuiToolBar* bar, int toolId, const char* bitmap);
  void ShowPane(const wxString& name, bool show);
  void DestroyToolBars();

  CallbackHolderViewer<SClampedVal>* m_pFarPlaneViewer = nullptr;
  CallbackHolderViewer<SClampedVal>* m_pFovViewer = nullptr;
  Controller<float> m_farPlaneController;
  Controller<float> m_fovController;
  wxAuiToolBar* m_pMainToolBar = nullptr;
  wxAuiToolBar* m_pToolWindowsBar = nullptr;
  wxAuiToolBar* m_pGeometryToolsBar = nullptr;
  wxAuiToolBar* m_pCameraToolsBar = nullptr;
  wxChoice* m_pCoordinateChoice = nullptr;
  wxSlider* m_pFarPlaneSlider = nullptr;
  wxTextCtrl* m_pFarPlaneText = nullptr;
  wxSlider* m_pFovSlider = nullptr;
  wxTextCtrl* m_pFovText = nullptr;
  wxSlider* m_pLodScaleSlider = nullptr;
  wxStaticText* m_pLodScaleLabel = nullptr;

  // ---- end of menus, tool bars and commands ----

  // ---- Satellite windows, the Render menu and the viewport utilities ----
  // (MainWindow_ToolWindows.cpp)
 public:
  // The layers window, made on first use; shown.
  CLayers_Window* GetLayersWindow();
  CScriptWindow* GetScriptWindow() const { return m_pScriptWindow; }
  CCINED_Window* GetCinematicWindow() const { return m_pCinematicEditor; }
  CSpawnManagerWindow* GetSpawnManagerWindow() const { return m_pSpawnManagerWindow; }
  CLightmapOptionsWindow* GetLightmapOptionsWindow() const { return m_pLightmapOptionsWindow; }
  // Forgets the lightmap options window (it is closing); the next request
  // makes a new one.
  void ClearLightmapOptionsWindow(const CLightmapOptionsWindow* window) {
    if (m_pLightmapOptionsWindow == window) m_pLightmapOptionsWindow = nullptr;
  }
  CAlignTool_Window* GetAlignToolWindow() const { return m_pAlignToolWindow; }
  CContentBrowserWindow* GetContentBrowser() const { return m_pContentBrowser; }
  COptionsWindow* GetOptionsWindow() const { return m_pOptionsWindow; }
  CShortcutsWindow* GetShortcutsWindow() const { return m_pShortcutsWindow; }
  // Hidden until the "Mesh Info Window" command shows it (none in a batch
  // window).
  CMeshInfoWindow* GetMeshInfoFrame() const { return m_pMeshInfoWindow; }
  CMeshInfoText* GetMeshInfoWindow() override;

  // The library editors frame on page 0 and then the page it was left on
  // (Edit Game Objects Library), or on page 1 (States Editor); a frame that
  // is open stays as it is.
  void OpenLibraryEditor();
  void OpenStatesEditor();
  // Forgets the frame (it is closing).
  void ClearMultiWindow() { m_pMultiWindow = nullptr; }
  // A new lightmapper configuration window (id 6219), modeless, shown and
  // focused; it is not kept and goes when closed. Without a light builder
  // there are no settings to edit: the log says so.
  void OpenBeastConfigWindow();
  // Made on first use; opens the object's script property (none: the
  // window keeps what it shows).
  void OpenScriptWindow(CLevelObject* object, CBaseProperty* component);
  // Asks the script window to close.
  void CloseScriptWindow();
  // The closing script window: the next request makes a new one.
  void ForgetScriptWindow(const CScriptWindow* window);
  // The script window forgets the object where it shows it or keeps it in
  // its history.
  void OnObjectDeleted(CLevelObject* object);
  // The object properties pane shows the selection as it now is.
  void RefreshPropertiesGrid();

  // ---- Game and simulator launch ----
  // Exports the level and starts the emulator of the menu id (6031..6040)
  // with the level's path and the first selected id in its parameters.
  void OnStartGame(wxCommandEvent& event);
  // The same for the simulators (6041..6044), without the busy check.
  void OnStartSimulator(wxCommandEvent& event);
  // The emulator and simulator entries at the top of the Tools menu, from
  // the open solution; nothing while the level has no file name.
  void RebuildLaunchMenu();
  // The game key: the last used emulator (the first when the stored index
  // names none).
  void StartLastUsedGame();
  // Opens a new layout tool window (6054 scene layout, 6055 model layout).
  void OnLayoutTool(wxCommandEvent& event);
  // The level canvas's "Edit script...".
  void EditScript(CLevelObject* object, CBaseProperty* scriptProperty) override;
  // Each a new window on the level manager's current object; nothing
  // without one.
  void OpenSpawnManager() override;
  void RefreshSpawnManager();
  // The open spawn manager is closing.
  void ForgetSpawnManagerWindow() { m_pSpawnManagerWindow = nullptr; }
  // Applies and closes the open spawn manager, if any: before another opens
  // and before its level goes (a later level may reuse its object's id).
  void CloseSpawnManager();
  void OpenCinematicEditor() override;
  void ShowSnapDialog();
  void ShowCameraPropertiesDialog();
  void OpenPluginManager();
  // The active viewport steps through 480 x 320, 960 x 640, 1024 x 768 and
  // its splitter cell.
  void CycleWindowResolution();
  // The level's display mode steps 0, 8, 32, 0.
  void CycleDisplayModes();
  // The viewport size that follows `viewport` in a cell whose viewport can
  // be at most `limit`.
  static wxSize NextViewportSize(const wxSize& viewport, const wxSize& limit);
  // What a level window adds to its viewport: its frame and its tool bar.
  static constexpr int kViewportFrameWidth = 6;
  static constexpr int kViewportFrameHeight = 31;

 private:
  // Menu and tool handlers of the satellite windows and the Render menu.
  void OnEditLibraryCommand(wxCommandEvent& event);
  void OnRenderCommand(wxCommandEvent& event);
  void OnToolsCommand(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);
  // A tool of the tool-window bar, 6074..6083.
  void OnToolWindow(int toolId);
  // Keyboard command 62: the script of the one selected object.
  void OpenSelectedObjectScript();
  // Keyboard command 63.
  void ToggleMeshInfoWindow();
  void ShowWorkInProgress();
  void ChooseSunOcclusionFile(bool save);
  // The windows made with the frame and hidden until asked for.
  void CreateSatelliteWindows();
  // The spawn manager (its waves written back) and the align tool go with
  // the frame.
  void CloseToolWindows();

  CScriptWindow* m_pScriptWindow = nullptr;
  CLayers_Window* m_pLayersWindow = nullptr;
  CAlignTool_Window* m_pAlignToolWindow = nullptr;
  CSpawnManagerWindow* m_pSpawnManagerWindow = nullptr;
  CLightmapOptionsWindow* m_pLightmapOptionsWindow = nullptr;
  CContentBrowserWindow* m_pContentBrowser = nullptr;
  COptionsWindow* m_pOptionsWindow = nullptr;
  CShortcutsWindow* m_pShortcutsWindow = nullptr;
  CMeshInfoWindow* m_pMeshInfoWindow = nullptr;

  wxDECLARE_EVENT_TABLE();
};
