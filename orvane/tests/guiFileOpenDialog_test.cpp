// The file-open dialog over the engine's file system in a test folder:
// choosing folders and files in its list, walking into a folder, OK,
// Cancel and the close button, the wheel, its frame, and folders holding
// entries it cannot read.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "gui/CGUIFileOpenDialog.h"
#include "guiEnvironmentTestSupport.h"
#include "orvane/io/CTbxFileSystem.h"
#include "testSupport.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;
using test::CProbePtr;
using test::mouseEvent;

// Counts the texts it is asked to draw.
class CCountingFont : public IGUIFont {
 public:
  // Every call adds one whatever the text, so a test can prove that a caption was drawn but not
  // which one.
  void draw(const wchar_t*, const core::rect<s32>&, video::SColor, bool, bool, const core::rect<s32>*) override {
    ++Draws;
  }
  // The same size for any text, so layout that measures a caption never depends on a real font.
  core::dimension2d<u32> getDimension(const wchar_t*) const override { return core::dimension2d<u32>(8, 14); }
  s32 getCharacterIndexAt(const wchar_t*, s32) const override { return -1; }
  int Draws = 0;
};

// Each test gets a fresh folder, environment and recording parent. The order of the members
// matters as well as the constructor's, since they are destroyed in reverse after the destructor's
// body.
class GUIFileOpenDialogTest : public ::testing::Test {
 protected:
  // The folder is filled and made the working directory before any dialog opens, because a new
  // dialog lists the working directory.
  GUIFileOpenDialogTest() {
    std::filesystem::create_directory(mFolder.path() / "levels");
    std::ofstream(mFolder.path() / "levels" / "harbour.lv") << "<level/>";
    std::ofstream(mFolder.path() / "readme.txt") << "fixture";
    mFileSystem->changeWorkingDirectoryTo(mFolder.path().string().c_str());
    // Only a pointer to the member is handed over, so the destructor sets it back to null before
    // mGlobals goes away.
    tbx::SetGlobals(&mGlobals);
    // The centred rectangle that the first test expects follows from this size.
    mDriver->onResize(core::dimension2d<s32>(640, 480));
    mEnvironment = new CGUIEnvironment(mFileSystem.get(), mDriver.get(), nullptr);
    // The probe covers the whole screen and records the GUI events that reach it, which is how the
    // tests see what a dialog sends to its parent.
    mParent = new test::CProbe(mEnvironment.get(), mEnvironment.get(), -1, Rect(0, 0, 640, 480));
    os::setTime(10000);
  }
  // The probe was built on the environment's raw pointer, so it is released first. The working
  // directory is moved back here, before the members go and the temporary folder is removed.
  ~GUIFileOpenDialogTest() override {
    mParent = nullptr;
    mEnvironment = nullptr;
    tbx::SetGlobals(nullptr);
    // The file system keeps one working directory for the whole process.
    mFileSystem->changeWorkingDirectoryTo(mPreviousDirectory.c_str());
  }

  // The returned pointer holds its own reference, so a test can still ask a dialog for its parent
  // after the dialog has been removed from the tree.
  boost::intrusive_ptr<CGUIFileOpenDialog> open(const wchar_t* title = L"Open level") {
    return static_cast<CGUIFileOpenDialog*>(mEnvironment->addFileOpenDialog(title, false, mParent.get()).get());
  }
  void send(const tbx::CoreEvent& event) { mEnvironment->OnEvent(event); }
  // Press and release fall on the same point. They go through the environment, which has to find
  // the element under the pointer itself.
  void click(const core::position2d<s32>& p) {
    send(mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, static_cast<s16>(p.X), static_cast<s16>(p.Y)));
    send(mouseEvent(tbx::IET_MOUSE_BTN_UP, 0, static_cast<s16>(p.X), static_cast<s16>(p.Y)));
  }
  void clickButton(const IGUIButtonPtr& button) { click(button->getAbsoluteRect().getCenter()); }
  // Clicks the list's entry of that name; false when it is not listed.
  bool clickEntry(const boost::intrusive_ptr<CGUIFileOpenDialog>& dialog, const wchar_t* name) {
    // The row is worked out from the index alone, so the entry has to be in view and the list not
    // scrolled.
    const IGUIListBoxPtr& box = dialog->getFileBox();
    for (u32 i = 0; i < box->getItemCount(); ++i) {
      if (std::wstring(box->getListItem(i)) != name) continue;
      const s32 h = static_cast<CGUIListBox*>(box.get())->getItemHeight();
      const Rect r = box->getAbsoluteRect();
      // Aims at the middle of the row, below a one-pixel border. With rows 16 high, entry 2 is
      // clicked at 1 + 32 + 8 = 41 pixels below the top of the list.
      click(core::position2d<s32>(r.UpperLeftCorner.X + 20, r.UpperLeftCorner.Y + 1 + s32(i) * h + h / 2));
      return true;
    }
    return false;
  }
  // Counts over the whole life of the probe, so a test that opens several dialogs must compare
  // with an earlier count.
  int sent(s32 kind) const {
    const std::vector<s32> kinds = mParent->guiKinds();
    return static_cast<int>(std::count(kinds.begin(), kinds.end(), kind));
  }
  // The names are copied into strings, so they compare by content and stay valid when a click
  // refills the list.
  std::vector<std::wstring> entries(const boost::intrusive_ptr<CGUIFileOpenDialog>& dialog) const {
    std::vector<std::wstring> names;
    for (u32 i = 0; i < dialog->getFileBox()->getItemCount(); ++i) names.emplace_back(dialog->getFileBox()->getListItem(i));
    return names;
  }

  // Declared first and so destroyed last, after everything that may still use the folder.
  lanthorn::test::ScopedTempDir mFolder{"lanthorn-file-dialog"};
  io::IFileSystemPtr mFileSystem{new io::CTbxFileSystem()};
  // Read from mFileSystem, so it must be declared after it. It runs before the constructor's body
  // changes the directory.
  std::string mPreviousDirectory = mFileSystem->getWorkingDirectory();
  tbx::Globals mGlobals;
  boost::intrusive_ptr<test::CGUIRecordingDriver> mDriver{new test::CGUIRecordingDriver()};
  boost::intrusive_ptr<CGUIEnvironment> mEnvironment;
  CProbePtr mParent;
};

