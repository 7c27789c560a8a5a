// The force-field page and its attraction and gravity pages over real
// fields in a frame under openbox: one tab per field kind that has a page,
// fields added and removed, and the start and end sliders of each kind.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "EffectsWindow/PSPropertiesAffector.h"
#include "EffectsWindow/PSPropertiesAttraction.h"
#include "EffectsWindow/PSPropertiesGravity.h"
#include "effectsFormsFixture.h"
#include "emitterTestSupport.h"

namespace {

using orvane::core::vector3df;

class COpenAffectorPage : public PSPropertiesAffector {
 public:
  using PSPropertiesAffector::m_buttonAddAttraction;
  using PSPropertiesAffector::m_buttonAddGravity;
  using PSPropertiesAffector::m_buttonAddRotation;
  using PSPropertiesAffector::m_notebook;
  using PSPropertiesAffector::PSPropertiesAffector;
};

class COpenAttractionPage : public PSPropertiesAttraction {
 public:
  using PSPropertiesAttraction::m_sliderEnd;
  using PSPropertiesAttraction::m_sliderStart;
  using PSPropertiesAttraction::m_textPointY;
  using PSPropertiesAttraction::m_textSpeed;
  using PSPropertiesAttraction::PSPropertiesAttraction;
};

class COpenGravityPage : public PSPropertiesGravity {
 public:
  using PSPropertiesGravity::m_sliderEnd;
  using PSPropertiesGravity::m_sliderStart;
  using PSPropertiesGravity::m_textGravityX;
  using PSPropertiesGravity::m_textGravityY;
  using PSPropertiesGravity::PSPropertiesGravity;
};

using lanthorn::test::EndScrollAt;

std::vector<std::string> Captions(wxAuiNotebook* notebook) {
  std::vector<std::string> captions;
  for (size_t tab = 0; tab < notebook->GetPageCount(); ++tab)
    captions.push_back(notebook->GetPageText(tab).utf8_string());
  return captions;
}

// Closes the tab as its close button does: the close event first, then,
// unless vetoed, the tab deleted.
void CloseTab(wxAuiNotebook* notebook, int tab) {
  wxAuiNotebookEvent close(wxEVT_AUINOTEBOOK_PAGE_CLOSE, notebook->GetId());
  close.SetSelection(tab);
  close.SetEventObject(notebook);
  if (!notebook->GetEventHandler()->ProcessEvent(close) || close.IsAllowed()) notebook->DeletePage(tab);
}

using PSPropertiesAffectorGui = EffectsFormsGui;

TEST_F(PSPropertiesAffectorGui, OneTabPerFieldWithAPageAndClosingRemovesExactlyThatField) {
  auto* page = new COpenAffectorPage(TestFrame(wxSize(1200, 700)));
  ASSERT_NO_FATAL_FAILURE(ShowInFrame(page));
  cindel::CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
  emitter->clearForceFields();
  const cindel::IForceFieldPtr attraction =
      emitter->createAttraction(vector3df(1.f, 2.f, 3.f), 2.f, true, true, false, true);
  const cindel::IForceFieldPtr spin = emitter->createSpin(1, 2, 0.f, 1.f);
  const cindel::IForceFieldPtr gravity1 = emitter->createGravity(vector3df(0.f, -1.f, 0.f), 0.f, 1.f);
  const cindel::IForceFieldPtr gravity2 = emitter->createGravity(vector3df(0.f, -2.f, 0.f), 0.f, 1.f);
  for (const cindel::IForceFieldPtr& field : {attraction, spin, gravity1, gravity2})
    emitter->addForceField(field);

  page->SetEmitter(emitter);
  EXPECT_EQ(Captions(page->m_notebook), (std::vector<std::string>{"Attraction", "Gravity", "Gravity"}));
  SaveScreenshot(mFrame, "psproperties-forcefields.png");

  CloseTab(page->m_notebook, 2);
  EXPECT_EQ(emitter->getForceFields(), (std::vector<cindel::IForceFieldPtr>{attraction, spin, gravity1}));
  EXPECT_EQ(Captions(page->m_notebook), (std::vector<std::string>{"Attraction", "Gravity"}));

  // "+Gravity" appends the starting field and selects its tab.
  ASSERT_TRUE(lanthorn::test::ClickAt(page->m_buttonAddGravity));
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return emitter->getForceFields().size() == 4u; }));
  auto* added = dynamic_cast<cindel::CFFGravity*>(emitter->getForceFields().back().get());
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->getGravity(), vector3df(0.f, -0.03f, 0.f));
  EXPECT_EQ(added->getStartTime(), 0.f);
  EXPECT_EQ(added->getEndTime(), 1.f);
  EXPECT_EQ(page->m_notebook->GetSelection(), 2);
  ASSERT_TRUE(lanthorn::test::ClickAt(page->m_buttonAddRotation));
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return emitter->getForceFields().size() == 5u; }));
  EXPECT_EQ(emitter->getForceFields().back()->getType(), cindel::EFF_ROTATION);
  ASSERT_TRUE(lanthorn::test::ClickAt(page->m_buttonAddAttraction));
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return emitter->getForceFields().size() == 6u; }));
  EXPECT_EQ(Captions(page->m_notebook),
            (std::vector<std::string>{"Attraction", "Gravity", "Gravity", "Rotation", "Attraction"}));
  EXPECT_EQ(page->m_notebook->GetSelection(), 4);

  // A field the list loses elsewhere stays sound on its page.
  emitter->clearForceFields();
  CloseTab(page->m_notebook, 1);
  EXPECT_TRUE(emitter->getForceFields().empty());
}

