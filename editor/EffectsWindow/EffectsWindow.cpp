// The effects editor's frame.
#include "EffectsWindow/EffectsWindow.h"

#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "Application.h"
#include "EffectsWindow/AboutDialogImpl.h"
#include "EffectsWindow/EffectsExportPanel.h"
#include "EffectsWindow/EffectsMenuBar.h"
#include "EffectsWindow/EffectsOrvaneCanvas.h"
#include "EffectsWindow/EffectsProjectPanel.h"
#include "EffectsWindow/EffectsScalePanel.h"
#include "EffectsWindow/EffectsStatusBar.h"
#include "EffectsWindow/EffectsTimePanel.h"
#include "EffectsWindow/PSPropertiesMaterial.h"
#include "EffectsWindow/PSPropertiesPanel.h"
#include "IO/MemoryStream.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "Orvane/CustomOrvaneFactory.h"
#include "Orvane/CustomSceneManager.h"
#include "Orvane/MainOrvaneDevice.h"
#include "ParticleSystem_CQE/EffectsConfig.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/CPSEffect.h"
#include "platform/dialogs.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/ITexture.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace {

// Builds a docked frame around a project panel, a preview canvas and a property notebook, and
// steps them from an outside frame clock. The constructor registers the panes with the AUI manager
// and lays them out with Update; the destructor saves that layout, then takes the parts down in a
// fixed order. Menu commands go on to the project panel, toggle a floating pane whose contents are
// built on first use, or run here. Two file-level pointers are shared state: the live frame, found
// through GetSingleton, and the preview host. Tick uses the panels unchecked, so it needs a
// finished constructor.
CEffectsWindow* sEffectsWindow = nullptr;

// The project panel's view of the preview: the canvas's camera, grid and
// axes switch.
class CEffectsCanvasPreviewHost final : public IEffectsPreviewHost {
 public:
  // Binds to the frame's pointer variable, not to the canvas it holds now. Once the destructor
  // sets m_canvas to null, the host answers null instead of handing out a deleted canvas. It must
  // not outlive the frame.
  explicit CEffectsCanvasPreviewHost(CEffectsOrvaneCanvas*& canvas) : m_canvas(canvas) {}
  CEditorCamera* GetPreviewCamera() override { return m_canvas != nullptr ? m_canvas->GetCamera() : nullptr; }
  orvane::scene::ISceneNode* GetPreviewGridNode() override {
    return m_canvas != nullptr ? m_canvas->GetGridNode().get() : nullptr;
  }
  void SetPreviewShowAxes(bool show) override {
    if (m_canvas != nullptr) m_canvas->SetShowAxes(show);
  }

 private:
  CEffectsOrvaneCanvas*& m_canvas;
};

CEffectsCanvasPreviewHost* sPreviewHost = nullptr;

// The texture of the material's first texture parameter; none without one.
orvane::video::ITexturePtr FirstTexture(const orvane::video::CMaterial* material) {
  // Without a renderer there is no parameter list to search, so such a material counts as having
  // no texture.
  if (material == nullptr || !material->getMaterialRenderer()) return nullptr;
  const orvane::u16 id = material->getMaterialRenderer()->findParameterOfType(orvane::video::ESPT_TEXTURE);
  orvane::video::ITexturePtr texture;
  // 0xFFFF is the id for "no such parameter". The texture comes back through the reference
  // argument, and a failed read also counts as none.
  if (id == 0xFFFF || !material->getParameter(id, 0, texture)) return nullptr;
  return texture;
}

// The material must not be null: unlike FirstTexture, this dereferences it at once. A null texture
// empties the slot, which ReloadTexture uses to drop references; a material without a texture
// parameter is left as it is.
void SetFirstTexture(orvane::video::CMaterial* material, const orvane::video::ITexturePtr& texture) {
  const orvane::u16 id = material->getMaterialRenderer()
                             ? material->getMaterialRenderer()->findParameterOfType(orvane::video::ESPT_TEXTURE)
                             : 0xFFFF;
  if (id != 0xFFFF) material->setParameter(id, 0, texture);
}

