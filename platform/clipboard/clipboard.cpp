// The clipboard's provider hook and the process-local text used without one.
#include "platform/clipboard.h"

#include <mutex>

namespace platform::clipboard {
namespace {

// Hands clipboard text to the installed provider, or keeps it in this process while none is set;
// one mutex guards the pointer, the flag and the string.
std::mutex sMutex;
Provider* sProvider = nullptr;
bool sHasLocalText = false;
std::string sLocalText;

}  // namespace

void SetProvider(Provider* provider) {
  std::lock_guard<std::mutex> lock(sMutex);
  sProvider = provider;
}

Provider* GetProvider() {
  std::lock_guard<std::mutex> lock(sMutex);
  return sProvider;
}

bool SetText(const std::string& text) {
  std::lock_guard<std::mutex> lock(sMutex);
  // The provider runs with sMutex held, so it must not call back into these functions.
  if (sProvider) return sProvider->SetText(text);
  sLocalText = text;
  sHasLocalText = true;
  return true;
}

bool GetText(std::string& text) {
  std::lock_guard<std::mutex> lock(sMutex);
  if (sProvider) return sProvider->GetText(text);
  if (!sHasLocalText) return false;
  text = sLocalText;
  return true;
}

}  // namespace platform::clipboard
