// Event throughput: sending to a few receivers, and posting followed by the
// per-frame dispatch of the queue.
#include <benchmark/benchmark.h>

#include "tbx/core/event.h"

namespace {

class Sink : public tbx::EventReceiver {
 public:
  bool OnEvent(const tbx::CoreEvent& event) override {
    mCount += event.mType;
    benchmark::DoNotOptimize(mCount);
    return false;
  }

 private:
  uint64_t mCount = 0;
};

// Four receivers: two take every type, one only mouse buttons, one only keys.
struct Setup {
  Setup() {
    manager.AddEventReceiver(&all[0], 300);
    manager.AddEventReceiver(&all[1], 200);
    manager.AddEventReceiver(&buttons, 200, {tbx::IET_MOUSE_BTN_DOWN, tbx::IET_MOUSE_BTN_UP});
    manager.AddEventReceiver(&keys, 100, {tbx::IET_KEY_PRESSED, tbx::IET_KEY_RELEASED});
  }
  tbx::EventManager manager;
  Sink all[2];
  Sink buttons;
  Sink keys;
};

void BM_SendEvent(benchmark::State& state) {
  Setup setup;
  tbx::MouseEvent event(tbx::IET_MOUSE_BTN_DOWN);
  event.mPosition = tbx::Point16(10, 20);
  for (auto _ : state) setup.manager.SendEvent(event);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendEvent);

void BM_PostAndDispatch(benchmark::State& state) {
  Setup setup;
  const int perFrame = static_cast<int>(state.range(0));
  tbx::MouseEvent event(tbx::IET_MOUSE_MOVED);
  event.mPosition = tbx::Point16(10, 20);
  for (auto _ : state) {
    for (int i = 0; i < perFrame; ++i) setup.manager.PostEvent(event);
    setup.manager.DispatchQueuedEvents();
  }
  state.SetItemsProcessed(state.iterations() * perFrame);
}
BENCHMARK(BM_PostAndDispatch)->Arg(1)->Arg(64)->Arg(1024);

}  // namespace
