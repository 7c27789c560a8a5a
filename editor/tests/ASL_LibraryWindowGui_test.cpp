// The animation-selector library window in the running main window over the
// harbour sample: the library editors frame on its states page with the
// guard's library, its six panes, the manager's lifetime, the frame step,
// the stored layout, the triggers and dummies pages, and the dummies on the
// preview canvas. The guard's own state Idle plays guard_skinned; its
// dummies name guard_spine and guard_arm.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/menu.h>

#include "AnimationTracks/AnimationTracksViewCtrl.h"
#include "Camera/EditorCamera.h"
#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "LevelManager/LevelObject.h"
#include "Library_AnimationSelector/ASL_AnimationWindow.h"
#include "Library_AnimationSelector/ASL_AnimationsTriggersWindow.h"
#include "Library_AnimationSelector/ASL_ArrayPropertyGrid.h"
#include "Library_AnimationSelector/ASL_Canvas.h"
#include "Library_AnimationSelector/ASL_CanvasWindow.h"
#include "Library_AnimationSelector/ASL_DummiesWindow.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "Library_AnimationSelector/ASL_PropertiesGridManager.h"
#include "Library_AnimationSelector/ASL_PropertiesWindow.h"
#include "Library_AnimationSelector/ASL_StatesTree.h"
#include "Library_AnimationSelector/ASL_StatesWindow.h"
#include "Library_AnimationSelector/ASL_TriggersWindow.h"
#include "Library_AnimationSelector/AnimationSelectorLibraryWindow.h"
#include "MainWindow/EditorProperties.h"
#include "Orvane/CustomSceneManager.h"
#include "canvasPixel.h"
#include "aslPanesFixture.h"
#include "wxGuiTest.h"

