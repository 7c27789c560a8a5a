// Input devices: primitives, the device kinds and their type records, the
// event senders and the rules by which each device applies its events.
#include "tbx/input/inputDevice.h"

#include <cstring>
#include <iterator>

#include "tbx/app/app.h"
#include "tbx/core/assert.h"
#include "tbx/debug/console.h"
#include "tbx/input/inputManager.h"

namespace tbx {

// ---------------------------------------------------------------------------
// Type records

namespace {

constexpr uint32_t kMarker = InputDeviceType::MARKER;

constexpr InputDeviceType kInputDeviceType{kMarker, nullptr, "InputDevice"};
constexpr InputDeviceType kKeyboardType{kMarker, &kInputDeviceType, "Keyboard"};
constexpr InputDeviceType kMouseType{kMarker, &kInputDeviceType, "Mouse"};
constexpr InputDeviceType kGamepadType{kMarker, &kInputDeviceType, "Gamepad"};
constexpr InputDeviceType kPs3Type{kMarker, &kGamepadType, "Ps3Controller"};
constexpr InputDeviceType kXboxType{kMarker, &kGamepadType, "XboxController"};
constexpr InputDeviceType kOpenKodeType{kMarker, &kGamepadType, "OpenKodeController"};
constexpr InputDeviceType kWiiExtensionType{kMarker, &kGamepadType, "WiiExtension"};
constexpr InputDeviceType kWiiRemoteType{kMarker, &kGamepadType, "WiiRemote"};
constexpr InputDeviceType kDsType{kMarker, &kGamepadType, "DsController"};
constexpr InputDeviceType kIPhoneType{kMarker, &kGamepadType, "IPhoneController"};
constexpr InputDeviceType kAndroidType{kMarker, &kGamepadType, "AndroidGenericController"};
constexpr InputDeviceType kOspType{kMarker, &kGamepadType, "OspController"};
constexpr InputDeviceType kGameCubeType{kMarker, &kGamepadType, "GameCubeController"};
constexpr InputDeviceType kPlaybookType{kMarker, &kGamepadType, "PlaybookController"};
constexpr InputDeviceType kSdlType{kMarker, &kGamepadType, "SdlController"};
constexpr InputDeviceType kCtrType{kMarker, &kGamepadType, "CTRController"};
constexpr InputDeviceType kPsp2Type{kMarker, &kGamepadType, "PSP2Controller"};
constexpr InputDeviceType kDuoType{kMarker, &kGamepadType, "DuoController"};
constexpr InputDeviceType kNunchukType{kMarker, &kWiiExtensionType, "WiiNunchuk"};
constexpr InputDeviceType kClassicType{kMarker, &kWiiExtensionType, "WiiClassicController"};

constexpr const InputDeviceType* kAllTypes[] = {
    &kInputDeviceType, &kKeyboardType, &kMouseType,     &kGamepadType,  &kPs3Type,      &kXboxType,
    &kOpenKodeType,    &kWiiExtensionType, &kWiiRemoteType, &kDsType,   &kIPhoneType,   &kAndroidType,
    &kOspType,         &kGameCubeType, &kPlaybookType,  &kSdlType,      &kCtrType,      &kPsp2Type,
    &kDuoType,         &kNunchukType,  &kClassicType,
};

// Key codes whose character is not 0; see the key table of the input manager.
void FillCharacters(std::array<uint16_t, Keyboard::KEY_COUNT>& characters) {
  for (int i = 0; i < 10; ++i) characters[i] = static_cast<uint16_t>('0' + i);
  for (int i = 0; i < 26; ++i) characters[10 + i] = static_cast<uint16_t>('a' + i);
  for (int i = 0; i < 10; ++i) characters[56 + i] = static_cast<uint16_t>('0' + i);
  const struct {
    int key;
    char character;
  } singles[] = {{66, '+'}, {67, '-'}, {68, '/'}, {69, '*'}, {71, '.'}, {73, ' '},
                 {74, '+'}, {75, '-'}, {76, '.'}, {77, '/'}, {78, '#'}, {79, '='}};
  for (const auto& single : singles) characters[single.key] = static_cast<uint16_t>(single.character);
}

}  // namespace

const InputDeviceType* const* GetInputDeviceTypes(int& count) {
  count = static_cast<int>(std::size(kAllTypes));
  return kAllTypes;
}

const InputDeviceType* FindInputDeviceType(const char* name) {
  if (name == nullptr) return nullptr;
  for (const InputDeviceType* type : kAllTypes)
    if (std::strcmp(type->name, name) == 0) return type;
  return nullptr;
}

void ReportPrimitiveIndex(const char* operation, std::atomic<bool>& reported) {
  if (reported.exchange(true)) return;
  Console::PrintLine("%s(%d): %s - %s", "tbx/include/tbx/input/inputDevice", 242, operation, "idx >= mNum");
}

// ---------------------------------------------------------------------------
// Primitives

void SimpleButton::SetDown(bool down) {
  if (down == IsDown()) return;
  if (down) {
    const uint16_t count = mState & COUNT_MASK;
    mState = static_cast<uint16_t>((mState & ~COUNT_MASK) | DOWN | (count < COUNT_MASK ? count + 1 : count));
  } else {
    mState = static_cast<uint16_t>(mState & ~DOWN);
  }
}

int AnalogicStick::GetDirection() const {
  if (mX > THRESHOLD) {
    if (mY > THRESHOLD) return 1;
    if (mY < -THRESHOLD) return 3;
    return 2;
  }
  if (mX < -THRESHOLD) {
    if (mY > THRESHOLD) return 7;
    if (mY < -THRESHOLD) return 5;
    return 6;
  }
  if (mY > THRESHOLD) return 0;
  if (mY < -THRESHOLD) return 4;
  return -1;
}

void Cursor::Set(bool inside, int16_t x, int16_t y) {
  mFlags = static_cast<uint8_t>(inside ? (mFlags | 1) : (mFlags & ~1));
  mPosition = Point16(x, y);
}

void Cursor::Update() {
  mFlags = IsInside() ? 3 : 0;
  mPrevious = mPosition;
}

void Touch::PointBuffer::push_back(Point16 point) {
  if (mCount < MAX_POINTS) {
    mPoints[(mFirst + mCount) % MAX_POINTS] = point;
    ++mCount;
  } else {
    mPoints[mFirst] = point;
    mFirst = (mFirst + 1) % MAX_POINTS;
  }
}

Point16 Touch::GetStartPosition() const {
  TBX_ASSERT(mTouchId != UNDEFINED_TOUCH_ID);
  return mStart;
}

Point16 Touch::GetCurrentPosition() const {
  TBX_ASSERT(mTouchId != UNDEFINED_TOUCH_ID);
  return mPoints.empty() ? mStart : mPoints.back();
}

Point16 Touch::GetPosition(int index) const {
  TBX_ASSERT(mTouchId != UNDEFINED_TOUCH_ID);
  TBX_ASSERT(index >= 0 && index < (int)mPoints.size() + 1);
  if (index <= 0) return mStart;
  if (index > mPoints.size()) return mPoints.empty() ? mStart : mPoints.back();
  return mPoints[index - 1];
}

int Touch::GetPositionCount() const {
  TBX_ASSERT(mTouchId != UNDEFINED_TOUCH_ID);
  return mPoints.size() + 1;
}

TouchPad::TouchPad() {
  for (int32_t i = 0; i < MAX_TOUCHES; ++i) mOrder[i] = i;
}

const Touch* TouchPad::GetActiveTouch(int index) const {
  TBX_ASSERT(index < mActiveTouchCount);
  if (index < 0) index = 0;
  if (index >= MAX_TOUCHES) index = MAX_TOUCHES - 1;
  return &mTouches[mOrder[index]];
}

const Touch* TouchPad::FindTouch(int32_t id) const {
  for (int32_t slot : mOrder)
    if (mTouches[slot].mTouchId == id) return &mTouches[slot];
  return nullptr;
}

bool TouchPad::OnTouchEvent(int type, int32_t id, int16_t x, int16_t y) {
  if (type == IET_TOUCHPAD_BEGAN) {
    if (mActiveTouchCount >= MAX_TOUCHES) return false;
    Touch& touch = mTouches[mOrder[mActiveTouchCount]];
    touch.mTouchId = id;
    touch.mStart = Point16(x, y);
    touch.mPoints.clear();
    ++mActiveTouchCount;
    return true;
  }
  for (int32_t i = 0; i < mActiveTouchCount; ++i) {
    const int32_t slot = mOrder[i];
    if (mTouches[slot].mTouchId != id) continue;
    mTouches[slot].mPoints.push_back(Point16(x, y));
    if (type == IET_TOUCHPAD_ENDED) {
      mOrder[i] = mOrder[mActiveTouchCount - 1];
      mOrder[mActiveTouchCount - 1] = slot;
      --mActiveTouchCount;
    }
    return true;
  }
  return false;
}

Point16 ToEventPosition(float x, float y, int flags) {
  if (flags & 1) {
    if (App* app = GetApp()) return app->ToWindowPosition(PointF(x, y), (flags & 2) == 0);
  }
  return Point16(static_cast<int16_t>(static_cast<int32_t>(x)), static_cast<int16_t>(static_cast<int32_t>(y)));
}

void TouchPad::SendEvent(InputDevice* device, int32_t padIndex, int type, int32_t id, float x, float y,
                         int flags) {
  EventManager* events = GetEventManager();
  if (events == nullptr) return;
  TouchEvent event(static_cast<uint16_t>(type));
  event.mDevice = device;
  event.mPadIndex = padIndex;
  event.mTouchId = id;
  event.mPosition = ToEventPosition(x, y, flags);
  events->PostEvent(event);
}

// ---------------------------------------------------------------------------
// The device base

InputDevice::~InputDevice() = default;

const InputDeviceType& InputDevice::GetType() const { return kInputDeviceType; }

void InputDevice::Update() {
  for (uint32_t i = 0; i < mButtons.mNum; ++i) mButtons.mData[i].Reset();
  for (uint32_t i = 0; i < mCursors.mNum; ++i) mCursors.mData[i].Update();
}

bool InputDevice::UpdateFromEvent(InputEvent&) { return true; }

InputManager* InputDevice::GetInputManager() const {
  return mInputManager ? mInputManager : tbx::GetInputManager();
}

void InputDevice::MarkUpdated() {
  if (InputManager* manager = GetInputManager()) manager->AddUpdatedDevice(this);
}

void InputDevice::SetButton(int index, bool down) {
  if (static_cast<uint32_t>(index) >= mButtons.mNum) return;
  mButtons.mData[index].SetDown(down);
  MarkUpdated();
}

bool InputDevice::SetCursor(int index, bool inside, int16_t x, int16_t y) {
  if (static_cast<uint32_t>(index) >= mCursors.mNum) return false;
  mCursors.mData[index].Set(inside, x, y);
  MarkUpdated();
  return true;
}

bool InputDevice::SetStick(int index, float x, float y) {
  if (static_cast<uint32_t>(index) >= mSticks.mNum) return false;
  mSticks.mData[index].Set(x, y);
  return true;
}

namespace {

void Post(const CoreEvent& event) {
  if (EventManager* events = GetEventManager()) events->PostEvent(event);
}

}  // namespace

void InputDevice::SendButtonEvent(int button, bool down) {
  if (button < 0 || static_cast<uint32_t>(button) >= mButtons.mNum) return;
  GamepadEvent event(down ? IET_GAMEPAD_BUTTON_PRESSED : IET_GAMEPAD_BUTTON_RELEASED);
  event.mDevice = this;
  event.mButton = button;
  Post(event);
}

void InputDevice::SendCursorMovedEvent(int index, int16_t x, int16_t y) {
  if (index < 0 || static_cast<uint32_t>(index) >= mCursors.mNum) return;
  GamepadCursorEvent event(IET_GAMEPAD_CURSOR_MOVED);
  event.mDevice = this;
  event.mCursorIndex = index;
  event.mPosition = Point16(x, y);
  Post(event);
}

void InputDevice::SendCursorInOutEvent(int index, bool in, int16_t x, int16_t y) {
  if (index < 0 || static_cast<uint32_t>(index) >= mCursors.mNum) return;
  GamepadCursorEvent event(in ? IET_GAMEPAD_CURSOR_IN : IET_GAMEPAD_CURSOR_OUT);
  event.mDevice = this;
  event.mCursorIndex = index;
  // An OUT event takes the cursor's position when it is applied.
  event.mPosition = in ? Point16(x, y) : Point16(0, 0);
  Post(event);
}

void InputDevice::SendStickEvent(int index, float x, float y) {
  if (static_cast<uint32_t>(index) >= mSticks.mNum) return;
  SensorEvent event(IET_GAMEPAD_SENSOR_STICK_CHANGED);
  event.mDevice = this;
  event.mSensorIndex = index;
  event.mValues[0] = x;
  event.mValues[1] = y;
  event.mValues[2] = 0.0f;
  Post(event);
}

void InputDevice::SendAccelerometerEvent(float x, float y, float z) {
  SendSensorEvent(IET_GAMEPAD_SENSOR_ACCELEROMETER_CHANGED, x, y, z);
}

void InputDevice::SendGyroscopeEvent(float x, float y, float z) {
  SendSensorEvent(IET_GAMEPAD_SENSOR_GYROSCOPE_CHANGED, x, y, z);
}

void InputDevice::SendSensorEvent(int type, float x, float y, float z) {
  SensorEvent event(static_cast<uint16_t>(type));
  event.mDevice = this;
  event.mValues[0] = x;
  event.mValues[1] = y;
  event.mValues[2] = z;
  Post(event);
}

void InputDevice::SendTouchEvent(int pad, int type, int32_t id, float x, float y, int flags) {
  if (static_cast<uint32_t>(pad) >= mTouchPads.mNum) return;
  TouchPad::SendEvent(this, pad, type, id, x, y, flags);
}

bool InputDevice::ApplyGamepadEvent(InputEvent& event) {
  switch (event.mType) {
    case IET_GAMEPAD_BUTTON_PRESSED:
    case IET_GAMEPAD_BUTTON_RELEASED:
      SetButton(static_cast<GamepadEvent&>(event).mButton, event.mType == IET_GAMEPAD_BUTTON_PRESSED);
      return true;
    case IET_GAMEPAD_CURSOR_IN:
    case IET_GAMEPAD_CURSOR_MOVED:
    case IET_GAMEPAD_CURSOR_OUT: {
      // Events from outside (macros, a remote controller) may name any
      // cursor: one the device does not have is dropped.
      GamepadCursorEvent& cursor = static_cast<GamepadCursorEvent&>(event);
      const int index = cursor.mCursorIndex;
      if (static_cast<uint32_t>(index) >= mCursors.mNum) return false;
      if (event.mType == IET_GAMEPAD_CURSOR_OUT) cursor.mPosition = mCursors.mData[index].GetPosition();
      return SetCursor(index, event.mType != IET_GAMEPAD_CURSOR_OUT, cursor.mPosition.x, cursor.mPosition.y);
    }
    case IET_GAMEPAD_SENSOR_STICK_CHANGED: {
      const SensorEvent& sensor = static_cast<SensorEvent&>(event);
      return SetStick(sensor.mSensorIndex, sensor.mValues[0], sensor.mValues[1]);
    }
    case IET_GAMEPAD_SENSOR_ACCELEROMETER_CHANGED:
      std::memcpy(mAccelerometer, static_cast<SensorEvent&>(event).mValues, sizeof(mAccelerometer));
      return true;
    case IET_GAMEPAD_SENSOR_GYROSCOPE_CHANGED:
      std::memcpy(mGyroscope, static_cast<SensorEvent&>(event).mValues, sizeof(mGyroscope));
      return true;
    case IET_TOUCHPAD_BEGAN:
    case IET_TOUCHPAD_MOVED:
    case IET_TOUCHPAD_ENDED: {
      const TouchEvent& touch = static_cast<TouchEvent&>(event);
      if (static_cast<uint32_t>(touch.mPadIndex) >= mTouchPads.mNum) return false;
      return mTouchPads.mData[touch.mPadIndex].OnTouchEvent(event.mType, touch.mTouchId, touch.mPosition.x,
                                                             touch.mPosition.y);
    }
    default:
      return true;
  }
}

// ---------------------------------------------------------------------------
// Keyboard and mouse

Keyboard::Keyboard() { FillCharacters(mCharacters); }

const InputDeviceType& Keyboard::GetType() const { return kKeyboardType; }

uint16_t Keyboard::GetCharacter(int key) const {
  return static_cast<unsigned>(key) < KEY_COUNT ? mCharacters[key] : 0;
}

bool Keyboard::UpdateFromEvent(InputEvent& event) {
  if (event.mType != IET_KEY_PRESSED && event.mType != IET_KEY_RELEASED) return InputDevice::UpdateFromEvent(event);
  KeyboardEvent& key = static_cast<KeyboardEvent&>(event);
  SetButton(key.mKeyCode, event.mType == IET_KEY_PRESSED);
  int32_t modifiers = 0;
  if (IsKeyDown(93) || IsKeyDown(94)) modifiers |= 1;
  if (IsKeyDown(95) || IsKeyDown(96)) modifiers |= 2;
  if (IsKeyDown(99) || IsKeyDown(100)) modifiers |= 4;
  key.mModifiers = modifiers;
  return true;
}

void Keyboard::SendKeyEvent(int key, bool down, int32_t value) {
  KeyboardEvent event(down ? IET_KEY_PRESSED : IET_KEY_RELEASED);
  event.mDevice = this;
  event.mChar = GetCharacter(key);
  event.mKeyCode = key;
  event.mValue = value;
  Post(event);
}

const InputDeviceType& Mouse::GetType() const { return kMouseType; }

void Mouse::Update() {
  InputDevice::Update();
  mWheel = 0.0f;
}

void Mouse::AddWheel(float delta) {
  mWheel += delta;
  MarkUpdated();
}

bool Mouse::UpdateFromEvent(InputEvent& event) {
  if (event.mType < IET_MOUSE_BTN_DOWN || event.mType > IET_MOUSE_WHEEL) return InputDevice::UpdateFromEvent(event);
  MouseEvent& mouse = static_cast<MouseEvent&>(event);
  switch (event.mType) {
    case IET_MOUSE_MOVED:
      SetCursor(0, true, mouse.mPosition.x, mouse.mPosition.y);
      return true;
    case IET_MOUSE_WHEEL:
      AddWheel(mouse.mWheelDelta);
      break;
    default:
      SetButton(mouse.mButton, event.mType == IET_MOUSE_BTN_DOWN);
      break;
  }
  mouse.mPosition = mCursors[0].GetPosition();
  return true;
}

void Mouse::SendButtonEvent(int button, bool down) {
  MouseEvent event(down ? IET_MOUSE_BTN_DOWN : IET_MOUSE_BTN_UP);
  event.mDevice = this;
  event.mButton = button;
  event.mPosition = Point16(0, 0);  // filled when applied
  Post(event);
}

void Mouse::SendMovedEvent(float x, float y, int flags) {
  MouseEvent event(IET_MOUSE_MOVED);
  event.mDevice = this;
  event.mPosition = ToEventPosition(x, y, flags);
  Post(event);
}

void Mouse::SendWheelEvent(float delta) {
  MouseEvent event(IET_MOUSE_WHEEL);
  event.mDevice = this;
  event.mWheelDelta = delta;
  event.mPosition = Point16(0, 0);  // filled when applied
  Post(event);
}

// ---------------------------------------------------------------------------
// Gamepads

const InputDeviceType& Gamepad::GetType() const { return kGamepadType; }
bool Gamepad::UpdateFromEvent(InputEvent& event) { return ApplyGamepadEvent(event); }

const InputDeviceType& XboxController::GetType() const { return kXboxType; }
const InputDeviceType& Ps3Controller::GetType() const { return kPs3Type; }
const InputDeviceType& WiiExtension::GetType() const { return kWiiExtensionType; }
const InputDeviceType& WiiClassicController::GetType() const { return kClassicType; }
const InputDeviceType& WiiNunchuk::GetType() const { return kNunchukType; }
const InputDeviceType& DsController::GetType() const { return kDsType; }
const InputDeviceType& IPhoneController::GetType() const { return kIPhoneType; }
const InputDeviceType& OpenKodeController::GetType() const { return kOpenKodeType; }
const InputDeviceType& GameCubeController::GetType() const { return kGameCubeType; }
const InputDeviceType& PSP2Controller::GetType() const { return kPsp2Type; }
const InputDeviceType& SdlController::GetType() const { return kSdlType; }

WiiRemote::WiiRemote() {
  mClassic.SetRemote(this);
  mNunchuk.SetRemote(this);
}

const InputDeviceType& WiiRemote::GetType() const { return kWiiRemoteType; }

InputDevice* WiiRemote::GetExtension() {
  if (mExtensionKind == 1) return &mNunchuk;
  if (mExtensionKind == 2) return &mClassic;
  return nullptr;
}

}  // namespace tbx
