// The framework globals a benchmark's world works with: those already
// published when there are (the OpenGL benchmarks' window and the worlds some
// benchmarks keep to the end of the process hold theirs), else a set of its
// own, published for its life. Their members are single instances: two sets
// may never live at once.
#pragma once

#include <optional>

#include "tbx/app/globals.h"

namespace lanthorn::bench {

class CBenchGlobals {
 public:
  CBenchGlobals() {
    if (tbx::GetGlobals() != nullptr) return;
    mOwn.emplace();
    tbx::SetGlobals(&*mOwn);
  }
  ~CBenchGlobals() {
    if (mOwn && tbx::GetGlobals() == &*mOwn) tbx::SetGlobals(nullptr);
  }
  CBenchGlobals(const CBenchGlobals&) = delete;
  CBenchGlobals& operator=(const CBenchGlobals&) = delete;

  tbx::Globals* get() const { return tbx::GetGlobals(); }
  tbx::Globals* operator->() const { return get(); }

 private:
  std::optional<tbx::Globals> mOwn;
};

}  // namespace lanthorn::bench
