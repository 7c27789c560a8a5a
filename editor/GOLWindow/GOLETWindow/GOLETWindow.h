// The template editor dialog: edits a working copy of one library template
// (its name, the library file it is saved in, its components and which of
// them are global) and puts the copy into the library in its place on OK;
// Cancel throws the copy away. Closing the window asks which of the two.
#pragma once

#include <vector>

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/srchctrl.h>
#include <wx/textctrl.h>
#include <wx/treebase.h>

class CComponentTemplate;
class CGameObjectTemplate;
class GOLETTree;
class GOLTree;

class CGOLETWindow : public wxDialog {
 public:
  enum {
    kComponentsTreeId = 6302,
    kTemplateFlag1Id = 6309,
    kTemplateFlag2Id = 6310,
    kGlobalId = 6320,
    kComponentFlag2Id = 6321
  };

  // Copies the template and builds the window; without a template the bare
  // window.
  CGOLETWindow(CGameObjectTemplate* tmpl, GOLTree* tree);
  // Deletes the working copy unless the library took it.
  ~CGOLETWindow() override;
  CGOLETWindow(const CGOLETWindow&) = delete;
  CGOLETWindow& operator=(const CGOLETWindow&) = delete;

  void OnOK(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnComponentSelected(wxTreeEvent& event);
  void OnComponentToggled(wxTreeEvent& event);
  void OnComponentFlag(wxCommandEvent& event);
  void OnTemplateFlag(wxCommandEvent& event);
  void OnFileSelected(wxCommandEvent& event);
  void OnFileFilterChanged(wxCommandEvent& event);
  void OnFileFilterCancel(wxCommandEvent& event);

  // The solution's library files matching the filter, in the solution's
  // order; the working copy's file selected.
  void FillFileList();
  void UpdateComponentControls();
  // The library component of exactly that name; null when none.
  CComponentTemplate* FindLibraryComponent(const wxString& name) const;
  // The box of that index (0 or 1), or both for a negative index.
  void EnableTemplateFlags(int index, bool enable);
  void EnableComponentFlags(int index, bool enable);

  CGameObjectTemplate* GetWorkingCopy() const { return m_pCopy; }
  CGameObjectTemplate* GetLibraryTemplate() const { return m_pTemplate; }
  wxTextCtrl* GetNameField() const { return m_pNameField; }
  wxTextCtrl* GetComponentNameField() const { return m_pComponentName; }
  wxSearchCtrl* GetFileFilterField() const { return m_pFileFilterField; }
  wxSearchCtrl* GetComponentsFilterField() const { return m_pComponentsFilter; }
  wxListBox* GetFileList() const { return m_pFileList; }
  // The solution's index of each listed file, in list order.
  const std::vector<int>& GetListedFileIndices() const { return m_fileIndices; }
  GOLETTree* GetComponentsTree() const { return m_pComponentsTree; }
  wxCheckBox* GetTemplateFlagBox(int index) const { return m_pTemplateFlags[index]; }
  wxCheckBox* GetComponentFlagBox(int index) const { return m_pComponentFlags[index]; }

 private:
  // Modal runs end; a dialog shown otherwise hides with the code.
  void Finish(int code);
  // Refuses the new name with a box; false when it may be used.
  bool RefuseName(const wxString& newName) const;
  void CopyTemplate();
  void BuildControls();

  CGameObjectTemplate* m_pTemplate = nullptr;
  CGameObjectTemplate* m_pCopy = nullptr;
  wxSearchCtrl* m_pFileFilterField = nullptr;
  wxListBox* m_pFileList = nullptr;
  wxString m_fileFilter;
  std::vector<int> m_fileIndices;
  wxTextCtrl* m_pNameField = nullptr;
  wxTextCtrl* m_pComponentName = nullptr;
  wxSearchCtrl* m_pComponentsFilter = nullptr;
  wxCheckBox* m_pTemplateFlags[2] = {nullptr, nullptr};
  wxCheckBox* m_pComponentFlags[2] = {nullptr, nullptr};
  GOLETTree* m_pComponentsTree = nullptr;
  GOLTree* m_pTree = nullptr;

  wxDECLARE_EVENT_TABLE();
};
