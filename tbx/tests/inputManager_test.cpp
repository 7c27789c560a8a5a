// The input manager over SDL's real event queue (dummy video driver): key and
// mouse events, the simulated finger and its mirrored twin, the key table,
// and joysticks polled through a reader fed by tables.
#include "tbx/input/inputManager.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "inputTesting.h"
#include "tbx/debug/console.h"
#include "tbx/debug/debugDisplay.h"

using tbx_test::InputWorld;

namespace {

// SDL video on the dummy driver, so that SDL keeps an event queue.
class SdlInput : public testing::Test {
 protected:
  // The members are built before this body runs, so the dummy driver is already chosen in the
  // environment when SDL starts its video part.
  SdlInput() {
    const bool videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    EXPECT_TRUE(videoUp) << SDL_GetError();
  }
  ~SdlInput() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

  // SDL copies the event into its queue, so the local one may go out of scope. A failed ASSERT
  // leaves just this helper, and the calling test goes on.
  static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 0); }
  static void Key(int sym, bool down) {
    // Clearing the event leaves the key symbol as the one piece of information, so the key code
    // has to be derived from it alone.
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = static_cast<SDLKey>(sym);
    Push(event);
  }
  static void Button(int button, bool down, int x, int y) {
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    // The button is given in SDL's numbering, which starts at 1 for the left button, and not in
    // that of the framework.
    event.button.button = static_cast<Uint8>(button);
    event.button.x = static_cast<Uint16>(x);
    event.button.y = static_cast<Uint16>(y);
    Push(event);
  }
  static void Motion(int x, int y) {
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = static_cast<Uint16>(x);
    event.motion.y = static_cast<Uint16>(y);
    Push(event);
  }
  // One frame of the framework: the manager's update, then delivery.
  void Frame() {
    // The update turns SDL's events into framework events in the queue, and the dispatch hands
    // them out. In the opposite order each event would arrive one frame late.
    world.input()->Update();
    world.Dispatch();
  }
  // Returns the list itself and not a copy, so that a test can clear it between its steps.
  std::vector<tbx_test::EventRecorder::Record>& Seen() { return world.recorder.records; }

  // This must stay a member that is set up before the constructor body; setting the variable after
  // SDL_InitSubSystem would be too late to pick the driver.
  lanthorn::test::ScopedEnv mDriver{"SDL_VIDEODRIVER", "dummy"};
  InputWorld world;
};


// A joystick described by tables.
class TableJoystick : public tbx::JoystickReader {
 public:
  // One joystick exists, at index 0, and the reader serves as its own handle. The handle is not
  // null, which is what tells an opened joystick from a missing one.
  void* Open(int index) override { return index == 0 && present ? this : nullptr; }
  void Close(void*) override { ++closed; }
  void Update() override {}
  const char* GetName(void*) override { return name.c_str(); }
  int GetButtonCount(void*) override { return static_cast<int>(buttons.size()); }
  // at() throws when the index is outside the table, so a poll that ignores GetButtonCount fails
  // the test instead of reading stray memory. Hats work the same way.
  bool GetButton(void*, int button) override { return buttons.at(button); }
  int GetHatCount(void*) override { return static_cast<int>(hats.size()); }
  uint8_t GetHat(void*, int hat) override { return hats.at(hat); }
  int16_t GetAxis(void*, int axis) override {
    // Axes have no count in this interface; one that is not in the map reads as centred.
    auto it = axes.find(axis);
    return it == axes.end() ? 0 : it->second;
  }

  bool present = true;
  // The name selects the mapping record, so changing it changes which framework buttons and sticks
  // the tables below drive.
  std::string name = "XBOX 360 For Windows (Controller)";
  std::vector<bool> buttons = std::vector<bool>(12, false);
  std::vector<uint8_t> hats = {0};
  std::map<int, int16_t> axes;
  int closed = 0;
};

