// The attribute kinds: each holds one value and answers the typed operations
// of IAttribute by converting it. The attribute set creates them; their text
// forms are the format of attribute values in XML files.
#pragma once

#include <string>
#include <vector>

#include "orvane/io/IAttribute.h"
#include "orvane/video/ITextureLookup.h"

namespace orvane::io {

class CIntAttribute : public IAttribute {
 public:
  CIntAttribute(const char* name, s32 value, bool creationFlag);

  s32 getInt() const override;
  f32 getFloat() const override;
  bool getBool() const override;
  std::string getString() const override;
  std::wstring getStringW() const override;
  void setInt(s32 value) override;
  void setFloat(f32 value) override;
  void setString(const char* text) override;
  using IAttribute::setString;

  E_ATTRIBUTE_TYPE getType() const override { return EAT_INT; }
  const wchar_t* getTypeString() const override { return L"int"; }

 private:
  s32 mValue;
};

class CFloatAttribute : public IAttribute {
 public:
  CFloatAttribute(const char* name, f32 value, bool creationFlag);

  s32 getInt() const override;
  f32 getFloat() const override;
  bool getBool() const override;
  std::string getString() const override;
  std::wstring getStringW() const override;
  void setInt(s32 value) override;
  void setFloat(f32 value) override;
  void setString(const char* text) override;
  using IAttribute::setString;

  E_ATTRIBUTE_TYPE getType() const override { return EAT_FLOAT; }
  const wchar_t* getTypeString() const override { return L"float"; }

 private:
  f32 mValue;
};

class CBoolAttribute : public IAttribute {
 public:
  CBoolAttribute(const char* name, bool value, bool creationFlag);

  s32 getInt() const override;
  f32 getFloat() const override;
  bool getBool() const override;
  std::string getString() const override;
  std::wstring getStringW() const override;
  void setInt(s32 value) override;
  // False only for exactly 0.0; a NaN gives true.
  void setFloat(f32 value) override;
  void setBool(bool value) override;
  // True exactly for "true" (case matters).
  void setString(const char* text) override;
  using IAttribute::setString;

  E_ATTRIBUTE_TYPE getType() const override { return EAT_BOOL; }
  const wchar_t* getTypeString() const override { return L"bool"; }

 private:
  bool mValue;
};

// Narrow or wide text; the width is fixed by the constructor for life.
class CStringAttribute : public IAttribute {
 public:
  CStringAttribute(const char* name, const char* value, bool creationFlag);
  CStringAttribute(const char* name, const wchar_t* value, bool creationFlag);
  // The bytes as hexadecimal text, as setBinary stores them.
  CStringAttribute(const char* name, const void* data, s32 length, bool creationFlag);

  s32 getInt() const override;
  f32 getFloat() const override;
  // True when the text is "true" in any letter case.
  bool getBool() const override;
  std::string getString() const override;
  std::wstring getStringW() const override;
  void setInt(s32 value) override;
  void setFloat(f32 value) override;
  void setString(const char* text) override;
  void setString(const wchar_t* text) override;
  // Lower-case hexadecimal, two characters a byte, high digit first.
  void setBinary(const void* data, s32 length) override;
  // Clears maxLength bytes, then decodes character pairs from the start of the
  // narrow text ("0"-"9", "a"-"f"; anything else counts as 0).
  void getBinary(void* outData, s32 maxLength) const override;

  bool isWide() const { return mIsWide; }

  E_ATTRIBUTE_TYPE getType() const override { return EAT_STRING; }
  const wchar_t* getTypeString() const override { return L"string"; }

 private:
  bool mIsWide;
  std::string mValue;
  std::wstring mValueW;
};

class CBinaryAttribute : public CStringAttribute {
 public:
  CBinaryAttribute(const char* name, const void* data, s32 length, bool creationFlag);

