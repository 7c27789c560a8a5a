// The property-grid page's edits: a row leads back to its property by its
// full name, an edited value is written into the property with one undo step,
// and a recorded step puts its value back into the row.
//
// A step's payload is the value in the layout of its kind, followed by the
// row's full name: a step addresses its row by position, and the element
// commands reshape rows without recording steps, so a replay checks that the
// row at that position is still the one that was edited.
#include <type_traits>

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/GridProperties.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "IO/MemoryStream.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LogManager/LogManager.h"

namespace {

constexpr int kPayloadCapacity = 1024;
// A counted text whose length with its zero reaches this is written as this
// marker followed by a 32-bit length.
constexpr unsigned kLongTextMarker = 0xFFFF;
// Must equal the label of the "no template" choice in template rows, since ApplyTemplateRow
// decides by comparing labels.
const wxString kNoTemplate = "[none]";

// A text as a counted UTF-8 string with its terminating zero counted.
void WriteText(CMemoryStream& stream, const wxString& text) {
  // "abc" is written as the count 4 and four bytes, an empty text as the count 1 and a zero. 65533
  // bytes of UTF-8 still fit the short form; 65534 would make the count equal to the marker, so
  // from there the long form is used.
  const wxScopedCharBuffer utf8 = text.utf8_str();
  const size_t count = utf8.length() + 1;
  if (count < kLongTextMarker) {
    stream.WriteUShort(static_cast<unsigned short>(count));
  } else {
    stream.WriteUShort(static_cast<unsigned short>(kLongTextMarker));
    stream.WriteUInt(static_cast<unsigned>(count));
  }
  stream.Write(utf8.data(), static_cast<int>(count));
}

// False when the stream ends before the text does.
bool ReadText(CMemoryStream& stream, wxString& text) {
  // ReadShort is signed: a count of 40000 arrives as -25536, and the cast turns it back before it
  // is compared with the marker or widened.
  unsigned count = static_cast<unsigned short>(stream.ReadShort());
  if (count == kLongTextMarker) count = static_cast<unsigned>(stream.ReadInt());
  // The count comes from the data, so it is measured against the bytes left before the stream
  // advances by it.
  if (stream.HasError() || count > static_cast<unsigned>(stream.GetSize() - stream.GetPosition()))
    return false;
  const unsigned char* bytes = stream.Advance(static_cast<int>(count));
  if (count > 0 && !bytes) return false;
  size_t length = count;
  if (length > 0 && bytes[length - 1] == 0) --length;
  text = length ? wxString::FromUTF8(reinterpret_cast<const char*>(bytes), length) : wxString();
  return true;
}

// Splits a name at its last "."; the prefix is empty when there is none.
void SplitLast(const wxString& name, wxString& prefix, wxString& last) {
  // "A.B.C" gives the prefix "A.B" and the last part "C".
  const int dot = name.Find('.', true);
  if (dot == wxNOT_FOUND) {
    prefix.clear();
    last = name;
  } else {
    prefix = name.Left(dot);
    last = name.Mid(dot + 1);
  }
}

// Component k (x, y, z, w) of a vector kind's value.
template <class Vector>
auto* ComponentOf(Vector& v, unsigned k) {
  // Tested from the largest kind down: a type with W also has Z and would lose its fourth
  // component in the next branch. The result points into `v`, so it is valid only as long as the
  // caller's vector.
  if constexpr (requires { v.W; }) {
    decltype(&v.X) parts[] = {&v.X, &v.Y, &v.Z, &v.W};
    return parts[k];
  } else if constexpr (requires { v.Z; }) {
    decltype(&v.X) parts[] = {&v.X, &v.Y, &v.Z};
    return parts[k];
  } else {
    return k == 0 ? &v.X : &v.Y;
  }
}

// The overload picks the layout from the component's type, which has to agree with what
// ApplyUndoRedo reads: a float for rows holding a "double", an integer for rows holding a "long".
void WriteNumber(CMemoryStream& stream, float value) { stream.WriteFloat(value); }
void WriteNumber(CMemoryStream& stream, int32_t value) { stream.WriteInt(value); }

// Sets component k of a vector property to the row's value, the old and the
// new component written to the streams. A quaternion is kept normalised, but
// its step holds the value typed.
template <class Property>
void EditComponent(Property* property, unsigned k, const wxVariant& value, CMemoryStream& undo,
                   CMemoryStream& redo) {
  // A copy: nothing reaches the property before SetValue at the end.
  auto v = property->GetValue();
  auto* part = ComponentOf(v, k);
  WriteNumber(undo, *part);
  // The unary plus yields a plain value, so decltype gives `float` rather than the `float&` that
  // `*part` alone would give, which would never match.
  if constexpr (std::is_same_v<decltype(+*part), float>)
    *part = static_cast<float>(value.GetDouble());
  else
    *part = static_cast<int32_t>(value.GetLong());
  // Written before the normalising. Typing 1 as X of the quaternion (0, 0, 0, 1) records 0 and 1,
  // while the property ends up with about (0.707, 0, 0, 0.707).
  WriteNumber(redo, *part);
  if constexpr (std::is_same_v<Property, CQuaternionProperty>) v.normalize();
  property->SetValue(v);
}

}  // namespace

