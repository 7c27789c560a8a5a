// The level windows' camera aims at the centre of the level's selection.
#include "Camera/LevelCamera.h"

#include <string>

#include <gtest/gtest.h>

#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "tbx/core/event.h"

namespace {

using orvane::core::vector3df;

// ctrl and alt are the keys pressed before the drag. aimed tells whether the target must end on
// the object or stay at the origin.
struct SAimCase {
  const char* name;
  bool ctrl;
  bool alt;
  bool selected;
  bool aimed;
};

class LevelCameraAim : public ::testing::TestWithParam<SAimCase> {
 protected:
  struct SSettings : CEditorProperties {
    SSettings() {
      // The getters return references, so these assignments write the id range straight into the
      // settings.
      GetConfiguredIdMin() = 1000;
      GetConfiguredIdMax() = 1999;
    }
  };

  LevelCameraAim() {
    m_log.EnableConsole(false);
    m_object = m_level.CreateObject(m_level.CreateRoot());
    // The position differs from the camera's starting target, the origin, on each axis, so an
    // aimed camera cannot be mistaken for an idle one.
    m_object->SetPosition(vector3df(30.0f, 40.0f, 5.0f), false, false);
    m_camera = new CLevelCamera();
    m_camera->setPosition(vector3df(0.0f, -100.0f, 0.0f));
    m_camera->setTarget(vector3df(0.0f, 0.0f, 0.0f));
    m_camera->SetUpAxis(2);
    m_camera->SetNavigationStyle(CEditorCamera::kSchemeNavigation);
    m_camera->SetControlScheme(0);  // "Nyra": Ctrl + left drag orbits the target
  }

  // Sends a press without a release, so the key counts as held for the rest of the test.
  // GoogleTest builds a new fixture, and so a new camera, for each case.
  void Key(int code) {
    tbx::KeyboardEvent event(tbx::IET_KEY_PRESSED);
    event.mKeyCode = code;
    m_camera->OnEvent(event);
  }

  // Members are destroyed in reverse order: the camera goes first, then the level, while the
  // selection, settings and log still exist.
  CLogManager m_log;
  SSettings m_settings;
  CSelectionManager m_selection;
  CLevelManager m_level;
  CLevelObject* m_object = nullptr;
  CLevelCameraPtr m_camera;
};

TEST_P(LevelCameraAim, ADragWithTheFirstModifierAloneAimsAtTheSelection) {
  const SAimCase& c = GetParam();
  if (c.selected) m_selection.Select(m_object);
  // Checked before any input: having a focus target depends on the selection alone, not on keys or
  // buttons.
  EXPECT_EQ(m_camera->HasFocusTarget(), c.selected);
  if (c.alt) Key(CEditorCamera::kKeyAlt);
  if (c.ctrl) Key(CEditorCamera::kKeyCtrl);
  tbx::MouseEvent press(tbx::IET_MOUSE_BTN_DOWN);
  press.mButton = 0;
  press.mPosition = tbx::Point16(100, 100);
  m_camera->OnEvent(press);
  tbx::MouseEvent move(tbx::IET_MOUSE_MOVED);
  // One pixel to the right of the press at (100, 100) is already a drag.
  move.mPosition = tbx::Point16(101, 100);
  m_camera->OnEvent(move);
  EXPECT_EQ(m_camera->getTarget(), c.aimed ? vector3df(30.0f, 40.0f, 5.0f) : vector3df(0.0f, 0.0f, 0.0f));
}

INSTANTIATE_TEST_SUITE_P(Keys, LevelCameraAim,
                         ::testing::Values(SAimCase{"CtrlAimsAtTheSelection", true, false, true, true},
                                           SAimCase{"CtrlWithAltDoesNot", true, true, true, false},
                                           SAimCase{"WithoutCtrlNothing", false, false, true, false},
                                           SAimCase{"EmptySelectionNothing", true, false, false, false}),
                         [](const ::testing::TestParamInfo<SAimCase>& info) { return std::string(info.param.name); });

}  // namespace
