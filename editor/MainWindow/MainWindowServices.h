// What the level model asks of the main window: the status bar's first
// field, the cursor of the four level canvases, the tool bar's toggled tools,
// the pane layout, the transform gizmos and the mesh-information window. The
// main window derives from it and registers itself as the one instance.
// This build keeps the values; the frame's status bar and tool bar show them
// as they arrive.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "MainWindow/ControlsInterface.h"
#include "MainWindow/MeshInfoWindow.h"

class CBaseProperty;
class CLevelObject;
class CLevelWindow;
class CSnapManager;

class CMainWindowServices : public CControlsInterface {
 public:
  // Command id of the select tool of the main tool bar.
  static constexpr int kSelectToolId = 6059;

  CMainWindowServices();
  ~CMainWindowServices() override;
  CMainWindowServices(const CMainWindowServices&) = delete;
  CMainWindowServices& operator=(const CMainWindowServices&) = delete;

  // The main window, or null when there is none.
  static CMainWindowServices* GetInstance();

  // The main window also shows the text in its status bar.
  virtual void SetStatusField(const wxString& text, int field);
  wxString GetStatusField(int field) const;

  // The level windows whose canvases follow SetCanvasCursor.
  void AddLevelWindow(CLevelWindow* window) { m_levelWindows.push_back(window); }
  void ClearLevelWindows() { m_levelWindows.clear(); }
  // A stock cursor id (1 arrow, 3 bull's-eye, 6 hand) on every level canvas.
  void SetCanvasCursor(int stockCursor);

  // What the level canvas asks of the main window.
  // True while the focused window belongs to the application's top window.
  virtual bool IsFocused() const;
  // Every level viewport draws a new picture at the next frame step (the
  // level or what the viewports show of it changed).
  void RedrawViewports();
  // The script window on the object's script property, and the cinematic
  // editor and spawn-manager window of the level manager's link source.
  // Without a main window each call logs that the window is missing.
  virtual void EditScript(CLevelObject* object, CBaseProperty* scriptProperty);
  virtual void OpenCinematicEditor();
  virtual void OpenSpawnManager();
  // The status bar's control scheme (Alt and a digit on a level canvas): the
  // level cameras' settings record takes it.
  virtual void SelectCameraScheme(int scheme);

  // Toggles a tool of the main tool bar by command id; a radio tool turned
  // on turns the others of its group off (the main window's bar follows).
  virtual void ToggleTool(int commandId, bool on);
  bool IsToolToggled(int commandId) const;
  // Lays the panes out again after tools changed (the main window updates
  // its docking manager).
  virtual void UpdateLayout() { ++m_layoutUpdates; }
  int GetLayoutUpdateCount() const { return m_layoutUpdates; }

  // Where the level model writes the selection's mesh statistics: the main
  // window's mesh information window, or a text holder without one.
  virtual CMeshInfoText* GetMeshInfoWindow() { return &m_meshInfoWindow; }

  // The open solution changed, however it was opened or closed (its
  // commands, the command line, the level that names it): `loaded` when a
  // solution file was read and is open now, false when the solution was
  // closed or its file could not be read. The main window enables the
  // commands that need a solution while there is one.
  virtual void OnSolutionChanged(bool loaded) { (void)loaded; }

  // Shows the active level camera's field of view on the main tool bar.
  virtual void UpdateFovControl() { ++m_fovControlUpdates; }
  int GetFovControlUpdateCount() const { return m_fovControlUpdates; }

  // The one snap manager of the level view, made on first use and kept as
  // long as the main window.
  CSnapManager* GetSnapManager();

  // Leaves the insert modes: the select tool is checked, the four insert
  // modes of the settings are cleared, the canvases show the arrow and the
  // panes are laid out again.
  virtual void EnterSelectionMode();

 private:
  std::map<int, wxString> m_statusFields;
  std::vector<CLevelWindow*> m_levelWindows;
  std::map<int, bool> m_toggledTools;
  int m_layoutUpdates = 0;
  CMeshInfoText m_meshInfoWindow;
  std::unique_ptr<CSnapManager> m_snapManager;
  int m_fovControlUpdates = 0;
};
