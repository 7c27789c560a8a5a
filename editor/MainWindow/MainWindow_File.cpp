// The main window's File commands: new, open, reopen and save the level,
// open and close the solution, the components library, exit, the save
// question they share and the handling of a request to close the frame.
#include <algorithm>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/menu.h>

#include "Application.h"
#include "EditComponentsWindow/CEditComponentsWindow.h"
#include "GameObjects/GameObjectsManager.h"
#include "LevelManager/BuiltinObjects/BuiltinObject.h"
#include "LevelManager/LevelManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/MultiWindow.h"
#include "Orvane/EditorFileSystem.h"
#include "ScriptEditor/ScriptWindow.h"
#include "Solution/Solution.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace {

constexpr char kLevelFilter[] = "Level files (*.lv)|*.lv";
constexpr char kSolutionFilter[] = "Vrel Solution files (*.lvs)|*.lvs";
constexpr char kComponentsFilter[] = "Component templates files (*.xml)|*.xml";

wxString WorkingDirectory() {
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  return settings != nullptr ? settings->GetWorkingDirectory() : wxString();
}

void SetWorkingDirectory(const wxString& folder) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) settings->SetWorkingDirectory(folder);
}

// A file chooser owned by the window, starting in the working directory
// unless a folder is given. False when the user did not accept.
bool ChooseFile(wxWindow* owner, const char* title, const char* filter, bool save, wxString& path,
                const wxString& folder = wxString(), const wxString& file = wxString()) {
  platform::dialogs::FileDialogRequest request;
  request.title = title;
  request.filter = filter;
  request.folder = (folder.empty() ? WorkingDirectory() : folder).utf8_string();
  request.file = file.utf8_string();
  request.save = save;
  request.owner = owner;
  std::string chosen;
  if (!platform::dialogs::ShowFileDialog(request, chosen)) return false;
  path = wxString::FromUTF8(chosen);
  return true;
}

// Gives the path to the level manager and keeps its folder as the start
// folder of the next file dialog.
void TakeLevelPath(CLevelManager* level, const wxString& path) {
  level->SetLevelPath(path);
  SetWorkingDirectory(level->GetLevelPath());
}

// What the save commands need: a solution, and a level. Without a solution
// no level can have been loaded or made (a level that failed to load, which
// was to open its solution, leaves neither), so an unnamed level then means
// that no level is loaded. False, with the missing one in the log.
bool CanSaveLevel() {
  const CLevelManager* level = CLevelManager::GetSingleton();
  if (MainWindow::IsSolutionLoaded()) return level != nullptr;
  if (level == nullptr || level->GetLevelName().empty())
    EditorLogError("No level is loaded: there is nothing to save.");
  else
    EditorLogError("Please open a solution first.");
  return false;
}

// A batch run (the window's own flag, the program's batch switches, or the
// -ebstr export, which waits for nobody either) closes without asking and
// keeps no autosave copy.
bool IsBatchRun(bool batchWindow) {
  if (batchWindow || IBuiltinObject::IsBatchRun()) return true;
  const CMainApp* app = dynamic_cast<CMainApp*>(wxApp::GetInstance());
  return app != nullptr && app->IsExportBatchStreaming();
}

}  // namespace

bool MainWindow::IsSolutionLoaded() {
  const CSolution* solution = CSolution::GetSingleton();
  return solution != nullptr && solution->GetSolutionFile() != nullptr && solution->GetSolutionFile()->IsLoaded();
}

void MainWindow::EnableSolutionItems(bool enable) {
  wxMenuBar* bar = GetMenuBar();
  if (bar == nullptr) return;
  for (int id : {ID_CLOSE_SOLUTION, ID_EXPORT_LIBRARY_AND_HEADERS, ID_EDIT_LIBRARY, ID_EDIT_COMPONENTS})
    if (bar->FindItem(id) != nullptr) bar->Enable(id, enable);
}

void MainWindow::OnSolutionChanged(bool loaded) {
  EnableSolutionItems(loaded);
  RebuildLaunchMenu();
}

