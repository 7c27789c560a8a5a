// The engine's attribute set: named, typed values in a tree of named groups.
// Objects dump their state into a set and read it back; the XML attributes
// writer and reader persist it. The set decides lookup, creation, order and
// grouping; each attribute's kind decides how values convert.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/io/IAttribute.h"
#include "orvane/video/ITextureLookup.h"

namespace orvane::io {

class CAttributeGroup;
using CAttributeGroupPtr = boost::intrusive_ptr<CAttributeGroup>;

// One group of a set: its attributes in insertion order and its child groups
// in creation order. Child names are unique within a parent.
class CAttributeGroup : public IReferenceCounted {
 public:
  CAttributeGroup(std::string name, CAttributeGroup* parent) : Name(std::move(name)), Parent(parent) {}

  std::string Name;
  std::vector<IAttributePtr> Attributes;
  std::vector<CAttributeGroupPtr> Children;
  // Not owning; null for the root.
  CAttributeGroup* Parent;
};

// Every operation works on the current group. Names are not unique: an add
// always appends, and every lookup by name finds the first match (exact,
// case-sensitive). Indices are positions in the current group's list.
//
// "Missing" values (absent name, index outside 0..count-1) are fixed by the
// set: 0, 0.0, false, empty text, null; colour 0 (not white); float colour
// (0, 0, 0, 1); identity matrices; quaternion (0, 1, 0, 0); box, triangle and
// lines all 0; plane normal (0, 1, 0) with distance -0.0.
class CAttributes : public IReferenceCounted {
 public:
  // The texture lookup resolves the text form of texture attributes; it is
  // handed to every texture and light attribute the set creates. With
  // initialReference the set starts owned by its creator (count 1).
  explicit CAttributes(video::ITextureLookupPtr textures = nullptr, bool initialReference = false);
  ~CAttributes() override;

  CAttributes(const CAttributes&) = delete;
  CAttributes& operator=(const CAttributes&) = delete;

  const video::ITextureLookupPtr& getTextureLookup() const { return mTextures; }

  // General operations

  virtual u32 getAttributeCount() const;
  // Null when the index is out of range.
  virtual const char* getAttributeName(s32 index) const;
  // EAT_UNKNOWN when missing.
  virtual E_ATTRIBUTE_TYPE getAttributeType(s32 index) const;
  virtual E_ATTRIBUTE_TYPE getAttributeType(const char* name) const;
  // The flag the attribute was added with; false when missing.
  virtual bool getAttributeCreationFlag(s32 index) const;
  // L"unknown" when missing.
  virtual const wchar_t* getAttributeTypeString(s32 index) const;
  virtual const wchar_t* getAttributeTypeString(const char* name) const;
  virtual bool existsAttribute(const char* name) const;
  // Position of the first match, -1 when absent.
  virtual s32 findAttribute(const char* name) const;
  // Empties the root and makes it current, from any depth.
  virtual void clear();

  // Groups. beginGroup enters the child of that name, creating it when
  // absent; the index forms name it "<name><index>" or "group<index>".
  virtual void beginGroup(s32 index);
  virtual void beginGroup(const char* name, s32 index);
  virtual void beginGroup(const char* name);
  // Back to the parent; at the root nothing changes (reported).
  virtual void endGroup();
  virtual u32 getGroupCount() const;
  // Enters an existing child; an index out of range changes nothing (reported).
  virtual void enterGroup(s32 index);
  // The current group's name; "" for the root.
  virtual const char* getGroupName() const;

  // Typed families. The text forms create the attribute with its kind's
  // default value and hand the text to its setString, so the kind's text form
  // decides the value. setAttribute by name converts through an existing
  // attribute of that name (keeping its kind), or appends a new one with
  // creation flag false; by index it only sets an attribute in range.

  // int
  virtual void addInt(const char* name, s32 value, bool creationFlag = false);
  virtual void addInt(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, s32 value);
  virtual void setAttribute(const char* name, s32 value);
  virtual s32 getAttributeAsInt(s32 index) const;
  virtual s32 getAttributeAsInt(const char* name) const;

  // float
  virtual void addFloat(const char* name, f32 value, bool creationFlag = false);
  virtual void addFloat(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, f32 value);
  virtual void setAttribute(const char* name, f32 value);
  virtual f32 getAttributeAsFloat(s32 index) const;
  virtual f32 getAttributeAsFloat(const char* name) const;

