// The light build options' dialog form as built on screen: its 55 controls
// in order with their start values, fitted and centred, the occlusion grid's
// three rows, every row of its connect table, typing in the eight occlusion
// fields reaching one handler once per change, the controls that reach no
// handler, and "Cancel" leaving the dialog open.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/display.h>
#include <wx/filepicker.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "Forms/DlgLightBuildOptions.h"
#include "formTable.h"
#include "wxGuiTest.h"

namespace dlg_light_build_options_gui_test {

using lanthorn::test::PumpUntil;
using lanthorn::test::SConnectRow;
using lanthorn::test::SFormItem;

// Names of the handlers that ran, in call order. It sits at namespace scope, so it outlives each
// form and is shared by the tests in this namespace. Code that counts calls has to clear it right
// before the action, or entries from building the form, from focus changes or from an earlier row
// would be counted too.
std::vector<std::string> sLightBuildCalls;

// Stands in for the real dialog wherever calls are counted. It inherits the constructors, opens
// the base class's control pointers to the tests through using-declarations, and puts a recording
// handler in place of each real one, so an event leaves a name in the log and the dialog's own
// reaction doesn't run. The pointers belong to windows the form owns and are good only while the
// form lives.
class CRecordingLightBuildOptions : public DlgLightBuildOptions {
 public:
  using DlgLightBuildOptions::DlgLightBuildOptions;
  using DlgLightBuildOptions::m_buttonBuildLightmap;
  using DlgLightBuildOptions::m_buttonCancel;
  using DlgLightBuildOptions::m_buttonDanger;
  using DlgLightBuildOptions::m_buttonStartDrubble;
  using DlgLightBuildOptions::m_checkBoxAmbientLight;
  using DlgLightBuildOptions::m_checkBoxAO;
  using DlgLightBuildOptions::m_checkBoxSkyLight;
  using DlgLightBuildOptions::m_checkBoxSkyTexture;
  using DlgLightBuildOptions::m_choiceQuality;
  using DlgLightBuildOptions::m_colourPickerAmbient;
  using DlgLightBuildOptions::m_colourPickerSky;
  using DlgLightBuildOptions::m_dirPickerOutput;
  using DlgLightBuildOptions::m_filePickerSkyTexture;
  using DlgLightBuildOptions::m_radioBoxBakeTarget;
  using DlgLightBuildOptions::m_staticTextAmbientColour;
  using DlgLightBuildOptions::m_staticTextAmbientDirect;
  using DlgLightBuildOptions::m_staticTextAmbientIndirect;
  using DlgLightBuildOptions::m_staticTextAmbientIntensity;
  using DlgLightBuildOptions::m_staticTextAOAccuracy;
  using DlgLightBuildOptions::m_staticTextAOAngle;
  using DlgLightBuildOptions::m_staticTextAOContrast;
  using DlgLightBuildOptions::m_staticTextAOMaxDistance;
  using DlgLightBuildOptions::m_staticTextAOMaxRays;
  using DlgLightBuildOptions::m_staticTextAOMinRays;
  using DlgLightBuildOptions::m_staticTextAOScale;
  using DlgLightBuildOptions::m_staticTextAOSmooth;
  using DlgLightBuildOptions::m_staticTextAtlasInfo;
  using DlgLightBuildOptions::m_staticTextDownscale;
  using DlgLightBuildOptions::m_staticTextFilterWidth;
  using DlgLightBuildOptions::m_staticTextMapSize;
  using DlgLightBuildOptions::m_staticTextNamePattern;
  using DlgLightBuildOptions::m_staticTextOutputDir;
  using DlgLightBuildOptions::m_staticTextQuality;
  using DlgLightBuildOptions::m_staticTextSkyColour;
  using DlgLightBuildOptions::m_staticTextSkyDirect;
  using DlgLightBuildOptions::m_staticTextSkyIndirect;
  using DlgLightBuildOptions::m_staticTextSkyIntensity;
  using DlgLightBuildOptions::m_textCtrlAmbientDirect;
  using DlgLightBuildOptions::m_textCtrlAmbientIndirect;
  using DlgLightBuildOptions::m_textCtrlAmbientIntensity;
  using DlgLightBuildOptions::m_textCtrlAOAccuracy;
  using DlgLightBuildOptions::m_textCtrlAOAngle;
  using DlgLightBuildOptions::m_textCtrlAOContrast;
  using DlgLightBuildOptions::m_textCtrlAOMaxDistance;
  using DlgLightBuildOptions::m_textCtrlAOMaxRays;
  using DlgLightBuildOptions::m_textCtrlAOMinRays;
  using DlgLightBuildOptions::m_textCtrlAOScale;
  using DlgLightBuildOptions::m_textCtrlAOSmooth;
  using DlgLightBuildOptions::m_textCtrlDownscale;
  using DlgLightBuildOptions::m_textCtrlFilterWidth;
  using DlgLightBuildOptions::m_textCtrlMapSize;
  using DlgLightBuildOptions::m_textCtrlNamePattern;
  using DlgLightBuildOptions::m_textCtrlSkyDirect;
  using DlgLightBuildOptions::m_textCtrlSkyIndirect;
  using DlgLightBuildOptions::m_textCtrlSkyIntensity;

