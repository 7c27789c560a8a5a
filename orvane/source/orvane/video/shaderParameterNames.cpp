// The two shader-parameter name tables, and the parameter types, lights and
// sub ids that uniform names give.
#include "orvane/video/shaderParameterNames.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "orvane/core/processBuffer.h"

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

// The extra element is the closing nullptr. The check covers only the number of names; their order
// must also follow the type numbers, since a type is used as the index of its name.
static_assert(sizeof(kSemanticNames) / sizeof(kSemanticNames[0]) == SHADER_PARAMETER_SEMANTIC_COUNT + 1);
static_assert(sizeof(kValueTypeNames) / sizeof(kValueTypeNames[0]) == SHADER_PARAMETER_VALUE_TYPE_COUNT + 1);

// One row of a look-up table. Name views a string literal, so it stays valid for the whole run.
// Type is the index of the same meaning in kSemanticNames: "colormatrix" has 38, and
// kSemanticNames[38] is "color_matrix".
struct SNameType {
  std::string_view Name;
  u8 Type;
};

// "Not in the tables", as a plain number.
constexpr u8 kUnknownType = ESPT_UNKNOWN;

// Whole names by the type they give. Names are lower case and hold no digit,
// since the text looked up never does.
// clang-format off
constexpr SNameType kWholeNamesByType[] = {
    {"constant", 0},
    {"color", 1},
    {"sampler", 2}, {"texture", 2},
    {"mattexcoord", 3}, {"texture_matrix", 3}, {"texturematrix", 3},
    {"texture_env_color", 4}, {"textureenvcolor", 4},
    {"ambient_color", 5}, {"ambientcolor", 5}, {"ambientcolormaterial", 5},
    {"diffuse_color", 6}, {"diffusecolor", 6}, {"diffusecolormaterial", 6},
    {"specular_color", 7}, {"specularcolor", 7}, {"specularcolormaterial", 7},
    {"second_specular_color", 8}, {"secondspecularcolor", 8},
    {"emissioncolor", 9}, {"emissioncolormaterial", 9}, {"emsission_color", 9},
    {"shininess", 10}, {"shininesscolormaterial", 10}, {"specularpower", 10},
    {"second_shininess", 11},
    {"bone_matrices", 12}, {"bonematrices", 12},
    {"weight_mask", 13}, {"weightmask", 13},
    {"color_gen_color", 14}, {"colorgencolor", 14},
    {"instance_table", 15}, {"instancetable", 15},
    {"light", 16},
    {"light.position", 17}, {"light_position", 17}, {"lightpos", 17}, {"lightposition", 17},
    {"light.positionos", 18}, {"light_positionos", 18}, {"lightpositionos", 18}, {"lightposos", 18},
    {"pight_position_os", 18},
    {"light.direction", 19}, {"light_direction", 19}, {"lightdir", 19}, {"lightdirection", 19},
    {"light.directionos", 20}, {"light_direction_os", 20}, {"light_directionos", 20},
    {"lightdirectionos", 20}, {"lightdiros", 20},
    {"light.attenuation", 21}, {"light_attenuation", 21}, {"lightattenuation", 21},
    {"light.intensity", 22}, {"light_intensity", 22}, {"lightintensity", 22},
    {"light.ambient_color", 23}, {"light.ambientcolor", 23}, {"light_ambient_color", 23},
    {"lightambientcolor", 23},
    {"light.diffuse_color", 24}, {"light.diffusecolor", 24}, {"light_diffuse_color", 24},
    {"lightcolor", 24}, {"lightdiffusecolor", 24},
    {"light.specular_color", 25}, {"light.specularcolor", 25}, {"light_specular_color", 25},
    {"lightspecularcolor", 25},
    {"light.second_specular_color", 26}, {"light.secondspecularcolor", 26},
    {"light_second_specular_color", 26}, {"lightsecondspecularcolor", 26},
    {"light.ambient_color_multiplied", 27}, {"light.ambientcolormultiplied", 27},
    {"light_ambient_color_multiplied", 27}, {"lightambientcolormultiplied", 27},
    {"light.diffuse_color_multiplied", 28}, {"light.diffusecolormultiplied", 28},
    {"light_diffuse_color_multiplied", 28}, {"lightcolormultiplied", 28},
    {"lightdiffusecolormultiplied", 28},
    {"light.specular_color_multiplied", 29}, {"light.specularcolormultiplied", 29},
    {"light_specular_color_multiplied", 29}, {"lightspecularcolormultiplied", 29},
    {"light.second_specular_color_multiplied", 30}, {"light.secondspecularcolormultiplied", 30},
    {"light_second_specular_color_multiplied", 30}, {"lightsecondspecularcolormultiplied", 30},
    {"light.castshadow", 31}, {"light.shadowed", 31}, {"light_cast_shadow", 31}, {"light_shadowed", 31},
    {"lightshadowed", 31},
    {"light.spot_exponent", 32}, {"light.spotexponent", 32}, {"light_spot_exponent", 32},
    {"lightspotexponent", 32},
    {"light.spot_cutoff", 33}, {"light.spotcutoff", 33}, {"light_spot_cutoff", 33},
    {"lightspotcutoff", 33},
    {"light_cone_angles", 34},
    {"light.matviewprojection", 35}, {"light.matvp", 35}, {"light_mat_view_projection", 35},
    {"light_matvp", 35}, {"light_view_projection_matrix", 35}, {"lightmatviewprojection", 35},
    {"lightmatvp", 35},
    {"light.type", 36}, {"light_type", 36}, {"lighttype", 36},
    {"ambient_light", 37}, {"ambient_light_model", 37}, {"ambientlight", 37}, {"ambientlightmodel", 37},
    {"scene_ambient", 37}, {"scene_ambient_light", 37}, {"sceneambient", 37}, {"sceneambientlight", 37},
    {"color_matrix", 38}, {"colorcorrectionmatrix", 38}, {"colormatrix", 38},
    {"fog.color", 39}, {"fog_color", 39}, {"fogcolor", 39},
    {"fog.density", 40}, {"fog_density", 40}, {"fogdensity", 40},
    {"fog.start_end", 41}, {"fog.startend", 41}, {"fog_start_end", 41}, {"fog_startend", 41},
    {"fogstartend", 41},
    {"framebuffer.color", 42}, {"framebuffer_color", 42}, {"framebuffercolor", 42},
    {"framebuffer.depth", 43}, {"framebuffer_depth", 43}, {"framebufferdepth", 43},
    {"texcoord_scale_offset", 44},
    {"texcoord_scale", 45},
    {"texcoord_offset", 46},
    {"clip_plane", 47}, {"clipplane", 47},
    {"texture_bias", 48},
    {"texture_size", 49},
    {"texture_size_inv", 50},
    {"texture_size_plus_inv", 51},
    {"texture_width", 52},
    {"texture_width_inv", 53},
    {"texture_height", 54},
    {"texture_height_inv", 55},
    {"texture_depth", 56},
    {"texture_depth_inv", 57},
    {"texture_mipmap_count", 58},
    {"texture_alpha", 59},
    {"texture_alpha_channel", 60},
    {"texture_alpha_channel_mask", 61},
    {"texture_offset", 62},
    {"texture_scale", 63},
    {"texture_scale_offset", 64},
    {"alpha_ref", 65}, {"alpharef", 65},
    {"point_size", 66}, {"pointsize", 66},
    {"matprojectioncompensation", 67}, {"matprojectioncprojectioncompensationmatrix", 67},
    {"projection_compensation_matrix", 67}, {"projectionc", 67}, {"projectioncmatrix", 67},
    {"projectioncompensation", 67},
    {"matprojection", 68}, {"projection", 68}, {"projection_matrix", 68}, {"projectionmatrix", 68},
    {"matview", 69}, {"view", 69}, {"view_matrix", 69}, {"viewmatrix", 69},
    {"matmodel", 70}, {"matworld", 70}, {"model_matrix", 70}, {"world", 70}, {"worldmatrix", 70},
    {"matmodelview", 71}, {"matworldview", 71}, {"model_view_matrix", 71}, {"modelview", 71},
    {"modelviewmatrix", 71}, {"worldview", 71}, {"worldviewmatrix", 71},
    {"matmodelviewprojection", 72}, {"matworldviewprojection", 72}, {"matwvp", 72},
    {"model_view_projection_matrix", 72}, {"modelviewprojection", 72}, {"worldviewprojection", 72},
    {"worldviewprojectionmatrix", 72}, {"wvp", 72},
    {"matviewprojection", 73}, {"view_projection_matrix", 73}, {"viewprojection", 73},
    {"matmodeli", 74}, {"matmodelinv", 74}, {"matworldi", 74}, {"matworldinv", 74},
    {"model_matrix_inverse", 74}, {"modeli", 74}, {"modelinv", 74}, {"modelinverse", 74}, {"worldi", 74},
    {"worldinv", 74}, {"worldinverse", 74},
    {"matviewi", 75}, {"matviewinv", 75}, {"view_matrix_inverse", 75}, {"viewi", 75}, {"viewinv", 75},
    {"viewinverse", 75},
    {"matviewprojectioni", 76}, {"matviewprojectioninv", 76}, {"view_projection_matrix_inverse", 76},
    {"viewprojectioni", 76}, {"viewprojectioninv", 76}, {"viewprojectioninverse", 76},
    {"matmodelviewi", 77}, {"matmodelviewinv", 77}, {"matworldviewi", 77}, {"matworldviewinv", 77},
    {"model_view_inverse", 77}, {"modelviewi", 77}, {"modelviewinv", 77}, {"modelviewinverse", 77},
    {"worldviewi", 77}, {"worldviewinv", 77}, {"worldviewinverse", 77},
    {"matmodelviewprojectioni", 78}, {"matmodelviewprojectioninv", 78}, {"matworldviewprojectioni", 78},
    {"matworldviewprojectioninv", 78}, {"model_view_projection_inverse", 78}, {"modelviewprojectioni", 78},
    {"modelviewprojectioninv", 78}, {"modelviewprojectioninverse", 78}, {"worldviewprojectioni", 78},
    {"worldviewprojectioninv", 78}, {"worldviewprojectioninverse", 78},
    {"matmodelit", 79}, {"matworldit", 79}, {"model_matrix_inverse_transpose", 79},
    {"modelinversetransposed", 79}, {"worldinversetransposed", 79}, {"worldit", 79},
    {"matviewit", 80}, {"view_matrix_inverse_transpose", 80}, {"viewinversetransposed", 80},
    {"viewit", 80},
    {"matviewprojectionit", 81}, {"view_projection_matrix_inverse_transpose", 81},
    {"viewprojectioninversetransposed", 81}, {"viewprojectionit", 81},
    {"matviewprojectiont", 82}, {"view_projection_matrix_transpose", 82}, {"viewprojectiont", 82},
    {"viewprojectiontransposed", 82},
    {"matmodelviewit", 83}, {"matworldviewit", 83}, {"model_view_matrix_inverse_transpose", 83},
    {"modelviewinversetransposed", 83}, {"modelviewit", 83}, {"worldviewinversetransposed", 83},
    {"worldviewit", 83},
    {"matmodelviewprojectionit", 84}, {"matworldviewprojectionit", 84},
    {"model_view_projection_inverse_transpose", 84}, {"modelviewprojectioninversetransposed", 84},
    {"modelviewprojectionit", 84}, {"worldviewprojectioninversetransposed", 84},
    {"worldviewprojectionit", 84},
    {"matmodelt", 85}, {"matmodeltrans", 85}, {"matworldt", 85}, {"matworldtrans", 85},
    {"model_matrix_transpose", 85}, {"modelt", 85}, {"modeltrans", 85}, {"modeltransposed", 85},
    {"worldt", 85}, {"worldtrans", 85}, {"worldtransposed", 85},
    {"matviewt", 86}, {"matviewtrans", 86}, {"view_matrix_transpose", 86}, {"viewt", 86},
    {"viewtrans", 86},
    {"matmodelviewt", 87}, {"matmodelviewtrans", 87}, {"matworldviewt", 87}, {"matworldviewtrans", 87},
    {"model_view_matrix_transpose", 87}, {"modelviewt", 87}, {"modelviewtrans", 87},
    {"modelviewtransposed", 87}, {"worldviewt", 87}, {"worldviewtrans", 87}, {"worldviewtransposed", 87},
    {"matmodelviewprojectiont", 88}, {"matmodelviewprojectiontrans", 88}, {"matworldviewprojectiont", 88},
    {"matworldviewprojectiontrans", 88}, {"model_view_projection_matrix_transpose", 88},
    {"modelviewprojectiont", 88}, {"modelviewprojectiontrans", 88}, {"modelviewprojectiontransposed", 88},
    {"worldviewprojectiont", 88}, {"worldviewprojectiontrans", 88}, {"worldviewprojectiontransposed", 88},
    {"wvpt", 88},
    {"matprojectioni", 89}, {"matprojectioninv", 89}, {"projection_matrix_inverse", 89},
    {"projectioni", 89}, {"projectioninv", 89}, {"projectioninverse", 89},
    {"matprojectiont", 90}, {"matprojectiontrans", 90}, {"projection_matrix_transpose", 90},
    {"projectiont", 90}, {"projectiontrans", 90}, {"projectiontransposed", 90},
    {"matprojectionit", 91}, {"projection_matrix_inverse_transpose", 91},
    {"projectioninversetransposed", 91}, {"projectionit", 91},
    {"matprojectionci", 92}, {"matprojectioncinv", 92}, {"matprojectioncompensationi", 92},
    {"matprojectioncompensationinv", 92}, {"projection_compensation_matrix_inverse", 92},
    {"projectionci", 92}, {"projectioncinv", 92}, {"projectioncinverse", 92},
    {"projectioncompensationinverse", 92},
    {"matprojectioncompensationt", 93}, {"matprojectioncompensationtrans", 93}, {"matprojectionct", 93},
    {"matprojectionctrans", 93}, {"projection_compensation_matrix_transpose", 93},
    {"projectioncompensationtransposed", 93}, {"projectionctransposed", 93},
    {"matprojectioncit", 94}, {"matprojectioncompensationit", 94},
    {"projection_compensation_matrix_inverse_transpose", 94}, {"projectioncinversetransposed", 94},
    {"projectioncit", 94}, {"projectioncompensationinversetransposed", 94},
    {"projectioncompensationit", 94},
    {"camera_near_and_far", 95}, {"camnearandfar", 95},
    {"camera_pos", 96}, {"camera_position", 96}, {"camerapos", 96}, {"cameraposition", 96},
    {"eye_pos", 96}, {"eye_position", 96}, {"eyepos", 96}, {"eyeposition", 96},
    {"camera_positionos", 97}, {"camera_posos", 97}, {"camerapositionos", 97}, {"cameraposos", 97},
    {"eye_position_in_object_space", 97}, {"eye_positionos", 97}, {"eye_posos", 97}, {"eyepositionos", 97},
    {"eyeposos", 97},
    {"viewport", 98},
    {"viewport_dimensions", 99}, {"viewportdimension", 99}, {"viewportsize", 99},
    {"viewport_dimensions_inverse", 100}, {"viewportdimensioni", 100}, {"viewportdimensioninv", 100},
    {"systemtime", 101}, {"time", 101},
    {"ird_car", 102}, {"irdcar", 102}, {"irradiance_car", 102},
    {"ird_cag", 103}, {"irdcag", 103}, {"irradiance_cag", 103},
    {"ird_cab", 104}, {"irdcab", 104}, {"irradiance_cab", 104},
    {"ird_cbr", 105}, {"irdcbr", 105}, {"irradiance_cbr", 105},
    {"ird_cbg", 106}, {"irdcbg", 106}, {"irradiance_cbg", 106},
    {"ird_cbb", 107}, {"irdcbb", 107}, {"irradiance_cbb", 107},
    {"ird_cc", 108}, {"irdcc", 108}, {"irradiance_cc", 108},
    {"ird_specdir", 109}, {"irdspecdir", 109}, {"irradiance_specdir", 109},
    {"irradiance_specular_direction", 109},
    {"ird_specintensity", 110}, {"irdspecintensity", 110}, {"irradiance_specintensity", 110},
    {"irradiance_specular_intensity", 110},
    {"cam_ird", 111}, {"camera_ird", 111}, {"camera_irradiance", 111},
    {"basiscolors", 112}, {"gi_basis_colors", 112}, {"gibasiscolors", 112},
    {"gi_hotspot_position", 113}, {"gihotspotposition", 113}, {"hotspotposition", 113},
    {"gi_hotspot_color", 114}, {"gihotspotcolor", 114}, {"hotspotcolor", 114},
};

