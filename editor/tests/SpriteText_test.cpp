// The script parser's tokens and the sprite text format in both dialects,
// with its conversion into a sprite.
#include <array>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Lib2D/src/Lib2D/Parser.h"
#include "Lib2D/src/Lib2D/Sprite/Sprite.h"
#include "Lib2D/src/Lib2D/Sprite/SpriteLoad.h"
#include "spriteTestSupport.h"

// Many rows follow a refused read with a different reader on the same text. The second read
// succeeds only if the first put the position back, which is how "or nothing" is proved.
TEST(ScriptParser, ReadersConsumeTheirTokenOrNothing) {
  struct Case {
    const char* name;
    const char* text;
    // A callback, because each row needs its own sequence of reads. An ASSERT inside it leaves
    // only the callback, so the loop still runs the remaining rows.
    std::function<void(CParser&)> check;
  };
  const Case cases[] = {
      {"0x then a space is not hex", "0x 12",
       [](CParser& p) {
         // The refused read has to give back both characters of "0x": the next character must be
         // '0', not 'x' or the '1' after the space.
         EXPECT_FALSE(p.ReadHex());
         ASSERT_TRUE(p.ReadChar());
         EXPECT_EQ(p.GetChar(), '0');
       }},
      {"nine digits are not hex", "123456789", [](CParser& p) { EXPECT_FALSE(p.ReadHex()); }},
      {"eight f digits", "ffffffff",
       [](CParser& p) {
         ASSERT_TRUE(p.ReadHex());
         // Eight digits fill 32 bits exactly, which is why the nine digits in the row above are
         // refused rather than cut down or wrapped.
         EXPECT_EQ(p.GetHex(), 0xFFFFFFFFu);
         EXPECT_EQ(p.GetTokenKind(), PARSER_TOKEN_HEX);
       }},
      {"a plain 16 is hex 16", "16",
       [](CParser& p) {
         ASSERT_TRUE(p.ReadHex());
         // The prefix is optional, so the digits 16 read as 0x16, which is 22. Callers must choose
         // ReadInt or ReadHex by field, since the text alone does not tell them apart.
         EXPECT_EQ(p.GetHex(), 0x16u);
       }},
      {"0X prefix", "0X1aB",
       [](CParser& p) {
         ASSERT_TRUE(p.ReadHex());
         EXPECT_EQ(p.GetHex(), 0x1ABu);
       }},
      {"a keyword does not match a longer word", "FRAMES",
       [](CParser& p) {
         // The whole word is compared, not its beginning. The two dialects use both FRAME and
         // FRAMES, so a match on the prefix would take one for the other.
         EXPECT_FALSE(p.IsKeyword("FRAME"));
         ASSERT_TRUE(p.ReadIdentifier());
         EXPECT_STREQ(p.GetText(), "FRAMES");
       }},
      {"a keyword leaves the brace after it", "FRAME{",
       [](CParser& p) {
         EXPECT_TRUE(p.IsKeyword("FRAME"));
         // A keyword that matches is consumed, and so is a character that matches. After these two
         // calls nothing is left, so ReadChar fails.
         EXPECT_TRUE(p.IsChar('{'));
         EXPECT_FALSE(p.ReadChar());
       }},
      {"strings keep comments and line breaks", "\"a // b /* c\nd\" 5",
       [](CParser& p) {
         ASSERT_TRUE(p.ReadString());
         EXPECT_STREQ(p.GetString(), "a // b /* c\nd");
         EXPECT_EQ(p.GetStringLength(), 13);
         ASSERT_TRUE(p.ReadInt());
         EXPECT_EQ(p.GetInt(), 5);
       }},
      {"a string without its closing quote", "\"open", [](CParser& p) { EXPECT_FALSE(p.ReadString()); }},
      {"a line comment ends a hex number", "1f//x",
       [](CParser& p) {
         ASSERT_TRUE(p.ReadHex());
         EXPECT_EQ(p.GetHex(), 0x1Fu);
         // Only the comment is left after 1f. It counts as nothing to read, so ReadChar fails and
         // the end is reported.
         EXPECT_FALSE(p.ReadChar());
         EXPECT_TRUE(p.IsAtEnd());
       }},
      {"after the last token reads fail and the end stays", "ABC",
       [](CParser& p) {
         ASSERT_TRUE(p.ReadIdentifier());
         EXPECT_STREQ(p.GetText(), "ABC");
         EXPECT_FALSE(p.ReadIdentifier());
         EXPECT_FALSE(p.ReadChar());
         EXPECT_FALSE(p.ReadHex());
         EXPECT_TRUE(p.IsAtEnd());
         // The last token is still there.
         EXPECT_STREQ(p.GetText(), "ABC");
       }},
      {"slash star slash is a whole comment", "/*/ 7",
       [](CParser& p) {
         ASSERT_TRUE(p.ReadInt());
         EXPECT_EQ(p.GetInt(), 7);
       }},
      {"an unterminated block comment runs to the end", "/* 7", [](CParser& p) { EXPECT_FALSE(p.ReadInt()); }},
      {"signed integers", "-42 +7 - 3",
       [](CParser& p) {
         ASSERT_TRUE(p.ReadInt());
         EXPECT_EQ(p.GetInt(), -42);
         ASSERT_TRUE(p.ReadInt());
         EXPECT_EQ(p.GetInt(), 7);
         // A sign belongs to a number only when it touches the digits. In "- 3" the integer read
         // fails and leaves the minus to be read as a plain character.
         EXPECT_FALSE(p.ReadInt());
         EXPECT_TRUE(p.IsChar('-'));
       }},
      {"identifiers start with a letter or underscore", "_a1 9b",
       [](CParser& p) {
         ASSERT_TRUE(p.ReadIdentifier());
         EXPECT_STREQ(p.GetText(), "_a1");
         EXPECT_FALSE(p.ReadIdentifier());
       }},
      {"a failed read leaves the previous token usable", "NAME 12",
       [](CParser& p) {
         ASSERT_TRUE(p.ReadIdentifier());
         EXPECT_FALSE(p.IsKeyword("OTHER"));
         EXPECT_STREQ(p.GetText(), "NAME");
         // IsKeyword has to look at "12" to refuse it, yet neither the text nor the kind of the
         // earlier token may change. Code can therefore test several keywords and still use the
         // last name it read.
         EXPECT_EQ(p.GetTokenKind(), PARSER_TOKEN_IDENTIFIER);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new parser for each row, so no position or token carries over from the row before.
    CParser parser;
    parser.UseScriptString(c.text, -1);
    c.check(parser);
  }
}

TEST(ScriptParser, StringsOverTheBufferAreRefused) {
  // 1023 characters is the longest string accepted and 1024 the first refused. 5000 checks that a
  // length far past the limit is refused in the same way.
  for (const size_t length : {size_t{1023}, size_t{1024}, size_t{5000}}) {
    SCOPED_TRACE(length);
    const std::string text = "\"" + std::string(length, 'x') + "\" 1";
    CParser parser;
    parser.UseScriptString(text.c_str(), -1);
    EXPECT_EQ(parser.ReadString(), length <= 1023);
    // The length is looked at only after a successful read, since a refused read sets no new
    // string.
    if (length <= 1023) {
      EXPECT_EQ(parser.GetStringLength(), 1023);
    }
  }
}

TEST(ScriptParser, AFullPositionStackRefusesReadsWithoutMovingOn) {
  CParser parser;
  parser.UseScriptString("12 34", -1);
  // PushPosition returns the index of its new entry, so an empty stack gives 0 to 15 in order.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(parser.PushPosition(), i);
  // A 17th entry does not fit, and a reader, which needs one, fails.
  EXPECT_EQ(parser.PushPosition(), -1);
  EXPECT_FALSE(parser.ReadInt());
  // Entries are dropped by the index they were given, the newest first. Once all are gone a reader
  // has room for its own entry again.
  for (int i = 15; i >= 0; --i) parser.DropPosition(i);
  ASSERT_TRUE(parser.ReadInt());
  // 12 and not 34: the read refused on the full stack did not skip a number.
  EXPECT_EQ(parser.GetInt(), 12);
}

TEST(ScriptParser, AMissingFileKeepsTheCurrentScript) {
  CParser parser;
  parser.UseScriptString("A", -1);
  EXPECT_EQ(parser.UseScriptFile("/nonexistent/sprite.txt"), -1);
  // Reading "A" after the failed load shows that the old text is still in place and still at its
  // start.
  ASSERT_TRUE(parser.ReadIdentifier());
  EXPECT_STREQ(parser.GetText(), "A");
}

TEST(ScriptParser, RefTargetReadsTheCommonHeader) {
  struct Case {
    const char* text;
    int result;
    const char* name;
    const char* description;
    // Where no FLAGS number is read the result is 11. FLAGS 3 replaces that value rather than
    // adding to it, and a NAME inside the braces adds 0x40, giving 75.
    int flags;
  };
  const Case cases[] = {
      {"\"obj\" { FLAGS 3 DESC \"about\" }", 0, "obj", "about", 3},
      {"{ NAME \"named\" }", 0, "named", nullptr, 11 | 0x40},
      {"\"obj\" FLAGS 3 }", -1, "obj", nullptr, 11},
      {"{ FLAGS }", -1, nullptr, nullptr, 11},
      {"{ DESC \"d\"", -1, nullptr, "d", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CParser parser;
    parser.UseScriptString(c.text, -1);
    CRefTarget target;
    EXPECT_EQ(target.Parse(parser), c.result);
    // The getters are checked after a failure too: fields read before the error keep their values,
    // such as "obj" when the brace is missing. EXPECT_STREQ tells null from an empty string, so
    // the nullptr rows demand a real null.
    EXPECT_STREQ(target.GetName(), c.name);
    EXPECT_STREQ(target.GetDescription(), c.description);
    EXPECT_EQ(target.GetFlags(), c.flags);
  }
}

namespace sprite_text_test {

// The text is often a temporary that is gone after this call, while the tests go on reading names
// from the load. Nothing in the load may therefore point into the text.
int Parse(CSpriteLoad& load, const std::string& text) { return load.LoadText(text.c_str(), text.size()); }

// The shared fixture sprite in the versioned dialect.
const char* const kThreeFrameText = R"(VERSION 1
DESC "three frames"
IMAGE 0x0 "sheet.png" TRANSP 0xFF00FF
MODULES {
  MD 0x1000 MD_IMAGE 0, 0, 0, 16, 8 "wide"
  MD 0x1001 MD_IMAGE 0 16 0 10 12
  MD 0x1002 MD_IMAGE 0, 0, 8, 4, 4
}
FRAME "empty" { 0x2000 }
FRAME "pair" { 0x2001 RC 1 2 4 6 FM 0x1000 2 3 FM 0x1001 -5 1 }
FRAME "nested" { 0x2002 FM 0x2001 10 0 +HYPER_FM FM 0x1002 0 20 +FLIP_X }
ANIM "fly" { 0x3000 AF 0x2001 5 0 0 AF 0x2002 6 3 -4 +FLIP_X }
SPRITE_END
)";

}  // namespace sprite_text_test

TEST(SpriteText, EmptyVersionedFileGivesEmptyLists) {
  CSpriteLoad load;
  // Sections that are left out, and a section with nothing in it, both give a count of 0 and no
  // error. A versioned text needs SPRITE_END even when it is otherwise empty.
  ASSERT_EQ(sprite_text_test::Parse(load, "VERSION 1\nMODULES\n{\n}\nSPRITE_END\n"), 0);
  EXPECT_EQ(load.GetVersion(), 1);
  EXPECT_EQ(load.GetImageCount(), 0);
  EXPECT_EQ(load.GetModuleCount(), 0);
  EXPECT_EQ(load.GetFrameCount(), 0);
  EXPECT_EQ(load.GetAnimCount(), 0);
}

TEST(SpriteText, ModuleFieldsTakeOptionalCommasExceptBeforeAColour) {
  struct Case {
    const char* module;
    int result;
    std::array<int, 6> fields;  // type, image or colour, x, y, width, height
  };
  const Case cases[] = {
      {"MD 0x1000 MD_IMAGE 0, 0, 0, 16, 16", 0, {0, 0, 0, 0, 16, 16}},
      {"MD 0x1000 MD_IMAGE 0 0 0 16 16", 0, {0, 0, 0, 0, 16, 16}},
      {"MD 0x1000, MD_IMAGE, 1, 2, 3, 4, 5, \"d\"", 0, {0, 1, 2, 3, 4, 5}},
      {"MD 0x1000 MD_RECT FF0000, 4, 6", 0, {1, 0xFF0000, 0, 0, 4, 6}},
      {"MD 0x1000 MD_RECT, FF0000, 4, 6", -1, {}},
      {"MD 0x1000 MD_CIRCLE 1 2", -1, {}},
      {"MD 0x1000 MD 1 2", -1, {}},
      {"MD 0x1000 MD_IMAGE 0 0 0 16", -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    CSpriteLoad load;
    const int result = sprite_text_test::Parse(load, std::string("VERSION 1 MODULES { ") + c.module + " } SPRITE_END");
    EXPECT_EQ(result, c.result);
    // Rows that fail have no fields to compare, and GetModule(0) must not be asked for unless a
    // module was read.
    if (c.result != 0) continue;
    ASSERT_EQ(load.GetModuleCount(), 1);
    const CSprModule* m = load.GetModule(0);
    EXPECT_EQ(m->Id, 0x1000);
    // For MD_RECT the colour is hex without a prefix and takes the place of the image index. It
    // has no position in the text, so x and y stay 0 and "4, 6" becomes width and height.
    EXPECT_EQ((std::array<int, 6>{m->Type, m->ImageOrColor, m->X, m->Y, m->Width, m->Height}), c.fields);
  }
}

TEST(SpriteText, FrameModuleFlagWordsAndFlagsCombine) {
  struct Case {
    const char* clause;
    int flags;
  };
  // The number after FLAGS is hex and the words are combined with it: 0x10 with 0x05 gives 0x15,
  // where a decimal 10 would give 0x0F. An unknown word after "+" is skipped without an error and
  // adds no bit.
  for (const Case& c : {Case{"+FLIP_X +ROT_90", 0x05}, Case{"FLAGS 10 +FLIP_X +ROT_90", 0x15},
                        Case{"+FLIP_Y +FREE_ROT +UNKNOWN", 0x0A}, Case{"", 0}}) {
    SCOPED_TRACE(c.clause);
    CSpriteLoad load;
    // The clause stands in front of the other options, so one that took too much or too little
    // text would spoil the palette, rotation and scale checked below.
    const std::string text = std::string("VERSION 1 MODULES { MD 0x1000 MD_IMAGE 0 0 0 4 4 } FRAME { 0x2000 FM 0x1000 1 2 ") +
                             c.clause + " PALETTE 2 ALPHA 1 200 FREE_ROTATE 30 FREE_SCALE_XY 50 60 } SPRITE_END";
    ASSERT_EQ(sprite_text_test::Parse(load, text), 0);
    const CSprFrameModule* fm = load.GetFrame(0)->FModules.GetAt(0);
    EXPECT_EQ(fm->Flags, c.flags);
    EXPECT_EQ(fm->OffsetX, 1);
    EXPECT_EQ(fm->OffsetY, 2);
    EXPECT_EQ(fm->Palette, 2);
    EXPECT_EQ(fm->FreeRotation, 30);
    // FREE_SCALE_XY takes two numbers, X first, so the 60 belongs to Y.
    EXPECT_EQ(fm->FreeScaleY, 60);
  }
}

TEST(SpriteText, TargetsResolveToIndicesAndDescriptionsReadNull) {
  CSpriteLoad load;
  ASSERT_EQ(sprite_text_test::Parse(load, sprite_text_test::kThreeFrameText), 0);
  EXPECT_STREQ(load.GetDescription(), "three frames");
  ASSERT_EQ(load.GetFrameCount(), 3);
  // The hyper frame module holds frame 0x2001's index, the other its module's.
  EXPECT_EQ(load.GetFrame(2)->FModules.GetAt(0)->Target, 1);
  // Parsing replaces ids with positions in the lists: 0x1002 is the third module, so its index is
  // 2.
  EXPECT_EQ(load.GetFrame(2)->FModules.GetAt(1)->Target, 2);
  EXPECT_EQ(load.GetFrame(1)->FModules.GetAt(1)->Target, 1);
  // 0x2002 is the third frame, counting the empty one, so the animation frame holds 2.
  EXPECT_EQ(load.GetAnim(0)->AFrames.GetAt(1)->Frame, 2);
  EXPECT_STREQ(load.GetModule(0)->GetDescription(), "wide");
  EXPECT_EQ(load.GetModule(1)->GetDescription(), nullptr);
  EXPECT_STREQ(load.GetFrame(1)->GetDescription(), "pair");

  CSpriteLoad nulls;
  // The quoted text "(null)" is turned into a null pointer, the same result as giving no
  // description at all.
  ASSERT_EQ(sprite_text_test::Parse(nulls, "VERSION 1 FRAME \"(null)\" { 0x2000 } ANIM \"(null)\" { 1 } SPRITE_END"), 0);
  EXPECT_EQ(nulls.GetFrame(0)->GetDescription(), nullptr);
  EXPECT_EQ(nulls.GetAnim(0)->GetDescription(), nullptr);
}

TEST(SpriteText, OlderDialectAddsTheAllFrameInFront) {
  CSpriteLoad load;
  ASSERT_EQ(sprite_text_test::Parse(load, R"({
DESC "gull"
IMAGE "gull.png"
FRAMES {
  F 7 0 0 16 16
  F 9 16 0 8 8 2 3
}
ANIM "flap" { AF 7 4 AF 9 5 1 6 -2 99 }
})"),
            0);
  EXPECT_EQ(load.GetImageCount(), 1);
  ASSERT_EQ(load.GetModuleCount(), 2);
  // F lines carry no module id, so ids are handed out from 4096 (0x1000) upwards, one for each
  // line.
  EXPECT_EQ(load.GetModule(0)->Id, 4096);
  EXPECT_EQ(load.GetModule(1)->Id, 4097);
  EXPECT_EQ(load.GetModule(1)->X, 16);
  EXPECT_EQ(load.GetModule(1)->Width, 8);
  ASSERT_EQ(load.GetFrameCount(), 3);
  EXPECT_STREQ(load.GetFrame(0)->GetDescription(), "all");
  // The added frame takes the id 8192 (0x2000), while the listed frames keep the ids from the
  // text, 7 and 9.
  EXPECT_EQ(load.GetFrame(0)->Id, 8192);
  ASSERT_EQ(load.GetFrame(0)->FModules.GetCount(), 2);
  EXPECT_EQ(load.GetFrame(0)->FModules.GetAt(1)->Target, 1);
  // The last two numbers of an F line are stored negated: "2 3" becomes -2 and -3. The "all" frame
  // and the line's own frame both use them.
  EXPECT_EQ(load.GetFrame(0)->FModules.GetAt(1)->OffsetX, -2);
  EXPECT_EQ(load.GetFrame(1)->Id, 7);
  EXPECT_EQ(load.GetFrame(2)->Id, 9);
  EXPECT_EQ(load.GetFrame(2)->FModules.GetAt(0)->OffsetY, -3);
  ASSERT_EQ(load.GetAnimCount(), 1);
  const CSprAnimFrame* second = load.GetAnim(0)->AFrames.GetAt(1);
  // AF 7 names the first listed frame, but its index is 1 because "all" occupies index 0. Indices
  // counted from the F lines alone would be one too low.
  EXPECT_EQ(load.GetAnim(0)->AFrames.GetAt(0)->Frame, 1);
  EXPECT_EQ(second->Frame, 2);
  EXPECT_EQ(second->Time, 5);
  EXPECT_EQ(second->Flags, 1);
  // Animation offsets are negated as well: "6 -2" becomes -6 and 2. The 99 after them is accepted
  // and shows up in none of the fields checked here.
  EXPECT_EQ(second->OffsetX, -6);
  EXPECT_EQ(second->OffsetY, 2);
}

TEST(SpriteText, OlderDialectOffsetsPastTheIntRangeStayWithinIt) {
  // Numbers past the int range read as its ends; the offsets negate them
  // without overflowing.
  CSpriteLoad load;
  ASSERT_EQ(sprite_text_test::Parse(load, R"(FRAMES { F 1 0 0 16 8 -99999999999 99999999999 }
ANIM { AF 1 2 0 -99999999999 99999999999 })"),
            0);
  ASSERT_EQ(load.GetFrameCount(), 2);
  const CSprFrameModule* fm = load.GetFrame(1)->FModules.GetAt(0);
  // The low end, -2147483648, has no positive counterpart in a 32-bit int, so its negation is held
  // at 2147483647.
  EXPECT_EQ(fm->OffsetX, std::numeric_limits<int>::max());
  // The high end does have a counterpart: 2147483647 becomes -2147483647, one above the lowest
  // int.
  EXPECT_EQ(fm->OffsetY, -std::numeric_limits<int>::max());
  const CSprAnimFrame* af = load.GetAnim(0)->AFrames.GetAt(0);
  EXPECT_EQ(af->OffsetX, std::numeric_limits<int>::max());
  EXPECT_EQ(af->OffsetY, -std::numeric_limits<int>::max());
}

// These texts already fail in LoadText. An animation frame naming no frame is such an error only
// in the older dialect; in the versioned one it parses and is refused later, by the conversion,
// with -3.
TEST(SpriteText, ParseErrorsGiveMinusOne) {
  const char* const cases[] = {
      "VERSION 1 MODULES { }",                               // no SPRITE_END
      "VERSION x SPRITE_END",                                // no version number
      "VERSION 1 IMAGE 0x0 SPRITE_END",                      // image without its file
      "VERSION 1 FRAME { 0x2000 RC 1 2 3 } SPRITE_END",      // short rectangle
      "VERSION 1 FRAME { 0x2000 FM 0x1000 1 +} SPRITE_END",  // "+" without a word
      "FRAMES F 1 0 0 1 1 }",                                // FRAMES without its brace
      "FRAMES { F 1 0 0 1 1 } ANIM { AF 3 1 }",              // older animation frame naming no frame
      "ANIM { AF 1 }",                                       // animation frame without its time
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    CSpriteLoad load;
    EXPECT_EQ(sprite_text_test::Parse(load, text), -1);
  }
}

TEST(SpriteText, ConversionMatchesTheBinaryFixture) {
  CSpriteLoad load;
  ASSERT_EQ(sprite_text_test::Parse(load, sprite_text_test::kThreeFrameText), 0);
  CSprite text;
  // The same sprite arrives by two routes, text through CSpriteLoad and bytes directly, so a
  // difference below points at the parser or the conversion.
  ASSERT_EQ(text.LoadSpriteData(load), 0);
  const std::vector<std::uint8_t> bytes = sprite_test::ThreeFrameSprite().Bytes();
  CSprite binary;
  ASSERT_EQ(binary.LoadSpriteData(bytes.data(), bytes.size()), 0);

  // A text sprite keeps no type array: every module is an image module.
  EXPECT_EQ(text.GetFlags(), 0);
  EXPECT_EQ(text.GetImageCount(), 1);
  // Counts are asserted before each loop, because the loop runs to the binary sprite's count and
  // uses the same index on both sprites.
  ASSERT_EQ(text.GetModuleCount(), binary.GetModuleCount());
  for (int m = 0; m < binary.GetModuleCount(); ++m) {
    SCOPED_TRACE(m);
    EXPECT_EQ(text.GetModuleImage(m), binary.GetModuleImage(m));
    EXPECT_EQ(text.GetModuleX(m), binary.GetModuleX(m));
    EXPECT_EQ(text.GetModuleY(m), binary.GetModuleY(m));
    EXPECT_EQ(text.GetModuleWidth(m), binary.GetModuleWidth(m));
    EXPECT_EQ(text.GetModuleHeight(m), binary.GetModuleHeight(m));
    EXPECT_TRUE(text.IsImageModule(m));
  }
  ASSERT_EQ(text.GetFModuleCount(), binary.GetFModuleCount());
  for (int k = 0; k < binary.GetFModuleCount(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(text.GetFModuleTarget(k), binary.GetFModuleTarget(k));
    EXPECT_EQ(text.GetFModuleFlags(k), binary.GetFModuleFlags(k));
    EXPECT_EQ(text.GetFModuleOffsetX(k), binary.GetFModuleOffsetX(k));
    EXPECT_EQ(text.GetFModuleOffsetY(k), binary.GetFModuleOffsetY(k));
  }
  ASSERT_EQ(text.GetFrameCount(), binary.GetFrameCount());
  for (int f = 0; f < binary.GetFrameCount(); ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(text.GetFrameModuleCount(f), binary.GetFrameModuleCount(f));
    // Frame modules lie in one list for the whole sprite, and a frame is a first index and a
    // count. Both must agree, or a frame would draw its neighbour's modules.
    EXPECT_EQ(text.GetFrameFirstFModule(f), binary.GetFrameFirstFModule(f));
    EXPECT_EQ(text.GetFrameRectCount(f), binary.GetFrameRectCount(f));
    EXPECT_EQ(text.GetFrameFirstRect(f), binary.GetFrameFirstRect(f));
    int a[4], b[4];
    // The box is x, y, width and height around everything in the frame. For "pair", the 16 x 8
    // module at (2, 3) and the 10 x 12 one at (-5, 1) span -5 to 18 and 1 to 13, giving (-5, 1,
    // 23, 12).
    text.GetFrameBox(f, a);
    binary.GetFrameBox(f, b);
    // Copied into vectors because EXPECT_EQ on two plain arrays would compare their addresses.
    EXPECT_EQ(std::vector<int>(a, a + 4), std::vector<int>(b, b + 4));
  }
  ASSERT_EQ(text.GetRectCount(), binary.GetRectCount());
  int a[4], b[4];
  text.GetReferenceRect(0, a);
  binary.GetReferenceRect(0, b);
  EXPECT_EQ(std::vector<int>(a, a + 4), std::vector<int>(b, b + 4));
  ASSERT_EQ(text.GetAnimCount(), binary.GetAnimCount());
  ASSERT_EQ(text.GetAnimFrameCount(0), binary.GetAnimFrameCount(0));
  EXPECT_EQ(text.GetAnimFirstAFrame(0), binary.GetAnimFirstAFrame(0));
  for (int i = 0; i < binary.GetAnimFrameCount(0); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(text.GetAFrameFrame(0, i), binary.GetAFrameFrame(0, i));
    EXPECT_EQ(text.GetAFrameTime(0, i), binary.GetAFrameTime(0, i));
    EXPECT_EQ(text.GetAFrameFlags(0, i), binary.GetAFrameFlags(0, i));
    EXPECT_EQ(text.GetAFrameOffsetX(0, i), binary.GetAFrameOffsetX(0, i));
    EXPECT_EQ(text.GetAFrameOffsetY(0, i), binary.GetAFrameOffsetY(0, i));
  }
}

TEST(SpriteText, ConversionRefusesWhatTheArraysCannotHold) {
  std::string manyModules = "VERSION 1 MODULES { MD 0x1000 MD_IMAGE 0 0 0 1 1 } FRAME { 0x2000";
  for (int i = 0; i < 256; ++i) manyModules += " FM 0x1000 0 0";
  manyModules += " } SPRITE_END";
  std::string olderAll = "FRAMES {";
  // Each line adds one frame module to its own frame but also one to "all", so 256 harmless lines
  // push only that added frame past the limit.
  for (int i = 0; i < 256; ++i) olderAll += " F " + std::to_string(i) + " 0 0 1 1";
  olderAll += " }";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"unknown module id", "VERSION 1 FRAME { 0x2000 FM 0x1234 0 0 } SPRITE_END"},
      {"unknown hyper frame id", "VERSION 1 FRAME { 0x2000 FM 0x2999 0 0 +HYPER_FM } SPRITE_END"},
      {"hyper frame module naming its own frame", "VERSION 1 FRAME { 0x2000 FM 0x2000 0 0 +HYPER_FM } SPRITE_END"},
      {"hyper frame modules naming each other",
       "VERSION 1 FRAME { 0x2000 FM 0x2001 0 0 +HYPER_FM } FRAME { 0x2001 FM 0x2000 0 0 +HYPER_FM } SPRITE_END"},
      {"animation frame naming no frame", "VERSION 1 ANIM { 1 AF 0x2000 1 0 0 } SPRITE_END"},
      {"256 frame modules in a frame", manyModules},
      {"older all frame of 256 frame modules", olderAll},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CSpriteLoad load;
    // Parsing must succeed first: unknown ids, frames that contain themselves and oversized frames
    // are well-formed text, and only the conversion refuses them.
    ASSERT_EQ(sprite_text_test::Parse(load, c.text), 0);
    CSprite sprite;
    EXPECT_EQ(sprite.LoadSpriteData(load), -3);
    // A refused conversion leaves no half-filled sprite behind.
    EXPECT_EQ(sprite.GetFrameCount(), 0);
  }
  // 255 frame modules still fit.
  std::string fits = "VERSION 1 MODULES { MD 0x1000 MD_IMAGE 0 0 0 1 1 } FRAME { 0x2000";
  for (int i = 0; i < 255; ++i) fits += " FM 0x1000 0 0";
  fits += " } SPRITE_END";
  CSpriteLoad load;
  ASSERT_EQ(sprite_text_test::Parse(load, fits), 0);
  CSprite sprite;
  EXPECT_EQ(sprite.LoadSpriteData(load), 0);
  // 255 is the largest count accepted. Checking the value as well as the result shows it is read
  // back unsigned; a signed byte would give -1.
  EXPECT_EQ(sprite.GetFrameModuleCount(0), 255);
}
