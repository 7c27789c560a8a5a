// The scene layout tool's frame form on screen: its control tree, size,
// background and centring, and its one connection, reached by a click.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "Forms/SceneLayout.h"
#include "formTable.h"
#include "wxGuiTest.h"

namespace scene_layout_gui_test {

using lanthorn::test::SFormItem;

// Handler names land here in call order, and the tests read this list to see what a click or an
// event reached. The fixture empties it before a test, so entries left by an earlier test cannot
// count.
std::vector<std::string> sSceneLayoutCalls;

// The using-declarations make the form's controls public here, so a test can name them. The two
// overrides stand in for the form's own handlers and leave a trace in the list above.
class CRecordingSceneLayout : public SceneLayout {
 public:
  using SceneLayout::SceneLayout;
  using SceneLayout::m_buttonApply;
  using SceneLayout::m_comboBoxTemplate;
  using SceneLayout::m_staticTextNodeTag;
  using SceneLayout::m_staticTextTemplate;
  using SceneLayout::m_textCtrlNodeTag;

 protected:
  RECORD_FORM_HANDLER(sSceneLayoutCalls, OnTemplateCombo, wxCommandEvent)
  RECORD_FORM_HANDLER(sSceneLayoutCalls, OnApplyClick, wxCommandEvent)
};

class SceneLayoutGui : public WxGuiTest {
 protected:
  // A skip in SetUp keeps the test body from running, but GoogleTest still calls TearDown, so
  // StopWindows also follows a failed StartWindows.
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    sSceneLayoutCalls.clear();
  }
  void TearDown() override { StopWindows(); }
};

// A frame is destroyed by the toolkit, not deleted.
struct SSceneLayoutCloser {
  // Destroy() on a top-level window queues it for deletion in the event loop, so events still
  // pending for it do not meet a freed object.
  void operator()(wxFrame* frame) const { frame->Destroy(); }
};
using SceneLayoutPtr = std::unique_ptr<CRecordingSceneLayout, SSceneLayoutCloser>;

TEST_F(SceneLayoutGui, BuildsItsControlTreeCentredOnButtonFace) {
  SceneLayoutPtr form(new CRecordingSceneLayout(nullptr));
  CRecordingSceneLayout& f = *form;
  const std::vector<SFormItem> tree = {
      {0, "wxStaticText \"Input Node Tag\"", f.m_staticTextNodeTag, 0, wxALL, 5},
      {0, "wxTextCtrl", f.m_textCtrlNodeTag, 0, wxALL, 5},
      {0, "wxStaticText \"Select Object Template\"", f.m_staticTextTemplate, 0, wxALL, 5},
      {0, "wxComboBox", f.m_comboBoxTemplate, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
      {0, "wxButton \"Apply\"", f.m_buttonApply, 0, wxALL | wxALIGN_RIGHT, 5},
  };
  lanthorn::test::ExpectControlTree(form.get(), "box V", tree);
  EXPECT_EQ(form->GetTitle(), "Scene Layout");
  EXPECT_EQ(form->GetSize(), wxSize(300, 200));
  EXPECT_EQ(form->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  // On a client area of 1920 x 1040 at (0, 0) the form belongs at x = (1920 - 300) / 2 = 810 and y
  // = (1040 - 200) / 2 = 420. The tolerance of 1 takes up the rounding of odd sizes.
  const wxRect area = wxDisplay(form.get()).GetClientArea();
  EXPECT_NEAR(form->GetPosition().x, area.x + (area.width - 300) / 2, 1);
  EXPECT_NEAR(form->GetPosition().y, area.y + (area.height - 200) / 2, 1);
  EXPECT_TRUE(f.m_textCtrlNodeTag->GetValue().empty());
  EXPECT_TRUE(f.m_comboBoxTemplate->GetValue().empty());
  EXPECT_EQ(f.m_comboBoxTemplate->GetCount(), 0u);
  form->Show();
  SaveScreenshot(form.get(), "SceneLayoutGui.png");
  // The size is read again because showing a frame can run its layout, which must not refit it to
  // the controls.
  EXPECT_EQ(form->GetSize(), wxSize(300, 200));
}

// "Apply" clicked on the display reaches OnApplyClick; the combo box's
// events reach no handler of the form.
TEST_F(SceneLayoutGui, ApplyReachesItsHandlerAndTheComboNone) {
  SceneLayoutPtr form(new CRecordingSceneLayout(nullptr, wxID_ANY, "Scene Layout", wxPoint(0, 0)));
  wxButton* apply = form->m_buttonApply;
  form->Show();
  // Screen coordinates mean something only once the button is on the display, so the click waits
  // for that.
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return apply->IsShownOnScreen(); }));
  const wxPoint at = apply->ClientToScreen(wxPoint(apply->GetClientSize().x / 2, apply->GetClientSize().y / 2));
  wxUIActionSimulator mouse;
  mouse.MouseMove(at);
  // The simulated move arrives asynchronously. Clicking before the pointer is there would press
  // whatever lies under its old place.
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return wxGetMousePosition() == at; }));
  mouse.MouseClick();
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return !sSceneLayoutCalls.empty(); }));
  EXPECT_EQ(sSceneLayoutCalls, std::vector<std::string>{"OnApplyClick"});

  // The button-click type is sent from the combo box too: a connection that ignored its source
  // would add a second "OnApplyClick" and make the count 2.
  for (wxEventType type : {wxEVT_COMMAND_COMBOBOX_SELECTED, wxEVT_COMMAND_TEXT_UPDATED,
                           wxEVT_COMMAND_TEXT_ENTER, wxEVT_COMMAND_BUTTON_CLICKED}) {
    std::unique_ptr<wxEvent> event = lanthorn::test::MakeEvent(type, form->m_comboBoxTemplate);
    form->m_comboBoxTemplate->GetEventHandler()->ProcessEvent(*event);
  }
  EXPECT_EQ(sSceneLayoutCalls.size(), 1u);
}

}  // namespace scene_layout_gui_test