// Looked up with the text after a name's last underscore.
constexpr SNameType kSuffixes[] = {
    {"alpha", 59}, {"alphachannel", 60}, {"alphachannelmask", 61}, {"bias", 48}, {"depth", 56},
    {"depthinv", 57}, {"height", 54}, {"heightinv", 55}, {"mipmapcount", 58}, {"offset", 46},
    {"scale", 45}, {"scaleoffset", 44}, {"size", 49}, {"sizeinv", 50}, {"sizeplusinv", 51},
    {"texoffset", 62}, {"texscale", 63}, {"texscaleoffset", 64}, {"transform", 3}, {"width", 52},
    {"widthinv", 53}};
// clang-format on

constexpr bool byName(const SNameType& a, const SNameType& b) { return a.Name < b.Name; }

// Copies the rows and sorts the copy during compilation, so the source table can stay grouped by
// type, where it is easy to read and extend, while the look-up still gets the name order it needs.
template <size_t N>
constexpr std::array<SNameType, N> sortedByName(const SNameType (&rows)[N]) {
  std::array<SNameType, N> sorted{};
  for (size_t i = 0; i < N; ++i) sorted[i] = rows[i];
  std::sort(sorted.begin(), sorted.end(), byName);
  return sorted;
}

// Compares neighbours only, which is enough because equal names stand side by side once sorted.
// The input must therefore come from sortedByName.
template <size_t N>
constexpr bool namesAreUnique(const std::array<SNameType, N>& sorted) {
  for (size_t i = 1; i < N; ++i)
    if (sorted[i - 1].Name == sorted[i].Name) return false;
  return true;
}

