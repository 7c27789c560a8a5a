// The description of one shader or renderer parameter: its interned name,
// the driver location or block offset, what the engine feeds into it (its
// parameter type), its value type, which light, plane, unit or attribute it
// refers to, its flags and its element count.
#pragma once

#include "orvane/core/SSharedString.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::io {
class CAttributes;
}

namespace orvane::video {

// Parameter types; their names are getShaderParameterSemanticNames().
enum E_SHADER_PARAMETER_TYPE : u8 {
  ESPT_CONSTANT = 0,
  ESPT_COLOR = 1,
  ESPT_TEXTURE = 2,
  ESPT_TEXTURE_MATRIX = 3,
  ESPT_TEXTURE_ENV_COLOR = 4,
  ESPT_AMBIENT_COLOR = 5,
  ESPT_DIFFUSE_COLOR = 6,
  ESPT_SPECULAR_COLOR = 7,
  ESPT_SECOND_SPECULAR_COLOR = 8,
  ESPT_EMISSION_COLOR = 9,
  ESPT_SHININESS = 10,
  ESPT_SECOND_SHININESS = 11,
  ESPT_BONE_MATRICES = 12,
  ESPT_WEIGHT_MASK = 13,
  ESPT_COLOR_GEN_COLOR = 14,
  ESPT_INSTANCE_TABLE = 15,
  ESPT_LIGHT = 16,
  ESPT_LIGHT_POSITION = 17,
  ESPT_LIGHT_POSITION_OS = 18,
  ESPT_LIGHT_DIRECTION = 19,
  ESPT_LIGHT_DIRECTION_OS = 20,
  ESPT_LIGHT_ATTENUATION = 21,
  ESPT_LIGHT_INTENSITY = 22,
  ESPT_LIGHT_AMBIENT_COLOR = 23,
  ESPT_LIGHT_DIFFUSE_COLOR = 24,
  ESPT_LIGHT_SPECULAR_COLOR = 25,
  ESPT_LIGHT_SECOND_SPECULAR_COLOR = 26,
  ESPT_LIGHT_AMBIENT_COLOR_MULTIPLIED = 27,
  ESPT_LIGHT_DIFFUSE_COLOR_MULTIPLIED = 28,
  ESPT_LIGHT_SPECULAR_COLOR_MULTIPLIED = 29,
  ESPT_LIGHT_SECOND_SPECULAR_COLOR_MULTIPLIED = 30,
  ESPT_LIGHT_SHADOWED = 31,
  ESPT_LIGHT_SPOT_EXPONENT = 32,
  ESPT_LIGHT_SPOT_CUTOFF = 33,
  ESPT_LIGHT_CONE_ANGLES = 34,
  ESPT_LIGHT_VIEW_PROJECTION_MATRIX = 35,
  ESPT_LIGHT_TYPE = 36,
  ESPT_SCENE_AMBIENT_LIGHT = 37,
  ESPT_COLOR_MATRIX = 38,
  ESPT_FOG_COLOR = 39,
  ESPT_FOG_DENSITY = 40,
  ESPT_FOG_START_END = 41,
  ESPT_FRAMEBUFFER_COLOR = 42,
  ESPT_FRAMEBUFFER_DEPTH = 43,
  ESPT_TEXCOORD_SCALE_OFFSET = 44,
  ESPT_TEXCOORD_SCALE = 45,
  ESPT_TEXCOORD_OFFSET = 46,
  ESPT_CLIP_PLANE = 47,
  ESPT_TEXTURE_BIAS = 48,
  ESPT_TEXTURE_SIZE = 49,
  ESPT_TEXTURE_SIZE_INV = 50,
  ESPT_TEXTURE_SIZE_PLUS_INV = 51,
  ESPT_TEXTURE_WIDTH = 52,
  ESPT_TEXTURE_WIDTH_INV = 53,
  ESPT_TEXTURE_HEIGHT = 54,
  ESPT_TEXTURE_HEIGHT_INV = 55,
  ESPT_TEXTURE_DEPTH = 56,
  ESPT_TEXTURE_DEPTH_INV = 57,
  ESPT_TEXTURE_MIPMAP_COUNT = 58,
  ESPT_TEXTURE_ALPHA = 59,
  ESPT_TEXTURE_ALPHA_CHANNEL = 60,
  ESPT_TEXTURE_ALPHA_CHANNEL_MASK = 61,
  ESPT_TEXTURE_OFFSET = 62,
  ESPT_TEXTURE_SCALE = 63,
  ESPT_TEXTURE_SCALE_OFFSET = 64,
  ESPT_ALPHA_REF = 65,
  ESPT_POINT_SIZE = 66,
  ESPT_PROJECTION_COMPENSATION_MATRIX = 67,
  ESPT_PROJECTION_MATRIX = 68,
  ESPT_VIEW_MATRIX = 69,
  ESPT_MODEL_MATRIX = 70,
  ESPT_MODEL_VIEW_MATRIX = 71,
  ESPT_MODEL_VIEW_PROJECTION_MATRIX = 72,
  ESPT_VIEW_PROJECTION_MATRIX = 73,
  ESPT_MODEL_MATRIX_INVERSE = 74,
  ESPT_VIEW_MATRIX_INVERSE = 75,
  ESPT_VIEW_PROJECTION_MATRIX_INVERSE = 76,
  ESPT_MODEL_VIEW_INVERSE = 77,
  ESPT_MODEL_VIEW_PROJECTION_INVERSE = 78,
  ESPT_MODEL_MATRIX_INVERSE_TRANSPOSE = 79,
  ESPT_VIEW_MATRIX_INVERSE_TRANSPOSE = 80,
  ESPT_VIEW_PROJECTION_MATRIX_INVERSE_TRANSPOSE = 81,
  ESPT_VIEW_PROJECTION_MATRIX_TRANSPOSE = 82,
  ESPT_MODEL_VIEW_MATRIX_INVERSE_TRANSPOSE = 83,
  ESPT_MODEL_VIEW_PROJECTION_INVERSE_TRANSPOSE = 84,
  ESPT_MODEL_MATRIX_TRANSPOSE = 85,
  ESPT_VIEW_MATRIX_TRANSPOSE = 86,
  ESPT_MODEL_VIEW_MATRIX_TRANSPOSE = 87,
  ESPT_MODEL_VIEW_PROJECTION_MATRIX_TRANSPOSE = 88,
  ESPT_PROJECTION_MATRIX_INVERSE = 89,
  ESPT_PROJECTION_MATRIX_TRANSPOSE = 90,
  ESPT_PROJECTION_MATRIX_INVERSE_TRANSPOSE = 91,
  ESPT_PROJECTION_COMPENSATION_MATRIX_INVERSE = 92,
  ESPT_PROJECTION_COMPENSATION_MATRIX_TRANSPOSE = 93,
  ESPT_PROJECTION_COMPENSATION_MATRIX_INVERSE_TRANSPOSE = 94,
  ESPT_CAMERA_NEAR_AND_FAR = 95,
  ESPT_EYE_POSITION = 96,
  ESPT_EYE_POSITION_IN_OBJECT_SPACE = 97,
  ESPT_VIEWPORT = 98,
  ESPT_VIEWPORT_DIMENSIONS = 99,
  ESPT_VIEWPORT_DIMENSIONS_INVERSE = 100,
  ESPT_TIME = 101,
  ESPT_IRRADIANCE_CAR = 102,
  ESPT_IRRADIANCE_CAG = 103,
  ESPT_IRRADIANCE_CAB = 104,
  ESPT_IRRADIANCE_CBR = 105,
  ESPT_IRRADIANCE_CBG = 106,
  ESPT_IRRADIANCE_CBB = 107,
  ESPT_IRRADIANCE_CC = 108,
  ESPT_IRRADIANCE_SPECULAR_DIRECTION = 109,
  ESPT_IRRADIANCE_SPECULAR_INTENSITY = 110,
  ESPT_CAMERA_IRRADIANCE = 111,
  ESPT_GI_BASIS_COLORS = 112,
  ESPT_GI_HOTSPOT_POSITION = 113,
  ESPT_GI_HOTSPOT_COLOR = 114,
  ESPT_COUNT = 115,
  ESPT_UNKNOWN = 255
};

// Value types; their names are getShaderParameterTypeNames().
enum E_SHADER_PARAMETER_VALUE_TYPE : u8 {
  ESPVT_UBYTE = 0,
  ESPVT_UBYTE2,
  ESPVT_UBYTE3,
  ESPVT_UBYTE4,
  ESPVT_INT,
  ESPVT_INT2,
  ESPVT_INT3,
  ESPVT_INT4,
  ESPVT_FLOAT,
  ESPVT_FLOAT_VECTOR_2,
  ESPVT_FLOAT_VECTOR_3,
  ESPVT_FLOAT_VECTOR_4,
  ESPVT_FLOAT_MATRIX_2,
  ESPVT_FLOAT_MATRIX_3,
  ESPVT_FLOAT_MATRIX_4,
  ESPVT_SAMPLER_1D,
  ESPVT_SAMPLER_2D,
  ESPVT_SAMPLER_3D,
  ESPVT_SAMPLER_CUBE,
  ESPVT_SAMPLER_RECT,
  ESPVT_COLOR,
  ESPVT_COLORF,
  ESPVT_LIGHT,
  ESPVT_COUNT,
  ESPVT_UNKNOWN = 255
};

// Bits of SShaderParameterDef::Flags.
enum E_SHADER_PARAMETER_FLAG : u8 {
  // The value varies per drawn instance.
  ESPF_INSTANCIABLE = 1,
  // Kept from an earlier link of the program, no longer in it.
  ESPF_INACTIVE = 2,
};

inline bool isSamplerValueType(u8 valueType) {
  return valueType >= ESPVT_SAMPLER_1D && valueType <= ESPVT_SAMPLER_RECT;
}
// "texture" and the two frame buffers: the types that take a texture unit.
inline bool isTextureSemantic(u8 type) {
  return type == ESPT_TEXTURE || type == ESPT_FRAMEBUFFER_COLOR || type == ESPT_FRAMEBUFFER_DEPTH;
}
// The values the driver supplies from its own state (alpha_ref ...
// gi_hotspot_color).
inline bool isEngineSuppliedType(u8 type) { return type >= ESPT_ALPHA_REF && type <= ESPT_GI_HOTSPOT_COLOR; }
// light_position ... light_type.
inline bool isPerLightType(u8 type) { return type >= ESPT_LIGHT_POSITION && type <= ESPT_LIGHT_TYPE; }
// texture_bias ... texture_scale_offset.
inline bool isTexturePropertyType(u8 type) { return type >= ESPT_TEXTURE_BIAS && type <= ESPT_TEXTURE_SCALE_OFFSET; }
// texture_matrix and the texture-coordinate scale and offset types.
inline bool isTexCoordModifierType(u8 type) {
  return type == ESPT_TEXTURE_MATRIX || (type >= ESPT_TEXCOORD_SCALE_OFFSET && type <= ESPT_TEXCOORD_OFFSET);
}

struct SShaderParameterDef {
  static constexpr u8 UNSET = 255;
  static constexpr u16 NO_EXTRA = 0xFFFF;

