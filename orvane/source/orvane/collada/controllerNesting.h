// How deep controllers build one another: a skin or a morph whose source is
// another controller builds that one first. A chain deeper than the limit,
// or one that leads back to itself, is refused rather than built forever.
#pragma once

namespace orvane::collada {

constexpr int kMaxControllerNesting = 8;

class SControllerNestingScope {
 public:
  SControllerNestingScope() { ++depth(); }
  ~SControllerNestingScope() { --depth(); }
  SControllerNestingScope(const SControllerNestingScope&) = delete;
  SControllerNestingScope& operator=(const SControllerNestingScope&) = delete;

  // True when one more controller may not be built on this thread.
  static bool isTooDeep() { return depth() >= kMaxControllerNesting; }

 private:
  static int& depth() {
    static thread_local int nesting = 0;
    return nesting;
  }
};

}  // namespace orvane::collada