class JoystickPoll : public testing::Test {
 protected:
  JoystickPoll() { world.sdl()->SetJoystickReader(&joystick); }
  // The joystick is declared after the world and is destroyed before it. Taking the reader away
  // here keeps the manager from calling a reader that is gone when it is torn down.
  ~JoystickPoll() override { world.sdl()->SetJoystickReader(nullptr); }

  // Polls directly, without SDL's event queue, so these tests need no video driver.
  void Poll() { world.sdl()->PollJoysticks(); }
  tbx::InputManagerImplSdl::PlayerBlock& Player0() { return world.sdl()->GetPlayerBlock(0); }

  InputWorld world;
  TableJoystick joystick;
};

}  // namespace

TEST_F(SdlInput, PressAndReleaseInOneFrameGiveTwoEventsInOrder) {
  Key(SDLK_a, true);
  Key(SDLK_a, false);
  Frame();
  ASSERT_EQ(Seen().size(), 2u);
  EXPECT_EQ(Seen()[0].type(), tbx::IET_KEY_PRESSED);
  EXPECT_EQ(Seen()[1].type(), tbx::IET_KEY_RELEASED);
  EXPECT_EQ(Seen()[0].as<tbx::KeyboardEvent>().mKeyCode, 10);
  EXPECT_EQ(Seen()[0].as<tbx::KeyboardEvent>().mChar, 'a');
  tbx::Keyboard* keys = world.input()->GetKeyboard(0);
  EXPECT_EQ(Seen()[0].as<tbx::KeyboardEvent>().mDevice, keys);
  // The key went down and up within the frame: the press is still remembered, though the key no
  // longer counts as down. The next frame's update clears it.
  EXPECT_TRUE(keys->WasKeyPressed(10));
  EXPECT_FALSE(keys->IsKeyDown(10));
  Frame();
  EXPECT_FALSE(keys->WasKeyPressed(10));
}

// These three SDL symbols, 307, 271 and 272, are missing from the key table further down. Their
// lookup gives -1 and the manager posts no event for them.
TEST_F(SdlInput, KeysWithoutACodeGiveNothing) {
  Key(SDLK_RALT, true);
  Key(SDLK_KP_ENTER, true);
  Key(SDLK_KP_EQUALS, true);
  Frame();
  EXPECT_TRUE(Seen().empty());
}

// SDL reports a turn of the wheel as a press and release of a button. The press gives a button
// event and a notch of 1.0, the release just the button event, so one turn is not counted twice.
TEST_F(SdlInput, WheelUpClickIsAButtonAndAWheelNotch) {
  Button(SDL_BUTTON_WHEELUP, true, 5, 5);
  Button(SDL_BUTTON_WHEELUP, false, 5, 5);
  Frame();
  ASSERT_EQ(Seen().size(), 3u);
  EXPECT_EQ(Seen()[0].type(), tbx::IET_MOUSE_BTN_DOWN);
  EXPECT_EQ(Seen()[0].as<tbx::MouseEvent>().mButton, 3);
  EXPECT_EQ(Seen()[1].type(), tbx::IET_MOUSE_WHEEL);
  EXPECT_EQ(Seen()[1].as<tbx::MouseEvent>().mWheelDelta, 1.0f);
  EXPECT_EQ(Seen()[2].type(), tbx::IET_MOUSE_BTN_UP);
  EXPECT_EQ(Seen()[2].as<tbx::MouseEvent>().mButton, 3);
}

TEST_F(SdlInput, HighButtonNumbersAreNoButton) {
  Button(9, true, 1, 1);
  Frame();
  // The unknown button is still announced as a mouse event, with -1 as its number.
  ASSERT_EQ(Seen().size(), 1u);
  EXPECT_EQ(Seen()[0].as<tbx::MouseEvent>().mButton, -1);
  // 255 is the largest number that fits SDL's 8-bit button field.
  for (int b = 8; b < 256; ++b) EXPECT_EQ(tbx::MouseButtonFromSdl(b), -1) << b;
  EXPECT_EQ(tbx::MouseButtonFromSdl(-1), -1);
}

