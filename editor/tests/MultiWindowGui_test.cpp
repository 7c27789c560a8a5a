// The library editors frame on a display: its four pages and their menu bars,
// saving the game-objects library with Ctrl+S, the far clipping distance of
// the library camera, closing with the save question, the frame step while
// the focus is in the frame, and the stored place and size.
#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>
#include <wx/aui/auibook.h>
#include <wx/display.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include "AnimationEditors/AnimationPages.h"
#include "AnimationEditors/AnimationSelectorLibraryWindow.h"
#include "GOLWindow/GOLTree.h"
#include "GOLWindow/GOLWindow.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "MainWindow/CameraProperties.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/MultiWindow.h"
#include "mainWindowFixture.h"
#include "wxGuiTest.h"

namespace {

using lanthorn::test::ScriptedDialogs;

// The saving export's mark: the empty solution names no locations file.
constexpr char kExportRan[] = "Export: the solution names no locations file; none is written.";

uint64_t sNow = 0;
wxWindow* sFocused = nullptr;

class MultiWindowGui : public lanthorn::test::MainWindowFixture {
 protected:
  ~MultiWindowGui() override {
    MainWindow::SetFrameClock(nullptr);
    MainWindow::SetFocusSource(nullptr);
  }
  CMultiWindow* Open() {
    if (!MakeWindow()) return nullptr;
    mWindow->OpenLibraryEditor();
    return mWindow->GetMultiWindow();
  }
  void PickPage(CMultiWindow* frame, int page) {
    // As a click on the tab: the notebook reports the change.
    wxAuiNotebookEvent changed(wxEVT_AUINOTEBOOK_PAGE_CHANGED, frame->GetNotebook()->GetId());
    frame->GetNotebook()->SetSelection(static_cast<size_t>(page));
    changed.SetSelection(page);
    changed.SetEventObject(frame->GetNotebook());
    frame->GetNotebook()->GetEventHandler()->ProcessEvent(changed);
  }
  static bool PressS(CMultiWindow* frame, bool ctrl, bool shift) {
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = 'S';
    key.SetControlDown(ctrl);
    key.SetShiftDown(shift);
    key.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(key);
    return key.GetSkipped();
  }
  static void EnterFarClip(CMultiWindow* frame, const char* text) {
    frame->GetFarClipText()->ChangeValue(text);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, frame->GetFarClipText()->GetId());
    enter.SetEventObject(frame->GetFarClipText());
    frame->GetFarClipText()->GetEventHandler()->ProcessEvent(enter);
  }
  // A template "Crate" in the library, picked in the page's tree: the page
  // builds its preview object from it.
  CLevelObject* PickPreview(CMultiWindow* frame) {
    if (mObjects.FindTemplate("Crate") == nullptr) mObjects.AddTemplate(new CGameObjectTemplate("Crate", ""));
    GOLTree* tree = frame->GetGolPage()->GetTree();
    tree->SelectItem(tree->AppendTemplateItem(tree->GetRootItem(), "Crate"));
    return frame->GetGolPage()->GetPreviewObject();
  }
  LimitedValueFloat& FarClip() { return mSettings.GetCameraProperties(2)->GetFarClip(); }
};