  // No name, index -1, type, value type and sub id unset, array size and
  // extra 0xFFFF.
  SShaderParameterDef() = default;
  // An array size of 0 is reported (callers never pass one).
  SShaderParameterDef(core::SSharedString name, u8 type, u8 valueType, u16 arraySize, s32 index, u8 subId = UNSET,
                      u16 extra = NO_EXTRA, u8 flags = 0);
  SShaderParameterDef(const char* name, u8 type, u8 valueType, u16 arraySize, s32 index, u8 subId = UNSET,
                      u16 extra = NO_EXTRA, u8 flags = 0);
  // The same, taking the name of another description.
  SShaderParameterDef(const SShaderParameterDef& nameSource, u8 type, u8 valueType, u16 arraySize, s32 index,
                      u8 subId = UNSET, u16 extra = NO_EXTRA, u8 flags = 0);

  bool isInstanciable() const { return (Flags & ESPF_INSTANCIABLE) != 0; }
  bool isInactive() const { return (Flags & ESPF_INACTIVE) != 0; }

  // Writes a group named after the parameter (nothing for a description
  // without a name): "Type", "ValueType", "Flags", "SubID", "Extra",
  // "ArraySize", "Index", "Instanciable", "Inactive".
  void serializeAttributes(io::CAttributes* out) const;
  // Reads the group named after the parameter back.
  void deserializeAttributes(io::CAttributes* in);

  // The uniform's name with its property string cut off.
  core::SSharedString Name;
  // The driver's location of the uniform (-1 when none); for a renderer's
  // parameter, the byte offset of its values in the parameter block.
  s32 Index = -1;
  u8 Type = UNSET;
  u8 ValueType = UNSET;
  // The light, clip plane, fog, frame buffer, texture unit or texture
  // coordinate attribute the parameter refers to.
  u8 SubID = UNSET;
  u8 Flags = 0;
  // Element count; 0 is invalid.
  u16 ArraySize = 0xFFFF;
  // For textures: the vertex attribute whose coordinates they read.
  u16 Extra = NO_EXTRA;
};

}  // namespace orvane::video
