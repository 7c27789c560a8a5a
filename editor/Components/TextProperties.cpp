// Text forms, records and game exports of the enumeration, flags, string,
// script, object-reference and template-reference kinds.
#include "Components/TextProperties.h"

#include <algorithm>

#include "Components/PropertiesContainer.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "IO/MemoryStream.h"
#include "LogManager/LogManager.h"
#include "ScriptEditor/ScriptChecker.h"

// Each kind here keeps one value and moves it through three routes: text for editing, a record
// written and read back in the same field order, and a compact form for the game. A record starts
// with the base part, and Deserialize replaces the value only once the stream has shown no error.
// Enumerations, strings and scripts hold ids into the shared CStringManager table, so clearing
// that table invalidates them, while flags keep their own text and references keep plain integers.
// Names are turned into template ids or enum constants through the game-objects manager, mostly at
// export, so what is exported depends on the library loaded at that moment.
IMPLEMENT_PROPERTY_POOL(CEnumProperty);
IMPLEMENT_PROPERTY_POOL(CFlagsProperty);
IMPLEMENT_PROPERTY_POOL(CStringProperty);
IMPLEMENT_PROPERTY_POOL(CScriptProperty);
IMPLEMENT_PROPERTY_POOL(CObjectProperty);
IMPLEMENT_PROPERTY_POOL(CTemplateProperty);

