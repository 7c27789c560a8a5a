// Components of the components library: id, creation order and properties.
#include "GameObjects/ComponentTemplate.h"

#include <algorithm>
#include <string>

#include "Components/BaseProperty.h"
#include "tbx/core/hash.h"

namespace {
// Creation numbers of the current library load; GUI thread only.
int sOrderCounter = 0;
}  // namespace

CComponentTemplate::CComponentTemplate(const wxString& name, bool builtin)
    : m_name(name), m_builtin(builtin), m_mustExpand(false), m_id(ComputeId(name)), m_order(sOrderCounter++) {
  m_properties.reserve(32);
}

CComponentTemplate::~CComponentTemplate() {
  for (CBaseProperty* property : m_properties) delete property;
}

int32_t CComponentTemplate::ComputeId(const wxString& name) {
  // The game hashes as many bytes of the narrow name as the name has
  // characters; ids of names beyond ASCII depend on that, so keep it.
  std::string narrow = name.utf8_string();
  size_t count = std::min(narrow.size(), static_cast<size_t>(name.length()));
  return tbx::NameHash(std::string_view(narrow.data(), count));
}

void CComponentTemplate::ResetOrderCounter() { sOrderCounter = 0; }

void CComponentTemplate::AddProperty(CBaseProperty* property) {
  if (property == nullptr) return;
  // Vectors grow by doubling already; the first reservation is in the constructor.
  m_properties.push_back(property);
  if (m_builtin) property->MarkBuiltin();
}

bool CComponentTemplate::RemoveProperty(CBaseProperty* property) {
  auto found = std::find(m_properties.begin(), m_properties.end(), property);
  if (found == m_properties.end()) return false;
  m_properties.erase(found);
  return true;
}
