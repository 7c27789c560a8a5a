// The UV mapper's form: its column 300 pixels wide beside the view panel
// that takes the rest, its start values, each handler reached by its own
// event only (the view's mouse events first through the shared mouse
// handler), and the form alone letting every event go on.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EffectsWindow/UVMapping.h"
#include "effectsFormsFixture.h"

namespace {

using lanthorn::test::SConnectRow;
using lanthorn::test::SFormItem;

// Handler names in the order they were called. It outlives each form and each test, so it has to
// be emptied before a run whose exact contents matter.
std::vector<std::string> sUVCalls;

// The form with its members open to the test.
class COpenUVMapping : public UVMapping {
 public:
  using UVMapping::m_buttonApply;
  using UVMapping::m_buttonNewSet;
  using UVMapping::m_buttonRemoveSet;
  using UVMapping::m_buttonResetPosition;
  using UVMapping::m_checkBoxShowAlpha;
  using UVMapping::m_choiceSet;
  using UVMapping::m_choiceZoom;
  using UVMapping::m_panelControls;
  using UVMapping::m_panelView;
  using UVMapping::m_sizerBorders;
  using UVMapping::m_sizerPoints;
  using UVMapping::m_sizerSets;
  using UVMapping::m_staticTextBottom;
  using UVMapping::m_staticTextGridSize;
  using UVMapping::m_staticTextLeft;
  using UVMapping::m_staticTextP1;
  using UVMapping::m_staticTextP2;
  using UVMapping::m_staticTextP3;
  using UVMapping::m_staticTextRight;
  using UVMapping::m_staticTextTop;
  using UVMapping::m_textBottom;
  using UVMapping::m_textGridSize;
  using UVMapping::m_textLeft;
  using UVMapping::m_textP1U;
  using UVMapping::m_textP1V;
  using UVMapping::m_textP2U;
  using UVMapping::m_textP2V;
  using UVMapping::m_textP3U;
  using UVMapping::m_textP3V;
  using UVMapping::m_textRight;
  using UVMapping::m_textTop;
  using UVMapping::UVMapping;
};

// Records every handler call and lets the event go on, as the form does.
class CRecordingUVMapping : public COpenUVMapping {
 public:
  using COpenUVMapping::COpenUVMapping;

