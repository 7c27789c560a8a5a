// The assertion protocol of a site, the dialog's text and answers, the
// behaviour flags, and the per-thread scope messages with their LIFO buffer.
#include "tbx/core/assert.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "recordingLogOutput.h"
#include "testSupport.h"

namespace {

using lanthorn::test::ScopedEnv;
using platform::dialogs::Answer;
using platform::dialogs::MessageBoxRequest;

// Shows every assertion dialog to a scripted presenter instead of a person,
// and records the assertion log lines.
class AssertTest : public testing::Test {
 protected:
  // The presenter is installed before dialogs are allowed, so no real box can open in between.
  // Behaviour 0 means that logging and dialogs are both on; the previous value is kept for
  // TearDown.
  void SetUp() override {
    platform::dialogs::SetPresenter(&AssertTest::Present, this);
    platform::dialogs::SetInteractive(true);
    mBehaviour = tbx::GetAssertBehaviour();
    tbx::SetAssertBehaviour(0);
  }

  // Undone in reverse: dialogs are switched off before the presenter goes, again so that none can
  // reach the screen. Level settings and the global switch are not restored here; tests that
  // change them put them back themselves.
  void TearDown() override {
    tbx::SetAssertBehaviour(mBehaviour);
    platform::dialogs::SetInteractive(false);
    platform::dialogs::SetPresenter(nullptr, nullptr);
  }

  // Static because the presenter is a plain function with a user pointer, which carries the
  // fixture. The request is copied, so it can be examined after the call, and mAnswer is read each
  // time, so a test may change it between assertions.
  static Answer Present(const MessageBoxRequest& request, void* user) {
    auto* self = static_cast<AssertTest*>(user);
    self->mShown.push_back(request);
    return self->mAnswer;
  }

  std::vector<MessageBoxRequest> mShown;
  // Cancel stands for "continue", which leaves the site active and lets the test go on.
  Answer mAnswer = Answer::Cancel;
  tbx_test::LogCapture mLog;

