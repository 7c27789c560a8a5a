// An ordered set of pointed-to values: an IndexedTree keyed by the pointers and
// ordered by the values they point to, so every element is known by its node's
// index, which never changes while the set lives (there is no removal, only
// Reset).
#pragma once

#include <cstdint>
#include <string_view>

#include <wx/string.h>

#include "Utils/IndexedPool.h"

template <typename T>
struct SPointeeLess {
  bool operator()(const T* a, const T* b) const { return *a < *b; }
};

// Texts in the order of their wide characters, as wxString orders them,
// compared inline and once per step of a tree search.
template <>
struct SPointeeLess<wxString> {
  static std::wstring_view View(const wxString* text) { return std::wstring_view(text->wc_str(), text->length()); }
  int compare(const wxString* a, const wxString* b) const { return View(a).compare(View(b)); }
  bool operator()(const wxString* a, const wxString* b) const { return compare(a, b) < 0; }
};

template <typename T>
class IndexedSet {
 public:
  using Tree = IndexedTree<T*, SIndexedTreeNoValue, SPointeeLess<T>>;
  // key: the element; level, left and right: the tree's links.
  using Node = typename Tree::Node;

  explicit IndexedSet(int32_t capacity = 100) : m_tree(static_cast<uint32_t>(capacity)) {}
  IndexedSet(const IndexedSet&) = delete;
  IndexedSet& operator=(const IndexedSet&) = delete;

  // Empties the set: only the sentinel remains, at index 0.
  void Reset() { m_tree.Clear(); }

  // True when a node was created; `index` is the element's node, new or not.
  // The set keeps the pointer, not a copy of the value.
  bool Insert(T* element, int32_t& index) { return m_tree.InsertKey(element, index); }

  // The node of an element equal to `value`; -1 when there is none.
  int32_t Find(const T& value) const { return m_tree.Find(const_cast<T*>(&value)); }

  const IndexedPool<Node>& GetNodes() const { return m_tree.GetPool(); }
  int32_t GetRoot() const { return m_tree.GetRoot(); }
  int32_t GetNil() const { return m_tree.GetNil(); }

 private:
  Tree m_tree;
};
