// A tile set loaded while the editor's event loop runs shows its progress in
// a dialog over the running main window (under a window manager), one for
// each load; a load without a running loop shows none.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/progdlg.h>
#include <wx/timer.h>

#include "Orvane/CustomColladaFactory.h"
#include "Orvane/MainOrvaneDevice.h"
#include "TerrainBuilder/TerrainBuilderManager.h"
#include "TerrainBuilder/TileSet/TileSet.h"
#include "bdaeWriter.h"
#include "mainWindowFixture.h"
#include "openboxSession.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/engineStartCounting.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/video/CTextureManager.h"
#include "tbx/core/thread.h"
#include "tileSetDriver.h"
#include "tileSetWriter.h"

namespace tileSetProgressGuiTest {
namespace {

namespace bdae = lanthorn::test::bdae;

// The progress dialog on the screen, or null.
wxProgressDialog* ShownTileSetProgress() {
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* dialog = dynamic_cast<wxProgressDialog*>(window); dialog != nullptr && dialog->IsShown()) return dialog;
  return nullptr;
}

// What the dialog showed when a step came.
struct SProgressSeen {
  int percent;
  wxString message;
  bool dialog;
  int shownValue;
  wxString shownMessage;
  wxWindow* parent;
};

class TileSetProgressGui : public lanthorn::test::MainWindowFixture {
 protected:
  void SetUp() override {
    if (!MakeWindow()) return;
    ASSERT_NO_FATAL_FAILURE(m_windowManager.Start(mDir.path() / "openbox"));
    mWindow->SetSize(0, 0, 1024, 768);
    // Under a window manager the window is on the screen once it is first
    // painted. A dialog shown before that lay below it: the manager, slow on
    // a loaded machine, mapped the window later, over the dialog.
    CPaintFilter painted(mWindow);
    mWindow->Show();
    ASSERT_TRUE(PumpUntil([&] { return painted.painted && mWindow->IsShownOnScreen(); }));

    m_files = new orvane::io::CTbxFileSystem();
    m_resources = new orvane::collada::CResFileManager(m_files);
    m_streaming = new orvane::collada::CColladaAnimationStreamingManager;
    m_colladaFactory = std::make_unique<CCustomColladaFactory>(m_files.get());
    m_device = std::make_unique<CMainOrvaneDevice>(1, m_argv);
    m_driver = new lanthorn::test::CTileSetDriver();
    m_driver->getTextureManager()->setFileSystem(m_files);
    orvane::video::test::addFallbackShader(m_driver.get());
    m_device->SetVideoDriver(m_driver);
    tbx::ThreadMgr::Get()->SetMainThread();
    m_manager = std::make_unique<CTerrainBuilderManager>();

    ASSERT_TRUE(bdae::WriteFile(Path("tiles.tga"), bdae::TileSetTga(64, [](uint32_t x, uint32_t y) {
      return std::array<uint8_t, 4>{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), 96, 255};
    })));
  }
  void TearDown() override {
    CTileSet::SetProgressObserver(nullptr);
    m_manager.reset();
    if (m_device) m_device->SetVideoDriver(nullptr);
    if (m_resources) m_resources->unloadAll();
    if (m_driver) m_driver->getTextureManager()->removeAll();
    m_driver = nullptr;
    m_device.reset();
    delete mWindow;
    mWindow = nullptr;
    YieldToToolkit();
    m_windowManager.End(mDir.path() / "borders", [this](const std::function<bool()>& done) { return PumpUntil(done); });
  }

  std::string Path(const std::string& name) const { return (mDir.path() / name).string(); }
  // A tile set of `count` tiles T0, T1 ... with their icons.
  std::string WriteTiles(const std::string& name, int count) const {
    std::vector<bdae::TileSetNode> tiles;
    for (int i = 0; i < count; ++i) {
      bdae::TileSetNode tile;
      tile.name = "T" + std::to_string(i);
      tile.properties = "layer=0";
      tile.quads = {bdae::SquareTileQuad(0.0f, 0.0f, 0.25f, 0.25f)};
      tiles.push_back(tile);
    }
    EXPECT_TRUE(bdae::WriteFile(Path(name), bdae::TileSetDocument(tiles, {"tiles.tga"})));
    return Path(name);
  }

  // The manager's tile set of the path, asked for from inside a running
  // event loop, as the user's side asks; the loop ends with the load.
  CTileSet* LoadInRunningLoop(const std::string& path) {
    CTileSet* set = nullptr;
    bool done = false;
    wxGUIEventLoop loop;
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
    watchdog.StartOnce(static_cast<int>(std::chrono::milliseconds(lanthorn::test::kGenerousWait).count()));
    wxTheApp->CallAfter([&] {
      set = m_manager->GetTileSet(path);
      done = true;
      loop.Exit();
    });
    loop.Run();
    EXPECT_TRUE(done) << "the load never ran in the loop";
    return set;
  }

