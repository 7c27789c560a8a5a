// The remote debugger's frame reassembler: the input is cut into pieces (their
// sizes taken from its first bytes) and handed over as if a client sent them;
// complete frames go to modules that read every field type from their body.
#include <cstddef>
#include <cstdint>

#include "tbx/core/assert.h"
#include "tbx/debugger/debugger.h"

namespace {

class ReadingModule : public tbx::debugger::Module {
 public:
  explicit ReadingModule(const char* name) : Module(name, "") {}
  void OnPacket(uint32_t type, tbx::debugger::PacketReader& reader) override {
    uint8_t bytes[16];
    switch (type % 4) {
      case 0: reader.ReadUInt32(); break;
      case 1: reader.ReadString(); break;
      case 2: reader.ReadUInt8(); break;
      default: reader.Read(bytes, type % 17 < 16 ? type % 17 : 16); break;
    }
    while (reader.Available()) reader.ReadString();
  }
};

tbx::debugger::Debugger* Setup() {
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
  tbx::debugger::Debugger* debugger = tbx::debugger::Debugger::GetInstance();
  tbx::debugger::NetworkSettings settings = debugger->GetSettings();
  settings.maxBodySize = 1 << 16;  // what a fuzzer may announce stays small
  settings.maxPacketsPerPoll = 64;
  debugger->Configure(settings);
  static ReadingModule shortName("AB");
  static ReadingModule fullName("ABCDEFGH");
  static ReadingModule other("PROFILE");
  debugger->RegisterModule(&shortName);
  debugger->RegisterModule(&fullName);
  debugger->RegisterModule(&other);
  return debugger;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tbx::debugger::Debugger* debugger = Setup();
  if (size < 1) return 0;
  const size_t piece = 1 + data[0] % 32;
  ++data;
  --size;
  for (size_t at = 0; at < size;) {
    const size_t length = size - at < piece ? size - at : piece;
    debugger->StartPollBudget();
    if (!debugger->TakeBytes(data + at, length)) break;
    at += length;
  }
  // What the budget held back, as later polls would take it.
  for (int poll = 0; poll < 64 && debugger->GetPendingBytes() >= 16; ++poll) {
    debugger->StartPollBudget();
    if (!debugger->TakeBytes(nullptr, 0)) break;
  }
  debugger->Disconnect();
  return 0;
}
