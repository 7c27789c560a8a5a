// Message boxes: the presenter only when a person can answer, otherwise the
// text on standard error and the default answer.
#include "platform/dialogs.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testSupport.h"

namespace pd = platform::dialogs;
using lanthorn::test::ScopedEnv;

namespace {

// A count that stays at 0 shows that a message box never reached the presenter.
struct PresenterLog {
  int calls = 0;
  std::string text;
};

// Answers No, which differs from the default Cancel in Request(), so a test can tell the
// presenter's answer from the fallback.
pd::Answer RecordingPresenter(const pd::MessageBoxRequest& request, void* user) {
  // The user pointer is the one handed to SetPresenter, so a PresenterLog has to be registered
  // together with this function.
  auto* log = static_cast<PresenterLog*>(user);
  ++log->calls;
  log->text = request.text;
  return pd::Answer::No;
}

class DialogsTest : public testing::Test {
 protected:
  // The presenter and the interactive flag belong to the process, not to the fixture. The flag is
  // saved before a test changes it, so that TearDown can put it back.
  void SetUp() override {
    mWasInteractive = pd::IsInteractive();
    pd::SetPresenter(RecordingPresenter, &mLog);
  }
  void TearDown() override {
    // The registered pointer leads to mLog, which dies with the fixture, so it has to be withdrawn
    // here.
    pd::SetPresenter(nullptr, nullptr);
    pd::SetInteractive(mWasInteractive);
  }

  // Builds the same question for each test. The default answer is Cancel, the one
  // RecordingPresenter does not give.
  pd::MessageBoxRequest Request() const {
    pd::MessageBoxRequest request;
    request.caption = "Lanthorn";
    request.text = "Save changes?";
    request.buttons = pd::Buttons::YesNoCancel;
    request.defaultAnswer = pd::Answer::Cancel;
    return request;
  }

  PresenterLog mLog;
  bool mWasInteractive = false;
};

}  // namespace

// With all three conditions met, a person, a display and a presenter, the answer comes from the
// presenter and the default is not used.
TEST_F(DialogsTest, PresenterShowsRequestWhenInteractiveWithDisplay) {
  ScopedEnv display("DISPLAY", ":42");
  pd::SetInteractive(true);
  EXPECT_TRUE(pd::HasDisplay());
  EXPECT_EQ(pd::ShowMessageBox(Request()), pd::Answer::No);
  EXPECT_EQ(mLog.calls, 1);
  EXPECT_EQ(mLog.text, "Save changes?");
}

// Each row takes away one of the three conditions and keeps the other two, which shows that a
// single missing one is enough for the default answer.
TEST_F(DialogsTest, DefaultAnswerWithoutPersonOrDisplayOrPresenter) {
  const struct {
    const char* name;
    bool interactive;
    const char* display;
    bool presenter;
  } cases[] = {
      {"batch", false, ":42", true},
      {"no display", true, nullptr, true},
      {"no presenter", true, ":42", false},
  };
  for (const auto& c : cases) {
    ScopedEnv display("DISPLAY", c.display);
    // A Wayland display counts on its own, so one inherited from the desktop running the tests
    // would spoil the "no display" row.
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    pd::SetInteractive(c.interactive);
    if (!c.presenter) pd::SetPresenter(nullptr, nullptr);
    testing::internal::CaptureStderr();
    const pd::Answer answer = pd::ShowMessageBox(Request());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, pd::Answer::Cancel) << c.name;
    EXPECT_NE(err.find("Lanthorn"), std::string::npos) << c.name;
    EXPECT_NE(err.find("Save changes?"), std::string::npos) << c.name;
    // The "no presenter" row withdrew the presenter. Registering it again gives the next row its
    // starting state.
    pd::SetPresenter(RecordingPresenter, &mLog);
  }
  // Counted over all rows: even with a presenter registered, the batch and "no display" rows must
  // not call it.
  EXPECT_EQ(mLog.calls, 0);
}

TEST_F(DialogsTest, WaylandAloneCountsAsDisplay) {
  ScopedEnv display("DISPLAY", nullptr);
  {
    ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_TRUE(pd::HasDisplay());
  }
  // A variable that is set but empty counts as no display, the same as one that is not set.
  ScopedEnv wayland("WAYLAND_DISPLAY", "");
  EXPECT_FALSE(pd::HasDisplay());
}

TEST(Dialogs, BreakWithoutDebuggerDoesNothing) {
  if (pd::IsDebuggerAttached()) GTEST_SKIP() << "running under a debugger";
  pd::BreakIntoDebugger();  // no SIGTRAP: the test would die
}

