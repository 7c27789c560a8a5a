// The closed set of parameter value types of parameter maps: their ids, the
// values the string-described types hold, and the operations that construct,
// copy, move and destroy a value of any type in raw storage.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "commonExtend/IMaterialSetter.h"
#include "cpputils/FixedString.h"
#include "orvane/IReferenceCounted.h"
#include "orvane/core/SColor.h"
#include "orvane/core/orvaneString.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector2d.h"
#include "orvane/core/vector3d.h"
#include "orvane/core/vector4d.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/ITexture.h"

namespace comext {
class CRegexObject;
}

namespace cpputils {

using orvane::s32;
using orvane::u32;
using orvane::u8;

// Ids 0-7 are the basic types; 8-28 are described by strings "TAG(...)" and
// stored under the storage type name "string".
enum EParamType : s32 {
  EPT_BOOL = 0,
  EPT_INT = 1,
  EPT_FLOAT = 2,
  EPT_VECTOR2D = 3,
  EPT_VECTOR3D = 4,
  EPT_VECTOR4D = 5,
  EPT_COLOR = 6,
  EPT_STRING = 7,
  EPT_TEX = 8,
  EPT_RTA = 9,
  EPT_RTO = 10,
  EPT_MTL_SETTER = 11,
  EPT_PRET = 12,
  EPT_PASS = 13,
  EPT_STR_TOKENS = 14,
  EPT_MTL = 15,
  EPT_PIXELS = 16,
  EPT_DAY_TIME = 17,
  EPT_PARAM = 18,
  EPT_REGEX = 19,
  EPT_VOID_TYPE_11 = 20,
  EPT_VOID_TYPE_12 = 21,
  EPT_VOID_TYPE_13 = 22,
  EPT_VOID_TYPE_14 = 23,
  EPT_VOID_TYPE_15 = 24,
  EPT_VOID_TYPE_16 = 25,
  EPT_VOID_TYPE_17 = 26,
  EPT_VOID_TYPE_18 = 27,
  EPT_VOID_TYPE_19 = 28,
  EPT_COUNT = 29,
};

// Values of the string-described types. Their words and flags get their
// meaning from the handler of the tag.
struct SParamRTA {
  orvane::core::stringc text;
  FixedString name;
};

struct SParamRTO {
  orvane::core::stringc text;
  FixedString name;
  // Width, height, colour attachment type, depth attachment type, colour
  // pixel format, depth pixel format; a named target keeps the defaults.
  u32 words[6] = {0, 0, 3, 3, 62, 62};
  bool temporary = false;
};

struct SParamMtlSetter {
  orvane::core::stringc text;
  comext::SMaterialSetter setter;
  FixedString arguments[4];
};

struct SParamPRET {
  orvane::core::stringc text;
  orvane::core::stringc pass;
  FixedString component;
};

struct SParamPass {
  void* function = nullptr;
  void* user = nullptr;
};

using SParamStrTokens = std::vector<orvane::core::stringc>;

struct SParamMTL {
  orvane::core::stringc text;
  orvane::video::CMaterialPtr material;
};

struct SParamPixels {
  orvane::core::stringc text;
  boost::intrusive_ptr<orvane::IReferenceCounted> object;
};

struct SParamDayTime {
  orvane::core::stringc text;
  u32 words[4] = {0, 0, 0, 0};
};

struct SParamPARAM {
  orvane::core::stringc name;
};

struct SParamRegex {
  std::shared_ptr<comext::CRegexObject> regex;
};

// The placeholder value of the void types; it is never copied.
struct SParamVoid {
  u8 placeholder = 0;
};

// The value type stored for each id.
template <s32 Id>
struct ParamValueOf;
template <> struct ParamValueOf<EPT_BOOL> { using type = bool; };
template <> struct ParamValueOf<EPT_INT> { using type = s32; };
template <> struct ParamValueOf<EPT_FLOAT> { using type = orvane::f32; };
template <> struct ParamValueOf<EPT_VECTOR2D> { using type = orvane::core::vector2df; };
template <> struct ParamValueOf<EPT_VECTOR3D> { using type = orvane::core::vector3df; };
template <> struct ParamValueOf<EPT_VECTOR4D> { using type = orvane::core::vector4df; };
template <> struct ParamValueOf<EPT_COLOR> { using type = orvane::video::SColor; };
template <> struct ParamValueOf<EPT_STRING> { using type = orvane::core::stringc; };
template <> struct ParamValueOf<EPT_TEX> { using type = orvane::video::ITexturePtr; };
template <> struct ParamValueOf<EPT_RTA> { using type = SParamRTA; };
template <> struct ParamValueOf<EPT_RTO> { using type = SParamRTO; };
template <> struct ParamValueOf<EPT_MTL_SETTER> { using type = SParamMtlSetter; };
template <> struct ParamValueOf<EPT_PRET> { using type = SParamPRET; };
template <> struct ParamValueOf<EPT_PASS> { using type = SParamPass; };
template <> struct ParamValueOf<EPT_STR_TOKENS> { using type = SParamStrTokens; };
template <> struct ParamValueOf<EPT_MTL> { using type = SParamMTL; };
template <> struct ParamValueOf<EPT_PIXELS> { using type = SParamPixels; };
template <> struct ParamValueOf<EPT_DAY_TIME> { using type = SParamDayTime; };
template <> struct ParamValueOf<EPT_PARAM> { using type = SParamPARAM; };
template <> struct ParamValueOf<EPT_REGEX> { using type = SParamRegex; };
template <s32 Id>
  requires(Id >= EPT_VOID_TYPE_11 && Id <= EPT_VOID_TYPE_19)
struct ParamValueOf<Id> {
  using type = SParamVoid;
};

// The id of the types that typed accessors take; -1 for every other type,
// which those accessors refuse at compile time ("Type not allowed!").
template <class T>
struct ParamTypeId : std::integral_constant<s32, -1> {};
template <> struct ParamTypeId<bool> : std::integral_constant<s32, EPT_BOOL> {};
template <> struct ParamTypeId<s32> : std::integral_constant<s32, EPT_INT> {};
template <> struct ParamTypeId<orvane::f32> : std::integral_constant<s32, EPT_FLOAT> {};
template <> struct ParamTypeId<orvane::core::vector2df> : std::integral_constant<s32, EPT_VECTOR2D> {};
template <> struct ParamTypeId<orvane::core::vector3df> : std::integral_constant<s32, EPT_VECTOR3D> {};
template <> struct ParamTypeId<orvane::core::vector4df> : std::integral_constant<s32, EPT_VECTOR4D> {};
template <> struct ParamTypeId<orvane::video::SColor> : std::integral_constant<s32, EPT_COLOR> {};
template <> struct ParamTypeId<orvane::core::stringc> : std::integral_constant<s32, EPT_STRING> {};
template <> struct ParamTypeId<orvane::video::ITexturePtr> : std::integral_constant<s32, EPT_TEX> {};

inline bool isValidParamType(s32 type) { return type >= 0 && type < EPT_COUNT; }

// The storage type name ("bool" ... "string") and the tag ("" for the basic
// types, "TEX" ... "void_type_19" for the others). False, with both texts
// emptied, for an id outside 0-28.
bool getParamTypeNames(s32 type, orvane::core::stringc& typeName, orvane::core::stringc& tag);
// The same as static texts; null for an id outside 0-28.
const char* getParamTypeName(s32 type);
// The tweak kind (tbx::debugger::TweakType) a parameter of that type is
// registered as; 0 for the types that are not registered (passes, token
// lists, materials, ids from EPT_PARAM up and out of range).
s32 getParamTweakKind(s32 type);
const char* getParamTypeTag(s32 type);
// The bytes a value of the type takes; 0 for an id outside 0-28.
u32 getParamValueSize(s32 type);

// Operations on raw storage. Storage must be aligned to
// PARAM_VALUE_ALIGNMENT. An id outside 0-28 is a programming error: it is
// reported and nothing is done.
inline constexpr u32 PARAM_VALUE_ALIGNMENT = 8;
void constructParamValue(s32 type, void* address);
void destroyParamValue(s32 type, void* address);
// Assigns one constructed value to another of the same type.
void copyParamValue(s32 type, const void* source, void* destination);
// Constructs the destination from the source's value and destroys the source.
void moveParamValue(s32 type, void* source, void* destination);

}  // namespace cpputils