int MainWindow::PromptSave(const wxString& message) {
  CLevelManager* level = CLevelManager::GetSingleton();
  if (level == nullptr || !IsSolutionLoaded() || level->GetLevelName().empty()) return wxYES_NO;
  // Nothing to lose: a level as its file holds it is let go without a
  // question.
  const bool unsavedPages = m_pScriptWindow != nullptr && m_pScriptWindow->HasUnsavedLevelPages();
  if (level->HasLoadProblem() || (!unsavedPages && !level->IsModified())) {
    level->SaveLevelState("closed");
    return wxYES_NO;
  }
  platform::dialogs::MessageBoxRequest request;
  request.caption = "V.R.E.L";
  request.text = (message + "Save File " + level->GetLevelFileName() + "?").utf8_string();
  request.icon = platform::dialogs::Icon::Warning;
  request.buttons = platform::dialogs::Buttons::YesNoCancel;
  // Nobody to ask: nothing is written and nothing is left.
  request.defaultAnswer = platform::dialogs::Answer::Cancel;
  request.owner = this;
  int answer = wxCANCEL;
  switch (platform::dialogs::ShowMessageBox(request)) {
    case platform::dialogs::Answer::Yes:
      answer = wxYES;
      break;
    case platform::dialogs::Answer::No:
      answer = wxNO;
      break;
    default:
      break;
  }
  // A level whose save failed is not let go: the caller stops as on Cancel.
  if (answer == wxYES && !SaveCurrentLevel()) {
    EditorLogError("The level " + level->GetLevelFileName() + " was not saved; it stays open.");
    return wxCANCEL;
  }
  if (answer != wxCANCEL) level->SaveLevelState("closed");
  return answer;
}

void MainWindow::LeaveLevel() {
  CLevelManager* level = CLevelManager::GetSingleton();
  if (level == nullptr) return;
  CloseSpawnManager();
  CloseCinematicEditorKeepingObjects();
  level->ClearLevel();
  level->ClearLevelPath();
  // The title names no level any more, as at start.
  SetTitle(wxString(kEditorTitle) + " - " + kEditorVersion);
  ResetAfterLevelChange();
}

void MainWindow::LoadCurrentLevel() {
  CLevelManager* level = CLevelManager::GetSingleton();
  if (level == nullptr) return;
  if (level->CheckRecovery() == CLevelManager::RECOVERY_CANCELLED) return;
  CloseSpawnManager();
  CloseCinematicEditorKeepingObjects();
  // Files added to the content folders since the last load are found.
  GetEditorFileSystem()->RescanCustomFolders();
  level->LoadObjectCount();
  ResetAfterLevelChange();
  level->Load(false);
}

bool MainWindow::SaveCurrentLevel() {
  if (!CanSaveLevel()) return false;
  CLevelManager* level = CLevelManager::GetSingleton();
  if (level->GetLevelName().empty()) {
    wxString path;
    if (!ChooseFile(this, "Save Level", kLevelFilter, true, path)) return false;
    TakeLevelPath(level, path);
  }
  const bool saved = level->Save(false);
  level->SaveLevelInfo();
  return saved;
}

void MainWindow::OnNewLevel(wxCommandEvent&) {
  if (PromptSave() == wxCANCEL) return;
  LeaveLevel();
}

void MainWindow::OnOpenLevel(wxCommandEvent&) {
  if (PromptSave() == wxCANCEL) return;
  wxString path;
  if (!ChooseFile(this, "Open Level", kLevelFilter, false, path)) return;
  TakeLevelPath(CLevelManager::GetSingleton(), path);
  LoadCurrentLevel();
}

void MainWindow::OnSaveLevel(wxCommandEvent&) { SaveCurrentLevel(); }

void MainWindow::OnSaveLevelAs(wxCommandEvent&) {
  if (!CanSaveLevel()) return;
  CLevelManager* level = CLevelManager::GetSingleton();
  wxString path;
  if (!ChooseFile(this, "Save Level As...", kLevelFilter, true, path)) return;
  // The old file is let go before the level takes the new name.
  level->SaveLevelState("closed");
  TakeLevelPath(level, path);
  level->Save(false);
  level->SaveLevelInfo();
}

void MainWindow::OnReopenLevel(wxCommandEvent&) {
  if (PromptSave() == wxCANCEL) return;
  CLevelManager* level = CLevelManager::GetSingleton();
  if (level == nullptr) return;
  if (level->GetLevelFullPath().empty()) {
    // A fresh start holds no level: the latest one opened or saved before,
    // among those still there, is opened again.
    const CEditorProperties* settings = CEditorProperties::GetSingleton();
    const std::vector<wxString> recent = settings != nullptr ? settings->GetRecentLevels() : std::vector<wxString>();
    const auto found = std::find_if(recent.begin(), recent.end(), [](const wxString& path) {
      const std::string file = path.utf8_string();
      return platform::files::Exists(file) && !platform::files::IsDirectory(file);
    });
    if (found == recent.end()) {
      EditorLogMessage("Reopen: no level was opened before, or none of those is there any more.");
      return;
    }
    TakeLevelPath(level, *found);
  }
  LoadCurrentLevel();
}

void MainWindow::OnOpenSolution(wxCommandEvent&) {
  wxString path;
  if (!ChooseFile(this, "Open Solution", kSolutionFilter, false, path)) return;
  // The solution's libraries replace the templates that the open level's
  // objects are made of: the level is let go first, as closing the solution
  // lets it go.
  if (IsSolutionLoaded()) {
    if (PromptSave() == wxCANCEL) return;
    LeaveLevel();
  }
  if (CSolution* solution = CSolution::GetSingleton()) solution->Open(path);
}

