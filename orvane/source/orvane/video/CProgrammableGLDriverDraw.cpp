// The programmable driver's part of a draw: binding the program's vertex
// attributes to the draw's streams, with constant values for the attributes
// no stream feeds.
#include <algorithm>
#include <bit>

#include "CProgrammableGLDriver.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {

// Points a program's vertex attributes at the draw's streams and gives the unfed ones a constant.
// setVertexAttributes finds an attribute's stream through the pass's entry, sends pointer and
// divisor, and falls back to setConstantVertexAttribute where no usable stream is found. Records
// kept per location skip calls that would repeat state already sent, so they have to match what
// OpenGL holds. forgetAttributeRecords drops the pointer and constant records once a buffer has
// been deleted.
constexpr GLenum COMPONENT_TYPES[] = {GL_BYTE, GL_UNSIGNED_BYTE, GL_SHORT, GL_UNSIGNED_SHORT,
                                      GL_INT,  GL_UNSIGNED_INT,  GL_FLOAT};

// Semantics whose integer data reach the program as 0..1 (or -1..1): normals,
// colours, tangents, binormals, skin weights, the custom attribute and bits
// 30 and 31.
constexpr u32 NORMALISED_SEMANTICS = 0xD7FF8000u;

// The entry that maps a pass's attributes to streams; a map with fewer
// passes feeds later passes as its last one.
const CVertexAttributeMap* entryFor(const CMaterialVertexAttributeMap* map, u8 pass) {
  // The count must not be zero below: count - 1 would turn into 255 as a u8 and leave the pass
  // unclamped. With two passes, pass 5 uses entry 1.
  if (!map || map->getPassCount() == 0) return nullptr;
  return map->getAttributeMap(std::min<u8>(pass, map->getPassCount() - 1)).get();
}

// The stream that feeds an attribute through the pass's entry.
u8 streamFor(const CVertexAttributeMap* entry, u8 semantic) {
  const s8 stream = entry ? entry->getStreamIndex(semantic) : CVertexAttributeMap::NO_STREAM;
  return stream < 0 ? CMaterialVertexAttributeMap::UNUSED : static_cast<u8>(stream);
}

}  // namespace

void CProgrammableGLDriver::setConstantVertexAttribute(u32 location, u8 attribute) {
  static constexpr f32 VALUES[][4] = {{0, 0, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1},
                                      {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 0}};
  // Row 0 stands for the semantics not tested below.
  u32 row = 0;
  if (attribute == EVA_NORMAL)
    row = 1;
  else if (attribute == EVA_COLOR0 || attribute == EVA_COLOR1 || attribute == EVA_CUSTOM)
    row = 2;
  else if (attribute >= EVA_TANGENT0 && attribute <= EVA_TANGENT3)
    row = 3;
  else if (attribute >= EVA_BINORMAL0 && attribute <= EVA_BINORMAL3)
    row = 4;
  else if (attribute == EVA_INSTANCE_ID)
    row = 5;
  // Leaves before the record is written, so a row is recorded only once it has been sent.
  if (!mShaderHandler.pGlVertexAttrib4f) return;
  if (location < 32 && mConstantRows[location] == row) return;
  mShaderHandler.pGlVertexAttrib4f(location, VALUES[row][0], VALUES[row][1], VALUES[row][2], VALUES[row][3]);
  assertGLContext();
  if (location < 32) mConstantRows[location] = static_cast<u8>(row);
}

void CProgrammableGLDriver::forgetAttributeRecords() {
  // OpenGL may hand a deleted buffer's name out again, and an old record would then equal a new
  // pointer that was never sent. The value 255 matches no row, so the next constant is sent as
  // well.
  std::fill(std::begin(mAttributePointers), std::end(mAttributePointers), SAttributePointer());
  std::fill(std::begin(mConstantRows), std::end(mConstantRows), u8(255));
  mAttributeDeletionCount = getBufferDeletionCount();
}