// ---- Row resolution ----

CBaseProperty* CGridProperties::GetBaseProperty(wxPGProperty* pRow) {
  return pRow ? GetBasePropertyByName(pRow->GetName()) : nullptr;
}

// Tries the first two parts as component and property, then the first part alone as a property
// without component. "Path.Points.P_2.X" finds the array Points in Path, then X in its element
// P_2. Parts left over after a property that is no array are ignored, so a vector's child row
// leads to the vector itself.
CBaseProperty* CGridProperties::GetBasePropertyByName(const wxString& fullName) {
  // The zero escape character turns escaping off, so a backslash in a name stays as it is.
  const wxArrayString parts = wxSplit(fullName, '.', '\0');
  if (parts.empty()) return nullptr;
  size_t next = 0;
  CBaseProperty* property = nullptr;
  if (parts.size() >= 2) {
    property = FindBaseProperty(parts[1], parts[0]);
    if (property) next = 2;
  }
  if (!property) {
    property = FindBaseProperty(parts[0], wxString());
    next = 1;
  }
  CBaseProperty* array = nullptr;
  // The subtraction is unsigned but cannot wrap: `next` starts no higher than the number of parts
  // and grows by 2 only while at least 2 are left.
  while (property && property->IsArrayProperty() && parts.size() - next >= 2) {
    array = property;
    property = FindArrayElementProperty(property, parts[next], parts[next + 1]);
    next += 2;
  }
  // When an element's property is not found, the innermost array reached answers for the row. An
  // element row such as "Path.Points.P_2" leaves a single part, so the loop does not run and the
  // row also stands for its array.
  return property ? property : array;
}

// The reverse of GetArrayElementLabel; the two have to change together. The number is taken after
// the last underscore, because the first label may contain some itself: "Way_Pt_3" gives 2, plain
// "3" gives 2 and "Way_x" gives -1. The upper end is not checked here.
int CGridProperties::ArrayElementIndex(CBaseProperty* pArray, const wxString& label) {
  if (pArray->IsArrayLabels()) {
    const std::vector<wxString>& labels = pArray->GetLabels();
    for (size_t i = 0; i < labels.size(); ++i)
      if (labels[i] == label) return static_cast<int>(i);
    return -1;
  }
  const int underscore = label.Find('_', true);
  const wxString number = underscore == wxNOT_FOUND ? label : label.Mid(underscore + 1);
  long value = 0;
  if (!number.ToLong(&value)) return -1;
  return static_cast<int>(value - 1);
}

CBaseProperty* CGridProperties::FindArrayElementProperty(CBaseProperty* pArray, const wxString& label,
                                                         const wxString& name) {
  if (!pArray || !pArray->IsArrayProperty()) return nullptr;
  const int index = ArrayElementIndex(pArray, label);
  CPropertiesContainer* element = index < 0 ? nullptr : pArray->AsArrayProperty()->GetElement(index);
  return element ? element->FindProperty(name) : nullptr;
}

// With the first label "P", index 2 gives "P_3"; without labels it gives "3". An ARRAY_LABELS
// array falls back to this numbering for an index beyond its labels.
wxString CGridProperties::GetArrayElementLabel(CBaseProperty* pArray, int index) {
  const std::vector<wxString>& labels = pArray->GetLabels();
  // An empty label would make a row without a name, which the grid refuses.
  if (pArray->IsArrayLabels() && index >= 0 && static_cast<size_t>(index) < labels.size() && !labels[index].empty())
    return labels[index];
  wxString label;
  if (!labels.empty() && !labels[0].empty()) label << labels[0] << "_";
  label << wxString::Format("%d", index + 1);
  return label;
}

