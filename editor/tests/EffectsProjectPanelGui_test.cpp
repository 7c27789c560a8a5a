// The effects editor's project panel in a test frame under a window manager:
// new, cloned, renamed, dragged and deleted tree items and what they do to
// the effects manager's list, the preview's visibility and the property
// notebook; the file commands with scripted file choosers and questions.
#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "Camera/EditorCamera.h"
#include "EffectsWindow/EffectsProjectPanel.h"
#include "EffectsWindow/EffectsProjectXml.h"
#include "EffectsWindow/PSPropertiesEmitter.h"
#include "EffectsWindow/PSPropertiesEmitterShape.h"
#include "EffectsWindow/PSPropertiesMaterial.h"
#include "EffectsWindow/PSPropertiesPanel.h"
#include "EffectsWindow/PSPropertiesParticle.h"
#include "IO/MemoryStream.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "ParticleSystem_CQE/EffectsConfig.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/CPSEffect.h"
#include "buildPaths.h"
#include "effectsFixtureProject.h"
#include "effectsFormsFixture.h"
#include "emitterTestSupport.h"
#include "formTable.h"
#include "messageBoxes.h"
#include "openboxSession.h"
#include "orvane/io/CTbxFileSystem.h"
#include "scopedCustomFolders.h"
#include "testSupport.h"
#include "wxGuiTest.h"

namespace effects_project_panel_gui_test {

namespace fs = std::filesystem;

// File choosers answered from a queue: a path, or cancelled when empty.
struct SScriptedFiles {
  // Each request is recorded before the queue is looked at, so asked also counts choosers that end
  // up cancelled. A chooser no test has queued an answer for returns false, as if cancelled, and
  // does not wait for a user.
  static bool Present(const platform::dialogs::FileDialogRequest& request, std::string& path, void* user) {
    auto* files = static_cast<SScriptedFiles*>(user);
    files->asked.push_back(request);
    if (files->answers.empty()) return false;
    path = files->answers.front();
    // An empty answer is used up like any other and then reported as a cancel. This lets a test
    // place a cancel between two paths.
    files->answers.pop_front();
    return !path.empty();
  }
  // The front entry answers the next chooser, so a test pushes its path before it runs the command
  // that asks.
  std::deque<std::string> answers;
  // Requests pile up over the whole test and are not cleared between commands, so a count checked
  // late includes the earlier choosers.
  std::vector<platform::dialogs::FileDialogRequest> asked;
};

// Gives the panel a real camera and no grid node, so a test can read where the panel aimed the
// camera without a preview window.
class CPanelPreviewHost : public IEffectsPreviewHost {
 public:
  CEditorCamera* GetPreviewCamera() override { return camera.get(); }
  orvane::scene::ISceneNode* GetPreviewGridNode() override { return nullptr; }
  void SetPreviewShowAxes(bool show) override { axes = show; }

