// The editor's command line: the switches and the file parameter, the batch
// exports they ask for, and the solution or level opened at start-up.
#include <string>

#include <wx/cmdline.h>
#include <wx/filename.h>

#include "Application.h"
#include "LevelManager/LevelManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "Solution/Solution.h"
#include "tbx/io/paths.h"

namespace {

bool sHelpRequested = false;

// The switches in the order the parser declares them. -lns shares the long
// name of -ls, so --loadsolution always means -ls.
const wxCmdLineEntryDesc kSwitches[] = {
    {wxCMD_LINE_SWITCH, "l", "loadlevel", "load a level", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "ls", "loadsolution", "load a solution", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "lns", "loadsolution", "load a NEW solution", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "es", "exportsolution", "export a solution -> game objects library and all levels",
     wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "egol", "exportgol", "export the game objects library", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "ehed", "exportheaders", "export the game objects library template headers",
     wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "elvs", "exportlevels", "export the levels", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "ebstr", "exportBatchStreaming", "export the batch streaming data for levels",
     wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "ecol", "exportCollisions", "export the collisions", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "eshed", "exportsolutionandheaders",
     "export a solution -> game objects library and all levels, and then the game objects library template "
     "headers",
     wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "server", "exportOnServer", "export in the Server", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "enav", "exportNavMesh", "export the navemesh", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "edoc", "exportDynamicOcclusion", "export the dynamic occlusions",
     wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_PARAM, nullptr, nullptr, "file", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL},
    wxCMD_LINE_DESC_END,
};

// A regular file of that name exists.
bool IsExistingFile(const wxString& fileName) {
  return !fileName.empty() && wxFileName::FileExists(fileName);
}

}  // namespace

void CMainApp::OnInitCmdLine(wxCmdLineParser& parser) {
  wxApp::OnInitCmdLine(parser);
  parser.SetSwitchChars("-");
  parser.SetDesc(kSwitches);
}

bool CMainApp::OnCmdLineParsed(wxCmdLineParser& parser) {
  if (!wxApp::OnCmdLineParsed(parser)) return false;
  m_switches.m_server = parser.Found("server");
  m_switches.m_loadLevel = parser.Found("l");
  m_switches.m_loadSolution = parser.Found("ls");
  m_switches.m_exportSolution = parser.Found("es");
  m_switches.m_exportLibrary = parser.Found("egol");
  m_switches.m_exportLevels = parser.Found("elvs");
  m_switches.m_exportCollisions = parser.Found("ecol");
  m_switches.m_exportBatchStreaming = parser.Found("ebstr");
  m_switches.m_exportHeaders = parser.Found("ehed");
  m_switches.m_exportSolutionAndHeaders = parser.Found("eshed");
  m_switches.m_exportNavMeshes = parser.Found("enav");
  m_switches.m_exportDynamicOcclusion = parser.Found("edoc");
  m_switches.m_loadNewSolution = parser.Found("lns");
  m_parameters.Clear();
  for (size_t i = 0; i < parser.GetParamCount(); ++i) {
    // A typed path may separate its folders with "\" as well as "/".
    std::string path = parser.GetParam(i).utf8_string();
    tbx::NormalizeSeparators(path);
    m_parameters.Add(wxString::FromUTF8(path));
  }
  return true;
}

bool CMainApp::WasHelpRequested() { return sHelpRequested; }

bool CMainApp::OnCmdLineHelp(wxCmdLineParser& parser) {
  sHelpRequested = true;
  return wxApp::OnCmdLineHelp(parser);
}

bool CMainApp::IsBatchMode() const {
  const SCommandLineSwitches& s = m_switches;
  return s.m_exportSolution || s.m_exportLibrary || s.m_exportLevels || s.m_exportCollisions ||
         s.m_exportHeaders || s.m_exportSolutionAndHeaders || s.m_exportNavMeshes ||
         s.m_exportDynamicOcclusion;
}

bool CMainApp::HasExportSwitch() const { return IsBatchMode() || m_switches.m_exportBatchStreaming; }

