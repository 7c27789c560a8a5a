// The align tool's dialog form: its controls, their layout and connections.
#include "Forms/AlignDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

namespace {

// The bounding-box alignment of either side: three buttons in one row.
wxRadioBox* MakeAlignRadioBox(wxWindow* parent) {
  const wxString choices[] = {"Pivot", "Min", "Max"};
  auto* radioBox = new wxRadioBox(parent, wxID_ANY, "Bounding Box Align", wxDefaultPosition, wxDefaultSize, 3,
                                  choices, 1, wxRA_SPECIFY_ROWS);
  radioBox->SetSelection(0);
  return radioBox;
}

wxChoice* MakeEmptyChoice(wxWindow* parent) {
  auto* choice = new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
  choice->SetSelection(0);
  return choice;
}

// The first row of either side: anchor, axis and the normals' reversal.
wxBoxSizer* MakeAxisRow(wxWindow* parent, wxChoice*& anchor, wxChoice*& axis, wxCheckBox*& revertNormals) {
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  anchor = MakeEmptyChoice(parent);
  FormAdd(sizer, anchor, 0, wxALL | wxALIGN_CENTER, 5);
  axis = MakeEmptyChoice(parent);
  FormAdd(sizer, axis, 0, wxALL | wxALIGN_CENTER, 5);
  revertNormals = new wxCheckBox(parent, wxID_ANY, "Revert Normals", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizer, revertNormals, 0, wxALL | wxALIGN_CENTER, 5);
  return sizer;
}

}  // namespace

