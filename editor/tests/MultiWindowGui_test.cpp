// The library editors frame on a display: its four pages and their menu bars,
// saving the game-objects library with Ctrl+S, the far clipping distance of
// the library camera, closing with the save question, the frame step while
// the focus is in the frame, and the stored place and size. Over a copy of
// the harbour sample under a window manager: the editor opened again after a
// saving close, a library only looked at saved byte for byte, and the
// components editor's save, after which the title follows the unloaded level
// and the solution's file holds nothing of the built-in components file; a
// window manager left on the display gives way to the suite's own.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <tinyxml.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "Library_AnimationSelector/AnimationSelectorLibraryWindow.h"
#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "EditComponentsWindow/CEditComponentsPropertiesGridManager.h"
#include "EditComponentsWindow/CEditComponentsWindow.h"
#include "GOLWindow/GOLPropertiesWindow.h"
#include "openboxSession.h"
#include "GOLWindow/GOLTree.h"
#include "GOLWindow/GOLWindow.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"
#include "MainWindow/AnimSetEditorWindow.h"
#include "MainWindow/AnimTreeWindow.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "MainWindow/CameraProperties.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/MultiWindow.h"
#include "Orvane/MainOrvaneDevice.h"
#include "childProcess.h"
#include "libraryEditorsFixture.h"
#include "mainWindowFixture.h"
#include "modalScript.h"
#include "renderDeviceWindow.h"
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
  EXPECT_EQ(frame->GetStatesPage()->GetLibraryManager()->GetLibraryObject(), object);
  PickPage(frame, 2);
  // Leaving the states page closes its object.
  EXPECT_EQ(frame->GetStatesPage()->GetLibraryManager()->GetLibraryObject(), nullptr);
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

  // The animation-set page's preview advances by the page's own steps, the
  // first by nothing.
  PickPage(frame, 2);
  const CAnimPreview* preview = frame->GetAnimSetPage()->GetPreview();
  const uint64_t animated = preview->GetAnimatedMs();
  frame->Tick();
  EXPECT_EQ(preview->GetAnimatedMs(), animated);
  sNow = 5120;
  frame->Tick();
  EXPECT_EQ(preview->GetAnimatedMs(), animated + 20);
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

// The openbox helpers, under the names this file's suites use.
inline long LibraryEditorsOpenboxOnTheDisplay(const std::filesystem::path& probeFolder) {
  return lanthorn::test::OpenboxOnTheDisplay(probeFolder);
}
inline bool LibraryEditorsProcessState(long pid, char& state, long& parent) {
  return lanthorn::test::OpenboxProcessState(pid, state, parent);
}
inline bool LibraryEditorsOwnOpenboxUp(const std::filesystem::path& probeFolder) {
  return lanthorn::test::OwnOpenboxUp(probeFolder);
}

namespace fs = std::filesystem;
using platform::dialogs::Answer;
constexpr char kSaveLibraryQuestion[] = "Save Game Objects Library?";

// The library editors over a copy of the harbour sample (its solution and
// its day level) in the running main window, under a window manager.
class LibraryEditorsGui : public lanthorn::test::CLibraryEditorsFixture {
 protected:
  // The crate's cargo count as the library file holds it.
  std::string CrateCountInTheFile() const {
    const std::string text = lanthorn::test::ReadAll(ObjectsLibrary());
    const size_t crate = text.find("<object name=\"Crate\"");
    const size_t count = text.find("<p name=\"Count\" value=\"", crate);
    if (crate == std::string::npos || count == std::string::npos) return "";
    const size_t begin = count + 23;
    return text.substr(begin, text.find('"', begin) - begin);
  }
};