 protected:
  // The event class named in each line is the one the handler takes by reference. LightBuildSend
  // has to raise that same class for the matching event type, so a handler added here with a
  // special event class needs a branch there as well.
  RECORD_FORM_HANDLER(sLightBuildCalls, OnClose, wxCloseEvent)
  RECORD_FORM_HANDLER(sLightBuildCalls, OnMapSizeChanged, wxCommandEvent)
  RECORD_FORM_HANDLER(sLightBuildCalls, OnEnvironmentChanged, wxCommandEvent)
  RECORD_FORM_HANDLER(sLightBuildCalls, OnLightColourChanged, wxColourPickerEvent)
  RECORD_FORM_HANDLER(sLightBuildCalls, OnSkyTextureChanged, wxFileDirPickerEvent)
  RECORD_FORM_HANDLER(sLightBuildCalls, OnAmbientOcclusionChanged, wxCommandEvent)
  RECORD_FORM_HANDLER(sLightBuildCalls, OnNamePatternChanged, wxCommandEvent)
  RECORD_FORM_HANDLER(sLightBuildCalls, OnQualitySelected, wxCommandEvent)
  RECORD_FORM_HANDLER(sLightBuildCalls, OnBuildLightmapClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sLightBuildCalls, OnStartDrubbleClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sLightBuildCalls, OnCancelClick, wxCommandEvent)
  RECORD_FORM_HANDLER(sLightBuildCalls, OnDangerClick, wxCommandEvent)
};

// Sends a row's event with the class its source raises.
void LightBuildSend(wxWindow* source, wxEventType type) {
  // The toolkit finds a handler by event type alone and doesn't check the object's class. A plain
  // command event sent under a picker's type would reach a handler that reads it as a picker
  // event, so the pickers get events of their own class.
  if (type == wxEVT_COMMAND_COLOURPICKER_CHANGED) {
    // This constructor takes no event type, because the class sets the colour picker's type
    // itself. The colour is just the event's content; the picker keeps the colour it shows.
    wxColourPickerEvent changed(source, source->GetId(), *wxBLUE);
    // ProcessEvent runs the handlers before it returns. That lets the event live on the stack, and
    // the caller can read the log straight after the send.
    source->GetEventHandler()->ProcessEvent(changed);
  } else if (type == wxEVT_COMMAND_FILEPICKER_CHANGED || type == wxEVT_COMMAND_DIRPICKER_CHANGED) {
    // File and folder pickers share one event class, so the type has to be passed on to tell them
    // apart. The path travels only in the event and doesn't change what the picker holds.
    wxFileDirPickerEvent changed(type, source, source->GetId(), "sky.exr");
    source->GetEventHandler()->ProcessEvent(changed);
  } else {
    // ProcessEvent borrows the event and doesn't take ownership, unlike a queued event, so the
    // unique_ptr frees it at the end of this branch.
    std::unique_ptr<wxEvent> event = lanthorn::test::MakeEvent(type, source);
    source->GetEventHandler()->ProcessEvent(*event);
  }
}

// Brings up the window system before each test and shuts it down after. The forms are locals of
// the test bodies, so they are destroyed before TearDown runs; a form kept in the fixture would
// outlive StopWindows.
class DlgLightBuildOptionsGui : public WxGuiTest {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so the test body is not run. TearDown still is, which means
    // StopWindows also gets called after a StartWindows that returned false.
    if (!StartWindows()) GTEST_SKIP() << "no display";
    sLightBuildCalls.clear();
  }
  void TearDown() override { StopWindows(); }
};

