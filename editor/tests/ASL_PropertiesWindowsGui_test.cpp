// The animation-selector property windows over the harbour sample's guard
// library in the running main window: the library editor open on the guard
// template and its states page, the states pane, the animation panel and the
// State, Animation and Event Properties windows in a frame of their own over
// the editor's library manager. The guard's own state Idle plays
// guard_skinned with an Effect track whose one event runs from 200 to 600.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "Library_AnimationSelector/AnimationSelectorLibraryWindow.h"
#include "AnimationTracks/AnimationTracksColumnRenderer.h"
#include "AnimationTracks/AnimationTracksViewCtrl.h"
#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "LevelManager/LevelObject.h"
#include "Library_AnimationSelector/ASL_AnimationWindow.h"
#include "Library_AnimationSelector/ASL_ArrayPropertyGrid.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "Library_AnimationSelector/ASL_PropertiesGridManager.h"
#include "Library_AnimationSelector/ASL_PropertiesWindow.h"
#include "Library_AnimationSelector/ASL_StatesTree.h"
#include "Library_AnimationSelector/ASL_StatesWindow.h"
#include "MainWindow/ScriptPropertyRow.h"
#include "UndoRedo/UndoManager.h"
#include "aslPanesFixture.h"
#include "wxGuiTest.h"

namespace {

// A property as a container's file names it: name, kind, value and flags.
CBaseProperty* MakeProperty(const char* name, const char* type, const char* value, const char* flags) {
  return CreateProperty(name, type, value, flags, "", "", "");
}

class AslPropertiesWindowsGui : public lanthorn::test::CAslPanesFixture {
 protected:
  void OpenPanes() {
    ASSERT_NO_FATAL_FAILURE(OpenGuardEditor());
    NewPanesFrame("Properties", wxPoint(20, 20), wxSize(1240, 520));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_states = new CASL_StatesWindow(m_manager, m_frame);
    m_panel = new CASL_AnimationWindow(m_manager, m_frame);
    sizer->Add(m_states, 0, wxEXPAND);
    sizer->Add(m_panel, 1, wxEXPAND);
    for (auto*& pane : m_properties) {
      pane = new CASL_PropertiesWindow(m_frame);
      sizer->Add(pane, 0, wxEXPAND);
    }
    m_frame->SetSizer(sizer);
    m_manager->BindPropertiesWindows(m_properties[0], m_properties[1], m_properties[2]);
    m_manager->LoadTemplateEnums();
    ASSERT_NO_FATAL_FAILURE(ShowPanesFrame());
  }
  void ClosePanes() {
    ClosePanesFrame();
    m_panel = nullptr;
    m_states = nullptr;
  }
  void PickState(const char* set, const char* state) { PickStateIn(m_states->GetStatesTree(), set, state); }
  CASL_PropertiesGridManager* Grid(int pane) const { return m_properties[pane]->GetGridManager(); }
  CASL_ArrayPropertyGrid* Page(int pane) const { return Grid(pane)->GetCurrentPage(); }
  // The names of the page's top rows, in order.
  static std::vector<std::string> TopRows(CASL_ArrayPropertyGrid* page) {
    std::vector<std::string> rows;
    wxPGProperty* root = page != nullptr ? page->GetRoot() : nullptr;
    for (unsigned i = 0; root != nullptr && i < root->GetChildCount(); ++i)
      rows.push_back(root->Item(i)->GetName().utf8_string());
    return rows;
  }
  static std::vector<wxString> Choices(wxPGProperty* row) {
    std::vector<wxString> labels;
    const wxPGChoices& choices = row->GetChoices();
    for (unsigned i = 0; i < choices.GetCount(); ++i) labels.push_back(choices.GetLabel(i));
    return labels;
  }
  // The change a user's edit of the row makes, through the grid.
  static void Edit(CASL_ArrayPropertyGrid* page, const char* row, const wxVariant& value) {
    wxPGProperty* property = page->GetPropertyByName(row);
    ASSERT_NE(property, nullptr) << row;
    page->GetGrid()->ChangePropertyValue(property, value);
  }
  void SelectTheEffectEvent() {
    ASSERT_NO_FATAL_FAILURE(PickState(nullptr, "Idle"));
    ASSERT_EQ(m_manager->GetSelectedAnimation(), 0);
    ASSERT_GE(m_manager->SelectTrackByName("Effect", false), 0);
    ASSERT_EQ(m_manager->SelectEvent(0), 0);
  }

