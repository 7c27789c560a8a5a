// The driver's table of global material parameters with their values.
#include "orvane/video/CGlobalMaterialParameterManager.h"

#include <cstring>
#include <string>
#include <utility>

#include "orvane/io/CAttributes.h"
#include "orvane/video/CMaterialRenderer.h"

#include "tbx/core/assert.h"

namespace orvane::video {

namespace {

// Ids travel with bit 15 set in material bindings, so they stay below it.
constexpr u32 MAX_PARAMETERS = 0x7FFF;

bool heldByReference(u8 valueType) { return valueType == ESPVT_LIGHT || isSamplerValueType(valueType); }

// Bytes of one plain element; 4x4 matrices are kept whole here.
u32 plainSize(u8 valueType) {
  return valueType == ESPVT_FLOAT_MATRIX_4 ? 64 : getShaderParameterValueTypeSize(valueType);
}

template <class T>
T readAs(const u8* data) {
  T value;
  std::memcpy(static_cast<void*>(&value), data, sizeof(T));
  return value;
}

}  // namespace

CGlobalMaterialParameterManager::CGlobalMaterialParameterManager(IVideoDriver* driver, u32 initialCapacity)
    : mDriver(driver) {
  mDefs.reserve(initialCapacity);
}

u16 CGlobalMaterialParameterManager::getId(const char* name) const {
  if (!name || !*name) return INVALID_ID;
  for (size_t i = 0; i < mDefs.size(); ++i)
    if (mDefs[i].Name == name) return static_cast<u16>(i);
  return INVALID_ID;
}

u16 CGlobalMaterialParameterManager::addParameter(const char* name, u8 semantic, u8 valueType, u16 arraySize,
                                                  u8 subIndex) {
  if (!name || !*name) return INVALID_ID;
  const u16 existing = getId(name);
  if (existing != INVALID_ID) return mDefs[existing].ValueType == valueType ? existing : INVALID_ID;
  if (!heldByReference(valueType) && plainSize(valueType) == 0) return INVALID_ID;

  size_t slot = mDefs.size();
  for (size_t i = 0; i < mDefs.size(); ++i)
    if (mDefs[i].Name.empty()) {
      slot = i;
      break;
    }
  if (slot >= MAX_PARAMETERS) return INVALID_ID;
  if (slot == mDefs.size()) mDefs.emplace_back();
  SGlobalParameterDef& def = mDefs[slot];
  def = SGlobalParameterDef{};
  def.Name = name;
  def.Semantic = semantic;
  def.ValueType = valueType;
  def.ArraySize = arraySize ? arraySize : 1;
  def.SubIndex = subIndex;
  if (valueType == ESPVT_LIGHT)
    def.Lights.resize(def.ArraySize);
  else if (isSamplerValueType(valueType))
    def.Textures.resize(def.ArraySize);
  else
    def.Data.assign(size_t(plainSize(valueType)) * def.ArraySize, 0);
  if (valueType == ESPVT_FLOAT_MATRIX_4)
    for (u32 i = 0; i < def.ArraySize; ++i) std::memcpy(&def.Data[64 * i], core::matrix4().pointer(), 64);
  ++mCount;
  return static_cast<u16>(slot);
}

const SGlobalParameterDef* CGlobalMaterialParameterManager::getParameterDef(u16 id) const {
  return id < mDefs.size() && !mDefs[id].Name.empty() ? &mDefs[id] : nullptr;
}

bool CGlobalMaterialParameterManager::removeParameter(u16 id) {
  if (!getParameterDef(id)) return false;
  mDefs[id] = SGlobalParameterDef{};
  --mCount;
  return true;
}

SGlobalParameterDef* CGlobalMaterialParameterManager::element(u16 id, u32 index, u8 valueType) {
  return const_cast<SGlobalParameterDef*>(std::as_const(*this).element(id, index, valueType));
}

const SGlobalParameterDef* CGlobalMaterialParameterManager::element(u16 id, u32 index, u8 valueType) const {
  const SGlobalParameterDef* def = getParameterDef(id);
  return def && def->ValueType == valueType && index < def->ArraySize ? def : nullptr;
}

bool CGlobalMaterialParameterManager::writePlain(u16 id, u32 index, u8 valueType, const void* value, u32 size) {
  SGlobalParameterDef* def = element(id, index, valueType);
  if (!def) return false;
  std::memcpy(&def->Data[size_t(index) * plainSize(valueType)], value, size);
  def->HasValue = true;
  return true;
}

bool CGlobalMaterialParameterManager::readPlain(u16 id, u32 index, u8 valueType, void* value, u32 size) const {
  const SGlobalParameterDef* def = element(id, index, valueType);
  if (!def) return false;
  std::memcpy(value, &def->Data[size_t(index) * plainSize(valueType)], size);
  return true;
}

bool CGlobalMaterialParameterManager::setParameter(u16 id, u32 index, SLight* light) {
  SGlobalParameterDef* def = element(id, index, ESPVT_LIGHT);
  if (!def) return false;
  def->Lights[index] = light;
  def->HasValue = true;
  return true;
}

bool CGlobalMaterialParameterManager::setParameter(u16 id, u32 index, ITexture* texture) {
  const SGlobalParameterDef* def = getParameterDef(id);
  if (!def || !isSamplerValueType(def->ValueType) || index >= def->ArraySize) return false;
  SGlobalParameterDef& target = mDefs[id];
  target.Textures[index] = texture;
  target.HasValue = true;
  return true;
}

bool CGlobalMaterialParameterManager::setParameter(u16 id, u32 index, SColor color) {
  return writePlain(id, index, ESPVT_COLOR, &color, sizeof(color));
}
bool CGlobalMaterialParameterManager::setParameter(u16 id, u32 index, const SColorf& color) {
  return writePlain(id, index, ESPVT_COLORF, &color, sizeof(color));
}
bool CGlobalMaterialParameterManager::setParameter(u16 id, u32 index, s32 value) {
  return writePlain(id, index, ESPVT_INT, &value, sizeof(value));
}
bool CGlobalMaterialParameterManager::setParameter(u16 id, u32 index, f32 value) {
  return writePlain(id, index, ESPVT_FLOAT, &value, sizeof(value));
}
bool CGlobalMaterialParameterManager::setParameter(u16 id, u32 index, const core::vector3df& value) {
  return writePlain(id, index, ESPVT_FLOAT_VECTOR_3, &value, sizeof(value));
}
bool CGlobalMaterialParameterManager::setParameter(u16 id, u32 index, const core::vector4df& value) {
  return writePlain(id, index, ESPVT_FLOAT_VECTOR_4, &value, sizeof(value));
}
bool CGlobalMaterialParameterManager::setParameter(u16 id, u32 index, const core::matrix4& value) {
  return writePlain(id, index, ESPVT_FLOAT_MATRIX_4, value.pointer(), 64);
}

bool CGlobalMaterialParameterManager::getParameter(u16 id, u32 index, SLightPtr& light) const {
  const SGlobalParameterDef* def = element(id, index, ESPVT_LIGHT);
  if (!def) return false;
  light = def->Lights[index];
  return true;
}

bool CGlobalMaterialParameterManager::getParameter(u16 id, u32 index, ITexturePtr& texture) const {
  const SGlobalParameterDef* def = getParameterDef(id);
  if (!def || !isSamplerValueType(def->ValueType) || index >= def->ArraySize) return false;
  texture = def->Textures[index];
  return true;
}

bool CGlobalMaterialParameterManager::getParameter(u16 id, u32 index, SColor& color) const {
  return readPlain(id, index, ESPVT_COLOR, &color, sizeof(color));
}
bool CGlobalMaterialParameterManager::getParameter(u16 id, u32 index, SColorf& color) const {
  return readPlain(id, index, ESPVT_COLORF, &color, sizeof(color));
}
bool CGlobalMaterialParameterManager::getParameter(u16 id, u32 index, s32& value) const {
  return readPlain(id, index, ESPVT_INT, &value, sizeof(value));
}
bool CGlobalMaterialParameterManager::getParameter(u16 id, u32 index, f32& value) const {
  return readPlain(id, index, ESPVT_FLOAT, &value, sizeof(value));
}
bool CGlobalMaterialParameterManager::getParameter(u16 id, u32 index, core::vector2df& value) const {
  return readPlain(id, index, ESPVT_FLOAT_VECTOR_2, &value, sizeof(value));
}
bool CGlobalMaterialParameterManager::getParameter(u16 id, u32 index, core::vector3df& value) const {
  return readPlain(id, index, ESPVT_FLOAT_VECTOR_3, &value, sizeof(value));
}
bool CGlobalMaterialParameterManager::getParameter(u16 id, u32 index, core::vector4df& value) const {
  return readPlain(id, index, ESPVT_FLOAT_VECTOR_4, &value, sizeof(value));
}
bool CGlobalMaterialParameterManager::getParameter(u16 id, u32 index, core::matrix3& value) const {
  return readPlain(id, index, ESPVT_FLOAT_MATRIX_3, &value, sizeof(value));
}
bool CGlobalMaterialParameterManager::getParameter(u16 id, u32 index, core::matrix4& value) const {
  return readPlain(id, index, ESPVT_FLOAT_MATRIX_4, value.pointer(), 64);
}

void CGlobalMaterialParameterManager::writeAttributes(io::CAttributes& attributes) const {
  for (const SGlobalParameterDef& def : mDefs) {
    if (def.Name.empty() || !def.HasValue) continue;
    for (u32 i = 0; i < def.ArraySize; ++i) {
      const std::string name = def.ArraySize == 1 ? def.Name : def.Name + "[" + std::to_string(i) + "]";
      const u8* data = def.Data.empty() ? nullptr : &def.Data[size_t(i) * plainSize(def.ValueType)];
      switch (def.ValueType) {
        case ESPVT_LIGHT:
          attributes.addLight(name.c_str(), def.Lights[i]);
          break;
        case ESPVT_INT:
          attributes.addInt(name.c_str(), readAs<s32>(data));
          break;
        case ESPVT_FLOAT:
          attributes.addFloat(name.c_str(), readAs<f32>(data));
          break;
        case ESPVT_FLOAT_VECTOR_2:
          attributes.addVector2d(name.c_str(), readAs<core::vector2df>(data));
          break;
        case ESPVT_FLOAT_VECTOR_3:
          attributes.addVector3d(name.c_str(), readAs<core::vector3df>(data));
          break;
        case ESPVT_FLOAT_VECTOR_4:
          attributes.addVector4d(name.c_str(), readAs<core::vector4df>(data));
          break;
        case ESPVT_FLOAT_MATRIX_3:
          attributes.addMatrix3(name.c_str(), readAs<core::matrix3>(data));
          break;
        case ESPVT_FLOAT_MATRIX_4:
          attributes.addMatrix(name.c_str(), readAs<core::matrix4>(data));
          break;
        case ESPVT_COLOR:
          attributes.addColor(name.c_str(), readAs<SColor>(data));
          break;
        case ESPVT_COLORF:
          attributes.addColorf(name.c_str(), readAs<SColorf>(data));
          break;
        default:
          if (isSamplerValueType(def.ValueType)) attributes.addTexture(name.c_str(), def.Textures[i]);
          break;
      }
    }
  }
}

void CGlobalMaterialParameterManager::addUse(u16 id) {
  TBX_ASSERT_MSG(getParameterDef(id) != nullptr, "no global material parameter %u", id);
  if (!getParameterDef(id)) return;
  tbx::LockScope<tbx::SpinLock> scope(mUseLock);
  if (id >= mUses.size()) mUses.resize(size_t(id) + 1, 0);
  ++mUses[id];
}

void CGlobalMaterialParameterManager::releaseUse(u16 id) {
  tbx::LockScope<tbx::SpinLock> scope(mUseLock);
  const bool used = id < mUses.size() && mUses[id] != 0;
  TBX_ASSERT_MSG(used, "global material parameter %u has no use to release", id);
  if (used) --mUses[id];
}

u32 CGlobalMaterialParameterManager::getUseCount(u16 id) const {
  tbx::LockScope<tbx::SpinLock> scope(mUseLock);
  return id < mUses.size() ? mUses[id] : 0;
}

}  // namespace orvane::video
