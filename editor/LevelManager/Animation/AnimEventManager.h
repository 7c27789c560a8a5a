// The animation-event manager of the level model: the single instance that
// keeps the event sets of state-set animations, one per template name, shared
// by every object of that template.
#pragma once

#include <map>

#include <wx/string.h>

class CAnimEventSet;

class CAnimEventManager {
 public:
  CAnimEventManager();
  // Deletes the sets it holds.
  ~CAnimEventManager();
  CAnimEventManager(const CAnimEventManager&) = delete;
  CAnimEventManager& operator=(const CAnimEventManager&) = delete;

  static CAnimEventManager* GetSingleton();

  CAnimEventSet* Find(const wxString& key) const;
  // An empty key changes nothing (null). A null set becomes a new empty one;
  // another set under the key is deleted. Returns the set now held.
  CAnimEventSet* Register(const wxString& key, CAnimEventSet* set);
  // Deletes the set under the key and forgets the key.
  void Remove(const wxString& key);
  // Changes whenever a key gets another set or none: a set found earlier
  // under a key is still the one there while this stays the same.
  unsigned GetGeneration() const { return m_generation; }

 private:
  std::map<wxString, CAnimEventSet*> m_sets;
  unsigned m_generation = 0;
};
