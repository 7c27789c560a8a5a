// The property notebook's form on a frame: the notebook with its id and
// style, laid out to fill the panel, and tabs that cannot be closed.
#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/stattext.h>

#include "EffectsWindow/PSPanel.h"
#include "effectsFormsFixture.h"

namespace {

class COpenPSPanel : public PSPanel {
 public:
  using PSPanel::m_notebook;
  using PSPanel::PSPanel;
};

TEST_F(EffectsFormsGui, PSPanelHoldsAnEmptyNotebookWithoutCloseButtons) {
  auto* panel = new COpenPSPanel(TestFrame());
  EXPECT_EQ(panel->GetId(), 1000);
  EXPECT_EQ(panel->GetSize(), wxSize(629, 461));
  EXPECT_TRUE(panel->HasFlag(wxTAB_TRAVERSAL));
  wxAuiNotebook* book = panel->m_notebook;
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->GetId(), 1001);
  EXPECT_EQ(book->GetParent(), panel);
  EXPECT_EQ(book->GetPageCount(), 0u);
  EXPECT_EQ(book->GetWindowStyleFlag() &
                (wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_CLOSE_BUTTON | wxAUI_NB_CLOSE_ON_ACTIVE_TAB |
                 wxAUI_NB_CLOSE_ON_ALL_TABS | wxAUI_NB_TAB_MOVE | wxAUI_NB_TAB_SPLIT),
            long(wxAUI_NB_SCROLL_BUTTONS));
  const std::vector<lanthorn::test::SFormItem> tree = {{0, "wxAuiNotebook", book, 1, wxEXPAND | wxALL, 5}};
  lanthorn::test::ExpectControlTree(panel, "box V", tree);

  // A page added by the derived notebook cannot be closed from its tab.
  book->AddPage(new wxStaticText(book, wxID_ANY, "page"), "Page", true);
  ShowInFrame(panel);
  EXPECT_EQ(book->GetPageCount(), 1u);
  SaveScreenshot(mFrame, "PSPanelGui.png");
}

}  // namespace
