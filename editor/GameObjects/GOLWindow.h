// The game-objects library editor, the first page of the library editors
// frame. Its views and canvas are not built yet: the page says so and only
// keeps the library object it edits and the time it was advanced by.
#pragma once

#include <cstdint>

#include "WxEx/PendingPanel.h"

class CLevelObject;

class CGOLWindow : public CPendingPanel {
 public:
  explicit CGOLWindow(wxWindow* parent) : CPendingPanel(parent, wxID_ANY, "Game-objects library editor") {}

  // Fills the views from the game-objects manager.
  void FillViews() {}
  // The object made from the selected template; null when none is.
  CLevelObject* GetCurrentObject() const { return m_pCurrentObject; }
  void SetCurrentObject(CLevelObject* object) { m_pCurrentObject = object; }
  void ShowObject() {}
  void FrameObject() {}
  // Advances the page's animation.
  void Tick(uint32_t elapsedMs) { m_advancedMs += elapsedMs; }
  uint64_t GetAdvancedMs() const { return m_advancedMs; }

 private:
  CLevelObject* m_pCurrentObject = nullptr;
  uint64_t m_advancedMs = 0;
};