// While the left button is held, the mouse also acts as one finger on the phone pad. Each mouse
// event is followed directly by its touch event, and the finger keeps id 0 from begin to end.
TEST_F(SdlInput, LeftDragIsAFingerOnThePhonePadOfPlayerZero) {
  Button(SDL_BUTTON_LEFT, true, 10, 20);
  Motion(15, 25);
  Button(SDL_BUTTON_LEFT, false, 16, 26);
  Frame();
  const std::vector<uint16_t> expected = {tbx::IET_MOUSE_BTN_DOWN, tbx::IET_TOUCHPAD_BEGAN, tbx::IET_MOUSE_MOVED,
                                          tbx::IET_TOUCHPAD_MOVED, tbx::IET_MOUSE_BTN_UP,   tbx::IET_TOUCHPAD_ENDED};
  EXPECT_EQ(world.recorder.Types(), expected);
  tbx::IPhoneController* phone = &world.sdl()->GetPlayerBlock(0).iphone;
  EXPECT_EQ(world.input()->GetGamepad(0), phone);
  // The x positions of press, move and release, in that order; the counter advances with each
  // touch event found.
  const int16_t xs[] = {10, 15, 16};
  int touches = 0;
  for (const auto& record : Seen()) {
    // Skips the mouse events. This relies on the touch event types having higher numbers than the
    // mouse ones.
    if (record.type() < tbx::IET_TOUCHPAD_BEGAN) continue;
    const auto& touch = record.as<tbx::TouchEvent>();
    EXPECT_EQ(touch.mTouchId, 0);
    EXPECT_EQ(touch.mPadIndex, 0);
    EXPECT_EQ(touch.mDevice, phone);
    EXPECT_EQ(touch.mPosition.x, xs[touches++]);
  }
  EXPECT_EQ(phone->GetTouchPad(0).GetActiveTouchCount(), 0);

  Seen().clear();
  // With another gamepad kind chosen, the same drag gives the three mouse events and no touches.
  world.input()->SetGamepadKind(tbx::GAMEPAD_XBOX);
  Button(SDL_BUTTON_LEFT, true, 10, 20);
  Motion(15, 25);
  Button(SDL_BUTTON_LEFT, false, 16, 26);
  Frame();
  EXPECT_EQ(world.recorder.Types(),
            (std::vector<uint16_t>{tbx::IET_MOUSE_BTN_DOWN, tbx::IET_MOUSE_MOVED, tbx::IET_MOUSE_BTN_UP}));
}

