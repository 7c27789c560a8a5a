// A named, ordered set of properties: one component of a template or level
// object, or one element of an array property.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

#include "Components/BaseProperty.h"

class CPropertiesContainer {
 public:
  // Named after the process-wide counter, which it advances.
  CPropertiesContainer();
  explicit CPropertiesContainer(const wxString& name);
  // Deep copy: same name, serial, reserved value and owner, unlinked copies of
  // every property named after this container.
  CPropertiesContainer(const CPropertiesContainer& source);
  CPropertiesContainer& operator=(const CPropertiesContainer&) = delete;
  virtual ~CPropertiesContainer();

  const wxString& GetName() const { return m_name; }
  int GetSerial() const { return m_serial; }
  int GetReserved() const { return m_reserved; }
  const std::vector<CBaseProperty*>& GetProperties() const { return m_properties; }
  CBaseProperty* GetOwner() const { return m_pOwner; }

  // Takes ownership.
  void AddProperty(CBaseProperty* property);
  // Gives ownership back: takes the property out without destroying it;
  // false when the container does not hold it.
  bool RemoveProperty(CBaseProperty* property);
  // The array property holding this container as an element, or null; marks
  // every property built-in when the owner is.
  void SetOwner(CBaseProperty* owner);
  // By name, among the properties whose component text is this container's name.
  CBaseProperty* FindProperty(const wxString& name) const;
  CBaseProperty* FindPropertyByName(const wxString& name) const;
  CArrayProperty* GetArrayProperty(const wxString& name) const;
  CBaseProperty* FindPropertyWithFlags(uint32_t low, uint32_t high) const;
  // A deep copy owned by newOwner (an array property).
  CPropertiesContainer* CreateArrayElement(CBaseProperty* newOwner) const;

  // The element class of an array, folder + "/Container" + name + ".h"; false
  // when it cannot be written.
  bool WriteHeader(const wxString& folder) const;
  // The label enums of the exported EXPORT_LIST properties.
  void WriteEnums(std::string& out) const;

  void Serialize(CMemoryStream& stream) const;
  // Replaces the contents from a record; false when a property record in it
  // cannot be read (the properties read so far are kept, the rest is lost).
  bool Deserialize(CMemoryStream& stream);

  static void ResetIdCounter();
  static int GetIdCounter();

  DECLARE_PROPERTY_POOL(CPropertiesContainer);

 private:
  void DeleteProperties();

  wxString m_name;
  std::vector<CBaseProperty*> m_properties;
  int m_serial;
  int m_reserved;
  CBaseProperty* m_pOwner;
};
