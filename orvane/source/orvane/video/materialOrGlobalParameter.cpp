// Parameter reads that follow a pass binding to the material or the driver.
#include "orvane/video/materialOrGlobalParameter.h"

#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::video {

namespace {

// Null when the renderer has no driver. The material must have a renderer, since the pointer is
// followed unchecked.
const CGlobalMaterialParameterManager* globalsOf(const CMaterial& material) {
  const IVideoDriver* driver = material.getMaterialRenderer()->getVideoDriver();
  return driver ? driver->getGlobalMaterialParameterManager() : nullptr;
}

// Shared by the overloads whose type both sources can fill directly. It reads array element 0
// only; false means unbound, no global manager, or a refused read.
template <class T>
bool read(const CMaterial& material, u16 id, T& out) {
  // Tested before the bit below, so the unbound marker is never used as a global id or a material
  // index.
  if (id == UNBOUND_PARAMETER_ID) return false;
  if (id & GLOBAL_PARAMETER_ID_BIT) {
    const CGlobalMaterialParameterManager* globals = globalsOf(material);
    // The mask clears bit 15: 0x8005 asks the manager for parameter 5.
    return globals && globals->getParameter(static_cast<u16>(id & 0x7FFF), 0, out);
  }
  return material.getParameter(id, 0, out);
}

}  // namespace

bool getMaterialOrGlobalParameter(const CMaterial& material, u16 id, core::vector2df& out) {
  return read(material, id, out);
}
bool getMaterialOrGlobalParameter(const CMaterial& material, u16 id, core::vector3df& out) {
  return read(material, id, out);
}
bool getMaterialOrGlobalParameter(const CMaterial& material, u16 id, core::vector4df& out) {
  return read(material, id, out);
}
bool getMaterialOrGlobalParameter(const CMaterial& material, u16 id, core::matrix3& out) {
  return read(material, id, out);
}
bool getMaterialOrGlobalParameter(const CMaterial& material, u16 id, core::matrix4& out) {
  return read(material, id, out);
}
// Not routed through read: the global side fills an ITexturePtr, while the caller wants a plain
// pointer. No reference is handed over with it.
bool getMaterialOrGlobalParameter(const CMaterial& material, u16 id, ITexture*& out) {
  if (id == UNBOUND_PARAMETER_ID) return false;
  if (id & GLOBAL_PARAMETER_ID_BIT) {
    const CGlobalMaterialParameterManager* globals = globalsOf(material);
    ITexturePtr texture;
    if (!globals || !globals->getParameter(static_cast<u16>(id & 0x7FFF), 0, texture)) return false;
    // The global parameter keeps its reference while the caller reads.
    out = texture.get();
    return true;
  }
  return material.getParameter(id, 0, out);
}

}  // namespace orvane::video
