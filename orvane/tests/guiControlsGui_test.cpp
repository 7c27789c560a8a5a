// The GUI's controls on a real window of the engine device under a window
// manager: a window of controls made by the add operations, saved and read
// back from a GUI file, clicked and dragged through the framework's event
// manager (the road the device registers the environment on), a message box
// answered with Return, the file-open dialog over a test folder, and the
// colour dialog with its ring. Each frame is read back and saved as a
// screenshot.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "buildPaths.h"
#include "glIsolatedRun.h"
#include "glWindowSupport.h"
#include "guiWindowTestSupport.h"
#include "gui/CGUIColorSelectDialog.h"
#include "gui/CGUIComboBox.h"
#include "gui/CGUIContextMenu.h"
#include "gui/CGUIEditBox.h"
#include "gui/CGUIFileOpenDialog.h"
#include "gui/CGUIScrollBar.h"
#include "gui/CGUISpinBox.h"
#include "gui/CGUITabControl.h"
#include "orvane/gui/GUIEvent.h"
#include "orvane/gui/IGUIButton.h"
#include "orvane/gui/IGUICheckBox.h"
#include "orvane/gui/IGUIColorSelectDialog.h"
#include "orvane/gui/IGUIComboBox.h"
#include "orvane/gui/IGUIContextMenu.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUIImage.h"
#include "orvane/gui/IGUIInOutFader.h"
#include "orvane/gui/IGUIListBox.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/gui/IGUIScrollBar.h"
#include "orvane/gui/IGUITabControl.h"
#include "orvane/gui/IGUIToolBar.h"
#include "orvane/gui/IGUIWindow.h"
#include "orvane/io/IFileSystem.h"
#include "orvane/video/CTextureManager.h"
#include "platform/clipboard.h"
#include "testSupport.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;
using Point = core::position2d<s32>;
using video::SColor;
using video::test::CGLWindowWorld;

using test::CControlsOpenbox;
using test::CGuiEventLog;
using test::CONTROLS_CLEAR;
using test::drawControlsFrame;
using test::drawnIn;
using test::kControlsHeight;
using test::kControlsWidth;
using test::rgbAt;
using test::rgbOf;
using test::runOnManagedWindow;
using test::sendControlsCharacter;
using test::sendKey;
using test::sendMouse;


TEST(GUIControlsGui, AWindowOfControlsReadFromAGUIFileIsClickedAndDraggedThroughTheEventManager) {
  // The body runs inside a lambda, so a failed ASSERT returns from the lambda and not from the
  // TEST itself. The same goes for the other tests here.
  runOnManagedWindow([](CGLWindowWorld&, video::COpenGLDriver& driver, IGUIEnvironment* environment) {
    // A picture of two colours: orange above, blue below.
    video::CImagePtr image = new video::CImage(video::EPF_B8G8R8A8, 64, 64);
    auto* texels = static_cast<u8*>(image->getData());
    // The bytes lie in the order blue, green, red, alpha: 00 80 FF reads back as 0xFF8000 and E0
    // 60 20 as 0x2060E0. The first 32 * 64 texels are the upper 32 rows, so the change of colour
    // falls at half the height.
    for (u32 i = 0; i < 64 * 64; ++i) {
      const u8 orange[4] = {0x00, 0x80, 0xFF, 0xFF}, blue[4] = {0xE0, 0x60, 0x20, 0xFF};
      std::memcpy(texels + 4 * i, i < 32 * 64 ? orange : blue, 4);
    }
    const video::ITexturePtr picture = driver.getTextureManager()->addTexture("harbour-picture", image);
    ASSERT_TRUE(picture);

    {
      // The children's rectangles are relative to the window: the button at (20, 40) in a window
      // at (40, 40) covers (60, 80) to (160, 110) on the screen. The block ends before the save,
      // so the test holds no pointers of its own to the elements that clear() removes.
      IGUIWindowPtr window = environment->addWindow(Rect(40, 40, 360, 280), false, L"Harbour tools", nullptr, 10);
      environment->addButton(Rect(20, 40, 120, 70), window.get(), 11, L"Bake");
      environment->addCheckBox(true, Rect(20, 85, 200, 105), window.get(), 12, L"Snap to grid");
      IGUIScrollBarPtr bar = environment->addScrollBar(true, Rect(20, 120, 300, 136), window.get(), 13);
      bar->setPos(40);
      environment->addImage(picture.get(), core::position2d<s32>(220, 150), false, window.get(), 14);
    }
    lanthorn::test::ScopedTempDir folder("lanthorn-gui-controls");
    const std::string file = (folder.path() / "controls.xml").string();
    ASSERT_TRUE(environment->saveGUI(file.c_str()));
    // With the tree empty before the load, the elements found below can only come from the file.
    environment->clear();
    ASSERT_TRUE(environment->getChildren().empty());
    ASSERT_TRUE(environment->loadGUI(file.c_str()));

    // The pointers returned by findElementById last only for their statement. The raw ones stay
    // valid because the environment's tree holds the elements, so they must not be used after
    // another clear(). A missing id or a wrong kind ends as null and is caught by the ASSERT
    // below.
    auto* window = dynamic_cast<IGUIWindow*>(environment->findElementById(10).get());
    auto* button = dynamic_cast<IGUIButton*>(environment->findElementById(11).get());
    auto* box = dynamic_cast<IGUICheckBox*>(environment->findElementById(12).get());
    auto* bar = dynamic_cast<IGUIScrollBar*>(environment->findElementById(13).get());
    auto* shown = dynamic_cast<IGUIImage*>(environment->findElementById(14).get());
    ASSERT_TRUE(window && button && box && bar && shown) << "every kind comes back from the file";
    EXPECT_STREQ(window->getText(), L"Harbour tools");
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(bar->getPos(), 40);
    // A GUI file keeps no texture (its attributes are written without the
    // driver's textures): the picture is given again.
    shown->setImage(picture);

    const std::vector<u32> before = drawControlsFrame(driver, environment, "GUIControlsGui.WindowOfControls.ppm");
    // The picture's two halves at the image's place: (260, 190) and (260, 230).
    EXPECT_EQ(rgbAt(before, 280, 200), 0xFF8000u);
    // Row 240 is 50 rows into the picture and so past its middle at 32, while row 200 is only 10
    // rows in.
    EXPECT_EQ(rgbAt(before, 280, 240), 0x2060E0u);
    // The button covers 100 x 30, or 3000 pixels; the bound leaves room for its caption and edges
    // to vary.
    EXPECT_GT(drawnIn(before, Rect(60, 80, 160, 110)), 2000) << "the button's pane";
    EXPECT_EQ(rgbAt(before, 500, 400), rgbOf(CONTROLS_CLEAR));

    // The log is made only now, after the load and the first frame, right before the input whose
    // events are counted.
    CGuiEventLog events;
    // (110, 95) is the middle of the button's screen rectangle.
    sendMouse(tbx::IET_MOUSE_MOVED, 110, 95);
    sendMouse(tbx::IET_MOUSE_BTN_DOWN, 110, 95);
    sendMouse(tbx::IET_MOUSE_BTN_UP, 110, 95);
    EXPECT_EQ(events.count(EGEK_BUTTON_CLICKED), 1);

    // The title bar, dragged 200 right and 150 down in steps.
    sendMouse(tbx::IET_MOUSE_MOVED, 200, 48);
    sendMouse(tbx::IET_MOUSE_BTN_DOWN, 200, 48);
    // Ten steps of (20, 15) lead from (200, 48) to (400, 198), where the button is let go. The
    // window must follow by the same (200, 150), which takes (40, 40) to (240, 190).
    for (s32 step = 1; step <= 10; ++step) sendMouse(tbx::IET_MOUSE_MOVED, 200 + 20 * step, 48 + 15 * step);
    sendMouse(tbx::IET_MOUSE_BTN_UP, 400, 198);
    EXPECT_EQ(window->getAbsoluteRect(), Rect(240, 190, 560, 430));
    const std::vector<u32> after = drawControlsFrame(driver, environment, "GUIControlsGui.WindowDragged.ppm");
    EXPECT_EQ(rgbAt(after, 100, 100), rgbOf(CONTROLS_CLEAR)) << "where the window was";
    // This is the pixel checked at (280, 200) before the drag, moved by (200, 150).
    EXPECT_EQ(rgbAt(after, 480, 350), 0xFF8000u) << "the picture moved with its window";
    // The rectangle leaves out a margin of 10 around the window and holds 300 x 220, or 66000
    // pixels.
    EXPECT_GT(drawnIn(after, Rect(250, 200, 550, 420)), 40000);
  });
}

