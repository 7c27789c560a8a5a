// Task throughput on the director's one worker: tasks pushed from this thread
// in batches and run on the worker, measured from the first push to the last
// task's end; and the round trip of one task that the pusher waits for.
#include <atomic>

#include <benchmark/benchmark.h>

#include "tbx/task/task.h"
#include "tbx/task/taskDirector_impl.h"
#include "tbx/task/taskManager.h"

namespace {

struct Directed {
  Directed() { director.SetWorkerCount(1, tbx::TaskWorkerParams{}, 0); }
  tbx::TaskManager manager;
  tbx::TaskDirector<> director{manager};
};

void BM_PushToExecute(benchmark::State& state) {
  Directed directed;
  const int batch = static_cast<int>(state.range(0));
  std::atomic<int64_t> ran{0};
  int64_t pushed = 0;
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) {
      auto* task = new tbx::Task([&ran] { ran.fetch_add(1, std::memory_order_relaxed); }, true);
      task->SetGroup(tbx::task_detail::GrabGroup());
      directed.manager.Push(task, true);
    }
    pushed += batch;
    while (ran.load(std::memory_order_relaxed) != pushed) {
    }
  }
  state.SetItemsProcessed(pushed);
}
BENCHMARK(BM_PushToExecute)->Arg(1)->Arg(64)->Arg(1024)->UseRealTime();

void BM_PushAndWait(benchmark::State& state) {
  Directed directed;
  int counter = 0;
  for (auto _ : state) {
    auto* task = new tbx::Task([&counter] { ++counter; }, false);
    directed.manager.Push(task, true);
    task->Wait(0);
    delete task;
  }
  benchmark::DoNotOptimize(counter);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PushAndWait)->UseRealTime();

}  // namespace
