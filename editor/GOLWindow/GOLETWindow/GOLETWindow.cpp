// The template editor dialog: the working copy, its controls, and the commit
// that puts the copy into the library in place of the edited template.
#include "GOLWindow/GOLETWindow/GOLETWindow.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "GOLWindow/GOLETWindow/GOLETTree.h"
#include "GOLWindow/GOLTree.h"
#include "GOLWindow/GOLWindow.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/TemplatesLibrary.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "IO/MemoryStream.h"
#include "LogManager/LogManager.h"
#include "ObjectExplorer/GameObjectsTree.h"
#include "Solution/Solution.h"
#include "platform/dialogs.h"

// Only the close event and the two buttons are routed by this table. The other controls are bound
// in BuildControls, and the tree forwards its own events by calling the dialog.
wxBEGIN_EVENT_TABLE(CGOLETWindow, wxDialog)
  EVT_CLOSE(CGOLETWindow::OnClose)
  EVT_BUTTON(wxID_OK, CGOLETWindow::OnOK)
  EVT_BUTTON(wxID_CANCEL, CGOLETWindow::OnCancel)
wxEND_EVENT_TABLE()

CGOLETWindow::CGOLETWindow(CGameObjectTemplate* tmpl, GOLTree* tree)
    : wxDialog(nullptr, wxID_ANY, "Edit Template", wxDefaultPosition, wxSize(800, 600), wxDEFAULT_FRAME_STYLE),
      m_pTemplate(tmpl),
      m_pTree(tree) {
  // Without a template no control exists and the field pointers stay null, which is why several
  // handlers test them first.
  if (m_pTemplate == nullptr) return;
  CopyTemplate();
  BuildControls();
}

// The tree goes while this body runs, when the object is still a CGOLETWindow with live members. A
// selection event sent by UnselectAll or Destroy can then still be handled; left to the base
// class, the tree would outlive the members its handlers use.
CGOLETWindow::~CGOLETWindow() {
  if (m_pComponentsTree != nullptr) {
    m_pComponentsTree->UnselectAll();
    m_pComponentsTree->Destroy();
    m_pComponentsTree = nullptr;
  }
  // A dialog destroyed without OK or Cancel still owns its copy.
  delete m_pCopy;
  m_pCopy = nullptr;
}

void CGOLETWindow::CopyTemplate() {
  // Through the template's own record: the copy is as deep as a stored one.
  CMemoryStream stream(1024);
  // The string table calls bracket the record: it is begun before Serialize and ended after it,
  // then read back before Deserialize, which is not tried when the table can't be read. The table
  // is cleared whether or not the read succeeded.
  stream.BeginStringTable(false);
  m_pTemplate->Serialize(stream);
  stream.EndStringTable();
  auto* copy = new CGameObjectTemplate();
  const bool read = stream.ReadStringTable() && copy->Deserialize(stream);
  stream.ClearStringTable();
  if (!read) {
    // A partial copy put into the library would lose what was not read.
    EditorLogError("Edit Template: the template \"" + m_pTemplate->GetName() + "\" could not be copied");
    // m_pCopy stays null after a failed copy. The window still opens with the template's own name
    // in the field, but OK then ends like Cancel, as OnOK needs a copy to commit.
    delete copy;
    return;
  }
  // FillFileList compares this index with the positions in the solution's library list to select
  // the current file, and OnFileSelected overwrites it.
  copy->SetLibraryIndex(m_pTemplate->GetLibraryIndex());
  m_pCopy = copy;
}

