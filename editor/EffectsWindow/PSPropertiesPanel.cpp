// The effects editor's particle property notebook: the effect and emitter
// being edited.
#include "EffectsWindow/PSPropertiesPanel.h"

#include <wx/aui/auibook.h>

PSPropertiesPanel::PSPropertiesPanel(wxWindow* parent) : PSPanel(parent) { SetEmitter(cindel::CEmitterInstancePtr()); }

void PSPropertiesPanel::SetEmitter(const cindel::CEmitterInstancePtr& emitter) {
  m_pagesEnabled = static_cast<bool>(emitter);
  for (size_t page = 0; page < m_notebook->GetPageCount(); ++page) m_notebook->GetPage(page)->Enable(m_pagesEnabled);
  m_emitter = emitter;
}