  // The host owns the camera through this pointer, while GetPreviewCamera hands out a plain one
  // that is good only as long as the host lives.
  boost::intrusive_ptr<CEditorCamera> camera{new CEditorCamera()};
  bool axes = false;
};

// The panel's protected handlers and helpers the tests reach.
class CTestProjectPanel : public EffectsProjectPanel {
 public:
  using EffectsProjectPanel::EffectsProjectPanel;
  using EffectsProjectPanel::m_buttonPause;
  using EffectsProjectPanel::m_buttonRestart;
  using EffectsProjectPanel::m_checkBoxLoop;
  using EffectsProjectPanel::m_maxParticleCount;
  using EffectsProjectPanel::m_particleCount;
};

// Puts the project panel beside the property notebook in one frame and drives both with real
// pointer and key input, under a window manager started for the test. The helpers wait for the
// effect of each input before they return. Those that use ASSERT only return from themselves on a
// failure, so callers wrap them in ASSERT_NO_FATAL_FAILURE to stop the test as well.
class EffectsProjectPanelGui : public WxGuiTest {
 protected:
  void SetUp() override {
    // The skip returns from SetUp here and the test body does not run, but TearDown still does. It
    // then finds m_frame null.
    if (!StartWindows()) GTEST_SKIP() << "no display";
    m_log.EnableConsole(false);
    ASSERT_NO_FATAL_FAILURE(m_windowManager.Start(m_folder.path() / "openbox"));
    // The presenter keeps the address of m_files, a member of this fixture, so TearDown has to
    // take it out again before the fixture is destroyed.
    platform::dialogs::SetFilePresenter(&SScriptedFiles::Present, &m_files);
    platform::dialogs::SetInteractive(true);
    m_manager.SetSceneManagers(m_scene);
    // The frame owns the panel and the notebook made as its children, and destroying it deletes
    // both. The member pointers to them are only borrowed.
    m_frame = new wxFrame(nullptr, wxID_ANY, "Effects project", wxPoint(0, 0), wxSize(1200, 800));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_panel = new CTestProjectPanel(m_frame);
    m_properties = new PSPropertiesPanel(m_frame);
    sizer->Add(m_panel, 1, wxEXPAND);
    sizer->Add(m_properties, 0, wxEXPAND);
    m_frame->SetSizer(sizer);
    // The manager holds a plain pointer to the notebook. TearDown clears it before the frame, and
    // the notebook with it, goes away.
    m_manager.PropertiesPanel = m_properties;
    m_panel->SetPreviewHost(&m_host);
    m_frame->Layout();
    // Under a window manager the toolkit maps a frame only once the manager
    // has answered: the first paint says it is on the screen.
    CPaintFilter watch(m_frame);
    // The paint filter is in place before the frame is shown, otherwise the first paint could pass
    // unseen and the wait below would run out.
    m_frame->Show();
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return watch.painted; }));
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return m_panel->IsShownOnScreen(); }));
  }
  // The order matters: the manager lets go of the notebook, the frame is destroyed while events
  // still run, the dialog hooks are removed, the window manager is ended, and the window system is
  // stopped last, because the waits before it need a running event loop.
  void TearDown() override {
    m_manager.PropertiesPanel = nullptr;
    // Null when SetUp skipped or stopped before it made the frame.
    if (m_frame != nullptr) {
      m_frame->Destroy();
      // Destroy only marks a top-level window for deletion, and the event loop deletes it later.
      // Pumping until the list of top-level windows is empty lets that happen before the windows
      // are stopped.
      lanthorn::test::PumpUntil([] { return wxTopLevelWindows.IsEmpty(); }, 2000);
    }
    platform::dialogs::SetInteractive(false);
    platform::dialogs::SetFilePresenter(nullptr, nullptr);
    // The session gets the pump as a callback, so that events are still handled while it waits for
    // its own conditions.
    m_windowManager.End(m_folder.path() / "borders",
                        [](const std::function<bool()>& done) { return lanthorn::test::PumpUntil(done); });
    StopWindows();
  }

  wxTreeCtrl& Tree() const { return *m_panel->GetTreeCtrl(); }
  wxTreeItemId Root() const { return Tree().GetRootItem(); }
  // Gives null for an item without data, so callers that may meet such an item test the result
  // first. The cast is unchecked: items that do carry data must carry a CEffectTreeItemData.
  CEffectTreeItemData* Data(const wxTreeItemId& item) const {
    return static_cast<CEffectTreeItemData*>(Tree().GetItemData(item));
  }
  // For a particle system's item this gives the effect that owns it, because the item's data names
  // both. Null means no data or no CPSEffect.
  CPSEffect* EffectOf(const wxTreeItemId& item) const {
    return Data(item) != nullptr ? dynamic_cast<CPSEffect*>(Data(item)->GetEffect()) : nullptr;
  }
  // Lists the direct children only, in the order the tree shows them, which can differ from the
  // order of the manager's list.
  std::vector<std::string> Labels(const wxTreeItemId& item) const {
    std::vector<std::string> labels;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = Tree().GetFirstChild(item, cookie); child.IsOk();
         child = Tree().GetNextChild(item, cookie))
      labels.push_back(Tree().GetItemText(child).utf8_string());
    return labels;
  }
  // Walks one label per round. For "Filter/Sub" the first round finds the slash at 6, looks for
  // "Filter" and moves start to 7; the second finds no slash, looks for "Sub" and stops. Among
  // children with equal labels the first one wins, and a label that itself holds a slash cannot be
  // reached.
  wxTreeItemId Find(const wxTreeItemId& from, const std::string& path) const {
    // "a/b/c": children by label, level by level.
    wxTreeItemId at = from;
    size_t start = 0;
    // The end position itself is allowed, so an empty path or one ending in a slash still runs a
    // round, which then looks for a child with an empty label.
    while (at.IsOk() && start <= path.size()) {
      const size_t slash = path.find('/', start);
      const std::string part =
          path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      wxTreeItemIdValue cookie;
      wxTreeItemId found;
      for (wxTreeItemId child = Tree().GetFirstChild(at, cookie); child.IsOk();
           child = Tree().GetNextChild(at, cookie))
        if (Tree().GetItemText(child).utf8_string() == part) {
          found = child;
          break;
        }
      // When no child matched, found is still an invalid item. That ends the loop, and the caller
      // sees IsOk() false.
      at = found;
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    return at;
  }
  // Follows the manager's list, which is the order the effects were made in, and not the tree. The
  // cast is used unchecked, so every effect in the list has to be a CPSEffect.
  std::vector<std::string> EffectNames() const {
    std::vector<std::string> names;
    for (IEffectInterface* effect : m_manager.Effects)
      names.push_back(dynamic_cast<CPSEffect*>(effect)->GetName());
    return names;
  }
  std::vector<wxTreeItemId> Selection() const {
    wxArrayTreeItemIds ids;
    Tree().GetSelections(ids);
    return std::vector<wxTreeItemId>(ids.begin(), ids.end());
  }

  // Builds a filter under the parent as the project reader does.
  wxTreeItemId AddFilter(const wxTreeItemId& parent, const std::string& label) {
    return m_panel->GetProjectTree().AppendFilter(parent, wxString::FromUTF8(label));
  }
  // Hands an effect of the given emitter count to the project under the
  // parent item, each emitter checked and in the effects scene.
  wxTreeItemId AddEffect(const wxTreeItemId& parent, const std::string& name, int emitters,
                         std::unique_ptr<CPSEffect> made = nullptr) {
    // An effect passed in is released from its pointer, because the manager's list and the tree
    // refer to it from here on. The name argument then serves only for emitters added here; the
    // tree label comes from the effect itself.
    CPSEffect* effect = made ? made.release() : new CPSEffect(wxString::FromUTF8(name));
    for (int i = 0; i < emitters; ++i) {
      cindel::CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
      // The names follow a pattern the tests look up with Find: "fx" with two emitters gives
      // "fx-ps0" and "fx-ps1".
      emitter->setName((name + "-ps" + std::to_string(i)).c_str());
      effect->AddEmitter(emitter);
    }
    m_manager.Effects.push_back(effect);
    // Goes over the effect's own list and not the count, so emitters that came with a passed-in
    // effect also join the scene. The loop that makes the tree items does the same.
    for (const cindel::CEmitterInstancePtr& emitter : effect->GetEmitters())
      m_scene->getRootSceneNode()->addChild(emitter.get());
    const wxTreeItemId item = Tree().AppendItem(parent, wxString::FromUTF8(effect->GetName()), 5, 6,
                                                new CEffectTreeItemData(effect));
    for (const cindel::CEmitterInstancePtr& emitter : effect->GetEmitters()) {
      const wxTreeItemId system = Tree().AppendItem(item, wxString::FromUTF8(emitter->getName()), 0, 1,
                                                    new CEffectTreeItemData(emitter, effect));
      // State 1 draws the box checked and 0 unchecked. An item appended without a state would have
      // no box for ClickStateIcon to hit.
      Tree().SetItemState(system, 1);
    }
    // Items under a collapsed parent have no place on the screen, so the tree is opened for the
    // clicks that follow.
    Tree().ExpandAll();
    return item;
  }

  // Sends the menu command straight to the panel, with no menu opened. It is handled before this
  // returns and acts on the tree's current selection, so a test selects its item first.
  void Command(int id) {
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, id);
    event.SetEventObject(m_panel);
    m_panel->ProcessWindowEvent(event);
  }

  static void MoveMouseTo(const wxPoint& screen) {
    wxUIActionSimulator mouse;
    // The simulated move reaches the display server and comes back later, so the helper waits
    // until the pointer is reported at the target. A click sent earlier could land at the old
    // place.
    mouse.MouseMove(screen);
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return wxGetMousePosition() == screen; }))
        << "pointer at " << wxGetMousePosition().x << "," << wxGetMousePosition().y << ", sent to "
        << screen.x << "," << screen.y;
  }
  wxPoint ItemPoint(const wxTreeItemId& item) const {
    // This may scroll the tree, so it comes before the rectangle is read.
    Tree().EnsureVisible(item);
    wxRect rect;
    EXPECT_TRUE(Tree().GetBoundingRect(item, rect, true));
    // Aims at most 12 pixels into the label: a label 100 wide is hit at 12, one 16 wide at its
    // middle, 8. The check above is an EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    return Tree().ClientToScreen(wxPoint(rect.x + std::min(rect.width / 2, 12), rect.y + rect.height / 2));
  }
  // A real click on the item's label, with Ctrl held when asked; done once
  // the item's selection is as wanted.
  void ClickItem(const wxTreeItemId& item, bool control = false, bool selected = true) {
    ASSERT_NO_FATAL_FAILURE(MoveMouseTo(ItemPoint(item)));
    wxUIActionSimulator input;
    // With Ctrl down a click toggles the item and leaves the rest of the selection alone. That is
    // why a caller can also wait for the item to become unselected.
    if (control) input.KeyDown(WXK_CONTROL);
    input.MouseClick();
    if (control) input.KeyUp(WXK_CONTROL);
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return Tree().IsSelected(item) == selected; }));
  }
  // A real click on the item's check box.
  // Ctrl is held: a plain click would first make the clicked item the only
  // selected one.
  void ClickStateIcon(const wxTreeItemId& item, const std::function<bool()>& done) {
    Tree().EnsureVisible(item);
    wxRect rect;
    ASSERT_TRUE(Tree().GetBoundingRect(item, rect, true));
    wxPoint at(-1, -1);
    // Walks left from the label's edge until the tree reports the state icon. The first hit is the
    // icon's right edge, and the click goes 3 pixels further in: a hit at x 40 is clicked at 37.
    for (int x = rect.x - 1; x >= 0 && at.x < 0; --x) {
      int flags = 0;
      const wxTreeItemId hit = Tree().HitTest(wxPoint(x, rect.y + rect.height / 2), flags);
      if (hit == item && (flags & wxTREE_HITTEST_ONITEMSTATEICON))
        at = wxPoint(x - 3, rect.y + rect.height / 2);
    }
    ASSERT_GE(at.x, 0) << "no state icon";
    ASSERT_NO_FATAL_FAILURE(MoveMouseTo(Tree().ClientToScreen(at)));
    wxUIActionSimulator input;
    input.KeyDown(WXK_CONTROL);
    input.MouseClick();
    input.KeyUp(WXK_CONTROL);
    // The caller says what to wait for, because a click on a box does not always change its state.
    ASSERT_TRUE(lanthorn::test::PumpUntil(done));
  }
  // A real drag of the selection from one item onto another; done once the
  // drop was handled.
  void DragItem(const wxTreeItemId& from, const wxTreeItemId& onto) {
    bool dropped = false;
    // Bound later than the panel's own handler, this one runs first. Skip passes the event on, so
    // the panel still performs the drop within the same dispatch, and by the time the wait sees
    // the flag the drop is done.
    auto note = [&](wxTreeEvent& event) {
      dropped = true;
      event.Skip();
    };
    Tree().Bind(wxEVT_TREE_END_DRAG, note);
    const wxPoint start = ItemPoint(from);
    const wxPoint end = ItemPoint(onto);
    ASSERT_NO_FATAL_FAILURE(MoveMouseTo(start));
    wxUIActionSimulator mouse;
    mouse.MouseDown();
    // The tree starts a drag only after it has seen the pointer move with the button down, so the
    // way is split into eight awaited steps. From x 10 to 90 they stop at 20, 30 and so on up to
    // 90.
    for (int step = 1; step <= 8; ++step) {
      const wxPoint at(start.x + (end.x - start.x) * step / 8, start.y + (end.y - start.y) * step / 8);
      // Steps one to seven run a pixel lower than the straight line; the last one has no offset
      // and lands exactly on the end point.
      ASSERT_NO_FATAL_FAILURE(MoveMouseTo(at + wxPoint(0, step == 8 ? 0 : 1)));
    }
    ASSERT_NO_FATAL_FAILURE(MoveMouseTo(end));
    mouse.MouseUp();
    // An EXPECT, so that a drop that never came still reaches the Unbind below. The handler refers
    // to the local flag and must not stay bound after this function returns.
    EXPECT_TRUE(lanthorn::test::PumpUntil([&] { return dropped; }));
    Tree().Unbind(wxEVT_TREE_END_DRAG, note);
  }
  // Edits the item's label in place by typing.
  void TypeLabel(const wxTreeItemId& item, const std::string& text) {
    Tree().EditLabel(item);
    // Keys go to the window with the focus, so nothing is typed before the edit field is shown and
    // holds it.
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] {
      wxTextCtrl* edit = Tree().GetEditControl();
      return edit != nullptr && edit->IsShownOnScreen() && wxWindow::FindFocus() == edit;
    }));
    // With the old label selected, the typed text replaces it and is not added to it.
    Tree().GetEditControl()->SelectAll();
    wxUIActionSimulator keys;
    keys.Text(text.c_str());
    // Return is sent only once the whole text has arrived in the field; otherwise a shortened
    // label could be accepted.
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return Tree().GetEditControl()->GetValue() == text; }));
    keys.Char(WXK_RETURN);
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return Tree().GetEditControl() == nullptr; }));
    // A few more rounds of the event loop handle what the end of the edit left queued, before the
    // caller looks at the label and the boxes.
    for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
  }
  // Compares the whole text of an entry, so a message must be given in full and not as a part of
  // it.
  bool Logged(const wxString& text) const {
    for (const SLogEntry* entry : m_log.GetEntries())
      if (entry->m_text == text) return true;
    return false;
  }

  // Members are built in this order and destroyed in reverse. The working directory and the scene
  // take values from m_folder and m_fileSystem in their initialisers, so they must stay below
  // them, and the manager goes before the scene whose pointer it was given.
  CLogManager m_log;
  lanthorn::test::ScopedTempDir m_folder{"lanthorn-effects-panel"};
  lanthorn::test::ScopedWorkingDirectory m_cwd{m_folder.path()};
  lanthorn::test::ScopedCustomFolders m_fileSystemFolders;
  CEditorProperties m_settings;
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> m_fileSystem{new orvane::io::CTbxFileSystem()};
  orvane::scene::CSceneManagerPtr m_scene{
      new orvane::scene::CSceneManager(nullptr, nullptr, m_fileSystem.get())};
  CEffectsManagerCQE m_manager;
  lanthorn::test::COpenboxSession m_windowManager;
  SScriptedFiles m_files;
  CPanelPreviewHost m_host;
  // These three stay null until SetUp has made the windows.
  wxFrame* m_frame = nullptr;
  CTestProjectPanel* m_panel = nullptr;
  PSPropertiesPanel* m_properties = nullptr;
};

