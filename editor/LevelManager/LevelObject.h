// A level object, as far as the property grids need one: its template and
// the value index it gives an enumeration property.
#pragma once

class CEnumProperty;
class CGameObjectTemplate;

// Levels cannot be loaded yet: an object knows only the template it was made
// from (none when made without one).
class CLevelObject {
 public:
  explicit CLevelObject(CGameObjectTemplate* pTemplate = nullptr) : m_pTemplate(pTemplate) {}
  CLevelObject(const CLevelObject&) = delete;
  CLevelObject& operator=(const CLevelObject&) = delete;

  CGameObjectTemplate* GetTemplate() const { return m_pTemplate; }
  // With OBJECT_LIST, or LIST together with ARRAY_LABELS, the position of the
  // property's value text in the choice list the template gives (-1 when
  // absent); otherwise the property's own value index.
  int GetEnumValueIndex(CEnumProperty* pProperty) const;

 private:
  CGameObjectTemplate* m_pTemplate;
};