  // text: the attribute remembers the width it was given. setAttribute by name
  // with a null text removes the first attribute of that name, whatever its
  // kind.
  virtual void addString(const char* name, const wchar_t* value, bool creationFlag = false);
  virtual void addString(const char* name, const char* value, bool creationFlag = false);
  virtual void setAttribute(s32 index, const char* text);
  virtual void setAttribute(const char* name, const char* text);
  virtual void setAttribute(s32 index, const wchar_t* text);
  virtual void setAttribute(const char* name, const wchar_t* text);
  virtual std::string getAttributeAsString(s32 index) const;
  virtual std::string getAttributeAsString(const char* name) const;
  // Copies the text into the caller's buffer of targetSize characters,
  // truncated to fit and always terminated (empty when missing).
  virtual void getAttributeAsString(const char* name, char* target, size_t targetSize) const;
  virtual std::wstring getAttributeAsStringW(s32 index) const;
  virtual std::wstring getAttributeAsStringW(const char* name) const;
  virtual void getAttributeAsStringW(const char* name, wchar_t* target, size_t targetSize) const;

  // binary: bytes kept as lower-case hexadecimal text
  virtual void addBinary(const char* name, const void* data, s32 length, bool creationFlag = false);
  virtual void addBinary(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, const void* data, s32 length);
  virtual void setAttribute(const char* name, const void* data, s32 length);
  // Writes at most maxSizeInBytes bytes; nothing when missing.
  virtual void getAttributeAsBinaryData(s32 index, void* outData, s32 maxSizeInBytes) const;
  virtual void getAttributeAsBinaryData(const char* name, void* outData, s32 maxSizeInBytes) const;

  // string array
  virtual void addArray(const char* name, const std::vector<std::wstring>& value, bool creationFlag = false);
  virtual void setAttribute(s32 index, const std::vector<std::wstring>& value);
  virtual void setAttribute(const char* name, const std::vector<std::wstring>& value);
  virtual std::vector<std::wstring> getAttributeAsArray(s32 index) const;
  virtual std::vector<std::wstring> getAttributeAsArray(const char* name) const;

  // bool
  virtual void addBool(const char* name, bool value, bool creationFlag = false);
  virtual void addBool(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, bool value);
  virtual void setAttribute(const char* name, bool value);
  virtual bool getAttributeAsBool(s32 index) const;
  virtual bool getAttributeAsBool(const char* name) const;

  // enumeration: a literal and a null-terminated literal list (may be null).
  // The position form adds with the literal "" and then sets the position.
  virtual void addEnum(const char* name, const char* literal, const char* const* literals,
                       bool creationFlag = false);
  virtual void addEnum(const char* name, s32 position, const char* const* literals,
                       bool creationFlag = false);
  virtual void setAttribute(s32 index, const char* literal, const char* const* literals);
  virtual void setAttribute(const char* name, const char* literal, const char* const* literals);
  // The current literal; null when missing.
  virtual const char* getAttributeAsEnumeration(s32 index) const;
  virtual const char* getAttributeAsEnumeration(const char* name) const;
  // Position of the literal in the caller's list, compared exactly; -1 when
  // missing, when the list or literal is null, or when nothing matches.
  virtual s32 getAttributeAsEnumeration(s32 index, const char* const* literals) const;
  virtual s32 getAttributeAsEnumeration(const char* name, const char* const* literals) const;
  // Copies an enumeration's literal list; leaves outLiterals alone otherwise.
  virtual void getAttributeEnumerationLiterals(s32 index, std::vector<std::string>& outLiterals) const;
  virtual void getAttributeEnumerationLiterals(const char* name, std::vector<std::string>& outLiterals) const;

  // colour
  virtual void addColor(const char* name, video::SColor value, bool creationFlag = false);
  virtual void addColor(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, video::SColor value);
  virtual void setAttribute(const char* name, video::SColor value);
  virtual video::SColor getAttributeAsColor(s32 index) const;
  virtual video::SColor getAttributeAsColor(const char* name) const;