// ---- Undo keys ----

int CGridProperties::GetRowUndoKey(wxPGProperty* pRow) {
  // Counts with the same iterator flags as GetRowByUndoKey. Different flags in one of them would
  // make recorded steps address other rows.
  int key = 0;
  for (wxPropertyGridIterator it = GetIterator(wxPG_ITERATE_DEFAULT); !it.AtEnd(); ++it, ++key)
    if (*it == pRow) return key;
  return -1;
}

wxPGProperty* CGridProperties::GetRowByUndoKey(int key) {
  if (key < 0) return nullptr;
  int position = 0;
  for (wxPropertyGridIterator it = GetIterator(wxPG_ITERATE_DEFAULT); !it.AtEnd(); ++it, ++position)
    if (position == key) return *it;
  return nullptr;
}

void CGridProperties::AddUndoStreams(int key, const CMemoryStream& undo, const CMemoryStream& redo) {
  // A row that is not on the page has the key -1, which the cast would turn into a huge position.
  if (key < 0) return;
  AddUndoRecord(static_cast<unsigned>(key), undo.GetBuffer(), undo.GetSize(), redo.GetBuffer(),
                redo.GetSize());
}

// ---- Writing a row into its property ----

CBaseProperty* CGridProperties::ApplyRowValue(wxPGProperty* pRow) {
  // The old value goes to `undo` before the property is set, and the new one to `redo`. Both
  // streams must use the layout that ApplyUndoRedo reads for the row's value type.
  if (!pRow) return nullptr;
  const wxString fullName = pRow->GetName();
  CBaseProperty* property = GetBasePropertyByName(fullName);
  if (!property) return nullptr;
  const wxVariant value = pRow->GetValue();
  CMemoryStream undo(kPayloadCapacity);
  CMemoryStream redo(kPayloadCapacity);
  bool applied = true;
  switch (property->GetType()) {
    case PROPERTY_INT: {
      CIntProperty* integer = property->AsInt();
      undo.WriteInt(integer->GetValue());
      integer->SetValue(static_cast<int32_t>(value.GetLong()));
      // Read back from the property, so the step holds what the property has after the set, which
      // need not be the number typed.
      redo.WriteInt(integer->GetValue());
      break;
    }
    case PROPERTY_FLOAT: {
      CFloatProperty* number = property->AsFloat();
      undo.WriteFloat(number->GetValue());
      number->SetValue(static_cast<float>(value.GetDouble()));
      redo.WriteFloat(number->GetValue());
      break;
    }
    case PROPERTY_BOOL: {
      CBoolProperty* flag = property->AsBool();
      undo.WriteBool(flag->GetValue());
      flag->SetValue(value.GetBool());
      redo.WriteBool(flag->GetValue());
      break;
    }
    case PROPERTY_ENUM:
      applied = ApplyEnumRow(pRow, property, undo, redo);
      break;
    case PROPERTY_FLAGS: {
      CFlagsProperty* flags = property->AsFlags();
      undo.WriteUInt(static_cast<unsigned>(flags->GetMask()));
      const long mask = value.GetLong();
      // The mask goes in as decimal text: bits 1 and 4 together are set as "5". The step holds the
      // number itself.
      flags->SetValueString(wxString::Format("%ld", mask));
      redo.WriteUInt(static_cast<unsigned>(mask));
      break;
    }
    case PROPERTY_VECTOR2D:
    case PROPERTY_VECTOR2DI:
    case PROPERTY_VECTOR3D:
    case PROPERTY_VECTOR4D:
    case PROPERTY_QUATERNION:
      applied = ApplyVectorRow(pRow, property, undo, redo);
      break;
    case PROPERTY_COLOR:
    case PROPERTY_CURVE:
      applied = ApplyColorRow(pRow, property);
      break;
    case PROPERTY_STRING:
      if (property->IsList()) {
        applied = ApplyListRow(pRow, property, undo, redo);
      } else {
        WriteText(undo, property->AsString()->GetValue());
        const wxString text = value.GetString();
        WriteText(redo, text);
        property->SetValueString(text);
        // Done after the new value is set, so that the row's file dialog starts from a path worked
        // out from the new value.
        if (property->IsFile()) SetPropertyAttribute(pRow, wxPG_FILE_INITIAL_PATH, InitialPath(property));
      }
      break;
    case PROPERTY_OBJECT: {
      CObjectProperty* object = property->AsObject();
      undo.WriteInt(object->GetValue());
      object->SetValue(static_cast<int>(value.GetLong()));
      redo.WriteInt(object->GetValue());
      break;
    }
    case PROPERTY_ARRAY:
      applied = ApplyArrayRow(pRow, property, undo, redo);
      break;
    case PROPERTY_TEMPLATE:
      applied = ApplyTemplateRow(pRow, property, undo, redo);
      break;
    default:
      break;  // scripts change nothing here, but the step is still recorded
  }
  // An ignored row still returns its property, but leaves no undo step and calls no
  // OnPropertyChanged.
  if (!applied) return property;

  // Colour and curve steps carry no value, so they need no name either.
  if (undo.GetSize() > 0) {
    WriteText(undo, fullName);
    WriteText(redo, fullName);
  }
  // The key is the row's position now, before OnPropertyChanged runs, whose overrides may change
  // the rows.
  AddUndoStreams(GetRowUndoKey(pRow), undo, redo);
  EndUndoGroup();

  // Changes made in answer to this edit must not become steps of their own. The former state is
  // put back instead of simply switching recording on, so a caller that had it off keeps it off.
  const bool wasRecording = SetUndoRecording(false);
  OnPropertyChanged(property);
  SetUndoRecording(wasRecording);
  return property;
}

