// The coordinate-system influences: keys, evaluation and stored forms.
#include "ParticlesSystem/Animation/CPSAnim_CSInfluences.h"

#include <algorithm>

#include "IO/MemoryStream.h"
#include "ParticlesSystem/EffectAxes.h"
#include "orvane/os.h"

namespace cindel {

namespace {
// Holds a list of time and weight keys for each of three channels, and turns them into influences
// for a given time. Edits go through index-checked setters that clamp to 0..1. The keys have two
// stored forms: an attribute list, where these names mark each channel's key count, and a byte
// stream, where the order of the channels alone tells them apart. Each pair of writer and reader
// must keep the same layout.
const char* const kCountNames[CPSAnim_CSInfluences::CHANNEL_COUNT] = {"CSInfluencesPosition", "CSInfluencesRotation",
                                                                       "CSInfluencesScale"};

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
}  // namespace

CPSAnim_CSInfluences::CPSAnim_CSInfluences() { reset(); }

void CPSAnim_CSInfluences::reset() {
  for (SChannel& channel : m_channels) {
    // Leaves exactly one default key rather than none, so evaluate has a weight to give.
    channel.keys.assign(1, SKey{});
  }
}

// The bounds test behind the key getters and setters: a bad index reads as 0 and writes nothing.
bool CPSAnim_CSInfluences::hasKey(int32_t channel, int32_t key) const {
  return channel >= 0 && channel < CHANNEL_COUNT && key >= 0 &&
         key < static_cast<int32_t>(m_channels[channel].keys.size());
}

int32_t CPSAnim_CSInfluences::getNumKeys(int32_t channel) const {
  if (channel < 0 || channel >= CHANNEL_COUNT) return 0;
  return static_cast<int32_t>(m_channels[channel].keys.size());
}

void CPSAnim_CSInfluences::setNumKeys(int32_t channel, int32_t count) {
  if (channel < 0 || channel >= CHANNEL_COUNT) return;
  // A negative count empties the channel. Growing keeps the present keys and appends default ones.
  const size_t size = static_cast<size_t>(std::max(count, 0));
  m_channels[channel].keys.resize(size);
}

float CPSAnim_CSInfluences::getKeyTime(int32_t channel, int32_t key) const {
  return hasKey(channel, key) ? m_channels[channel].keys[key].time : 0.0f;
}

// The key keeps its index and nothing is sorted. evaluate counts on times that rise with the
// index, so the caller has to keep them in order.
void CPSAnim_CSInfluences::setKeyTime(int32_t channel, int32_t key, float time) {
  if (hasKey(channel, key)) m_channels[channel].keys[key].time = Clamp01(time);
}

float CPSAnim_CSInfluences::getLocalWeight(int32_t channel, int32_t key) const {
  return hasKey(channel, key) ? m_channels[channel].keys[key].weight : 0.0f;
}

void CPSAnim_CSInfluences::setLocalWeight(int32_t channel, int32_t key, float weight) {
  if (hasKey(channel, key)) m_channels[channel].keys[key].weight = Clamp01(weight);
}

void CPSAnim_CSInfluences::copyFrom(const CPSAnim_CSInfluences& other) {
  for (int c = 0; c < CHANNEL_COUNT; ++c) m_channels[c] = other.m_channels[c];
}

void CPSAnim_CSInfluences::evaluate(float t, float* position, float* rotation, float* scale) const {
  float* outputs[CHANNEL_COUNT] = {position, rotation, scale};
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    // A null pointer means the caller does not want that channel.
    if (!outputs[c]) continue;
    const SChannel& channel = m_channels[c];
    const int32_t count = static_cast<int32_t>(channel.keys.size());
    // Interpolation needs two keys; a shorter channel is left to the loop at the end.
    if (count < 2) continue;
    int32_t j = -1;
    // Searching from the end finds the last key at or before t. With times 0.2, 0.5, 0.5 and t =
    // 0.5 it stops at index 2, the later of the equal pair.
    for (int32_t i = count - 1; i >= 0; --i) {
      if (channel.keys[i].time <= t) {
        j = i;
        break;
      }
    }
    if (j < 0) continue;
    // From the last key onwards its weight holds.
    if (j == count - 1) {
      *outputs[c] = channel.keys[j].weight;
    } else {
      // Weight 0 at time 0.2 and weight 1 at 0.6, asked at t = 0.3: step is 0.4, the fraction 0.1
      // / 0.4 = 0.25, and so is the result.
      const float step = channel.keys[j + 1].time - channel.keys[j].time;
      // Two keys at one time: the later one holds.
      *outputs[c] = step > 0.0f ? channel.keys[j].weight + (t - channel.keys[j].time) / step *
                                                           (channel.keys[j + 1].weight - channel.keys[j].weight)
                                : channel.keys[j + 1].weight;
    }
    return;
  }
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    // The constant case: the first key's weight whatever t is, or 0 for a channel without keys.
    if (outputs[c]) *outputs[c] = m_channels[c].keys.empty() ? 0.0f : m_channels[c].keys[0].weight;
  }
}

