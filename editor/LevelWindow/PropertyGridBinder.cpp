/*
 * Turns changes made in a property grid into writes to plain variables whose types the grid
 * doesn't know. Each Add method creates a row showing the variable's current value, pairs it with
 * a setter and the variable's address through Bind, and places it through Append under the group
 * named last by AddGroup. When the user edits a row, OnPropertyChanged looks the row up in the
 * bindings and lets its setter convert the value and store it. The setters take an untyped
 * address, so each Add method must pair its setter with a variable of exactly the type that setter
 * casts to.
 */
#include "LevelWindow/PropertyGridBinder.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <wx/colour.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

namespace {

// Limits the number to the range of int instead of letting it wrap: -5000000000 becomes
// -2147483648. A value that cannot be converted to a number gives 0.
int VariantToInt(const wxVariant& value) {
  long long number = 0;
  if (value.GetType() == "longlong") {
    number = value.GetLongLong().GetValue();
  } else if (value.GetType() == "ulonglong") {
    const unsigned long long unsignedNumber = value.GetULongLong().GetValue();
    // Limited before the cast: an unsigned number above the signed 64-bit range would otherwise
    // turn negative and end at the wrong limit.
    number = static_cast<long long>(std::min<unsigned long long>(unsignedNumber, std::numeric_limits<int>::max()));
  } else {
    long converted = 0;
    if (!value.Convert(&converted)) return 0;
    number = converted;
  }
  number = std::clamp<long long>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  return static_cast<int>(number);
}

// The low 32 bits of the grid's number.
uint32_t VariantToLow32(const wxVariant& value) {
  // The cast wraps modulo 2 to the power of 32, unlike the limiting in VariantToInt: 4294967301
  // becomes 5 and -1 becomes 4294967295.
  if (value.GetType() == "longlong") return static_cast<uint32_t>(value.GetLongLong().GetValue());
  if (value.GetType() == "ulonglong") return static_cast<uint32_t>(value.GetULongLong().GetValue());
  long converted = 0;
  return value.Convert(&converted) ? static_cast<uint32_t>(converted) : 0u;
}

}  // namespace

void SetBoolFromVariant(void* target, const wxVariant& value) { *static_cast<bool*>(target) = value.GetBool(); }
void SetEnumFromVariant(void* target, const wxVariant& value) { *static_cast<int*>(target) = VariantToInt(value); }
void SetFloatFromVariant(void* target, const wxVariant& value) {
  *static_cast<float*>(target) = static_cast<float>(value.GetDouble());
}
void SetUIntFromVariant(void* target, const wxVariant& value) { *static_cast<uint32_t*>(target) = VariantToLow32(value); }
void SetIntFromVariant(void* target, const wxVariant& value) { *static_cast<int*>(target) = VariantToInt(value); }
void SetColourFromVariant(void* target, const wxVariant& value) {
  wxColour colour;
  // wxWidgets defines this operator to read the colour out of the variant, not to write into it.
  colour << value;
  auto* color = static_cast<orvane::video::SColor*>(target);
  color->setRed(colour.Red());
  color->setGreen(colour.Green());
  color->setBlue(colour.Blue());
}

// Calling this again with a name already in the grid adds no row but still switches the parent, so
// rows can be added to an earlier group later.
bool CPropertyGridBinder::AddGroup(const wxString& name) {
  const bool created = m_grid->GetPropertyByName(name) == nullptr;
  if (created) m_grid->Append(new wxStringProperty(name, wxPG_LABEL, "<composed>"));
  m_parentName = name;
  return created;
}

// The row's address is the key, so it makes no difference that Append may rename the row after it
// was bound.
void CPropertyGridBinder::Bind(wxPGProperty* property, void (*setter)(void*, const wxVariant&), void* target) {
  m_bindings.push_back({property, setter, target});
}

void CPropertyGridBinder::Append(wxPGProperty* property) {
  // A composed parent hands values to its children by name: a label met
  // twice under one parent gets a numbered name, so each row keeps its own.
  if (const wxPGProperty* parent = m_parentName.empty() ? m_grid->GetRoot() : m_grid->GetPropertyByName(m_parentName)) {
    const wxString base = property->GetName();
    // With "Size" already under the parent, a second "Size" is named "Size#2" and a third
    // "Size#3". The label the user sees is not touched.
    for (int n = 2; parent->GetPropertyByName(property->GetName()) != nullptr; ++n)
      property->SetName(wxString::Format("%s#%d", base, n));
  }
  if (m_parentName.empty())
    m_grid->Append(property);
  else
    m_grid->AppendIn(m_parentName, property);
}