namespace asllibrarywindow_gui_test {

using Texts = std::vector<std::string>;

// m_window, m_editor and m_manager are valid between OpenStates and CloseEditor, and a test may
// run that pair more than once. The helpers that use ASSERT return void, and a fatal failure
// leaves only the helper, so tests wrap them in ASSERT_NO_FATAL_FAILURE to stop as well.
class AslLibraryWindowGui : public lanthorn::test::CAslPanesFixture {
 protected:
  // The library editors frame on the guard template, then on its states
  // page, as a user opens it.
  void OpenStates() {
    // Has to leave m_editor and m_manager set, since both are used below without a check of their
    // own.
    ASSERT_NO_FATAL_FAILURE(OpenGuardEditor());
    m_editor->SelectPage(CMultiWindow::kStatesPage);
    m_window = m_editor->GetStatesPage();
    ASSERT_NE(m_window, nullptr);
    EXPECT_EQ(m_window->GetLibraryManager(), m_manager);
    ASSERT_TRUE(m_manager->IsLibraryOpen());
    // Selecting the page does not mean it is laid out yet. Later steps click on controls and read
    // the canvas's pixels, so the canvas must really be on the screen first.
    ASSERT_TRUE(PumpUntil([this] { return m_window->GetCanvas()->IsShownOnScreen(); }));
  }
  void CloseEditor() {
    // When closing fails the function returns here and the pointers keep their values. They are
    // cleared only once the editor is closed, so that no test goes on with a window that is gone.
    ASSERT_NO_FATAL_FAILURE(CloseLibraryEditor(m_editor));
    m_editor = nullptr;
    m_window = nullptr;
    m_manager = nullptr;
  }
  void PickState(const char* state) {
    CASL_StatesTree* tree = m_window->GetStatesWindow()->GetStatesTree();
    // The tree needs a real width before a state is picked in it. The message gives the width
    // reached, which tells a layout that never came from a missing state.
    ASSERT_TRUE(PumpUntil([tree] { return tree->IsShownOnScreen() && tree->GetClientSize().x > 40; }))
        << "the states tree is " << tree->GetClientSize().x << " wide";
    PickStateIn(tree, nullptr, state);
  }
  CASL_TriggersWindow* Triggers() const { return m_window->GetNotebookPane()->GetTriggersWindow(); }
  CASL_DummiesWindow* Dummies() const { return m_window->GetNotebookPane()->GetDummiesWindow(); }
  // Reads the texts from the list box itself, while ModelTexts asks the manager. Comparing the two
  // shows whether the list was refilled after a change.
  Texts Rows() const {
    Texts rows;
    const wxListBox* list = Triggers()->GetList();
    for (unsigned i = 0; i < list->GetCount(); ++i) rows.push_back(list->GetString(i).utf8_string());
    return rows;
  }
  Texts ModelTexts() const {
    Texts texts;
    for (int i = 0; i < m_manager->GetTriggerCount(); ++i) {
      wxString text;
      m_manager->GetTriggerText(i, text);
      texts.push_back(text.utf8_string());
    }
    return texts;
  }
  // The trigger menu's command, as a click on its item sends it.
  void TriggerCommand(int id) {
    // The command goes straight to the window's handler and is done when this returns. No menu
    // opens, so a disabled item does not stop it, which lets a test send a delete with nothing
    // selected.
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(Triggers());
    Triggers()->GetEventHandler()->ProcessEvent(command);
  }
  void SelectRow(int row) {
    // SetSelection on a wxListBox sends no event, so the selection event is built and sent by
    // hand. Without it the row would be marked while the manager kept its old trigger.
    Triggers()->GetList()->SetSelection(row);
    wxCommandEvent selected(wxEVT_LISTBOX, CASL_TriggersWindow::ID_LIST);
    selected.SetInt(row);
    selected.SetEventObject(Triggers()->GetList());
    Triggers()->GetList()->GetEventHandler()->ProcessEvent(selected);
  }
  // Which items of the menu as it opens now are enabled.
  std::vector<std::pair<int, bool>> MenuItems() {
    std::vector<std::pair<int, bool>> items;
    // The caller owns the menu. The ids and states are copied out before it is deleted, as its
    // items go with it.
    wxMenu* menu = Triggers()->BuildContextMenu();
    for (const wxMenuItem* item : menu->GetMenuItems()) items.emplace_back(item->GetId(), item->IsEnabled());
    delete menu;
    return items;
  }
  void Tick(bool on, wxCheckBox* box) {
    ASSERT_NE(box, nullptr);
    // A click toggles the box, so one that already has the wanted value must not be clicked.
    if (box->GetValue() == on) return;
    // Clicks near the left edge, halfway down, then waits, since the new value only shows once the
    // click has gone through the event loop.
    ASSERT_NO_FATAL_FAILURE(ClickWindowAt(box, wxPoint(8, box->GetClientSize().y / 2)));
    ASSERT_TRUE(PumpUntil([&] { return box->GetValue() == on; }));
  }
  // The canvas's picture once a frame of it is on the screen (a quarter of it
  // shows the clear colour behind the scene).
  lanthorn::test::CanvasImage Picture() {
    CASL_Canvas* canvas = m_window->GetCanvas();
    const wxColour clear = CEditorProperties::GetSingleton()->GetColour();
    const lanthorn::test::Rgb corner{clear.Red(), clear.Green(), clear.Blue()};
    // Not fatal, because a fatal assertion cannot stand in a function that returns a value. After
    // a timeout the test is marked as failed but still gets a picture.
    EXPECT_TRUE(PumpUntil([&] {
      canvas->Render();
      const lanthorn::test::CanvasImage image(canvas);
      // Compares without a division: of 40000 pixels, more than 10000 must have the clear colour.
      return Count(image, corner.r, corner.g, corner.b) * 4 > static_cast<int>(image.pixels.size());
    })) << "the canvas shows no frame";
    return lanthorn::test::CanvasImage(canvas);
  }
  // The canvas's picture once it has stayed the same for a while: whatever
  // the canvas had still to do after its first frames (under load a late
  // step can come after them) is on it.
  lanthorn::test::CanvasImage SettledPicture() {
    lanthorn::test::CanvasImage last = Picture();
    CASL_Canvas* canvas = m_window->GetCanvas();
    // A steady clock, so a change of the system time cannot shorten or stretch the wait.
    auto since = std::chrono::steady_clock::now();
    EXPECT_TRUE(PumpUntil([&] {
      canvas->Render();
      lanthorn::test::CanvasImage next(canvas);
      const auto now = std::chrono::steady_clock::now();
      // One differing pixel is enough to take the new picture as the reference and start the wait
      // over. A change 200 ms into the wait puts the earliest return at 500 ms.
      if (lanthorn::test::Differing(last, next) != 0) {
        last = std::move(next);
        since = now;
      }
      return now - since >= std::chrono::milliseconds(300);
    })) << "the canvas's picture keeps changing";
    return last;
  }
  // Counts exact matches of all three channels. Pixels blended at an edge do not count, so callers
  // compare counts and do not expect a fixed number.
  static int Count(const lanthorn::test::CanvasImage& image, int r, int g, int b) {
    return static_cast<int>(std::count_if(image.pixels.begin(), image.pixels.end(), [&](const lanthorn::test::Rgb& p) {
      return p.r == r && p.g == g && p.b == b;
    }));
  }

