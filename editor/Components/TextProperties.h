// The kinds that hold texts or references: enumeration, flags, string, script,
// level-object reference and template reference.
#pragma once

#include <vector>

#include "Components/BaseProperty.h"

// One choice out of a list; the choice is kept as an interned text.
class CEnumProperty : public CBaseProperty {
 public:
  static constexpr int kType = PROPERTY_ENUM;
  CEnumProperty(const wxString& name, const wxString& value, const wxString& description);
  CEnumProperty(const CBaseProperty* source, bool link);

  void Serialize(CMemoryStream& stream) const override;
  bool Deserialize(CMemoryStream& stream) override;
  void GetValueString(wxString& out) const override;
  bool SetValueString(const wxString& text) override;
  int GetType() const override { return kType; }
  void ExportValue(CMemoryStream& stream, CGameObjectTemplate* exported,
                   CGameObjectTemplate* parent) const override;

  const wxString& GetValue() const;
  // The interned id of the value's text.
  StringId GetValueId() const { return m_valueId; }
  // Position of the current text in the choice list; -1 when absent.
  int GetValueIndex();
  // An index outside the list selects entry 0; an empty list changes nothing.
  void SetValueIndex(int index);
  // Re-selects the current choice against the choice list.
  void Validate();
  // A number selects that entry (entry 0 when outside the list), a listed
  // text stays, any other text becomes the first entry.
  void FitValueToLabels(const std::vector<wxString>& labels) override;
  const wxString& GetEnumTypeName() const { return TextOf(STRING_ENUM, m_enumTypeNameId); }
  void SetEnumTypeName(const wxString& name) { m_enumTypeNameId = Intern(STRING_ENUM, name); }

  DECLARE_PROPERTY_POOL(CEnumProperty);

 private:
  // The labels, or with OBJECT_LIST or ARRAY_LABELS the built list of choices.
  void GetChoices(std::vector<wxString>& out, CGameObjectTemplate* exported, CGameObjectTemplate* parent);

  StringId m_valueId;
  // Interned: every copy of a template copies it, and a text would cost an
  // allocation per copy.
  StringId m_enumTypeNameId = kNoStringId;
};

// A set of choices, kept as their names separated by ", ".
class CFlagsProperty : public CBaseProperty {
 public:
  static constexpr int kType = PROPERTY_FLAGS;
  CFlagsProperty(const wxString& name, const wxString& value, const wxString& description);
  CFlagsProperty(const CBaseProperty* source, bool link);

  void Serialize(CMemoryStream& stream) const override;
  bool Deserialize(CMemoryStream& stream) override;
  void GetValueString(wxString& out) const override;
  bool SetValueString(const wxString& text) override;
  int GetType() const override { return kType; }
  void ExportValue(CMemoryStream& stream, CGameObjectTemplate* exported,
                   CGameObjectTemplate* parent) const override;

  const wxString& GetValue() const { return m_value; }
  // The bit of each label named in the text (label i sets bit i modulo 32).
  int GetMask() const;

  DECLARE_PROPERTY_POOL(CFlagsProperty);

 private:
  wxString m_value;
};

class CStringProperty : public CBaseProperty {
 public:
  static constexpr int kType = PROPERTY_STRING;
  CStringProperty(const wxString& name, const wxString& value, const wxString& description);
  // With the name and description interned already.
  CStringProperty(StringId nameId, const wxString& value, StringId descriptionId);
  CStringProperty(const CBaseProperty* source, bool link);

  void Serialize(CMemoryStream& stream) const override;
  bool Deserialize(CMemoryStream& stream) override;
  void GetValueString(wxString& out) const override;
  bool SetValueString(const wxString& text) override;
  int GetType() const override { return kType; }
  // The text; with SYNC_FILE only its file name.
  void ExportValue(CMemoryStream& stream, CGameObjectTemplate* exported,
                   CGameObjectTemplate* parent) const override;

  const wxString& GetValue() const;
  // Interns the text among the string values and keeps its id.
  void SetValue(const wxString& text) { SetValueString(text); }
  // The value's id among the interned values (STRING_VALUE).
  StringId GetValueId() const { return m_valueId; }

  DECLARE_PROPERTY_POOL(CStringProperty);

 private:
  StringId m_valueId;
};