  E_ATTRIBUTE_TYPE getType() const override { return EAT_BINARY; }
  const wchar_t* getTypeString() const override { return L"binary"; }
};

// A texture reference whose text form is "<path>;<name>": the path the
// texture lookup holds for the texture's id ("<null>" when none) and the
// texture's name.
class CTextureAttribute : public IAttribute {
 public:
  CTextureAttribute(const char* name, const video::ITexturePtr& texture, video::ITextureLookupPtr textures,
                    bool creationFlag);

  video::ITexturePtr getTexture() const override;
  void setTexture(const video::ITexturePtr& texture) override;
  bool getBool() const override;
  std::string getString() const override;
  std::wstring getStringW() const override;
  // Empty text clears the texture; otherwise the text splits at its first ";"
  // into path and name (both the whole text without one) and the texture
  // lookup is asked for them.
  void setString(const char* text) override;
  using IAttribute::setString;

  E_ATTRIBUTE_TYPE getType() const override { return EAT_TEXTURE; }
  const wchar_t* getTypeString() const override { return L"texture"; }

 private:
  video::ITexturePtr mTexture;
  video::ITextureLookupPtr mTextures;
};

// A light reference; a light cannot be given as text.
class CLightAttribute : public IAttribute {
 public:
  CLightAttribute(const char* name, const video::SLightPtr& light, video::ITextureLookupPtr textures,
                  bool creationFlag);

  video::SLightPtr getLight() const override;
  void setLight(const video::SLightPtr& light) override;
  bool getBool() const override;
  // Always "light".
  std::string getString() const override;
  // "light" while a light is held, else empty.
  std::wstring getStringW() const override;

  E_ATTRIBUTE_TYPE getType() const override { return EAT_LIGHT; }
  const wchar_t* getTypeString() const override { return L"light"; }

 private:
  video::SLightPtr mLight;
  video::ITextureLookupPtr mTextures;
};

class CUserPointerAttribute : public IAttribute {
 public:
  CUserPointerAttribute(const char* name, void* value, bool creationFlag);

  void* getUserPointer() const override;
  void setUserPointer(void* value) override;
  // The low 32 bits of the pointer.
  s32 getInt() const override;
  bool getBool() const override;
  // "0x" and lower-case hexadecimal digits.
  std::string getString() const override;
  // Reads "0x<hex>"; text of another form leaves the pointer unchanged.
  void setString(const char* text) override;
  using IAttribute::setString;

  E_ATTRIBUTE_TYPE getType() const override { return EAT_USER_POINTER; }
  const wchar_t* getTypeString() const override { return L"userPointer"; }

 private:
  void* mValue;
};

// A fixed count of numbers, all floats or all integers. The base of every
// vector, colour, matrix and shape kind, and itself the "floatlist" and
// "intlist" kinds. Every setter first sets all values to 0 and writes only
// the values it has; getters read 0 for values past the count.
class CNumberListAttribute : public IAttribute {
 public:
  CNumberListAttribute(const char* name, u32 count, bool isFloat, bool creationFlag);

  s32 getInt() const override;
  f32 getFloat() const override;
  bool getBool() const override;
  void setInt(s32 value) override;
  void setFloat(f32 value) override;
  void setBool(bool value) override;
  // The values separated by ", "; floats with 10 significant digits.
  std::wstring getStringW() const override;
  // The same with floats of 6 significant digits.
  std::string getString() const override;
  // Scans for numbers: characters other than "-" and digits are skipped, and
  // a number is read at each "-" or digit.
  void setString(const char* text) override;
  using IAttribute::setString;

  video::SColorf getColorf() const override;
  video::SColor getColor() const override;
  void setColor(video::SColor color) override;
  void setColorf(video::SColorf color) override;
  core::vector2df getVector2d() const override;
  core::vector3df getVector3d() const override;
  core::vector4df getVector4d() const override;
  core::vector2di getVector2di() const override;
  core::vector3di getVector3di() const override;
  core::vector4di getVector4di() const override;
  core::rect<s32> getRect() const override;
  core::quaternion getQuaternion() const override;
  core::matrix2 getMatrix2() const override;
  core::matrix3 getMatrix3() const override;
  core::matrix4 getMatrix() const override;
  core::triangle3df getTriangle() const override;
  core::line2df getLine2d() const override;
  core::line3df getLine3d() const override;
  core::plane3df getPlane() const override;
  core::aabbox3df getBox3d() const override;

