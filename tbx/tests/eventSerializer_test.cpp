// Binary and text forms of events: golden bytes of each form length, the
// normalised positions, and the readers' refusal of broken forms.
#include "tbx/core/eventSerializer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "inputTesting.h"
#include "recordingLogOutput.h"
#include "tbx/app/app.h"
#include "tbx/core/bytearray.h"
#include "tbx/core/event.h"
#include "tbx/input/inputDevice.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A vector can be compared with a list of expected bytes, and a failed check then prints both.
Bytes Written(const tbx::DynamicByteArray& array) {
  return Bytes(array.GetData(), array.GetData() + array.GetSize());
}

// The readers build the event inside memory supplied by the caller. It therefore needs room for
// the largest record and an alignment fit for any of them. A returned pointer refers to this
// buffer, so the next read into it replaces the event.
struct alignas(std::max_align_t) RecordBuffer {
  unsigned char bytes[tbx::CoreEvent::MAX_SIZE] = {};
};

// The framework globals with an app whose window (SDL's dummy driver) has the
// given size, in a child process as the app tests run.
template <class Body>
int RunWithScreen(int width, int height, Body body) {
  // A width or height of 0 asks for an app without a window. The driver has to be chosen before
  // SDL's video part starts, since SDL reads the variable then.
  const bool window = width > 0 && height > 0;
  setenv("SDL_VIDEODRIVER", window ? "x11" : "dummy", 1);
  // The X server may refuse a connection made right after another one; SDL
  // video started here is the one the app's start-up then finds.
  bool video = false;
  // At most 20 attempts are made, and none when no window is wanted.
  for (int attempt = 0; attempt < 20 && !video && window; ++attempt)
    video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  // The exit codes tell the failures apart: 1 for a failed expectation, 2 for no video, 3 for a
  // failed start-up and 4 for a window of another size.
  if (window && !video) return 2;
  {
    tbx_test::InputWorld world;
    auto* app = new tbx::App(0);
    tbx::CreationSettings cs;
    cs.createWindow = window;
    cs.graphicsApi = 0;  // a window without OpenGL is enough for its size
    cs.width = width;
    cs.height = height;
    app->SetCreationSettings(cs);
    if (!app->Startup()) return 3;
    int32_t w = 0, h = 0;
    app->GetScreenSize(0, w, h);
    // The bodies compute with exact fractions of the requested size. A window of any other size
    // would make their numbers wrong, so the run ends before the body starts.
    if (window && (w != width || h != height)) return 4;
    body(world);
    app->Destroy();
  }
  // Expectations that fail in the child are not seen by the parent's test, which learns of them
  // only through this exit code.
  return ::testing::Test::HasFailure() ? 1 : 0;
}

template <class Body>
void WithScreen(int width, int height, Body body) {
  // The skip applies only to sizes that need a window, so the case with width 0 runs without a
  // display too. It returns from this helper before a child is started.
  const char* display = std::getenv("DISPLAY");
  if (width > 0 && height > 0 && (display == nullptr || display[0] == '\0')) GTEST_SKIP() << "needs an X display";
  // In this style the child starts the test program anew and runs up to the EXPECT_EXIT, so it
  // does not inherit the parent's threads or SDL state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(RunWithScreen(width, height, body)), ::testing::ExitedWithCode(0), "");
}

// The world supplies the devices that events point to. The forms store a device as its index, and
// reading turns the index back into the same pointer.
class EventFormTest : public testing::Test {
 protected:
  tbx_test::InputWorld mWorld;
};

}  // namespace