bool CMainApp::RunBatchExport() {
  const SCommandLineSwitches& s = m_switches;
  const wxString file = m_parameters.empty() ? wxString() : m_parameters[0];
  CSolution* solution = CSolution::GetSingleton();

  // -eshed wins over -es, and either wins over the single export switches.
  if (s.m_exportSolutionAndHeaders || s.m_exportSolution) {
    if (!IsExistingFile(file)) return ReportMissingExportFile(file);
    bool succeeded = solution && solution->Open(file);
    if (succeeded) {
      succeeded = solution->ExportSolution();
      if (s.m_exportSolutionAndHeaders) succeeded = solution->ExportTemplateHeaders() && succeeded;
    }
    EndBatchExport(succeeded);
    return false;
  }

  if (!s.m_exportLibrary && !s.m_exportLevels && !s.m_exportCollisions && !s.m_exportHeaders &&
      !s.m_exportBatchStreaming && !s.m_exportNavMeshes && !s.m_exportDynamicOcclusion)
    return true;
  if (!IsExistingFile(file)) return ReportMissingExportFile(file);

  // Textures stay off for a batch run once the editor's resource factory
  // exists; the solution is opened once for every requested export.
  CLogManager* log = CLogManager::GetSingleton();
  if (log) log->EnableConsole(true);
  bool succeeded = solution && solution->Open(file);
  if (succeeded) {
    // Every requested export runs, always in this order, whatever the others
    // answered.
    if (s.m_exportLibrary) succeeded = solution->ExportGameObjectsLibrary() && succeeded;
    if (s.m_exportHeaders) succeeded = solution->ExportTemplateHeaders() && succeeded;
    if (s.m_exportLevels) succeeded = solution->ExportLevels() && succeeded;
    if (s.m_exportCollisions) succeeded = solution->ExportCollisions() && succeeded;
    if (s.m_exportBatchStreaming) succeeded = solution->ExportBatches() && succeeded;
    if (s.m_exportNavMeshes) succeeded = solution->ExportNavMeshes() && succeeded;
    if (s.m_exportDynamicOcclusion) succeeded = solution->ExportDynamicOcclusion() && succeeded;
  }
  EndBatchExport(succeeded);
  if (log) log->EnableConsole(false);
  return false;
}

// A failed export ends the run with a non-zero status and says so; a run
// whose exports could not happen is never reported as a success.
void CMainApp::EndBatchExport(bool succeeded) {
  if (succeeded) return;
  m_exitStatus = 1;
  EditorLogError("The export failed; see the errors above.");
}

// An export asked for with a file that does not exist ends the run: the
// exports cannot happen, so the editor neither opens nor reports success.
bool CMainApp::ReportMissingExportFile(const wxString& fileName) {
  m_switches.m_loadLevel = false;
  ShowMessage("V.R.E.L  - Solution File Not found", " File could not be opened " + fileName,
              platform::dialogs::Icon::Information, m_pMainWindow);
  m_exitStatus = 1;
  return false;
}

void CMainApp::OpenSolutionFromCommandLine() {
  if (!m_switches.m_loadSolution) return;
  const wxString file = m_parameters.empty() ? wxString() : m_parameters[0];
  if (IsExistingFile(file)) {
    if (CSolution* solution = CSolution::GetSingleton()) solution->Open(file);
    return;
  }
  m_switches.m_loadLevel = false;
  ShowMessage("Z.O.V.U.  - Solution File Not found ", " File not found: " + file,
              platform::dialogs::Icon::Information, m_pMainWindow);
}

void CMainApp::OpenLevelFromCommandLine() {
  if (!m_switches.m_loadLevel) return;
  const wxString file = m_parameters.empty() ? wxString() : m_parameters[0];
  CLevelManager* levelManager = CLevelManager::GetSingleton();
  if (IsExistingFile(file) && levelManager) {
    levelManager->SetLevelPath(file);
    if (CEditorProperties* settings = CEditorProperties::GetSingleton())
      settings->SetWorkingDirectory(levelManager->GetLevelPath());
    levelManager->LoadObjectCount();
    levelManager->Load(false);
    return;
  }
  m_switches.m_loadLevel = false;
  ShowMessage("Z.O.V.U. - Level File Not found ", " File could not be opened " + file,
              platform::dialogs::Icon::Information, m_pMainWindow);
}
