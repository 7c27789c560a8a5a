// The script window, in which the scripts of level objects are edited. Its
// editor is not built yet: the window says so and only remembers the object
// and the script property it was asked to open.
#pragma once

#include <vector>

#include "WxEx/PendingFrame.h"

class CBaseProperty;
class CLevelObject;
class wxCommandEvent;

class CScriptWindow : public CPendingFrame {
 public:
  CScriptWindow(wxWindow* parent, wxWindowID id, const wxString& title)
      : CPendingFrame(parent, id, title, "Script editor") {}

  // Opens the object's script property; a null object keeps what the window
  // shows.
  void Open(CLevelObject* object, CBaseProperty* component, int line) {
    (void)line;
    if (object == nullptr) return;
    m_pObject = object;
    m_pComponent = component;
  }
  CLevelObject* GetObject() const { return m_pObject; }
  CBaseProperty* GetComponent() const { return m_pComponent; }
  void ClearObject() {
    m_pObject = nullptr;
    m_pComponent = nullptr;
  }
  // Rebuilds the list of the level's objects with scripts (their ids, in
  // the level's order). The window does not show the list yet.
  void RefreshList(wxCommandEvent& event);
  const std::vector<int>& GetListedObjectIds() const { return m_listed; }
  // Shows the script of the first selected object (its first script
  // property); with nothing selected, or a selection without scripts, the
  // window shows no object.
  void RefreshFromSelection(wxCommandEvent& event);

 private:
  std::vector<int> m_listed;
  CLevelObject* m_pObject = nullptr;
  CBaseProperty* m_pComponent = nullptr;
};
