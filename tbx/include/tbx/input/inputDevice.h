// The framework's input devices: keyboards, mice and gamepads built from
// fixed sets of primitives (buttons, sticks, cursors, touch pads) and motion
// sensors. Devices post input events; when the event manager delivers one it
// first hands it back to its device, which applies it to its state and may
// drop it. Every change marks the device with its input manager, which resets
// the per-frame state at the start of the next frame.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "tbx/core/event.h"
#include "tbx/core/point.h"

namespace tbx {

class InputManager;

// Run-time type record of a device kind; one constant record per kind.
struct InputDeviceType {
  static constexpr uint32_t MARKER = 0x72747469;  // "ittr" in memory order

  uint32_t marker;
  const InputDeviceType* parent;  // null for the root
  const char* name;
};

// Every record, the five kinds without a device class included.
const InputDeviceType* const* GetInputDeviceTypes(int& count);
// The record of that name, or null.
const InputDeviceType* FindInputDeviceType(const char* name);

// A button: bit 15 down now, bit 14 down at the last reset, bits 0-13 the
// presses since then; and a pressure value.
class SimpleButton {
 public:
  static constexpr uint16_t DOWN = 0x8000;
  static constexpr uint16_t DOWN_AT_RESET = 0x4000;
  static constexpr uint16_t COUNT_MASK = 0x3FFF;

  bool IsDown() const { return (mState & DOWN) != 0; }
  bool IsUp() const { return !IsDown(); }
  int GetPressCount() const { return mState & COUNT_MASK; }
  int GetReleaseCount() const {
    return GetPressCount() - (IsDown() ? 1 : 0) + ((mState & DOWN_AT_RESET) ? 1 : 0);
  }
  bool WasPressed() const { return GetPressCount() > 0 && (mState & DOWN_AT_RESET) == 0; }
  bool WasReleased() const { return GetReleaseCount() > 0 && (mState & DOWN_AT_RESET) != 0; }
  void Reset() { mState = IsDown() ? (DOWN | DOWN_AT_RESET) : 0; }
  // Nothing when the state is already `down`. The count stops at its largest
  // value instead of running into bit 14.
  void SetDown(bool down);
  uint16_t GetAnalog() const { return mAnalog; }
  void SetAnalog(uint16_t value) { mAnalog = value; }
  uint16_t GetState() const { return mState; }

 private:
  uint16_t mState = 0;
  uint16_t mAnalog = 0;
};

class AnalogicStick {
 public:
  static constexpr float THRESHOLD = 0.1f;

  float GetX() const { return mX; }
  float GetY() const { return mY; }
  void Set(float x, float y) {
    mX = x;
    mY = y;
  }
  // Clockwise from 0 (up) to 7 (up-left); -1 while centred.
  int GetDirection() const;

 private:
  float mX = 0.0f;  // grows to the right
  float mY = 0.0f;  // grows upwards
};

class Cursor {
 public:
  bool IsInside() const { return (mFlags & 1) != 0; }
  bool WasInsideAtReset() const { return (mFlags & 2) != 0; }
  Point16 GetPosition() const { return mPosition; }
  Point16 GetPreviousPosition() const { return mPrevious; }
  void Set(bool inside, int16_t x, int16_t y);
  void Update();

 private:
  uint8_t mFlags = 0;
  Point16 mPrevious{0, 0};
  Point16 mPosition{0, 0};
};

// One tracked finger: where it came down and its last 60 positions.
class Touch {
 public:
  static constexpr int32_t UNDEFINED_TOUCH_ID = -1;
  static constexpr int32_t MAX_POINTS = 60;

  // Fixed circular buffer of the positions after the start.
  class PointBuffer {
   public:
    int32_t size() const { return mCount; }
    bool empty() const { return mCount == 0; }
    void clear() { mFirst = mCount = 0; }
    void push_back(Point16 point);
    // i-th oldest, 0 <= i < size().
    Point16 operator[](int32_t i) const { return mPoints[(mFirst + i) % MAX_POINTS]; }
    Point16 back() const { return (*this)[mCount - 1]; }

