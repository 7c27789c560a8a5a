// Appending one drawable item to a batch: its primitives as a triangle list
// with indices shifted onto the batch's vertices, and its vertices attribute
// by attribute, moved to world space and with texture-coordinate modifiers
// baked in; with the conversion routines they use.
#pragma once

#include "orvane/core/matrix4.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector2d.h"
#include "orvane/core/vector3d.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"

namespace orvane::video {
class CMaterialRenderer;
class IShader;
class IVideoDriver;
struct SShaderVertexAttribute;
}

namespace orvane::scene {
class CMeshBuffer;
}

namespace orvane::core {

// The item to append.
struct SBatchInputItem {
  // Per vertex attribute the index of the input stream carrying it, or 255.
  const u8* AttributeMap = nullptr;
  const video::CVertexStreams* Streams = nullptr;
  u32 VertexStart = 0;
  u32 VertexEnd = 0;
  // Held by the caller for the call.
  const video::CMaterial* Material = nullptr;
  u8 Technique = 0;
  // Written into an "instance_id" stream the item lacks.
  u8 InstanceId = 0;
};

// The batch being filled.
struct SBatchOutputItem {
  // Per vertex attribute the index of the output stream, or 255.
  const u8* AttributeMap = nullptr;
  video::CVertexStreams* Streams = nullptr;
  u32 VertexOffset = 0;
  // Bit n set: attribute n may be written.
  u32 AttributeMask = 0;
};

// Copies primitives [startPrim, endPrim) of a triangle strip, fan or list into
// outPS's triangle list (16- or 32-bit indices) from triangle
// overridePrimIndex on, every index plus vertexOffset. Answers the bytes of
// index data written: 0 with nothing written for another output index type
// (logged), point, line and quad input, a range past either index buffer, or
// an index buffer that cannot be mapped. The output's counts are the caller's.
u32 appendTriangles(const video::CPrimitiveStream& inPS, u32 startPrim, u32 endPrim, video::CPrimitiveStream& outPS,
                    u32 overridePrimIndex, u32 vertexOffset);
// appendTriangles whose indices, when read from an index buffer, must each
// lie in [first, end) once written: the check is made as they are written.
// 0 when one does not; what was written then lies past the caller's used
// indices, for the caller to drop.
u32 appendTrianglesInRange(const video::CPrimitiveStream& inPS, u32 startPrim, u32 endPrim,
                           video::CPrimitiveStream& outPS, u32 overridePrimIndex, u32 vertexOffset, u32 first,
                           u32 end);

// What appendVertices decided for one item: which attribute is converted or
// filled from which stream into which, and everything that decision read
// (renderer, technique, shader, both stream sets' entries and tables; of the
// input entries their format and whether they have a buffer). A later item
// for which all of that is the same is only checked for its vertex range and
// its buffers' data, then converted the same way. Opaque to
// callers, who keep one per batch they fill.
struct SBatchVertexPlan {
  // A stream entry as far as the decision read it.
  struct SStreamKey {
    const video::IBuffer* Buffer;
    u32 Offset;
    u16 ValueType;
    u16 Stride;
    u16 AttributeId;
    u8 ArraySize;
  };
  struct SStep {
    u8 Attribute;
    u8 Group;
    u8 Action;
    u8 In, Out;
    const video::SShaderVertexAttribute* Input;
  };

