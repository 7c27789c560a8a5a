// Fills a property grid with rows that edit plain settings variables in
// place (booleans, integers, unsigned integers, floats, enumerations,
// colours and 2D float vectors). Each row is bound to the address of its
// variable and to a setter that converts the grid's value into the
// variable's type; the owning window hands the grid's changed events to the
// binder, which writes the new value. The variables must outlive the binder
// or the grid.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/string.h>
#include <wx/variant.h>

#include "orvane/core/SColor.h"
#include "orvane/core/vector2d.h"

class wxPGProperty;
class wxPropertyGrid;
class wxPropertyGridEvent;

struct SPropertyBinding {
  wxPGProperty* property;  // owned by the grid
  std::function<void(void* target, const wxVariant& value)> setter;
  void* target;  // not owned
};

struct SEnumBinding {
  int* value;
  wxArrayString labels;
  wxArrayInt values;  // one per label
};

void SetBoolFromVariant(void* target, const wxVariant& value);
void SetEnumFromVariant(void* target, const wxVariant& value);
void SetFloatFromVariant(void* target, const wxVariant& value);
void SetUIntFromVariant(void* target, const wxVariant& value);
void SetIntFromVariant(void* target, const wxVariant& value);
// Red, green and blue from the grid's colour; the alpha byte stays.
void SetColourFromVariant(void* target, const wxVariant& value);

class CPropertyGridBinder {
 public:
  explicit CPropertyGridBinder(wxPropertyGrid* grid) : m_grid(grid) {}

  // Makes the top-level row of that name the parent of the following rows,
  // creating it (with the text "<composed>") when the grid has none; true
  // when it was created.
  bool AddGroup(const wxString& name);
  // A check-box row.
  void AddBool(const wxString& label, bool* value);
  void AddEnum(const wxString& label, const SEnumBinding& binding);
  void AddFloat(const wxString& label, float* value);
  // Shows and stores the variable's 32 bits as an unsigned number, 0 to
  // 4294967295; refuses negative input.
  void AddUInt(const wxString& label, uint32_t* value);
  void AddUInt(const wxString& label, int* value);
  void AddInt(const wxString& label, int* value);
  void AddColour(const wxString& label, orvane::video::SColor* value);
  // A composed row with the children "x" and "y".
  void AddVector2(const wxString& label, orvane::core::vector2d<float>* value);
  // Removes every row, and the bindings with them: a later row made at a
  // removed row's address must not write into the old variable.
  void ClearGrid();
  // Writes the event's value through the first binding of its row; rows
  // without a binding change nothing.
  void OnPropertyChanged(wxPropertyGridEvent& event);

  const std::vector<SPropertyBinding>& GetBindings() const { return m_bindings; }

 private:
  void Bind(wxPGProperty* property, void (*setter)(void*, const wxVariant&), void* target);
  // Appends the row under the parent name, or at the top level without one.
  void Append(wxPGProperty* property);

  std::vector<SPropertyBinding> m_bindings;
  wxPropertyGrid* m_grid;
  wxString m_parentName;
};
