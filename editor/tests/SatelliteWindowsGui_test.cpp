// The main window's satellite windows on a display: which are made once and
// kept, which are replaced on each request, the script command, the Render
// menu, the sound browser, the viewport resolution steps and the display
// modes.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "CinematicEditor/CINED_Window.h"
#include "EditComponentsWindow/CContentBrowserWindow.h"
#include "LevelManager/Layers_Window.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/SelectionManager.h"
#include "LevelWindow/LevelWindow.h"
#include "LightBuilder/LightmapOptionsWindow.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/MultiWindow.h"
#include "MainWindow/OptionsWindow.h"
#include "ShortcutsWindow.h"
#include "ScriptEditor/ScriptWindow.h"
#include "ToolWindows/AlignTool_Window.h"
#include "ToolWindows/SpawnManagerWindow.h"
#include "WxEx/wxFourWaySplitter.h"
#include "commonExtend/SunOcclusionManager.h"
#include "exportSceneFixture.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CLightSceneNode.h"
#include "logCapture.h"
#include "mainWindowFixture.h"
#include "soundBrowserSeen.h"
#include "wxGuiTest.h"

namespace {

using lanthorn::test::ScriptedDialogs;
using platform::dialogs::Buttons;

// A scene of one directional light over a colliding floor.
class CSatelliteSunSource : public comext::ISunOcclusionSource {
 public:
  // The root owns nothing visible itself: it is an empty node that gives the light and the floor a
  // common parent. The light node gets the root as its parent in its constructor, while the floor
  // is made first and added afterwards, because a pointer to it is kept as well.
  CSatelliteSunSource() : mRoot(new orvane::scene::CEmptySceneNode()) {
    orvane::video::SLightPtr light = orvane::video::SLight::create();
    light->Type = orvane::video::ELT_DIRECTIONAL;
    new orvane::scene::CLightSceneNode(light, mRoot.get());
    const std::vector<orvane::core::vector3df> corners = lanthorn::test::FloorCorners(0, 0, 400, 400);
    mFloor = lanthorn::test::TriangleMeshNode("collide_floor", corners);
    mRoot->addChild(mFloor.get());
  }
  orvane::scene::ISceneNode* GetSceneRoot() override { return mRoot.get(); }
  // The source has no video driver to offer, so the rebuild in the Render menu test has to manage
  // with the scene alone.
  orvane::video::IVideoDriver* GetVideoDriver() override { return nullptr; }
  // Appends to the caller's list and does not clear it. The floor is the one collider; the light
  // is left to be found through the scene root.
  void CollectCollidingObjects(std::vector<SObject>& out) override { out.push_back({1, mFloor.get()}); }

