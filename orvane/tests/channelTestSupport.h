// Animation channels laid out in memory for the key code: one channel record
// with its sampler, target, default and encoding records and a key data table
// of a time source and a value source, all self-relative as in a document.
#pragma once

#include <cstring>
#include <vector>

#include "orvane/collada/CTrackHandler.h"
#include "orvane/collada/SCollada.h"
#include "resAccess.h"

namespace orvane::test {

// Input from which CChannelImage builds its bytes. Sampler 0's settings are direct members and
// later samplers go in `samplers`, so a default description still gives one sampler, with empty
// key data. A test changes only the fields it is about.
struct SChannelDesc {
  s32 kind = 1;
  u8 subId = 0;
  // Encoding record: present when `encoded`.
  bool encoded = false;
  u32 encodingWord = collada::EKE_FLOAT;
  std::vector<f32> scale{};
  std::vector<f32> offset{};
  // Default record: present when `defaulted`.
  bool defaulted = false;
  u32 mask = 15;
  u32 count = 0;
  std::vector<u8> defaultBytes{};
  // Sampler 0.
  u32 interpolation = 1;
  u32 timeType = 3;
  std::vector<u8> timeBytes{};
  u32 valueType = 6;
  u32 perKey = 1;
  std::vector<u8> valueBytes{};
  u16 byteOffset = 0;
  u16 stride = 4;
  u32 code = 0;  // sampler 0's code (texture transforms)
  // Samplers after the first, each with key times and values of its own.
  struct SSampler {
    // These samplers have no value type, component count or byte offset to set: the image writes 6
    // and 1 for the first two and leaves the offset zero.
    u32 code = 0;
    std::vector<u8> timeBytes{};
    std::vector<u8> valueBytes{};
    u32 timeType = 3;
    u32 interpolation = 1;
    u16 stride = 4;
  };
  std::vector<SSampler> samplers{};
};

// Copies the values as they lie in memory, in host byte order, so T must be trivially copyable.
// Two f32 values give 8 bytes.
template <typename T>
std::vector<u8> bytesOf(const std::vector<T>& values) {
  std::vector<u8> bytes(values.size() * sizeof(T));
  // An empty vector may have a null data(), which memcpy must not be given.
  if (!bytes.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// Lays the records out one after another in a buffer sized once in the constructor. It does not
// grow afterwards, so offsets and pointers into it stay good; view() and track() borrow it, and
// the image must outlive them.
class CChannelImage {
 public:
  // The buffer starts as zeros, so whatever is not written stays zero, including the references to
  // an encoding or default record that the description leaves out.
  explicit CChannelImage(const SChannelDesc& d) : mBytes(size(d), 0) {
    using namespace collada;
    // The channel has to be the first block taken: channel() and track() return the start of the
    // buffer as its address.
    const u32 channel = take(SAnimationChannel::kSize);
    const u32 samplerCount = 1 + static_cast<u32>(d.samplers.size());
    // The sampler records are taken as one block because the channel reaches them as an array,
    // through a count and a single reference.
    const u32 sampler = take(SChannelAccessor::kSize * samplerCount);
    array(channel + SAnimationChannel::kSamplers, samplerCount, sampler);
    put32(sampler + SChannelAccessor::kTargetCode, d.code);
    for (u32 s = 1; s < samplerCount; ++s) {
      const SChannelDesc::SSampler& e = d.samplers[s - 1];
      const u32 at = sampler + s * SChannelAccessor::kSize;
      put32(at + SChannelAccessor::kInterpolation, e.interpolation);
      put32(at + SChannelAccessor::kTimeType, e.timeType);
      put32(at + SChannelAccessor::kTargetCode, e.code);
      // Sampler s reads its times from table entry 2s and its values from 2s + 1; sampler 2 uses
      // entries 4 and 5. The table filled below must keep this order.
      put32(at + SChannelAccessor::kTimeSource, 2 * s);
      put32(at + SChannelAccessor::kValueType, 6);
      put32(at + SChannelAccessor::kComponentsPerKey, 1);
      put32(at + SChannelAccessor::kValueSource, 2 * s + 1);
      std::memcpy(&mBytes[at + SChannelAccessor::kStride], &e.stride, 2);
    }
    const u32 target = take(SChannelTarget::kSize);
    reference(channel + SAnimationChannel::kTarget, target);
    put32(target + SChannelTarget::kKind, static_cast<u32>(d.kind));
    mBytes[target + SChannelTarget::kSubId] = d.subId;
    if (d.encoded) {
      const u32 encoding = take(SChannelEncoding::kSize);
      reference(channel + SAnimationChannel::kEncoding, encoding);
      put32(encoding + SChannelEncoding::kWord, d.encodingWord);
      reference(encoding + SChannelEncoding::kScale, data(bytesOf(d.scale)));
      reference(encoding + SChannelEncoding::kOffset, data(bytesOf(d.offset)));
    }
    if (d.defaulted) {
      const u32 defaults = take(SChannelDefault::kSize);
      reference(channel + SAnimationChannel::kDefaultValue, defaults);
      put32(defaults + SChannelDefault::kComponentMask, d.mask);
      put32(defaults + SChannelDefault::kComponentCount, d.count);
      reference(defaults + SChannelDefault::kData, data(d.defaultBytes));
    }
    put32(sampler + SChannelAccessor::kInterpolation, d.interpolation);
    put32(sampler + SChannelAccessor::kTimeType, d.timeType);
    put32(sampler + SChannelAccessor::kTimeSource, 0);
    put32(sampler + SChannelAccessor::kValueType, d.valueType);
    put32(sampler + SChannelAccessor::kComponentsPerKey, d.perKey);
    put32(sampler + SChannelAccessor::kValueSource, 1);
    std::memcpy(&mBytes[sampler + SChannelAccessor::kByteOffset], &d.byteOffset, 2);
    std::memcpy(&mBytes[sampler + SChannelAccessor::kStride], &d.stride, 2);
    // Two entries per sampler, each a byte count followed by a reference to the bytes. The second
    // entry of a pair is written 8 bytes after the first.
    mTable = take(2 * samplerCount * SKeySource::kSize);
    for (u32 s = 1; s < samplerCount; ++s) {
      const SChannelDesc::SSampler& e = d.samplers[s - 1];
      const u32 entry = mTable + 2 * s * SKeySource::kSize;
      put32(entry, static_cast<u32>(e.timeBytes.size()));
      reference(entry + 4, data(e.timeBytes));
      put32(entry + 8, static_cast<u32>(e.valueBytes.size()));
      reference(entry + 12, data(e.valueBytes));
    }
    // Sampler 0's sources last, so that times() and values() are theirs.
    put32(mTable, static_cast<u32>(d.timeBytes.size()));
    // Times must be stored before values: data() remembers its last two blocks, and times() and
    // values() would change places otherwise.
    reference(mTable + 4, data(d.timeBytes));
    put32(mTable + 8, static_cast<u32>(d.valueBytes.size()));
    reference(mTable + 12, data(d.valueBytes));
    // The view ends at the bytes in use, not at the end of the buffer, so the spare room behind
    // the data is outside it.
    mSpan = {mBytes.data(), mBytes.data() + mUsed};
  }

  u8* channel() { return mBytes.data(); }
  const u8* keySources() const { return mBytes.data() + mTable; }
  u8* at(u32 offset) { return mBytes.data() + offset; }
  res::view view() const { return res::view(&mSpan, 1); }
  // Where the value bytes lie (the last block).
  u8* values() { return mBytes.data() + mValues; }
  u8* times() { return mBytes.data() + mTimes; }

  collada::STrack track(collada::STrackSampleCache* cache = nullptr) const {
    collada::STrack t;
    t.channel = mBytes.data();
    t.keySources = keySources();
    t.cache = cache;
    return t;
  }

 private:
  // The fixed 1024 bytes cover the records and padding of a one-sampler channel, and also the
  // scale, offset and default bytes, which are not counted separately. take() does not check the
  // limit, so longer arrays there need a larger allowance.
  static size_t size(const SChannelDesc& d) {
    size_t bytes = 1024 + d.timeBytes.size() + d.valueBytes.size();
    for (const SChannelDesc::SSampler& e : d.samplers)
      bytes += 64 + collada::SChannelAccessor::kSize + e.timeBytes.size() + e.valueBytes.size();
    return bytes;
  }
  // Returns the current position and moves on to the next multiple of 4. With 8 bytes used, taking
  // 5 returns 8 and leaves 16 used.
  u32 take(u32 size) {
    const u32 at = mUsed;
    mUsed = (mUsed + size + 3) & ~3u;
    return at;
  }
  u32 data(const std::vector<u8>& bytes) {
    // The 4 extra bytes give even an empty source a block and an offset of its own.
    const u32 at = take(static_cast<u32>(bytes.size()) + 4);
    if (!bytes.empty()) std::memcpy(&mBytes[at], bytes.data(), bytes.size());
    mTimes = mValues;
    mValues = at;
    return at;
  }
  void put32(u32 at, u32 value) { std::memcpy(&mBytes[at], &value, 4); }
  // The stored distance counts from the field itself: a field at 20 that refers to 52 holds 32.
  void reference(u32 field, u32 target) { put32(field, target - field); }
  void array(u32 field, u32 count, u32 first) {
    put32(field, count);
    // The reference follows the count and counts from its own place, so with the field at 8 and
    // the first element at 40 it holds 28.
    put32(field + 4, first - (field + 4));
  }

  std::vector<u8> mBytes;
  u32 mUsed = 0;
  u32 mTable = 0;
  u32 mTimes = 0;
  u32 mValues = 0;
  res::span mSpan;
};

}  // namespace orvane::test
