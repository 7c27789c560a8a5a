// Feeds arbitrary bytes to the "properties.bin" reader of the property store
// and writes the store back as text.
#include <cstddef>
#include <cstdint>

#include "tbx/core/assert.h"
#include "tbx/core/infos.h"

// Entries of an unknown type are written back with the type name "invalid",
// which the store reports each time: keep those reports quiet.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tbx::Infos infos;
  infos.LoadFromText(reinterpret_cast<const char*>(data), size);
  for (const auto& [name, value] : infos.GetProperties()) infos.SetPersistent(name.c_str());
  (void)infos.SaveToText();
  return 0;
}
