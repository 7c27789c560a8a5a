// Byte arrays and debugger packets: little-endian encoding, text with its NUL,
// write-position rules and the bounds of the readers.
#include "tbx/core/bytearray.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recordingLogOutput.h"
#include "tbx/debugger/packet.h"

namespace {

std::vector<uint8_t> BytesOf(const tbx::ByteArray& array) {
  const uint8_t* data = array.GetData();
  return data ? std::vector<uint8_t>(data, data + array.GetSize()) : std::vector<uint8_t>();
}

}  // namespace

TEST(ByteArray, WritesLittleEndianValuesAndTexts) {
  tbx::DynamicByteArray array;
  EXPECT_EQ(array.GetData(), nullptr);
  array.WriteUInt16(0x1234);
  array.WriteUInt32(0xA1B2C3D4);
  array.WriteUInt8(7);
  array.WriteFloat(1.0f);
  array.WriteString("");
  array.WriteString("ab");
  EXPECT_EQ(BytesOf(array), (std::vector<uint8_t>{0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 7, 0x00, 0x00, 0x80, 0x3F, 0,
                                                'a', 'b', 0}));
}

TEST(ByteArray, SetPosOverwritesAndExtendsPastTheSize) {
  const uint8_t ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const uint8_t x[12] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  tbx::DynamicByteArray array;
  array.Write(ten, 10);
  array.SetPos(2);
  array.Write(x, 4);
  EXPECT_EQ(array.GetSize(), 10u);
  EXPECT_EQ(BytesOf(array), (std::vector<uint8_t>{0, 1, 'x', 'x', 'x', 'x', 6, 7, 8, 9}));

  tbx::DynamicByteArray longer;
  longer.Write(ten, 10);
  longer.SetPos(2);
  longer.Write(x, 12);
  EXPECT_EQ(longer.GetSize(), 14u);

  tbx_test::LogCapture capture;
  longer.SetPos(14);
  EXPECT_TRUE(capture.Asserts().empty());
  longer.SetPos(15);
  EXPECT_TRUE(capture.AssertLogged("pos <= mSize"));
  EXPECT_EQ(longer.GetPos(), 14u);
}

TEST(ByteArray, SetPosElevenOnTenAssertsTenDoesNot) {
  const uint8_t ten[10] = {};
  tbx::DynamicByteArray array;
  array.Write(ten, 10);
  tbx_test::LogCapture capture;
  array.SetPos(10);
  EXPECT_TRUE(capture.Asserts().empty());
  array.SetPos(11);
  EXPECT_TRUE(capture.AssertLogged("pos <= mSize"));
}

TEST(ByteArrayReader, ReadsBackWhatWasWritten) {
  tbx::DynamicByteArray array;
  array.WriteUInt8(9);
  array.WriteUInt16(0xBEEF);
  array.WriteUInt32(123456789);
  array.WriteFloat(-2.5f);
  array.WriteString("hello");
  tbx::ByteArrayReader reader(array.GetData(), array.GetSize());
  uint8_t a = 0;
  uint16_t b = 0;
  uint32_t c = 0;
  float d = 0;
  std::string e;
  reader.ReadUInt8(a).ReadUInt16(b).ReadUInt32(c).ReadFloat(d).ReadString(e);
  EXPECT_EQ(a, 9);
  EXPECT_EQ(b, 0xBEEF);
  EXPECT_EQ(c, 123456789u);
  EXPECT_EQ(d, -2.5f);
  EXPECT_EQ(e, "hello");
  EXPECT_EQ(reader.Available(), 0u);
}

TEST(ByteArrayReader, ReadPastTheEndAssertsAndStaysInTheBlock) {
  const uint8_t three[3] = {1, 2, 3};
  tbx::ByteArrayReader reader(three, 3);
  tbx_test::LogCapture capture;
  EXPECT_EQ(reader.ReadUInt16(), 0x0201);
  EXPECT_TRUE(capture.Asserts().empty());
  EXPECT_EQ(reader.ReadUInt16(), 0);
  EXPECT_TRUE(capture.AssertLogged("mPos + 2 <= mEnd"));
  EXPECT_EQ(reader.Available(), 0u);
  EXPECT_EQ(reader.ReadUInt32(), 0u);
  EXPECT_EQ(reader.ReadUInt8(), 0);
  uint8_t out[4] = {};
  EXPECT_EQ(reader.Read(out, 4), 0u);
  EXPECT_TRUE(capture.AssertLogged("Available() >= size"));
  reader.SetPos(3);
  reader.SetPos(4);
  EXPECT_TRUE(capture.AssertLogged("pos <= Size()"));
  EXPECT_EQ(reader.GetPos(), 3u);
}

TEST(ByteArrayReader, StringWithoutNulTakesTheRest) {
  const char body[] = {'a', 'b', 0, 'c', 'd'};
  tbx::ByteArrayReader reader(body, sizeof(body));
  EXPECT_EQ(reader.ReadString(), "ab");
  EXPECT_EQ(reader.ReadString(), "cd");
  EXPECT_EQ(reader.Available(), 0u);
  EXPECT_EQ(reader.ReadString(), "");
}

TEST(Packet, WriterAndReaderAgree) {
  tbx::debugger::PacketWriter writer;
  writer.Begin(5);
  writer.WriteUInt32(0x01020304);
  writer.WriteUInt8(0xFF);
  writer.WriteString("");
  writer.WriteString("name");
  EXPECT_EQ(writer.GetType(), 5);
  ASSERT_EQ(writer.GetSize(), 11u);
  EXPECT_EQ(std::vector<uint8_t>(writer.GetData(), writer.GetData() + 11),
            (std::vector<uint8_t>{4, 3, 2, 1, 0xFF, 0, 'n', 'a', 'm', 'e', 0}));

  tbx::debugger::PacketReader reader(writer.GetData(), writer.GetSize());
  EXPECT_EQ(reader.ReadUInt32(), 0x01020304u);
  uint8_t b = 0;
  EXPECT_EQ(reader.Read(&b, 1), 1u);
  EXPECT_EQ(reader.ReadString(), "");
  EXPECT_EQ(reader.ReadString(), "name");
  EXPECT_EQ(reader.Available(), 0u);

  tbx_test::LogCapture capture;
  EXPECT_EQ(reader.ReadUInt32(), 0u);
  EXPECT_TRUE(capture.AssertLogged("mData + 4 <= mEnd"));

  writer.Begin(6);
  EXPECT_EQ(writer.GetSize(), 0u);
  writer.WriteUInt8(1);
  EXPECT_EQ(writer.GetSize(), 1u);
}

TEST(Packet, BodyEndingWithoutNulGivesTheRest) {
  const char body[] = {'x', 'y', 'z'};
  tbx::debugger::PacketReader reader(body, 3);
  EXPECT_EQ(reader.ReadString(), "xyz");
  EXPECT_EQ(reader.Available(), 0u);
}
