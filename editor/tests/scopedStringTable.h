// An empty table of interned texts for a test, and the table as the test found
// it afterwards. Properties made elsewhere in the process (a fixture's
// long-lived element templates, say) keep ids into the table; emptied and
// left so, those ids would name other texts or none. The texts go back in
// the order of their ids, so each id names its text again.
#pragma once

#include <vector>

#include <wx/string.h>

#include "Components/StringManager.h"

namespace lanthorn::test {

class ScopedStringTable {
 public:
  ScopedStringTable() {
    CStringManager* manager = CStringManager::GetSingleton();
    for (int category = 0; category < STRING_CATEGORY_COUNT; ++category) {
      const int count = manager->GetCount(category);
      m_texts[category].reserve(static_cast<size_t>(count));
      for (int id = 1; id <= count; ++id)
        m_texts[category].push_back(manager->GetString(category, StringId(id)));
    }
    manager->Clear();
  }
  ~ScopedStringTable() {
    CStringManager* manager = CStringManager::GetSingleton();
    manager->Clear();
    for (int category = 0; category < STRING_CATEGORY_COUNT; ++category)
      for (const wxString& text : m_texts[category]) manager->AddString(category, text);
  }
  ScopedStringTable(const ScopedStringTable&) = delete;
  ScopedStringTable& operator=(const ScopedStringTable&) = delete;

 private:
  std::vector<wxString> m_texts[STRING_CATEGORY_COUNT];
};

}  // namespace lanthorn::test