// Opened, edited and closed with Yes, the editor opens again from the menu
// and from the tool bar, each time saving what was edited, and exiting the
// editor afterwards asks about the level only.
TEST_F(LibraryEditorsGui, TheLibraryEditorOpensAgainAfterASavingCloseAndExitAsksNoMore) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  const struct {
    const char* how;
    int command;
    long count;
    const char* screenshot;
  } openings[] = {
      {"File > Edit Game Objects Library...", MainWindow::ID_EDIT_LIBRARY, 7, "LibraryEditorsGui_FirstOpening.png"},
      {"File > Edit Game Objects Library... again", MainWindow::ID_EDIT_LIBRARY, 8,
       "LibraryEditorsGui_SecondOpening.png"},
      {"the G.O.L. Editor tool", 6078, 9, "LibraryEditorsGui_ToolOpening.png"},
  };
  ScriptedDialogs dialogs;
  dialogs.answer = Answer::Yes;
  int questions = 0;
  for (const auto& opening : openings) {
    SCOPED_TRACE(opening.how);
    CMultiWindow* frame = OpenLibraryEditorWith(opening.command);
    ASSERT_NE(frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(PickTemplate(frame, "Crate"));
    ASSERT_NO_FATAL_FAILURE(EditRow(frame, "Cargo.Count", wxVariant(opening.count)));
    SaveScreenshot(frame, opening.screenshot);
    ASSERT_NO_FATAL_FAILURE(CloseLibraryEditor(frame));
    EXPECT_EQ(Asked(dialogs, kSaveLibraryQuestion), ++questions);
    EXPECT_EQ(CrateCountInTheFile(), std::to_string(opening.count));
  }

  // Exit: the level holds no edit and the library was saved, so nothing is
  // asked at all.
  dialogs.answer = Answer::No;
  const size_t before = dialogs.boxes.size();
  Command(MainWindow::ID_EXIT);
  EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(mWindow));
  EXPECT_EQ(dialogs.boxes.size(), before);
  EXPECT_EQ(Asked(dialogs, kSaveLibraryQuestion), questions);
}

// Looking at templates is no edit: the library saved after it holds the
// bytes it was read from (the Barrel's Base Id stays -1).
TEST_F(LibraryEditorsGui, LookingAtTemplatesLeavesTheLibraryFileByteForByte) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ScriptedDialogs dialogs;
  dialogs.answer = Answer::Yes;
  // A first save writes the library in the editor's own layout (every value
  // of every component), which the hand-made sample file is not in.
  CMultiWindow* frame = OpenLibraryEditorWith(MainWindow::ID_EDIT_LIBRARY);
  ASSERT_NE(frame, nullptr);
  ASSERT_NO_FATAL_FAILURE(CloseLibraryEditor(frame));
  const std::string before = lanthorn::test::ReadAll(ObjectsLibrary());
  ASSERT_NE(before.find("<object name=\"Barrel\""), std::string::npos);

  frame = OpenLibraryEditorWith(MainWindow::ID_EDIT_LIBRARY);
  ASSERT_NE(frame, nullptr);
  for (const char* name : {"Barrel", "Crate", "Guard", "Barrel"}) ASSERT_NO_FATAL_FAILURE(PickTemplate(frame, name));
  SaveScreenshot(frame, "LibraryEditorsGui_LookingAtBarrel.png");
  ASSERT_NO_FATAL_FAILURE(CloseLibraryEditor(frame));
  ASSERT_EQ(Asked(dialogs, kSaveLibraryQuestion), 2);
  EXPECT_EQ(lanthorn::test::ReadAll(ObjectsLibrary()), before);
}

