// Input devices: button counting, stick directions, touch tracking, the rules
// by which devices apply their events (and drop bad ones), the type records
// and primitive counts of every class, and the assertion texts.
#include "tbx/input/inputDevice.h"

#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "inputTesting.h"
#include "recordingLogOutput.h"
#include "tbx/debug/console.h"

using testing::HasSubstr;
using tbx_test::InputWorld;

// Each case replays a short script on a fresh button and then reads all six answers. The counts
// and the Was answers are checked apart because they follow different rules: a press count of 1
// does not imply that WasPressed is true.
TEST(SimpleButton, CountsWithinAFrame) {
  struct Step {
    const char* name;
    // The codes 1 and 0 are passed to SetDown as true and false, and 2 stands for the reset that
    // ends a frame.
    std::vector<int> actions;  // 1 press, 0 release, 2 reset
    bool down, wasPressed, wasReleased;
    int presses, releases;
  };
  // WasPressed and WasReleased depend on the state at the last reset. With {1, 2, 0, 1} the button
  // is held at the reset, so the later release sets WasReleased, while the new press raises the
  // press count to 1 but leaves WasPressed false. With {1, 0} it is the other way round. Pressing
  // a button that is already down adds nothing, so {1, 1} counts one press.
  const Step cases[] = {
      {"press and release in one frame", {1, 0}, false, true, false, 1, 1},
      {"held across a reset, released and pressed", {1, 2, 0, 1}, true, false, true, 1, 1},
      {"pressed twice without release", {1, 1}, true, true, false, 1, 0},
      {"reset clears the counts", {1, 0, 2}, false, false, false, 0, 0},
      {"held across a reset", {1, 2}, true, false, false, 0, 0},
  };
  for (const Step& c : cases) {
    tbx::SimpleButton button;
    for (int action : c.actions) {
      if (action == 2)
        button.Reset();
      else
        button.SetDown(action == 1);
    }
    EXPECT_EQ(button.IsDown(), c.down) << c.name;
    EXPECT_EQ(button.IsUp(), !c.down) << c.name;
    EXPECT_EQ(button.WasPressed(), c.wasPressed) << c.name;
    EXPECT_EQ(button.WasReleased(), c.wasReleased) << c.name;
    EXPECT_EQ(button.GetPressCount(), c.presses) << c.name;
    EXPECT_EQ(button.GetReleaseCount(), c.releases) << c.name;
  }
}

TEST(SimpleButton, PressCountStopsBelowTheResetBit) {
  tbx::SimpleButton button;
  // The release between the presses is needed, since a second press of a held button is not
  // counted. 20000 presses go well past the limit of 16383, which is 2^14 - 1, the largest number
  // that fits in bits 0 to 13.
  for (int i = 0; i < 20000; ++i) {
    button.SetDown(true);
    button.SetDown(false);
  }
  EXPECT_EQ(button.GetPressCount(), 16383);
  EXPECT_TRUE(button.WasPressed());  // bit 14 untouched
  // The button was up when it was made, so the 20000 releases do not make WasReleased true; a
  // count that ran into the neighbouring bits could change this answer.
  EXPECT_FALSE(button.WasReleased());
}

// Directions run clockwise in eight steps from 0, which is positive y: (0.5, 0.5) gives 1, (0.5,
// 0) gives 2 and (0, -0.5) gives 4. The value -1 means no direction.
TEST(AnalogicStick, Directions) {
  struct Case {
    float x, y;
    int direction;
  };
  // The small values mark the edges of the rule. (0.05, 0.05) is too close to the centre and gives
  // -1, while an x of 0.1 beside a y of 0.5 does not turn direction 0 into the diagonal 1.
  const Case cases[] = {{0.5f, -0.5f, 3}, {0.05f, 0.05f, -1}, {0.1f, 0.5f, 0}, {0.5f, 0.5f, 1},
                        {0.5f, 0.0f, 2},  {0.0f, -0.5f, 4},   {-0.5f, -0.5f, 5}, {-0.5f, 0.1f, 6},
                        {-0.5f, 0.5f, 7}, {0.0f, 0.0f, -1}};
  for (const Case& c : cases) {
    tbx::AnalogicStick stick;
    stick.Set(c.x, c.y);
    EXPECT_EQ(stick.GetDirection(), c.direction) << c.x << ", " << c.y;
  }
}

