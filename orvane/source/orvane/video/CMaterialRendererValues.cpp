// A renderer's default parameter values: the typed setters with their
// conversions between the colour-like types, the setters of values held by
// reference (4x4 matrices from the matrix pool, textures, lights), the reset
// to each type's default and the release of what the values hold.
#include <cstring>

#include "orvane/video/CHandleTable.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMatrixPool.h"
#include "parameterValueConversion.h"
#include "tbx/core/assert.h"

namespace orvane::video {
namespace {

using detail::MATRIX_BYTES;
using detail::readHandle;
using detail::writeHandle;

// A null texture fits every sampler type. Otherwise the sum relies on the texture types up to
// ETT_RECTANGLE running in the same order as the sampler value types from ESPVT_SAMPLER_1D, so
// reordering either enum breaks the match.
bool rendererTextureFits(const ITexture* texture, u8 valueType) {
  return !texture ||
         (texture->getType() <= ETT_RECTANGLE && ESPVT_SAMPLER_1D + u32(texture->getType()) == valueType);
}

// Replaces the handle of a slot that holds a reference: the new reference is
// taken before the old one goes, as they may name the same object.
template <class T>
void replaceReference(CHandleTable<T>& table, u8* slot, T* object) {
  // The old handle must be read before the slot is overwritten, since the slot is the only place
  // here that remembers what to release.
  const u32 old = readHandle(slot);
  writeHandle(slot, table.acquire(object));
  table.release(old);
}

// Gives back what one element holds and empties it.
void releaseElement(u8 valueType, u8* slot) {
  // Handle 0 marks an empty slot. Because the slot is zeroed before the release, a second call on
  // the same element finds nothing to give back, and the slot never names a handle already
  // released.
  const u32 handle = readHandle(slot);
  if (handle == 0) return;
  writeHandle(slot, 0);
  if (valueType == ESPVT_FLOAT_MATRIX_4)
    releaseMatrixHandle(handle);
  else if (isSamplerValueType(valueType))
    getTextureHandleTable().release(handle);
  else if (valueType == ESPVT_LIGHT)
    getLightHandleTable().release(handle);
}

// These are the types whose slot is a handle rather than the value. The list has to agree with the
// branches of releaseElement: a type added only here would have its handle cleared without being
// released.
bool holdsReferences(u8 valueType) {
  return valueType == ESPVT_FLOAT_MATRIX_4 || isSamplerValueType(valueType) || valueType == ESPVT_LIGHT;
}

}  // namespace

// The count is compared with the room left rather than adding first and count, because that sum
// can wrap. For an array of 4, first 3 with count 2 fails as only 1 element remains, and first 1
// with count 0xFFFFFFFF fails although the sum wraps to 0. An empty range that starts right at the
// end passes.
bool CMaterialRenderer::checkRange(const SShaderParameterDef& def, u32 first, u32 count) const {
  // Writing past the array would write into the next parameter or past the
  // block.
  const bool inside = first <= def.ArraySize && count <= def.ArraySize - first;
  TBX_ASSERT_MSG(inside, "renderer \"%s\": elements %u to %u of parameter \"%s\" (array size %u)", mName, first,
                 first + count, def.Name.text(), def.ArraySize);
  return inside;
}

// Shared path of the setters whose values lie directly in the default block. Index, type and range
// are checked before the first write, so a refused call leaves the defaults as they were. The
// offset uses the target type's size, while the stride counts bytes in the caller's array.
bool CMaterialRenderer::writeDefaults(u16 index, u8 sourceType, const void* values, u32 first, u32 count,
                                      u32 stride) {
  if (index >= mParameterCount) return false;
  const SShaderParameterDef& def = mParameters[index];
  if (def.ValueType >= ESPVT_COUNT || !isShaderParameterValueTypeConvertible(sourceType, def.ValueType))
    return false;
  if (!checkRange(def, first, count)) return false;
  const u32 sourceSize = getShaderParameterValueTypeSize(sourceType);
  const u32 targetSize = getShaderParameterValueTypeSize(def.ValueType);
  u8* data = defaultData(index) + size_t(first) * targetSize;
  const auto* source = static_cast<const u8*>(values);
  // With equal types and packed input, one copy covers the whole range; a zero stride counts as
  // packed here.
  if ((stride == 0 || stride == sourceSize) && def.ValueType == sourceType) {
    std::memcpy(data, source, size_t(count) * sourceSize);
    return true;
  }
  // When the types differ, the caller has to give the byte step itself: a zero stride leaves the
  // values unchanged and still returns true.
  if (stride == 0) return true;
  for (u32 i = 0; i < count; ++i)
    detail::convertValue(sourceType, source + size_t(i) * stride, def.ValueType, data + size_t(i) * targetSize);
  return true;
}

// Each use ties one C++ type to its value type tag, and the conversion reads the source through
// that tag, so the two must describe the same layout. Matrix4, textures and lights are left out
// because their slots hold handles and need the setters written out below.
#define ORVANE_DEFAULT_SETTER(T, TYPE)                                                                   \
  bool CMaterialRenderer::setParameter(u16 index, const T* values, u32 first, u32 count, u32 stride) { \
    return writeDefaults(index, TYPE, values, first, count, stride);                                   \
  }
ORVANE_DEFAULT_SETTER(s32, ESPVT_INT)
ORVANE_DEFAULT_SETTER(core::vector2di, ESPVT_INT2)
ORVANE_DEFAULT_SETTER(core::vector3di, ESPVT_INT3)
ORVANE_DEFAULT_SETTER(core::vector4di, ESPVT_INT4)
ORVANE_DEFAULT_SETTER(f32, ESPVT_FLOAT)
ORVANE_DEFAULT_SETTER(core::vector2df, ESPVT_FLOAT_VECTOR_2)
ORVANE_DEFAULT_SETTER(core::vector3df, ESPVT_FLOAT_VECTOR_3)
ORVANE_DEFAULT_SETTER(core::vector4df, ESPVT_FLOAT_VECTOR_4)
ORVANE_DEFAULT_SETTER(core::matrix2, ESPVT_FLOAT_MATRIX_2)
ORVANE_DEFAULT_SETTER(core::matrix3, ESPVT_FLOAT_MATRIX_3)
ORVANE_DEFAULT_SETTER(SColor, ESPVT_COLOR)
ORVANE_DEFAULT_SETTER(SColorf, ESPVT_COLORF)
#undef ORVANE_DEFAULT_SETTER

bool CMaterialRenderer::setParameter(u16 index, const core::matrix4* values, u32 first, u32 count, u32 stride) {
  if (index >= mParameterCount || mParameters[index].ValueType != ESPVT_FLOAT_MATRIX_4) return false;
  if (!checkRange(mParameters[index], first, count)) return false;
  // Zero stands for tightly packed matrices, which the single-element setter relies on.
  if (stride == 0) stride = MATRIX_BYTES;
  const auto* source = reinterpret_cast<const u8*>(values);
  for (u32 i = 0; i < count; ++i) {
    u8* slot = defaultData(index) + 4 * size_t(first + i);
    u32 handle = readHandle(slot);
    if (handle == 0) {
      handle = allocateMatrixHandle();
      writeHandle(slot, handle);
    }
    if (handle != 0) std::memcpy(getMatrixBlock(handle), source + size_t(i) * stride, MATRIX_BYTES);
  }
  return true;
}

// Each element is stored as a table handle, so setting one takes a reference on the new texture
// and gives back the one the slot held before.
bool CMaterialRenderer::setParameter(u16 index, ITexture* const* values, u32 first, u32 count, u32 stride) {
  if (index >= mParameterCount || !isSamplerValueType(mParameters[index].ValueType)) return false;
  if (!checkRange(mParameters[index], first, count)) return false;
  if (stride == 0) return true;
  const auto* source = reinterpret_cast<const u8*>(values);
  for (u32 i = 0; i < count; ++i) {
    ITexture* texture;
    // The pointer is copied out bytewise because an arbitrary stride need not leave it aligned for
    // a direct read.
    std::memcpy(&texture, source + size_t(i) * stride, sizeof(texture));
    replaceReference(getTextureHandleTable(), defaultData(index) + 4 * size_t(first + i), texture);
  }
  return true;
}

// Works like the texture setter but with the light table, including the bytewise read of each
// pointer.
bool CMaterialRenderer::setParameter(u16 index, SLight* const* values, u32 first, u32 count, u32 stride) {
  if (index >= mParameterCount || mParameters[index].ValueType >= ESPVT_COUNT ||
      !isShaderParameterValueTypeConvertible(ESPVT_LIGHT, mParameters[index].ValueType))
    return false;
  if (!checkRange(mParameters[index], first, count)) return false;
  if (stride == 0) return true;
  const auto* source = reinterpret_cast<const u8*>(values);
  for (u32 i = 0; i < count; ++i) {
    SLight* light;
    std::memcpy(&light, source + size_t(i) * stride, sizeof(light));
    replaceReference(getLightHandleTable(), defaultData(index) + 4 * size_t(first + i), light);
  }
  return true;
}

// The colour is converted to the parameter's own type, so a parameter of any type that ESPVT_COLOR
// converts to can be set this way. An element outside the array returns false without the
// assertion that checkRange raises.
bool CMaterialRenderer::setParameter(u16 index, u32 element, SColor color) {
  if (index >= mParameterCount) return false;
  const SShaderParameterDef& def = mParameters[index];
  if (def.ValueType >= ESPVT_COUNT || !isShaderParameterValueTypeConvertible(ESPVT_COLOR, def.ValueType) ||
      element >= def.ArraySize)
    return false;
  const u32 size = getShaderParameterValueTypeSize(def.ValueType);
  detail::convertValue(ESPVT_COLOR, reinterpret_cast<const u8*>(&color.color), def.ValueType,
                       defaultData(index) + size_t(element) * size);
  return true;
}

// Besides the range, the texture's kind must match the sampler; a null texture passes that test
// for every sampler type.
bool CMaterialRenderer::setParameter(u16 index, u32 element, ITexture* texture) {
  if (index >= mParameterCount) return false;
  const SShaderParameterDef& def = mParameters[index];
  if (!isSamplerValueType(def.ValueType) || element >= def.ArraySize || !rendererTextureFits(texture, def.ValueType))
    return false;
  replaceReference(getTextureHandleTable(), defaultData(index) + 4 * size_t(element), texture);
  return true;
}

// The element is tested here first so that a bad one simply returns false instead of reaching the
// assertion in checkRange. The range setter then does the work with a count of 1.
bool CMaterialRenderer::setParameter(u16 index, u32 element, const core::matrix4& matrix) {
  if (index >= mParameterCount) return false;
  const SShaderParameterDef& def = mParameters[index];
  if (def.ValueType != ESPVT_FLOAT_MATRIX_4 || element >= def.ArraySize) return false;
  return setParameter(index, &matrix, element, 1, 0);
}

bool CMaterialRenderer::setParameter(u16 index, u32 element, SLight* light) {
  if (index >= mParameterCount) return false;
  const SShaderParameterDef& def = mParameters[index];
  if (def.ValueType != ESPVT_LIGHT || element >= def.ArraySize) return false;
  replaceReference(getLightHandleTable(), defaultData(index) + 4 * size_t(element), light);
  return true;
}

// Entry point for callers that know the type only at run time. The values pointer must really
// point to elements of sourceType; for samplers and lights that means an array of object pointers,
// not of handles.
bool CMaterialRenderer::setParameterValues(u16 index, u8 sourceType, const void* values, u32 first, u32 count,
                                           u32 stride) {
  switch (sourceType) {
    case ESPVT_INT:
    case ESPVT_INT2:
    case ESPVT_INT3:
    case ESPVT_INT4:
    case ESPVT_FLOAT:
    case ESPVT_FLOAT_VECTOR_2:
    case ESPVT_FLOAT_VECTOR_3:
    case ESPVT_FLOAT_VECTOR_4:
    case ESPVT_FLOAT_MATRIX_2:
    case ESPVT_FLOAT_MATRIX_3:
    case ESPVT_COLOR:
    case ESPVT_COLORF:
      return writeDefaults(index, sourceType, values, first, count, stride);
    case ESPVT_FLOAT_MATRIX_4:
      return setParameter(index, static_cast<const core::matrix4*>(values), first, count, stride);
    case ESPVT_SAMPLER_1D:
    case ESPVT_SAMPLER_2D:
    case ESPVT_SAMPLER_3D:
    case ESPVT_SAMPLER_CUBE:
    case ESPVT_SAMPLER_RECT:
      return setParameter(index, static_cast<ITexture* const*>(values), first, count, stride);
    case ESPVT_LIGHT:
      return setParameter(index, static_cast<SLight* const*>(values), first, count, stride);
    default:  // the "ubyte" types
      return false;
  }
}

// Types without a constant of their own become zero: a three-component float vector resets to 0,
// 0, 0 but a four-component one to 1, 1, 1, 1. A 4x4 matrix ends up with an empty slot and no pool
// block, not with an identity matrix.
void CMaterialRenderer::resetParameterValues() {
  static constexpr f32 ONES[4] = {1, 1, 1, 1};
  static constexpr f32 IDENTITY_2X2[4] = {1, 0, 0, 1};
  static constexpr f32 IDENTITY_3X3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  static constexpr u8 OPAQUE_WHITE[4] = {255, 255, 255, 255};
  for (u16 index = 0; index < mParameterCount; ++index) {
    const SShaderParameterDef& def = mParameters[index];
    const u32 size = getShaderParameterValueTypeSize(def.ValueType);
    const void* value = nullptr;
    switch (def.ValueType) {
      case ESPVT_UBYTE2:
      case ESPVT_UBYTE3:
      case ESPVT_UBYTE4:
        TBX_ASSERT_MSG(false, "renderer \"%s\": no default for the value type of parameter \"%s\"", mName,
                       def.Name.text());
        // This continues the parameter loop, not the switch, so the bytes of such a parameter stay
        // untouched.
        continue;
      case ESPVT_FLOAT_VECTOR_4:
      case ESPVT_COLORF:
        value = ONES;
        break;
      case ESPVT_FLOAT_MATRIX_2:
        value = IDENTITY_2X2;
        break;
      case ESPVT_FLOAT_MATRIX_3:
        value = IDENTITY_3X3;
        break;
      case ESPVT_COLOR:
        value = OPAQUE_WHITE;
        break;
      default:
        break;
    }
    for (u32 element = 0; element < def.ArraySize; ++element) {
      u8* slot = defaultData(index) + size_t(element) * size;
      // Slots with handles go through releaseElement; plainly zeroing them would lose the
      // reference they hold.
      if (holdsReferences(def.ValueType))
        releaseElement(def.ValueType, slot);
      else if (value)
        std::memcpy(slot, value, size);
      else
        std::memset(slot, 0, size);
    }
  }
}

// Only handle types are affected, and plain values keep their bytes. The slots are left at 0, so
// releasing the same parameter again, or resetting it later, does nothing twice.
void CMaterialRenderer::releaseParameterValue(u16 index) {
  TBX_ASSERT(index < mParameterCount);
  if (index >= mParameterCount) return;
  const SShaderParameterDef& def = mParameters[index];
  if (!holdsReferences(def.ValueType)) return;
  for (u32 element = 0; element < def.ArraySize; ++element)
    releaseElement(def.ValueType, defaultData(index) + 4 * size_t(element));
}

void CMaterialRenderer::releaseParameterValues() {
  for (u16 index = 0; index < mParameterCount; ++index) releaseParameterValue(index);
}

}  // namespace orvane::video
