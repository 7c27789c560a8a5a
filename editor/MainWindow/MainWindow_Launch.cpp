// Starting the solution's game emulators and irradiance simulators from the
// Tools menu: the level is exported, the program's parameter text is cut
// into arguments, the level's path and the selected object's id go in for
// their placeholders, and the program starts in its own folder without a
// shell. The top of the Tools menu lists the programs.
#include <algorithm>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/menu.h>

#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "ShortcutManager.h"
#include "Solution/Solution.h"
#include "platform/dialogs.h"
#include "platform/process.h"

namespace {

constexpr int kFirstEmulatorId = 6031;
constexpr int kFirstSimulatorId = 6041;
// The menu ids reserved for each list.
constexpr size_t kMaxEmulators = 10;
constexpr size_t kMaxSimulators = 4;

bool IsLaunchItem(int id) { return id >= kFirstEmulatorId && id < kFirstSimulatorId + static_cast<int>(kMaxSimulators); }

const CSolutionFile* LaunchSolutionFile() {
  const CSolution* solution = CSolution::GetSingleton();
  return solution ? solution->GetSolutionFile() : nullptr;
}

void ReplaceAllInLaunchArgument(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The program's arguments: the parameter text cut as a user types it, then
// the placeholders replaced inside each argument, so that a level path with
// blanks stays one argument and nothing in it is read as a command.
std::vector<std::string> LaunchArguments(const wxString& params, const wxString& levelPath) {
  std::vector<std::string> arguments = platform::process::SplitArguments(params.utf8_string());
  const CSelectionManager* selection = CSelectionManager::GetSingleton();
  const CLevelObject* first = selection ? selection->GetFirstSelected() : nullptr;
  for (std::string& argument : arguments) {
    ReplaceAllInLaunchArgument(argument, "%LEVEL%", levelPath.utf8_string());
    if (first != nullptr) ReplaceAllInLaunchArgument(argument, "%SELECTION%", std::to_string(first->GetId()));
  }
  return arguments;
}

// Exports the level and starts the entry; false when the export failed or
// the program could not be started (both logged).
bool LaunchEntry(const std::vector<SEmulatorInfo>& entries, int index) {
  CLevelManager* level = CLevelManager::GetSingleton();
  if (!level->ExportLevel()) {
    EditorLogError("The level " + level->GetLevelFileName() +
                   " could not be exported; the game is not started on old files.");
    return false;
  }
  const CSolutionFile* file = LaunchSolutionFile();
  if (index < 0 || file == nullptr || static_cast<size_t>(index) >= entries.size()) return false;
  const SEmulatorInfo& entry = entries[static_cast<size_t>(index)];
  const wxString program = file->GetFullPathOf(entry.file);
  const wxString folder = wxFileName(program).GetPath();
  const platform::process::RunResult result = platform::process::Start(
      program.utf8_string(), LaunchArguments(entry.params, level->GetLevelFullPath()), folder.utf8_string());
  if (!result.started) {
    EditorLogError("Cannot start \"" + program + "\": " + wxString::FromUTF8(result.error));
    return false;
  }
  return true;
}

// Removes the menu's items from the top to the first separator, that
// separator included.
void RemoveLaunchGroup(wxMenu* menu) {
  while (menu->GetMenuItemCount() > 0) {
    wxMenuItem* item = menu->FindItemByPosition(0);
    const bool separator = item->IsSeparator();
    menu->Destroy(item);
    if (separator) return;
  }
}

}  // namespace

void MainWindow::OnStartGame(wxCommandEvent& event) {
  CLevelManager* level = CLevelManager::GetSingleton();
  if (level == nullptr || level->GetLevelFullPath().empty()) return;
  const CSolution* solution = CSolution::GetSingleton();
  if (solution == nullptr || !solution->IsReady() || level->IsSaving() || solution->IsExporting()) {
    platform::dialogs::MessageBoxRequest request;
    request.caption = "Error";
    request.text =
        "The emulator cannot run durring a GOL export or level (auto)save.\n Please try again later !";
    request.icon = platform::dialogs::Icon::Error;
    request.buttons = platform::dialogs::Buttons::Ok;
    platform::dialogs::ShowMessageBox(request);
    return;
  }
  const int index = event.GetId() - kFirstEmulatorId;
  if (index < 0) {
    // No program named: the level is exported all the same.
    if (!level->ExportLevel()) EditorLogError("The level " + level->GetLevelFileName() + " could not be exported.");
    return;
  }
  if (!LaunchEntry(solution->GetSolutionFile()->GetEmulators(), index)) return;
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) settings->SetLastUsedEmulator(index);
  if (wxTheApp && wxTheApp->GetTopWindow()) RebuildLaunchMenu();
}

