// The "MACRO" module's packet handlers: the input is a run of packets (a type
// byte, a 16-bit body length, the body) handed to the module, with a frame
// step after each, so recorders are configured from arbitrary bytes, then
// selected, played, recorded, saved and listed. The home and data locations
// are folders of the run's own; nothing may be written outside them.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tbx/app/globals.h"
#include "tbx/core/assert.h"
#include "tbx/core/event.h"
#include "tbx/debugger/macroModule.h"
#include "tbx/debugger/packet.h"
#include "tbx/io/fs.h"

namespace {

tbx::debugger::MacroModule* Setup() {
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
  char folder[] = "/tmp/tbxDebuggerMacro_fuzz.XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) abort();
  tbx::SetGlobals(new tbx::Globals());
  const std::string root = folder;
  for (const char* sub : {"/home", "/data", "/home/sub"}) mkdir((root + sub).c_str(), 0700);
  // A link that loops back: a listing must still end.
  symlink("..", (root + "/home/sub/loop").c_str());
  tbx::GetFs()->SetHomeRoot((root + "/home").c_str());
  tbx::GetFs()->SetDataRoot((root + "/data").c_str());
  // Printed entry names of played macros would drown the fuzzer's output.
  if (!freopen("/dev/null", "w", stdout)) abort();
  return new tbx::debugger::MacroModule();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tbx::debugger::MacroModule* module = Setup();
  size_t at = 0;
  for (int packet = 0; packet < 64 && at + 3 <= size; ++packet) {
    const uint32_t type = data[at] % 12;
    const size_t length = static_cast<size_t>(data[at + 1]) | (static_cast<size_t>(data[at + 2]) << 8);
    at += 3;
    const size_t body = length < size - at ? length : size - at;
    tbx::debugger::PacketReader reader(data + at, static_cast<uint32_t>(body));
    module->OnPacket(type, reader);
    at += body;
    tbx::GetEventManager()->DispatchQueuedEvents();
    module->Update();
  }
  // Every run starts without recorders.
  const uint8_t none[4] = {0, 0, 0, 0};
  tbx::debugger::PacketReader reset(none, 4);
  module->OnPacket(tbx::debugger::MacroModule::kConfigure, reset);
  return 0;
}