// Ctrl and Shift held during a click set a centre point; once they are released, the next movement
// starts a second finger that mirrors the first through that centre. The steps are spread over
// several frames because the start depends on the chord having been let go.
TEST_F(SdlInput, ChordStartsAMirroredFinger) {
  tbx::DebugDisplay& display = *tbx::DebugDisplay::GetInstance();
  const std::string text = tbx_test::CaptureConsole([&] {
    Key(SDLK_LCTRL, true);
    Key(SDLK_LSHIFT, true);
    Motion(100, 80);
    Button(SDL_BUTTON_LEFT, true, 100, 80);
    Frame();
    Button(SDL_BUTTON_LEFT, false, 100, 80);
    Key(SDLK_LCTRL, false);
    Key(SDLK_LSHIFT, false);
    Frame();  // the click with the chord held takes the centre
    Motion(120, 90);
    Frame();  // the chord was let go: the mirror starts
  });
  // The whole output is compared, so these two messages must each appear once and nothing else may
  // be printed.
  EXPECT_EQ(text, "position gathered: 100,80\n\nstart simulating\n\n");

  Seen().clear();
  Button(SDL_BUTTON_LEFT, true, 120, 90);
  Frame();
  std::vector<std::pair<int32_t, tbx::Point16>> touches;
  for (const auto& record : Seen())
    if (record.type() == tbx::IET_TOUCHPAD_BEGAN)
      touches.emplace_back(record.as<tbx::TouchEvent>().mTouchId, record.as<tbx::TouchEvent>().mPosition);
  // The real finger has id 0 and its twin id 1. The twin lies as far from the centre on the other
  // side: 2 * 100 - 120 = 80 and 2 * 80 - 90 = 70.
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[0].first, 0);
  EXPECT_EQ(touches[0].second.x, 120);
  EXPECT_EQ(touches[0].second.y, 90);
  EXPECT_EQ(touches[1].first, 1);
  EXPECT_EQ(touches[1].second.x, 80);
  EXPECT_EQ(touches[1].second.y, 70);

  // The display is a single shared instance, and frames before this one may have drawn on it;
  // clearing it leaves the commands of one frame to count.
  display.Clear();
  Frame();  // the button is down while simulating: the three markers
  const auto& commands = display.GetCommands();
  ASSERT_EQ(commands.size(), 3u);
  const struct {
    int32_t x, y;
    // Centre, finger and twin, in drawing order. Each marker is a square of 16 around its point,
    // so its corner lies 8 less on both axes: the centre at 100, 80 gives 92, 72.
    uint32_t color;
  } markers[] = {{92, 72, 0xFFFF0000}, {112, 82, 0xFF00FF00}, {72, 62, 0xFF0000FF}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(commands[i].kind, tbx::DebugDisplayCommand::RECTANGLE);
    EXPECT_EQ(commands[i].x, markers[i].x);
    EXPECT_EQ(commands[i].y, markers[i].y);
    EXPECT_EQ(commands[i].width, 16);
    EXPECT_EQ(commands[i].height, 16);
    EXPECT_EQ(commands[i].color, markers[i].color);
  }
  // The colour of the last marker stays set after drawing.
  EXPECT_EQ(display.GetColor(), 0xFF0000FFu);
}

// The key is pushed first and the motion second, yet they arrive the other way round. Order is
// kept among events of one kind, not between mouse and keys.
TEST_F(SdlInput, MouseEventsOfAFrameComeBeforeItsKeyEvents) {
  Key(SDLK_b, true);
  Motion(1, 2);
  Frame();
  EXPECT_EQ(world.recorder.Types(), (std::vector<uint16_t>{tbx::IET_MOUSE_MOVED, tbx::IET_KEY_PRESSED}));
}

// No SDL video is started here, so there is no queue to read from. The main point is that Update
// returns at all.
TEST(InputManager, PumpWithoutAnSdlEventQueueEnds) {
  InputWorld world;
  world.input()->Update();
  world.Dispatch();
  EXPECT_TRUE(world.recorder.records.empty());
  EXPECT_EQ(world.input()->GetKeyboardCount(), 4);
  EXPECT_EQ(world.input()->GetGamepadCount(), 4);
  // There are four of each device, numbered 0 to 3; 4 and -1 lie just outside and give null.
  EXPECT_EQ(world.input()->GetKeyboard(4), nullptr);
  EXPECT_EQ(world.input()->GetMouse(-1), nullptr);
  EXPECT_EQ(world.input()->GetMouseIndex(world.input()->GetMouse(2)), 2);
  EXPECT_EQ(world.input()->GetGamepadIndex(world.input()->GetGamepad(3)), 3);
  // With no joystick every gamepad of every player reads as connected.
  for (int player = 0; player < 4; ++player)
    for (tbx::InputDevice* gamepad : world.sdl()->GetPlayerBlock(player).gamepads)
      EXPECT_TRUE(gamepad->IsConnected());
}

