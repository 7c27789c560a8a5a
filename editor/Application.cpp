// The editor's application object: the toolkit's start, the editor's managers
// created and deleted in their fixed order, and the frame step run from idle
// time while there is something to draw.
#include "Application.h"

#include <csignal>
#include <cstdio>
#include <utility>

#include <wx/clipbrd.h>
#include <wx/config.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/time.h>
#include <wx/utils.h>

#include "Components/StringManager.h"
#include "CrashReport.h"
#include "EffectsWindow/EffectsOrvaneCanvas.h"
#include "EffectsWindow/EffectsWindow.h"
#include "EffectsWindow/PSPropertiesPanel.h"
#include "GameObjects/GameObjectsManager.h"
#include "GeometryBuilder/GeometryBuilderManager.h"
#include "LevelManager/Animation/AnimEventManager.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LevelManager/SunOcclusionSource.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "LightBuilder/LightBuilder.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/OptionsWindow.h"
#include "Memory/Memory.h"
#include "Memory/MemoryAllocator.h"
#include "Memory/ObjectMemoryAllocator.h"
#include "Orvane/MainOrvaneDevice.h"
#include "ParticleSystem_CQE/EffectsConfig.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "Solution/Solution.h"
#include "SoundManager/SoundList.h"
#include "SpriteManager/SpriteManager.h"
#include "TerrainBuilder/TerrainBuilderManager.h"
#include "UndoRedo/UndoManager.h"
#include "Utils/EditorConfig.h"
#include "commonExtend/SunOcclusionManager.h"
#include "platform/clipboard.h"
#include "platform/files.h"
#include "platform/registry.h"

// The toolkit's factory for the one application object, registered at static
// initialisation, and wxGetApp.
wxIMPLEMENT_APP_NO_MAIN(CMainApp);

