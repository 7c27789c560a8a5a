// The animation-selector panes over the harbour sample's guard library in the
// running main window: the library editors frame open on the guard template,
// the editor's library manager, and a frame of the test's own over the
// editor that holds the panes under test. Entering the states page opens the
// library, which fills the panes built on the manager.
#pragma once

#include <wx/frame.h>
#include <wx/treectrl.h>

#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "Library_AnimationSelector/ASL_StatesTree.h"
#include "Library_AnimationSelector/AnimationSelectorLibraryWindow.h"
#include "libraryEditorsFixture.h"

namespace lanthorn::test {

class CAslPanesFixture : public CLibraryEditorsFixture {
 protected:
  void TearDown() override {
    ClosePanesFrame();
    CLibraryEditorsFixture::TearDown();
  }

  // The library editors frame on the guard template, once per test.
  void OpenGuardEditor() {
    if (m_editor != nullptr) return;
    m_editor = OpenLibraryEditorWith(MainWindow::ID_EDIT_LIBRARY);
    ASSERT_NE(m_editor, nullptr);
    ASSERT_NO_FATAL_FAILURE(PickTemplate(m_editor, "GuardStates"));
    m_manager = m_editor->GetStatesPage()->GetLibraryManager();
    ASSERT_NE(m_manager, nullptr);
  }
  // The test's frame over the editor; the caller puts the panes into it.
  wxFrame* NewPanesFrame(const char* title, const wxPoint& position, const wxSize& size) {
    m_frame = new wxFrame(m_editor, wxID_ANY, title, position, size);
    return m_frame;
  }
  // Shows the frame, enters the states page (the library opens and fills
  // the panes) and brings the frame in front of the editor, as the user does.
  void ShowPanesFrame() {
    m_frame->Show();
    ASSERT_TRUE(PumpUntil([this] { return m_frame->IsShownOnScreen(); }));
    m_editor->SelectPage(CMultiWindow::kGolPage);
    m_editor->SelectPage(CMultiWindow::kStatesPage);
    ASSERT_TRUE(m_manager->IsLibraryOpen());
    m_frame->Raise();
    EXPECT_TRUE(PumpUntil([this] { return m_frame->IsActive(); })) << "the panes' frame is not in front";
  }
  // Closes the test's frame; done once it is gone.
  void ClosePanesFrame() {
    if (m_frame == nullptr) return;
    wxFrame* frame = m_frame;
    frame->Close(true);
    m_frame = nullptr;
    EXPECT_TRUE(PumpUntil([frame] { return !wxTopLevelWindows.Find(frame); }));
  }
  // The state's item (below the set's, or the root's without a set)
  // selected as a click on it selects it.
  void PickStateIn(CASL_StatesTree* tree, const char* set, const char* state) {
    ASSERT_NE(tree, nullptr);
    const wxTreeItemId parent = set != nullptr ? tree->FindChild(tree->GetRootItem(), set) : tree->GetRootItem();
    const wxTreeItemId item = tree->FindChild(parent, state);
    ASSERT_TRUE(item.IsOk()) << state;
    ASSERT_NO_FATAL_FAILURE(ClickWindowAt(tree, TreeIconPoint(tree, item)));
    ASSERT_TRUE(PumpUntil([&] { return tree->GetSelection() == item; })) << state;
  }

  CMultiWindow* m_editor = nullptr;
  CASL_LibraryManager* m_manager = nullptr;
  wxFrame* m_frame = nullptr;
};

}  // namespace lanthorn::test
