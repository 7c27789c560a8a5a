// The plug-in manager: the plug-in libraries found in the "plugins" folder
// beside the program on the left, the plug-in list of the level selected in
// the solution browser on the right; "Apply" writes the right-hand list into
// that level's file. Nothing is loaded here: the list takes effect the next
// time the level loads.
#pragma once

#include "Forms/CManageDllDialog.h"

class CManageDllWindow : public CManageDllDialog {
 public:
  CManageDllWindow(wxWindow* parent, wxWindowID id, const wxString& title);

  // The plug-in files of the "plugins" folder, each as the level names it
  // ("x.dle" for "x.dle", "libx.so" or "x.so"), once, in the folder's order.
  void FillAvailableList();
  // The plug-in names of the levels selected in the solution browser, each
  // read from its own file.
  void FillLevelList();

  // The name a file of the plugins folder is listed under; empty for a
  // file that is no plug-in or whose name is unsafe.
  static wxString PluginNameOfFile(const wxString& fileName);

 protected:
  void OnInitDialog(wxInitDialogEvent& event) override;
  // ">>" and "<<" move the selected name to the other list, where it is
  // added unless it is there already.
  void OnMoveRightClick(wxCommandEvent& event) override;
  void OnMoveLeftClick(wxCommandEvent& event) override;
  void OnApplyClick(wxCommandEvent& event) override;

 private:
  wxDECLARE_EVENT_TABLE();
};
