// The connect table of the generated forms and their sizer helpers.
#include "Forms/FormBase.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/window.h>

CFormConnections::~CFormConnections() { DisconnectAll(); }

void CFormConnections::Connect(wxEvtHandler* control, wxEventType type, wxObjectEventFunction handler,
                               wxEvtHandler* form) {
  // Some forms connect the Enter of a text control made without
  // wxTE_PROCESS_ENTER, a row that never fires (on the older toolkit as on
  // this one). wxWidgets 3.2 refuses such a connection with an assertion: the
  // row is made on the form instead, for the control's id, which the Enter of
  // the control reaches as it goes up to its parents once a derived window
  // turns the style on. The class is asked of the control itself:
  // wxDynamicCast casts its argument down before it checks, which is
  // undefined for a control of another class.
  const auto* text =
      control->IsKindOf(wxCLASSINFO(wxTextCtrl)) ? static_cast<const wxTextCtrl*>(control) : nullptr;
  if (type == wxEVT_TEXT_ENTER && text && !text->HasFlag(wxTE_PROCESS_ENTER)) {
    form->Connect(text->GetId(), type, handler, nullptr, form);
    m_rows.push_back({form, text->GetId(), type, handler, form});
    return;
  }
  control->Connect(type, handler, nullptr, form);
  m_rows.push_back({control, wxID_ANY, type, handler, form});
}

void CFormConnections::ConnectOwn(wxEvtHandler* form, wxEventType type, wxObjectEventFunction handler) {
  form->Connect(type, handler);
  m_rows.push_back({form, wxID_ANY, type, handler, nullptr});
}

void CFormConnections::ConnectOwn(wxEvtHandler* form, int id, wxEventType type,
                                  wxObjectEventFunction handler) {
  form->Connect(id, type, handler);
  m_rows.push_back({form, id, type, handler, nullptr});
}

void CFormConnections::DisconnectAll() {
  for (const SRow& row : m_rows) {
    if (row.sink)
      row.source->Disconnect(row.id, row.type, row.handler, nullptr, row.sink);
    else
      row.source->Disconnect(row.id, row.type, row.handler);
  }
  m_rows.clear();
}

int FormSizerFlags(const wxSizer* sizer, int flags) {
  const int horizontal = wxALIGN_RIGHT | wxALIGN_CENTRE_HORIZONTAL;
  const int vertical = wxALIGN_BOTTOM | wxALIGN_CENTRE_VERTICAL;
  // Static-box and standard-button sizers are box sizers too.
  if (const auto* box = dynamic_cast<const wxBoxSizer*>(sizer)) {
    if ((flags & wxEXPAND) && !(flags & wxSHAPED)) return flags & ~(horizontal | vertical);
    // wxALIGN_CENTER names both centrings and has always been accepted.
    if (box->GetOrientation() == wxVERTICAL) {
      flags &= ~wxALIGN_BOTTOM;
      if (!(flags & wxALIGN_CENTRE_HORIZONTAL)) flags &= ~wxALIGN_CENTRE_VERTICAL;
    } else {
      flags &= ~wxALIGN_RIGHT;
      if (!(flags & wxALIGN_CENTRE_VERTICAL)) flags &= ~wxALIGN_CENTRE_HORIZONTAL;
    }
    return flags;
  }
  // Grid sizers used to let wxEXPAND fill the cell whatever the alignment;
  // today alignment in both directions would win over it.
  if (dynamic_cast<const wxGridSizer*>(sizer)) {
    if ((flags & wxEXPAND) && (flags & horizontal) && (flags & vertical))
      return flags & ~(horizontal | vertical);
  }
  return flags;
}

wxSizerItem* FormAdd(wxSizer* sizer, wxWindow* window, int proportion, int flags, int border) {
  return sizer->Add(window, proportion, FormSizerFlags(sizer, flags), border);
}

wxSizerItem* FormAdd(wxSizer* sizer, wxSizer* child, int proportion, int flags, int border) {
  return sizer->Add(child, proportion, FormSizerFlags(sizer, flags), border);
}

wxSizerItem* FormAddSpacer(wxSizer* sizer, int width, int height, int proportion, int flags, int border) {
  return sizer->Add(width, height, proportion, FormSizerFlags(sizer, flags), border);
}

void FormSetSizer(wxWindow* form, wxSizer* top, bool fit, bool centre) {
  form->SetSizer(top);
  form->Layout();
  if (fit) top->Fit(form);
  if (centre) form->Centre(wxBOTH);
}

wxStdDialogButtonSizer* FormOkCancel(wxWindow* form, wxButton*& ok, wxButton*& cancel) {
  auto* sizer = new wxStdDialogButtonSizer();
  ok = new wxButton(form, wxID_OK, wxEmptyString);
  sizer->AddButton(ok);
  cancel = new wxButton(form, wxID_CANCEL, wxEmptyString);
  sizer->AddButton(cancel);
  sizer->Realize();
  return sizer;
}

wxStaticText* FormStaticText(wxWindow* form, const wxString& label) {
  auto* text = new wxStaticText(form, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0);
  text->Wrap(-1);
  return text;
}

wxSizer* FormNameRow(wxWindow* form, wxStaticText*& label, wxTextCtrl*& text) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  label = FormStaticText(form, "Name:");
  FormAdd(row, label, 1, wxALL | wxALIGN_CENTER, 5);
  text = new wxTextCtrl(form, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(row, text, 5, wxALL | wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT, 5);
  return row;
}
