// One benchmark set-up alive at a time: the editor's managers, the engine
// device's framework application and the test window's are single-instance
// objects, so two set-ups holding them may not live at once. A set-up that
// the benchmarks of one file share (too dear to make for every run) is kept
// here until a set-up of another kind is made; every set-up derives from
// SBenchSetUp, whose constructor ends the kept one first.
#pragma once

#include <memory>

namespace lanthorn::bench {

namespace detail {

struct SKeptBase {
  virtual ~SKeptBase() = default;
};

template <class T>
struct SKept final : SKeptBase {
  T setUp;
};

// Never destroyed: the set-up kept last is let go with the process, not
// ended during static destruction, when the singletons and the framework
// application it holds may already be gone.
inline std::unique_ptr<SKeptBase>& Kept() {
  static auto* kept = new std::unique_ptr<SKeptBase>();
  return *kept;
}

}  // namespace detail

inline void EndKeptSetUp() { detail::Kept().reset(); }

struct SBenchSetUp {
  SBenchSetUp() { EndKeptSetUp(); }
};

// The kept set-up of type T, made (after the kept one of any other type has
// ended) on first use.
template <class T>
T& KeptSetUp() {
  std::unique_ptr<detail::SKeptBase>& kept = detail::Kept();
  if (auto* same = dynamic_cast<detail::SKept<T>*>(kept.get())) return same->setUp;
  kept.reset();
  auto made = std::make_unique<detail::SKept<T>>();
  T& setUp = made->setUp;
  kept = std::move(made);
  return setUp;
}

}  // namespace lanthorn::bench
