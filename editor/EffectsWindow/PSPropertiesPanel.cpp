// The effects editor's property notebook: its pages and the emitter they
// edit.
#include "EffectsWindow/PSPropertiesPanel.h"

#include <wx/aui/auibook.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>

#include "EffectsWindow/PSPropertiesAffector.h"
#include "EffectsWindow/PSPropertiesEmitter.h"
#include "EffectsWindow/PSPropertiesEmitterShape.h"
#include "EffectsWindow/PSPropertiesMaterial.h"
#include "EffectsWindow/PSPropertiesParticle.h"

// Builds a five-tab notebook whose holders start empty and puts an editing page into a holder only
// when something needs it. MakePage is the one place that creates a page: a tab change, a first
// paint, a page getter and the first emitter all end there, and repeated requests do nothing.
// SetEmitter stores the emitter before it makes or updates pages, so pages made early and pages
// made later show the same one. An empty emitter disables the holders and leaves what the pages
// show untouched.
PSPropertiesPanel::PSPropertiesPanel(wxWindow* parent) : PSPanel(parent) {
  // The order must match ETab, since the tab number indexes the captions and the holders and
  // selects the page to make.
  static const char* const kCaptions[kTabCount] = {"EmitterShape", "Emitter", "Particle", "Force Fields",
                                                   "Material"};
  m_notebook->BeginAddingPages();
  for (size_t tab = 0; tab < kTabCount; ++tab) {
    auto* holder = new wxPanel(m_notebook, wxID_ANY);
    holder->SetSizer(new wxBoxSizer(wxVERTICAL));
    // The page-change handler is bound only after the tabs are added, so the tab visible at the
    // start relies on its paint event to get its page.
    holder->Bind(wxEVT_PAINT, &PSPropertiesPanel::OnHolderPaint, this);
    m_holders[tab] = holder;
    m_notebook->AddPage(holder, kCaptions[tab], false);
  }
  m_notebook->EndAddingPages();
  m_notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &PSPropertiesPanel::OnPageChanged, this);
  // The force-field and material pages stay enabled; they change nothing
  // until they have an emitter.
  for (size_t tab = 0; tab < 3; ++tab) m_holders[tab]->Enable(false);
}

bool PSPropertiesPanel::IsPageMade(size_t tab) const {
  switch (tab) {
    case kShapeTab:
      return m_shapePage != nullptr;
    case kEmitterTab:
      return m_emitterPage != nullptr;
    case kParticleTab:
      return m_particlePage != nullptr;
    case kForceFieldsTab:
      return m_forceFieldsPage != nullptr;
    case kMaterialTab:
      return m_materialPage != nullptr;
    default:
      return false;
  }
}

void PSPropertiesPanel::MakePage(size_t tab) {
  // A holder gets one page at most: a second would replace the stored pointer while the first
  // stayed in the sizer.
  if (tab >= kTabCount || IsPageMade(tab)) return;
  wxWindow* holder = m_holders[tab];
  wxWindow* page = nullptr;
  switch (tab) {
    case kShapeTab:
      page = m_shapePage = new PSPropertiesEmitterShape(holder);
      if (m_shownEmitter) m_shapePage->SetEmitter(m_shownEmitter);
      break;
    case kEmitterTab:
      page = m_emitterPage = new PSPropertiesEmitter(holder);
      if (m_shownEmitter) m_emitterPage->SetEmitter(m_shownEmitter);
      break;
    case kParticleTab:
      page = m_particlePage = new PSPropertiesParticle(holder);
      if (m_shownEmitter) m_particlePage->SetEmitter(m_shownEmitter);
      break;
    case kForceFieldsTab:
      page = m_forceFieldsPage = new PSPropertiesAffector(holder);
      if (m_shownEmitter) m_forceFieldsPage->SetEmitter(m_shownEmitter);
      break;
    case kMaterialTab:
      page = m_materialPage = new PSPropertiesMaterial(holder);
      if (m_shownEmitter) m_materialPage->SetEmitter(m_shownEmitter);
      break;
    default:
      return;
  }
  // The holder may already have its final size, in which case no resize would come to place the
  // new page, so it is laid out here.
  holder->GetSizer()->Add(page, 1, wxEXPAND);
  holder->Layout();
}

PSPropertiesEmitterShape* PSPropertiesPanel::GetShapePage() {
  MakePage(kShapeTab);
  return m_shapePage;
}

PSPropertiesEmitter* PSPropertiesPanel::GetEmitterPage() {
  MakePage(kEmitterTab);
  return m_emitterPage;
}

PSPropertiesParticle* PSPropertiesPanel::GetParticlePage() {
  MakePage(kParticleTab);
  return m_particlePage;
}

PSPropertiesAffector* PSPropertiesPanel::GetForceFieldsPage() {
  MakePage(kForceFieldsTab);
  return m_forceFieldsPage;
}

PSPropertiesMaterial* PSPropertiesPanel::GetMaterialPage() {
  MakePage(kMaterialTab);
  return m_materialPage;
}

void PSPropertiesPanel::OnPageChanged(wxAuiNotebookEvent& event) {
  const int tab = m_notebook->GetSelection();
  if (tab != wxNOT_FOUND) MakePage(static_cast<size_t>(tab));
  event.Skip();
}

// The selected tab's holder painted for the first time: its page is made
// once the paint is over.
void PSPropertiesPanel::OnHolderPaint(wxPaintEvent& event) {
  // A paint handler has to create a wxPaintDC even when it draws nothing; on Windows the area
  // would otherwise stay invalid and paint events would keep coming.
  wxPaintDC dc(static_cast<wxWindow*>(event.GetEventObject()));
  // Several paints can arrive before the deferred call runs; each queues its own, and MakePage
  // ignores all but the first.
  for (size_t tab = 0; tab < kTabCount; ++tab)
    if (m_holders[tab] == event.GetEventObject() && !IsPageMade(tab))
      CallAfter([this, tab] { MakePage(tab); });
}

void PSPropertiesPanel::SetEmitter(const cindel::CEmitterInstancePtr& emitter) {
  m_pagesEnabled = static_cast<bool>(emitter);
  if (emitter) {
    // Set ahead of MakePage, which hands this emitter to the page it creates.
    m_shownEmitter = emitter;
    // The keyframe dialogs and the effects camera read the emitter through
    // the particle page.
    MakePage(kParticleTab);
    if (m_shapePage != nullptr) m_shapePage->SetEmitter(emitter);
    if (m_emitterPage != nullptr) m_emitterPage->SetEmitter(emitter);
    // Needs no null test, unlike its neighbours, because the particle page was made just above if
    // it was missing.
    m_particlePage->SetEmitter(emitter);
    if (m_forceFieldsPage != nullptr) m_forceFieldsPage->SetEmitter(emitter);
    if (m_materialPage != nullptr) m_materialPage->SetEmitter(emitter);
  }
  // Disabling a holder also disables the page inside it, and covers tabs that have no page yet.
  for (wxWindow* holder : m_holders) holder->Enable(m_pagesEnabled);
  m_emitter = emitter;
}
