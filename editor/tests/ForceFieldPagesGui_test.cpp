// The force-field page forms on a frame: the force-fields page with its
// add buttons and a notebook whose tabs close, and the attraction and
// gravity pages with their start values; each handler reached by its own
// event only, and each form alone letting every event go on.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EffectsWindow/Attraction.h"
#include "EffectsWindow/ForceFields.h"
#include "EffectsWindow/Gravity.h"
#include "effectsFormsFixture.h"

namespace {

using lanthorn::test::SConnectRow;
using lanthorn::test::SFormItem;

std::vector<std::string> sFieldCalls;

// The form with its members open to the test.
class COpenForceFields : public ForceFields {
 public:
  using ForceFields::ForceFields;
  using ForceFields::m_buttonAddAttraction;
  using ForceFields::m_buttonAddGravity;
  using ForceFields::m_buttonAddRotation;
  using ForceFields::m_notebook;
  using ForceFields::m_scrolledWindow;
};

// Records every handler call and lets the event go on, as the form does.
class CRecordingForceFields : public COpenForceFields {
 public:
  using COpenForceFields::COpenForceFields;

 protected:
  RECORD_FORM_HANDLER(sFieldCalls, OnAddAttraction, wxCommandEvent)
  RECORD_FORM_HANDLER(sFieldCalls, OnAddGravity, wxCommandEvent)
  RECORD_FORM_HANDLER(sFieldCalls, OnAddRotation, wxCommandEvent)
  RECORD_FORM_HANDLER(sFieldCalls, OnPageClose, wxAuiNotebookEvent)
};

template <class Form>
std::vector<SConnectRow> ForceFieldsRows(Form& f) {
  return {
      {f.m_buttonAddAttraction, wxEVT_COMMAND_BUTTON_CLICKED, "OnAddAttraction"},
      {f.m_buttonAddGravity, wxEVT_COMMAND_BUTTON_CLICKED, "OnAddGravity"},
      {f.m_buttonAddRotation, wxEVT_COMMAND_BUTTON_CLICKED, "OnAddRotation"},
      {f.m_notebook, wxEVT_COMMAND_AUINOTEBOOK_PAGE_CLOSE, "OnPageClose"},
  };
}
// The form with its members open to the test.
class COpenAttraction : public Attraction {
 public:
  using Attraction::Attraction;
  using Attraction::m_checkBoxAttract;
  using Attraction::m_checkBoxAttractX;
  using Attraction::m_checkBoxAttractY;
  using Attraction::m_checkBoxAttractZ;
  using Attraction::m_sliderEnd;
  using Attraction::m_sliderStart;
  using Attraction::m_staticTextEnd;
  using Attraction::m_staticTextPoint;
  using Attraction::m_staticTextPointX;
  using Attraction::m_staticTextPointY;
  using Attraction::m_staticTextPointZ;
  using Attraction::m_staticTextSpeed;
  using Attraction::m_staticTextStart;
  using Attraction::m_textPointX;
  using Attraction::m_textPointY;
  using Attraction::m_textPointZ;
  using Attraction::m_textSpeed;
};

// Records every handler call and lets the event go on, as the form does.
class CRecordingAttraction : public COpenAttraction {
 public:
  using COpenAttraction::COpenAttraction;

