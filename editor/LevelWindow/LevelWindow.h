// One level viewport and its canvas. This build holds what the rest of the
// editor reaches through it: the active viewport and its canvas, and the
// canvas cursor. The panel, its tool bar and its camera come with the level
// view.
#pragma once

#include <memory>

class CLevelCanvas;

class CLevelWindow {
 public:
  // The first level window made becomes the active one.
  CLevelWindow();
  // Stops being the active window when it is.
  ~CLevelWindow();
  CLevelWindow(const CLevelWindow&) = delete;
  CLevelWindow& operator=(const CLevelWindow&) = delete;

  // The active level window, or null.
  static CLevelWindow* GetActive();
  void Activate();

  CLevelCanvas* GetCanvas() const { return m_canvas.get(); }
  // A stock cursor id on the canvas.
  void SetCanvasCursor(int stockCursor);

 private:
  std::unique_ptr<CLevelCanvas> m_canvas;
};

// The canvas of the active level window, or null.
CLevelCanvas* GetActiveLevelCanvas();