TEST_F(MultiWindowGui, FourPagesAndTheAnimationPagesBringTheirMenuBars) {
  CMultiWindow* frame = Open();
  if (frame == nullptr) return;
  ASSERT_EQ(frame->GetNotebook()->GetPageCount(), 4u);
  const char* const captions[4] = {"GOL Window", "States Window", "Animation Sets", "Animation Tree"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(frame->GetNotebook()->GetPageText(i), captions[i]);
  EXPECT_EQ(frame->GetAnimSetPage()->GetTitle(), "Animation Set Editor");
  EXPECT_EQ(frame->GetAnimTreePage()->GetTitle(), "Animation Tree Editor");
  SaveScreenshot(frame, "MultiWindowGui_LibraryEditors.png");

  const struct {
    int page;
    wxMenuBar* bar;
  } steps[] = {{2, frame->GetAnimSetPage()->GetMenuBar()},
               {0, nullptr},
               {3, frame->GetAnimTreePage()->GetMenuBar()},
               {1, nullptr},
               {2, frame->GetAnimSetPage()->GetMenuBar()}};
  for (const auto& step : steps) {
    PickPage(frame, step.page);
    EXPECT_EQ(frame->GetMenuBar(), step.bar) << step.page;
  }
}

TEST_F(MultiWindowGui, PagesGetTheGameObjectsPagesObject) {
  CMultiWindow* frame = Open();
  if (frame == nullptr) return;
  CLevelObject* object = PickPreview(frame);
  ASSERT_NE(object, nullptr);
  PickPage(frame, 1);
  EXPECT_EQ(frame->GetStatesPage()->GetLibraryManager()->GetCurrentObject(), object);
  PickPage(frame, 2);
  // Leaving the states page closes its object.
  EXPECT_EQ(frame->GetStatesPage()->GetLibraryManager()->GetCurrentObject(), nullptr);
  EXPECT_EQ(frame->GetAnimSetPage()->GetLevelObject(), object);
  PickPage(frame, 3);
  EXPECT_EQ(frame->GetAnimTreePage()->GetLevelObject(), object);
}

TEST_F(MultiWindowGui, ControlSSavesTheLibraryOnlyWithACurrentObject) {
  OpenEmptySolution();
  CMultiWindow* frame = Open();
  if (frame == nullptr) return;
  EXPECT_FALSE(PressS(frame, true, false));
  EXPECT_EQ(Count(SLogEntry::KIND_WARNING, kExportRan), 0) << "no current object";
  ASSERT_NE(PickPreview(frame), nullptr);
  const struct {
    const char* name;
    bool ctrl;
    bool shift;
    int saves;
  } keys[] = {{"S", false, false, 0}, {"Ctrl+S", true, false, 1}, {"Ctrl+Shift+S", true, true, 1}};
  for (int page : {0, 3})
    for (const auto& key : keys) {
      SCOPED_TRACE(key.name);
      PickPage(frame, page);
      const int before = Count(SLogEntry::KIND_WARNING, kExportRan);
      EXPECT_FALSE(PressS(frame, key.ctrl, key.shift));
      EXPECT_EQ(Count(SLogEntry::KIND_WARNING, kExportRan) - before, key.saves) << page;
    }
  // Other keys go on.
  wxKeyEvent other(wxEVT_KEY_DOWN);
  other.m_keyCode = 'A';
  other.SetControlDown(true);
  frame->GetEventHandler()->ProcessEvent(other);
  EXPECT_TRUE(other.GetSkipped());
}

TEST_F(MultiWindowGui, FarClipTextIsCutToAnIntegerAndBadTextStoresNoNaN) {
  CMultiWindow* frame = Open();
  if (frame == nullptr) return;
  FarClip().Set(1000.0f, 10.0f, 5000.0f);
  const struct {
    const char* text;
    float stored;
  } cases[] = {
      {"2500.7", 2500.0f}, {"abc", 10.0f},    {"3000", 3000.0f}, {"nan", 3000.0f},
      {"inf", 3000.0f},    {"-inf", 3000.0f}, {"1e40", 5000.0f}, {"9000.9", 5000.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EnterFarClip(frame, c.text);
    EXPECT_EQ(FarClip().GetValue(), c.stored);
    EXPECT_EQ(frame->GetFarClipSlider()->GetValue(), static_cast<int>(c.stored));
    EXPECT_EQ(frame->GetFarClipText()->GetValue(), wxString::Format("%d", static_cast<int>(c.stored)));
  }
  EXPECT_EQ(frame->GetFarClipSlider()->GetMin(), 10);
  EXPECT_EQ(frame->GetFarClipSlider()->GetMax(), 5000);
  // A maximum below the typed number keeps the maximum.
  FarClip().Set(100.0f, 10.0f, 2000.0f);
  EnterFarClip(frame, "2500.7");
  EXPECT_EQ(FarClip().GetValue(), 2000.0f);
}

TEST_F(MultiWindowGui, ClosingAsksToSaveAndTheNextOpeningStartsOnTheSamePage) {
  OpenEmptySolution();
  const std::string solutionBefore = lanthorn::test::ReadAll(mDir.path() / "game.lvs");
  CMultiWindow* frame = Open();
  if (frame == nullptr) return;
  ScriptedDialogs dialogs;
  dialogs.answer = platform::dialogs::Answer::No;
  PickPage(frame, 2);
  frame->Close(true);
  ASSERT_TRUE(PumpUntil([&] { return mWindow->GetMultiWindow() == nullptr; }));
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, "Save Game Objects Library?");
  EXPECT_EQ(dialogs.boxes[0].caption, "V.R.E.L");
  EXPECT_EQ(dialogs.boxes[0].buttons, platform::dialogs::Buttons::YesNo);
  EXPECT_EQ(Count(SLogEntry::KIND_WARNING, kExportRan), 0);
  EXPECT_EQ(lanthorn::test::ReadAll(mDir.path() / "game.lvs"), solutionBefore);
  EXPECT_EQ(mSettings.GetMultiWindowPage(), 2);

  mWindow->OpenLibraryEditor();
  ASSERT_NE(mWindow->GetMultiWindow(), nullptr);
  EXPECT_EQ(mWindow->GetMultiWindow()->GetSelectedPage(), 2);
  EXPECT_EQ(mWindow->GetMultiWindow()->GetMenuBar(),
            mWindow->GetMultiWindow()->GetAnimSetPage()->GetMenuBar());

  // Yes saves; without a solution nothing is asked.
  dialogs.answer = platform::dialogs::Answer::Yes;
  mWindow->GetMultiWindow()->Close(true);
  ASSERT_TRUE(PumpUntil([&] { return mWindow->GetMultiWindow() == nullptr; }));
  EXPECT_EQ(Count(SLogEntry::KIND_WARNING, kExportRan), 1);
  mSolution.Close();
  mWindow->OpenLibraryEditor();
  mWindow->GetMultiWindow()->Close(true);
  ASSERT_TRUE(PumpUntil([&] { return mWindow->GetMultiWindow() == nullptr; }));
  EXPECT_EQ(dialogs.boxes.size(), 2u);
}

TEST_F(MultiWindowGui, AnsweringNoLeavesTheLibraryFilesAsTheyWereAndYesExportsThem) {
  const std::filesystem::path folder = mDir.path() / "lib-solution";
  std::filesystem::create_directories(folder / "lib");
  lanthorn::test::WriteAll(folder / "lib" / "components.xml",
                           "<components><component name=\"Base\"><property type=\"int\" name=\"Hp\" "
                           "value=\"1\"/></component></components>");
  lanthorn::test::WriteAll(
      folder / "lib" / "objects.xml",
      "<objects version=\"2\"><object name=\"A\" id=\"1000\"><component name=\"Base\"/></object></objects>");
  lanthorn::test::WriteAll(folder / "game.lvs", R"(<solution>
    <levels export="places.bin"/>
    <components_lib><components_library name="lib\components.xml"/></components_lib>
    <game_objects_lib headersPath="h">
      <game_objects_library name="lib\objects.xml" export="all.gol" header="a.h"/>
    </game_objects_lib></solution>)");
  ASSERT_TRUE(mSolution.Open(wxString::FromUTF8((folder / "game.lvs").string()))) << Entries();
  const std::string components = lanthorn::test::ReadAll(folder / "lib" / "components.xml");
  const std::string objects = lanthorn::test::ReadAll(folder / "lib" / "objects.xml");
  CMultiWindow* frame = Open();
  if (frame == nullptr) return;
  ScriptedDialogs dialogs;
  dialogs.answer = platform::dialogs::Answer::No;
  frame->Close(true);
  ASSERT_TRUE(PumpUntil([&] { return mWindow->GetMultiWindow() == nullptr; }));
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(lanthorn::test::ReadAll(folder / "lib" / "components.xml"), components);
  EXPECT_EQ(lanthorn::test::ReadAll(folder / "lib" / "objects.xml"), objects);
  EXPECT_FALSE(std::filesystem::exists(folder / "all.gol"));

  dialogs.answer = platform::dialogs::Answer::Yes;
  mWindow->OpenLibraryEditor();
  mWindow->GetMultiWindow()->Close(true);
  ASSERT_TRUE(PumpUntil([&] { return mWindow->GetMultiWindow() == nullptr; }));
  EXPECT_TRUE(std::filesystem::exists(folder / "all.gol")) << Entries();
}

TEST_F(MultiWindowGui, PagesAdvanceOnlyWhileTheFocusIsInTheFrame) {
  MainWindow::SetFrameClock([] { return sNow; });
  MainWindow::SetFocusSource([] { return sFocused; });
  CMultiWindow* frame = Open();
  if (frame == nullptr) return;
  CGOLWindow* gol = frame->GetGolPage();
  sNow = 1000;
  sFocused = nullptr;
  frame->Tick();
  EXPECT_EQ(gol->GetAdvancedMs(), 0u);
  sFocused = gol;
  frame->Tick();  // the first focused step advances by nothing
  sNow = 1040;
  frame->Tick();
  EXPECT_EQ(gol->GetAdvancedMs(), 40u);
  sFocused = mWindow;
  sNow = 5000;
  frame->Tick();
  EXPECT_EQ(gol->GetAdvancedMs(), 40u);
  sFocused = frame->GetNotebook();
  sNow = 5100;
  frame->Tick();
  // The whole time since the last focused step.
  EXPECT_EQ(gol->GetAdvancedMs(), 40u + 4060u);

  PickPage(frame, 2);
  const int updates = frame->GetAnimSetPage()->GetUpdateCount();
  frame->Tick();
  EXPECT_EQ(frame->GetAnimSetPage()->GetUpdateCount(), updates + 1);
  PickPage(frame, 1);
  sNow = 5130;
  frame->Tick();
  EXPECT_EQ(frame->GetStatesPage()->GetAdvancedMs(), 30u);
}

TEST_F(MultiWindowGui, StoredPlaceOffEveryScreenOrTooLargeFallsBack) {
  const struct {
    const char* name;
    const char* attributes;
  } cases[] = {
      {"far off", "posX=\"20000\" posY=\"20000\" width=\"800\" height=\"600\""},
      {"absurd size", "posX=\"10\" posY=\"10\" width=\"99999\" height=\"-5\""},
      {"usable but off this screen", "posX=\"15000\" posY=\"15000\" width=\"16000\" height=\"16000\""},
  };
  if (!MakeWindow()) return;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TiXmlDocument document;
    document.Parse((std::string("<config><MultiWindow ") + c.attributes + "/></config>").c_str());
    mSettings.SetMultiWindowPosition(wxDefaultPosition);
    mSettings.SetMultiWindowSize(wxSize(1024, 768));
    mSettings.LoadTree(document.RootElement());
    mWindow->OpenLibraryEditor();
    CMultiWindow* frame = mWindow->GetMultiWindow();
    ASSERT_NE(frame, nullptr);
    const wxRect screen = wxDisplay(0u).GetGeometry();
    EXPECT_TRUE(screen.Contains(frame->GetPosition()))
        << frame->GetPosition().x << "," << frame->GetPosition().y;
    EXPECT_LE(frame->GetSize().x, screen.width);
    EXPECT_LE(frame->GetSize().y, screen.height);
    EXPECT_GT(frame->GetSize().x, 0);
    frame->Close(true);
    ASSERT_TRUE(PumpUntil([&] { return mWindow->GetMultiWindow() == nullptr; }));
  }
}

}  // namespace