namespace {

std::vector<std::string>& Trace() {
  static std::vector<std::string> trace;
  return trace;
}

// Managers come from the labelled allocation; a null block leaves the manager
// absent.
template <typename T, typename... Args>
T* CreateManager(const char* name, Args&&... args) {
  T* manager = EDITOR_NEW T(std::forward<Args>(args)...);
  if (manager) Trace().push_back(std::string("+") + name);
  return manager;
}

template <typename T>
void DeleteManager(const char* name, T* manager) {
  if (!manager) return;
  delete manager;
  Trace().push_back(std::string("-") + name);
}

platform::dialogs::Answer PresentMessageBox(const platform::dialogs::MessageBoxRequest& request, void*) {
  using platform::dialogs::Answer;
  using platform::dialogs::Buttons;
  using platform::dialogs::Icon;
  long style = wxCENTRE;
  switch (request.buttons) {
    case Buttons::Ok:
      style |= wxOK;
      break;
    case Buttons::YesNo:
      style |= wxYES_NO;
      break;
    case Buttons::YesNoCancel:
      style |= wxYES_NO | wxCANCEL;
      break;
  }
  switch (request.icon) {
    case Icon::Information:
      style |= wxICON_INFORMATION;
      break;
    case Icon::Warning:
      style |= wxICON_EXCLAMATION;
      break;
    case Icon::Error:
      style |= wxICON_ERROR;
      break;
    case Icon::Question:
      style |= wxICON_QUESTION;
      break;
  }
  if (request.defaultAnswer == Answer::No) style |= wxNO_DEFAULT;
  if (request.defaultAnswer == Answer::Cancel) style |= wxCANCEL_DEFAULT;

  wxMessageDialog dialog(static_cast<wxWindow*>(request.owner), wxString::FromUTF8(request.text),
                         wxString::FromUTF8(request.caption), style);
  const wxString l0 = wxString::FromUTF8(request.labels[0]);
  const wxString l1 = wxString::FromUTF8(request.labels[1]);
  const wxString l2 = wxString::FromUTF8(request.labels[2]);
  if (!l0.empty()) {
    if (request.buttons == Buttons::Ok)
      dialog.SetOKLabel(l0);
    else if (request.buttons == Buttons::YesNo)
      dialog.SetYesNoLabels(l0, l1);
    else
      dialog.SetYesNoCancelLabels(l0, l1, l2);
  }
  switch (dialog.ShowModal()) {
    case wxID_YES:
      return Answer::Yes;
    case wxID_NO:
      return Answer::No;
    case wxID_CANCEL:
      return Answer::Cancel;
    default:
      return Answer::Ok;
  }
}

// File choosers are children of their owner named "filedlg", centred on it.
bool PresentFileDialog(const platform::dialogs::FileDialogRequest& request, std::string& path, void*) {
  const long style = request.save ? wxFD_SAVE : wxFD_OPEN;
  wxFileDialog dialog(static_cast<wxWindow*>(request.owner), wxString::FromUTF8(request.title),
                      wxString::FromUTF8(request.folder), wxString::FromUTF8(request.file),
                      wxString::FromUTF8(request.filter), style, wxDefaultPosition, wxDefaultSize, "filedlg");
  dialog.CentreOnParent();
  if (dialog.ShowModal() != wxID_OK) return false;
  path = dialog.GetPath().utf8_string();
  return true;
}

bool PresentFilesDialog(const platform::dialogs::FileDialogRequest& request, std::vector<std::string>& paths,
                        void*) {
  wxFileDialog dialog(static_cast<wxWindow*>(request.owner), wxString::FromUTF8(request.title),
                      wxString::FromUTF8(request.folder), wxString::FromUTF8(request.file),
                      wxString::FromUTF8(request.filter), wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE,
                      wxDefaultPosition, wxDefaultSize, "filedlg");
  dialog.CentreOnParent();
  if (dialog.ShowModal() != wxID_OK) return false;
  wxArrayString chosen;
  dialog.GetPaths(chosen);
  paths.clear();
  for (const wxString& path : chosen) paths.push_back(path.utf8_string());
  return !paths.empty();
}

bool PresentTextQuestion(const platform::dialogs::TextRequest& request, std::string& text, void*) {
  wxTextEntryDialog dialog(static_cast<wxWindow*>(request.owner), wxString::FromUTF8(request.message),
                           wxString::FromUTF8(request.caption), wxString::FromUTF8(request.text),
                           wxOK | wxCANCEL | wxCENTRE);
  if (dialog.ShowModal() != wxID_OK) return false;
  text = dialog.GetValue().utf8_string();
  return true;
}

// The toolkit's failed assertions go to standard error; its own handler would
// open a modal dialog and stall a run nobody watches.
void LogToolkitAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                      const wxString& msg) {
  std::fprintf(stderr, "wxWidgets assertion failed: %s(%d) in %s: %s %s\n", file.utf8_str().data(), line,
               func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
}

// Without a display the toolkit's own log target could only open dialogs:
// its messages go to standard error instead. A target already in place is
// kept, since replacing it would flush it.
void UseConsoleLog() {
  wxLog::DontCreateOnDemand();
  if (!wxLog::GetActiveTarget()) wxLog::SetActiveTarget(new wxLogStderr);
}

// A terminate request closes the editor the way its close box does, so the
// settings are saved and every manager is torn down; nobody is asked about
// the level (see MainWindow::Terminate).
void CloseOnTerminate(int) {
  CMainApp& app = wxGetApp();
  if (MainWindow* window = app.GetMainWindow()) {
    window->Terminate();
    // The closed frame is deleted in the next idle step; while no window of
    // the program has the focus nothing else may wake the idle processing.
    app.WakeUpIdle();
  } else {
    app.ExitMainLoop();
  }
}

// The engine's copy and paste reach other programs through the toolkit's
// clipboard while the GUI is up.
class CToolkitClipboard : public platform::clipboard::Provider {
 public:
  bool SetText(const std::string& text) override {
    wxClipboardLocker locker;
    if (!locker) return false;
    return wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
  }
  bool GetText(std::string& text) override {
    wxClipboardLocker locker;
    if (!locker || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) return false;
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data)) return false;
    text = data.GetText().utf8_string();
    return true;
  }
};

