// The small floating window that shows the mesh statistics of the selected
// level object: one block of text, painted on a pale background with a thin
// scroll indicator and scrolled by dragging it. Without a main window (tests,
// batch runs) the statistics go to a plain text holder instead.
#pragma once

#include <wx/frame.h>
#include <wx/string.h>

// Where the level model writes the statistics.
class CMeshInfoText {
 public:
  CMeshInfoText() = default;
  virtual ~CMeshInfoText() = default;
  CMeshInfoText(const CMeshInfoText&) = delete;
  CMeshInfoText& operator=(const CMeshInfoText&) = delete;

  // Stores the text and marks it changed.
  virtual void SetText(const wxString& text) {
    m_text = text;
    m_textChanged = true;
  }
  const wxString& GetText() const { return m_text; }
  bool IsTextChanged() const { return m_textChanged; }

 protected:
  wxString m_text = "No meshnode selected";
  bool m_textChanged = true;
};

class CMeshInfoWindow : public wxFrame, public CMeshInfoText {
 public:
  // Made hidden.
  explicit CMeshInfoWindow(wxWindow* parent);

  // Shows the text from its first line.
  void SetText(const wxString& text) override;
  void ToggleShow() { Show(!IsShown()); }

  int GetScrollOffset() const { return m_scrollOffset; }
  int GetMaxScrollOffset() const { return m_maxScrollOffset; }
  const wxSize& GetTextExtent() const { return m_textExtent; }
  const wxSize& GetVisibleSize() const { return m_visibleSize; }
  // The scroll indicator of the last paint: x, thumb top, width, thumb
  // height; empty when none was drawn.
  const wxRect& GetIndicator() const { return m_indicator; }
  // How often the text was measured (each text change, not each paint).
  int GetMeasureCount() const { return m_measureCount; }

  // Paints into dc over the box as a paint event does; the paint handler and
  // the benchmark use it.
  void PaintInto(wxDC& dc, const wxRect& box);

 private:
  void OnKeyDown(wxKeyEvent& event);
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnMouse(wxMouseEvent& event);

  bool m_sizeChanged = true;
  wxSize m_textExtent;
  wxSize m_visibleSize;
  int m_scrollOffset = 0;
  int m_maxScrollOffset = 0;
  wxPoint m_lastMousePos;
  wxRect m_indicator;
  int m_measureCount = 0;

  wxDECLARE_EVENT_TABLE();
};
