// The process-wide table of interned property texts: twelve categories, each
// a set of unique texts known by 32-bit ids from 1 in the order they came.
// Properties keep the ids; a copy of a property copies ids, never texts. The
// ids live only in memory: files and streams hold the texts.
#pragma once

#include <cstdint>

#include <wx/string.h>

// The kinds of text, each with its own id space.
enum EStringCategory : int {
  STRING_PROPERTY_NAME = 0,
  STRING_COMPONENT_NAME = 1,
  STRING_UNIT = 2,
  STRING_DESCRIPTION = 3,
  STRING_FILE_FILTER = 4,   // FILE(...) parameters
  STRING_ARRAY_LABELS = 5,  // first label of ARRAY_LABELS
  STRING_OBJECT_TYPE = 6,   // OBJECT_PROP(...) and OBJECT_LIST(...) parameters
  STRING_FRAMES = 7,        // FRAMES(...) parameters
  STRING_ENUM = 8,          // USE_ENUM(...) parameters and enumeration values
  STRING_VALUE = 9,         // values of string properties
  STRING_SCRIPT_FUNCTION = 10,
  STRING_SCRIPT_TEXT = 11,
  STRING_CATEGORY_COUNT = 12,
};

// 32 bits: a level holds a text per distinct string value, and large levels
// hold more than 16 bits can number.
using StringId = uint32_t;
// The id a property keeps when it has no text.
constexpr StringId kNoStringId = 0xFFFFFFFF;
// The highest id a category can hand out: ids stay within signed 32-bit
// indices, 0 standing for no text.
constexpr StringId kMaxStringId = 0x7FFFFFFE;

// The id of one fixed text, kept by its user between look-ups (see
// CStringManager::AddStringOnce and FindStringOnce).
struct SStringIdCache {
  StringId id = kNoStringId;
  // The table's clear count when the id was taken; 0 before the first look-up.
  uint64_t clears = 0;
  // The category's size when the text was found missing.
  StringId count = 0;
};

// Created on first use and deleted last at exit. The texts themselves live in
// static storage that outlives the instance, so a reference from GetString
// stays valid until Clear.
class CStringManager {
 public:
  static CStringManager* GetSingleton();
  static bool Exists();

  // Clears every category.
  ~CStringManager();
  CStringManager(const CStringManager&) = delete;
  CStringManager& operator=(const CStringManager&) = delete;

  // The id of `text` in `category`, added when it is new. kNoStringId, after
  // an assertion, when the category is invalid; kNoStringId when it already
  // holds kMaxStringId texts (or memory runs out), with an error line for the
  // first text it refuses until it is cleared: that comes from the data, and
  // an unattended run must not stop at a prompt.
  StringId AddString(int category, const wxString& text);
  // The id of `text` in `category` when it is stored; kNoStringId otherwise
  // (and for an invalid category). Stores nothing.
  StringId FindString(int category, const wxString& text) const;
  // AddString and FindString for a text that is asked for again and again
  // (a fixed name): the answer kept in the cache is taken while it still
  // holds. An id holds until the table is cleared; a missing text stays
  // missing while its category has not grown either.
  StringId AddStringOnce(int category, const wxString& text, SStringIdCache& cache);
  StringId FindStringOnce(int category, const wxString& text, SStringIdCache& cache) const;
  // The stored text of an id; the empty text for kNoStringId, and (after an
  // assertion) for an invalid category or an id the category never handed out.
  const wxString& GetString(int category, StringId id) const;
  // Number of texts in a category (its ids run from 1 to this number).
  int GetCount(int category) const;
  // Empties all twelve categories; ids handed out so far become invalid.
  void Clear();
  // The number of clears so far, counted from 1: an id or an answer of
  // FindString got while it stays the same holds as long as the category's
  // count stays the same too.
  static uint64_t GetGeneration();
  // Lowers the number of texts each category takes, so that a test reaches
  // a full category without storing two billion texts; kMaxStringId (the
  // most it can be) restores the real limit. Texts already stored stay.
  static void SetCategoryLimit(StringId limit);

 private:
  CStringManager();
};
