// The stand-in frames and dialogs of windows whose work is not built yet.
#include "WxEx/PendingFrame.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "WxEx/PendingPanel.h"

// The frame holds a single pending panel and routes its close event through OnClose, which passes
// the news to the opener; the dialog puts the same kind of panel above an OK button.
CPendingFrame::CPendingFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& caption,
                             const wxSize& size)
    : wxFrame(parent, id, title, wxDefaultPosition, size) {
  new CPendingPanel(this, wxID_ANY, caption);
  Bind(wxEVT_CLOSE_WINDOW, &CPendingFrame::OnClose, this);
}

void CPendingFrame::OnClose(wxCloseEvent& event) {
  if (m_closeNotice) {
    // Moving the notice out and nulling the member first means a second close event during the
    // call finds nothing to run.
    const std::function<void()> notice = std::move(m_closeNotice);
    m_closeNotice = nullptr;
    notice();
  }
  // Skipping lets the default close handling destroy the frame.
  event.Skip();
}

CPendingDialog::CPendingDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                               const wxString& caption)
    : wxDialog(parent, id, title) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new CPendingPanel(this, wxID_ANY, caption), 1, wxEXPAND);
  sizer->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALL | wxALIGN_RIGHT, 6);
  SetSizerAndFit(sizer);
}
