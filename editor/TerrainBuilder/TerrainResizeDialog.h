// The modal dialog behind the grid page's "Resize" button: the terrain's
// present size in two fields, a new size typed there, and the anchor that
// says on which sides tiles are added or cut.
#pragma once

#include <wx/dialog.h>
#include <wx/string.h>

#include "orvane/core/vector2d.h"

class wxRadioBox;
class wxTextCtrl;

class TerrainResizeDialog : public wxDialog {
 public:
  static constexpr int kAnchorId = 5108;

  TerrainResizeDialog(wxWindow* parent, const orvane::core::vector2di& size);

  orvane::core::vector2di GetSize() const { return m_Size; }
  int GetAnchorX() const { return m_AnchorX; }
  int GetAnchorY() const { return m_AnchorY; }
  wxRadioBox* GetAnchorBox() const { return m_AnchorBox; }
  wxTextCtrl* GetWidthField() const { return m_WidthField; }
  wxTextCtrl* GetHeightField() const { return m_HeightField; }

 private:
  void OnAnchor(wxCommandEvent& event);
  void OnOk(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);

  int m_AnchorX = 0;
  int m_AnchorY = 0;
  wxString m_WidthText;
  wxString m_HeightText;
  orvane::core::vector2di m_Size;
  wxRadioBox* m_AnchorBox = nullptr;
  wxTextCtrl* m_WidthField = nullptr;
  wxTextCtrl* m_HeightField = nullptr;

  wxDECLARE_EVENT_TABLE();
};
