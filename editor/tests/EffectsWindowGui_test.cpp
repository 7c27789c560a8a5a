// The effects editor window over the running main window with the harbour
// sample open, under a window manager: opened from the Tools menu and the
// tool, its panes and menu commands, closing that only hides it, the frame
// step driven by the frame clock and the focus, the preview drawn and read
// back, the camera input of the canvas and the status bar's camera controls.
#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/aui.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/uiaction.h>

#include "Application.h"
#include "EffectsWindow/EffectsEditorForms.h"
#include "EffectsWindow/EffectsExportPanel.h"
#include "EffectsWindow/EffectsOrvaneCanvas.h"
#include "EffectsWindow/EffectsProjectPanel.h"
#include "EffectsWindow/EffectsScalePanel.h"
#include "EffectsWindow/EffectsStatusBar.h"
#include "EffectsWindow/EffectsTimePanel.h"
#include "EffectsWindow/EffectsWindow.h"
#include "EffectsWindow/PSPropertiesPanel.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "LogManager/LogManager.h"
#include "MainWindow/CameraProperties.h"
#include "MainWindow/OptionsWindow.h"
#include "Orvane/CustomOrvaneFactory.h"
#include "ParticleSystem_CQE/EffectsConfig.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/CPSEffect.h"
#include "effectsWindowFixture.h"
#include "messageBoxes.h"
#include "modalScript.h"
#include "openboxSession.h"
#include "optionsDialogParts.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/ITexture.h"
#include "orvane/video/IVideoDriver.h"
#include "sampleViewFixture.h"
#include "spriteTestSupport.h"
#include "tbx/core/event.h"

namespace effects_window_gui_test {

using lanthorn::test::sample_view::CSampleViewFixture;
using lanthorn::test::sample_view::sFocused;
using lanthorn::test::sample_view::sNow;
using lanthorn::test::sample_view::TestClock;
using lanthorn::test::sample_view::TestFocus;

class EffectsWindowGui : public lanthorn::test::effects_window::CEffectsWindowFixture {
 protected:
  void SetUp() override {
    CEffectsWindowFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    sNow = 1000;
    sFocused = nullptr;
    MainWindow::SetFrameClock(&TestClock);
    MainWindow::SetFocusSource(&TestFocus);
  }

  void WindowCommand(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(m_window);
    m_window->GetEventHandler()->ProcessEvent(event);
  }
  wxAuiPaneInfo& Pane(const char* name) { return m_window->GetAuiManager().GetPane(name); }
  // Frames of the window's step with the canvas holding the focus, 16 ms apart.
  void Frames(int count, int stepMs = 16) {
    sFocused = m_window->GetCanvas();
    for (int i = 0; i < count; ++i) {
      sNow += static_cast<uint64_t>(stepMs);
      m_window->Tick();
      wxTheApp->Yield(true);
    }
  }
  // An effect with one particle system made as a user makes it in the
  // project panel: "New Effect", then a new particle system under it.
  cindel::CEmitterInstancePtr NewEmitter() {
    EffectsProjectPanel* panel = m_window->GetProjectPanel();
    wxTreeCtrl& tree = *panel->GetTreeCtrl();
    // The tree selects several items: each command acts on this one alone.
    tree.UnselectAll();
    tree.SelectItem(tree.GetRootItem());
    PanelCommand(EffectsProjectPanel::kMenuNewEffect);
    if (m_manager->Effects.empty()) return nullptr;
    auto* effect = dynamic_cast<CPSEffect*>(m_manager->Effects.back());
    if (effect == nullptr) return nullptr;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree.GetFirstChild(tree.GetRootItem(), cookie); item.IsOk();
         item = tree.GetNextChild(tree.GetRootItem(), cookie))
      if (tree.GetItemText(item) == wxString::FromUTF8(effect->GetName())) {
        tree.UnselectAll();
        tree.SelectItem(item);
      }
    PanelCommand(EffectsProjectPanel::kMenuNewParticleSystem);
    return effect->GetEmitters().empty() ? nullptr : effect->GetEmitters().back();
  }
};