bool EffectsPromptsSuppressed() {
  // With another application class the cast gives null and prompts stay on. In batch mode or a
  // streamed export, a modal question would hold up the run until someone answered it.
  const auto* app = dynamic_cast<CMainApp*>(wxTheApp);
  return app != nullptr && (app->IsBatchMode() || app->IsExportBatchStreaming());
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CEffectsWindow, wxFrame)
  EVT_SIZE(CEffectsWindow::OnSize)
  EVT_CLOSE(CEffectsWindow::OnClose)
  EVT_SHOW(CEffectsWindow::OnShow)
wxEND_EVENT_TABLE()
    // clang-format on

    CEffectsWindow::CEffectsWindow(wxWindow* parent)
    : wxFrame(parent, kWindowId, wxString::Format("Cindel Effects Editor v%d.%d - New Project", 2, 21),
              wxDefaultPosition, wxSize(1024, 768), wxDEFAULT_FRAME_STYLE, "frame") {
  m_auiManager.SetFlags(wxAUI_MGR_DEFAULT);
  {
    const CEffectsWindow* Singleton = sEffectsWindow;
    TBX_ASSERT(nullptr == Singleton);
  }
  // Set before the panels are built, so code run from their constructors can already find the
  // frame; its panel pointers stay null until each is assigned.
  sEffectsWindow = this;
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  if (device != nullptr) device->SetTimeScale(1.0f);
  m_auiManager.SetManagedWindow(this);

  m_projectPanel = new EffectsProjectPanel(this);
  m_auiManager.AddPane(m_projectPanel, wxAuiPaneInfo()
                                           .Name("Project Window")
                                           .Caption("Project Window")
                                           .Left()
                                           .BestSize(160, 600)
                                           .DestroyOnClose(false)
                                           .PinButton(true)
                                           .CloseButton(false));

  m_menuBar = new CEffectsMenuBar();
  SetMenuBar(m_menuBar);
  // Each row ties a menu id to a member function, and the loop below binds it to this frame. A
  // command without a row here gets no handler from this table.
  const std::pair<int, void (CEffectsWindow::*)(wxCommandEvent&)> commands[] = {
      {kEffectsMenuNew, &CEffectsWindow::OnMenuNew},
      {kEffectsMenuOpen, &CEffectsWindow::OnMenuOpen},
      {kEffectsMenuSave, &CEffectsWindow::OnMenuSave},
      {kEffectsMenuSaveAs, &CEffectsWindow::OnMenuSaveAs},
      {kEffectsMenuImport, &CEffectsWindow::OnMenuImport},
      {kEffectsMenuExport, &CEffectsWindow::OnMenuExport},
      {kEffectsMenuConvertXml, &CEffectsWindow::OnMenuConvertXml},
      {kEffectsMenuConvertXmlUM, &CEffectsWindow::OnMenuConvertXmlUM},
      {kEffectsMenuTimeControl, &CEffectsWindow::OnMenuTimeControl},
      {kEffectsMenuReloadTexture, &CEffectsWindow::OnMenuReloadTexture},
      {kEffectsMenuSelectiveScale, &CEffectsWindow::OnMenuSelectiveScale},
      {kEffectsMenuExportSettings, &CEffectsWindow::OnMenuExportSettings},
      {kEffectsMenuAbout, &CEffectsWindow::OnMenuAbout},
  };
  for (const auto& [id, handler] : commands) Bind(wxEVT_MENU, handler, this, id);

  m_canvas = new CEffectsOrvaneCanvas(this, kCanvasId, wxDefaultPosition, wxDefaultSize, 0, "Effects");
  if (device != nullptr) device->SetPixelFormat(m_canvas);
  // The cast gives null for another kind of scene manager, which then keeps the culler it has.
  if (auto* scene = dynamic_cast<CCustomSceneManager*>(m_canvas->GetSceneManager().get()))
    scene->setCuller(0, orvane::scene::ICullerPtr(new CEditorCuller));
  m_canvas->InitCamera(0);
  m_auiManager.AddPane(
      m_canvas,
      wxAuiPaneInfo().Name("Canvas").Caption("Canvas").CenterPane().CaptionVisible(true).BestSize(160, 600));
  // Kept in the file-level pointer, which owns it: the destructor deletes it after the project
  // panel that uses it.
  sPreviewHost = new CEffectsCanvasPreviewHost(m_canvas);
  m_projectPanel->SetPreviewHost(sPreviewHost);

  m_propertiesPanel = new PSPropertiesPanel(this);
  m_auiManager.AddPane(m_propertiesPanel, wxAuiPaneInfo()
                                              .Name("PSProperties")
                                              .Caption("PSProperties")
                                              .Bottom()
                                              .Layer(3)
                                              .BestSize(600, 800)
                                              .DestroyOnClose(false)
                                              .PinButton(true)
                                              .CloseButton(false));

  // The floating panels start hidden: each pane holds an empty panel until
  // its panel is first shown.
  for (wxWindow*& holder : m_floatingHolders) {
    // The sizer is what MakeFloatingPanel later adds the real panel to. Paint events of the
    // holders are handled by the frame, which tells the holders apart by the event's object.
    holder = new wxPanel(this, wxID_ANY);
    holder->SetSizer(new wxBoxSizer(wxVERTICAL));
    holder->Bind(wxEVT_PAINT, &CEffectsWindow::OnFloatingHolderPaint, this);
  }
  const struct {
    wxWindow* window;
    const char* name;
    const char* caption;
    wxSize best;
  } floating[] = {{m_floatingHolders[kTimePane], "Time", "Time", wxSize(500, 150)},
                  {m_floatingHolders[kExportPane], "Export", "Export", wxSize(500, 150)},
                  {m_floatingHolders[kScalePane], "Scale", "Batch scale", wxSize(300, 450)}};
  // These panes may have a close button because DestroyOnClose(false) makes closing a mere hide:
  // the holder and its panel stay alive for the next toggle.
  for (const auto& pane : floating)
    m_auiManager.AddPane(pane.window, wxAuiPaneInfo()
                                          .Name(pane.name)
                                          .Caption(pane.caption)
                                          .Right()
                                          .Float()
                                          .Hide()
                                          .BestSize(pane.best)
                                          .DestroyOnClose(false)
                                          .PinButton(true)
                                          .CloseButton(true));

  m_statusBar = new CEffectsStatusBar(this);
  SetStatusBar(m_statusBar);
  // The new flag is joined to those already set, since SetFlags replaces the whole set.
  m_auiManager.SetFlags(m_auiManager.GetFlags() | wxAUI_MGR_ALLOW_ACTIVE_PANE);
  // AddPane only records a pane; this call places the windows.
  m_auiManager.Update();
  m_lastTick = 0;
  if (device != nullptr) device->SetEffectsSceneManager(m_canvas->GetSceneManager());
}

