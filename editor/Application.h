// The editor's application object: start-up and shut-down in their fixed
// order, the frame step driven by idle time, the command line and the batch
// exports.
#pragma once

#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/intl.h>

#include "platform/dialogs.h"

class CEffectsWindow;
class MainWindow;
class wxCmdLineParser;
class wxWindow;

// The editor's name and version in window titles; level and solution code put
// the same texts into the titles they build.
inline constexpr char kEditorTitle[] = "Z.O.V.U. - Level Editor";
inline constexpr char kEditorVersion[] = "0.3.3 rev. 2065";

// One flag per command-line switch, in the order the application keeps them.
struct SCommandLineSwitches {
  bool m_server = false;                    // -server
  bool m_loadLevel = false;                 // -l
  bool m_loadSolution = false;              // -ls
  bool m_exportSolution = false;            // -es
  bool m_exportLibrary = false;             // -egol
  bool m_exportLevels = false;              // -elvs
  bool m_exportCollisions = false;          // -ecol
  bool m_exportBatchStreaming = false;      // -ebstr
  bool m_exportHeaders = false;             // -ehed
  bool m_exportSolutionAndHeaders = false;  // -eshed
  bool m_exportNavMeshes = false;           // -enav
  bool m_exportDynamicOcclusion = false;    // -edoc
  bool m_loadNewSolution = false;           // -lns
};

class CMainApp : public wxApp {
 public:
  CMainApp();
  ~CMainApp() override;

  // Starts the toolkit when a display exists; without one only the export
  // switches can run, and the toolkit is left alone.
  bool Initialize(int& argc, wxChar** argv) override;
  void CleanUp() override;
  // Builds the editor; false ends the program before the main loop.
  bool OnInit() override;
  // Tears the editor down in its fixed order.
  int OnExit() override;
  // Writes the crash report (the toolkit calls it from its signal handler).
  void OnFatalException() override;
  // The main loop, or nothing without a display; a failed batch export makes
  // the exit status non-zero.
  int OnRun() override;

  void OnInitCmdLine(wxCmdLineParser& parser) override;
  bool OnCmdLineParsed(wxCmdLineParser& parser) override;
  bool OnCmdLineHelp(wxCmdLineParser& parser) override;

  // One idle step: one editor frame, then the toolkit's idle processing. More
  // idle time is asked for while a viewport waits for a picture, so the
  // editor draws what changed and then sleeps until something happens.
  bool ProcessIdle() override;
  // One editor frame.
  void Tick();

  // Reads the engine folder from the registry; it stays empty when that fails.
  void ReadEnginePath();
  const std::string& GetEnginePath() const { return m_enginePath; }

  MainWindow* GetMainWindow() const { return m_pMainWindow; }
  // The main window's destructor calls this.
  void ClearMainWindow();
  CEffectsWindow* GetEffectsWindow() const { return m_pEffectsWindow; }
  // What start-up does with a new effects window: the background image, the
  // effects manager's property panel and preview scene, and the Options
  // window's environment in that scene.
  static void ConnectEffectsWindow(CEffectsWindow& window, MainWindow* mainWindow);
  // The last step of start-up: outside batch mode the scene fog is switched
  // on, unless the settings' "DisableFog" is set, and off otherwise.
  void SwitchSceneFog() const;

  // Any export switch but -ebstr.
  bool IsBatchMode() const;
  bool IsExportBatchStreaming() const { return m_switches.m_exportBatchStreaming; }
  bool IsServerMode() const { return m_switches.m_server; }
  bool IsExportSolutionAndHeaders() const { return m_switches.m_exportSolutionAndHeaders; }

  // Runs the exports the switches ask for. False when the run is over (the
  // exports ran, or could not run: the exit status then says so); true when
  // nothing was asked and start-up goes on interactively.
  bool RunBatchExport();
  void OpenSolutionFromCommandLine();
  void OpenLevelFromCommandLine();

  const SCommandLineSwitches& GetSwitches() const { return m_switches; }
  const wxArrayString& GetParameters() const { return m_parameters; }
  // 0, or non-zero once a batch export failed.
  int GetExitStatus() const { return m_exitStatus; }

  // Every manager and window that start-up created ("+name") and shut-down
  // deleted ("-name"), in order, for the last start-up of the process.
  static const std::vector<std::string>& GetLifecycleTrace();
  // Whether the command line asked for the usage text (the run then ends
  // without starting the editor).
  static bool WasHelpRequested();

 private:
  // Any export switch, -ebstr included: such runs never wait for a person.
  bool HasExportSwitch() const;
  // Makes the effects editor window over the engine device (not in batch
  // runs) and gives the effects manager its preview scene and property panel.
  void CreateEffectsWindow();
  bool ReportMissingExportFile(const wxString& fileName);
  void EndBatchExport(bool succeeded);
  void BuildDeviceArguments();
  // A message box through the platform's dialogs: a real dialog in an
  // interactive run with a display, a line on standard error otherwise.
  static void ShowMessage(const wxString& caption, const wxString& text, platform::dialogs::Icon icon,
                          wxWindow* parent);

  wxLocale m_locale;
  MainWindow* m_pMainWindow;
  CEffectsWindow* m_pEffectsWindow;
  SCommandLineSwitches m_switches;
  wxArrayString m_parameters;
  std::string m_enginePath;

  // The toolkit was started on a display.
  bool m_guiReady;
  wxAssertHandler_t m_previousAssertHandler;
  int m_exitStatus;
  // The arguments as narrow texts for the render device, kept alive as long as
  // the device keeps pointers to them.
  std::vector<std::string> m_deviceArgs;
  std::vector<char*> m_deviceArgv;
};

wxDECLARE_APP(CMainApp);