  CASL_StatesWindow* m_states = nullptr;
  CASL_AnimationWindow* m_panel = nullptr;
  // State, Animation and Event Properties.
  CASL_PropertiesWindow* m_properties[3] = {};
};

TEST_F(AslPropertiesWindowsGui, TheSelectionsPagesShowTheirRowsButThePropertiesOtherPanesEdit) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenPanes());
  ASSERT_NO_FATAL_FAILURE(SelectTheEffectEvent());
  CLevelObject* setObject = m_manager->GetStateSetObject();
  ASSERT_NE(setObject, nullptr);
  const wxString pageName = wxString::Format("%d", setObject->GetId());
  for (int pane = 0; pane < 3; ++pane) {
    ASSERT_EQ(Grid(pane)->GetPageCount(), 1u) << pane;
    EXPECT_EQ(Grid(pane)->GetPageName(0), pageName) << pane;
    EXPECT_EQ(Grid(pane)->GetId(), CASL_PropertiesGridManager::kId);
    EXPECT_TRUE(Grid(pane)->HasPageForOwner(setObject));
    EXPECT_EQ(m_properties[pane]->GetSize().x, m_properties[pane]->GetBestSize().x);
  }
  // The state's Animations and Triggers arrays, the animation's Clip: the
  // other panes edit them.
  EXPECT_EQ(TopRows(Page(0)), (std::vector<std::string>{"StateName"}));
  EXPECT_EQ(TopRows(Page(1)), (std::vector<std::string>{"Speed", "Tracks_Effect", "Tracks_SlowMotion"}));
  EXPECT_EQ(TopRows(Page(2)), (std::vector<std::string>{"Start", "End", "Effect", "Dummy"}));
  EXPECT_EQ(Page(2)->GetPropertyByName("Start")->GetValue().GetLong(), 200);
  EXPECT_EQ(Page(2)->GetPropertyByName("End")->GetValue().GetLong(), 600);
  EXPECT_EQ(Page(2)->GetContainer(), m_manager->GetSelectedTrackEvents()->GetElement(0));
  SaveScreenshot(m_frame, "AslPropertiesWindowsGui_StateAnimationAndEventPages.png");

  // No event: the pane shows the library object's empty page.
  m_manager->SelectEvent(-1);
  ASSERT_EQ(Grid(2)->GetPageCount(), 1u);
  EXPECT_EQ(Grid(2)->GetPageName(0), wxString::Format("%d", m_manager->GetLibraryObject()->GetId()));
  EXPECT_TRUE(TopRows(Page(2)).empty());
}

TEST_F(AslPropertiesWindowsGui, EditsReachTheLibraryTheTreeAndTheTimeline) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenPanes());
  ASSERT_NO_FATAL_FAILURE(SelectTheEffectEvent());
  // The event's start moves on the timeline and in the library.
  ASSERT_NO_FATAL_FAILURE(Edit(Page(2), "Start", wxVariant(300L)));
  EXPECT_EQ(m_manager->GetSelectedTrackEventStart(0), 300);
  EXPECT_EQ(m_manager->GetSelectedTrackEventEnd(0), 600);
  // The state's name reaches the tree's selected item.
  ASSERT_NO_FATAL_FAILURE(Edit(Page(0), "StateName", wxVariant(wxString("Waiting"))));
  CASL_StatesTree* tree = m_states->GetStatesTree();
  EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "Waiting");
  wxString name;
  m_manager->GetStateName(m_manager->GetSelectedState(), name);
  EXPECT_EQ(name, "Waiting");
  // An array row's edit rebuilds the timeline and refreshes at the next
  // paint; the new track's element row has a name though its label is empty.
  CAnimationTracksViewCtrl* timeline = m_panel->GetTimeline();
  const unsigned rowsBefore = timeline->GetItemCount();
  ASSERT_NO_FATAL_FAILURE(Edit(Page(1), "Tracks_SlowMotion", wxVariant(1L)));
  EXPECT_TRUE(Grid(1)->IsRefreshPending());
  ASSERT_TRUE(PumpUntil([this] { return !Grid(1)->IsRefreshPending(); })) << "the next paint did not refresh";
  EXPECT_EQ(timeline->GetItemCount(), rowsBefore + 1) << "the timeline was not rebuilt with the new track";
  wxPGProperty* tracks = Page(1)->GetPropertyByName("Tracks_SlowMotion");
  ASSERT_NE(tracks, nullptr);
  ASSERT_EQ(tracks->GetChildCount(), 1u);
  EXPECT_FALSE(tracks->Item(0)->GetBaseName().empty());
  SaveScreenshot(m_frame, "AslPropertiesWindowsGui_AfterEdits.png");
}

