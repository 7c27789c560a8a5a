// The type registry: type names, creation from definitions and copies, the
// reading of records, and the casts to each kind.
#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "IO/MemoryStream.h"

namespace {

// Maps a property type between its text name, its numeric id and the class that implements it. The
// id indexes two parallel tables, the names here and the constructors in kKinds, so a new kind
// needs an entry at the same position in both. CreateProperty goes from a name to an id and builds
// from texts, CloneProperty starts from an id, and ReadProperty takes the id from a stream. The
// casts at the end go from the base class back to the concrete kind.
const wxString kTypeNames[PROPERTY_TYPE_COUNT] = {
    "int",        "float",  "bool",  "enum",   "flags",  "vector2d", "vector2di", "vector3d", "vector4d",
    "quaternion", "string", "color", "script", "object", "array",    "template",  "curve"};

// Gives the three-text constructor of a kind a plain function address, which a constructor itself
// does not have, so that the table can hold it.
template <class Kind>
CBaseProperty* Define(const wxString& name, const wxString& value, const wxString& description) {
  return new Kind(name, value, description);
}

template <class Kind>
CBaseProperty* Copy(const CBaseProperty* source, bool link) {
  return new Kind(source, link);
}

// One table row: how to build a kind from definition texts, and how to build it from another
// property.
struct SKind {
  CBaseProperty* (*define)(const wxString&, const wxString&, const wxString&);
  CBaseProperty* (*copy)(const CBaseProperty*, bool);
};

#define KIND(Class) \
  { &Define<Class>, &Copy<Class> }
// Row order must follow the type ids, as in kTypeNames: "vector2d" is found at index 5, and row 5
// builds CVector2dProperty. A row left out at the end would hold null function pointers and still
// compile.
const SKind kKinds[PROPERTY_TYPE_COUNT] = {
    KIND(CIntProperty),      KIND(CFloatProperty),      KIND(CBoolProperty),      KIND(CEnumProperty),
    KIND(CFlagsProperty),    KIND(CVector2dProperty),   KIND(CVector2diProperty), KIND(CVector3dProperty),
    KIND(CVector4dProperty), KIND(CQuaternionProperty), KIND(CStringProperty),    KIND(CColorProperty),
    KIND(CScriptProperty),   KIND(CObjectProperty),     KIND(CArrayProperty),     KIND(CTemplateProperty),
    KIND(CCurveProperty)};
#undef KIND

}  // namespace

// Linear search with an exact, case-sensitive match, so "Int" gives -1 while "int" gives 0.
int GetPropertyType(const wxString& typeName) {
  for (int i = 0; i < PROPERTY_TYPE_COUNT; ++i) {
    if (kTypeNames[i] == typeName) return i;
  }
  return -1;
}

const wxString& GetPropertyTypeName(int typeId) {
  // A static object, because the function returns a reference that must outlive the call even for
  // an id out of range.
  static const wxString empty;
  return typeId >= 0 && typeId < PROPERTY_TYPE_COUNT ? kTypeNames[typeId] : empty;
}

bool IsPropertyType(const wxString& typeName) { return !typeName.empty() && GetPropertyType(typeName) >= 0; }

CBaseProperty* CreateProperty(const wxString& name, const wxString& typeName, const wxString& value,
                              const wxString& flags, const wxString& unit, const wxString& description,
                              const wxString& visible) {
  int type = GetPropertyType(typeName);
  if (type < 0) {
    LogPropertyError(wxString::Format("Property '%s': unknown type '%s'", name, typeName));
    return nullptr;
  }
  CBaseProperty* property = kKinds[type].define(name, value, description);
  if (property == nullptr) return nullptr;
  // Flags are parsed even when the text is empty, whereas an empty unit, description or visible
  // text leaves what the constructor set.
  property->ParseFlags(flags);
  if (!unit.empty()) property->SetUnit(unit);
  if (!description.empty()) property->SetDescription(description);
  // Just the exact text "true" shows the property; any other non-empty text hides it.
  if (!visible.empty()) property->SetVisible(visible == "true");
  return property;
}