TEST(InputManager, KeyFromSdlCoversTheKeyTable) {
  // Maps SDL symbols to framework key codes. The loops cover the runs in which both numbers rise
  // together, namely digits, letters, function keys and the number pad; the remaining keys are
  // listed one by one.
  std::map<int, int> table;
  for (int i = 0; i < 10; ++i) table[48 + i] = i;
  for (int i = 0; i < 26; ++i) table[97 + i] = 10 + i;
  for (int i = 0; i < 12; ++i) table[282 + i] = 40 + i;
  for (int i = 0; i < 10; ++i) table[256 + i] = 56 + i;
  const std::pair<int, int> singles[] = {
      {273, 36}, {275, 37}, {274, 38}, {276, 39}, {27, 52},  {9, 53},   {8, 54},   {13, 55},  {270, 66},
      {269, 67}, {267, 68}, {268, 69}, {266, 71}, {19, 72},  {32, 73},  {43, 74},  {45, 75},  {46, 76},
      {47, 77},  {35, 78},  {61, 79},  {39, 80},  {96, 81},  {59, 82},  {91, 83},  {93, 84},  {92, 85},
      {44, 86},  {277, 87}, {127, 88}, {278, 89}, {279, 90}, {280, 91}, {281, 92}, {306, 93}, {305, 94},
      {308, 95}, {311, 97}, {312, 98}, {304, 99}, {303, 100}, {301, 101}, {300, 102}};
  for (const auto& [sym, code] : singles) table[sym] = code;
  // The loops give 58 entries and the list 43. A symbol entered twice would overwrite its first
  // entry and make the sum come out short.
  ASSERT_EQ(table.size(), 101u);  // every code but 70 and 96
  // The range reaches below zero and past 312, the highest symbol in the table, so every gap in
  // between is shown to give -1 as well.
  for (int sym = -5; sym < 400; ++sym) {
    auto it = table.find(sym);
    EXPECT_EQ(tbx::KeyFromSdl(sym), it == table.end() ? -1 : it->second) << sym;
  }
}

// One axis serves both triggers: its positive side drives button 9 and its negative side button
// 12. The distance is doubled to fill 16 bits, so 20000 becomes 40000. At -32768 doubling would
// give 65536, one more than fits, and the value is held at 65535 instead of wrapping to 0.
TEST_F(JoystickPoll, TriggerAxisDrivesTwoAnalogButtons) {
  struct Case {
    int16_t axis;
    uint16_t analog9, analog12;
    bool down9, down12;
  };
  // Values close to the centre, such as 5 and -5, count as no pull. The controller is the same in
  // every case, so these rows also show that a poll sets a released trigger back to 0.
  const Case cases[] = {{20000, 40000, 0, true, false},
                        {-5, 0, 0, false, false},
                        {5, 0, 0, false, false},
                        {-20000, 0, 40000, false, true},
                        {-32768, 0, 65535, false, true}};  // full travel stays full
  tbx::XboxController& xbox = Player0().xbox;
  for (const Case& c : cases) {
    joystick.axes[2] = c.axis;
    Poll();
    EXPECT_EQ(xbox.GetButton(9).GetAnalog(), c.analog9) << c.axis;
    EXPECT_EQ(xbox.GetButton(9).IsDown(), c.down9) << c.axis;
    EXPECT_EQ(xbox.GetButton(12).GetAnalog(), c.analog12) << c.axis;
    EXPECT_EQ(xbox.GetButton(12).IsDown(), c.down12) << c.axis;
  }
  // The PS3 row reads the negative side into button 13.
  EXPECT_EQ(Player0().ps3.GetButton(13).GetAnalog(), 65535);
}

TEST_F(JoystickPoll, HatSetsButtonsAndStickZero) {
  // In SDL a hat is a set of bits, 1 for up and 2 for right, so 3 is the upper right diagonal. It
  // presses two buttons at once and moves stick 0 to (1, 1).
  joystick.hats[0] = 3;
  Poll();
  tbx::XboxController& xbox = Player0().xbox;
  EXPECT_TRUE(xbox.GetButton(4).IsDown());
  EXPECT_TRUE(xbox.GetButton(5).IsDown());
  EXPECT_FALSE(xbox.GetButton(6).IsDown());
  EXPECT_EQ(xbox.GetStick(0).GetX(), 1.0f);
  EXPECT_EQ(xbox.GetStick(0).GetY(), 1.0f);
  // The PSP2 row maps the hat onto buttons 8, 10, 11 and 9 and no stick.
  EXPECT_TRUE(Player0().psp2.GetButton(8).IsDown());
  EXPECT_TRUE(Player0().psp2.GetButton(10).IsDown());
  EXPECT_EQ(Player0().psp2.GetStick(0).GetX(), 0.0f);
}

