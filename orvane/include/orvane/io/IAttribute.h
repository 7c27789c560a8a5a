// One named, typed value cell of the engine. Every kind answers every typed
// operation: the interface's defaults stand for "neutral value, no effect",
// and each kind overrides what it can convert.
#pragma once

#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/SColor.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/dimension2d.h"
#include "orvane/core/line2d.h"
#include "orvane/core/line3d.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/plane3d.h"
#include "orvane/core/quaternion.h"
#include "orvane/core/rect.h"
#include "orvane/core/triangle3d.h"
#include "orvane/core/vector2d.h"
#include "orvane/core/vector3d.h"
#include "orvane/core/vector4d.h"
#include "orvane/video/ITexture.h"
#include "orvane/video/SLight.h"

namespace orvane::io {

// Kind ids; stored in dumps and compared as plain numbers.
enum E_ATTRIBUTE_TYPE : s32 {
  // The numbers are written out because a dump holds them. A new kind needs an unused number of
  // its own: putting one in at 3 and shifting the rest would make a stored 3, until then a bool,
  // read as the new kind.
  EAT_INT = 0,
  EAT_FLOAT = 1,
  EAT_STRING = 2,
  EAT_BOOL = 3,
  EAT_ENUM = 4,
  EAT_COLOR = 5,
  EAT_COLORF = 6,
  EAT_VECTOR2D = 7,
  EAT_VECTOR3D = 8,
  EAT_VECTOR4D = 9,
  EAT_VECTOR2DI = 10,
  EAT_VECTOR3DI = 11,
  EAT_VECTOR4DI = 12,
  EAT_RECT = 13,
  EAT_MATRIX2 = 14,
  EAT_MATRIX3 = 15,
  EAT_MATRIX = 16,
  // The 4x4 matrix has no digit in its id; it goes with getMatrix and setMatrix, which take
  // core::matrix4.
  EAT_QUATERNION = 17,
  EAT_BOX3D = 18,
  EAT_PLANE = 19,
  EAT_TRIANGLE = 20,
  // Float and integer lines share this id, as the 3D ones share the next, although each has its
  // own pair of accessors below. A dimension has accessors but no id at all.
  EAT_LINE2D = 21,
  EAT_LINE3D = 22,
  EAT_STRINGWARRAY = 23,
  EAT_FLOATARRAY = 24,
  EAT_INTARRAY = 25,
  EAT_BINARY = 26,
  EAT_TEXTURE = 27,
  EAT_LIGHT = 28,
  EAT_USER_POINTER = 29,
  // What an attribute set answers for an attribute that does not exist.
  EAT_UNKNOWN = 31,
};

// Callers hold any kind through this type and may call any accessor without a cast. A mismatch
// raises no error, so code that must tell a real value from a neutral one has to look at getType
// first.
class IAttribute : public IReferenceCounted {
 public:
  // The creation flag is kept for whoever reads the set; no attribute
  // operation looks at it.
  IAttribute(const char* name, bool creationFlag) : mName(name ? name : ""), mCreationFlag(creationFlag) {}

  // The reference points into the attribute, so it is valid only while the attribute lives.
  const std::string& getName() const { return mName; }
  bool getCreationFlag() const { return mCreationFlag; }

  // A stored 0 and a kind that has no integer form look the same to the caller.
  virtual s32 getInt() const { return 0; }
  virtual f32 getFloat() const { return 0.0f; }
  // Opaque white, the same colour as getColor's 0xFFFFFFFF. The two defaults do not call each
  // other, so a colour kind has to override both to keep them in step.
  virtual video::SColorf getColorf() const { return video::SColorf(1.0f, 1.0f, 1.0f, 1.0f); }
  virtual video::SColor getColor() const { return video::SColor(0xFFFFFFFFu); }
  // getStringW narrowed.
  virtual std::string getString() const;
  // Overriding this is enough to serve getString too, as long as that one keeps its default.
  virtual std::wstring getStringW() const { return std::wstring(); }
  virtual std::vector<std::wstring> getArray() const { return {}; }
  virtual bool getBool() const { return false; }
  // The default leaves outData untouched and nothing reports how much was written, so a caller
  // must fill the buffer beforehand if it reads it afterwards.
  virtual void getBinary(void* outData, s32 maxLength) const {
    (void)outData;
    (void)maxLength;
  }
  virtual core::vector3df getVector3d() const { return core::vector3df(0, 0, 0); }
  virtual core::vector4df getVector4d() const { return core::vector4df(0, 0, 0, 0); }
  virtual core::rect<s32> getRect() const { return core::rect<s32>(0, 0, 0, 0); }
  // Unlike the vectors this is not all zeros: the final 1 gives it unit length, which a rotation
  // needs.
  virtual core::quaternion getQuaternion() const { return core::quaternion(0, 0, 0, 1); }
  virtual core::matrix2 getMatrix2() const { return core::matrix2(); }
  virtual core::matrix3 getMatrix3() const { return core::matrix3(); }
  virtual core::matrix4 getMatrix() const { return core::matrix4(); }
  virtual core::triangle3df getTriangle() const;
  virtual core::vector2df getVector2d() const { return core::vector2df(0, 0); }
  // The integer vectors do not fall back on the float ones: a kind that overrides only getVector2d
  // still answers (0, 0) here.
  virtual core::vector2di getVector2di() const { return core::vector2di(0, 0); }
  virtual core::vector3di getVector3di() const { return core::vector3di(0, 0, 0); }
  virtual core::vector4di getVector4di() const { return core::vector4di(0, 0, 0, 0); }
  // The neutral lines run from zeros to ones, so they have a length and a direction can be taken
  // from them.
  virtual core::line2df getLine2d() const { return core::line2df(0, 0, 1, 1); }
  virtual core::line2di getLine2di() const { return core::line2di(0, 0, 1, 1); }
  virtual core::line3df getLine3d() const { return core::line3df(0, 0, 0, 1, 1, 1); }
  virtual core::line3di getLine3di() const { return core::line3di(0, 0, 0, 1, 1, 1); }
  virtual core::dimension2du getDimension2d() const { return core::dimension2du(0, 0); }
  // The empty box: minimum above maximum on every axis.
  virtual core::aabbox3df getBox3d() const;
  // The last argument, -0.0f, compares equal to 0.0f but keeps its sign bit, so a bytewise
  // comparison or printed text can tell them apart.
  virtual core::plane3df getPlane() const { return core::plane3df(0.0f, 1.0f, 0.0f, -0.0f); }
  virtual video::ITexturePtr getTexture() const { return nullptr; }
  virtual video::SLightPtr getLight() const { return nullptr; }
  // The current literal of an enumeration; null for other kinds.
  virtual const char* getEnum() const { return nullptr; }
  // The pointer carries neither type nor size; whoever reads it must already know what was stored.
  virtual void* getUserPointer() const { return nullptr; }