// Checks structure first on a form that hasn't been shown, then shows it and compares real
// positions. The table covers what was put in which sizer, and the geometry part covers what the
// layout made of it.
TEST_F(DlgLightBuildOptionsGui, BuildsItsFiftyFiveControlsInOrder) {
  auto form = std::make_unique<CRecordingLightBuildOptions>(nullptr);
  CRecordingLightBuildOptions& f = *form;
  // Flags shared by most rows below. The rows that spell out wxALL alone are not vertically
  // centred, and the difference is part of what is checked: the sky light's direct intensity field
  // has wxALL while the ambient one is centred.
  const int centred = wxALL | wxALIGN_CENTER_VERTICAL;
  // Depth first, in sizer order; the leading number is the nesting level. "Sky Light Color" at 3
  // lies in the "box H" at 2 above it, which lies in "Sky Light" at 1 and "Environment" at 0.
  // Moving a row therefore changes its parent as well as its place. Sizers and the spacer have no
  // member and carry nullptr.
  const std::vector<SFormItem> tree = {
      {0, "wxRadioBox \"Bake Target\"", f.m_radioBoxBakeTarget, 0, wxALL | wxEXPAND, 5},
      {0, "static V Map Specification", nullptr, 0, wxEXPAND, 5},
      {1, "box H", nullptr, 0, wxEXPAND, 5},
      {2, "wxStaticText \"Width/Height\"", f.m_staticTextMapSize, 0, centred, 5},
      {2, "wxTextCtrl", f.m_textCtrlMapSize, 0, centred, 1},
      {2, "wxStaticText \"Overall Downscale\"", f.m_staticTextDownscale, 0, centred, 5},
      {2, "wxTextCtrl", f.m_textCtrlDownscale, 0, centred, 5},
      {2, "wxStaticText \"Will generate 3 atlases(wastes 75% of an atlas)\"", f.m_staticTextAtlasInfo, 0, centred,
       5},
      {0, "static V Environment", nullptr, 0, wxEXPAND, 5},
      {1, "static V Sky Light", nullptr, 0, wxEXPAND, 5},
      {2, "wxCheckBox \"Enable\"", f.m_checkBoxSkyLight, 0, wxALL, 5},
      {2, "box H", nullptr, 0, wxEXPAND, 5},
      {3, "wxStaticText \"Sky Light Color\"", f.m_staticTextSkyColour, 0, centred, 5},
      {3, "wxColourPickerCtrl", f.m_colourPickerSky, 0, centred, 5},
      {3, "wxStaticText \"Intensity\"", f.m_staticTextSkyIntensity, 0, centred, 5},
      {3, "wxTextCtrl", f.m_textCtrlSkyIntensity, 0, centred, 5},
      {3, "wxStaticText \"Direct Intensity\"", f.m_staticTextSkyDirect, 0, centred, 5},
      {3, "wxTextCtrl", f.m_textCtrlSkyDirect, 0, wxALL, 5},
      {3, "wxStaticText \"Indirect Intensity\"", f.m_staticTextSkyIndirect, 0, centred, 5},
      {3, "wxTextCtrl", f.m_textCtrlSkyIndirect, 0, wxALL, 5},
      {2, "box H", nullptr, 0, wxEXPAND, 5},
      {3, "wxCheckBox \"Enable Sky Texture\"", f.m_checkBoxSkyTexture, 0, centred, 5},
      {3, "wxFilePickerCtrl", f.m_filePickerSkyTexture, 0, centred, 5},
      {3, "wxStaticText \"Filter Width\"", f.m_staticTextFilterWidth, 0, centred, 5},
      {3, "wxTextCtrl", f.m_textCtrlFilterWidth, 0, wxALL, 5},
      {1, "static V Ambient Light", nullptr, 0, wxEXPAND, 5},
      {2, "wxCheckBox \"Enable\"", f.m_checkBoxAmbientLight, 0, wxALL, 5},
      {2, "box H", nullptr, 1, wxEXPAND, 5},
      {3, "wxStaticText \"Ambient Light Color\"", f.m_staticTextAmbientColour, 0, centred, 5},
      {3, "wxColourPickerCtrl", f.m_colourPickerAmbient, 0, centred, 5},
      {3, "wxStaticText \"Intensity\"", f.m_staticTextAmbientIntensity, 0, centred, 5},
      {3, "wxTextCtrl", f.m_textCtrlAmbientIntensity, 0, centred, 5},
      {3, "wxStaticText \"Direct Intensity\"", f.m_staticTextAmbientDirect, 0, centred, 5},
      {3, "wxTextCtrl", f.m_textCtrlAmbientDirect, 0, centred, 5},
      {3, "wxStaticText \"Indirect Intensity\"", f.m_staticTextAmbientIndirect, 0, centred, 5},
      {3, "wxTextCtrl", f.m_textCtrlAmbientIndirect, 0, centred, 5},
      {0, "static H Ambient Occlusion", nullptr, 0, wxEXPAND, 5},
      {1, "wxCheckBox \"Active\"", f.m_checkBoxAO, 0, centred, 5},
      {1, "sizer", nullptr, 0, wxEXPAND, 5},
      {2, "wxStaticText \"Max Distance\"", f.m_staticTextAOMaxDistance, 0, centred, 5},
      {2, "wxTextCtrl", f.m_textCtrlAOMaxDistance, 0, wxALL, 5},
      {2, "wxStaticText \"Contrast\"", f.m_staticTextAOContrast, 0, centred, 5},
      {2, "wxTextCtrl", f.m_textCtrlAOContrast, 0, wxALL, 5},
      {2, "wxStaticText \"Min Rays\"", f.m_staticTextAOMinRays, 0, centred, 5},
      {2, "wxTextCtrl", f.m_textCtrlAOMinRays, 0, wxALL, 5},
      {2, "wxStaticText \"Angle\"", f.m_staticTextAOAngle, 0, centred, 5},
      {2, "wxTextCtrl", f.m_textCtrlAOAngle, 0, wxALL, 5},
      {2, "wxStaticText \"Scale\"", f.m_staticTextAOScale, 0, centred, 5},
      {2, "wxTextCtrl", f.m_textCtrlAOScale, 0, wxALL, 5},
      {2, "wxStaticText \"Max Rays\"", f.m_staticTextAOMaxRays, 0, centred, 5},
      {2, "wxTextCtrl", f.m_textCtrlAOMaxRays, 0, wxALL, 5},
      {2, "wxStaticText \"Accuracy\"", f.m_staticTextAOAccuracy, 0, centred, 5},
      {2, "wxTextCtrl", f.m_textCtrlAOAccuracy, 0, wxALL, 5},
      {2, "wxStaticText \"Smooth\"", f.m_staticTextAOSmooth, 0, centred, 5},
      {2, "wxTextCtrl", f.m_textCtrlAOSmooth, 0, wxALL, 5},
      {0, "static V Texture Output", nullptr, 0, wxEXPAND, 5},
      {1, "box H", nullptr, 1, wxEXPAND, 5},
      {2, "wxStaticText \"Name Parttern\"", f.m_staticTextNamePattern, 0, centred, 5},
      {2, "wxTextCtrl", f.m_textCtrlNamePattern, 0, centred, 5},
      {2, "wxStaticText \"Save to Directory\"", f.m_staticTextOutputDir, 0, centred, 5},
      {2, "wxDirPickerCtrl", f.m_dirPickerOutput, 0, centred, 5},
      {0, "static H ", nullptr, 0, wxEXPAND, 5},
      {1, "wxStaticText \"Quality\"", f.m_staticTextQuality, 0, centred, 5},
      {1, "wxChoice", f.m_choiceQuality, 0, centred, 5},
      {1, "wxButton \"Build Lightmap\"", f.m_buttonBuildLightmap, 0, centred, 5},
      {1, "wxButton \"Start Drubble\"", f.m_buttonStartDrubble, 0, centred, 5},
      {1, "spacer", nullptr, 1, wxEXPAND, 5},
      {1, "wxButton \"Cancel\"", f.m_buttonCancel, 0, centred, 5},
      {1, "wxButton \"Danger!\"", f.m_buttonDanger, 0, centred, 5},
  };
  // The text after the orientation letter is the box's label, as in "static V Environment". The
  // outermost box has none, so its description ends in the space, like the "static H " row for the
  // bottom line.
  lanthorn::test::ExpectControlTree(form.get(), "static V ", tree);
  size_t members = 0;
  // The comparison adds 0 or 1 per row. Of the 69 rows, 14 are sizers or the spacer and add
  // nothing, which leaves 55. A control added to the form needs both a row above and a new total
  // here.
  for (const SFormItem& item : tree) members += item.member != nullptr;
  EXPECT_EQ(members, 55u);
  // Every control and box is the form's child with an id of its own making.
  for (wxWindow* child : form->GetChildren()) EXPECT_LT(child->GetId(), 0) << child->GetLabel();
  // A button with a standard id would get the dialog's built-in treatment, such as closing on
  // cancel. FindWindow also searches below the direct children, so this reaches further than the
  // loop above.
  EXPECT_EQ(form->FindWindow(wxID_CANCEL), nullptr);
  EXPECT_EQ(form->FindWindow(wxID_OK), nullptr);

  // The occlusion grid: six columns, its pairs in three rows.
  auto* grid = dynamic_cast<wxGridSizer*>(f.m_checkBoxAO->GetContainingSizer()->GetItem(size_t{1})->GetSizer());
  // Item 0 of the box is the "Active" check box and item 1 the grid, as in the table. The
  // assertion stops the test here because the lines below dereference the pointer.
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetCols(), 6);
  // Zero rows tells the sizer to work the number out from its items. Eight label and field pairs
  // make 16 cells, and 16 over 6 columns rounds up to 3 rows, filled 6, 6 and 4.
  EXPECT_EQ(grid->GetRows(), 0);
  EXPECT_EQ(grid->GetHGap(), 0);
  EXPECT_EQ(grid->GetVGap(), 0);
  // The checks from here on read positions, which only mean something once the form has been laid
  // out.
  form->Show();
  // Only the text fields, grouped by the row they should land in. Six columns hold three pairs, so
  // the last row has just two fields.
  const std::vector<std::vector<wxTextCtrl*>> rows = {
      {f.m_textCtrlAOMaxDistance, f.m_textCtrlAOContrast, f.m_textCtrlAOMinRays},
      {f.m_textCtrlAOAngle, f.m_textCtrlAOScale, f.m_textCtrlAOMaxRays},
      {f.m_textCtrlAOAccuracy, f.m_textCtrlAOSmooth}};
  for (size_t r = 0; r < rows.size(); ++r)
    for (wxTextCtrl* field : rows[r]) {
      // The fields carry wxALL without centring, so they sit at the top of their cells and a
      // shared row gives them the same y.
      EXPECT_EQ(field->GetPosition().y, rows[r][0]->GetPosition().y) << r;
      // The first row has nothing above it, and r is unsigned, so r - 1 would wrap round to a huge
      // index.
      if (r > 0) {
        EXPECT_GT(field->GetPosition().y, rows[r - 1][0]->GetPosition().y) << r;
      }
    }
  // The stretch spacer keeps Cancel and Danger! at the row's right end.
  const wxRect box =
      static_cast<wxStaticBoxSizer*>(f.m_staticTextQuality->GetContainingSizer())->GetStaticBox()->GetRect();
  // All these controls and the box are direct children of the form, so their positions share one
  // coordinate system and can be compared as they are.
  EXPECT_GT(f.m_buttonCancel->GetPosition().x, f.m_buttonStartDrubble->GetRect().GetRight() + 10);
  EXPECT_LE(f.m_buttonDanger->GetRect().GetRight(), box.GetRight());
  // Together with the line above this allows a band of 30 pixels for the border and the box's
  // frame. With the box ending at 800, the button may end anywhere from 770 to 800.
  EXPECT_GE(f.m_buttonDanger->GetRect().GetRight(), box.GetRight() - 30);
}