 private:
  // A display to show dialogs on, whatever the machine running the tests has.
  ScopedEnv mDisplay{"DISPLAY", ":assert-test"};
  int mBehaviour = 0;
};

// Begins with a newline: after a message that ends in one, this gives the blank line seen in the
// box.
const char kButtonsText[] =
    "\nPress BREAK to debug\nPress IGNORE to never see this assert again\nor Press CONTINUE";

TEST_F(AssertTest, FailingAssertLogsPlaceAndConditionAtErrorAndShowsTheBox) {
  const int value = 2;
  // Names the line directly below, so the assertion must stay right after this one.
  const int line = __LINE__ + 1;
  TBX_ASSERT(value == 1);

  const auto asserts = mLog.Asserts();
  ASSERT_EQ(asserts.size(), 1u);
  EXPECT_EQ(asserts[0].level, tbx::LOG_ERROR);
  EXPECT_EQ(asserts[0].text, std::string(__FILE__) + "(" + std::to_string(line) + "): value == 1\n");

  ASSERT_EQ(mShown.size(), 1u);
  const MessageBoxRequest& box = mShown[0];
  EXPECT_EQ(box.caption, std::string("assert failed at: ") + __FILE__ + "(" + std::to_string(line) + ")");
  EXPECT_EQ(box.text, std::string("value == 1\n") + kButtonsText);
  EXPECT_EQ(box.icon, platform::dialogs::Icon::Error);
  // The dialog offers generic buttons and relabels them: Yes is "break", No is "ignore" and Cancel
  // is "continue", the default.
  EXPECT_EQ(box.buttons, platform::dialogs::Buttons::YesNoCancel);
  EXPECT_EQ(box.defaultAnswer, Answer::Cancel);
  EXPECT_EQ(box.labels[0], "break");
  EXPECT_EQ(box.labels[1], "ignore");
  EXPECT_EQ(box.labels[2], "continue");
}

// A macro on purpose, so that the written condition and the expanded one differ.
#define TEST_LIMIT 1

TEST_F(AssertTest, LogShowsTheExpandedConditionAndTheBoxTheWrittenOne) {
  const int extra = 3;
  TBX_ASSERT(extra <= TEST_LIMIT);
  ASSERT_EQ(mLog.Asserts().size(), 1u);
  EXPECT_NE(mLog.Asserts()[0].text.find("): extra <= 1\n"), std::string::npos);
  ASSERT_EQ(mShown.size(), 1u);
  // With a start position of 0, rfind can match just at the beginning, which makes this a test for
  // a prefix.
  EXPECT_EQ(mShown[0].text.rfind("extra <= TEST_LIMIT\n", 0), 0u);
}

// The message form is formatted printf-style, so a condition pasted in as the format would have
// its "% 2" read as a specifier. It has to arrive as plain text in both the box and the log.
TEST_F(AssertTest, PercentSignsInTheConditionArePrintedAsTheyAre) {
  const int n = 3;
  TBX_ASSERT(n % 2 == 0);
  ASSERT_EQ(mShown.size(), 1u);
  EXPECT_EQ(mShown[0].text.rfind("n % 2 == 0\n", 0), 0u);
  EXPECT_NE(mLog.Asserts()[0].text.find("n % 2 == 0"), std::string::npos);
}

// The formatted message takes the place of the condition in both outputs; "false" does not appear
// in front of it.
TEST_F(AssertTest, MessageFormShowsTheFormattedMessage) {
  TBX_ASSERT_MSG(false, "Cannot copy %s to %s", "a.txt", "b.txt");
  ASSERT_EQ(mShown.size(), 1u);
  EXPECT_EQ(mShown[0].text.rfind("Cannot copy a.txt to b.txt\n", 0), 0u);
  ASSERT_EQ(mLog.Asserts().size(), 1u);
  EXPECT_NE(mLog.Asserts()[0].text.find("): Cannot copy a.txt to b.txt\n"), std::string::npos);
}

// Each function holds one assertion site, so that the same site can be reached several times.
void FirstSite() { TBX_ASSERT(false && "first"); }
void SecondSite() { TBX_ASSERT(false && "second"); }

TEST_F(AssertTest, IgnoreSilencesThatSiteOnly) {
  mAnswer = Answer::No;  // "ignore"
  FirstSite();
  FirstSite();
  FirstSite();
  EXPECT_EQ(mShown.size(), 1u);
  mAnswer = Answer::Cancel;
  SecondSite();
  SecondSite();
  // One box from the first site, whose later two failures are silent, and two from the second,
  // which was answered with "continue". The log count below matches, so an ignored site stops
  // logging as well.
  EXPECT_EQ(mShown.size(), 3u);
  EXPECT_EQ(mLog.Asserts().size(), 3u);
}

// Shared by several tests, so none of them may answer "ignore" here, or the site would fall silent
// for the others.
void ContinuedSite() { TBX_ASSERT(1 + 1 == 3); }

TEST_F(AssertTest, ContinueAndBreakKeepTheSiteActive) {
  mAnswer = Answer::Cancel;
  ContinuedSite();
  ContinuedSite();
  // Under a debugger "break" would really stop the run, so that half is skipped and 2 boxes are
  // expected instead of 4.
  if (!tbx::IsDebuggerAttached()) {
    mAnswer = Answer::Yes;  // "break": nothing to break into, so it goes on
    ContinuedSite();
    ContinuedSite();
  }
  EXPECT_EQ(mShown.size(), tbx::IsDebuggerAttached() ? 2u : 4u);
  EXPECT_TRUE(tbx::AreAssertsEnabled());
}

TEST_F(AssertTest, WithoutAPersonTheDefaultContinueIsTakenAndNothingBlocks) {
  platform::dialogs::SetInteractive(false);
  EXPECT_EQ(tbx::AssertFailed(2, "file", 1, "message"), tbx::ASSERT_CONTINUE);
  ContinuedSite();
  EXPECT_TRUE(mShown.empty());
  // Two failures but one log line: it comes from the TBX_ASSERT in ContinuedSite, while calling
  // AssertFailed directly writes none.
  EXPECT_EQ(mLog.Asserts().size(), 1u);
}

TEST_F(AssertTest, WithoutADisplayTheDefaultContinueIsTaken) {
  // Both variables are taken away, as either can announce a display. Dialogs are still allowed by
  // SetUp, so the missing display alone decides the answer.
  ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
  ScopedEnv noDisplay("DISPLAY", nullptr);
  ASSERT_FALSE(platform::dialogs::HasDisplay());
  EXPECT_EQ(tbx::AssertFailed(2, "file", 1, "message"), tbx::ASSERT_CONTINUE);
  EXPECT_TRUE(mShown.empty());
}

// Ok is not one of the buttons offered; it maps to "continue" like Cancel, so an unexpected answer
// neither breaks nor silences the site.
TEST_F(AssertTest, DialogAnswersMapToBreakIgnoreContinue) {
  struct Case {
    Answer answer;
    int result;
  };
  const Case cases[] = {{Answer::Yes, tbx::ASSERT_BREAK},
                        {Answer::No, tbx::ASSERT_IGNORE},
                        {Answer::Cancel, tbx::ASSERT_CONTINUE},
                        {Answer::Ok, tbx::ASSERT_CONTINUE}};
  for (const Case& c : cases) {
    mAnswer = c.answer;
    EXPECT_EQ(tbx::ShowAssertDialog(2, "f", 1, "m"), c.result);
  }
}

// Levels 0 and 3 are off by default, while 7 and -1 lie outside the range and count as off. The
// condition is not evaluated at all, so code must not rely on side effects inside an assertion.
TEST_F(AssertTest, LevelsZeroAndThreeAreSilentAndDoNotEvaluate) {
  int evaluated = 0;
  auto fails = [&] {
    ++evaluated;
    return false;
  };
  TBX_ASSERT_LEVEL(0, fails());
  TBX_ASSERT_LEVEL(3, fails());
  TBX_ASSERT_LEVEL(7, fails());
  TBX_ASSERT_LEVEL(-1, fails());
  EXPECT_EQ(evaluated, 0);
  EXPECT_TRUE(mShown.empty());
  EXPECT_TRUE(mLog.Asserts().empty());
}

TEST_F(AssertTest, LevelDecidesLogLevelAndIcon) {
  struct Case {
    int level;
    int logLevel;
    platform::dialogs::Icon icon;
  };
  const Case cases[] = {{0, tbx::LOG_INFO, platform::dialogs::Icon::Information},
                        {1, tbx::LOG_WARNING, platform::dialogs::Icon::Warning},
                        {2, tbx::LOG_ERROR, platform::dialogs::Icon::Error},
                        {3, tbx::LOG_ERROR, platform::dialogs::Icon::Error}};
  for (const Case& c : cases) {
    // Levels 0 and 3 start switched off, so each level is turned on for its own turn and then
    // returned to what it was.
    const bool wasEnabled = tbx::IsAssertLevelEnabled(c.level);
    tbx::SetAssertLevelEnabled(c.level, true);
    mShown.clear();
    // The log keeps growing through the loop, unlike mShown, so the new line is counted from here.
    const size_t logged = mLog.Asserts().size();
    // False for every level in the table, so each turn fails once.
    TBX_ASSERT_LEVEL(c.level, c.level < 0);
    // Restored before the checks, because a failing ASSERT leaves the test at once and would
    // otherwise leave the level changed.
    tbx::SetAssertLevelEnabled(c.level, wasEnabled);
    ASSERT_EQ(mShown.size(), 1u) << c.level;
    EXPECT_EQ(mShown[0].icon, c.icon) << c.level;
    ASSERT_EQ(mLog.Asserts().size(), logged + 1) << c.level;
    EXPECT_EQ(mLog.Asserts().back().level, c.logLevel) << c.level;
  }
  EXPECT_FALSE(tbx::IsAssertLevelEnabled(0));
  EXPECT_TRUE(tbx::IsAssertLevelEnabled(1));
  EXPECT_TRUE(tbx::IsAssertLevelEnabled(2));
  EXPECT_FALSE(tbx::IsAssertLevelEnabled(3));
}

TEST_F(AssertTest, SwitchedOffNothingIsEvaluatedAnywhere) {
  int evaluated = 0;
  auto fails = [&] {
    ++evaluated;
    return false;
  };
  tbx::SetAssertsEnabled(false);
  TBX_ASSERT(fails());
  TBX_ASSERT_LEVEL(1, fails());
  // A new thread skips the condition too, so the switch holds for the whole process and not just
  // for the thread that set it.
  std::thread([&] { TBX_ASSERT(fails()); }).join();
  tbx::SetAssertsEnabled(true);
  EXPECT_EQ(evaluated, 0);
  EXPECT_TRUE(mShown.empty());
  TBX_ASSERT(fails());
  EXPECT_EQ(evaluated, 1);
}

// The switch and the levels are kept apart: a level changed while the
// switch is off keeps its setting when the switch comes back, and the switch
// leaves the levels as they were.
TEST_F(AssertTest, SwitchAndLevelsKeepTheirOwnSettings) {
  int evaluated = 0;
  auto fails = [&] {
    ++evaluated;
    return false;
  };
  tbx::SetAssertsEnabled(false);
  tbx::SetAssertLevelEnabled(3, true);
  tbx::SetAssertLevelEnabled(1, false);
  EXPECT_FALSE(tbx::AreAssertsEnabled());
  EXPECT_TRUE(tbx::IsAssertLevelEnabled(3));
  EXPECT_FALSE(tbx::IsAssertLevelEnabled(1));
  EXPECT_TRUE(tbx::IsAssertLevelEnabled(2));
  // The level is on but the switch is off, and both are needed before a condition is evaluated.
  TBX_ASSERT_LEVEL(3, fails());
  EXPECT_EQ(evaluated, 0);
  tbx::SetAssertsEnabled(true);
  EXPECT_TRUE(tbx::IsAssertLevelEnabled(3));
  EXPECT_FALSE(tbx::IsAssertLevelEnabled(1));
  // Now the reverse: the switch is on and the level off, with the same result. Just the level 3
  // assertion after it has both, which accounts for the single evaluation and the single box.
  TBX_ASSERT_LEVEL(1, fails());
  EXPECT_EQ(evaluated, 0);
  TBX_ASSERT_LEVEL(3, fails());
  EXPECT_EQ(evaluated, 1);
  // Back to the defaults, 3 off and 1 on, since levels outlive the test.
  tbx::SetAssertLevelEnabled(3, false);
  tbx::SetAssertLevelEnabled(1, true);
  EXPECT_EQ(mShown.size(), 1u);
}

TEST_F(AssertTest, NoDialogBehaviourAnswersContinueAtOnceButStillLogs) {
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG);
  EXPECT_EQ(tbx::AssertFailed(2, "file", 1, "%s", "message"), tbx::ASSERT_CONTINUE);
  TBX_ASSERT(false);
  EXPECT_TRUE(mShown.empty());
  // The line belongs to the TBX_ASSERT; the direct call to AssertFailed adds none.
  EXPECT_EQ(mLog.Asserts().size(), 1u);
}