CEffectsWindow::~CEffectsWindow() {
  if (CEffectsConfig* settings = GetEffectsConfig()) {
    // The perspective describes the registered panes, so it is taken before any of them is deleted
    // and before UnInit. Without a config object nothing is stored.
    settings->SetEditorPerspective(m_auiManager.SavePerspective());
    settings->SetWindowPosition(GetPosition());
    settings->SetWindowSize(GetSize());
  }
  // The property panel is a child window and dies with the frame, so a manager still pointing at
  // it must be cleared. The comparison leaves a pointer to some other panel alone.
  if (CEffectsManagerCQE* manager = CEffectsManagerCQE::GetSingleton())
    if (manager->PropertiesPanel == m_propertiesPanel) manager->PropertiesPanel = nullptr;
  // The project panel is cut off from the host and deleted first, then the canvas, then the host,
  // so no user outlives what it uses. Deleting a wxWidgets child also takes it out of its parent's
  // list, so the base class does not delete it again.
  m_projectPanel->SetPreviewHost(nullptr);
  delete m_projectPanel;
  m_projectPanel = nullptr;
  delete m_canvas;
  m_canvas = nullptr;
  delete sPreviewHost;
  sPreviewHost = nullptr;
  // The manager hooks itself into the frame's event handling, and wxWidgets requires it to be
  // detached before the managed window is destroyed.
  m_auiManager.UnInit();
  {
    const CEffectsWindow* Singleton = sEffectsWindow;
    TBX_ASSERT(Singleton);
  }
  sEffectsWindow = nullptr;
}

