// The script check: what compiles, Lua's messages passed on unchanged, text
// only, every character kept, and every Lua block through the editor's
// tracked allocation.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Memory/Memory.h"
#include "ScriptEditor/ScriptChecker.h"
#include "platform/alloc.h"
#include "sanitizers.h"

namespace {

// The text the script window compiles for one page.
wxString Wrapped(const wxString& title, const wxString& body) {
  return "function " + title + "(...)\n" + body + "\n" + "end\n";
}

TEST(ScriptChecker, CompilesOrReportsLuasMessage) {
  struct SCase {
    const char* name;
    wxString text;
    bool compiles;
    wxString messageStart;  // of the error, when it fails
  };
  const SCase cases[] = {
      {"one statement", Wrapped("OnHit", "x = 1"), true, ""},
      {"a body ending in a line break", Wrapped("OnHit", "x = 1\n"), true, ""},
      {"a block left open", Wrapped("OnHit", "if x then"), false, "[string \"\"]:4: 'end' expected"},
      {"an error on the body's first line", Wrapped("OnHit", "x = = 1\ny = 2"), false, "[string \"\"]:2: "},
      {"a title with a blank", Wrapped("On Hit", "x = 1"), false, "[string \"\"]:1: "},
      {"a NUL byte", wxString("x = 1\n", 6) + wxString(wxUniChar(0), 1) + "y = 2", false, "[string \"\"]:2: "},
      {"run-time errors are not looked for", "error('never run')", true, ""},
      {"an empty text", "", true, ""},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    wxString error = "untouched";
    EXPECT_EQ(CScriptChecker().CheckWithMessage(c.text, error), c.compiles);
    EXPECT_EQ(CScriptChecker().Check(c.text), c.compiles);
    if (c.compiles)
      EXPECT_EQ(error, "untouched");
    else
      EXPECT_TRUE(error.StartsWith(c.messageStart)) << error;
  }
}

TEST(ScriptChecker, PrecompiledChunksAreRefused) {
  // A precompiled chunk starts with ESC "Lua"; Lua does not verify its code.
  const wxString chunk = wxString::FromUTF8("\x1bLuaR\x00\x01\x04\x08\x04\x08\x00", 12);
  wxString error;
  EXPECT_FALSE(CScriptChecker().CheckWithMessage(chunk, error));
  EXPECT_EQ(error, "attempt to load a binary chunk (mode is 't')");
}

TEST(ScriptChecker, CharactersOutsideAsciiReachLuaUnchanged) {
  wxString error;
  EXPECT_TRUE(CScriptChecker().CheckWithMessage(wxString::FromUTF8("s = \"日本 — ü\""), error));
  // An unfinished string is quoted back with its characters.
  EXPECT_FALSE(CScriptChecker().CheckWithMessage(wxString::FromUTF8("s = \"日本\nx = 1"), error));
  EXPECT_EQ(error, wxString::FromUTF8("[string \"\"]:1: unfinished string near '\"日本'"));
}

TEST(ScriptChecker, ALargeBodyCompilesAndItsErrorLineIsCounted) {
  wxString body;
  const int lines = 10 * 1024 * 1024 / 6;
  body.reserve(lines * 6 + 16);
  for (int i = 0; i < lines; ++i) body += "x = 1\n";
  EXPECT_TRUE(CScriptChecker().Check(Wrapped("Big", body)));
  wxString error;
  EXPECT_FALSE(CScriptChecker().CheckWithMessage(Wrapped("Big", body + "x = = 2"), error));
  EXPECT_TRUE(error.StartsWith(wxString::Format("[string \"\"]:%d: ", lines + 2))) << error;
}

TEST(ScriptChecker, EveryLuaBlockIsReturnedToTheTrackedHeap) {
  for (const wxString& text : {Wrapped("Good", "local t = {1, 2, 3}\nreturn t"), Wrapped("Bad", "if x then")}) {
    const size_t before = platform::alloc::GetStats().liveBlocks;
    CScriptChecker().Check(text);
    EXPECT_EQ(platform::alloc::GetStats().liveBlocks, before) << text;
  }
}

TEST(ScriptChecker, TheAllocationCallbackMovesBlocksAndKeepsThemWhenItFails) {
  // A null block with a size of 0 (the old size is a type tag) gives nothing.
  EXPECT_EQ(CScriptChecker::LuaAlloc(nullptr, nullptr, 5, 0), nullptr);
  auto* block = static_cast<char*>(CScriptChecker::LuaAlloc(nullptr, nullptr, 5, 8));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "abcdefgh", 8);
  // Growing and shrinking both move the block and keep the common bytes.
  auto* grown = static_cast<char*>(CScriptChecker::LuaAlloc(nullptr, block, 8, 16));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(std::string(grown, 8), "abcdefgh");
  auto* shrunk = static_cast<char*>(CScriptChecker::LuaAlloc(nullptr, grown, 16, 4));
  ASSERT_NE(shrunk, nullptr);
  EXPECT_EQ(std::string(shrunk, 4), "abcd");
  // A growth the heap cannot give answers null and leaves the block to Lua.
  // A sanitizer's heap ends the process on such a request instead of
  // answering null: there the block is only given back.
  const bool sanitizer = lanthorn::test::kAddressSanitizer || lanthorn::test::kThreadSanitizer;
  if (!sanitizer) {
    EXPECT_EQ(CScriptChecker::LuaAlloc(nullptr, shrunk, 4, size_t(1) << 62), nullptr);
    EXPECT_EQ(std::string(shrunk, 4), "abcd");
  }
  EXPECT_EQ(CScriptChecker::LuaAlloc(nullptr, shrunk, 4, 0), nullptr);
  if (sanitizer)
    GTEST_SKIP() << "a growth no heap can give is not asked for: a sanitizer's heap ends the process on a request "
                    "larger than it can ever give";
}

}  // namespace
