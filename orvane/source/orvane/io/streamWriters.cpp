// The binary vertex and index writers. Vertices are interleaved into a staging
// block and go to the file a block at a time: the bytes are those of writing
// each component in turn with zero padding, without a write call per value.
#include "orvane/io/streamWriters.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "orvane/os.h"
#include "tbx/core/assert.h"

namespace orvane::io {
namespace {

// Writes vertex streams and index buffers to a file, with an optional header and optional byte
// swapping. writeVertexStreams and writePrimitiveStream check their input and map the buffers
// first, then write the header, then the data, so refused input leaves the file untouched. Both
// return the header's size in bytes, without the data, or STREAM_WRITE_FAILED. planStreams lays
// out the vertex and copyStream fills it, while writeIndices converts indices from source to
// target type. Data that needs no conversion goes straight from the mapped buffer; the rest passes
// through a staging block, normally of at most this size.
constexpr u32 kStagingBytes = 16 * 1024;

// Adds 3 and clears the two low bits, which rounds up to a multiple of four: 12 stays 12, 13
// becomes 16.
u32 alignUp4(u32 value) { return (value + 3u) & ~3u; }

void reverseBytes(u8* bytes, u32 size) { std::reverse(bytes, bytes + size); }

// Header values in the file's byte order.
class CHeaderBytes {
 public:
  explicit CHeaderBytes(bool swap) : mSwap(swap) {}
  // T decides how many bytes go out, so the casts at the calls are part of the file layout:
  // put(u16(x)) adds two bytes. Values follow each other without padding.
  template <class T>
  void put(T value) {
    u8 bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if (mSwap) reverseBytes(bytes, sizeof(T));
    mBytes.insert(mBytes.end(), bytes, bytes + sizeof(T));
  }
  void putVector(const core::vector3df& v) {
    put(v.X);
    put(v.Y);
    put(v.Z);
  }
  const std::vector<u8>& bytes() const { return mBytes; }