TEST_F(AssertTest, NoLogBehaviourStillShowsTheBox) {
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_LOG);
  TBX_ASSERT(false);
  EXPECT_EQ(mShown.size(), 1u);
  EXPECT_TRUE(mLog.Asserts().empty());
}

TEST_F(AssertTest, LongMessageAndCaptionAreCut) {
  const std::string file(400, 'f');
  const std::string message(3000, 'm');
  tbx::AssertFailed(2, file.c_str(), 7, "%s", message.c_str());
  ASSERT_EQ(mShown.size(), 1u);
  // "assert failed at: " takes 18 of the 255 characters, leaving 237 of the 400 in the file name,
  // so the line number is lost from the caption.
  EXPECT_EQ(mShown[0].caption.size(), 255u);
  // The limit applies to the message by itself: 2047 of the 3000 letters remain, and the newline
  // and button help still follow in full.
  EXPECT_EQ(mShown[0].text, std::string(2047, 'm') + "\n" + kButtonsText);
}

// Allocated with new so that the test decides when each scope ends. The inner one must be deleted
// first, as the blocks come from a last-in, first-out buffer. Once both are gone, the heading
// disappears along with the messages.
TEST_F(AssertTest, ScopeMessagesAppearInnermostFirst) {
  tbx::ScopeMsg* outer = new tbx::ScopeMsg("loading level\n");
  tbx::ScopeMsg* inner = new tbx::ScopeMsg("reading terrain\n");
  TBX_ASSERT(false);
  delete inner;
  delete outer;
  TBX_ASSERT(false);

  ASSERT_EQ(mShown.size(), 2u);
  EXPECT_EQ(mShown[0].text,
            std::string("false\nScopeMsg stack:\nreading terrain\nloading level\n") + kButtonsText);
  EXPECT_EQ(mShown[1].text, std::string("false\n") + kButtonsText);
}