  // float colour
  virtual void addColorf(const char* name, video::SColorf value, bool creationFlag = false);
  virtual void addColorf(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, video::SColorf value);
  virtual void setAttribute(const char* name, video::SColorf value);
  virtual video::SColorf getAttributeAsColorf(s32 index) const;
  virtual video::SColorf getAttributeAsColorf(const char* name) const;

  // integer vectors
  virtual void addVector2di(const char* name, const core::vector2di& value, bool creationFlag = false);
  virtual void addVector2di(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, const core::vector2di& value);
  virtual void setAttribute(const char* name, const core::vector2di& value);
  virtual core::vector2di getAttributeAsVector2di(s32 index) const;
  virtual core::vector2di getAttributeAsVector2di(const char* name) const;

  virtual void addVector3di(const char* name, const core::vector3di& value, bool creationFlag = false);
  virtual void addVector3di(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, const core::vector3di& value);
  virtual void setAttribute(const char* name, const core::vector3di& value);
  virtual core::vector3di getAttributeAsVector3di(s32 index) const;
  virtual core::vector3di getAttributeAsVector3di(const char* name) const;

  virtual void addVector4di(const char* name, const core::vector4di& value, bool creationFlag = false);
  virtual void addVector4di(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, const core::vector4di& value);
  virtual void setAttribute(const char* name, const core::vector4di& value);
  virtual core::vector4di getAttributeAsVector4di(s32 index) const;
  virtual core::vector4di getAttributeAsVector4di(const char* name) const;

  // float vectors
  virtual void addVector2d(const char* name, const core::vector2df& value, bool creationFlag = false);
  virtual void addVector2d(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, const core::vector2df& value);
  virtual void setAttribute(const char* name, const core::vector2df& value);
  virtual core::vector2df getAttributeAsVector2d(s32 index) const;
  virtual core::vector2df getAttributeAsVector2d(const char* name) const;

  virtual void addVector3d(const char* name, const core::vector3df& value, bool creationFlag = false);
  virtual void addVector3d(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, const core::vector3df& value);
  virtual void setAttribute(const char* name, const core::vector3df& value);
  virtual core::vector3df getAttributeAsVector3d(s32 index) const;
  virtual core::vector3df getAttributeAsVector3d(const char* name) const;

  virtual void addVector4d(const char* name, const core::vector4df& value, bool creationFlag = false);
  virtual void addVector4d(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, const core::vector4df& value);
  virtual void setAttribute(const char* name, const core::vector4df& value);
  virtual core::vector4df getAttributeAsVector4d(s32 index) const;
  virtual core::vector4df getAttributeAsVector4d(const char* name) const;

  // rectangle (left, top, right, bottom)
  virtual void addRect(const char* name, const core::rect<s32>& value, bool creationFlag = false);
  virtual void addRect(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, const core::rect<s32>& value);
  virtual void setAttribute(const char* name, const core::rect<s32>& value);
  virtual core::rect<s32> getAttributeAsRect(s32 index) const;
  virtual core::rect<s32> getAttributeAsRect(const char* name) const;

  // matrices
  virtual void addMatrix2(const char* name, const core::matrix2& value, bool creationFlag = false);
  virtual void addMatrix2(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, const core::matrix2& value);
  virtual void setAttribute(const char* name, const core::matrix2& value);
  virtual core::matrix2 getAttributeAsMatrix2(s32 index) const;
  virtual core::matrix2 getAttributeAsMatrix2(const char* name) const;

  virtual void addMatrix3(const char* name, const core::matrix3& value, bool creationFlag = false);
  virtual void addMatrix3(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, const core::matrix3& value);
  virtual void setAttribute(const char* name, const core::matrix3& value);
  virtual core::matrix3 getAttributeAsMatrix3(s32 index) const;
  virtual core::matrix3 getAttributeAsMatrix3(const char* name) const;

  virtual void addMatrix(const char* name, const core::matrix4& value, bool creationFlag = false);
  virtual void addMatrix(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, const core::matrix4& value);
  virtual void setAttribute(const char* name, const core::matrix4& value);
  virtual core::matrix4 getAttributeAsMatrix(s32 index) const;
  virtual core::matrix4 getAttributeAsMatrix(const char* name) const;