// Runs after CopyTemplate, because the name, the selected file and the ticks are taken from the
// copy. Each group's controls have the group's static box as parent, so the tree finds the dialog
// by walking up more than one level.
void CGOLETWindow::BuildControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);

  auto* nameGroup = new wxStaticBoxSizer(wxVERTICAL, this, "Template Name");
  m_pNameField = new wxTextCtrl(nameGroup->GetStaticBox(), wxID_ANY,
                                m_pCopy != nullptr ? m_pCopy->GetName() : m_pTemplate->GetName());
  nameGroup->Add(m_pNameField, 0, wxEXPAND | wxALL, 5);
  top->Add(nameGroup, 0, wxEXPAND | wxALL, 5);

  auto* flagsGroup = new wxStaticBoxSizer(wxHORIZONTAL, this, "Flags");
  m_pTemplateFlags[0] = new wxCheckBox(flagsGroup->GetStaticBox(), kTemplateFlag1Id, "Unused 1");
  m_pTemplateFlags[1] = new wxCheckBox(flagsGroup->GetStaticBox(), kTemplateFlag2Id, "Unused 2");
  flagsGroup->Add(m_pTemplateFlags[0], 0, wxALL, 5);
  flagsGroup->Add(m_pTemplateFlags[1], 0, wxALL, 5);
  top->Add(flagsGroup, 0, wxEXPAND | wxALL, 5);

  auto* fileGroup = new wxStaticBoxSizer(wxVERTICAL, this, "Save in file:");
  m_pFileFilterField = new wxSearchCtrl(fileGroup->GetStaticBox(), wxID_ANY);
  m_pFileFilterField->ShowSearchButton(true);
  m_pFileFilterField->ShowCancelButton(true);
  m_pFileList = new wxListBox(fileGroup->GetStaticBox(), wxID_ANY);
  fileGroup->Add(m_pFileFilterField, 0, wxEXPAND | wxALL, 5);
  fileGroup->Add(m_pFileList, 1, wxEXPAND | wxALL, 5);
  top->Add(fileGroup, 1, wxEXPAND | wxALL, 5);

  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* componentsGroup = new wxStaticBoxSizer(wxVERTICAL, this, "Components List");
  m_pComponentsFilter = new wxSearchCtrl(componentsGroup->GetStaticBox(), wxID_ANY);
  m_pComponentsFilter->ShowSearchButton(true);
  m_pComponentsFilter->ShowCancelButton(true);
  componentsGroup->Add(m_pComponentsFilter, 0, wxEXPAND | wxALL, 5);
  row->Add(componentsGroup, 1, wxEXPAND | wxALL, 5);

  auto* componentFlagsGroup = new wxStaticBoxSizer(wxVERTICAL, this, "Component Flags");
  m_pComponentName = new wxTextCtrl(componentFlagsGroup->GetStaticBox(), wxID_ANY, "Component Name",
                                    wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
  m_pComponentName->Disable();
  m_pComponentFlags[0] = new wxCheckBox(componentFlagsGroup->GetStaticBox(), kGlobalId, "Global");
  m_pComponentFlags[1] = new wxCheckBox(componentFlagsGroup->GetStaticBox(), kComponentFlag2Id, "Unused 1");
  componentFlagsGroup->Add(m_pComponentName, 0, wxEXPAND | wxALL, 5);
  componentFlagsGroup->Add(m_pComponentFlags[0], 0, wxALL, 5);
  componentFlagsGroup->Add(m_pComponentFlags[1], 0, wxALL, 5);
  row->Add(componentFlagsGroup, 1, wxEXPAND | wxALL, 5);
  top->Add(row, 0, wxEXPAND);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALL, 5);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 5);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);

  // The list is filled before the handlers are bound, so the first fill can't set off
  // OnFileSelected.
  FillFileList();
  for (wxCheckBox* box : m_pTemplateFlags) box->Bind(wxEVT_CHECKBOX, &CGOLETWindow::OnTemplateFlag, this);
  for (wxCheckBox* box : m_pComponentFlags) box->Bind(wxEVT_CHECKBOX, &CGOLETWindow::OnComponentFlag, this);
  m_pFileFilterField->Bind(wxEVT_SEARCH_CANCEL, &CGOLETWindow::OnFileFilterCancel, this);
  m_pFileFilterField->Bind(wxEVT_TEXT, &CGOLETWindow::OnFileFilterChanged, this);
  m_pFileList->Bind(wxEVT_LISTBOX, &CGOLETWindow::OnFileSelected, this);

  // The tree is created after the name field and the flag boxes, since a selection event makes
  // OnComponentSelected write to them.
  m_pComponentsTree = new GOLETTree(componentsGroup->GetStaticBox(), kComponentsTreeId, wxDefaultPosition,
                                    wxSize(-1, 350), wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT);
  componentsGroup->Add(m_pComponentsTree, 1, wxEXPAND | wxALL, 5);
  m_pComponentsTree->FillComponents(m_pCopy);

  EnableTemplateFlags(-1, false);
  // The component boxes start disabled; UpdateComponentControls enables them once a component that
  // the copy has is selected.
  EnableComponentFlags(-1, false);
  SetSizer(top);
  Layout();
}