void CPropertyGridBinder::AddBool(const wxString& label, bool* value) {
  auto* property = new wxBoolProperty(label, wxPG_LABEL, *value);
  Bind(property, &SetBoolFromVariant, value);
  Append(property);
  // Without this attribute wxBoolProperty offers a True/False choice instead of a check box.
  property->SetAttribute(wxPG_BOOL_USE_CHECKBOX, 1L);
}

void CPropertyGridBinder::AddEnum(const wxString& label, const SEnumBinding& binding) {
  // The grid reports the number paired with the chosen label, not its position: with the labels
  // "Off" and "On" and the values 0 and 4, choosing "On" stores 4.
  auto* property = new wxEnumProperty(label, wxPG_LABEL, binding.labels, binding.values, *binding.value);
  Bind(property, &SetEnumFromVariant, binding.value);
  Append(property);
}

void CPropertyGridBinder::AddFloat(const wxString& label, float* value) {
  auto* property = new wxFloatProperty(label, wxPG_LABEL, *value);
  Bind(property, &SetFloatFromVariant, value);
  Append(property);
}

void CPropertyGridBinder::AddUInt(const wxString& label, uint32_t* value) {
  auto* property = new wxUIntProperty(label, wxPG_LABEL, static_cast<unsigned long>(*value));
  Bind(property, &SetUIntFromVariant, value);
  Append(property);
  property->SetAttribute(wxPG_ATTR_MIN, 0L);
  property->SetAttribute(wxPG_ATTR_MAX, static_cast<long>(std::numeric_limits<uint32_t>::max()));
}

// A variable holding -1 is shown as 4294967295, and entering that number stores -1 again.
void CPropertyGridBinder::AddUInt(const wxString& label, int* value) {
  // The same 32 bits read as unsigned.
  AddUInt(label, reinterpret_cast<uint32_t*>(value));
}

void CPropertyGridBinder::AddInt(const wxString& label, int* value) {
  auto* property = new wxIntProperty(label, wxPG_LABEL, *value);
  Bind(property, &SetIntFromVariant, value);
  Append(property);
}

void CPropertyGridBinder::AddColour(const wxString& label, orvane::video::SColor* value) {
  const wxColour colour(static_cast<unsigned char>(value->getRed()), static_cast<unsigned char>(value->getGreen()),
                        static_cast<unsigned char>(value->getBlue()), static_cast<unsigned char>(value->getAlpha()));
  auto* property = new wxColourProperty(label, wxPG_LABEL, colour);
  Bind(property, &SetColourFromVariant, value);
  Append(property);
}

void CPropertyGridBinder::AddVector2(const wxString& label, orvane::core::vector2d<float>* value) {
  auto* x = new wxFloatProperty("x", wxPG_LABEL, value->X);
  auto* y = new wxFloatProperty("y", wxPG_LABEL, value->Y);
  Bind(x, &SetFloatFromVariant, &value->X);
  Bind(y, &SetFloatFromVariant, &value->Y);
  // The composed row gets no binding; x and y are bound to the two components themselves, so an
  // event for the parent row writes nothing.
  auto* composed = new wxStringProperty(label, wxPG_LABEL, "<composed>");
  Append(composed);
  // The children go straight under their own row, not through Append, which would put them beside
  // it in the current group.
  m_grid->AppendIn(composed, x);
  m_grid->AppendIn(composed, y);
}

void CPropertyGridBinder::ClearGrid() {
  m_grid->Clear();
  // The parent name is kept. If a group was in use, refilling has to start with AddGroup, which
  // creates the parent row again.
  m_bindings.clear();
}

void CPropertyGridBinder::OnPropertyChanged(wxPropertyGridEvent& event) {
  const wxPGProperty* property = event.GetProperty();
  if (property == nullptr) return;
  for (const SPropertyBinding& binding : m_bindings) {
    if (binding.property != property) continue;
    // The value is taken from the event, and the search stops at the first match, so a row bound
    // twice would write just its first variable.
    binding.setter(binding.target, event.GetValue());
    return;
  }
}