  // Never deleted here: OpenStates takes it from the editor and CloseEditor resets it.
  CAnimationSelectorLibraryWindow* m_window = nullptr;
};

TEST_F(AslLibraryWindowGui, SixPanesDockAroundTheCanvasOnTheManager) {
  // Without a main window the test ends here and adds no failure of its own.
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenStates());
  EXPECT_EQ(m_manager, CASL_LibraryManager::GetSingleton());
  EXPECT_EQ(m_manager->GetWindow(), m_window);
  EXPECT_EQ(m_manager->GetCanvas(), m_window->GetCanvas()) << "the manager is bound to the canvas";
  EXPECT_EQ(m_window->GetCanvas()->GetId(), CASL_CanvasWindow::ID_CANVAS);
  EXPECT_EQ(m_window->GetCanvas()->GetName(), "ASL Canvas");

  // A best size of wxDefaultSize is not checked, just as an id of 0 is not. The -1 in the other
  // sizes is part of the expected value and leaves that side open.
  const struct {
    const char* name;
    const char* caption;
    int id;  // 0: the pane's own
    int direction;
    wxSize best;
  } panes[] = {
      {"States Window", "States Window", 6795, wxAUI_DOCK_LEFT, wxSize(180, -1)},
      {"Canvas", "Canvas", 6801, wxAUI_DOCK_CENTER, wxDefaultSize},
      {"State Properties Window", "State Properties", 6809, wxAUI_DOCK_RIGHT, wxSize(200, -1)},
      {"Animation Properties Window", "Animation Properties", 6810, wxAUI_DOCK_RIGHT, wxSize(200, -1)},
      {"Event Properties Window", "Event Properties", 6811, wxAUI_DOCK_RIGHT, wxSize(200, -1)},
      {"Animations Triggers Notebook", "", 0, wxAUI_DOCK_BOTTOM, wxSize(-1, 320)},
  };
  wxAuiPaneInfoArray& all = m_window->GetLayoutManager().GetAllPanes();
  ASSERT_EQ(all.GetCount(), std::size(panes));
  for (size_t i = 0; i < std::size(panes); ++i) {
    const auto& c = panes[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(all[i].name, c.name) << "panes in the order they are added";
    const wxAuiPaneInfo& pane = m_window->GetLayoutManager().GetPane(c.name);
    // GetPane answers an invalid pane for an unknown name and not null, so IsOk has to be asked
    // before its window is used.
    ASSERT_TRUE(pane.IsOk());
    EXPECT_EQ(pane.caption, c.caption);
    if (c.id != 0) EXPECT_EQ(pane.window->GetId(), c.id);
    EXPECT_EQ(pane.dock_direction, c.direction);
    if (c.best != wxDefaultSize) EXPECT_EQ(pane.best_size, c.best);
    EXPECT_TRUE(pane.window->IsShownOnScreen());
  }
  EXPECT_EQ(m_window->GetLayoutManager().GetPane("Animations Triggers Notebook").window, m_window->GetNotebookPane());

  // The notebook's pages: the guard's components name dummies.
  wxAuiNotebook* notebook = m_window->GetNotebookPane()->GetNotebook();
  // The order counts beyond this test: others open the dummies page by its index, 2.
  const struct {
    const char* caption;
    int id;
  } pages[] = {{"Animations", 6806}, {"Triggers", 6807}, {"Dummies", 6808}};
  ASSERT_EQ(notebook->GetPageCount(), std::size(pages));
  for (size_t i = 0; i < std::size(pages); ++i) {
    EXPECT_EQ(notebook->GetPageText(i), pages[i].caption);
    EXPECT_EQ(notebook->GetPage(i)->GetId(), pages[i].id);
  }
  EXPECT_EQ(Triggers()->GetList()->GetId(), 6799);
  EXPECT_EQ(Triggers()->GetPropertiesWindow()->GetId(), 6812);
  EXPECT_EQ(Dummies()->GetPropertiesWindow()->GetId(), 6813);
  EXPECT_EQ(Dummies()->GetShowCheck()->GetLabel(), "Show dummies");
  EXPECT_EQ(Dummies()->GetDepthTestCheck()->GetLabel(), "Enable Depth Test");

  ASSERT_NO_FATAL_FAILURE(PickState("Idle"));
  SaveScreenshot(m_editor, "AslLibraryWindowGui_SixPanes.png");
}

TEST_F(AslLibraryWindowGui, AUserPicksAStateAnAnimationEditsAPropertyAndTheLevelSavesWhileItIsOpen) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenStates());
  ASSERT_NO_FATAL_FAILURE(PickState("Idle"));
  // The state fills "State Properties" and the animations page.
  CASL_ArrayPropertyGrid* state = m_window->GetStateProperties()->GetGridManager()->GetCurrentPage();
  ASSERT_NE(state, nullptr);
  ASSERT_NE(state->GetPropertyByName("StateName"), nullptr);
  EXPECT_EQ(state->GetPropertyByName("StateName")->GetValueAsString(), "Idle");
  CASL_AnimationWindow* animations = m_window->GetNotebookPane()->GetAnimationWindow();
  // Row 0 is picked next, so the list must not be empty.
  ASSERT_GT(animations->GetList()->GetCount(), 0u);
  animations->GetList()->SetSelection(0);
  wxCommandEvent picked(wxEVT_LISTBOX, CASL_AnimationWindow::ID_LIST);
  picked.SetInt(0);
  picked.SetEventObject(animations->GetList());
  animations->GetList()->GetEventHandler()->ProcessEvent(picked);
  // The list event was sent by hand as in SelectRow. Its handler has to pass the row on to the
  // manager.
  EXPECT_EQ(m_manager->GetSelectedAnimation(), 0);
  CASL_ArrayPropertyGrid* animation = m_window->GetAnimationProperties()->GetGridManager()->GetCurrentPage();
  ASSERT_NE(animation, nullptr);
  EXPECT_NE(animation->GetPropertyByName("Speed"), nullptr);

  // A new name in the state's page reaches the tree and the library.
  state->GetGrid()->ChangePropertyValue(state->GetPropertyByName("StateName"), wxVariant(wxString("Waiting")));
  // ChangePropertyValue, used for the edit above, sends the grid's change event as typing does,
  // and that event is what carries the name on to the tree and the library.
  CASL_StatesTree* tree = m_window->GetStatesWindow()->GetStatesTree();
  EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "Waiting");
  wxString name;
  m_manager->GetStateName(m_manager->GetSelectedState(), name);
  EXPECT_EQ(name, "Waiting");

  // The frame steps play the animation on the canvas: the clip raises the
  // guard's arm (its dummy guard_arm stands at a height of 130), which shows
  // once the camera stands back from the whole guard.
  CEditorCamera* camera = m_window->GetCanvas()->GetCamera();
  ASSERT_NE(camera, nullptr);
  camera->setPosition(orvane::core::vector3df(450.0f, -450.0f, 250.0f));
  camera->setTarget(orvane::core::vector3df(0.0f, 0.0f, 110.0f));
  // A step of no time draws the scene from the new camera position. Without it the first picture
  // would still have the old view, and the camera's move alone would make the pictures differ.
  m_window->Tick(0);
  const lanthorn::test::CanvasImage before(m_window->GetCanvas());
  // Ten steps of 50 take the animation 500 further on the scene's clock.
  for (int i = 0; i < 10; ++i) m_window->Tick(50);
  const lanthorn::test::CanvasImage after(m_window->GetCanvas());
  EXPECT_GT(lanthorn::test::Differing(before, after), 0) << "the preview did not move";

  // Sets the file's time back by an hour, so that a save shows even where file times are coarse or
  // the save comes within the same tick.
  std::filesystem::last_write_time(Level(), std::filesystem::last_write_time(Level()) - std::chrono::hours(1));
  // Read back from the file and not computed, since the file system may round the time it was
  // given.
  const auto stale = std::filesystem::last_write_time(Level());
  Command(MainWindow::ID_SAVE_LEVEL);
  EXPECT_TRUE(PumpUntil([&] { return std::filesystem::last_write_time(Level()) != stale; })) << Entries();
  EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "Waiting");
  SaveScreenshot(m_editor, "AslLibraryWindowGui_Editing.png");

  // Left for the game-objects page (which commits the library), closed and
  // opened again: a window and manager of its own, the edit kept.
  m_editor->SelectPage(CMultiWindow::kGolPage);
  ASSERT_NO_FATAL_FAILURE(CloseEditor());
  // The manager goes with its window, so the next OpenStates has to make a new one.
  EXPECT_EQ(CASL_LibraryManager::GetSingleton(), nullptr);
  ASSERT_NO_FATAL_FAILURE(OpenStates());
  // The old tree went with the closed window and has to be fetched again.
  tree = m_window->GetStatesWindow()->GetStatesTree();
  EXPECT_TRUE(tree->FindChild(tree->GetRootItem(), "Waiting").IsOk());
  ASSERT_NO_FATAL_FAILURE(PickState("Waiting"));
}