// Reads the form as its constructor leaves it, with no event sent and no value set beforehand.
// Anything that changes a control has to go in another test or after these checks.
TEST_F(DlgLightBuildOptionsGui, OpensFittedAndCentredWithItsStartValues) {
  auto form = std::make_unique<CRecordingLightBuildOptions>(nullptr);
  CRecordingLightBuildOptions& f = *form;
  EXPECT_EQ(form->GetTitle(), "Light Build Options");
  // Fitted means that the area inside the frame is exactly the sizer's minimum. The centring below
  // uses the whole window, frame included.
  EXPECT_EQ(form->GetClientSize(), form->GetSizer()->GetMinSize());
  const wxRect area = wxDisplay(form.get()).GetClientArea();
  // The display's client area may start past zero, for instance beside a panel, so its origin is
  // added. The tolerance of 1 covers rounding: 1080 less a height of 601 leaves 479, and half of
  // that may come out as 239 or 240.
  EXPECT_NEAR(form->GetPosition().x, area.x + (area.width - form->GetSize().x) / 2, 1);
  EXPECT_NEAR(form->GetPosition().y, area.y + (area.height - form->GetSize().y) / 2, 1);

  const std::vector<std::string> targets = {"Unwrap Only", "DiffuseMap", "LightMap", "Combine Only", "Full"};
  // An assertion, since the loop below asks for one string per expected entry and would go out of
  // range if the box had fewer.
  ASSERT_EQ(f.m_radioBoxBakeTarget->GetCount(), targets.size());
  for (unsigned i = 0; i < targets.size(); ++i) EXPECT_EQ(f.m_radioBoxBakeTarget->GetString(i), targets[i]);
  EXPECT_EQ(f.m_radioBoxBakeTarget->GetStringSelection(), "LightMap");
  // With this flag the box's major dimension counts rows, so one row puts all five targets side by
  // side.
  EXPECT_TRUE(f.m_radioBoxBakeTarget->HasFlag(wxRA_SPECIFY_ROWS));
  EXPECT_EQ(f.m_radioBoxBakeTarget->GetRowCount(), 1u);

  // Values are compared as text, so "1" would not pass for "1.0". The name pattern is expected
  // unexpanded, with its percent marks still in place.
  const struct {
    wxTextCtrl* field;
    const char* value;
  } texts[] = {{f.m_textCtrlMapSize, "4096"},
               {f.m_textCtrlDownscale, "1.0"},
               {f.m_textCtrlSkyIntensity, "1.0"},
               {f.m_textCtrlSkyDirect, "1.0"},
               {f.m_textCtrlSkyIndirect, "1.0"},
               {f.m_textCtrlFilterWidth, "0.05"},
               {f.m_textCtrlAmbientIntensity, "1.0"},
               {f.m_textCtrlAmbientDirect, "1.0"},
               {f.m_textCtrlAmbientIndirect, "1.0"},
               {f.m_textCtrlAOMaxDistance, "100"},
               {f.m_textCtrlAOContrast, "1.0"},
               {f.m_textCtrlAOMinRays, "64"},
               {f.m_textCtrlAOAngle, "180"},
               {f.m_textCtrlAOScale, "1.0"},
               {f.m_textCtrlAOMaxRays, "300"},
               {f.m_textCtrlAOAccuracy, "1.0"},
               {f.m_textCtrlAOSmooth, "1.0"},
               {f.m_textCtrlNamePattern, "g%04d_%d%d_lm.tga"}};
  for (const auto& t : texts) EXPECT_EQ(t.field->GetValue(), t.value);

  EXPECT_TRUE(f.m_checkBoxSkyLight->GetValue());
  EXPECT_TRUE(f.m_checkBoxAmbientLight->GetValue());
  EXPECT_TRUE(f.m_checkBoxAO->GetValue());
  EXPECT_FALSE(f.m_checkBoxSkyTexture->GetValue());
  EXPECT_TRUE(f.m_filePickerSkyTexture->GetPath().empty());
  // Each flag is tested alone because HasFlag is true as soon as one bit of its argument is set,
  // so a combined mask could hide a missing style. The explicit long gives the braced list a
  // single element type.
  for (long style : {long{wxFLP_USE_TEXTCTRL}, long{wxFLP_OPEN}, long{wxFLP_FILE_MUST_EXIST}})
    EXPECT_TRUE(f.m_filePickerSkyTexture->HasFlag(style)) << style;
  EXPECT_EQ(f.m_dirPickerOutput->GetPath(), "textures");
  for (long style : {long{wxDIRP_USE_TEXTCTRL}, long{wxDIRP_DIR_MUST_EXIST}})
    EXPECT_TRUE(f.m_dirPickerOutput->HasFlag(style)) << style;
  EXPECT_EQ(f.m_colourPickerSky->GetColour(), wxColour(206, 255, 255));
  EXPECT_EQ(f.m_colourPickerAmbient->GetColour(), wxColour(113, 119, 113));
  const std::vector<std::string> qualities = {"Best", "Medium", "Low", "Custom"};
  ASSERT_EQ(f.m_choiceQuality->GetCount(), qualities.size());
  for (unsigned i = 0; i < qualities.size(); ++i) EXPECT_EQ(f.m_choiceQuality->GetString(i), qualities[i]);
  EXPECT_EQ(f.m_choiceQuality->GetStringSelection(), "Best");
  SaveScreenshot(form.get(), "DlgLightBuildOptionsGui.png");
}

