// Shader vertex attributes as attributes, and the component-type and stage
// name tables.
#include "orvane/video/SShaderVertexAttribute.h"

#include "attributeEnum.h"
#include "orvane/io/CAttributes.h"

namespace orvane::video {

namespace {

// Supplies name tables for component types and shader stages, and stores vertex attributes through
// them. Entries are found by position, so code 6 is "Float" and reordering the names changes what
// a stored code means. The getters pass no length; the closing nullptr marks the end.
const char* const kComponentTypeNames[] = {"Byte", "Unsigned Byte", "Short", "Unsigned Short",
                                           "Int",  "Unsigned Int",  "Float", nullptr};
const char* const kShaderStageNames[] = {"Vertex", "Fragment", nullptr};

}  // namespace

const char* const* getVertexComponentTypeNames() { return kComponentTypeNames; }

const char* const* getShaderStageNames() { return kShaderStageNames; }

const char* getVertexComponentTypeName(u8 componentType) {
  // The bound keeps codes such as 255, which readEnumAttribute yields for an unknown name, from
  // indexing past the names.
  return componentType < EVCT_COUNT ? kComponentTypeNames[componentType] : "unknown";
}

SShaderVertexAttribute::SShaderVertexAttribute(const char* name, u8 type, u8 componentType, u8 arraySize,
                                               u16 index, u16 parameterLink)
    : Name(name),
      Type(type),
      ComponentType(componentType),
      ArraySize(arraySize),
      Index(index),
      ParameterLink(parameterLink) {}

void SShaderVertexAttribute::serializeAttributes(io::CAttributes* out) const {
  if (!out) return;
  out->beginGroup(Name.text());
  out->addEnum("Type", Type, getVertexAttributeNames(), false);
  // The component type is stored under the key "ValueType", and deserializeAttributes must ask for
  // that same key.
  out->addEnum("ValueType", ComponentType, getVertexComponentTypeNames(), false);
  out->addInt("ArraySize", ArraySize, false);
  out->addInt("Index", Index, false);
  out->addInt("ParameterLink", ParameterLink, false);
  out->endGroup();
}

void SShaderVertexAttribute::deserializeAttributes(io::CAttributes* in) {
  if (!in) return;
  in->beginGroup(Name.text());
  Type = readEnumAttribute(in, "Type", getVertexAttributeNames());
  ComponentType = readEnumAttribute(in, "ValueType", getVertexComponentTypeNames());
  // ArraySize keeps 8 bits while Index and ParameterLink keep 16, so an "ArraySize" of 256 would
  // be read as 0.
  ArraySize = static_cast<u8>(in->getAttributeAsInt("ArraySize"));
  Index = static_cast<u16>(in->getAttributeAsInt("Index"));
  ParameterLink = static_cast<u16>(in->getAttributeAsInt("ParameterLink"));
  in->endGroup();
}

}  // namespace orvane::video
