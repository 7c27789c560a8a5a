// The cinematic editor's event-properties pane over a small cinematic: the
// page rebuilt for each selected event, the animation names of the track's
// object offered, templates listed by the property's labels, locked rows in
// red and read-only rows disabled, scripts in their own row, and edits told
// to the cinematic and applied to the track's object.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/propgrid/advprops.h>

#include "CinematicEditor/CINED_ArrayPropertyGrid.h"
#include "CinematicEditor/CINED_PropertiesGridManager.h"
#include "CinematicEditor/CINED_PropertiesWindow.h"
#include "MainWindow/ScriptPropertyRow.h"
#include "cinematicFixture.h"
#include "wxGuiTest.h"

namespace lanthorn::test::cinematic_event_page {

// Hooks that show the selected event in a real event-properties pane.
struct SPaneHooks : SRecordingHooks {
  CCINED_PropertiesGridManager* grid = nullptr;
  void ShowEvent(CPropertiesContainer* event, CLevelObject* object) override {
    SRecordingHooks::ShowEvent(event, object);
    if (grid) grid->ShowEvent(event, object);
  }
  void RefreshEventProperty(CBaseProperty* property) override {
    if (grid) grid->RefreshProperty(property);
  }
};

// "Door" (100) over "Walker" (50), whose clips are Idle and Walk; the
// walker's track has one event.
class CinematicEventPageGui : public WithToolkit<CinematicFixture> {
 protected:
  void SetUp() override {
    if (!CanShowWindows()) GTEST_SKIP() << "no display";
    m_setUp = true;
    wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
      ADD_FAILURE() << "wx assertion " << cond << " " << msg << " at " << file << ":" << line;
    });
    m_door = AddObject(nullptr, AddTemplate("Director", true), 100, "Door");
    m_walker = AddObject(m_door, AddTemplate("Walker", false, "Idle"), 50, "Walker");
    Animate(m_walker, IdleAndWalk());
    // Library templates carry ids; a template row finds its template by it.
    m_idCounter = CGameObjectTemplate::GetIdCounter();
    m_walkerTemplate = m_objects.FindTemplate(wxT("Walker"));
    m_walkerTemplate->SetId(kWalkerTemplateId);
    AddTemplate("Crate", false)->SetId(kCrateTemplateId);
    CArrayProperty* tracks = Sized(Tracks(m_door, "AnimatedObject"), 1);
    Put(tracks, 0, "ReferenceId", "50");
    Put(tracks, 0, "TrackName", "50");
    m_events = Inner(tracks, 0, "TrackEvents", 1);
    Put(m_events, 0, "End", "1000");
    m_frame = new wxFrame(nullptr, wxID_ANY, "event properties", wxDefaultPosition, wxSize(400, 500));
    m_pane = new CCINED_PropertiesWindow(m_frame, 7089);
    m_hooks.grid = m_pane->GetGridManager();
    m_frame->Show();
    m_manager = Open(m_door, &m_hooks);
    m_walker->SetAnimation(1, true);
  }
  void TearDown() override {
    // A test skipped for want of a display set nothing up, and may have no
    // toolkit to yield to.
    if (!m_setUp) return;
    CCINED_Manager::DestroySingleton();
    if (m_frame) m_frame->Destroy();
    for (int i = 0; i < 5; ++i) YieldToToolkit();
    wxSetDefaultAssertHandler();
    CGameObjectTemplate::SetIdCounter(m_idCounter);
  }
  static constexpr int kWalkerTemplateId = 1031;
  static constexpr int kCrateTemplateId = 1032;
  // Selects the walker's event.
  CCINED_ArrayPropertyGrid* SelectTheEvent() {
    m_manager->SelectTrackByName(wxT("50"), false);
    m_manager->SelectEvent(0);
    return Grid()->GetCurrentEventPage();
  }
  CCINED_PropertiesGridManager* Grid() const { return m_pane->GetGridManager(); }
  void AddToEvent(const char* name, const char* type, const char* value, const char* flags) {
    m_events->GetElement(0)->AddProperty(Make(name, type, value, flags));
  }
  static std::vector<wxString> Choices(wxPGProperty* row) {
    std::vector<wxString> labels;
    const wxPGChoices& choices = row->GetChoices();
    for (unsigned i = 0; i < choices.GetCount(); ++i) labels.push_back(choices.GetLabel(i));
    return labels;
  }

  CLevelObject* m_door = nullptr;
  CLevelObject* m_walker = nullptr;
  CArrayProperty* m_events = nullptr;
  wxFrame* m_frame = nullptr;
  CCINED_PropertiesWindow* m_pane = nullptr;
  SPaneHooks m_hooks;
  CCINED_Manager* m_manager = nullptr;
  CGameObjectTemplate* m_walkerTemplate = nullptr;
  int m_idCounter = 0;
  bool m_setUp = false;
};

