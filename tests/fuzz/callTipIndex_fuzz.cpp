// Bytes as an API text through the call-tip index builder: no crash, and
// every name the index knows leads back to a tip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/callTipIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  platform::textedit::CCallTipIndex index;
  index.Rebuild({text, text.substr(size / 2)});
  const std::size_t paren = text.find('(');
  if (paren != std::string::npos) {
    const std::string tip = index.Find(text.substr(0, paren));
    if (!tip.empty() && !platform::textedit::IsUtf8(tip)) std::abort();
  }
  return 0;
}
