// Parameter descriptions: construction and their form as attributes.
#include "orvane/video/SShaderParameterDef.h"

#include <utility>

#include "attributeEnum.h"
#include "orvane/io/CAttributes.h"
#include "orvane/video/shaderParameterNames.h"
#include "tbx/core/assert.h"

namespace orvane::video {

// Holds one shader parameter's description and moves it to and from an attribute set. The two
// convenience constructors delegate to this one, so the array-size assertion covers each of them;
// it only reports, and a 0 is still stored. Both attribute methods work inside a group named after
// the parameter, so reading finds a description only under the name it was written with.
SShaderParameterDef::SShaderParameterDef(core::SSharedString name, u8 type, u8 valueType, u16 arraySize,
                                         s32 index, u8 subId, u16 extra, u8 flags)
    : Name(std::move(name)),
      Index(index),
      Type(type),
      ValueType(valueType),
      SubID(subId),
      Flags(flags),
      ArraySize(arraySize),
      Extra(extra) {
  TBX_ASSERT_MSG(arraySize != 0, "shader parameter \"%s\" with an array size of 0", Name.text());
}

SShaderParameterDef::SShaderParameterDef(const char* name, u8 type, u8 valueType, u16 arraySize, s32 index,
                                         u8 subId, u16 extra, u8 flags)
    : SShaderParameterDef(core::SSharedString(name), type, valueType, arraySize, index, subId, extra, flags) {}

// Takes only the name from nameSource; its type, index, flags and other fields are not carried
// over.
SShaderParameterDef::SShaderParameterDef(const SShaderParameterDef& nameSource, u8 type, u8 valueType,
                                         u16 arraySize, s32 index, u8 subId, u16 extra, u8 flags)
    : SShaderParameterDef(nameSource.Name, type, valueType, arraySize, index, subId, extra, flags) {}

void SShaderParameterDef::serializeAttributes(io::CAttributes* out) const {
  if (!out || Name.isNull()) return;
  out->beginGroup(Name.text());
  out->addEnum("Type", Type, getShaderParameterSemanticNames(), false);
  out->addEnum("ValueType", ValueType, getShaderParameterTypeNames(), true);
  out->addInt("Flags", Flags, true);
  out->addInt("SubID", SubID, false);
  out->addInt("Extra", Extra, false);
  out->addInt("ArraySize", ArraySize, true);
  out->addInt("Index", Index, true);
  // Written for information only: deserializeAttributes reads neither this nor "Inactive" back.
  out->addBool("Instanciable", isInstanciable(), true);
  out->addBool("Inactive", isInactive(), true);
  out->endGroup();
}

void SShaderParameterDef::deserializeAttributes(io::CAttributes* in) {
  if (!in || Name.isNull()) return;
  in->beginGroup(Name.text());
  // A name missing from the table gives 255 here, not an error.
  Type = readEnumAttribute(in, "Type", getShaderParameterSemanticNames());
  ValueType = readEnumAttribute(in, "ValueType", getShaderParameterTypeNames());
  // The casts keep only the low bits, so a "Flags" value of 257 is read as 1.
  Flags = static_cast<u8>(in->getAttributeAsInt("Flags"));
  SubID = static_cast<u8>(in->getAttributeAsInt("SubID"));
  Extra = static_cast<u16>(in->getAttributeAsInt("Extra"));
  ArraySize = static_cast<u16>(in->getAttributeAsInt("ArraySize"));
  Index = in->getAttributeAsInt("Index");
  in->endGroup();
}

}  // namespace orvane::video