 private:
  orvane::scene::ISceneNodePtr mRoot;
  // Held beside the root's own child list so that CollectCollidingObjects can hand the node out
  // without searching the tree.
  orvane::scene::ISceneNodePtr mFloor;
};

// Binary mode keeps the bytes as written, since the caller compares tags at fixed offsets. A file
// that cannot be opened gives an empty string, not an error.
std::string ReadSatelliteFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SatelliteWindowsGui : public lanthorn::test::MainWindowFixture {
 protected:
  // ProcessEvent runs the handler before it returns, so a test can check the result on the next
  // line. A command that shows a modal dialog therefore blocks here until that dialog is ended.
  void Choose(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(mWindow);
    mWindow->GetEventHandler()->ProcessEvent(event);
  }
  // A level object whose template has (or lacks) a script property.
  CLevelObject* MakeObject(bool withScript) {
    // The two kinds get different template names, so one test can make a scripted and a plain
    // object side by side.
    CGameObjectTemplate* tmpl =
        AddTemplate(withScript ? "Scripted" : "Plain", "", lanthorn::test::PARTS_TRANSFORM);
    if (withScript) tmpl->AddProperty(Make("OnUpdate", "script", "", ""));
    return mLevel.CreateObject(mLevel.GetRoot(), tmpl);
  }
  // Runs pending deletions: a destroyed frame is gone afterwards.
  void Settle() {
    // Destroy() on a top-level window only queues it in wxPendingDelete; the event loop deletes it
    // later. Checks that a window is gone, or that a closed one survived, mean something only
    // after this wait.
    EXPECT_TRUE(PumpUntil([] { return wxPendingDelete.IsEmpty(); }));
  }
  // Compares addresses and never reads through the pointer, so it can be asked about a window that
  // has already been deleted.
  static bool IsTopLevel(const wxWindow* window) {
    for (const wxWindow* top : wxTopLevelWindows)
      if (top == window) return true;
    return false;
  }
};

// What a modal dialog showed while it ran.
struct SModalSeen {
  // Stays null when no modal dialog came up, which is what callers assert first. Once RunModal has
  // returned, the dialog may be deleted, so the pointer serves for comparing addresses; whatever
  // else a test needs is copied into the other fields.
  wxDialog* dialog = nullptr;
  wxWindow* parent = nullptr;
  int id = 0;
  wxString title;
  wxSize size;
  long style = 0;
  wxString text;
};

// Runs `open`, which shows a modal dialog, notes the dialog, saves its
// screenshot and ends it.
SModalSeen RunModal(const std::function<void()>& open, const std::string& screenshot) {
  SModalSeen seen;
  // The timer ticks inside the nested event loop that ShowModal runs, the one place where code of
  // the test can act while `open` is blocked. It and `seen` are captured by reference, and both
  // live until this function returns.
  wxTimer watch;
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* top : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<wxDialog*>(top);
      // Hidden or modeless dialogs, such as the options window made with the main window, are in
      // the same list and must be passed over.
      if (dialog == nullptr || !dialog->IsModal()) continue;
      // Stopped before the dialog is read and ended, so that no later tick handles the same dialog
      // a second time.
      watch.Stop();
      seen.dialog = dialog;
      seen.parent = dialog->GetParent();
      seen.id = dialog->GetId();
      seen.title = dialog->GetTitle();
      seen.size = dialog->GetSize();
      seen.style = dialog->GetWindowStyleFlag();
      // Looks at direct children only. With several text fields the last one's value remains; with
      // none the text stays empty.
      for (wxWindow* child : dialog->GetChildren())
        if (auto* field = dynamic_cast<wxTextCtrl*>(child)) seen.text = field->GetValue();
      SaveScreenshot(dialog, screenshot, false);
      // Lets ShowModal return in the code under test, which then continues as if the user had
      // cancelled.
      dialog->EndModal(wxID_CANCEL);
      return;
    }
  });
  // Must start before `open`, which does not come back until the dialog has ended.
  watch.Start(20);
  open();
  return seen;
}

// A menu item or tool of the main window chosen.
void ChooseOn(MainWindow& window, int id) {
  // Does for any main window what the fixture's Choose does for its own. The rows of the lifetime
  // table capture nothing and get the window as an argument, so they cannot call the fixture's
  // member.
  wxCommandEvent event(wxEVT_MENU, id);
  event.SetEventObject(&window);
  window.GetEventHandler()->ProcessEvent(event);
}

// One row per window of the main window that a request makes.
struct SLifetime {
  const char* name;
  std::function<void(MainWindow&)> request;
  // Reads the window back after a request. The layers row uses the same getter for both steps, so
  // there the getter itself has to make the window.
  std::function<wxWindow*(MainWindow&)> member;
  // Replaced by a new window on each request; otherwise made once and kept.
  bool replaced;
  // Nothing is made without the level manager's current object.
  bool needsCurrentObject;
};

