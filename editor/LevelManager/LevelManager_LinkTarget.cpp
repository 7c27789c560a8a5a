// Setting a link's target by clicking it in link mode.
#include <wx/event.h>

#include "Components/BaseProperty.h"
#include "Components/TextProperties.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"

bool CLevelManager::CanLinkTo(CLevelObject* target) const {
  // Without a source and a link there is nothing to link from.
  if (target == nullptr || m_pLinkObject == nullptr || m_pLinkProperty == nullptr) return false;
  const CGameObjectTemplate* targetTemplate = target->GetTemplate();
  const std::vector<wxString>& labels = m_pLinkProperty->GetLabels();
  bool accepted = labels.empty() && targetTemplate != nullptr;
  for (const wxString& label : labels) {
    if (label == "*" || (targetTemplate != nullptr && targetTemplate->GetName() == label)) {
      accepted = true;
      break;
    }
  }
  if (!accepted || target == m_pLinkObject) return false;
  if (const CGameObjectTemplate* source = m_pLinkObject->GetTemplate())
    for (const CBaseProperty* property : source->GetProperties())
      if (IsLinkProperty(property) && static_cast<const CObjectProperty*>(property)->GetValue() == target->GetId())
        return false;
  return true;
}

void CLevelManager::SetLinkTarget(CLevelObject* target) {
  if (target == nullptr || m_pLinkObject == nullptr || m_pLinkProperty == nullptr) return;
  CLevelObject* source = m_pLinkObject;
  CBaseProperty* changed = source->SetPropertyValue(m_pLinkProperty->GetName(), m_pLinkProperty->GetComponentName(),
                                                    wxString::Format("%d", target->GetId()), false);
  if (CSelectionManager* selection = CSelectionManager::GetSingleton())
    selection->NotifyPropertyChanged(source, changed ? changed : m_pLinkProperty, this);
  // The next free link of the source, or the end of link mode; without a
  // canvas to carry it on, link mode ends here.
  if (CLevelCanvas* canvas = GetActiveLevelCanvas()) {
    wxCommandEvent event;
    canvas->OnMenuAddLink(event);
  } else {
    SetAddLinkMode(false);
  }
  RefreshLinks(nullptr);
}
