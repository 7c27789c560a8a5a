// Reading a loaded mesh record in place, every read checked against its bytes.
#include "orvane/collada/meshRecord.h"

#include <iterator>

namespace orvane::collada::meshRecord {
namespace {

// The 4-byte entry `number` of the table a self-relative offset at `field`
// points to, or null.
const u8* tableEntry(const res::span& mesh, u32 field, s32 number) {
  const res::view within(&mesh, 1);
  const u8* at = mesh.begin + field;
  if (number < 0 || !within.holds(at, 4)) return nullptr;
  const s32 offset = res::readS32(at);
  // The address is summed as an integer because offset and number may lead outside the record,
  // where pointer arithmetic is undefined. With the field at byte 40, an offset of 100 and number
  // 3, the entry is at 40 + 100 + 12 = 152.
  const auto entry = reinterpret_cast<const u8*>(reinterpret_cast<uintptr_t>(at) + static_cast<intptr_t>(offset) +
                                                 4 * static_cast<intptr_t>(number));
  return within.holds(entry, 4) ? entry : nullptr;
}

}  // namespace

// Fills out from the front in a fixed order and returns how many entries were written; those past
// the count are left alone.
u32 groupAttributes(const u8* group, SAttribute (&out)[video::EVA_COUNT]) {
  u32 count = 0;
  const auto add = [&](u8 attribute, u32 field) {
    out[count++] = {attribute, static_cast<s8>(group[field])};
  };
  const auto addList = [&](u8 firstAttribute, u32 firstField) {
    // The index bytes are signed and the first negative one ends the list: 0, 1, -1, 2 yields two
    // attributes, and the last byte is not looked at.
    for (u8 i = 0; i < 4 && static_cast<s8>(group[firstField + i]) >= 0; ++i) add(firstAttribute + i, firstField + i);
  };
  const auto addPresent = [&](u8 attribute, u32 field) {
    if (static_cast<s8>(group[field]) >= 0) add(attribute, field);
  };
  // Position is added without a test, so the count is at least 1.
  add(video::EVA_POSITION, SPrimitiveGroup::kPosition);
  addList(video::EVA_TEXCOORD0, SPrimitiveGroup::kTexCoords);
  addPresent(video::EVA_NORMAL, SPrimitiveGroup::kNormal);
  addPresent(video::EVA_COLOR0, SPrimitiveGroup::kColor0);
  addPresent(video::EVA_COLOR1, SPrimitiveGroup::kColor1);
  addList(video::EVA_TANGENT0, SPrimitiveGroup::kTangents);
  addList(video::EVA_BINORMAL0, SPrimitiveGroup::kBinormals);
  addPresent(video::EVA_SKIN_WEIGHTS, SPrimitiveGroup::kSkinWeights);
  addPresent(video::EVA_SKIN_INDICES, SPrimitiveGroup::kSkinIndices);
  return count;
}

const u8* group(const res::span& mesh, u32 index) {
  const res::view within(&mesh, 1);
  return within.arrayOf(mesh.begin + SMesh::kGroups, SPrimitiveGroup::kSize).at(index, SPrimitiveGroup::kSize);
}

u32 groupCount(const res::span& mesh) {
  const res::view within(&mesh, 1);
  return within.arrayOf(mesh.begin + SMesh::kGroups, SPrimitiveGroup::kSize).count;
}

// The tables run in parallel, and number picks the same entry in each. If one of the four required
// entries can't be read, out stays unchanged.
bool source(const res::span& mesh, s32 number, SSource& out) {
  const u8* stride = tableEntry(mesh, SMesh::kStrides, number);
  const u8* offset = tableEntry(mesh, SMesh::kSourceOffsets, number);
  const u8* type = tableEntry(mesh, SMesh::kValueTypes, number);
  const u8* count = tableEntry(mesh, SMesh::kComponentCounts, number);
  if (!stride || !offset || !type || !count) return false;
  // Table entries are 4 bytes wide but only the low bits count: 0x00010020 gives a stride of 0x20.
  out.Stride = static_cast<u16>(res::read32(stride) & 0xFFFF);
  out.Offset = res::read32(offset);
  out.ValueType = static_cast<u16>(res::read32(type) & 0xFFFF);
  out.ComponentCount = static_cast<u8>(res::read32(count) & 0xFF);
  out.Range = nullptr;
  // Ranges are optional: a record without the table has none.
  if (const u8* range = tableEntry(mesh, SMesh::kValueRanges, number)) {
    // The range entry is itself a reference, followed here to six floats.
    const res::view within(&mesh, 1);
    out.Range = within.reference(range, 6 * sizeof(f32));
  }
  return true;
}

// The kind indexes the table, so the order of kTypes is part of the format: 0 is triangles, 4 a
// line loop. A kind of 5 or more returns false and leaves out alone.
bool primitiveType(u32 kind, video::E_PRIMITIVE_TYPE& out) {
  static constexpr video::E_PRIMITIVE_TYPE kTypes[] = {video::EPT_TRIANGLES, video::EPT_TRIANGLE_STRIP,
                                                       video::EPT_LINES, video::EPT_LINE_STRIP, video::EPT_LINE_LOOP};
  if (kind >= std::size(kTypes)) return false;
  out = kTypes[kind];
  return true;
}

u32 vertexCount(const u8* group) {
  const u32 first = res::read32(group + SPrimitiveGroup::kFirstVertex);
  const u32 last = res::read32(group + SPrimitiveGroup::kLastVertex);
  // Both ends are included, so 10 to 12 gives 3. A reversed range gives 0, and so does 0 to
  // UINT32_MAX, whose count would not fit in 32 bits.
  return last >= first && last - first < UINT32_MAX ? last - first + 1 : 0;
}

}  // namespace orvane::collada::meshRecord