// Each row is requested twice and the two pointers are compared. A kept window must come back at
// the same address; a replaced one must differ, be shown, and leave the old frame out of the
// top-level list.
TEST_F(SatelliteWindowsGui, EachWindowIsKeptOrReplacedAsItsKindSays) {
  if (!MakeWindow()) return;
  const std::vector<SLifetime> rows = {
      {"script window", [](MainWindow& w) { w.OpenScriptWindow(nullptr, nullptr); },
       [](MainWindow& w) -> wxWindow* { return w.GetScriptWindow(); }, false, false},
      {"layers window", [](MainWindow& w) { w.GetLayersWindow(); },
       [](MainWindow& w) -> wxWindow* { return w.GetLayersWindow(); }, false, false},
      {"library editors", [](MainWindow& w) { w.OpenLibraryEditor(); },
       [](MainWindow& w) -> wxWindow* { return w.GetMultiWindow(); }, false, false},
      {"content browser", [](MainWindow& w) { ChooseOn(w, 6074); },
       [](MainWindow& w) -> wxWindow* { return w.GetContentBrowser(); }, false, false},
      {"options", [](MainWindow& w) { ChooseOn(w, 6048); },
       [](MainWindow& w) -> wxWindow* { return w.GetOptionsWindow(); }, false, false},
      {"shortcuts", [](MainWindow& w) { ChooseOn(w, 6049); },
       [](MainWindow& w) -> wxWindow* { return w.GetShortcutsWindow(); }, false, false},
      {"lightmap options", [](MainWindow& w) { ChooseOn(w, 6083); },
       [](MainWindow& w) -> wxWindow* { return w.GetLightmapOptionsWindow(); }, false, false},
      {"cinematic editor", [](MainWindow& w) { w.OpenCinematicEditor(); },
       [](MainWindow& w) -> wxWindow* { return w.GetCinematicWindow(); }, true, true},
      {"spawn manager", [](MainWindow& w) { w.OpenSpawnManager(); },
       [](MainWindow& w) -> wxWindow* { return w.GetSpawnManagerWindow(); }, true, true},
  };
  // An object without a script is enough: the rows that need a current object ask for one, not for
  // any property of it.
  CLevelObject* object = MakeObject(false);
  for (const SLifetime& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.needsCurrentObject) {
      // The refusal is tried before the row's first successful request, while the member is still
      // null; afterwards a window left from that request would hide the result.
      mLevel.SetLinkObject(nullptr);
      row.request(*mWindow);
      EXPECT_EQ(row.member(*mWindow), nullptr);
      mLevel.SetLinkObject(object);
    }
    row.request(*mWindow);
    wxWindow* first = row.member(*mWindow);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsShown());
    row.request(*mWindow);
    // A replaced window is still in the top-level list until its pending deletion has run, so the
    // check on `first` has to wait for it.
    Settle();
    wxWindow* second = row.member(*mWindow);
    ASSERT_NE(second, nullptr);
    if (row.replaced) {
      EXPECT_NE(second, first);
      EXPECT_FALSE(IsTopLevel(first));
      EXPECT_TRUE(second->IsShown());
    } else {
      EXPECT_EQ(second, first);
    }
  }
}

TEST_F(SatelliteWindowsGui, SecondLibraryEditorRequestLeavesTheFrameAsItIs) {
  if (!MakeWindow()) return;
  // The next test shows that command 6078 makes no frame without an open solution. With one open,
  // all three commands below can really ask for the library editors.
  OpenEmptySolution();
  mWindow->OpenLibraryEditor();
  CMultiWindow* frame = mWindow->GetMultiWindow();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetSelectedPage(), 0);
  // Page 3 is neither the page the frame opens on here (0) nor the one the States Editor tool
  // opens on (1), so a request that switched pages would be noticed.
  frame->SelectPage(3);
  // Edit Game Objects Library, its tool, and the States Editor tool.
  for (int id : {6014, 6078, 6080}) {
    Choose(id);
    EXPECT_EQ(mWindow->GetMultiWindow(), frame) << id;
    EXPECT_EQ(frame->GetSelectedPage(), 3) << id;
  }
}

TEST_F(SatelliteWindowsGui, StatesEditorOpensOnTheStatesPage) {
  if (!MakeWindow()) return;
  // Opened first so that the last check has a script window to see closed.
  mWindow->OpenScriptWindow(nullptr, nullptr);
  // The G.O.L. Editor tool needs an open solution.
  Choose(6078);
  EXPECT_EQ(mWindow->GetMultiWindow(), nullptr);
  Choose(6080);
  ASSERT_NE(mWindow->GetMultiWindow(), nullptr);
  EXPECT_EQ(mWindow->GetMultiWindow()->GetSelectedPage(), 1);
  // Opening the library editors closes the script window.
  EXPECT_TRUE(PumpUntil([&] { return mWindow->GetScriptWindow() == nullptr; }));
}

