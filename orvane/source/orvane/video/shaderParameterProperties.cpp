// Uniform property strings, texture units, the partition of a parameter list
// and the texture-coordinate modifiers of a linked program.
#include "orvane/video/shaderParameterProperties.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orvane/core/processBuffer.h"
#include "orvane/os.h"
#include "orvane/video/shaderParameterNames.h"

namespace orvane::video {

namespace {

// Divides a uniform's own name from its properties. shaderPreprocessor.cpp appends the same text
// when it expands the macro, so the two literals have to change together.
constexpr char kMarker[] = "_orvaneprops";
constexpr size_t kMarkerLength = sizeof(kMarker) - 1;

// The properties in the only order they may come in.
constexpr std::string_view kPropertyNames[] = {"sem", "tc", "id", "inst"};
// The values index kPropertyNames, so both lists must keep one order. P_NONE serves as the number
// of properties and as the result when no name matches.
enum : size_t { P_SEM, P_TC, P_ID, P_INST, P_NONE };

// In bindTexCoordModifiers this value marks an attribute with no scale or no offset recorded yet,
// so a real position has to stay below 65535.
constexpr u16 NO_IMAGE_FORMAT = 0xFFFF;

// The last part of a texture property's name, by type 48 to 64.
constexpr std::string_view kTexturePropertySuffixes[] = {
    "bias",   "size",      "sizeinv", "sizeplusinv",      "width",     "widthinv", "height",   "heightinv",
    "depth",  "depthinv",  "mipmapcount", "alpha", "alphachannel", "alphachannelmask", "texoffset", "texscale",
    "texscaleoffset"};
// Entries are reached as Type - ESPT_TEXTURE_BIAS. The check catches a table of the wrong length,
// but not entries in the wrong order.
static_assert(std::size(kTexturePropertySuffixes) == ESPT_TEXTURE_SCALE_OFFSET - ESPT_TEXTURE_BIAS + 1);

// The last part of a texture-coordinate modifier's name, by type.
std::string_view modifierSuffix(u8 type) {
  switch (type) {
    case ESPT_TEXTURE_MATRIX:
      return "transform";
    case ESPT_TEXCOORD_SCALE_OFFSET:
      return "scaleoffset";
    case ESPT_TEXCOORD_SCALE:
      return "scale";
    // Covers the offset modifier: bindTexCoordModifiers filters with isTexCoordModifierType before
    // it calls, and it uses just the length of the result.
    default:
      return "offset";
  }
}

// Components of one element of each value type; 0 for none.
u32 componentCount(u8 valueType) {
  // The array is sized by ESPVT_COUNT, so a value type added without an entry here would count 0
  // components, and two such types would compare as equal in bindTexCoordModifiers.
  static constexpr u8 kCounts[ESPVT_COUNT] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 4, 9, 16, 1, 1, 1, 1, 1, 4, 4, 1};
  return valueType < ESPVT_COUNT ? kCounts[valueType] : 0;
}

// Counts on the 14 ids from EVA_TEXCOORD0 on being consecutive.
bool isTexCoordAttribute(u8 type) { return type >= EVA_TEXCOORD0 && type < EVA_TEXCOORD0 + 14; }

// The name split as "<prefix>_<last part>" with a last part of `suffixLength`
// characters; false when there is no underscore at that place.
bool splitBeforeSuffix(std::string_view name, size_t suffixLength, std::string_view& prefix) {
  // Only the length and the underscore are tested, not the suffix text. With a suffix length of 4,
  // "uv_size" has its underscore at 7 - 4 - 1 = 2 and gives "uv"; "uv_size2" has an "s" at index 3
  // and is refused. The prefix may be empty, and it is a view into `name`, so it lasts no longer
  // than that text.
  if (name.size() < suffixLength + 1) return false;
  const size_t underscore = name.size() - suffixLength - 1;
  if (name[underscore] != '_') return false;
  prefix = name.substr(0, underscore);
  return true;
}

// Hands out texture units from 0 up, skipping the units textures already have.
class CUnitCounter {
 public:
  // The units must be sorted in ascending order and may contain duplicates. The array is borrowed
  // and has to outlive the counter.
  CUnitCounter(const u8* taken, u32 takenCount) : mTaken(taken), mTakenCount(takenCount) {}