// Axes 0 and 1 feed stick 1, and axes 4 and 3 feed x and y of stick 2. The vertical axes are
// turned round, as SDL counts downwards and the stick upwards.
TEST_F(JoystickPoll, StickAxesAndButtons) {
  joystick.axes[0] = 32767;
  joystick.axes[1] = 100;
  joystick.axes[4] = -32767;
  joystick.axes[3] = -32768;
  joystick.buttons[4] = true;  // framework button 8 on the Xbox row
  Poll();
  tbx::XboxController& xbox = Player0().xbox;
  EXPECT_FLOAT_EQ(xbox.GetStick(1).GetX(), 1.0f);
  // The turn is -value - 1, so 100 becomes -101. This keeps the lowest value in range: -32768
  // becomes 32767, which is exactly 1.0 after the division, where a plain negation would not fit
  // 16 bits.
  EXPECT_FLOAT_EQ(xbox.GetStick(1).GetY(), -101.0f / 32767.0f);
  EXPECT_FLOAT_EQ(xbox.GetStick(2).GetX(), -1.0f);
  EXPECT_FLOAT_EQ(xbox.GetStick(2).GetY(), 32767.0f / 32767.0f);
  EXPECT_TRUE(xbox.GetButton(8).IsDown());
  EXPECT_TRUE(Player0().ps3.GetButton(8).IsDown());
  // Kinds the record does not list are left alone.
  EXPECT_FALSE(Player0().iphone.GetButton(0).IsDown());
  EXPECT_FALSE(Player0().sdl.GetButton(0).IsDown());
  EXPECT_EQ(Player0().sdl.GetStick(0).GetX(), 0.0f);
}

TEST_F(JoystickPoll, UnknownNamesUseTheEmptyRecord) {
  // The name must match a record exactly, including upper and lower case. Anything else gets the
  // record called "empty", so the lookup still returns something to read from.
  EXPECT_STREQ(tbx::FindJoystickMapping("Some Pad").name, "empty");
  EXPECT_STREQ(tbx::FindJoystickMapping("Controller (XBOX 360 For Windows)").name,
               "Controller (XBOX 360 For Windows)");
  EXPECT_STREQ(tbx::FindJoystickMapping("xbox 360 for windows (controller)").name, "empty");
  joystick.name = "Some Pad";
  // All buttons, the hat and the trigger axis are active here, so any mapping left in the empty
  // record would show up as a pressed button. The gamepads still read as connected.
  joystick.buttons.assign(12, true);
  joystick.hats[0] = 1;
  joystick.axes[2] = 20000;
  Poll();
  for (tbx::InputDevice* gamepad : Player0().gamepads) {
    EXPECT_TRUE(gamepad->IsConnected());
    for (uint32_t b = 0; b < gamepad->GetButtonCount(); ++b)
      EXPECT_FALSE(gamepad->GetButton(static_cast<int>(b)).IsDown()) << gamepad->GetType().name << " " << b;
  }
}

TEST_F(JoystickPoll, JoysticksAreClosedWithTheirReader) {
  Poll();
  EXPECT_NE(Player0().joystick, nullptr);
  EXPECT_EQ(world.sdl()->GetPlayerBlock(1).joystick, nullptr);
  // Setting a reader closes what was opened through the previous one, even when it is the same
  // object. One joystick was open, so one close is counted, and the gamepad reads as disconnected
  // until another poll.
  world.sdl()->SetJoystickReader(&joystick);
  EXPECT_EQ(joystick.closed, 1);
  EXPECT_FALSE(Player0().xbox.IsConnected());
}
