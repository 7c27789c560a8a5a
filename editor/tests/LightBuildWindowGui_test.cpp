// The light build options dialog over the main window: filled from the light
// builder's settings, each field stored at once by the number its text begins
// with, the bake handed its arguments, the live preview's questions, the
// conversion's warning, and which way of closing writes the settings file.
#include <chrono>
#include <deque>
#include <iostream>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/filepicker.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "LightBuilder/LightBuildWindow.h"
#include "logCapture.h"
#include "mainWindowFixture.h"
#include "renderDeviceWindow.h"
#include "spriteTestSupport.h"

namespace light_build_window_gui_test {

using platform::dialogs::Answer;

// The dialog with its controls in reach.
class CLightBuildPeek : public CLightBuildWindow {
 public:
  using CLightBuildWindow::CLightBuildWindow;
  using CLightBuildWindow::m_buttonBuildLightmap;
  using CLightBuildWindow::m_buttonDanger;
  using CLightBuildWindow::m_buttonStartDrubble;
  using CLightBuildWindow::m_checkBoxAmbientLight;
  using CLightBuildWindow::m_checkBoxAO;
  using CLightBuildWindow::m_checkBoxSkyLight;
  using CLightBuildWindow::m_checkBoxSkyTexture;
  using CLightBuildWindow::m_choiceQuality;
  using CLightBuildWindow::m_colourPickerAmbient;
  using CLightBuildWindow::m_colourPickerSky;
  using CLightBuildWindow::m_dirPickerOutput;
  using CLightBuildWindow::m_filePickerSkyTexture;
  using CLightBuildWindow::m_textCtrlAmbientDirect;
  using CLightBuildWindow::m_textCtrlAmbientIndirect;
  using CLightBuildWindow::m_textCtrlAmbientIntensity;
  using CLightBuildWindow::m_textCtrlAOAccuracy;
  using CLightBuildWindow::m_textCtrlAOAngle;
  using CLightBuildWindow::m_textCtrlAOContrast;
  using CLightBuildWindow::m_textCtrlAOMaxDistance;
  using CLightBuildWindow::m_textCtrlAOMaxRays;
  using CLightBuildWindow::m_textCtrlAOMinRays;
  using CLightBuildWindow::m_textCtrlAOScale;
  using CLightBuildWindow::m_textCtrlAOSmooth;
  using CLightBuildWindow::m_textCtrlDownscale;
  using CLightBuildWindow::m_textCtrlFilterWidth;
  using CLightBuildWindow::m_textCtrlMapSize;
  using CLightBuildWindow::m_textCtrlNamePattern;
  using CLightBuildWindow::m_textCtrlSkyDirect;
  using CLightBuildWindow::m_textCtrlSkyIndirect;
  using CLightBuildWindow::m_textCtrlSkyIntensity;
};

// One call the dialog made of the level.
struct SLevelCall {
  // Holds "bake", "start", "apply", "discard" or "delete", the tag that the recorder's callbacks
  // write and the tests compare.
  std::string what;
  std::string configFile;
  // Its meaning depends on the call: for "bake" it is the ambient occlusion argument, for "apply"
  // the answer about the camera. The other calls leave it false.
  bool flag = false;
  bool noReadBack = false;
  // The -1 defaults stand for "not a bake"; a recorded bake overwrites both with the range it was
  // handed.
  int firstLod = -1;
  int lastLod = -1;
  float texel = 0.0f;
  BeastJob* job = nullptr;
};

// Fills just the tag and the job, so the bake's fields keep their defaults. A call made without a
// job, such as "start", carries null.
SLevelCall NamedCall(const char* what, BeastJob* job = nullptr) {
  SLevelCall call;
  call.what = what;
  call.job = job;
  return call;
}

// Message boxes answered from a queue (No once it is empty), and what they
// asked.
struct SQueuedAnswers {
  // The former interactive state is read in the initialiser, before the body turns interaction on.
  // Reading it later would make the destructor restore true every time.
  SQueuedAnswers() : wasInteractive(platform::dialogs::IsInteractive()) {
    platform::dialogs::SetPresenter(&Box, this);
    platform::dialogs::SetInteractive(true);
  }
  ~SQueuedAnswers() {
    platform::dialogs::SetPresenter(nullptr, nullptr);
    platform::dialogs::SetInteractive(wasInteractive);
  }
  // The presenter holds this object's address, so a copy would remove the presenter on its own
  // destruction while the first object still expects to be asked.
  SQueuedAnswers(const SQueuedAnswers&) = delete;
  SQueuedAnswers& operator=(const SQueuedAnswers&) = delete;
  // Static because it is passed as a plain function pointer; the object comes back through user.
  // Each question is recorded as "caption: text", the form the tests compare, before an answer is
  // chosen, so even one beyond the queue shows up in asked.
  static Answer Box(const platform::dialogs::MessageBoxRequest& request, void* user) {
    auto* self = static_cast<SQueuedAnswers*>(user);
    self->asked.push_back(request.caption + ": " + request.text);
    if (self->answers.empty()) return Answer::No;
    const Answer answer = self->answers.front();
    self->answers.pop_front();
    return answer;
  }
  const bool wasInteractive;
  std::deque<Answer> answers;
  std::vector<std::string> asked;
};

class LightBuildWindowGui : public lanthorn::test::MainWindowFixture {
 protected:
  LightBuildWindowGui() {
    // The settings file goes where the working directory is.
    std::filesystem::current_path(mDir.path());
    // SetLevelCalls hands back the calls it replaces, and these are kept for the destructor. The
    // swap comes before a test opens its dialog, so no bake or preview from here reaches the real
    // level.
    mFormer = CLightBuildWindow::SetLevelCalls(Recorder());
  }
  ~LightBuildWindowGui() override {
    // A test may end with its dialog still open, so that dialog is destroyed here. The former
    // calls go back afterwards, because the recorder's lambdas capture this fixture and must not
    // be used once it is gone.
    if (mDialog != nullptr) mDialog->Destroy();
    CLightBuildWindow::SetLevelCalls(mFormer);
  }

