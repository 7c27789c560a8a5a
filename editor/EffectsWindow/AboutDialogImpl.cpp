// The effects editor's about box.
#include "EffectsWindow/AboutDialogImpl.h"

#include <wx/stattext.h>

#include "ParticlesSystem/EffectsManager.h"

AboutDialogImpl::AboutDialogImpl(wxWindow* parent)
    : AboutDialog(parent, kEffectsAboutDialogId, "About", wxDefaultPosition, wxSize(453, 170),
                  wxDEFAULT_DIALOG_STYLE) {}

void AboutDialogImpl::OnInitDialog(wxInitDialogEvent& event) {
  // The version of the binary effects file: major in the high half, minor
  // in the low half.
  const int major = CEffectsManager::kCurrentVersion >> 16;
  const int minor = CEffectsManager::kCurrentVersion & 0xFFFF;
  m_staticTextVersion->SetLabel(wxString::Format("Version %d.%d", major, minor));
  event.Skip();
}

void AboutDialogImpl::OnOk(wxCommandEvent& event) {
  Close(false);
  event.Skip();
}
