// The templates library files of a solution: the reader and writer of their
// XML (the game-objects manager's LoadObjectTemplates / SaveObjectTemplates and
// the template's SaveXML are defined in TemplatesLibrary.cpp), and the folder
// layout the writer follows when no explorer tree holds the groups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include <wx/string.h>

class CGameObjectTemplate;

// The groups (folders) and templates of every templates library read, in
// reading order: what the game-objects explorer tree holds. The reader builds
// it and the writer walks it, so a library keeps its groups when saved from a
// run without an explorer tree (batch runs, tests).
class CTemplatesLayout {
 public:
  static constexpr int kRoot = 0;
  static constexpr int kNone = -1;

  CTemplatesLayout() { Reset(); }
  CTemplatesLayout(const CTemplatesLayout&) = delete;
  CTemplatesLayout& operator=(const CTemplatesLayout&) = delete;

  // A single root folder with the text "Objects".
  void Reset();
  int AppendFolder(int parent, const wxString& text);
  int AppendTemplate(int parent, const wxString& text);
  // The first item below start (depth-first) whose text equals text; kNone
  // when there is none.
  int FindItem(int start, const wxString& text) const;
  // True for the root and for folders.
  bool IsFolder(int item) const { return m_items[item].folder; }
  const wxString& GetText(int item) const { return m_items[item].text; }
  void SetText(int item, const wxString& text);
  const std::vector<int>& GetChildren(int item) const { return m_items[item].children; }
  // kNone for the root.
  int GetParent(int item) const { return m_items[item].parent; }

  // What the item's text found in the templates map (null for nothing) while
  // the map had that generation (CTemplateMap::Generation): whoever looks a
  // template item up notes the answer, and the next look-up at the same
  // generation takes it without hashing the text again. A new text drops it.
  void NoteTemplate(int item, CGameObjectTemplate* found, uint64_t generation) {
    m_items[item].noted = found;
    m_items[item].notedGeneration = generation;
  }
  // True, with the template noted, when the note was made at this generation.
  bool FindNotedTemplate(int item, uint64_t generation, CGameObjectTemplate*& found) const {
    const SItem& at = m_items[item];
    if (at.notedGeneration != generation) return false;
    found = at.noted;
    return true;
  }

 private:
  struct SItem {
    wxString text;
    size_t hash;  // of text (CTextIndex::Hash)
    bool folder;
    int parent;
    std::vector<int> children;
    CGameObjectTemplate* noted = nullptr;
    uint64_t notedGeneration = 0;  // no map's generation
  };
  // The next item, a spare one when there is one, without children or note.
  SItem& Take();
  int Append(int parent, const wxString& text, bool folder);
  int FindItemBelow(int start, const wxString& text) const;
  bool IsBelow(int item, int start) const;
  // Files the template items not filed yet.
  void FileTemplates() const;
  static std::wstring_view View(const wxString& text) { return {text.wc_str(), text.length()}; }

  // Items never move, so the index finds their texts where they are. A reset
  // keeps the items it empties, their texts' and children's storage with
  // them: a library read again after a reset (a reload) fills the same items
  // with texts much like their last, without allocating them again. Items
  // from m_count on are such spares.
  std::deque<SItem> m_items;
  size_t m_count = 0;
  // The items of one text, in the order they were made: nearly every text has
  // one item, held without a list of its own.
  struct SItemsOfText {
    int first = kNone;
    std::vector<int> later;
    void Add(int item);
    void Remove(int item);
    bool IsEmpty() const { return first == kNone; }
    bool IsSingle() const { return first != kNone && later.empty(); }
  };
  // The items by text: open addressing over one array of slots, each holding
  // a text's hash and its items (the text is that of its first item), so that
  // filing an item allocates nothing but, now and then, a larger array.
  class CTextIndex {
   public:
    // The items of the text; null when no item has it.
    const SItemsOfText* Find(const std::deque<SItem>& items, std::wstring_view text, size_t hash) const;
    // The items of the text, made empty when no item has it yet: the caller
    // adds one before it looks up or files anything else.
    SItemsOfText& File(const std::deque<SItem>& items, std::wstring_view text, size_t hash);
    // Drops the item from the entry of its text, and the entry once it holds
    // no item.
    void Remove(const std::deque<SItem>& items, std::wstring_view text, int item);
    void Clear();
    static size_t Hash(std::wstring_view text) { return std::hash<std::wstring_view>{}(text); }

   private:
    struct SSlot {
      size_t hash = 0;
      SItemsOfText items;  // empty in a free slot
    };
    size_t Locate(const std::deque<SItem>& items, std::wstring_view text, size_t hash) const;
    void Grow();
    std::vector<SSlot> m_slots;  // a power of two of them, or none
    size_t m_used = 0;
  };
  // Folders are filed as they are made; template items only once a look-up
  // may need them. A library read looks up nothing but its groups' texts,
  // which nearly never name a template: the unfiled template texts leave two
  // bits each in m_unfiledBits, and a look-up whose text finds both of its
  // bits set files them all before it searches, so every look-up answers as
  // if each item had been filed when it was made. Template items from
  // m_filedTo on are the unfiled ones.
  mutable CTextIndex m_byText;
  mutable size_t m_filedTo = 0;
  static constexpr size_t kUnfiledBits = size_t{1} << 17;
  mutable std::vector<uint64_t> m_unfiledBits;  // kUnfiledBits of them once a template is unfiled
  void MarkUnfiled(size_t hash);
  bool MayBeUnfiled(size_t hash) const;
};

// The layout of the open solution's templates libraries.
CTemplatesLayout& GetTemplatesLayout();

class CGameObjectsManager;

// Notes what a save of every library read would write now, once the
// solution's libraries are loaded; AreObjectTemplatesAsRead then tells
// whether a save would write the same again (nothing in the library has
// changed since it was read or last saved), false for a library never noted.
void NoteObjectTemplatesAsRead(CGameObjectsManager& manager);
bool AreObjectTemplatesAsRead(CGameObjectsManager& manager, int libraryIndex);
