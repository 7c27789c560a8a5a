// Typed reading and writing of a material's parameter values: exact writes,
// converting writes between the colour-like types, and array writes. Every
// write that changes a value marks the material.
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "orvane/os.h"
#include "orvane/video/CHandleTable.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMatrixPool.h"
#include "orvane/video/shaderParameterNames.h"
#include "parameterValueConversion.h"

namespace orvane::video {
namespace {

// Values move between these types and the parameter block as raw bytes, so any padding or extra
// member would shift the components. The build stops here if a size changes.
static_assert(sizeof(core::vector2di) == 8 && sizeof(core::vector3di) == 12 && sizeof(core::vector4di) == 16);
static_assert(sizeof(core::vector2df) == 8 && sizeof(core::vector3df) == 12 && sizeof(core::vector4df) == 16);
static_assert(sizeof(core::matrix2) == 16 && sizeof(core::matrix3) == 36 && sizeof(core::matrix4) == 64);
static_assert(sizeof(SColor) == 4 && sizeof(SColorf) == 16);

using detail::convertValue;
using detail::IDENTITY_4X4;
using detail::MATRIX_BYTES;
using detail::readHandle;
using detail::writeHandle;

// 0.000001 as the single-precision constant the comparison was made with.
constexpr f64 COLORF_TOLERANCE = 9.999999974752427e-7;

// The range test relies on the float scalar, vector and small matrix types being numbered in one
// run. ESPVT_FLOAT_MATRIX_4 must stay outside it, because its slot holds a handle and not floats.
bool isFloatType(u8 type) { return type >= ESPVT_FLOAT && type <= ESPVT_FLOAT_MATRIX_3; }

// Whether a new element value equals the stored one by the rule of the type.
bool sameValue(u8 type, const u8* stored, const u8* value, u32 size) {
  // Floats are compared as numbers, not bytes: 0.0 and -0.0 count as equal, while a NaN differs
  // even from itself and so marks the material on each write.
  if (type == ESPVT_COLORF || isFloatType(type)) {
    for (u32 i = 0; i < size / 4; ++i) {
      f32 a, b;
      std::memcpy(&a, stored + 4 * i, 4);
      std::memcpy(&b, value + 4 * i, 4);
      if (type == ESPVT_COLORF) {
        const f64 s = a, n = b;
        // Written as a negated "within range" test so that a NaN on either side counts as
        // different. The sums are done in f64: in single precision 100 + 0.000001 would round back
        // to 100 and the tolerance would vanish. A stored 0.5 matches 0.5000005 but not 0.500002.
        if (!(s + COLORF_TOLERANCE >= n && n >= s - COLORF_TOLERANCE)) return false;
      } else if (a != b) {
        return false;
      }
    }
    return true;
  }
  return std::memcmp(stored, value, size) == 0;
}

// Null fits each sampler type, which lets a write clear a slot. Otherwise the texture type,
// counted from ESPVT_SAMPLER_1D, must give exactly the parameter's value type; both enumerations
// therefore have to keep the same order. The bound on the type keeps larger values from matching a
// value type behind the samplers.
bool textureFits(const ITexture* texture, u8 valueType) {
  return !texture ||
         (texture->getType() <= ETT_RECTANGLE && ESPVT_SAMPLER_1D + u32(texture->getType()) == valueType);
}

// The range test comes first because the type may be computed, as in the error message of the
// array write, and would otherwise index past the name table.
const char* valueTypeName(u32 type) {
  return type < SHADER_PARAMETER_VALUE_TYPE_COUNT ? getShaderParameterTypeNames()[type] : "unknown";
}

// Bytes of one source element of an array write.
u32 sourceElementSize(u8 sourceType) {
  // Source and slot sizes differ for the handle types: the caller passes pointers or whole
  // matrices, while the slot holds a four-byte handle. The size of the slot must not be used to
  // step through such a source.
  if (isSamplerValueType(sourceType)) return sizeof(ITexture*);
  if (sourceType == ESPVT_LIGHT) return sizeof(SLight*);
  if (sourceType == ESPVT_FLOAT_MATRIX_4) return MATRIX_BYTES;
  return getShaderParameterValueTypeSize(sourceType);
}

// Maps a C++ type to its value type code at compile time. A type that is not listed yields
// ESPVT_UNKNOWN, so a new overload made by the macros below also needs a line here.
template <class T>
constexpr u8 valueTypeOf() {
  if constexpr (std::is_same_v<T, s32>) return ESPVT_INT;
  if constexpr (std::is_same_v<T, core::vector2di>) return ESPVT_INT2;
  if constexpr (std::is_same_v<T, core::vector3di>) return ESPVT_INT3;
  if constexpr (std::is_same_v<T, core::vector4di>) return ESPVT_INT4;
  if constexpr (std::is_same_v<T, f32>) return ESPVT_FLOAT;
  if constexpr (std::is_same_v<T, core::vector2df>) return ESPVT_FLOAT_VECTOR_2;
  if constexpr (std::is_same_v<T, core::vector3df>) return ESPVT_FLOAT_VECTOR_3;
  if constexpr (std::is_same_v<T, core::vector4df>) return ESPVT_FLOAT_VECTOR_4;
  if constexpr (std::is_same_v<T, core::matrix2>) return ESPVT_FLOAT_MATRIX_2;
  if constexpr (std::is_same_v<T, core::matrix3>) return ESPVT_FLOAT_MATRIX_3;
  if constexpr (std::is_same_v<T, core::matrix4>) return ESPVT_FLOAT_MATRIX_4;
  if constexpr (std::is_same_v<T, SColor>) return ESPVT_COLOR;
  if constexpr (std::is_same_v<T, SColorf>) return ESPVT_COLORF;
  return ESPVT_UNKNOWN;
}

}  // namespace

// --- reads -----------------------------------------------------------------

bool CMaterial::readPlain(u16 id, u32 index, u8 type, void* value) const {
  // The type must match exactly, as reads never convert. On failure the caller's value is left as
  // it was.
  const SShaderParameterDef* def = getParameterDef(id);
  if (!def || def->ValueType != type || index >= def->ArraySize) return false;
  const u32 size = getShaderParameterValueTypeSize(type);
  std::memcpy(value, parameterData(*def) + size_t(index) * size, size);
  return true;
}

// Copies the whole array, so the caller's buffer must have room for ArraySize elements; no count
// is passed in. A stride of 0 means packed. With 12-byte vectors and a stride of 16, element 2 is
// read from byte 24 and lands at byte 32, and the gaps in the buffer are not touched.
bool CMaterial::readPlainArray(u16 id, u8 type, void* values, u32 stride) const {
  const SShaderParameterDef* def = getParameterDef(id);
  if (!def || def->ValueType != type) return false;
  const u32 size = getShaderParameterValueTypeSize(type);
  auto* out = static_cast<u8*>(values);
  if (stride == 0 || stride == size) {
    std::memcpy(out, parameterData(*def), size_t(def->ArraySize) * size);
  } else {
    for (u32 i = 0; i < def->ArraySize; ++i)
      std::memcpy(out + size_t(i) * stride, parameterData(*def) + i * size, size);
  }
  return true;
}

// Each use defines one overload; the type of the argument alone decides which value type the
// parameter must have. core::matrix4 cannot be added to these lists, since readPlain would copy
// its handle instead of the matrix.
#define ORVANE_PLAIN_GETTERS(T)                                     \
  bool CMaterial::getParameter(u16 id, u32 index, T& value) const { \
    return readPlain(id, index, valueTypeOf<T>(), &value);          \
  }
ORVANE_PLAIN_GETTERS(s32)
ORVANE_PLAIN_GETTERS(core::vector2di)
ORVANE_PLAIN_GETTERS(core::vector3di)
ORVANE_PLAIN_GETTERS(core::vector4di)
ORVANE_PLAIN_GETTERS(f32)
ORVANE_PLAIN_GETTERS(core::vector2df)
ORVANE_PLAIN_GETTERS(core::vector3df)
ORVANE_PLAIN_GETTERS(core::vector4df)
ORVANE_PLAIN_GETTERS(core::matrix3)
ORVANE_PLAIN_GETTERS(SColor)
ORVANE_PLAIN_GETTERS(SColorf)
#undef ORVANE_PLAIN_GETTERS

#define ORVANE_ARRAY_GETTERS(T)                                       \
  bool CMaterial::getParameter(u16 id, T* values, u32 stride) const { \
    return readPlainArray(id, valueTypeOf<T>(), values, stride);      \
  }
ORVANE_ARRAY_GETTERS(s32)
ORVANE_ARRAY_GETTERS(core::vector2di)
ORVANE_ARRAY_GETTERS(core::vector3di)
ORVANE_ARRAY_GETTERS(core::vector4di)
ORVANE_ARRAY_GETTERS(f32)
ORVANE_ARRAY_GETTERS(core::vector2df)
ORVANE_ARRAY_GETTERS(core::vector3df)
ORVANE_ARRAY_GETTERS(core::vector4df)
#undef ORVANE_ARRAY_GETTERS

bool CMaterial::getParameter(u16 id, u32 index, core::matrix4& value) const {
  const SShaderParameterDef* def = getParameterDef(id);
  if (!def || def->ValueType != ESPVT_FLOAT_MATRIX_4 || index >= def->ArraySize) return false;
  // A slot whose handle has no pool block reads as the identity, so an unset matrix is still a
  // successful read.
  const f32* block = getMatrixBlock(readHandle(parameterData(*def) + 4 * index));
  std::memcpy(value.M, block ? block : IDENTITY_4X4, MATRIX_BYTES);
  return true;
}

bool CMaterial::getParameter(u16 id, core::matrix4* values, u32 stride) const {
  const SShaderParameterDef* def = getParameterDef(id);
  if (!def || def->ValueType != ESPVT_FLOAT_MATRIX_4) return false;
  // The default step is the size of a full matrix, while the source slots below advance by the
  // four bytes of a handle.
  if (stride == 0) stride = MATRIX_BYTES;
  auto* out = reinterpret_cast<u8*>(values);
  for (u32 i = 0; i < def->ArraySize; ++i) {
    const f32* block = getMatrixBlock(readHandle(parameterData(*def) + 4 * i));
    std::memcpy(out + size_t(i) * stride, block ? block : IDENTITY_4X4, MATRIX_BYTES);
  }
  return true;
}

bool CMaterial::getParameter(u16 id, u32 index, ITexture*& value) const {
  const SShaderParameterDef* def = getParameterDef(id);
  if (!def || !isSamplerValueType(def->ValueType) || index >= def->ArraySize) return false;
  // The result is a raw pointer and holds no reference for the caller; a later write to this slot
  // releases the one the slot holds.
  value = getTextureHandleTable().get(readHandle(parameterData(*def) + 4 * index));
  return true;
}

bool CMaterial::getParameter(u16 id, u32 index, ITexturePtr& value) const {
  ITexture* texture = nullptr;
  // The look-up goes through a local pointer, so value keeps its old texture when the read fails.
  if (!getParameter(id, index, texture)) return false;
  value = texture;
  return true;
}

bool CMaterial::getParameter(u16 id, u32 index, SLightPtr& value) const {
  const SShaderParameterDef* def = getParameterDef(id);
  if (!def || def->ValueType != ESPVT_LIGHT || index >= def->ArraySize) return false;
  value = getLightHandleTable().get(readHandle(parameterData(*def) + 4 * index));
  return true;
}

// --- exact element writes --------------------------------------------------

void CMaterial::storeValue(const SShaderParameterDef& def, u32 index, const void* value) {
  // All plain single-element writes end here. It does no checks of its own: def must belong to
  // this material, index must be in range and value must already have the type of the parameter.
  const u32 size = getShaderParameterValueTypeSize(def.ValueType);
  u8* slot = parameterData(def) + size_t(index) * size;
  // The comparison has to come before the copy; afterwards slot and value would be equal and the
  // material would never be marked.
  if (!sameValue(def.ValueType, slot, static_cast<const u8*>(value), size)) setDirty();
  // A value within the colour tolerance does not mark the material, but its
  // bytes still change what the state signature hashes.
  mSignatureStale = true;
  std::memcpy(slot, value, size);
}

// The checks come before any change, so a refused write leaves the value, the dirty mark and the
// signature alone.
bool CMaterial::writePlain(u16 id, u32 index, u8 type, const void* value) {
  const SShaderParameterDef* def = getParameterDef(id);
  if (!def || def->ValueType != type || index >= def->ArraySize) return false;
  storeValue(*def, index, value);
  return true;
}

// ARG is separate from T so that small types can be passed by value and larger ones by reference;
// &value points to the bytes in both cases.
#define ORVANE_PLAIN_SETTER(T, ARG)                            \
  bool CMaterial::setParameter(u16 id, u32 index, ARG value) { \
    return writePlain(id, index, valueTypeOf<T>(), &value);    \
  }
ORVANE_PLAIN_SETTER(s32, s32)
ORVANE_PLAIN_SETTER(core::vector2di, const core::vector2di&)
ORVANE_PLAIN_SETTER(core::vector3di, const core::vector3di&)
ORVANE_PLAIN_SETTER(core::vector4di, const core::vector4di&)
ORVANE_PLAIN_SETTER(f32, f32)
ORVANE_PLAIN_SETTER(core::vector2df, const core::vector2df&)
ORVANE_PLAIN_SETTER(core::vector3df, const core::vector3df&)
ORVANE_PLAIN_SETTER(core::vector4df, const core::vector4df&)
ORVANE_PLAIN_SETTER(core::matrix3, const core::matrix3&)
ORVANE_PLAIN_SETTER(SColor, SColor)
ORVANE_PLAIN_SETTER(SColorf, const SColorf&)
#undef ORVANE_PLAIN_SETTER

// A matrix write always marks: comparing 64 bytes costs more than a recommit.
bool CMaterial::setParameter(u16 id, u32 index, const core::matrix4& value) {
  const SShaderParameterDef* def = getParameterDef(id);
  if (!def || def->ValueType != ESPVT_FLOAT_MATRIX_4 || index >= def->ArraySize) return false;
  setDirty();
  u8* slot = parameterData(*def) + 4 * index;
  u32 handle = readHandle(slot);
  // Handle 0 means that the element has no matrix yet. A pool block is taken on the first write
  // and reused by later ones.
  if (handle == 0) {
    handle = allocateMatrixHandle();
    writeHandle(slot, handle);
  }
  // If the handle is still 0 after the allocation there is no block to copy into. The slot then
  // stays unset, and the call still returns true.
  if (handle != 0) std::memcpy(getMatrixBlock(handle), value.M, MATRIX_BYTES);
  return true;
}

// Checks a range of matrix slots, marks the material and returns the first slot, or null if any
// part of the range lies outside the array. With first equal to ArraySize and a count of 0 the
// result is not null but points behind the last slot, so it must not be read.
u8* CMaterial::matrixRangeForWrite(u16 id, u32 first, u32 count) {
  const SShaderParameterDef* def = getParameterDef(id);
  // Comparing count with the space left avoids the sum first + count, which could wrap: 2 +
  // 0xFFFFFFFF gives 1 and would pass. Testing first beforehand keeps the subtraction from
  // wrapping in turn.
  if (!def || def->ValueType != ESPVT_FLOAT_MATRIX_4 || first > def->ArraySize ||
      count > def->ArraySize - first)
    return nullptr;
  if (count != 0) setDirty();
  return parameterData(*def) + 4 * size_t(first);
}

// The source matrices are packed. The range is all or nothing: one element too many refuses the
// whole call, whereas the converting array write cuts the range short.
bool CMaterial::setParameter(u16 id, const core::matrix4* values, u32 first, u32 count) {
  u8* slot = matrixRangeForWrite(id, first, count);
  if (!slot) return false;
  for (u32 i = 0; i < count; ++i, slot += 4) {
    u32 handle = readHandle(slot);
    if (handle == 0) {
      handle = allocateMatrixHandle();
      writeHandle(slot, handle);
    }
    if (handle != 0) std::memcpy(getMatrixBlock(handle), values[i].M, MATRIX_BYTES);
  }
  return true;
}

// Hands out pointers to the pool blocks so the caller can fill them in place; blocks needs room
// for count pointers. Later writes through them pass no setter, which is why the material is
// marked here, before anything has changed.
bool CMaterial::getWritableMatrices(u16 id, u32 first, u32 count, f32** blocks) {
  u8* slot = matrixRangeForWrite(id, first, count);
  if (!slot) return false;
  // The handles are resolved a batch at a time, with one look-up of the pool.
  constexpr u32 kBatch = 64;
  u32 handles[kBatch];
  for (u32 done = 0; done < count;) {
    // The last batch takes what is left: a count of 150 is handled as 64, 64 and 22. The slot
    // pointer runs on across batches, while handles is refilled from its start.
    const u32 n = std::min(kBatch, count - done);
    for (u32 i = 0; i < n; ++i, slot += 4) {
      handles[i] = readHandle(slot);
      if (handles[i] == 0) {
        handles[i] = allocateMatrixHandle();
        writeHandle(slot, handles[i]);
      }
    }
    getMatrixBlocks(handles, n, blocks + done);
    done += n;
  }
  return true;
}

bool CMaterial::writeTexture(u16 id, u32 index, ITexture* texture) {
  const SShaderParameterDef* def = getParameterDef(id);
  if (!def || !isSamplerValueType(def->ValueType) || index >= def->ArraySize) return false;
  // A texture of the wrong kind is refused before the slot, the mark or a reference changes.
  if (!textureFits(texture, def->ValueType)) return false;
  CHandleTable<ITexture>& table = getTextureHandleTable();
  u8* slot = parameterData(*def) + 4 * index;
  // The old handle is kept because the slot is overwritten before the handle can be released.
  const u32 old = readHandle(slot);
  if (table.get(old) != texture) setDirty();
  // The new reference is taken before the old one goes: they may be the same texture.
  writeHandle(slot, table.acquire(texture));
  table.release(old);
  return true;
}

bool CMaterial::writeLight(u16 id, u32 index, SLight* light) {
  const SShaderParameterDef* def = getParameterDef(id);
  if (!def || def->ValueType != ESPVT_LIGHT || index >= def->ArraySize) return false;
  CHandleTable<SLight>& table = getLightHandleTable();
  u8* slot = parameterData(*def) + 4 * index;
  const u32 old = readHandle(slot);
  // Compares the light objects, not their contents: a change made inside the same light does not
  // mark the material here.
  if (table.get(old) != light) setDirty();
  // Acquire comes before release here too, so writing the same light again cannot drop its last
  // reference in between.
  writeHandle(slot, table.acquire(light));
  table.release(old);
  return true;
}

bool CMaterial::setParameter(u16 id, u32 index, ITexture* texture) {
  return writeTexture(id, index, texture);
}

bool CMaterial::setParameter(u16 id, u32 index, SLight* light) { return writeLight(id, index, light); }

// --- converting writes -----------------------------------------------------

bool CMaterial::writeConvertedElement(u16 id, u32 index, u8 sourceType, const void* value) {
  // Converts into a local buffer first, so that storeValue can compare old and new in the type of
  // the parameter. A write that converts to the value already stored then does not mark the
  // material.
  const SShaderParameterDef* def = getParameterDef(id);
  if (!def || def->ValueType >= ESPVT_COUNT) return false;
  if (!isShaderParameterValueTypeConvertible(sourceType, def->ValueType) || index >= def->ArraySize)
    return false;
  // Room for four floats, the size of SColorf and of a four-component vector. A target type made
  // convertible later must fit into it, or convertValue would write past the end.
  u8 converted[16];
  convertValue(sourceType, static_cast<const u8*>(value), def->ValueType, converted);
  storeValue(*def, index, converted);
  return true;
}

bool CMaterial::setParameterConverted(u16 id, u32 index, s32 value) {
  return writeConvertedElement(id, index, ESPVT_INT, &value);
}
bool CMaterial::setParameterConverted(u16 id, u32 index, f32 value) {
  return writeConvertedElement(id, index, ESPVT_FLOAT, &value);
}
bool CMaterial::setParameterConverted(u16 id, u32 index, const core::vector2df& value) {
  return writeConvertedElement(id, index, ESPVT_FLOAT_VECTOR_2, &value);
}
bool CMaterial::setParameterConverted(u16 id, u32 index, const core::vector3df& value) {
  return writeConvertedElement(id, index, ESPVT_FLOAT_VECTOR_3, &value);
}
bool CMaterial::setParameterConverted(u16 id, u32 index, const core::vector4df& value) {
  return writeConvertedElement(id, index, ESPVT_FLOAT_VECTOR_4, &value);
}
bool CMaterial::setParameterConverted(u16 id, u32 index, SColor value) {
  return writeConvertedElement(id, index, ESPVT_COLOR, &value);
}
// Textures have no conversion; this overload has the same strict type check as setParameter.
bool CMaterial::setParameterConverted(u16 id, u32 index, ITexture* texture) {
  return writeTexture(id, index, texture);
}

bool CMaterial::writeConvertedArray(u16 id, u8 sourceType, const void* values, u32 first, u32 count,
                                    u32 stride) {
  const SShaderParameterDef* def = getParameterDef(id);
  if (!def || def->ValueType >= ESPVT_COUNT) return false;
  const u8 target = def->ValueType;
  // Three rules decide what is accepted. A texture source needs some sampler parameter, with the
  // exact kind checked per element later; lights and 4x4 matrices need the same type; all else
  // depends on the conversion table.
  const bool textures = isSamplerValueType(sourceType);
  bool accepted;
  if (textures)
    accepted = isSamplerValueType(target);
  else if (sourceType == ESPVT_LIGHT || sourceType == ESPVT_FLOAT_MATRIX_4)
    accepted = target == sourceType;
  else
    accepted = isShaderParameterValueTypeConvertible(sourceType, target);
  if (!accepted) return false;

  // Marks without comparing values, and does so even if the range turns out to be empty or to lie
  // behind the array.
  setDirty();
  const u32 sourceSize = sourceElementSize(sourceType);
  if (stride == 0) stride = sourceSize;
  // Elements past the array are not written.
  if (first >= def->ArraySize) return true;
  // Cuts the range to the array: with ArraySize 8, first 6 and count 5, two elements are written.
  // The return above ensures that first is below ArraySize, so the subtraction cannot wrap.
  if (count > def->ArraySize - first) count = def->ArraySize - first;

  const auto* source = static_cast<const u8*>(values);
  u8* data = parameterData(*def);
  if (textures) {
    CHandleTable<ITexture>& table = getTextureHandleTable();
    for (u32 i = 0; i < count; ++i) {
      ITexture* texture;
      // The source holds pointers at a stride chosen by the caller, so each is copied out bytewise
      // instead of being read through a pointer that may be misaligned.
      std::memcpy(&texture, source + size_t(i) * stride, sizeof(texture));
      if (!textureFits(texture, target)) {
        // One misfit does not stop the write: it is logged, its slot keeps the old texture and the
        // call still returns true. The texture cannot be null here, as null fits each sampler, so
        // asking for its type is valid.
        os::logf(ELL_ERROR, "Material Parameter Error: trying to set parameter %s of type %s from type %s",
                 mRenderer->getParameterName(id), valueTypeName(target),
                 valueTypeName(ESPVT_SAMPLER_1D + u32(texture->getType())));
        continue;
      }
      u8* slot = data + 4 * (first + i);
      const u32 old = readHandle(slot);
      // The new reference is taken before the old one is released, as in the single write.
      writeHandle(slot, table.acquire(texture));
      table.release(old);
    }
  } else if (sourceType == ESPVT_LIGHT) {
    CHandleTable<SLight>& table = getLightHandleTable();
    for (u32 i = 0; i < count; ++i) {
      SLight* light;
      std::memcpy(&light, source + size_t(i) * stride, sizeof(light));
      u8* slot = data + 4 * (first + i);
      const u32 old = readHandle(slot);
      writeHandle(slot, table.acquire(light));
      table.release(old);
    }
  } else if (sourceType == ESPVT_FLOAT_MATRIX_4) {
    for (u32 i = 0; i < count; ++i) {
      u8* slot = data + 4 * (first + i);
      u32 handle = readHandle(slot);
      // Unset slots get their pool block on demand, as in the single matrix write.
      if (handle == 0) {
        handle = allocateMatrixHandle();
        writeHandle(slot, handle);
      }
      if (handle != 0) std::memcpy(getMatrixBlock(handle), source + size_t(i) * stride, MATRIX_BYTES);
    }
  } else if (sourceType == target && stride == sourceSize) {
    // One block copy is enough when the types match and the source is packed. Handle types never
    // get here, so source and slot elements have the same size.
    std::memcpy(data + size_t(first) * sourceSize, source, size_t(count) * sourceSize);
  } else {
    // Source and target advance at their own pace. From SColor to SColorf the packed source moves
    // 4 bytes per element and the target 16, so with first 1 the third source element goes to byte
    // 48.
    const u32 targetSize = getShaderParameterValueTypeSize(target);
    for (u32 i = 0; i < count; ++i)
      convertValue(sourceType, source + size_t(i) * stride, target, data + size_t(first + i) * targetSize);
  }
  return true;
}

// A stride of 0 means packed elements of T; any other value is the distance in bytes between them.
#define ORVANE_ARRAY_SETTER(T)                                                                       \
  bool CMaterial::setParameterConverted(u16 id, const T* values, u32 first, u32 count, u32 stride) { \
    return writeConvertedArray(id, valueTypeOf<T>(), values, first, count, stride);                  \
  }
ORVANE_ARRAY_SETTER(s32)
ORVANE_ARRAY_SETTER(core::vector2di)
ORVANE_ARRAY_SETTER(core::vector3di)
ORVANE_ARRAY_SETTER(core::vector4di)
ORVANE_ARRAY_SETTER(f32)
ORVANE_ARRAY_SETTER(core::vector2df)
ORVANE_ARRAY_SETTER(core::vector3df)
ORVANE_ARRAY_SETTER(core::vector4df)
ORVANE_ARRAY_SETTER(core::matrix2)
ORVANE_ARRAY_SETTER(core::matrix3)
ORVANE_ARRAY_SETTER(core::matrix4)
ORVANE_ARRAY_SETTER(SColor)
ORVANE_ARRAY_SETTER(SColorf)
#undef ORVANE_ARRAY_SETTER

bool CMaterial::setParameterConverted(u16 id, ITexture* const* values, u32 first, u32 count, u32 stride) {
  // The sampler type only says that the source consists of texture pointers. It does not limit the
  // call to 2D textures, since each one is checked against the type of the parameter.
  return writeConvertedArray(id, ESPVT_SAMPLER_2D, values, first, count, stride);
}

bool CMaterial::setParameterConverted(u16 id, SLight* const* values, u32 first, u32 count, u32 stride) {
  return writeConvertedArray(id, ESPVT_LIGHT, values, first, count, stride);
}

// The variant for a source type known only at run time. Nothing ties values to sourceType, so the
// caller must make sure the memory has that layout: pointers for samplers and lights, full
// matrices for ESPVT_FLOAT_MATRIX_4.
bool CMaterial::setParameterConverted(u16 id, u8 sourceType, const void* values, u32 first, u32 count,
                                      u32 stride) {
  // Codes outside the run from ESPVT_INT to ESPVT_LIGHT are refused before they reach the size and
  // conversion look-ups.
  if (sourceType < ESPVT_INT || sourceType > ESPVT_LIGHT) return false;
  return writeConvertedArray(id, sourceType, values, first, count, stride);
}

}  // namespace orvane::video
