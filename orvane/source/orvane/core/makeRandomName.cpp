// Random names from one program-wide rand()-style generator.
#include "orvane/core/makeRandomName.h"

#include <atomic>

#include "tbx/core/msRandom.h"

namespace orvane::core {
namespace {

// Seeded 1, as the generator was on first use; advanced atomically so that
// names made on two threads never share a state.
std::atomic<u32> sState{1};

u32 nextState() {
  u32 state = sState.load(std::memory_order_relaxed);
  u32 next;
  do {
    next = tbx::MsRandom::Step(state);
  } while (!sState.compare_exchange_weak(state, next, std::memory_order_relaxed));
  return next;
}

}  // namespace

stringc makeRandomName(u32 length) {
  static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  stringc name(length, '0');
  for (u32 i = 0; i < length; ++i) name[i] = kAlphabet[nextState() % 62];
  return name;
}

}  // namespace orvane::core