TEST_F(GUIFileOpenDialogTest, ANewDialogIsCentredAndListsTheWorkingDirectoryFoldersFirst) {
  const auto dialog = open();
  // A dialog of 350 by 250 in 640 by 480: (640 - 350) / 2 = 145 and (480 - 250) / 2 = 115.
  EXPECT_EQ(dialog->getRelativeRect(), Rect(145, 115, 495, 365));
  EXPECT_STREQ(dialog->getFileName(), L"");
  EXPECT_EQ(entries(dialog), (std::vector<std::wstring>{L"levels", L"readme.txt"}));
  const std::string folder = mFolder.path().string();
  // Widening byte by byte matches only while the temporary path is plain ASCII.
  EXPECT_EQ(std::wstring(dialog->getPathText()->getText()), std::wstring(folder.begin(), folder.end()));
  EXPECT_STREQ(dialog->getTypeName(), "fileOpenDialog");
}

// One click only selects a folder. OK then has no file name to accept, so the dialog stays under
// its parent and sends nothing.
TEST_F(GUIFileOpenDialogTest, ADirectoryThenOkLeavesTheNameEmptyAndTheDialogOpen) {
  const auto dialog = open();
  ASSERT_TRUE(clickEntry(dialog, L"levels"));
  EXPECT_STREQ(dialog->getFileName(), L"");
  clickButton(dialog->getOkButton());
  EXPECT_EQ(dialog->getParent(), mParent.get());
  EXPECT_EQ(sent(EGEK_DIALOG_ACCEPTED), 0);
}

TEST_F(GUIFileOpenDialogTest, SelectedAgainOnADirectoryListsItAndShowsItsPath) {
  const auto dialog = open();
  ASSERT_TRUE(clickEntry(dialog, L"levels"));
  // The second click lands on the entry that is already selected, and that is what walks into the
  // folder.
  ASSERT_TRUE(clickEntry(dialog, L"levels"));
  EXPECT_EQ(entries(dialog), std::vector<std::wstring>{L"harbour.lv"});
  const std::wstring path(dialog->getPathText()->getText());
  EXPECT_NE(path.find(L"levels"), std::wstring::npos) << std::string(path.begin(), path.end());
  EXPECT_STREQ(dialog->getFileName(), L"");
}

TEST_F(GUIFileOpenDialogTest, SelectedAgainOnAFileSetsTheNameSendsNothingThenOkSendsAcceptedAndCloses) {
  const auto dialog = open();
  ASSERT_TRUE(clickEntry(dialog, L"levels"));
  ASSERT_TRUE(clickEntry(dialog, L"levels"));
  ASSERT_TRUE(clickEntry(dialog, L"harbour.lv"));
  ASSERT_TRUE(clickEntry(dialog, L"harbour.lv"));
  // The name is the full path and not just the entry's text, since the list has moved into the
  // subfolder.
  const std::string expected = (mFolder.path() / "levels" / "harbour.lv").string();
  EXPECT_EQ(std::wstring(dialog->getFileName()), std::wstring(expected.begin(), expected.end()));
  EXPECT_EQ(sent(EGEK_DIALOG_ACCEPTED), 0);
  EXPECT_EQ(dialog->getParent(), mParent.get());
  clickButton(dialog->getOkButton());
  EXPECT_EQ(sent(EGEK_DIALOG_ACCEPTED), 1);
  EXPECT_EQ(dialog->getParent(), nullptr);
}

TEST_F(GUIFileOpenDialogTest, CancelAndTheCloseButtonSendCancelledAndRemoveIt) {
  for (const bool closeButton : {false, true}) {
    const auto dialog = open();
    // The probe keeps the events of the first round, so the second round expects a total of two.
    const int before = sent(EGEK_DIALOG_CANCELLED);
    clickButton(closeButton ? dialog->getCloseButton() : dialog->getCancelButton());
    EXPECT_EQ(sent(EGEK_DIALOG_CANCELLED), before + 1) << closeButton;
    EXPECT_EQ(dialog->getParent(), nullptr) << closeButton;
  }
  EXPECT_EQ(sent(EGEK_DIALOG_ACCEPTED), 0);
}

