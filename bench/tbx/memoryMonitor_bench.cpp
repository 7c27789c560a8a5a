// The memory monitor's costs: one million allocation reports and releases on
// one heap against inserting and erasing the same keys in a plain std::map,
// and the client's tag report over 10,000 tags.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tbx/debugger/memoryMonitor.h"

namespace {

constexpr int kBlocks = 1000000;
constexpr int kTags = 10000;

// Block addresses 16 bytes apart, in a fixed shuffled order.
const std::vector<uint64_t>& Addresses() {
  static const std::vector<uint64_t> addresses = [] {
    std::vector<uint64_t> a(kBlocks);
    for (int i = 0; i < kBlocks; ++i) a[static_cast<size_t>(i)] = 0x10000000ull + 16ull * static_cast<uint64_t>(i);
    std::mt19937 random(85);
    std::shuffle(a.begin(), a.end(), random);
    return a;
  }();
  return addresses;
}

void BM_MemoryMonitorAllocFree(benchmark::State& state) {
  const std::vector<uint64_t>& addresses = Addresses();
  for (auto _ : state) {
    state.PauseTiming();
    auto* monitor = new tbx::debugger::MemoryMonitor();
    monitor->PushTag("bench");
    state.ResumeTiming();
    tbx::debugger::MemoryAllocation allocation;
    allocation.size = 32;
    allocation.source = "bench.cpp";
    for (uint64_t address : addresses) {
      allocation.address = address;
      monitor->OnAlloc(allocation);
    }
    for (uint64_t address : addresses) monitor->OnFree(address, 0);
    state.PauseTiming();
    delete monitor;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_MemoryMonitorAllocFree)->Unit(benchmark::kMillisecond);

// The same keys with a record of the same size in a plain map.
void BM_StdMapInsertErase(benchmark::State& state) {
  const std::vector<uint64_t>& addresses = Addresses();
  for (auto _ : state) {
    std::map<uint64_t, tbx::debugger::MemoryBlock> blocks;
    tbx::debugger::MemoryBlock block;
    block.size = 32;
    block.source = "bench.cpp";
    for (uint64_t address : addresses) blocks.emplace(address, block);
    for (uint64_t address : addresses) blocks.erase(address);
    benchmark::DoNotOptimize(blocks);
  }
  state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_StdMapInsertErase)->Unit(benchmark::kMillisecond);

// 10,000 tags under the root, each with a block; the report is built in full
// (no client is connected, so nothing leaves the process).
void BM_MemoryMonitorTagReport(benchmark::State& state) {
  std::vector<std::string> names;
  for (int i = 0; i < kTags; ++i) names.push_back("tag" + std::to_string(i));
  tbx::debugger::MemoryMonitor monitor;
  tbx::debugger::MemoryAllocation allocation;
  allocation.size = 64;
  for (int i = 0; i < kTags; ++i) {
    monitor.PushTag(names[static_cast<size_t>(i)].c_str());
    allocation.address = 0x1000 + 16ull * static_cast<uint64_t>(i);
    monitor.OnAlloc(allocation);
    monitor.PopTag();
  }
  for (auto _ : state) monitor.SendTagReport();
  state.SetItemsProcessed(state.iterations() * kTags);
}
BENCHMARK(BM_MemoryMonitorTagReport)->Unit(benchmark::kMicrosecond);

}  // namespace