TEST(GUIControlsGui, AModalMessageBoxShowsItsTextAndReturnAnswersIt) {
  runOnManagedWindow([](CGLWindowWorld&, video::COpenGLDriver& driver, IGUIEnvironment* environment) {
    CGuiEventLog events;
    IGUIWindowPtr box = environment->addMessageBox(L"Lanthorn", L"The level was saved.", true, 1 | 2);
    ASSERT_TRUE(box);
    // The rectangle is copied while the box exists, because it is needed again for the last frame,
    // when the box is gone.
    const Rect area = box->getAbsoluteRect();
    // The test gives up its own reference before the box is answered, so it does not keep the box
    // alive past its removal from the environment.
    box = nullptr;
    const std::vector<u32> pixels = drawControlsFrame(driver, environment, "GUIControlsGui.MessageBox.ppm");
    EXPECT_GT(drawnIn(pixels, area), area.getArea() * 9 / 10) << "the box's background and buttons";
    // A corner away from the box keeps the clear colour, so the modal screen behind the box does
    // not paint over the window.
    EXPECT_EQ(rgbAt(pixels, 5, 5), rgbOf(CONTROLS_CLEAR));

    // No click comes before the key, so the box has to take Return in the state in which it
    // opened.
    sendKey(tbx::IET_KEY_PRESSED, 55);
    sendKey(tbx::IET_KEY_RELEASED, 55);
    EXPECT_EQ(events.count(EGEK_MESSAGEBOX_OK), 1);
    EXPECT_TRUE(environment->getChildren().empty()) << "the box and its modal screen are gone";
    const std::vector<u32> gone = drawControlsFrame(driver, environment, "GUIControlsGui.MessageBoxAnswered.ppm");
    EXPECT_EQ(drawnIn(gone, area), 0);
  });
}

TEST(GUIControlsGui, TheFileOpenDialogListsATestFolderAndOpensAFileInAFolder) {
  runOnManagedWindow([](CGLWindowWorld&, video::COpenGLDriver& driver, IGUIEnvironment* environment) {
    lanthorn::test::ScopedTempDir folder("lanthorn-gui-files");
    // The folder has to exist before the next line, since an output stream does not create
    // directories and would fail without a word.
    std::filesystem::create_directory(folder.path() / "levels");
    // The stream is a temporary that closes at the end of the statement, so the file is on disk
    // before the dialog reads the folder. The loop below relies on the same.
    std::ofstream(folder.path() / "levels" / "harbour.lv") << "<level/>";
    for (const char* name : {"quay.lv", "lighthouse.lv", "readme.txt", "tiles.terr"})
      std::ofstream(folder.path() / name) << name;
    io::IFileSystem* files = environment->getFileSystem();
    // The working directory is changed before the dialog is made, as the dialog is given no folder
    // and lists the current one.
    files->changeWorkingDirectoryTo(folder.path().string().c_str());

    CGuiEventLog events;
    IGUIFileOpenDialogPtr opened = environment->addFileOpenDialog(L"Open level", true);
    ASSERT_TRUE(opened);
    auto* dialog = static_cast<CGUIFileOpenDialog*>(opened.get());
    // Four files and the folder "levels" make five, so an entry leading to the parent folder is
    // not among them.
    ASSERT_EQ(dialog->getFileBox()->getItemCount(), 5u);
    const Rect area = dialog->getAbsoluteRect();
    const std::vector<u32> pixels = drawControlsFrame(driver, environment, "GUIControlsGui.FileOpenDialog.ppm");
    EXPECT_GT(drawnIn(pixels, area), area.getArea() * 9 / 10);
    // The list's texts: dark glyphs on its light background.
    const Rect list = dialog->getFileBox()->getAbsoluteRect();
    // Shifting by 16 leaves the red channel, and a value below 60 counts as ink. The frame is left
    // out by starting 2 pixels in, and 88 rows of the list are scanned.
    int ink = 0;
    for (s32 y = list.UpperLeftCorner.Y + 2; y < list.UpperLeftCorner.Y + 90; ++y)
      for (s32 x = list.UpperLeftCorner.X + 2; x < list.LowerRightCorner.X - 2; ++x)
        if ((rgbAt(pixels, x, y) >> 16) < 60) ++ink;
    EXPECT_GT(ink, 100) << "five entries' names";

    // Double selection walks into "levels", then picks the level; OK sends it.
    const s32 h = static_cast<CGUIListBox*>(dialog->getFileBox().get())->getItemHeight();
    // The 1 skips the list's top border and h / 2 aims at the middle of the row. With rows 16
    // high, item 1 would be clicked 1 + 16 + 8 = 25 pixels below the list's top. The list's
    // rectangle was read once, which holds as long as the dialog is not moved.
    const auto clickItem = [&](u32 index) {
      const s32 x = list.UpperLeftCorner.X + 30, y = list.UpperLeftCorner.Y + 1 + s32(index) * h + h / 2;
      sendMouse(tbx::IET_MOUSE_MOVED, x, y);
      sendMouse(tbx::IET_MOUSE_BTN_DOWN, x, y);
      sendMouse(tbx::IET_MOUSE_BTN_UP, x, y);
    };
    // The first click selects the row and the second, on the row already selected, acts on it.
    // This works only if the folder stands at index 0, before the files.
    clickItem(0);
    clickItem(0);
    // Only "harbour.lv" lies in the folder, so a count of one shows that the list was filled anew.
    ASSERT_EQ(dialog->getFileBox()->getItemCount(), 1u);
    clickItem(0);
    clickItem(0);
    // Only the file's name is searched for, since the path in front of it depends on the temporary
    // folder.
    EXPECT_NE(std::wstring(dialog->getFileName()).find(L"harbour.lv"), std::wstring::npos);
    drawControlsFrame(driver, environment, "GUIControlsGui.FileOpenDialogInAFolder.ppm");
    // The button's middle is taken as a plain point before the reference is dropped. From the
    // click on, neither the dialog nor its button may be touched.
    const core::position2d<s32> ok = dialog->getOkButton()->getAbsoluteRect().getCenter();
    opened = nullptr;
    sendMouse(tbx::IET_MOUSE_MOVED, ok.X, ok.Y);
    sendMouse(tbx::IET_MOUSE_BTN_DOWN, ok.X, ok.Y);
    sendMouse(tbx::IET_MOUSE_BTN_UP, ok.X, ok.Y);
    EXPECT_EQ(events.count(EGEK_DIALOG_ACCEPTED), 1);
    EXPECT_TRUE(environment->getChildren().empty());
  });
}

