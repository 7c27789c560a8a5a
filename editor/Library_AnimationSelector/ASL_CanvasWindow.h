// The "Canvas" pane of the animation-selector library editor: a small tool
// bar (the grid switch and the camera menu) above the preview canvas. The
// camera menu lists the cameras of the opened library; choosing one renders
// through it, "Editor Camera" goes back to the camera the user steers.
#pragma once

#include <vector>

#include <wx/panel.h>

#include "MainWindow/GridInterface.h"
#include "orvane/scene/ISceneNode.h"

class CASL_Canvas;
class wxCommandEvent;
class wxMenu;
class wxToolBar;

class CASL_CanvasWindow : public wxPanel, public IGrid {
 public:
  enum : int {
    ID_CANVAS = 6800,
    ID_TOOL_FIRST = 6802,
    ID_SHOW_GRID = 6803,
    ID_CAMERA = 6804,
    ID_TOOL_LAST = 6805,
    ID_RESET_CAMERA = 8239,
    ID_EDITOR_CAMERA = 8240,
    ID_CAMERA_LAST = 8340,
  };
  // The menu ids after "Editor Camera" hold this many cameras.
  static constexpr int kMaxCameras = ID_CAMERA_LAST - ID_EDITOR_CAMERA;

  CASL_CanvasWindow(wxWindow* parent, wxWindowID id, long style = wxTAB_TRAVERSAL);
  ~CASL_CanvasWindow() override;
  CASL_CanvasWindow(const CASL_CanvasWindow&) = delete;
  CASL_CanvasWindow& operator=(const CASL_CanvasWindow&) = delete;

  // One frame of the canvas.
  void Render();
  // The camera menu anew from the cameras below the node; the editor camera
  // becomes active and is reset. A null node lists no cameras.
  void RebuildCameraMenu(orvane::scene::ISceneNode* node);

  CASL_Canvas* GetCanvas() const { return m_pCanvas; }
  wxToolBar* GetToolBar() const { return m_pToolBar; }
  wxMenu* GetCameraMenu() const;
  const std::vector<orvane::scene::ISceneNodePtr>& GetCameras() const { return m_cameras; }
  bool IsGridShown() const { return m_gridShown; }

 private:
  void OnToolCommand(wxCommandEvent& event);
  void OnResetCamera(wxCommandEvent& event);
  void OnCameraMenu(wxCommandEvent& event);
  // A menu holding the radio item "Editor Camera".
  static wxMenu* NewCameraMenu();

  wxToolBar* m_pToolBar = nullptr;
  CASL_Canvas* m_pCanvas = nullptr;
  std::vector<orvane::scene::ISceneNodePtr> m_cameras;
  bool m_gridShown = true;

  wxDECLARE_EVENT_TABLE();
};
