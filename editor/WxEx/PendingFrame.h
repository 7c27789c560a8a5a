// Frames and dialogs that stand in for windows whose work is not built yet:
// each shows its caption and id and says so, holds no data of its own, and
// tells its opener when it closes.
#pragma once

#include <functional>

#include <wx/dialog.h>
#include <wx/frame.h>

class CPendingFrame : public wxFrame {
 public:
  CPendingFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& caption,
                const wxSize& size = wxDefaultSize);

  // Called once, when the frame closes, before it is destroyed.
  void SetCloseNotice(std::function<void()> notice) { m_closeNotice = std::move(notice); }

 private:
  void OnClose(wxCloseEvent& event);

  std::function<void()> m_closeNotice;
};

class CPendingDialog : public wxDialog {
 public:
  CPendingDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& caption);
};