TEST_F(AslLibraryWindowGui, TheFrameStepUpdatesTheManagerThenRendersTheCanvas) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenStates());
  CCustomSceneManager* scene = m_window->GetCanvas()->GetSceneManager();
  ASSERT_NE(scene, nullptr);
  const float time = scene->getTime();
  // Marks a draw as due, so that finding none pending after the step shows that the step rendered.
  m_window->GetCanvas()->RequestDraw();
  m_window->Tick(40);
  EXPECT_FLOAT_EQ(scene->getTime(), time + 40.0f);
  EXPECT_FALSE(m_window->GetCanvas()->IsDrawPending()) << "the step did not render";

  // The frame's step hands the page the time since its previous step (the
  // first step none) while the focus is in the frame.
  static uint64_t now = 1000;
  // The lambda has no capture and can read the clock because it is static, which also keeps it
  // alive for as long as the hook is installed. The focused window below works the same way.
  MainWindow::SetFrameClock([] { return now; });
  static wxWindow* focused = nullptr;
  focused = m_window->GetCanvas();
  MainWindow::SetFocusSource([] { return focused; });
  // This step only gives the page a starting time. The clock then goes from 1000 to 1030, and the
  // second step has to pass on exactly 30.
  m_editor->Tick();
  const float first = scene->getTime();
  now += 30;
  m_editor->Tick();
  EXPECT_FLOAT_EQ(scene->getTime(), first + 30.0f);
  // Both hooks belong to the main window's class and would outlast the test, leaving later ones
  // with a clock that stands still. No fatal check stands between setting and resetting them, so
  // these lines are reached.
  MainWindow::SetFrameClock(nullptr);
  MainWindow::SetFocusSource(nullptr);
}