TEST_F(PSPropertiesAffectorGui, AddingWithoutAnEmitterDoesNothing) {
  auto* page = new COpenAffectorPage(TestFrame());
  ASSERT_NO_FATAL_FAILURE(ShowInFrame(page));
  lanthorn::test::SendCommand(page->m_buttonAddGravity);
  EXPECT_EQ(page->m_notebook->GetPageCount(), 0u);
}

TEST_F(PSPropertiesAffectorGui, AttractionKeepsItsOrderAndShowsTheNearestPercentage) {
  boost::intrusive_ptr<cindel::CFFAttraction> field(
      new cindel::CFFAttraction(vector3df(0.f, 0.f, 0.f), 1.f, true, true, true, true));
  field->setEndTime(0.5f);
  field->setStartTime(0.29f);
  auto* page = new COpenAttractionPage(TestFrame(), field.get());
  ASSERT_NO_FATAL_FAILURE(ShowInFrame(page));
  EXPECT_EQ(page->m_sliderStart->GetValue(), 29);
  EXPECT_EQ(page->m_sliderEnd->GetValue(), 50);
  EXPECT_EQ(page->m_textSpeed->GetValue(), "1.000000");

  EndScrollAt(page->m_sliderStart, 80);
  EXPECT_FLOAT_EQ(field->getEndTime(), 0.8f);
  EXPECT_EQ(page->m_sliderEnd->GetValue(), 80);

  EndScrollAt(page->m_sliderStart, 0);
  EndScrollAt(page->m_sliderEnd, 10);
  EndScrollAt(page->m_sliderStart, 29);
  EXPECT_EQ(field->getEndTime(), 0.29f);
  EXPECT_EQ(page->m_sliderEnd->GetValue(), 28);

  ASSERT_TRUE(lanthorn::test::TypeAndLeave(page->m_textPointY, "6", page->m_textSpeed));
  EXPECT_EQ(field->getPoint(), vector3df(0.f, 6.f, 0.f));
  SaveScreenshot(mFrame, "psproperties-attraction.png");
}

TEST_F(PSPropertiesAffectorGui, GravityTruncatesAndDragsTheOtherBoundAlong) {
  boost::intrusive_ptr<cindel::CFFGravity> field(
      new cindel::CFFGravity(vector3df(0.f, -0.03f, 0.f), 0.29f, 1.f));
  auto* page = new COpenGravityPage(TestFrame(), field.get());
  ASSERT_NO_FATAL_FAILURE(ShowInFrame(page));
  EXPECT_EQ(page->m_sliderStart->GetValue(), 28);
  EXPECT_EQ(page->m_textGravityY->GetValue(), "-0.030000");

  EndScrollAt(page->m_sliderStart, 60);
  EndScrollAt(page->m_sliderEnd, 20);
  EXPECT_FLOAT_EQ(field->getStartTime(), 0.2f);
  EXPECT_FLOAT_EQ(field->getEndTime(), 0.2f);
  EXPECT_EQ(page->m_sliderStart->GetValue(), 20);
  EndScrollAt(page->m_sliderStart, 50);
  EXPECT_FLOAT_EQ(field->getEndTime(), 0.5f);
  EXPECT_EQ(page->m_sliderEnd->GetValue(), 50);

  ASSERT_TRUE(lanthorn::test::TypeAndLeave(page->m_textGravityX, "0.25", page->m_textGravityY));
  EXPECT_EQ(field->getGravity(), vector3df(0.25f, -0.03f, 0.f));
  SaveScreenshot(mFrame, "psproperties-gravity.png");
}

}  // namespace
