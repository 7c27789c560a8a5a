// The animation-selector library's dummies page: the two drawing switches
// and the dummies' property window.
#include "Library_AnimationSelector/ASL_DummiesWindow.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>

#include "Library_AnimationSelector/ASL_DummiesModel.h"
#include "Library_AnimationSelector/ASL_PropertiesGridManager.h"
#include "Library_AnimationSelector/ASL_PropertiesWindow.h"

// Stacks two check boxes above a property window and passes each box's state to the dummies model
// when it is clicked. ShowProperty is the separate way in for data: it hands one property and its
// owner to the window's grid manager. The model is kept as a raw pointer that is not deleted here,
// so it must outlive the page; a null model leaves the boxes without effect.
CASL_DummiesWindow::CASL_DummiesWindow(CASL_DummiesModel* model, wxWindow* parent, wxWindowID id, long style)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(-1, 400), style), m_pModel(model) {
  m_pProperties = new CASL_PropertiesWindow(this, ID_PROPERTIES);
  m_pShow = new wxCheckBox(this, ID_SHOW, "Show dummies");
  m_pDepthTest = new wxCheckBox(this, ID_DEPTH_TEST, "Enable Depth Test");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_pShow, 0, wxALL, 2);
  sizer->Add(m_pDepthTest, 0, wxALL, 2);
  // The only item with a proportion, so the property window takes all the height the boxes leave.
  sizer->Add(m_pProperties, 1, wxEXPAND);
  SetSizer(sizer);
  m_pShow->Bind(wxEVT_CHECKBOX, &CASL_DummiesWindow::OnShowDummies, this);
  m_pDepthTest->Bind(wxEVT_CHECKBOX, &CASL_DummiesWindow::OnDepthTest, this);
}

void CASL_DummiesWindow::ShowProperty(CLevelObject* owner, CBaseProperty* property) {
  m_pProperties->GetGridManager()->ShowProperty(property, owner);
}

void CASL_DummiesWindow::OnShowDummies(wxCommandEvent& event) {
  if (m_pModel != nullptr) m_pModel->SetShowDummies(event.IsChecked());
  // Skipping lets the event go on to further handlers after the model has changed.
  event.Skip();
}

void CASL_DummiesWindow::OnDepthTest(wxCommandEvent& event) {
  if (m_pModel != nullptr) m_pModel->SetDummiesDepthTest(event.IsChecked());
  event.Skip();
}