TEST_F(SatelliteWindowsGui, OptionsAndShortcutsAreMadeWithTheFrameAndOnlyHideWhenClosed) {
  if (!MakeWindow()) return;
  ASSERT_NE(mWindow->GetOptionsWindow(), nullptr);
  EXPECT_EQ(mWindow->GetOptionsWindow()->GetId(), 6215);
  EXPECT_EQ(mWindow->GetOptionsWindow()->GetTitle(), "Options");
  EXPECT_EQ(mWindow->GetShortcutsWindow()->GetId(), 6220);
  EXPECT_EQ(mWindow->GetShortcutsWindow()->GetTitle(), "Shortcuts set up");
  EXPECT_FALSE(mWindow->GetOptionsWindow()->IsShown());
  Choose(6048);
  wxDialog* options = mWindow->GetOptionsWindow();
  // Close(false) sends the close event without forcing it, so the window's own handler decides
  // whether it hides or is destroyed, as with its close box.
  options->Close(false);
  Settle();
  EXPECT_EQ(mWindow->GetOptionsWindow(), options);
  EXPECT_FALSE(options->IsShown());
  EXPECT_TRUE(IsTopLevel(options));
  // The lightmap options window goes when closed and the member with it.
  Choose(6083);
  mWindow->GetLightmapOptionsWindow()->Close(false);
  Settle();
  EXPECT_EQ(mWindow->GetLightmapOptionsWindow(), nullptr);
}

TEST_F(SatelliteWindowsGui, AlignToolIsKeptAndClosingItOnlyHidesItAndEndsItsMode) {
  if (!MakeWindow()) return;
  Choose(6064);
  CAlignTool_Window* align = mWindow->GetAlignToolWindow();
  ASSERT_NE(align, nullptr);
  EXPECT_TRUE(align->IsShown());
  EXPECT_TRUE(mLevel.IsAlignMode());
  // The second choice comes while the tool is still open and must find the same window. The one
  // after closing is not tried here; the kept pointer is checked instead.
  Choose(6064);
  EXPECT_EQ(mWindow->GetAlignToolWindow(), align);
  align->Close(false);
  Settle();
  EXPECT_EQ(mWindow->GetAlignToolWindow(), align);
  EXPECT_TRUE(IsTopLevel(align));
  EXPECT_FALSE(align->IsShown());
  EXPECT_FALSE(mLevel.IsAlignMode());
}

TEST_F(SatelliteWindowsGui, ScriptWindowIsMadeOnceAndForgottenWhenItCloses) {
  if (!MakeWindow()) return;
  mWindow->OpenScriptWindow(nullptr, nullptr);
  CScriptWindow* window = mWindow->GetScriptWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetId(), 6113);
  EXPECT_EQ(window->GetTitle(), "Scripting Window");
  SaveScreenshot(window, "SatelliteWindowsGui_ScriptWindow.png");
  mWindow->CloseScriptWindow();
  Settle();
  EXPECT_EQ(mWindow->GetScriptWindow(), nullptr);
  // The window has been deleted by now, so its pointer is used as an address and no longer called.
  EXPECT_FALSE(IsTopLevel(window));
}

TEST_F(SatelliteWindowsGui, LayersWindowIsGivenTheLevelRoot) {
  if (!MakeWindow()) return;
  Choose(6075);
  ASSERT_NE(mWindow->GetLayersWindow(), nullptr);
  EXPECT_EQ(mWindow->GetLayersWindow()->GetRoot(), mLevel.GetRoot());
  EXPECT_TRUE(mWindow->GetLayersWindow()->IsShown());
}

TEST_F(SatelliteWindowsGui, EditScriptOpensTheScriptAndADeletedObjectIsForgotten) {
  if (!MakeWindow()) return;
  CLevelObject* object = MakeObject(true);
  CLevelObject* other = mLevel.CreateObject(mLevel.GetRoot());
  // The level canvas's "Edit script..." reaches the main window through its
  // services.
  CBaseProperty* script = object->GetTemplate()->FindPropertyByType(PROPERTY_SCRIPT);
  CMainWindowServices::GetInstance()->EditScript(object, script);
  ASSERT_NE(mWindow->GetScriptWindow(), nullptr);
  EXPECT_EQ(mWindow->GetScriptWindow()->GetProperty(), script);
  // The unrelated object goes first: the script window must keep its object then, and let go of
  // both object and property when its own is reported. The calls are the notification alone;
  // neither object is deleted here.
  mWindow->OnObjectDeleted(other);
  EXPECT_EQ(mWindow->GetScriptWindow()->GetObject(), object);
  mWindow->OnObjectDeleted(object);
  EXPECT_EQ(mWindow->GetScriptWindow()->GetObject(), nullptr);
  EXPECT_EQ(mWindow->GetScriptWindow()->GetProperty(), nullptr);
}