TEST_F(AssertTest, ScopeMessagesBelongToTheirThread) {
  tbx::ScopeMsg here("main thread scope\n");
  // Joined before mShown is read, because the box is recorded on the other thread. That thread has
  // no scopes of its own, so even the heading is missing.
  std::thread([] { TBX_ASSERT(false); }).join();
  ASSERT_EQ(mShown.size(), 1u);
  EXPECT_EQ(mShown[0].text.find("ScopeMsg stack:"), std::string::npos);
}

TEST_F(AssertTest, ScopeMessagesFreedInOrderLeaveTheBufferEmpty) {
  tbx::ScopeMsg* outer = new tbx::ScopeMsg("outer");
  tbx::ScopeMsg* inner = new tbx::ScopeMsg("inner");
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(inner, nullptr);
  tbx::AssertMessageBuffer* buffer = tbx::GetAssertMessageBuffer();
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->mBufferSize, 2048);
  // The latest block is the object itself, which shows that new for a ScopeMsg takes its memory
  // from this thread's buffer.
  EXPECT_EQ(buffer->mLast, reinterpret_cast<char*>(inner));
  delete inner;
  delete outer;
  // Both blocks were given back: the write position is at the start again and no last block
  // remains.
  EXPECT_EQ(buffer->mCurrent, buffer->mBuffer);
  EXPECT_EQ(buffer->mLast, nullptr);
  EXPECT_TRUE(mShown.empty());
}