  void setVector2d(const core::vector2df& v) override;
  void setVector3d(const core::vector3df& v) override;
  void setVector4d(const core::vector4df& v) override;
  void setVector2di(const core::vector2di& v) override;
  void setVector3di(const core::vector3di& v) override;
  void setVector4di(const core::vector4di& v) override;
  void setRect(const core::rect<s32>& r) override;
  void setQuaternion(const core::quaternion& q) override;
  void setMatrix2(const core::matrix2& m) override;
  void setMatrix3(const core::matrix3& m) override;
  void setMatrix(const core::matrix4& m) override;
  void setTriangle(const core::triangle3df& t) override;
  void setLine2d(const core::line2df& l) override;
  void setLine2di(const core::line2di& l) override;
  void setLine3d(const core::line3df& l) override;
  void setPlane(const core::plane3df& p) override;
  void setBox3d(const core::aabbox3df& b) override;
  void setDimension2d(const core::dimension2du& d) override;

  // Floats are converted from integers; integers truncated toward zero.
  std::vector<f32> getFloatList() const;
  std::vector<s32> getIntList() const;
  // All values become 0, then value i takes element i while both last.
  void setFloatList(const std::vector<f32>& values);
  void setIntList(const std::vector<s32>& values);
  bool isNumberList() const { return true; }
  bool isFloat() const { return mIsFloat; }
  u32 getCount() const { return mCount; }

  E_ATTRIBUTE_TYPE getType() const override { return mIsFloat ? EAT_FLOATARRAY : EAT_INTARRAY; }
  const wchar_t* getTypeString() const override { return mIsFloat ? L"floatlist" : L"intlist"; }

 protected:
  // Value i as a float or an integer, 0 past the count.
  f32 floatAt(u32 i) const;
  s32 intAt(u32 i) const;
  // Writes value i when it is below the count, converted to the list's type.
  void putFloat(u32 i, f32 value);
  void putInt(u32 i, s32 value);
  void reset();
  void putFloats(const f32* values, u32 count);
  void putInts(const s32* values, u32 count);

 private:
  u32 mCount;
  bool mIsFloat;
  // Only the list the flag names is used; it holds exactly mCount values.
  std::vector<f32> mFloats;
  std::vector<s32> mInts;
};

class CColorfAttribute : public CNumberListAttribute {
 public:
  CColorfAttribute(const char* name, video::SColorf value, bool creationFlag);

  // getColor packed with alpha in bits 0-7, red 8-15, green 16-23, blue 24-31.
  s32 getInt() const override;
  // getInt read as unsigned.
  f32 getFloat() const override;
  void setInt(s32 value) override;
  void setFloat(f32 value) override;

  E_ATTRIBUTE_TYPE getType() const override { return EAT_COLORF; }
  const wchar_t* getTypeString() const override { return L"colorf"; }
};

// Four floats in 0..1. The wide text is "aarrggbb" in hexadecimal, while the
// narrow text stays the float list.
class CColorAttribute : public CColorfAttribute {
 public:
  CColorAttribute(const char* name, video::SColor value, bool creationFlag);

  std::wstring getStringW() const override;
  // Reads "aarrggbb" (either letter case); a field that cannot be read is 0.
  void setString(const char* text) override;
  using IAttribute::setString;

  E_ATTRIBUTE_TYPE getType() const override { return EAT_COLOR; }
  const wchar_t* getTypeString() const override { return L"color"; }
};

class CVector2dAttribute : public CNumberListAttribute {
 public:
  CVector2dAttribute(const char* name, const core::vector2df& value, bool creationFlag);

  core::matrix2 getMatrix2() const override;
  core::matrix3 getMatrix3() const override;
  core::matrix4 getMatrix() const override;