TEST_F(EffectsWindowGui, TheWindowHasItsTitleSizeAndSixPanes) {
  EXPECT_EQ(m_window->GetId(), 666);
  EXPECT_EQ(m_window->GetTitle(), "Cindel Effects Editor v2.21 - New Project");
  EXPECT_EQ(m_window->GetSize(), wxSize(1024, 768));
  EXPECT_EQ(m_window->GetName(), "frame");
  EXPECT_FALSE(m_window->IsShown());
  EXPECT_EQ(m_window->GetCanvas()->GetId(), 1112);
  EXPECT_EQ(m_window->GetCanvas()->GetName(), "Effects");
  EXPECT_EQ(m_window->GetSceneManager(), m_window->GetCanvas()->GetSceneManager());
  EXPECT_EQ(CMainOrvaneDevice::GetSingleton()->GetEffectsSceneManager(), m_window->GetSceneManager());
  EXPECT_EQ(m_manager->GetEmitterSceneManager(), m_window->GetSceneManager());
  EXPECT_EQ(m_manager->PropertiesPanel, m_window->GetPropertiesPanel());

  struct SPane {
    const char* name;
    const char* caption;
    wxWindow* window;
    int direction;
    int layer;
    wxSize best;
    bool floating;
    bool hidden;
    bool closeButton;
  };
  const SPane panes[] = {
      {"Project Window", "Project Window", m_window->GetProjectPanel(), wxAUI_DOCK_LEFT, 0, wxSize(160, 600),
       false, false, false},
      {"Canvas", "Canvas", m_window->GetCanvas(), wxAUI_DOCK_CENTER, 0, wxSize(160, 600), false, false,
       false},
      {"PSProperties", "PSProperties", m_window->GetPropertiesPanel(), wxAUI_DOCK_BOTTOM, 3, wxSize(600, 800),
       false, false, false},
      // The floating panels sit in a panel of their own, made when first shown.
      {"Time", "Time", m_window->GetTimePanel()->GetParent(), wxAUI_DOCK_RIGHT, 0, wxSize(500, 150), true,
       true, true},
      {"Export", "Export", m_window->GetExportPanel()->GetParent(), wxAUI_DOCK_RIGHT, 0, wxSize(500, 150),
       true, true, true},
      {"Scale", "Batch scale", m_window->GetScalePanel()->GetParent(), wxAUI_DOCK_RIGHT, 0, wxSize(300, 450),
       true, true, true},
  };
  wxAuiPaneInfoArray& all = m_window->GetAuiManager().GetAllPanes();
  ASSERT_EQ(all.GetCount(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    const SPane& want = panes[i];
    const wxAuiPaneInfo& pane = all[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(pane.name, want.name);
    EXPECT_EQ(pane.caption, want.caption);
    EXPECT_EQ(pane.window, want.window);
    EXPECT_EQ(pane.dock_direction, want.direction);
    EXPECT_EQ(pane.dock_layer, want.layer);
    EXPECT_EQ(pane.best_size, want.best);
    EXPECT_EQ(pane.IsFloating(), want.floating);
    EXPECT_EQ(pane.IsShown(), !want.hidden);
    EXPECT_EQ(pane.HasCloseButton(), want.closeButton);
    EXPECT_TRUE(pane.IsDestroyOnClose() == false);
    if (i != 1) {
      EXPECT_TRUE(pane.HasPinButton());
    }
  }
  EXPECT_NE(dynamic_cast<CEffectsStatusBar*>(m_window->GetStatusBar()), nullptr);
  EXPECT_EQ(m_window->GetStatusBar()->GetFieldsCount(), 5);
}

TEST_F(EffectsWindowGui, TheToolsCommandAndTheToolShowTheWindowAndClosingOnlyHidesIt) {
  MainCommand(6053);
  ASSERT_TRUE(ShowsOnScreen());
  EXPECT_TRUE(Pane("Project Window").IsShown());
  EXPECT_TRUE(Pane("PSProperties").IsShown());
  Frames(3);
  SaveScreenshot(m_window, "EffectsWindowOpenedGui.png");

  // An unchanged (new) project hides without a question.
  lanthorn::test::ScopedMessageBoxes boxes;
  EXPECT_TRUE(m_window->Close());
  ASSERT_TRUE(PumpUntil([this] { return !m_window->IsShown(); }));
  EXPECT_TRUE(boxes.Requests().empty());
  EXPECT_EQ(CEffectsWindow::GetSingleton(), m_window);
  EXPECT_FALSE(Pane("Project Window").IsShown());
  EXPECT_FALSE(Pane("PSProperties").IsShown());

  // The tool of the same purpose shows the same window again.
  MainCommand(6077);
  ASSERT_TRUE(ShowsOnScreen());
  EXPECT_TRUE(Pane("Project Window").IsShown());
  EXPECT_TRUE(Pane("PSProperties").IsShown());
  m_window->Close();
  ASSERT_TRUE(PumpUntil([this] { return !m_window->IsShown(); }));
  MainCommand(6053);
  ASSERT_TRUE(ShowsOnScreen());
}

TEST_F(EffectsWindowGui, ClosingAChangedProjectAsksAndCancelKeepsTheWindow) {
  MainCommand(6053);
  ASSERT_TRUE(ShowsOnScreen());
  ASSERT_NE(NewEmitter(), nullptr);
  struct SCase {
    platform::dialogs::Answer answer;
    bool shownAfter;
  };
  for (const SCase& c :
       {SCase{platform::dialogs::Answer::Cancel, true}, SCase{platform::dialogs::Answer::No, false}}) {
    lanthorn::test::ScopedMessageBoxes boxes(c.answer);
    m_window->Close();
    wxTheApp->Yield(true);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].caption, "Warning");
    EXPECT_EQ(boxes.Requests()[0].text,
              "Effects file has changed. Do you want to save changes before quitting the program?");
    EXPECT_EQ(boxes.Requests()[0].buttons, platform::dialogs::Buttons::YesNoCancel);
    EXPECT_EQ(m_window->IsShown(), c.shownAfter);
  }
  EXPECT_EQ(CEffectsWindow::GetSingleton(), m_window);
}

TEST_F(EffectsWindowGui, TheMenuTogglesTheFloatingPanes) {
  MainCommand(6053);
  ASSERT_TRUE(ShowsOnScreen());
  const std::pair<int, const char*> toggles[] = {{1009, "Time"}, {1011, "Scale"}, {1012, "Export"}};
  for (const auto& [id, name] : toggles) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(Pane(name).IsShown());
    // A panel is made when its pane is first shown.
    EXPECT_TRUE(Pane(name).window->GetChildren().IsEmpty());
    WindowCommand(id);
    EXPECT_TRUE(Pane(name).IsShown());
    EXPECT_TRUE(Pane(name).IsFloating());
    EXPECT_EQ(Pane(name).window->GetChildren().GetCount(), 1u);
  }
  ASSERT_TRUE(PumpUntil([this] {
    return m_window->GetTimePanel()->IsShownOnScreen() && m_window->GetScalePanel()->IsShownOnScreen() &&
           m_window->GetExportPanel()->IsShownOnScreen();
  }));
  for (wxWindow* panel :
       {static_cast<wxWindow*>(m_window->GetTimePanel()), static_cast<wxWindow*>(m_window->GetScalePanel()),
        static_cast<wxWindow*>(m_window->GetExportPanel())}) {
    auto* floating = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(panel));
    ASSERT_NE(floating, nullptr);
    SaveScreenshot(floating, "EffectsWindowFloating" +
                                 Pane(panel == m_window->GetTimePanel()    ? "Time"
                                      : panel == m_window->GetScalePanel() ? "Scale"
                                                                           : "Export")
                                     .name.utf8_string() +
                                 "Gui.png");
  }
  for (const auto& [id, name] : toggles) {
    WindowCommand(id);
    EXPECT_FALSE(Pane(name).IsShown()) << name;
  }
  // Shown again, the export pane shows the manager's choice as it is now.
  struct SExportParts : EffectsExportPanel {
    static wxRadioButton* YUp(EffectsExportPanel* p) { return p->*(&SExportParts::m_radioYUp); }
    static wxRadioButton* Cm(EffectsExportPanel* p) { return p->*(&SExportParts::m_radioCm); }
  };
  for (const bool zUp : {false, true}) {
    m_manager->ZUp = zUp;
    m_manager->ExportCm = !zUp;
    WindowCommand(1012);
    ASSERT_TRUE(Pane("Export").IsShown());
    EXPECT_EQ(SExportParts::YUp(m_window->GetExportPanel())->GetValue(), !zUp);
    EXPECT_EQ(SExportParts::Cm(m_window->GetExportPanel())->GetValue(), !zUp);
    WindowCommand(1012);
  }
}

