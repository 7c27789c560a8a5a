// The game-objects library's templates by name: found through a hash of the
// name, walked in name order (wxString's compare, as an ordered map walks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <optional>
#include <string_view>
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
 public:
  using value_type = std::pair<const wxString, CGameObjectTemplate*>;

 private:
  using SEntry = std::optional<value_type>;  // empty while spare
  // A free slot has no entry; a taken one keeps its name's hash, so that
  // neither a search nor a larger array hashes a name held again.
  struct SSlot {
    size_t hash = 0;
    SEntry* entry = nullptr;
  };

 public:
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

  // The entries in no particular order, for a walk that needs none (deleting
  // every template): it leaves the order unmade.
  class CUnordered {
   public:
    class const_iterator {
     public:
      const value_type& operator*() const { return **m_slot->entry; }
      const value_type* operator->() const { return &**m_slot->entry; }
      const_iterator& operator++() {
        ++m_slot;
        Skip();
        return *this;
      }
      bool operator==(const const_iterator& other) const { return m_slot == other.m_slot; }

     private:
      friend class CUnordered;
      const_iterator(const SSlot* slot, const SSlot* end) : m_slot(slot), m_end(end) { Skip(); }
      void Skip() {
        while (m_slot != m_end && m_slot->entry == nullptr) ++m_slot;
      }
      const SSlot* m_slot;
      const SSlot* m_end;
    };
    const_iterator begin() const { return const_iterator(m_begin, m_end); }
    const_iterator end() const { return const_iterator(m_end, m_end); }

   private:
    friend class CTemplateMap;
    CUnordered(const SSlot* begin, const SSlot* end) : m_begin(begin), m_end(end) {}
    const SSlot* m_begin;
    const SSlot* m_end;
  };

  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  size_t count(const wxString& name) const { return FindEntry(name) != nullptr ? 1 : 0; }
  // In name order.
  const_iterator begin() const;
  const_iterator end() const;
  CUnordered Unordered() const { return CUnordered(m_slots.data(), m_slots.data() + m_slots.size()); }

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

  static std::wstring_view View(const wxString& name) { return {name.wc_str(), name.length()}; }
  static size_t Hash(std::wstring_view name) { return std::hash<std::wstring_view>{}(name); }
  // The slot of the name: the taken one holding it, else the free one where
  // it would go.
  size_t Locate(std::wstring_view name, size_t hash) const;
  SEntry* FindEntry(const wxString& name) const;
  void Grow();
  SEntry& TakeEntry();

  // The names by hash: open addressing over a power of two of slots, at most
  // three in four taken.
  std::vector<SSlot> m_slots;
  size_t m_size = 0;
  // Entries never move: the slots and the ordered list point at them. A
  // cleared or erased entry stays as a spare for the next name, so a load
  // after a clear makes no entry of its own. Entries from m_entriesUsed on,
  // and those in m_spareEntries, are spares.
  std::deque<SEntry> m_entries;
  size_t m_entriesUsed = 0;
  std::vector<SEntry*> m_spareEntries;
  // Every entry in name order while m_orderKept; rebuilt by the next walk
  // otherwise.
  mutable std::vector<value_type*> m_ordered;
  mutable bool m_orderKept = true;
  uint64_t m_generation = NewGeneration();

  static uint64_t NewGeneration();
};
