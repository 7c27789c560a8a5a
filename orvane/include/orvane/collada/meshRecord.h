// Reading a loaded mesh record (SMesh) in place: its primitive groups, the
// vertex attributes a group draws with their sources, and each source's
// description in the record's tables. Every read stays inside the record's
// bytes; what lies outside reads as absent.
#pragma once

#include "orvane/collada/SCollada.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/SVertexStream.h"

namespace orvane::collada::meshRecord {

// One source of the raw vertex data, as the record's tables describe it.
struct SSource {
  u32 Offset = 0;  // of the source's first element in the vertex data
  u16 Stride = 0;
  u16 ValueType = video::EVAVT_NONE;
  u8 ComponentCount = 0;
  // Two three-float vectors (the values' scale and offset), or null.
  const u8* Range = nullptr;
};

// An attribute a group draws and the source it comes from.
struct SAttribute {
  u8 Attribute = video::EVA_UNKNOWN;
  s8 Source = -1;
};

// The attributes of a group in ascending attribute order: the position (also
// when the group names no source for it), texture coordinates, normal,
// colours, tangents and binormals (each list ending at its first absent
// source), skin weights and indices. Answers how many were written.
u32 groupAttributes(const u8* group, SAttribute (&out)[video::EVA_COUNT]);
// Primitive group `index`, or null.
const u8* group(const res::span& mesh, u32 index);
u32 groupCount(const res::span& mesh);
// False when the source's table entries lie outside the record.
bool source(const res::span& mesh, s32 number, SSource& out);
// Group kinds 0-4: triangles, triangle strip, lines, line strip, line loop.
// False for any other kind.
bool primitiveType(u32 kind, video::E_PRIMITIVE_TYPE& out);
// The vertices a group's indices address (last - first + 1); 0 when the range
// is inverted.
u32 vertexCount(const u8* group);

}  // namespace orvane::collada::meshRecord