  // Every step of the next loads, with what the dialog showed then; the
  // dialog is saved as a screenshot at the step named.
  void WatchProgress(int screenshotPercent, const std::string& screenshot) {
    m_seen.clear();
    CTileSet::SetProgressObserver([this, screenshotPercent, screenshot](int percent, const wxString& message) {
      wxProgressDialog* dialog = ShownTileSetProgress();
      m_seen.push_back({percent, message, dialog != nullptr, dialog ? dialog->GetValue() : -1,
                        dialog ? dialog->GetMessage() : wxString(), dialog ? dialog->GetParent() : nullptr});
      if (dialog != nullptr && percent == screenshotPercent) SaveScreenshot(dialog, screenshot, false);
    });
  }

  struct SEngine {
    SEngine() { orvane::startEngine(); }
    ~SEngine() { orvane::stopEngine(); }
  };
  SEngine m_engine;
  char m_arg0[9] = "lanthorn";
  char* m_argv[2] = {m_arg0, nullptr};
  lanthorn::test::COpenboxSession m_windowManager;
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> m_files;
  boost::intrusive_ptr<orvane::collada::CResFileManager> m_resources;
  boost::intrusive_ptr<orvane::collada::CColladaAnimationStreamingManager> m_streaming;
  std::unique_ptr<CCustomColladaFactory> m_colladaFactory;
  std::unique_ptr<CMainOrvaneDevice> m_device;
  boost::intrusive_ptr<lanthorn::test::CTileSetDriver> m_driver;
  std::unique_ptr<CTerrainBuilderManager> m_manager;
  std::vector<SProgressSeen> m_seen;
};

TEST_F(TileSetProgressGui, ALoadInTheRunningLoopShowsItsProgressOverTheMainWindow) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  // Twelve tiles: steps after tiles 0, 5 and 10, then done. At the step
  // after tile 10 the dialog still shows the one before.
  WatchProgress(83, "TileSetProgressGui_Loading.png");
  CTileSet* first = LoadInRunningLoop(WriteTiles("twelve.bdae", 12));
  ASSERT_NE(first, nullptr) << Entries();
  EXPECT_EQ(first->m_Tiles.size(), 12u);
  ASSERT_EQ(m_seen.size(), 4u);
  const int percents[] = {0, 41, 83, 100};
  const wxString messages[] = {"Loading tile T0...", "Loading tile T5...", "Loading tile T10...", "Done."};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(m_seen[i].percent, percents[i]);
    EXPECT_EQ(m_seen[i].message, messages[i]);
    EXPECT_TRUE(m_seen[i].dialog) << "the dialog is on the screen";
    EXPECT_EQ(m_seen[i].parent, mWindow) << "over the main window";
  }
  EXPECT_EQ(m_seen[2].shownValue, 41);
  EXPECT_EQ(m_seen[2].shownMessage, "Loading tile T5...");
  EXPECT_TRUE(PumpUntil([] { return ShownTileSetProgress() == nullptr; })) << "the dialog goes with the load";

  // A second file: a dialog of its own, which goes again.
  WatchProgress(83, "TileSetProgressGui_SecondLoad.png");
  CTileSet* second = LoadInRunningLoop(WriteTiles("six.bdae", 6));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  ASSERT_EQ(m_seen.size(), 3u);
  EXPECT_EQ(m_seen[1].percent, 83);
  EXPECT_EQ(m_seen[1].message, "Loading tile T5...");
  EXPECT_TRUE(m_seen[1].dialog);
  EXPECT_EQ(m_seen[1].shownValue, 0);
  EXPECT_EQ(m_seen[1].shownMessage, "Loading tile T0...");
  EXPECT_TRUE(PumpUntil([] { return ShownTileSetProgress() == nullptr; }));

  // The same file again comes from the cache: no load, no dialog.
  m_seen.clear();
  EXPECT_EQ(LoadInRunningLoop(Path("twelve.bdae")), first);
  EXPECT_TRUE(m_seen.empty());
}

TEST_F(TileSetProgressGui, ALoadOutsideARunningLoopShowsNoDialog) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  WatchProgress(-1, "");
  ASSERT_NE(m_manager->GetTileSet(WriteTiles("quiet.bdae", 12)), nullptr);
  ASSERT_EQ(m_seen.size(), 4u);
  for (const SProgressSeen& seen : m_seen) EXPECT_FALSE(seen.dialog) << seen.percent;
  SaveScreenshot(mWindow, "TileSetProgressGui_NoDialog.png");
}

}  // namespace
}  // namespace tileSetProgressGuiTest