TEST_F(AslPropertiesWindowsGui, NoOwnerShowsNothingAndTheReadOnlyFlagHoldsForEveryRow) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenPanes());
  ASSERT_NO_FATAL_FAILURE(PickState(nullptr, "Idle"));
  CPropertiesContainer* state = Page(0)->GetContainer();
  ASSERT_NE(state, nullptr);
  Grid(0)->ShowContainer(state, nullptr);
  EXPECT_EQ(Grid(0)->GetPageCount(), 0u);
  ASSERT_NE(Page(0), nullptr);
  EXPECT_TRUE(Grid(0)->GetPages().empty());
  // The next rebuild frees the page never shown (ASan runs see it).
  Grid(0)->SetReadOnly(true);
  Grid(0)->ShowContainer(state, m_manager->GetStateSetObject());
  ASSERT_EQ(Grid(0)->GetPageCount(), 1u);
  wxPGProperty* row = Page(0)->GetPropertyByName("StateName");
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->HasFlag(wxPG_PROP_READONLY));
  // A single property: the dummies array with its elements.
  CBaseProperty* dummies = m_manager->GetDummiesArray();
  ASSERT_NE(dummies, nullptr) << "the guard names dummies";
  {
    Grid(0)->ShowProperty(dummies, m_manager->GetLibraryObject());
    EXPECT_EQ(TopRows(Page(0)), (std::vector<std::string>{"Dummies"}));
    EXPECT_EQ(Page(0)->GetSingleProperty(), dummies);
    EXPECT_TRUE(Page(0)->GetPropertyByName("Dummies")->HasFlag(wxPG_PROP_READONLY));
    EXPECT_NE(Page(0)->FindBaseProperty("DummyName", "x"), nullptr);
    EXPECT_EQ(Page(0)->FindBaseProperty("Nothing", ""), nullptr);
  }
  Grid(0)->SetReadOnly(false);
  m_manager->SelectState(m_manager->GetSelectedState());
  EXPECT_FALSE(Page(0)->GetPropertyByName("StateName")->HasFlag(wxPG_PROP_READONLY));
}

TEST_F(AslPropertiesWindowsGui, TemplateRowsFollowTheirLabelsAndUnknownKindsAreSkipped) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenPanes());
  CPropertiesContainer container;
  container.AddProperty(MakeProperty("Anything", "template", "", "LABELS(*)"));
  container.AddProperty(MakeProperty("Two", "template", "", "LABELS(Guard;Ship)"));
  container.AddProperty(MakeProperty("Nothing", "template", "", ""));
  container.AddProperty(MakeProperty("Fixed", "int", "7", "READONLY"));
  container.AddProperty(MakeProperty("Shared", "vector3d", "1, 2, 3", ""));
  container.AddProperty(MakeProperty("OnHit", "script", "", ""));
  // The object kind has no row of its own in this grid.
  container.AddProperty(MakeProperty("Target", "object", "", ""));
  container.FindPropertyByName("Shared")->SetPropertyFlags(PROPERTY_IS_GLOBAL);
  Grid(0)->ShowContainer(&container, m_manager->GetLibraryObject());
  CASL_ArrayPropertyGrid* page = Page(0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(TopRows(page), (std::vector<std::string>{"Anything", "Two", "Nothing", "Fixed", "Shared", "OnHit"}));

  const std::vector<wxString> all = Choices(page->GetPropertyByName("Anything"));
  ASSERT_GT(all.size(), 3u);
  EXPECT_EQ(all.front(), "[none]");
  EXPECT_EQ(Choices(page->GetPropertyByName("Two")), (std::vector<wxString>{"[none]", "Guard", "Ship"}));
  EXPECT_EQ(Choices(page->GetPropertyByName("Nothing")), (std::vector<wxString>{"[none]"}));
  EXPECT_EQ(page->GetPropertyByName("Two")->GetValueAsString(), "[none]");
  EXPECT_FALSE(page->GetPropertyByName("Fixed")->IsEnabled());
  wxPGProperty* shared = page->GetPropertyByName("Shared");
  EXPECT_EQ(shared->GetCell(0).GetFgCol(), wxColour(255, 0, 0));
  ASSERT_GT(shared->GetChildCount(), 0u);
  EXPECT_EQ(shared->Item(0)->GetCell(1).GetFgCol(), wxColour(255, 0, 0));
  EXPECT_NE(dynamic_cast<wxScriptProperty*>(page->GetPropertyByName("OnHit")), nullptr);

  // Only template rows answer a property.
  EXPECT_EQ(page->GetPropertyForRow(page->GetPropertyByName("Two")), container.FindPropertyByName("Two"));
  EXPECT_EQ(page->GetPropertyForRow(page->GetPropertyByName("Fixed")), nullptr);
  EXPECT_EQ(page->GetPropertyForRow(nullptr), nullptr);
  SaveScreenshot(m_frame, "AslPropertiesWindowsGui_TemplateRows.png");
  // The page lets go of the container before it goes.
  Grid(0)->ShowContainer(nullptr, nullptr);
}

