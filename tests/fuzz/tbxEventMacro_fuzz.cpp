// Plays arbitrary text as an event macro: counts its entries, then plays it to
// its end (or a frame limit, since command 92 loops); and reads the same bytes
// as a macro packet from a tool.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tbx/app/globals.h"
#include "tbx/core/assert.h"
#include "tbx/core/eventMacro.h"
#include "tbx/debug/logger.h"
#include "tbx/io/stream.h"
#include "tbx/debugger/packet.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Short forms and reads past the end are expected here: no dialogs, no reports.
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
  tbx::Logger::GetInstance().DisableOutput(tbx::Logger::SLOT_STDOUT);
  // Playback prints every entry's name.
  if (!std::freopen("/dev/null", "w", stdout)) return 0;
  tbx::SetGlobals(new tbx::Globals());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tbx::EventManager* events = tbx::GetEventManager();
  {
    tbx::EventMacro macro(events, "", false, tbx::LocationHome);
    macro.SetText(data, static_cast<uint32_t>(size));
    macro.StartPlayback();
    for (int frame = 0; frame < 2000 && !macro.IsIdle(); ++frame) events->DispatchQueuedEvents();
    macro.Stop();
  }
  tbx::debugger::PacketReader reader(data, static_cast<uint32_t>(size));
  tbx::EventMacro fromPacket(events, reader);
  return 0;
}
