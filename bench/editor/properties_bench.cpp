// Creating and serialising properties from their definitions, against copying
// the same number of record bytes with memcpy.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "Components/BaseProperty.h"
#include "IO/MemoryStream.h"

namespace {

constexpr int kCount = 100000;

struct SDefinition {
  const char* type;
  const char* value;
  const char* flags;
};

const SDefinition kDefinitions[] = {
    {"int", "42", "READONLY"},         {"float", "2.5", ""},
    {"bool", "true", "SYNC_POSITION"}, {"vector3d", "1, 2, 3", "LABELS(x;y;z)"},
    {"quaternion", "0, 0, 0, 1", ""},  {"color", "10, 20, 30, 255", "DONT_EXPORT"},
};
constexpr int kKinds = sizeof(kDefinitions) / sizeof(kDefinitions[0]);

// Clear at the start of each pass keeps the stream to one pass's records, so GetSize after the
// loop is the size of one pass and is multiplied by the passes. Deleting is part of the timed
// work, and must happen each pass because the pointers are overwritten in the next.
void CreateAndSerialize(benchmark::State& state) {
  std::vector<CBaseProperty*> properties(kCount);
  CMemoryStream stream(kCount * 64);
  for (auto _ : state) {
    stream.Clear();
    for (int i = 0; i < kCount; ++i) {
      // The kinds take turns: 100,000 is 6 times 16,666 plus 4, so the first four appear 16,667
      // times and the last two 16,666.
      const SDefinition& d = kDefinitions[i % kKinds];
      properties[i] = CreateProperty("Prop", d.type, d.value, d.flags, "", "", "");
      properties[i]->Serialize(stream);
    }
    benchmark::DoNotOptimize(stream.GetBuffer());
    for (CBaseProperty* p : properties) delete p;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * stream.GetSize());
  state.counters["record_bytes"] = stream.GetSize();
}
BENCHMARK(CreateAndSerialize)->Unit(benchmark::kMillisecond);

void MemcpySameBytes(benchmark::State& state) {
  // The record bytes of the same 100,000 properties.
  CMemoryStream stream(kCount * 64);
  // Records are made before the timed loop, so that only memcpy is measured.
  for (int i = 0; i < kCount; ++i) {
    const SDefinition& d = kDefinitions[i % kKinds];
    CBaseProperty* p = CreateProperty("Prop", d.type, d.value, d.flags, "", "", "");
    p->Serialize(stream);
    delete p;
  }
  std::vector<unsigned char> target(stream.GetSize());
  for (auto _ : state) {
    std::memcpy(target.data(), stream.GetBuffer(), stream.GetSize());
    benchmark::DoNotOptimize(target.data());
    // Makes the compiler treat the copied bytes as read, so that the copy is not dropped.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * stream.GetSize());
}
BENCHMARK(MemcpySameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