// Each row of a page, depth first: its name, label, value and the marks the
// grid shows it with.
std::vector<std::string> RowsOf(CASL_ArrayPropertyGrid* page) {
  std::vector<std::string> rows;
  for (wxPropertyGridIterator it = page->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it) {
    wxPGProperty* row = *it;
    wxString text = row->GetName() + "|" + row->GetLabel() + "|" + row->GetValueAsString(wxPG_FULL_VALUE);
    text << "|enabled " << row->IsEnabled() << "|hidden " << row->HasFlag(wxPG_PROP_HIDDEN) << "|read-only "
         << row->HasFlag(wxPG_PROP_READONLY) << "|modified " << row->HasFlag(wxPG_PROP_MODIFIED) << "|colour "
         << row->GetCell(0).GetFgCol().GetAsString(wxC2S_HTML_SYNTAX);
    if (row->GetChildCount() > 0) text << "|expanded " << row->IsExpanded();
    rows.push_back(text.utf8_string());
  }
  return rows;
}

TEST_F(AslPropertiesWindowsGui, AnotherContainerOfTheSameOwnerShowsTheRowsOfANewPageAndNothingOfTheOldOne) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenPanes());
  CPropertiesContainer first;
  first.AddProperty(MakeProperty("Count", "int", "1", ""));
  first.AddProperty(MakeProperty("Name", "string", "first", ""));
  first.AddProperty(MakeProperty("Where", "vector3d", "1, 2, 3", ""));
  CPropertiesContainer second;
  second.AddProperty(MakeProperty("Count", "int", "5", ""));
  second.AddProperty(MakeProperty("Fixed", "int", "7", "READONLY"));
  second.AddProperty(MakeProperty("Where", "vector3d", "4, 5, 6", ""));
  second.AddProperty(MakeProperty("Two", "template", "", "LABELS(Guard;Ship)"));
  second.FindPropertyByName("Where")->SetPropertyFlags(PROPERTY_IS_GLOBAL);
  // Two panes of their own: the library manager refreshes only its own.
  auto* shown = new CASL_PropertiesWindow(m_frame);
  auto* fresh = new CASL_PropertiesWindow(m_frame);
  m_frame->GetSizer()->Add(shown, 0, wxEXPAND);
  m_frame->GetSizer()->Add(fresh, 0, wxEXPAND);
  m_frame->Layout();
  CLevelObject* owner = m_manager->GetLibraryObject();
  CASL_PropertiesGridManager* grid = shown->GetGridManager();
  grid->ShowContainer(&first, owner);
  ASSERT_NE(grid->GetCurrentPage(), nullptr);
  const int splitter = grid->GetGrid()->GetSplitterPosition();
  // The user edits a row, leaves another selected and moves the splitter.
  ASSERT_NO_FATAL_FAILURE(Edit(grid->GetCurrentPage(), "Count", wxVariant(3L)));
  ASSERT_EQ(first.FindPropertyByName("Count")->AsInt()->GetValue(), 3);
  grid->GetGrid()->SelectProperty("Name");
  grid->GetGrid()->SetSplitterPosition(splitter / 2);

  grid->ShowContainer(&second, owner);
  fresh->GetGridManager()->ShowContainer(&second, owner);
  ASSERT_EQ(grid->GetPageCount(), 1u);
  EXPECT_EQ(grid->GetPageName(0), wxString::Format("%d", owner->GetId()));
  EXPECT_EQ(grid->GetCurrentPage()->GetContainer(), &second);
  EXPECT_EQ(RowsOf(grid->GetCurrentPage()), RowsOf(fresh->GetGridManager()->GetCurrentPage()));
  EXPECT_EQ(TopRows(grid->GetCurrentPage()), (std::vector<std::string>{"Count", "Fixed", "Where", "Two"}));
  EXPECT_EQ(grid->GetGrid()->GetSelection(), nullptr);
  EXPECT_FALSE(grid->GetGrid()->IsAnyModified());
  EXPECT_EQ(grid->GetGrid()->GetSplitterPosition(), splitter);
  // The edit of the first container's row is not undone on the second's.
  if (CUndoManager* undo = CUndoManager::GetSingleton()) undo->Undo();
  EXPECT_EQ(second.FindPropertyByName("Count")->AsInt()->GetValue(), 5);
  EXPECT_EQ(RowsOf(grid->GetCurrentPage()), RowsOf(fresh->GetGridManager()->GetCurrentPage()));

  // A single property of that owner, then another owner: a page of its own.
  grid->ShowProperty(second.FindPropertyByName("Where"), owner);
  fresh->GetGridManager()->ShowProperty(second.FindPropertyByName("Where"), owner);
  EXPECT_EQ(grid->GetCurrentPage()->GetSingleProperty(), second.FindPropertyByName("Where"));
  EXPECT_EQ(RowsOf(grid->GetCurrentPage()), RowsOf(fresh->GetGridManager()->GetCurrentPage()));
  CLevelObject* setObject = m_manager->GetStateSetObject();
  ASSERT_NE(setObject, nullptr);
  grid->ShowContainer(&first, setObject);
  ASSERT_EQ(grid->GetPageCount(), 1u);
  EXPECT_EQ(grid->GetPageName(0), wxString::Format("%d", setObject->GetId()));
  EXPECT_EQ(TopRows(grid->GetCurrentPage()), (std::vector<std::string>{"Count", "Name", "Where"}));
  // The pages let go of the containers before they go.
  grid->ShowContainer(nullptr, nullptr);
  fresh->GetGridManager()->ShowContainer(nullptr, nullptr);
}