TEST_F(EffectsProjectPanelGui, NewEffectsGetNumberedNamesUnderTheSelectedItem) {
  EXPECT_EQ(Tree().GetItemText(Root()), "Root");
  EXPECT_TRUE(Labels(Root()).empty());

  ASSERT_NO_FATAL_FAILURE(ClickItem(Root()));
  Command(EffectsProjectPanel::kMenuNewEffect);
  EXPECT_EQ(Labels(Root()), std::vector<std::string>{"New Effect"});
  const wxTreeItemId first = Find(Root(), "New Effect");
  // The new effect becomes the selection, so the next "New Effect" goes under it. Two more
  // commands therefore give a chain three deep and not three siblings, while the manager's list
  // stays flat.
  EXPECT_EQ(Selection(), std::vector<wxTreeItemId>{first});
  EXPECT_EQ(m_properties->GetEffect(), nullptr);
  EXPECT_FALSE(m_properties->ArePagesEnabled());
  EXPECT_EQ(EffectNames(), (std::vector<std::string>{"New Effect"}));

  Command(EffectsProjectPanel::kMenuNewEffect);
  Command(EffectsProjectPanel::kMenuNewEffect);
  EXPECT_EQ(EffectNames(), (std::vector<std::string>{"New Effect", "New Effect 1", "New Effect 2"}));
  EXPECT_EQ(Labels(first), (std::vector<std::string>{"New Effect 1"}));
  EXPECT_TRUE(Find(first, "New Effect 1/New Effect 2").IsOk());

  // A name another effect already has is not handed out again: with "New
  // Effect 2" gone and "New Effect" renamed to it, two names begin with the
  // base, but "New Effect 2" is taken and "New Effect 3" is given.
  ASSERT_NO_FATAL_FAILURE(ClickItem(Find(first, "New Effect 1/New Effect 2")));
  Command(EffectsProjectPanel::kMenuDelete);
  EXPECT_EQ(EffectNames(), (std::vector<std::string>{"New Effect", "New Effect 1"}));
  // Only the effect is renamed here and its tree label stays "New Effect". The number 3 expected
  // below therefore shows that the effects' names are compared and not the labels.
  dynamic_cast<CPSEffect*>(m_manager.Effects[0])->SetName("New Effect 2");
  ASSERT_NO_FATAL_FAILURE(ClickItem(Root()));
  Command(EffectsProjectPanel::kMenuNewEffect);
  EXPECT_EQ(EffectNames(), (std::vector<std::string>{"New Effect 2", "New Effect 1", "New Effect 3"}));
}

TEST_F(EffectsProjectPanelGui, TheContextMenuOffersWhatTheItemAllows) {
  const wxTreeItemId filter = AddFilter(Root(), "Filter");
  const wxTreeItemId effect = AddEffect(filter, "fx", 1);
  const wxTreeItemId system = Find(effect, "fx-ps0");
  struct SMenuCase {
    wxTreeItemId item;
    std::vector<std::string> entries;
  };
  const SMenuCase cases[] = {
      {Root(), {"&New Effect", "-"}},
      {filter, {"&New Effect", "-", "&Delete"}},
      {effect, {"&New Particle System", "-", "&Clone", "-", "&Delete"}},
      {system, {"&New Particle System", "-", "&Clone", "-", "&Delete"}},
  };
  for (const SMenuCase& row : cases) {
    SCOPED_TRACE(Tree().GetItemText(row.item).utf8_string());
    // The tree allows several selected items and SelectItem adds to them, so each row starts from
    // an empty selection.
    Tree().UnselectAll();
    Tree().SelectItem(row.item);
    // MakeItemMenu hands the menu over to the caller, who has to delete it.
    std::unique_ptr<wxMenu> menu(m_panel->MakeItemMenu(row.item));
    std::vector<std::string> entries;
    for (const wxMenuItem* entry : menu->GetMenuItems())
      entries.push_back(entry->IsSeparator() ? "-" : entry->GetItemLabel().utf8_string());
    EXPECT_EQ(entries, row.entries);
  }
  // Two items selected: no command that needs a single item.
  Tree().SelectItem(effect);
  // Adds the filter to the selection and keeps the effect in it. The menu then has Clone at 0, a
  // separator at 1 and Delete at 2.
  Tree().SelectItem(filter);
  std::unique_ptr<wxMenu> menu(m_panel->MakeItemMenu(effect));
  ASSERT_EQ(menu->GetMenuItemCount(), 3u);
  EXPECT_EQ(menu->FindItemByPosition(0)->GetId(), EffectsProjectPanel::kMenuClone);
  EXPECT_EQ(menu->FindItemByPosition(2)->GetId(), EffectsProjectPanel::kMenuDelete);
}

