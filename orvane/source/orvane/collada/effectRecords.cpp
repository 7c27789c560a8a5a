// The document types of effect values: their names, the value types that
// take them, the value type each converts from and the size of an element.
#include "effectRecords.h"

#include "orvane/video/SShaderParameterDef.h"

namespace orvane::collada {
namespace {

struct SDocumentType {
  const char* Name;
  u8 ValueType;  // converted from; 255 none
  u32 ElementSize;
};

// An "int4" value converts as "int4": all four components reach the parameter.
constexpr SDocumentType kDocumentTypes[EDT_COUNT] = {
    {"char", 255, 1},       {"char2", 255, 2},      {"char3", 255, 3},        {"char4", 255, 4},
    {"int", 4, 4},          {"int2", 5, 8},         {"int3", 6, 12},          {"int4", 7, 16},
    {"float", 8, 4},        {"float2", 9, 8},       {"float3", 10, 12},       {"float4", 11, 16},
    {"float2x2", 12, 16},   {"float3x3", 13, 36},   {"float4x4", 14, 64},     {"matrixTexture", 14, 20},
    {"sampler1D", 15, 4},   {"sampler2D", 16, 4},   {"sampler3D", 17, 4},     {"samplerCube", 18, 4},
    {"samplerRect", 19, 4}, {"color", 20, 4},       {"colorf", 21, 16},       {"light", 22, 8},
    {"samplerOcl", 255, 0}, {"image", 255, 0},      {"surface", 255, 0},      {"url", 255, 8},
    {"technique", 255, 8},
};

constexpr u32 bit(u32 type) { return 1u << type; }

// Per value type, the document types it takes.
constexpr u32 kAccepted[video::ESPVT_COUNT] = {
    0, 0, 0, 0,                                                        // ubyte ... ubyte4
    bit(4) | bit(5) | bit(6) | bit(7) | bit(8),                        // int
    bit(5) | bit(6) | bit(7),                                          // int2
    bit(6) | bit(7),                                                   // int3
    bit(7),                                                            // int4
    bit(4) | bit(8) | bit(9) | bit(10) | bit(11),                      // float
    bit(9) | bit(10) | bit(11),                                        // float2
    bit(10) | bit(11),                                                 // float3
    bit(11) | bit(21) | bit(22),                                       // float4
    bit(12),                                                           // float2x2
    bit(13),                                                           // float3x3
    bit(14) | bit(15),                                                 // float4x4
    bit(16), bit(17), bit(18), bit(19), bit(20),                       // samplers
    bit(6) | bit(7) | bit(10) | bit(11) | bit(21) | bit(22),           // color
    bit(6) | bit(7) | bit(10) | bit(11) | bit(21) | bit(22),           // colorf
    bit(23) | bit(27),                                                 // light
};

}  // namespace

const char* getDocumentTypeName(u32 type) { return type < EDT_COUNT ? kDocumentTypes[type].Name : "unknown"; }

bool acceptsDocumentType(u8 valueType, u32 documentType) {
  return valueType < video::ESPVT_COUNT && documentType < EDT_COUNT && (kAccepted[valueType] & bit(documentType));
}

u8 getDocumentValueType(u32 documentType) {
  return documentType < EDT_COUNT ? kDocumentTypes[documentType].ValueType : static_cast<u8>(video::ESPVT_UNKNOWN);
}

u32 getDocumentElementSize(u32 documentType) {
  return documentType < EDT_COUNT ? kDocumentTypes[documentType].ElementSize : 0;
}

}  // namespace orvane::collada
