// The library editors over a copy of the harbour sample in the running main
// window, under a window manager: the solution and its day level open, the
// engine device made, and the steps a user takes to open the editor, pick a
// template, edit a property row and close it again.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include <wx/propgrid/propgrid.h>

#include "GOLWindow/GOLPropertiesWindow.h"
#include "GOLWindow/GOLTree.h"
#include "GOLWindow/GOLWindow.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/MultiWindow.h"
#include "Orvane/MainOrvaneDevice.h"
#include "buildPaths.h"
#include "mainWindowFixture.h"
#include "openboxSession.h"
#include "renderDeviceWindow.h"

namespace lanthorn::test {

// The library editors over a copy of the harbour sample (its solution and
// its day level) in the running main window, under a window manager.
class CLibraryEditorsFixture : public MainWindowFixture {
 protected:
  void SetUp() override {
    if (!MakeWindow()) return;
    std::filesystem::copy(
        std::filesystem::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples",
        mDir.path() / "harbour", std::filesystem::copy_options::recursive);
    StageEngineFiles(mDir.path());
    StageEditorData(mDir.path());
    std::filesystem::current_path(mDir.path());
    StartWindowManager();
    mDevice = std::make_unique<CMainOrvaneDevice>(1, mArgv);
    mWindow->SetSize(0, 0, 1024, 768);
    mWindow->Show();
    ASSERT_TRUE(PumpUntil([this] { return ViewportsOnScreen(); }))
        << "the frame is shown: " << mWindow->IsShown() << ", on the screen: " << mWindow->IsShownOnScreen();
    ASSERT_EQ(mWindow->InitViewports(), 0) << Entries();
    ASSERT_TRUE(mSolution.Open(wxString::FromUTF8((Sample() / "harbour.lvs").string()))) << Entries();
    ScriptedDialogs dialogs;
    dialogs.paths = {Level().string()};
    Command(MainWindow::ID_OPEN_LEVEL);
    ASSERT_GT(mLevel.GetObjects().size(), 1u) << Entries();
    // The load titles the program's main window, which this one is not.
    mWindow->SetTitle(mLevel.BuildWindowTitle());
  }
  void TearDown() override {
    mSelection.ClearSelection();
    mLevel.ClearLevel();
    if (mWindow != nullptr && !wxTheApp->IsScheduledForDestruction(mWindow)) {
      delete mWindow;
    } else if (mWindow != nullptr) {
      // Exit scheduled the window's end: the toolkit's idle time ends it.
      PumpUntil([this] { return !wxTheApp->IsScheduledForDestruction(mWindow); });
    }
    mWindow = nullptr;
    YieldToToolkit();
    mDevice.reset();
    EndWindowManager();
  }

  // The window manager is gone before the next test starts its own, and
  // the toolkit is told frame borders of nothing again
  // (COpenboxSession::End).
  void EndWindowManager() {
    mWindowManager.End(mDir.path() / "borders",
                       [this](const std::function<bool()>& done) { return PumpUntil(done); });
  }

  // Openbox on the test's display, as users run the editor
  // (COpenboxSession::Start).
  void StartWindowManager() { ASSERT_NO_FATAL_FAILURE(mWindowManager.Start(mDir.path() / "openbox")); }

  std::filesystem::path Sample() const { return mDir.path() / "harbour"; }
  std::filesystem::path Level() const { return Sample() / "levels" / "harbour_day.lv"; }
  std::filesystem::path ObjectsLibrary() const { return Sample() / "libraries" / "harbour_objects.xml"; }
  std::filesystem::path ComponentsLibrary() const {
    return Sample() / "libraries" / "harbour_components.xml";
  }

  // A menu or tool command of the main window, as a click on it sends it.
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(mWindow);
    mWindow->ProcessWindowEvent(event);
  }

  // The library editor the command opened, once it is on the screen.
  CMultiWindow* OpenLibraryEditorWith(int command) {
    Command(command);
    CMultiWindow* frame = mWindow->GetMultiWindow();
    EXPECT_NE(frame, nullptr) << "command " << command << " opened no library editor";
    if (frame == nullptr) return nullptr;
    EXPECT_TRUE(PumpUntil([frame] { return frame->IsShownOnScreen(); }));
    return frame;
  }
  // The template's item selected in the editor's tree, as a click selects it.
  void PickTemplate(CMultiWindow* frame, const char* name) {
    GOLTree* tree = frame->GetGolPage()->GetTree();
    const wxTreeItemId item = tree->FindItem(tree->GetRootItem(), name);
    ASSERT_TRUE(item.IsOk()) << name;
    tree->EnsureVisible(item);
    tree->SelectItem(item);
    ASSERT_TRUE(PumpUntil([&] {
      CLevelObject* preview = frame->GetGolPage()->GetPreviewObject();
      return preview != nullptr && preview->GetTemplate() != nullptr &&
             preview->GetTemplate()->GetName() == name;
    })) << name;
  }
  // A row of the property pane given a new value, as the grid reports an edit.
  static void EditRow(CMultiWindow* frame, const char* row, const wxVariant& value) {
    CGOLPropertiesGrid* page = frame->GetGolPage()->GetPropertyPane()->GetManager()->GetCurrentPage();
    ASSERT_NE(page, nullptr);
    wxPGProperty* property = page->GetPropertyByName(row);
    ASSERT_NE(property, nullptr) << row;
    property->SetValue(value);
    wxPropertyGridEvent changed(wxEVT_PG_CHANGED);
    changed.SetPropertyGrid(page->GetGrid());
    changed.SetProperty(property);
    page->OnPropertyGridChanged(changed);
  }
  // Closes the editor as its title bar's close button does; done once the
  // main window has let go of it.
  void CloseLibraryEditor(CMultiWindow* frame) {
    frame->Close(false);
    ASSERT_TRUE(PumpUntil([this] { return mWindow->GetMultiWindow() == nullptr; }))
        << "the main window still holds the library editor";
    ASSERT_TRUE(PumpUntil([frame] { return !wxTopLevelWindows.Find(frame); })) << "the editor's frame stayed";
  }
  static int Asked(const ScriptedDialogs& dialogs, const char* text) {
    int count = 0;
    for (const auto& box : dialogs.boxes) count += box.text == text;
    return count;
  }
  char mArg0[9] = "lanthorn";
  char* mArgv[2] = {mArg0, nullptr};
  std::unique_ptr<CMainOrvaneDevice> mDevice;
  COpenboxSession mWindowManager;
};

}  // namespace lanthorn::test
