// The force-field page and the tabs of the emitter's fields.
#include "EffectsWindow/PSPropertiesAffector.h"

#include <wx/aui/auibook.h>

#include "EffectsWindow/PSPropertiesAttraction.h"
#include "EffectsWindow/PSPropertiesGravity.h"
#include "EffectsWindow/PSPropertiesRotation.h"

PSPropertiesAffector::PSPropertiesAffector(wxWindow* parent) : ForceFields(parent) {}

bool PSPropertiesAffector::AppendFieldPage(const cindel::IForceFieldPtr& field) {
  if (!field) return false;
  switch (field->getType()) {
    case cindel::EFF_ATTRACTION:
      return m_notebook->AddPage(
          new PSPropertiesAttraction(m_notebook, static_cast<cindel::CFFAttraction*>(field.get())),
          "Attraction", false);
    case cindel::EFF_GRAVITY:
      return m_notebook->AddPage(
          new PSPropertiesGravity(m_notebook, static_cast<cindel::CFFGravity*>(field.get())), "Gravity",
          false);
    case cindel::EFF_ROTATION:
      return m_notebook->AddPage(
          new PSPropertiesRotation(m_notebook, static_cast<cindel::CFFRotation*>(field.get())), "Rotation",
          false);
    default:
      return false;
  }
}

void PSPropertiesAffector::SetEmitter(const cindel::CEmitterInstancePtr& emitter) {
  // Deleting and adding tabs may move the selection of the notebook this
  // page sits in.
  auto* outer = dynamic_cast<wxAuiNotebook*>(GetParent());
  const int selected = outer != nullptr ? outer->GetSelection() : wxNOT_FOUND;
  m_emitter = emitter;
  Freeze();
  for (size_t tab = m_notebook->GetPageCount(); tab > 0; --tab) m_notebook->DeletePage(tab - 1);
  if (m_emitter)
    for (const cindel::IForceFieldPtr& field : m_emitter->getForceFields()) AppendFieldPage(field);
  Thaw();
  if (outer != nullptr && selected != wxNOT_FOUND && outer->GetSelection() != selected)
    outer->SetSelection(selected);
}

void PSPropertiesAffector::AddField(const cindel::IForceFieldPtr& field) {
  m_emitter->addForceField(field);
  if (AppendFieldPage(field)) m_notebook->SetSelection(m_notebook->GetPageCount() - 1);
}

void PSPropertiesAffector::OnAddAttraction(wxCommandEvent& event) {
  if (m_emitter)
    AddField(cindel::IForceFieldPtr(
        new cindel::CFFAttraction(orvane::core::vector3df(0.f, 0.f, 0.f), 1.0f, true, true, true, true)));
  event.Skip();
}

void PSPropertiesAffector::OnAddGravity(wxCommandEvent& event) {
  if (m_emitter)
    AddField(cindel::IForceFieldPtr(
        new cindel::CFFGravity(orvane::core::vector3df(0.f, -0.03f, 0.f), 0.0f, 1.0f)));
  event.Skip();
}

void PSPropertiesAffector::OnAddRotation(wxCommandEvent& event) {
  if (m_emitter)
    AddField(m_emitter->createRotation(orvane::core::vector3df(5.f, 5.f, 5.f),
                                       orvane::core::vector3df(5.f, 5.f, 5.f),
                                       orvane::core::vector3df(0.f, 0.f, 0.f), 0.0f, 1.0f));
  event.Skip();
}

void PSPropertiesAffector::OnPageClose(wxAuiNotebookEvent& event) {
  const int tab = event.GetSelection();
  wxWindow* page = tab >= 0 ? m_notebook->GetPage(static_cast<size_t>(tab)) : nullptr;
  cindel::IForceFieldPtr field;
  if (auto* attraction = dynamic_cast<PSPropertiesAttraction*>(page)) field = attraction->GetField();
  if (auto* gravity = dynamic_cast<PSPropertiesGravity*>(page)) field = gravity->GetField();
  if (auto* rotation = dynamic_cast<PSPropertiesRotation*>(page)) field = rotation->GetField();
  if (m_emitter && field) m_emitter->removeForceField(field);
  event.Skip();
}