CBaseProperty* CloneProperty(int typeId, const CBaseProperty* source, bool link) {
  // Guards the table index; the source is passed on unchecked because ReadProperty's use of the
  // same rows shows that null is a valid source there.
  if (typeId < 0 || typeId >= PROPERTY_TYPE_COUNT) return nullptr;
  return kKinds[typeId].copy(source, link);
}

CBaseProperty* ClonePropertyForComponent(const CBaseProperty* source, const wxString& component, bool link) {
  if (source == nullptr) return nullptr;
  CBaseProperty* copy = CloneProperty(source->GetType(), source, link);
  if (copy != nullptr) copy->SetComponentName(component);
  return copy;
}

CBaseProperty* ReadProperty(CMemoryStream& stream) {
  int type = stream.ReadInt();
  // The stream error is tested first, since after a failed read the id means nothing. An unknown
  // id ends the reading, as the kind decides how the rest of the record is laid out.
  if (stream.HasError() || type < 0 || type >= PROPERTY_TYPE_COUNT) {
    LogPropertyError(wxString::Format("Property record with unknown type id %d cannot be read", type));
    return nullptr;
  }
  // Copying from null makes an empty property of the right kind, which Deserialize then fills.
  CBaseProperty* property = kKinds[type].copy(nullptr, false);
  if (property == nullptr) return nullptr;
  if (!property->Deserialize(stream)) {
    LogPropertyError(wxString::Format("Property record of type '%s' is malformed", kTypeNames[type]));
    delete property;
    return nullptr;
  }
  return property;
}

CArrayProperty* CBaseProperty::FindEnclosingArray(StringId nameId) {
  // Climbs from property to container to the array property holding that container, starting with
  // this property itself. The nearest array with the name wins, and a container without an owner
  // ends the climb.
  for (CBaseProperty* p = this; p != nullptr;) {
    if (p->IsArrayProperty() && p->GetNameId() == nameId) return static_cast<CArrayProperty*>(p);
    CPropertiesContainer* owner = p->GetOwner();
    p = owner ? owner->GetOwner() : nullptr;
  }
  return nullptr;
}

CArrayProperty* CPropertiesContainer::GetArrayProperty(const wxString& name) const {
  // The kind is checked after the search: if the first property with this name is not an array,
  // the answer is null even when a later one is.
  CBaseProperty* property = FindPropertyByName(name);
  return property != nullptr ? property->AsArrayProperty() : nullptr;
}

// The exact type id decides, without RTTI, so GetType must agree with the real class for the
// static_cast to be valid.
#define AS_KIND(Method, Class, Type) \
  Class* CBaseProperty::Method() { return GetType() == Type ? static_cast<Class*>(this) : nullptr; }
AS_KIND(AsInt, CIntProperty, PROPERTY_INT)
AS_KIND(AsFloat, CFloatProperty, PROPERTY_FLOAT)
AS_KIND(AsBool, CBoolProperty, PROPERTY_BOOL)
AS_KIND(AsEnum, CEnumProperty, PROPERTY_ENUM)
AS_KIND(AsFlags, CFlagsProperty, PROPERTY_FLAGS)
AS_KIND(AsVector2d, CVector2dProperty, PROPERTY_VECTOR2D)
AS_KIND(AsVector2di, CVector2diProperty, PROPERTY_VECTOR2DI)
AS_KIND(AsVector3d, CVector3dProperty, PROPERTY_VECTOR3D)
AS_KIND(AsVector4d, CVector4dProperty, PROPERTY_VECTOR4D)
AS_KIND(AsQuaternion, CQuaternionProperty, PROPERTY_QUATERNION)
AS_KIND(AsString, CStringProperty, PROPERTY_STRING)
AS_KIND(AsColor, CColorProperty, PROPERTY_COLOR)
AS_KIND(AsScript, CScriptProperty, PROPERTY_SCRIPT)
AS_KIND(AsObject, CObjectProperty, PROPERTY_OBJECT)
AS_KIND(AsArrayProperty, CArrayProperty, PROPERTY_ARRAY)
AS_KIND(AsTemplate, CTemplateProperty, PROPERTY_TEMPLATE)
AS_KIND(AsCurveProperty, CCurveProperty, PROPERTY_CURVE)
#undef AS_KIND