void CPSAnim_CSInfluences::serializeAttributes(const boost::intrusive_ptr<orvane::io::CAttributes>& out) const {
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    const SChannel& channel = m_channels[c];
    out->addInt(kCountNames[c], static_cast<int32_t>(channel.keys.size()));
    for (size_t key = 0; key < channel.keys.size(); ++key) {
      // Every key repeats the same two names, so they can be told apart only by their position
      // after the count.
      out->addFloat("Time", channel.keys[key].time);
      out->addFloat("WeightLocal", channel.keys[key].weight);
    }
  }
}

void CPSAnim_CSInfluences::deserializeAttributes(const boost::intrusive_ptr<orvane::io::CAttributes>& in) {
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    SChannel& channel = m_channels[c];
    channel.keys.clear();
    const int32_t at = in->findAttribute(kCountNames[c]);
    // A channel whose count is not in the attributes ends up without keys, not with the default
    // one.
    if (at < 0) continue;
    const int32_t count = in->getAttributeAsInt(at);
    // With the count at index 4 of 11 attributes, 6 follow, enough for 3 keys; a count of 4 is
    // refused. The product is taken in 64 bits so that a huge count cannot overflow past the
    // check.
    const int64_t left = static_cast<int64_t>(in->getAttributeCount()) - at - 1;
    if (count < 0 || static_cast<int64_t>(count) * 2 > left) {
      orvane::os::logf(orvane::ELL_ERROR, "%s %d refused: %lld attributes follow", kCountNames[c], count,
                       static_cast<long long>(left));
      continue;
    }
    for (int32_t key = 0; key < count; ++key) {
      // Key 0 lies at at + 1 and at + 2, key 1 at at + 3 and at + 4. Values that are not finite
      // become 0, but nothing is clamped to 0..1 as in the setters.
      const float time = FiniteOrZero(in->getAttributeAsFloat(at + 1 + 2 * key));
      channel.keys.push_back(SKey{time, FiniteOrZero(in->getAttributeAsFloat(at + 2 + 2 * key))});
    }
  }
}

void CPSAnim_CSInfluences::serialize(CMemoryStream& out) const {
  for (const SChannel& channel : m_channels) {
    out.WriteInt(static_cast<int32_t>(channel.keys.size()));
    for (size_t key = 0; key < channel.keys.size(); ++key) {
      out.WriteFloat(channel.keys[key].time);
      out.WriteFloat(channel.keys[key].weight);
    }
  }
}

bool CPSAnim_CSInfluences::deserialize(CMemoryStream& in) {
  CEffectBodyReader reader(in);
  // A key is a time and a weight. The count is checked against the bytes
  // left: the keys are decoded in place, a chunk at a time.
  constexpr int32_t kChunkKeys = 16;
  float chunk[2 * kChunkKeys];
  for (SChannel& channel : m_channels) {
    // 8 is the stored size of a key, two floats of 4 bytes, as serialize writes them.
    const int32_t count = reader.ReadCount(8, "coordinate-system influences");
    // default_init skips filling the new keys, since the loop below writes every one.
    channel.keys.resize(static_cast<size_t>(count), boost::container::default_init);
    if (count == 0) continue;
    const unsigned char* bytes = in.Advance(8 * count);
    SKey* keys = channel.keys.data();
    for (int32_t first = 0; first < count; first += kChunkKeys) {
      // 40 keys are decoded as 16, 16 and 8, so the fixed buffer is never exceeded.
      const int32_t n = std::min(count - first, kChunkKeys);
      reader.DecodeFloats(bytes + 8 * first, chunk, 2 * n);
      for (int32_t k = 0; k < n; ++k) keys[first + k] = SKey{chunk[2 * k], chunk[2 * k + 1]};
    }
  }
  // Checked once, after all channels. The old keys have been replaced by then, so a false result
  // does not mean the object is unchanged.
  return reader.Ok();
}

}  // namespace cindel