  E_ATTRIBUTE_TYPE getType() const override { return EAT_VECTOR2D; }
  const wchar_t* getTypeString() const override { return L"vector2d"; }
};

class CVector3dAttribute : public CNumberListAttribute {
 public:
  CVector3dAttribute(const char* name, const core::vector3df& value, bool creationFlag);

  core::matrix2 getMatrix2() const override;
  core::matrix3 getMatrix3() const override;
  // The identity translated by the vector.
  core::matrix4 getMatrix() const override;

  E_ATTRIBUTE_TYPE getType() const override { return EAT_VECTOR3D; }
  const wchar_t* getTypeString() const override { return L"vector3d"; }
};

class CVector4dAttribute : public CNumberListAttribute {
 public:
  CVector4dAttribute(const char* name, const core::vector4df& value, bool creationFlag);

  core::matrix2 getMatrix2() const override;
  core::matrix3 getMatrix3() const override;
  core::matrix4 getMatrix() const override;

  E_ATTRIBUTE_TYPE getType() const override { return EAT_VECTOR4D; }
  const wchar_t* getTypeString() const override { return L"vector4d"; }
};

class CVector2diAttribute : public CNumberListAttribute {
 public:
  CVector2diAttribute(const char* name, const core::vector2di& value, bool creationFlag);

  core::matrix2 getMatrix2() const override;
  core::matrix3 getMatrix3() const override;
  core::matrix4 getMatrix() const override;

  E_ATTRIBUTE_TYPE getType() const override { return EAT_VECTOR2DI; }
  const wchar_t* getTypeString() const override { return L"vector2di"; }
};

class CVector3diAttribute : public CNumberListAttribute {
 public:
  CVector3diAttribute(const char* name, const core::vector3di& value, bool creationFlag);

  core::matrix2 getMatrix2() const override;
  core::matrix3 getMatrix3() const override;
  // The identity: unlike "vector3d", no translation.
  core::matrix4 getMatrix() const override;

  E_ATTRIBUTE_TYPE getType() const override { return EAT_VECTOR3DI; }
  const wchar_t* getTypeString() const override { return L"vector3di"; }
};

class CVector4diAttribute : public CNumberListAttribute {
 public:
  CVector4diAttribute(const char* name, const core::vector4di& value, bool creationFlag);

  core::matrix2 getMatrix2() const override;
  core::matrix3 getMatrix3() const override;
  core::matrix4 getMatrix() const override;

  E_ATTRIBUTE_TYPE getType() const override { return EAT_VECTOR4DI; }
  const wchar_t* getTypeString() const override { return L"vector4di"; }
};

class CRectAttribute : public CNumberListAttribute {
 public:
  CRectAttribute(const char* name, const core::rect<s32>& value, bool creationFlag);

  E_ATTRIBUTE_TYPE getType() const override { return EAT_RECT; }
  const wchar_t* getTypeString() const override { return L"rect"; }
};

class CMatrix2Attribute : public CNumberListAttribute {
 public:
  CMatrix2Attribute(const char* name, const core::matrix2& value, bool creationFlag);

  E_ATTRIBUTE_TYPE getType() const override { return EAT_MATRIX2; }
  const wchar_t* getTypeString() const override { return L"matrix2"; }
};

class CMatrix3Attribute : public CNumberListAttribute {
 public:
  CMatrix3Attribute(const char* name, const core::matrix3& value, bool creationFlag);

  E_ATTRIBUTE_TYPE getType() const override { return EAT_MATRIX3; }
  const wchar_t* getTypeString() const override { return L"matrix3"; }
};

class CMatrixAttribute : public CNumberListAttribute {
 public:
  CMatrixAttribute(const char* name, const core::matrix4& value, bool creationFlag);

  // The rotation of the matrix.
  core::quaternion getQuaternion() const override;