TEST(GUIControlsGui, AListBoxOfTenItemsIsClickedAndSearchedByTypedLetters) {
  runOnManagedWindow([](CGLWindowWorld&, video::COpenGLDriver& driver, IGUIEnvironment* environment) {
    lanthorn::test::ScopedTempDir folder("lanthorn-gui-list");
    const std::string file = (folder.path() / "list.xml").string();
    {
      // The list is made, saved and cleared inside this block, and its pointer goes at the closing
      // brace. The load that follows therefore starts without the old list.
      IGUIListBoxPtr list = environment->addListBox(Rect(40, 40, 240, 400), nullptr, 20, true);
      for (const wchar_t* name : {L"anchor", L"barrel", L"buoy", L"crane", L"dock", L"ferry", L"harbour",
                                  L"lighthouse", L"quay", L"tug"})
        list->addItem(name);
      ASSERT_TRUE(environment->saveGUI(file.c_str()));
      environment->clear();
    }
    ASSERT_TRUE(environment->loadGUI(file.c_str()));
    auto* list = dynamic_cast<IGUIListBox*>(environment->findElementById(20).get());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItemCount(), 10u);
    EXPECT_STREQ(list->getListItem(9), L"tug");

    CGuiEventLog events;
    const s32 rowHeight = static_cast<CGUIListBox*>(list)->getItemHeight();
    ASSERT_GT(rowHeight, 0);
    // Here 40 is the list's top and 1 its border. With rows 16 high, row 3 would be aimed at 40 +
    // 1 + 48 + 8 = 97.
    const auto rowCentre = [&](s32 index) { return 40 + 1 + index * rowHeight + rowHeight / 2; };
    sendMouse(tbx::IET_MOUSE_MOVED, 120, rowCentre(3));
    sendMouse(tbx::IET_MOUSE_BTN_DOWN, 120, rowCentre(3));
    sendMouse(tbx::IET_MOUSE_BTN_UP, 120, rowCentre(3));
    EXPECT_EQ(list->getSelected(), 3);
    // The letters below are sent without a target, so they reach the list only if it has the
    // focus.
    EXPECT_EQ(environment->getFocus().get(), list) << "the click focuses the list for typing";
    // "l" then "i" in quick succession: the engine clock of the device
    // moves on its own, so only the order is pinned here.
    sendControlsCharacter(L'l');
    sendControlsCharacter(L'i');
    EXPECT_EQ(list->getSelected(), 7);
    // One change comes from the click and one from the first letter; the second letter selects
    // nothing new and sends nothing.
    EXPECT_EQ(events.count(EGEK_LISTBOX_CHANGED), 2);

    const std::vector<u32> pixels = drawControlsFrame(driver, environment, "GUIControlsGui.ListBoxOfTenItems.ppm");
    // The skin's highlight is translucent: the bar is it blended over the
    // list's background, which shows below the items.
    const SColor highlight = environment->getSkin()->getColor(EGDC_HIGH_LIGHT);
    // Row 12 lies below the ten items, and x = 230 is close to the list's right edge at 240, away
    // from the short texts. Both samples are taken in this column, so they differ only by the
    // highlight.
    const u32 background = rgbAt(pixels, 230, rowCentre(12));
    const u32 bar = rgbAt(pixels, 230, rowCentre(7));
    for (const u32 shift : {16u, 8u, 0u}) {
      // Each channel is mixed as (h * alpha + b * (255 - alpha)) / 255. With h = 10, b = 255 and
      // alpha = 128 this is (1280 + 32385) / 255 = 132. The driver may round differently, hence
      // the tolerance of 2.
      const u32 h = (rgbOf(highlight) >> shift) & 0xFF, b = (background >> shift) & 0xFF;
      const s32 expected = static_cast<s32>((h * highlight.getAlpha() + b * (255 - highlight.getAlpha())) / 255);
      EXPECT_NEAR(static_cast<s32>((bar >> shift) & 0xFF), expected, 2) << "the selected row's bar, channel " << shift;
    }
    EXPECT_EQ(rgbAt(pixels, 230, rowCentre(3)), background) << "the clicked row is no longer selected";
    int ink = 0;
    // Each pixel is compared with the one at x = 230 in its own row and not with a fixed
    // background. In this way the highlight bar does not count as text.
    for (s32 y = 42; y < 40 + 10 * rowHeight; ++y)
      for (s32 x = 44; x < 200; ++x)
        if (rgbAt(pixels, x, y) != rgbAt(pixels, 230, y)) ++ink;
    EXPECT_GT(ink, 300) << "ten items' texts";
  });
}

// A key as the device hands it on: code, character and modifiers (Control
// is bit 0, Shift bit 2).
void sendEditKey(s32 key, wchar_t c = 0, s32 modifiers = 0) {
  // Only the press is sent, without a release. Typed letters go with key code 0 and their
  // character; command keys go with a code and no character.
  tbx::KeyboardEvent event(tbx::IET_KEY_PRESSED);
  event.mKeyCode = key;
  // The event carries 16 bits of the character, so a character above 0xFFFF would lose its upper
  // part. The tests send plain ASCII.
  event.mChar = static_cast<u16>(c);
  event.mModifiers = modifiers;
  tbx::GetEventManager()->SendEvent(event);
}

// Pixels of the rectangle within 3 of the colour on every channel.
int pixelsNear(const std::vector<u32>& pixels, const Rect& r, u32 rgb) {
  // The right and lower edges are outside, so a rectangle of 1 x 1 tests a single pixel and gives
  // 0 or 1.
  int n = 0;
  for (s32 y = r.UpperLeftCorner.Y; y < r.LowerRightCorner.Y; ++y)
    for (s32 x = r.UpperLeftCorner.X; x < r.LowerRightCorner.X; ++x) {
      const u32 p = rgbAt(pixels, x, y);
      // The channels are compared one by one: 0x7CFC00 is near 0x7FFF00, as red and green are off
      // by 3 each, while 0x7BFF00 is not, as red is off by 4.
      bool near = true;
      for (const u32 shift : {16u, 8u, 0u})
        near = near && std::abs(static_cast<s32>((p >> shift) & 0xFF) - static_cast<s32>((rgb >> shift) & 0xFF)) <= 3;
      n += near;
    }
  return n;
}