void MainWindow::OnCloseSolution(wxCommandEvent&) {
  if (IsSolutionLoaded()) {
    if (PromptSave() == wxCANCEL) return;
    LeaveLevel();
  }
  CloseCinematicEditorKeepingObjects();
  if (CSolution* solution = CSolution::GetSingleton()) solution->Close();
  if (CGameObjectsManager* objects = CGameObjectsManager::GetSingleton()) objects->Clear();
}

void MainWindow::OnEditComponents(wxCommandEvent&) {
  // Templates and level objects are rebuilt from the changed library, so the
  // level goes first.
  if (PromptSave("Level must be unloaded before changing component templates\n") == wxCANCEL) return;
  LeaveLevel();
  int result;
  bool modified;
  {
    CEditComponentsWindow editor(this, wxID_ANY);
    editor.SetName("nothing");
    editor.Init();
    result = editor.ShowModal();
    modified = editor.IsModified();
  }
  if (result == wxID_OK) {
    SaveComponentsLibraryAs();
    return;
  }
  if (!modified) return;
  platform::dialogs::MessageBoxRequest request;
  request.caption = "Cancel changes";
  request.text = "Canceling changes made in component template requires unloading the solution";
  request.icon = platform::dialogs::Icon::Information;
  request.owner = this;
  platform::dialogs::ShowMessageBox(request);
  // The library in memory holds the dropped changes: it is read again.
  CSolution* solution = CSolution::GetSingleton();
  const CSolutionFile* solutionFile = IsSolutionLoaded() ? solution->GetSolutionFile() : nullptr;
  const wxString solutionPath = solutionFile != nullptr ? solutionFile->GetFullPath() : wxString();
  if (!solutionPath.empty()) {
    solution->Open(solutionPath);
    return;
  }
  if (solution != nullptr) solution->Close();
  if (CGameObjectsManager* objects = CGameObjectsManager::GetSingleton()) objects->Clear();
}

bool MainWindow::SaveComponentsLibraryAs() {
  wxString folder;
  wxString file;
  CSolution* solution = CSolution::GetSingleton();
  const CSolutionFile* solutionFile = IsSolutionLoaded() ? solution->GetSolutionFile() : nullptr;
  // The dialog starts at the solution's first components library.
  if (solutionFile != nullptr && !solutionFile->GetComponentsLibraries().empty()) {
    const wxFileName library(solutionFile->GetFullPathOf(solutionFile->GetComponentsLibraries().front().name));
    folder = library.GetPath();
    file = library.GetFullName();
  }
  // A save dialog: the library may go to a file that does not exist yet.
  wxString path;
  if (!ChooseFile(this, "Save component templates file", kComponentsFilter, true, path, folder, file))
    return false;
  const wxString solutionPath = solutionFile != nullptr ? solutionFile->GetFullPath() : wxString();
  CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  const bool saved = objects != nullptr && objects->SaveComponentsLibrary(path);
  if (!solutionPath.empty()) solution->Open(solutionPath);
  return saved;
}

void MainWindow::OnExit(wxCommandEvent&) { Close(true); }

void MainWindow::Terminate() {
  m_terminating = true;
  // Nobody is asked: the level's edits go to its autosave copy, the level
  // file stays as last saved. The copy is only found again through the
  // information file, whose "opened" state offers it at the next open: the
  // two are written together. A level without edits is let go properly.
  CLevelManager* level = CLevelManager::GetSingleton();
  if (!IsBatchRun(m_batchMode) && level != nullptr && !level->GetLevelFullPath().empty()) {
    const bool unsavedPages = m_pScriptWindow != nullptr && m_pScriptWindow->HasUnsavedLevelPages();
    if (unsavedPages || level->IsModified()) {
      EditorLogMessage("Closing on a terminate request: the level " + level->GetLevelFileName() +
                       " is written to its autosave copy.");
      if (level->Save(true)) level->SaveLevelInfo();
    } else {
      level->SaveLevelState("closed");
    }
  }
  Close(true);
}

void MainWindow::OnClose(wxCloseEvent& event) {
  const bool batch = IsBatchRun(m_batchMode);
  const CLevelManager* level = CLevelManager::GetSingleton();
  if (!m_terminating && !batch && level != nullptr && !level->GetLevelName().empty()) {
    if (PromptSave() == wxCANCEL) {
      if (event.CanVeto()) event.Veto();
      return;
    }
  }
  if (m_pMultiWindow != nullptr) m_pMultiWindow->Close(true);
  Destroy();
}