CEffectsWindow* CEffectsWindow::GetSingleton() { return sEffectsWindow; }

orvane::scene::CSceneManagerPtr CEffectsWindow::GetSceneManager() const {
  return m_canvas != nullptr ? m_canvas->GetSceneManager() : orvane::scene::CSceneManagerPtr();
}

void CEffectsWindow::UpdateLayout() {
  if (m_auiManager.GetManagedWindow() != nullptr) m_auiManager.Update();
}

bool CEffectsWindow::NeedsAnotherFrame() const { return IsShown() && MainWindow::ContainsFocus(this); }

void CEffectsWindow::Tick() {
  // The early return leaves m_lastTick untouched, so time spent without focus is counted on the
  // next run. If the last run was at 5016 and focus returns at 9016, that step advances 4000 ms.
  if (!NeedsAnotherFrame()) return;
  // Example: a first run at 5000 advances 0 and stores 5000; the next at 5016 advances 16. If the
  // clock then reads 5010, the step is 0 and 5010 becomes the new base.
  const uint64_t now = MainWindow::GetFrameClockMs();
  // A clock that went back advances nothing.
  const int64_t elapsed = m_lastTick != 0 && now > m_lastTick ? static_cast<int64_t>(now - m_lastTick) : 0;
  // The effects move before the counts are updated and before the canvas steps, so both follow
  // this frame's state. A missing device skips the animation but not the rest.
  if (CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton()) device->AnimateEffects(elapsed);
  m_projectPanel->UpdateParticleCounts();
  m_projectPanel->OnFrame();
  // 0 marks "no frame yet": a clock at 0 is taken as 1.
  m_lastTick = now != 0 ? now : 1;
  m_canvas->Step(elapsed);
}

void CEffectsWindow::OnSize(wxSizeEvent& event) {
  UpdateLayout();
  event.Skip();
}

bool CEffectsWindow::HasUnsavedChanges() const {
  const CEffectsManagerCQE* manager = CEffectsManagerCQE::GetSingleton();
  if (manager == nullptr) return false;
  // The current project is serialised afresh and compared with the stored snapshot, so no edit has
  // to set a "changed" flag. The price is a whole serialisation per call, too much for every
  // frame.
  CMemoryStream stream(1024);
  stream.Clear();
  manager->SerializeEffects(stream);
  return manager->CompareWithSnapshot(stream) != 0;
}

void CEffectsWindow::OnClose(wxCloseEvent&) {
  // The suppression test comes first, so an unattended run does not serialise the project at all.
  if (!EffectsPromptsSuppressed() && HasUnsavedChanges()) {
    platform::dialogs::MessageBoxRequest request;
    request.caption = "Warning";
    request.text = "Effects file has changed. Do you want to save changes before quitting the program?";
    request.icon = platform::dialogs::Icon::Warning;
    request.buttons = platform::dialogs::Buttons::YesNoCancel;
    request.defaultAnswer = platform::dialogs::Answer::Cancel;
    const platform::dialogs::Answer answer = platform::dialogs::ShowMessageBox(request);
    // Cancel leaves the frame shown. No passes both tests and reaches the hide below with the
    // edits still in memory.
    if (answer == platform::dialogs::Answer::Cancel) return;
    if (answer == platform::dialogs::Answer::Yes) m_projectPanel->SaveProject();
  }
  // The window is never destroyed by closing.
  Show(false);
}

