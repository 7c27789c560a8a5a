// The debugger's "COMMON" module reading the client's requests: the first
// byte picks the request type, the rest is its body. A few handles of real
// code addresses exist, so some call-stack requests resolve symbols.
#include <cstddef>
#include <cstdint>

#include "tbx/core/assert.h"
#include "tbx/debugger/common.h"

namespace {

void DropOutput(const char*) {}

tbx::debugger::CommonModule* Setup() {
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
  tbx::debugger::CommonModule* common = tbx::debugger::CommonModule::GetInstance();
  common->SetDebugOutput(DropOutput);
  tbx::debugger::Debugger* debugger = tbx::debugger::Debugger::GetInstance();
  if (debugger->FindModule("COMMON") == nullptr) debugger->RegisterModule(common);
  // Handles 1 and 2: code; 3: data.
  tbx::debugger::GetCallStackHandle(reinterpret_cast<const void*>(&Setup));
  tbx::debugger::GetCallStackHandle(reinterpret_cast<const void*>(&DropOutput));
  static int data = 0;
  tbx::debugger::GetCallStackHandle(&data);
  return common;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tbx::debugger::CommonModule* common = Setup();
  if (size < 1) return 0;
  tbx::debugger::PacketReader reader(data + 1, static_cast<uint32_t>(size - 1));
  common->OnPacket(data[0] % 5, reader);
  tbx::debugger::Debugger::GetInstance()->Disconnect();
  return 0;
}