TEST_F(EffectsProjectPanelGui, ClonesAreNumberedListedAfterTheOriginalAndShownChecked) {
  const wxTreeItemId fx = AddEffect(Root(), "fx", 2);
  CPSEffect* original = EffectOf(fx);
  ASSERT_NO_FATAL_FAILURE(ClickItem(fx));
  Command(EffectsProjectPanel::kMenuClone);
  // The original is selected again, so the second copy is also taken from "fx" and not from the
  // first copy.
  ASSERT_NO_FATAL_FAILURE(ClickItem(fx));
  Command(EffectsProjectPanel::kMenuClone);
  EXPECT_EQ(EffectNames(), (std::vector<std::string>{"fx", "Copy of fx", "Copy of fx 1"}));
  for (const char* name : {"Copy of fx", "Copy of fx 1"}) {
    SCOPED_TRACE(name);
    const wxTreeItemId copy = Find(Root(), name);
    ASSERT_TRUE(copy.IsOk());
    CPSEffect* effect = EffectOf(copy);
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->GetEmitters().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      // Different pointers with equal names: the copy has emitters of its own and does not share
      // the original's.
      EXPECT_NE(effect->GetEmitters()[i], original->GetEmitters()[i]);
      EXPECT_EQ(std::string(effect->GetEmitters()[i]->getName()),
                std::string(original->GetEmitters()[i]->getName()));
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId system = Tree().GetFirstChild(copy, cookie); system.IsOk();
         system = Tree().GetNextChild(copy, cookie))
      EXPECT_EQ(Tree().GetItemState(system), 1);
  }
  // The last copy is the shown effect, the pages hold it without emitter.
  CPSEffect* last = EffectOf(Find(Root(), "Copy of fx 1"));
  EXPECT_TRUE(last->IsVisible());
  EXPECT_FALSE(original->IsVisible());
  EXPECT_EQ(m_properties->GetEffect(), last);
  EXPECT_FALSE(m_properties->GetEmitter());
  // Unlinked: a change of the original's emitter stays its own.
  original->GetEmitters()[0]->setParticleWidth(9.0f);
  EXPECT_NE(last->GetEmitters()[0]->getParticleWidth(), 9.0f);
}

TEST_F(EffectsProjectPanelGui, RenamesRefuseOnlyAnotherEffectsName) {
  const wxTreeItemId filter = AddFilter(Root(), "F");
  const wxTreeItemId a = AddEffect(Root(), "a", 0);
  const wxTreeItemId b = AddEffect(Root(), "b", 1);
  const wxTreeItemId system = Find(b, "b-ps0");
  // The rows run in order on the same tree and each starts from what the last one left. The effect
  // "b" is still "b" after the refused first row and becomes "F" in the third, which is the name
  // checked at the end.
  struct SRenameCase {
    wxTreeItemId item;
    const char* label;
    const char* expected;
    bool refused;
  };
  const SRenameCase cases[] = {
      {b, "a", "b", true},        // another effect's name
      {b, "b", "b", false},       // its own name
      {b, "F", "F", false},       // a filter's name
      {filter, "a", "a", false},  // a filter takes any name
      {system, "a", "a", false},  // so does a particle system
  };
  for (const SRenameCase& row : cases) {
    SCOPED_TRACE(std::string(row.label) + " -> " + row.expected);
    // The boxes are answered on the test's own display: the simulated input
    // goes to it.
    lanthorn::test::RecordedBoxes boxes;
    platform::dialogs::SetPresenter(&lanthorn::test::RecordedBoxes::Present, &boxes);
    ASSERT_NO_FATAL_FAILURE(ClickItem(row.item));
    ASSERT_NO_FATAL_FAILURE(TypeLabel(row.item, row.label));
    platform::dialogs::SetPresenter(nullptr, nullptr);
    EXPECT_EQ(Tree().GetItemText(row.item).utf8_string(), row.expected);
    ASSERT_EQ(boxes.requests.size(), row.refused ? 1u : 0u);
    if (row.refused) {
      EXPECT_EQ(boxes.requests[0].caption, "Error");
      EXPECT_EQ(boxes.requests[0].text, "Duplicate name!");
      EXPECT_EQ(boxes.requests[0].buttons, platform::dialogs::Buttons::Ok);
    }
  }
  // The labels were checked row by row; these lines check that the rename also reached the effects
  // and the emitter behind the items.
  EXPECT_EQ(EffectOf(a)->GetName(), "a");
  EXPECT_EQ(EffectOf(b)->GetName(), "F");
  EXPECT_EQ(std::string(Data(system)->GetEmitter()->getName()), "a");
}

TEST_F(EffectsProjectPanelGui, DropsMoveItemsAsTheTargetAllows) {
  const wxTreeItemId filter = AddFilter(Root(), "Filter");
  const wxTreeItemId sub = AddFilter(filter, "Sub");
  const wxTreeItemId inner = AddEffect(filter, "inner", 1);
  const wxTreeItemId loose = AddEffect(Root(), "loose", 2);
  Tree().ExpandAll();
  CPSEffect* innerEffect = EffectOf(inner);
  CPSEffect* looseEffect = EffectOf(loose);
  // Kept so that the emitter can be compared by identity after the drop: it must be the same
  // object in the other effect, not a copy.
  const cindel::CEmitterInstancePtr moving = looseEffect->GetEmitters()[0];

  // A particle system on another effect: its emitter moves there.
  ASSERT_NO_FATAL_FAILURE(ClickItem(Find(loose, "loose-ps0")));
  ASSERT_NO_FATAL_FAILURE(DragItem(Find(loose, "loose-ps0"), inner));
  EXPECT_EQ(Labels(inner), (std::vector<std::string>{"inner-ps0", "loose-ps0"}));
  EXPECT_EQ(Labels(loose), std::vector<std::string>{"loose-ps1"});
  ASSERT_EQ(innerEffect->GetEmitters().size(), 2u);
  EXPECT_EQ(innerEffect->GetEmitters()[1], moving);
  EXPECT_EQ(looseEffect->GetEmitters().size(), 1u);
  // The moved item's data must name its new owner, otherwise later commands on it would work on
  // the effect it came from.
  EXPECT_EQ(Data(Find(inner, "loose-ps0"))->GetEffect(), innerEffect);

  // A particle system on a filter stays put.
  ASSERT_NO_FATAL_FAILURE(ClickItem(Find(loose, "loose-ps1")));
  ASSERT_NO_FATAL_FAILURE(DragItem(Find(loose, "loose-ps1"), filter));
  EXPECT_EQ(Labels(loose), std::vector<std::string>{"loose-ps1"});

  // A filter into its own sub-filter: refused with a line in the log.
  ASSERT_NO_FATAL_FAILURE(ClickItem(filter));
  ASSERT_NO_FATAL_FAILURE(DragItem(filter, sub));
  EXPECT_TRUE(Logged("Can not move item(s) in \"Project Tree\", destination is child of selection"));
  EXPECT_TRUE(Find(Root(), "Filter/Sub").IsOk());
  EXPECT_TRUE(Find(Root(), "Filter/inner").IsOk());

  // An effect dragged with one of its particle systems, dropped on an effect
  // inside a filter: the effect alone moves, into that filter.
  ASSERT_NO_FATAL_FAILURE(ClickItem(loose));
  // The Ctrl click adds the particle system to the effect already selected. The drop has to
  // recognise that it lies inside that effect and must not move it a second time.
  ASSERT_NO_FATAL_FAILURE(ClickItem(Find(loose, "loose-ps1"), true));
  ASSERT_EQ(Selection().size(), 2u);
  ASSERT_NO_FATAL_FAILURE(DragItem(loose, Find(Root(), "Filter/inner")));
  const wxTreeItemId moved = Find(Root(), "Filter/loose");
  ASSERT_TRUE(moved.IsOk());
  EXPECT_FALSE(Find(Root(), "loose").IsOk());
  // The same effect object under a new item, so the move made no copy. The old item handle is not
  // used again, and the item is looked up by its path.
  EXPECT_EQ(EffectOf(moved), looseEffect);
  EXPECT_EQ(Labels(moved), std::vector<std::string>{"loose-ps1"});
  EXPECT_EQ(Data(Find(moved, "loose-ps1"))->GetEffect(), looseEffect);
  m_panel->OnFrame();
  SaveScreenshot(m_frame, "EffectsProjectPanelDroppedGui.png");
}