// ---------------------------------------------------------------------------
// Files

void CGOLETWindow::FillFileList() {
  if (m_pFileList == nullptr) return;
  m_pFileList->Clear();
  // m_fileIndices runs parallel to the list rows, so both are emptied and filled together. With
  // libraries "Props" and "Units" and the filter "un", the list has one row, "Units", and
  // m_fileIndices is {1}: row 0 stands for library 1.
  m_fileIndices.clear();
  const CSolution* solution = CSolution::GetSingleton();
  const CSolutionFile* file = solution != nullptr ? solution->GetSolutionFile() : nullptr;
  if (file == nullptr) return;
  const wxString filter = m_fileFilter.Lower();
  const auto& libraries = file->GetGameObjectLibraries();
  for (size_t i = 0; i < libraries.size(); ++i) {
    // A null entry gets no row but still uses up its index, so the stored indices stay those of
    // the solution.
    if (libraries[i] == nullptr) continue;
    const wxString& name = libraries[i]->name;
    if (!filter.empty() && !name.Lower().Contains(filter)) continue;
    const int position = static_cast<int>(m_pFileList->Append(name));
    m_fileIndices.push_back(static_cast<int>(i));
    // SetSelection sends no list box event, so a refill does not change the copy. When the filter
    // hides the copy's file, no row is selected and the copy keeps its index.
    if (m_pCopy != nullptr && m_pCopy->GetLibraryIndex() == static_cast<int>(i)) m_pFileList->SetSelection(position);
  }
}

void CGOLETWindow::OnFileFilterChanged(wxCommandEvent&) {
  // A text event that leaves the value equal to the current filter causes no refill.
  if (m_pFileFilterField == nullptr || m_pFileFilterField->GetValue() == m_fileFilter) return;
  m_fileFilter = m_pFileFilterField->GetValue();
  FillFileList();
}

void CGOLETWindow::OnFileFilterCancel(wxCommandEvent&) {
  if (m_fileFilter.empty()) return;
  m_fileFilter.clear();
  // Setting the text quietly: the refill below is the only one.
  if (m_pFileFilterField != nullptr) m_pFileFilterField->ChangeValue(wxEmptyString);
  FillFileList();
}

void CGOLETWindow::OnFileSelected(wxCommandEvent&) {
  if (m_pCopy == nullptr || m_pFileList == nullptr) return;
  const int selected = m_pFileList->GetSelection();
  // GetSelection gives -1 when no row is selected. The row is then translated through
  // m_fileIndices, because under a filter it differs from the library index.
  if (selected < 0 || static_cast<size_t>(selected) >= m_fileIndices.size()) return;
  m_pCopy->SetLibraryIndex(m_fileIndices[static_cast<size_t>(selected)]);
}

// ---------------------------------------------------------------------------
// Components

CComponentTemplate* CGOLETWindow::FindLibraryComponent(const wxString& name) const {
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  if (manager == nullptr) return nullptr;
  const auto& components = manager->GetComponents();
  const auto found = components.find(name);
  // The pointer is the one held in the manager's map; the caller must not delete it.
  return found == components.end() ? nullptr : found->second;
}

void CGOLETWindow::OnComponentSelected(wxTreeEvent& event) {
  if (!event.GetItem().IsOk() || m_pComponentsTree == nullptr) return;
  m_pComponentName->SetValue(m_pComponentsTree->GetItemText(event.GetItem()));
  // The controls are refreshed from the tree's current selection, not from the event's item.
  UpdateComponentControls();
}