TEST(InputDeviceTypes, TreeAndPrimitiveCounts) {
  int count = 0;
  const tbx::InputDeviceType* const* types = tbx::GetInputDeviceTypes(count);
  ASSERT_EQ(count, 21);
  // The type records are reached through an array of pointers, and each one must begin its check
  // with the same marker value; the name is printed to tell which record differs.
  for (int i = 0; i < count; ++i) EXPECT_EQ(types[i]->marker, 0x72747469u) << types[i]->name;
  // Reads the same marker byte by byte in memory order. On a little-endian machine 0x72747469 is
  // stored as 69 74 74 72, which spells "ittr"; a big-endian one would give the letters reversed.
  const unsigned char* marker = reinterpret_cast<const unsigned char*>(&types[0]->marker);
  EXPECT_EQ(std::string(marker, marker + 4), "ittr");

  struct Parent {
    const char* name;
    const char* parent;
  };
  const Parent tree[] = {
      {"InputDevice", nullptr},         {"Keyboard", "InputDevice"},
      {"Mouse", "InputDevice"},         {"Gamepad", "InputDevice"},
      {"Ps3Controller", "Gamepad"},     {"XboxController", "Gamepad"},
      {"OpenKodeController", "Gamepad"}, {"WiiExtension", "Gamepad"},
      {"WiiRemote", "Gamepad"},         {"DsController", "Gamepad"},
      {"IPhoneController", "Gamepad"},  {"AndroidGenericController", "Gamepad"},
      {"OspController", "Gamepad"},     {"GameCubeController", "Gamepad"},
      {"PlaybookController", "Gamepad"}, {"SdlController", "Gamepad"},
      {"CTRController", "Gamepad"},     {"PSP2Controller", "Gamepad"},
      {"DuoController", "Gamepad"},     {"WiiNunchuk", "WiiExtension"},
      {"WiiClassicController", "WiiExtension"},
  };
  // Parents are compared by address and not by name, so a lookup has to return the one record that
  // the child points to. The tree has 21 rows, matching the count above, so a new device type
  // needs a row here as well as a new count.
  for (const Parent& p : tree) {
    const tbx::InputDeviceType* type = tbx::FindInputDeviceType(p.name);
    // This has to be an ASSERT because the next lines read through the pointer.
    ASSERT_NE(type, nullptr) << p.name;
    if (p.parent == nullptr)
      EXPECT_EQ(type->parent, nullptr);
    else
      EXPECT_EQ(type->parent, tbx::FindInputDeviceType(p.parent)) << p.name;
  }

  // The world comes before the devices: they are expected to report its input manager without
  // being given one, and reverse destruction order then removes them while that manager still
  // exists.
  InputWorld world;
  tbx::InputDevice base;
  tbx::Keyboard keyboard;
  tbx::Mouse mouse;
  tbx::Gamepad gamepad;
  tbx::XboxController xbox;
  tbx::Ps3Controller ps3;
  tbx::WiiRemote wii;
  tbx::WiiExtension extension;
  tbx::WiiClassicController classic;
  tbx::WiiNunchuk nunchuk;
  tbx::DsController ds;
  tbx::IPhoneController iphone;
  tbx::OpenKodeController openKode;
  tbx::GameCubeController gameCube;
  tbx::PSP2Controller psp2;
  tbx::SdlController sdl;
  struct Counts {
    tbx::InputDevice* device;
    const char* type;
    uint32_t buttons, sticks, cursors, pads;
  };
  // The expected counts belong to the concrete class. WiiExtension has no primitives of its own,
  // while WiiNunchuk below it has 2 buttons and 1 stick. Other tests lean on these numbers, such
  // as the 4 cursors and 1 touch pad of IPhoneController.
  const Counts counts[] = {
      {&base, "InputDevice", 0, 0, 0, 0},     {&keyboard, "Keyboard", 103, 0, 0, 0},
      {&mouse, "Mouse", 9, 0, 1, 0},          {&gamepad, "Gamepad", 0, 0, 0, 0},
      {&xbox, "XboxController", 17, 3, 0, 0}, {&ps3, "Ps3Controller", 17, 3, 0, 0},
      {&wii, "WiiRemote", 11, 0, 4, 0},       {&extension, "WiiExtension", 0, 0, 0, 0},
      {&classic, "WiiClassicController", 11, 2, 0, 0}, {&nunchuk, "WiiNunchuk", 2, 1, 0, 0},
      {&ds, "DsController", 12, 1, 0, 0},     {&iphone, "IPhoneController", 4, 0, 4, 1},
      {&openKode, "OpenKodeController", 24, 2, 1, 0}, {&gameCube, "GameCubeController", 0, 0, 0, 0},
      {&psp2, "PSP2Controller", 13, 2, 1, 2}, {&sdl, "SdlController", 29, 3, 1, 0},
  };
  for (const Counts& c : counts) {
    // The call goes through the base pointer, so the name proves that each class reports its own
    // type record and not that of its parent.
    EXPECT_STREQ(c.device->GetType().name, c.type);
    EXPECT_EQ(c.device->GetButtonCount(), c.buttons) << c.type;
    EXPECT_EQ(c.device->GetStickCount(), c.sticks) << c.type;
    EXPECT_EQ(c.device->GetCursorCount(), c.cursors) << c.type;
    EXPECT_EQ(c.device->GetTouchPadCount(), c.pads) << c.type;
    EXPECT_FALSE(c.device->IsConnected()) << c.type;
    EXPECT_EQ(c.device->GetAccelerometer()[0], 0.0f) << c.type;
    EXPECT_EQ(c.device->GetGyroscope()[2], 0.0f) << c.type;
    EXPECT_EQ(c.device->GetInputManager(), world.input()) << c.type;
  }
  EXPECT_EQ(wii.GetExtension(), nullptr);
  // Key codes run from 0 to 102, one for each of the 103 keyboard buttons. Code 80 lies in that
  // range but has no character, while -1 and 103 lie just outside it; all three answer 0.
  EXPECT_EQ(keyboard.GetCharacter(10), 'a');
  EXPECT_EQ(keyboard.GetCharacter(69), '*');
  EXPECT_EQ(keyboard.GetCharacter(73), ' ');
  EXPECT_EQ(keyboard.GetCharacter(80), 0);
  EXPECT_EQ(keyboard.GetCharacter(-1), 0);
  EXPECT_EQ(keyboard.GetCharacter(103), 0);
}