// Steps hold value indices, not texts. With a level object the index is read and set through the
// object, without one through the property; both ends of a step must use the same side.
bool CGridProperties::ApplyEnumRow(wxPGProperty* pRow, CBaseProperty* pProperty, CMemoryStream& undo,
                                   CMemoryStream& redo) {
  CEnumProperty* enumeration = pProperty->AsEnum();
  const int oldIndex = m_pObject ? m_pObject->GetEnumValueIndex(enumeration) : enumeration->GetValueIndex();
  const int newIndex = static_cast<int>(pRow->GetValue().GetLong());
  if (m_pObject) {
    CBaseProperty* user = m_pObject->GetUserProperty();
    // The row's full name includes its parents' names, so this matches only a row at the top
    // level. The former user is noted before the new index is set.
    if (user && user->GetName() == pRow->GetName()) m_pObject->AddFormerUser(oldIndex);
  }
  undo.WriteInt(oldIndex);
  redo.WriteInt(newIndex);
  if (m_pObject)
    m_pObject->SetEnumValueIndex(enumeration, newIndex);
  else
    enumeration->SetValueIndex(newIndex);
  return true;
}

bool CGridProperties::ApplyVectorRow(wxPGProperty* pRow, CBaseProperty* pProperty, CMemoryStream& undo,
                                     CMemoryStream& redo) {
  const wxString fullName = pRow->GetName();
  const wxVariant value = pRow->GetValue();
  const unsigned count = pProperty->IsVector2d() || pProperty->IsVector2di() ? 2
                         : pProperty->IsVector3d()                           ? 3
                                                                             : 4;
  // Finds the component by the end of the row's name. The leading dot makes the whole last part
  // count, so a child "X" does not match a name ending in "MaxX". The composed parent row matches
  // no child and is ignored.
  unsigned k = 0;
  while (k < count && !fullName.EndsWith("." + VectorChildName(pProperty, k))) ++k;
  if (k == count) return false;

  switch (pProperty->GetType()) {
    case PROPERTY_VECTOR2DI:
      EditComponent(pProperty->AsVector2di(), k, value, undo, redo);
      break;
    case PROPERTY_VECTOR2D:
      EditComponent(pProperty->AsVector2d(), k, value, undo, redo);
      break;
    case PROPERTY_VECTOR3D:
      EditComponent(pProperty->AsVector3d(), k, value, undo, redo);
      break;
    case PROPERTY_VECTOR4D:
      EditComponent(pProperty->AsVector4d(), k, value, undo, redo);
      break;
    // Only the quaternion is left here, as ApplyRowValue calls this method for the five vector
    // kinds alone.
    default:
      EditComponent(pProperty->AsQuaternion(), k, value, undo, redo);
      break;
  }
  return true;
}