TEST_F(AslLibraryWindowGui, TheCloseHandlerDeletesTheManagerAndTheDestructorThenLeavesOthersAlone) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenStates());
  wxCloseEvent close(wxEVT_CLOSE_WINDOW, m_window->GetId());
  // Called directly, so the window and its panes stay while the manager is deleted. From here on
  // m_manager points to a deleted object and must not be used.
  m_window->OnClose(close);
  EXPECT_EQ(CASL_LibraryManager::GetSingleton(), nullptr);
  EXPECT_EQ(m_window->GetLibraryManager(), nullptr);
  EXPECT_TRUE(m_window->GetStatesWindow()->IsShownOnScreen());
  EXPECT_NE(m_window->GetNotebookPane()->GetTriggersWindow(), nullptr);
  // The timeline, which lays itself out and paints on its own, holds the
  // manager no more: a new size and a paint touch nothing of it.
  CAnimationTracksViewCtrl* timeline = m_window->GetNotebookPane()->GetAnimationWindow()->GetTimeline();
  EXPECT_EQ(timeline->GetModel(), nullptr);
  timeline->SetSize(timeline->GetSize() + wxSize(-20, -10));
  timeline->Refresh();
  // Update paints at once what Refresh only marks, so the paint happens inside this test and not
  // at some later time.
  timeline->Update();
  // Steps without a manager still draw.
  m_window->GetCanvas()->RequestDraw();
  m_window->Tick(20);
  EXPECT_FALSE(m_window->GetCanvas()->IsDrawPending());

  // Another manager made meanwhile outlives the window.
  CASL_LibraryManager::CreateSingleton(nullptr);
  CASL_LibraryManager* other = CASL_LibraryManager::GetSingleton();
  ASSERT_NE(other, nullptr);
  ASSERT_NO_FATAL_FAILURE(CloseEditor());
  // The window's own manager is already gone. Its destructor must not delete whatever the
  // singleton happens to be now, which is a manager it never owned.
  EXPECT_EQ(CASL_LibraryManager::GetSingleton(), other);
  // Nothing else deletes this manager, so the test does it and leaves no singleton behind for the
  // next one.
  CASL_LibraryManager::DestroySingleton();
  EXPECT_EQ(CASL_LibraryManager::GetSingleton(), nullptr);
}

TEST_F(AslLibraryWindowGui, LayoutPlaceAndSizeAreStoredAndTakenAgain) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenStates());
  wxAuiManager& layout = m_window->GetLayoutManager();
  // Only changes the pane's record. The layout follows with the Update on the next line.
  layout.GetPane("States Window").Right();
  layout.Update();
  // Taken before closing, since the window is gone afterwards and closing is what stores the size.
  const wxSize size = m_window->GetSize();
  ASSERT_NO_FATAL_FAILURE(CloseEditor());
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  EXPECT_NE(settings->GetASLPerspective().Find("name=States Window"), wxNOT_FOUND);
  EXPECT_EQ(settings->GetASLWindowSize(), size);

  ASSERT_NO_FATAL_FAILURE(OpenStates());
  // A new window docks this pane on the left, so the right side can only come from the stored
  // layout.
  EXPECT_EQ(m_window->GetLayoutManager().GetPane("States Window").dock_direction, wxAUI_DOCK_RIGHT);
}