// A property's deletion answered "No" in the components editor changes
// nothing: the editor is not modified, so leaving it with Cancel neither
// warns about dropped changes nor reloads the solution; answered "Yes" it is.
TEST_F(LibraryEditorsGui, ADeletionAnsweredNoLeavesTheComponentsEditorUnmodified) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ScriptedDialogs dialogs;
  dialogs.answer = Answer::No;
  struct SSeen {
    bool modifiedAfterNo = true;
    bool propertyKept = false;
    bool modifiedAfterYes = false;
  };
  SSeen seen;
  lanthorn::test::CModalScript modal;
  modal.actions.push_back([this, &dialogs, &seen](wxDialog* dialog) {
    auto* editor = dynamic_cast<CEditComponentsWindow*>(dialog);
    ASSERT_NE(editor, nullptr);
    auto* remove = dynamic_cast<wxButton*>(wxWindow::FindWindowByLabel("Delete", dialog));
    ASSERT_NE(remove, nullptr);
    ASSERT_TRUE(PumpUntil([remove] { return remove->IsShownOnScreen(); }));
    const auto pressDelete = [&](const char* row) {
      wxPGProperty* property = editor->GetComponentsGrid()->GetPropertyByName(row);
      ASSERT_NE(property, nullptr) << row;
      editor->ShowRow(property);
      const size_t asked = dialogs.boxes.size();
      const wxRect area = remove->GetScreenRect();
      wxUIActionSimulator mouse;
      mouse.MouseMove(area.GetPosition() + wxPoint(area.width / 2, area.height / 2));
      mouse.MouseClick();
      ASSERT_TRUE(PumpUntil([&] { return dialogs.boxes.size() > asked; })) << "the Delete button asked nothing";
      EXPECT_EQ(dialogs.boxes.back().text, std::string("Are you sure you want to delete the following property: ") +
                                               row + " ?");
    };
    pressDelete("Base.Label");
    seen.modifiedAfterNo = editor->IsModified();
    seen.propertyKept = editor->GetComponentsGrid()->GetPropertyByName("Base.Label") != nullptr;
    SaveScreenshot(dialog, "LibraryEditorsGui_DeletionAnsweredNo.png");
    dialog->EndModal(wxID_CANCEL);
  });
  Command(MainWindow::ID_EDIT_COMPONENTS);
  ASSERT_EQ(modal.titles.size(), 1u);
  EXPECT_FALSE(seen.modifiedAfterNo);
  EXPECT_TRUE(seen.propertyKept);
  EXPECT_EQ(Asked(dialogs, "Canceling changes made in component template requires unloading the solution"), 0);
  EXPECT_TRUE(MainWindow::IsSolutionLoaded()) << Entries();

  // Answered "Yes", the same deletion modifies the editor.
  dialogs.answer = Answer::Yes;
  modal.actions.push_back([&seen](wxDialog* dialog) {
    auto* editor = dynamic_cast<CEditComponentsWindow*>(dialog);
    ASSERT_NE(editor, nullptr);
    wxPGProperty* property = editor->GetComponentsGrid()->GetPropertyByName("Base.Label");
    ASSERT_NE(property, nullptr);
    editor->ShowRow(property);
    editor->DeleteSelected();
    seen.modifiedAfterYes = editor->IsModified();
    EXPECT_EQ(editor->GetComponentsGrid()->GetPropertyByName("Base.Label"), nullptr);
    dialog->EndModal(wxID_CANCEL);
  });
  Command(MainWindow::ID_EDIT_COMPONENTS);
  ASSERT_EQ(modal.titles.size(), 2u);
  EXPECT_TRUE(seen.modifiedAfterYes);
  EXPECT_EQ(Asked(dialogs, "Canceling changes made in component template requires unloading the solution"), 1);
}

// OK in the components editor and its save: the level stays unloaded as the
// editor's question said, the title no longer names it and Ctrl+S asks where
// to save; the solution's components file holds the change and nothing of
// the built-in file (its enums and its header comment).
TEST_F(LibraryEditorsGui, AfterTheComponentsEditorTheTitleAndCtrlSFollowTheUnloadedLevel) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ScriptedDialogs dialogs;
  dialogs.answer = Answer::No;
  dialogs.paths = {ComponentsLibrary().string()};
  lanthorn::test::CModalScript modal;
  modal.actions.push_back([](wxDialog* dialog) {
    auto* editor = dynamic_cast<CEditComponentsWindow*>(dialog);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->AddComponent("Lantern"));
    SaveScreenshot(dialog, "LibraryEditorsGui_ComponentsEditor.png");
    dialog->EndModal(wxID_OK);
  });
  // An edit, so that unloading the level asks about it first.
  CLevelObject* quay = mLevel.GetObjectById(1001);
  ASSERT_NE(quay, nullptr);
  CBaseProperty* label = quay->GetTemplate() != nullptr ? quay->GetTemplate()->FindProperty("Label", "Base") : nullptr;
  ASSERT_NE(label, nullptr);
  label->SetValueString("edited before the components");
  Command(MainWindow::ID_EDIT_COMPONENTS);
  ASSERT_EQ(modal.titles.size(), 1u);
  ASSERT_FALSE(dialogs.boxes.empty());
  EXPECT_EQ(dialogs.boxes[0].text, "Level must be unloaded before changing component templates\nSave File harbour_day.lv?");
  ASSERT_EQ(dialogs.files.size(), 1u);
  EXPECT_EQ(dialogs.files[0].title, "Save component templates file");
  EXPECT_TRUE(MainWindow::IsSolutionLoaded()) << Entries();

  const std::string components = lanthorn::test::ReadAll(ComponentsLibrary());
  EXPECT_NE(components.find("<component name=\"Lantern\""), std::string::npos) << components;
  EXPECT_NE(components.find("Components of the harbour sample"), std::string::npos) << components;
  for (const char* builtin : {"CollisionTypes", "FaceTextures", "The editor's built-in components", "BuiltinBox"})
    EXPECT_EQ(components.find(builtin), std::string::npos) << builtin << "\n" << components;

  // The level is unloaded, and the window says so.
  EXPECT_EQ(mLevel.GetObjects().size(), 1u);
  EXPECT_TRUE(mLevel.GetLevelName().empty());
  EXPECT_EQ(mWindow->GetTitle().Find("harbour_day"), wxNOT_FOUND) << mWindow->GetTitle();
  SaveScreenshot(mWindow, "LibraryEditorsGui_AfterComponentsEditor.png");

  // Ctrl+S on the main window asks for a level file and saves there.
  const fs::path saved = mDir.path() / "after_components.lv";
  dialogs.paths = {saved.string()};
  FocusOn(mWindow->GetLevelWindow(0)->GetCanvas());
  CInputFilter input;
  wxUIActionSimulator keys;
  keys.Char('s', wxMOD_CONTROL);
  EXPECT_TRUE(PumpUntil([&] { return input.keyUps > 0 && dialogs.files.size() == 2; }))
      << "Ctrl+S asked for no file";
  ASSERT_EQ(dialogs.files.size(), 2u);
  EXPECT_EQ(dialogs.files[1].title, "Save Level");
  EXPECT_TRUE(fs::exists(saved)) << Entries();
}