namespace {

// Look-ups in the game-objects library; without one every answer is "none".
int FindTemplateIdInList(const wxString& typeParameter, const wxString& name) {
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  if (manager == nullptr) return -1;
  std::vector<CGameObjectTemplate*> templates;
  manager->GetTemplatesByNameOrGroup(typeParameter, templates);
  for (const CGameObjectTemplate* candidate : templates)
    if (candidate->GetName() == name) return candidate->GetId();
  return -1;
}
wxString FindTemplateNameById(int id) {
  const CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  const CGameObjectTemplate* found = manager != nullptr ? manager->FindTemplateById(id) : nullptr;
  return found != nullptr ? found->GetName() : wxString();
}
int FindTemplateIdByName(const wxString& name) {
  const CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  const CGameObjectTemplate* found = manager != nullptr ? manager->FindTemplate(name) : nullptr;
  return found != nullptr ? found->GetId() : -1;
}
// The constant of the text when the enum carries WITH_CONST_VALUE.
bool FindEnumConstant(const wxString& enumName, const wxString& text, int& constant) {
  const CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  const CEnumDefinition* definition = manager != nullptr ? manager->FindEnum(enumName) : nullptr;
  if (definition == nullptr || !definition->HasFlags(ENUM_WITH_CONST_VALUE)) return false;
  constant = definition->GetConstValue(text);
  return true;
}
int TemplateIdOf(const CGameObjectTemplate* pTemplate) { return pTemplate != nullptr ? pTemplate->GetId() : -1; }

// Position of the first equal entry, so of two equal labels the earlier one counts; -1 when the
// text is absent.
int IndexOf(const std::vector<wxString>& list, const wxString& text) {
  const auto found = std::find(list.begin(), list.end(), text);
  return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

// A mask from the label names in a flags text cut at ", ".
int MaskOfNames(const wxString& text, const std::vector<wxString>& labels) {
  int mask = 0;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(", ", start);
    const wxString piece = text.substr(start, comma == wxString::npos ? wxString::npos : comma - start);
    const int index = IndexOf(labels, piece);
    // The shift is done on an unsigned 1 because bit 31 does not fit a signed int. The modulo
    // keeps the shift count below the width of the type, so label 33 shares bit 1 with label 1.
    if (index >= 0) mask |= static_cast<int>(1u << (index % 32));
    if (comma == wxString::npos) break;
    // Steps over both characters of the separator, so the next name starts without a leading
    // space.
    start = comma + 2;
  }
  return mask;
}

bool IsDecimalInteger(const wxString& text) {
  int value = 0;
  return StringToInt(text, value);
}

// The stream remembers a failed read, so one check after the last read covers all the reads before
// it. Callers do it before storing the value, which leaves the old value in place after a short
// record.
bool ReadSucceeded(CMemoryStream& stream, const CBaseProperty& property) {
  if (!stream.HasError()) return true;
  LogPropertyError(
      wxString::Format("The record of the property \"%s\" ends before its value.", property.GetName()));
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Enumeration

CEnumProperty::CEnumProperty(const wxString& name, const wxString& value, const wxString& description)
    : CBaseProperty(name, description), m_valueId(kNoStringId) {
  // Validation against labels waits for ENUM or USE_ENUM in the flags text.
  m_valueId = Intern(STRING_ENUM, value);
}

CEnumProperty::CEnumProperty(const CBaseProperty* source, bool link)
    : CBaseProperty(source, link), m_valueId(kNoStringId) {
  // The source may be of another kind, and the cast is valid only after the type check. From
  // another kind just the base part is taken over, and the value has no text.
  if (source != nullptr && source->GetType() == kType) {
    const auto* pSource = static_cast<const CEnumProperty*>(source);
    m_valueId = pSource->m_valueId;
    m_enumTypeNameId = pSource->m_enumTypeNameId;
  }
}

const wxString& CEnumProperty::GetValue() const { return TextOf(STRING_ENUM, m_valueId); }

void CEnumProperty::Serialize(CMemoryStream& stream) const {
  CBaseProperty::Serialize(stream);
  stream.WriteString(GetValue());
}

bool CEnumProperty::Deserialize(CMemoryStream& stream) {
  if (!CBaseProperty::Deserialize(stream)) return false;
  wxString text;
  stream.ReadString(text);
  if (!ReadSucceeded(stream, *this)) return false;
  // The text is kept as the record has it, without fitting it to the labels; that is left to a
  // later Validate or FitValueToLabels.
  m_valueId = Intern(STRING_ENUM, text);
  return true;
}

void CEnumProperty::GetValueString(wxString& out) const { out = GetValue(); }

bool CEnumProperty::SetValueString(const wxString& text) {
  NoteEdit();
  m_valueId = Intern(STRING_ENUM, text);
  // Only a plain enumeration is fitted at once. For an object list or array labels the text is
  // stored as given, because its choices have to be built from other data first.
  if (!IsArrayLabels() && !IsObjectList()) Validate();
  return true;
}

void CEnumProperty::GetChoices(std::vector<wxString>& out, CGameObjectTemplate* exported,
                               CGameObjectTemplate* parent) {
  if (IsObjectList() || IsArrayLabels())
    GetListChoices(out, exported, parent);
  else
    out = GetLabels();
}

int CEnumProperty::GetValueIndex() {
  std::vector<wxString> choices;
  // Both templates are passed as null here, since no export is running; ExportValue passes the
  // real ones to the list building.
  GetChoices(choices, nullptr, nullptr);
  return IndexOf(choices, GetValue());
}

void CEnumProperty::SetValueIndex(int index) {
  NoteEdit();
  std::vector<wxString> choices;
  GetChoices(choices, nullptr, nullptr);
  // With nothing to choose from the current text stays, although the edit has been noted already.
  if (choices.empty()) return;
  if (index < 0 || index >= static_cast<int>(choices.size())) index = 0;
  m_valueId = Intern(STRING_ENUM, choices[static_cast<size_t>(index)]);
}

void CEnumProperty::Validate() {
  NoteEdit();
  // A plain enumeration's choices are its labels: fitted in place, not
  // copied (every enumeration value a load reads is validated).
  if (!IsObjectList() && !IsArrayLabels()) {
    FitValueToLabels(GetLabels());
    return;
  }
  std::vector<wxString> choices;
  GetChoices(choices, nullptr, nullptr);
  FitValueToLabels(choices);
}

void CEnumProperty::FitValueToLabels(const std::vector<wxString>& labels) {
  NoteEdit();
  // Works on the list it is given only: building a choice list calls it.
  int index = 0;
  // The number test comes first, so a text of digits is taken as a position even if a label has
  // the same digits. With labels Low, Mid, High the value "2" becomes "High" and "7" becomes
  // "Low". With no labels the number stays as it is, so a later call with labels can still resolve
  // it.
  if (StringToInt(GetValue(), index)) {
    if (labels.empty()) return;
    if (index < 0 || index >= static_cast<int>(labels.size())) index = 0;
    m_valueId = Intern(STRING_ENUM, labels[static_cast<size_t>(index)]);
    return;
  }
  // Without labels any text is accepted, which lets a value wait for its labels.
  if (labels.empty() || IndexOf(labels, GetValue()) >= 0) return;
  m_valueId = Intern(STRING_ENUM, labels.front());
}

// Writes the text itself or one integer. An object list gives a template id, array labels a
// position in the built list, and a plain enumeration its constant or else its label position:
// "High" among Low, Mid, High gives 2. A text that is not found in a list of choices or labels
// gives -1.
void CEnumProperty::ExportValue(CMemoryStream& stream, CGameObjectTemplate* exported,
                                CGameObjectTemplate* parent) const {
  const wxString& text = GetValue();
  if (IsExportAsString()) {
    stream.WriteString(text);
    return;
  }
  int value = -1;
  if (IsObjectList()) {
    // An empty choice is written as 0, which keeps "nothing chosen" apart from -1, a name that no
    // selected template has.
    value = text.empty() ? 0 : FindTemplateIdInList(GetTypeParameter(), text);
  } else if (IsArrayLabels()) {
    std::vector<wxString> choices;
    // Building the choice list does not change the property.
    const_cast<CEnumProperty*>(this)->GetListChoices(choices, exported, parent);
    // The position is taken in the list built for this export, so it can differ from
    // GetValueIndex, which builds its list without templates.
    value = IndexOf(choices, text);
  } else if (!FindEnumConstant(GetEnumTypeName(), text, value)) {
    value = IndexOf(GetLabels(), text);
  }
  stream.WriteInt(value);
}

// ---------------------------------------------------------------------------
// Flags

CFlagsProperty::CFlagsProperty(const wxString& name, const wxString& value, const wxString& description)
    : CBaseProperty(name, description) {
  SetValueString(value);
}

CFlagsProperty::CFlagsProperty(const CBaseProperty* source, bool link) : CBaseProperty(source, link) {
  // The text is copied as it is and not rebuilt from a mask, so names that the copy's labels lack
  // survive.
  if (source != nullptr && source->GetType() == kType)
    m_value = static_cast<const CFlagsProperty*>(source)->m_value;
}

void CFlagsProperty::Serialize(CMemoryStream& stream) const {
  CBaseProperty::Serialize(stream);
  stream.WriteString(m_value);
}

bool CFlagsProperty::Deserialize(CMemoryStream& stream) {
  if (!CBaseProperty::Deserialize(stream)) return false;
  wxString text;
  stream.ReadString(text);
  if (!ReadSucceeded(stream, *this)) return false;
  m_value = text;  // as written, without normalising
  return true;
}

void CFlagsProperty::GetValueString(wxString& out) const { out = m_value; }

// Takes a number as a mask or a list of names, and rebuilds the text from the mask either way. The
// result has its names in label order, without repeats or unknown names: with labels A, B, C both
// "5" and "C, X, A" become "A, C".
bool CFlagsProperty::SetValueString(const wxString& text) {
  NoteEdit();
  const std::vector<wxString>& labels = GetLabels();
  int mask = 0;
  if (!StringToInt(text, mask)) mask = MaskOfNames(text, labels);
  m_value.clear();
  // The mask is shifted down in step with the label index, so its lowest bit belongs to label i,
  // and the loop ends early once no bits are left. A zero or negative mask gives the empty text.
  for (size_t i = 0; mask > 0 && i < labels.size(); ++i, mask >>= 1) {
    if ((mask & 1) == 0) continue;
    if (!m_value.empty()) m_value += ", ";
    m_value += labels[i];
  }
  return true;
}

// Computed from the text on each call, so it follows the labels in force now, and names they lack
// add no bit.
int CFlagsProperty::GetMask() const { return MaskOfNames(m_value, GetLabels()); }

void CFlagsProperty::ExportValue(CMemoryStream& stream, CGameObjectTemplate*, CGameObjectTemplate*) const {
  stream.WriteInt(GetMask());
}

// ---------------------------------------------------------------------------
// String

CStringProperty::CStringProperty(const wxString& name, const wxString& value, const wxString& description)
    : CBaseProperty(name, description), m_valueId(kNoStringId) {
  SetValueString(value);
}

CStringProperty::CStringProperty(StringId nameId, const wxString& value, StringId descriptionId)
    : CBaseProperty(nameId, descriptionId), m_valueId(kNoStringId) {
  SetValueString(value);
}

CStringProperty::CStringProperty(const CBaseProperty* source, bool link)
    : CBaseProperty(source, link), m_valueId(kNoStringId) {
  // Copying the id is enough, since both properties then refer to the same stored text. Setting
  // one later gives it another id and does not touch the other.
  if (source != nullptr && source->GetType() == kType)
    m_valueId = static_cast<const CStringProperty*>(source)->m_valueId;
}

const wxString& CStringProperty::GetValue() const { return TextOf(STRING_VALUE, m_valueId); }

void CStringProperty::Serialize(CMemoryStream& stream) const {
  CBaseProperty::Serialize(stream);
  stream.WriteString(GetValue());
}

bool CStringProperty::Deserialize(CMemoryStream& stream) {
  if (!CBaseProperty::Deserialize(stream)) return false;
  wxString text;
  stream.ReadString(text);
  if (!ReadSucceeded(stream, *this)) return false;
  m_valueId = Intern(STRING_VALUE, text);
  return true;
}

void CStringProperty::GetValueString(wxString& out) const { out = GetValue(); }

bool CStringProperty::SetValueString(const wxString& text) {
  NoteEdit();
  m_valueId = Intern(STRING_VALUE, text);
  return true;
}

void CStringProperty::ExportValue(CMemoryStream& stream, CGameObjectTemplate*, CGameObjectTemplate*) const {
  const wxString& text = GetValue();
  if (!HasSync(SYNC_FILE)) {
    stream.WriteString(text);
    return;
  }
  // Either kind of slash ends the folder part, whichever comes last: "ui\icons/key.png" gives
  // "key.png". A text without a slash is written whole, and one ending in a slash gives the empty
  // text.
  const size_t slash = text.find_last_of("\\/");
  stream.WriteString(slash == wxString::npos ? text : text.substr(slash + 1));
}

// ---------------------------------------------------------------------------
// Script

const wxString& SScriptFunction::GetName() const {
  return CStringManager::GetSingleton()->GetString(STRING_SCRIPT_FUNCTION, nameId);
}

const wxString& SScriptFunction::GetScript() const {
  return CStringManager::GetSingleton()->GetString(STRING_SCRIPT_TEXT, scriptId);
}

CScriptProperty::CScriptProperty(const wxString& name, const wxString& value, const wxString& description)
    : CBaseProperty(name, description), m_ownerId(-1) {
  SetValueString(value);
}

CScriptProperty::CScriptProperty(const CBaseProperty* source, bool link)
    : CBaseProperty(source, link), m_ownerId(-1) {
  // Copies pairs of ids, not script texts, so copying a template with long scripts stays cheap.
  // The owner is left at -1, so the copy's functions are named after the exported template until
  // SetOwnerId is called.
  if (source != nullptr && source->GetType() == kType)
    m_functions = static_cast<const CScriptProperty*>(source)->m_functions;
}

// Appends without looking for the name, so two functions can share one; SetFunction is the call
// that avoids this.
void CScriptProperty::AddFunction(const wxString& name, const wxString& script) {
  NoteEdit();
  m_functions.push_back({Intern(STRING_SCRIPT_FUNCTION, name), Intern(STRING_SCRIPT_TEXT, script)});
}

void CScriptProperty::SetFunction(const wxString& name, const wxString& script) {
  NoteEdit();
  // Compares names exactly and changes only the first match, which keeps its place in the order of
  // export.
  for (SScriptFunction& function : m_functions) {
    if (function.GetName() == name) {
      function.scriptId = Intern(STRING_SCRIPT_TEXT, script);
      return;
    }
  }
  AddFunction(name, script);
}

void CScriptProperty::Serialize(CMemoryStream& stream) const {
  CBaseProperty::Serialize(stream);
  // The count goes first because Deserialize needs it to know how many name and script pairs to
  // read before the owner id. Changing this order makes existing records unreadable.
  stream.WriteInt(static_cast<int>(m_functions.size()));
  for (const SScriptFunction& function : m_functions) {
    stream.WriteString(function.GetName());
    stream.WriteString(function.GetScript());
  }
  stream.WriteInt(m_ownerId);
}

bool CScriptProperty::Deserialize(CMemoryStream& stream) {
  if (!CBaseProperty::Deserialize(stream)) return false;
  const int count = stream.ReadInt();
  // Each function takes at least two empty strings (4 bytes each).
  if (count < 0 || count > (stream.GetSize() - stream.GetPosition()) / 8) {
    LogPropertyError(wxString::Format("The script property \"%s\" has a bad function count %d in its record.",
                                      GetName(), count));
    return false;
  }
  // The functions are gathered in a local list and moved in after the final check, so a record
  // that ends early leaves the old functions and owner untouched. Texts interned on the way stay
  // in the table.
  std::vector<SScriptFunction> functions;
  functions.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    wxString name, script;
    stream.ReadString(name);
    stream.ReadString(script);
    functions.push_back({Intern(STRING_SCRIPT_FUNCTION, name), Intern(STRING_SCRIPT_TEXT, script)});
  }
  const int ownerId = stream.ReadInt();
  if (!ReadSucceeded(stream, *this)) return false;
  m_functions = std::move(functions);
  m_ownerId = ownerId;
  return true;
}

void CScriptProperty::GetValueString(wxString& out) const {
  out = DecimalText(static_cast<int>(m_functions.size()));
}

bool CScriptProperty::SetValueString(const wxString& text) {
  NoteEdit();
  // GetValueString gives only the count, so writing that text back must not wipe the scripts.
  if (text.empty() || IsDecimalInteger(text)) return true;
  // From here on the text replaces all the functions. One without a separator, such as a lone
  // word, leaves the property with none.
  m_functions.clear();
  size_t p = 0;  // start of the next name
  // Each round takes one name and one script. With | for the separator, "A|x|B|y" has a = 1 and b
  // = 3, giving A with x, then p = 4 and a = 5, giving B with y up to the end. A last name with no
  // separator after it is dropped.
  for (;;) {
    const size_t a = text.find(kSeparator, p);
    if (a == wxString::npos) break;
    size_t b = text.find(kSeparator, a + 1);
    const bool last = b == wxString::npos;
    if (last) b = text.length();
    AddFunction(text.substr(p, a - p), text.substr(a + 1, b - a - 1));
    if (last) break;
    p = b + 1;
  }
  return true;
}

// Climbs two owners at a time, from a property to the container that holds it and on to the array
// that holds the container. It stops at a container without an owner, so a script outside any
// array has an empty path.
wxString CScriptProperty::BuildElementPath() const {
  wxString path;
  const CBaseProperty* pCurrent = this;
  while (pCurrent->GetOwner() != nullptr) {
    const CBaseProperty* pArray = pCurrent->GetOwner()->GetOwner();
    if (pArray == nullptr) break;
    if (!pArray->IsArrayProperty()) {
      LogPropertyError(
          wxString::Format("The script property \"%s\" is held by an element of a non-array.", GetName()));
      break;
    }
    const auto& elements = pArray->GetElements();
    const auto found = std::find(elements.begin(), elements.end(), pCurrent->GetOwner());
    // The index is put in front because the climb goes from the inside out. A script in element 2
    // of an array that lies in element 0 of another gives "2_" first and then "0_2_".
    path = wxString::Format("%d_%s", static_cast<int>(found - elements.begin()), path);
    pCurrent = pArray;
  }
  return path;
}

// Builds function names that are unique per owner and array element: for template 12, path "0_2_"
// and function OnUse, the header is "function Templ12_0_2_OnUse(...)". The owner id wins over the
// given template id unless it is -1, and IsGlobal decides whether it is written as a template or
// an object.
wxString CScriptProperty::BuildExportText(int templateId) const {
  wxString text;
  const bool global = IsGlobalScript();
  wxString prefix;
  if (!global) {
    if (m_ownerId == -1)
      prefix = wxString::Format("function Templ%d_", templateId);
    else if (IsGlobal())
      prefix = wxString::Format("function Templ%d_", m_ownerId);
    else
      prefix = wxString::Format("function Obj%d_", m_ownerId);
    prefix += BuildElementPath();
  }
  for (const SScriptFunction& function : m_functions) {
    if (global) {
      // A global script is emitted as it stands, so its function name does not appear in the
      // output.
      text << function.GetScript() << "\n\n";
      continue;
    }
    text << prefix << function.GetName() << "(...)\n" << function.GetScript() << "\nend\n\n";
  }
  return text;
}

void CScriptProperty::ExportValue(CMemoryStream& stream, CGameObjectTemplate* exported,
                                  CGameObjectTemplate*) const {
  // Without an owner or a template the names would be built from -1. The condition leaves out the
  // cases where no name is generated: global scripts and an empty function list.
  if (m_ownerId == -1 && !IsGlobalScript() && exported == nullptr && !m_functions.empty()) {
    LogPropertyError(wxString::Format(
        "The scripts of \"%s\" have no owner and no exported template to be named after.", GetName()));
  }
  const wxString text = BuildExportText(TemplateIdOf(exported));
  // The complete text is checked, headers included, because that is what the game receives. A
  // failure is only reported, so one bad script does not stop the export.
  if (!CScriptChecker().Check(text)) {
    const wxString message = wxString::Format("Script Compilation Error!Object %d !!!\n", m_ownerId) + text;
    // The log manager may not exist, for example when properties are used without the rest of the
    // editor; the message then goes out as a property error.
    if (CLogManager::GetSingleton() != nullptr)
      CLogManager::GetSingleton()->LogError(message);
    else
      LogPropertyError(message);
  }
  stream.WriteString(text);
}

// ---------------------------------------------------------------------------
// Object and template references

CObjectProperty::CObjectProperty(const wxString& name, const wxString& value, const wxString& description)
    : CBaseProperty(name, description), m_value(0) {
  SetValueString(value);
}

CObjectProperty::CObjectProperty(const CBaseProperty* source, bool link)
    : CBaseProperty(source, link), m_value(0) {
  if (source != nullptr && source->GetType() == kType)
    m_value = static_cast<const CObjectProperty*>(source)->m_value;
}

void CObjectProperty::Serialize(CMemoryStream& stream) const {
  CBaseProperty::Serialize(stream);
  stream.WriteInt(m_value);
}

bool CObjectProperty::Deserialize(CMemoryStream& stream) {
  if (!CBaseProperty::Deserialize(stream)) return false;
  // Read into a local first, so that a failed read does not overwrite the current reference.
  const int value = stream.ReadInt();
  if (!ReadSucceeded(stream, *this)) return false;
  m_value = value;
  return true;
}

void CObjectProperty::GetValueString(wxString& out) const { out = DecimalText(m_value); }

bool CObjectProperty::SetValueString(const wxString& text) {
  NoteEdit();
  // Not an integer: the reference becomes 0, the same as for the integer kind.
  StringToInt(text, m_value);
  return true;
}

void CObjectProperty::ExportValue(CMemoryStream& stream, CGameObjectTemplate*, CGameObjectTemplate*) const {
  stream.WriteInt(m_value);
}

CTemplateProperty::CTemplateProperty(const wxString& name, const wxString& value, const wxString& description)
    : CBaseProperty(name, description), m_value(0) {
  SetValueString(value);
}

CTemplateProperty::CTemplateProperty(const CBaseProperty* source, bool link)
    : CBaseProperty(source, link), m_value(0) {
  if (source != nullptr && source->GetType() == kType)
    m_value = static_cast<const CTemplateProperty*>(source)->m_value;
}

void CTemplateProperty::Serialize(CMemoryStream& stream) const {
  CBaseProperty::Serialize(stream);
  stream.WriteInt(m_value);
}

bool CTemplateProperty::Deserialize(CMemoryStream& stream) {
  if (!CBaseProperty::Deserialize(stream)) return false;
  const int value = stream.ReadInt();
  if (!ReadSucceeded(stream, *this)) return false;
  m_value = value;
  return true;
}

void CTemplateProperty::GetValueString(wxString& out) const { out = DecimalText(m_value); }

// The text is read as an id, never as a template name; names go through SetTemplateName.
bool CTemplateProperty::SetValueString(const wxString& text) {
  NoteEdit();
  StringToInt(text, m_value);
  return true;
}

void CTemplateProperty::ExportValue(CMemoryStream& stream, CGameObjectTemplate*, CGameObjectTemplate*) const {
  stream.WriteInt(m_value);
}

wxString CTemplateProperty::GetTemplateName() const {
  // A negative id means no template, so the library is not asked. An id whose template is not in
  // the library gives the empty name too, while the stored id stays as it was.
  return m_value < 0 ? wxString() : FindTemplateNameById(m_value);
}

void CTemplateProperty::SetTemplateName(const wxString& name) {
  // The name is resolved once and only the id is kept, so a later rename of the template does not
  // break the reference. An unknown name replaces the previous reference with -1.
  m_value = FindTemplateIdByName(name);
  NoteEdit();
}

int GetTemplateIdByName(const wxString& name) { return FindTemplateIdByName(name); }