TEST_F(AslLibraryWindowGui, AStoredLayoutThatIsGarbageLeavesTheWindowUsable) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  // Four kinds of bad text: one that is no layout, one naming an unknown pane, one of bare
  // separators, and one that names a real pane but gives it values out of range.
  for (const char* garbage : {"not a layout at all", "layout2|name=Nothing;dir=9;layer=-4|", "layout2|||;;;==|",
                              "layout2|name=Canvas;state=0;dir=7;best_size=-99999,-99999|dock_size(9,9,9)=-5|"}) {
    SCOPED_TRACE(garbage);
    // Set again in each round and before opening, because the window takes the layout as it opens
    // and stores its own over it as it closes.
    CEditorProperties::GetSingleton()->SetASLPerspective(garbage);
    ASSERT_NO_FATAL_FAILURE(OpenStates());
    for (const char* name : {"States Window", "Canvas", "State Properties Window", "Animation Properties Window",
                             "Event Properties Window", "Animations Triggers Notebook"})
      EXPECT_TRUE(m_window->GetLayoutManager().GetPane(name).IsShown()) << name;
    ASSERT_NO_FATAL_FAILURE(PickState("Idle"));
    ASSERT_NO_FATAL_FAILURE(CloseEditor());
  }
}

TEST_F(AslLibraryWindowGui, TheTriggerMenuAddsClonesMovesAndDeletes) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenStates());
  ASSERT_NO_FATAL_FAILURE(PickState("Idle"));
  EXPECT_EQ(Rows(), ModelTexts()) << "the rows show the triggers' texts";
  // Empty the list through the menu.
  while (m_manager->GetTriggerCount() > 0) {
    // Row 0 exists as long as the list is not empty. Each pass has to remove one trigger, as the
    // loop ends only at zero.
    SelectRow(0);
    TriggerCommand(CASL_TriggersWindow::ID_DELETE);
  }
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(m_manager->GetSelectedTrigger(), -1);
  EXPECT_EQ(Triggers()->GetList()->GetSelection(), wxNOT_FOUND);
  using Items = std::vector<std::pair<int, bool>>;
  // With no trigger selected, 7082 is the only item enabled.
  EXPECT_EQ(MenuItems(), (Items{{7082, true}, {7083, false}, {7084, false}, {7085, false}, {7086, false}}));

  // The first trigger is added and selected.
  TriggerCommand(CASL_TriggersWindow::ID_ADD);
  ASSERT_EQ(m_manager->GetTriggerCount(), 1);
  EXPECT_EQ(m_manager->GetSelectedTrigger(), 0);
  EXPECT_EQ(Triggers()->GetList()->GetSelection(), 0);
  EXPECT_EQ(Rows(), ModelTexts());
  // A selected trigger enables all five items, even in a list of one row.
  EXPECT_EQ(MenuItems(), (Items{{7082, true}, {7083, true}, {7084, true}, {7085, true}, {7086, true}}));
  TriggerCommand(CASL_TriggersWindow::ID_ADD);
  TriggerCommand(CASL_TriggersWindow::ID_ADD);
  ASSERT_EQ(m_manager->GetTriggerCount(), 3);
  // Each add selects the new trigger at the end of the list, so after three adds the selection is
  // 2.
  EXPECT_EQ(m_manager->GetSelectedTrigger(), 2);
  // Three triggers told apart by their parameters.
  for (int i = 0; i < 3; ++i)
    m_manager->GetElementProperty("TriggerParam", m_manager->GetTriggersArray(), i)
        ->SetValueString(wxString::Format("%d", i + 1));
  // The parameters were set on the model behind the list's back, so the rows have to be filled
  // again before they are compared.
  Triggers()->FillTriggers();
  const Texts t = ModelTexts();
  ASSERT_EQ(Rows(), t);
  // With equal texts a swap could not be seen, and the checks on moving below would prove nothing.
  ASSERT_NE(t[0], t[1]);

  SelectRow(0);
  TriggerCommand(CASL_TriggersWindow::ID_MOVE_UP);
  EXPECT_EQ(Rows(), t) << "up on the first changes nothing";
  EXPECT_EQ(m_manager->GetSelectedTrigger(), 0);
  SelectRow(2);
  TriggerCommand(CASL_TriggersWindow::ID_MOVE_DOWN);
  EXPECT_EQ(Rows(), t) << "down on the last changes nothing";
  EXPECT_EQ(m_manager->GetSelectedTrigger(), 2);
  SelectRow(0);
  TriggerCommand(CASL_TriggersWindow::ID_MOVE_DOWN);
  // Triggers 0 and 1 changed places, and the selection went along with the moved one to row 1, so
  // the move up that follows takes the same trigger back.
  EXPECT_EQ(Rows(), (Texts{t[1], t[0], t[2]}));
  EXPECT_EQ(m_manager->GetSelectedTrigger(), 1);
  EXPECT_EQ(Triggers()->GetList()->GetSelection(), 1);
  TriggerCommand(CASL_TriggersWindow::ID_MOVE_UP);
  EXPECT_EQ(Rows(), t);
  EXPECT_EQ(m_manager->GetSelectedTrigger(), 0);
  TriggerCommand(CASL_TriggersWindow::ID_CLONE);
  // The copy is put right below its source and becomes the selection: cloning row 0 selects row 1.
  EXPECT_EQ(Rows(), (Texts{t[0], t[0], t[1], t[2]}));
  EXPECT_EQ(m_manager->GetSelectedTrigger(), 1);
  TriggerCommand(CASL_TriggersWindow::ID_DELETE);
  EXPECT_EQ(Rows(), t);
  // The copy at row 1 was deleted and the row above it is selected. Only at row 0, where there is
  // none above, does the selection stay on the same index.
  EXPECT_EQ(m_manager->GetSelectedTrigger(), 0);
  EXPECT_EQ(Rows(), ModelTexts());

  // Deleting trigger 0 of three selects the new trigger 0.
  SelectRow(0);
  TriggerCommand(CASL_TriggersWindow::ID_DELETE);
  EXPECT_EQ(Rows(), (Texts{t[1], t[2]}));
  EXPECT_EQ(m_manager->GetSelectedTrigger(), 0);
  EXPECT_EQ(Triggers()->GetList()->GetSelection(), 0);
  // Two rows are left and row 0 is selected: this command removes t[1] and the next one t[2], with
  // no new selection made in between.
  TriggerCommand(CASL_TriggersWindow::ID_DELETE);
  // The only one deleted leaves nothing selected.
  TriggerCommand(CASL_TriggersWindow::ID_DELETE);
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(m_manager->GetSelectedTrigger(), -1);
  EXPECT_EQ(Triggers()->GetList()->GetSelection(), wxNOT_FOUND);
  // Delete with nothing selected does nothing.
  TriggerCommand(CASL_TriggersWindow::ID_DELETE);
  EXPECT_EQ(m_manager->GetTriggerCount(), 0);
}