  CLightBuildWindow::SLevelCalls Recorder() {
    CLightBuildWindow::SLevelCalls calls;
    calls.bake = [this](const std::string& config, bool ao, bool noReadBack, int first, int last, float texel) {
      // Filled by position, so the order must follow the fields of SLevelCall: ao lands in flag
      // and texel sits just before the job, which a bake does not have.
      mCalls.push_back({"bake", config, ao, noReadBack, first, last, texel, nullptr});
    };
    calls.startPreview = [this] {
      mCalls.push_back(NamedCall("start"));
      // The job is read when the call comes, not when the recorder is built, so a test can set
      // mPreviewJob to null afterwards and have the preview fail to start.
      return mPreviewJob;
    };
    calls.applyPreview = [this](BeastJob* job, bool camera) {
      SLevelCall call = NamedCall("apply", job);
      call.flag = camera;
      mCalls.push_back(call);
      // What a preview brings back: the sky's intensities.
      mLights.SetSkyIntensity(3.0f, 0.5f, 0.25f);
    };
    calls.discardPreview = [this](BeastJob* job) {
      mCalls.push_back(NamedCall("discard", job));
    };
    calls.deleteJob = [this](BeastJob* job) {
      mCalls.push_back(NamedCall("delete", job));
    };
    return calls;
  }

