// The effects window's export panel.
#include "EffectsWindow/EffectsExportPanel.h"

#include <wx/radiobut.h>

#include "ParticleSystem_CQE/EffectsManagerCQE.h"

// Binds the four radio buttons straight to two flags of the effects manager. Opening the panel
// copies the flags to the buttons, and each click writes its flag back at once, so there is
// nothing to apply or cancel. Without a manager clicks change nothing.
EffectsExportPanel::EffectsExportPanel(wxWindow* parent)
    : ExportPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(347, 91), wxTAB_TRAVERSAL) {}

// SetValue on a radio button sends no event, so showing the flags does not write them back through
// the handlers.
void EffectsExportPanel::UpdateControls() {
  const CEffectsManagerCQE* manager = CEffectsManagerCQE::GetSingleton();
  if (manager == nullptr) return;
  // With ZUp true the first button is cleared and the second set.
  m_radioYUp->SetValue(!manager->ZUp);
  m_radioZUp->SetValue(manager->ZUp);
  m_radioCm->SetValue(manager->ExportCm);
  m_radioMeters->SetValue(!manager->ExportCm);
}

void EffectsExportPanel::OnInitDialog(wxInitDialogEvent& event) {
  (void)event;
  // Reads the flags afresh each time, so changes made elsewhere show.
  UpdateControls();
}

void EffectsExportPanel::OnAxesYUp(wxCommandEvent& event) {
  (void)event;
  if (CEffectsManagerCQE* manager = CEffectsManagerCQE::GetSingleton()) manager->ZUp = false;
}

void EffectsExportPanel::OnAxesZUp(wxCommandEvent& event) {
  (void)event;
  if (CEffectsManagerCQE* manager = CEffectsManagerCQE::GetSingleton()) manager->ZUp = true;
}

void EffectsExportPanel::OnUnitsCm(wxCommandEvent& event) {
  (void)event;
  if (CEffectsManagerCQE* manager = CEffectsManagerCQE::GetSingleton()) manager->ExportCm = true;
}

void EffectsExportPanel::OnUnitsMeters(wxCommandEvent& event) {
  (void)event;
  if (CEffectsManagerCQE* manager = CEffectsManagerCQE::GetSingleton()) manager->ExportCm = false;
}
