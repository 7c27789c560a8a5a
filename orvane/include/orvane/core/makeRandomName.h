// Random names for temporary files.
#pragma once

#include "orvane/core/orvaneString.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::core {

// n characters of "0-9A-Za-z", each picked by the next state of one
// program-wide rand()-style generator (seeded 1 on first use), taken as the
// unsigned state modulo 62.
stringc makeRandomName(u32 length);

}  // namespace orvane::core
