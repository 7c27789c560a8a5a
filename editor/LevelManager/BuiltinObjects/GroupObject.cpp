// The group built-in: its export flag and the child ids it writes into the
// game's level file.
#include "LevelManager/BuiltinObjects/GroupObject.h"

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "IO/MemoryStream.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"

void CGroupObject::OnPropertyChanged(CBaseProperty* property) {
  if (property == nullptr || property->GetName() != "Export" || !property->IsBool()) return;
  m_exported = property->AsBool()->GetValue();
}

void CGroupObject::WriteChildIds(CMemoryStream& stream) const {
  CLevelManager* level = CLevelManager::GetSingleton();
  const CLevelObject* owner = level != nullptr ? level->GetObjectById(GetOwnerId()) : nullptr;
  if (owner == nullptr) {
    // A count the game can read past, rather than a missing block.
    stream.WriteInt(0);
    return;
  }
  stream.WriteInt(static_cast<int>(owner->GetChildren().size()));
  for (const CLevelObject* child : owner->GetChildren()) stream.WriteInt(child->GetId());
}
