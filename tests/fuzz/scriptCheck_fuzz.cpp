// libFuzzer target for the script check: any bytes, read as UTF-8 (invalid
// sequences as their bytes), are checked as a script text. Nothing may crash
// or leak a Lua block, precompiled chunks are refused, and a failure always
// comes with a message.
//   build-fuzz/tests/fuzz/scriptCheck_fuzz -max_total_time=180 corpus
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <wx/string.h>

#include "ScriptEditor/ScriptChecker.h"
#include "platform/alloc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  wxString text = wxString::FromUTF8(bytes, size);
  if (text.empty() && size > 0) text = wxString::From8BitData(bytes, size);
  const size_t before = platform::alloc::GetStats().liveBlocks;
  const bool checked = CScriptChecker().Check(text);
  if (platform::alloc::GetStats().liveBlocks != before) std::abort();
  wxString error;
  const bool compiled = CScriptChecker().CheckWithMessage(text, error);
  if (compiled != checked || (!compiled && error.empty())) std::abort();
  if (compiled && !text.empty() && text[0] == wxUniChar(0x1b)) std::abort();
  return 0;
}