// Sends one event per table row and expects exactly one named call in return, then does the same
// for the unconnected controls and expects silence. The 29 rows reach all twelve recorded
// handlers.
TEST_F(DlgLightBuildOptionsGui, RowsReachTheirHandlersAndFourControlsNone) {
  auto form = std::make_unique<CRecordingLightBuildOptions>(nullptr);
  CRecordingLightBuildOptions& f = *form;
  // Each row gives a source, the event type it raises and the handler expected. Several sources
  // share a handler, so a handler's name alone does not tell which row failed. The vector isn't
  // const because the rest is appended below.
  std::vector<SConnectRow> rows = {
      {form.get(), wxEVT_CLOSE_WINDOW, "OnClose"},
      {f.m_textCtrlMapSize, wxEVT_COMMAND_TEXT_UPDATED, "OnMapSizeChanged"},
      {f.m_checkBoxSkyLight, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnEnvironmentChanged"},
      {f.m_colourPickerSky, wxEVT_COMMAND_COLOURPICKER_CHANGED, "OnLightColourChanged"},
      {f.m_textCtrlSkyIntensity, wxEVT_COMMAND_TEXT_UPDATED, "OnEnvironmentChanged"},
      {f.m_textCtrlSkyDirect, wxEVT_COMMAND_TEXT_UPDATED, "OnEnvironmentChanged"},
      {f.m_textCtrlSkyIndirect, wxEVT_COMMAND_TEXT_UPDATED, "OnEnvironmentChanged"},
      {f.m_checkBoxSkyTexture, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnEnvironmentChanged"},
      {f.m_filePickerSkyTexture, wxEVT_COMMAND_FILEPICKER_CHANGED, "OnSkyTextureChanged"},
      {f.m_textCtrlFilterWidth, wxEVT_COMMAND_TEXT_UPDATED, "OnEnvironmentChanged"},
      {f.m_checkBoxAmbientLight, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnEnvironmentChanged"},
      {f.m_colourPickerAmbient, wxEVT_COMMAND_COLOURPICKER_CHANGED, "OnLightColourChanged"},
      {f.m_textCtrlAmbientIntensity, wxEVT_COMMAND_TEXT_UPDATED, "OnEnvironmentChanged"},
      {f.m_textCtrlAmbientDirect, wxEVT_COMMAND_TEXT_UPDATED, "OnEnvironmentChanged"},
      {f.m_textCtrlAmbientIndirect, wxEVT_COMMAND_TEXT_UPDATED, "OnEnvironmentChanged"},
  };
  for (wxTextCtrl* field : {f.m_textCtrlAOMaxDistance, f.m_textCtrlAOContrast, f.m_textCtrlAOMinRays,
                            f.m_textCtrlAOAngle, f.m_textCtrlAOScale, f.m_textCtrlAOMaxRays, f.m_textCtrlAOAccuracy,
                            f.m_textCtrlAOSmooth})
    rows.push_back({field, wxEVT_COMMAND_TEXT_UPDATED, "OnAmbientOcclusionChanged"});
  rows.push_back({f.m_textCtrlNamePattern, wxEVT_COMMAND_TEXT_UPDATED, "OnNamePatternChanged"});
  rows.push_back({f.m_choiceQuality, wxEVT_COMMAND_CHOICE_SELECTED, "OnQualitySelected"});
  rows.push_back({f.m_buttonBuildLightmap, wxEVT_COMMAND_BUTTON_CLICKED, "OnBuildLightmapClick"});
  rows.push_back({f.m_buttonStartDrubble, wxEVT_COMMAND_BUTTON_CLICKED, "OnStartDrubbleClick"});
  rows.push_back({f.m_buttonCancel, wxEVT_COMMAND_BUTTON_CLICKED, "OnCancelClick"});
  rows.push_back({f.m_buttonDanger, wxEVT_COMMAND_BUTTON_CLICKED, "OnDangerClick"});
  for (const SConnectRow& row : rows) {
    SCOPED_TRACE(row.handler);
    // Cleared per row, so the comparison with a one-element list fails on a missing call, a wrong
    // handler and a double call alike.
    sLightBuildCalls.clear();
    // The first row sends the close event to the form itself, and the other 28 rows still need
    // that form. OnClose therefore has to stay a recording handler that leaves the form alive.
    LightBuildSend(row.source, row.type);
    EXPECT_EQ(sLightBuildCalls, std::vector<std::string>{row.handler});
  }

  // The downscale, the bake target, the occlusion box and the output folder.
  sLightBuildCalls.clear();
  // SetValue raises the text event by itself, where ChangeValue would not, so no event is sent by
  // hand for this field.
  f.m_textCtrlDownscale->SetValue("2.0");
  // These go out the same way as the rows above. An event nobody handles at the control climbs on
  // to the form, so an empty log also rules out a handler connected there.
  LightBuildSend(f.m_radioBoxBakeTarget, wxEVT_COMMAND_RADIOBOX_SELECTED);
  LightBuildSend(f.m_checkBoxAO, wxEVT_COMMAND_CHECKBOX_CLICKED);
  LightBuildSend(f.m_dirPickerOutput, wxEVT_COMMAND_DIRPICKER_CHANGED);
  // One check serves all four controls, because the log is not cleared between them.
  EXPECT_TRUE(sLightBuildCalls.empty());
}

// Typing a digit in each occlusion field, as a user does: one call each.
TEST_F(DlgLightBuildOptionsGui, TypingInTheOcclusionFieldsCallsOneHandlerPerChange) {
  auto form = std::make_unique<CRecordingLightBuildOptions>(nullptr);
  CRecordingLightBuildOptions& f = *form;
  form->Show();
  // The simulated keys go to a window on screen, so the test waits until the last of the fields is
  // really shown.
  ASSERT_TRUE(PumpUntil([&] { return f.m_textCtrlAOSmooth->IsShownOnScreen(); }));
  for (wxTextCtrl* field : {f.m_textCtrlAOMaxDistance, f.m_textCtrlAOContrast, f.m_textCtrlAOMinRays,
                            f.m_textCtrlAOAngle, f.m_textCtrlAOScale, f.m_textCtrlAOMaxRays, f.m_textCtrlAOAccuracy,
                            f.m_textCtrlAOSmooth}) {
    // The start value serves as the label in a failure message. It is unique for "100", "64",
    // "180" and "300", but "1.0" may be any of the contrast, scale, accuracy and smooth fields.
    SCOPED_TRACE(field->GetValue().utf8_string());
    field->SetFocus();
    // Focus may move only once events have been processed. Typing earlier could put the digit into
    // the previous field.
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == field; }));
    // Taking focus can select the whole text, and a key would then replace it. With the cursor at
    // the end the digit is appended.
    field->SetInsertionPointEnd();
    const wxString before = field->GetValue();
    // Cleared after the focus change, so that only the keystroke is counted.
    sLightBuildCalls.clear();
    wxUIActionSimulator().Char('5');
    // The key comes in through the event loop, so the new text has to be waited for: "100" becomes
    // "1005".
    ASSERT_TRUE(PumpUntil([&] { return field->GetValue() == before + "5"; }));
    EXPECT_EQ(sLightBuildCalls, std::vector<std::string>{"OnAmbientOcclusionChanged"});
  }
}