TEST(TouchPad, EleventhBeganAndUnknownEndedAreDroppedBeforeAnyReceiver) {
  InputWorld world;
  tbx::IPhoneController pad;
  // The ids are 100 to 110. The pad holds ten touches, so id 110 is the one that finds no room.
  for (int id = 0; id < 11; ++id) pad.SendTouchEvent(0, tbx::IET_TOUCHPAD_BEGAN, 100 + id, 1.0f, 2.0f, 0);
  // No touch with id 555 has begun, so neither its end nor its move has anything to apply to. The
  // recorder sits ahead of the other receivers and still must not see them, which leaves the ten
  // accepted BEGAN events.
  pad.SendTouchEvent(0, tbx::IET_TOUCHPAD_ENDED, 555, 1.0f, 2.0f, 0);
  pad.SendTouchEvent(0, tbx::IET_TOUCHPAD_MOVED, 555, 1.0f, 2.0f, 0);
  world.Dispatch();
  EXPECT_EQ(world.recorder.records.size(), 10u);
  EXPECT_EQ(pad.GetTouchPad(0).GetActiveTouchCount(), 10);
  EXPECT_EQ(pad.GetTouchPad(0).FindTouch(110), nullptr);
}

// A touch keeps its start position apart from its moves, and the list of moves is limited to 60.
// Of the moves 1 to 70 the oldest ten are lost, so index 0 is still the start at -5, index 1 is
// move 11 and index 60 is move 70.
TEST(TouchPad, SeventyMovesKeepTheLastSixty) {
  tbx::TouchPad pad;
  ASSERT_TRUE(pad.OnTouchEvent(tbx::IET_TOUCHPAD_BEGAN, 7, -5, -6));
  for (int i = 1; i <= 70; ++i) ASSERT_TRUE(pad.OnTouchEvent(tbx::IET_TOUCHPAD_MOVED, 7, static_cast<int16_t>(i), 0));
  const tbx::Touch* touch = pad.FindTouch(7);
  ASSERT_NE(touch, nullptr);
  // 61 is the start position plus the 60 moves that were kept.
  EXPECT_EQ(touch->GetPositionCount(), 61);
  EXPECT_EQ(touch->GetPosition(0).x, -5);
  EXPECT_EQ(touch->GetPosition(1).x, 11);
  EXPECT_EQ(touch->GetPosition(60).x, 70);
  EXPECT_EQ(touch->GetCurrentPosition().x, 70);
  EXPECT_EQ(touch->GetStartPosition().y, -6);
}