  E_ATTRIBUTE_TYPE getType() const override { return EAT_MATRIX; }
  const wchar_t* getTypeString() const override { return L"matrix"; }
};

class CQuaternionAttribute : public CNumberListAttribute {
 public:
  CQuaternionAttribute(const char* name, const core::quaternion& value, bool creationFlag);

  // The rotation matrix of the quaternion.
  core::matrix4 getMatrix() const override;

  E_ATTRIBUTE_TYPE getType() const override { return EAT_QUATERNION; }
  const wchar_t* getTypeString() const override { return L"quaternion"; }
};

class CBox3dAttribute : public CNumberListAttribute {
 public:
  CBox3dAttribute(const char* name, const core::aabbox3df& value, bool creationFlag);

  E_ATTRIBUTE_TYPE getType() const override { return EAT_BOX3D; }
  const wchar_t* getTypeString() const override { return L"box3d"; }
};

class CPlaneAttribute : public CNumberListAttribute {
 public:
  CPlaneAttribute(const char* name, const core::plane3df& value, bool creationFlag);

  E_ATTRIBUTE_TYPE getType() const override { return EAT_PLANE; }
  const wchar_t* getTypeString() const override { return L"plane"; }
};

class CTriangleAttribute : public CNumberListAttribute {
 public:
  CTriangleAttribute(const char* name, const core::triangle3df& value, bool creationFlag);

  // The plane through the three points; a degenerate triangle keeps the zero
  // normal.
  core::plane3df getPlane() const override;

  E_ATTRIBUTE_TYPE getType() const override { return EAT_TRIANGLE; }
  const wchar_t* getTypeString() const override { return L"triangle"; }
};

class CLine2dAttribute : public CNumberListAttribute {
 public:
  CLine2dAttribute(const char* name, const core::line2df& value, bool creationFlag);

  E_ATTRIBUTE_TYPE getType() const override { return EAT_LINE2D; }
  const wchar_t* getTypeString() const override { return L"line2d"; }
};

class CLine3dAttribute : public CNumberListAttribute {
 public:
  CLine3dAttribute(const char* name, const core::line3df& value, bool creationFlag);

  E_ATTRIBUTE_TYPE getType() const override { return EAT_LINE3D; }
  const wchar_t* getTypeString() const override { return L"line3d"; }
};

// One literal out of a list of literals; the value need not be one of them.
class CEnumAttribute : public IAttribute {
 public:
  // A null literal counts as "". The list is null-terminated, or null.
  CEnumAttribute(const char* name, const char* literal, const char* const* literals, bool creationFlag);

  // Position of the first literal equal to the value ignoring ASCII case; -1
  // when none.
  s32 getInt() const override;
  f32 getFloat() const override;
  // getInt not 0: an unmatched value reads as true, the first literal false.
  bool getBool() const override;
  // A position outside the list empties the value.
  void setInt(s32 value) override;
  void setFloat(f32 value) override;
  std::string getString() const override;
  std::wstring getStringW() const override;
  void setString(const char* text) override;
  using IAttribute::setString;
  const char* getEnum() const override;
  // Appends the list's entries to the literals (never empties them first),
  // then takes the literal as the value.
  void setEnum(const char* literal, const char* const* literals) override;

  const std::vector<std::string>& getLiterals() const { return mLiterals; }

  E_ATTRIBUTE_TYPE getType() const override { return EAT_ENUM; }
  const wchar_t* getTypeString() const override { return L"enum"; }

 private:
  std::string mValue;
  std::vector<std::string> mLiterals;
};

class CStringwarrayAttribute : public IAttribute {
 public:
  CStringwarrayAttribute(const char* name, const std::vector<std::wstring>& value, bool creationFlag);

  std::vector<std::wstring> getArray() const override;
  void setArray(const std::vector<std::wstring>& value) override;

  E_ATTRIBUTE_TYPE getType() const override { return EAT_STRINGWARRAY; }
  const wchar_t* getTypeString() const override { return L"stringwarray"; }

 private:
  std::vector<std::wstring> mItems;
};

}  // namespace orvane::io