// Sorted once here and used both by the checks below and by the look-up table, so what is checked
// is what is searched.
constexpr auto kWholeNames = sortedByName(kWholeNamesByType);
// Adding or removing a whole name means changing this number too, which catches a row lost or
// added by accident.
static_assert(kWholeNames.size() == 433, "433 whole names");
// With a duplicate, the type returned would depend on where the sort happened to leave the two
// rows.
static_assert(namesAreUnique(kWholeNames), "a whole name gives one type");
// Keeps the suffix rows in name order in the source as well, although the look-up table is built
// from a sorted copy.
static_assert(std::is_sorted(std::begin(kSuffixes), std::end(kSuffixes), byName), "suffixes are sorted");
static_assert(std::size(kSuffixes) == 21, "21 suffixes");

// The first eight bytes of a text as one big-endian number, zero-padded:
// comparing two of them orders texts as their first eight bytes do, so the
// halving compares numbers and only reads further on equal prefixes.
constexpr u64 prefixOf(std::string_view text) {
  // The first character lands in the top byte, so it weighs most in a comparison. "time" becomes
  // 0x74696D6500000000, and the zero padding puts "view" before "viewi", as the string order does.
  u64 prefix = 0;
  // The cast to unsigned char matters: a negative char would sign-extend and set all the bits
  // above its own byte. It also matches std::string_view, which orders chars as unsigned, so
  // prefixes of sorted names never decrease.
  for (size_t i = 0; i < 8; ++i)
    prefix |= u64(i < text.size() ? static_cast<unsigned char>(text[i]) : 0) << (56 - 8 * i);
  return prefix;
}