  // Shows the dialog without a modal loop, so the test carries on with it at once. Only one dialog
  // is tracked: call Close before opening again, or the destructor loses sight of the earlier one.
  CLightBuildPeek* Open() {
    const auto start = std::chrono::steady_clock::now();
    mDialog = new CLightBuildPeek(mWindow, 6221);
    mDialog->Show();
    const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
    std::cout << "The light build dialog opened in " << took.count() << " ms\n";
    return mDialog;
  }
  void Close() {
    mDialog->Destroy();
    // Cleared so that the fixture's destructor does not destroy the same dialog a second time.
    mDialog = nullptr;
  }
  // SetValue sends a text event, as typing does, so the dialog's handler has run by the time this
  // returns. ChangeValue would alter the text without telling the dialog.
  static void Type(wxTextCtrl* field, const char* text) { field->SetValue(text); }
  // Builds the command event by hand and processes it at once, so whatever the handler does is
  // finished on return. A check box's event also carries its state, 1 or 0, as a real click's
  // would.
  static void Click(wxWindow* control, wxEventType type) {
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    if (auto* box = dynamic_cast<wxCheckBox*>(control)) event.SetInt(box->GetValue() ? 1 : 0);
    control->GetEventHandler()->ProcessEvent(event);
  }
  static void Tick(wxCheckBox* box, bool on) {
    // Setting the value from code sends no event, hence the click after it. The value must be set
    // first, since Click reads it into the event.
    box->SetValue(on);
    Click(box, wxEVT_CHECKBOX);
  }

