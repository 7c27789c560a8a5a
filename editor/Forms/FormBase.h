// What every generated form is built with: the table of its event
// connections, made last in its constructor and undone first in its
// destructor, and sizer helpers that add items with the flags the toolkit
// accepts and lay the form out.
#pragma once

#include <vector>

#include <wx/event.h>

class wxButton;
class wxSizer;
class wxSizerItem;
class wxStaticText;
class wxStdDialogButtonSizer;
class wxTextCtrl;
class wxWindow;

// The connect table of a form, a member of the form class. Each row is
// connected as it is added; the rows are disconnected in table order by
// DisconnectAll or, at the latest, by the table's destructor, which runs
// before the form's base destructor destroys the controls: no handler runs on
// a form that is half destroyed.
class CFormConnections {
 public:
  CFormConnections() = default;
  ~CFormConnections();
  CFormConnections(const CFormConnections&) = delete;
  CFormConnections& operator=(const CFormConnections&) = delete;

  // A row of a control: the control's Connect with the form as the sink. The
  // Enter row of a text control without wxTE_PROCESS_ENTER, which the
  // toolkit refuses, is made on the form for the control's id.
  void Connect(wxEvtHandler* control, wxEventType type, wxObjectEventFunction handler, wxEvtHandler* form);
  // A row of the form's own events: the form's Connect without a sink, so
  // that the form dispatches to its own handler.
  void ConnectOwn(wxEvtHandler* form, wxEventType type, wxObjectEventFunction handler);
  // A row of the form's own events for one identifier (a menu item or a
  // tool of the form).
  void ConnectOwn(wxEvtHandler* form, int id, wxEventType type, wxObjectEventFunction handler);
  // A form that deletes something of its own (a popup menu) calls this first
  // in its destructor.
  void DisconnectAll();
  size_t GetCount() const { return m_rows.size(); }

 private:
  struct SRow {
    wxEvtHandler* source;
    int id;  // wxID_ANY but for a row made for one identifier
    wxEventType type;
    wxObjectEventFunction handler;
    wxEvtHandler* sink;  // null for the form's own events
  };
  std::vector<SRow> m_rows;
};

// The flags for an item of the sizer, without the alignment flags that the
// sizer ignores, which wxWidgets 3.2 reports as assertions: alignments with
// wxEXPAND in a box sizer (without wxSHAPED), vertical alignments in a
// vertical box sizer and horizontal ones in a horizontal box sizer (but for
// wxALIGN_CENTER), alignments in both directions with wxEXPAND in a grid
// sizer. The layout stays the one the flags gave on the older toolkit.
int FormSizerFlags(const wxSizer* sizer, int flags);

// Adding a window, a sub-sizer or a spacer to a form's sizer with the flags
// above.
wxSizerItem* FormAdd(wxSizer* sizer, wxWindow* window, int proportion, int flags, int border);
wxSizerItem* FormAdd(wxSizer* sizer, wxSizer* child, int proportion, int flags, int border);
wxSizerItem* FormAddSpacer(wxSizer* sizer, int width, int height, int proportion, int flags, int border);

// The last building steps: the top sizer set and laid out, then fitted and
// centred where the form asks for it.
void FormSetSizer(wxWindow* form, wxSizer* top, bool fit, bool centre);

// A standard button sizer with OK and Cancel, made with their standard ids
// and the toolkit's stock labels, and realized.
wxStdDialogButtonSizer* FormOkCancel(wxWindow* form, wxButton*& ok, wxButton*& cancel);

// A static text of the form, wrapped at -1 (no wrapping).
wxStaticText* FormStaticText(wxWindow* form, const wxString& label);

// The "Name:" row of the components editor's forms: the label (1, wxALL |
// wxALIGN_CENTER) and an empty text field (5, wxALL | wxEXPAND |
// wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT) in a horizontal box sizer,
// borders 5.
wxSizer* FormNameRow(wxWindow* form, wxStaticText*& label, wxTextCtrl*& text);