// The states editor's library is the guard template the game-objects page
// shows: its state sets' objects go into their templates when the states
// page is left (and the library closes), on Ctrl+S, before another template
// is shown (which closes the library too) and when the frame closes.
TEST_F(LibraryEditorsGui, TheStatesPageEditsTheGuardsStateSetsAndEveryWayOutCommitsThem) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ScriptedDialogs dialogs;
  dialogs.answer = Answer::No;
  CMultiWindow* frame = OpenLibraryEditorWith(MainWindow::ID_EDIT_LIBRARY);
  ASSERT_NE(frame, nullptr);
  ASSERT_NO_FATAL_FAILURE(PickTemplate(frame, "GuardStates"));
  CLevelObject* guard = frame->GetGolPage()->GetPreviewObject();
  CASL_LibraryManager* states = frame->GetStatesPage()->GetLibraryManager();
  ASSERT_NE(states, nullptr);
  // The template was picked on the game-objects page: no library is open.
  EXPECT_FALSE(states->IsLibraryOpen());
  const auto patrolState = [this] {
    CArrayProperty* array = mObjects.FindTemplate("PatrolStates")->FindProperty("States", "AnimSelector")->AsArrayProperty();
    wxString name;
    array->GetElement(0)->FindProperty("StateName")->GetValueString(name);
    return name;
  };
  // An edit of the patrol set's object, not committed by itself.
  const auto rename = [&](const char* name) {
    CLevelObject* patrol = states->GetStateSetObject(0);
    ASSERT_NE(patrol, guard);
    patrol->GetTemplate()->FindProperty("States", "AnimSelector")->AsArrayProperty()->GetElement(0)
        ->FindProperty("StateName")->SetValueString(name);
  };
  const auto enter = [&] {
    frame->SelectPage(CMultiWindow::kStatesPage);
    ASSERT_EQ(states->GetLibraryObject(), guard);
    ASSERT_EQ(states->GetStateSetCount(), 3);
    wxString name;
    states->GetStateSetName(1, name);
    EXPECT_EQ(name, "AlarmStates");
  };
  ASSERT_NO_FATAL_FAILURE(enter());
  EXPECT_TRUE(states->UsesStateSets());
  SaveScreenshot(frame, "LibraryEditorsGui_StatesPageWithTheGuardsLibrary.png");
  ASSERT_NO_FATAL_FAILURE(rename("Stroll"));
  EXPECT_EQ(patrolState(), "Walk");
  frame->SelectPage(CMultiWindow::kGolPage);
  EXPECT_EQ(patrolState(), "Stroll");
  EXPECT_FALSE(states->IsLibraryOpen());

  ASSERT_NO_FATAL_FAILURE(enter());
  ASSERT_NO_FATAL_FAILURE(rename("March"));
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = 'S';
  key.SetControlDown(true);
  key.SetEventObject(frame);
  frame->GetEventHandler()->ProcessEvent(key);
  EXPECT_EQ(patrolState(), "March");
  EXPECT_TRUE(states->IsLibraryOpen());
  // The saved library holds the edit.
  EXPECT_NE(lanthorn::test::ReadAll(ObjectsLibrary()).find("<p name=\"StateName\" value=\"March\" />"),
            std::string::npos);

  // A template picked while the library is open (the tree's selection
  // changes with the states page shown).
  ASSERT_NO_FATAL_FAILURE(rename("Sneak"));
  ASSERT_NO_FATAL_FAILURE(PickTemplate(frame, "Crate"));
  EXPECT_EQ(patrolState(), "Sneak");
  EXPECT_FALSE(states->IsLibraryOpen());

  frame->SelectPage(CMultiWindow::kGolPage);
  ASSERT_NO_FATAL_FAILURE(PickTemplate(frame, "GuardStates"));
  guard = frame->GetGolPage()->GetPreviewObject();
  ASSERT_NO_FATAL_FAILURE(enter());
  ASSERT_NO_FATAL_FAILURE(rename("Rest"));
  ASSERT_NO_FATAL_FAILURE(CloseLibraryEditor(frame));
  EXPECT_EQ(patrolState(), "Rest");
  EXPECT_EQ(Asked(dialogs, kSaveLibraryQuestion), 1);
  EXPECT_FALSE(CASL_LibraryManager::Exists());
}