TEST_F(AslPropertiesWindowsGui, FiveHundredEventsOnATrackShowAndSelect) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenPanes());
  ASSERT_NO_FATAL_FAILURE(SelectTheEffectEvent());
  const int length = static_cast<int>(m_manager->GetSelectedAnimationLength());
  ASSERT_GT(length, 1);
  for (int i = m_manager->GetSelectedTrackEventCount(); i < 500; ++i) {
    const int start = static_cast<int>(static_cast<long long>(i) * length / 500);
    ASSERT_GE(m_manager->AddEvent(start, start + 1), 0) << i;
  }
  ASSERT_EQ(m_manager->GetSelectedTrackEventCount(), 500);
  m_manager->RefreshTimeline();
  ASSERT_EQ(m_manager->SelectEvent(499), 499);
  EXPECT_EQ(Page(2)->GetContainer(), m_manager->GetSelectedTrackEvents()->GetElement(499));
  EXPECT_EQ(Page(2)->GetPropertyByName("Start")->GetValue().GetLong(), m_manager->GetSelectedTrackEventStart(499));
  ASSERT_NO_FATAL_FAILURE(Edit(Page(2), "End", wxVariant(static_cast<long>(length - 1))));
  EXPECT_EQ(m_manager->GetSelectedTrackEventEnd(499), length - 1);
  // The animation page shows the events array's new count.
  m_manager->SelectAnimation(0);
  EXPECT_NE(Page(1)->GetPropertyByName("Tracks_Effect"), nullptr);
  SaveScreenshot(m_frame, "AslPropertiesWindowsGui_FiveHundredEvents.png");
}

TEST_F(AslPropertiesWindowsGui, ThePanesOpenAgainAfterTheyClosedAndTheLevelSavesWhileTheyAreOpen) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenPanes());
  ASSERT_NO_FATAL_FAILURE(PickState(nullptr, "Idle"));
  ClosePanes();
  // The manager forgot the windows: selecting shows nowhere and crashes not.
  m_manager->SelectState(m_manager->GetSelectedState());
  ASSERT_NO_FATAL_FAILURE(OpenPanes());
  ASSERT_NO_FATAL_FAILURE(PickState(nullptr, "Idle"));
  EXPECT_EQ(TopRows(Page(0)), (std::vector<std::string>{"StateName"}));
  std::filesystem::last_write_time(Level(), std::filesystem::last_write_time(Level()) - std::chrono::hours(1));
  const auto stale = std::filesystem::last_write_time(Level());
  CLibraryEditorsFixture::Command(MainWindow::ID_SAVE_LEVEL);
  EXPECT_TRUE(PumpUntil([&] { return std::filesystem::last_write_time(Level()) != stale; })) << Entries();
  EXPECT_EQ(TopRows(Page(0)), (std::vector<std::string>{"StateName"}));
}

}  // namespace