TEST_F(AssertTest, FreeingOutOfOrderIsReportedAndFreesNothing) {
  tbx::ScopeMsg* outer = new tbx::ScopeMsg("outer");
  tbx::ScopeMsg* inner = new tbx::ScopeMsg("inner");
  tbx::AssertMessageBuffer* buffer = tbx::GetAssertMessageBuffer();
  // The inner block is the most recent, so the buffer's own check fails and the memory stays
  // taken. The destructor has already run by then, which is why "outer" is missing from the
  // message.
  delete outer;
  ASSERT_EQ(mShown.size(), 1u);
  EXPECT_EQ(mShown[0].text.rfind("p == mLast\n", 0), 0u);
  // The outer object left the scope stack all the same.
  EXPECT_EQ(mShown[0].text.find("ScopeMsg stack:\ninner\n"), std::string("p == mLast\n").size());
  EXPECT_EQ(mShown[0].text.find("outer"), std::string::npos);
  delete inner;
  // The outer block is still held and is now the most recent one.
  EXPECT_EQ(buffer->mLast, reinterpret_cast<char*>(outer));
  // The object was destroyed above, so a second delete would run its destructor again. Free
  // returns the memory alone and leaves the buffer empty for the tests after this one.
  buffer->Free(outer);
  EXPECT_EQ(buffer->mCurrent, buffer->mBuffer);
  EXPECT_EQ(buffer->mLast, nullptr);
}

TEST_F(AssertTest, FullBufferIsReportedAndGivesNoBlock) {
  tbx::AssertMessageBuffer* buffer = tbx::GetAssertMessageBuffer();
  // With 8-byte pointers, 2020 is rounded up to 2024 and a link of 8 is added, so 2032 of the 2048
  // bytes are taken and a further 100 cannot fit.
  void* big = buffer->Alloc(2020);
  ASSERT_NE(big, nullptr);
  EXPECT_TRUE(mShown.empty());
  void* tooMuch = buffer->Alloc(100);
  EXPECT_EQ(tooMuch, nullptr);
  ASSERT_EQ(mShown.size(), 1u);
  EXPECT_EQ(mShown[0].text.rfind("mCurrent + sizeof(void*) + s < mBuffer + mBufferSize\n", 0), 0u);
  // new of a scope message gives null rather than memory it does not have.
  mAnswer = Answer::Cancel;
  // When the class's operator new gives null, the constructor is skipped, so no message joins the
  // scope stack and there is nothing to delete.
  tbx::ScopeMsg* none = new tbx::ScopeMsg("no room");
  EXPECT_EQ(none, nullptr);
  buffer->Free(big);
  EXPECT_EQ(buffer->mCurrent, buffer->mBuffer);
}

// Every block is preceded by one pointer-sized link and its size is rounded up to a multiple of a
// pointer.
TEST_F(AssertTest, BlocksAreRoundedAndKeptAligned) {
  tbx::AssertMessageBuffer* buffer = tbx::GetAssertMessageBuffer();
  void* a = buffer->Alloc(1);
  void* b = buffer->Alloc(0);
  void* c = buffer->Alloc(13);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  for (void* p : {a, b, c}) EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(void*), 0u);
  // With 8-byte pointers, the single byte takes 8 and the link before the next block another 8, so
  // the two are 16 apart.
  EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), static_cast<ptrdiff_t>(2 * sizeof(void*)));
  // A request for 0 bytes gets a valid address but no room, so just the next link lies between the
  // two blocks.
  EXPECT_EQ(static_cast<char*>(c) - static_cast<char*>(b), static_cast<ptrdiff_t>(sizeof(void*)));
  // Freed from the newest to the oldest; in another order the buffer would report a failed check
  // and a box would appear.
  buffer->Free(c);
  buffer->Free(b);
  buffer->Free(a);
  EXPECT_EQ(buffer->mCurrent, buffer->mBuffer);
  EXPECT_TRUE(mShown.empty());
}

}  // namespace
