// Single-instance registration of the io layer's Fs.
#include "tbx/io/fs.h"

#include "tbx/core/assert.h"

namespace tbx {

namespace {
Fs* sFs = nullptr;
}

Fs::Fs() {
  TBX_ASSERT(sFs == 0);
  sFs = this;
}

Fs::~Fs() {
  if (sFs == this) sFs = nullptr;
}

Fs* GetFs() { return sFs; }

}  // namespace tbx