  CLightBuildWindow::SLevelCalls mFormer;
  CLightBuildPeek* mDialog = nullptr;
  std::vector<SLevelCall> mCalls;
  // Never dereferenced: the recorder hands it round.
  BeastJob* mPreviewJob = reinterpret_cast<BeastJob*>(&mCalls);
};

TEST_F(LightBuildWindowGui, OpensFilledFromTheSettings) {
  if (!MakeWindow()) return;
  // 0.25 is chosen to differ from the "1.0" the field shows, which proves that the field opens
  // with a fixed text and not with the stored downscale.
  mLights.SetLightmapDownscale(0.25f);
  CLightBuildPeek* d = Open();
  EXPECT_EQ(d->GetId(), 6221);
  EXPECT_EQ(d->GetTitle(), "Light Build Options");
  EXPECT_EQ(d->m_textCtrlMapSize->GetValue(), "2048");
  EXPECT_EQ(d->m_textCtrlNamePattern->GetValue(), "g%04d_lm.tga");
  const std::vector<wxTextCtrl*> occlusion = {d->m_textCtrlAOMaxDistance, d->m_textCtrlAOContrast,
                                              d->m_textCtrlAOMinRays,     d->m_textCtrlAOAngle,
                                              d->m_textCtrlAOScale,       d->m_textCtrlAOMaxRays,
                                              d->m_textCtrlAOAccuracy,    d->m_textCtrlAOSmooth};
  // Parallel to the list of fields above: the entry at index i is the text expected in field i, so
  // both must be changed together. The index is printed when one differs.
  const std::vector<std::string> expected = {"100", "1", "64", "180", "1", "300", "1", "1"};
  for (size_t i = 0; i < occlusion.size(); ++i) EXPECT_EQ(occlusion[i]->GetValue(), expected[i]) << i;
  EXPECT_EQ(d->m_textCtrlDownscale->GetValue(), "1.0");
  EXPECT_EQ(d->m_textCtrlFilterWidth->GetValue(), "0.05");
  EXPECT_EQ(d->m_textCtrlSkyIntensity->GetValue(), "1");
  EXPECT_TRUE(d->m_checkBoxSkyLight->GetValue());
  EXPECT_FALSE(d->m_checkBoxAmbientLight->GetValue());
  EXPECT_EQ(d->m_colourPickerAmbient->GetColour(), wxColour(50, 50, 50));
  EXPECT_EQ(d->m_dirPickerOutput->GetPath(), "textures");
  // Opening stored nothing: the downscale is written when a bake starts.
  EXPECT_EQ(mLights.GetLightmapDownscale(), 0.25f);
  SaveScreenshot(d, "LightBuildWindowGui_Open.png");

  // A pattern typed and stored; the next opening shows the fixed one again.
  Type(d->m_textCtrlNamePattern, "level_%d.tga");
  // The size serves as the contrast to the pattern: both are typed and stored, but after reopening
  // the size reads 512 from the settings while the pattern is back to its fixed text.
  Type(d->m_textCtrlMapSize, "512");
  Close();
  d = Open();
  EXPECT_EQ(d->m_textCtrlNamePattern->GetValue(), "g%04d_lm.tga");
  EXPECT_EQ(d->m_textCtrlMapSize->GetValue(), "512");
  EXPECT_EQ(d->m_textCtrlDownscale->GetValue(), "1.0");
}

TEST_F(LightBuildWindowGui, WidthHeightStoresAValidTextAndRevertsAnyOther) {
  if (!MakeWindow()) return;
  CLightBuildPeek* d = Open();
  // The rows run in order on one dialog, and a refused text falls back to the number the rows
  // before it left. After "+64" has stored 64, "abc" is replaced by "64", the number itself and
  // not the earlier text. "12a3" stays as typed with 12 stored, while "12a" turns into "12".
  // Reordering the rows changes what they expect.
  const struct {
    const char* typed;
    int stored;
    const char* shown;
  } cases[] = {
      {"0", 2048, "2048"},   {"", 2048, "2048"},       {"512", 512, "512"},
      {"12a3", 12, "12a3"},  {"12a", 12, "12"},        {"-5", 12, "12"},
      {"+64", 64, "+64"},    {"abc", 64, "64"},        {"99999999999", 64, "64"},
      {"2147483647", 2147483647, "2147483647"},        {"20000", 20000, "20000"},
      {"1e999", 1, "1e999"}, {"NaN", 1, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(d->m_textCtrlMapSize, c.typed);
    // The comparison is made in float: 2147483647 has no exact float and rounds to 2147483648, so
    // the cast gives the expected value the same rounding.
    EXPECT_EQ(mLights.GetLightmapDimension(), static_cast<float>(c.stored));
    EXPECT_EQ(d->m_textCtrlMapSize->GetValue(), c.shown);
  }
}

TEST_F(LightBuildWindowGui, EnvironmentOcclusionAndColoursReachTheLightBuilderAtOnce) {
  if (!MakeWindow()) return;
  CLightBuildPeek* d = Open();
  float intensity = 0, direct = 0, indirect = 0;

  // Decimal fields take the number at the start of the text, so "0.5x" gives 0.5. "1e999" is
  // beyond a float and ends as 0, whereas the integer map size reads the same text as 1.
  Type(d->m_textCtrlSkyIntensity, "2.5");
  Type(d->m_textCtrlSkyDirect, "0.5x");
  Type(d->m_textCtrlSkyIndirect, "1e999");
  mLights.GetSkyIntensity(intensity, direct, indirect);
  EXPECT_EQ(intensity, 2.5f);
  EXPECT_EQ(direct, 0.5f);
  EXPECT_EQ(indirect, 0.0f);
  Type(d->m_textCtrlFilterWidth, "0.2");
  EXPECT_EQ(mLights.GetSkyTextureFilterWidth(), 0.2f);
  // "NaN" is stored as 0 rather than as a NaN, and "-2" is kept as it is; these fields accept
  // negative numbers where the map size refuses "-5".
  Type(d->m_textCtrlAmbientIntensity, "NaN");
  Type(d->m_textCtrlAmbientDirect, "4");
  Type(d->m_textCtrlAmbientIndirect, "-2");
  mLights.GetAmbientIntensity(intensity, direct, indirect);
  EXPECT_EQ(intensity, 0.0f);
  EXPECT_EQ(direct, 4.0f);
  EXPECT_EQ(indirect, -2.0f);
  // The sky light opens ticked and the ambient light unticked, so both are moved away from their
  // opening state and a click that stored nothing would be noticed.
  Tick(d->m_checkBoxSkyLight, false);
  Tick(d->m_checkBoxSkyTexture, true);
  Tick(d->m_checkBoxAmbientLight, true);
  EXPECT_FALSE(mLights.GetUseSky());
  EXPECT_TRUE(mLights.GetUseSkyTexture());
  EXPECT_TRUE(mLights.GetUseAmbient());

  d->m_colourPickerSky->SetColour(wxColour(10, 20, 30));
  d->m_colourPickerAmbient->SetColour(wxColour(40, 50, 60));
  wxColourPickerEvent picked(d->m_colourPickerSky, d->m_colourPickerSky->GetId(), wxColour(10, 20, 30));
  d->m_colourPickerSky->GetEventHandler()->ProcessEvent(picked);
  // The channels of the picked colour all differ, 10, 20 and 30, so red and blue exchanged on the
  // way would fail here.
  EXPECT_EQ(mLights.GetSkyColor().getRed(), 10u);
  EXPECT_EQ(mLights.GetSkyColor().getBlue(), 30u);
  EXPECT_EQ(mLights.GetAmbientColor().getGreen(), 50u);

  // The eight occlusion fields: floats, and integers for the ray counts.
  const struct {
    wxTextCtrl* field;
    const char* typed;
  } occlusion[] = {{d->m_textCtrlAOMaxDistance, "250"}, {d->m_textCtrlAOContrast, "1.5abc"},
                   {d->m_textCtrlAOMinRays, "32.9"},    {d->m_textCtrlAOAngle, "NaN"},
                   {d->m_textCtrlAOScale, "1e999"},     {d->m_textCtrlAOMaxRays, "99999999999"},
                   {d->m_textCtrlAOAccuracy, "x"},      {d->m_textCtrlAOSmooth, "+0.5"}};
  // All eight are typed before anything is read back, so a field that overwrote a neighbour's
  // setting would show as well.
  for (const auto& o : occlusion) Type(o.field, o.typed);
  // Started at -1, which none of the expected results is, so a value that GetAOSettings left
  // unwritten cannot pass. Its argument order is not that of the table above: the angle comes
  // second and the two ray counts stand together.
  float distance = -1, angle = -1, contrast = -1, scale = -1, accuracy = -1, smooth = -1;
  int minRays = -1, maxRays = -1;
  mLights.GetAOSettings(distance, angle, contrast, scale, minRays, maxRays, accuracy, smooth);
  EXPECT_EQ(distance, 250.0f);
  EXPECT_EQ(contrast, 1.5f);
  // The ray counts are whole numbers: "32.9" is cut to 32, not rounded to 33. Further down,
  // "99999999999" is held at the largest int, 2147483647, where the map size would have gone back
  // to its former number.
  EXPECT_EQ(minRays, 32);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(scale, 0.0f);
  EXPECT_EQ(maxRays, 2147483647);
  EXPECT_EQ(accuracy, 0.0f);
  EXPECT_EQ(smooth, 0.5f);
}

TEST_F(LightBuildWindowGui, BuildLightmapStoresTheDownscaleAndHandsTheBakeItsArguments) {
  if (!MakeWindow()) return;
  mLights.SetTexelPerWorldUnit(2.0f);
  // The name is written straight into the builder's own settings, and the bake is expected to
  // receive this very name as its configuration file.
  mLights.GetBeastSettings().fileName = "harbour_beast.xml";
  CLightBuildPeek* d = Open();
  Type(d->m_textCtrlDownscale, "0.5");
  // Not stored before the bake starts.
  EXPECT_EQ(mLights.GetLightmapDownscale(), 1.0f);
  // Two bakes are started. The first runs with the occlusion box as it opened, ticked, and a
  // downscale of "0.5"; the second with the box cleared and "abc". That is why flag is expected to
  // be true only for index 0.
  Click(d->m_buttonBuildLightmap, wxEVT_BUTTON);
  Tick(d->m_checkBoxAO, false);
  Type(d->m_textCtrlDownscale, "abc");
  Click(d->m_buttonBuildLightmap, wxEVT_BUTTON);
  ASSERT_EQ(mCalls.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(mCalls[i].what, "bake");
    EXPECT_EQ(mCalls[i].configFile, "harbour_beast.xml");
    EXPECT_EQ(mCalls[i].flag, i == 0) << "ambient occlusion as the Active box";
    EXPECT_FALSE(mCalls[i].noReadBack);
    EXPECT_EQ(mCalls[i].firstLod, 0);
    EXPECT_EQ(mCalls[i].lastLod, 1);
    EXPECT_EQ(mCalls[i].texel, 2.0f);
  }
  // Left by the second bake: "abc" begins with no number and counts as 0, which replaces the 0.5
  // of the first.
  EXPECT_EQ(mLights.GetLightmapDownscale(), 0.0f);
  // The dialog stays open.
  EXPECT_TRUE(d->IsShown());
}

TEST_F(LightBuildWindowGui, OnlyCustomQualityOpensTheLightmapperConfiguration) {
  if (!MakeWindow()) return;
  auto configurationWindows = [] {
    int found = 0;
    // Adds one for each top-level window with the configuration's id, leaving out those already on
    // their way to being deleted.
    for (wxWindow* top : wxTopLevelWindows) found += top->GetId() == 6219 && !top->IsBeingDeleted();
    return found;
  };
  CLightBuildPeek* d = Open();
  for (int entry : {1, 2, 0}) {
    // Choosing an entry from code sends no event, so the selection is set first and the choice
    // event is sent after it.
    d->m_choiceQuality->SetSelection(entry);
    Click(d->m_choiceQuality, wxEVT_CHOICE);
    EXPECT_EQ(configurationWindows(), 0) << entry;
  }
  d->m_choiceQuality->SetSelection(3);
  Click(d->m_choiceQuality, wxEVT_CHOICE);
  // Being reached at all shows that the window is not modal, since a modal one would have held up
  // the click until it was closed. It is not the fixture's mDialog, so the test closes it itself.
  EXPECT_EQ(configurationWindows(), 1);
  for (wxWindow* top : wxTopLevelWindows)
    if (top->GetId() == 6219) top->Close(true);
}

TEST_F(LightBuildWindowGui, ThePreviewIsAppliedWithOrWithoutTheCameraOrDiscarded) {
  if (!MakeWindow()) return;
  const std::string save = "Save changes?: Do you want to save your changes?";
  const std::string camera = "Save changes?: Do you want to update the camera's postion?";
  // Each row gives the answers, the questions they lead to and the calls that follow. The camera
  // is asked about only after a Yes to saving, and a No there still applies the preview, with flag
  // false. An applied job is deleted afterwards; a discarded one gets no separate delete call.
  const struct {
    const char* name;
    std::vector<Answer> answers;
    std::vector<std::string> asked;
    std::vector<std::string> calls;
    bool camera;
    const char* skyShown;
  } cases[] = {
      {"yes yes", {Answer::Yes, Answer::Yes}, {save, camera}, {"start", "apply", "delete"}, true, "3"},
      {"yes no", {Answer::Yes, Answer::No}, {save, camera}, {"start", "apply", "delete"}, false, "3"},
      {"no", {Answer::No}, {save}, {"start", "discard"}, false, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder's apply leaves the sky's intensity at 3, so each case puts it back to 1. This
    // must precede Open, which fills the fields from the settings.
    mLights.SetSkyIntensity(1.0f, 1.0f, 1.0f);
    mCalls.clear();
    CLightBuildPeek* d = Open();
    SQueuedAnswers boxes;
    boxes.answers.assign(c.answers.begin(), c.answers.end());
    Click(d->m_buttonStartDrubble, wxEVT_BUTTON);
    EXPECT_EQ(boxes.asked, c.asked);
    std::vector<std::string> made;
    for (const SLevelCall& call : mCalls) {
      made.push_back(call.what);
      // The start call is recorded before a job exists, so its job is null. Every later call must
      // be given the very pointer that start returned.
      if (call.what != "start") {
        EXPECT_EQ(call.job, mPreviewJob) << call.what;
      }
      if (call.what == "apply") {
        EXPECT_EQ(call.flag, c.camera);
      }
    }
    // The whole list is compared, so an additional call, a lacking one or a changed order fails,
    // for example a delete that comes before the apply.
    EXPECT_EQ(made, c.calls);
    // Applied changes show in the environment fields.
    EXPECT_EQ(d->m_textCtrlSkyIntensity->GetValue(), c.skyShown);
    Close();
  }
}

TEST_F(LightBuildWindowGui, APreviewThatCannotStartAsksNothingAndAppliesNothing) {
  if (!MakeWindow()) return;
  mPreviewJob = nullptr;
  CLightBuildPeek* d = Open();
  SQueuedAnswers boxes;
  // Two Yes answers are waiting, so if the dialog went on with a null job it would get as far as
  // applying, and the checks below would see it.
  boxes.answers = {Answer::Yes, Answer::Yes};
  Click(d->m_buttonStartDrubble, wxEVT_BUTTON);
  EXPECT_TRUE(boxes.asked.empty());
  ASSERT_EQ(mCalls.size(), 1u);
  EXPECT_EQ(mCalls[0].what, "start");
}

TEST_F(LightBuildWindowGui, DangerAsksUnderWarningAndNoChangesNothing) {
  if (!MakeWindow()) return;
  CLightBuildPeek* d = Open();
  SQueuedAnswers boxes;
  boxes.answers = {Answer::No};
  Click(d->m_buttonDanger, wxEVT_BUTTON);
  ASSERT_EQ(boxes.asked.size(), 1u);
  // The caption and the text as Box joins them, so this pins the "Warning" title together with the
  // question.
  EXPECT_EQ(boxes.asked[0], "Warning: 别说我没警告过!");
  EXPECT_TRUE(mCalls.empty());
  EXPECT_TRUE(d->IsShown());
}

// The dialog run as the main window's command runs it, ended by the given
// step once it shows.
class CModalRun {
 public:
  // A modal dialog blocks the code that opened it, so the step has to come from inside its event
  // loop. A timer looks every 20 ms for a modal dialog with id 6221 and passes it to the step,
  // which must end the dialog or the test never gets control back.
  explicit CModalRun(std::function<void(wxDialog*)> step) : mStep(std::move(step)) {
    mWatch.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      for (wxWindow* top : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(top);
        if (dialog == nullptr || !dialog->IsModal() || dialog->GetId() != 6221) continue;
        // Stopped before the step runs, so that events handled during the step cannot start it a
        // second time.
        mWatch.Stop();
        seen = true;
        mStep(dialog);
        // Leaves the loop at once, because the step may have closed the dialog and changed the
        // list of windows being walked.
        return;
      }
    });
    mWatch.Start(20);
  }
  bool seen = false;

 private:
  std::function<void(wxDialog*)> mStep;
  // Declared last and therefore destroyed first, so the timer has stopped before the step it would
  // call goes away.
  wxTimer mWatch;
};

TEST_F(LightBuildWindowGui, TheCloseBoxWritesTheSettingsFileAndCancelWritesNothing) {
  if (!MakeWindow()) return;
  mWindow->Show();
  // No such file exists yet. The call gives the settings their file name, relative to the working
  // directory, and that is where the close box is expected to write.
  mLights.LoadSettings("harbour_LightBuilder.xml");
  const std::filesystem::path file = mDir.path() / "harbour_LightBuilder.xml";
  auto typeAndThen = [](const char* pattern, bool closeBox) {
    return [pattern, closeBox](wxDialog* dialog) {
      // The step gets a plain wxDialog, so the pattern field is recognised by its fixed opening
      // text. The second run finds it the same way, because each opening shows that text again.
      for (wxWindow* child : dialog->GetChildren()) {
        auto* field = dynamic_cast<wxTextCtrl*>(child);
        if (field != nullptr && field->GetValue() == "g%04d_lm.tga") field->SetValue(pattern);
      }
      if (closeBox) {
        dialog->Close();
        return;
      }
      for (wxWindow* child : dialog->GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child); button != nullptr && button->GetLabel() == "Cancel") {
          wxCommandEvent click(wxEVT_BUTTON, button->GetId());
          click.SetEventObject(button);
          button->GetEventHandler()->ProcessEvent(click);
        }
    };
  };
  {
    // Must exist before the menu event is sent: ProcessEvent returns only after the modal dialog
    // has ended, and by then it would be too late to start the timer.
    CModalRun run(typeAndThen("cancelled_%d.tga", false));
    wxCommandEvent event(wxEVT_MENU, 6026);
    mWindow->GetEventHandler()->ProcessEvent(event);
    EXPECT_TRUE(run.seen);
  }
  // Cancel is tried first because the file must still be absent here; after the close box has
  // written it, this check would say nothing.
  EXPECT_FALSE(std::filesystem::exists(file));
  {
    CModalRun run(typeAndThen("closed_%d.tga", true));
    wxCommandEvent event(wxEVT_MENU, 6026);
    mWindow->GetEventHandler()->ProcessEvent(event);
    EXPECT_TRUE(run.seen);
  }
  ASSERT_TRUE(std::filesystem::exists(file));
  // The file is UTF-16: its ASCII text with the zero bytes left out.
  std::string text = lanthorn::test::ReadAll(file);
  std::erase(text, '\0');
  EXPECT_NE(text.find("value=\"closed_%d.tga\""), std::string::npos) << text;
}