TEST_F(SatelliteWindowsGui, ScriptCommandOpensOnlyTheOneSelectedObjectsScript) {
  if (!MakeWindow()) return;
  CLevelObject* scripted = MakeObject(true);
  CLevelObject* plain = MakeObject(false);
  const char* const kError = "Script window: Selected object does not have Script component";
  struct SCase {
    const char* name;
    std::vector<CLevelObject*> selected;
    bool opens;
  };
  // The order matters. The script window stays open once made, so the case that opens it comes
  // last; placed earlier, it would make the null checks of the others fail.
  const SCase cases[] = {
      {"nothing selected", {}, false},
      {"an object without a script", {plain}, false},
      {"two objects", {scripted, plain}, false},
      {"the scripted object", {scripted}, true},
  };
  // Key S is the script window's command (62) in the default table.
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    mSelection.ClearSelection();
    for (CLevelObject* object : c.selected) mSelection.Select(object);
    // The log keeps growing over the cases, so each one counts from its own start: a refusal adds
    // exactly one error, the opening case none.
    const int errorsBefore = Count(SLogEntry::KIND_ERROR, kError);
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = 'S';
    key.SetEventObject(mWindow);
    // The handler is called directly, so the result does not depend on which window has the
    // keyboard focus.
    mWindow->OnKeyDown(key);
    EXPECT_EQ(Count(SLogEntry::KIND_ERROR, kError) - errorsBefore, c.opens ? 0 : 1);
    EXPECT_EQ(mWindow->GetScriptWindow() != nullptr, c.opens);
  }
  EXPECT_EQ(mWindow->GetScriptWindow()->GetObject(), scripted);
  EXPECT_EQ(mWindow->GetScriptWindow()->GetProperty(),
            scripted->GetTemplate()->FindPropertyByType(PROPERTY_SCRIPT));
  // Opening the script also makes its object the level manager's current one.
  EXPECT_EQ(mLevel.GetLinkObject(), scripted);
}

TEST_F(SatelliteWindowsGui, RenderMenuShowsItsBoxesAndFileChoosers) {
  if (!MakeWindow()) return;
  ScriptedDialogs dialogs;
  dialogs.answer = platform::dialogs::Answer::Ok;
  // Both file choosers are expected to start in this folder, which is checked further down.
  mSettings.SetWorkingDirectory(wxString::FromUTF8(mDir.path().string()));
  // The manager is passed to nobody here, yet the Render menu commands below act on it, so it has
  // to exist before the first of them is chosen.
  comext::CSunOcclusionManager sun;
  orvane::test::LogCapture engineLog;

  Choose(6025);
  Choose(6027);
  Choose(6056);
  ASSERT_EQ(dialogs.boxes.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(dialogs.boxes[i].text, "Work in progress");
    EXPECT_EQ(dialogs.boxes[i].caption, "V.R.E.L");
    EXPECT_EQ(dialogs.boxes[i].buttons, Buttons::Ok);
  }
  EXPECT_EQ(dialogs.boxes[2].caption, "About V.R.E.L II");
  EXPECT_EQ(dialogs.boxes[2].buttons, Buttons::Ok);

  // One entry per file chooser, in the order they open: the empty path cancels the open, the
  // second is the file to save to.
  dialogs.paths = {"", (mDir.path() / "sun.soc").string()};
  Choose(6029);
  Choose(6030);
  ASSERT_EQ(dialogs.files.size(), 2u);
  EXPECT_EQ(dialogs.files[0].title, "Open SunOcclusion");
  EXPECT_FALSE(dialogs.files[0].save);
  EXPECT_EQ(dialogs.files[1].title, "Save SunOcclusion");
  EXPECT_TRUE(dialogs.files[1].save);
  for (const auto& file : dialogs.files) {
    EXPECT_EQ(file.filter, "SunOcclusion files (*.soc)|*.soc");
    EXPECT_EQ(file.folder, mDir.path().string());
  }
  // The cancelled open loads nothing; the accepted save writes the file.
  EXPECT_TRUE(engineLog.lines().empty());
  const std::string saved = ReadSatelliteFile(mDir.path() / "sun.soc");
  // Two four-character tags are checked, at offsets 0 and 9; the five bytes between them are not.
  EXPECT_EQ(saved.substr(0, 4), "TCID");
  EXPECT_EQ(saved.substr(9, 4), "SoIM");

  // The rebuild takes spacings 200 and 50: a directional light over a floor
  // gives one volume of them.
  CSatelliteSunSource source;
  // The save above ran before there was a source, so the file holds no volumes. The rebuild then
  // makes one, and loading that file must bring the count from 1 back to 0, which shows that a
  // load replaces what is there.
  sun.SetSource(&source);
  Choose(6028);
  ASSERT_EQ(sun.GetVolumes().size(), 1u);
  EXPECT_EQ(sun.GetVolumes()[0]->GetHorizontalSpacing(), 200.0f);
  EXPECT_EQ(sun.GetVolumes()[0]->GetVerticalSpacing(), 50.0f);

  // The open loads the file saved before: no volumes.
  dialogs.paths = {(mDir.path() / "sun.soc").string()};
  Choose(6029);
  EXPECT_TRUE(sun.IsLoaded());
  EXPECT_TRUE(sun.GetVolumes().empty());
}

