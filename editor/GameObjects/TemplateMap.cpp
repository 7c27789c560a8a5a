// The templates by name: the hash for finding, the name order for walking.
#include "GameObjects/TemplateMap.h"

#include <algorithm>
#include <atomic>

const std::vector<CTemplateMap::value_type*>& CTemplateMap::Ordered() const {
  if (!m_orderKept) {
    m_ordered.clear();
    m_ordered.reserve(m_byName.size());
    for (const auto& entry : m_byName) m_ordered.push_back(const_cast<value_type*>(&entry));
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

CGameObjectTemplate* CTemplateMap::Find(const wxString& name) const {
  const auto found = m_byName.find(name);
  return found == m_byName.end() ? nullptr : found->second;
}

CGameObjectTemplate*& CTemplateMap::operator[](const wxString& name) {
  const auto [entry, made] = m_byName.try_emplace(name, nullptr);
  // The caller may put another template in the entry of a name held.
  if (!made) m_generation = NewGeneration();
  if (made && m_orderKept) {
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
  const auto found = m_byName.find(name);
  if (found == m_byName.end()) return false;
  if (m_orderKept) {
    const value_type* erased = &*found;
    const auto place = std::lower_bound(m_ordered.begin(), m_ordered.end(), erased, Before);
    if (place != m_ordered.end() && *place == erased)
      m_ordered.erase(place);
    else
      m_orderKept = false;  // not expected: the list is rebuilt rather than trusted
  }
  m_byName.erase(found);
  m_generation = NewGeneration();
  return true;
}

void CTemplateMap::Clear() {
  m_generation = NewGeneration();
  m_byName.clear();
  m_ordered.clear();
  m_orderKept = true;
}