// The library's own states live in the game-objects page's object (the
// guard's): the frame's Ctrl+S and its close put an edit of them into the
// library as well as the state sets' objects.
TEST_F(LibraryEditorsGui, CtrlSAndTheCloseCommitTheLibrarysOwnStatesToo) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ScriptedDialogs dialogs;
  dialogs.answer = Answer::No;
  const auto stateName = [](CGameObjectTemplate* guard) {
    wxString name;
    guard->FindProperty("States", "AnimSelector")->AsArrayProperty()->GetElement(0)->FindProperty("StateName")
        ->GetValueString(name);
    return name;
  };
  const struct {
    bool close;
    const char* name;
  } ways[] = {{false, "Nap"}, {true, "Doze"}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.close ? "closed" : "Ctrl+S");
    CMultiWindow* frame = OpenLibraryEditorWith(MainWindow::ID_EDIT_LIBRARY);
    ASSERT_NE(frame, nullptr);
    frame->SelectPage(CMultiWindow::kGolPage);
    ASSERT_NO_FATAL_FAILURE(PickTemplate(frame, "GuardStates"));
    frame->SelectPage(CMultiWindow::kStatesPage);
    CLevelObject* guard = frame->GetGolPage()->GetPreviewObject();
    CASL_LibraryManager* states = frame->GetStatesPage()->GetLibraryManager();
    ASSERT_NE(states, nullptr);
    ASSERT_EQ(states->GetLibraryObject(), guard);
    // An edit of the guard's own first state, not committed by itself.
    guard->GetTemplate()->FindProperty("States", "AnimSelector")->AsArrayProperty()->GetElement(0)
        ->FindProperty("StateName")->SetValueString(way.name);
    ASSERT_NE(stateName(mObjects.FindTemplate("GuardStates")), way.name);
    if (way.close) {
      ASSERT_NO_FATAL_FAILURE(CloseLibraryEditor(frame));
      EXPECT_EQ(stateName(mObjects.FindTemplate("GuardStates")), way.name);
      continue;
    }
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = 'S';
    key.SetControlDown(true);
    key.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(key);
    EXPECT_EQ(stateName(mObjects.FindTemplate("GuardStates")), way.name);
    EXPECT_NE(lanthorn::test::ReadAll(ObjectsLibrary()).find(std::string("<p name=\"StateName\" value=\"") +
                                                               way.name + "\" />"),
              std::string::npos)
        << "the saved library lacks the edit";
    ASSERT_NO_FATAL_FAILURE(CloseLibraryEditor(frame));
  }
}

