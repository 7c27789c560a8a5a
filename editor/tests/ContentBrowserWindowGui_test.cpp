// The content browser window: made hidden with the main window, hidden (not
// destroyed) when closed, shown again by the main window's tool; and its
// hooks, which answer 0 whatever they are given.
#include <gtest/gtest.h>

#include "EditComponentsWindow/CContentBrowserWindow.h"
#include "MainWindow/MainWindow.h"
#include "mainWindowFixture.h"
#include "wxGuiTest.h"

namespace contentbrowser_gui_test {

class ContentBrowserWindowGui : public lanthorn::test::MainWindowFixture {
 protected:
  void Tool(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(mWindow);
    mWindow->GetEventHandler()->ProcessEvent(event);
  }
};

TEST_F(ContentBrowserWindowGui, ClosingHidesAndTheToolShowsTheSameWindowAgain) {
  if (!MakeWindow()) return;
  CContentBrowserWindow* browser = mWindow->GetContentBrowser();
  ASSERT_NE(browser, nullptr);
  EXPECT_FALSE(browser->IsShown());
  EXPECT_EQ(browser->GetParent(), mWindow);
  EXPECT_EQ(browser->GetTitle(), "Content Browser");
  EXPECT_EQ(browser->GetSize(), wxSize(1024, 768));
  EXPECT_EQ(browser->GetName(), "dialog");
  EXPECT_TRUE(browser->HasFlag(wxMAXIMIZE_BOX));
  EXPECT_TRUE(browser->HasFlag(wxRESIZE_BORDER));
  Tool(6074);
  EXPECT_TRUE(browser->IsShown());
  // The empty window over the main window, so that the picture shows where
  // it ends.
  mWindow->SetSize(1280, 1000);
  mWindow->Show();
  browser->Move(mWindow->GetPosition() + wxPoint(120, 120));
  browser->Raise();
  SaveScreenshot(mWindow, "content_browser.png", false);
  EXPECT_TRUE(browser->Close());
  EXPECT_FALSE(browser->IsShown());
  EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(browser));
  Tool(6074);
  EXPECT_EQ(mWindow->GetContentBrowser(), browser);
  EXPECT_TRUE(browser->IsShown());
  browser->Hide();
}

TEST(ContentBrowserHooks, EveryHookAnswersZeroAlsoForNullArguments) {
  int object = 0;
  const void* some = &object;
  for (const void* argument : {static_cast<const void*>(nullptr), some}) {
    EXPECT_EQ(ContentBrowserObjectCreated(argument), 0);
    EXPECT_EQ(ContentBrowserObjectChanged(argument), 0);
    EXPECT_EQ(ContentBrowserChildAdded(argument, argument), 0);
    EXPECT_EQ(ContentBrowserChildrenChanged(argument, nullptr), 0);
    EXPECT_EQ(ContentBrowserPropertyApplied(nullptr, argument), 0);
    EXPECT_EQ(ContentBrowserViewChanged(argument), 0);
    EXPECT_EQ(ContentBrowserVisibilityChanged(argument, argument), 0);
    EXPECT_EQ(ContentBrowserCanvasInput(argument), 0);
    EXPECT_EQ(ContentBrowserPreviewInput(argument), 0);
  }
}

}  // namespace contentbrowser_gui_test
