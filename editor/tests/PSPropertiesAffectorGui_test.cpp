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
#include "EffectsWindow/PSPropertiesRotation.h"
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

// The page's text fields in the order they were made.
std::vector<wxTextCtrl*> TextFields(wxWindow* page) {
  std::vector<wxTextCtrl*> texts;
  for (wxWindow* child : page->GetChildren())
    if (auto* text = dynamic_cast<wxTextCtrl*>(child)) texts.push_back(text);
  return texts;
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

// Each refresh shows one tab per field with a page, in the emitter's order,
// each tab showing and editing that emitter's field, whether the set of
// tabs changes or stays.
TEST_F(PSPropertiesAffectorGui, EachRefreshShowsTheTabsAndValuesOfTheEmittersFields) {
  auto* page = new COpenAffectorPage(TestFrame(wxSize(1200, 700)));
  ASSERT_NO_FATAL_FAILURE(ShowInFrame(page));
  using Fields = std::vector<cindel::IForceFieldPtr>;
  const auto makeEmitter = [](const Fields& fields) {
    cindel::CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
    emitter->clearForceFields();
    for (const cindel::IForceFieldPtr& field : fields) emitter->addForceField(field);
    return emitter;
  };
  const auto gravity = [](float y) {
    return cindel::IForceFieldPtr(new cindel::CFFGravity(vector3df(0.f, y, 0.f), 0.f, 1.f));
  };
  const auto attraction = [](float x) {
    return cindel::IForceFieldPtr(
        new cindel::CFFAttraction(vector3df(x, 0.f, 0.f), 1.f, true, true, true, true));
  };
  // A rotation field refers to its emitter, which outlives the cases.
  const cindel::CEmitterInstancePtr holder = emitter_test_support::MakeEditorEmitter();
  const auto rotation = [&holder] {
    return holder->createRotation(vector3df(1.f, 1.f, 1.f), vector3df(2.f, 2.f, 2.f),
                                  vector3df(0.f, 0.f, 0.f), 0.f, 1.f);
  };
  const auto spin = [] { return cindel::IForceFieldPtr(new cindel::CFFSpin(1, 2, 0.f, 1.f)); };
  const Fields first = {attraction(1.f), gravity(-1.f)};
  const Fields sameKinds = {attraction(7.f), gravity(-9.f)};
  const Fields changed = {gravity(-2.f), spin(), gravity(-3.f), rotation()};
  const struct {
    const char* what;
    Fields fields;
    std::vector<std::string> tabs;
    std::vector<cindel::IForceFieldPtr> shown;  // the field behind each tab
    const char* firstText;                      // the first tab's point X, or gravity Y
  } cases[] = {
      {"attraction and gravity", first, {"Attraction", "Gravity"}, first, "1.000000"},
      {"other fields of the same kinds", sameKinds, {"Attraction", "Gravity"}, sameKinds, "7.000000"},
      {"another set of kinds",
       changed,
       {"Gravity", "Gravity", "Rotation"},
       {changed[0], changed[2], changed[3]},
       "-2.000000"},
      {"spin alone", {spin()}, {}, {}, nullptr},
      {"attraction again", first, {"Attraction", "Gravity"}, first, "1.000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const cindel::CEmitterInstancePtr emitter = makeEmitter(c.fields);
    page->SetEmitter(emitter);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(Captions(page->m_notebook), c.tabs);
    for (size_t tab = 0; tab < c.shown.size() && tab < page->m_notebook->GetPageCount(); ++tab) {
      wxWindow* shown = page->m_notebook->GetPage(tab);
      const cindel::IForceField* field = nullptr;
      if (auto* a = dynamic_cast<PSPropertiesAttraction*>(shown)) field = a->GetField();
      if (auto* g = dynamic_cast<PSPropertiesGravity*>(shown)) field = g->GetField();
      if (auto* r = dynamic_cast<PSPropertiesRotation*>(shown)) field = r->GetField();
      EXPECT_EQ(field, c.shown[tab].get()) << "tab " << tab;
    }
    if (c.firstText == nullptr) continue;
    wxWindow* firstTab = page->m_notebook->GetPage(0);
    const std::vector<wxTextCtrl*> texts = TextFields(firstTab);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[dynamic_cast<PSPropertiesGravity*>(firstTab) != nullptr ? 1 : 0]->GetValue(),
              c.firstText);
  }

  // A value the field takes elsewhere shows at the next refresh of the same
  // emitter, and the tab edits the field of the emitter shown last.
  const cindel::CEmitterInstancePtr shown = makeEmitter(sameKinds);
  page->SetEmitter(shown);
  static_cast<cindel::CFFGravity*>(sameKinds[1].get())->setGravity(vector3df(0.f, -4.f, 0.f));
  page->SetEmitter(shown);
  page->m_notebook->SetSelection(1);
  ASSERT_NE(dynamic_cast<PSPropertiesGravity*>(page->m_notebook->GetPage(1)), nullptr);
  const std::vector<wxTextCtrl*> gravityTexts = TextFields(page->m_notebook->GetPage(1));  // X, Y, Z
  ASSERT_EQ(gravityTexts.size(), 3u);
  EXPECT_EQ(gravityTexts[1]->GetValue(), "-4.000000");
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return gravityTexts[0]->IsShownOnScreen(); }));
  ASSERT_TRUE(lanthorn::test::TypeAndLeave(gravityTexts[0], "0.5", gravityTexts[1]));
  EXPECT_EQ(static_cast<cindel::CFFGravity*>(sameKinds[1].get())->getGravity(), vector3df(0.5f, -4.f, 0.f));
  EXPECT_EQ(static_cast<cindel::CFFGravity*>(first[1].get())->getGravity(), vector3df(0.f, -1.f, 0.f));
  SaveScreenshot(mFrame, "psproperties-forcefields-refreshed.png");
}

}  // namespace