CToolkitClipboard& ToolkitClipboard() {
  static CToolkitClipboard clipboard;
  return clipboard;
}

// Runs the toolkit's events until the first viewport's canvas has its window
// on screen, 10 s at most. A window manager that tells a new frame its
// borders first (openbox) has the toolkit show the frame only once it has
// answered, some time after Show returned; a canvas has no window to make
// the GL context on before that.
void WaitForFirstViewport(CMainApp& app) {
  const wxLongLong deadline = wxGetLocalTimeMillis() + 10000;
  while (wxGetLocalTimeMillis() < deadline) {
    MainWindow* window = app.GetMainWindow();
    CLevelWindow* viewport = window ? window->GetLevelWindow(0) : nullptr;
    if (viewport == nullptr || viewport->GetCanvas() == nullptr || viewport->GetCanvas()->IsShownOnScreen())
      return;
    app.Yield(true);
    wxMilliSleep(5);
  }
}

}  // namespace

CMainApp::CMainApp()
    : m_pMainWindow(nullptr),
      m_pEffectsWindow(nullptr),
      m_guiReady(false),
      m_previousAssertHandler(wxSetAssertHandler(&LogToolkitAssert)),
      m_exitStatus(0) {
  wxHandleFatalExceptions(true);
}

CMainApp::~CMainApp() {
  wxHandleFatalExceptions(false);
  wxSetAssertHandler(m_previousAssertHandler);
}

void CMainApp::OnFatalException() { WriteCrashReport(); }

void CMainApp::ClearMainWindow() {
  if (m_pMainWindow) Trace().push_back("-MainWindow");
  m_pMainWindow = nullptr;
  // The effects window goes with the main window, its parent: no frame step
  // may reach it from here on.
  m_pEffectsWindow = nullptr;
}

const std::vector<std::string>& CMainApp::GetLifecycleTrace() { return Trace(); }

void CMainApp::ShowMessage(const wxString& caption, const wxString& text, platform::dialogs::Icon icon,
                           wxWindow* parent) {
  platform::dialogs::MessageBoxRequest request;
  request.caption = caption.utf8_string();
  request.text = text.utf8_string();
  request.icon = icon;
  request.owner = parent;
  platform::dialogs::ShowMessageBox(request);
}

bool CMainApp::Initialize(int& argc, wxChar** argv) {
  if (!platform::dialogs::HasDisplay()) {
    UseConsoleLog();
    return wxAppConsole::Initialize(argc, argv);
  }
  if (!wxApp::Initialize(argc, argv)) return false;
  m_guiReady = true;
  platform::dialogs::SetPresenter(&PresentMessageBox, nullptr);
  platform::dialogs::SetFilePresenter(&PresentFileDialog, nullptr);
  platform::dialogs::SetFilesPresenter(&PresentFilesDialog, nullptr);
  platform::dialogs::SetTextPresenter(&PresentTextQuestion, nullptr);
  platform::clipboard::SetProvider(&ToolkitClipboard());
  return true;
}

void CMainApp::CleanUp() {
  if (!m_guiReady) {
    wxAppConsole::CleanUp();
    return;
  }
  platform::dialogs::SetPresenter(nullptr, nullptr);
  platform::dialogs::SetFilePresenter(nullptr, nullptr);
  platform::dialogs::SetFilesPresenter(nullptr, nullptr);
  platform::dialogs::SetTextPresenter(nullptr, nullptr);
  platform::clipboard::SetProvider(nullptr);
  wxApp::CleanUp();
}

void CMainApp::BuildDeviceArguments() {
  m_deviceArgs.clear();
  m_deviceArgv.clear();
  const wxArrayString& args = argv.GetArguments();
  for (const wxString& arg : args) m_deviceArgs.push_back(arg.utf8_string());
  for (std::string& arg : m_deviceArgs) m_deviceArgv.push_back(arg.data());
  m_deviceArgv.push_back(nullptr);
}