TEST_F(EffectsProjectPanelGui, DeletingAFilterDestroysEveryEffectInsideAndAMovedFilterStillSaves) {
  const wxTreeItemId outer = AddFilter(Root(), "Outer");
  const wxTreeItemId middle = AddFilter(outer, "Middle");
  // The three effects sit at different depths: directly in "Outer", one filter down and two
  // filters down. Deleting "Outer" has to reach all of them.
  AddEffect(outer, "one", 1);
  AddEffect(middle, "two", 2);
  AddEffect(AddFilter(middle, "Deep"), "three", 0);
  const wxTreeItemId kept = AddFilter(Root(), "Kept");
  AddEffect(kept, "four", 1);
  Tree().ExpandAll();

  // The filter holding "four" moves into another filter, then the project is
  // saved and read back: "four" is still written, inside the moved filter.
  const wxTreeItemId target = AddFilter(Root(), "Target");
  ASSERT_NO_FATAL_FAILURE(ClickItem(kept));
  ASSERT_NO_FATAL_FAILURE(DragItem(kept, target));
  ASSERT_TRUE(Find(Root(), "Target/Kept/four").IsOk());

  // Deleting "Outer" destroys "one", "two" and "three".
  ASSERT_NO_FATAL_FAILURE(ClickItem(outer));
  CPSEffect* four = EffectOf(Find(Root(), "Target/Kept/four"));
  // The pages are given an effect outside the deleted filter, to show that a delete empties them
  // only when it destroys what they hold.
  m_properties->SetEffect(four);
  Command(EffectsProjectPanel::kMenuDelete);
  EXPECT_EQ(EffectNames(), std::vector<std::string>{"four"});
  EXPECT_FALSE(Find(Root(), "Outer").IsOk());
  EXPECT_EQ(m_properties->GetEffect(), four);

  const std::string path = (m_folder.path() / "moved.xml").string();
  m_files.answers.push_back(path);
  m_panel->SaveProjectAs();
  m_panel->OpenProjectFile(path);
  EXPECT_EQ(EffectNames(), std::vector<std::string>{"four"});
  EXPECT_TRUE(Find(Root(), "Target/Kept/four/four-ps0").IsOk());
}

// Deleting the effect or the emitter the property notebook holds leaves it
// holding neither.
TEST_F(EffectsProjectPanelGui, DeletingWhatThePagesHoldEmptiesThem) {
  const wxTreeItemId fx = AddEffect(Root(), "fx", 2);
  const wxTreeItemId system = Find(fx, "fx-ps0");
  ASSERT_NO_FATAL_FAILURE(ClickItem(system));
  ASSERT_TRUE(m_properties->GetEmitter());
  Command(EffectsProjectPanel::kMenuDelete);
  EXPECT_FALSE(m_properties->GetEmitter());
  // The particle system's delete removes just that emitter; the effect keeps the other one.
  EXPECT_EQ(EffectOf(fx)->GetEmitters().size(), 1u);
  ASSERT_NO_FATAL_FAILURE(ClickItem(fx));
  EXPECT_EQ(m_properties->GetEffect(), EffectOf(fx));
  Command(EffectsProjectPanel::kMenuDelete);
  EXPECT_EQ(m_properties->GetEffect(), nullptr);
  EXPECT_TRUE(m_manager.Effects.empty());
}

// The text fields of a page in the order its form lays them out.
std::vector<wxTextCtrl*> PageFields(wxWindow* page) {
  std::vector<wxTextCtrl*> fields;
  // A std::function, because the lambda calls itself. A field is added before its own children are
  // walked, so the result follows the order in which the controls were created. On the emitter
  // page the first three are direction X, Y and Z.
  std::function<void(wxWindow*)> walk = [&](wxWindow* window) {
    for (wxWindow* child : window->GetChildren()) {
      if (auto* field = dynamic_cast<wxTextCtrl*>(child)) fields.push_back(field);
      walk(child);
    }
  };
  walk(page);
  return fields;
}

TEST_F(EffectsProjectPanelGui, ThePagesEditTheEmitterSelectedInTheTree) {
  auto* notebook = dynamic_cast<wxAuiNotebook*>(m_properties->FindWindow(1001));
  ASSERT_NE(notebook, nullptr);
  ASSERT_EQ(notebook->GetPageCount(), 5u);
  const std::vector<std::string> captions = {"EmitterShape", "Emitter", "Particle", "Force Fields",
                                             "Material"};
  for (size_t page = 0; page < captions.size(); ++page) {
    EXPECT_EQ(notebook->GetPageText(page).utf8_string(), captions[page]);
    // Before any emitter is set, the first three pages are disabled while "Force Fields" and
    // "Material" are enabled.
    EXPECT_EQ(notebook->GetPage(page)->IsEnabled(), page >= 3) << page;
  }
  // Pages are made when first shown or asked for; the singletons are then
  // the notebook's own pages.
  PSPropertiesParticle* particlePage = m_properties->GetParticlePage();
  PSPropertiesMaterial* materialPage = m_properties->GetMaterialPage();
  EXPECT_EQ(PSPropertiesParticle::GetSingleton(), particlePage);
  EXPECT_EQ(PSPropertiesMaterial::GetSingleton(), materialPage);

  const wxTreeItemId fx = AddEffect(Root(), "fx", 2);
  const cindel::CEmitterInstancePtr first = EffectOf(fx)->GetEmitters()[0];
  const cindel::CEmitterInstancePtr second = EffectOf(fx)->GetEmitters()[1];
  // The two emitters differ in every component, so a field that shows the wrong emitter or the
  // wrong axis is noticed.
  first->setDirection(orvane::core::vector3df(1.f, 2.f, 3.f));
  second->setDirection(orvane::core::vector3df(-1.f, 0.5f, 0.f));
  second->setShape(new cindel::CEmitter_Point(orvane::core::vector3df(6.f, 7.f, 8.f)));

  ASSERT_NO_FATAL_FAILURE(ClickItem(Find(fx, "fx-ps0")));
  for (size_t page = 0; page < notebook->GetPageCount(); ++page)
    EXPECT_TRUE(notebook->GetPage(page)->IsEnabled());
  EXPECT_EQ(m_properties->GetShapePage()->GetEmitter(), first);
  EXPECT_EQ(m_properties->GetParticlePage()->GetEmitter(), first);
  EXPECT_EQ(m_properties->GetMaterialPage()->GetEmitter(), first);
  notebook->SetSelection(1);
  const std::vector<wxTextCtrl*> emitterFields = PageFields(m_properties->GetEmitterPage());
  ASSERT_GE(emitterFields.size(), 3u);
  EXPECT_EQ(emitterFields[0]->GetValue(), "1.000000");
  EXPECT_EQ(emitterFields[2]->GetValue(), "3.000000");

  // Typed into direction X and left: the selected emitter changes.
  SaveScreenshot(m_frame, "EffectsPropertiesEmitterPageShown.png");
  ASSERT_TRUE(lanthorn::test::ClickInto(emitterFields[0]));
  emitterFields[0]->SelectAll();
  wxUIActionSimulator keys;
  keys.Text("4");
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return emitterFields[0]->GetValue() == "4"; }));
  // Typing alone does not change the emitter. Moving the focus to the next field commits the text,
  // so the click has to come before the direction is read.
  ASSERT_TRUE(lanthorn::test::ClickInto(emitterFields[1]));
  EXPECT_EQ(first->getDirection(), orvane::core::vector3df(4.f, 2.f, 3.f));
  SaveScreenshot(m_frame, "EffectsPropertiesEmitterPage.png");

  // Another emitter refreshes every page.
  ASSERT_NO_FATAL_FAILURE(ClickItem(Find(fx, "fx-ps1")));
  // The fields collected before are used again: the page keeps its controls and only loads them
  // with the new emitter's values.
  EXPECT_EQ(emitterFields[0]->GetValue(), "-1.000000");
  EXPECT_EQ(m_properties->GetEmitterPage()->GetEmitter(), second);
  notebook->SetSelection(0);
  const std::vector<wxTextCtrl*> shapeFields = PageFields(m_properties->GetShapePage());
  ASSERT_GE(shapeFields.size(), 3u);
  EXPECT_EQ(shapeFields[0]->GetValue(), "6.000000");
  EXPECT_EQ(shapeFields[2]->GetValue(), "8.000000");
  SaveScreenshot(m_frame, "EffectsPropertiesShapePage.png");

  // The same emitter again shows what changed in it meanwhile.
  second->setDirection(orvane::core::vector3df(9.f, 0.f, 0.f));
  // Setting the emitter the pages already hold must still load it again, otherwise 9 would not be
  // shown.
  m_properties->SetEmitter(second);
  EXPECT_EQ(emitterFields[0]->GetValue(), "9.000000");

  // No selection: every page disabled, still showing the last emitter.
  ASSERT_NO_FATAL_FAILURE(ClickItem(Root()));
  EXPECT_FALSE(m_properties->GetEmitter());
  for (size_t page = 0; page < notebook->GetPageCount(); ++page)
    EXPECT_FALSE(notebook->GetPage(page)->IsEnabled());
  // The notebook has let go of its emitter, while the pages keep their own last one; the two are
  // separate.
  EXPECT_EQ(m_properties->GetEmitterPage()->GetEmitter(), second);
  EXPECT_EQ(m_properties->GetMaterialPage()->GetEmitter(), second);
  EXPECT_EQ(emitterFields[0]->GetValue(), "9.000000");
}

