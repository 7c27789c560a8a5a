// The group built-in ("BuiltinGroup"): whether the group goes into the game's
// level file, and the list of its object's children that the level file
// carries for it.
#pragma once

#include "LevelManager/BuiltinObjects/BuiltinObject.h"

class CMemoryStream;

class CGroupObject : public IBuiltinObject {
 public:
  explicit CGroupObject(int ownerId) : IBuiltinObject(ownerId) {}

  // "Export" (a bool) sets the export flag; other names are ignored.
  void OnPropertyChanged(CBaseProperty* property) override;
  bool IsExported() const { return m_exported; }
  // The owner (looked up by id in the level) writes its child count and then
  // each child's id, 32 bits each. An owner not in the level writes a count
  // of 0.
  virtual void WriteChildIds(CMemoryStream& stream) const;

 private:
  bool m_exported = false;
};
