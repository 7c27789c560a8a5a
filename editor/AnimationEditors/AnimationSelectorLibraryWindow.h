// The animation-selector ("states") library editor, the second page of the
// library editors frame, and its library manager. Its editor is not built
// yet: the page says so and the manager only keeps its current object.
#pragma once

#include <cstdint>

#include "WxEx/PendingPanel.h"

class CLevelObject;

class CASL_LibraryManager {
 public:
  // Looks up the template lists it offers.
  void Prepare() {}
  void OpenObject(CLevelObject* object) { m_pCurrentObject = object; }
  void CloseObject(bool refreshView) {
    (void)refreshView;
    m_pCurrentObject = nullptr;
  }
  CLevelObject* GetCurrentObject() const { return m_pCurrentObject; }
  // Refresh the objects it holds from the game-objects library.
  void UpdateAllObjectsFromLibrary() {}
  void UpdateOtherObjectsFromLibrary() {}

 private:
  CLevelObject* m_pCurrentObject = nullptr;
};

class CAnimationSelectorLibraryWindow : public CPendingPanel {
 public:
  explicit CAnimationSelectorLibraryWindow(wxWindow* parent)
      : CPendingPanel(parent, wxID_ANY, "Animation-selector library window") {}

  CASL_LibraryManager* GetLibraryManager() { return &m_manager; }
  void Tick(uint32_t elapsedMs) { m_advancedMs += elapsedMs; }
  uint64_t GetAdvancedMs() const { return m_advancedMs; }

 private:
  CASL_LibraryManager m_manager;
  uint64_t m_advancedMs = 0;
};
