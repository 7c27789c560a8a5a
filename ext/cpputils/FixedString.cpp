// The FixedString pool: hashes to texts, filled by every handle made from a
// text. Factory hooks and scene tasks make and read keys on the engine's
// worker thread as well as on the GUI thread, so the pool is locked.
#include "cpputils/FixedString.h"

#include <map>
#include <mutex>

#include "tbx/core/hash.h"

namespace {

struct SPool {
  std::mutex Mutex;
  std::map<uint32_t, std::string> Texts;
};

SPool& pool() {
  static SPool instance;
  return instance;
}

// A text whose hash another text holds already takes the next free key
// after it (0 is the empty text's): both stay apart and both find their own
// text again, since keys are never given back.
uint32_t intern(std::string_view text) {
  uint32_t key = tbx::ComputeStringHash(text);
  SPool& p = pool();
  std::lock_guard<std::mutex> lock(p.Mutex);
  for (;;) {
    const auto found = p.Texts.find(key);
    if (found == p.Texts.end()) {
      p.Texts.emplace_hint(found, key, std::string(text));
      return key;
    }
    if (found->second == text) return key;
    do {
      ++key;
    } while (key == 0);
  }
}

}  // namespace

FixedString::FixedString(const char* text) : mHash(intern(text ? std::string_view(text) : std::string_view())) {}

FixedString::FixedString(const std::string& text) : mHash(intern(text)) {}

FixedString::FixedString(std::string_view text) : mHash(intern(text)) {}

const std::string& FixedString::GetString(const FixedString& handle) {
  static const std::string notCached("FixedString not cached in pool");
  static const std::string empty("FixedString is empty");
  SPool& p = pool();
  std::lock_guard<std::mutex> lock(p.Mutex);
  const auto found = p.Texts.find(handle.mHash);
  if (found != p.Texts.end()) return found->second;
  return handle.mHash == 0 ? empty : notCached;
}