 protected:
  RECORD_FORM_HANDLER(sFieldCalls, OnPointXKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sFieldCalls, OnPointYKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sFieldCalls, OnPointZKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sFieldCalls, OnSpeedKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sFieldCalls, OnAttract, wxCommandEvent)
  RECORD_FORM_HANDLER(sFieldCalls, OnAttractX, wxCommandEvent)
  RECORD_FORM_HANDLER(sFieldCalls, OnAttractY, wxCommandEvent)
  RECORD_FORM_HANDLER(sFieldCalls, OnAttractZ, wxCommandEvent)
  RECORD_FORM_HANDLER(sFieldCalls, OnStartChanged, wxScrollEvent)
  RECORD_FORM_HANDLER(sFieldCalls, OnEndChanged, wxScrollEvent)
};

template <class Form>
std::vector<SConnectRow> AttractionRows(Form& f) {
  return {
      {f.m_textPointX, wxEVT_KILL_FOCUS, "OnPointXKillFocus"},
      {f.m_textPointY, wxEVT_KILL_FOCUS, "OnPointYKillFocus"},
      {f.m_textPointZ, wxEVT_KILL_FOCUS, "OnPointZKillFocus"},
      {f.m_textSpeed, wxEVT_KILL_FOCUS, "OnSpeedKillFocus"},
      {f.m_checkBoxAttract, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnAttract"},
      {f.m_checkBoxAttractX, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnAttractX"},
      {f.m_checkBoxAttractY, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnAttractY"},
      {f.m_checkBoxAttractZ, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnAttractZ"},
      {f.m_sliderStart, wxEVT_SCROLL_CHANGED, "OnStartChanged"},
      {f.m_sliderEnd, wxEVT_SCROLL_CHANGED, "OnEndChanged"},
  };
}
// The form with its members open to the test.
class COpenGravity : public Gravity {
 public:
  using Gravity::Gravity;
  using Gravity::m_sliderEnd;
  using Gravity::m_sliderStart;
  using Gravity::m_staticTextEnd;
  using Gravity::m_staticTextGravity;
  using Gravity::m_staticTextGravityX;
  using Gravity::m_staticTextGravityY;
  using Gravity::m_staticTextGravityZ;
  using Gravity::m_staticTextStart;
  using Gravity::m_textGravityX;
  using Gravity::m_textGravityY;
  using Gravity::m_textGravityZ;
};

// Records every handler call and lets the event go on, as the form does.
class CRecordingGravity : public COpenGravity {
 public:
  using COpenGravity::COpenGravity;

 protected:
  RECORD_FORM_HANDLER(sFieldCalls, OnGravityXKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sFieldCalls, OnGravityYKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sFieldCalls, OnGravityZKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sFieldCalls, OnStartChanged, wxScrollEvent)
  RECORD_FORM_HANDLER(sFieldCalls, OnEndChanged, wxScrollEvent)
};

template <class Form>
std::vector<SConnectRow> GravityRows(Form& f) {
  return {
      {f.m_textGravityX, wxEVT_KILL_FOCUS, "OnGravityXKillFocus"},
      {f.m_textGravityY, wxEVT_KILL_FOCUS, "OnGravityYKillFocus"},
      {f.m_textGravityZ, wxEVT_KILL_FOCUS, "OnGravityZKillFocus"},
      {f.m_sliderStart, wxEVT_SCROLL_CHANGED, "OnStartChanged"},
      {f.m_sliderEnd, wxEVT_SCROLL_CHANGED, "OnEndChanged"},
  };
}

class ForceFieldPagesGui : public EffectsFormsGui {
 protected:
  void SetUp() override {
    EffectsFormsGui::SetUp();
    sFieldCalls.clear();
  }
};

TEST_F(ForceFieldPagesGui, ForceFieldsHoldsTheAddButtonsOverAClosableNotebook) {
  auto* form = new CRecordingForceFields(TestFrame());
  CRecordingForceFields& f = *form;
  EXPECT_EQ(form->GetId(), 1007);
  EXPECT_EQ(form->GetSize(), wxSize(500, 300));
  EXPECT_EQ(form->GetName(), "Force Fields");
  lanthorn::test::ExpectControlTree(form, "box V",
                                    {{0, "wxScrolledWindow", f.m_scrolledWindow, 1, wxEXPAND | wxALL, 5}});
  const std::vector<SFormItem> tree = {
      {0, "sizer", nullptr, 1, wxEXPAND, 5},
      {1, "wxButton \"+Attraction\"", f.m_buttonAddAttraction, 0, wxALL, 5},
      {1, "wxButton \"+Gravity\"", f.m_buttonAddGravity, 0, wxALL, 5},
      {1, "wxButton \"+Rotation\"", f.m_buttonAddRotation, 0, wxALL, 5},
      {0, "wxAuiNotebook", f.m_notebook, 1, wxEXPAND | wxALL, 5},
  };
  lanthorn::test::ExpectControlTree(f.m_scrolledWindow, "sizer", tree);
  auto* outer = dynamic_cast<wxFlexGridSizer*>(f.m_scrolledWindow->GetSizer());
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->GetRows(), 2);
  EXPECT_EQ(outer->GetCols(), 1);
  EXPECT_EQ(outer->GetNonFlexibleGrowMode(), wxFLEX_GROWMODE_ALL);
  const long style = f.m_notebook->GetWindowStyleFlag();
  for (long flag : {long(wxAUI_NB_TAB_SPLIT), long(wxAUI_NB_TAB_MOVE), long(wxAUI_NB_SCROLL_BUTTONS),
                    long(wxAUI_NB_CLOSE_ON_ALL_TABS)})
    EXPECT_TRUE(style & flag) << flag;
  EXPECT_EQ(f.m_notebook->GetPageCount(), 0u);
  EXPECT_EQ(f.m_notebook->GetMinSize(), wxSize(600, 600));

  // A page's close is not vetoed by the page's handler: the page goes.
  auto* page = new COpenAttraction(f.m_notebook);
  f.m_notebook->AddPage(page, "Attraction", true);
  ShowInFrame(form);
  SaveScreenshot(mFrame, "ForceFieldsGui.png");
  wxAuiNotebookEvent close(wxEVT_AUINOTEBOOK_PAGE_CLOSE, f.m_notebook->GetId());
  close.SetEventObject(f.m_notebook);
  close.SetSelection(0);
  f.m_notebook->GetEventHandler()->ProcessEvent(close);
  EXPECT_TRUE(close.IsAllowed());
  EXPECT_EQ(sFieldCalls, std::vector<std::string>{"OnPageClose"});
  EXPECT_TRUE(f.m_notebook->DeletePage(0));
  EXPECT_EQ(f.m_notebook->GetPageCount(), 0u);
  // The notebook keeps its minimum size; the page scrolls to it.
  EXPECT_EQ(f.m_notebook->GetMinSize(), wxSize(600, 600));
}

TEST_F(ForceFieldPagesGui, AttractionAndGravityOpenEmpty) {
  auto* attraction = new CRecordingAttraction(TestFrame());
  EXPECT_EQ(attraction->GetId(), 1008);
  EXPECT_EQ(attraction->GetSize(), wxSize(500, 300));
  auto* gravity = new CRecordingGravity(mFrame);
  EXPECT_EQ(gravity->GetId(), 1010);
  EXPECT_EQ(gravity->GetSize(), wxSize(555, 300));
  CRecordingAttraction& a = *attraction;
  CRecordingGravity& g = *gravity;
  const int all = wxALL;
  lanthorn::test::ExpectControlTree(attraction, "sizer",
                                    {
                                        {0, "wxStaticText \"Point\"", a.m_staticTextPoint, 0, all, 5},
                                        {0, "sizer", nullptr, 1, wxEXPAND, 5},
                                        {1, "wxStaticText \"X:\"", a.m_staticTextPointX, 0, all, 5},
                                        {1, "wxTextCtrl", a.m_textPointX, 0, all, 5},
                                        {1, "wxStaticText \"Y:\"", a.m_staticTextPointY, 0, all, 5},
                                        {1, "wxTextCtrl", a.m_textPointY, 0, all, 5},
                                        {1, "wxStaticText \"Z:\"", a.m_staticTextPointZ, 0, all, 5},
                                        {1, "wxTextCtrl", a.m_textPointZ, 0, all, 5},
                                        {0, "wxStaticText \"Speed\"", a.m_staticTextSpeed, 0, all, 5},
                                        {0, "wxTextCtrl", a.m_textSpeed, 0, all, 5},
                                        {0, "wxCheckBox \"Attract\"", a.m_checkBoxAttract, 0, all, 5},
                                        {0, "sizer", nullptr, 1, wxEXPAND, 5},
                                        {1, "wxCheckBox \"AttractX\"", a.m_checkBoxAttractX, 0, all, 5},
                                        {1, "wxCheckBox \"AttractY\"", a.m_checkBoxAttractY, 0, all, 5},
                                        {1, "wxCheckBox \"AttractZ\"", a.m_checkBoxAttractZ, 0, all, 5},
                                        {0, "wxStaticText \"Start\"", a.m_staticTextStart, 0, all, 5},
                                        {0, "wxSlider", a.m_sliderStart, 0, all, 5},
                                        {0, "wxStaticText \"End\"", a.m_staticTextEnd, 0, all, 5},
                                        {0, "wxSlider", a.m_sliderEnd, 0, all, 5},
                                    });
  lanthorn::test::ExpectControlTree(gravity, "sizer",
                                    {
                                        {0, "wxStaticText \"Gravity\"", g.m_staticTextGravity, 0, all, 5},
                                        {0, "sizer", nullptr, 1, wxEXPAND, 5},
                                        {1, "wxStaticText \"X:\"", g.m_staticTextGravityX, 0, all, 5},
                                        {1, "wxTextCtrl", g.m_textGravityX, 0, all, 5},
                                        {1, "wxStaticText \"Y:\"", g.m_staticTextGravityY, 0, all, 5},
                                        {1, "wxTextCtrl", g.m_textGravityY, 0, all, 5},
                                        {1, "wxStaticText \"Z:\"", g.m_staticTextGravityZ, 0, all, 5},
                                        {1, "wxTextCtrl", g.m_textGravityZ, 0, all, 5},
                                        {0, "wxStaticText \"Start\"", g.m_staticTextStart, 0, all, 5},
                                        {0, "wxSlider", g.m_sliderStart, 0, all, 5},
                                        {0, "wxStaticText \"End\"", g.m_staticTextEnd, 0, all, 5},
                                        {0, "wxSlider", g.m_sliderEnd, 0, all, 5},
                                    });
  for (wxTextCtrl* field : {a.m_textPointX, a.m_textPointY, a.m_textPointZ, a.m_textSpeed, g.m_textGravityX,
                            g.m_textGravityY, g.m_textGravityZ}) {
    EXPECT_TRUE(field->GetValue().empty());
    EXPECT_TRUE(field->HasFlag(wxTE_RIGHT));
  }
  for (wxCheckBox* box :
       {a.m_checkBoxAttract, a.m_checkBoxAttractX, a.m_checkBoxAttractY, a.m_checkBoxAttractZ})
    EXPECT_FALSE(box->GetValue());
  for (wxSlider* slider : {a.m_sliderStart, a.m_sliderEnd, g.m_sliderStart, g.m_sliderEnd}) {
    EXPECT_EQ(slider->GetValue(), 50);
    EXPECT_EQ(slider->GetMin(), 0);
    EXPECT_EQ(slider->GetMax(), 100);
    EXPECT_EQ(slider->GetMinSize().x, 350);
  }
  gravity->Hide();
  ShowInFrame(attraction);
  SaveScreenshot(mFrame, "AttractionGui.png");
  attraction->Hide();
  gravity->Show();
  mFrame->GetSizer()->Replace(attraction, gravity);
  mFrame->Layout();
  SaveScreenshot(mFrame, "GravityGui.png");
}

TEST_F(ForceFieldPagesGui, EveryHandlerIsReachedByItsOwnEventOnly) {
  auto* fields = new CRecordingForceFields(TestFrame());
  auto* attraction = new CRecordingAttraction(mFrame);
  auto* gravity = new CRecordingGravity(mFrame);
  lanthorn::test::ExpectConnectTable(ForceFieldsRows(*fields), sFieldCalls);
  lanthorn::test::ExpectConnectTable(AttractionRows(*attraction), sFieldCalls);
  lanthorn::test::ExpectConnectTable(GravityRows(*gravity), sFieldCalls);
  EXPECT_EQ(sFieldCalls.size(), 4u + 10u + 5u);
  lanthorn::test::ExpectNoHandler(
      {attraction->m_textPointX, attraction->m_textSpeed, gravity->m_textGravityZ},
      {wxEVT_COMMAND_TEXT_UPDATED, wxEVT_COMMAND_TEXT_ENTER}, sFieldCalls);
  lanthorn::test::ExpectNoHandler({attraction->m_sliderStart, gravity->m_sliderEnd},
                                  {wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_LINEUP},
                                  sFieldCalls);
  lanthorn::test::ExpectNoHandler({fields->m_notebook}, {wxEVT_COMMAND_AUINOTEBOOK_PAGE_CHANGED},
                                  sFieldCalls);
}

TEST_F(ForceFieldPagesGui, TheFormsAloneLetEveryEventGoOn) {
  auto* fields = new COpenForceFields(TestFrame());
  auto* attraction = new COpenAttraction(mFrame);
  auto* gravity = new COpenGravity(mFrame);
  lanthorn::test::ExpectEveryRowSkipped(ForceFieldsRows(*fields));
  lanthorn::test::ExpectEveryRowSkipped(AttractionRows(*attraction));
  lanthorn::test::ExpectEveryRowSkipped(GravityRows(*gravity));
}

}  // namespace
