// The property notebook makes each page the first time it is shown: the
// shown tab's page once painted, a tab's page when the tab is chosen, the
// particle page with the first emitter (the keyframe dialogs and the
// effects camera read the emitter there). A page made late shows the
// emitter the notebook last had, enabled or not as the others.
#include <gtest/gtest.h>
#include <wx/aui/auibook.h>

#include "EffectsWindow/PSPropertiesAffector.h"
#include "EffectsWindow/PSPropertiesEmitter.h"
#include "EffectsWindow/PSPropertiesEmitterShape.h"
#include "EffectsWindow/PSPropertiesMaterial.h"
#include "EffectsWindow/PSPropertiesPanel.h"
#include "EffectsWindow/PSPropertiesParticle.h"
#include "effectsFormsFixture.h"
#include "emitterTestSupport.h"

namespace {

using PSPropertiesPanelGui = EffectsFormsGui;

TEST_F(PSPropertiesPanelGui, PagesAreMadeWhenFirstShownAndShowTheLastEmitter) {
  auto* panel = new PSPropertiesPanel(TestFrame(wxSize(1000, 800)));
  ASSERT_NO_FATAL_FAILURE(ShowInFrame(panel));
  auto* notebook = dynamic_cast<wxAuiNotebook*>(panel->FindWindow(1001));
  ASSERT_NE(notebook, nullptr);
  ASSERT_EQ(notebook->GetPageCount(), 5u);

  // The tab on show gets its page once painted; the others wait.
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return panel->IsPageMade(0); }));
  for (size_t tab = 1; tab < 5; ++tab) EXPECT_FALSE(panel->IsPageMade(tab)) << tab;
  EXPECT_EQ(PSPropertiesParticle::GetSingleton(), nullptr);

  const cindel::CEmitterInstancePtr first = emitter_test_support::MakeEditorEmitter();
  first->clearForceFields();
  first->addForceField(first->createGravity(orvane::core::vector3df(0.f, -1.f, 0.f), 0.f, 1.f));
  panel->SetEmitter(first);
  ASSERT_TRUE(panel->IsPageMade(2));
  ASSERT_NE(PSPropertiesParticle::GetSingleton(), nullptr);
  EXPECT_EQ(PSPropertiesParticle::GetSingleton()->GetEmitter(), first);
  for (size_t tab : {1u, 3u, 4u}) EXPECT_FALSE(panel->IsPageMade(tab)) << tab;

  // Cleared: the pages are disabled and go on showing the first emitter,
  // also those made now.
  panel->SetEmitter(cindel::CEmitterInstancePtr());
  notebook->SetSelection(3);
  ASSERT_TRUE(panel->IsPageMade(3));
  EXPECT_EQ(panel->GetForceFieldsPage()->GetEmitter(), first);
  EXPECT_FALSE(notebook->GetPage(3)->IsEnabled());
  EXPECT_FALSE(panel->IsPageMade(1));
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return panel->GetForceFieldsPage()->IsShownOnScreen(); }));
  SaveScreenshot(mFrame, "psproperties-panel-forcefields-made.png");

  const cindel::CEmitterInstancePtr second = emitter_test_support::MakeEditorEmitter();
  second->setDirection(orvane::core::vector3df(1.f, 2.f, 3.f));
  panel->SetEmitter(second);
  notebook->SetSelection(1);
  ASSERT_TRUE(panel->IsPageMade(1));
  EXPECT_EQ(panel->GetEmitterPage()->GetEmitter(), second);
  EXPECT_TRUE(notebook->GetPage(1)->IsEnabled());
  for (PSPropertiesParticle* particle : {PSPropertiesParticle::GetSingleton(), panel->GetParticlePage()})
    EXPECT_EQ(particle->GetEmitter(), second);
  EXPECT_EQ(panel->GetShapePage()->GetEmitter(), second);
  EXPECT_EQ(panel->GetForceFieldsPage()->GetEmitter(), second);
  // Asked for, the last page is made too, with the emitter.
  EXPECT_EQ(panel->GetMaterialPage()->GetEmitter(), second);
  EXPECT_EQ(PSPropertiesMaterial::GetSingleton(), panel->GetMaterialPage());
}

}  // namespace