  // 255 (no unit) once the units run out.
  u8 next() {
    // Entries below the counter are duplicates and are passed over; an equal one pushes the
    // counter up. With units 0, 0, 2 taken, the first call goes from 0 to 1, drops the second 0
    // and returns 1; the next call finds 2 taken and returns 3.
    while (mNext < mTakenCount && mTaken[mNext] <= mCounter) {
      if (mTaken[mNext] == mCounter) ++mCounter;
      ++mNext;
    }
    return mCounter < 255 ? static_cast<u8>(mCounter++) : 255;
  }

 private:
  const u8* mTaken;
  u32 mTakenCount;
  u32 mNext = 0;
  u32 mCounter = 0;
};

SShaderVertexAttribute* attributeWithId(SShaderVertexAttribute* attributes, u32 count, u8 id) {
  for (u32 i = 0; i < count; ++i)
    if (attributes[i].Type == id) return &attributes[i];
  return nullptr;
}

}  // namespace

// Works in place: "uv_orvaneprops_id3" is cut to "uv" and the result points at "_id3" in the same
// buffer, so it is valid only as long as that buffer. Null means there is no marker; a marker with
// nothing after it gives an empty string instead, which parseShaderParameterProperties treats
// differently.
char* cutParameterProperties(char* name) {
  if (!name) return nullptr;
  char* marker = std::strstr(name, kMarker);
  if (!marker) return nullptr;
  *marker = '\0';
  return marker + kMarkerLength;
}