void MainWindow::OnStartSimulator(wxCommandEvent& event) {
  CLevelManager* level = CLevelManager::GetSingleton();
  if (level == nullptr || level->GetLevelFullPath().empty()) return;
  const CSolutionFile* file = LaunchSolutionFile();
  const int index = event.GetId() - kFirstSimulatorId;
  if (file == nullptr || index < 0) {
    if (!level->ExportLevel()) EditorLogError("The level " + level->GetLevelFileName() + " could not be exported.");
    return;
  }
  LaunchEntry(file->GetSimulators(), index);
}

void MainWindow::StartLastUsedGame() {
  const CSolutionFile* file = LaunchSolutionFile();
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  int last = settings ? settings->GetLastUsedEmulator() : 0;
  const size_t count = file ? std::min(file->GetEmulators().size(), kMaxEmulators) : 0;
  if (last < 0 || static_cast<size_t>(last) >= count) last = 0;
  wxCommandEvent start(wxEVT_MENU, kFirstEmulatorId + last);
  OnStartGame(start);
}

void MainWindow::RebuildLaunchMenu() {
  const CSolutionFile* file = LaunchSolutionFile();
  wxMenuBar* bar = GetMenuBar();
  if (file == nullptr || bar == nullptr) return;
  const int tools = bar->FindMenu("Tools");
  if (tools == wxNOT_FOUND) return;
  const CLevelManager* level = CLevelManager::GetSingleton();
  if (level == nullptr || level->GetLevelFullPath().empty()) return;
  wxMenu* menu = bar->GetMenu(static_cast<size_t>(tools));
  // The built-in "&Start Game" item goes at the first rebuild, and with it
  // its keyboard registration: the last used game's item carries F5 itself.
  while (menu->GetMenuItemCount() > 0 && IsLaunchItem(menu->FindItemByPosition(0)->GetId()))
    RemoveLaunchGroup(menu);
  BindShortcutMenuItem(2, 0, nullptr);

  const std::vector<SEmulatorInfo>& emulators = file->GetEmulators();
  const std::vector<SEmulatorInfo>& simulators = file->GetSimulators();
  // Past the reserved ids an entry would take another's.
  if (emulators.size() > kMaxEmulators)
    EditorLogWarning(wxString::Format("The solution lists %zu emulators; the Tools menu shows the first %zu.",
                                      emulators.size(), kMaxEmulators));
  if (simulators.size() > kMaxSimulators)
    EditorLogWarning(wxString::Format("The solution lists %zu simulators; the Tools menu shows the first %zu.",
                                      simulators.size(), kMaxSimulators));
  const size_t emulatorCount = std::min(emulators.size(), kMaxEmulators);
  const size_t simulatorCount = std::min(simulators.size(), kMaxSimulators);

  if (simulatorCount > 0) {
    menu->PrependSeparator();
    for (size_t i = simulatorCount; i-- > 0;)
      menu->Prepend(kFirstSimulatorId + static_cast<int>(i),
                    "Start Simulator - " + simulators[i].name + wxString::Format("\tCtrl+F%zu", 5 + i), "");
  }
  if (emulatorCount == 0) return;
  menu->PrependSeparator();
  int last = 0;
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) last = settings->GetLastUsedEmulator();
  if (last < 0 || static_cast<size_t>(last) >= emulatorCount) last = 0;
  for (size_t i = emulatorCount; i-- > 0;) {
    const wxString& name = emulators[i].name;
    menu->Prepend(kFirstEmulatorId + static_cast<int>(i),
                  static_cast<int>(i) == last ? "Start &Game - " + name + "\tF5" : "Start Game - " + name, "");
  }
}