TEST_F(AslLibraryWindowGui, TheDummiesPageSwitchesReachTheModelAndItsGridShowsTheDummies) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenStates());
  ASSERT_NE(Dummies(), nullptr);
  // The check boxes are clicked with the mouse, so their page has to be in front.
  m_window->GetNotebookPane()->GetNotebook()->SetSelection(2);
  EXPECT_FALSE(Dummies()->GetShowCheck()->GetValue());
  EXPECT_FALSE(Dummies()->GetDepthTestCheck()->GetValue());
  CASL_ArrayPropertyGrid* page = Dummies()->GetPropertiesWindow()->GetGridManager()->GetCurrentPage();
  ASSERT_NE(page, nullptr);
  EXPECT_NE(page->GetPropertyByName("Dummies"), nullptr);
  // The same array and not a copy, so an edit in the grid is an edit of the manager's dummies.
  EXPECT_EQ(page->GetSingleProperty(), m_manager->GetDummiesArray());
  // On comes first because both boxes start off. Each round then really clicks, and each switch is
  // seen going both ways.
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on);
    ASSERT_NO_FATAL_FAILURE(Tick(on, Dummies()->GetShowCheck()));
    EXPECT_EQ(m_manager->GetShowDummies(), on);
    ASSERT_NO_FATAL_FAILURE(Tick(on, Dummies()->GetDepthTestCheck()));
    EXPECT_EQ(m_manager->GetDummiesDepthTest(), on);
  }
}