// A table sorted by name, with the prefix of every name beside it.
template <size_t N>
struct SSortedNames {
  // Entries[i] and Prefixes[i] describe the same name. The prefixes have an array of their own so
  // that the halving walks through plain 8-byte numbers and touches the names only for the final
  // comparison.
  std::array<SNameType, N> Entries;
  std::array<u64, N> Prefixes;
};

// Expects its input sorted by name; the prefixes then ascend as well, which the halving in lookUp
// relies on. Names with the same first eight bytes get equal prefixes and form one run.
template <size_t N>
constexpr SSortedNames<N> withPrefixes(const std::array<SNameType, N>& sorted) {
  SSortedNames<N> table{sorted, {}};
  for (size_t i = 0; i < N; ++i) table.Prefixes[i] = prefixOf(sorted[i].Name);
  return table;
}

// Both tables are finished constants built by the compiler, so look-ups need no set-up call and
// can run during static initialisation too.
constexpr auto kWholeNameTable = withPrefixes(kWholeNames);
constexpr auto kSuffixTable = withPrefixes(sortedByName(kSuffixes));

// Exact match by halving; 255 when absent. The halving over the prefixes
// chooses without branches (the next step depends on the data, so a branch
// would be mispredicted half the time); the few names that share the text's
// prefix are then compared in full.
template <size_t N>
u8 lookUp(const SSortedNames<N>& table, std::string_view text) {
  u64 prefix;
  // Only a text of eight bytes or more can be read in one go; a shorter one would be read past its
  // end and goes through prefixOf instead. memcpy is used because the text may start at any
  // alignment.
  if (text.size() >= 8) {
    std::memcpy(&prefix, text.data(), 8);
    // On a little-endian machine the load puts the first character in the lowest byte. The swap
    // moves it to the top, giving the same number that prefixOf stored in the table.
    if constexpr (std::endian::native == std::endian::little) prefix = __builtin_bswap64(prefix);
  } else {
    prefix = prefixOf(text);
  }
  const u64* first = table.Prefixes.data();
  size_t count = N;
  // Each round keeps count - half entries, so the number of rounds depends on N alone: 433 shrinks
  // to 217, 109, 55, 28, 14, 7, 4, 2 and 1 in nine rounds, and the 21 suffixes take five.
  while (count > 1) {
    const size_t half = count / 2;
    // If the last entry of the lower half is below the prefix, that whole half is too and is
    // skipped. Otherwise the first entry not below the prefix lies within the lower half, which
    // stays in the range. Testing with < and not <= leads to the start of a run of equal prefixes.
    first = first[half - 1] < prefix ? first + half : first;
    count -= half;
  }
  size_t i = static_cast<size_t>(first - table.Prefixes.data());
  // The one entry left was not necessarily compared, so it may still be below the prefix; the
  // match then starts one further on. When every entry is below, i becomes N and the loop after it
  // does not run.
  if (i < N && table.Prefixes[i] < prefix) ++i;
  // Names such as "texture_bias" and "texture_size" share their first eight bytes, so the run is
  // walked until a full name matches or the prefix changes. A text that merely begins like a table
  // name ends here without a match.
  for (; i < N && table.Prefixes[i] == prefix; ++i)
    if (table.Entries[i].Name == text) return table.Entries[i].Type;
  return kUnknownType;
}

