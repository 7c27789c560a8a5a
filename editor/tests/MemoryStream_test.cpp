// The binary stream's byte layouts (values, string blocks, the string table),
// its growth, and how it fails on truncated or malformed input.
#include "IO/MemoryStream.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Memory/Memory.h"
#include "quietAsserts.h"
#include "tbx/core/assert.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Contents(const CMemoryStream& stream) {
  return Bytes(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}

using lanthorn::test::QuietAsserts;

TEST(MemoryStream, ValuesAreLittleEndianWithoutPadding) {
  struct Case {
    const char* name;
    std::function<void(CMemoryStream&)> write;
    Bytes bytes;
  };
  const Case cases[] = {
      {"int", [](CMemoryStream& s) { s.WriteInt(0x01020304); }, {0x04, 0x03, 0x02, 0x01}},
      {"uint", [](CMemoryStream& s) { s.WriteUInt(0xFFFFFFFEu); }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"short", [](CMemoryStream& s) { s.WriteShort(-2); }, {0xFE, 0xFF}},
      {"int16", [](CMemoryStream& s) { s.WriteInt16(0x0102); }, {0x02, 0x01}},
      {"ushort", [](CMemoryStream& s) { s.WriteUShort(0xABCD); }, {0xCD, 0xAB}},
      {"float", [](CMemoryStream& s) { s.WriteFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
      {"float32", [](CMemoryStream& s) { s.WriteFloat32(-2.0f); }, {0x00, 0x00, 0x00, 0xC0}},
      {"bool",
       [](CMemoryStream& s) {
         s.WriteBool(true);
         s.WriteBool(false);
       },
       {0x01, 0x00}},
      {"chars",
       [](CMemoryStream& s) {
         s.WriteChar('A');
         s.WriteSChar(-1);
         s.WriteUChar(0x80);
       },
       {0x41, 0xFF, 0x80}},
      {"vector",
       [](CMemoryStream& s) { s.WriteVector3(orvane::core::vector3df(1.0f, 0.0f, -2.0f)); },
       {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0}},
      {"raw, no length", [](CMemoryStream& s) { s.Write("xyz", 3); }, {'x', 'y', 'z'}},
      {"mixed, unaligned",
       [](CMemoryStream& s) {
         s.WriteChar(1);
         s.WriteInt(2);
         s.WriteShort(3);
       },
       {0x01, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00}},
  };
  for (const Case& c : cases) {
    CMemoryStream stream(2);
    c.write(stream);
    EXPECT_EQ(Contents(stream), c.bytes) << c.name;
    EXPECT_EQ(stream.GetPosition(), stream.GetSize()) << c.name;
  }
}

TEST(MemoryStream, ValuesReadBackInTheOrderWritten) {
  CMemoryStream out(1024);
  out.WriteBool(true);
  out.WriteChar('q');
  out.WriteUChar(0xF0);
  out.WriteShort(-12345);
  out.WriteInt(-7);
  out.WriteFloat(3.5f);
  out.WriteVector3(orvane::core::vector3df(1.5f, -2.25f, 8.0f));
  out.Write("raw", 3);
  out.WriteUChar(2);  // any nonzero byte is true

  CMemoryStream in(out.GetBuffer(), out.GetSize(), false);
  bool flag = false;
  in.ReadBool(flag);
  EXPECT_TRUE(flag);
  EXPECT_EQ(in.ReadChar(), 'q');
  unsigned char uc = 0;
  in.ReadUChar(uc);
  EXPECT_EQ(uc, 0xF0);
  EXPECT_EQ(in.ReadShort(), -12345);
  EXPECT_EQ(in.ReadInt(), -7);
  EXPECT_EQ(in.ReadFloat(), 3.5f);
  orvane::core::vector3df v;
  in.ReadVector3(v);
  EXPECT_EQ(v.X, 1.5f);
  EXPECT_EQ(v.Y, -2.25f);
  EXPECT_EQ(v.Z, 8.0f);
  char raw[3] = {};
  in.Read(raw, 3);
  EXPECT_EQ(std::string(raw, 3), "raw");
  in.ReadBool(flag);
  EXPECT_TRUE(flag);
  EXPECT_EQ(in.GetPosition(), in.GetSize());
  EXPECT_FALSE(in.HasError());
}

TEST(MemoryStream, PlainStringsAreUtf16Blocks) {
  struct Case {
    const char* name;
    std::function<void(CMemoryStream&)> write;
    Bytes bytes;
  };
  const Case cases[] = {
      {"empty", [](CMemoryStream& s) { s.WriteString(std::string()); }, {0, 0, 0, 0}},
      {"narrow abc", [](CMemoryStream& s) { s.WriteString("abc"); }, {6, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0}},
      {"narrow byte 0xE9 sign-extended",
       [](CMemoryStream& s) { s.WriteString(std::string("\xE9")); },
       {2, 0, 0, 0, 0xE9, 0xFF}},
      {"wxString e-acute",
       [](CMemoryStream& s) { s.WriteString(wxString(L"\u00E9")); },
       {2, 0, 0, 0, 0xE9, 0x00}},
      {"wxString beyond the BMP as a surrogate pair",
       [](CMemoryStream& s) { s.WriteString(wxString(L"\U0001F600")); },
       {4, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE}},
      {"wxString up to its first NUL",
       [](CMemoryStream& s) { s.WriteString(wxString(L"ab\0cd", 5)); },
       {4, 0, 0, 0, 'a', 0, 'b', 0}},
      {"wide", [](CMemoryStream& s) { s.WriteString(std::u16string(u"\u4E2D")); }, {2, 0, 0, 0, 0x2D, 0x4E}},
      {"narrow block", [](CMemoryStream& s) { s.WriteBlock(std::string("hi")); }, {2, 0, 0, 0, 'h', 'i'}},
  };
  for (const Case& c : cases) {
    CMemoryStream stream(8);
    c.write(stream);
    EXPECT_EQ(Contents(stream), c.bytes) << c.name;
  }
}

TEST(MemoryStream, PlainStringsReadBackThroughEveryStringType) {
  CMemoryStream out(64);
  out.WriteString(std::string("\xE9"));
  out.WriteString(std::string("\xE9"));
  out.WriteString(wxString(L"x\U0001F600y"));
  out.WriteString(std::string());

  CMemoryStream in(out.GetBuffer(), out.GetSize(), false);
  std::string narrow;
  in.ReadString(narrow);
  EXPECT_EQ(narrow, "\xE9");  // the narrow byte survives the round trip
  std::u16string wide;
  in.ReadString(wide);
  EXPECT_EQ(wide, std::u16string(1, char16_t(0xFFE9)));
  wxString text;
  in.ReadString(text);
  EXPECT_TRUE(text == wxString(L"x\U0001F600y"));
  in.ReadString(narrow);
  EXPECT_TRUE(narrow.empty());
  EXPECT_FALSE(in.HasError());
}

TEST(MemoryStream, WideStringTableStoresEachTextOnceAfterThePayload) {
  CMemoryStream out(16);
  out.BeginStringTable(true);
  out.WriteString("a");
  out.WriteString(std::u16string(u"b"));
  out.WriteString(wxString("a"));
  out.WriteString("");
  out.EndStringTable();

  const Bytes expected = {
      0x54, 0x43, 0x49, 0x44,                                                    // TCID
      25,   0,    0,    0,                                                       // table offset
      1,                                                                         // wide
      0,    0,    0,    0,    1,   0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,  // indices 0, 1, 0, -1
      2,    0,    0,    0,                                                       // two entries
      2,    0,    0,    0,    'a', 0,                                            //
      2,    0,    0,    0,    'b', 0,                                            //
  };
  EXPECT_EQ(Contents(out), expected);
  EXPECT_FALSE(out.IsStringTableMode());

  CMemoryStream in(out.GetBuffer(), out.GetSize(), false);
  ASSERT_TRUE(in.ReadStringTable());
  EXPECT_EQ(in.GetPosition(), 9);
  EXPECT_TRUE(in.IsWide());
  std::string narrow;
  in.ReadString(narrow);
  EXPECT_EQ(narrow, "a");
  std::u16string wide;
  in.ReadString(wide);
  EXPECT_EQ(wide, u"b");
  wxString text;
  in.ReadString(text);
  EXPECT_TRUE(text == "a");
  in.ReadString(narrow);
  EXPECT_TRUE(narrow.empty());
  EXPECT_EQ(in.GetPosition(), 25);
  in.ClearStringTable();
  EXPECT_FALSE(in.IsStringTableMode());
  EXPECT_FALSE(in.HasError());
}

TEST(MemoryStream, NarrowStringTableNarrowsWideTexts) {
  CMemoryStream out(16);
  out.BeginStringTable(false);
  out.WriteInt(42);
  out.WriteString(wxString(L"\u00E9t\u00E9"));
  out.WriteString(std::string("\xE9t\xE9"));  // equal once narrowed
  out.WriteString("z");
  out.EndStringTable();

  const Bytes expected = {
      0x54, 0x43, 0x49, 0x44, 25,   0,   0,    0, 0,                                   // header, narrow
      42,   0,    0,    0,    0,    0,   0,    0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0,  //
      3,    0,    0,    0,    0xE9, 't', 0xE9,                                         //
      1,    0,    0,    0,    'z',
  };
  EXPECT_EQ(Contents(out), expected);

  CMemoryStream in(out.GetBuffer(), out.GetSize(), false);
  ASSERT_TRUE(in.ReadStringTable());
  EXPECT_FALSE(in.IsWide());
  EXPECT_EQ(in.ReadInt(), 42);
  EXPECT_EQ(in.ReadString(), "\xE9t\xE9");
  wxString text;
  in.ReadString(text);  // widened by sign extension, as the game reads it
  EXPECT_TRUE(text == wxString(L"\uFFE9t\uFFE9"));
  EXPECT_EQ(in.ReadString(), "z");
  EXPECT_FALSE(in.HasError());
}

TEST(MemoryStream, StreamWithoutTheMagicIsReadAsPlain) {
  for (int size : {0, 3, 8}) {
    CMemoryStream out(16);
    for (int i = 0; i < size; ++i) out.WriteUChar(static_cast<unsigned char>(i + 1));
    CMemoryStream in(out.GetBuffer(), out.GetSize(), false);
    EXPECT_TRUE(in.ReadStringTable()) << size;
    EXPECT_FALSE(in.IsStringTableMode()) << size;
    EXPECT_EQ(in.GetPosition(), 0) << size;
    EXPECT_FALSE(in.HasError()) << size;
  }
}

TEST(MemoryStream, TableIndexOutOfRangeGivesEmptyText) {
  CMemoryStream out(16);
  out.BeginStringTable(true);
  out.WriteString("one");
  out.WriteInt(-1);
  out.WriteInt(1);  // the table's count
  out.EndStringTable();

  CMemoryStream in(out.GetBuffer(), out.GetSize(), false);
  ASSERT_TRUE(in.ReadStringTable());
  std::u16string text;
  in.ReadString(text);
  EXPECT_EQ(text, u"one");
  in.ReadString(text);
  EXPECT_TRUE(text.empty());
  in.ReadString(text);
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(in.GetWideString(-1).empty());
  EXPECT_TRUE(in.GetWideString(1).empty());
  EXPECT_FALSE(in.HasError());
}

TEST(MemoryStream, MalformedStringTableIsAnErrorWithoutOverread) {
  const Bytes header = {0x54, 0x43, 0x49, 0x44};
  struct Case {
    const char* name;
    Bytes tail;  // after the magic
  };
  const Case cases[] = {
      {"magic alone", {}},
      {"header cut short", {9, 0, 0}},
      {"table never ended", {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0}},
      {"offset inside the header", {4, 0, 0, 0, 1, 0, 0, 0, 0}},
      {"offset past the end", {14, 0, 0, 0, 1, 0, 0, 0, 0}},
      {"offset at the end, no count", {9, 0, 0, 0, 1}},
      {"negative count", {9, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"count past the data", {9, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"entry past the data", {9, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0, 0, 0, 'a'}},
  };
  for (const Case& c : cases) {
    // Heap bytes of exactly that size, so that the sanitiser sees any overread.
    Bytes bytes = header;
    bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
    std::vector<unsigned char> exact(bytes);
    CMemoryStream in(exact.data(), static_cast<int>(exact.size()), false);
    EXPECT_FALSE(in.ReadStringTable()) << c.name;
    EXPECT_TRUE(in.HasError()) << c.name;
    EXPECT_EQ(in.ReadInt(), 0) << c.name;
    std::string text = "unchanged";
    in.ReadString(text);
    EXPECT_TRUE(text.empty()) << c.name;
  }
}

TEST(MemoryStream, ReadingPastTheEndIsAnErrorNotAnOverread) {
  QuietAsserts quiet;
  std::vector<unsigned char> exact = {0x11, 0x22, 0x33};
  CMemoryStream in(exact.data(), 3, false);
  EXPECT_EQ(in.ReadShort(), 0x2211);
  EXPECT_FALSE(in.HasError());
  EXPECT_EQ(in.ReadInt(), 0);
  EXPECT_TRUE(in.HasError());
  EXPECT_EQ(in.GetPosition(), 3);  // everything after the failure fails too

  CMemoryStream again(exact.data(), 3, false);
  char raw[4] = {1, 2, 3, 4};
  again.Read(raw, 4);
  EXPECT_EQ(std::string(raw, 4), std::string(4, '\0'));
  EXPECT_TRUE(again.HasError());

  CMemoryStream advance(exact.data(), 3, false);
  EXPECT_EQ(advance.Advance(3), exact.data());
  EXPECT_EQ(advance.Advance(1), nullptr);
  EXPECT_TRUE(advance.HasError());

  CMemoryStream seek(exact.data(), 3, false);
  seek.Seek(4);
  EXPECT_TRUE(seek.HasError());
  EXPECT_EQ(seek.GetPosition(), 0);

  // A block whose count reaches past the data yields an empty text.
  const Bytes block = {10, 0, 0, 0, 'a', 0, 'b', 0};
  std::vector<unsigned char> blockBytes(block);
  CMemoryStream blocks(blockBytes.data(), static_cast<int>(blockBytes.size()), false);
  std::u16string wide = u"unchanged";
  blocks.ReadBlock(wide);
  EXPECT_TRUE(wide.empty());
  EXPECT_TRUE(blocks.HasError());
}

TEST(MemoryStream, BlockCountsZeroNegativeAndOdd) {
  const Bytes bytes = {
      0,    0,    0,    0,                          // zero: empty
      0xFE, 0xFF, 0xFF, 0xFF,                       // negative: empty, nothing more read
      5,    0,    0,    0,    'a', 0, 'b', 0, 'X',  // odd: two units, the last byte skipped
      7,    0,    0,    0,
  };
  std::vector<unsigned char> exact(bytes);
  CMemoryStream in(exact.data(), static_cast<int>(exact.size()), false);
  std::u16string wide = u"x";
  in.ReadBlock(wide);
  EXPECT_TRUE(wide.empty());
  std::string narrow = "x";
  in.ReadBlock(narrow);
  EXPECT_TRUE(narrow.empty());
  EXPECT_EQ(in.GetPosition(), 8);
  in.ReadBlock(wide);
  EXPECT_EQ(wide, u"ab");
  EXPECT_EQ(in.GetPosition(), 17);
  EXPECT_EQ(in.ReadInt(), 7);
  EXPECT_FALSE(in.HasError());
}

TEST(MemoryStream, GrowsToTwiceTheBytesNeeded) {
  CMemoryStream stream(4);
  stream.WriteShort(0x0201);
  stream.Write("0123456789", 10);
  EXPECT_EQ(stream.GetCapacity(), 24);
  EXPECT_EQ(stream.GetSize(), 12);
  EXPECT_EQ(Contents(stream), Bytes({0x01, 0x02, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
  // Writes within the capacity keep the buffer.
  const unsigned char* buffer = stream.GetBuffer();
  stream.WriteInt(0);
  EXPECT_EQ(stream.GetBuffer(), buffer);
}

// Values of each width written up to the last byte of the capacity stay in
// the buffer; the one after grows it to twice the bytes then needed.
TEST(MemoryStream, WritesFillTheCapacityExactlyBeforeGrowing) {
  struct Case {
    const char* name;
    int width;
    std::function<void(CMemoryStream&, int)> write;
  };
  const Case cases[] = {
      {"uchar", 1, [](CMemoryStream& s, int i) { s.WriteUChar(static_cast<unsigned char>(0x10 + i)); }},
      {"ushort", 2, [](CMemoryStream& s, int i) { s.WriteUShort(static_cast<unsigned short>(0x2010 + i)); }},
      {"uint", 4, [](CMemoryStream& s, int i) { s.WriteUInt(0x40302010u + static_cast<unsigned>(i)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMemoryStream stream(3 * c.width);
    const unsigned char* buffer = stream.GetBuffer();
    for (int i = 0; i < 3; ++i) c.write(stream, i);
    EXPECT_EQ(stream.GetBuffer(), buffer);
    EXPECT_EQ(stream.GetCapacity(), 3 * c.width);
    c.write(stream, 3);
    EXPECT_EQ(stream.GetCapacity(), 8 * c.width);
    Bytes expected;
    for (int i = 0; i < 4; ++i) {
      expected.push_back(static_cast<unsigned char>(0x10 + i));
      for (int k = 1; k < c.width; ++k) expected.push_back(static_cast<unsigned char>(0x10 * (k + 1)));
    }
    EXPECT_EQ(Contents(stream), expected);
    EXPECT_EQ(stream.GetPosition(), 4 * c.width);
  }
}

TEST(MemoryStream, OverwriteAfterSeekChangesSizeOnlyWhenPassingIt) {
  CMemoryStream stream(16);
  stream.WriteInt(0x11111111);
  stream.WriteInt(0x22222222);
  stream.Seek(2);
  stream.WriteShort(0x3333);
  EXPECT_EQ(stream.GetSize(), 8);
  stream.Seek(6);
  stream.WriteInt(0x44444444);
  EXPECT_EQ(stream.GetSize(), 10);
  EXPECT_EQ(Contents(stream), Bytes({0x11, 0x11, 0x33, 0x33, 0x22, 0x22, 0x44, 0x44, 0x44, 0x44}));
}

TEST(MemoryStream, WriteToBorrowedBytesLeavesThemAsTheyWere) {
  std::vector<unsigned char> bytes = {1, 2, 3, 4};
  CMemoryStream stream(bytes.data(), 4, false);
  EXPECT_EQ(stream.ReadChar(), 1);
  stream.WriteInt(-1);
  stream.WriteString("abc");
  stream.Write("zz", 2);
  EXPECT_EQ(bytes, Bytes({1, 2, 3, 4}));
  EXPECT_EQ(stream.GetSize(), 4);
  EXPECT_EQ(stream.GetPosition(), 1);
  EXPECT_FALSE(stream.Reserve(1));
}

TEST(MemoryStream, AdoptedBufferIsGrownAndFreedByTheStream) {
  auto* block = static_cast<unsigned char*>(AllocateMemory(2, "test"));
  block[0] = 0xAA;
  block[1] = 0xBB;
  CMemoryStream stream(block, 2, true);
  EXPECT_EQ(stream.GetCapacity(), 2);
  stream.Seek(2);
  stream.WriteInt(0x01020304);
  EXPECT_EQ(Contents(stream), Bytes({0xAA, 0xBB, 0x04, 0x03, 0x02, 0x01}));
  // The sanitiser reports the block if the stream leaks or frees it twice.
}

TEST(MemoryStream, ResetAndClearEmptyTheStream) {
  CMemoryStream stream(4);
  stream.WriteInt(5);
  stream.Clear();
  EXPECT_EQ(stream.GetSize(), 0);
  EXPECT_EQ(stream.GetPosition(), 0);
  EXPECT_EQ(stream.GetCapacity(), 4);

  stream.WriteInt(6);
  stream.Reset(32);
  EXPECT_EQ(stream.GetCapacity(), 32);
  EXPECT_EQ(stream.GetSize(), 0);
  EXPECT_EQ(stream.GetPosition(), 0);
  stream.WriteShort(7);
  EXPECT_EQ(Contents(stream), Bytes({7, 0}));
}

}  // namespace