TEST_F(EffectsProjectPanelGui, StrangeEmitterValuesAreShownAndNothingIsWrittenBack) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct SCase {
    const char* name;
    std::function<void(cindel::CEmitterInstance&)> make;
  };
  const std::vector<SCase> cases = {
      {"no shape, not-a-number direction, counts beyond the sliders",
       [nan](cindel::CEmitterInstance& e) {
         e.setShape(cindel::IEmitterShapePtr());
         e.setDirection(orvane::core::vector3df(nan, -nan, 1e30f));
         // Larger than a slider can show. If filling the slider counted as a user's edit, the
         // limited value would be written back and the comparison below would fail.
         e.setSpeedVariation(0xFFFFFFFFu);
         e.setMaxAngleDegYZ(-400);
         e.setMaxAngleDegXY(100000);
         e.setSysMinLifeTime(-5);
       }},
      {"a box of not-a-number edges and a spin field",
       [nan](cindel::CEmitterInstance& e) {
         e.setShape(new cindel::CEmitter_Box(orvane::core::aabbox3df(
             orvane::core::vector3df(nan, 0.f, 0.f), orvane::core::vector3df(1.f, nan, 2.f))));
         e.addForceField(e.createSpin(5, 1, 2.f, -1.f));
       }},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const cindel::CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
    c.make(*emitter);
    const cindel::IEmitterShapePtr shape = emitter->getShapePtr();
    // Read after the case was set up, so the later checks compare with what the emitter really
    // stored and not with the numbers passed in.
    const uint32_t speedVariation = emitter->getSpeedVariation();
    const int32_t angleYZ = emitter->getMaxAngleDegYZ();
    const int32_t angleXY = emitter->getMaxAngleDegXY();
    const size_t fields = emitter->getForceFields().size();
    m_properties->SetEmitter(emitter);
    // The first call fills controls that held other values, the second loads the same emitter over
    // controls already filled. Neither may write to the emitter.
    m_properties->SetEmitter(emitter);
    EXPECT_EQ(emitter->getShapePtr(), shape);
    EXPECT_EQ(emitter->getSpeedVariation(), speedVariation);
    EXPECT_EQ(emitter->getMaxAngleDegYZ(), angleYZ);
    EXPECT_EQ(emitter->getMaxAngleDegXY(), angleXY);
    EXPECT_EQ(emitter->getForceFields().size(), fields);
    EXPECT_TRUE(m_properties->ArePagesEnabled());
  }
}

TEST_F(EffectsProjectPanelGui, ASavedProjectEqualsTheFixtureFileBuiltToTheSameTree) {
  // Markup characters, quotes, letters beyond ASCII and a line end in one label, so the writer's
  // escaping is tested along with the tree.
  const wxTreeItemId sparks = AddFilter(Root(), "Sparks & <Embers> \"h\xC3\xB6t\"\r\n");
  // The count is 0 because the ready-made effect already brings its emitters; a higher one would
  // add more and the file would no longer match.
  AddEffect(sparks, "Fire", 0, effects_fixture_project::ProjectEffect("Fire", 0));
  const wxTreeItemId inner = AddFilter(sparks, "Inner");
  AddEffect(inner, "Hollow \xE2\x9C\xA6 \xF0\x9F\x94\xA5", 0);
  AddEffect(Root(), "Smoke <2> & \"grey\"", 0,
            effects_fixture_project::ProjectEffect("Smoke <2> & \"grey\"", 2));
  const std::string path = (m_folder.path() / "fixture.xml").string();
  ASSERT_TRUE(CEffectsProjectXml::SaveProjectXml(path.c_str(), m_panel->GetProjectTree()));
  // Read in binary, so line ends count and the comparison is byte for byte.
  auto read = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string stored =
      read(fs::path(LANTHORN_CMAKE_MODULES).parent_path() / "editor/tests/data/effects/fixture-project.xml");
  // An unreadable file reads as an empty string, and this stops the test before the comparison can
  // mislead.
  ASSERT_FALSE(stored.empty());
  // Compared inside EXPECT_TRUE, so a difference does not print both files in full.
  EXPECT_TRUE(read(path) == stored);
  Tree().ExpandAll();
  SaveScreenshot(m_frame, "EffectsProjectPanelFixtureGui.png");
}

TEST_F(EffectsProjectPanelGui, SelectionAndCheckBoxesDecideWhatThePreviewShows) {
  const wxTreeItemId filter = AddFilter(Root(), "Filter");
  const wxTreeItemId fx = AddEffect(filter, "fx", 2);
  const wxTreeItemId other = AddEffect(Root(), "other", 1);
  CPSEffect* effect = EffectOf(fx);
  const wxTreeItemId first = Find(fx, "fx-ps0");
  const wxTreeItemId second = Find(fx, "fx-ps1");

  // Selecting an effect shows it alone, every checked emitter visible.
  ASSERT_NO_FATAL_FAILURE(ClickItem(fx));
  EXPECT_TRUE(effect->GetEmitters()[0]->isTrulyVisible());
  EXPECT_TRUE(effect->GetEmitters()[1]->isTrulyVisible());
  EXPECT_FALSE(EffectOf(other)->IsVisible());
  EXPECT_EQ(m_properties->GetEffect(), effect);
  EXPECT_FALSE(m_properties->ArePagesEnabled());

  // A box clicked while an effect is selected stays as it was; the pages
  // lose their emitter.
  m_properties->SetEmitter(effect->GetEmitters()[1]);
  bool clicked = false;
  // Skip lets the panel handle the click as well; the note only tells the test that it arrived.
  auto note = [&](wxTreeEvent& event) {
    clicked = true;
    event.Skip();
  };
  Tree().Bind(wxEVT_TREE_STATE_IMAGE_CLICK, note);
  // The box is not expected to change here, so the wait is for the event itself.
  ASSERT_NO_FATAL_FAILURE(ClickStateIcon(first, [&] { return clicked; }));
  EXPECT_EQ(Tree().GetItemState(first), 1);
  EXPECT_FALSE(m_properties->GetEmitter());

  // While a particle system is selected a click toggles the clicked box and
  // hides its emitter; the pages keep the selected emitter only while the
  // clicked box is checked.
  ASSERT_NO_FATAL_FAILURE(ClickItem(second));
  EXPECT_EQ(m_properties->GetEmitter(), effect->GetEmitters()[1]);
  EXPECT_TRUE(m_properties->ArePagesEnabled());
  // Still true from the click before; without the reset the next wait would end at once.
  clicked = false;
  ASSERT_NO_FATAL_FAILURE(ClickStateIcon(first, [&] { return clicked; }));
  EXPECT_EQ(Tree().GetItemState(first), 0);
  EXPECT_FALSE(effect->GetEmitters()[0]->isTrulyVisible());
  EXPECT_TRUE(effect->GetEmitters()[1]->isTrulyVisible());
  EXPECT_FALSE(m_properties->GetEmitter());
  Tree().Unbind(wxEVT_TREE_STATE_IMAGE_CLICK, note);

  // Selecting a filter or the root disables the pages; the shown effect stays.
  for (const wxTreeItemId& item : {filter, Root()}) {
    ASSERT_NO_FATAL_FAILURE(ClickItem(item));
    EXPECT_EQ(m_properties->GetEffect(), nullptr);
    EXPECT_FALSE(m_properties->ArePagesEnabled());
    EXPECT_TRUE(effect->IsVisible());
  }
  SaveScreenshot(m_frame, "EffectsProjectPanelChecksGui.png");
}

