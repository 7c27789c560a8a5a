// The level manager, as far as it exists: the single instance and the level
// path.
#include "LevelManager/LevelManager.h"

#include <wx/filename.h>

#include "LogManager/LogManager.h"
#include "tbx/core/assert.h"

namespace {
CLevelManager* sSingleton = nullptr;
}

CLevelManager::CLevelManager() {
  TBX_ASSERT_MSG(sSingleton == nullptr, "0 == Singleton");
  sSingleton = this;
}

CLevelManager::~CLevelManager() {
  TBX_ASSERT_MSG(sSingleton != nullptr, "Singleton");
  if (sSingleton == this) sSingleton = nullptr;
}

CLevelManager* CLevelManager::GetSingleton() { return sSingleton; }

void CLevelManager::LoadLinkMesh() {}

void CLevelManager::SetLevelPath(const wxString& fileName) {
  wxFileName file(fileName);
  file.MakeAbsolute();
  m_levelFile = file.GetFullPath();
}

wxString CLevelManager::GetLevelPath() const { return wxFileName(m_levelFile).GetPath(); }

void CLevelManager::LoadObjectCount() {}

bool CLevelManager::Load(bool) {
  if (CLogManager* log = CLogManager::GetSingleton())
    log->LogError("Cannot load the level '" + m_levelFile + "': this editor cannot read level files yet.");
  return false;
}

void CLevelManager::RefreshLinks(CGameObjectTemplate*) {}