// Listed as the first base of the fixture below, so the device is set up before the main window's
// fixture and taken down after it.
struct SLightBuildDevice : lanthorn::test::SStagedEngineDevice {
  SLightBuildDevice() : SStagedEngineDevice("lanthorn-light-build") {}
};

// The sky texture needs the render device's texture manager.
class LightBuildSkyTextureGui : private SLightBuildDevice, public LightBuildWindowGui {
 protected:
  bool Start() {
    // The device starts in the staged engine folder; the files the test
    // writes go to its own.
    std::filesystem::current_path(mEngineFolder.path());
    if (!ShowWindowWithViewports()) return false;
    // Called only once the window with its viewports is up, so that the light builder learns of
    // the device before a texture is picked.
    mLights.OnDeviceCreated();
    std::filesystem::current_path(mDir.path());
    return true;
  }
  static void Pick(wxFilePickerCtrl* picker, const std::filesystem::path& path) {
    // Setting the path from code does not tell the dialog, so the change event is sent by hand
    // with the path the picker now holds.
    picker->SetPath(wxString::FromUTF8(path.string()));
    wxFileDirPickerEvent event(wxEVT_FILEPICKER_CHANGED, picker, picker->GetId(), picker->GetPath());
    picker->GetEventHandler()->ProcessEvent(event);
  }
};