// File choosers recorded and cancelled.
struct SCancelledFiles {
  SCancelledFiles() {
    platform::dialogs::SetFilePresenter(&Present, this);
    platform::dialogs::SetInteractive(true);
  }
  ~SCancelledFiles() {
    platform::dialogs::SetInteractive(false);
    platform::dialogs::SetFilePresenter(nullptr, nullptr);
  }
  SCancelledFiles(const SCancelledFiles&) = delete;
  SCancelledFiles& operator=(const SCancelledFiles&) = delete;
  static bool Present(const platform::dialogs::FileDialogRequest& request, std::string&, void* user) {
    static_cast<SCancelledFiles*>(user)->titles.push_back(request.title);
    return false;
  }
  std::vector<std::string> titles;
};

// The File and Help commands of the window's menu bar reach the project
// panel's commands and the about box.
TEST_F(EffectsWindowGui, TheFileAndHelpCommandsReachTheProjectPanelAndTheAboutBox) {
  MainCommand(6053);
  ASSERT_TRUE(ShowsOnScreen());
  ASSERT_NE(NewEmitter(), nullptr);
  {
    SCancelledFiles files;
    const std::pair<int, const char*> choosers[] = {{kEffectsMenuOpen, "Open Effects"},
                                                    {kEffectsMenuSave, "Save Effects"},
                                                    {kEffectsMenuSaveAs, "Save Effects"},
                                                    {kEffectsMenuImport, "Import Effects"},
                                                    {kEffectsMenuExport, "Export Effects"}};
    for (const auto& [id, title] : choosers) {
      files.titles.clear();
      WindowCommand(id);
      EXPECT_EQ(files.titles, std::vector<std::string>{title}) << id;
    }
  }
  EXPECT_EQ(m_manager->Effects.size(), 1u);
  CLogManager* log = CLogManager::GetSingleton();
  ASSERT_NE(log, nullptr);
  for (const int id : {kEffectsMenuConvertXml, kEffectsMenuConvertXmlUM}) {
    WindowCommand(id);
    ASSERT_FALSE(log->GetEntries().empty());
    EXPECT_EQ(log->GetEntries().back()->m_text,
              "Convert feature not present. Recompile the editor using: __CQE_COMPILE_WITH_DEPRECATED__")
        << id;
  }
  {
    lanthorn::test::CModalScript modal;
    WindowCommand(kEffectsMenuAbout);
    EXPECT_EQ(modal.titles, std::vector<wxString>{"About"});
  }
  lanthorn::test::ScopedMessageBoxes boxes(platform::dialogs::Answer::Yes);
  WindowCommand(kEffectsMenuNew);
  ASSERT_EQ(boxes.Requests().size(), 1u);
  EXPECT_EQ(boxes.Requests()[0].caption, "New Project");
  EXPECT_TRUE(m_manager->Effects.empty());
  EXPECT_EQ(m_window->GetTitle(), "Cindel Effects Editor v2.21 - New Project");
}

TEST_F(EffectsWindowGui, TheFrameStepAdvancesOnlyWithTheFocusAndByTheWholeGap) {
  MainCommand(6053);
  ASSERT_TRUE(ShowsOnScreen());
  const cindel::CEmitterInstancePtr emitter = NewEmitter();
  ASSERT_NE(emitter, nullptr);
  ASSERT_TRUE(CMainOrvaneDevice::GetSingleton() != nullptr);
  CEffectsOrvaneCanvas* canvas = m_window->GetCanvas();

  // The first frame with the focus advances 0 ms.
  const uint32_t age0 = emitter->getSystemAge();
  Frames(1);
  EXPECT_EQ(emitter->getSystemAge(), age0);
  Frames(1, 40);
  EXPECT_EQ(emitter->getSystemAge(), age0 + 40);

  // With the focus in the main window nothing advances and nothing draws.
  sFocused = Perspective();
  const int draws = canvas->GetDrawCount();
  const uint32_t age1 = emitter->getSystemAge();
  for (int i = 0; i < 5; ++i) {
    sNow += 100;
    m_window->Tick();
  }
  EXPECT_EQ(emitter->getSystemAge(), age1);
  EXPECT_EQ(canvas->GetDrawCount(), draws);

  // Back in the window, the first frame advances the whole gap at once.
  sFocused = canvas;
  sNow += 100;
  m_window->Tick();
  EXPECT_EQ(emitter->getSystemAge(), age1 + 600);
  EXPECT_EQ(canvas->GetDrawCount(), draws + 1);

  // A clock that went back advances nothing; paused advances nothing, an
  // armed step once.
  sNow = 200;
  m_window->Tick();
  EXPECT_EQ(emitter->getSystemAge(), age1 + 600);
  CMainOrvaneDevice::GetSingleton()->PauseEffects();
  Frames(1, 30);
  EXPECT_EQ(emitter->getSystemAge(), age1 + 600);
  CMainOrvaneDevice::GetSingleton()->StepEffects();
  Frames(2, 30);
  EXPECT_EQ(emitter->getSystemAge(), age1 + 630);
  CMainOrvaneDevice::GetSingleton()->ResumeEffects();

  // A gap past a 32-bit count of milliseconds (49.7 days) is one frame like
  // any other: the preview draws it and its camera stays where it was.
  const orvane::core::vector3df camera = canvas->GetCamera()->getAbsolutePosition();
  const int drawn = canvas->GetDrawCount();
  sNow += (uint64_t{1} << 32) + 20;
  m_window->Tick();
  EXPECT_EQ(canvas->GetDrawCount(), drawn + 1);
  EXPECT_EQ(canvas->GetCamera()->getAbsolutePosition(), camera);
  Frames(2);
  EXPECT_EQ(canvas->GetDrawCount(), drawn + 3);
}