void CEffectsWindow::OnShow(wxShowEvent& event) {
  const bool shown = event.IsShown();
  // These two docked panes follow the frame's visibility; the floating panes and the canvas pane
  // are not touched here.
  for (wxWindow* window :
       {static_cast<wxWindow*>(m_projectPanel), static_cast<wxWindow*>(m_propertiesPanel)}) {
    wxAuiPaneInfo& pane = m_auiManager.GetPane(window);
    if (pane.IsOk()) pane.Show(shown);
  }
  m_auiManager.Update();
  event.Skip();
}

void CEffectsWindow::OnMenuNew(wxCommandEvent&) { m_projectPanel->NewProject(true); }
void CEffectsWindow::OnMenuOpen(wxCommandEvent&) { m_projectPanel->OpenProject(); }
void CEffectsWindow::OnMenuSave(wxCommandEvent&) { m_projectPanel->SaveProject(); }
void CEffectsWindow::OnMenuSaveAs(wxCommandEvent&) { m_projectPanel->SaveProjectAs(); }
void CEffectsWindow::OnMenuImport(wxCommandEvent&) { m_projectPanel->ImportEffects(); }
void CEffectsWindow::OnMenuExport(wxCommandEvent&) { m_projectPanel->ExportEffects(); }
void CEffectsWindow::OnMenuConvertXml(wxCommandEvent&) { m_projectPanel->ConvertProject(false); }
void CEffectsWindow::OnMenuConvertXmlUM(wxCommandEvent&) { m_projectPanel->ConvertProject(true); }

void CEffectsWindow::TogglePane(wxWindow* window) {
  wxAuiPaneInfo& pane = m_auiManager.GetPane(window);
  // For a window it does not know, the manager returns an invalid pane record, which must not be
  // changed.
  if (!pane.IsOk()) return;
  pane.Show(!pane.IsShown());
  m_auiManager.Update();
}

void CEffectsWindow::MakeFloatingPanel(size_t pane) {
  if (pane >= kFloatingCount) return;
  wxWindow* holder = m_floatingHolders[pane];
  wxWindow* panel = nullptr;
  if (pane == kTimePane && m_timePanel == nullptr) panel = m_timePanel = new EffectsTimePanel(holder);
  if (pane == kExportPane && m_exportPanel == nullptr) panel = m_exportPanel = new EffectsExportPanel(holder);
  if (pane == kScalePane && m_scalePanel == nullptr) panel = m_scalePanel = new EffectsScalePanel(holder);
  // Null here means the panel was made earlier, and it must not enter the sizer twice. With pane
  // 1, the first call builds the export panel in holder 1 and the second call ends here.
  if (panel == nullptr) return;
  holder->GetSizer()->Add(panel, 1, wxEXPAND);
  // The holder may already have its final size, in which case no size event would come to place
  // the new child.
  holder->Layout();
}

EffectsTimePanel* CEffectsWindow::GetTimePanel() {
  MakeFloatingPanel(kTimePane);
  return m_timePanel;
}

EffectsExportPanel* CEffectsWindow::GetExportPanel() {
  MakeFloatingPanel(kExportPane);
  return m_exportPanel;
}

EffectsScalePanel* CEffectsWindow::GetScalePanel() {
  MakeFloatingPanel(kScalePane);
  return m_scalePanel;
}