u32 CProgrammableGLDriver::setVertexAttributes(const IShader* program, const CVertexStreams* vertexStreams,
                                               const CMaterialVertexAttributeMap* attributeMap, u8 pass) {
  // The draw follows: OpenGL uses the current program from here.
  bindCurrentProgram();
  if (mAttributeDeletionCount != getBufferDeletionCount()) forgetAttributeRecords();
  const CGLSLShaderHandler& gl = mShaderHandler;
  const bool positionFromBuffer = vertexStreams && vertexStreams->getStreamCount() > 0 &&
                                  vertexStreams->getStream(0).AttributeId == EVA_POSITION &&
                                  vertexStreams->getStream(0).Buffer &&
                                  vertexStreams->getStream(0).ArraySize >= 2 &&
                                  vertexStreams->getStream(0).ArraySize <= 4;
  TBX_ASSERT_MSG(positionFromBuffer, "the first vertex stream must feed the position from a buffer");
  const bool instancedArrays = queryFeature(EVDF_DRAW_INSTANCED_ARRAYS) && gl.pGlVertexAttribDivisor;

  // The masks count different things: enabled goes by location, bound by the stream's AttributeId,
  // and client, buffered and constant by the program's semantic.
  u32 enabled = 0, bound = 0, client = 0, buffered = 0, constant = 0;
  const IBuffer* prepared = nullptr;
  const void* clientBase = nullptr;
  u32 arrayBuffer = 0;
  const u8 count = program ? program->getVertexAttributeCount() : 0;
  const CVertexAttributeMap* passEntry = entryFor(attributeMap, pass);
  for (u8 i = 0; i < count; ++i) {
    const SShaderVertexAttribute& attribute = program->getVertexAttribute(i);
    const u8 semantic = attribute.Type;
    const u32 location = attribute.Index;
    // Shifting a u32 by 32 or more is undefined, and the records are indexed by location.
    if (semantic >= 32 || location >= 32) continue;
    const u32 bit = 1u << semantic;
    const u8 index = vertexStreams ? streamFor(passEntry, semantic) : CMaterialVertexAttributeMap::UNUSED;
    const SVertexStreamEntry* stream =
        vertexStreams && index < vertexStreams->getStreamCount() ? &vertexStreams->getStream(index) : nullptr;
    if (stream && (stream->ValueType >= EVAVT_COUNT || stream->ArraySize == 0)) stream = nullptr;
    if (stream && stream->Divisor != 0 && !instancedArrays) stream = nullptr;
    // Neighbouring attributes in one buffer prepare it once. This has to precede the pointer call,
    // which captures the array buffer bound at that moment.
    if (stream && stream->Buffer.get() != prepared) {
      prepared = stream->Buffer.get();
      clientBase = prepareBuffer(stream->Buffer.get());
      arrayBuffer = getBoundBuffer(0);
    }
    if (stream && !clientBase && arrayBuffer == 0) stream = nullptr;
    // The location stays out of enabled, so the loop at the end turns its array off and the
    // constant takes effect.
    if (!stream) {
      setConstantVertexAttribute(location, semantic);
      constant |= bit;
      continue;
    }
    (arrayBuffer == 0 ? client : buffered) |= bit;
    if (stream->AttributeId < 32) bound |= 1u << stream->AttributeId;
    // A stream of 4 components feeding an attribute of 3 sends 3; an attribute size of 0 sets no
    // limit below 4.
    const GLint components = std::min<GLint>(stream->ArraySize, attribute.ArraySize ? attribute.ArraySize : 4);
    const GLenum type = COMPONENT_TYPES[stream->ValueType];
    const GLboolean normalised = type != GL_FLOAT && (NORMALISED_SEMANTICS & bit) ? GL_TRUE : GL_FALSE;
    // With a buffer object bound, OpenGL reads the pointer as a byte offset: a null base and an
    // Offset of 12 give 12.
    const void* pointer =
        reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(clientBase) + uintptr_t(stream->Offset));
    const SAttributePointer sent{arrayBuffer, pointer, stream->Stride, type, components, normalised};
    if (gl.pGlVertexAttribPointer && !(mAttributePointers[location] == sent)) {
      gl.pGlVertexAttribPointer(location, components, type, normalised, stream->Stride, pointer);
      assertGLContext();
      mAttributePointers[location] = sent;
    }
    // A divisor stays with its location, so a later per-vertex stream there has to send 0 again.
    if (instancedArrays && mAttributeDivisors[location] != stream->Divisor) {
      gl.pGlVertexAttribDivisor(location, stream->Divisor);
      assertGLContext();
      mAttributeDivisors[location] = stream->Divisor;
    }
    enabled |= 1u << location;
  }
  markAttributeFed(client, buffered, constant);

  // Only the locations whose state changes, lowest first.
  for (u32 changed = enabled ^ mEnabledVertexAttributes; changed != 0; changed &= changed - 1) {
    // Takes the lowest set bit, which the loop step then clears. Going from 0b0101 to 0b0111
    // leaves 0b0010, so only location 1 is touched.
    const u32 location = static_cast<u32>(std::countr_zero(changed));
    const bool on = (enabled >> location) & 1u;
    const auto call = on ? gl.pGlEnableVertexAttribArray : gl.pGlDisableVertexAttribArray;
    if (!call) continue;
    call(location);
    assertGLContext();
    // An array draw may leave the location's constant undefined.
    if (on) mConstantRows[location] = 255;
  }
  mEnabledVertexAttributes = enabled;
  return bound;
}

}  // namespace orvane::video
