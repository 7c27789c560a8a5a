// The GUI's controls on a real window of the engine device under a window
// manager: a window of controls made by the add operations, saved and read
// back from a GUI file, clicked and dragged through the framework's event
// manager (the road the device registers the environment on), a message box
// answered with Return, and the file-open dialog over a test folder. Each
// frame is read back and saved as a screenshot.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "buildPaths.h"
#include "glIsolatedRun.h"
#include "glWindowSupport.h"
#include "gui/CGUIComboBox.h"
#include "gui/CGUIContextMenu.h"
#include "gui/CGUIFileOpenDialog.h"
#include "gui/CGUITabControl.h"
#include "orvane/gui/GUIEvent.h"
#include "orvane/gui/IGUIButton.h"
#include "orvane/gui/IGUICheckBox.h"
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
#include "testSupport.h"

extern char** environ;

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;
using video::SColor;
using video::test::CGLWindowWorld;

constexpr s32 kControlsWidth = 640, kControlsHeight = 480;
const SColor CONTROLS_CLEAR(255, 40, 50, 60);

// Openbox on the test's display for the life of the object, started with a
// home of its own; the windows go unmanaged where it is not installed.
class CControlsOpenbox {
 public:
  explicit CControlsOpenbox(const std::filesystem::path& folder) {
    if (!std::filesystem::exists("/usr/bin/openbox")) return;
    std::filesystem::create_directories(folder);
    const std::string ready = (folder / "ready").string();
    const std::string startup = "/usr/bin/touch '" + ready + "'";
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0) environment.push_back(*e);
    environment.push_back("HOME=" + folder.string());
    environment.push_back("XDG_CONFIG_HOME=" + folder.string());
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = "/usr/bin/openbox", replace = "--replace", noSession = "--sm-disable", start = "--startup";
    char* argv[] = {program.data(), replace.data(), noSession.data(), start.data(), const_cast<char*>(startup.c_str()),
                    nullptr};
    if (posix_spawn(&mPid, argv[0], nullptr, nullptr, argv, envp.data()) != 0) {
      mPid = 0;
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(ready) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    mReady = std::filesystem::exists(ready);
  }
  ~CControlsOpenbox() {
    if (mPid <= 0) return;
    kill(mPid, SIGTERM);
    int status = 0;
    waitpid(mPid, &status, 0);
  }
  CControlsOpenbox(const CControlsOpenbox&) = delete;
  CControlsOpenbox& operator=(const CControlsOpenbox&) = delete;

  bool started() const { return mPid <= 0 || mReady; }

 private:
  pid_t mPid = 0;
  bool mReady = false;
};

// The kinds of the GUI events that reach the application's receivers.
class CGuiEventLog : public tbx::EventReceiver {
 public:
  CGuiEventLog() {
    // The first GUI event registers the type.
    const GUIEvent registration;
    (void)registration;
    SetEnabled(true);
    tbx::GetEventManager()->AddEventReceiver(this, 100, {getGUIEventType()});
  }
  ~CGuiEventLog() override { tbx::GetEventManager()->RemoveEventReceiver(this); }
  bool OnEvent(const tbx::CoreEvent& event) override {
    if (s32(event.mType) == getGUIEventType()) Kinds.push_back(static_cast<const GUIEvent&>(event).Kind);
    return false;
  }
  int count(s32 kind) const { return static_cast<int>(std::count(Kinds.begin(), Kinds.end(), kind)); }
  std::vector<s32> Kinds;
};

void sendMouse(u16 type, s32 x, s32 y) {
  tbx::MouseEvent event(type);
  event.mButton = type == tbx::IET_MOUSE_MOVED ? -1 : 0;
  event.mPosition.x = static_cast<s16>(x);
  event.mPosition.y = static_cast<s16>(y);
  tbx::GetEventManager()->SendEvent(event);
}

void sendKey(u16 type, s32 key) {
  tbx::KeyboardEvent event(type);
  event.mKeyCode = key;
  tbx::GetEventManager()->SendEvent(event);
}

void sendControlsCharacter(wchar_t c) {
  tbx::KeyboardEvent event(tbx::IET_KEY_PRESSED);
  event.mKeyCode = 0;
  event.mChar = static_cast<u16>(c);
  tbx::GetEventManager()->SendEvent(event);
}