// Pixels of the preview's middle third that differ between two pictures.
int DifferingInTheMiddle(const lanthorn::test::CanvasImage& a, const lanthorn::test::CanvasImage& b) {
  int differing = 0;
  for (int y = a.height / 3; y < 2 * a.height / 3; ++y)
    for (int x = a.width / 3; x < 2 * a.width / 3; ++x) {
      const lanthorn::test::Rgb p = a.At(x, y), q = b.At(x, y);
      if (p.r != q.r || p.g != q.g || p.b != q.b) ++differing;
    }
  return differing;
}

// A new particle system's particles start at the emitter and leave at its
// default speed of 0.2 units a millisecond: in a 16 ms frame a newborn
// particle is 3.2 units up before it is first drawn, beyond the preview's
// view of the origin from (-5, -5, 5), so the default system shows nothing
// there. Slowed to half a unit a second its particles stay near the centre
// and the preview draws them; "Pause" holds them still.
TEST_F(EffectsWindowGui, ANewParticleSystemShowsInThePreviewAndPauseHoldsIt) {
  MainCommand(6053);
  ASSERT_TRUE(ShowsOnScreen());
  CEffectsOrvaneCanvas* canvas = m_window->GetCanvas();
  Frames(1);
  const lanthorn::test::CanvasImage grid(canvas);
  ASSERT_GT(grid.width, 0);

  const cindel::CEmitterInstancePtr emitter = NewEmitter();
  ASSERT_NE(emitter, nullptr);
  Frames(1);
  ASSERT_EQ(emitter->getParticleCount(), 1);
  EXPECT_FLOAT_EQ(emitter->getParticles()[0].position.Z, 3.2f);

  // Slowed to half a unit a second the particles stay near the centre.
  emitter->setDirection(orvane::core::vector3df(0.0f, 0.0f, 0.0005f));
  emitter->restart(true);
  Frames(30);
  const lanthorn::test::CanvasImage running(canvas);
  EXPECT_GT(DifferingInTheMiddle(grid, running), 100);
  SaveScreenshot(m_window, "EffectsWindowEmitterDrawnGui.png");
  Frames(10);
  EXPECT_GT(DifferingInTheMiddle(running, lanthorn::test::CanvasImage(canvas)), 0)
      << "the particles stood still";

  auto* pause = dynamic_cast<wxButton*>(m_window->FindWindow(kEffectsButtonPauseId));
  ASSERT_NE(pause, nullptr);
  ASSERT_EQ(pause->GetLabel(), "Pause");
  wxCommandEvent click(wxEVT_BUTTON, pause->GetId());
  click.SetEventObject(pause);
  pause->GetEventHandler()->ProcessEvent(click);
  Frames(1);
  const lanthorn::test::CanvasImage paused(canvas);
  Frames(10);
  EXPECT_EQ(DifferingInTheMiddle(paused, lanthorn::test::CanvasImage(canvas)), 0);
  EXPECT_GT(DifferingInTheMiddle(grid, paused), 100);
}