TEST(GUIControlsGui, TextTypedIntoAnEditBoxIsSelectedAndCopiedAndAMultiLineSelectionShows) {
  runOnManagedWindow([](CGLWindowWorld&, video::COpenGLDriver& driver, IGUIEnvironment* environment) {
    platform::clipboard::SetText("");
    lanthorn::test::ScopedTempDir folder("lanthorn-gui-edit");
    const std::string file = (folder.path() / "edit.xml").string();
    {
      IGUIEditBoxPtr line = environment->addEditBox(L"", Rect(40, 40, 300, 70), true, nullptr, 30);
      IGUIEditBoxPtr notes = environment->addEditBox(L"", Rect(40, 100, 400, 300), true, nullptr, 31);
      // The mode is set before the save, so that the box made by the load shows whether the file
      // keeps it.
      notes->setMultiLine(true);
      notes->setTextAlignment(EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
      ASSERT_TRUE(environment->saveGUI(file.c_str()));
      environment->clear();
    }
    ASSERT_TRUE(environment->loadGUI(file.c_str()));
    auto* line = dynamic_cast<CGUIEditBox*>(environment->findElementById(30).get());
    auto* notes = dynamic_cast<CGUIEditBox*>(environment->findElementById(31).get());
    ASSERT_TRUE(line && notes) << "both boxes come back from the file";
    EXPECT_TRUE(notes->isMultiLineEnabled());

    // A click focuses the box; "abc" typed, Shift+Left, Ctrl+C.
    sendMouse(tbx::IET_MOUSE_MOVED, 100, 55);
    sendMouse(tbx::IET_MOUSE_BTN_DOWN, 100, 55);
    sendMouse(tbx::IET_MOUSE_BTN_UP, 100, 55);
    ASSERT_EQ(environment->getFocus().get(), line);
    for (const wchar_t c : {L'a', L'b', L'c'}) sendEditKey(0, c);
    EXPECT_STREQ(line->getText(), L"abc");
    // Key 39 with Shift moves the caret from 3 to 2 and leaves the selection's start where it was.
    sendEditKey(39, 0, 4);
    // Key 12 with Control copies the text between the two marks, which is the one character from 2
    // to 3.
    sendEditKey(12, 0, 1);
    std::string copied;
    ASSERT_TRUE(platform::clipboard::GetText(copied));
    EXPECT_EQ(copied, "c");
    // The start is larger than the end because the marks keep the direction of the selection. Code
    // that reads them has to put them in order first.
    EXPECT_EQ(line->getMarkStart(), 3);
    EXPECT_EQ(line->getMarkEnd(), 2);

    // Three lines in the second box, broken by Return; Shift+Left and
    // Shift+Up twice from the end select from the first line's tenth
    // character to the end.
    sendMouse(tbx::IET_MOUSE_MOVED, 200, 200);
    sendMouse(tbx::IET_MOUSE_BTN_DOWN, 200, 200);
    sendMouse(tbx::IET_MOUSE_BTN_UP, 200, 200);
    ASSERT_EQ(environment->getFocus().get(), notes);
    for (const wchar_t* text : {L"Harbour lights", L"Quay three", L"Lighthouse"}) {
      // Return goes before a line and not after it, and the first line is told by its "H". Two
      // breaks make three lines, without an empty one at the end.
      if (text[0] != L'H') sendEditKey(55);
      for (const wchar_t* c = text; *c; ++c) sendEditKey(0, *c);
    }
    ASSERT_EQ(notes->getLines().size(), 3u);
    // The lines are 14, 10 and 10 characters long and each break counts as one, so they start at
    // 0, 15 and 26 and the text ends at 36. Shift+Left goes to 35, which is column 9 of the last
    // line. Going up keeps the column: 15 + 9 = 24, then 0 + 9 = 9.
    sendEditKey(39, 0, 4);
    sendEditKey(36, 0, 4);
    sendEditKey(36, 0, 4);
    EXPECT_EQ(notes->getMarkStart(), 36);
    EXPECT_EQ(notes->getMarkEnd(), 9);
    const std::vector<u32> pixels = drawControlsFrame(driver, environment, "GUIControlsGui.MultiLineEditBoxSelection.ppm");

    const IGUISkinPtr skin = environment->getSkin();
    const SColor highlight = skin->getColor(EGDC_HIGH_LIGHT);
    // The skin's highlight is translucent over the pane's background, read
    // where no line reaches.
    const u32 window = rgbAt(pixels, 390, 290);
    EXPECT_NE(window, rgbOf(CONTROLS_CLEAR)) << "the pane";
    // The expected colour is put together channel by channel, each mixed in whole numbers and
    // shifted back into its place.
    u32 blended = 0;
    for (const u32 shift : {16u, 8u, 0u}) {
      const u32 h = (rgbOf(highlight) >> shift) & 0xFF, b = (window >> shift) & 0xFF;
      blended |= ((h * highlight.getAlpha() + b * (255 - highlight.getAlpha())) / 255) << shift;
    }
    const Rect inside = notes->getFrameRect();
    EXPECT_GT(pixelsNear(pixels, inside, blended), 300) << "the highlight over three lines";
    // The first box lost the focus to the second, and its own selection must not be painted in the
    // meantime.
    EXPECT_EQ(pixelsNear(pixels, line->getAbsoluteRect(), blended), 0) << "the unfocused box shows no selection";
  });
}

TEST(GUIControlsGui, ASpinBoxStepsByItsButtonsAndShowsThem) {
  runOnManagedWindow([](CGLWindowWorld&, video::COpenGLDriver& driver, IGUIEnvironment* environment) {
    IGUISpinBoxPtr spin = environment->addSpinBox(L"1", Rect(60, 60, 220, 90), nullptr, 32);
    ASSERT_TRUE(spin);
    // The decimals decide the text that is compared below: the value 3 has to read "3.00".
    spin->setDecimalPlaces(2);
    spin->setRange(0.f, 3.f);
    spin->setStepSize(0.75f);
    auto* box = static_cast<CGUISpinBox*>(spin.get());
    CGuiEventLog events;
    // The button's middle is read once, since the spin box stays where it is between the clicks.
    const core::position2d<s32> up = box->getUpButton()->getAbsoluteRect().getCenter();
    for (int i = 0; i < 3; ++i) {
      sendMouse(tbx::IET_MOUSE_MOVED, up.X, up.Y);
      sendMouse(tbx::IET_MOUSE_BTN_DOWN, up.X, up.Y);
      sendMouse(tbx::IET_MOUSE_BTN_UP, up.X, up.Y);
    }
    // The third step would give 3.25, which the range cuts to 3.
    EXPECT_STREQ(spin->getText(), L"3.00") << "1 + 0.75 + 0.75 and then the maximum";
    // The step that is cut short still changes the value, from 2.5 to 3, and so sends its event
    // like the two before.
    EXPECT_EQ(events.count(EGEK_SPINBOX_CHANGED), 3);
    const core::position2d<s32> down = box->getDownButton()->getAbsoluteRect().getCenter();
    sendMouse(tbx::IET_MOUSE_MOVED, down.X, down.Y);
    sendMouse(tbx::IET_MOUSE_BTN_DOWN, down.X, down.Y);
    sendMouse(tbx::IET_MOUSE_BTN_UP, down.X, down.Y);
    // One step down starts from the limited value: 3 - 0.75 = 2.25. Had 3.25 been kept inside, the
    // result would be 2.50.
    EXPECT_STREQ(spin->getText(), L"2.25");

    const std::vector<u32> pixels = drawControlsFrame(driver, environment, "GUIControlsGui.SpinBox.ppm");
    for (const IGUIButtonPtr& button : {box->getUpButton(), box->getDownButton()}) {
      const Rect r = button->getAbsoluteRect();
      EXPECT_GT(drawnIn(pixels, r), r.getArea() * 9 / 10) << "the button's pane";
      // A pixel 3 in from the corner gives the face's own colour. Pixels that differ from it by
      // more than the tolerance must then belong to the arrow or the edges.
      const u32 face = rgbAt(pixels, r.UpperLeftCorner.X + 3, r.UpperLeftCorner.Y + 3);
      EXPECT_GT(r.getArea() - pixelsNear(pixels, r, face), 6) << "its arrow and edges";
    }
    const Rect edit = spin->getEditBox()->getAbsoluteRect();
    int ink = 0;
    // The margin of 3 keeps the box's frame out of the count, so what differs from the window
    // colour is the text.
    for (s32 y = edit.UpperLeftCorner.Y + 3; y < edit.LowerRightCorner.Y - 3; ++y)
      for (s32 x = edit.UpperLeftCorner.X + 3; x < edit.LowerRightCorner.X - 3; ++x)
        if (rgbAt(pixels, x, y) != rgbOf(environment->getSkin()->getColor(EGDC_WINDOW))) ++ink;
    EXPECT_GT(ink, 20) << "the value's text";
    EXPECT_EQ(rgbAt(pixels, 400, 300), rgbOf(CONTROLS_CLEAR));
  });
}

TEST(GUIControlsGui, AToolBarOfTwoButtonsAndAFinishedFadeOutReachTheWindow) {
  runOnManagedWindow([](CGLWindowWorld&, video::COpenGLDriver& driver, IGUIEnvironment* environment) {
    video::CImagePtr image = new video::CImage(video::EPF_B8G8R8A8, 16, 16);
    auto* texels = static_cast<u8*>(image->getData());
    for (u32 i = 0; i < 16 * 16; ++i) {
      // In the order blue, green, red this is read back as 0x30C020, the value expected in the
      // middle of each button.
      const u8 green[4] = {0x20, 0xC0, 0x30, 0xFF};
      std::memcpy(texels + 4 * i, green, 4);
    }
    const video::ITexturePtr icon = driver.getTextureManager()->addTexture("tool-icon", image);
    ASSERT_TRUE(icon);
    IGUIToolBarPtr tools = environment->addToolbar();
    const IGUIButtonPtr move = tools->addButton(1, nullptr, L"Move", icon);
    const IGUIButtonPtr rotate = tools->addButton(2, nullptr, L"Rotate", icon);
    const Rect bar = tools->getAbsoluteRect();
    // The bar was given neither a parent nor a size, and takes the whole width of the window.
    EXPECT_EQ(bar.getWidth(), kControlsWidth);

    const Rect covered(400, 300, 600, 450);
    IGUIInOutFaderPtr fader = environment->addInOutFader(&covered);
    fader->setColor(SColor(255, 200, 0, 0));
    // A duration of 0 ends the fade at once, so the frame does not depend on the time that passes
    // before it is drawn. The red of 200 is read back as 0xC8.
    fader->fadeOut(0);

    CGuiEventLog events;
    const core::position2d<s32> at = rotate->getAbsoluteRect().getCenter();
    sendMouse(tbx::IET_MOUSE_MOVED, at.X, at.Y);
    sendMouse(tbx::IET_MOUSE_BTN_DOWN, at.X, at.Y);
    sendMouse(tbx::IET_MOUSE_BTN_UP, at.X, at.Y);
    EXPECT_EQ(events.count(EGEK_BUTTON_CLICKED), 1);

    const std::vector<u32> pixels = drawControlsFrame(driver, environment, "GUIControlsGui.ToolBarAndFader.ppm");
    // The icon is opaque, so the middle of the button shows its colour without any mixing.
    for (const IGUIButtonPtr& button : {move, rotate}) {
      const core::position2d<s32> c = button->getAbsoluteRect().getCenter();
      EXPECT_EQ(rgbAt(pixels, c.X, c.Y), 0x30C020u) << "the icon in its button";
    }
    // The count starts 100 pixels from the left, so that the bar is also measured away from its
    // buttons, and expects nine tenths of the remaining area.
    EXPECT_GT(drawnIn(pixels, Rect(bar.UpperLeftCorner.X + 100, bar.UpperLeftCorner.Y, bar.LowerRightCorner.X,
                                   bar.LowerRightCorner.Y)),
              (kControlsWidth - 100) * bar.getHeight() * 9 / 10)
        << "the bar's pane across the window";
    EXPECT_EQ(rgbAt(pixels, 500, 380), 0xC80000u) << "the fade-out ends opaque";
    // The faded rectangle begins at x = 400, so this point to its left has to stay clear.
    EXPECT_EQ(rgbAt(pixels, 300, 380), rgbOf(CONTROLS_CLEAR));
  });
}

TEST(GUIControlsGui, AMenuBarATabControlAndAComboBoxReadFromAGUIFileOpenSwitchAndChooseUnderTheMouse) {
  runOnManagedWindow([](CGLWindowWorld&, video::COpenGLDriver& driver, IGUIEnvironment* environment) {
    // Seven captions do not fit a control 300 pixels wide, which is what brings up the scroll
    // buttons checked after the load.
    const wchar_t* const pages[] = {L"Terrain", L"Lights", L"Sounds", L"Paths", L"Waves", L"Scripts", L"Cameras"};
    const SColor terrainColour(255, 30, 90, 200), lightsColour(255, 220, 160, 30);
    {
      IGUIContextMenuPtr bar = environment->addMenu(nullptr, 30);
      // The last argument asks for a sub-menu, so getSubMenu(0) below has something to return.
      // "Help" is added without one.
      bar->addItem(L"File", 31, true, true);
      bar->addItem(L"Help", 32);
      IGUIContextMenuPtr fileMenu = bar->getSubMenu(0);
      fileMenu->addItem(L"Recent levels", 42, true, true);
      fileMenu->addSeparator();
      fileMenu->addItem(L"Quit", 43);
      fileMenu->getSubMenu(0)->addItem(L"harbour.lv", 51);
      fileMenu->getSubMenu(0)->addItem(L"quay.lv", 52);
      IGUITabControlPtr tabs = environment->addTabControl(Rect(20, 60, 320, 260), nullptr, true, true, 70);
      for (const wchar_t* caption : pages) tabs->addTab(caption);
      // Only the first two pages get a colour of their own, as they are the two that are shown and
      // read back.
      for (s32 i = 0; i < 2; ++i) {
        tabs->getTab(i)->setDrawBackground(true);
        tabs->getTab(i)->setBackgroundColor(i == 0 ? terrainColour : lightsColour);
      }
      IGUIComboBoxPtr box = environment->addComboBox(Rect(360, 60, 600, 84), nullptr, 80);
      box->addItem(L"Night over the harbour");
      box->addItem(L"Dawn at the quay");
    }
    lanthorn::test::ScopedTempDir folder("lanthorn-gui-menus");
    const std::string file = (folder.path() / "menus.xml").string();
    ASSERT_TRUE(environment->saveGUI(file.c_str()));
    environment->clear();
    ASSERT_TRUE(environment->loadGUI(file.c_str()));

    auto* bar = dynamic_cast<CGUIContextMenu*>(environment->findElementById(30).get());
    auto* tabs = dynamic_cast<CGUITabControl*>(environment->findElementById(70).get());
    auto* box = dynamic_cast<CGUIComboBox*>(environment->findElementById(80).get());
    ASSERT_TRUE(bar && tabs && box) << "every kind comes back from the file";
    // A menu bar and a context menu both pass the cast to CGUIContextMenu, so only the type code
    // tells that the file gave back a bar.
    ASSERT_EQ(bar->getType(), EGUIET_MENU);
    ASSERT_EQ(bar->getItemCount(), 2u) << "the file keeps every item";
    EXPECT_STREQ(bar->getItemText(1), L"Help");
    auto* fileMenu = dynamic_cast<CGUIContextMenu*>(bar->getSubMenu(0).get());
    ASSERT_NE(fileMenu, nullptr) << "the saved sub-menu attached itself to its title";
    ASSERT_EQ(fileMenu->getItemCount(), 3u);
    // The separator takes up index 1 like any other item, which puts "Quit" at index 2.
    EXPECT_TRUE(fileMenu->getItems()[1].IsSeparator);
    EXPECT_STREQ(fileMenu->getItemText(2), L"Quit");
    auto* recent = dynamic_cast<CGUIContextMenu*>(fileMenu->getSubMenu(0).get());
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->getItemCount(), 2u);
    ASSERT_EQ(tabs->getTabCount(), 7);
    EXPECT_EQ(tabs->getActiveTab(), 0);
    EXPECT_TRUE(tabs->areScrollButtonsVisible()) << "seven pages overflow the row";
    ASSERT_EQ(box->getItemCount(), 2u);
    EXPECT_STREQ(box->getItem(1), L"Dawn at the quay");
    EXPECT_EQ(box->getSelected(), 0);
    // The field starts empty, so the choice below shows.
    box->setSelected(-1);
    // Without a focused control, the first frame shows the three controls at rest, and the empty
    // field can be compared with the later frames.
    environment->setFocus(nullptr);

    const std::vector<u32> first = drawControlsFrame(driver, environment, "GUIControlsGui.MenuBarTabsAndComboBox.ppm");
    const Rect barArea = bar->getAbsoluteRect();
    EXPECT_EQ(barArea.getWidth(), kControlsWidth);
    EXPECT_GT(drawnIn(first, Rect(100, barArea.UpperLeftCorner.Y, 600, barArea.LowerRightCorner.Y)),
              500 * barArea.getHeight() * 9 / 10)
        << "the bar across the window";
    const Rect page = tabs->getTab(0)->getAbsoluteRect();
    // The point lies well inside the page and is used again after the switch. The two pages differ
    // there in nothing but their background colour.
    const core::position2d<s32> inPage(page.UpperLeftCorner.X + 150, page.UpperLeftCorner.Y + 120);
    EXPECT_EQ(rgbAt(first, inPage.X, inPage.Y), rgbOf(terrainColour)) << "the first page";
    const Rect scroll = tabs->getScrollRightButton()->getAbsoluteRect();
    EXPECT_GT(drawnIn(first, scroll), scroll.getArea() / 2) << "the scroll buttons";

    CGuiEventLog events;
    // The pointer is moved first, so the element under it is known before the button goes down.
    const auto click = [](core::position2d<s32> at) {
      sendMouse(tbx::IET_MOUSE_MOVED, at.X, at.Y);
      sendMouse(tbx::IET_MOUSE_BTN_DOWN, at.X, at.Y);
      sendMouse(tbx::IET_MOUSE_BTN_UP, at.X, at.Y);
    };
    // The hover rectangle is worked out from the menu's present absolute rectangle. For that
    // reason a sub-menu is asked only once it has been opened.
    const auto middle = [](const CGUIContextMenu* menu, u32 index) {
      return menu->getItemHoverRect(menu->getItems()[index], menu->getAbsoluteRect()).getCenter();
    };

    // The menu: a click on the title opens it, hovering "Recent levels"
    // opens its menu, and a click there chooses "harbour.lv".
    click(middle(bar, 0));
    ASSERT_TRUE(fileMenu->isVisible());
    const core::position2d<s32> recentItem = middle(fileMenu, 0);
    // A move without a press is enough to open the inner menu.
    sendMouse(tbx::IET_MOUSE_MOVED, recentItem.X, recentItem.Y);
    ASSERT_TRUE(recent->isVisible());
    const core::position2d<s32> harbour = middle(recent, 0);
    sendMouse(tbx::IET_MOUSE_MOVED, harbour.X, harbour.Y);
    EXPECT_EQ(recent->getSelectedItem(), 0);
    // The frame is taken while both menus are open, since the click that follows closes them.
    const std::vector<u32> open = drawControlsFrame(driver, environment, "GUIControlsGui.OpenMenuWithSubMenu.ppm");
    const Rect fileArea = fileMenu->getAbsoluteRect(), recentArea = recent->getAbsoluteRect();
    EXPECT_GT(drawnIn(open, fileArea), fileArea.getArea() * 9 / 10) << "the open menu over the tab control";
    EXPECT_GT(drawnIn(open, recentArea), recentArea.getArea() * 9 / 10);
    // The highlighted item's bar: the skin's highlight over the menu pane.
    EXPECT_NE(rgbAt(open, recentArea.UpperLeftCorner.X + 8, harbour.Y),
              rgbAt(open, recentArea.UpperLeftCorner.X + 8, recentArea.LowerRightCorner.Y - 2));
    sendMouse(tbx::IET_MOUSE_BTN_DOWN, harbour.X, harbour.Y);
    sendMouse(tbx::IET_MOUSE_BTN_UP, harbour.X, harbour.Y);
    // Of the press and the release together, only one choice may be reported.
    EXPECT_EQ(events.count(EGEK_MENU_ITEM_SELECTED), 1);
    EXPECT_FALSE(fileMenu->isVisible()) << "the choice closed the menus";
    EXPECT_FALSE(recent->isVisible());

    // The second tab's button shows its page.
    const IGUIFontPtr font = environment->getSkin()->getFont();
    // A tab's button is as wide as its caption in the skin's font plus the padding, so the place
    // to click is worked out instead of fixed.
    const s32 width0 = static_cast<s32>(font->getDimension(pages[0]).Width) + tabs->getTabWidthPadding();
    const s32 width1 = static_cast<s32>(font->getDimension(pages[1]).Width) + tabs->getTabWidthPadding();
    const Rect control = tabs->getAbsoluteRect();
    // The 2 is the distance from the control's corner. With buttons 60 and 50 wide, the click
    // would fall 2 + 60 + 25 = 87 pixels from the left, in the middle of the second one.
    click(core::position2d<s32>(control.UpperLeftCorner.X + 2 + width0 + width1 / 2, control.UpperLeftCorner.Y + 2 + 16));
    EXPECT_EQ(tabs->getActiveTab(), 1);
    EXPECT_EQ(events.count(EGEK_TAB_CHANGED), 1);
    const std::vector<u32> switched = drawControlsFrame(driver, environment, "GUIControlsGui.TabControlSecondPage.ppm");
    EXPECT_EQ(rgbAt(switched, inPage.X, inPage.Y), rgbOf(lightsColour)) << "the second page";

    // The combo box opens below its field and its item is chosen.
    const Rect field = box->getTextField()->getAbsoluteRect();
    // The background is sampled 2 pixels from the field's right edge, clear of the 140 columns in
    // which text is counted. The count is therefore 0 for an empty field, whatever colour the skin
    // gives it.
    const auto ink = [&](const std::vector<u32>& pixels) {
      const u32 background = rgbAt(pixels, field.LowerRightCorner.X - 2, field.getCenter().Y);
      int n = 0;
      for (s32 y = field.UpperLeftCorner.Y + 1; y < field.LowerRightCorner.Y - 1; ++y)
        for (s32 x = field.UpperLeftCorner.X + 1; x < field.UpperLeftCorner.X + 140; ++x)
          if (rgbAt(pixels, x, y) != background) ++n;
      return n;
    };
    EXPECT_EQ(ink(first), 0) << "an empty field";
    click(box->getDropDownButton()->getAbsoluteRect().getCenter());
    // The list exists only while the box is open; after the choice the pointer is expected to be
    // null again. Its rectangle and row height are therefore read before the click.
    ASSERT_TRUE(box->getPopUpList());
    const Rect list = box->getPopUpList()->getAbsoluteRect();
    EXPECT_EQ(list.UpperLeftCorner.Y, box->getAbsoluteRect().LowerRightCorner.Y);
    const std::vector<u32> dropped = drawControlsFrame(driver, environment, "GUIControlsGui.OpenComboBox.ppm");
    EXPECT_GT(drawnIn(dropped, list), list.getArea() * 3 / 4) << "the list below the field";
    const s32 row = box->getPopUpList()->getItemHeight();
    // Half a row and the border of 1 lead to the middle of the first item.
    click(core::position2d<s32>(list.UpperLeftCorner.X + 30, list.UpperLeftCorner.Y + row / 2 + 1));
    EXPECT_EQ(box->getSelected(), 0);
    EXPECT_FALSE(box->getPopUpList());
    EXPECT_EQ(events.count(EGEK_COMBO_BOX_CHANGED), 1);
    const std::vector<u32> chosen = drawControlsFrame(driver, environment, "GUIControlsGui.ComboBoxChosen.ppm");
    EXPECT_GT(ink(chosen), 100) << "the chosen item's text in the field";
  });
}