TEST_F(CinematicEventPageGui, TheSelectedEventsPageOffersTheObjectsAnimationsAndShowsTheCurrentOne) {
  Put(m_events, 0, "AnimationName", "");
  CCINED_ArrayPropertyGrid* page = SelectTheEvent();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Grid()->GetPageCount(), 1u);
  EXPECT_EQ(Grid()->GetPageName(0), "100");
  EXPECT_EQ(page->GetEvent(), m_events->GetElement(0));
  EXPECT_EQ(page->GetTrackObject(), m_walker);
  wxPGProperty* animation = page->GetPropertyByName(wxT("AnimationName"));
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(Choices(animation), (std::vector<wxString>{wxT("-- NONE --"), wxT("Idle"), wxT("Walk")}));
  EXPECT_EQ(animation->GetValueAsString(), "Walk");
  EXPECT_EQ(Text(m_events, 0, "AnimationName"), "Walk");
  for (const char* name : {"Start", "End", "AnimationSpeed", "AnimationOffset"})
    EXPECT_NE(page->GetPropertyByName(wxString::FromUTF8(name)), nullptr) << name;

  // No event: an empty page; no object: no page at all.
  m_manager->SelectEvent(-1);
  ASSERT_NE(Grid()->GetCurrentEventPage(), nullptr);
  EXPECT_EQ(Grid()->GetCurrentEventPage()->GetPropertyByName(wxT("Start")), nullptr);
  Grid()->ShowEvent(m_events->GetElement(0), nullptr);
  EXPECT_EQ(Grid()->GetCurrentEventPage(), nullptr);
  EXPECT_EQ(Grid()->GetPageCount(), 0u);
}

TEST_F(CinematicEventPageGui, TemplatesAreListedByTheLabelsLockedRowsAreRedReadOnlyRowsDisabled) {
  AddToEvent("Anything", "template", "", "LABELS(*)");
  AddToEvent("Boxes", "template", "", "LABELS(Door;Crate)");
  AddToEvent("Shared", "vector3d", "1, 2, 3", "");
  AddToEvent("Fixed", "int", "7", "READONLY");
  AddToEvent("OnStart", "script", "", "");
  CPropertiesContainer* event = m_events->GetElement(0);
  // The lock is set at run time on the properties of a global component.
  event->FindPropertyByName(wxT("Shared"))->SetPropertyFlags(PROPERTY_IS_GLOBAL);
  CCINED_ArrayPropertyGrid* page = SelectTheEvent();
  ASSERT_NE(page, nullptr);
  wxPGProperty* anything = page->GetPropertyByName(wxT("Anything"));
  ASSERT_NE(anything, nullptr);
  // The library's templates in its order, each with its running number.
  EXPECT_EQ(Choices(anything), (std::vector<wxString>{wxT("[none]"), wxT("Crate"), wxT("Director"), wxT("Walker")}));
  EXPECT_EQ(anything->GetChoices().GetValue(3), 2);
  wxPGProperty* boxes = page->GetPropertyByName(wxT("Boxes"));
  ASSERT_NE(boxes, nullptr);
  // There is no template named Door.
  EXPECT_EQ(Choices(boxes), (std::vector<wxString>{wxT("[none]"), wxT("Crate")}));
  EXPECT_EQ(boxes->GetValueAsString(), "[none]");

  wxPGProperty* shared = page->GetPropertyByName(wxT("Shared"));
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->GetCell(0).GetFgCol(), wxColour(255, 0, 0));
  ASSERT_GT(shared->GetChildCount(), 0u);
  EXPECT_EQ(shared->Item(0)->GetCell(1).GetFgCol(), wxColour(255, 0, 0));
  wxPGProperty* fixed = page->GetPropertyByName(wxT("Fixed"));
  ASSERT_NE(fixed, nullptr);
  EXPECT_FALSE(fixed->IsEnabled());
  EXPECT_TRUE(page->GetPropertyByName(wxT("Start"))->IsEnabled());
  EXPECT_NE(dynamic_cast<wxScriptProperty*>(page->GetPropertyByName(wxT("OnStart"))), nullptr);
}

