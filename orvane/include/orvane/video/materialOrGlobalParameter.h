// Reads a parameter that a pass binds either to the material's own block or,
// with bit 15 of the id set, to one of the driver's global parameters.
#pragma once

#include "orvane/core/matrix4.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector2d.h"
#include "orvane/core/vector3d.h"
#include "orvane/core/vector4d.h"
#include "orvane/video/ITexture.h"

namespace orvane::video {

class CMaterial;

// Bit of a binding that names a global parameter (id & 0x7FFF).
constexpr u16 GLOBAL_PARAMETER_ID_BIT = 0x8000;
constexpr u16 UNBOUND_PARAMETER_ID = 0xFFFF;

// Element 0 of the parameter: true only when it exists with that value kind.
// Id 0xFFFF always fails. Textures are answered without a new reference.
bool getMaterialOrGlobalParameter(const CMaterial& material, u16 id, core::vector2df& out);
bool getMaterialOrGlobalParameter(const CMaterial& material, u16 id, core::vector3df& out);
bool getMaterialOrGlobalParameter(const CMaterial& material, u16 id, core::vector4df& out);
bool getMaterialOrGlobalParameter(const CMaterial& material, u16 id, ITexture*& out);
bool getMaterialOrGlobalParameter(const CMaterial& material, u16 id, core::matrix3& out);
bool getMaterialOrGlobalParameter(const CMaterial& material, u16 id, core::matrix4& out);

}  // namespace orvane::video
