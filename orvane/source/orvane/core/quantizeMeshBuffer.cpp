// Vertex-stream quantization: a compact copy of a mesh buffer with positions
// and texture coordinates as shorts decoded by a scale and offset per set,
// directions as bytes or shorts, and the streams of each source buffer packed
// into one new interleaved buffer.
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "orvane/core/BatchUtils.h"
#include "orvane/os.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/vertexData.h"
#include "tbx/core/assert.h"

namespace orvane::core {

using namespace video;

namespace {

// Single precision of 1 / 65535: positions multiply by it, texture
// coordinates divide by 65535.
constexpr f32 kInverseShortRange = 1.5259021893143654e-05f;

enum EConversion { ECONV_COPY, ECONV_POSITIONS, ECONV_TEXCOORDS, ECONV_DIRECTIONS };

// Collects the layout of one new interleaved buffer. Size grows while the streams are assigned,
// and is rounded up to the final stride only after the last of them, so it must not be used as a
// stride before that.
struct SQuantizedBuffer {
  IBufferPtr Buffer;
  u32 Size = 0;  // bytes per vertex laid out so far; after layout the stride
  u32 Alignment = 0;
};

// The plan for one stream, made in the layout pass and carried out in the conversion pass. Source
// points into the input's stream list and Target into the map of buffers, so both must outlive the
// plan.
struct SQuantizedStream {
  const SVertexStreamEntry* Source;
  SQuantizedBuffer* Target;
  u32 Offset;
  u16 ValueType;
  u8 ComponentCount;
  EConversion Conversion;
};

// The range test relies on the tangent and binormal ids lying in one unbroken run from
// EVA_TANGENT0 to EVA_BINORMAL3.
bool isDirection(u32 attribute) {
  return attribute == EVA_NORMAL || (attribute >= EVA_TANGENT0 && attribute <= EVA_BINORMAL3);
}

// How the stream becomes type t; false when it cannot.
bool chooseConversion(const SVertexStreamEntry& s, u32 t, const CVertexStreams& set, EConversion& conversion) {
  const u32 attribute = s.AttributeId;
  // Tested before the float check, so a stream that is already quantized passes as a plain copy
  // when its type is kept.
  if (t == s.ValueType) {
    conversion = ECONV_COPY;
    return true;
  }
  if (s.ValueType != EVAVT_FLOAT) return false;
  if (attribute == EVA_POSITION) {
    // The conversion is written even when the type or component count then fails, so a caller that
    // gets false must set its own.
    conversion = ECONV_POSITIONS;
    return t == EVAVT_SHORT && s.ArraySize == 3;
  }
  if (attribute >= EVA_TEXCOORD0 && attribute <= EVA_TEXCOORD13) {
    conversion = ECONV_TEXCOORDS;
    // The set's own texture coordinate count is checked too, because the scale and offset are
    // stored per set and need a valid index.
    return t == EVAVT_SHORT && s.ArraySize == 2 && attribute - EVA_TEXCOORD0 < set.getTexCoordStreamCount();
  }
  if (isDirection(attribute)) {
    conversion = ECONV_DIRECTIONS;
    return (t == EVAVT_BYTE || t == EVAVT_SHORT) && s.ArraySize == 3;
  }
  return false;
}

// Scales by range and truncates toward zero: with range 127, 1.0 becomes 127, 0.5 becomes 63 (from
// 63.5) and -1.0 becomes -127. Components must lie in -1 to 1, since nothing is clamped here. No
// scale or offset is returned because the range is fixed by the type.
template <class Out>
void quantizeDirectionsAs(Out* out, u32 outStride, const f32* in, u32 inStride, u32 count, f32 range) {
  if (inStride == 3 * sizeof(f32) && outStride == 3 * sizeof(Out)) {
    // Packed on both sides: one run of components, in blocks of 16 that the
    // compiler turns into vector instructions.
    const size_t total = size_t(count) * 3;
    size_t i = 0;
    for (; i + 16 <= total; i += 16)
      for (size_t k = 0; k < 16; ++k) out[i + k] = static_cast<Out>(static_cast<s32>(in[i + k] * range));
    // The up to 15 components left after the blocks of 16. Ten vertices have 30 components: one
    // block takes 16 and this loop the other 14.
    for (; i < total; ++i) out[i] = static_cast<Out>(static_cast<s32>(in[i] * range));
    return;
  }
  // Interleaved data on either side: strides are in bytes, so the steps are made on byte pointers.
  // Values go through memcpy because an interleaved element need not be aligned for its type.
  for (u32 v = 0; v < count; ++v) {
    const f32* src = reinterpret_cast<const f32*>(reinterpret_cast<const u8*>(in) + size_t(v) * inStride);
    Out* dst = reinterpret_cast<Out*>(reinterpret_cast<u8*>(out) + size_t(v) * outStride);
    for (u32 c = 0; c < 3; ++c) {
      f32 value;
      std::memcpy(&value, src + c, sizeof(value));
      const Out stored = static_cast<Out>(static_cast<s32>(value * range));
      std::memcpy(dst + c, &stored, sizeof(stored));
    }
  }
}

// Per component, scale x stored + offset decodes. A component without extent
// stores 0 (never divides by its zero scale); rounding never wraps past 32767.
template <u32 N>
void quantizeComponents(s16* out, u32 outStride, const f32* in, u32 inStride, u32 count, const f32 (&scale)[N],
                        const f32 (&offset)[N]) {
  for (u32 v = 0; v < count; ++v) {
    const u8* src = reinterpret_cast<const u8*>(in) + size_t(v) * inStride;
    u8* dst = reinterpret_cast<u8*>(out) + size_t(v) * outStride;
    for (u32 c = 0; c < N; ++c) {
      f32 value;
      std::memcpy(&value, src + c * sizeof(f32), sizeof(value));
      s32 stored = 0;
      // With bounds -1 and 1 the scale is 2 / 65535 and the offset 0, so 0.5 gives 16383.75 and
      // stores 16383, while 1.0 gives 32767.5 and stores 32767. Truncation loses less than one
      // step of the scale.
      if (scale[c] != 0.f) stored = std::clamp(static_cast<s32>((value - offset[c]) / scale[c]), -32767, 32767);
      const s16 narrow = static_cast<s16>(stored);
      std::memcpy(dst + c * sizeof(s16), &narrow, sizeof(narrow));
    }
  }
}

// Works for alignments that are not powers of two as well, but the alignment must not be zero. For
// example, 6 aligned to 4 gives 9 / 4 * 4 = 8.
u32 alignUp(u32 value, u32 alignment) { return (value + alignment - 1) / alignment * alignment; }

}  // namespace

// The box holds three minima followed by three maxima whatever the component count, hence the
// fixed 3 + c. Only the components asked for are copied out, so with two components the callers'
// third entries stay unset.
void computeComponentBounds(const f32* elements, u32 componentCount, u32 stride, u32 count, f32* minimum,
                            f32* maximum) {
  f32 box[6];
  computeVertexBoundingBoxUnchecked(reinterpret_cast<const u8*>(elements), EVAVT_FLOAT, componentCount, stride, count,
                                    box);
  for (u32 c = 0; c < std::min(componentCount, 3u); ++c) {
    minimum[c] = box[c];
    maximum[c] = box[3 + c];
  }
}

// Fits the 65535 steps of a short to the extent of each axis and centres them on its midpoint, so
// both ends of the range are used. Bounds of 0 and 10 give an offset of 5 and a scale of about
// 0.000153. The caller must store both results with the stream, or the shorts cannot be decoded.
void quantizePositions(s16* out, u32 outStride, const f32* in, u32 inStride, u32 count, vector3df& scale,
                       vector3df& offset) {
  f32 minimum[3], maximum[3], s[3], o[3];
  computeComponentBounds(in, 3, inStride, count, minimum, maximum);
  for (u32 c = 0; c < 3; ++c) {
    s[c] = (maximum[c] - minimum[c]) * kInverseShortRange;
    o[c] = (maximum[c] + minimum[c]) * 0.5f;
  }
  quantizeComponents<3>(out, outStride, in, inStride, count, s, o);
  scale.set(s[0], s[1], s[2]);
  offset.set(o[0], o[1], o[2]);
}

void quantizeTexCoords(s16* out, u32 outStride, const f32* in, u32 inStride, u32 count, vector2df& scale,
                       vector2df& offset) {
  f32 minimum[3], maximum[3], s[2], o[2];
  computeComponentBounds(in, 2, inStride, count, minimum, maximum);
  for (u32 c = 0; c < 2; ++c) {
    // The division is done in double precision and then narrowed, unlike the float multiplication
    // used for positions, so the two can differ in the last bit.
    s[c] = static_cast<f32>((maximum[c] - minimum[c]) / 65535.0);
    o[c] = (maximum[c] + minimum[c]) * 0.5f;
  }
  quantizeComponents<2>(out, outStride, in, inStride, count, s, o);
  scale.set(s[0], s[1]);
  offset.set(o[0], o[1]);
}

void quantizeDirections(s8* out, u32 outStride, const f32* in, u32 inStride, u32 count) {
  quantizeDirectionsAs(out, outStride, in, inStride, count, 127.f);
}

void quantizeDirections(s16* out, u32 outStride, const f32* in, u32 inStride, u32 count) {
  quantizeDirectionsAs(out, outStride, in, inStride, count, 32767.f);
}

// Works in two passes: the first lays out each stream in its new buffer, the second allocates and
// fills them. The stride is known only when the last stream of a buffer is placed, so no data can
// be written during the first. Returns null on failure and leaves the input's streams as they
// were.
boost::intrusive_ptr<scene::CMeshBuffer> quantizeMeshBuffer(const boost::intrusive_ptr<scene::CMeshBuffer>& input,
                                                            const u32 (&requested)[EVA_COUNT],
                                                            IVideoDriver* driver) {
  TBX_ASSERT(input && input->getVertexStreams() && driver);
  if (!input || !input->getVertexStreams() || !driver) return nullptr;
  const CVertexStreams& in = *input->getVertexStreams();
  const u32 n = in.getVertexCount();

  // Keyed by the source buffer's identity; std::map keeps the entries' addresses.
  std::map<const IBuffer*, SQuantizedBuffer> buffers;
  std::vector<SQuantizedStream> streams;
  for (const SVertexStreamEntry& s : in) {
    const char* name = getVertexAttributeName(u8(s.AttributeId));
    if (!s.Buffer || !s.coversVertices(0, n)) {
      os::logf(ELL_ERROR, "Cannot quantize the %s stream: its buffer does not hold %u vertices.", name, n);
      return nullptr;
    }
    TBX_ASSERT(s.AttributeId < EVA_COUNT);
    SQuantizedBuffer& entry = buffers[s.Buffer.get()];
    // The first stream from a source buffer creates its counterpart; later streams from the same
    // source join it, which keeps interleaved data interleaved.
    if (!entry.Buffer) {
      SBufferDescription description;
      description.Kind = EBK_VERTEX_DATA;
      description.Usage = s.Buffer->getUsage();
      description.TakeOwnership = 1;
      description.HostBufferCount = 1;
      if (!driver->createBuffer(entry.Buffer, description) || !entry.Buffer) {
        os::logf(ELL_ERROR, "Cannot quantize the %s stream: no new buffer.", name);
        return nullptr;
      }
    }
    u32 t = s.AttributeId < EVA_COUNT ? requested[s.AttributeId] : QUANTIZE_KEEP_TYPE;
    if (t == QUANTIZE_KEEP_TYPE) t = s.ValueType;
    TBX_ASSERT(t < EVAVT_COUNT);
    EConversion conversion = ECONV_COPY;
    if (t >= EVAVT_COUNT || !chooseConversion(s, t, in, conversion)) {
      TBX_ASSERT_MSG(false, "Quantization for this stream is not supported yet.");
      // Kept as it is, so the new stream still describes its bytes.
      t = s.ValueType;
      conversion = ECONV_COPY;
    }
    const u32 e = getVertexAttributeValueTypeSize(u16(t));
    // Elements start on at least a 4-byte boundary. Three shorts take bytes 0 to 5, three bytes
    // that follow start at 8 and end at 11, and two shorts then start at 12, giving a stride of
    // 16.
    const u32 a = e < 4 ? 4 : e;
    entry.Alignment = std::max(entry.Alignment, a);
    const u32 offset = alignUp(entry.Size, a);
    entry.Size = offset + s.ArraySize * e;
    streams.push_back({&s, &entry, offset, u16(t), s.ArraySize, conversion});
  }

  for (auto& [source, entry] : buffers) {
    // Rounding the stride up keeps the first element of the next vertex aligned too.
    entry.Size = entry.Alignment ? alignUp(entry.Size, entry.Alignment) : 0;
    // Computed in 64 bits so the check sees the true size: 70000 vertices of 65535 bytes are
    // 4587450000, more than 32 bits hold. The stride is limited separately because the stream
    // entry stores it in 16 bits.
    const u64 bytes = u64(n) * entry.Size;
    if (entry.Size > 0xFFFF || bytes > 0xFFFFFFFFu) {
      os::logf(ELL_ERROR, "Cannot quantize %u vertices of %u bytes: the buffer would be too large.", n, entry.Size);
      return nullptr;
    }
    // The array is zero-initialised, so the padding between elements has a defined content.
    if (bytes != 0) entry.Buffer->reset(u32(bytes), new u8[bytes](), true);
  }

  CVertexStreamsPtr out =
      CVertexStreams::create(n, in.getAttributeMask(), in.getTexCoordStreamCount(), in.getStreamCount(), nullptr,
                             nullptr);
  if (!out) return nullptr;
  // The plans are in the input's stream order, so index k places each stream where it was in the
  // source.
  for (u32 k = 0; k < streams.size(); ++k) {
    const SQuantizedStream& q = streams[k];
    const SVertexStreamEntry& s = *q.Source;
    const u16 stride = u16(q.Target->Size);
    if (n != 0) {
      SMappedConstBuffer source(s.Buffer, 0, s.Buffer->getSize());
      SMappedBuffer target(q.Target->Buffer, EBA_WRITE, 0, q.Target->Buffer->getSize());
      if (!source.getData() || !target.getData()) {
        os::logf(ELL_ERROR, "Cannot quantize the %s stream: a buffer cannot be mapped.",
                 getVertexAttributeName(u8(s.AttributeId)));
        return nullptr;
      }
      const u8* src = static_cast<const u8*>(source.getData()) + s.Offset;
      u8* dst = static_cast<u8*>(target.getData()) + q.Offset;
      const f32* floats = reinterpret_cast<const f32*>(src);
      switch (q.Conversion) {
        case ECONV_COPY:
          copyStrided(dst, stride, src, s.Stride, n, getVertexAttributeValueTypeSize(q.ValueType) * q.ComponentCount);
          break;
        case ECONV_POSITIONS: {
          vector3df scale, offset;
          quantizePositions(reinterpret_cast<s16*>(dst), stride, floats, s.Stride, n, scale, offset);
          out->setPositionQuantization(scale, offset);
          break;
        }
        case ECONV_TEXCOORDS: {
          vector2df scale, offset;
          quantizeTexCoords(reinterpret_cast<s16*>(dst), stride, floats, s.Stride, n, scale, offset);
          out->setTexCoordQuantization(s.AttributeId - EVA_TEXCOORD0, vector3df(scale.X, scale.Y, 0.f),
                                       vector3df(offset.X, offset.Y, 0.f));
          break;
        }
        case ECONV_DIRECTIONS:
          if (q.ValueType == EVAVT_BYTE)
            quantizeDirections(reinterpret_cast<s8*>(dst), stride, floats, s.Stride, n);
          else
            quantizeDirections(reinterpret_cast<s16*>(dst), stride, floats, s.Stride, n);
          break;
      }
    }
    // A stream copied as it was keeps decoding with its own record.
    if (q.Conversion == ECONV_COPY) {
      if (s.AttributeId == EVA_POSITION && in.isPositionQuantized()) {
        const SScaleOffset& record = in.getPositionScaleOffset();
        out->setPositionQuantization(record.Scale, record.Offset);
      } else if (s.AttributeId >= EVA_TEXCOORD0 && s.AttributeId <= EVA_TEXCOORD13 &&
                 s.AttributeId - EVA_TEXCOORD0 < in.getTexCoordStreamCount() &&
                 in.isTexCoordQuantized(s.AttributeId - EVA_TEXCOORD0)) {
        const u32 u = s.AttributeId - EVA_TEXCOORD0;
        out->setTexCoordQuantization(u, in.getTexCoordScale(u), in.getTexCoordOffset(u));
      }
    }
    out->setStream(k, {q.Target->Buffer, q.Offset, q.ValueType, q.ComponentCount, 0, stride});
  }
  // Vertex count and order are unchanged, so the input's indices remain valid and its primitive
  // stream is shared instead of converted.
  return new scene::CMeshBuffer(out, input->getPrimitiveStream(), input->getFlags());
}

}  // namespace orvane::core
