// The interned property texts: twelve numbered sets of texts over one recycling
// pool of string objects, all static so that they outlive the manager.
#include "Components/StringManager.h"

#include <algorithm>
#include <cstddef>
#include <cwchar>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "LogManager/LogManager.h"
#include "Memory/Memory.h"
#include "Utils/ObjPool.h"
#include "tbx/core/assert.h"

namespace {

// A category's hash index: open addressing over one array of slots, each
// holding a text's characters, length, full hash and id, so that a look-up
// reads one slot and, when the hashes agree, the characters; nothing but the
// array is allocated. Id 0 (never handed out) marks a free slot. Slots are
// never removed one by one, only all at once.
class CTextIndex {
 public:
  static size_t Hash(std::wstring_view text) { return std::hash<std::wstring_view>{}(text); }

  // The id of the text of that hash; kNoStringId when it is not held.
  StringId Find(std::wstring_view text, size_t hash) const {
    if (m_slots.empty()) return kNoStringId;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const SSlot& slot = m_slots[i];
      if (slot.id == 0) return kNoStringId;
      if (slot.hash == hash && slot.length == text.size() &&
          (text.empty() || std::wmemcmp(slot.text, text.data(), text.size()) == 0))
        return slot.id;
    }
  }
  // The text must not be held yet; its characters must stay where they are
  // while it is.
  void Insert(std::wstring_view text, size_t hash, StringId id) {
    // At most three slots in four taken.
    if ((m_used + 1) * 4 > m_slots.size() * 3) Grow();
    Place(SSlot{text.data(), text.size(), hash, id});
    ++m_used;
  }
  // Keeps the array for the next texts, as a reload after a clear takes
  // about as many.
  void Clear() {
    std::fill(m_slots.begin(), m_slots.end(), SSlot{});
    m_used = 0;
  }

 private:
  struct SSlot {
    const wchar_t* text = nullptr;
    size_t length = 0;
    size_t hash = 0;
    StringId id = 0;
  };
  void Place(const SSlot& entry) {
    const size_t mask = m_slots.size() - 1;
    size_t i = entry.hash & mask;
    while (m_slots[i].id != 0) i = (i + 1) & mask;
    m_slots[i] = entry;
  }
  void Grow() {
    std::vector<SSlot> old(std::max<size_t>(64, m_slots.size() * 2));
    old.swap(m_slots);
    for (const SSlot& entry : old)
      if (entry.id != 0) Place(entry);
  }
  std::vector<SSlot> m_slots;  // a power of two of them, or none
  size_t m_used = 0;
};

// The pool is built before the sets and destroyed after them: the sets point
// into the pool's string objects.
// A category is its texts in the order they were added (an id is the place
// in that list; place 0 is never handed out) and a hash index over them,
// which finds a known text (most of what a library load interns) without
// copying it and tells a new one at once. The index points into the pooled
// strings, which never change while they are in a set.
struct Storage {
  ObjPool<wxString> strings{50};
  std::vector<wxString*> categories[STRING_CATEGORY_COUNT];
  CTextIndex known[STRING_CATEGORY_COUNT];
  // A full category is reported once until it is emptied: a library with
  // more texts than ids would otherwise raise one report per refused text.
  bool fullReported[STRING_CATEGORY_COUNT] = {};
  // The most texts a category takes; lowered only by tests.
  StringId limit = kMaxStringId;
  // How many times the table was cleared, from 1: ids kept by callers are
  // good only while it stays the same.
  uint64_t clears = 1;
  // The last two texts each category answered for, taken without hashing:
  // a level load asks for the same few texts (template and object names)
  // over and over between others.
  struct SRecent {
    const wxString* text = nullptr;
    StringId id = kNoStringId;
  };
  SRecent recent[STRING_CATEGORY_COUNT][2];
  // The text after the last one the index answered for, tried first while
  // that guess keeps coming true: a library loaded again asks for its values
  // in the order it first stored them.
  struct SNext {
    StringId id = kNoStringId;
    bool trying = false;
  };
  SNext next[STRING_CATEGORY_COUNT];
};

// The text and its id become the category's most recent answer.
void Remember(Storage& storage, int category, const wxString* text, StringId id) {
  Storage::SRecent* recent = storage.recent[category];
  if (recent[0].text == text) return;
  recent[1] = recent[0];
  recent[0] = Storage::SRecent{text, id};
}

std::wstring_view KeyView(const wxString& text) { return std::wstring_view(text.wc_str(), text.length()); }

Storage& GetStorage() {
  static Storage storage;
  return storage;
}

CStringManager* s_pSingleton = nullptr;

bool IsCategory(int category) { return category >= 0 && category < STRING_CATEGORY_COUNT; }

// A category's texts by id; place 0 stands for no text.
std::vector<wxString*>& Texts(Storage& storage, int category) {
  std::vector<wxString*>& texts = storage.categories[category];
  if (texts.empty()) texts.push_back(nullptr);
  return texts;
}

}  // namespace

CStringManager* CStringManager::GetSingleton() {
  if (!s_pSingleton) s_pSingleton = EDITOR_NEW CStringManager;
  return s_pSingleton;
}

