// The snap settings' dialog form: its controls, their layout and connections.
#include "Forms/SnapDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/tglbtn.h>

// Builds the snap dialog: an enable toggle, a box of snap types with a grid row at its end, and an
// OK button. The toggle and the nine check boxes all report to one handler, while the grid choice
// has its own. The event rows come after the layout, and the dialog keeps its given size.
SnapDlg::SnapDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                 long style)
    : wxDialog(parent, id, title, pos, size, style) {
  SetSizeHints(wxDefaultSize, wxDefaultSize);

  auto* sizerTop = new wxBoxSizer(wxVERTICAL);
  m_toggleBtnEnableSnap = new wxToggleButton(this, wxID_ANY, "Enable Snap", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerTop, m_toggleBtnEnableSnap, 0, wxALL, 5);

  // The static box is made before the check boxes, which are its siblings as children of the
  // dialog; the toolkit wants the box created first in that case.
  auto* sizerType = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "Snap Type"), wxVERTICAL);
  auto addCheckBox = [&](const wxString& label) {
    auto* box = new wxCheckBox(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0);
    FormAdd(sizerType, box, 0, wxALL, 5);
    return box;
  };
  m_checkBoxVertex = addCheckBox("Vertex");
  m_checkBoxEdge = addCheckBox("Edge");
  m_checkBoxEdgeMidpoint = addCheckBox("Edge Midpoint");
  m_checkBoxEdgeEndpoint = addCheckBox("Edge Endpoint");
  m_checkBoxFace = addCheckBox("Face");
  m_checkBoxFaceCenter = addCheckBox("Face Center");
  m_checkBoxPivot = addCheckBox("Pivot");
  m_checkBoxBoundingBox = addCheckBox("Bounding Box");

  auto* sizerGrid = new wxBoxSizer(wxHORIZONTAL);
  m_checkBoxGridPoint = new wxCheckBox(this, wxID_ANY, "Grid Point", wxDefaultPosition, wxDefaultSize, 0);
  FormAdd(sizerGrid, m_checkBoxGridPoint, 0, wxALL | wxALIGN_CENTER, 5);
  // Entry 0 is a caption, not a size. From 1 on, index n stands for 2 to the power n - 1 units: 1
  // is 1 unit, 5 is 16, 11 is 1024. An entry put in between would shift this.
  const wxString subdivisions[] = {"Grid Subdivision", "1 Unit",    "2 Units",   "4 Units",
                                   "8 Units",          "16 Units",  "32 units",  "64 units",
                                   "128 units",        "256 Units", "512 units", "1024 units"};
  m_choiceGridSubdivision =
      new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 12, subdivisions, wxCLIP_CHILDREN);
  m_choiceGridSubdivision->SetSelection(0);
  FormAdd(sizerGrid, m_choiceGridSubdivision, 0, wxALL | wxALIGN_CENTER, 5);
  FormAdd(sizerType, sizerGrid, 1, wxEXPAND, 5);
  FormAdd(sizerTop, sizerType, 0, wxALL | wxEXPAND, 5);

  m_sizerButtons = new wxStdDialogButtonSizer();
  // The stock id gives the button its label and its place in the button sizer, and lets the dialog
  // close itself on OK without an event row. Realize has to follow AddButton, as it arranges the
  // buttons added so far.
  m_buttonOk = new wxButton(this, wxID_OK);
  m_sizerButtons->AddButton(m_buttonOk);
  m_sizerButtons->Realize();
  FormAdd(sizerTop, m_sizerButtons, 0, wxALL | wxEXPAND, 5);

  FormSetSizer(this, sizerTop, false, true);

  m_connections.Connect(m_toggleBtnEnableSnap, wxEVT_COMMAND_TOGGLEBUTTON_CLICKED,
                        wxCommandEventHandler(SnapDlg::OnSnapChecked), this);
  // A check box left out of this list would still show and toggle, but its clicks would not reach
  // the handler. The handler must look at the event's object or read the boxes again to know what
  // changed.
  for (wxCheckBox* box : {m_checkBoxVertex, m_checkBoxEdge, m_checkBoxEdgeMidpoint, m_checkBoxEdgeEndpoint,
                          m_checkBoxFace, m_checkBoxFaceCenter, m_checkBoxPivot, m_checkBoxBoundingBox,
                          m_checkBoxGridPoint})
    m_connections.Connect(box, wxEVT_COMMAND_CHECKBOX_CLICKED, wxCommandEventHandler(SnapDlg::OnSnapChecked),
                          this);
  m_connections.Connect(m_choiceGridSubdivision, wxEVT_COMMAND_CHOICE_SELECTED,
                        wxCommandEventHandler(SnapDlg::OnGridSubdivisionSelected), this);
}
