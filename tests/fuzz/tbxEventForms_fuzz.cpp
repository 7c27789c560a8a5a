// Feeds arbitrary bytes to the binary event reader and, as text, to the text
// reader, with the framework globals (and so the input devices) in place.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "tbx/app/globals.h"
#include "tbx/core/assert.h"
#include "tbx/core/bytearray.h"
#include "tbx/core/event.h"
#include "tbx/core/eventSerializer.h"
#include "tbx/debug/logger.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Short forms and reads past the end are expected here: no dialogs, no reports.
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
  tbx::Logger::GetInstance().DisableOutput(tbx::Logger::SLOT_STDOUT);
  tbx::SetGlobals(new tbx::Globals());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  struct alignas(std::max_align_t) {
    unsigned char bytes[tbx::CoreEvent::MAX_SIZE];
  } buffer{};
  tbx::ByteArrayReader reader(data, static_cast<uint32_t>(size));
  while (reader.Available() > 0) {
    const uint32_t before = reader.Available();
    tbx::CoreEventSerializer serializer;
    serializer.Deserialize(buffer.bytes, reader);
    if (reader.Available() == before) break;
  }
  std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
  uint16_t flags = 0;
  for (int i = 0; i < 1000 && text; ++i) tbx::ReadEventText(buffer.bytes, text, &flags);
  return 0;
}