// GetSlot maps a place in the order to a storage slot, and the active touches fill the first
// places. After two begins the order is 0, 1. Ending the touch in slot 0 swaps its place with the
// last active one, giving 1, 0 with one active touch, so slot 0 is the next to be reused.
TEST(TouchPad, EndingSwapsTheOrderAndANewTouchTakesTheFreedSlot) {
  tbx::TouchPad pad;
  pad.OnTouchEvent(tbx::IET_TOUCHPAD_BEGAN, 1, 0, 0);  // A in slot 0
  pad.OnTouchEvent(tbx::IET_TOUCHPAD_BEGAN, 2, 0, 0);  // B in slot 1
  pad.OnTouchEvent(tbx::IET_TOUCHPAD_ENDED, 1, 3, 4);
  EXPECT_EQ(pad.GetActiveTouchCount(), 1);
  EXPECT_EQ(pad.GetSlot(0), 1);
  EXPECT_EQ(pad.GetSlot(1), 0);
  EXPECT_EQ(pad.GetActiveTouch(0)->GetId(), 2);
  // The ended touch keeps its id and positions.
  ASSERT_NE(pad.FindTouch(1), nullptr);
  // The ENDED event brings a position of its own, (3, 4), and this is stored before the touch
  // stops being active.
  EXPECT_EQ(pad.FindTouch(1)->GetCurrentPosition().y, 4);
  // The new touch takes place 1 in the order, which names slot 0. That overwrites the ended touch,
  // so looking up id 1 finds nothing from here on. Pointers to an ended touch are therefore good
  // just until its slot is taken again.
  pad.OnTouchEvent(tbx::IET_TOUCHPAD_BEGAN, 3, 9, 9);
  EXPECT_EQ(pad.GetSlot(1), 0);
  EXPECT_EQ(pad.GetActiveTouch(1)->GetId(), 3);
  EXPECT_EQ(pad.FindTouch(1), nullptr);
}

TEST(Keyboard, ModifiersDescribeTheStateAfterTheEvent) {
  InputWorld world;
  tbx::Keyboard* keys = world.input()->GetKeyboard(0);
  // Key 99 contributes modifier bit 4 and key 95 bit 2. The first event already carries 4 and the
  // second carries 6, so a modifier key counts itself in its own press event.
  keys->SendKeyEvent(99, true);
  keys->SendKeyEvent(95, true, 42);
  keys->SendKeyEvent(10, true);
  world.Dispatch();
  ASSERT_EQ(world.recorder.records.size(), 3u);
  const auto& alt = world.recorder.records[1].as<tbx::KeyboardEvent>();
  EXPECT_EQ(alt.mKeyCode, 95);
  EXPECT_EQ(alt.mModifiers, 6);
  EXPECT_EQ(alt.mValue, 42);
  EXPECT_EQ(alt.mDevice, keys);
  const auto& a = world.recorder.records[2].as<tbx::KeyboardEvent>();
  // The character comes from the key code alone: it stays a small 'a' although modifier bits are
  // set.
  EXPECT_EQ(a.mChar, 'a');
  EXPECT_EQ(a.mModifiers, 6);
  EXPECT_EQ(world.recorder.records[0].as<tbx::KeyboardEvent>().mModifiers, 4);
  EXPECT_TRUE(keys->IsKeyDown(95));
  EXPECT_TRUE(keys->WasKeyPressed(10));
}