// Changes only A to Z and ignores the locale, so other bytes, UTF-8 sequences included, pass
// unchanged and results are the same on every system.
char nameLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// A plain range test also takes negative char values, for which std::isdigit is undefined.
bool nameIsDigit(char c) { return c >= '0' && c <= '9'; }

// Where the lower-case keyword first stands in the text, case ignored.
size_t findIgnoringCase(std::string_view text, std::string_view keyword) {
  // Only the text is lower-cased during the comparison, so a keyword with a capital would never
  // match. The match need not start a word: "light" is found at 4 in "highlightColor".
  if (keyword.size() > text.size()) return std::string_view::npos;
  for (size_t start = 0; start + keyword.size() <= text.size(); ++start) {
    size_t i = 0;
    while (i < keyword.size() && nameLower(text[start + i]) == keyword[i]) ++i;
    // Returning at the first hit means that digits are searched from the earliest occurrence, even
    // when the keyword stands in the name twice.
    if (i == keyword.size()) return start;
  }
  return std::string_view::npos;
}

// The first run of digits at or after `from`; empty when there is none.
std::string_view firstDigitRun(std::string_view text, size_t from) {
  // Characters between `from` and the digits are skipped, so the number need not follow directly:
  // from 5 in "lightPos3" the result is "3".
  size_t start = from;
  while (start < text.size() && !nameIsDigit(text[start])) ++start;
  size_t end = start;
  while (end < text.size() && nameIsDigit(text[end])) ++end;
  // The start is capped at the text's size because substr throws for a position beyond it. The
  // result views the caller's text and must not outlive it.
  return text.substr(start < text.size() ? start : text.size(), end - start);
}

