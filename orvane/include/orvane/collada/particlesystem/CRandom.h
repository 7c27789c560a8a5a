// The two sources of variation of the particle systems: a per-system rand48
// generator and the engine-wide smooth-noise table read through per-system
// channel offsets.
#pragma once

#include <vector>

#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector3d.h"

namespace orvane::collada::ps {

// rand48: the 48-bit linear congruential generator of the drand48 family.
class CRandom {
 public:
  static constexpr u32 kDefaultSeed = 123456789u;

  // The seed that the next reseed uses; 0 asks for a fresh one every time.
  void setSeed(u32 seed) { mSeed = seed; }
  u32 getSeed() const { return mSeed; }
  // Restarts the sequence from the stored seed (0: the C library's rand()
  // plus 1, drawn anew; the stored seed stays 0).
  void reseed();

  void seed(u32 s) { mState = (static_cast<u64>(s) << 16) | 0x330Eu; }
  // The next 31-bit draw: bits 47 to 17 of the state.
  u32 next() {
    mState = (0x5DEECE66DULL * mState + 0xBu) & ((1ULL << 48) - 1);
    return static_cast<u32>(mState >> 17);
  }
  // 0 and 1 both reachable.
  f32 uniform01() { return static_cast<f32>(next() * mFactor); }
  f32 uniform(f32 a, f32 b) { return a + (b - a) * uniform01(); }
  // Three draws, taken in the order z, y, x.
  core::vector3df uniformVector() {
    core::vector3df v;
    v.Z = uniform01();
    v.Y = uniform01();
    v.X = uniform01();
    return v;
  }
  // Normally distributed with deviation sigma (polar method).
  f32 gaussian(f32 sigma) { return gaussianPair(sigma).X; }
  // x and y from one polar pair, z from another.
  core::vector3df gaussianVector(f32 sigma) {
    core::vector3df v = gaussianPair(sigma);
    v.Z = gaussian(sigma);
    return v;
  }

 private:
  // Both values of a polar pair in X and Y.
  core::vector3df gaussianPair(f32 sigma);

  u32 mSeed = kDefaultSeed;
  u64 mState = (static_cast<u64>(kDefaultSeed) << 16) | 0x330Eu;
  f64 mFactor = 1.0 / 2147483647.0;
};

// The smooth-noise table: 2000 floats, built once per run from a fixed seed.
inline constexpr u32 kNoiseTableSize = 2000;
const f32* getNoiseTable();

// Per-channel offsets into the noise table.
class CNoiseOffsets {
 public:
  CNoiseOffsets();

  // Grows the offsets to hold the channel; stores the value modulo 2000.
  void setOffset(u32 channel, f32 value);
  f32 getOffset(u32 channel) const { return channel < mOffsets.size() ? mOffsets[channel] : 0.0f; }

  // The table at (offset + t) × frequency, interpolated, in the table's range.
  f32 noise(u32 channel, f32 frequency, f32 t) const;
  f32 signedNoise(u32 channel, f32 frequency, f32 t, f32 amplitude) const {
    return 2.0f * amplitude * noise(channel, frequency, t) - amplitude;
  }
  core::vector3df vectorNoise(u32 firstChannel, const core::vector3df& frequencies, f32 t,
                              const core::vector3df& amplitudes) const {
    return core::vector3df(signedNoise(firstChannel, frequencies.X, t, amplitudes.X),
                           signedNoise(firstChannel + 1, frequencies.Y, t, amplitudes.Y),
                           signedNoise(firstChannel + 2, frequencies.Z, t, amplitudes.Z));
  }

 private:
  std::vector<f32> mOffsets;
};

}  // namespace orvane::collada::ps