TEST(Mouse, ButtonAndWheelEventsCarryTheLastDeliveredPosition) {
  InputWorld world;
  tbx::Mouse* mouse = world.input()->GetMouse(0);
  // The fractions are cut off, so 30.7 becomes 30 and not 31. The button and wheel events that
  // follow are given no position; they take theirs from this move, even though all four are queued
  // before anything is delivered.
  mouse->SendMovedEvent(30.7f, 40.2f, 0);
  mouse->SendButtonEvent(0, true);
  mouse->SendWheelEvent(-1.0f);
  mouse->SendButtonEvent(-1, true);  // no button: ignored by the mouse, seen by receivers
  world.Dispatch();
  ASSERT_EQ(world.recorder.records.size(), 4u);
  const auto& moved = world.recorder.records[0].as<tbx::MouseEvent>();
  EXPECT_EQ(moved.mPosition.x, 30);
  // A move concerns no button, which is written as -1.
  EXPECT_EQ(moved.mButton, -1);
  const auto& down = world.recorder.records[1].as<tbx::MouseEvent>();
  EXPECT_EQ(down.mPosition.x, 30);
  EXPECT_EQ(down.mPosition.y, 40);
  const auto& wheel = world.recorder.records[2].as<tbx::MouseEvent>();
  EXPECT_EQ(wheel.mPosition.y, 40);
  EXPECT_EQ(wheel.mWheelDelta, -1.0f);
  EXPECT_TRUE(mouse->GetButton(0).IsDown());
  EXPECT_EQ(mouse->GetWheel(), -1.0f);
  EXPECT_TRUE(mouse->GetCursor(0).IsInside());

  // Until this update the wheel value and the press stay readable. The reset sets the wheel to 0,
  // forgets the press and makes the current cursor position the previous one.
  world.input()->Update();  // the mouse changed: reset
  EXPECT_EQ(mouse->GetWheel(), 0.0f);
  EXPECT_FALSE(mouse->GetButton(0).WasPressed());
  EXPECT_EQ(mouse->GetCursor(0).GetPreviousPosition().x, 30);
}

// The events are built by hand and sent straight to the event manager, going round the Send
// methods of the device and their own index checks. What is tested is the check made on delivery.
// The pad has 4 cursors, 1 touch pad and no sticks, so cursor 3 passes and cursor 4 does not.
TEST(Gamepad, EventsNamingPrimitivesTheDeviceLacksAreDropped) {
  InputWorld world;
  tbx::IPhoneController pad;
  struct Case {
    const char* name;
    // The function receives the base type and casts it down to the event it expects, so the type
    // in the same row must lead the switch below to build exactly that class.
    std::function<void(tbx::InputEvent&)> fill;
    uint16_t type;
    bool delivered;
  };
  auto cursor = [](int index) {
    return [index](tbx::InputEvent& e) { static_cast<tbx::GamepadCursorEvent&>(e).mCursorIndex = index; };
  };
  auto stick = [](int index) {
    return [index](tbx::InputEvent& e) { static_cast<tbx::SensorEvent&>(e).mSensorIndex = index; };
  };
  auto touch = [](int padIndex) {
    return [padIndex](tbx::InputEvent& e) {
      static_cast<tbx::TouchEvent&>(e).mPadIndex = padIndex;
      static_cast<tbx::TouchEvent&>(e).mTouchId = 5;
    };
  };
  auto button = [](int index) {
    return [index](tbx::InputEvent& e) { static_cast<tbx::GamepadEvent&>(e).mButton = index; };
  };
  // Buttons follow another rule than the other primitives: an event for button 1000 or -3 still
  // reaches the receivers, whereas a bad cursor, stick or touch pad index stops the event.
  const Case cases[] = {
      {"cursor 3 in", cursor(3), tbx::IET_GAMEPAD_CURSOR_IN, true},
      {"cursor 4 moved", cursor(4), tbx::IET_GAMEPAD_CURSOR_MOVED, false},
      {"cursor -1 out", cursor(-1), tbx::IET_GAMEPAD_CURSOR_OUT, false},
      {"stick 0 on a pad without sticks", stick(0), tbx::IET_GAMEPAD_SENSOR_STICK_CHANGED, false},
      {"touch pad 1", touch(1), tbx::IET_TOUCHPAD_BEGAN, false},
      {"touch pad -5", touch(-5), tbx::IET_TOUCHPAD_BEGAN, false},
      {"touch pad 0", touch(0), tbx::IET_TOUCHPAD_BEGAN, true},
      {"button 1000", button(1000), tbx::IET_GAMEPAD_BUTTON_PRESSED, true},
      {"button -3", button(-3), tbx::IET_GAMEPAD_BUTTON_PRESSED, true},
      {"accelerometer", [](tbx::InputEvent&) {}, tbx::IET_GAMEPAD_SENSOR_ACCELEROMETER_CHANGED, true},
  };
  for (const Case& c : cases) {
    // The storage is large enough for any event and is cleared for every case. A type added to the
    // table without its own label in the switch falls to GamepadEvent, which would not match a
    // function that casts to something else.
    unsigned char storage[tbx::CoreEvent::MAX_SIZE] = {};
    tbx::InputEvent* event = nullptr;
    switch (c.type) {
      case tbx::IET_GAMEPAD_CURSOR_IN:
      case tbx::IET_GAMEPAD_CURSOR_MOVED:
      case tbx::IET_GAMEPAD_CURSOR_OUT:
        event = new (storage) tbx::GamepadCursorEvent(c.type);
        break;
      case tbx::IET_GAMEPAD_SENSOR_STICK_CHANGED:
      case tbx::IET_GAMEPAD_SENSOR_ACCELEROMETER_CHANGED:
        event = new (storage) tbx::SensorEvent(c.type);
        break;
      case tbx::IET_TOUCHPAD_BEGAN:
        event = new (storage) tbx::TouchEvent(c.type);
        break;
      default:
        event = new (storage) tbx::GamepadEvent(c.type);
        break;
    }
    // The device must be set before sending, as its primitive counts decide whether the event is
    // dropped.
    event->mDevice = &pad;
    c.fill(*event);
    // Clearing the records makes the count belong to one case. SendEvent delivers at once, so no
    // Dispatch is needed before the check.
    world.recorder.records.clear();
    world.events()->SendEvent(*event);
    EXPECT_EQ(world.recorder.records.size(), c.delivered ? 1u : 0u) << c.name;
  }
  // The pad is shared by all cases, so its final state shows that the accepted events were
  // applied: cursor 3 was entered, and of the three touch events, all with id 5, one started a
  // touch.
  EXPECT_TRUE(pad.GetCursor(3).IsInside());
  EXPECT_EQ(pad.GetTouchPad(0).GetActiveTouchCount(), 1);
}

