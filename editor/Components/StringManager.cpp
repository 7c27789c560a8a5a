// The interned property texts: twelve ordered sets of texts over one recycling
// pool of string objects, all static so that they outlive the manager.
#include "Components/StringManager.h"

#include <string_view>
#include <unordered_map>

#include "LogManager/LogManager.h"
#include "Memory/Memory.h"
#include "Utils/IndexedSet.h"
#include "Utils/ObjPool.h"
#include "tbx/core/assert.h"

namespace {

// The pool is built before the sets and destroyed after them: the sets point
// into the pool's string objects.
// Each category also has a hash index over the stored texts, so a text that
// is already known (most of what a library load interns) is found without
// copying it or walking the tree. The views point into the pooled strings,
// which never change while they are in a set.
struct Storage {
  ObjPool<wxString> strings{50};
  IndexedSet<wxString> categories[STRING_CATEGORY_COUNT];
  std::unordered_map<std::wstring_view, StringId> known[STRING_CATEGORY_COUNT];
  // A full category is reported once until it is emptied: a library with
  // more texts than ids would otherwise raise one report per refused text.
  bool fullReported[STRING_CATEGORY_COUNT] = {};
  // The most texts a category takes; lowered only by tests.
  StringId limit = kMaxStringId;
};

std::wstring_view KeyView(const wxString& text) { return std::wstring_view(text.wc_str(), text.length()); }

Storage& GetStorage() {
  static Storage storage;
  return storage;
}

CStringManager* s_pSingleton = nullptr;

bool IsCategory(int category) { return category >= 0 && category < STRING_CATEGORY_COUNT; }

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
  IndexedSet<wxString>& set = storage.categories[category];
  std::unordered_map<std::wstring_view, StringId>& known = storage.known[category];
  if (const auto found = known.find(KeyView(text)); found != known.end()) return found->second;

  // A full category refuses new texts: the sets cannot number more nodes.
  int32_t index = -1;
  wxString* candidate = nullptr;
  if (set.GetNodes().GetCount() <= storage.limit) {
    candidate = storage.strings.Alloc();
    *candidate = text;
    if (set.Insert(candidate, index)) {
      known.emplace(KeyView(*candidate), static_cast<StringId>(index));
      return static_cast<StringId>(index);
    }
    storage.strings.Free(candidate);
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
  const auto& known = GetStorage().known[category];
  const auto found = known.find(KeyView(text));
  return found == known.end() ? kNoStringId : found->second;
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
  const auto& nodes = GetStorage().categories[category].GetNodes();
  if (id < 1 || id >= nodes.GetCount()) {
    TBX_ASSERT_MSG(false, "no text %d in category %d", static_cast<int>(id), category);
    return kEmpty;
  }
  return *nodes.Get(id).key;
}

int CStringManager::GetCount(int category) const {
  if (!IsCategory(category)) return 0;
  return static_cast<int>(GetStorage().categories[category].GetNodes().GetCount()) - 1;
}

void CStringManager::SetCategoryLimit(StringId limit) {
  GetStorage().limit = limit < kMaxStringId ? limit : kMaxStringId;
}

void CStringManager::Clear() {
  Storage& storage = GetStorage();
  // The texts go back to the pool, so loading the next solution reuses them.
  for (IndexedSet<wxString>& set : storage.categories) {
    const auto& nodes = set.GetNodes();
    for (int32_t i = 0; i < static_cast<int32_t>(nodes.GetCount()); ++i)
      if (i != set.GetNil()) storage.strings.Free(nodes.Get(i).key);
    set.Reset();
  }
  for (auto& known : storage.known) known.clear();
  for (bool& reported : storage.fullReported) reported = false;
}