// Expects the text that cutParameterProperties returned, with the marker already cut from the
// parameter's name. On false an error has been logged, and fields set by earlier properties keep
// their new values.
bool parseShaderParameterProperties(SShaderParameterDef& def, const char* properties,
                                    const SShaderVertexAttribute* attributes, u32 attributeCount,
                                    const char* hintName) {
  const char* parameter = def.Name.text();
  if (!properties) {
    guessShaderParameterType(def, hintName);
    def.SubID = getParameterSubID(parameter, def.Type);
    return true;
  }

  const std::string_view text(properties);
  size_t firstAllowed = P_SEM;
  size_t position = 0;
  while (position < text.size()) {
    size_t property = P_NONE;
    if (text[position] == '_') {
      // Starting at firstAllowed enforces the order and lets each property occur at most once:
      // after "id" only "inst" can still match.
      for (size_t k = firstAllowed; k < P_NONE && property == P_NONE; ++k)
        if (text.substr(position + 1, kPropertyNames[k].size()) == kPropertyNames[k]) property = k;
    }
    if (property == P_NONE) {
      os::logf(ELL_ERROR, "corrupt properties at index %d of %s for parameter %s", static_cast<int>(position + 1),
               properties, parameter);
      return false;
    }
    firstAllowed = property + 1;
    // A semantic can only come first, so a type still unknown at a later property has to be
    // guessed now; the texture test of "tc" depends on it.
    if (property != P_SEM && def.Type == ESPT_UNKNOWN) guessShaderParameterType(def, hintName);

    const size_t valueStart = position + 1 + kPropertyNames[property].size();
    // A value ends at the next underscore and so cannot contain one. In "_id12_inst1" the value of
    // "id" runs from 3 to 5 and sets SubID to 12; parsing resumes at 5, reads the "1" at index 10
    // and ends at 11, the length of the text.
    size_t valueEnd = std::min(text.find('_', valueStart), text.size());
    const std::string_view value = text.substr(valueStart, valueEnd - valueStart);
    switch (property) {
      case P_SEM: {
        if (value.empty()) {
          os::logf(ELL_ERROR, "missing value for sem property for parameter %s", parameter);
          return false;
        }
        const u8 type = getShaderParameterTypeFromName(value);
        if (type == ESPT_UNKNOWN) {
          os::logf(ELL_ERROR, "unknown semantic for sem property of param %s: %s", parameter,
                   std::string(value).c_str());
          return false;
        }
        def.Type = type;
        break;
      }
      case P_TC: {
        if (!isTextureSemantic(def.Type)) {
          os::logf(ELL_ERROR, "property tc is for texture parameters only (%s)", parameter);
          return false;
        }
        if (value.empty()) {
          os::logf(ELL_ERROR, "missing value for tc property for parameter %s", parameter);
          return false;
        }
        const SShaderVertexAttribute* found = nullptr;
        for (u32 i = 0; i < attributeCount && attributes && !found; ++i)
          if (attributes[i].Name.view() == value) found = &attributes[i];
        if (!found) {
          os::logf(ELL_ERROR, "vertex attribute %s not found for texcoord of parameter %s",
                   std::string(value).c_str(), parameter);
          return false;
        }
        // Stores the attribute's type id, not its index in the attribute array.
        def.Extra = found->Type;
        break;
      }
      case P_ID: {
        size_t digitsEnd = valueStart;
        u8 number = 0;
        while (digitsEnd < text.size() && text[digitsEnd] >= '0' && text[digitsEnd] <= '9')
          number = static_cast<u8>(number * 10 + (text[digitsEnd++] - '0'));
        // The digits must fill the whole value, so both "_id" and "_id3x" are refused.
        if (digitsEnd == valueStart || digitsEnd != valueEnd) {
          os::logf(ELL_ERROR, "invalid value for property for parameter %s, integer expected", parameter);
          return false;
        }
        def.SubID = number;
        break;
      }
      default: {
        // One character; what follows it must be the next property.
        const char c = valueStart < text.size() ? text[valueStart] : '\0';
        // Replaces the end found by the underscore search. After "_inst12" the "2" is left over,
        // and the next round rejects it as corrupt.
        valueEnd = valueStart < text.size() ? valueStart + 1 : valueStart;
        // The cast wraps characters below '0' to large numbers: the '\0' used at the end of the
        // text becomes 208, which clears the flag just as '0' does.
        const u8 digit = static_cast<u8>(c - '0');
        if (digit >= 1 && digit <= 127)
          def.Flags |= ESPF_INSTANCIABLE;
        else
          def.Flags &= static_cast<u8>(~ESPF_INSTANCIABLE);
        break;
      }
    }
    position = valueEnd;
  }

  // An explicit "id" takes precedence over the sub-id derived from the name.
  if (def.SubID == SShaderParameterDef::UNSET) def.SubID = getParameterSubID(parameter, def.Type);
  return true;
}

// Works in two passes, because a texture property copies the unit of its texture and so needs the
// textures settled first. If a scratch buffer cannot be had, the list is left unchanged.
void assignTextureUnits(SShaderParameterDef* defs, u32 count) {
  if (count == 0 || !defs) return;
  const core::CProcessBufferArray<u8> taken(count);
  const core::CProcessBufferArray<u32> withoutUnit(count);
  const core::CProcessBufferArray<u32> properties(count);
  if (!taken.get() || !withoutUnit.get() || !properties.get()) return;

  u32 takenCount = 0, withoutUnitCount = 0, propertyCount = 0;
  for (u32 i = 0; i < count; ++i) {
    if (isTextureSemantic(defs[i].Type)) {
      if (defs[i].SubID != SShaderParameterDef::UNSET)
        taken[takenCount++] = defs[i].SubID;
      else
        withoutUnit[withoutUnitCount++] = i;
    } else if (isTexturePropertyType(defs[i].Type)) {
      properties[propertyCount++] = i;
    }
  }
  // CUnitCounter walks this array once from the front and relies on ascending order.
  std::sort(taken.get(), taken.get() + takenCount);
  CUnitCounter units(taken.get(), takenCount);
  for (u32 k = 0; k < withoutUnitCount; ++k) defs[withoutUnit[k]].SubID = units.next();

  for (u32 k = 0; k < propertyCount; ++k) {
    SShaderParameterDef& property = defs[properties[k]];
    const std::string_view name = property.Name.view();
    std::string_view textureName;
    // A property whose name does not split at its suffix (digits after the
    // suffix, as in uv_size2) is left as it is.
    if (!splitBeforeSuffix(name, kTexturePropertySuffixes[property.Type - ESPT_TEXTURE_BIAS].size(), textureName))
      continue;
    const SShaderParameterDef* texture = nullptr;
    for (u32 i = 0; i < count && !texture; ++i)
      if (isTextureSemantic(defs[i].Type) && defs[i].Name.view() == textureName) texture = &defs[i];
    if (texture) {
      property.SubID = texture->SubID;
      continue;
    }
    // No texture has the prefix as its name, so the suffix was misleading and the whole name
    // decides. Failing that, a sampler becomes a texture with a unit from the same counter, which
    // keeps it clear of the units already given out, and anything else becomes a constant.
    const u8 type = getShaderParameterTypeFromName(name, true);
    if (type != ESPT_UNKNOWN) {
      property.Type = type;
    } else if (isSamplerValueType(property.ValueType)) {
      property.Type = ESPT_TEXTURE;
      property.SubID = units.next();
    } else {
      property.Type = ESPT_CONSTANT;
    }
  }
}

