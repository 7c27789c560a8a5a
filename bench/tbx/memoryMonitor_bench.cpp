// The memory monitor's costs: one million allocation reports and releases on
// one heap against inserting and erasing the same keys in a plain std::map,
// the client's tag report over 10,000 tags, a leak scan of 100,000 blocks
// over a 1 MiB static range against one plain pass over the same words with a
// sorted address array, and a snapshot of 100,000 blocks.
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

constexpr size_t kScanBlocks = 100000;
constexpr size_t kStaticWords = (1u << 20) / 8;

// 100,000 blocks of 32 bytes in one arena, and a 1 MiB "static" range that
// names every block once, in a shuffled order, among words that are numbers
// no block has: a program without leaks.
struct LeakScene {
  LeakScene() : arena(kScanBlocks * 4 + 8), words(kStaticWords) {
    std::mt19937_64 random(108);
    for (size_t i = 0; i < kScanBlocks; ++i) addresses.push_back(reinterpret_cast<uint64_t>(&arena[4 + i * 4]));
    std::vector<uint64_t> shuffled = addresses;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (size_t i = 0; i < kStaticWords; ++i) words[i] = random() & 0xFFFFFFFFull;
    for (size_t i = 0; i < kScanBlocks; ++i) words[i * kStaticWords / kScanBlocks] = shuffled[i];
    tbx::debugger::MemoryAllocation allocation;
    allocation.size = 32;
    for (uint64_t address : addresses) {
      allocation.address = address;
      monitor.OnAlloc(allocation);
    }
  }
  std::vector<uint64_t> arena;
  std::vector<uint64_t> words;
  std::vector<uint64_t> addresses;  // ascending
  tbx::debugger::MemoryMonitor monitor;
};

LeakScene& GetLeakScene() {
  static LeakScene* scene = new LeakScene();
  return *scene;
}

void BM_MemoryLeakScan(benchmark::State& state) {
  LeakScene& scene = GetLeakScene();
  for (auto _ : state) {
    tbx::debugger::MemoryLeakDetector detector(scene.monitor);
    detector.SetStaticRange(reinterpret_cast<uintptr_t>(scene.words.data()),
                            reinterpret_cast<uintptr_t>(scene.words.data() + scene.words.size()));
    detector.Scan();
    benchmark::DoNotOptimize(detector.GetHeaps()[0].blocks.size());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kStaticWords));
}
BENCHMARK(BM_MemoryLeakScan)->Unit(benchmark::kMillisecond);

// One pass over the same words: in the blocks' span, a binary search in the
// sorted addresses.
void BM_PlainSortedMembershipPass(benchmark::State& state) {
  LeakScene& scene = GetLeakScene();
  const uint64_t lowest = scene.addresses.front();
  const uint64_t highest = scene.addresses.back() + 32;
  for (auto _ : state) {
    size_t hits = 0;
    for (uint64_t word : scene.words)
      if (word >= lowest && word < highest && std::binary_search(scene.addresses.begin(), scene.addresses.end(), word))
        ++hits;
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kStaticWords));
}
BENCHMARK(BM_PlainSortedMembershipPass)->Unit(benchmark::kMillisecond);

void BM_MemorySnapshot100k(benchmark::State& state) {
  LeakScene& scene = GetLeakScene();
  for (auto _ : state) scene.monitor.SendSnapshot("bench", true);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kScanBlocks));
}
BENCHMARK(BM_MemorySnapshot100k)->Unit(benchmark::kMillisecond);

}  // namespace
