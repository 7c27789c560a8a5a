// The memory monitor's requests from the client: the input is a run of
// records (one byte of kind, one of length, the body) that are either
// requests with their bodies or allocation reports, releases and tag pushes
// and pops that give the requests a state to report.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tbx/core/assert.h"
#include "tbx/debugger/memoryMonitor.h"

namespace {

uint32_t CaptureFrames(uint32_t* frames, uint32_t max) {
  const uint32_t count = max < 4 ? max : 4;
  for (uint32_t i = 0; i < count; ++i) frames[i] = i + 1;
  return count;
}

bool NameFrame(uint32_t, char* name, size_t size) {
  std::strncpy(name, "Entry", size);
  return true;
}

void SendFrames(const char*, const char*, const uint32_t*, uint32_t) {}

uint32_t Le32(const uint8_t* p, size_t n) {
  uint32_t value = 0;
  for (size_t i = 0; i < n && i < 4; ++i) value |= static_cast<uint32_t>(p[i]) << (8 * i);
  return value;
}

const char* const kTagNames[] = {"Render", "Audio", "Render", "Physics"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool sSetUp = [] {
    tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
    tbx::debugger::MemoryCallStackSource source;
    source.capture = CaptureFrames;
    source.functionName = NameFrame;
    source.send = SendFrames;
    tbx::debugger::MemoryMonitor::SetCallStackSource(source);
    return true;
  }();
  (void)sSetUp;
  tbx::debugger::MemoryMonitor monitor;
  monitor.SetEventLimit(256);
  monitor.RegisterHeap("Second");
  for (size_t at = 0; at + 2 <= size;) {
    const uint8_t kind = data[at];
    const size_t length = data[at + 1] < size - at - 2 ? data[at + 1] : size - at - 2;
    const uint8_t* body = data + at + 2;
    at += 2 + length;
    if (kind < 16) {
      tbx::debugger::PacketReader reader(body, static_cast<uint32_t>(length));
      monitor.OnPacket(kind, reader);
      continue;
    }
    switch (kind % 5) {
      case 0: {
        tbx::debugger::MemoryAllocation allocation;
        allocation.address = Le32(body, length);
        allocation.size = length > 4 ? Le32(body + 4, length - 4) : 1;
        allocation.heap = kind % 3;
        allocation.source = "fuzz.cpp";
        monitor.OnAlloc(allocation);
        break;
      }
      case 1: monitor.OnFree(Le32(body, length), kind % 3); break;
      case 2: monitor.PushTag(kTagNames[kind % 4]); break;
      case 3: monitor.PopTag(); break;
      default: monitor.Update(); break;
    }
  }
  return 0;
}
