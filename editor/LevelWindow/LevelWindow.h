// One level viewport: a panel with a small tool bar (the camera type's name,
// the camera menu, Maximize and six display toggles) above a canvas container
// holding the viewport's level canvas. Exactly one level window is the active
// one once the first has been made; its canvas is the one that edits.
#pragma once

#include <wx/bitmap.h>
#include <wx/panel.h>

#include "MainWindow/EditorProperties.h"
#include "orvane/core/vector3d.h"

class CEditorCamera;
class CLevelCanvas;
class wxCursor;
class wxToolBar;

// The panel between a level window and its canvas: the mouse events the
// canvas skips pass through it on to the level window.
class CCanvasContainer : public wxPanel {
 public:
  CCanvasContainer(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxBORDER_NONE,
                   const wxString& name = "panel");
  ~CCanvasContainer() override;

  void OnMouseEvent(wxMouseEvent& event);

 private:
  wxDECLARE_EVENT_TABLE();
};

class CLevelWindow : public wxPanel {
 public:
  // Camera types 0 to 6 (the camera's view modes; the tool bar and the
  // camera menu show the camera's labels of them).
  static constexpr int kCameraTypeCount = 7;

  // Offsets in the viewport's block of command ids.
  static constexpr int kIdCameraTypeLabel = 8;
  static constexpr int kIdCameraMenu = 9;
  static constexpr int kIdMaximize = 10;
  static constexpr int kIdShowGrid = 11;
  static constexpr int kIdShowCovers = 12;
  static constexpr int kIdShowCollision = 13;
  static constexpr int kIdShowNavmesh = 14;
  static constexpr int kIdShowGeometry = 15;
  static constexpr int kIdShowOccluder = 16;
  // Base ids of the main window's four viewports; each block is 200 ids.
  static constexpr int kFirstBaseId = 7301;
  static constexpr int kBaseIdStep = 200;
  static constexpr int kViewportCount = 4;

  // Builds the panel, its tool bar, container and canvas with a copy of the
  // viewport's settings. The first level window made becomes the active one.
  // The canvas gets its GL state later, in InitCanvas.
  CLevelWindow(wxWindow* parent, int baseId, const SViewSettings& settings, wxWindowID id = wxID_ANY,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxTAB_TRAVERSAL | wxBORDER_NONE, const wxString& name = "panel");
  // Stops being the active window when it is.
  ~CLevelWindow() override;

  // Once the window is on screen: the render device on the canvas (the
  // first canvas makes the shared context and the engine device), the
  // canvas's tripod, its camera in the viewport's camera type and its
  // display flags. Answers the render device's CreateDevice result (0 when
  // the device exists); a second call does nothing and answers 0.
  int InitCanvas();
  bool IsCanvasInitialized() const { return m_canvasInitialized; }

  // The active level window, or null.
  static CLevelWindow* GetActive();
  CLevelCanvas* GetCanvas() const { return m_canvas; }
  CCanvasContainer* GetContainer() const { return m_container; }
  wxToolBar* GetToolBar() const { return m_toolBar; }
  int GetBaseId() const { return m_baseId; }
  const SViewSettings& GetSettings() const { return m_settings; }

  CEditorCamera* GetCamera() const;
  // -1 without a canvas.
  int GetCameraMode() const;
  // Stores the type in the settings and hands it to the canvas.
  void SetCameraMode(int type);
  // Types 0 to 6: the camera mode and the tool bar's label; others ignored.
  void SetCameraType(int type);
  void ResetCamera();
  // Draws the canvas while drawing is on (the main window's frame step).
  void RenderCanvas();
  void SetCanvasCursor(const wxCursor& cursor);
  // A stock cursor id (a wxStockCursor value).
  void SetCanvasCursor(int stockCursor);

  // The Maximize tool shows "minimize" while maximized, else "maximize".
  void SetMaximizeBitmap(bool maximized);
  bool IsMaximizeBitmapShown() const { return !m_minimizeShown; }
  // The Show Grid tool follows the canvas's grid flag.
  void SyncGridTool();
  // This window becomes the active one (background colours swap).
  void Activate();
  // Points the camera at the point from at least the distance.
  void CenterCameraOn(const orvane::core::vector3df& point, float distance);

  void OnMouseEvent(wxMouseEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnMenu(wxCommandEvent& event);

 private:
  // The canvas's display flags from the settings.
  void ApplyDisplayFlags();

  CLevelCanvas* m_canvas = nullptr;
  CCanvasContainer* m_container = nullptr;
  wxToolBar* m_toolBar = nullptr;
  SViewSettings m_settings;
  int m_baseId = 0;
  bool m_canvasInitialized = false;
  bool m_minimizeShown = false;
  wxBitmap m_maximizeBitmap;
  wxBitmap m_minimizeBitmap;

  wxDECLARE_EVENT_TABLE();
};

// The canvas of the active level window, or null.
CLevelCanvas* GetActiveLevelCanvas();
// Hides the level's geometry and collision nodes when the active level
// window's "Show Geometry" and "Show Collision" switches are off: a level
// just loaded has its nodes as its files made them. A switch that is on
// changes nothing.
void ApplyActiveDisplaySwitches();
