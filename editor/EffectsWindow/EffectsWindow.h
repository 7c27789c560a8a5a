// The effects editor's frame: the project panel, the preview canvas, the
// particle property notebook and the floating time, export and scale panels
// in docking panes, the menu bar and the camera status bar. The application
// makes the one instance at start-up (outside batch runs) and calls Tick
// every frame; while the keyboard focus is inside the frame, Tick advances
// the effects by the time since the frame it last ran and draws the preview.
// Closing only hides the frame.
#pragma once

#include <cstdint>

#include <wx/aui/aui.h>
#include <wx/frame.h>

#include "orvane/scene/CSceneManager.h"

class CEffectsMenuBar;
class CEffectsOrvaneCanvas;
class CEffectsStatusBar;
class EffectsExportPanel;
class EffectsProjectPanel;
class EffectsScalePanel;
class EffectsTimePanel;
class PSPropertiesPanel;

class CEffectsWindow : public wxFrame {
 public:
  static constexpr int kWindowId = 666;
  static constexpr int kCanvasId = 1112;

  explicit CEffectsWindow(wxWindow* parent);
  ~CEffectsWindow() override;
  CEffectsWindow(const CEffectsWindow&) = delete;
  CEffectsWindow& operator=(const CEffectsWindow&) = delete;

  static CEffectsWindow* GetSingleton();

  wxAuiManager& GetAuiManager() { return m_auiManager; }
  EffectsProjectPanel* GetProjectPanel() const { return m_projectPanel; }
  PSPropertiesPanel* GetPropertiesPanel() const { return m_propertiesPanel; }
  // The floating panels, each made the first time its pane is shown or it
  // is asked for; their panes hold them in a panel of their own.
  EffectsTimePanel* GetTimePanel();
  EffectsExportPanel* GetExportPanel();
  EffectsScalePanel* GetScalePanel();
  // True when the project differs from the one last opened or saved.
  bool HasUnsavedChanges() const;
  // "Reload texture": the texture of the material page's emitter is read
  // from its file again and given to every emitter of the project that used
  // it; without an emitter on the page nothing happens.
  void ReloadTexture();
  CEffectsOrvaneCanvas* GetCanvas() const { return m_canvas; }
  CEffectsStatusBar* GetEffectsStatusBar() const { return m_statusBar; }
  // A new reference to the preview's scene manager.
  orvane::scene::CSceneManagerPtr GetSceneManager() const;

  // The frame step: with the focus inside the frame, advances the effects by
  // the time since the last frame it ran (0 for the first) and draws.
  void Tick();
  // True while Tick would run: the frame is shown and holds the focus.
  bool NeedsAnotherFrame() const;
  void UpdateLayout();

 private:
  void OnSize(wxSizeEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnShow(wxShowEvent& event);
  void OnMenuNew(wxCommandEvent& event);
  void OnMenuOpen(wxCommandEvent& event);
  void OnMenuSave(wxCommandEvent& event);
  void OnMenuSaveAs(wxCommandEvent& event);
  void OnMenuImport(wxCommandEvent& event);
  void OnMenuExport(wxCommandEvent& event);
  void OnMenuConvertXml(wxCommandEvent& event);
  void OnMenuConvertXmlUM(wxCommandEvent& event);
  void OnMenuTimeControl(wxCommandEvent& event);
  void OnMenuReloadTexture(wxCommandEvent& event);
  void OnMenuSelectiveScale(wxCommandEvent& event);
  void OnMenuExportSettings(wxCommandEvent& event);
  void OnMenuAbout(wxCommandEvent& event);

  void TogglePane(wxWindow* window);
  enum EFloating : size_t { kTimePane, kExportPane, kScalePane, kFloatingCount };
  // Makes the floating pane's panel in its holder, if not made yet.
  void MakeFloatingPanel(size_t pane);
  void OnFloatingHolderPaint(wxPaintEvent& event);

  EffectsProjectPanel* m_projectPanel = nullptr;
  PSPropertiesPanel* m_propertiesPanel = nullptr;
  wxAuiManager m_auiManager;
  CEffectsOrvaneCanvas* m_canvas = nullptr;
  CEffectsMenuBar* m_menuBar = nullptr;
  EffectsTimePanel* m_timePanel = nullptr;
  EffectsExportPanel* m_exportPanel = nullptr;
  EffectsScalePanel* m_scalePanel = nullptr;
  // The windows of the "Time", "Export" and "Scale" panes.
  wxWindow* m_floatingHolders[kFloatingCount] = {};
  CEffectsStatusBar* m_statusBar = nullptr;
  // The frame clock's time of the last frame the window ran; 0 before one.
  uint64_t m_lastTick = 0;

  wxDECLARE_EVENT_TABLE();
};
