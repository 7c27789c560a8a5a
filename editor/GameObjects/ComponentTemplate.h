// A component of the components library: a named, ordered set of property
// definitions from which templates take their properties.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

class CBaseProperty;

class CComponentTemplate {
 public:
  // Computes the id from the name and takes the next creation number.
  CComponentTemplate(const wxString& name, bool builtin);
  ~CComponentTemplate();
  CComponentTemplate(const CComponentTemplate&) = delete;
  CComponentTemplate& operator=(const CComponentTemplate&) = delete;

  // The 31-bit id of a component name, as templates, the binary library and
  // the generated headers identify the component.
  static int32_t ComputeId(const wxString& name);
  // Restarts the creation numbers at 0 (at the start of every library load).
  static void ResetOrderCounter();

  const wxString& GetName() const { return m_name; }
  const std::vector<CBaseProperty*>& GetProperties() const { return m_properties; }
  int32_t GetId() const { return m_id; }
  int GetOrder() const { return m_order; }
  bool IsBuiltin() const { return m_builtin; }
  bool MustExpand() const { return m_mustExpand; }
  void SetMustExpand(bool mustExpand) { m_mustExpand = mustExpand; }

  // Takes ownership. A built-in component marks the property, and every
  // property of every element of an array property, with SYNC_BUILTIN.
  void AddProperty(CBaseProperty* property);
  // Takes the property out of the component without destroying it; false
  // when the component does not hold it.
  bool RemoveProperty(CBaseProperty* property);

  // The component's game-side class, folder + "/Component" + name + ".h";
  // false when it cannot be written.
  bool WriteHeader(const wxString& folder) const;
  // The label enums of the exported EXPORT_LIST properties.
  void WriteEnums(std::string& out) const;
  void SetName(const wxString& name) { m_name = name; }
  // The flags word, bits of the property-flag table.
  int GetFlags() const { return m_flags; }
  void SetFlags(int flags) { m_flags = flags; }

 private:
  wxString m_name;
  std::vector<CBaseProperty*> m_properties;
  bool m_builtin;
  bool m_mustExpand;
  int32_t m_id;
  int m_order;
  int m_flags = 0;
};