   private:
    std::array<Point16, MAX_POINTS> mPoints{};
    int32_t mFirst = 0;
    int32_t mCount = 0;
  };

  int32_t GetId() const { return mTouchId; }
  Point16 GetStartPosition() const;
  Point16 GetCurrentPosition() const;
  // 0 is the start position, i >= 1 the i-th oldest held position.
  Point16 GetPosition(int index) const;
  int GetPositionCount() const;

  int32_t mTouchId = UNDEFINED_TOUCH_ID;
  Point16 mStart{0, 0};
  PointBuffer mPoints;
};

class TouchPad {
 public:
  static constexpr int32_t MAX_TOUCHES = 10;

  TouchPad();

  int32_t GetActiveTouchCount() const { return mActiveTouchCount; }
  const Touch* GetActiveTouch(int index) const;
  // The first touch in the order array's order with that id, active or ended.
  const Touch* FindTouch(int32_t id) const;
  // Applies a began, moved or ended touch; false drops the event.
  bool OnTouchEvent(int type, int32_t id, int16_t x, int16_t y);
  static void SendEvent(InputDevice* device, int32_t padIndex, int type, int32_t id, float x, float y,
                        int flags);

  int32_t GetSlot(int orderIndex) const { return mOrder[orderIndex]; }

 private:
  std::array<int32_t, MAX_TOUCHES> mOrder;
  int32_t mActiveTouchCount = 0;
  std::array<Touch, MAX_TOUCHES> mTouches;
};

// Where a float position of a sender goes: flag bit 0 converts it through the
// application's window conversion (orientation applied unless bit 1 is set),
// otherwise it is truncated.
Point16 ToEventPosition(float x, float y, int flags);

class InputDevice {
 public:
  // A view over primitives that are members of the device.
  template <class T>
  class InputPrimitiveArray {
   public:
    uint32_t mNum = 0;
    T* mData = nullptr;

    void Set(uint32_t count, T* data) {
      mNum = count;
      mData = data;
    }
    uint32_t Size() const { return mNum; }
    // An index outside the array is reported once per primitive type and
    // answers the last element, or a scratch element when there is none.
    T& operator[](int idx) {
      if (static_cast<uint32_t>(idx) < mNum) return mData[idx];
      return OutOfRange();
    }
    const T& operator[](int idx) const { return const_cast<InputPrimitiveArray*>(this)->operator[](idx); }

   private:
    T& OutOfRange();
  };

  InputDevice() = default;
  InputDevice(const InputDevice&) = delete;
  InputDevice& operator=(const InputDevice&) = delete;
  virtual ~InputDevice();

  virtual const InputDeviceType& GetType() const;
  // The per-frame reset of buttons and cursors.
  virtual void Update();
  virtual InputDevice* GetExtension() { return nullptr; }
  // Applies the event to the device's state and may complete the event (a
  // position, the modifier bits); false drops the event.
  virtual bool UpdateFromEvent(InputEvent& event);

  InputManager* GetInputManager() const;
  void SetInputManager(InputManager* manager) { mInputManager = manager; }
  bool IsConnected() const { return mConnected; }
  void SetConnected(bool connected) { mConnected = connected; }

  InputPrimitiveArray<SimpleButton>& GetButtons() { return mButtons; }
  InputPrimitiveArray<AnalogicStick>& GetSticks() { return mSticks; }
  InputPrimitiveArray<Cursor>& GetCursors() { return mCursors; }
  InputPrimitiveArray<TouchPad>& GetTouchPads() { return mTouchPads; }
  uint32_t GetButtonCount() const { return mButtons.mNum; }
  uint32_t GetStickCount() const { return mSticks.mNum; }
  uint32_t GetCursorCount() const { return mCursors.mNum; }
  uint32_t GetTouchPadCount() const { return mTouchPads.mNum; }
  const SimpleButton& GetButton(int index) const { return mButtons[index]; }
  const AnalogicStick& GetStick(int index) const { return mSticks[index]; }
  const Cursor& GetCursor(int index) const { return mCursors[index]; }
  const TouchPad& GetTouchPad(int index) const { return mTouchPads[index]; }
  const float* GetAccelerometer() const { return mAccelerometer; }
  const float* GetGyroscope() const { return mGyroscope; }