// Draws the environment on a cleared frame and reads it back, top row first.
std::vector<u32> drawControlsFrame(video::COpenGLDriver& driver, IGUIEnvironment* environment, const std::string& screenshot) {
  std::vector<u32> pixels(kControlsWidth * kControlsHeight, 0xDEADBEEF);
  if (!driver.beginScene(0)) return pixels;
  driver.setClearColor(CONTROLS_CLEAR);
  driver.clearBuffers(video::ECB_COLOR | video::ECB_DEPTH);
  driver.begin2D();
  environment->drawAll();
  driver.end2D();
  driver.readPixels(Rect(0, 0, kControlsWidth, kControlsHeight), video::EPF_R8G8B8A8, kControlsWidth * 4, 0, 1, pixels.data());
  std::printf("screenshot: %s\n", video::test::saveScreenshot(screenshot, kControlsWidth, kControlsHeight).c_str());
  driver.endScene();
  return pixels;
}

// The pixel as 0xRRGGBB: the read-back bytes run red, green, blue, alpha.
u32 rgbAt(const std::vector<u32>& pixels, s32 x, s32 y) {
  const u32 p = pixels[y * kControlsWidth + x];
  return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

u32 rgbOf(SColor c) { return (c.getRed() << 16) | (c.getGreen() << 8) | c.getBlue(); }

// Pixels of the rectangle that are not the clear colour.
int drawnIn(const std::vector<u32>& pixels, const Rect& r) {
  int drawn = 0;
  for (s32 y = r.UpperLeftCorner.Y; y < r.LowerRightCorner.Y; ++y)
    for (s32 x = r.UpperLeftCorner.X; x < r.LowerRightCorner.X; ++x)
      if (rgbAt(pixels, x, y) != (rgbOf(CONTROLS_CLEAR))) ++drawn;
  return drawn;
}

template <typename Body>
void runOnManagedWindow(Body body) {
  video::test::RunIsolated([&] {
    lanthorn::test::ScopedTempDir home("lanthorn-gui-openbox");
    CControlsOpenbox openbox(home.path());
    ASSERT_TRUE(openbox.started()) << "openbox never ran its start-up command";
    orvane::test::LogCapture log;
    CGLWindowWorld world(kControlsWidth, kControlsHeight);
    video::COpenGLDriver* driver = world.driver();
    ASSERT_NE(driver, nullptr) << "no OpenGL driver on the window";
    ASSERT_TRUE(world.device()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    IGUIEnvironment* environment = world.device()->getGUIEnvironment();
    ASSERT_NE(environment, nullptr);
    body(world, *driver, environment);
  });
}

TEST(GUIControlsGui, AWindowOfControlsReadFromAGUIFileIsClickedAndDraggedThroughTheEventManager) {
  runOnManagedWindow([](CGLWindowWorld&, video::COpenGLDriver& driver, IGUIEnvironment* environment) {
    // A picture of two colours: orange above, blue below.
    video::CImagePtr image = new video::CImage(video::EPF_B8G8R8A8, 64, 64);
    auto* texels = static_cast<u8*>(image->getData());
    for (u32 i = 0; i < 64 * 64; ++i) {
      const u8 orange[4] = {0x00, 0x80, 0xFF, 0xFF}, blue[4] = {0xE0, 0x60, 0x20, 0xFF};
      std::memcpy(texels + 4 * i, i < 32 * 64 ? orange : blue, 4);
    }
    const video::ITexturePtr picture = driver.getTextureManager()->addTexture("harbour-picture", image);
    ASSERT_TRUE(picture);

    {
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
    environment->clear();
    ASSERT_TRUE(environment->getChildren().empty());
    ASSERT_TRUE(environment->loadGUI(file.c_str()));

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
    EXPECT_EQ(rgbAt(before, 280, 240), 0x2060E0u);
    EXPECT_GT(drawnIn(before, Rect(60, 80, 160, 110)), 2000) << "the button's pane";
    EXPECT_EQ(rgbAt(before, 500, 400), rgbOf(CONTROLS_CLEAR));

    CGuiEventLog events;
    sendMouse(tbx::IET_MOUSE_MOVED, 110, 95);
    sendMouse(tbx::IET_MOUSE_BTN_DOWN, 110, 95);
    sendMouse(tbx::IET_MOUSE_BTN_UP, 110, 95);
    EXPECT_EQ(events.count(EGEK_BUTTON_CLICKED), 1);

    // The title bar, dragged 200 right and 150 down in steps.
    sendMouse(tbx::IET_MOUSE_MOVED, 200, 48);
    sendMouse(tbx::IET_MOUSE_BTN_DOWN, 200, 48);
    for (s32 step = 1; step <= 10; ++step) sendMouse(tbx::IET_MOUSE_MOVED, 200 + 20 * step, 48 + 15 * step);
    sendMouse(tbx::IET_MOUSE_BTN_UP, 400, 198);
    EXPECT_EQ(window->getAbsoluteRect(), Rect(240, 190, 560, 430));
    const std::vector<u32> after = drawControlsFrame(driver, environment, "GUIControlsGui.WindowDragged.ppm");
    EXPECT_EQ(rgbAt(after, 100, 100), rgbOf(CONTROLS_CLEAR)) << "where the window was";
    EXPECT_EQ(rgbAt(after, 480, 350), 0xFF8000u) << "the picture moved with its window";
    EXPECT_GT(drawnIn(after, Rect(250, 200, 550, 420)), 40000);
  });
}

TEST(GUIControlsGui, AModalMessageBoxShowsItsTextAndReturnAnswersIt) {
  runOnManagedWindow([](CGLWindowWorld&, video::COpenGLDriver& driver, IGUIEnvironment* environment) {
    CGuiEventLog events;
    IGUIWindowPtr box = environment->addMessageBox(L"Lanthorn", L"The level was saved.", true, 1 | 2);
    ASSERT_TRUE(box);
    const Rect area = box->getAbsoluteRect();
    box = nullptr;
    const std::vector<u32> pixels = drawControlsFrame(driver, environment, "GUIControlsGui.MessageBox.ppm");
    EXPECT_GT(drawnIn(pixels, area), area.getArea() * 9 / 10) << "the box's background and buttons";
    EXPECT_EQ(rgbAt(pixels, 5, 5), rgbOf(CONTROLS_CLEAR));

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
    std::filesystem::create_directory(folder.path() / "levels");
    std::ofstream(folder.path() / "levels" / "harbour.lv") << "<level/>";
    for (const char* name : {"quay.lv", "lighthouse.lv", "readme.txt", "tiles.terr"})
      std::ofstream(folder.path() / name) << name;
    io::IFileSystem* files = environment->getFileSystem();
    files->changeWorkingDirectoryTo(folder.path().string().c_str());

    CGuiEventLog events;
    IGUIFileOpenDialogPtr opened = environment->addFileOpenDialog(L"Open level", true);
    ASSERT_TRUE(opened);
    auto* dialog = static_cast<CGUIFileOpenDialog*>(opened.get());
    ASSERT_EQ(dialog->getFileBox()->getItemCount(), 5u);
    const Rect area = dialog->getAbsoluteRect();
    const std::vector<u32> pixels = drawControlsFrame(driver, environment, "GUIControlsGui.FileOpenDialog.ppm");
    EXPECT_GT(drawnIn(pixels, area), area.getArea() * 9 / 10);
    // The list's texts: dark glyphs on its light background.
    const Rect list = dialog->getFileBox()->getAbsoluteRect();
    int ink = 0;
    for (s32 y = list.UpperLeftCorner.Y + 2; y < list.UpperLeftCorner.Y + 90; ++y)
      for (s32 x = list.UpperLeftCorner.X + 2; x < list.LowerRightCorner.X - 2; ++x)
        if ((rgbAt(pixels, x, y) >> 16) < 60) ++ink;
    EXPECT_GT(ink, 100) << "five entries' names";

    // Double selection walks into "levels", then picks the level; OK sends it.
    const s32 h = static_cast<CGUIListBox*>(dialog->getFileBox().get())->getItemHeight();
    const auto clickItem = [&](u32 index) {
      const s32 x = list.UpperLeftCorner.X + 30, y = list.UpperLeftCorner.Y + 1 + s32(index) * h + h / 2;
      sendMouse(tbx::IET_MOUSE_MOVED, x, y);
      sendMouse(tbx::IET_MOUSE_BTN_DOWN, x, y);
      sendMouse(tbx::IET_MOUSE_BTN_UP, x, y);
    };
    clickItem(0);
    clickItem(0);
    ASSERT_EQ(dialog->getFileBox()->getItemCount(), 1u);
    clickItem(0);
    clickItem(0);
    EXPECT_NE(std::wstring(dialog->getFileName()).find(L"harbour.lv"), std::wstring::npos);
    drawControlsFrame(driver, environment, "GUIControlsGui.FileOpenDialogInAFolder.ppm");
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
    const auto rowCentre = [&](s32 index) { return 40 + 1 + index * rowHeight + rowHeight / 2; };
    sendMouse(tbx::IET_MOUSE_MOVED, 120, rowCentre(3));
    sendMouse(tbx::IET_MOUSE_BTN_DOWN, 120, rowCentre(3));
    sendMouse(tbx::IET_MOUSE_BTN_UP, 120, rowCentre(3));
    EXPECT_EQ(list->getSelected(), 3);
    EXPECT_EQ(environment->getFocus().get(), list) << "the click focuses the list for typing";
    // "l" then "i" in quick succession: the engine clock of the device
    // moves on its own, so only the order is pinned here.
    sendControlsCharacter(L'l');
    sendControlsCharacter(L'i');
    EXPECT_EQ(list->getSelected(), 7);
    EXPECT_EQ(events.count(EGEK_LISTBOX_CHANGED), 2);

    const std::vector<u32> pixels = drawControlsFrame(driver, environment, "GUIControlsGui.ListBoxOfTenItems.ppm");
    // The skin's highlight is translucent: the bar is it blended over the
    // list's background, which shows below the items.
    const SColor highlight = environment->getSkin()->getColor(EGDC_HIGH_LIGHT);
    const u32 background = rgbAt(pixels, 230, rowCentre(12));
    const u32 bar = rgbAt(pixels, 230, rowCentre(7));
    for (const u32 shift : {16u, 8u, 0u}) {
      const u32 h = (rgbOf(highlight) >> shift) & 0xFF, b = (background >> shift) & 0xFF;
      const s32 expected = static_cast<s32>((h * highlight.getAlpha() + b * (255 - highlight.getAlpha())) / 255);
      EXPECT_NEAR(static_cast<s32>((bar >> shift) & 0xFF), expected, 2) << "the selected row's bar, channel " << shift;
    }
    EXPECT_EQ(rgbAt(pixels, 230, rowCentre(3)), background) << "the clicked row is no longer selected";
    int ink = 0;
    for (s32 y = 42; y < 40 + 10 * rowHeight; ++y)
      for (s32 x = 44; x < 200; ++x)
        if (rgbAt(pixels, x, y) != rgbAt(pixels, 230, y)) ++ink;
    EXPECT_GT(ink, 300) << "ten items' texts";
  });
}

TEST(GUIControlsGui, AToolBarOfTwoButtonsAndAFinishedFadeOutReachTheWindow) {
  runOnManagedWindow([](CGLWindowWorld&, video::COpenGLDriver& driver, IGUIEnvironment* environment) {
    video::CImagePtr image = new video::CImage(video::EPF_B8G8R8A8, 16, 16);
    auto* texels = static_cast<u8*>(image->getData());
    for (u32 i = 0; i < 16 * 16; ++i) {
      const u8 green[4] = {0x20, 0xC0, 0x30, 0xFF};
      std::memcpy(texels + 4 * i, green, 4);
    }
    const video::ITexturePtr icon = driver.getTextureManager()->addTexture("tool-icon", image);
    ASSERT_TRUE(icon);
    IGUIToolBarPtr tools = environment->addToolbar();
    const IGUIButtonPtr move = tools->addButton(1, nullptr, L"Move", icon);
    const IGUIButtonPtr rotate = tools->addButton(2, nullptr, L"Rotate", icon);
    const Rect bar = tools->getAbsoluteRect();
    EXPECT_EQ(bar.getWidth(), kControlsWidth);

    const Rect covered(400, 300, 600, 450);
    IGUIInOutFaderPtr fader = environment->addInOutFader(&covered);
    fader->setColor(SColor(255, 200, 0, 0));
    fader->fadeOut(0);

    CGuiEventLog events;
    const core::position2d<s32> at = rotate->getAbsoluteRect().getCenter();
    sendMouse(tbx::IET_MOUSE_MOVED, at.X, at.Y);
    sendMouse(tbx::IET_MOUSE_BTN_DOWN, at.X, at.Y);
    sendMouse(tbx::IET_MOUSE_BTN_UP, at.X, at.Y);
    EXPECT_EQ(events.count(EGEK_BUTTON_CLICKED), 1);

    const std::vector<u32> pixels = drawControlsFrame(driver, environment, "GUIControlsGui.ToolBarAndFader.ppm");
    for (const IGUIButtonPtr& button : {move, rotate}) {
      const core::position2d<s32> c = button->getAbsoluteRect().getCenter();
      EXPECT_EQ(rgbAt(pixels, c.X, c.Y), 0x30C020u) << "the icon in its button";
    }
    EXPECT_GT(drawnIn(pixels, Rect(bar.UpperLeftCorner.X + 100, bar.UpperLeftCorner.Y, bar.LowerRightCorner.X,
                                   bar.LowerRightCorner.Y)),
              (kControlsWidth - 100) * bar.getHeight() * 9 / 10)
        << "the bar's pane across the window";
    EXPECT_EQ(rgbAt(pixels, 500, 380), 0xC80000u) << "the fade-out ends opaque";
    EXPECT_EQ(rgbAt(pixels, 300, 380), rgbOf(CONTROLS_CLEAR));
  });
}

TEST(GUIControlsGui, AMenuBarATabControlAndAComboBoxReadFromAGUIFileOpenSwitchAndChooseUnderTheMouse) {
  runOnManagedWindow([](CGLWindowWorld&, video::COpenGLDriver& driver, IGUIEnvironment* environment) {
    const wchar_t* const pages[] = {L"Terrain", L"Lights", L"Sounds", L"Paths", L"Waves", L"Scripts", L"Cameras"};
    const SColor terrainColour(255, 30, 90, 200), lightsColour(255, 220, 160, 30);
    // Item attributes past an element's first end in a control character
    // (the item's index), which the GUI file's XML cannot hold: every menu
    // here has the one item the file keeps, and the items of the menus
    // (elements of their own) carry the rest.
    {
      IGUIContextMenuPtr bar = environment->addMenu(nullptr, 30);
      bar->addItem(L"File", 31, true, true);
      IGUIContextMenuPtr fileMenu = bar->getSubMenu(0);
      fileMenu->addItem(L"Recent levels", 42, true, true);
      fileMenu->getSubMenu(0)->addItem(L"harbour.lv", 51);
      IGUITabControlPtr tabs = environment->addTabControl(Rect(20, 60, 320, 260), nullptr, true, true, 70);
      for (const wchar_t* caption : pages) tabs->addTab(caption);
      for (s32 i = 0; i < 2; ++i) {
        tabs->getTab(i)->setDrawBackground(true);
        tabs->getTab(i)->setBackgroundColor(i == 0 ? terrainColour : lightsColour);
      }
      IGUIComboBoxPtr box = environment->addComboBox(Rect(360, 60, 600, 84), nullptr, 80);
      box->addItem(L"Night over the harbour");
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
    ASSERT_EQ(bar->getType(), EGUIET_MENU);
    ASSERT_EQ(bar->getItemCount(), 1u);
    auto* fileMenu = dynamic_cast<CGUIContextMenu*>(bar->getSubMenu(0).get());
    ASSERT_NE(fileMenu, nullptr) << "the saved sub-menu attached itself to its title";
    ASSERT_EQ(fileMenu->getItemCount(), 1u);
    auto* recent = dynamic_cast<CGUIContextMenu*>(fileMenu->getSubMenu(0).get());
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(tabs->getTabCount(), 7);
    EXPECT_EQ(tabs->getActiveTab(), 0);
    EXPECT_TRUE(tabs->areScrollButtonsVisible()) << "seven pages overflow the row";
    ASSERT_EQ(box->getItemCount(), 1u);
    EXPECT_EQ(box->getSelected(), 0);
    // The field starts empty, so the choice below shows.
    box->setSelected(-1);
    environment->setFocus(nullptr);

    const std::vector<u32> first = drawControlsFrame(driver, environment, "GUIControlsGui.MenuBarTabsAndComboBox.ppm");
    const Rect barArea = bar->getAbsoluteRect();
    EXPECT_EQ(barArea.getWidth(), kControlsWidth);
    EXPECT_GT(drawnIn(first, Rect(100, barArea.UpperLeftCorner.Y, 600, barArea.LowerRightCorner.Y)),
              500 * barArea.getHeight() * 9 / 10)
        << "the bar across the window";
    const Rect page = tabs->getTab(0)->getAbsoluteRect();
    const core::position2d<s32> inPage(page.UpperLeftCorner.X + 150, page.UpperLeftCorner.Y + 120);
    EXPECT_EQ(rgbAt(first, inPage.X, inPage.Y), rgbOf(terrainColour)) << "the first page";
    const Rect scroll = tabs->getScrollRightButton()->getAbsoluteRect();
    EXPECT_GT(drawnIn(first, scroll), scroll.getArea() / 2) << "the scroll buttons";

    CGuiEventLog events;
    const auto click = [](core::position2d<s32> at) {
      sendMouse(tbx::IET_MOUSE_MOVED, at.X, at.Y);
      sendMouse(tbx::IET_MOUSE_BTN_DOWN, at.X, at.Y);
      sendMouse(tbx::IET_MOUSE_BTN_UP, at.X, at.Y);
    };
    const auto middle = [](const CGUIContextMenu* menu, u32 index) {
      return menu->getItemHoverRect(menu->getItems()[index], menu->getAbsoluteRect()).getCenter();
    };

    // The menu: a click on the title opens it, hovering "Recent levels"
    // opens its menu, and a click there chooses "harbour.lv".
    click(middle(bar, 0));
    ASSERT_TRUE(fileMenu->isVisible());
    const core::position2d<s32> recentItem = middle(fileMenu, 0);
    sendMouse(tbx::IET_MOUSE_MOVED, recentItem.X, recentItem.Y);
    ASSERT_TRUE(recent->isVisible());
    const core::position2d<s32> harbour = middle(recent, 0);
    sendMouse(tbx::IET_MOUSE_MOVED, harbour.X, harbour.Y);
    EXPECT_EQ(recent->getSelectedItem(), 0);
    const std::vector<u32> open = drawControlsFrame(driver, environment, "GUIControlsGui.OpenMenuWithSubMenu.ppm");
    const Rect fileArea = fileMenu->getAbsoluteRect(), recentArea = recent->getAbsoluteRect();
    EXPECT_GT(drawnIn(open, fileArea), fileArea.getArea() * 9 / 10) << "the open menu over the tab control";
    EXPECT_GT(drawnIn(open, recentArea), recentArea.getArea() * 9 / 10);
    // The highlighted item's bar: the skin's highlight over the menu pane.
    EXPECT_NE(rgbAt(open, recentArea.UpperLeftCorner.X + 8, harbour.Y),
              rgbAt(open, recentArea.UpperLeftCorner.X + 8, recentArea.LowerRightCorner.Y - 2));
    sendMouse(tbx::IET_MOUSE_BTN_DOWN, harbour.X, harbour.Y);
    sendMouse(tbx::IET_MOUSE_BTN_UP, harbour.X, harbour.Y);
    EXPECT_EQ(events.count(EGEK_MENU_ITEM_SELECTED), 1);
    EXPECT_FALSE(fileMenu->isVisible()) << "the choice closed the menus";
    EXPECT_FALSE(recent->isVisible());

    // The second tab's button shows its page.
    const IGUIFontPtr font = environment->getSkin()->getFont();
    const s32 width0 = static_cast<s32>(font->getDimension(pages[0]).Width) + tabs->getTabWidthPadding();
    const s32 width1 = static_cast<s32>(font->getDimension(pages[1]).Width) + tabs->getTabWidthPadding();
    const Rect control = tabs->getAbsoluteRect();
    click(core::position2d<s32>(control.UpperLeftCorner.X + 2 + width0 + width1 / 2, control.UpperLeftCorner.Y + 2 + 16));
    EXPECT_EQ(tabs->getActiveTab(), 1);
    EXPECT_EQ(events.count(EGEK_TAB_CHANGED), 1);
    const std::vector<u32> switched = drawControlsFrame(driver, environment, "GUIControlsGui.TabControlSecondPage.ppm");
    EXPECT_EQ(rgbAt(switched, inPage.X, inPage.Y), rgbOf(lightsColour)) << "the second page";

    // The combo box opens below its field and its item is chosen.
    const Rect field = box->getTextField()->getAbsoluteRect();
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
    ASSERT_TRUE(box->getPopUpList());
    const Rect list = box->getPopUpList()->getAbsoluteRect();
    EXPECT_EQ(list.UpperLeftCorner.Y, box->getAbsoluteRect().LowerRightCorner.Y);
    const std::vector<u32> dropped = drawControlsFrame(driver, environment, "GUIControlsGui.OpenComboBox.ppm");
    EXPECT_GT(drawnIn(dropped, list), list.getArea() * 3 / 4) << "the list below the field";
    const s32 row = box->getPopUpList()->getItemHeight();
    click(core::position2d<s32>(list.UpperLeftCorner.X + 30, list.UpperLeftCorner.Y + row / 2 + 1));
    EXPECT_EQ(box->getSelected(), 0);
    EXPECT_FALSE(box->getPopUpList());
    EXPECT_EQ(events.count(EGEK_COMBO_BOX_CHANGED), 1);
    const std::vector<u32> chosen = drawControlsFrame(driver, environment, "GUIControlsGui.ComboBoxChosen.ppm");
    EXPECT_GT(ink(chosen), 100) << "the chosen item's text in the field";
  });
}

}  // namespace
}  // namespace orvane::gui