// The number after the keyword, accumulated in 8 bits; 255 (no number) when
// the keyword or a digit after it is missing, or when the digits give 255.
u8 numberAfter(std::string_view name, std::string_view keyword) {
  // For "Light12Color" and "light" this finds 0, reads "12" from position 5 on and returns 12.
  // Digits before the keyword are not considered.
  const size_t at = findIgnoringCase(name, keyword);
  if (at == std::string_view::npos) return 255;
  const std::string_view digits = firstDigitRun(name, at + keyword.size());
  // Keeps a name without a number apart from one numbered 0; the caller decides what the missing
  // number means.
  if (digits.empty()) return 255;
  u8 value = 0;
  // The cast wraps at each step, so "light300" goes 3, 30, 300 and gives 44, and "light256" gives
  // 0.
  for (char c : digits) value = static_cast<u8>(value * 10 + (c - '0'));
  return value;
}

// How the look-up treats each byte of a name: copied lower-cased, dropped
// (digits), or the start of a bracketed part (which is dropped whole).
enum : u8 { C_KEEP, C_DROP, C_OPEN, C_CLOSE };
// Both tables are indexed by the byte's value from 0 to 255, so a char has to be converted to
// unsigned char first.
struct SCharacterTables {
  u8 Class[256];
  char Lower[256];
};
constexpr SCharacterTables makeCharacterTables() {
  SCharacterTables tables{};
  // The counter is an int because an 8-bit one would wrap to 0 before reaching 256 and never end
  // the loop.
  for (int c = 0; c < 256; ++c) {
    tables.Class[c] = c >= '0' && c <= '9' ? C_DROP : c == '[' ? C_OPEN : c == ']' ? C_CLOSE : C_KEEP;
    tables.Lower[c] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return tables;
}
constexpr SCharacterTables kCharacters = makeCharacterTables();

// The look-up over a work buffer of at least name.size() bytes.
u8 typeFromName(std::string_view name, bool wholeNameOnly, char* work) {
  // Builds the look-up text in one pass: "light[2].Position1" loses its index and its digit,
  // becomes "light.position" and gives 17. The length counts characters kept so far, so it never
  // exceeds i and the work buffer cannot overflow.
  size_t length = 0;
  // A position in the shortened text, not in the name, since the suffix is later cut from the
  // shortened text.
  size_t lastUnderscore = std::string_view::npos;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const u8 kind = kCharacters.Class[c];
    if (kind == C_OPEN) {
      // Skip to the bracket that closes this one; brackets nest.
      u32 depth = 1;
      while (depth != 0 && ++i < name.size()) depth += name[i] == '[' ? 1 : name[i] == ']' ? -1 : 0;
      // i now stands on the closing bracket, and the loop's own step moves past it. With no
      // closing bracket i has reached the end, so the loop stops and the text before the bracket
      // is looked up: "color[3" counts as "color".
      continue;
    }
    // No uniform or hint name holds a stray closing bracket.
    if (kind == C_CLOSE) return kUnknownType;
    // The character is written even when it is a digit, but the length then stays put and the next
    // character overwrites it. This spares a branch per character.
    work[length] = kCharacters.Lower[c];
    lastUnderscore = c == '_' ? length : lastUnderscore;
    length += kind == C_KEEP ? 1 : 0;
  }
  // The text has no terminating zero; only the view's length marks its end, and bytes of the
  // buffer beyond it may be leftovers or unset.
  const std::string_view text(work, length);

  // The suffix wins over the whole name, so the flag can change the answer: "texture_scale" gives
  // 45 through "scale", but 63 when only whole names count. An underscore at position 0 has
  // nothing before it and does not start a suffix.
  if (!wholeNameOnly && lastUnderscore != std::string_view::npos && lastUnderscore > 0) {
    const u8 type = lookUp(kSuffixTable, text.substr(lastUnderscore + 1));
    // An unknown suffix is no failure: "view_matrix" finds nothing for "matrix" and goes on to the
    // whole names, where it gives 69.
    if (type != kUnknownType) return type;
  }
  return lookUp(kWholeNameTable, text);
}

}  // namespace