TEST_F(CinematicEventPageGui, ATemplateRowShowsTheTemplateTheEventNames) {
  AddToEvent("Anything", "template", std::to_string(kWalkerTemplateId).c_str(), "LABELS(*)");
  AddToEvent("Boxes", "template", std::to_string(kCrateTemplateId).c_str(), "LABELS(Door;Crate)");
  AddToEvent("Lost", "template", "999", "LABELS(*)");
  CCINED_ArrayPropertyGrid* page = SelectTheEvent();
  ASSERT_NE(page, nullptr);
  struct SCase {
    const char* row;
    const char* shown;
    long value;  // the template's running number in the library, -1 for none
  };
  // The library's order: Crate, Director, Walker.
  for (const SCase& c : {SCase{"Anything", "Walker", 2}, SCase{"Boxes", "Crate", 0}, SCase{"Lost", "[none]", -1}}) {
    wxPGProperty* row = page->GetPropertyByName(wxString::FromUTF8(c.row));
    ASSERT_NE(row, nullptr) << c.row;
    EXPECT_EQ(row->GetValueAsString(), wxString::FromUTF8(c.shown)) << c.row;
    EXPECT_EQ(row->GetValue().GetLong(), c.value) << c.row;
  }
  // Choosing another template writes its id into the event.
  Grid()->GetGrid()->ChangePropertyValue(page->GetPropertyByName(wxT("Anything")), wxVariant(0L));
  EXPECT_EQ(Text(m_events, 0, "Anything"), wxString::Format("%d", kCrateTemplateId));
  SaveScreenshot(m_frame, "cinematicEventTemplateRow.png");
}

TEST_F(CinematicEventPageGui, AnEditIsWrittenToldToTheCinematicAndAnArrayEditRefreshesAtTheNextPaint) {
  AddToEvent("Targets", "array", "0", "");
  CCINED_ArrayPropertyGrid* page = SelectTheEvent();
  ASSERT_NE(page, nullptr);
  m_manager->Advance(0);
  ASSERT_EQ(m_manager->GetLastAppliedTime(), 0);
  wxPGProperty* end = page->GetPropertyByName(wxT("End"));
  ASSERT_NE(end, nullptr);
  Grid()->GetGrid()->ChangePropertyValue(end, wxVariant(1500L));
  EXPECT_EQ(m_manager->GetEventEnd(0, m_events), 1500);
  // The next frame evaluates afresh.
  EXPECT_EQ(m_manager->GetLastAppliedTime(), -1);

  wxPGProperty* walk = page->GetPropertyByName(wxT("AnimationName"));
  ASSERT_NE(walk, nullptr);
  Grid()->GetGrid()->ChangePropertyValue(walk, wxVariant(wxT("Idle")));
  EXPECT_EQ(Text(m_events, 0, "AnimationName"), "Idle");

  CBaseProperty* targets = m_events->GetElement(0)->FindPropertyByName(wxT("Targets"));
  EXPECT_FALSE(Grid()->IsRefreshPending());
  page->OnPropertyEdited(targets);
  EXPECT_TRUE(Grid()->IsRefreshPending());
  Grid()->Refresh();
  Grid()->Update();
  for (int i = 0; i < 50 && Grid()->IsRefreshPending(); ++i) {
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
  EXPECT_FALSE(Grid()->IsRefreshPending());
  SaveScreenshot(m_frame, "cinematicEventPage.png");
}

}  // namespace lanthorn::test::cinematic_event_page
