// The fixed-size numeric kinds: integer, float, bool, the vectors, the
// quaternion and the colour.
#pragma once

#include "Components/BaseProperty.h"
#include "orvane/core/quaternion.h"
#include "orvane/core/vector2d.h"
#include "orvane/core/vector3d.h"
#include "orvane/core/vector4d.h"

// Room for the longest value text of a numeric kind: four floats of up to 47
// characters each and their separators.
constexpr size_t kValueTextSize = 4 * 48 + 8;
static_assert(kValueTextSize <= CBaseProperty::kAsciiValueSize);

// Declares one numeric kind: its two constructors, the virtual operations and
// a plain value field with its getter and setter.
#define DECLARE_SCALAR_PROPERTY(Class, TypeId, ValueType)                            \
  class Class : public CBaseProperty {                                               \
   public:                                                                           \
    using Value = ValueType;                                                         \
    static constexpr int kType = TypeId;                                             \
    Class(const wxString& name, const wxString& value, const wxString& description); \
    Class(const CBaseProperty* source, bool link);                                   \
    void Serialize(CMemoryStream& stream) const override;                            \
    bool Deserialize(CMemoryStream& stream) override;                                \
    void GetValueString(wxString& out) const override;                               \
    bool AppendAsciiValue(std::string& out) const override;                          \
    size_t WriteAsciiValue(char* text) const override;                               \
    bool SetValueString(const wxString& text) override;                              \
    bool SetValueUtf8(const char* text, wxString& scratch) override;                 \
    int GetType() const override { return kType; }                                   \
    void ExportValue(CMemoryStream& stream, CGameObjectTemplate* exported,           \
                     CGameObjectTemplate* parent) const override;                    \
    const Value& GetValue() const { return m_value; }                                \
    void SetValue(const Value& value) {                                              \
      m_value = value;                                                               \
      NoteEdit();                                                                    \
    }                                                                                \
                                                                                     \
   private:                                                                          \
    /* The value's text into text (kValueTextSize bytes); answers its length. */     \
    size_t FormatValue(char* text) const;                                            \
    /* Reads a whole ASCII text as SetValueString would; false, value kept and */    \
    /* nothing logged, when it is not such a value. */                               \
    bool ReadAscii(std::string_view text);                                           \
    Value m_value;                                                                   \
    DECLARE_PROPERTY_POOL(Class);                                                    \
  }

DECLARE_SCALAR_PROPERTY(CIntProperty, PROPERTY_INT, int32_t);
DECLARE_SCALAR_PROPERTY(CFloatProperty, PROPERTY_FLOAT, float);
DECLARE_SCALAR_PROPERTY(CBoolProperty, PROPERTY_BOOL, bool);
DECLARE_SCALAR_PROPERTY(CVector2dProperty, PROPERTY_VECTOR2D, orvane::core::vector2d<float>);
DECLARE_SCALAR_PROPERTY(CVector2diProperty, PROPERTY_VECTOR2DI, orvane::core::vector2d<int32_t>);
DECLARE_SCALAR_PROPERTY(CVector3dProperty, PROPERTY_VECTOR3D, orvane::core::vector3d<float>);
DECLARE_SCALAR_PROPERTY(CVector4dProperty, PROPERTY_VECTOR4D, orvane::core::vector4d<float>);
DECLARE_SCALAR_PROPERTY(CQuaternionProperty, PROPERTY_QUATERNION, orvane::core::quaternion);
DECLARE_SCALAR_PROPERTY(CColorProperty, PROPERTY_COLOR, orvane::video::SColor);