TEST_F(EffectsProjectPanelGui, ANewParticleSystemIsShownWhenItsCommandEnds) {
  const wxTreeItemId fx = AddEffect(Root(), "fx", 1);
  CPSEffect* effect = EffectOf(fx);
  ASSERT_NO_FATAL_FAILURE(ClickItem(fx));
  Command(EffectsProjectPanel::kMenuNewParticleSystem);
  ASSERT_EQ(effect->GetEmitters().size(), 2u);
  const cindel::CEmitterInstancePtr made = effect->GetEmitters()[1];
  EXPECT_EQ(std::string(made->getName()), "ps");
  // The command itself has to put the new emitter into the effects scene; here no helper does it.
  EXPECT_EQ(made->getParent(), m_scene->getRootSceneNode());
  EXPECT_TRUE(made->isTrulyVisible());
  const wxTreeItemId item = Find(fx, "ps");
  ASSERT_TRUE(item.IsOk());
  EXPECT_EQ(Tree().GetItemState(item), 1);
  EXPECT_EQ(m_properties->GetEffect(), effect);
}

TEST_F(EffectsProjectPanelGui, ActivationAimsTheCameraAtTheEmittersOnceThePagesHoldTheEffect) {
  const wxTreeItemId fx = AddEffect(Root(), "fx", 2);
  CPSEffect* effect = EffectOf(fx);
  // The emitters at (2, 0, 0) and (4, 6, 2) have their middle at (3, 3, 1), which is the target
  // awaited below. The camera stands at that point plus (-5, -5, 5), which gives (-2, -2, 6).
  effect->GetEmitters()[0]->setPosition(orvane::core::vector3df(2, 0, 0));
  effect->GetEmitters()[1]->setPosition(orvane::core::vector3df(4, 6, 2));
  for (const cindel::CEmitterInstancePtr& emitter : effect->GetEmitters())
    emitter->updateAbsoluteTransformation();
  ASSERT_NO_FATAL_FAILURE(MoveMouseTo(ItemPoint(fx)));
  wxUIActionSimulator().MouseDblClick();
  ASSERT_TRUE(lanthorn::test::PumpUntil(
      [&] { return m_host.camera->getTarget() == orvane::core::vector3df(3, 3, 1); }));
  EXPECT_EQ(m_host.camera->getPosition(), orvane::core::vector3df(-2, -2, 6));
  EXPECT_TRUE(m_panel->IsTreeChanged());
  // The change flag lasts until the next frame, and OnFrame clears it.
  m_panel->OnFrame();
  EXPECT_FALSE(m_panel->IsTreeChanged());
}

TEST_F(EffectsProjectPanelGui, PlaybackControlsAndLoopRestart) {
  // Pause with nothing in the pages only turns the label.
  ASSERT_EQ(m_panel->m_buttonPause->GetLabel(), "Pause");
  ASSERT_NO_FATAL_FAILURE(MoveMouseTo(m_panel->m_buttonPause->GetScreenRect().GetPosition() + wxPoint(5, 5)));
  wxUIActionSimulator().MouseClick();
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return m_panel->m_buttonPause->GetLabel() == "Play"; }));
  // The button's place is read again for the second click and not kept from the first.
  ASSERT_NO_FATAL_FAILURE(MoveMouseTo(m_panel->m_buttonPause->GetScreenRect().GetPosition() + wxPoint(5, 5)));
  wxUIActionSimulator().MouseClick();
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return m_panel->m_buttonPause->GetLabel() == "Pause"; }));

  // A finished effect restarts next frame while "Loop" is on, keeping its
  // particles.
  const wxTreeItemId fx = AddEffect(Root(), "fx", 1);
  CPSEffect* effect = EffectOf(fx);
  const cindel::CEmitterInstancePtr emitter = effect->GetEmitters()[0];
  // With lifetimes of 10 and steps of 100 the effect runs out within a few steps. The loop stops
  // at the first step that finds it finished, and its limit of 50 keeps a failure from running
  // forever.
  emitter->setSysMinLifeTime(10);
  emitter->setSysMaxLifeTime(10);
  emitter->setMinLifeTime(10);
  emitter->setMaxLifeTime(10);
  ASSERT_NO_FATAL_FAILURE(ClickItem(fx));
  for (int i = 0; i < 50 && !effect->IsFinished(); ++i) emitter->onAnimate(100.0f);
  ASSERT_TRUE(effect->IsFinished());
  // Set by hand, so the test does not depend on what the configuration held before. With the loop
  // off, a frame must leave the effect finished.
  GetEffectsConfig()->SetHasLoop(false);
  m_panel->OnFrame();
  EXPECT_TRUE(effect->IsFinished());
  ASSERT_NO_FATAL_FAILURE(
      MoveMouseTo(m_panel->m_checkBoxLoop->GetScreenRect().GetPosition() + wxPoint(8, 8)));
  wxUIActionSimulator().MouseClick();
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return GetEffectsConfig()->GetHasLoop(); }));
  m_panel->OnFrame();
  EXPECT_FALSE(effect->IsFinished());
}