// Moves the accepted parameters to the front and returns how many there are. These are ordered by
// type, with ties in their former order; the rest keep their order. If types 5, 9, 3 come in and 9
// is refused, the result is 3, 5, 9 and the return value is 2.
u16 partitionShaderParameters(SShaderParameterDef* defs, u32 count, bool (*predicate)(const SShaderParameterDef&)) {
  if (count == 0 || !defs) return 0;
  SShaderParameterDef* const end = defs + count;
  SShaderParameterDef* const firstOther = std::stable_partition(defs, end, predicate);
  std::stable_sort(defs, firstOther,
                   [](const SShaderParameterDef& a, const SShaderParameterDef& b) { return a.Type < b.Type; });
  return static_cast<u16>(firstOther - defs);
}

bool isEngineSuppliedParameter(const SShaderParameterDef& def) { return isEngineSuppliedType(def.Type); }

bool isEngineSuppliedOrTexCoordParameter(const SShaderParameterDef& def) {
  // Relies on the scale type lying between these two in the enum.
  return isEngineSuppliedType(def.Type) || (def.Type >= ESPT_TEXCOORD_SCALE_OFFSET && def.Type <= ESPT_TEXCOORD_OFFSET);
}

// Links texture-coordinate attributes to their modifiers by name. ParameterLink holds an index
// into `defs`, so reordering the list afterwards would leave the links pointing at other
// parameters. False is returned only for a scale and offset of different component counts, and by
// then earlier entries may already have been changed.
bool bindTexCoordModifiers(SShaderParameterDef* defs, u32 count, SShaderVertexAttribute* attributes,
                           u32 attributeCount) {
  if (count == 0 || !defs) return true;
  if (!attributes) attributeCount = 0;
  // Per vertex attribute id: the position of its scale and of its offset.
  u16 scaleOf[EVA_COUNT], offsetOf[EVA_COUNT];
  std::fill(std::begin(scaleOf), std::end(scaleOf), NO_IMAGE_FORMAT);
  std::fill(std::begin(offsetOf), std::end(offsetOf), NO_IMAGE_FORMAT);
  u32 pairings = 0;

  for (u32 i = 0; i < count; ++i) {
    const u8 type = defs[i].Type;
    if (!isTexCoordModifierType(type)) continue;
    const std::string_view name = defs[i].Name.view();
    std::string_view prefix;
    // A modifier whose name does not split at its suffix is left alone, like
    // a texture matrix without a prefix.
    if (!splitBeforeSuffix(name, modifierSuffix(type).size(), prefix)) continue;
    if (type == ESPT_TEXTURE_MATRIX && prefix.empty()) continue;

    SShaderVertexAttribute* attribute = nullptr;
    for (u32 a = 0; a < attributeCount && !attribute; ++a)
      if (isTexCoordAttribute(attributes[a].Type) && attributes[a].Name.view() == prefix) attribute = &attributes[a];
    if (!attribute) {
      // The prefix names no texture-coordinate attribute, so this is an ordinary parameter that
      // merely ends like a modifier.
      const u8 wholeType = getShaderParameterTypeFromName(name, true);
      defs[i].Type = wholeType == ESPT_UNKNOWN ? u8(ESPT_CONSTANT) : wholeType;
      continue;
    }

    const u8 id = attribute->Type;
    defs[i].SubID = id;
    const u16 position = static_cast<u16>(i);
    if (type == ESPT_TEXTURE_MATRIX || type == ESPT_TEXCOORD_SCALE_OFFSET) {
      // A matrix or a combined scale and offset stands alone, so it takes no part in the pairing
      // below.
      attribute->ParameterLink = position;
      continue;
    }
    if (type == ESPT_TEXCOORD_SCALE) {
      if (offsetOf[id] == NO_IMAGE_FORMAT) {
        scaleOf[id] = position;
        attribute->ParameterLink = position;
      } else {
        // The scale takes the earlier place of the offset, which moves here.
        const u16 offset = offsetOf[id];
        // With the offset at 2 and the scale at 5, the swap puts the scale at 2 and the offset at
        // 5, and the attribute links to 2. The offset now at i was handled earlier, so the loop
        // can move on.
        std::swap(defs[offset], defs[i]);
        scaleOf[id] = offset;
        offsetOf[id] = position;
        attribute->ParameterLink = offset;
      }
    } else {
      offsetOf[id] = position;
      if (scaleOf[id] == NO_IMAGE_FORMAT) attribute->ParameterLink = position;
    }
    if (scaleOf[id] != NO_IMAGE_FORMAT && offsetOf[id] != NO_IMAGE_FORMAT) {
      const SShaderParameterDef& scale = defs[scaleOf[id]];
      const SShaderParameterDef& offset = defs[offsetOf[id]];
      // Only the counts are compared, so different value types with equal counts are accepted.
      if (componentCount(scale.ValueType) != componentCount(offset.ValueType)) {
        os::logf(ELL_ERROR, "incoherent texcoord scale/offset value type between %s and %s", scale.Name.text(),
                 offset.Name.text());
        return false;
      }
      ++pairings;
    }
  }
  // Swaps happen only when a pair is formed, so without pairs the list is still in its original
  // order and the links are right.
  if (pairings == 0) return true;

  // Each offset whose attribute has a scale goes right after that scale; the
  // attributes link to the new positions.
  std::vector<SShaderParameterDef> kept, offsets;
  kept.reserve(count);
  for (u32 i = 0; i < count; ++i) {
    const SShaderParameterDef& def = defs[i];
    // SubID can be UNSET or hold some other number, so it is checked against the array size before
    // it is used as an index.
    const bool pairedOffset = def.Type == ESPT_TEXCOORD_OFFSET && def.SubID < EVA_COUNT && scaleOf[def.SubID] != NO_IMAGE_FORMAT;
    (pairedOffset ? offsets : kept).push_back(std::move(defs[i]));
  }
  u32 position = 0;
  size_t nextOffset = 0;
  for (SShaderParameterDef& def : kept) {
    const bool modifier = isTexCoordModifierType(def.Type) && def.SubID != SShaderParameterDef::UNSET;
    const bool pairedScale = def.Type == ESPT_TEXCOORD_SCALE && def.SubID < EVA_COUNT && offsetOf[def.SubID] != NO_IMAGE_FORMAT;
    if (modifier)
      if (SShaderVertexAttribute* attribute = attributeWithId(attributes, attributeCount, def.SubID))
        attribute->ParameterLink = static_cast<u16>(position);
    defs[position++] = std::move(def);
    if (pairedScale && nextOffset < offsets.size()) defs[position++] = std::move(offsets[nextOffset++]);
  }
  // The list keeps its length, whatever pairs the names made.
  while (nextOffset < offsets.size()) defs[position++] = std::move(offsets[nextOffset++]);
  return true;
}

}  // namespace orvane::video