// The array is static and ends with nullptr, so a caller can index it by type or walk it to the
// end; it must not be freed.
const char* const* getShaderParameterSemanticNames() { return kSemanticNames; }

// Indexed by value type, with the same nullptr at the end.
const char* const* getShaderParameterTypeNames() { return kValueTypeNames; }

// The null test has to come before the view is made, because constructing a std::string_view from
// a null pointer is undefined.
u8 getShaderParameterTypeFromName(const char* name, bool wholeNameOnly) {
  return name ? getShaderParameterTypeFromName(std::string_view(name), wholeNameOnly) : kUnknownType;
}

u8 getShaderParameterTypeFromName(std::string_view name, bool wholeNameOnly) {
  // Removed once and only in this exact lower-case spelling: "orvane_time" is looked up as "time"
  // and gives 101, while "Orvane_Time" keeps its prefix and is not found. substr shortens its
  // range for names shorter than the prefix.
  constexpr std::string_view kEnginePrefix = "orvane_";
  if (name.substr(0, kEnginePrefix.size()) == kEnginePrefix) name.remove_prefix(kEnginePrefix.size());

  // Uniform names are short: their work text is built on the stack, and only
  // longer names take a block of the process buffer.
  char local[128];
  // A name of exactly 128 bytes still fits, since the work text needs no terminator. The buffer is
  // left unset because typeFromName reads only what it has written.
  if (name.size() <= sizeof(local)) return typeFromName(name, wholeNameOnly, local);
  const core::CProcessBufferArray<char> scratch(name.size());
  // Without a block the name counts as unknown, the same answer as for a name in neither table.
  // The result is a plain number, so nothing refers to the block afterwards.
  return scratch.get() ? typeFromName(name, wholeNameOnly, scratch.get()) : kUnknownType;
}