namespace {

// Shared by the three presenters below. Each writes the title, so a title that is still empty
// means that no presenter ran.
struct InputLog {
  std::string title;
  bool save = false;
  bool multiple = false;
};

// Stands for a person who picks a file: the path goes out through the reference, and true means
// that something was chosen.
bool ChooseFile(const pd::FileDialogRequest& request, std::string& path, void* user) {
  auto* log = static_cast<InputLog*>(user);
  log->title = request.title;
  log->save = request.save;
  path = "/levels/city.lv";
  return true;
}

// Gives two paths that are not in alphabetical order, so a caller that sorted them would be
// noticed.
bool ChooseFiles(const pd::FileDialogRequest& request, std::vector<std::string>& paths, void* user) {
  auto* log = static_cast<InputLog*>(user);
  log->title = request.title;
  log->multiple = request.multiple;
  paths = {"/anims/walk.bdae", "/anims/run.bdae"};
  return true;
}

// Appends to the text it was given, so "localhost" comes back as "localhost2". That proves both
// that the initial text arrived and that the edited text was returned.
bool TypeText(const pd::TextRequest& request, std::string& text, void* user) {
  static_cast<InputLog*>(user)->title = request.caption;
  text = request.text + "2";
  return true;
}

}  // namespace

// A file chooser and a text question reach their presenters only when a
// person can answer; otherwise they answer Cancel without blocking.
TEST(Dialogs, FileAndTextQuestionsNeedPresenterPersonAndDisplay) {
  const bool wasInteractive = pd::IsInteractive();
  const struct {
    const char* name;
    bool interactive;
    const char* display;
    bool presenter;
    bool shown;
  } cases[] = {
      {"shown", true, ":42", true, true},
      {"batch", false, ":42", true, false},
      {"no display", true, nullptr, true, false},
      {"no presenter", true, ":42", false, false},
  };
  for (const auto& c : cases) {
    ScopedEnv display("DISPLAY", c.display);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    pd::SetInteractive(c.interactive);
    // A new log for each row keeps a title recorded by the "shown" row from passing as a call in a
    // later one.
    InputLog log;
    pd::SetFilePresenter(c.presenter ? ChooseFile : nullptr, &log);
    pd::SetTextPresenter(c.presenter ? TypeText : nullptr, &log);

    pd::FileDialogRequest file;
    file.title = "Save Level";
    file.save = true;
    std::string path;
    // One capture spans both questions. It is read after the second, so the text of the file
    // question is still in it.
    testing::internal::CaptureStderr();
    const bool chosen = pd::ShowFileDialog(file, path);
    EXPECT_EQ(chosen, c.shown) << c.name;
    // When nothing is shown, the path must stay as empty as it was before the call.
    EXPECT_EQ(path, c.shown ? "/levels/city.lv" : "") << c.name;
    EXPECT_EQ(log.title, c.shown ? "Save Level" : "") << c.name;
    EXPECT_EQ(log.save, c.shown) << c.name;

    pd::TextRequest question;
    question.caption = "Connect ...";
    question.text = "localhost";
    std::string text;
    const bool typed = pd::AskText(question, text);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(typed, c.shown) << c.name;
    EXPECT_EQ(text, c.shown ? "localhost2" : "") << c.name;
    // The title appears on standard error exactly when the chooser was not shown. For the "shown"
    // row both sides are false.
    EXPECT_EQ(err.find("Save Level") != std::string::npos, !c.shown) << c.name;
  }
  // Both registrations still hold the address of the last row's log, so they are withdrawn before
  // anything else can ask a question.
  pd::SetFilePresenter(nullptr, nullptr);
  pd::SetTextPresenter(nullptr, nullptr);
  pd::SetInteractive(wasInteractive);
}

// A chooser of several files answers every path its presenter gives, in
// order; with only the one-file presenter it answers that one path; without
// a person it answers nothing.
TEST(Dialogs, SeveralFilesComeFromTheFilesPresenterOrOneFromTheFilePresenter) {
  const bool wasInteractive = pd::IsInteractive();
  ScopedEnv display("DISPLAY", ":42");
  pd::SetInteractive(true);
  InputLog log;
  pd::FileDialogRequest request;
  request.title = "Choose a file";
  std::vector<std::string> paths;
  pd::SetFilePresenter(ChooseFile, &log);
  pd::SetFilesPresenter(ChooseFiles, &log);
  // Both presenters are registered at this point, and the one for several files takes precedence.
  ASSERT_TRUE(pd::ShowFileDialog(request, paths));
  EXPECT_EQ(paths, (std::vector<std::string>{"/anims/walk.bdae", "/anims/run.bdae"}));
  // The test leaves this field of the request alone. Asking with a vector of paths is what makes
  // the presenter see it as true.
  EXPECT_TRUE(log.multiple);
  pd::SetFilesPresenter(nullptr, nullptr);
  ASSERT_TRUE(pd::ShowFileDialog(request, paths));
  // The vector still held two paths from the call before. The single path replaces them and is not
  // added to them.
  EXPECT_EQ(paths, std::vector<std::string>{"/levels/city.lv"});
  pd::SetInteractive(false);
  paths.clear();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(pd::ShowFileDialog(request, paths));
  // Ends the capture and drops the text. Without this call standard error would stay redirected
  // for later tests.
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(paths.empty());
  pd::SetFilePresenter(nullptr, nullptr);
  pd::SetInteractive(wasInteractive);
}
