// The level object's list of built-in parts.
#include "LevelManager/LevelObject.h"

// The list takes ownership of the object; a null is ignored.
void CLevelObject::AddBuiltinObject(IBuiltinObject* object) {
  if (object != nullptr) m_builtinObjects.emplace_back(object);
}

// The first match in order of adding wins; the list keeps ownership.
IBuiltinObject* CLevelObject::GetBuiltinObject(const wxString& componentName) const {
  for (const std::unique_ptr<IBuiltinObject>& object : m_builtinObjects)
    if (object->GetComponentName() == componentName) return object.get();
  return nullptr;
}
