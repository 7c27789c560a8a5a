// The game-objects library's templates by name: found through a hash of the
// name, walked in name order (wxString's compare, as an ordered map walks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <wx/string.h>

class CGameObjectTemplate;

// A library load enters thousands of names and finds each of them again
// afterwards; comparing long wide names down a tree at each step cost more
// than the rest of entering a template. Here a name is found by its hash, and
// the name order is made only when the map is walked: kept while names come
// in ascending order, sorted again at the first walk after one did not.
//
// A walk sees the entries as of its start; entering or erasing names during a
// walk is not supported.
class CTemplateMap {
  struct SNameHash {
    size_t operator()(const wxString& name) const {
      return std::hash<std::wstring_view>{}(std::wstring_view(name.wc_str(), name.length()));
    }
  };

 public:
  using value_type = std::pair<const wxString, CGameObjectTemplate*>;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = CTemplateMap::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = value_type*;
    using reference = value_type&;

    const_iterator() = default;
    reference operator*() const { return *(*m_list)[m_index]; }
    pointer operator->() const { return (*m_list)[m_index]; }
    const_iterator& operator++() {
      ++m_index;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++m_index;
      return before;
    }
    bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

   private:
    friend class CTemplateMap;
    const_iterator(const std::vector<value_type*>* list, size_t index) : m_list(list), m_index(index) {}
    const std::vector<value_type*>* m_list = nullptr;
    size_t m_index = 0;
  };

  CTemplateMap() = default;
  CTemplateMap(const CTemplateMap&) = delete;
  CTemplateMap& operator=(const CTemplateMap&) = delete;

  size_t size() const { return m_byName.size(); }
  bool empty() const { return m_byName.empty(); }
  size_t count(const wxString& name) const { return m_byName.count(name); }
  // In name order.
  const_iterator begin() const;
  const_iterator end() const;
  // The entries in no particular order, for a walk that needs none (deleting
  // every template): it leaves the order unmade.
  const auto& Unordered() const { return m_byName; }

  // The template entered under the name; null when there is none.
  CGameObjectTemplate* Find(const wxString& name) const;
  // The entry of the name, made (holding null) when the name is new.
  CGameObjectTemplate*& operator[](const wxString& name);
  // False when no entry has the name.
  bool Erase(const wxString& name);
  void Clear();

  // Changes whenever a name may come to find another template than it did
  // (an entry erased, the map cleared, the entry of a name already held
  // handed out to be written); entering a new name leaves it, as every other
  // name finds what it found before. No two maps ever share a value, so a
  // look-up noted with one map's value (see CTemplatesLayout::NoteTemplate)
  // is never taken for another's.
  uint64_t Generation() const { return m_generation; }

 private:
  static bool Before(const value_type* a, const value_type* b) { return a->first.compare(b->first) < 0; }
  const std::vector<value_type*>& Ordered() const;

  // Entries never move: the ordered list points at them.
  std::unordered_map<wxString, CGameObjectTemplate*, SNameHash> m_byName;
  // Every entry in name order while m_orderKept; rebuilt by the next walk
  // otherwise.
  mutable std::vector<value_type*> m_ordered;
  mutable bool m_orderKept = true;
  uint64_t m_generation = NewGeneration();

  static uint64_t NewGeneration();
};