// "Cancel" carries no standard id: a real click with the default handler
// leaves the dialog open.
TEST_F(DlgLightBuildOptionsGui, CancelLeavesTheDialogOpen) {
  // The plain dialog, so its real cancel handler runs. The button is then found by its label,
  // because the control pointers are opened up only in the recording class.
  auto form = std::make_unique<DlgLightBuildOptions>(nullptr);
  wxWindow* cancel = nullptr;
  for (wxWindow* child : form->GetChildren())
    if (child->GetLabel() == "Cancel") cancel = child;
  ASSERT_NE(cancel, nullptr);
  int clicks = 0;
  // A handler bound later runs first. Skip passes the click on to the dialog's own handling;
  // without it the dialog would never see the click and would stay open whatever its handler does.
  cancel->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
    ++clicks;
    event.Skip();
  });
  form->Show();
  ASSERT_TRUE(PumpUntil([&] { return cancel->IsShownOnScreen(); }));
  // The simulator works in screen coordinates. A client area of 80 by 30 gives the point (40, 15)
  // inside the button, which is then converted.
  const wxPoint at = cancel->ClientToScreen(wxPoint(cancel->GetClientSize().x / 2, cancel->GetClientSize().y / 2));
  wxUIActionSimulator mouse;
  mouse.MouseMove(at);
  // The click lands wherever the pointer is, so the move must have arrived first.
  ASSERT_TRUE(PumpUntil([&] { return wxGetMousePosition() == at; }));
  mouse.MouseClick();
  ASSERT_TRUE(PumpUntil([&] { return clicks == 1; }));
  // The counter rises before the dialog's own handler has run, and a close could still be queued
  // behind it. These rounds let pending events run before the dialog's state is read.
  for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
  EXPECT_TRUE(form->IsShown());
}

}  // namespace dlg_light_build_options_gui_test