  // Sets a button (indices outside the device are ignored) and marks the
  // device, also when the state did not change.
  void SetButton(int index, bool down);
  // Sets a cursor and marks the device; false for an index outside the device.
  bool SetCursor(int index, bool inside, int16_t x, int16_t y);
  // Writes a stick without marking the device; false for an index outside it.
  bool SetStick(int index, float x, float y);

  void SendButtonEvent(int button, bool down);
  void SendCursorMovedEvent(int index, int16_t x, int16_t y);
  void SendCursorInOutEvent(int index, bool in, int16_t x, int16_t y);
  void SendStickEvent(int index, float x, float y);
  void SendAccelerometerEvent(float x, float y, float z);
  void SendGyroscopeEvent(float x, float y, float z);
  void SendTouchEvent(int pad, int type, int32_t id, float x, float y, int flags);

 protected:
  // Marks the device with its input manager.
  void MarkUpdated();
  void SendSensorEvent(int type, float x, float y, float z);
  bool ApplyGamepadEvent(InputEvent& event);

  InputPrimitiveArray<SimpleButton> mButtons;
  InputPrimitiveArray<AnalogicStick> mSticks;
  InputPrimitiveArray<Cursor> mCursors;
  InputPrimitiveArray<TouchPad> mTouchPads;
  float mAccelerometer[3] = {0.0f, 0.0f, 0.0f};
  float mGyroscope[3] = {0.0f, 0.0f, 0.0f};
  bool mConnected = false;
  InputManager* mInputManager = nullptr;
};

// A device whose primitives are its own members, in the counts given.
template <class Base, uint32_t NB, uint32_t NS, uint32_t NC, uint32_t NT>
class InputDeviceWith : public Base {
 public:
  InputDeviceWith() {
    this->mButtons.Set(NB, mButtonStore.data());
    this->mSticks.Set(NS, mStickStore.data());
    this->mCursors.Set(NC, mCursorStore.data());
    this->mTouchPads.Set(NT, mTouchPadStore.data());
  }

 protected:
  std::array<SimpleButton, NB> mButtonStore{};
  std::array<AnalogicStick, NS> mStickStore{};
  std::array<Cursor, NC> mCursorStore{};
  std::array<TouchPad, NT> mTouchPadStore{};
};

class Keyboard : public InputDeviceWith<InputDevice, 103, 0, 0, 0> {
 public:
  static constexpr int KEY_COUNT = 103;

  Keyboard();
  const InputDeviceType& GetType() const override;
  bool UpdateFromEvent(InputEvent& event) override;

  // The key's character code; 0 for none and for keys outside 0-102.
  uint16_t GetCharacter(int key) const;
  bool IsKeyDown(int key) const { return static_cast<unsigned>(key) < KEY_COUNT && mButtons[key].IsDown(); }
  bool WasKeyPressed(int key) const {
    return static_cast<unsigned>(key) < KEY_COUNT && mButtons[key].WasPressed();
  }
  void SendKeyEvent(int key, bool down) { SendKeyEvent(key, down, 0); }
  void SendKeyEvent(int key, bool down, int32_t value);

 private:
  std::array<uint16_t, KEY_COUNT> mCharacters{};
};

class Mouse : public InputDeviceWith<InputDevice, 9, 0, 1, 0> {
 public:
  const InputDeviceType& GetType() const override;
  void Update() override;
  bool UpdateFromEvent(InputEvent& event) override;

  float GetWheel() const { return mWheel; }
  void AddWheel(float delta);
  void SendButtonEvent(int button, bool down);
  void SendMovedEvent(float x, float y, int flags);
  void SendWheelEvent(float delta);

