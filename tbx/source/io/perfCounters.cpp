// The performance-counter module: the counters, the 30-frame window and the
// samples packet.
#include "tbx/io/perfCounters.h"

#include <string_view>

namespace tbx::debugger {

PerfCounters::~PerfCounters() {
  if (Debugger* debugger = GetDebugger()) debugger->UnregisterModule(this);
}

void PerfCounters::Set(const char* name, int32_t value) {
  // The frame step sets the same counters every frame: only a new one takes
  // a copy of its name.
  auto found = mCounters.find(std::string_view(name));
  if (found == mCounters.end()) found = mCounters.try_emplace(name).first;
  Counter& counter = found->second;
  counter.values[kWindow] = value;
  counter.values[mFrameIndex < kWindow ? mFrameIndex : kWindow - 1] = value;
}

bool PerfCounters::GetLatest(const char* name, int32_t& value) const {
  auto it = mCounters.find(name);
  if (it == mCounters.end()) return false;
  value = it->second.values[kWindow];
  return true;
}

void PerfCounters::Update() {
  Debugger* debugger = GetDebugger();
  if (!mEnabled || debugger == nullptr || !debugger->IsConnected()) return;
  if (++mFrameIndex <= kWindow - 1) return;
  SendSamples();
  mFrameIndex = 0;
}

void PerfCounters::SendSamples() {
  GetDebugger()->Send(*this, kPacketSamples, [this](PacketWriter& packet) {
    packet.WriteUInt32(static_cast<uint32_t>(mCounters.size()));
    packet.WriteUInt32(mFrameIndex);
    for (const auto& [name, counter] : mCounters) {
      packet.WriteString(name.c_str());
      for (uint32_t i = 0; i < mFrameIndex && i < static_cast<uint32_t>(kWindow); ++i)
        packet.WriteUInt32(static_cast<uint32_t>(counter.values[i]));
    }
  });
}

void PerfCounters::OnPacket(uint32_t type, PacketReader& reader) {
  if (type != kMessageEnable) return;
  mEnabled = reader.ReadUInt32() != 0;
}

}  // namespace tbx::debugger

namespace tbx {

debugger::PerfCounters* GetPerfCounters() {
  debugger::Debugger* debugger = debugger::Debugger::GetInstance();
  static debugger::PerfCounters* sCounters = [debugger] {
    // Never destroyed: the debugger outlives every frame that stores counters.
    auto* counters = new debugger::PerfCounters();
    debugger->RegisterModule(counters);
    return counters;
  }();
  return sCounters;
}

}  // namespace tbx
