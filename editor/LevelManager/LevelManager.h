// The level manager: the open level and its file. Levels cannot be loaded yet;
// the manager keeps the level path and says so when asked to load.
#pragma once

#include <map>

#include <wx/arrstr.h>
#include <wx/string.h>

class CGameObjectTemplate;

class CLevelManager {
 public:
  CLevelManager();
  ~CLevelManager();
  CLevelManager(const CLevelManager&) = delete;
  CLevelManager& operator=(const CLevelManager&) = delete;

  static CLevelManager* GetSingleton();

  // Loads the mesh that shows the links between level objects; there is no
  // engine scene to load it into yet, so nothing happens.
  void LoadLinkMesh();
  // Stores the level file's path, made absolute.
  void SetLevelPath(const wxString& fileName);
  // The folder of the level file.
  wxString GetLevelPath() const;
  // Reads the object count of the level file for the progress display.
  void LoadObjectCount();
  // Loads the level file set by SetLevelPath. False, with the reason in the
  // log, when it cannot.
  bool Load(bool exportMode);

  // The level's named lists of texts (the lists USE_ENUM and "anim_labels"
  // name); an unknown name adds an empty list under it.
  wxArrayString& GetEnumValues(const wxString& name) { return m_enumValues[name]; }
  // Rebuilds the drawn links of every object of the template (all objects
  // when null). A level holds no objects yet, so there are none to rebuild.
  void RefreshLinks(CGameObjectTemplate* pTemplate);

 private:
  wxString m_levelFile;
  std::map<wxString, wxArrayString> m_enumValues;
};
