// A panel that stands in for a window whose work is not built yet: it shows
// the window's caption and id and says so, and shows no data of its own.
#pragma once

#include <wx/panel.h>

class wxStaticText;

class CPendingPanel : public wxPanel {
 public:
  CPendingPanel(wxWindow* parent, wxWindowID id, const wxString& caption, long style = wxTAB_TRAVERSAL);

  const wxString& GetCaption() const { return m_caption; }
  // What the panel shows: the caption, the id and "not built yet", one a line.
  wxString GetPendingText() const;

 private:
  wxString m_caption;
};
