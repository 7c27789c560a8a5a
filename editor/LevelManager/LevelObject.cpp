// The level object's answers to the property grids.
#include "LevelManager/LevelObject.h"

#include <algorithm>
#include <vector>

#include "Components/TextProperties.h"

int CLevelObject::GetEnumValueIndex(CEnumProperty* pProperty) const {
  const bool listed = pProperty->IsObjectList() || (pProperty->IsList() && pProperty->IsArrayLabels());
  if (!listed) return pProperty->GetValueIndex();
  std::vector<wxString> choices = pProperty->GetLabels();
  // Templates do not know their parent template yet: none is passed.
  pProperty->GetListChoices(choices, m_pTemplate, nullptr);
  const auto found = std::find(choices.begin(), choices.end(), pProperty->GetValue());
  return found == choices.end() ? -1 : static_cast<int>(found - choices.begin());
}