// Once the suite's window manager has ended, a window is placed and sized as
// without one: the frame borders it told the toolkit are not kept for the
// windows of the tests after it in the process.
TEST_F(LibraryEditorsGui, AfterItsWindowManagerEndsWindowsHaveNoBordersLeft) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ScriptedDialogs dialogs;
  dialogs.answer = Answer::No;
  CMultiWindow* editor = OpenLibraryEditorWith(MainWindow::ID_EDIT_LIBRARY);
  ASSERT_NE(editor, nullptr);
  ASSERT_NO_FATAL_FAILURE(CloseLibraryEditor(editor));
  EndWindowManager();
  wxFrame frame(nullptr, wxID_ANY, "Placed without a window manager", wxPoint(120, 80), wxSize(300, 200));
  new wxStaticText(&frame, wxID_ANY, "Placed without a window manager");
  frame.Show();
  ASSERT_TRUE(PumpUntil([&] { return frame.IsShownOnScreen(); }));
  EXPECT_EQ(frame.GetPosition(), wxPoint(120, 80));
  EXPECT_EQ(frame.GetSize(), wxSize(300, 200));
  EXPECT_EQ(frame.GetClientSize(), wxSize(300, 200));
  SaveScreenshot(&frame, "LibraryEditorsGui_AfterItsWindowManager.png");
}

// A window manager left on the display, as a test process that ended before
// its tear-down leaves it, is not this process's child.
class LibraryEditorsAfterAStrayWindowManagerGui : public LibraryEditorsGui {
 protected:
  void SetUp() override {
    if (platform::dialogs::HasDisplay() && fs::exists("/usr/bin/openbox")) {
      const fs::path folder = mDir.path() / "stray";
      fs::create_directories(folder / "probe");
      // The shell starts openbox in the background, names its process and
      // ends: openbox lives on without this process as its parent.
      lanthorn::test::ChildProcess shell(
          "/bin/sh", {"-c", "/usr/bin/openbox --sm-disable >/dev/null 2>&1 </dev/null & echo $!"}, folder,
          {{"XDG_CONFIG_HOME", folder.string()}, {"HOME", folder.string()}});
      ASSERT_EQ(shell.Wait(lanthorn::test::kGenerousWait), 0) << shell.Stderr();
      mStray = std::atol(shell.Stdout().c_str());
      ASSERT_GT(mStray, 0) << shell.Stdout();
      const auto deadline = std::chrono::steady_clock::now() + lanthorn::test::kGenerousWait;
      while (LibraryEditorsOpenboxOnTheDisplay(folder / "probe") != mStray && StrayRuns() &&
             std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ASSERT_EQ(LibraryEditorsOpenboxOnTheDisplay(folder / "probe"), mStray) << "the stray openbox never took the display";
    }
    LibraryEditorsGui::SetUp();
  }
  void TearDown() override {
    LibraryEditorsGui::TearDown();
    if (mStray > 0 && StrayRuns()) kill(static_cast<pid_t>(mStray), SIGKILL);
  }
  // Whether the stray process still runs (a zombie no longer does).
  bool StrayRuns() const {
    char state = 0;
    long parent = 0;
    return LibraryEditorsProcessState(mStray, state, parent) && state != 'Z';
  }

  long mStray = 0;
};

// The suite's own window manager takes the display from the stray one, which
// ends, and the library editor opens and closes under it.
TEST_F(LibraryEditorsAfterAStrayWindowManagerGui, TheSuitesOwnWindowManagerReplacesOneLeftOnTheDisplay) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ASSERT_GT(mStray, 0);
  EXPECT_TRUE(LibraryEditorsOwnOpenboxUp(mDir.path() / "openbox" / "probe"));
  EXPECT_TRUE(PumpUntil([this] { return !StrayRuns(); })) << "the stray openbox still runs";
  ScriptedDialogs dialogs;
  dialogs.answer = Answer::No;
  CMultiWindow* frame = OpenLibraryEditorWith(MainWindow::ID_EDIT_LIBRARY);
  ASSERT_NE(frame, nullptr);
  SaveScreenshot(frame, "LibraryEditorsGui_AfterAStrayWindowManager.png");
  ASSERT_NO_FATAL_FAILURE(CloseLibraryEditor(frame));
}

}  // namespace