TEST_F(EventFormTest, GoldenBytesOfEachFormLength) {
  tbx::OrientationEvent orientation(3);
  tbx::DynamicByteArray a;
  EXPECT_TRUE(tbx::WriteEventBinary(a, orientation, 1));
  // All numbers are little-endian. The type 100 is 0x64 in two bytes, the flags 1 take two more,
  // and the orientation 3 takes four: 8 bytes in all.
  EXPECT_EQ(Written(a), (Bytes{0x64, 0, 1, 0, 3, 0, 0, 0}));

  tbx::KeyboardEvent key(tbx::IET_KEY_PRESSED);
  key.mDevice = mWorld.input()->GetKeyboard(2);
  key.mChar = 'a';
  key.mKeyCode = 65;
  key.mModifiers = 3;
  tbx::DynamicByteArray k;
  EXPECT_TRUE(tbx::WriteEventBinary(k, key, 0));
  // A keyboard form has 18 bytes: 4 for the header, 4 for the device index, 2 for the character
  // and 4 each for key code and modifiers.
  EXPECT_EQ(Written(k), (Bytes{0xCC, 0, 0, 0, 2, 0, 0, 0, 0x61, 0, 65, 0, 0, 0, 3, 0, 0, 0}));

  // No app: no screen, so both fractions are 0.
  tbx::MouseEvent wheel(tbx::IET_MOUSE_WHEEL);
  wheel.mDevice = mWorld.input()->GetMouse(1);
  wheel.mPosition = tbx::Point16(10, 20);
  wheel.mWheelDelta = 1.5f;
  tbx::DynamicByteArray m;
  EXPECT_TRUE(tbx::WriteEventBinary(m, wheel, 2));
  // The button was not set, so its default -1 appears as four 0xFF bytes. The wheel value 1.5f is
  // 0x3FC00000, lowest byte first. The position (10, 20) leaves no trace in the 24 bytes.
  EXPECT_EQ(Written(m), (Bytes{0xCB, 0, 2, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               0xC0, 0x3F}));

  tbx::SensorEvent sensor(tbx::IET_GAMEPAD_SENSOR_ACCELEROMETER_CHANGED);
  sensor.mDevice = mWorld.input()->GetGamepad(3);
  sensor.mSensorIndex = 1;
  sensor.mValues[0] = 1.0f;
  tbx::DynamicByteArray s;
  EXPECT_TRUE(tbx::WriteEventBinary(s, sensor, 0));
  // After the device index 3 and the sensor index 1 come three floats; 1.0f is 0x3F800000 and the
  // other two are 0.
  EXPECT_EQ(Written(s), (Bytes{0xD5, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(EventFormTest, KeyPressRoundTripsAndConsumesExactlyItsBytes) {
  tbx::KeyboardEvent key(tbx::IET_KEY_RELEASED);
  key.mDevice = mWorld.input()->GetKeyboard(1);
  // This character needs both of its bytes, and the negative key code below shows whether the sign
  // survives.
  key.mChar = 0x20AC;
  key.mKeyCode = -7;
  key.mModifiers = 0x12;
  key.mFlags = tbx::EVENT_POSTED;
  tbx::CoreEventSerializer serializer;
  tbx::DynamicByteArray writer;
  // Serialize takes no flags argument, unlike WriteEventBinary; the flags come from the record,
  // and Deserialize puts them back there.
  ASSERT_TRUE(serializer.Serialize(writer, key));
  writer.WriteUInt8(0xEE);  // the next form's first byte
  tbx::ByteArrayReader reader(writer.GetData(), writer.GetSize());
  RecordBuffer buffer;
  tbx::CoreEvent* read = serializer.Deserialize(buffer.bytes, reader);
  ASSERT_NE(read, nullptr);
  // 4 + 4 + 2 + 4 + 4 = 18. A position of 19 would mean that the reader had taken the first byte
  // of the next form.
  EXPECT_EQ(reader.GetPos(), 18u);
  const auto& back = *reinterpret_cast<tbx::KeyboardEvent*>(read);
  EXPECT_EQ(back.mType, tbx::IET_KEY_RELEASED);
  EXPECT_EQ(back.mFlags, tbx::EVENT_POSTED);
  EXPECT_EQ(back.mDevice, mWorld.input()->GetKeyboard(1));
  EXPECT_EQ(back.mChar, 0x20AC);
  EXPECT_EQ(back.mKeyCode, -7);
  EXPECT_EQ(back.mModifiers, 0x12);
}

TEST_F(EventFormTest, DisplayEventHasOnlyItsHeader) {
  tbx::DisplayEvent display(1);
  tbx::DynamicByteArray writer;
  // False means that no body was written, but the header is in the buffer all the same: type 102
  // is 0x66, followed by flags 0.
  EXPECT_FALSE(tbx::WriteEventBinary(writer, display, 0));
  EXPECT_EQ(Written(writer), (Bytes{0x66, 0, 0, 0}));
  tbx::ByteArrayReader reader(writer.GetData(), writer.GetSize());
  RecordBuffer buffer;
  // The 9 can only disappear if the reader stores the flags even when it answers null.
  uint16_t flags = 9;
  EXPECT_EQ(tbx::ReadEventBinary(buffer.bytes, reader, &flags), nullptr);
  EXPECT_EQ(flags, 0);
}

namespace {

// The name becomes part of the test's name, so it must be unique and consist of letters, digits or
// underscores.
struct BrokenForm {
  const char* name;
  Bytes bytes;
};

class BrokenFormTest : public testing::TestWithParam<BrokenForm> {
 protected:
  tbx_test::InputWorld mWorld;
};

// Builds a complete form of type 202 (0xCA) with flags 0. The five words are device index, button,
// x fraction, y fraction and wheel value, lowest byte first, which makes 4 + 5 * 4 = 24 bytes. The
// fraction is passed as bits so that values that are no ordinary numbers can be written.
Bytes MouseForm(uint32_t index, uint32_t xBits) {
  Bytes b{0xCA, 0, 0, 0};
  for (uint32_t v : {index, 0u, xBits, 0u, 0u})
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return b;
}

// Works on its own copy and expects at least one byte. A mouse form of 24 bytes becomes one of 23.
Bytes Cut(Bytes bytes) {
  bytes.pop_back();
  return bytes;
}

// Each row breaks one thing. 0x7FC00000 is a float that is not a number and 0x7F800000 is
// infinity; the short keyboard form stops after 9 of its 18 bytes.
const BrokenForm kBrokenForms[] = {
    {"ShorterThanTheHeader", {0xCA, 0}},
    {"ShorterThanTheBody", Cut(MouseForm(0, 0))},
    {"DeviceIndexFour", MouseForm(4, 0)},
    {"DeviceIndexHuge", MouseForm(0xFFFFFFFF, 0)},
    {"NotANumberFraction", MouseForm(0, 0x7FC00000)},
    {"InfiniteFraction", MouseForm(0, 0x7F800000)},
    {"ShortKeyboardForm", {0xCC, 0, 0, 0, 0, 0, 0, 0, 0x61}},
};

}  // namespace

TEST_P(BrokenFormTest, GivesNullAndALogLineWithoutAssertion) {
  tbx_test::LogCapture capture;
  const Bytes& bytes = GetParam().bytes;
  tbx::ByteArrayReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
  RecordBuffer buffer;
  uint16_t flags = 0;
  // Null is the reader's whole answer to a broken form. The cause goes to the log, and no
  // assertion is raised because the bytes are input, not a caller's mistake.
  EXPECT_EQ(tbx::ReadEventBinary(buffer.bytes, reader, &flags), nullptr);
  EXPECT_TRUE(capture.Asserts().empty());
  EXPECT_FALSE(capture.Output().RecordsOn("event").empty());
}

INSTANTIATE_TEST_SUITE_P(EventForm, BrokenFormTest, testing::ValuesIn(kBrokenForms),
                         [](const testing::TestParamInfo<BrokenForm>& info) { return info.param.name; });

TEST(EventFormScreenGui, MoveIsWrittenAsFractionsOfTheScreen) {
  WithScreen(640, 480, [](tbx_test::InputWorld& world) {
    tbx::MouseEvent move(tbx::IET_MOUSE_MOVED);
    move.mDevice = world.input()->GetMouse(0);
    move.mPosition = tbx::Point16(320, 240);
    tbx::DynamicByteArray writer;
    ASSERT_TRUE(tbx::WriteEventBinary(writer, move, 0));
    // 320 / 640 and 240 / 480 are both 0.5, which as a float is 0x3F000000. The x fraction starts
    // at byte 12, after header, device index and button, and the y fraction at byte 16.
    const Bytes half{0, 0, 0, 0x3F};
    EXPECT_EQ(Bytes(writer.GetData() + 12, writer.GetData() + 16), half);
    EXPECT_EQ(Bytes(writer.GetData() + 16, writer.GetData() + 20), half);
    std::ostringstream text;
    tbx::WriteEventText(text, move, 0);
    EXPECT_EQ(text.str(), "IET_MOUSE_MOVED 202 none 0 0 -1 0.5 0.5 0\n");
  });
}

TEST(EventFormScreenGui, FractionsAreReadBackInTheReadersScreen) {
  WithScreen(1024, 768, [](tbx_test::InputWorld& world) {
    // The form carries no pixels, so the reader's own screen decides: 0.5 * 1024 = 512 and 0.5 *
    // 768 = 384.
    const Bytes form{0xCA, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x3F, 0, 0, 0, 0x3F, 0, 0, 0, 0};
    tbx::ByteArrayReader reader(form.data(), static_cast<uint32_t>(form.size()));
    RecordBuffer buffer;
    tbx::CoreEvent* read = tbx::ReadEventBinary(buffer.bytes, reader, nullptr);
    ASSERT_NE(read, nullptr);
    const auto& move = *reinterpret_cast<tbx::MouseEvent*>(read);
    EXPECT_EQ(move.mPosition.x, 512);
    EXPECT_EQ(move.mPosition.y, 384);
    EXPECT_EQ(move.mDevice, world.input()->GetMouse(0));

    std::istringstream text("IET_TOUCHPAD_BEGAN 215 none 0 1 0 7 0.25 0.5\n");
    // The same buffer is used again, which is possible because the mouse event has been checked by
    // now. The x fraction gives 0.25 * 1024 = 256.
    tbx::CoreEvent* touch = tbx::ReadEventText(buffer.bytes, text, nullptr);
    ASSERT_NE(touch, nullptr);
    EXPECT_EQ(reinterpret_cast<tbx::TouchEvent*>(touch)->mPosition.x, 256);
    EXPECT_EQ(reinterpret_cast<tbx::TouchEvent*>(touch)->mTouchId, 7);
  });
}

TEST(EventFormScreen, ZeroWidthWritesZeroFractions) {
  WithScreen(0, 480, [](tbx_test::InputWorld& world) {
    tbx::MouseEvent move(tbx::IET_MOUSE_MOVED);
    move.mDevice = world.input()->GetMouse(0);
    move.mPosition = tbx::Point16(320, 240);
    tbx::DynamicByteArray writer;
    // There is an app here but its width is 0, so a plain division would not give a usable number.
    // Both fractions become 0, the vertical one as well although the requested height is 480.
    tbx::WriteEventBinary(writer, move, 0);
    EXPECT_EQ(Bytes(writer.GetData() + 12, writer.GetData() + 20), Bytes(8, 0));
  });
}

TEST_F(EventFormTest, WheelLineStartsWithItsHeaderTokensAndEndsTheLine) {
  tbx::MouseEvent wheel(tbx::IET_MOUSE_WHEEL);
  wheel.mDevice = mWorld.input()->GetMouse(0);
  wheel.mWheelDelta = -2.0f;
  std::ostringstream text;
  EXPECT_TRUE(tbx::WriteEventText(text, wheel, 0));
  // The header tokens are name, type number, flag name and flag number. Device 0, button -1, two
  // fractions and the wheel value follow, and whole floats are written without a decimal point.
  EXPECT_EQ(text.str(), "IET_MOUSE_WHEEL 203 none 0 0 -1 0 0 -2\n");
}

TEST_F(EventFormTest, TypesWithoutBodyWriteOnlyTheHeaderTokens) {
  tbx::GamepadEvent connection(tbx::IET_GAMEPAD_CONNECTION);
  std::ostringstream text;
  // False comes with no line break, so whatever is written next continues on this line. A reader
  // has to stop exactly after the flags.
  EXPECT_FALSE(tbx::WriteEventText(text, connection, 1));
  EXPECT_EQ(text.str(), "IET_GAMEPAD_CONNECTION 206 external 1");
}

TEST_F(EventFormTest, TextRoundTripOfEachBody) {
  tbx::KeyboardEvent key(tbx::IET_KEY_PRESSED);
  key.mDevice = mWorld.input()->GetKeyboard(3);
  key.mChar = 'z';
  key.mKeyCode = 90;
  key.mModifiers = 1;
  tbx::SystemEvent system(5);
  tbx::SensorEvent gyro(tbx::IET_GAMEPAD_SENSOR_GYROSCOPE_CHANGED);
  gyro.mDevice = mWorld.input()->GetGamepad(0);
  gyro.mValues[2] = 0.125f;
  // One stream holds all three events, so each read must end where the next line begins. The
  // character is written as the number 122, not as a letter, and 0.125 has an exact float value,
  // which allows an exact comparison.
  std::stringstream text;
  tbx::WriteEventText(text, key, 0);
  tbx::WriteEventText(text, system, 0);
  tbx::WriteEventText(text, gyro, 0);
  EXPECT_EQ(text.str(),
            "IET_KEY_PRESSED 204 none 0 3 122 90 1\n"
            "AET_SYSTEM 101 none 0 5\n"
            "IET_GAMEPAD_SENSOR_GYROSCOPE_CHANGED 214 none 0 0 0 0 0 0.125\n");

  RecordBuffer buffer;
  uint16_t flags = 7;
  auto* k = reinterpret_cast<tbx::KeyboardEvent*>(tbx::ReadEventText(buffer.bytes, text, &flags));
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(k->mDevice, mWorld.input()->GetKeyboard(3));
  EXPECT_EQ(k->mChar, 'z');
  EXPECT_EQ(k->mKeyCode, 90);
  auto* s = reinterpret_cast<tbx::SystemEvent*>(tbx::ReadEventText(buffer.bytes, text, &flags));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->mCode, 5);
  auto* g = reinterpret_cast<tbx::SensorEvent*>(tbx::ReadEventText(buffer.bytes, text, &flags));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->mValues[2], 0.125f);
}

TEST_F(EventFormTest, BodylessTypesReadTheirFlagsAndAnswerNull) {
  std::istringstream text("external 1 NEXT 300");
  RecordBuffer buffer;
  uint16_t flags = 0;
  // The type is given as an argument because its tokens have been consumed already; the stream
  // starts at the flags.
  EXPECT_EQ(tbx::ReadEventTextBody(buffer.bytes, tbx::IET_GAMEPAD_CONNECTION, text, &flags), nullptr);
  EXPECT_EQ(flags, 1);
  // Although the answer is null, the header has been built in the buffer and its type can be read.
  EXPECT_EQ(reinterpret_cast<tbx::CoreEvent*>(buffer.bytes)->mType, tbx::IET_GAMEPAD_CONNECTION);
  std::string next;
  text >> next;
  // Just the two flag tokens were taken, so the next entry's name is still in the stream.
  EXPECT_EQ(next, "NEXT");
}

TEST_F(EventFormTest, DisplayLineIsSkippedToItsEnd) {
  tbx::DisplayEvent display(' ');  // a kind that reads as white space
  display.mSizes[0] = {640, 480};
  std::stringstream text;
  // The text writer answers true for this type, while the binary writer answers false. Reading
  // token by token would skip the blank and shift the rest, so the reader drops the line and
  // leaves the stream at the orientation entry.
  EXPECT_TRUE(tbx::WriteEventText(text, display, 0));
  text << "AET_ORIENTATION 100 none 0 2\n";
  RecordBuffer buffer;
  EXPECT_EQ(tbx::ReadEventText(buffer.bytes, text, nullptr), nullptr);
  auto* next = reinterpret_cast<tbx::OrientationEvent*>(tbx::ReadEventText(buffer.bytes, text, nullptr));
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->mOrientation, 2);
}

TEST_F(EventFormTest, TextNamingNoDeviceIsRefusedWithALogLine) {
  tbx_test::LogCapture capture;
  // Keyboard index 4 names no device, and the second line has "nan" where a position fraction
  // belongs.
  std::istringstream text("IET_KEY_PRESSED 204 none 0 4 97 65 0\nIET_MOUSE_MOVED 202 none 0 0 -1 nan 0 0\n");
  RecordBuffer buffer;
  EXPECT_EQ(tbx::ReadEventText(buffer.bytes, text, nullptr), nullptr);
  EXPECT_FALSE(capture.Output().RecordsOn("event").empty());
  EXPECT_EQ(tbx::ReadEventText(buffer.bytes, text, nullptr), nullptr);
  EXPECT_TRUE(capture.Asserts().empty());
}

TEST_F(EventFormTest, UserEventTextCarriesOnlyItsFlags) {
  std::istringstream text("posted 2");
  RecordBuffer buffer;
  uint16_t flags = 0;
  // The type is passed in and the stream supplies just the flags. No payload is read, so the event
  // that comes back has its type and flags and nothing of a user's own fields.
  tbx::CoreEvent* user = tbx::ReadUserEventText(buffer.bytes, 1001, text, &flags);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->mType, 1001);
  EXPECT_EQ(flags, 2);
}