bool CMainApp::OnInit() {
  Trace().clear();
  m_exitStatus = 0;
  if (!m_guiReady) UseConsoleLog();

  const bool localeSupported = m_locale.Init(wxLANGUAGE_ENGLISH_US, wxLOCALE_LOAD_DEFAULT);
  if (!wxApp::OnInit()) return false;
  // The locale's message waits for the command line: an export run must not
  // stop at a dialog.
  if (HasExportSwitch()) platform::dialogs::SetInteractive(false);
  if (!localeSupported)
    ShowMessage("Message", "This language is not supported by the system.",
                platform::dialogs::Icon::Information, nullptr);
  if (!m_guiReady && !HasExportSwitch()) {
    std::fprintf(stderr,
                 "lanthorn: no display to show the editor on; without one only the export switches run.\n");
    return false;
  }

  // The toolkit's default store would be a file in the home folder's root;
  // the editor keeps its own beside its registry.
  if (wxConfigBase* config = CreateEditorConfig(platform::files::GetConfigFolder())) delete wxConfigBase::Set(config);

  BuildDeviceArguments();
  CreateManager<CMainOrvaneDevice>("CMainOrvaneDevice", static_cast<int>(m_deviceArgs.size()),
                                   m_deviceArgv.data());
  CreateManager<CLogManager>("CLogManager");
  if (!IsBatchMode()) CreateManager<CUndoManager>("CUndoManager");

  CEditorProperties* settings = CreateManager<CEditorProperties>("CEditorProperties");
  if (settings) settings->LoadConfig();
  if (!settings || !settings->LoadIdConfig()) {
    ShowMessage("Error loading file", "Cannot load ID configuration file ('id_config.xml')!\n",
                platform::dialogs::Icon::Warning, nullptr);
    return false;
  }

  ReadEnginePath();

  CreateManager<CSolution>("CSolution");
  CreateManager<CLevelManager>("CLevelManager");
  CreateManager<CSpriteManager>("CSpriteManager");
  CreateManager<CGameObjectsManager>("CGameObjectsManager");
  if (!IsBatchMode()) CreateManager<GeometryBuilderManager>("GeometryBuilderManager");
  // Made in every run: level loads and exports take their tile sets from its
  // cache. Its window-facing part (Init) waits for the main window and is
  // left out of batch runs.
  CreateManager<CTerrainBuilderManager>("CTerrainBuilderManager");
  CreateManager<CSelectionManager>("CSelectionManager");
  CreateManager<CCollisionManager>("CCollisionManager");

  const wxString title = wxString(kEditorTitle) + " - " + kEditorVersion;
  // An export run without a display has no windows at all.
  if (m_guiReady) {
    m_pMainWindow = EDITOR_NEW MainWindow(title);
    if (m_pMainWindow) Trace().push_back("+MainWindow");
  }
  // The batch-streaming export batches the level's draws on the render
  // device's driver, which the first viewport makes: run alone on a display,
  // it waits for the window to be on screen.
  const bool streamingOnScreen = m_pMainWindow != nullptr && HasExportSwitch() && !IsBatchMode();
  // The engine device is made on the first canvas, once the main window is
  // on screen. The other export runs never show the window, with or without
  // a display, and an export server has no canvas: theirs runs on the
  // engine's null driver, made here, so their levels load their models. The
  // effects editor window is not part of start-up yet.
  if (CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton()) {
    device->SetEnginePath(m_enginePath);
    device->SetServerMode(IsServerMode());
    if (!m_guiReady || IsServerMode() || (HasExportSwitch() && !streamingOnScreen))
      device->CreateDevice(static_cast<wxGLCanvas*>(nullptr));
  }

  if (CLightBuilder* lightBuilder = CreateManager<CLightBuilder>("CLightBuilder"))
    lightBuilder->LoadSettings("LightBuilder.xml");
  if (comext::CSunOcclusionManager* sunOcclusion =
          CreateManager<comext::CSunOcclusionManager>("comext::CSunOcclusionManager"))
    sunOcclusion->SetSource(&GetEditorSunOcclusionSource());
  CreateManager<CAnimEventManager>("CAnimEventManager");
  {
    // The effects start in the render device's scene; the effects editor
    // window gives them its preview scene once the device exists.
    CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
    const orvane::scene::CSceneManagerPtr scene(device != nullptr ? device->GetSceneManager() : nullptr);
    if (CEffectsManagerCQE* effects = CreateManager<CEffectsManagerCQE>("CEffectsManagerCQE", scene))
      effects->SetSceneManager(scene);
  }

  if (!IsBatchMode()) {
    if (CTerrainBuilderManager* terrainBuilder = CTerrainBuilderManager::GetSingleton())
      terrainBuilder->Init();
  }

  // The other exports, and any run without a display, export at once.
  if (!streamingOnScreen && !RunBatchExport()) {
    if (m_pMainWindow) m_pMainWindow->Close(false);
    return true;
  }

  if (CLevelManager* levelManager = CLevelManager::GetSingleton()) levelManager->LoadLinkMesh();
  if (m_pMainWindow) {
    // A terminate request closes the editor like its close box; the handler
    // is in place before the window shows, so no request can find the
    // default action (which would end the program without shutting down).
    SetSignalHandler(SIGTERM, &CloseOnTerminate);
    m_pMainWindow->Show();
    // The canvases get the shared context once they are on screen; the
    // level named on the command line needs the engine device they make.
    WaitForFirstViewport(*this);
    if (m_pMainWindow) m_pMainWindow->InitViewports();
    // The light builder was made before the render device: its display
    // switches and textures need the device's driver.
    if (CLightBuilder* lightBuilder = CLightBuilder::GetSingleton()) lightBuilder->OnDeviceCreated();
    if (streamingOnScreen) {
      // A viewport that made no device (no OpenGL on the display) leaves the
      // export the engine's null driver, as a run without a display has.
      CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
      if (device != nullptr && device->GetVideoDriver() == nullptr)
        device->CreateDevice(static_cast<wxGLCanvas*>(nullptr));
    }
    if (streamingOnScreen && !RunBatchExport()) {
      if (m_pMainWindow) m_pMainWindow->Close(false);
      return true;
    }
    CreateEffectsWindow();
  }
  OpenSolutionFromCommandLine();
  OpenLevelFromCommandLine();
  SwitchSceneFog();
  return true;
}