void CGOLETWindow::OnComponentToggled(wxTreeEvent& event) {
  const wxTreeItemId item = event.GetItem();
  if (m_pCopy == nullptr || m_pComponentsTree == nullptr || !item.IsOk()) return;
  // The new state is the opposite of the one shown: an unchecked item gives true and is then
  // added, a checked one gives false and is removed. The tree does not flip state images by
  // itself, so the next line sets it.
  const bool ticked = m_pComponentsTree->GetItemState(item) != GOLETTree::kChecked;
  m_pComponentsTree->SetItemState(item, ticked ? GOLETTree::kChecked : GOLETTree::kUnchecked);
  const wxString name = m_pComponentsTree->GetItemText(item);
  if (ticked) {
    CComponentTemplate* component = FindLibraryComponent(name);
    // A box out of step with the copy never adds a component twice.
    if (component == nullptr || m_pCopy->FindComponent(name) != nullptr) return;
    m_pCopy->AddComponent(component);
  } else {
    // Removal looks the component up in the copy, not in the library, so one that the copy does
    // not have ends the handler without a change.
    CComponentTemplate* component = m_pCopy->FindComponent(name);
    if (component == nullptr) return;
    m_pCopy->RemoveComponent(component);
  }
  m_pCopy->SortComponentsAndProperties();
  // The clicked item need not be the selected one. This refreshes the flags of the selected
  // component, which matters when the two are the same.
  UpdateComponentControls();
}

void CGOLETWindow::UpdateComponentControls() {
  if (m_pComponentsTree == nullptr || m_pCopy == nullptr) return;
  const wxTreeItemId selected = m_pComponentsTree->GetSelection();
  if (!selected.IsOk()) return;
  const wxString name = m_pComponentsTree->GetItemText(selected);
  const CComponentTemplate* component = FindLibraryComponent(name);
  // Two separate questions: the tick shows whether the copy treats the library component as
  // global, while the boxes are enabled only if the copy has a component of that name. One that is
  // not in the copy shows disabled boxes.
  m_pComponentFlags[0]->SetValue(component != nullptr && m_pCopy->IsComponentGlobal(component));
  EnableComponentFlags(-1, m_pCopy->FindComponent(name) != nullptr);
}

void CGOLETWindow::OnComponentFlag(wxCommandEvent& event) {
  if (m_pComponentsTree == nullptr || m_pCopy == nullptr) return;
  // The id gives the box index: 6320 - 6320 = 0 for "Global", 6321 - 6320 = 1 for the second box.
  // Only index 0 goes on to change the copy.
  const int index = event.GetId() - kGlobalId;
  const wxTreeItemId selected = m_pComponentsTree->GetSelection();
  if (!selected.IsOk() || index != 0) return;
  CComponentTemplate* component = FindLibraryComponent(m_pComponentsTree->GetItemText(selected));
  if (component != nullptr) m_pCopy->SetComponentGlobal(component, event.IsChecked());
}

void CGOLETWindow::OnTemplateFlag(wxCommandEvent&) {}

void CGOLETWindow::EnableTemplateFlags(int index, bool enable) {
  for (int i = 0; i < 2; ++i)
    if ((index < 0 || index == i) && m_pTemplateFlags[i] != nullptr) m_pTemplateFlags[i]->Enable(enable);
}

// With index 1 only the second box changes, with -1 both do; an index of 2 or more matches
// neither.
void CGOLETWindow::EnableComponentFlags(int index, bool enable) {
  for (int i = 0; i < 2; ++i)
    if ((index < 0 || index == i) && m_pComponentFlags[i] != nullptr) m_pComponentFlags[i]->Enable(enable);
}

// ---------------------------------------------------------------------------
// Commit and discard

bool CGOLETWindow::RefuseName(const wxString& newName) const {
  // Called only for a changed name, as the template's present name would itself be found as taken.
  // The empty name is tested first and needs neither the manager nor the tree.
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  wxString text;
  if (newName.empty()) {
    text = "The name of a template can not be empty!";
  } else {
    // A library template or any item of the template tree, group or
    // template, hidden by a filter or not.
    const bool taken = (manager != nullptr && manager->FindTemplate(newName) != nullptr) ||
                       (m_pTree != nullptr && m_pTree->IsLabelTaken(newName));
    if (!taken) return false;
    text = "The name '" + newName + "' already exists in the tree as a group or template!";
  }
  platform::dialogs::MessageBoxRequest request;
  request.caption = "Rename Failed";
  request.text = text.utf8_string();
  request.icon = platform::dialogs::Icon::Error;
  request.buttons = platform::dialogs::Buttons::Ok;
  platform::dialogs::ShowMessageBox(request);
  return true;
}