TEST_F(SatelliteWindowsGui, SoundBrowserIsModalAndGoesAfterClosing) {
  if (!MakeWindow()) return;
  mWindow->Show();
  const lanthorn::test::SSoundBrowserSeen seen = lanthorn::test::RunSoundBrowser(
      [&] { Choose(6082); }, [](wxDialog* dialog) { dialog->EndModal(wxID_CANCEL); },
      "SatelliteWindowsGui_Sounds.png");
  ASSERT_NE(seen.dialog, nullptr);
  EXPECT_EQ(seen.parent, mWindow);
  // Made with any id: one the toolkit picks.
  EXPECT_LT(seen.id, 0);
  EXPECT_EQ(seen.title, "Sounds");
  EXPECT_EQ(seen.size, wxSize(1019, 445));
  // The mask picks out the four bits that matter, so other style bits may be set without failing
  // the test.
  EXPECT_EQ(seen.style & (wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER),
            wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER);
  EXPECT_EQ(seen.pageName, "Help");
  EXPECT_EQ(
      seen.help,
      "Enable the BRUM_USE_SOUNDPACK_XML define and recompile the editor to benefit from this feature.");
  Settle();
  EXPECT_FALSE(IsTopLevel(seen.dialog));
}

TEST_F(SatelliteWindowsGui, ModalDialogsCarryTheirIdsAndTitlesAndGoAfterClosing) {
  if (!MakeWindow()) return;
  mWindow->Show();
  const struct {
    const char* name;
    std::function<void()> open;
    int id;
    const char* title;
    // Whether the main window is the dialog's parent. The plug-in manager is expected to have
    // another parent or none.
    bool parented;
  } dialogs[] = {
      {"bake lightmap", [&] { Choose(6026); }, 6221, "Light Build Options", true},
      {"plug-in manager", [&] { mWindow->OpenPluginManager(); }, 6111, "Dll Management", false},
  };
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.name);
    // The row's name becomes part of the screenshot's file name, spaces included.
    const SModalSeen seen = RunModal(d.open, std::string("SatelliteWindowsGui_") + d.name + ".png");
    ASSERT_NE(seen.dialog, nullptr);
    EXPECT_EQ(seen.id, d.id);
    if (d.title) {
      EXPECT_EQ(seen.title, d.title);
    }
    EXPECT_EQ(seen.parent == mWindow, d.parented);
    Settle();
    EXPECT_FALSE(IsTopLevel(seen.dialog));
  }
}

// The configuration window is one at a time: a second request brings the open
// one forward with the keyboard focus, so no edit of it is lost; once closed,
// the next request makes a new one.
TEST_F(SatelliteWindowsGui, LightmapperConfigurationIsOneWindowBroughtForwardOnEachRequest) {
  if (!MakeWindow()) return;
  // Finds the windows by id among the top-level ones, since the main window is not asked for this
  // one. The size of the result tells whether a second was made.
  auto configurationWindows = [] {
    std::vector<wxWindow*> found;
    for (wxWindow* top : wxTopLevelWindows)
      if (top->GetId() == 6219 && IsTopLevel(top)) found.push_back(top);
    return found;
  };
  Choose(6050);
  const std::vector<wxWindow*> first = configurationWindows();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(static_cast<wxTopLevelWindow*>(first[0])->GetTitle(), "Beast Configation");
  EXPECT_TRUE(first[0]->IsShown());
  // Being modeless, it lets the second request below reach the main window while it is still open.
  EXPECT_FALSE(static_cast<wxDialog*>(first[0])->IsModal());
  Choose(6050);
  // Comparing the whole lists proves two things at once: there is still one window, and it is the
  // same one.
  EXPECT_EQ(configurationWindows(), first);
  // The focus change arrives through the event loop, and it may land on a control inside the
  // window, hence the comparison by top-level parent.
  EXPECT_TRUE(PumpUntil([&] {
    const wxWindow* focus = wxWindow::FindFocus();
    return focus != nullptr && wxGetTopLevelParent(const_cast<wxWindow*>(focus)) == first[0];
  }));
  first[0]->Close(false);
  Settle();
  EXPECT_FALSE(IsTopLevel(first[0]));
  Choose(6050);
  const std::vector<wxWindow*> again = configurationWindows();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_TRUE(again[0]->IsShown());
}