 private:
  bool mSwap;
  // Gathering the header in memory lets it go out in one writeAll call and gives the length that
  // the writers return.
  std::vector<u8> mBytes;
};

// Pieces are capped at 0x40000000 bytes so that each fits both the u32 size and the s32 result it
// is compared with. A short write counts as failure; a size of 0 succeeds without calling the
// file.
bool writeAll(IWriteFile* file, const void* bytes, size_t size) {
  const u8* p = static_cast<const u8*>(bytes);
  while (size > 0) {
    const u32 piece = u32(std::min<size_t>(size, 0x40000000u));
    if (file->write(p, piece) != s32(piece)) return false;
    p += piece;
    size -= piece;
  }
  return true;
}

// Returns the failure value after logging, so a caller can report and leave in one statement.
u32 failWrite(IWriteFile* file) {
  os::logf(ELL_ERROR, "Could not write to \"%s\".", file->getFileName());
  return STREAM_WRITE_FAILED;
}

// first and last as the writers take them: the "all" values and clamping to
// count, a first past last giving an empty range at first.
void resolveRange(u32 count, u32& first, u32& last) {
  // With a count of 100, first 120 and last 50 become 100 and 50, and the final step lifts last to
  // 100. Afterwards first <= last <= count holds, so last - first cannot wrap.
  first = first == STREAM_RANGE_ALL ? 0 : std::min(first, count);
  last = last == STREAM_RANGE_ALL ? count : std::min(last, count);
  if (last < first) last = first;
}

// One stream's place in the interleaved vertex and where its data is read.
struct SStreamPlan {
  // Null until writeVertexStreams points it at the first vertex wanted; it then moves on after
  // each staging block.
  const u8* Source = nullptr;
  u32 Offset = 0;
  u32 ComponentCount = 0;
  u32 ComponentSize = 0;
  // The distance between vertices in the source buffer, which may differ from the stride written
  // out.
  u32 SourceStride = 0;
};

// Whole elements of a size known at compile time: the copy is a move or two,
// not a call.
template <u32 Bytes>
void copyFixed(u8* out, u32 outStride, const u8* in, u32 inStride, u32 count) {
  for (u32 v = 0; v < count; ++v, out += outStride, in += inStride) std::memcpy(out, in, Bytes);
}

// Reverses the bytes inside each component while the components keep their order. For Size 4 and
// component 1, out[4] takes in[7] and out[7] takes in[4]. The two ranges must not overlap, as
// bytes are still read after others have been written.
template <u32 Size>
void copySwapped(u8* out, u32 outStride, const u8* in, u32 inStride, u32 count, u32 components) {
  for (u32 v = 0; v < count; ++v, out += outStride, in += inStride)
    for (u32 c = 0; c < components; ++c)
      for (u32 b = 0; b < Size; ++b) out[c * Size + b] = in[c * Size + Size - 1 - b];
}

void copyStream(const SStreamPlan& plan, u8* out, u32 outStride, u32 count, bool swap) {
  const u8* in = plan.Source;
  const u32 inStride = plan.SourceStride;
  // The choice goes by component size, not by the size of the whole element, because byte order
  // applies to each component. One-byte components have none and take the plain copy below even
  // when swap is set.
  if (swap && plan.ComponentSize == 2) return copySwapped<2>(out, outStride, in, inStride, count, plan.ComponentCount);
  if (swap && plan.ComponentSize == 4) return copySwapped<4>(out, outStride, in, inStride, count, plan.ComponentCount);
  const u32 bytes = plan.ComponentSize * plan.ComponentCount;
  switch (bytes) {
    case 1: return copyFixed<1>(out, outStride, in, inStride, count);
    case 2: return copyFixed<2>(out, outStride, in, inStride, count);
    case 3: return copyFixed<3>(out, outStride, in, inStride, count);
    case 4: return copyFixed<4>(out, outStride, in, inStride, count);
    case 6: return copyFixed<6>(out, outStride, in, inStride, count);
    case 8: return copyFixed<8>(out, outStride, in, inStride, count);
    case 12: return copyFixed<12>(out, outStride, in, inStride, count);
    case 16: return copyFixed<16>(out, outStride, in, inStride, count);
    default:
      for (u32 v = 0; v < count; ++v, out += outStride, in += inStride) std::memcpy(out, in, bytes);
  }
}

// Each stream's place in the interleaved vertex, into plans when given;
// answers the stride, or STREAM_WRITE_FAILED for a component type outside
// the known ones.
u32 planStreams(const video::CVertexStreams& streams, SStreamPlan* plans) {
  u32 end = 0;
  for (u32 i = 0; i < streams.getStreamCount(); ++i) {
    const video::SVertexStreamEntry& entry = streams.getStream(i);
    TBX_ASSERT_MSG(entry.ValueType < video::EVAVT_COUNT, "component type %u of stream %u", entry.ValueType, i);
    if (entry.ValueType >= video::EVAVT_COUNT) return STREAM_WRITE_FAILED;
    SStreamPlan plan;
    plan.ComponentSize = video::getVertexAttributeValueTypeSize(entry.ValueType);
    plan.ComponentCount = entry.ArraySize;
    plan.SourceStride = entry.Stride;
    // Each stream starts at a multiple of four. Three 4-byte components followed by three 1-byte
    // components get offsets 0 and 12; the data ends at 15 and the stride becomes 16.
    plan.Offset = alignUp4(end);
    end = plan.Offset + plan.ComponentCount * plan.ComponentSize;
    // A caller that passes plans must provide room for every stream; getWrittenVertexSize passes
    // null because it needs only the stride.
    if (plans) plans[i] = plan;
  }
  return alignUp4(end);
}

template <class T>
T swapped(T value) {
  u8 bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  reverseBytes(bytes, sizeof(T));
  std::memcpy(&value, bytes, sizeof(T));
  return value;
}

}  // namespace

// The result 0 stands both for a set without streams and for an unknown component type, so a
// caller cannot tell the two apart.
u32 getWrittenVertexSize(const video::CVertexStreams& streams) {
  if (streams.getStreamCount() == 0) return 0;
  const u32 stride = planStreams(streams, nullptr);
  return stride == STREAM_WRITE_FAILED ? 0 : stride;
}

// source refers to the caller's own pointer and moves on by stride, not by count * size, even
// after a failed write. Three 4-byte elements with a stride of 32 write 12 bytes and advance the
// pointer by 32.
bool writeArray(IWriteFile* file, const u8*& source, u32 count, u32 size, bool swap, u32 stride) {
  TBX_ASSERT_MSG(size == 1 || size == 2 || size == 4 || size == 8, "element size %u", size);
  bool ok = true;
  if (!swap || size == 1) {
    ok = writeAll(file, source, size_t(count) * size);
  } else {
    // The source is const, so each element is reversed in this copy; eight bytes hold the largest
    // size the assertion allows.
    u8 element[8];
    for (u32 i = 0; i < count && ok; ++i) {
      std::memcpy(element, source + size_t(i) * size, size);
      reverseBytes(element, size);
      ok = writeAll(file, element, size);
    }
  }
  source += stride;
  return ok;
}

template <class Source, class Target>
bool writeIndices(IWriteFile* file, const void* indices, u32 first, u32 last, u8 flags) {
  // An empty range counts as success. It has to leave here, because the minimum search below would
  // otherwise dereference the end of an empty range.
  if (last <= first) return true;
  const Source* in = static_cast<const Source*>(indices) + first;
  const u32 count = last - first;
  const bool swap = (flags & ESWF_SWAP) != 0 && sizeof(Target) > 1;
  const bool rebase = (flags & ESWF_REBASE) != 0;
  if (sizeof(Source) == sizeof(Target) && !swap && !rebase) return writeAll(file, in, size_t(count) * sizeof(Source));

  // The minimum is taken over the whole range before it is split into blocks, so every block
  // subtracts the same base: 500, 502, 501 go out as 0, 2, 1.
  const Source base = rebase ? *std::min_element(in, in + count) : Source(0);
  constexpr u32 kChunk = kStagingBytes / sizeof(Target);
  std::unique_ptr<Target[]> staging(new Target[std::min(count, kChunk)]);
  for (u32 done = 0; done < count;) {
    const u32 n = std::min(count - done, kChunk);
    for (u32 i = 0; i < n; ++i) {
      // Subtracting before narrowing lets large indices fit a small type: 70000 with base 69000
      // becomes 1000 in 16 bits. Without a rebase, 70000 keeps only its low 16 bits and goes out
      // as 4464.
      const Target value = static_cast<Target>(in[done + i] - base);
      staging[i] = swap ? swapped(value) : value;
    }
    if (!writeAll(file, staging.get(), size_t(n) * sizeof(Target))) return false;
    done += n;
  }
  return true;
}

// The template body lives here, so these instantiations are what code seeing only a declaration
// links to. A new index type needs its pairs here and in the writers table below.
template bool writeIndices<u8, u8>(IWriteFile*, const void*, u32, u32, u8);
template bool writeIndices<u8, u16>(IWriteFile*, const void*, u32, u32, u8);
template bool writeIndices<u8, u32>(IWriteFile*, const void*, u32, u32, u8);
template bool writeIndices<u16, u8>(IWriteFile*, const void*, u32, u32, u8);
template bool writeIndices<u16, u16>(IWriteFile*, const void*, u32, u32, u8);
template bool writeIndices<u16, u32>(IWriteFile*, const void*, u32, u32, u8);
template bool writeIndices<u32, u8>(IWriteFile*, const void*, u32, u32, u8);
template bool writeIndices<u32, u16>(IWriteFile*, const void*, u32, u32, u8);
template bool writeIndices<u32, u32>(IWriteFile*, const void*, u32, u32, u8);

u32 writeVertexStreams(const video::CVertexStreamsPtr& streams, const IWriteFilePtr& file, u8 flags, u32 first,
                       u32 last) {
  TBX_ASSERT(streams && file);
  if (!streams || !file) return STREAM_WRITE_FAILED;
  const u32 streamCount = streams->getStreamCount();
  TBX_ASSERT_MSG(streamCount > 0, "a vertex-stream set without streams");
  if (streamCount == 0) return STREAM_WRITE_FAILED;

  const bool swap = (flags & ESWF_SWAP) != 0;
  resolveRange(streams->getVertexCount(), first, last);
  // False for a layout-only call or an empty range. No buffer is then checked or mapped, and the
  // header, if asked for, is the only output.
  const bool writeData = (flags & ESWF_LAYOUT_ONLY) == 0 && last > first;

  std::vector<SStreamPlan> plans(streamCount);
  const u32 stride = planStreams(*streams, plans.data());
  if (stride == STREAM_WRITE_FAILED) return STREAM_WRITE_FAILED;
  const SStreamPlan& lastPlan = plans.back();
  // Offsets grow with the stream index, so the last stream ends the vertex. Unlike stride, end
  // leaves out trailing padding: a single stream of three 1-byte components has end 3 and stride
  // 4.
  const u32 end = lastPlan.Offset + lastPlan.ComponentCount * lastPlan.ComponentSize;

  // Every buffer stays mapped until the writer returns.
  std::vector<std::unique_ptr<video::SMappedConstBuffer>> mappings;
  if (writeData) {
    for (u32 i = 0; i < streamCount; ++i) {
      const video::SVertexStreamEntry& entry = streams->getStream(i);
      if (!entry.coversVertices(first, last)) {
        os::logf(ELL_ERROR, "Vertex stream %u (%s) does not hold vertices %u to %u: nothing written.", i,
                 video::getVertexAttributeName(u8(entry.AttributeId)), first, last);
        return STREAM_WRITE_FAILED;
      }
      mappings.emplace_back(new video::SMappedConstBuffer(entry.Buffer, 0, entry.Buffer->getSize()));
      if (!mappings.back()->getData()) {
        os::logf(ELL_ERROR, "Vertex stream %u cannot be read: nothing written.", i);
        return STREAM_WRITE_FAILED;
      }
      // The mapping starts at byte 0 of the buffer, so the stream's offset is added here. The
      // product is taken in 64 bits: stride 32 times vertex 200000000 is 6400000000, more than a
      // u32 holds.
      plans[i].Source = static_cast<const u8*>(mappings.back()->getData()) + entry.Offset + u64(entry.Stride) * first;
    }
  }

  u32 headerBytes = 0;
  if (flags & ESWF_HEADER) {
    CHeaderBytes header(swap);
    header.put(streamCount);
    for (u32 i = 0; i < streamCount; ++i) {
      const video::SVertexStreamEntry& entry = streams->getStream(i);
      header.put(plans[i].Offset);
      header.put(u16(entry.AttributeId));
      header.put(u16(entry.ValueType));
      if (swap) {
        header.put(u16(entry.ArraySize));
      } else {
        header.put(entry.ArraySize);
        header.put(entry.Flags);
      }
      header.put(u16(stride));
    }
    const video::SScaleOffset& position = streams->getPositionScaleOffset();
    header.putVector(position.Scale);
    header.putVector(position.Offset);
    for (u32 t = 0; t < streams->getTexCoordStreamCount(); ++t) {
      header.putVector(streams->getTexCoordScale(t));
      header.putVector(streams->getTexCoordOffset(t));
    }
    header.put(last - first);
    if (!writeAll(file.get(), header.bytes().data(), header.bytes().size())) return failWrite(file.get());
    headerBytes = u32(header.bytes().size());
  }
  if (!writeData) return headerBytes;

  // Streams of one buffer held exactly as they go out (same stride, same
  // places, no padding): the vertices are written as they are held.
  bool asHeld = !swap && end == stride;
  const video::SVertexStreamEntry& firstEntry = streams->getStream(0);
  for (u32 i = 0; i < streamCount && asHeld; ++i) {
    const video::SVertexStreamEntry& entry = streams->getStream(i);
    // Each stream must begin where the previous one ends, in the written vertex and in the buffer
    // alike. With streams of 12 and 4 bytes, the second must lie 12 bytes after the first. Gaps
    // rule out the direct write because the buffer may hold anything there, while written padding
    // is zero.
    const u32 packedEnd = i == 0 ? 0 : plans[i - 1].Offset + plans[i - 1].ComponentCount * plans[i - 1].ComponentSize;
    asHeld = entry.Buffer == firstEntry.Buffer && entry.Stride == stride && plans[i].Offset == packedEnd &&
             u64(entry.Offset) == u64(firstEntry.Offset) + plans[i].Offset;
  }
  if (asHeld) {
    // The first stream's pointer already stands at vertex first, and the streams lie back to back,
    // so one run covers them all.
    if (!writeAll(file.get(), plans[0].Source, size_t(last - first) * stride)) return failWrite(file.get());
    return headerBytes;
  }

  // Padding bytes sit at the same places in every vertex: zeroed once, never
  // overwritten. Room for the vertices written, up to a staging block.
  const u32 perChunk = std::max(1u, std::min(last - first, kStagingBytes / stride));
  // A stride of 32 gives 16384 / 32 = 512 vertices a block. A stride above 16384 would give 0,
  // which the lower bound raises to 1, so the block then grows to one whole vertex.
  std::vector<u8> staging(size_t(perChunk) * stride, 0);
  for (u32 done = first; done < last;) {
    const u32 n = std::min(last - done, perChunk);
    for (SStreamPlan& plan : plans) {
      copyStream(plan, staging.data() + plan.Offset, stride, n, swap);
      // plan is a reference, so the advance carries over and the next block continues where this
      // one stopped.
      plan.Source += u64(plan.SourceStride) * n;
    }
    if (!writeAll(file.get(), staging.data(), size_t(n) * stride)) return failWrite(file.get());
    done += n;
  }
  return headerBytes;
}

u32 writePrimitiveStream(const video::CPrimitiveStream& stream, const video::CPrimitiveStream& target,
                         const IWriteFilePtr& file, u8 flags, u32 first, u32 last) {
  TBX_ASSERT(file);
  if (!file) return STREAM_WRITE_FAILED;
  const u16 targetType = target.getIndexType();
  const video::IBufferPtr& buffer = stream.getIndexBuffer();
  // A missing or empty index buffer is not an error: the header can still be written and the data
  // is skipped.
  const bool writeData = (flags & ESWF_LAYOUT_ONLY) == 0 && buffer && buffer->getSize() > 0;

  const u16 sourceType = stream.getIndexType();
  const void* indices = nullptr;
  // Declared outside the block below so that the mapping, and with it the indices pointer, lasts
  // until the indices are written.
  std::unique_ptr<video::SMappedConstBuffer> mapping;
  if (writeData) {
    TBX_ASSERT_MSG(sourceType != video::EIT_NONE && targetType != video::EIT_NONE, "index type 255");
    TBX_ASSERT_MSG(targetType <= video::EIT_32BIT, "target index type %u", targetType);
    // Both types later serve as subscripts into the writers table, so they are checked before any
    // data is handled. A call that writes no data skips this check.
    if (sourceType > video::EIT_32BIT || targetType > video::EIT_32BIT) return STREAM_WRITE_FAILED;
    resolveRange(stream.getIndexCount(), first, last);
    // Clamping to the index count does not prove that the buffer is that long, so the bytes are
    // checked as well: a last of 3000 with 2-byte indices needs 6000 bytes.
    if (u64(last) * video::getIndexTypeSize(sourceType) > buffer->getSize()) {
      os::logf(ELL_ERROR, "The index buffer does not hold indices %u to %u: nothing written.", first, last);
      return STREAM_WRITE_FAILED;
    }
    mapping.reset(new video::SMappedConstBuffer(buffer, 0, buffer->getSize()));
    indices = mapping->getData();
    if (!indices) {
      os::log("The index buffer cannot be read: nothing written.", ELL_ERROR);
      return STREAM_WRITE_FAILED;
    }
  }

  u32 headerBytes = 0;
  if (flags & ESWF_HEADER) {
    const bool layoutOnly = (flags & ESWF_LAYOUT_ONLY) != 0;
    const u32 count = stream.getIndexCount();
    CHeaderBytes header((flags & ESWF_SWAP) != 0);
    header.put(u32(stream.getPrimitiveType()));
    header.put(u32(targetType));
    // A layout-only header keeps all its fields, with zeros for the counts and vertex bounds, so
    // the later fields stay in place.
    header.put(layoutOnly ? 0u : count);
    header.put(layoutOnly ? 0u : video::getPrimitiveCount(stream.getPrimitiveType(), count));
    header.put(layoutOnly ? 0u : stream.getFirstVertex());
    header.put(layoutOnly ? 0u : stream.getVertexEnd());
    if (!writeAll(file.get(), header.bytes().data(), header.bytes().size())) return failWrite(file.get());
    headerBytes = u32(header.bytes().size());
  }
  if (!writeData) return headerBytes;

  using Writer = bool (*)(IWriteFile*, const void*, u32, u32, u8);
  // Rows are the source type and columns the target type, both in order of width. The table relies
  // on the index types being numbered 0 to 2 in that order.
  static const Writer writers[3][3] = {
      {writeIndices<u8, u8>, writeIndices<u8, u16>, writeIndices<u8, u32>},
      {writeIndices<u16, u8>, writeIndices<u16, u16>, writeIndices<u16, u32>},
      {writeIndices<u32, u8>, writeIndices<u32, u16>, writeIndices<u32, u32>},
  };
  if (!writers[sourceType][targetType](file.get(), indices, first, last, flags)) return failWrite(file.get());
  return headerBytes;
}

}  // namespace orvane::io
