// Per-type tables of the parameter value types: names, sizes and the
// operations on raw storage, generated from the id-to-type mapping.
#include "cpputils/ParamTypes.h"

#include <array>
#include <new>
#include <utility>

#include "tbx/core/assert.h"
#include "tbx/debugger/tweakable.h"

namespace cpputils {
namespace {

// Builds one compile-time record per parameter type id, holding its names, its size and four
// function pointers, so that values in raw slots can be handled by id alone. makeTable expands
// makeOps over ids 0 to 28, and each record takes its value type from ParamValueOf. For a bad id
// the lookups answer null, false or 0, whereas the storage operations go through opsOf, which
// asserts and skips the call. Callers keep the lifetime order: construct, then copy as often as
// needed, then either destroy or move away.
struct STypeOps {
  const char* typeName;
  const char* tag;
  u32 size;
  void (*construct)(void*);
  void (*destroy)(void*);
  void (*copy)(const void*, void*);
  void (*move)(void*, void*);
};

template <class T>
void constructValue(void* address) {
  // The parentheses value-initialise, so a bool, int or float slot starts as false or 0 instead of
  // leftover bytes.
  new (address) T();
}

template <class T>
void destroyValue(void* address) {
  static_cast<T*>(address)->~T();
}

template <class T>
void copyValue(const void* source, void* destination) {
  *static_cast<T*>(destination) = *static_cast<const T*>(source);
}

// Values of the void types are not copied.
template <>
void copyValue<SParamVoid>(const void*, void*) {}

template <class T>
void moveValue(void* source, void* destination) {
  T* from = static_cast<T*>(source);
  // The source's lifetime ends with this move, so the caller must not destroy it again, and the
  // two slots must not overlap.
  new (destination) T(std::move(*from));
  from->~T();
}

// Ids 0 to 7 alone have a text here. The later entries are null, which is why makeOps answers
// "string" from EPT_TEX on.
constexpr const char* kTypeNames[EPT_COUNT] = {"bool", "int", "float", "vector2d", "vector3d", "vector4d",
                                               "color", "string"};
// The position is the id, so the order must follow EParamType: EPT_REGEX is 19, and "REGEX" is the
// twentieth text.
constexpr const char* kTags[EPT_COUNT] = {
    "", "", "", "", "", "", "", "", "TEX", "RTA", "RTO", "MTL_SETTER", "PRET", "PASS", "STR_TOKENS", "MTL",
    "PIXELS", "DAY_TIME", "PARAM", "REGEX", "void_type_11", "void_type_12", "void_type_13", "void_type_14",
    "void_type_15", "void_type_16", "void_type_17", "void_type_18", "void_type_19"};

template <s32 Id>
constexpr STypeOps makeOps() {
  using T = typename ParamValueOf<Id>::type;
  // A value type with a stricter alignment stops the build here instead of being misaligned in a
  // slot at run time.
  static_assert(alignof(T) <= PARAM_VALUE_ALIGNMENT, "slot values are aligned to 8 bytes");
  return {Id < EPT_TEX ? kTypeNames[Id] : "string", kTags[Id], static_cast<u32>(sizeof(T)),
          &constructValue<T>, &destroyValue<T>, &copyValue<T>, &moveValue<T>};
}

template <s32... Ids>
constexpr auto makeTable(std::integer_sequence<s32, Ids...>) {
  return std::array<STypeOps, sizeof...(Ids)>{makeOps<Ids>()...};
}

constexpr auto kTypes = makeTable(std::make_integer_sequence<s32, EPT_COUNT>());

// An id outside the table is a caller's fault: reported, and nothing done.
const STypeOps* opsOf(s32 type) {
  const bool valid = isValidParamType(type);
  TBX_ASSERT_MSG(valid, "invalid parameter type id %d", static_cast<int>(type));
  return valid ? &kTypes[static_cast<size_t>(type)] : nullptr;
}

}  // namespace

bool getParamTypeNames(s32 type, orvane::core::stringc& typeName, orvane::core::stringc& tag) {
  if (!isValidParamType(type)) {
    typeName.clear();
    tag.clear();
    return false;
  }
  typeName = kTypes[static_cast<size_t>(type)].typeName;
  tag = kTypes[static_cast<size_t>(type)].tag;
  return true;
}

const char* getParamTypeName(s32 type) {
  return isValidParamType(type) ? kTypes[static_cast<size_t>(type)].typeName : nullptr;
}

const char* getParamTypeTag(s32 type) {
  return isValidParamType(type) ? kTypes[static_cast<size_t>(type)].tag : nullptr;
}

u32 getParamValueSize(s32 type) { return isValidParamType(type) ? kTypes[static_cast<size_t>(type)].size : 0; }

void constructParamValue(s32 type, void* address) {
  if (const STypeOps* ops = opsOf(type)) ops->construct(address);
}

void destroyParamValue(s32 type, void* address) {
  if (const STypeOps* ops = opsOf(type)) ops->destroy(address);
}

void copyParamValue(s32 type, const void* source, void* destination) {
  if (const STypeOps* ops = opsOf(type)) ops->copy(source, destination);
}

void moveParamValue(s32 type, void* source, void* destination) {
  if (const STypeOps* ops = opsOf(type)) ops->move(source, destination);
}

s32 getParamTweakKind(s32 type) {
  using namespace tbx::debugger;
  switch (type) {
    case EPT_BOOL: return TWEAK_BOOL;
    case EPT_INT: return TWEAK_INT;
    case EPT_FLOAT: return TWEAK_FLOAT;
    case EPT_VECTOR2D: return TWEAK_VECTOR2;
    case EPT_VECTOR3D: return TWEAK_VECTOR3;
    case EPT_VECTOR4D: return TWEAK_VECTOR4;
    case EPT_COLOR: return TWEAK_COLOR;
    case EPT_STRING:
    case EPT_TEX:
    case EPT_RTA:
    case EPT_RTO:
    case EPT_MTL_SETTER:
    case EPT_PRET:
    case EPT_PIXELS:
    case EPT_DAY_TIME: return TWEAK_STRING;
    default: return TWEAK_NONE;
  }
}

}  // namespace cpputils
