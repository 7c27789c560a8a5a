// The states of an animation-selector library as its panes see them: listing,
// naming, adding, moving and deleting states and state sets, and the
// selection of a state. The library manager implements it.
#pragma once

#include <wx/string.h>

class CEnumDefinition;
class CLevelObject;

class CASL_StatesModel {
 public:
  virtual CEnumDefinition* GetStateTemplatesEnum() = 0;
  // -1 for a null object, 0 once the library is open.
  virtual int OpenLibrary(CLevelObject* library) = 0;
  virtual void CloseLibrary(bool clearStatesView) = 0;
  virtual bool IsLibraryOpen() = 0;
  virtual void MakeUniqueStateName(wxString& name) = 0;
  // Both hand the final name back in name.
  virtual void AddState(int templateIndex, wxString& name) = 0;
  virtual void InsertState(int templateIndex, int after, wxString& name) = 0;
  virtual void CloneState(int index, wxString& name) = 0;
  virtual void DeleteState(int index) = 0;
  virtual void SelectStateByName(const wxString& set, const wxString& state) = 0;
  virtual void SelectState(int index) = 0;
  virtual int GetSelectedState() = 0;
  virtual void SetSelectedStateName(const wxString& name, bool refreshGrid) = 0;
  virtual void RefreshSelectedState(bool refreshGrid) = 0;
  virtual int GetStateCount(int set) = 0;
  // Of the current set, as the overloads without a set below.
  virtual int GetStateCount() = 0;
  virtual void GetStateName(int set, int index, wxString& out) = 0;
  virtual void GetStateName(int index, wxString& out) = 0;
  virtual const wxString& GetStateTemplateName(int index) = 0;
  virtual void SetStateName(int set, int index, const wxString& name, bool apply) = 0;
  virtual void SetStateName(int index, const wxString& name, bool apply) = 0;
  virtual void SetStateTemplate(int index, int templateIndex) = 0;
  virtual void SetCurrentStateSet(int set) = 0;
  virtual int GetCurrentStateSet() = 0;
  virtual int GetStateSetCount() = 0;
  virtual void GetStateSetName(int set, wxString& out) = 0;
  virtual int FindStateSet(const wxString& name) = 0;
  virtual int FindState(const wxString& name) = 0;
  virtual int FindState(int set, const wxString& name) = 0;
  virtual void MoveState(const wxString& fromSet, const wxString& fromState, const wxString& toSet,
                         const wxString& toState) = 0;
  virtual void CreateStateSet(wxString& name) = 0;
  virtual void RenameStateSet(const wxString& oldName, const wxString& newName) = 0;
  virtual bool UsesStateSets() = 0;
  virtual int GetAvailableStateSetCount() = 0;
  virtual wxString& GetAvailableStateSetName(wxString& out, int n) = 0;
  virtual bool IsLibraryInStateSetGroup() = 0;
  virtual int AddStateSet(const wxString& templateName) = 0;
  virtual bool HasStateSet(const wxString& name) = 0;
  virtual void RemoveStateSet(int set) = 0;
  virtual CLevelObject* GetStateSetObject(int set) = 0;
  virtual CLevelObject* GetStateSetObject() = 0;

 protected:
  ~CASL_StatesModel() = default;
};