bool CStringManager::Exists() { return s_pSingleton != nullptr; }

CStringManager::CStringManager() { GetStorage(); }

CStringManager::~CStringManager() {
  Clear();
  if (s_pSingleton == this) s_pSingleton = nullptr;
}

StringId CStringManager::AddString(int category, const wxString& text) {
  TBX_ASSERT_MSG(IsCategory(category), "text category %d out of range", category);
  if (!IsCategory(category)) return kNoStringId;
  Storage& storage = GetStorage();
  // The one answered for becomes the most recent: a text asked for between
  // every two others (the same value in every template) stays at hand.
  Storage::SRecent* recent = storage.recent[category];
  if (recent[0].text != nullptr && *recent[0].text == text) return recent[0].id;
  if (recent[1].text != nullptr && *recent[1].text == text) {
    std::swap(recent[0], recent[1]);
    return recent[0].id;
  }
  std::vector<wxString*>& texts = Texts(storage, category);
  Storage::SNext& next = storage.next[category];
  if (next.trying && next.id < texts.size()) {
    if (const StringId id = next.id; *texts[id] == text) {
      next.id = id + 1;
      Remember(storage, category, texts[id], id);
      return id;
    }
    next.trying = false;
  }
  CTextIndex& known = storage.known[category];
  const size_t hash = CTextIndex::Hash(KeyView(text));
  if (const StringId found = known.Find(KeyView(text), hash); found != kNoStringId) {
    // A guess that would have come true is tried from now on.
    next.trying = found == next.id;
    next.id = found + 1;
    Remember(storage, category, texts[found], found);
    return found;
  }

  // A full category refuses new texts.
  if (texts.size() <= storage.limit) {
    wxString* stored = storage.strings.Alloc();
    *stored = text;
    const auto id = static_cast<StringId>(texts.size());
    texts.push_back(stored);
    known.Insert(KeyView(*stored), hash, id);
    next.id = id + 1;
    Remember(storage, category, stored, id);
    return id;
  }
  if (!storage.fullReported[category]) {
    storage.fullReported[category] = true;
    EditorLogError(wxString::Format(
        "Too many texts in category %d: \"%s\" and every further new text of it are not stored.", category, text));
  }
  return kNoStringId;
}

StringId CStringManager::FindString(int category, const wxString& text) const {
  if (!IsCategory(category)) return kNoStringId;
  const std::wstring_view key = KeyView(text);
  return GetStorage().known[category].Find(key, CTextIndex::Hash(key));
}

StringId CStringManager::AddStringOnce(int category, const wxString& text, SStringIdCache& cache) {
  const uint64_t clears = GetStorage().clears;
  if (cache.clears == clears && cache.id != kNoStringId) return cache.id;
  const StringId id = AddString(category, text);
  // A refused text (a full category) is asked for again next time.
  cache.id = id;
  cache.clears = id != kNoStringId ? clears : 0;
  return id;
}

StringId CStringManager::FindStringOnce(int category, const wxString& text, SStringIdCache& cache) const {
  if (!IsCategory(category)) return kNoStringId;
  const Storage& storage = GetStorage();
  const auto count = static_cast<StringId>(storage.categories[category].size());
  if (cache.clears == storage.clears && (cache.id != kNoStringId || cache.count == count)) return cache.id;
  cache.id = FindString(category, text);
  cache.clears = storage.clears;
  cache.count = count;
  return cache.id;
}

const wxString& CStringManager::GetString(int category, StringId id) const {
  static const wxString kEmpty;
  if (id == kNoStringId) return kEmpty;
  // Every name a save writes comes through here: the assertion's own checks
  // run only for a bad id.
  if (!IsCategory(category)) {
    TBX_ASSERT_MSG(false, "no text %d in category %d", static_cast<int>(id), category);
    return kEmpty;
  }
  const std::vector<wxString*>& texts = Texts(GetStorage(), category);
  if (id < 1 || id >= texts.size()) {
    TBX_ASSERT_MSG(false, "no text %d in category %d", static_cast<int>(id), category);
    return kEmpty;
  }
  return *texts[id];
}

int CStringManager::GetCount(int category) const {
  if (!IsCategory(category)) return 0;
  return static_cast<int>(Texts(GetStorage(), category).size()) - 1;
}

void CStringManager::SetCategoryLimit(StringId limit) {
  GetStorage().limit = limit < kMaxStringId ? limit : kMaxStringId;
}

uint64_t CStringManager::GetGeneration() { return GetStorage().clears; }

void CStringManager::Clear() {
  Storage& storage = GetStorage();
  // The texts go back to the pool, so loading the next solution reuses them.
  for (std::vector<wxString*>& texts : storage.categories) {
    for (size_t i = 1; i < texts.size(); ++i) storage.strings.Free(texts[i]);
    texts.clear();
  }
  for (CTextIndex& known : storage.known) known.Clear();
  for (bool& reported : storage.fullReported) reported = false;
  for (auto& recent : storage.recent) recent[0] = recent[1] = Storage::SRecent{};
  for (Storage::SNext& next : storage.next) next = Storage::SNext{};
  ++storage.clears;
}
