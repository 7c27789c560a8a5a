// The FixedString pool: hashes to texts, filled by every handle made from a
// text. Factory hooks and scene tasks make and read keys on the engine's
// worker thread as well as on the GUI thread, so the pool is locked.
//
// Entries live as long as the process: handles are bare hashes that callers
// copy into parameter storage and turn back into text at any time, and
// GetString hands out references for good. So each name is kept compactly:
// its text in a block-allocated list (references stay put as it grows) and a
// probe table of 8-byte slots from key to position, in place of a tree node
// per name.
#include "cpputils/FixedString.h"

#include <deque>
#include <mutex>
#include <vector>

#include "tbx/core/hash.h"

namespace {

struct SFixedStringSlot {
  static constexpr uint32_t kFree = 0xFFFFFFFFu;
  uint32_t Key = 0;
  uint32_t Text = kFree;  // position in SFixedStringPool::Texts
};

struct SFixedStringPool {
  std::mutex Mutex;
  std::deque<std::string> Texts;
  // Linear probing over a power-of-two table kept at most three quarters
  // full; keys are hashes already, but keys moved past a collision sit next
  // to each other, so they are spread again before probing.
  std::vector<SFixedStringSlot> Slots;

  size_t SlotOf(uint32_t key) const {
    const size_t mask = Slots.size() - 1;
    size_t at = (key * 0x9E3779B1u) & mask;
    while (Slots[at].Text != SFixedStringSlot::kFree && Slots[at].Key != key) at = (at + 1) & mask;
    return at;
  }

  // The text of a key, or null.
  const std::string* Find(uint32_t key) const {
    if (Slots.empty()) return nullptr;
    const SFixedStringSlot& slot = Slots[SlotOf(key)];
    return slot.Text == SFixedStringSlot::kFree ? nullptr : &Texts[slot.Text];
  }

  void Add(uint32_t key, std::string_view text) {
    if ((Texts.size() + 1) * 4 > Slots.size() * 3) Grow();
    Slots[SlotOf(key)] = {key, static_cast<uint32_t>(Texts.size())};
    Texts.emplace_back(text);
  }

  void Grow() {
    std::vector<SFixedStringSlot> old(Slots.empty() ? 64 : Slots.size() * 2);
    old.swap(Slots);
    for (const SFixedStringSlot& slot : old)
      if (slot.Text != SFixedStringSlot::kFree) Slots[SlotOf(slot.Key)] = slot;
  }
};

SFixedStringPool& fixedStringPool() {
  static SFixedStringPool instance;
  return instance;
}

// A text whose hash another text holds already takes the next free key
// after it (0 is the empty text's): both stay apart and both find their own
// text again, since keys are never given back.
uint32_t intern(std::string_view text) {
  uint32_t key = tbx::ComputeStringHash(text);
  SFixedStringPool& p = fixedStringPool();
  std::lock_guard<std::mutex> lock(p.Mutex);
  for (;;) {
    const std::string* found = p.Find(key);
    if (found == nullptr) {
      p.Add(key, text);
      return key;
    }
    if (*found == text) return key;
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
  SFixedStringPool& p = fixedStringPool();
  std::lock_guard<std::mutex> lock(p.Mutex);
  if (const std::string* found = p.Find(handle.mHash)) return *found;
  return handle.mHash == 0 ? empty : notCached;
}
