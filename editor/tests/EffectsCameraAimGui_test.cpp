// The effects editor's camera aims at the particle page's emitter: a box
// shape at the middle of its box, any other shape at its centre, nothing
// without an emitter or without the focus key.
#include <gtest/gtest.h>

#include "Camera/EditorCamera.h"
#include "EffectsWindow/PSPropertiesParticle.h"
#include "effectsFormsFixture.h"
#include "emitterTestSupport.h"
#include "tbx/core/event.h"

namespace {

using orvane::core::aabbox3df;
using orvane::core::vector3df;

class EffectsCameraAimGui : public EffectsFormsGui {
 protected:
  void SetUp() override {
    EffectsFormsGui::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    mPage = new PSPropertiesParticle(TestFrame());
    ASSERT_NO_FATAL_FAILURE(ShowInFrame(mPage));
  }

  // A fresh camera looking at the origin.
  void NewCamera() {
    mCamera = new CEditorCamera();
    mCamera->setPosition(vector3df(0.f, -100.f, 0.f));
    mCamera->setTarget(vector3df(0.f, 0.f, 0.f));
    mCamera->SetNavigationStyle(CEditorCamera::kSchemeNavigation);
    mCamera->SetControlScheme(0);  // Ctrl with a left drag aims at the focus
  }

  // A left drag, with Ctrl pressed first when asked.
  void Drag(bool ctrl) {
    if (ctrl) {
      tbx::KeyboardEvent key(tbx::IET_KEY_PRESSED);
      key.mKeyCode = CEditorCamera::kKeyCtrl;
      mCamera->OnEvent(key);
    }
    tbx::MouseEvent press(tbx::IET_MOUSE_BTN_DOWN);
    press.mButton = 0;
    press.mPosition = tbx::Point16(100, 100);
    mCamera->OnEvent(press);
    tbx::MouseEvent move(tbx::IET_MOUSE_MOVED);
    move.mPosition = tbx::Point16(101, 100);
    mCamera->OnEvent(move);
  }

  PSPropertiesParticle* mPage = nullptr;
  boost::intrusive_ptr<CEditorCamera> mCamera;
};

TEST_F(EffectsCameraAimGui, TheFocusKeyAimsAtTheShapeOfThePagesEmitter) {
  struct SCase {
    const char* name;
    cindel::IEmitterShape* shape;  // none: the page has no emitter
    bool ctrl;
    vector3df target;
  };
  const SCase cases[] = {
      {"box", new cindel::CEmitter_Box(aabbox3df(vector3df(-10.f, 0.f, -10.f), vector3df(5.f, 30.f, 10.f))),
       true, vector3df(-2.5f, 15.f, 0.f)},
      {"sphere", new cindel::CEmitter_Sphere(vector3df(3.f, 4.f, 5.f)), true, vector3df(3.f, 4.f, 5.f)},
      {"without the key", new cindel::CEmitter_Sphere(vector3df(3.f, 4.f, 5.f)), false,
       vector3df(0.f, 0.f, 0.f)},
      {"without an emitter", nullptr, true, vector3df(0.f, 0.f, 0.f)},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    cindel::IEmitterShapePtr shape(c.shape);
    cindel::CEmitterInstancePtr emitter;
    if (shape) {
      emitter = emitter_test_support::MakeEditorEmitter();
      emitter->setShape(shape);
    }
    mPage->SetEmitter(emitter);
    NewCamera();
    Drag(c.ctrl);
    EXPECT_EQ(mCamera->getTarget(), c.target);
  }
}

}  // namespace
