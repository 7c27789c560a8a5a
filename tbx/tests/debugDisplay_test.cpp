// The debug display's command list: character layout of strings, bold text,
// rendering through a renderer, clearing, and coloured debug text lines.
#include "tbx/debug/debugDisplay.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "recordingLogOutput.h"

using testing::HasSubstr;

namespace {

// The part of a command that the layout tests compare. The defaulted equality lets whole lists be
// checked at once, order included.
struct Seen {
  int32_t kind;
  char character;
  int32_t x;
  int32_t y;
  uint32_t color;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> Characters(const tbx::DebugDisplay& display) {
  std::vector<Seen> seen;
  for (const tbx::DebugDisplayCommand& c : display.GetCommands())
    seen.push_back({c.kind, static_cast<char>(c.character), c.x, c.y, c.color});
  return seen;
}

// Writes down the renderer calls in order, so a test can check that the drawing is bracketed by
// one Begin and one End.
class CallLog : public tbx::DebugDisplayRenderer {
 public:
  void Begin() override { calls.push_back("begin"); }
  void End() override { calls.push_back("end"); }
  void Draw(const tbx::DebugDisplayCommand& command) override {
    calls.push_back("draw " + std::to_string(command.kind));
  }
  std::vector<std::string> calls;
};

constexpr int32_t kChar = tbx::DebugDisplayCommand::CHARACTER;

}  // namespace

TEST(DebugDisplay, DrawStringLaysOutCharactersAndLines) {
  tbx::DebugDisplay display;
  const int32_t w = display.GetCharWidth();
  EXPECT_EQ(w, 8);
  EXPECT_EQ(display.GetLineHeight(), 15);
  display.SetColor(0xFF00FF00);
  display.DrawString("ab\ncd", 10, 20);
  // The second character starts one width further, at 10 + 8 = 18. The line feed queues no
  // command: it returns x to 10 and moves y down by 15, from 20 to 35.
  const std::vector<Seen> expected = {{kChar, 'a', 10, 20, 0xFF00FF00},
                                      {kChar, 'b', 10 + w, 20, 0xFF00FF00},
                                      {kChar, 'c', 10, 35, 0xFF00FF00},
                                      {kChar, 'd', 10 + w, 35, 0xFF00FF00}};
  EXPECT_EQ(Characters(display), expected);
}

TEST(DebugDisplay, BoldTextQueuesEveryCharacterTwiceInPlace) {
  tbx::DebugDisplay display;
  display.DrawText("xy", 3, 4, 1);
  // The whole text is queued once and then again at the same positions, so the order is x, y, x,
  // y. Without a SetColor call the colour is opaque white.
  const std::vector<Seen> expected = {{kChar, 'x', 3, 4, 0xFFFFFFFF},
                                      {kChar, 'y', 11, 4, 0xFFFFFFFF},
                                      {kChar, 'x', 3, 4, 0xFFFFFFFF},
                                      {kChar, 'y', 11, 4, 0xFFFFFFFF}};
  EXPECT_EQ(Characters(display), expected);
  // Emptied first, so that the count below belongs to the plain text alone.
  display.Clear();
  display.DrawText("xy", 3, 4, 0);
  EXPECT_EQ(display.GetCommands().size(), 2u);
}

TEST(DebugDisplay, RenderCallsTheRendererOnlyWithCommandsAndRenderer) {
  tbx::DebugDisplay display;
  CallLog renderer;
  display.Render();  // no renderer, no commands
  display.SetRenderer(&renderer);
  display.Render();  // renderer, no commands
  EXPECT_TRUE(renderer.calls.empty());

  display.DrawRect(1, 2, 16, 16);
  display.AddString("text", 5, 6);
  display.SetRenderer(nullptr);
  // Without a renderer nothing is called, and the two commands stay queued for the render below.
  display.Render();
  EXPECT_TRUE(renderer.calls.empty());

  display.SetRenderer(&renderer);
  display.Render();
  // Commands are drawn in the order they were queued: the rectangle (kind 2), then the string
  // (kind 0).
  EXPECT_EQ(renderer.calls, (std::vector<std::string>{"begin", "draw 2", "draw 0", "end"}));
  EXPECT_EQ(display.GetCommands().size(), 2u);  // Render keeps them
  EXPECT_EQ(display.GetCommands()[0].width, 16);
  EXPECT_EQ(display.GetCommands()[1].text, "text");
}

TEST(DebugDisplay, ClearKeepsTheColour) {
  tbx::DebugDisplay display;
  display.SetColor(0xFF0000FF);
  display.DrawChar('q', 0, 0);
  display.Clear();
  EXPECT_TRUE(display.GetCommands().empty());
  // The colour belongs to the display and not to its list, so clearing the list leaves it for the
  // next draw.
  EXPECT_EQ(display.GetColor(), 0xFF0000FFu);
}

TEST(DebugDisplay, SingleInstanceIsReported) {
  tbx::DebugDisplay first;
  EXPECT_EQ(tbx::DebugDisplay::GetInstance(), &first);
  // Must exist before the second display is made, because its constructor is what logs the failed
  // assertion.
  tbx_test::LogCapture capture;
  {
    tbx::DebugDisplay second;
    // The failed assertion does not stop the construction: the newer display takes over as the
    // instance.
    EXPECT_EQ(tbx::DebugDisplay::GetInstance(), &second);
    EXPECT_TRUE(capture.AssertLogged("sDebugDisplay == 0"));
  }
  // Destroying the second display resets the instance to null. The first one is not put back,
  // although it is still alive.
  EXPECT_EQ(tbx::DebugDisplay::GetInstance(), nullptr);
}

TEST(DebugText, BoldAndPlainLinesAreQueuedBelowEachOther) {
  tbx::DebugDisplay display;
  tbx::DebugText text;
  // The colour is taken when a line is printed, so the change before the second line leaves the
  // first one red.
  text.SetColor(0xFFFF0000);
  text.PrintFlags(1, "%s", "A");
  text.SetColor(0xFF00FF00);
  text.Print("%c", 'B');
  // Draw is given only a position; the characters turn up in the one display that is alive.
  text.Draw(5, 5);
  // Bold here means a second copy one pixel to the right, at 5 and 6, unlike DrawText, which
  // repeats in place. The next line lies 15 lower, at y 20.
  const std::vector<Seen> expected = {{kChar, 'A', 5, 5, 0xFFFF0000},
                                      {kChar, 'A', 6, 5, 0xFFFF0000},
                                      {kChar, 'B', 5, 20, 0xFF00FF00}};
  EXPECT_EQ(Characters(display), expected);
  // Drawing goes through the display's own colour and leaves it at that of the last line.
  EXPECT_EQ(display.GetColor(), 0xFF00FF00u);
}

TEST(DebugText, InlineLinesShareTheRowAndLongTextIsCut) {
  tbx::DebugDisplay display;
  tbx::DebugText text;
  text.PrintInline("a");
  text.Print("b");
  text.Draw(0, 0);
  ASSERT_EQ(display.GetCommands().size(), 2u);
  // An inline print does not end its row, so "b" stays at y 0 instead of moving to 15.
  EXPECT_EQ(display.GetCommands()[1].y, 0);
  text.Print("%s", std::string(300, 'x').c_str());
  // Of 300 formatted characters 255 are kept.
  EXPECT_EQ(text.GetLines().back().text.size(), 255u);
}