// Accepts only a direct child of the property's row: "A.Tint.Alpha" splits into the parent part
// "Tint", which must be the property's name, and "Alpha". Editing the composed row "A.Tint" itself
// gives "A" and is ignored. No streams are passed, so the step carries no value.
bool CGridProperties::ApplyColorRow(wxPGProperty* pRow, CBaseProperty* pProperty) {
  wxString parent, last, parentPrefix, parentLast;
  SplitLast(pRow->GetName(), parent, last);
  SplitLast(parent, parentPrefix, parentLast);
  if (parentLast != pProperty->GetName()) return false;
  const wxVariant value = pRow->GetValue();
  if (pProperty->IsColor()) {
    // Starts from the current colour because each child row edits only a part of it: "Color"
    // leaves the alpha alone, and "Alpha" leaves red, green and blue.
    orvane::video::SColor colour = pProperty->AsColor()->GetValue();
    if (last == "Color") {
      wxColour typed;
      typed << value;
      colour.setRed(typed.Red());
      colour.setGreen(typed.Green());
      colour.setBlue(typed.Blue());
    } else if (last == "Alpha") {
      colour.setAlpha(static_cast<uint32_t>(value.GetLong()));
    } else {
      return false;
    }
    pProperty->AsColor()->SetValue(colour);
    return true;
  }
  CCurveProperty* curve = pProperty->AsCurveProperty();
  if (last == "Color") {
    wxColour typed;
    typed << value;
    orvane::video::SColor colour = curve->GetColour();
    colour.setRed(typed.Red());
    colour.setGreen(typed.Green());
    colour.setBlue(typed.Blue());
    curve->SetColour(colour);
  } else if (last == "Visible") {
    curve->SetVisible(value.GetBool());
  }
  return true;
}

wxArrayString CGridProperties::StringListEntries(CBaseProperty* pProperty) {
  wxArrayString entries = ListEntries(pProperty);
  // A list of exactly two entries that begins with "anim_labels" is a reference: its second entry
  // names a list held by the level. Without a level the result is empty, and ApplyListRow then
  // refuses any choice.
  if (entries.size() == 2 && entries[0] == "anim_labels") {
    CLevelManager* level = CLevelManager::GetSingleton();
    entries = level ? level->GetEnumValues(entries[1]) : wxArrayString();
  }
  return entries;
}

bool CGridProperties::ApplyListRow(wxPGProperty* pRow, CBaseProperty* pProperty, CMemoryStream& undo,
                                   CMemoryStream& redo) {
  const wxArrayString entries = StringListEntries(pProperty);
  const long newIndex = pRow->GetValue().GetLong();
  if (newIndex < 0 || newIndex >= static_cast<long>(entries.size())) {
    EditorLogWarning("The choice of " + pRow->GetName() + " is not in its list; nothing was changed.");
    return false;
  }
  const wxString& current = pProperty->AsString()->GetValue();
  // Searched from the end, so of equal entries the last one is recorded; -1 is recorded when the
  // current text is not in the list.
  int oldIndex = static_cast<int>(entries.size()) - 1;
  while (oldIndex >= 0 && entries[oldIndex] != current) --oldIndex;
  undo.WriteInt(oldIndex);
  redo.WriteInt(static_cast<int>(newIndex));
  pProperty->SetValueString(entries[newIndex]);
  return true;
}

bool CGridProperties::ApplyArrayRow(wxPGProperty* pRow, CBaseProperty* pProperty, CMemoryStream& undo,
                                    CMemoryStream& redo) {
  // Element rows lead to the array as well, but hold the text "<composed>" instead of a number.
  // For "Points.P_2" the count is therefore taken from its parent "Points"; if that holds no
  // "long" either, the row is ignored.
  wxPGProperty* countRow = pRow;
  if (countRow->GetValue().GetType() != "long") {
    countRow = pRow->GetParent();
    if (!countRow || countRow->GetValue().GetType() != "long") return false;
  }
  CArrayProperty* array = pProperty->AsArrayProperty();
  const long count = countRow->GetValue().GetLong();
  if (count < 0) {
    EditorLogWarning("An array cannot have fewer than 0 elements.");
    // Puts the real count back into the row, so that the refused number does not stay visible.
    countRow->SetValue(static_cast<long>(array->GetSize()), nullptr, wxPG_SETVAL_REFRESH_EDITOR);
    return false;
  }
  // Only the two counts are recorded, not the values of elements that are added or dropped.
  undo.WriteInt(array->GetSize());
  redo.WriteInt(static_cast<int>(count));
  array->SetSize(static_cast<int>(count));
  array->ApplySize();
  return true;
}