TEST_F(AslLibraryWindowGui, TheCanvasDrawsTheDummyBoxesInTheirColours) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenStates());
  ASSERT_NE(Dummies(), nullptr);
  EXPECT_FALSE(Dummies()->GetShowCheck()->GetValue());
  EXPECT_FALSE(Dummies()->GetDepthTestCheck()->GetValue());
  // The dummies' array in their property window.
  CASL_ArrayPropertyGrid* page = Dummies()->GetPropertiesWindow()->GetGridManager()->GetCurrentPage();
  ASSERT_NE(page, nullptr);
  EXPECT_NE(page->GetPropertyByName("Dummies"), nullptr);
  EXPECT_EQ(page->GetSingleProperty(), m_manager->GetDummiesArray());

  std::vector<orvane::core::vector3df> positions;
  std::vector<orvane::video::SColor> colours;
  // Fills one position and one colour for each dummy found. With no positions there would be no
  // boxes, and the picture checks below could not mean anything.
  m_manager->CollectDummies(positions, colours);
  ASSERT_FALSE(positions.empty()) << "the guard's dummies name nodes of its mesh";
  // Magenta is no colour of the guard, the grid or the background.
  CArrayProperty* dummies = m_manager->GetDummiesArray();
  // Done before the first picture, as is the change of page, so that the switch for the dummies is
  // the one thing that differs between the two pictures.
  for (int i = 0; i < dummies->GetElementCount(); ++i)
    dummies->GetElement(i)->FindProperty("DummyColor")->SetValueString("255, 0, 255, 255");
  m_window->GetNotebookPane()->GetNotebook()->SetSelection(2);
  // Must be a settled picture, because it is compared for full equality once the boxes are hidden
  // again. A late step of the canvas would otherwise count as a box.
  const lanthorn::test::CanvasImage without = SettledPicture();
  ASSERT_NO_FATAL_FAILURE(Tick(true, Dummies()->GetShowCheck()));
  EXPECT_TRUE(m_manager->GetShowDummies());
  const lanthorn::test::CanvasImage with = Picture();
  EXPECT_GT(lanthorn::test::Differing(without, with), 0) << "no boxes drawn";
  // Compared with the count from before and not with zero, so stray magenta pixels in the first
  // picture would not pass for a box.
  EXPECT_GT(Count(with, 255, 0, 255), Count(without, 255, 0, 255)) << "no magenta box";
  SaveScreenshot(m_editor, "AslLibraryWindowGui_Dummies.png");
  ASSERT_NO_FATAL_FAILURE(Tick(true, Dummies()->GetDepthTestCheck()));
  EXPECT_TRUE(m_manager->GetDummiesDepthTest());
  ASSERT_NO_FATAL_FAILURE(Tick(false, Dummies()->GetShowCheck()));
  EXPECT_FALSE(m_manager->GetShowDummies());
  // The depth test is still on at this point, so the picture also has to be free of any trace of
  // that switch.
  EXPECT_EQ(lanthorn::test::Differing(without, SettledPicture()), 0) << "boxes drawn while hidden";
  ASSERT_NO_FATAL_FAILURE(Tick(false, Dummies()->GetDepthTestCheck()));
  EXPECT_FALSE(m_manager->GetDummiesDepthTest());
}

TEST_F(AslLibraryWindowGui, DrawingDummiesLeavesTheDriversDepthTestSwitchAsItWas) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(OpenStates());
  orvane::video::IVideoDriver* driver = CMainOrvaneDevice::GetSingleton()->GetVideoDriver();
  ASSERT_NE(driver, nullptr);
  // Runs all eight combinations. Trying both values of "before" catches a draw that simply leaves
  // the switch on, or simply off, which one value alone would miss.
  for (const bool show : {false, true})
    for (const bool depthTest : {false, true})
      for (const bool before : {false, true}) {
        SCOPED_TRACE(testing::Message() << "show " << show << " depth test " << depthTest << " before " << before);
        m_manager->SetShowDummies(show);
        m_manager->SetDummiesDepthTest(depthTest);
        driver->setDepthTestEnable(before);
        // Called directly and not through a render, so nothing else touches the driver between
        // setting the switch and reading it.
        m_window->GetCanvas()->DrawDummies();
        EXPECT_EQ(driver->getDepthTestEnable(), before);
      }
  m_manager->SetShowDummies(false);
}

// Needs no window or library, since DummyHalfSize is called on the class with just the unit code.
TEST(AslDummyBoxes, HalfSizeIsFourInTheUnitSystemsMetres) {
  // Each expected value is 4 times a factor for the code: 4 * 0.01 = 0.04 for code 4, and 4 *
  // 0.3048 = 1.2192 for code 1. The codes 7 and -1 have no factor and give 0, a box without size.
  const struct {
    int units;
    float half;
  } cases[] = {{5, 4.0f}, {4, 0.04f}, {3, 0.004f}, {1, 4.0f * 0.3048f}, {0, 4.0f * 0.0254f}, {7, 0.0f}, {-1, 0.0f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(CASL_Canvas::DummyHalfSize(c.units), c.half) << c.units;
}

}  // namespace asllibrarywindow_gui_test
