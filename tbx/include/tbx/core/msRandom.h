// The pseudo-random generator of the C runtime the original ran on:
// state = state * 214013 + 2531011 (mod 2^32), rand() = (state >> 16) & 0x7FFF.
// Every random sequence the system derives from rand() comes from here, so
// it is the same on every platform.
#pragma once

#include <cstdint>

namespace tbx {

class MsRandom {
 public:
  static constexpr uint32_t kMultiplier = 214013u;
  static constexpr uint32_t kIncrement = 2531011u;
  // The largest value Next answers (RAND_MAX of that runtime).
  static constexpr int kMax = 0x7FFF;

  explicit constexpr MsRandom(uint32_t seed = 1) : mState(seed) {}

  void Seed(uint32_t seed) { mState = seed; }
  uint32_t GetState() const { return mState; }

  // Advances and answers the raw 32-bit state.
  uint32_t NextState() {
    mState = Step(mState);
    return mState;
  }
  // Advances and answers a value in [0, 32767], as rand() did.
  int Next() { return static_cast<int>((NextState() >> 16) & kMax); }

  static constexpr uint32_t Step(uint32_t state) { return state * kMultiplier + kIncrement; }

 private:
  uint32_t mState;
};

// rand() and srand() of that runtime: the state is per thread, as it was
// there, and a thread's first MsRand without MsSrand runs from seed 1.
int MsRand();
void MsSrand(uint32_t seed);

}  // namespace tbx