// A named Lua function of a script property, as two interned texts.
struct SScriptFunction {
  StringId nameId = kNoStringId;
  StringId scriptId = kNoStringId;
  const wxString& GetName() const;
  const wxString& GetScript() const;
};

// Lua functions attached to a template or a level object.
class CScriptProperty : public CBaseProperty {
 public:
  static constexpr int kType = PROPERTY_SCRIPT;
  // Separates names and scripts in the text form: the no-break space.
  static constexpr wchar_t kSeparator = 0x00A0;

  CScriptProperty(const wxString& name, const wxString& value, const wxString& description);
  // Keeps the source's functions; the copy has no owner (-1).
  CScriptProperty(const CBaseProperty* source, bool link);

  void Serialize(CMemoryStream& stream) const override;
  bool Deserialize(CMemoryStream& stream) override;
  // The number of functions.
  void GetValueString(wxString& out) const override;
  // "name<sep>script<sep>name<sep>script..."; the empty text or an integer
  // (what GetValueString prints) keeps the functions.
  bool SetValueString(const wxString& text) override;
  int GetType() const override { return kType; }
  // Every function as Lua source in one string: wrapped in a function header
  // named after its owner, or bare with GLOBAL_SCRIPT. A text that does not
  // compile is logged and written all the same.
  void ExportValue(CMemoryStream& stream, CGameObjectTemplate* exported,
                   CGameObjectTemplate* parent) const override;

  void AddFunction(const wxString& name, const wxString& script);
  // Replaces the text of the function of that name, or appends it when there
  // is none.
  void SetFunction(const wxString& name, const wxString& script);
  const std::vector<SScriptFunction>& GetFunctions() const { return m_functions; }
  // Replaces every function, so a function missing from the list is gone.
  void SetFunctions(const std::vector<SScriptFunction>& functions) {
    m_functions = functions;
    NoteEdit();
  }
  int GetOwnerId() const { return m_ownerId; }
  void SetOwnerId(int id) { m_ownerId = id; }
  // The text that ExportValue writes, for a template id (used when the owner
  // id is -1).
  wxString BuildExportText(int templateId) const;

  DECLARE_PROPERTY_POOL(CScriptProperty);

 private:
  // "0_2_": the element index in each enclosing array, outermost first.
  wxString BuildElementPath() const;

  std::vector<SScriptFunction> m_functions;
  int32_t m_ownerId;
};

// The id of a level object.
class CObjectProperty : public CBaseProperty {
 public:
  static constexpr int kType = PROPERTY_OBJECT;
  CObjectProperty(const wxString& name, const wxString& value, const wxString& description);
  CObjectProperty(const CBaseProperty* source, bool link);

  void Serialize(CMemoryStream& stream) const override;
  bool Deserialize(CMemoryStream& stream) override;
  void GetValueString(wxString& out) const override;
  bool SetValueString(const wxString& text) override;
  int GetType() const override { return kType; }
  void ExportValue(CMemoryStream& stream, CGameObjectTemplate* exported,
                   CGameObjectTemplate* parent) const override;

  int GetValue() const { return m_value; }
  void SetValue(int value) {
    m_value = value;
    NoteEdit();
  }

  DECLARE_PROPERTY_POOL(CObjectProperty);

 private:
  int32_t m_value;
};

// The id of a game-object template.
class CTemplateProperty : public CBaseProperty {
 public:
  static constexpr int kType = PROPERTY_TEMPLATE;
  CTemplateProperty(const wxString& name, const wxString& value, const wxString& description);
  CTemplateProperty(const CBaseProperty* source, bool link);

  void Serialize(CMemoryStream& stream) const override;
  bool Deserialize(CMemoryStream& stream) override;
  void GetValueString(wxString& out) const override;
  bool SetValueString(const wxString& text) override;
  int GetType() const override { return kType; }
  void ExportValue(CMemoryStream& stream, CGameObjectTemplate* exported,
                   CGameObjectTemplate* parent) const override;

  int GetValue() const { return m_value; }
  void SetValue(int value) {
    m_value = value;
    NoteEdit();
  }
  // The name of the template with the value as id; empty when none has it.
  wxString GetTemplateName() const;
  // The id of the template of that name, -1 when there is none.
  void SetTemplateName(const wxString& name);

  DECLARE_PROPERTY_POOL(CTemplateProperty);

 private:
  int32_t m_value;
};

// The id of the template of that name; -1 when none.
int GetTemplateIdByName(const wxString& name);