  // quaternion (x, y, z, w)
  virtual void addQuaternion(const char* name, const core::quaternion& value, bool creationFlag = false);
  virtual void addQuaternion(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, const core::quaternion& value);
  virtual void setAttribute(const char* name, const core::quaternion& value);
  virtual core::quaternion getAttributeAsQuaternion(s32 index) const;
  virtual core::quaternion getAttributeAsQuaternion(const char* name) const;

  // box (minimum, maximum)
  virtual void addBox3d(const char* name, const core::aabbox3df& value, bool creationFlag = false);
  virtual void addBox3d(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, const core::aabbox3df& value);
  virtual void setAttribute(const char* name, const core::aabbox3df& value);
  virtual core::aabbox3df getAttributeAsBox3d(s32 index) const;
  virtual core::aabbox3df getAttributeAsBox3d(const char* name) const;

  // plane (normal, distance)
  virtual void addPlane(const char* name, const core::plane3df& value, bool creationFlag = false);
  virtual void addPlane(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, const core::plane3df& value);
  virtual void setAttribute(const char* name, const core::plane3df& value);
  virtual core::plane3df getAttributeAsPlane(s32 index) const;
  virtual core::plane3df getAttributeAsPlane(const char* name) const;

  // triangle (three points)
  virtual void addTriangle(const char* name, const core::triangle3df& value, bool creationFlag = false);
  virtual void addTriangle(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, const core::triangle3df& value);
  virtual void setAttribute(const char* name, const core::triangle3df& value);
  virtual core::triangle3df getAttributeAsTriangle(s32 index) const;
  virtual core::triangle3df getAttributeAsTriangle(const char* name) const;

  // line segments (start, end)
  virtual void addLine2d(const char* name, const core::line2df& value, bool creationFlag = false);
  virtual void addLine2d(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, const core::line2df& value);
  virtual void setAttribute(const char* name, const core::line2df& value);
  virtual core::line2df getAttributeAsLine2d(s32 index) const;
  virtual core::line2df getAttributeAsLine2d(const char* name) const;

  virtual void addLine3d(const char* name, const core::line3df& value, bool creationFlag = false);
  virtual void addLine3d(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, const core::line3df& value);
  virtual void setAttribute(const char* name, const core::line3df& value);
  virtual core::line3df getAttributeAsLine3d(s32 index) const;
  virtual core::line3df getAttributeAsLine3d(const char* name) const;

  // texture: the text form "path;name" is resolved through the texture lookup
  virtual void addTexture(const char* name, const video::ITexturePtr& value, bool creationFlag = false);
  virtual void addTexture(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, const video::ITexturePtr& value);
  virtual void setAttribute(const char* name, const video::ITexturePtr& value);
  virtual video::ITexturePtr getAttributeAsTexture(s32 index) const;
  virtual video::ITexturePtr getAttributeAsTexture(const char* name) const;

  // light: no text form reads a light back
  virtual void addLight(const char* name, const video::SLightPtr& value, bool creationFlag = false);
  virtual void addLight(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, const video::SLightPtr& value);
  virtual void setAttribute(const char* name, const video::SLightPtr& value);
  virtual video::SLightPtr getAttributeAsLight(s32 index) const;
  virtual video::SLightPtr getAttributeAsLight(const char* name) const;

  // untyped pointer
  virtual void addUserPointer(const char* name, void* value, bool creationFlag = false);
  virtual void addUserPointer(const char* name, const wchar_t* text, bool creationFlag = false);
  virtual void setAttribute(s32 index, void* value);
  virtual void setAttribute(const char* name, void* value);
  virtual void* getAttributeAsUserPointer(s32 index) const;
  virtual void* getAttributeAsUserPointer(const char* name) const;

 private:
  IAttribute* find(const char* name) const;
  IAttribute* at(s32 index) const;
  void append(IAttribute* attribute);
  // Appends the attribute and hands it the text through its wide setString.
  void appendWithText(IAttribute* attribute, const wchar_t* text);
  void setCurrentGroup(CAttributeGroup* group);

  CAttributeGroup mRoot;
  CAttributeGroup* mCurrentGroup;
  std::vector<IAttributePtr>* mCurrentList;
  video::ITextureLookupPtr mTextures;
};

using CAttributesPtr = boost::intrusive_ptr<CAttributes>;

}  // namespace orvane::io
