// The multi-window's frame form as built on screen: its control tree, its
// toolbar and connect table against the built window, the camera toolbar's
// controls, and the notebook taking all the room above the toolbar.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/bmpbuttn.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "Forms/wxForms_MultiWndBase.h"
#include "Utils/BitmapResources.h"
#include "formTable.h"
#include "wxGuiTest.h"

namespace {

using lanthorn::test::SConnectRow;
using lanthorn::test::SFormItem;

// Log of handler names in call order. It sits outside the form because it must outlive each form
// and be readable from the tests, so it carries over from one test to the next until SetUp clears
// it.
std::vector<std::string> sMultiWndCalls;

constexpr char kFarClipTip[] = "Distance to far clipping plane (meters)";

// The using declarations lift the form's controls and constructor to public so a test can reach
// them. The recorded handlers take the place of the base form's, so an event connected by the base
// ends as a name in sMultiWndCalls.
class CRecordingMultiWnd : public wxForms_MultiWndBase {
 public:
  using wxForms_MultiWndBase::m_bitmapButtonCameraSettings;
  using wxForms_MultiWndBase::m_notebookEditors;
  using wxForms_MultiWndBase::m_sliderFarClip;
  using wxForms_MultiWndBase::m_textCtrlFarClip;
  using wxForms_MultiWndBase::m_toolBarCamera;
  using wxForms_MultiWndBase::wxForms_MultiWndBase;

 protected:
  RECORD_FORM_HANDLER(sMultiWndCalls, OnKeyDown, wxKeyEvent)
  RECORD_FORM_HANDLER(sMultiWndCalls, OnPageChanged, wxAuiNotebookEvent)
  RECORD_FORM_HANDLER(sMultiWndCalls, OnFarClipScroll, wxScrollEvent)
  RECORD_FORM_HANDLER(sMultiWndCalls, OnFarClipEnter, wxCommandEvent)
  RECORD_FORM_HANDLER(sMultiWndCalls, OnCameraSettingsClick, wxCommandEvent)
};

// A skip in SetUp keeps the test body from running, but GoogleTest still calls TearDown, so
// StopWindows also runs when StartWindows has failed.
class MultiWndBaseGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    // The exact call count in the connect test holds only if names left by an earlier test are
    // gone.
    sMultiWndCalls.clear();
  }
  void TearDown() override { StopWindows(); }
};