TEST_F(GUIFileOpenDialogTest, AModalDialogCancelledTakesItsScreenWithIt) {
  {
    // The handle ends with this block, leaving the tree as the owner of the dialog and its modal
    // screen.
    IGUIFileOpenDialogPtr dialog = mEnvironment->addFileOpenDialog(L"Open", true);
    ASSERT_EQ(dialog->getParent()->getType(), EGUIET_MODAL_SCREEN);
  }
  // The screen was added after the probe, so it is the last child. This raw pointer must not be
  // used once Cancel has removed the dialog.
  auto* dialog = static_cast<CGUIFileOpenDialog*>(mEnvironment->getChildren().back()->getChildren().front().get());
  clickButton(dialog->getCancelButton());
  EXPECT_EQ(mEnvironment->getChildren().size(), 1u) << "only the parent probe is left";
}

TEST_F(GUIFileOpenDialogTest, TheWheelScrollsTheList) {
  // With the two entries from the fixture this makes 32 rows, more than the list can show.
  for (int i = 0; i < 30; ++i) std::ofstream(mFolder.path() / ("tile" + std::to_string(i) + ".terr")) << i;
  const auto dialog = open();
  auto* box = static_cast<CGUIListBox*>(dialog->getFileBox().get());
  ASSERT_TRUE(box->getScrollBar()->isVisible());
  tbx::MouseEvent wheel = mouseEvent(tbx::IET_MOUSE_WHEEL, -1, 400, 140);
  wheel.mWheelDelta = -2.0f;
  dialog->OnEvent(wheel);
  // Two notches down from the top move the bar by ten each.
  EXPECT_EQ(box->getScrollBar()->getPos(), 20);
}

TEST_F(GUIFileOpenDialogTest, AnEmptyCaptionDrawsOnlyTheBackgroundAndTheChildren) {
  boost::intrusive_ptr<CCountingFont> titleFont(new CCountingFont());
  // The caption font is replaced by the counting one, so a count of zero means that no caption was
  // drawn.
  mEnvironment->getSkin()->setFont(titleFont, EGDF_WINDOW);
  const auto untitled = open(nullptr);
  untitled->draw();
  EXPECT_EQ(titleFont->Draws, 0);
  untitled->setText(L"Open level");
  untitled->draw();
  EXPECT_EQ(titleFont->Draws, 1);
}

TEST_F(GUIFileOpenDialogTest, UnreadableAndVanishingEntriesAreListedAsFarAsTheyCanBe) {
  std::filesystem::create_directory(mFolder.path() / "locked");
  // A process with root rights can read the folder all the same, so the names checked below leave
  // it out.
  std::filesystem::permissions(mFolder.path() / "locked", std::filesystem::perms::none);
  std::filesystem::create_symlink(mFolder.path() / "gone", mFolder.path() / "dangling");
  std::ofstream(mFolder.path() / "vanishing.lv") << "x";
  const auto dialog = open();
  const std::vector<std::wstring> names = entries(dialog);
  for (const wchar_t* name : {L"levels", L"readme.txt", L"vanishing.lv"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << std::wstring(name).size();
  // The list was filled when the dialog opened. The deleted file therefore keeps its row and can
  // still be chosen by name.
  std::filesystem::remove(mFolder.path() / "vanishing.lv");
  ASSERT_TRUE(clickEntry(dialog, L"vanishing.lv"));
  ASSERT_TRUE(clickEntry(dialog, L"vanishing.lv"));
  EXPECT_NE(std::wstring(dialog->getFileName()).find(L"vanishing.lv"), std::wstring::npos);
  // A folder that cannot be read lists nothing and leaves the dialog working.
  if (clickEntry(dialog, L"locked") && clickEntry(dialog, L"locked")) clickButton(dialog->getCancelButton());
  // The rights come back before the fixture ends, or removing the temporary folder could fail.
  std::filesystem::permissions(mFolder.path() / "locked", std::filesystem::perms::owner_all);
  // Cancel is clicked only if both clicks found the locked folder, so a count of one also shows
  // that it was listed.
  EXPECT_EQ(sent(EGEK_DIALOG_CANCELLED), 1);
}

TEST_F(GUIFileOpenDialogTest, TheSendersPostNothingWithoutAParent) {
  // Built directly and not through the environment, so no element receives its events. Both
  // senders must cope with a null parent.
  boost::intrusive_ptr<CGUIFileOpenDialog> dialog(new CGUIFileOpenDialog(L"Loose", mEnvironment.get(), nullptr, 1));
  dialog->sendSelectedEvent();
  dialog->sendCancelEvent();
  EXPECT_EQ(dialog->getRelativeRect().getWidth(), CGUIFileOpenDialog::WIDTH);
  EXPECT_TRUE(mParent->guiKinds().empty());
}

}  // namespace
}  // namespace orvane::gui