// "Reload texture" reads the texture of the material page's emitter from
// its file again and hands it to every emitter of the project that used it;
// the others keep theirs. A file that is gone is logged and leaves its users
// without a texture; a page that never had an emitter reloads nothing.
TEST_F(EffectsWindowGui, ReloadTextureReadsThePagesTextureAgainForEveryEmitterUsingIt) {
  MainCommand(6053);
  ASSERT_TRUE(ShowsOnScreen());
  CLogManager* log = CLogManager::GetSingleton();
  ASSERT_NE(log, nullptr);
  const size_t quiet = log->GetEntries().size();
  WindowCommand(kEffectsMenuReloadTexture);
  EXPECT_EQ(log->GetEntries().size(), quiet);

  namespace ov = orvane::video;
  ov::IVideoDriver* driver = CMainOrvaneDevice::GetSingleton()->GetVideoDriver();
  ASSERT_NE(driver, nullptr);
  const std::filesystem::path spark = mFolder.path() / "spark.tga";
  const std::filesystem::path smoke = mFolder.path() / "smoke.tga";
  sprite_test::WriteTga(spark, 4, 4, ov::SColor(255, 255, 0, 0));
  sprite_test::WriteTga(smoke, 4, 4, ov::SColor(255, 90, 90, 90));
  const cindel::CEmitterInstancePtr shown = NewEmitter(), sharing = NewEmitter(), other = NewEmitter();
  ASSERT_TRUE(shown);
  ASSERT_TRUE(sharing);
  ASSERT_TRUE(other);
  const auto texturedMaterial = [&](const std::filesystem::path& file) {
    ov::CMaterialPtr material = driver->getMaterialRendererManager()->createMaterialInstance(
        driver, ov::EBMR_UNLIT_TEXTURED_BLEND, 0, nullptr);
    const orvane::u16 id = material ? material->getMaterialRenderer()->findParameterOfType(ov::ESPT_TEXTURE) : 0xFFFF;
    if (id != 0xFFFF) material->setParameter(id, 0, GetCustomResFactory().GetTexture(file.c_str()));
    return material;
  };
  const auto texture = [](const cindel::CEmitterInstancePtr& emitter) -> ov::ITexture* {
    const ov::CMaterialPtr material = emitter->getMaterial(0);
    const orvane::u16 id = material->getMaterialRenderer()->findParameterOfType(ov::ESPT_TEXTURE);
    ov::ITexture* bound = nullptr;
    return id != 0xFFFF && material->getParameter(id, 0, bound) ? bound : nullptr;
  };
  shown->setMaterial(texturedMaterial(spark));
  sharing->setMaterial(texturedMaterial(spark));
  other->setMaterial(texturedMaterial(smoke));
  ASSERT_NE(texture(shown), nullptr);
  ASSERT_EQ(texture(shown)->getWidth(), 4);
  ASSERT_EQ(texture(sharing), texture(shown));
  ov::ITexture* const smokeTexture = texture(other);
  ASSERT_NE(smokeTexture, nullptr);
  const std::string name = texture(shown)->getName();
  m_window->GetPropertiesPanel()->SetEmitter(shown);

  // The file grew to 8 x 8: both its users get the texture read again.
  sprite_test::WriteTga(spark, 8, 8, ov::SColor(255, 0, 255, 0));
  WindowCommand(kEffectsMenuReloadTexture);
  ASSERT_NE(texture(shown), nullptr);
  EXPECT_EQ(texture(shown)->getName(), name);
  EXPECT_EQ(texture(shown)->getWidth(), 8);
  EXPECT_EQ(texture(sharing), texture(shown));
  EXPECT_EQ(texture(other), smokeTexture);
  EXPECT_EQ(log->GetEntries().size(), quiet);

  // The file is gone: logged, and its users are left without a texture.
  std::filesystem::remove(spark);
  WindowCommand(kEffectsMenuReloadTexture);
  EXPECT_EQ(texture(shown), nullptr);
  EXPECT_EQ(texture(sharing), nullptr);
  EXPECT_EQ(texture(other), smokeTexture);
  // The engine's loader says why first.
  ASSERT_GT(log->GetEntries().size(), quiet);
  EXPECT_EQ(log->GetEntries().back()->m_kind, SLogEntry::KIND_ERROR);
  EXPECT_EQ(log->GetEntries().back()->m_text, wxString::FromUTF8("Cannot load texture '" + name + "'!!!"));
}

// The Options dialog's parts the effects preview takes its mesh and
// background from.
struct SOptionsParts : COptionsWindow {
  static wxFilePickerCtrl* Mesh(COptionsWindow* d) { return d->*(&SOptionsParts::m_filePickerMesh); }
  static wxFilePickerCtrl* Background(COptionsWindow* d) {
    return d->*(&SOptionsParts::m_filePickerBackgroundImage);
  }
  static wxFilePickerCtrl* Animation(COptionsWindow* d) { return d->*(&SOptionsParts::m_filePickerAnim); }
  static wxChoice* Clips(COptionsWindow* d) { return d->*(&SOptionsParts::m_choiceAnimation); }
  static void ClearBackground(COptionsWindow* d) {
    wxCommandEvent click(wxEVT_BUTTON);
    (d->*(&SOptionsParts::OnClearBackgroundImageClick))(click);
  }
};

// The preview's frame step advances the Options dialog's environment clip
// by the frame's time: nothing in the first frame, then each frame's gap.
TEST_F(EffectsWindowGui, TheFrameStepAdvancesTheEnvironmentClipByTheElapsedTime) {
  MainCommand(6053);
  ASSERT_TRUE(ShowsOnScreen());
  COptionsWindow* options = mWindow->GetOptionsWindow();
  ASSERT_NE(options, nullptr);
  const std::string guard =
      (mFolder.path() / "harbour" / "content" / "common" / "meshes" / "guard_skinned.bdae").string();
  lanthorn::test::PickOptionPath(SOptionsParts::Mesh(options), guard);
  lanthorn::test::PickOptionPath(SOptionsParts::Animation(options), guard);
  IAnimatedObject* clip = options->GetEnvAnimation();
  ASSERT_NE(clip, nullptr);
  wxChoice* clips = SOptionsParts::Clips(options);
  ASSERT_NE(clips->FindString("guard_skinned"), wxNOT_FOUND);
  clips->SetStringSelection("guard_skinned");
  wxCommandEvent chosen(wxEVT_CHOICE, clips->GetId());
  chosen.SetEventObject(clips);
  clips->GetEventHandler()->ProcessEvent(chosen);
  const int start = clip->GetElapsed();
  Frames(1);
  EXPECT_EQ(clip->GetElapsed(), start);
  Frames(1, 40);
  EXPECT_EQ(clip->GetElapsed(), start + 40);
  Frames(2, 25);
  EXPECT_EQ(clip->GetElapsed(), start + 90);
}