bool CGridProperties::ApplyTemplateRow(wxPGProperty* pRow, CBaseProperty* pProperty, CMemoryStream& undo,
                                       CMemoryStream& redo) {
  // The row's value is a place in the name order, not a template id, so it is turned into its
  // label first and the label into the id. The step records names because places shift when the
  // list changes. A value that matches no choice counts as "[none]" and sets -1.
  const long value = pRow->GetValue().GetLong();
  const wxPGChoices& choices = pRow->GetChoices();
  wxString label = kNoTemplate;
  for (unsigned i = 0; i < choices.GetCount(); ++i)
    if (choices.GetValue(i) == value) {
      label = choices.GetLabel(i);
      break;
    }
  CTemplateProperty* reference = pProperty->AsTemplate();
  WriteText(undo, reference->GetTemplateName());
  WriteText(redo, label);
  reference->SetValue(label == kNoTemplate ? -1 : GetTemplateIdByName(label));
  return true;
}

bool CGridProperties::TemplateChoiceValue(wxPGProperty* pRow, const wxString& name, long& value) {
  const wxPGChoices& choices = pRow->GetChoices();
  for (unsigned i = 0; i < choices.GetCount(); ++i) {
    // No template is recorded as an empty name.
    const bool none = choices.GetValue(i) == -1;
    // Both spellings of no template are accepted: an undo stream can hold an empty name, while a
    // redo stream holds the label "[none]".
    if (choices.GetLabel(i) == name || (name.empty() && none)) {
      value = choices.GetValue(i);
      return true;
    }
  }
  return false;
}

// ---- Replaying a step ----

void CGridProperties::ApplyUndoRedo(int key, const void* data, int size) {
  wxPGProperty* row = GetRowByUndoKey(key);
  if (!row || !data || size <= 0) return;
  // The constructor takes a non-const pointer, but this method only reads from the stream.
  CMemoryStream in(const_cast<void*>(data), size, false);
  const wxString type = row->GetValue().GetType();
  wxVariant value;
  CBaseProperty* property = GetBaseProperty(row);
  // Has to come before the plain "long" case: a template row holds a number too, but its payload
  // is a name, and reading that as an integer would misplace everything after it.
  if (type == "long" && property && property->IsTemplate()) {
    wxString name;
    if (!ReadText(in, name)) return;
    long choice = 0;
    if (!TemplateChoiceValue(row, name, choice)) {
      EditorLogWarning("The template " + name + " is no longer listed in " + row->GetName() + ".");
      return;
    }
    value = choice;
  } else if (type == "long") {
    value = static_cast<long>(in.ReadInt());
  } else if (type == "double") {
    // The row holds a double, the payload a float, as WriteFloat stored it.
    value = static_cast<double>(in.ReadFloat());
  } else if (type == "bool") {
    bool flag = false;
    in.ReadBool(flag);
    value = flag;
  } else if (type == "string") {
    wxString text;
    if (!ReadText(in, text)) return;
    value = text;
  } else {
    return;  // colours carry no value
  }
  wxString recordedName;
  // The whole payload is read before the row is touched, so one that ends early changes nothing.
  // HasError also covers the number reads above, whose results are not checked there.
  if (in.HasError() || !ReadText(in, recordedName)) return;
  if (recordedName != row->GetName()) {
    EditorLogWarning("The row of " + recordedName + " has moved; the step was not applied.");
    return;
  }
  // The row comes first because ApplyRowValue takes the value from it. A replay thus follows the
  // same path as a typed edit, including its checks and OnPropertyChanged.
  row->SetValue(value, nullptr, wxPG_SETVAL_REFRESH_EDITOR);
  ApplyRowValue(row);
}
