// The cinematic editor frame. Its timeline and animation panel are not built
// yet: the frame says so.
#pragma once

#include <wx/frame.h>

#include "WxEx/PendingPanel.h"

class CCINED_Window : public wxFrame {
 public:
  explicit CCINED_Window(wxWindow* parent) : wxFrame(parent, wxID_ANY, "Cinematic Editor") {
    new CPendingPanel(this, wxID_ANY, "Cinematic Editor");
  }
  // Set by the main window before it destroys the editor at exit.
  void SetClosing(bool closing) { m_closing = closing; }
  bool IsClosing() const { return m_closing; }
  // End cinematic editing, keeping the edited objects or not; the editor
  // holds nothing yet to end.
  void CloseKeepingObjects() {}
  void Close() {}
  // The id of the level object whose cinematic the editor has open; -1
  // when none.
  void SetObjectId(int id) { m_objectId = id; }
  int GetObjectId() const { return m_objectId; }
  // Ends cinematic editing: the window closes, and the main window, which
  // hears its close event, forgets it.
  void CloseEditor() {
    m_objectId = -1;
    wxFrame::Close(true);
  }

 private:
  bool m_closing = false;
  int m_objectId = -1;
};