// The Options dialog's background image is drawn under the scene over the
// preview less a border of 10 pixels; cleared, nothing of it is drawn.
TEST_F(EffectsWindowGui, TheOptionsBackgroundImageFillsThePreviewButATenPixelBorder) {
  MainCommand(6053);
  ASSERT_TRUE(ShowsOnScreen());
  COptionsWindow* options = mWindow->GetOptionsWindow();
  ASSERT_NE(options, nullptr);
  const orvane::video::SColor blue(255, 30, 60, 200);
  const std::filesystem::path image = mFolder.path() / "backdrop.tga";
  sprite_test::WriteTga(image, 8, 8, blue);
  lanthorn::test::PickOptionPath(SOptionsParts::Background(options), image.string());
  ASSERT_TRUE(options->GetBackgroundTexture());
  // Pixels of the image's colour inside the 10-pixel border and on it.
  const auto count = [&](const lanthorn::test::CanvasImage& picture) {
    std::pair<int, int> inside{0, 0};
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        const lanthorn::test::Rgb p = picture.At(x, y);
        if (std::abs(p.r - 30) > 2 || std::abs(p.g - 60) > 2 || std::abs(p.b - 200) > 2) continue;
        const bool in = x >= 10 && y >= 10 && x < picture.width - 10 && y < picture.height - 10;
        ++(in ? inside.first : inside.second);
      }
    return inside;
  };
  Frames(2);
  const lanthorn::test::CanvasImage drawn(m_window->GetCanvas());
  ASSERT_GT(drawn.width, 20);
  const auto [inside, border] = count(drawn);
  // The grid's lines cross the image.
  EXPECT_GT(inside, (drawn.width - 20) * (drawn.height - 20) * 8 / 10);
  EXPECT_EQ(border, 0);
  SaveScreenshot(m_window, "EffectsWindowBackgroundImageGui.png");

  SOptionsParts::ClearBackground(options);
  Frames(2);
  const auto [after, afterBorder] = count(lanthorn::test::CanvasImage(m_window->GetCanvas()));
  EXPECT_EQ(after, 0);
  EXPECT_EQ(afterBorder, 0);
}

// The Options dialog's preview mesh hangs in the preview's scene, not in
// the level's.
TEST_F(EffectsWindowGui, TheOptionsPreviewMeshHangsInThePreviewsSceneNotInTheLevels) {
  MainCommand(6053);
  ASSERT_TRUE(ShowsOnScreen());
  COptionsWindow* options = mWindow->GetOptionsWindow();
  ASSERT_NE(options, nullptr);
  lanthorn::test::PickOptionPath(SOptionsParts::Mesh(options),
                                 (mFolder.path() / "harbour" / "content" / "common" / "meshes" / "crate.bdae").string());
  ASSERT_TRUE(options->GetEnvMesh());
  EXPECT_EQ(options->GetEnvMesh()->getParent(), m_window->GetSceneManager()->getRootSceneNode());
  EXPECT_EQ(options->GetEnvMesh()->getSceneManager(), m_window->GetSceneManager().get());
  EXPECT_TRUE(options->GetEnvMesh()->isTrulyVisible());
  Frames(2);
  SaveScreenshot(m_window, "EffectsWindowPreviewMeshGui.png");
}

// Going, the window leaves its layout, place and size in the effects
// settings, which the application writes at exit.
TEST_F(EffectsWindowGui, DestructionStoresTheLayoutPlaceAndSize) {
  MainCommand(6053);
  ASSERT_TRUE(ShowsOnScreen());
  WindowCommand(1009);
  m_window->SetSize(wxSize(900, 700));
  ASSERT_TRUE(PumpUntil([this] { return m_window->GetSize() == wxSize(900, 700); }));
  const wxString perspective = m_window->GetAuiManager().SavePerspective();
  const wxPoint place = m_window->GetPosition();
  CEffectsConfig* settings = GetEffectsConfig();
  ASSERT_NE(settings, nullptr);
  settings->SetEditorPerspective(wxString());
  delete m_window;
  m_window = nullptr;
  EXPECT_EQ(CEffectsWindow::GetSingleton(), nullptr);
  EXPECT_EQ(settings->GetEditorPerspective(), perspective);
  EXPECT_NE(settings->GetEditorPerspective().Find("name=Time"), wxNOT_FOUND);
  EXPECT_EQ(settings->GetWindowPosition(), place);
  EXPECT_EQ(settings->GetWindowSize(), wxSize(900, 700));
}