// Sources are tried from the most to the least specific: a type already set, the hint, the
// parameter's own name, then its value type. The outcome is stored in def, so a second call
// returns it at once, whatever hint it gets.
u8 guessShaderParameterType(SShaderParameterDef& def, const char* hintName) {
  if (def.Type != ESPT_UNKNOWN) return def.Type;
  u8 type = hintName ? getShaderParameterTypeFromName(hintName) : kUnknownType;
  // Reached both without a hint and with one that no table knows, so a useless hint does not hide
  // a telling name.
  if (type == ESPT_UNKNOWN) type = getShaderParameterTypeFromName(def.Name.view());
  // The last resort always gives a type: a sampler becomes a texture and anything else a constant,
  // so the result is never ESPT_UNKNOWN.
  if (type == ESPT_UNKNOWN) type = isSamplerValueType(def.ValueType) ? ESPT_TEXTURE : ESPT_CONSTANT;
  def.Type = type;
  return type;
}

// Reduces a uniform name to the light it belongs to, so that all uniforms of one light give the
// same text: "uLight2Position" and "lightColor2" both give "light2", and "lightPosition" gives
// "light".
core::SSharedString getParameterLightName(const char* name) {
  if (!name) return core::SSharedString();
  const std::string_view text(name);
  const size_t at = findIgnoringCase(text, "light");
  // A name without "light" belongs to no light and gets the empty string, as a null name does.
  if (at == std::string_view::npos) return core::SSharedString();
  std::string lightName = "light";
  // 5 is the length of "light". The digits are appended as text, without conversion, so "light02"
  // keeps its zero here although getParameterSubID reads the number 2.
  lightName += firstDigitRun(text, at + 5);
  return core::SSharedString(lightName.c_str());
}

// Two results must be kept apart: 255 for a type that has no sub id at all, and 0 for a type that
// has one when its name gives no number. "lightPosition" with a per-light type therefore means
// light 0.
u8 getParameterSubID(const char* name, u8 type) {
  // A null name becomes an empty text, in which no keyword is found, so it follows the same path
  // as a name without a number.
  const std::string_view text(name ? name : "");
  u8 number = 255;
  if (isPerLightType(type)) {
    number = numberAfter(text, "light");
  } else if (type == ESPT_CLIP_PLANE) {
    number = numberAfter(text, "clipplane");
    // The keyword must match letter for letter, so the spelling with an underscore needs its own
    // search: "clip_plane1" fails the first one and gives 1 here.
    if (number == 255) number = numberAfter(text, "clip_plane");
  } else if (type >= ESPT_FOG_COLOR && type <= ESPT_FOG_START_END) {
    // The range test needs the fog types to stay next to each other in the enumeration, from
    // colour through density to start and end.
    number = numberAfter(text, "fog");
  } else if (type == ESPT_FRAMEBUFFER_COLOR || type == ESPT_FRAMEBUFFER_DEPTH) {
    number = numberAfter(text, "framebuffer");
  } else {
    return 255;
  }
  // Types with a sub id never return 255 from here: a missing number becomes 0, and so does a
  // number whose digits come to 255, as in "light255".
  return number == 255 ? 0 : number;
}

}  // namespace orvane::video
