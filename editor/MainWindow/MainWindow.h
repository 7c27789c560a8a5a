// The editor's one main frame: the four level viewports in a four-way
// splitter at its centre, the docked panes around them, the status bar, the
// menus and tool bars, the live link, and the frame step that the
// application's idle loop runs once per idle pass.
#pragma once

#include <cstdint>

#include <wx/aui/framemanager.h>
#include <wx/cursor.h>
#include <wx/frame.h>

#include "MainWindow/GridInterface.h"
#include "MainWindow/MainWindowServices.h"

class CCINED_Window;
class CCurveEditorInspector;
class CGameObjectsWindow;
class CLevelObjectsWindow;
class CLevelWindow;
class CLogWindow;
class CMainStatusBar;
class CMultiWindow;
class CObjectPropertiesWindow;
class CSolutionWindow;
class CSpriteManagerWindow;
class CTerrainBuilderWindow;
class CurveEditorFrame;
class GameObjectsTree;
class wxFourWaySplitter;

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
  // window's result (0 when the device exists).
  int InitViewports();
  wxAuiManager& GetAuiManager() { return m_auiManager; }
  CLogWindow* GetLogWindow() const { return m_pLogWindow; }
  CObjectPropertiesWindow* GetObjectProperties() const { return m_pObjectProperties; }
  CurveEditorFrame* GetCurveEditor() const { return m_pCurveEditor; }
  CMainStatusBar* GetMainStatusBar() const { return m_pStatusBar; }
  GameObjectsTree* GetGameObjTree() const { return m_pGameObjTree; }
  CCINED_Window* GetCinematicEditor() const { return m_pCinematicEditor; }

  void OnSize(wxSizeEvent& event);
  // Updates the docking manager once it manages the frame.
  void UpdateLayout() override;
  // Field 0..6 of the status bar (kept by the services in a batch window).
  void SetStatusField(const wxString& text, int field) override;
  // The View menu follows the panes: closing one of the six named panes
  // unchecks its item; toggling an item shows or hides its pane.
  void OnPaneClose(wxAuiManagerEvent& event);
  void OnTogglePane(wxCommandEvent& event);
  // Called by the sprite manager window when it closes.
  void ClearSpriteManagerWindow() { m_pSpriteManagerWindow = nullptr; }

  // ---- Frame step and focus ----
  // One editor frame: autosave, satellite windows, and the active viewport
  // rendered while the focus is in the frame.
  void UpdateFrame();
  // True when the window with the keyboard focus belongs to this program.
  bool HasProgramFocus() const;
  // True when window is the focused window or one of its ancestors up to the
  // first top-level window (floating panes are walked through).
  static bool ContainsFocus(const wxWindow* window);

  // Milliseconds on a monotonic clock; the frame step's clock and the
  // focused window come from these (null restores the real ones).
  using FrameClock = uint64_t (*)();
  using FocusSource = wxWindow* (*)();
  static void SetFrameClock(FrameClock clock);
  static void SetFocusSource(FocusSource source);
  // The viewport that renders, 0..3.
  int GetActiveViewport() const;
  uint32_t GetLastElapsedMs() const { return m_lastElapsedMs; }
  // The time of the last autosave attempt.
  static uint64_t GetLastAutosaveMs();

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
  CCurveEditorInspector* m_pCurveInspector = nullptr;
  wxCursor m_cursor;
  wxAuiManager m_auiManager;

  // ---- Frame step ----
  uint64_t m_lastTickMs = 0;
  bool m_hasTicked = false;
  uint32_t m_lastElapsedMs = 0;
  bool m_activeViewport[4] = {true, false, false, false};
};
