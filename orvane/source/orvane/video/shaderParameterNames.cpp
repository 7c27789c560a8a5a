// The two shader-parameter name tables.
#include "orvane/video/shaderParameterNames.h"

namespace orvane::video {
namespace {

// The misspelt names ("emsission_color", "pight_position_os") are the ones
// that material files and dumps store; they stay as they are.
// clang-format off
const char* const kSemanticNames[] = {
    "constant", "color", "texture", "texture_matrix", "texture_env_color", "ambient_color",
    "diffuse_color", "specular_color", "second_specular_color", "emsission_color", "shininess",
    "second_shininess", "bone_matrices", "weight_mask", "color_gen_color", "instance_table",
    "light", "light_position", "pight_position_os", "light_direction", "light_direction_os",
    "light_attenuation", "light_intensity", "light_ambient_color", "light_diffuse_color",
    "light_specular_color", "light_second_specular_color", "light_ambient_color_multiplied",
    "light_diffuse_color_multiplied", "light_specular_color_multiplied",
    "light_second_specular_color_multiplied", "light_shadowed", "light_spot_exponent",
    "light_spot_cutoff", "light_cone_angles", "light_view_projection_matrix", "light_type",
    "scene_ambient_light", "color_matrix", "fog_color", "fog_density", "fog_start_end",
    "framebuffer_color", "framebuffer_depth", "texcoord_scale_offset", "texcoord_scale",
    "texcoord_offset", "clip_plane", "texture_bias", "texture_size", "texture_size_inv",
    "texture_size_plus_inv", "texture_width", "texture_width_inv", "texture_height",
    "texture_height_inv", "texture_depth", "texture_depth_inv", "texture_mipmap_count",
    "texture_alpha", "texture_alpha_channel", "texture_alpha_channel_mask", "texture_offset",
    "texture_scale", "texture_scale_offset", "alpha_ref", "point_size",
    "projection_compensation_matrix", "projection_matrix", "view_matrix", "model_matrix",
    "model_view_matrix", "model_view_projection_matrix", "view_projection_matrix",
    "model_matrix_inverse", "view_matrix_inverse", "view_projection_matrix_inverse",
    "model_view_inverse", "model_view_projection_inverse", "model_matrix_inverse_transpose",
    "view_matrix_inverse_transpose", "view_projection_matrix_inverse_transpose",
    "view_projection_matrix_transpose", "model_view_matrix_inverse_transpose",
    "model_view_projection_inverse_transpose", "model_matrix_transpose", "view_matrix_transpose",
    "model_view_matrix_transpose", "model_view_projection_matrix_transpose",
    "projection_matrix_inverse", "projection_matrix_transpose",
    "projection_matrix_inverse_transpose", "projection_compensation_matrix_inverse",
    "projection_compensation_matrix_transpose", "projection_compensation_matrix_inverse_transpose",
    "camera_near_and_far", "eye_position", "eye_position_in_object_space", "viewport",
    "viewport_dimensions", "viewport_dimensions_inverse", "time", "irradiance_car",
    "irradiance_cag", "irradiance_cab", "irradiance_cbr", "irradiance_cbg", "irradiance_cbb",
    "irradiance_cc", "irradiance_specular_direction", "irradiance_specular_intensity",
    "camera_irradiance", "gi_basis_colors", "gi_hotspot_position", "gi_hotspot_color",
    nullptr};
// clang-format on

const char* const kValueTypeNames[] = {
    "ubyte",     "ubyte2",    "ubyte3",      "ubyte4",      "int",      "int2",     "int3",     "int4",
    "float",     "float2",    "float3",      "float4",      "float2x2", "float3x3", "float4x4", "sampler1D",
    "sampler2D", "sampler3D", "samplerCUBE", "samplerRECT", "color",    "colorf",   "light",    nullptr};

static_assert(sizeof(kSemanticNames) / sizeof(kSemanticNames[0]) == SHADER_PARAMETER_SEMANTIC_COUNT + 1);
static_assert(sizeof(kValueTypeNames) / sizeof(kValueTypeNames[0]) == SHADER_PARAMETER_VALUE_TYPE_COUNT + 1);

}  // namespace

const char* const* getShaderParameterSemanticNames() { return kSemanticNames; }

const char* const* getShaderParameterTypeNames() { return kValueTypeNames; }

}  // namespace orvane::video
