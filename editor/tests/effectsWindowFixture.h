// The effects editor window over the running main window with the harbour
// sample open, under a window manager, as the application makes and connects
// it; commands sent to the main window and to the project panel.
#pragma once

#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <wx/app.h>

#include "Application.h"
#include "EffectsWindow/EffectsOrvaneCanvas.h"
#include "EffectsWindow/EffectsProjectPanel.h"
#include "EffectsWindow/EffectsWindow.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "openboxSession.h"
#include "sampleViewFixture.h"

namespace lanthorn::test::effects_window {

class CEffectsWindowFixture : public sample_view::CSampleViewFixture {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    ASSERT_NO_FATAL_FAILURE(m_windowManager.Start(mFolder.path() / "openbox"));
    ASSERT_NO_FATAL_FAILURE(OpenTheSample());
    CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
    ASSERT_NE(device, nullptr);
    m_manager =
        std::make_unique<CEffectsManagerCQE>(orvane::scene::CSceneManagerPtr(device->GetSceneManager()));
    m_window = new CEffectsWindow(mWindow);
    CMainApp::ConnectEffectsWindow(*m_window, mWindow);
  }
  void TearDown() override {
    // The effects window goes with the main window, its parent.
    if (m_window != nullptr && CEffectsWindow::GetSingleton() == m_window) {
      m_window->Destroy();
      YieldToToolkit();
    }
    m_window = nullptr;
    CSampleViewFixture::TearDown();
    m_manager.reset();
    m_windowManager.End(mFolder.path() / "borders",
                        [this](const std::function<bool()>& done) { return PumpUntil(done); });
  }

  void MainCommand(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(mWindow);
    mWindow->GetEventHandler()->ProcessEvent(event);
  }
  void PanelCommand(int id) {
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, id);
    event.SetEventObject(m_window->GetProjectPanel());
    m_window->GetProjectPanel()->ProcessWindowEvent(event);
  }
  bool ShowsOnScreen() {
    return PumpUntil([this] { return m_window->IsShown() && m_window->GetCanvas()->IsShownOnScreen(); });
  }

  COpenboxSession m_windowManager;
  std::unique_ptr<CEffectsManagerCQE> m_manager;
  CEffectsWindow* m_window = nullptr;
};

}  // namespace lanthorn::test::effects_window
