// The small modeless "Snap" dialog in which snapping is switched on and off
// and the snap kinds and the grid subdivision are chosen. It keeps no state
// of its own: the kinds live in the snap manager, the switch and the
// subdivision in the editor settings, and every change takes effect at once.
#pragma once

#include <array>

#include "Forms/SnapDlg.h"

class CSnapDialog : public SnapDlg {
 public:
  CSnapDialog(wxWindow* parent, wxWindowID id, const wxString& title = "Snap");

  // Sets the controls from the snap manager and the settings; called before
  // each show.
  void UpdateControls();

  // The subdivision entry of a SnapMovementUnits value: the number of
  // halvings of units / 2 until it reaches 0 (1 -> 0, 2 -> 1, 4 -> 2), or
  // wxNOT_FOUND for a value that has no entry (0, negative, beyond 2048).
  static int SubdivisionOfUnits(int units);

 protected:
  void OnSnapChecked(wxCommandEvent& event) override { OnCheck(event); }
  void OnGridSubdivisionSelected(wxCommandEvent& event) override { OnChoice(event); }

 private:
  // Each check box with the snap kind it stands for.
  struct SSnapBox {
    wxCheckBox* box;
    int kind;
  };
  std::array<SSnapBox, 9> SnapBoxes() const;

  // Any check box or the toggle changed: the enabled kinds from all nine
  // boxes go to the snap manager, the toggle's state to "SnapMovement".
  void OnCheck(wxCommandEvent& event);
  // The choice changed: "SnapMovementUnits" is 2 to the power of the entry.
  void OnChoice(wxCommandEvent& event);
};
