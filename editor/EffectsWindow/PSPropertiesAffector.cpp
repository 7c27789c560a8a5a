// The force-field page and the tabs of the emitter's fields.
#include "EffectsWindow/PSPropertiesAffector.h"

#include <vector>

#include <wx/aui/auibook.h>

#include "EffectsWindow/PSPropertiesAttraction.h"
#include "EffectsWindow/PSPropertiesGravity.h"
#include "EffectsWindow/PSPropertiesRotation.h"

namespace {

// Keeps a notebook of tabs in step with an emitter's force fields, where each page edits the field
// it holds. SetEmitter picks the fields that can have a tab, then either hands them to the tabs
// already there or builds the tabs again. Adding runs from the emitter to the notebook through
// AddField, while OnPageClose runs from the page to its field and then to the emitter. The three
// kinds are spelled out in both helpers that switch on a page, in AppendFieldPage, in SetEmitter's
// filter and in OnPageClose, so a new kind has to be added to all of them.
bool PageKindMatches(wxWindow* page, int type) {
  switch (type) {
    case cindel::EFF_ATTRACTION:
      return dynamic_cast<PSPropertiesAttraction*>(page) != nullptr;
    case cindel::EFF_GRAVITY:
      return dynamic_cast<PSPropertiesGravity*>(page) != nullptr;
    case cindel::EFF_ROTATION:
      return dynamic_cast<PSPropertiesRotation*>(page) != nullptr;
    default:
      return false;
  }
}

}  // namespace

PSPropertiesAffector::PSPropertiesAffector(wxWindow* parent) : ForceFields(parent) {}

// The field's type decides the static_cast, so getType must agree with the object's real class.
// The notebook is the new page's parent and deletes it with its tab. False means that no tab was
// added, and AddField then leaves the selection alone.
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

// The field must not be null, since its type is read at once; SetEmitter filters out null fields
// before it calls this. The page arrives as a plain wxWindow, so a dynamic_cast checks its class
// before the field is handed over.
bool PSPropertiesAffector::ShowFieldInPage(wxWindow* page, const cindel::IForceFieldPtr& field) {
  switch (field->getType()) {
    case cindel::EFF_ATTRACTION:
      if (auto* attraction = dynamic_cast<PSPropertiesAttraction*>(page)) {
        attraction->SetField(static_cast<cindel::CFFAttraction*>(field.get()));
        return true;
      }
      return false;
    case cindel::EFF_GRAVITY:
      if (auto* gravity = dynamic_cast<PSPropertiesGravity*>(page)) {
        gravity->SetField(static_cast<cindel::CFFGravity*>(field.get()));
        return true;
      }
      return false;
    case cindel::EFF_ROTATION:
      if (auto* rotation = dynamic_cast<PSPropertiesRotation*>(page)) {
        rotation->SetField(static_cast<cindel::CFFRotation*>(field.get()));
        return true;
      }
      return false;
    default:
      return false;
  }
}

// A null emitter gives an empty list, so existing tabs are deleted, and with no tabs there is
// nothing to do.
void PSPropertiesAffector::SetEmitter(const cindel::CEmitterInstancePtr& emitter) {
  m_emitter = emitter;
  // The fields that have a tab, in the emitter's order.
  std::vector<cindel::IForceFieldPtr> fields;
  if (m_emitter)
    for (const cindel::IForceFieldPtr& field : m_emitter->getForceFields())
      if (field && (field->getType() == cindel::EFF_ATTRACTION || field->getType() == cindel::EFF_GRAVITY ||
                    field->getType() == cindel::EFF_ROTATION))
        fields.push_back(field);
  // Tabs of the same kinds in the same order only take the fields' values.
  bool sameTabs = fields.size() == m_notebook->GetPageCount();
  // Kinds are compared by position: tabs Attraction, Gravity against fields Gravity, Attraction
  // fail at tab 0 and are rebuilt. Equal counts, tested first, keep GetPage in range.
  for (size_t tab = 0; sameTabs && tab < fields.size(); ++tab)
    sameTabs = PageKindMatches(m_notebook->GetPage(tab), fields[tab]->getType());
  if (sameTabs) {
    // The result can be ignored because every page has just been matched to its field's kind.
    for (size_t tab = 0; tab < fields.size(); ++tab) ShowFieldInPage(m_notebook->GetPage(tab), fields[tab]);
    return;
  }
  // Deleting and adding tabs may move the selection of the notebook this
  // page sits in.
  // The page sits in the property notebook's tab, or in a panel there.
  auto* outer = dynamic_cast<wxAuiNotebook*>(GetParent());
  if (outer == nullptr && GetParent() != nullptr)
    outer = dynamic_cast<wxAuiNotebook*>(GetParent()->GetParent());
  const int selected = outer != nullptr ? outer->GetSelection() : wxNOT_FOUND;
  Freeze();
  // Deleting from the last tab down keeps the remaining indexes valid. DeletePage sends no
  // page-close event, so OnPageClose does not run and the fields stay in the emitter.
  for (size_t tab = m_notebook->GetPageCount(); tab > 0; --tab) m_notebook->DeletePage(tab - 1);
  for (const cindel::IForceFieldPtr& field : fields) AppendFieldPage(field);
  Thaw();
  if (outer != nullptr && selected != wxNOT_FOUND && outer->GetSelection() != selected)
    outer->SetSelection(selected);
}

// Callers check m_emitter first, as it is used here without a test.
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
  // The emitter creates the rotation field itself, whereas the other two kinds are made with new;
  // all three then go through AddField.
  if (m_emitter)
    AddField(m_emitter->createRotation(orvane::core::vector3df(5.f, 5.f, 5.f),
                                       orvane::core::vector3df(5.f, 5.f, 5.f),
                                       orvane::core::vector3df(0.f, 0.f, 0.f), 0.0f, 1.0f));
  event.Skip();
}

// The close event comes before the tab is deleted, so the page can still be asked for its field. A
// negative index gives a null page, on which all three casts fail and nothing is removed.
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
