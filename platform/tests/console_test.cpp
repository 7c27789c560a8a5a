// Console colour: remembered always, written as ANSI codes only to a terminal.
#include "platform/console.h"

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/dialogs.h"

namespace pc = platform::console;

namespace {

// Points standard output at a pseudo-terminal for one scope and collects
// what reaches it.
class PseudoTerminalStdout {
 public:
  PseudoTerminalStdout() {
    std::fflush(stdout);
    mMaster = posix_openpt(O_RDWR | O_NOCTTY);
    if (mMaster < 0 || grantpt(mMaster) != 0 || unlockpt(mMaster) != 0) return;
    const int slave = open(ptsname(mMaster), O_RDWR | O_NOCTTY);
    if (slave < 0) return;
    mSavedStdout = dup(STDOUT_FILENO);
    dup2(slave, STDOUT_FILENO);
    close(slave);
  }
  ~PseudoTerminalStdout() {
    Restore();
    if (mMaster >= 0) close(mMaster);
  }
  bool Ok() const { return mSavedStdout >= 0; }

  std::string Collected() {
    Restore();
    std::string text;
    fcntl(mMaster, F_SETFL, O_NONBLOCK);
    char buffer[256];
    ssize_t n;
    while ((n = read(mMaster, buffer, sizeof(buffer))) > 0) text.append(buffer, static_cast<size_t>(n));
    return text;
  }

 private:
  void Restore() {
    if (mSavedStdout < 0) return;
    std::fflush(stdout);
    dup2(mSavedStdout, STDOUT_FILENO);
    close(mSavedStdout);
    mSavedStdout = -1;
  }
  int mMaster = -1;
  int mSavedStdout = -1;
};

}  // namespace

TEST(Console, AttributeIsRememberedWithoutTerminal) {
  testing::internal::CaptureStdout();
  EXPECT_FALSE(pc::IsStdoutTerminal());
  EXPECT_TRUE(pc::SetTextAttribute(pc::kRed | pc::kIntense));
  EXPECT_EQ(pc::GetTextAttribute(), 12);
  EXPECT_FALSE(pc::SetTextAttribute(16));
  EXPECT_FALSE(pc::SetTextAttribute(-1));
  EXPECT_EQ(pc::GetTextAttribute(), 12);
  EXPECT_TRUE(pc::SetTextAttribute(pc::kWhite));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // plain text: no codes
}

TEST(Console, TerminalGetsAnsiCodesInWindowsColourOrder) {
  const struct {
    int attribute;
    const char* code;
  } cases[] = {
      {pc::kBlack, "\x1b[30m"},
      {pc::kBlue, "\x1b[34m"},
      {pc::kGreen, "\x1b[32m"},
      {pc::kCyan, "\x1b[36m"},
      {pc::kRed, "\x1b[31m"},
      {pc::kMagenta, "\x1b[35m"},
      {pc::kYellow, "\x1b[33m"},
      {pc::kWhite, "\x1b[0m"},
      {pc::kBlue | pc::kIntense, "\x1b[94m"},
      {pc::kRed | pc::kIntense, "\x1b[91m"},
      {pc::kWhite | pc::kIntense, "\x1b[97m"},
  };
  for (const auto& c : cases) {
    PseudoTerminalStdout terminal;
    if (!terminal.Ok()) GTEST_SKIP() << "no pseudo-terminal available";
    EXPECT_TRUE(pc::IsStdoutTerminal());
    EXPECT_TRUE(pc::SetTextAttribute(c.attribute));
    EXPECT_EQ(terminal.Collected(), c.code) << "attribute " << c.attribute;
    EXPECT_EQ(pc::GetTextAttribute(), c.attribute);
  }
  pc::SetTextAttribute(pc::kWhite);
}

TEST(Console, DebuggerOutputIsDroppedWithoutDebugger) {
  if (platform::dialogs::IsDebuggerAttached()) GTEST_SKIP() << "running under a debugger";
  testing::internal::CaptureStderr();
  pc::WriteDebuggerOutput("for the debugger\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