 private:
  float mWheel = 0.0f;
};

class Gamepad : public InputDevice {
 public:
  const InputDeviceType& GetType() const override;
  bool UpdateFromEvent(InputEvent& event) override;
};

class XboxController : public InputDeviceWith<Gamepad, 17, 3, 0, 0> {
 public:
  const InputDeviceType& GetType() const override;
};

class Ps3Controller : public InputDeviceWith<Gamepad, 17, 3, 0, 0> {
 public:
  const InputDeviceType& GetType() const override;
};

class WiiRemote;

class WiiExtension : public Gamepad {
 public:
  const InputDeviceType& GetType() const override;
  WiiRemote* GetRemote() const { return mRemote; }
  void SetRemote(WiiRemote* remote) { mRemote = remote; }

 private:
  WiiRemote* mRemote = nullptr;
};

class WiiClassicController : public InputDeviceWith<WiiExtension, 11, 2, 0, 0> {
 public:
  const InputDeviceType& GetType() const override;
};

class WiiNunchuk : public InputDeviceWith<WiiExtension, 2, 1, 0, 0> {
 public:
  const InputDeviceType& GetType() const override;
};

class WiiRemote : public InputDeviceWith<Gamepad, 11, 0, 4, 0> {
 public:
  WiiRemote();
  const InputDeviceType& GetType() const override;
  // The nunchuk for extension kind 1, the classic controller for 2, else null.
  InputDevice* GetExtension() override;
  int32_t GetExtensionKind() const { return mExtensionKind; }

 private:
  int32_t mExtensionKind = 0;  // nothing on this platform changes it
  WiiClassicController mClassic;
  WiiNunchuk mNunchuk;
};

// Holds a cursor and a touch pad that its arrays do not list, so cursor and
// touch events addressed to it find no primitive and are dropped.
class DsController : public InputDeviceWith<Gamepad, 12, 1, 0, 0> {
 public:
  const InputDeviceType& GetType() const override;

 private:
  [[maybe_unused]] Cursor mUnlistedCursor;
  [[maybe_unused]] TouchPad mUnlistedTouchPad;
};

class IPhoneController : public InputDeviceWith<Gamepad, 4, 0, 4, 1> {
 public:
  const InputDeviceType& GetType() const override;
};

class OpenKodeController : public InputDeviceWith<Gamepad, 24, 2, 1, 0> {
 public:
  const InputDeviceType& GetType() const override;
};

class GameCubeController : public InputDeviceWith<Gamepad, 0, 0, 0, 0> {
 public:
  const InputDeviceType& GetType() const override;
};

class PSP2Controller : public InputDeviceWith<Gamepad, 13, 2, 1, 2> {
 public:
  const InputDeviceType& GetType() const override;
};

class SdlController : public InputDeviceWith<Gamepad, 29, 3, 1, 0> {
 public:
  const InputDeviceType& GetType() const override;
};

// Reports an index outside a primitive array once per primitive type.
void ReportPrimitiveIndex(const char* operation, std::atomic<bool>& reported);

template <class T>
const char* PrimitiveArrayOperation();
template <>
inline const char* PrimitiveArrayOperation<SimpleButton>() {
  return "tbx::InputDevice::InputPrimitiveArray<struct tbx::SimpleButton>::operator []";
}
template <>
inline const char* PrimitiveArrayOperation<AnalogicStick>() {
  return "tbx::InputDevice::InputPrimitiveArray<struct tbx::AnalogicStick>::operator []";
}
template <>
inline const char* PrimitiveArrayOperation<Cursor>() {
  return "tbx::InputDevice::InputPrimitiveArray<struct tbx::Cursor>::operator []";
}
template <>
inline const char* PrimitiveArrayOperation<TouchPad>() {
  return "tbx::InputDevice::InputPrimitiveArray<struct tbx::TouchPad>::operator []";
}

template <class T>
T& InputDevice::InputPrimitiveArray<T>::OutOfRange() {
  static std::atomic<bool> reported{false};
  ReportPrimitiveIndex(PrimitiveArrayOperation<T>(), reported);
  if (mNum > 0) return mData[mNum - 1];
  // An empty array has no element to fall back on: a fresh scratch element
  // keeps every access inside memory the device owns.
  static thread_local T scratch;
  scratch = T();
  return scratch;
}

}  // namespace tbx
