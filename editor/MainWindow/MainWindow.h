// The editor's main frame. For now it holds the "Console" pane alone; the
// viewports, menus, toolbars and the other panes arrive with the main window
// itself.
#pragma once

#include <wx/aui/framemanager.h>
#include <wx/frame.h>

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
};