TEST_F(EffectsProjectPanelGui, FileCommandsForgetThePathOfWhatIsNoProjectFile) {
  lanthorn::test::ScopedMessageBoxes boxes(platform::dialogs::Answer::Yes);
  AddEffect(Root(), "b", 1);
  AddEffect(Root(), "a", 1);
  const std::string saved = (m_folder.path() / "saved.xml").string();
  m_files.answers.push_back(saved);
  m_panel->SaveProject();  // no project path: asks
  ASSERT_EQ(m_files.asked.size(), 1u);
  EXPECT_EQ(m_files.asked[0].title, "Save Effects");
  EXPECT_EQ(m_manager.GetProjectPath(), wxString::FromUTF8(saved));
  EXPECT_EQ(m_frame->GetTitle(), "Cindel Effects Editor v2.21 - " + wxString::FromUTF8(saved));
  EXPECT_EQ(GetEffectsConfig()->GetLastEffectsFile(), wxString::FromUTF8(saved));

  // Export lists the effects in the order they were made ("b" first) though
  // the tree shows "a" first.
  const std::string exported = (m_folder.path() / "out.bin").string();
  m_files.answers.push_back(exported);
  m_panel->ExportEffects();
  EXPECT_EQ(Labels(Root()), (std::vector<std::string>{"a", "b"}));
  // A second manager reads the exported file, so the check covers the file's contents and not the
  // state of the manager that wrote it. Deserialize returns 0 on success.
  CEffectsManager reader;
  reader.SetSceneManager(m_scene);
  ASSERT_EQ(reader.Deserialize(exported), 0);
  EXPECT_EQ(reader.GetEffectNames(), (std::vector<std::string>{"b", "a"}));

  // New project: asked first, then no path; Save asks again.
  m_panel->NewProject(true);
  ASSERT_EQ(boxes.Requests().size(), 1u);
  EXPECT_EQ(boxes.Requests()[0].caption, "New Project");
  EXPECT_EQ(boxes.Requests()[0].text, "Are you sure you want to create a new project?");
  EXPECT_TRUE(Labels(Root()).empty());
  EXPECT_EQ(m_frame->GetTitle(), "Cindel Effects Editor v2.21 - New Project");
  EXPECT_TRUE(m_manager.GetProjectPath().empty());
  // An empty path is a cancelled chooser. It still counts as asked: the first save, the export and
  // this save make three.
  m_files.answers.push_back("");
  m_panel->SaveProject();
  EXPECT_EQ(m_files.asked.size(), 3u);

  // Import: the effects come in, the project names no file and counts as
  // changed.
  m_files.answers.push_back(exported);
  m_panel->ImportEffects();
  EXPECT_EQ(EffectNames(), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(Labels(Root()), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(m_manager.GetProjectPath().empty());
  // The current effects are serialised and compared with the manager's snapshot; a result other
  // than 0 means they differ, so the project counts as changed.
  CMemoryStream now(1024);
  m_manager.SerializeEffects(now);
  EXPECT_NE(m_manager.CompareWithSnapshot(now), 0);

  // A file that is no effects project: logged, an empty project that names
  // no file, though the title and the last file name it.
  const std::string refused = (m_folder.path() / "old.xml").string();
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // opened. It is well-formed XML with another root element, so it is refused for its content and
  // not for its syntax.
  std::ofstream(refused) << "<?xml version=\"1.0\"?>\n<Other />\n";
  m_panel->OpenProjectFile(refused);
  EXPECT_TRUE(Logged("Can't load older version. Use Convert."));
  EXPECT_TRUE(m_manager.Effects.empty());
  EXPECT_TRUE(Labels(Root()).empty());
  EXPECT_TRUE(m_manager.GetProjectPath().empty());
  EXPECT_EQ(m_frame->GetTitle(), "Cindel Effects Editor v2.21 - " + wxString::FromUTF8(refused));
  EXPECT_EQ(GetEffectsConfig()->GetLastEffectsFile(), wxString::FromUTF8(refused));

  // The saved project opens with its effects hidden until selected.
  m_panel->OpenProjectFile(saved);
  EXPECT_EQ(Labels(Root()), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(m_manager.GetProjectPath(), wxString::FromUTF8(saved));
  EXPECT_EQ(GetEffectsConfig()->GetEffectsDirectory(), wxString::FromUTF8(m_folder.path().string()));
  m_panel->ConvertProject(true);
  EXPECT_TRUE(
      Logged("Convert feature not present. Recompile the editor using: __CQE_COMPILE_WITH_DEPRECATED__"));
}

// A project of 500 effects of 10 emitters, with names that repeat and names
// that are empty, opens whole; a dragged effect dropped on each kind of item
// lands where the kind allows and nothing is lost.
TEST_F(EffectsProjectPanelGui, ALargeProjectWithRepeatedAndEmptyNamesOpensWholeAndTakesDropsAnywhere) {
  const std::string path = (m_folder.path() / "large.xml").string();
  {
    // The project is built in a tree of items that needs no window and goes straight to the
    // writer; the panel first meets it when it opens the file.
    CEffectsProjectItems items;
    const wxTreeItemId filter = items.AppendFilter(items.GetRootItem(), "half");
    for (int i = 0; i < 500; ++i) {
      // The names go round in threes: 0 gives "same", 1 gives an empty name, 2 gives "fx2". Over
      // 500 effects that makes 167 named "same", 167 without a name and 166 with a name of their
      // own.
      const std::string name = i % 3 == 0 ? "same" : (i % 3 == 1 ? "" : "fx" + std::to_string(i));
      auto* effect = new CPSEffect(wxString::FromUTF8(name));
      for (int e = 0; e < 10; ++e) {
        cindel::CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
        emitter->setName(e % 2 == 0 ? "ps" : "");
        effect->AddEmitter(emitter);
      }
      m_manager.Effects.push_back(effect);
      // The first 250 effects go into the filter, the other 250 directly under the root.
      const wxTreeItemId item = items.AppendItem(i < 250 ? filter : items.GetRootItem(),
                                                 wxString::FromUTF8(name), new CEffectTreeItemData(effect));
      for (const cindel::CEmitterInstancePtr& emitter : effect->GetEmitters())
        items.AppendItem(item, wxString::FromUTF8(emitter->getName()),
                         new CEffectTreeItemData(emitter, effect));
    }
    ASSERT_TRUE(CEffectsProjectXml::SaveProjectXml(path.c_str(), items));
  }
  m_panel->OpenProjectFile(path);
  // The manager already held the 500 effects the file was made from, so a count of 500 also shows
  // that opening replaced them and did not add to them.
  ASSERT_EQ(m_manager.Effects.size(), 500u);
  const wxTreeItemId filter = Find(Root(), "half");
  ASSERT_TRUE(filter.IsOk());
  EXPECT_EQ(Tree().GetChildrenCount(filter, false), 250u);
  // Counted through all levels: one filter, and for each of the 500 effects its own item and ten
  // particle systems, 5501 in all.
  EXPECT_EQ(Tree().GetChildrenCount(Root(), true), 1u + 500u * 11u);

  // One effect of the root dragged onto each kind of item in turn.
  wxTreeItemIdValue cookie;
  wxTreeItemId dragged = Tree().GetFirstChild(Root(), cookie);
  // Passes over the filter, which is also a child of the root, and stops at the first effect.
  while (dragged.IsOk() && (Data(dragged) == nullptr || Data(dragged)->IsFilter()))
    dragged = Tree().GetNextChild(Root(), cookie);
  ASSERT_TRUE(dragged.IsOk());
  CPSEffect* effect = EffectOf(dragged);
  wxTreeItemIdValue inner;
  const wxTreeItemId effectInFilter = Tree().GetFirstChild(filter, inner);
  const wxTreeItemId systemInFilter = Tree().GetLastChild(effectInFilter);
  // Sends the begin and end events itself, without the mouse, so it can also drop on no item at
  // all. The selection is set first because the panel moves the selected items.
  auto drop = [&](const wxTreeItemId& onto) {
    Tree().UnselectAll();
    Tree().SelectItem(dragged);
    wxTreeEvent begin(wxEVT_TREE_BEGIN_DRAG, &Tree(), dragged);
    Tree().GetEventHandler()->ProcessEvent(begin);
    wxTreeEvent end(wxEVT_TREE_END_DRAG, &Tree(), onto);
    Tree().GetEventHandler()->ProcessEvent(end);
    // The moved item is found again by its effect.
    std::function<wxTreeItemId(const wxTreeItemId&)> search = [&](const wxTreeItemId& at) -> wxTreeItemId {
      // Labels repeat here, so the effect's pointer identifies the item. IsEffect is needed too,
      // because a particle system's data names the same effect.
      if (Data(at) != nullptr && Data(at)->IsEffect() && Data(at)->GetEffect() == effect) return at;
      wxTreeItemIdValue walk;
      for (wxTreeItemId child = Tree().GetFirstChild(at, walk); child.IsOk();
           child = Tree().GetNextChild(at, walk))
        if (const wxTreeItemId found = search(child); found.IsOk()) return found;
      return wxTreeItemId();
    };
    // A move can leave the effect under a new item, so the shared handle is renewed here and the
    // next drop starts from the right one.
    dragged = search(Root());
    ASSERT_TRUE(dragged.IsOk());
    EXPECT_EQ(Tree().GetChildrenCount(dragged, false), 10u);
  };
  ASSERT_NO_FATAL_FAILURE(drop(systemInFilter));  // beside the effect, in the filter
  EXPECT_EQ(Tree().GetItemParent(dragged), filter);
  ASSERT_NO_FATAL_FAILURE(drop(Root()));
  EXPECT_EQ(Tree().GetItemParent(dragged), Root());
  ASSERT_NO_FATAL_FAILURE(drop(filter));
  EXPECT_EQ(Tree().GetItemParent(dragged), filter);
  ASSERT_NO_FATAL_FAILURE(drop(wxTreeItemId()));  // no item: the root
  EXPECT_EQ(Tree().GetItemParent(dragged), Root());
  ASSERT_NO_FATAL_FAILURE(drop(dragged));  // onto itself: refused
  EXPECT_EQ(Tree().GetItemParent(dragged), Root());
  // After five drops the totals are the same as when the project was opened, so nothing was lost
  // or doubled on the way.
  EXPECT_EQ(m_manager.Effects.size(), 500u);
  EXPECT_EQ(Tree().GetChildrenCount(Root(), true), 1u + 500u * 11u);
}

}  // namespace effects_project_panel_gui_test