TEST(ViewportResolution, StepsThroughTheFixedSizesWithinTheCell) {
  // A 900 x 600 cell leaves a viewport of at most 894 x 569.
  const wxSize small(894, 569);
  // The same sum for a 1280 x 1000 cell: 6 less in width and 31 less in height.
  const wxSize large(1274, 969);
  struct SStep {
    wxSize from;
    wxSize limit;
    wxSize to;
  };
  // The order is 480 x 320, 960 x 640, 1024 x 768, then the limit itself, then the start again. A
  // size that does not fit gives the limit: after 480 x 320, 960 is wider than 894, so the step is
  // 894 x 569. A size outside the sequence, such as 700 x 500, starts over at 480 x 320. In a 400
  // x 700 limit no fixed size fits, so the limit is the answer.
  const SStep steps[] = {
      {{480, 320}, small, small},       {small, small, {480, 320}},           {{480, 320}, large, {960, 640}},
      {{960, 640}, large, {1024, 768}}, {{1024, 768}, large, large},          {large, large, {480, 320}},
      {{700, 500}, large, {480, 320}},  {{480, 320}, {400, 700}, {400, 700}},
  };
  for (const SStep& step : steps)
    EXPECT_EQ(MainWindow::NextViewportSize(step.from, step.limit), step.to)
        << step.from.x << "x" << step.from.y << " in " << step.limit.x << "x" << step.limit.y;
}

TEST_F(SatelliteWindowsGui, CycleResolutionGivesTheWindowItsFrameAroundTheViewport) {
  if (!MakeWindow()) return;
  mWindow->Show();
  CLevelWindow* active = CLevelWindow::GetActive();
  ASSERT_NE(active, nullptr);
  // Until the first layout the window has no width, and the expected size would be worked out from
  // nothing.
  ASSERT_TRUE(PumpUntil([&] { return active->GetSize().x > 0; }));
  int index = 0;
  // GetPaneSize wants the pane's index, so the active window is looked up among the splitter's
  // four.
  for (int i = 0; i < 4; ++i)
    if (mWindow->GetSplitter()->GetWindow(i) == active) index = i;
  int cellWidth = 0;
  int cellHeight = 0;
  mWindow->GetSplitter()->GetPaneSize(index, cellWidth, cellHeight);
  const wxSize frame(6, 31);
  // Worked out before the command is chosen, because it starts from the window's present size. The
  // frame comes off both the window and the cell, as NextViewportSize deals in viewport sizes, and
  // is added back for the comparison.
  const wxSize expected =
      MainWindow::NextViewportSize(active->GetSize() - frame, wxSize(cellWidth, cellHeight) - frame);
  Choose(6046);
  EXPECT_EQ(active->GetSize(), expected + frame);
}

TEST_F(SatelliteWindowsGui, DisplayModesCycleThroughZeroEightAndThirtyTwo) {
  if (!MakeWindow()) return;
  // The last pair starts from 5, a mode outside the cycle, which must lead back to 0.
  const std::pair<int, int> steps[] = {{0, 8}, {8, 32}, {32, 0}, {5, 0}};
  for (const auto& [from, to] : steps) {
    mLevel.SetDisplayMode(from);
    Choose(6047);
    EXPECT_EQ(mLevel.GetDisplayMode(), to) << from;
  }
  // Command 0 (F4) does the same.
  mLevel.SetDisplayMode(8);
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = WXK_F4;
  key.SetEventObject(mWindow);
  mWindow->OnKeyDown(key);
  EXPECT_EQ(mLevel.GetDisplayMode(), 32);
}

}  // namespace
