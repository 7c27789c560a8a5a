// rand() and srand() of the original runtime, with its per-thread state.
#include "tbx/core/msRandom.h"

namespace tbx {
namespace {

thread_local MsRandom tRandom(1);

}  // namespace

int MsRand() { return tRandom.Next(); }

void MsSrand(uint32_t seed) { tRandom.Seed(seed); }

}  // namespace tbx
