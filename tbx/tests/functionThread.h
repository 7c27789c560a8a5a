// A framework thread running one function; its exit processing releases its
// thread-local values. The destructor waits for its end.
#pragma once

#include <functional>
#include <utility>

#include "tbx/core/thread.h"

namespace tbx_test {

class FunctionThread : public tbx::Thread {
 public:
  explicit FunctionThread(std::function<void()> f) : Thread(65536), mFunction(std::move(f)) {}
  ~FunctionThread() override { Join(); }
  void Run() override { mFunction(); }

 private:
  std::function<void()> mFunction;
};

}  // namespace tbx_test
