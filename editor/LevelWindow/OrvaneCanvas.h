// The canvas every 3D view of the editor derives from. This build holds what
// the level model asks of a canvas: its mouse cursor and the context-menu
// commands the level canvas fills in. The OpenGL window, its camera and the
// input translation come with the views themselves.
#pragma once

class wxCommandEvent;

class COrvaneCanvas {
 public:
  // Stock cursor ids the editor sets on its canvases.
  static constexpr int kCursorArrow = 1;
  static constexpr int kCursorBullseye = 3;
  static constexpr int kCursorHand = 6;

  COrvaneCanvas() = default;
  COrvaneCanvas(const COrvaneCanvas&) = delete;
  COrvaneCanvas& operator=(const COrvaneCanvas&) = delete;
  virtual ~COrvaneCanvas() = default;

  // The stock cursor (a wxStockCursor value) shown over the canvas.
  void SetCanvasCursor(int stockCursor) { m_cursor = stockCursor; }
  int GetCanvasCursor() const { return m_cursor; }

  // Context-menu commands; empty here, the level canvas fills them in.
  virtual void OnMenuAddLink(wxCommandEvent& event);
  virtual void OnMenuRemoveLink(wxCommandEvent& event);
  virtual void OnMenuRemoveAllLinks(wxCommandEvent& event);
  virtual void OnMenuSelectObject(wxCommandEvent& event);

 private:
  int m_cursor = kCursorArrow;
};