 protected:
  // The name and the event class must match the handler of the form that the line overrides. A
  // handler without a line here would leave no trace in sUVCalls, whatever events reached it.
  RECORD_FORM_HANDLER(sUVCalls, OnLeftKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnBottomKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnRightKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnTopKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnP1UKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnP1VKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnP2UKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnP2VKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnP3UKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnP3VKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnSetChoice, wxCommandEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnNewSet, wxCommandEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnRemoveSet, wxCommandEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnResetPosition, wxCommandEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnZoomWheel, wxMouseEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnZoomChoice, wxCommandEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnShowAlphaOnly, wxCommandEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnGridSizeText, wxCommandEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnApply, wxCommandEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnViewEraseBackground, wxEraseEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnViewLeaveWindow, wxMouseEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnViewLeftDown, wxMouseEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnViewLeftUp, wxMouseEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnViewMotion, wxMouseEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnViewMouseEvents, wxMouseEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnViewPaint, wxPaintEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnViewRightDown, wxMouseEvent)
  RECORD_FORM_HANDLER(sUVCalls, OnViewRightUp, wxMouseEvent)
};

// A template because both the recording form and the plain opened form are passed in. The rows
// point at the form's own controls, so they are good only while that form lives.
template <class Form>
std::vector<SConnectRow> UVMappingRows(Form& f) {
  // Each row gives a window, an event type and the handler it must reach. The same window and type
  // may appear twice: a left press on the view is listed for OnViewLeftDown and for
  // OnViewMouseEvents. The order of rows is not the order of calls, which the last part of the
  // event test checks. OnViewPaint has no row, as its event has to come from a real repaint.
  return {
      {f.m_textLeft, wxEVT_KILL_FOCUS, "OnLeftKillFocus"},
      {f.m_textBottom, wxEVT_KILL_FOCUS, "OnBottomKillFocus"},
      {f.m_textRight, wxEVT_KILL_FOCUS, "OnRightKillFocus"},
      {f.m_textTop, wxEVT_KILL_FOCUS, "OnTopKillFocus"},
      {f.m_textP1U, wxEVT_KILL_FOCUS, "OnP1UKillFocus"},
      {f.m_textP1V, wxEVT_KILL_FOCUS, "OnP1VKillFocus"},
      {f.m_textP2U, wxEVT_KILL_FOCUS, "OnP2UKillFocus"},
      {f.m_textP2V, wxEVT_KILL_FOCUS, "OnP2VKillFocus"},
      {f.m_textP3U, wxEVT_KILL_FOCUS, "OnP3UKillFocus"},
      {f.m_textP3V, wxEVT_KILL_FOCUS, "OnP3VKillFocus"},
      {f.m_choiceSet, wxEVT_COMMAND_CHOICE_SELECTED, "OnSetChoice"},
      {f.m_buttonNewSet, wxEVT_COMMAND_BUTTON_CLICKED, "OnNewSet"},
      {f.m_buttonRemoveSet, wxEVT_COMMAND_BUTTON_CLICKED, "OnRemoveSet"},
      {f.m_buttonResetPosition, wxEVT_COMMAND_BUTTON_CLICKED, "OnResetPosition"},
      {f.m_choiceZoom, wxEVT_MOUSEWHEEL, "OnZoomWheel"},
      {f.m_choiceZoom, wxEVT_COMMAND_CHOICE_SELECTED, "OnZoomChoice"},
      {f.m_checkBoxShowAlpha, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnShowAlphaOnly"},
      {f.m_textGridSize, wxEVT_COMMAND_TEXT_UPDATED, "OnGridSizeText"},
      {f.m_buttonApply, wxEVT_COMMAND_BUTTON_CLICKED, "OnApply"},
      {f.m_panelView, wxEVT_ERASE_BACKGROUND, "OnViewEraseBackground"},
      {f.m_panelView, wxEVT_LEAVE_WINDOW, "OnViewLeaveWindow"},
      {f.m_panelView, wxEVT_LEFT_DOWN, "OnViewLeftDown"},
      {f.m_panelView, wxEVT_LEFT_UP, "OnViewLeftUp"},
      {f.m_panelView, wxEVT_MOTION, "OnViewMotion"},
      {f.m_panelView, wxEVT_LEFT_DOWN, "OnViewMouseEvents"},
      {f.m_panelView, wxEVT_LEFT_UP, "OnViewMouseEvents"},
      {f.m_panelView, wxEVT_MIDDLE_DOWN, "OnViewMouseEvents"},
      {f.m_panelView, wxEVT_MIDDLE_UP, "OnViewMouseEvents"},
      {f.m_panelView, wxEVT_RIGHT_DOWN, "OnViewMouseEvents"},
      {f.m_panelView, wxEVT_RIGHT_UP, "OnViewMouseEvents"},
      {f.m_panelView, wxEVT_MOTION, "OnViewMouseEvents"},
      {f.m_panelView, wxEVT_LEFT_DCLICK, "OnViewMouseEvents"},
      {f.m_panelView, wxEVT_MIDDLE_DCLICK, "OnViewMouseEvents"},
      {f.m_panelView, wxEVT_RIGHT_DCLICK, "OnViewMouseEvents"},
      {f.m_panelView, wxEVT_LEAVE_WINDOW, "OnViewMouseEvents"},
      {f.m_panelView, wxEVT_ENTER_WINDOW, "OnViewMouseEvents"},
      {f.m_panelView, wxEVT_MOUSEWHEEL, "OnViewMouseEvents"},
      {f.m_panelView, wxEVT_RIGHT_DOWN, "OnViewRightDown"},
      {f.m_panelView, wxEVT_RIGHT_UP, "OnViewRightUp"},
  };
}

class UVMappingGui : public EffectsFormsGui {
 protected:
  void SetUp() override {
    EffectsFormsGui::SetUp();
    // Names recorded by an earlier test in the same process would otherwise still be there.
    sUVCalls.clear();
  }
};

TEST_F(UVMappingGui, LaysOutTheColumnBesideTheView) {
  // Only the parent is given, so the id, title and size checked below are the constructor's
  // defaults.
  CRecordingUVMapping dialog(nullptr);
  CRecordingUVMapping& f = dialog;
  EXPECT_EQ(dialog.GetId(), 1014);
  EXPECT_EQ(dialog.GetTitle(), "UV Mapper");
  EXPECT_EQ(dialog.GetSize(), wxSize(997, 744));
  for (long flag : {long(wxRESIZE_BORDER), long(wxMAXIMIZE_BOX), long(wxMINIMIZE_BOX), long(wxCAPTION)})
    EXPECT_TRUE(dialog.HasFlag(flag)) << flag;
  // wxDefaultSize is -1 by -1, which means that no minimum size has been set.
  EXPECT_EQ(dialog.GetMinSize(), wxDefaultSize);
  // A row holds the nesting depth, a description, the window, the proportion, the flags and the
  // border. Proportion 0 keeps the column at its own width and 1 hands the spare width to the
  // view.
  lanthorn::test::ExpectControlTree(&dialog, "box H",
                                    {
                                        {0, "wxPanel", f.m_panelControls, 0, wxEXPAND | wxALL, 5},
                                        {0, "wxPanel", f.m_panelView, 1, wxEXPAND | wxALL, 5},
                                    });
  // The border fields and their labels use the first set of flags; the point fields and the
  // texture set controls use the second.
  const int all = wxALL, right = wxALL | wxALIGN_RIGHT;
  // Depth 0 lies directly in the panel's sizer, and depth 1 inside the nearest depth 0 sizer above
  // it. Sizers are not windows, so their pointer is null. Only the sizer with the points and the
  // box with the grid size have proportion 1, so spare height in the column goes to those two.
  const std::vector<SFormItem> column = {
      {0, "box V", nullptr, 0, wxEXPAND, 5},
      {1, "wxStaticText \"Left\"", f.m_staticTextLeft, 0, all, 5},
      {1, "wxTextCtrl", f.m_textLeft, 0, all, 5},
      {1, "wxStaticText \"Bottom\"", f.m_staticTextBottom, 0, all, 5},
      {1, "wxTextCtrl", f.m_textBottom, 0, all, 5},
      {1, "wxStaticText \"Right\"", f.m_staticTextRight, 0, all, 5},
      {1, "wxTextCtrl", f.m_textRight, 0, all, 5},
      {1, "wxStaticText \"Top\"", f.m_staticTextTop, 0, all, 5},
      {1, "wxTextCtrl", f.m_textTop, 0, all, 5},
      {0, "sizer", nullptr, 1, wxEXPAND, 5},
      {1, "wxStaticText \"P1:\"", f.m_staticTextP1, 0, right, 5},
      {1, "wxTextCtrl", f.m_textP1U, 0, right, 5},
      {1, "wxTextCtrl", f.m_textP1V, 0, right, 5},
      {1, "wxStaticText \"P2:\"", f.m_staticTextP2, 0, right, 5},
      {1, "wxTextCtrl", f.m_textP2U, 0, right, 5},
      {1, "wxTextCtrl", f.m_textP2V, 0, right, 5},
      {1, "wxStaticText \"P3:\"", f.m_staticTextP3, 0, right, 5},
      {1, "wxTextCtrl", f.m_textP3U, 0, right, 5},
      {1, "wxTextCtrl", f.m_textP3V, 0, right, 5},
      {0, "sizer", nullptr, 0, wxEXPAND, 5},
      {1, "wxChoice", f.m_choiceSet, 0, right, 5},
      {1, "wxButton \"New set\"", f.m_buttonNewSet, 0, right, 5},
      {1, "wxButton \"Remove set\"", f.m_buttonRemoveSet, 0, right, 5},
      {0, "wxButton \"Reset Position\"", f.m_buttonResetPosition, 0, all, 5},
      {0, "wxChoice", f.m_choiceZoom, 0, all, 5},
      {0, "wxCheckBox \"Show Alpha only\"", f.m_checkBoxShowAlpha, 0, all, 5},
      {0, "box V", nullptr, 1, wxEXPAND, 5},
      {1, "wxStaticText \"Grid Size\"", f.m_staticTextGridSize, 0, all, 5},
      {1, "wxTextCtrl", f.m_textGridSize, 0, all, 5},
      {0, "wxButton \"Apply\"", f.m_buttonApply, 0, all, 5},
  };
  lanthorn::test::ExpectControlTree(f.m_panelControls, "box V", column);
  // The view is a bare panel: with no child window on it, nothing can take mouse events in its
  // place.
  EXPECT_EQ(f.m_panelView->GetChildren().size(), 0u);
  EXPECT_EQ(f.m_panelView->GetSizer(), nullptr);
  EXPECT_EQ(f.m_buttonNewSet->GetToolTipText(), "Create a texture coordinates set");
  EXPECT_EQ(f.m_buttonRemoveSet->GetToolTipText(), "Remove selected texture coordinates set");
}

TEST_F(UVMappingGui, OpensWithTheStartValuesAndOnlyTheViewGrows) {
  CRecordingUVMapping dialog(nullptr, 1014, "UV Mapper", wxPoint(0, 0));
  CRecordingUVMapping& f = dialog;
  ASSERT_EQ(f.m_choiceSet->GetCount(), 1u);
  EXPECT_EQ(f.m_choiceSet->GetStringSelection(), "1");
  // Asserted, not just expected, because index 13 read below is valid only when there are 14
  // entries.
  ASSERT_EQ(f.m_choiceZoom->GetCount(), 14u);
  EXPECT_EQ(f.m_choiceZoom->GetString(0), "10");
  EXPECT_EQ(f.m_choiceZoom->GetString(13), "1000");
  // Compares the chosen text, not its index, so it holds even if the entries are reordered.
  EXPECT_EQ(f.m_choiceZoom->GetStringSelection(), "200");
  EXPECT_FALSE(f.m_checkBoxShowAlpha->GetValue());
  EXPECT_EQ(f.m_textGridSize->GetValue(), "64");
  // The four border fields and six point fields start empty, unlike the grid size.
  for (wxTextCtrl* field : {f.m_textLeft, f.m_textBottom, f.m_textRight, f.m_textTop, f.m_textP1U,
                            f.m_textP1V, f.m_textP2U, f.m_textP2V, f.m_textP3U, f.m_textP3V})
    EXPECT_TRUE(field->GetValue().empty());
  // Taken before the loop below changes the size, so the picture shows the form as it opens.
  SaveScreenshot(&dialog, "UVMappingGui.png");
  // The starting size, then a larger and a smaller one, so the fixed column is checked both ways.
  for (const wxSize& size : {wxSize(997, 744), wxSize(1250, 800), wxSize(700, 600)}) {
    dialog.SetSize(size);
    // Places the children at once, so the positions can be read without waiting for a size event
    // to be handled.
    dialog.Layout();
    EXPECT_EQ(f.m_panelControls->GetSize().x, 300) << size.x;
    // GetRight gives the last pixel inside the column, so 1 more is the first one past it, and 10
    // is the column's border of 5 plus the view's 5. With the column at x 5 it covers 5 to 304,
    // and the view starts at 304 + 1 + 10 = 315.
    EXPECT_EQ(f.m_panelView->GetPosition().x, f.m_panelControls->GetRect().GetRight() + 1 + 10) << size.x;
  }
}

TEST_F(UVMappingGui, EveryHandlerIsReachedByItsOwnEventOnly) {
  CRecordingUVMapping dialog(nullptr, 1014, "UV Mapper", wxPoint(0, 0));
  CRecordingUVMapping& f = dialog;
  // Run while the dialog is still hidden, before showing it brings in events from the toolkit
  // itself.
  lanthorn::test::ExpectConnectTable(UVMappingRows(f), sUVCalls);
  // The view's paint (which only the toolkit makes) reaches its handler.
  dialog.Show();
  // Asserted because the checks below rely on a form that is shown and working.
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] {
    // Refresh only marks the panel as due for painting; the paint event comes later, when events
    // are handled. Asking again on each turn keeps a request pending until one arrives.
    f.m_panelView->Refresh();
    // Any number above zero will do, since the toolkit decides how often it repaints.
    return std::count(sUVCalls.begin(), sUVCalls.end(), "OnViewPaint") > 0;
  }));
  // The view's left press goes first to the shared mouse handler, its right
  // press first to its own; a wheel over the view reaches the shared one
  // only, a wheel over the zoom choice its own.
  const struct {
    // wxWidgets tries handlers connected at run time from the last connected to the first, so
    // these sequences depend on the order in which the form connects them. Moving a connection in
    // the form can swap two names here.
    wxWindow* source;
    wxEventType type;
    // The full list expected, in order. It is empty for a text change in the left border field:
    // that field has a handler for losing the focus, while the grid size field is the one that
    // answers to each change of text.
    std::vector<std::string> calls;
  } orders[] = {
      {f.m_panelView, wxEVT_LEFT_DOWN, {"OnViewMouseEvents", "OnViewLeftDown"}},
      {f.m_panelView, wxEVT_MOTION, {"OnViewMouseEvents", "OnViewMotion"}},
      {f.m_panelView, wxEVT_RIGHT_UP, {"OnViewRightUp", "OnViewMouseEvents"}},
      {f.m_panelView, wxEVT_MOUSEWHEEL, {"OnViewMouseEvents"}},
      {f.m_choiceZoom, wxEVT_MOUSEWHEEL, {"OnZoomWheel"}},
      {f.m_textGridSize, wxEVT_COMMAND_TEXT_UPDATED, {"OnGridSizeText"}},
      {f.m_textLeft, wxEVT_COMMAND_TEXT_UPDATED, {}},
  };
  for (const auto& order : orders) {
    // Drops the names left by the row before and by the toolkit's own events on the visible form.
    sUVCalls.clear();
    std::unique_ptr<wxEvent> event = lanthorn::test::MakeEvent(order.type, order.source);
    // ProcessEvent runs the handlers before it returns, so the record is complete at the
    // comparison. The second handler of a pair is reached only because the first skips the event.
    // Skipped command events also climb to the parent windows, so a handler placed there by
    // mistake would show up too.
    order.source->GetEventHandler()->ProcessEvent(*event);
    EXPECT_EQ(sUVCalls, order.calls);
  }
}

TEST_F(UVMappingGui, TheFormAloneLetsEveryEventGoOn) {
  // The recording form would not do here: its overrides replace the form's handlers, and it is the
  // form's own handlers that must skip.
  COpenUVMapping dialog(nullptr);
  // The same rows as in the event test, so a row added there is checked here for skipping as well.
  lanthorn::test::ExpectEveryRowSkipped(UVMappingRows(dialog));
}

}  // namespace