// The commit runs in a fixed order: check the name, update the level's objects, find the tree
// items, rename references, retire the old template, add the copy, then relabel and relink. Both
// returns that keep the dialog open come before the library is touched, so the user can correct
// the input and press OK again.
void CGOLETWindow::OnOK(wxCommandEvent&) {
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  if (m_pTemplate == nullptr || m_pCopy == nullptr || manager == nullptr) {
    Finish(wxID_CANCEL);
    return;
  }
  const wxString newName = m_pNameField->GetValue();
  const wxString oldName = m_pTemplate->GetName();
  const bool renamed = newName != oldName;
  if (renamed && RefuseName(newName)) {
    m_pNameField->SetFocus();
    return;
  }
  // The level's objects first; declining the removal of components leaves
  // the library as it was and the dialog open.
  if (!manager->UpdateLevelObjects(m_pTemplate, m_pCopy)) return;

  // The items in both trees are looked up by the old name before anything is renamed. Either tree
  // may be absent, and the invalid id then makes the label update below a no-op.
  GameObjectsTree* mainTree = GOLTree::GetMainTree();
  const wxTreeItemId mainItem =
      mainTree != nullptr ? GOLTree::FindMainItem(mainTree->GetRootItem(), oldName, false) : wxTreeItemId();
  wxTreeItemId treeItem = m_pTree != nullptr ? m_pTree->FindItem(m_pTree->GetRootItem(), oldName) : wxTreeItemId();
  // A group may carry the name that was searched for; it must not be relabelled as if it were the
  // template.
  if (treeItem.IsOk() && m_pTree->IsGroup(treeItem)) treeItem = wxTreeItemId();
  if (renamed) {
    // As a tree rename does: the other templates' references follow.
    manager->RenameTemplate(oldName, newName);
    // The copy is not in the library yet, so the references to child templates inside it are
    // renamed separately.
    m_pCopy->RenameChildTemplate(oldName, newName);
  }
  // The old template stays alive for whatever still points at it.
  manager->RetireTemplate(m_pTemplate->GetName());
  // The retired template is no longer this dialog's to use. With the pointer null, another OnOK
  // would take the cancel branch at the top.
  m_pTemplate = nullptr;
  m_pCopy->SetName(newName);
  // On failure m_pCopy stays set, so the copy still belongs to the dialog and the destructor
  // deletes it.
  if (!manager->AddTemplate(CTemplatesLayout::kNone, m_pCopy)) {
    Finish(wxID_CANCEL);
    return;
  }
  CGameObjectTemplate* committed = m_pCopy;
  // The library owns the copy from here on. Without this line the destructor would delete a
  // template that is in use.
  m_pCopy = nullptr;
  if (treeItem.IsOk()) m_pTree->SetItemText(treeItem, newName);
  if (mainItem.IsOk()) {
    mainTree->SetItemText(mainItem, newName);
    committed->SetTreeItem(mainItem);
  }
  // Relinking comes after the copy has been added, so links are made while the library holds the
  // new template in place of the retired one.
  manager->RelinkTemplates();
  Finish(wxID_OK);
}

// The pointer is cleared after the delete, because the destructor deletes m_pCopy again and
// deleting null does nothing.
void CGOLETWindow::OnCancel(wxCommandEvent&) {
  delete m_pCopy;
  m_pCopy = nullptr;
  Finish(wxID_CANCEL);
}

// The event is neither skipped nor answered with Destroy, so the window closes only through
// Finish. If the answer is yes but OnOK refuses the name or the level update is declined, the
// dialog stays open.
void CGOLETWindow::OnClose(wxCloseEvent&) {
  wxCommandEvent button(wxEVT_BUTTON);
  if (AskYesNo("Apply Changes to this template?", "Important"))
    OnOK(button);
  else
    OnCancel(button);
}

// EndModal is valid only during a modal run. Otherwise the window is just hidden, and it exists
// until its owner destroys it.
void CGOLETWindow::Finish(int code) {
  if (IsModal()) {
    EndModal(code);
  } else {
    SetReturnCode(code);
    Hide();
  }
}
