// The effects editor's about box: it shows the version of the effects files
// this editor writes, and its "Ok" asks the box to close.
#pragma once

#include "EffectsWindow/EffectsEditorForms.h"

class AboutDialogImpl : public AboutDialog {
 public:
  explicit AboutDialogImpl(wxWindow* parent);

 protected:
  void OnInitDialog(wxInitDialogEvent& event) override;
  void OnOk(wxCommandEvent& event) override;
};