  bool Valid = false;
  bool PositionsOnly = false;  // one step: positions converted
  bool Flags[3] = {};  // transformPositions, transformDirections, applyTexCoordModifiers
  u8 Technique = 0;
  u8 InStreamCount = 0;
  u8 OutStreamCount = 0;
  u8 StepCount = 0;
  const video::CMaterialRenderer* Renderer = nullptr;
  const video::IShader* Shader = nullptr;
  // The shader's attribute list as it was: the steps point into it.
  const video::SShaderVertexAttribute* Attributes = nullptr;
  u32 AttributeMask = 0;
  u8 AttributeCount = 0;
  const video::CVertexStreams* OutStreams = nullptr;
  // The one buffer every written stream lies in; null when nothing is written.
  video::IBuffer* OutBuffer = nullptr;
  u32 OutputMask = 0;
  u32 ReadMask = 0;
  // The streams whose entries the decision looked at: only those are keyed.
  u32 InLookedAt = 0;
  u32 OutLookedAt = 0;
  // The tables' entries the decision read: those of the shader's attributes.
  u32 TableRead = 0;
  u8 InTable[video::EVA_COUNT] = {};
  u8 OutTable[video::EVA_COUNT] = {};
  SStreamKey InKeys[video::EVA_COUNT] = {};
  SStreamKey OutKeys[video::EVA_COUNT] = {};
  SStep Steps[video::EVA_COUNT] = {};
  // Per step, how many vertices its input and output streams hold, worked
  // out once from entries the keys pin and buffer sizes recorded with them:
  // while a buffer keeps its size an item's range is checked by one compare.
  struct SCover {
    u32 InSize, OutSize;
    u64 InHeld, OutHeld;
  };
  SCover Covers[video::EVA_COUNT] = {};
};

// Copies vertices [VertexStart, VertexEnd) of the item into the batch from
// VertexOffset on, for the attributes the item's technique reads. False (the
// reason logged) when an attribute cannot be batched, a stream is shaped
// wrongly or too short, or a buffer cannot be mapped; nothing is written then.
// With a plan, an item the plan holds for skips the decision, and a decision
// made anew is kept in it; the vertices written are the same either way.
bool appendVertices(const SBatchInputItem& input, const SBatchOutputItem& output, video::IVideoDriver* driver,
                    bool transformPositions, bool transformDirections, bool applyTexCoordModifiers,
                    SBatchVertexPlan* plan = nullptr);

// One draw of a plain triangle list (no index buffer, all three transforms
// and modifiers on) into a batch with 16-bit indices, when the plan holds for
// it: the indices and vertices appendTriangles and appendVertices would write,
// checked first as they check. False, with nothing written, for any other
// draw or when a check fails; those take the two calls.
bool appendTriangleListByPlan(SBatchVertexPlan& plan, const video::CPrimitiveStream& inPS, u32 triangles,
                              video::CPrimitiveStream& outPS, u32 firstTriangle, u32 vertexOffset,
                              const SBatchInputItem& input, const SBatchOutputItem& output,
                              video::IVideoDriver* driver);

// ---- conversions: strides in bytes, at most 65535 elements a call ----

// Three components to three floats, p x m.
f32* transformPositions(f32* out, u32 outStride, const s16* in, u32 inStride, u16 count, const matrix4& m);
f32* transformPositions(f32* out, u32 outStride, const f32* in, u32 inStride, u16 count, const matrix4& m);
// Three components through the upper 3x3 of m.
f32* transformDirections(f32* out, u32 outStride, const s8* in, u32 inStride, u16 count, const matrix4& m);
f32* transformDirections(f32* out, u32 outStride, const s16* in, u32 inStride, u16 count, const matrix4& m);
f32* transformDirections(f32* out, u32 outStride, const f32* in, u32 inStride, u16 count, const matrix4& m);
// (u, v) to (u m0 + v m4 + m8, u m1 + v m5 + m9).
f32* transformTexCoords(f32* out, u32 outStride, const s16* in, u32 inStride, u16 count, const matrix4& m);
f32* transformTexCoords(f32* out, u32 outStride, const f32* in, u32 inStride, u16 count, const matrix4& m);
u8* fillStrided(u8* out, u32 stride, u32 count, const vector2df& value);
u8* fillStrided(u8* out, u32 stride, u32 count, const vector3df& value);
u8* fillStrided(u8* out, u32 stride, u32 count, u32 word);
u8* fillStrided(u8* out, u32 stride, u32 count, u8 byte);
// Copies one element of `size` bytes per vertex.
u8* copyStrided(u8* out, u32 outStride, const u8* in, u32 inStride, u32 count, u32 size);

// A material parameter stored as a 2- or 3-float vector, read as 2 (x and y)
// or 3 (z = 0 from a 2-vector) floats; false when the read fails.
bool getVector2Parameter(const video::CMaterial& material, u16 id, u8 valueType, vector2df& out);
bool getVector3Parameter(const video::CMaterial& material, u16 id, u8 valueType, vector3df& out);

// ---- quantization ----

// Requested value types of quantizeMeshBuffer, one per vertex attribute: a
// vertex value type (0 "Byte" ... 6 "Float") or this, which keeps the stream's.
constexpr u32 QUANTIZE_KEEP_TYPE = 255;

// A compact copy of the mesh buffer: each stream converted to the type the
// table asks for its attribute (float positions and texture coordinates to
// shorts with a scale and offset recorded in the new set, float directions to
// bytes or shorts), the streams of one source buffer packed into one new
// interleaved buffer, each at a multiple of 4 bytes. A stream that cannot be
// converted keeps its type and is copied. Null (reported) when a stream has
// no buffer or a buffer too short for the vertices, or the new buffer would
// pass 4 GiB.
boost::intrusive_ptr<scene::CMeshBuffer> quantizeMeshBuffer(const boost::intrusive_ptr<scene::CMeshBuffer>& input,
                                                            const u32 (&requested)[video::EVA_COUNT],
                                                            video::IVideoDriver* driver);

// Three (two) floats per vertex to signed shorts: scale = extent / 65535 and
// offset = the middle per component, [min, max] stored as -32767 ... 32767; a
// component without extent gets scale 0 and stores 0.
void quantizePositions(s16* out, u32 outStride, const f32* in, u32 inStride, u32 count, vector3df& scale,
                       vector3df& offset);
void quantizeTexCoords(s16* out, u32 outStride, const f32* in, u32 inStride, u32 count, vector2df& scale,
                       vector2df& offset);
// Per component of up to 3 floats, the smallest and largest value; all zero
// for no element.
void computeComponentBounds(const f32* elements, u32 componentCount, u32 stride, u32 count, f32* minimum,
                            f32* maximum);
// Three floats per element to three signed bytes (x 127) or shorts (x 32767),
// truncated toward zero.
void quantizeDirections(s8* out, u32 outStride, const f32* in, u32 inStride, u32 count);
void quantizeDirections(s16* out, u32 outStride, const f32* in, u32 inStride, u32 count);

}  // namespace orvane::core