// The controller has 17 buttons and 3 sticks, so 16 and 2 are the last valid indices. Of the eight
// calls three produce an event. Button 17 is refused here by the sender, though a hand-made event
// with a bad button number would be delivered.
TEST(Gamepad, SendersCheckTheirIndices) {
  InputWorld world;
  tbx::XboxController pad;
  pad.SendButtonEvent(16, true);
  pad.SendButtonEvent(17, true);
  pad.SendButtonEvent(-1, true);
  pad.SendStickEvent(2, 0.5f, -0.5f);
  pad.SendStickEvent(3, 0.5f, -0.5f);
  pad.SendCursorMovedEvent(0, 1, 1);  // no cursors
  pad.SendTouchEvent(0, tbx::IET_TOUCHPAD_BEGAN, 1, 0, 0, 0);
  pad.SendGyroscopeEvent(1.0f, 2.0f, 3.0f);
  world.Dispatch();
  EXPECT_EQ(world.recorder.Types(),
            (std::vector<uint16_t>{tbx::IET_GAMEPAD_BUTTON_PRESSED, tbx::IET_GAMEPAD_SENSOR_STICK_CHANGED,
                                   tbx::IET_GAMEPAD_SENSOR_GYROSCOPE_CHANGED}));
  EXPECT_TRUE(pad.GetButton(16).IsDown());
  EXPECT_EQ(pad.GetStick(2).GetDirection(), 3);
  EXPECT_EQ(pad.GetGyroscope()[2], 3.0f);
}

TEST(InputDevice, UpdateVisitsOnlyMarkedDevicesOnce) {
  InputWorld world;
  // Counts the calls and then passes them on to the keyboard, so the normal reset still takes
  // place.
  struct Counting : tbx::Keyboard {
    void Update() override {
      ++updates;
      tbx::Keyboard::Update();
    }
    int updates = 0;
  } keyboard;
  // A button change puts the device on the manager's list of devices to update. The list is
  // emptied by each update, which is why the second one below leaves the counter at 1.
  keyboard.SetButton(3, true);
  keyboard.SetButton(3, true);  // marks again, still one entry
  world.input()->Update();
  EXPECT_EQ(keyboard.updates, 1);
  world.input()->Update();
  EXPECT_EQ(keyboard.updates, 1);
  keyboard.SetStick(0, 1, 1);  // sticks do not mark (and this one does not exist)
  world.input()->Update();
  EXPECT_EQ(keyboard.updates, 1);
}