TEST_F(LightBuildSkyTextureGui, APickedSkyTextureIsKeptByItsPathFromTheWorkingDirectory) {
  if (!Start()) return;
  std::filesystem::create_directories(mDir.path() / "sky");
  sprite_test::WriteTga(mDir.path() / "sky" / "dusk.tga", 4, 4, orvane::video::SColor(255, 200, 120, 40));
  CLightBuildPeek* d = Open();
  // The path picked here is absolute, yet the reopened dialog shows "sky/dusk.tga". That relies on
  // Start having made the test's own folder the working directory again.
  Pick(d->m_filePickerSkyTexture, mDir.path() / "sky" / "dusk.tga");
  const orvane::video::ITexturePtr sky = mLights.GetSkyTexture();
  ASSERT_NE(sky, nullptr);
  // The width of the 4 by 4 image written above, so the texture was really loaded from that file.
  EXPECT_EQ(sky->getWidth(), 4);
  Close();
  d = Open();
  EXPECT_EQ(d->m_filePickerSkyTexture->GetPath(), "sky/dusk.tga");
  SaveScreenshot(d, "LightBuildWindowGui_SkyTexture.png");

  // A file that cannot be loaded leaves no texture; the manager says why.
  orvane::test::LogCapture log;
  Pick(d->m_filePickerSkyTexture, mDir.path() / "sky" / "missing.tga");
  // The texture picked earlier must be gone as well: a failed load clears the sky texture and does
  // not keep the former one.
  EXPECT_EQ(mLights.GetSkyTexture(), nullptr);
  // Exactly one error is expected, and it names the file by its relative path although an absolute
  // one was picked.
  EXPECT_EQ(log.count("Could not find texture file", "sky/missing.tga", orvane::ELL_ERROR), 1);
}

}  // namespace light_build_window_gui_test
