#include "LevelWindow/LevelWindow.h"

#include "LevelWindow/LevelCanvas.h"

namespace {
CLevelWindow* sActive = nullptr;
}  // namespace

CLevelWindow::CLevelWindow() : m_canvas(new CLevelCanvas()) {
  if (sActive == nullptr) sActive = this;
}

CLevelWindow::~CLevelWindow() {
  if (sActive == this) sActive = nullptr;
}

CLevelWindow* CLevelWindow::GetActive() { return sActive; }

void CLevelWindow::Activate() { sActive = this; }

void CLevelWindow::SetCanvasCursor(int stockCursor) {
  if (m_canvas) m_canvas->SetCanvasCursor(stockCursor);
}

CLevelCanvas* GetActiveLevelCanvas() {
  CLevelWindow* window = CLevelWindow::GetActive();
  return window ? window->GetCanvas() : nullptr;
}