void CMainApp::CreateEffectsWindow() {
  // The preview canvas makes its scene on the engine device's driver, which
  // the first level viewport has made by now.
  if (IsBatchMode() || m_pMainWindow == nullptr || m_pEffectsWindow != nullptr) return;
  m_pEffectsWindow = EDITOR_NEW CEffectsWindow(m_pMainWindow);
  if (m_pEffectsWindow == nullptr) return;
  Trace().push_back("+CEffectsWindow");
  ConnectEffectsWindow(*m_pEffectsWindow, m_pMainWindow);
}

void CMainApp::ConnectEffectsWindow(CEffectsWindow& window, MainWindow* mainWindow) {
  CEffectsOrvaneCanvas* canvas = window.GetCanvas();
  if (const CEffectsConfig* effectsConfig = GetEffectsConfig())
    canvas->SetBackgroundImage(effectsConfig->GetBackgroundImage());
  if (CEffectsManagerCQE* effects = CEffectsManagerCQE::GetSingleton()) {
    effects->PropertiesPanel =
        dynamic_cast<PSPropertiesPanel*>(window.GetAuiManager().GetPane("PSProperties").window);
    effects->SetSceneManagers(canvas->GetSceneManager());
  }
  // The Options window's environment mesh and animation move to the
  // preview's scene.
  if (COptionsWindow* options = mainWindow != nullptr ? mainWindow->GetOptionsWindow() : nullptr) {
    options->LoadEnvMesh();
    options->LoadEnvAnim();
  }
}

void CMainApp::SwitchSceneFog() const {
  if (IsBatchMode()) return;
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  CLevelObject::EnableFog(settings == nullptr || !settings->IsDisableFog());
}

