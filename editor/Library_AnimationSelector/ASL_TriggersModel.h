// The triggers of the selected state of an animation-selector library, as the
// triggers page sees them. The library manager implements it.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class CASL_TriggersModel {
 public:
  virtual void GetTriggerLabels(wxArrayString& out) = 0;
  virtual int GetTriggerCount() = 0;
  // "event param -> next state", or "Trigger" and the index.
  virtual void GetTriggerText(int index, wxString& out) = 0;
  // Each answers the index of the trigger made or moved, or its argument
  // when nothing changed.
  virtual int InsertTrigger(int after) = 0;
  virtual int CloneTrigger(int index) = 0;
  virtual int MoveTriggerUp(int index) = 0;
  virtual int MoveTriggerDown(int index) = 0;
  virtual void DeleteTrigger(int index) = 0;
  // Clamped to the triggers there are.
  virtual void SelectTrigger(int index) = 0;
  virtual int GetSelectedTrigger() = 0;

 protected:
  ~CASL_TriggersModel() = default;
};
