// The editor's main frame. For now it holds the "Console" pane alone; the
// viewports, menus, toolbars and the other panes arrive with the main window
// itself.
#pragma once

#include <wx/aui/framemanager.h>
#include <wx/frame.h>

class CLevelWindow;
class CLogWindow;

class MainWindow : public wxFrame {
 public:
  // Builds the frame, hidden, at the size and place the settings remember,
  // with the "Console" pane handed to the log manager.
  explicit MainWindow(const wxString& title);
  ~MainWindow() override;

  // True while a window of this program has the keyboard focus.
  bool IsApplicationFocused() const;
  // The frame step of one editor frame; the frame has no viewport to render
  // yet, so there is nothing to step.
  void UpdateFrame();

  CLogWindow* GetLogWindow() const { return m_pLogWindow; }

 private:
  wxAuiManager m_auiManager;
  CLogWindow* m_pLogWindow;

  // ---- The level viewport (the "CenterCanvas" pane) ----
 public:
  CLevelWindow* GetLevelWindow() const { return m_pLevelWindow; }
  // Once the frame is on screen: the viewport canvas's GL state, the first
  // canvas making the engine device. Answers the render device's result
  // (0 when the device exists).
  int InitLevelViews();

 private:
  // Builds the viewport with the first viewport's settings into its pane.
  void CreateLevelViews();
  CLevelWindow* m_pLevelWindow = nullptr;
};