int CMainApp::OnRun() {
  // Without a display an export run is over once start-up returns.
  if (!m_guiReady) return m_exitStatus;
  const int status = wxApp::OnRun();
  return m_exitStatus != 0 ? m_exitStatus : status;
}

int CMainApp::OnExit() {
  if (wxWindow* top = GetTopWindow()) {
    delete top;
    SetTopWindow(nullptr);
  }
  // The effects window went with the main window, its parent.
  m_pEffectsWindow = nullptr;

  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) {
    if (!IsBatchMode() && !IsExportBatchStreaming()) {
      settings->Save();
      // The effects settings write their own file once more after the
      // settings' save has written it; a failed write keeps the old file and
      // is logged.
      CEffectsConfig* effectsConfig = settings->GetEffectsConfig();
      if (effectsConfig != nullptr && !effectsConfig->Save(nullptr)) {
        if (CLogManager* log = CLogManager::GetSingleton())
          log->LogError(
              wxString::Format("Cannot save the effects editor settings to '%s/eff_config.xml'; the "
                               "previous file is kept.",
                               effectsConfig->GetSettingsFolder()));
      }
    }
    DeleteManager("CEditorProperties", settings);
  }

  DeleteManager("GeometryBuilderManager", GeometryBuilderManager::GetSingleton());
  DeleteManager("CTerrainBuilderManager", CTerrainBuilderManager::GetSingleton());
  CSoundList::DeleteInstance();
  DeleteManager("CSpriteManager", CSpriteManager::GetSingleton());
  DeleteManager("CLevelManager", CLevelManager::GetSingleton());
  DeleteManager("CSolution", CSolution::GetSingleton());
  DeleteManager("CGameObjectsManager", CGameObjectsManager::GetSingleton());
  DeleteManager("CSelectionManager", CSelectionManager::GetSingleton());
  DeleteManager("CLogManager", CLogManager::GetSingleton());
  DeleteManager("CUndoManager", CUndoManager::GetSingleton());
  DeleteManager("CCollisionManager", GetCollisionManager());
  DeleteManager("CEffectsManagerCQE", CEffectsManagerCQE::GetSingleton());
  DeleteManager("CLightBuilder", CLightBuilder::GetSingleton());
  DeleteManager("comext::CSunOcclusionManager", comext::CSunOcclusionManager::GetInstance());
  DeleteManager("CMainOrvaneDevice", CMainOrvaneDevice::GetSingleton());
  // The string manager and the registry of the object pools come last, when
  // something has created them; the registry kills every object pool.
  if (CStringManager::Exists()) DeleteManager("CStringManager", CStringManager::GetSingleton());
  DeleteManager("MemoryAllocator", ObjectMemoryAllocator::FindPoolList());
  return 0;
}

void CMainApp::ReadEnginePath() {
  std::string path;
  switch (platform::registry::GetString("Software\\Hollenby\\Lanthorn", "Path", path)) {
    case platform::registry::Status::kOk:
      m_enginePath = path;
      return;
    case platform::registry::Status::kNoValue:
      std::fputs("Could not get the event message file.\n", stdout);
      break;
    default:
      std::fputs("Could not open the registry key.\n", stdout);
      break;
  }
  std::fflush(stdout);
}

bool CMainApp::ProcessIdle() {
  Tick();
  // More idle time only while a viewport waits for a picture it can draw;
  // otherwise the editor sleeps until input, a clock or a repaint wakes it.
  const bool moreRequested = wxApp::ProcessIdle();
  return moreRequested || (m_pMainWindow && m_pMainWindow->NeedsAnotherFrame()) ||
         (m_pEffectsWindow && m_pEffectsWindow->NeedsAnotherFrame());
}

void CMainApp::Tick() {
  if (CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton()) device->Run();
  if (m_pMainWindow) m_pMainWindow->UpdateFrame();
  if (m_pEffectsWindow) m_pEffectsWindow->Tick();
}
