// The animation-selector ("states") library editor, the second page of the
// library editors frame. Its editor is not built yet: the page says so; it
// makes the library manager when it is made and deletes it when it goes.
#pragma once

#include <cstdint>

#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "WxEx/PendingPanel.h"

class CAnimationSelectorLibraryWindow : public CPendingPanel {
 public:
  explicit CAnimationSelectorLibraryWindow(wxWindow* parent)
      : CPendingPanel(parent, wxID_ANY, "Animation-selector library window") {
    CASL_LibraryManager::CreateSingleton(this);
  }
  ~CAnimationSelectorLibraryWindow() override { CASL_LibraryManager::DestroySingleton(); }
  CAnimationSelectorLibraryWindow(const CAnimationSelectorLibraryWindow&) = delete;
  CAnimationSelectorLibraryWindow& operator=(const CAnimationSelectorLibraryWindow&) = delete;

  CASL_LibraryManager* GetLibraryManager() { return CASL_LibraryManager::GetSingleton(); }
  void Tick(uint32_t elapsedMs) { m_advancedMs += elapsedMs; }
  uint64_t GetAdvancedMs() const { return m_advancedMs; }

 private:
  uint64_t m_advancedMs = 0;
};