// A floating pane shown some other way than through its command (its
// holder painted while still empty): its panel is made once the paint is
// over.
void CEffectsWindow::OnFloatingHolderPaint(wxPaintEvent& event) {
  // A paint handler must create a wxPaintDC even if it draws nothing; on Windows the area
  // otherwise stays invalid and paint events keep coming. Several paints may queue several calls,
  // which is harmless because MakeFloatingPanel builds a panel once.
  wxPaintDC dc(static_cast<wxWindow*>(event.GetEventObject()));
  for (size_t pane = 0; pane < kFloatingCount; ++pane)
    if (m_floatingHolders[pane] == event.GetEventObject())
      CallAfter([this, pane] { MakeFloatingPanel(pane); });
}

void CEffectsWindow::OnMenuTimeControl(wxCommandEvent&) {
  // The panel is made before the toggle, so the pane never opens empty by this route.
  MakeFloatingPanel(kTimePane);
  TogglePane(m_floatingHolders[kTimePane]);
}

void CEffectsWindow::OnMenuSelectiveScale(wxCommandEvent&) {
  MakeFloatingPanel(kScalePane);
  TogglePane(m_floatingHolders[kScalePane]);
}

void CEffectsWindow::OnMenuExportSettings(wxCommandEvent&) {
  // The getter builds the panel if needed, so the pointer is valid here. The controls are
  // refreshed on each command, also when the toggle then hides the pane.
  GetExportPanel()->UpdateControls();
  TogglePane(m_floatingHolders[kExportPane]);
}

void CEffectsWindow::OnMenuReloadTexture(wxCommandEvent&) { ReloadTexture(); }

void CEffectsWindow::ReloadTexture() {
  // The texture is named by the emitter the material page shows; without
  // one there is nothing to reload.
  const cindel::CEmitterInstancePtr shown = m_propertiesPanel->GetMaterialPage()->GetEmitter();
  if (!shown) return;
  orvane::video::ITexturePtr old = FirstTexture(shown->getMaterial(0).get());
  // The name is copied now because the texture object is let go before the file is looked up by
  // that name.
  const std::string name = old ? old->getName() : std::string();
  // Plain pointers that hold no reference to the materials; they are used only within this call.
  std::vector<orvane::video::CMaterial*> users;
  if (CEffectsManagerCQE* manager = CEffectsManagerCQE::GetSingleton())
    for (IEffectInterface* effect : manager->Effects)
      if (auto* particles = dynamic_cast<CPSEffect*>(effect))
        for (const cindel::CEmitterInstancePtr& emitter : particles->GetEmitters()) {
          orvane::video::CMaterial* material = emitter ? emitter->getMaterial(0).get() : nullptr;
          if (material == nullptr) continue;
          const orvane::video::ITexturePtr texture = FirstTexture(material);
          if ((texture ? texture->getName() : std::string()) != name) continue;
          users.push_back(material);
          // Each user gives up its reference during the search, so by the time of the release
          // below these materials no longer hold the old texture.
          SetFirstTexture(material, nullptr);
        }
  // The texture table keeps its own reference: it lets the texture go once
  // no material holds it, so the look-up below reads the file again.
  if (old) {
    CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
    orvane::video::IVideoDriver* driver = device != nullptr ? device->GetVideoDriver() : nullptr;
    if (driver != nullptr && driver->getTextureManager() != nullptr)
      driver->getTextureManager()->releaseTexture(old);
    // This local reference would also keep the old texture alive during the look-up.
    old = nullptr;
  }
  const orvane::video::ITexturePtr loaded = GetCustomResFactory().GetTexture(name.c_str());
  if (!loaded && !name.empty()) EditorLogError(wxString::FromUTF8("Cannot load texture '" + name + "'!!!"));
  // After a failed load the texture is null, so these materials stay without one.
  for (orvane::video::CMaterial* material : users) SetFirstTexture(material, loaded);
}

void CEffectsWindow::OnMenuAbout(wxCommandEvent& event) {
  AboutDialogImpl about(this);
  about.ShowModal();
  event.Skip();
}
