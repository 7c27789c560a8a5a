// Console colour: remembered always, written as ANSI codes only to a terminal.
#include "platform/console.h"

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/dialogs.h"
#include "pseudoTerminal.h"

namespace pc = platform::console;

namespace {

using lanthorn::test::PseudoTerminalStdout;

}  // namespace

// A captured standard output leads to a temporary file, so the test takes the path without a
// terminal wherever it is started from.
TEST(Console, AttributeIsRememberedWithoutTerminal) {
  testing::internal::CaptureStdout();
  EXPECT_FALSE(pc::IsStdoutTerminal());
  EXPECT_TRUE(pc::SetTextAttribute(pc::kRed | pc::kIntense));
  // The two flags combine to 12, and both refused values below must leave that 12 in place.
  EXPECT_EQ(pc::GetTextAttribute(), 12);
  // Eight colours with an intense bit fill the range 0 to 15, so 16 and -1 lie just outside it at
  // either end.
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
  // Each row gets its own pseudo-terminal, so what is collected holds the code of one call.
  // Intense colours sit 60 above the plain ones, as blue goes from 34 to 94, while plain white
  // maps to the reset code 0.
  for (const auto& c : cases) {
    PseudoTerminalStdout terminal;
    if (!terminal.Ok()) GTEST_SKIP() << "no pseudo-terminal available";
    EXPECT_TRUE(pc::IsStdoutTerminal());
    EXPECT_TRUE(pc::SetTextAttribute(c.attribute));
    EXPECT_EQ(terminal.Collected(), c.code) << "attribute " << c.attribute;
    EXPECT_EQ(pc::GetTextAttribute(), c.attribute);
  }
  // The attribute outlives the test, so white is put back for whatever runs next.
  pc::SetTextAttribute(pc::kWhite);
}

TEST(Console, DebuggerOutputIsDroppedWithoutDebugger) {
  if (platform::dialogs::IsDebuggerAttached()) GTEST_SKIP() << "running under a debugger";
  testing::internal::CaptureStderr();
  pc::WriteDebuggerOutput("for the debugger\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
