// One vertex attribute a linked shader program reads: its name, the engine
// vertex attribute it is, its component type and count, its driver location
// and the texture-coordinate modifier parameter tied to it. Also the name
// tables of the vertex attributes, component types and shader stages.
#pragma once

#include "orvane/core/SSharedString.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/video/CVertexStreams.h"

namespace orvane::io {
class CAttributes;
}

namespace orvane::video {

enum E_VERTEX_COMPONENT_TYPE : u8 {
  EVCT_BYTE = 0,
  EVCT_UNSIGNED_BYTE,
  EVCT_SHORT,
  EVCT_UNSIGNED_SHORT,
  EVCT_INT,
  EVCT_UNSIGNED_INT,
  EVCT_FLOAT,
  EVCT_COUNT,
  EVCT_UNKNOWN = 255
};

// Null-terminated name tables: "position" ... "instance_id"; "Byte" ...
// "Float"; "Vertex", "Fragment".
const char* const* getVertexAttributeNames();
const char* const* getVertexComponentTypeNames();
const char* const* getShaderStageNames();
// One name; "unknown" for 255 and other values past the table.
const char* getVertexComponentTypeName(u8 componentType);

struct SShaderVertexAttribute {
  static constexpr u16 NO_PARAMETER = 0xFFFF;

  SShaderVertexAttribute() = default;
  SShaderVertexAttribute(const char* name, u8 type, u8 componentType, u8 arraySize, u16 index,
                         u16 parameterLink = NO_PARAMETER);

  // Writes a group named after the attribute: "Type", "ValueType",
  // "ArraySize", "Index", "ParameterLink".
  void serializeAttributes(io::CAttributes* out) const;
  // Reads that group back.
  void deserializeAttributes(io::CAttributes* in);

  core::SSharedString Name;
  // The engine vertex attribute (E_VERTEX_ATTRIBUTE).
  u8 Type = EVA_UNKNOWN;
  u8 ComponentType = EVCT_UNKNOWN;
  // Components per vertex.
  u8 ArraySize = 0;
  u8 Reserved = 0;
  // The driver's location of the attribute.
  u16 Index = 0;
  // The texture-coordinate modifier parameter tied to the attribute.
  u16 ParameterLink = NO_PARAMETER;
};

}  // namespace orvane::video
