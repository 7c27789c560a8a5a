// The platform services over the platform layer's clipboard and machine facts.
#include "orvane/CPlatformServices.h"

#include <algorithm>

#include "platform/clipboard.h"
#include "platform/sysinfo.h"

namespace orvane {

// Null or empty text leaves the clipboard as it was, so this cannot be used to clear it.
void CPlatformServices::copyTextToClipboard(const char* text) {
  if (!text || !*text) return;
  platform::clipboard::SetText(text);
}

// The result points into mClipboardText, so it holds only until the next successful call or the
// end of this object. Reading into a local first keeps the earlier text intact when the clipboard
// has none to give.
const char* CPlatformServices::getClipboardText() {
  std::string text;
  if (!platform::clipboard::GetText(text)) return nullptr;
  mClipboardText = std::move(text);
  return mClipboardText.c_str();
}

bool CPlatformServices::getProcessorSpeed(u32* mhz) {
  uint32_t value = 0;
  if (!platform::sysinfo::GetProcessorSpeed(value)) return false;
  if (mhz) *mhz = value;
  return true;
}

// Either pointer may be null, and neither is written on failure. For example, 8 GiB is 8589934592
// bytes, which the shift by 10 turns into 8388608 KiB.
bool CPlatformServices::getMemorySize(u32* totalKiB, u32* availableKiB) {
  u64 total = 0, available = 0;
  if (!queryMemory(total, available)) return false;
  // KiB in 32 bits reach 4 TiB; a larger machine reads as the largest value.
  const auto toKiB = [](u64 bytes) { return static_cast<u32>(std::min<u64>(bytes >> 10, 0xFFFFFFFFu)); };
  if (totalKiB) *totalKiB = toKiB(total);
  if (availableKiB) *availableKiB = toKiB(available);
  return true;
}

bool CPlatformServices::queryMemory(u64& totalBytes, u64& availableBytes) {
  platform::sysinfo::MemoryStatus status;
  if (!platform::sysinfo::GetMemoryStatus(status)) return false;
  totalBytes = status.totalBytes;
  availableBytes = status.availableBytes;
  return true;
}

}  // namespace orvane