  // The default setters drop the value and return nothing, so a caller learns of it only by
  // reading back or checking getType. The void casts just keep unused-parameter warnings quiet.
  virtual void setInt(s32 value) { (void)value; }
  virtual void setFloat(f32 value) { (void)value; }
  // Narrows the text and hands it to the narrow setString.
  virtual void setString(const wchar_t* text);
  // Wide text ends up here by default, so a kind that overrides only this overload accepts both.
  // Declaring one overload in a derived class hides the other for calls made through that class,
  // though not through IAttribute.
  virtual void setString(const char* text) { (void)text; }
  virtual void setArray(const std::vector<std::wstring>& value) { (void)value; }
  virtual void setColor(video::SColor color) { (void)color; }
  virtual void setColorf(video::SColorf color) { (void)color; }
  virtual void setBool(bool value) { (void)value; }
  virtual void setBinary(const void* data, s32 length) {
    (void)data;
    (void)length;
  }
  virtual void setVector2d(const core::vector2df& v) { (void)v; }
  virtual void setVector3d(const core::vector3df& v) { (void)v; }
  virtual void setVector4d(const core::vector4df& v) { (void)v; }
  virtual void setRect(const core::rect<s32>& r) { (void)r; }
  virtual void setQuaternion(const core::quaternion& q) { (void)q; }
  virtual void setMatrix2(const core::matrix2& m) { (void)m; }
  virtual void setMatrix3(const core::matrix3& m) { (void)m; }
  virtual void setMatrix(const core::matrix4& m) { (void)m; }
  virtual void setTriangle(const core::triangle3df& t) { (void)t; }
  virtual void setVector2di(const core::vector2di& v) { (void)v; }
  virtual void setVector3di(const core::vector3di& v) { (void)v; }
  virtual void setVector4di(const core::vector4di& v) { (void)v; }
  virtual void setLine2di(const core::line2di& l) { (void)l; }
  virtual void setLine2d(const core::line2df& l) { (void)l; }
  virtual void setLine3di(const core::line3di& l) { (void)l; }
  virtual void setLine3d(const core::line3df& l) { (void)l; }
  virtual void setDimension2d(const core::dimension2du& d) { (void)d; }
  virtual void setBox3d(const core::aabbox3df& b) { (void)b; }
  virtual void setPlane(const core::plane3df& p) { (void)p; }
  virtual void setUserPointer(void* p) { (void)p; }
  // The literal and a null-terminated list of literals (may be null).
  virtual void setEnum(const char* literal, const char* const* literals) {
    (void)literal;
    (void)literals;
  }
  // Passing by reference leaves the reference count alone; a kind that keeps the texture takes its
  // reference when it copies the pointer.
  virtual void setTexture(const video::ITexturePtr& texture) { (void)texture; }
  virtual void setLight(const video::SLightPtr& light) { (void)light; }

  // This and getTypeString are the only operations here without a default, so every concrete kind
  // must supply both.
  virtual E_ATTRIBUTE_TYPE getType() const = 0;
  // The type name that the XML form of attribute sets writes.
  virtual const wchar_t* getTypeString() const = 0;

 private:
  // A null name given to the constructor becomes an empty string. Being const, the name cannot
  // change later, and the class has no copy assignment: renaming means creating another attribute.
  const std::string mName;
  const bool mCreationFlag;
};

using IAttributePtr = boost::intrusive_ptr<IAttribute>;

}  // namespace orvane::io