AlignDlg::AlignDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                   const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  SetSizeHints(wxDefaultSize, wxDefaultSize);

  auto* sizerTop = new wxBoxSizer(wxVERTICAL);

  auto* sizerSource = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "Source Objects"), wxVERTICAL);
  FormAdd(sizerSource,
          MakeAxisRow(this, m_choiceSourceAnchor, m_choiceSourceAxis, m_checkBoxSourceRevertNormals), 0,
          wxEXPAND, 5);

  auto* sizerSourceObjects = new wxBoxSizer(wxHORIZONTAL);
  m_choiceSourceObjects = MakeEmptyChoice(this);
  FormAdd(sizerSourceObjects, m_choiceSourceObjects, 0, wxALL, 5);
  m_buttonSourceUseSelection =
      new wxButton(this, wxID_ANY, "Use Selection", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerSourceObjects, m_buttonSourceUseSelection, 0, wxALL, 5);
  FormAdd(sizerSource, sizerSourceObjects, 0, wxEXPAND, 5);

  auto* sizerSourceAlign = new wxBoxSizer(wxHORIZONTAL);
  m_radioBoxSourceAlign = MakeAlignRadioBox(this);
  FormAdd(sizerSourceAlign, m_radioBoxSourceAlign, 1, wxALL | wxEXPAND | wxALIGN_CENTER_VERTICAL, 5);
  FormAdd(sizerSource, sizerSourceAlign, 0, wxEXPAND, 5);
  FormAdd(sizerTop, sizerSource, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

  auto* sizerTarget = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "Target Objects"), wxVERTICAL);
  FormAdd(sizerTarget,
          MakeAxisRow(this, m_choiceTargetAnchor, m_choiceTargetAxis, m_checkBoxTargetRevertNormals), 1,
          wxEXPAND, 5);

  auto* sizerTargetObject = new wxBoxSizer(wxHORIZONTAL);
  m_textCtrlTargetObject =
      new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
  FormAdd(sizerTargetObject, m_textCtrlTargetObject, 0, wxALL, 5);
  m_buttonTargetUseSelection =
      new wxButton(this, wxID_ANY, "Use Selection", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerTargetObject, m_buttonTargetUseSelection, 0, wxALL, 5);
  m_toggleBtnEdit = new wxToggleButton(this, wxID_ANY, "Edit", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerTargetObject, m_toggleBtnEdit, 0, wxALL, 5);
  m_toggleBtnSelectFace =
      new wxToggleButton(this, wxID_ANY, "Select face", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerTargetObject, m_toggleBtnSelectFace, 0, wxALL, 5);
  FormAdd(sizerTarget, sizerTargetObject, 0, wxALL | wxEXPAND, 5);

  auto* sizerTargetValues = new wxBoxSizer(wxHORIZONTAL);
  m_staticTextDistance =
      new wxStaticText(this, wxID_ANY, "Distance \nto plane:", wxDefaultPosition, wxDefaultSize, 0);
  m_staticTextDistance->Wrap(-1);
  FormAdd(sizerTargetValues, m_staticTextDistance, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  m_textCtrlDistance = new wxTextCtrl(this, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize, 0);
  m_textCtrlDistance->SetMaxLength(10);
  FormAdd(sizerTargetValues, m_textCtrlDistance, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  m_staticTextRotation =
      new wxStaticText(this, wxID_ANY, "Rotation (deg):", wxDefaultPosition, wxDefaultSize, 0);
  m_staticTextRotation->Wrap(-1);
  FormAdd(sizerTargetValues, m_staticTextRotation, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  m_textCtrlRotation = new wxTextCtrl(this, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize, 0);
  m_textCtrlRotation->SetMaxLength(10);
  FormAdd(sizerTargetValues, m_textCtrlRotation, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  FormAdd(sizerTarget, sizerTargetValues, 0, wxEXPAND, 5);

  auto* sizerTargetAlign = new wxBoxSizer(wxHORIZONTAL);
  m_radioBoxTargetAlign = MakeAlignRadioBox(this);
  FormAdd(sizerTargetAlign, m_radioBoxTargetAlign, 1, wxALL | wxEXPAND | wxALIGN_CENTER_VERTICAL, 5);
  FormAdd(sizerTarget, sizerTargetAlign, 0, wxEXPAND, 5);
  FormAdd(sizerTop, sizerTarget, 0, wxALIGN_CENTER_HORIZONTAL, 5);

  auto* sizerButtons = new wxBoxSizer(wxHORIZONTAL);
  m_buttonApply = new wxButton(this, wxID_ANY, "Apply", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerButtons, m_buttonApply, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  m_toggleBtnApplyContinuously =
      new wxToggleButton(this, wxID_ANY, "Apply continuously", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerButtons, m_toggleBtnApplyContinuously, 0, wxALL, 5);
  m_buttonClose = new wxButton(this, wxID_OK, "Close", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerButtons, m_buttonClose, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  FormAdd(sizerTop, sizerButtons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

  FormSetSizer(this, sizerTop, false, true);

  m_connections.ConnectOwn(this, wxEVT_CLOSE_WINDOW, wxCloseEventHandler(AlignDlg::OnClose));
  m_connections.ConnectOwn(this, wxEVT_SIZE, wxSizeEventHandler(AlignDlg::OnSize));
  m_connections.Connect(m_choiceSourceAnchor, wxEVT_COMMAND_CHOICE_SELECTED,
                        wxCommandEventHandler(AlignDlg::OnSourceAnchorSelected), this);
  m_connections.Connect(m_choiceSourceAxis, wxEVT_COMMAND_CHOICE_SELECTED,
                        wxCommandEventHandler(AlignDlg::OnSourceAxisSelected), this);
  m_connections.Connect(m_checkBoxSourceRevertNormals, wxEVT_COMMAND_CHECKBOX_CLICKED,
                        wxCommandEventHandler(AlignDlg::OnSourceRevertNormalsChecked), this);
  m_connections.Connect(m_buttonSourceUseSelection, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(AlignDlg::OnSourceUseSelectionClick), this);
  m_connections.Connect(m_choiceTargetAnchor, wxEVT_COMMAND_CHOICE_SELECTED,
                        wxCommandEventHandler(AlignDlg::OnTargetAnchorSelected), this);
  m_connections.Connect(m_choiceTargetAxis, wxEVT_COMMAND_CHOICE_SELECTED,
                        wxCommandEventHandler(AlignDlg::OnTargetAxisSelected), this);
  m_connections.Connect(m_checkBoxTargetRevertNormals, wxEVT_COMMAND_CHECKBOX_CLICKED,
                        wxCommandEventHandler(AlignDlg::OnTargetRevertNormalsChecked), this);
  m_connections.Connect(m_buttonTargetUseSelection, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(AlignDlg::OnTargetUseSelectionClick), this);
  m_connections.Connect(m_toggleBtnEdit, wxEVT_COMMAND_TOGGLEBUTTON_CLICKED,
                        wxCommandEventHandler(AlignDlg::OnEditToggled), this);
  m_connections.Connect(m_toggleBtnSelectFace, wxEVT_COMMAND_TOGGLEBUTTON_CLICKED,
                        wxCommandEventHandler(AlignDlg::OnSelectFaceToggled), this);
  // The value texts have no wxTE_PROCESS_ENTER; their rows are made all the
  // same, for a derived window that turns it on.
  m_connections.Connect(m_textCtrlDistance, wxEVT_COMMAND_TEXT_ENTER,
                        wxCommandEventHandler(AlignDlg::OnValueEnter), this);
  m_connections.Connect(m_textCtrlRotation, wxEVT_COMMAND_TEXT_ENTER,
                        wxCommandEventHandler(AlignDlg::OnValueEnter), this);
  m_connections.Connect(m_buttonApply, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(AlignDlg::OnApplyClick), this);
  m_connections.Connect(m_buttonClose, wxEVT_COMMAND_BUTTON_CLICKED,
                        wxCommandEventHandler(AlignDlg::OnCloseClick), this);
}
