// The sound browser's list of the sounds of the sound pack, a single
// instance. This build reads no sound pack, so nothing makes the list; the
// application still deletes it at exit, which then finds nothing to do.
#pragma once

#include <memory>
#include <vector>

class CSoundList {
 public:
  static CSoundList* GetInstance() { return s_pInstance; }
  // Deletes the list with every entry it owns, when it exists, and forgets
  // it.
  static void DeleteInstance();

  CSoundList(const CSoundList&) = delete;
  CSoundList& operator=(const CSoundList&) = delete;

 private:
  struct SEntry;

  CSoundList() = default;
  ~CSoundList();

  std::vector<std::unique_ptr<SEntry>> m_entries;

  static CSoundList* s_pInstance;
};