TEST_F(MultiWndBaseGui, BuildsItsControlTreeAndConnectsItsRows) {
  auto form = std::make_unique<CRecordingMultiWnd>(nullptr);
  CRecordingMultiWnd& f = *form;
  // The 1 and 0 are the sizer proportions: spare height goes to the notebook and none to the
  // toolbar. The border of 5 takes no room, because wxEXPAND alone names no side for it; the
  // rectangles checked in the next test start at 0 for the same reason.
  const std::vector<SFormItem> tree = {
      {0, "wxAuiNotebook", f.m_notebookEditors, 1, wxEXPAND, 5},
      {0, "wxToolBar", f.m_toolBarCamera, 0, wxEXPAND, 5},
  };
  lanthorn::test::ExpectControlTree(form.get(), "box V", tree);
  // The slider, the field and the button on the toolbar, in this order.
  const std::vector<wxControl*> controls = {f.m_sliderFarClip, f.m_textCtrlFarClip,
                                            f.m_bitmapButtonCameraSettings};
  // This must stop the test on a mismatch, since the loop below uses the indices of controls as
  // tool positions.
  ASSERT_EQ(f.m_toolBarCamera->GetToolsCount(), controls.size());
  for (size_t i = 0; i < controls.size(); ++i) {
    const wxToolBarToolBase* tool = f.m_toolBarCamera->GetToolByPos(static_cast<int>(i));
    ASSERT_TRUE(tool && tool->IsControl()) << i;
    EXPECT_EQ(tool->GetControl(), controls[i]);
    EXPECT_EQ(controls[i]->GetParent(), f.m_toolBarCamera);
  }
  EXPECT_TRUE(f.m_toolBarCamera->HasFlag(wxTB_HORIZONTAL));
  // The toolbar is an ordinary child placed by the sizer, not the frame's own toolbar, so it takes
  // its height out of the client area.
  EXPECT_EQ(form->GetToolBar(), nullptr);

  std::vector<SConnectRow> rows = {
      {&f, wxEVT_KEY_DOWN, "OnKeyDown"},
      {f.m_notebookEditors, wxEVT_COMMAND_AUINOTEBOOK_PAGE_CHANGED, "OnPageChanged"},
      {f.m_notebookEditors, wxEVT_KEY_DOWN, "OnKeyDown"},
  };
  // wxWidgets gives each kind of slider movement its own event type, so one handler needs nine
  // rows here.
  for (wxEventType scroll : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP,
                             wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
                             wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
    rows.push_back({f.m_sliderFarClip, scroll, "OnFarClipScroll"});
  rows.push_back({f.m_textCtrlFarClip, wxEVT_COMMAND_TEXT_ENTER, "OnFarClipEnter"});
  rows.push_back({f.m_bitmapButtonCameraSettings, wxEVT_COMMAND_BUTTON_CLICKED, "OnCameraSettingsClick"});
  lanthorn::test::ExpectConnectTable(rows, sMultiWndCalls);
  // One name for each row: 3 fixed rows, 9 scroll rows, the field and the button make 14. A
  // handler connected twice would push the count above that.
  EXPECT_EQ(sMultiWndCalls.size(), rows.size());
}

TEST_F(MultiWndBaseGui, ShowsTheCameraToolbarUnderAnEmptyNotebook) {
  auto form = std::make_unique<CRecordingMultiWnd>(nullptr);
  CRecordingMultiWnd& f = *form;
  EXPECT_TRUE(form->GetTitle().empty());
  EXPECT_EQ(form->GetSize(), wxSize(800, 600));
  EXPECT_EQ(f.m_notebookEditors->GetPageCount(), 0u);
  // Tabs at the top, none of closing, moving or splitting.
  EXPECT_EQ(f.m_notebookEditors->GetWindowStyleFlag() & 0x3fff, wxAUI_NB_TOP);

  EXPECT_EQ(f.m_sliderFarClip->GetValue(), 50);
  EXPECT_EQ(f.m_sliderFarClip->GetMin(), 0);
  EXPECT_EQ(f.m_sliderFarClip->GetMax(), 100);
  // The field starts empty although the slider already stands at 50: building the form does not
  // copy the value across.
  EXPECT_TRUE(f.m_textCtrlFarClip->GetValue().empty());
  EXPECT_FALSE(f.m_textCtrlFarClip->HasFlag(wxTE_PROCESS_ENTER));
  EXPECT_EQ(f.m_sliderFarClip->GetToolTipText(), kFarClipTip);
  EXPECT_EQ(f.m_textCtrlFarClip->GetToolTipText(), kFarClipTip);
  // Asks for the tooltip object itself, so null means that no tip was set, not that its text is
  // empty.
  EXPECT_EQ(f.m_bitmapButtonCameraSettings->GetToolTip(), nullptr);

  // The button shows the program's 16 x 16 glyph.
  const wxBitmap glyph = GetBitmapResource("camera_settings");
  ASSERT_TRUE(glyph.IsOk());
  EXPECT_EQ(glyph.GetSize(), wxSize(16, 16));
  EXPECT_EQ(glyph.GetDepth(), 24);
  // Both bitmaps are turned into images so that their pixels can be compared. The size check must
  // come before the comparison, which reads 16 * 16 * 3 = 768 bytes from each buffer.
  const wxImage shown = f.m_bitmapButtonCameraSettings->GetBitmapLabel().ConvertToImage();
  const wxImage expected = glyph.ConvertToImage();
  ASSERT_EQ(shown.GetSize(), expected.GetSize());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(shown.GetData()), 16 * 16 * 3),
            std::string(reinterpret_cast<const char*>(expected.GetData()), 16 * 16 * 3));

  // The notebook fills the frame above the toolbar.
  const wxSize client = form->GetClientSize();
  // The toolbar's height depends on the platform's theme, so it is measured. With a client area
  // 600 high and a toolbar of 40, the notebook would be 560 high and the toolbar would start at y
  // = 560.
  const wxRect toolbar = f.m_toolBarCamera->GetRect();
  EXPECT_EQ(f.m_notebookEditors->GetRect(), wxRect(0, 0, client.x, client.y - toolbar.height));
  EXPECT_EQ(toolbar, wxRect(0, client.y - toolbar.height, client.x, toolbar.height));
  SaveScreenshot(form.get(), "MultiWndBaseGui.png");
  // Checked again after the screenshot, so that showing the form has not changed its size.
  EXPECT_EQ(form->GetSize(), wxSize(800, 600));
}

