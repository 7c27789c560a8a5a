/*
 * Connects the snap dialog's controls to the snap manager and the editor settings. UpdateControls
 * reads both and sets the controls, while OnCheck and OnChoice write the user's changes back.
 * SnapBoxes is the one table that ties check boxes to kind bits, so reading and writing use the
 * same pairs.
 */
#include "LevelWindow/SnapDialog.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/choice.h>
#include <wx/tglbtn.h>

#include "LevelWindow/SnapManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindowServices.h"

CSnapDialog::CSnapDialog(wxWindow* parent, wxWindowID id, const wxString& title)
    : SnapDlg(parent, id, title, wxDefaultPosition, wxSize(289, 341),
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP | wxCLIP_CHILDREN) {
  // The dialog cannot be resized: where the toolkit's controls need more
  // room than 289 x 341 (taller check boxes), it grows so that the grid
  // point box, the subdivision and OK stay within reach.
  const wxSize needed = GetSizer()->GetMinSize();
  const wxSize client = GetClientSize();
  if (needed.x > client.x || needed.y > client.y) {
    SetClientSize(wxSize(std::max(needed.x, client.x), std::max(needed.y, client.y)));
    Layout();
  }
}

std::array<CSnapDialog::SSnapBox, 9> CSnapDialog::SnapBoxes() const {
  return {{{m_checkBoxVertex, ESK_VERTEX},
           {m_checkBoxEdge, ESK_EDGE},
           {m_checkBoxEdgeMidpoint, ESK_EDGE_MIDPOINT},
           {m_checkBoxEdgeEndpoint, ESK_EDGE_ENDPOINT},
           {m_checkBoxFace, ESK_FACE},
           {m_checkBoxFaceCenter, ESK_FACE_CENTER},
           {m_checkBoxPivot, ESK_PIVOT},
           {m_checkBoxBoundingBox, ESK_BOUNDING_BOX},
           {m_checkBoxGridPoint, ESK_GRID_POINT}}};
}

int CSnapDialog::SubdivisionOfUnits(int units) {
  if (units < 1) return wxNOT_FOUND;
  int selection = 0;
  // For 8 units, rest runs through 4, 2 and 1, giving entry 3; 2048 gives 11, and 4096 gives 12,
  // which has no entry. A value between powers of two falls to the lower one: 3 gives entry 1,
  // like 2.
  for (int rest = units / 2; rest != 0; rest /= 2) ++selection;
  // Twelve entries: "1024 units" (2048) is the last one.
  return selection < 12 ? selection : wxNOT_FOUND;
}

void CSnapDialog::UpdateControls() {
  const int kinds = CMainWindowServices::GetInstance()->GetSnapManager()->GetEnabledKinds();
  // In wxWidgets SetValue sends no event, so filling the boxes does not run OnCheck halfway
  // through.
  for (const SSnapBox& row : SnapBoxes()) row.box->SetValue((kinds & row.kind) != 0);
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  m_toggleBtnEnableSnap->SetValue(settings->IsSnapMovement());
  m_choiceGridSubdivision->SetSelection(SubdivisionOfUnits(settings->GetSnapMovementUnits()));
}

void CSnapDialog::OnCheck(wxCommandEvent&) {
  int kinds = 0;
  // Adding works like combining bits as long as no two boxes share one.
  for (const SSnapBox& row : SnapBoxes())
    if (row.box->GetValue()) kinds += row.kind;
  CMainWindowServices::GetInstance()->GetSnapManager()->SetEnabledKinds(kinds);
  CEditorProperties::GetSingleton()->SetSnapMovement(m_toggleBtnEnableSnap->GetValue());
}

void CSnapDialog::OnChoice(wxCommandEvent&) {
  const int selection = m_choiceGridSubdivision->GetSelection();
  if (selection == wxNOT_FOUND) return;
  // The inverse of SubdivisionOfUnits: entry 3 stores 8. The remainder keeps the shift within the
  // width of an int.
  CEditorProperties::GetSingleton()->SetSnapMovementUnits(1 << (selection % 32));
}