TEST_F(EffectsWindowGui, TheStatusBarEditsCameraRecordOne) {
  MainCommand(6053);
  ASSERT_TRUE(ShowsOnScreen());
  auto* bar = dynamic_cast<CEffectsStatusBar*>(m_window->GetStatusBar());
  ASSERT_NE(bar, nullptr);
  CCameraProperties* record = CEffectsStatusBar::GetCameraProperties();
  ASSERT_NE(record, nullptr);
  const int widths[5] = {-1, 90, 70, 70, 80};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(bar->GetStatusWidth(i), widths[i]) << i;
  for (wxSlider* slider : {bar->GetPanSlider(), bar->GetRotateSlider()}) {
    EXPECT_EQ(slider->GetMin(), 0);
    EXPECT_EQ(slider->GetMax(), 1000);
  }

  // "Kovath" from the scheme menu.
  wxCommandEvent choose(wxEVT_MENU, CEffectsStatusBar::ID_FIRST_SCHEME_ITEM + 2);
  choose.SetEventObject(bar);
  bar->GetEventHandler()->ProcessEvent(choose);
  EXPECT_EQ(record->GetScheme(), 2);
  EXPECT_EQ(bar->GetStatusText(2), "Kovath");
  wxMenu* menu = bar->MakeSchemeMenu();
  EXPECT_TRUE(menu->IsChecked(CEffectsStatusBar::ID_FIRST_SCHEME_ITEM + 2));
  EXPECT_FALSE(menu->IsChecked(CEffectsStatusBar::ID_FIRST_SCHEME_ITEM + 5));
  delete menu;

  // The pan slider sets pan and zoom alike, the rotate slider rotation only.
  const float rotate = record->GetRotateSensitivity().GetValue();
  bar->GetPanSlider()->SetValue(700);
  wxCommandEvent pan(wxEVT_SLIDER, CEffectsStatusBar::ID_PAN_SLIDER);
  pan.SetEventObject(bar->GetPanSlider());
  bar->GetEventHandler()->ProcessEvent(pan);
  EXPECT_EQ(record->GetPanSensitivity().GetValue(), record->GetZoomSensitivity().GetValue());
  EXPECT_EQ(record->GetRotateSensitivity().GetValue(), rotate);
  const float panned = record->GetPanSensitivity().GetValue();
  bar->GetRotateSlider()->SetValue(100);
  wxCommandEvent turn(wxEVT_SLIDER, CEffectsStatusBar::ID_ROTATE_SLIDER);
  turn.SetEventObject(bar->GetRotateSlider());
  bar->GetEventHandler()->ProcessEvent(turn);
  EXPECT_NE(record->GetRotateSensitivity().GetValue(), rotate);
  EXPECT_EQ(record->GetPanSensitivity().GetValue(), panned);

  // A change made elsewhere moves the slider and its tool tip.
  const LimitedValueFloat& setting = record->GetPanSensitivity();
  const float wanted = setting.GetMin() + (setting.GetMax() - setting.GetMin()) / 4.0f;
  record->GetPanSensitivity().SetValue(wanted);
  EXPECT_EQ(
      bar->GetPanSlider()->GetToolTipText(),
      wxString::Format("Pan Sensitivity - %f", static_cast<double>(record->GetPanSensitivity().GetValue())));
  EXPECT_EQ(bar->GetPanSlider()->GetValue(),
            ValueToSliderPosition(record->GetPanSensitivity().GetValue(), setting.GetMin(), setting.GetMax(),
                                  0, 1000, setting.IsLogarithmic()));

  // A wider bar keeps the button 2 pixels from the end of field 2 and the
  // sliders centred.
  m_window->SetSize(wxSize(1200, 768));
  ASSERT_TRUE(PumpUntil([&] { return m_window->GetSize().x == 1200; }));
  bar->PlaceControls();
  wxRect field;
  ASSERT_TRUE(bar->GetFieldRect(2, field));
  const wxRect button = bar->GetSchemeButton()->GetRect();
  EXPECT_EQ(button.x + button.width, field.x + field.width - 2);
  for (const auto& [index, slider] :
       {std::pair<int, wxSlider*>{3, bar->GetPanSlider()}, {4, bar->GetRotateSlider()}}) {
    ASSERT_TRUE(bar->GetFieldRect(index, field));
    EXPECT_EQ(slider->GetRect().x, field.x + (field.width - slider->GetSize().x) / 2) << index;
  }
  SaveScreenshot(m_window, "EffectsWindowStatusBarGui.png");
}

// The project panel's "Axes" box shows the axes gizmo at the origin, drawn
// into the preview's frame after the scene.
TEST_F(EffectsWindowGui, TickingAxesDrawsTheGizmoInThePreview) {
  MainCommand(6053);
  ASSERT_TRUE(ShowsOnScreen());
  CEffectsOrvaneCanvas* canvas = m_window->GetCanvas();
  Frames(2);
  const lanthorn::test::CanvasImage without(canvas);
  ASSERT_GT(without.width, 0);
  wxCheckBox* axes = nullptr;
  const std::function<void(wxWindow*)> find = [&](wxWindow* window) {
    for (wxWindow* child : window->GetChildren()) {
      if (auto* box = dynamic_cast<wxCheckBox*>(child); box != nullptr && box->GetLabel() == "Axes")
        axes = box;
      find(child);
    }
  };
  find(m_window->GetProjectPanel());
  ASSERT_NE(axes, nullptr);
  axes->SetValue(true);
  wxCommandEvent tick(wxEVT_CHECKBOX, axes->GetId());
  tick.SetEventObject(axes);
  tick.SetInt(1);
  axes->GetEventHandler()->ProcessEvent(tick);
  ASSERT_TRUE(canvas->IsShowAxes());
  Frames(2);
  EXPECT_GT(DifferingInTheMiddle(without, lanthorn::test::CanvasImage(canvas)), 100);
  SaveScreenshot(m_window, "EffectsWindowAxesGui.png");
}

// With record 1's scheme, "Quorl", a middle drag in the preview orbits its
// camera about the target (the distance stays) and W, with the right button
// held, flies it forward: the preview's camera drags by scheme as the level
// views' cameras do.
TEST_F(EffectsWindowGui, AMiddleDragOrbitsThePreviewCameraAndWFliesIt) {
  MainCommand(6053);
  ASSERT_TRUE(ShowsOnScreen());
  ASSERT_EQ(CEffectsStatusBar::GetCameraProperties()->GetScheme(), 6);
  CEffectsOrvaneCanvas* canvas = m_window->GetCanvas();
  CEditorCamera* camera = canvas->GetCamera();
  Frames(2);
  const auto mouse = [&](wxEventType type, int x, int y, bool middle, bool right) {
    wxMouseEvent event(type);
    event.m_x = x;
    event.m_y = y;
    event.m_middleDown = middle;
    event.m_rightDown = right;
    event.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(event);
  };
  const auto key = [&](int code, bool down) {
    wxKeyEvent event(down ? wxEVT_KEY_DOWN : wxEVT_KEY_UP);
    event.m_keyCode = code;
    event.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(event);
  };
  const orvane::core::vector3df start = camera->getAbsolutePosition();
  const orvane::core::vector3df target = camera->getTarget();
  const float distance = start.getDistanceFrom(target);
  mouse(wxEVT_MIDDLE_DOWN, 200, 200, true, false);
  Frames(1);
  for (int step = 1; step <= 5; ++step) {
    mouse(wxEVT_MOTION, 200 + 15 * step, 200 + 5 * step, true, false);
    Frames(1);
  }
  mouse(wxEVT_MIDDLE_UP, 275, 225, false, false);
  Frames(1);
  const orvane::core::vector3df orbited = camera->getAbsolutePosition();
  EXPECT_GT(orbited.getDistanceFrom(start), 0.1f);
  EXPECT_NEAR(orbited.getDistanceFrom(camera->getTarget()), distance, distance * 0.01f);

  mouse(wxEVT_RIGHT_DOWN, 275, 225, false, true);
  key('W', true);
  Frames(5);
  key('W', false);
  mouse(wxEVT_RIGHT_UP, 275, 225, false, false);
  Frames(1);
  EXPECT_GT(camera->getAbsolutePosition().getDistanceFrom(orbited), 0.1f);
}

