// The templates by name: the hash for finding, the name order for walking.
#include "GameObjects/TemplateMap.h"

#include <algorithm>
#include <atomic>

const std::vector<CTemplateMap::value_type*>& CTemplateMap::Ordered() const {
  if (!m_orderKept) {
    m_ordered.clear();
    m_ordered.reserve(m_size);
    for (const SSlot& slot : m_slots)
      if (slot.entry != nullptr) m_ordered.push_back(&**slot.entry);
    std::sort(m_ordered.begin(), m_ordered.end(), Before);
    m_orderKept = true;
  }
  return m_ordered;
}

uint64_t CTemplateMap::NewGeneration() {
  // Starts above 0, which no map has: a note of 0 matches none.
  static std::atomic<uint64_t> last{0};
  return ++last;
}

CTemplateMap::const_iterator CTemplateMap::begin() const { return const_iterator(&Ordered(), 0); }

CTemplateMap::const_iterator CTemplateMap::end() const {
  const std::vector<value_type*>& ordered = Ordered();
  return const_iterator(&ordered, ordered.size());
}

size_t CTemplateMap::Locate(std::wstring_view name, size_t hash) const {
  const size_t mask = m_slots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const SSlot& slot = m_slots[i];
    if (slot.entry == nullptr) return i;
    if (slot.hash == hash && View((*slot.entry)->first) == name) return i;
  }
}

CTemplateMap::SEntry* CTemplateMap::FindEntry(const wxString& name) const {
  if (m_size == 0) return nullptr;
  const std::wstring_view view = View(name);
  return m_slots[Locate(view, Hash(view))].entry;
}

void CTemplateMap::Grow() {
  std::vector<SSlot> old(std::max<size_t>(64, m_slots.size() * 2));
  old.swap(m_slots);
  const size_t mask = m_slots.size() - 1;
  // Every name is held once: each takes the first free slot from its own.
  for (const SSlot& slot : old) {
    if (slot.entry == nullptr) continue;
    size_t i = slot.hash & mask;
    while (m_slots[i].entry != nullptr) i = (i + 1) & mask;
    m_slots[i] = slot;
  }
}

CTemplateMap::SEntry& CTemplateMap::TakeEntry() {
  if (!m_spareEntries.empty()) {
    SEntry* spare = m_spareEntries.back();
    m_spareEntries.pop_back();
    return *spare;
  }
  if (m_entriesUsed == m_entries.size()) m_entries.emplace_back();
  SEntry& entry = m_entries[m_entriesUsed++];
  // A spare entry was last touched before the clear: the next one is fetched
  // while the caller makes the template that takes it.
  if (m_entriesUsed < m_entries.size()) {
    const char* next = reinterpret_cast<const char*>(&m_entries[m_entriesUsed]);
    __builtin_prefetch(next, 1);
    __builtin_prefetch(next + sizeof(SEntry) - 1, 1);
  }
  return entry;
}

CGameObjectTemplate* CTemplateMap::Find(const wxString& name) const {
  const SEntry* entry = FindEntry(name);
  return entry == nullptr ? nullptr : (*entry)->second;
}

CGameObjectTemplate*& CTemplateMap::operator[](const wxString& name) {
  if ((m_size + 1) * 4 > m_slots.size() * 3) Grow();
  const std::wstring_view view = View(name);
  const size_t hash = Hash(view);
  SSlot& slot = m_slots[Locate(view, hash)];
  if (slot.entry != nullptr) {
    // The caller may put another template in the entry of a name held.
    m_generation = NewGeneration();
    return (*slot.entry)->second;
  }
  SEntry& entry = TakeEntry();
  entry.emplace(name, nullptr);
  slot.hash = hash;
  slot.entry = &entry;
  ++m_size;
  if (m_orderKept) {
    // A name after the last one keeps the order; any other leaves it to the
    // next walk.
    value_type* added = &*entry;
    if (m_ordered.empty() || Before(m_ordered.back(), added))
      m_ordered.push_back(added);
    else
      m_orderKept = false;
  }
  return entry->second;
}

bool CTemplateMap::Erase(const wxString& name) {
  if (m_size == 0) return false;
  const std::wstring_view view = View(name);
  size_t at = Locate(view, Hash(view));
  SEntry* found = m_slots[at].entry;
  if (found == nullptr) return false;
  if (m_orderKept) {
    const value_type* erased = &**found;
    const auto place = std::lower_bound(m_ordered.begin(), m_ordered.end(), erased, Before);
    if (place != m_ordered.end() && *place == erased)
      m_ordered.erase(place);
    else
      m_orderKept = false;  // not expected: the list is rebuilt rather than trusted
  }
  found->reset();
  m_spareEntries.push_back(found);
  --m_size;
  // The names after it that it kept from their first slot move back, so a
  // search never stops at the freed slot before reaching them.
  const size_t mask = m_slots.size() - 1;
  for (size_t next = (at + 1) & mask; m_slots[next].entry != nullptr; next = (next + 1) & mask) {
    const size_t home = m_slots[next].hash & mask;
    const bool stays = at <= next ? (at < home && home <= next) : (at < home || home <= next);
    if (stays) continue;
    m_slots[at] = m_slots[next];
    at = next;
  }
  m_slots[at] = SSlot{};
  m_generation = NewGeneration();
  return true;
}

void CTemplateMap::Clear() {
  m_generation = NewGeneration();
  // The slots and the entries are kept for the next load, which enters about
  // as many names.
  std::fill(m_slots.begin(), m_slots.end(), SSlot{});
  for (size_t i = 0; i < m_entriesUsed; ++i) m_entries[i].reset();
  m_entriesUsed = 0;
  m_spareEntries.clear();
  m_size = 0;
  m_ordered.clear();
  m_orderKept = true;
}