// A press, the pointer moved in steps and a release, through the event
// manager.
void dragMouse(core::position2d<s32> from, core::position2d<s32> to) {
  // The multiplication comes before the division, so the last step lands exactly on the target.
  // From 200 to 140, step 3 gives 200 - 180 / 8 = 178 and step 8 gives 140. The release then
  // happens where the last move ended.
  sendMouse(tbx::IET_MOUSE_MOVED, from.X, from.Y);
  sendMouse(tbx::IET_MOUSE_BTN_DOWN, from.X, from.Y);
  for (s32 step = 1; step <= 8; ++step)
    sendMouse(tbx::IET_MOUSE_MOVED, from.X + (to.X - from.X) * step / 8, from.Y + (to.Y - from.Y) * step / 8);
  sendMouse(tbx::IET_MOUSE_BTN_UP, to.X, to.Y);
}

void clickMouse(core::position2d<s32> at) {
  // Press and release fall on the same point, so a control sees a click and not a drag.
  sendMouse(tbx::IET_MOUSE_MOVED, at.X, at.Y);
  sendMouse(tbx::IET_MOUSE_BTN_DOWN, at.X, at.Y);
  sendMouse(tbx::IET_MOUSE_BTN_UP, at.X, at.Y);
}

TEST(GUIControlsGui, TheColourDialogShowsItsRingAndHandsBackTheRowsDraggedClickedAndTyped) {
  runOnManagedWindow([](CGLWindowWorld&, video::COpenGLDriver& driver, IGUIEnvironment* environment) {
    CGuiEventLog events;
    IGUIColorSelectDialogPtr opened = environment->addColorSelectDialog(L"Lamp colour", true);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->getParent()->getType(), EGUIET_MODAL_SCREEN);
    auto* dialog = static_cast<CGUIColorSelectDialog*>(opened.get());
    // This reference is held to the end of the test and is compared again with the ring of the
    // dialog read from the file.
    const video::ITexturePtr ring = dialog->getRingTexture();
    ASSERT_TRUE(ring) << "the ring painted into the texture manager";
    EXPECT_EQ(driver.getTextureManager()->getTexture("#colorring"), ring);
    const Rect area = dialog->getAbsoluteRect();
    // The dialog measures 350 x 300, and (640 - 350) / 2 = 145 and (480 - 300) / 2 = 90 give its
    // corner.
    EXPECT_EQ(area, Rect(145, 90, 495, 390)) << "centred in 640 x 480";

    const std::vector<u32> shown = drawControlsFrame(driver, environment, "GUIControlsGui.ColourDialog.ppm");
    EXPECT_GT(drawnIn(shown, area), area.getArea() * 9 / 10);
    // The ring of 128 at (20, 20): its centre at (64, 64) of it, the
    // radius 60. Red above the centre, a green-yellow (127, 255, 0) to its
    // right, and inside half the radius the dialog's own background.
    const core::position2d<s32> centre = dialog->getRingImage()->getAbsoluteRect().UpperLeftCorner + Point(64, 64);
    // The sampled points are 45 pixels from the centre, halfway between the ring's inner edge at
    // 30 and its outer edge at 60, where neither edge blends in. Each rectangle is a single pixel,
    // so the count must be 1.
    EXPECT_EQ(pixelsNear(shown, Rect(centre.X, centre.Y - 45, centre.X + 1, centre.Y - 44), 0xFF0000u), 1);
    EXPECT_EQ(pixelsNear(shown, Rect(centre.X + 45, centre.Y, centre.X + 46, centre.Y + 1), 0x7FFF00u), 1);
    // The dialog drawn without its ring: what the ring's transparent
    // pixels leave to be seen.
    dialog->getRingImage()->setVisible(false);
    const std::vector<u32> bare = drawControlsFrame(driver, environment, "GUIControlsGui.ColourDialogWithoutRing.ppm");
    dialog->getRingImage()->setVisible(true);
    EXPECT_EQ(rgbAt(shown, centre.X, centre.Y), rgbAt(bare, centre.X, centre.Y));
    // The offset (20, -10) is about 22.4 pixels from the centre, and 22.4 / 60 is less than half
    // the radius, so the ring must be transparent there.
    EXPECT_EQ(rgbAt(shown, centre.X + 20, centre.Y - 10), rgbAt(bare, centre.X + 20, centre.Y - 10)) << "t about 0.37";
    int hues = 0;
    // The square of 121 x 121 around the centre takes in the whole ring. Pixels that differ
    // between the two frames are counted, so the dialog's own background drops out.
    for (s32 y = centre.Y - 60; y <= centre.Y + 60; ++y)
      for (s32 x = centre.X - 60; x <= centre.X + 60; ++x) hues += rgbAt(shown, x, y) != rgbAt(bare, x, y);
    // The band from half the radius to the whole, pi (60^2 - 30^2) or 8468
    // pixels, less the edges fading in and out and more the rim of one
    // pixel (2 pi 60) that the texture's filtering may reach.
    EXPECT_GT(hues, 7000) << "the ring's band between half and the whole radius";
    EXPECT_LT(hues, 8468 + 377);

    // R: its slider dragged past the bar's right end runs to 255.
    const std::vector<CGUIColorSelectDialog::SRow> rows = dialog->getRows();
    auto* red = static_cast<CGUIScrollBar*>(rows[1].Scroll.get());
    const core::position2d<s32> slider = red->getSliderRect().getCenter();
    // The target lies 40 pixels beyond the bar, so the position has to stop at the maximum instead
    // of running on.
    dragMouse(slider, Point(red->getAbsoluteRect().LowerRightCorner.X + 40, slider.Y));
    EXPECT_EQ(red->getPos(), 255);
    EXPECT_STREQ(rows[1].Edit->getText(), L"255");
    // H: three clicks on its right arrow.
    auto* hue = static_cast<CGUIScrollBar*>(rows[4].Scroll.get());
    // The button called "down" is the right arrow on this horizontal bar. Each click adds one, so
    // three clicks from 0 show "3".
    for (int i = 0; i < 3; ++i) clickMouse(hue->getDownButton()->getAbsoluteRect().getCenter());
    EXPECT_STREQ(rows[4].Edit->getText(), L"3");
    EXPECT_EQ(events.count(EGEK_SCROLL_BAR_CHANGED), 0) << "the dialog keeps its rows' moves";
    // G: typed over, all of it selected first.
    clickMouse(rows[2].Edit->getAbsoluteRect().getCenter());
    ASSERT_EQ(environment->getFocus(), rows[2].Edit);
    // Key 10 with Control selects the text already in the box, so that the digits replace it.
    // Without this they would be added to the old value.
    sendEditKey(10, 0, 1);
    for (const wchar_t c : {L'1', L'2', L'8'}) sendEditKey(0, c);
    EXPECT_STREQ(rows[2].Edit->getText(), L"128");

    // Dragged by its title bar, 60 left and 40 down.
    const core::position2d<s32> title(area.UpperLeftCorner.X + 150, area.UpperLeftCorner.Y + 8);
    dragMouse(title, title + Point(-60, 40));
    // The corner goes from (145, 90) to (85, 130), and the size stays 350 x 300.
    EXPECT_EQ(dialog->getAbsoluteRect(), Rect(85, 130, 435, 430));
    const std::vector<u32> moved = drawControlsFrame(driver, environment, "GUIControlsGui.ColourDialogSet.ppm");
    // This point was inside the dialog, which now ends at x = 435.
    EXPECT_EQ(rgbAt(moved, 480, 120), rgbOf(CONTROLS_CLEAR)) << "where the dialog was";
    // The box's rectangle is read after the drag, since it moved with the dialog. A pixel near its
    // lower right corner gives the background against which the digits are counted.
    const Rect redText = rows[1].Edit->getAbsoluteRect();
    const u32 box = rgbAt(moved, redText.LowerRightCorner.X - 3, redText.LowerRightCorner.Y - 3);
    int ink = 0;
    for (s32 y = redText.UpperLeftCorner.Y + 3; y < redText.LowerRightCorner.Y - 3; ++y)
      for (s32 x = redText.UpperLeftCorner.X + 3; x < redText.LowerRightCorner.X - 3; ++x)
        ink += rgbAt(moved, x, y) != box;
    EXPECT_GT(ink, 20) << "\"255\" in R's box";

    // OK: the parent hears of it, the dialog and its screen go, and the
    // rows hold the colour.
    opened = nullptr;
    clickMouse(dialog->getOkButton()->getAbsoluteRect().getCenter());
    EXPECT_EQ(events.count(EGEK_DIALOG_ACCEPTED), 1);
    EXPECT_TRUE(environment->getChildren().empty());
    // The texts are copied into strings, which lets them be compared in one go. The two rows that
    // were not touched must still read "0".
    const std::vector<std::wstring> colour = {rows[0].Edit->getText(), rows[1].Edit->getText(),
                                              rows[2].Edit->getText(), rows[3].Edit->getText(),
                                              rows[4].Edit->getText()};
    EXPECT_EQ(colour, (std::vector<std::wstring>{L"0", L"255", L"128", L"0", L"3"}));

    // Opened again, saved to a GUI file while open and read back: the
    // dialog the file makes shows the same ring, and Cancel closes it.
    environment->addColorSelectDialog(L"Lamp colour", false, nullptr, 90);
    lanthorn::test::ScopedTempDir folder("lanthorn-gui-colour");
    const std::string file = (folder.path() / "colour.xml").string();
    ASSERT_TRUE(environment->saveGUI(file.c_str()));
    environment->clear();
    ASSERT_TRUE(environment->loadGUI(file.c_str()));
    auto* again = dynamic_cast<CGUIColorSelectDialog*>(environment->findElementById(90).get());
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->getText(), L"Lamp colour");
    EXPECT_EQ(again->getRingTexture(), ring) << "\"#colorring\" is reused";
    // The rectangle is copied because Cancel removes the dialog, after which "again" may no longer
    // be used. The check below goes by id for the same reason.
    const Rect reopened = again->getAbsoluteRect();
    const std::vector<u32> back = drawControlsFrame(driver, environment, "GUIControlsGui.ColourDialogAgain.ppm");
    EXPECT_GT(drawnIn(back, reopened), reopened.getArea() * 9 / 10);
    clickMouse(again->getCancelButton()->getAbsoluteRect().getCenter());
    EXPECT_EQ(events.count(EGEK_DIALOG_CANCELLED), 1);
    EXPECT_EQ(environment->findElementById(90), nullptr);
    const std::vector<u32> gone = drawControlsFrame(driver, environment, "GUIControlsGui.ColourDialogGone.ppm");
    // Nothing may be left in the place where the dialog stood, neither its pane nor its ring.
    EXPECT_EQ(drawnIn(gone, reopened), 0);
  });
}

}  // namespace
}  // namespace orvane::gui