TEST_F(MultiWndBaseGui, APageChangeReachesOnPageChangedOnce) {
  auto form = std::make_unique<CRecordingMultiWnd>(nullptr);
  CRecordingMultiWnd& f = *form;
  // The pages are children of the notebook, which destroys them. The first is selected on adding
  // and the second is not, so selecting page 1 below is a real change.
  f.m_notebookEditors->AddPage(new wxPanel(f.m_notebookEditors), "First", true);
  f.m_notebookEditors->AddPage(new wxPanel(f.m_notebookEditors), "Second", false);
  form->Show();
  const auto changes = [] {
    return std::count(sMultiWndCalls.begin(), sMultiWndCalls.end(), "OnPageChanged");
  };
  // Adding and selecting the first page may already have logged a change, so later counts are
  // taken relative to this one.
  const auto before = changes();
  f.m_notebookEditors->SetSelection(1);
  EXPECT_EQ(f.m_notebookEditors->GetSelection(), 1);
  EXPECT_EQ(changes(), before + 1);

  // A click on the first tab, through the display.
  wxAuiTabCtrl* tabs = nullptr;
  // FindTab fills in the tab strip that holds the page and the page's index within that strip.
  int index = -1;
  ASSERT_TRUE(f.m_notebookEditors->FindTab(f.m_notebookEditors->GetPage(0), &tabs, &index));
  // The tabs have their places once they are drawn.
  ASSERT_TRUE(lanthorn::test::PumpUntil(
      [&] { return tabs->IsShownOnScreen() && tabs->GetPage(index).rect.width > 0; }));
  // The tab's rectangle is relative to its strip, so its centre is converted to screen
  // coordinates. A tab 60 x 24 at (0, 0) is clicked at (30, 12) from the strip's corner.
  const wxRect tab = tabs->GetPage(index).rect;
  const wxPoint target = tabs->ClientToScreen(tab.GetPosition() + wxPoint(tab.width / 2, tab.height / 2));
  wxUIActionSimulator mouse;
  // The pointer moves through the display system, so the click waits until the pointer has
  // arrived; otherwise it could land at the old place.
  mouse.MouseMove(target);
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return wxGetMousePosition() == target; }));
  mouse.MouseClick();
  EXPECT_TRUE(lanthorn::test::PumpUntil([&] { return f.m_notebookEditors->GetSelection() == 0; }));
  // One change came from SetSelection and one from the click.
  EXPECT_EQ(changes(), before + 2);
  SaveScreenshot(form.get(), "MultiWndBasePagesGui.png");
}

TEST_F(MultiWndBaseGui, AllExtraHeightGoesToTheNotebook) {
  auto form = std::make_unique<CRecordingMultiWnd>(nullptr, wxID_ANY, wxEmptyString, wxPoint(0, 0));
  CRecordingMultiWnd& f = *form;
  const wxSize notebook = f.m_notebookEditors->GetSize();
  const wxSize toolbar = f.m_toolBarCamera->GetSize();
  // The width stays at 800 and the height grows from 600 to 700, so the notebook must gain exactly
  // (0, 100).
  form->SetSize(800, 700);
  // Runs the sizer at once, so the sizes below do not depend on a size event being handled first.
  form->Layout();
  EXPECT_EQ(f.m_notebookEditors->GetSize(), notebook + wxSize(0, 100));
  EXPECT_EQ(f.m_toolBarCamera->GetSize(), toolbar);
  SaveScreenshot(form.get(), "MultiWndBaseGrownGui.png");
}

}  // namespace