// A preview canvas that keeps what reaches its camera.
class CRecordingCanvas : public CEffectsOrvaneCanvas {
 public:
  using CEffectsOrvaneCanvas::CEffectsOrvaneCanvas;
  struct SSent {
    int kind;
    int button;
    int key;
    float wheel;
    bool operator==(const SSent&) const = default;
  };
  std::vector<SSent> sent;

 protected:
  void SendCameraEvent(const tbx::CoreEvent& event) override {
    SSent record{event.mType, -1, -1, 0.0f};
    if (event.mType == tbx::IET_KEY_PRESSED || event.mType == tbx::IET_KEY_RELEASED) {
      record.key = static_cast<const tbx::KeyboardEvent&>(event).mKeyCode;
    } else {
      const auto& mouse = static_cast<const tbx::MouseEvent&>(event);
      record.button = mouse.mButton;
      record.wheel = mouse.mWheelDelta;
    }
    sent.push_back(record);
    CEffectsOrvaneCanvas::SendCameraEvent(event);
  }
};

void PrintTo(const CRecordingCanvas::SSent& s, std::ostream* out) {
  *out << "{kind " << s.kind << ", button " << s.button << ", key " << s.key << ", wheel " << s.wheel << "}";
}

TEST_F(EffectsWindowGui, TheCanvasTurnsMouseAndKeysIntoCameraEvents) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "Effects canvas", wxPoint(0, 0), wxSize(400, 300));
  auto* canvas = new CRecordingCanvas(frame, 1112, wxDefaultPosition, wxDefaultSize, 0, "Effects");
  CMainOrvaneDevice::GetSingleton()->SetPixelFormat(canvas);
  canvas->InitCamera(0);
  frame->Show();
  ASSERT_TRUE(PumpUntil([&] { return canvas->IsShownOnScreen(); }));
  using S = CRecordingCanvas::SSent;
  const auto key = [&](int code, bool down) {
    wxKeyEvent event(down ? wxEVT_KEY_DOWN : wxEVT_KEY_UP);
    event.m_keyCode = code;
    event.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(event);
  };
  const auto mouse = [&](wxEventType type, int wheel = 0) {
    wxMouseEvent event(type);
    event.m_x = 20;
    event.m_y = 30;
    event.m_wheelRotation = wheel;
    event.m_wheelDelta = 120;
    event.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(event);
  };
  struct SCase {
    const char* what;
    std::function<void()> act;
    std::vector<S> want;
  };
  const SCase cases[] = {
      {"Z down", [&] { key('Z', true); }, {S{tbx::IET_KEY_PRESSED, -1, 35, 0.0f}}},
      {"Z up", [&] { key('Z', false); }, {}},
      {"A",
       [&] {
         key('A', true);
         key('A', false);
       },
       {S{204, -1, 10, 0.0f}, S{205, -1, 10, 0.0f}}},
      {"D", [&] { key('D', true); }, {S{204, -1, 13, 0.0f}}},
      {"S", [&] { key('S', true); }, {S{204, -1, 28, 0.0f}}},
      {"W", [&] { key('W', true); }, {S{204, -1, 32, 0.0f}}},
      {"Ctrl", [&] { key(WXK_CONTROL, true); }, {S{204, -1, 93, 0.0f}}},
      {"Alt", [&] { key(WXK_ALT, true); }, {S{204, -1, 95, 0.0f}}},
      {"Q",
       [&] {
         key('Q', true);
         key('Q', false);
       },
       {}},
      {"wheel 240", [&] { mouse(wxEVT_MOUSEWHEEL, 240); }, {S{203, -1, -1, 2.0f}}},
      {"wheel -120", [&] { mouse(wxEVT_MOUSEWHEEL, -120); }, {S{203, -1, -1, -1.0f}}},
      {"middle double", [&] { mouse(wxEVT_MIDDLE_DCLICK); }, {}},
      {"right double", [&] { mouse(wxEVT_RIGHT_DCLICK); }, {}},
      {"aux1 down", [&] { mouse(wxEVT_AUX1_DOWN); }, {}},
      {"aux2 up", [&] { mouse(wxEVT_AUX2_UP); }, {}},
      {"leaving, no drag",
       [&] { mouse(wxEVT_LEAVE_WINDOW); },
       {S{201, 0, -1, 0.0f}, S{201, 1, -1, 0.0f}, S{201, 2, -1, 0.0f}}},
  };
  for (const SCase& c : cases) {
    canvas->sent.clear();
    c.act();
    EXPECT_EQ(canvas->sent, c.want) << c.what;
  }

  // A canvas of height 0 keeps the camera's aspect.
  const float aspect = canvas->GetCamera()->getAspectRatio();
  ASSERT_TRUE(std::isfinite(aspect));
  wxSizeEvent collapse(wxSize(300, 0));
  collapse.SetEventObject(canvas);
  canvas->GetEventHandler()->ProcessEvent(collapse);
  EXPECT_EQ(canvas->GetCamera()->getAspectRatio(), aspect);
  // Input makes the camera active on the canvas's own scene, not the level's.
  orvane::scene::CSceneManager* level = CMainOrvaneDevice::GetSingleton()->GetSceneManager();
  const auto* levelCamera = level->getActiveCamera().get();
  mouse(wxEVT_MOTION);
  EXPECT_EQ(canvas->GetSceneManager()->getActiveCamera().get(), canvas->GetCamera());
  EXPECT_EQ(level->getActiveCamera().get(), levelCamera);
  frame->Destroy();
  wxTheApp->Yield(true);
}

}  // namespace effects_window_gui_test
