// Coordinate-system influences: per channel (position, rotation, scale) the
// share of the emitter's current transformation in where a particle is
// drawn (local weight 1) against its birth frame (0), over its life.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/container/small_vector.hpp>
#include <boost/intrusive_ptr.hpp>

#include "orvane/io/CAttributes.h"

class CMemoryStream;

namespace cindel {

class CPSAnim_CSInfluences {
 public:
  enum EChannel { CHANNEL_POSITION = 0, CHANNEL_ROTATION = 1, CHANNEL_SCALE = 2, CHANNEL_COUNT = 3 };

  // Every channel one key: time 0, weight 0.
  CPSAnim_CSInfluences();

  // Back to the state of a new one, keeping the memory of the channels.
  void reset();

  // Channels and keys out of range are ignored (getters answer 0).
  int32_t getNumKeys(int32_t channel) const;
  // A count of 0 or less is no keys; new keys are time 0, weight 0.
  void setNumKeys(int32_t channel, int32_t count);
  float getKeyTime(int32_t channel, int32_t key) const;
  // Clamped to 0..1.
  void setKeyTime(int32_t channel, int32_t key, float time);
  float getLocalWeight(int32_t channel, int32_t key) const;
  // Clamped to 0..1.
  void setLocalWeight(int32_t channel, int32_t key, float weight);
  void copyFrom(const CPSAnim_CSInfluences& other);

  // Only the outputs given are computed; the first channel that yields a
  // weight ends the evaluation. When none does, each output asked for takes
  // its channel's first weight (0 for a channel without keys).
  void evaluate(float t, float* position, float* rotation, float* scale) const;
  // Whether the position weight changes over a life: only with two keys or
  // more; with fewer every t gives the same weight.
  bool positionWeightVaries() const { return m_channels[CHANNEL_POSITION].keys.size() >= 2; }

  void serializeAttributes(const boost::intrusive_ptr<orvane::io::CAttributes>& out) const;
  // Each channel found by its count attribute; a missing one has no keys, a
  // negative count or one beyond the attributes left is refused with an
  // error line (no keys).
  void deserializeAttributes(const boost::intrusive_ptr<orvane::io::CAttributes>& in);
  void serialize(CMemoryStream& out) const;
  // False when the body was short, held values that are not finite or a key
  // count beyond the data (refused: no keys).
  bool deserialize(CMemoryStream& in);

 private:
  struct SKey {
    float time = 0.0f;
    float weight = 0.0f;
  };
  // Room for two keys in place: most channels hold one or two, and an
  // emitter's influences then take no memory of their own.
  struct SChannel {
    boost::container::small_vector<SKey, 2> keys;
  };
  bool hasKey(int32_t channel, int32_t key) const;

  SChannel m_channels[CHANNEL_COUNT];
};

}  // namespace cindel