// An index outside the array is reported and answered with the last element. This holds for
// negative indices too: with 4 buttons, both 4 and -1 give element 3. No InputWorld is made, so
// the check works without a manager.
TEST(InputDevice, OutOfRangeIndicesArePrintedOncePerPrimitiveTypeAndStayInside) {
  tbx::IPhoneController pad;
  tbx::Keyboard keyboard;
  std::string text = tbx_test::CaptureConsole([&] {
    EXPECT_EQ(&pad.GetButtons()[4], &pad.GetButtons()[3]);
    EXPECT_EQ(&pad.GetButtons()[-1], &pad.GetButtons()[3]);
    pad.GetCursors()[9];
    pad.GetTouchPads()[1];
    // An empty array has no last element; a scratch one answers.
    tbx::AnalogicStick& scratch = keyboard.GetSticks()[0];
    EXPECT_EQ(scratch.GetX(), 0.0f);
    // This second bad stick access must add no line, since index 0 of the empty array has already
    // reported for AnalogicStick.
    keyboard.GetSticks()[5];
  });
  const char* kinds[] = {"SimpleButton", "AnalogicStick", "Cursor", "TouchPad"};
  for (const char* kind : kinds) {
    const std::string line = std::string("tbx/include/tbx/input/inputDevice(242): ") +
                             "tbx::InputDevice::InputPrimitiveArray<struct tbx::" + kind +
                             ">::operator [] - idx >= mNum\n";
    // Finds the first occurrence and then searches again one character later, so a repeated report
    // for the same primitive type fails the test.
    const size_t first = text.find(line);
    EXPECT_NE(first, std::string::npos) << kind;
    EXPECT_EQ(text.find(line, first + 1), std::string::npos) << kind;
  }
}

// A failed assertion is logged and the call returns, which lets one test provoke several in a row
// and look for their texts afterwards.
TEST(InputDevice, AssertionTexts) {
  InputWorld world;
  tbx_test::LogCapture capture;
  // This touch was never begun, so it has no id and asking for its position fails the first check.
  tbx::Touch unused;
  unused.GetCurrentPosition();
  tbx::TouchPad pad;
  pad.OnTouchEvent(tbx::IET_TOUCHPAD_BEGAN, 1, 0, 0);
  const tbx::Touch* touch = pad.FindTouch(1);
  // After the begin there is a start position and no move, so 0 is the one valid index and 2 is
  // outside.
  touch->GetPosition(2);
  pad.GetActiveTouch(1);
  EXPECT_TRUE(capture.AssertLogged("mTouchId != UNDEFINED_TOUCH_ID"));
  EXPECT_TRUE(capture.AssertLogged("index >= 0 && index < (int)mPoints.size() + 1"));
  EXPECT_TRUE(capture.AssertLogged("index < mActiveTouchCount"));
  // This loop has to stay ahead of the manager part, whose assertions come from another source
  // file and would not contain this path.
  for (const auto& record : capture.Asserts()) EXPECT_THAT(record.text, HasSubstr("source/input/inputDevice"));

  tbx::InputManager* other = world.input();
  // A device of another manager (an address that is only compared, never
  // used) is reported by every lookup and by marking.
  alignas(tbx::InputManager) static unsigned char elsewhere[sizeof(tbx::InputManager)];
  tbx::Keyboard stray;
  stray.SetInputManager(reinterpret_cast<tbx::InputManager*>(elsewhere));
  // The lookup reports the foreign device and then still answers 0, so a caller cannot tell the
  // failure from the index.
  EXPECT_EQ(other->GetKeyboardIndex(&stray), 0);
  EXPECT_TRUE(capture.AssertLogged("inputDevice->GetInputManager() == this"));
  other->AddUpdatedDevice(&stray);
  EXPECT_TRUE(capture.AssertLogged("device->GetInputManager() == this"));
  other->Update();  // the stray device was inserted all the same and is reset
  // 42 is no known gamepad kind. The lookup then gives null, and the failure is logged with the
  // name of the manager's SDL source.
  other->SetGamepadKind(42);
  EXPECT_EQ(other->GetGamepad(0), nullptr);
  EXPECT_TRUE(capture.AssertLogged("inputManager_sdl"));
}
