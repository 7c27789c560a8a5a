// The framework's events: the fixed-layout records that start with a
// CoreEvent header, the receivers, and the manager that registers types,
// sends events at once or queues them for the next frame.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tbx/core/point.h"
#include "tbx/core/synchronization.h"

namespace tbx {

class InputDevice;
class EventSerializer;
class CoreEventSerializer;
class EventMacro;

// Core event types. The numbers are fixed: the remote controller and macro
// files carry them.
enum CoreEventType {
  AET_ORIENTATION = 100,
  AET_SYSTEM = 101,
  AET_DISPLAY = 102,
  IET_MOUSE_BTN_DOWN = 200,
  IET_MOUSE_BTN_UP = 201,
  IET_MOUSE_MOVED = 202,
  IET_MOUSE_WHEEL = 203,
  IET_KEY_PRESSED = 204,
  IET_KEY_RELEASED = 205,
  IET_GAMEPAD_CONNECTION = 206,
  IET_GAMEPAD_BUTTON_PRESSED = 207,
  IET_GAMEPAD_BUTTON_RELEASED = 208,
  IET_GAMEPAD_CURSOR_IN = 209,
  IET_GAMEPAD_CURSOR_MOVED = 210,
  IET_GAMEPAD_CURSOR_OUT = 211,
  IET_GAMEPAD_SENSOR_STICK_CHANGED = 212,
  IET_GAMEPAD_SENSOR_ACCELEROMETER_CHANGED = 213,
  IET_GAMEPAD_SENSOR_GYROSCOPE_CHANGED = 214,
  IET_TOUCHPAD_BEGAN = 215,
  IET_TOUCHPAD_MOVED = 216,
  IET_TOUCHPAD_ENDED = 217,
  NOTIFICATION = 300,
};

// Core types lie below this number; user types are numbered from it up.
constexpr int USER_EVENT_TYPE_BASE = 1000;

enum EventFlags : uint16_t {
  EVENT_EXTERNAL = 1,  // came from a remote peer
  EVENT_POSTED = 2,    // went through the queue
};

// Header of every event record. Records are plain data copied by bytes and
// never larger than MAX_SIZE, the size of a queue slot.
struct CoreEvent {
  static constexpr uint32_t MAX_SIZE = 128;

  explicit CoreEvent(uint16_t type) : mType(type), mFlags(0) {}

  uint16_t mType;
  uint16_t mFlags;
};

struct OrientationEvent : CoreEvent {
  explicit OrientationEvent(int32_t orientation = 0)
      : CoreEvent(AET_ORIENTATION), mOrientation(orientation) {}
  int32_t mOrientation;  // 0 to 3
};

struct SystemEvent : CoreEvent {
  explicit SystemEvent(int32_t code = 0) : CoreEvent(AET_SYSTEM), mCode(code) {}
  int32_t mCode;
};

struct DisplayEvent : CoreEvent {
  static constexpr int MAX_SIZES = 16;

  struct Size {
    uint16_t width;
    uint16_t height;
  };

  // Only the first size is set; the count says how many carry meaning.
  explicit DisplayEvent(uint8_t kind)
      : CoreEvent(AET_DISPLAY), mParam0(0), mParam1(0), mSizeCount(1), mKind(kind) {
    mSizes[0].width = 0;
    mSizes[0].height = 0;
  }

  Size mSizes[MAX_SIZES];
  uint8_t mParam0;
  uint8_t mParam1;
  uint8_t mSizeCount;
  uint8_t mKind;
};

struct NotificationEvent : CoreEvent {
  static constexpr int MAX_NAME_LENGTH = 115;

  // The name is cut to MAX_NAME_LENGTH characters.
  explicit NotificationEvent(const char* name = nullptr, int32_t value = 0);

  int32_t mValue;
  char mName[MAX_NAME_LENGTH + 1];
};

// Base of the input records: the device that produced the event and when.
struct InputEvent : CoreEvent {
  explicit InputEvent(uint16_t type);

  InputDevice* mDevice;  // filled in by the device; null when none
  uint64_t mTime;        // milliseconds, taken when the record is built
};

struct MouseEvent : InputEvent {
  // The position is left for the sender or the applying mouse to write.
  explicit MouseEvent(uint16_t type) : InputEvent(type), mButton(-1), mWheelDelta(0.0f) {}
  int32_t mButton;  // -1 none
  Point16 mPosition;
  float mWheelDelta;
};

struct KeyboardEvent : InputEvent {
  explicit KeyboardEvent(uint16_t type)
      : InputEvent(type), mChar(0), mKeyCode(-1), mModifiers(0), mValue(0) {}
  uint16_t mChar;
  int32_t mKeyCode;
  int32_t mModifiers;
  int32_t mValue;
};

struct GamepadEvent : InputEvent {
  explicit GamepadEvent(uint16_t type) : InputEvent(type), mButton(-1) {}
  int32_t mButton;
};

struct GamepadCursorEvent : InputEvent {
  explicit GamepadCursorEvent(uint16_t type) : InputEvent(type), mCursorIndex(0) {}
  int32_t mCursorIndex;
  Point16 mPosition;
};

struct SensorEvent : InputEvent {
  explicit SensorEvent(uint16_t type) : InputEvent(type), mSensorIndex(0), mValues{0.0f, 0.0f, 0.0f} {}
  int32_t mSensorIndex;
  float mValues[3];
};

struct TouchEvent : InputEvent {
  explicit TouchEvent(uint16_t type) : InputEvent(type), mPadIndex(0), mTouchId(0) {}
  int32_t mPadIndex;  // touch pad within the device
  int32_t mTouchId;
  Point16 mPosition;
};

// Something that wants events. A receiver stays registered until it is
// removed; the base destructor does not remove it, so a derived receiver
// removes itself in its own destructor.
class EventReceiver {
 public:
  EventReceiver() : mEnabled(1) {}
  virtual ~EventReceiver() {}

  // True when the event is handled: receivers after this one do not see it.
  virtual bool OnEvent(const CoreEvent& event) = 0;

  bool IsEnabled() const { return mEnabled != 0; }
  void SetEnabled(bool enabled) { mEnabled = enabled ? 1 : 0; }

 private:
  uint8_t mEnabled;
};

// What the manager knows of one registered type.
struct EventInfo {
  std::string name;
  EventSerializer* serializer = nullptr;
  uint32_t size = 0;
  int32_t index = 0;  // dense: the number of types registered before it
};

struct EventReceiverEntry {
  EventReceiver* receiver;
  int32_t priority;            // higher is delivered first
  int32_t sequence;            // registration number; earlier first on equal priority
  std::vector<bool> typeMask;  // by dense type index; empty: every type
};

// The one channel for application, display, notification and input events.
// Posting may happen on any thread; registration, sending and dispatching
// happen on the main thread. The lock is never held while a receiver runs.
class EventManager {
 public:
  using UserEventTypeMap = std::map<std::string, int>;

  EventManager();
  virtual ~EventManager();
  EventManager(const EventManager&) = delete;
  EventManager& operator=(const EventManager&) = delete;

  // Registers a core type (0..999); a null name means "tbx::CoreEvent".
  void RegisterEventType(int type, uint32_t size, const char* name);
  // Registers a named user type once. `typeSlot` starts negative and keeps
  // the id, so later calls only return it.
  int RegisterUserEventType(int& typeSlot, const char* name, uint32_t size);
  int GetUserEventType(const char* name);
  std::string GetEventName(int type);
  uint32_t GetEventSize(int type);

  int GetUserEventTypeCount() const { return static_cast<int>(mEventTypes.size()); }
  UserEventTypeMap::const_iterator UserEventTypesBegin() const { return mEventTypes.begin(); }
  UserEventTypeMap::const_iterator UserEventTypesEnd() const { return mEventTypes.end(); }

  // Registers for every type, or with a list only for those types. A
  // receiver registered again keeps one entry and moves behind the others of
  // its priority.
  void AddEventReceiver(EventReceiver* receiver, int32_t priority);
  void AddEventReceiver(EventReceiver* receiver, int32_t priority, const std::vector<int>& types);
  void RemoveEventReceiver(EventReceiver* receiver);
  bool HasEventReceivers() const { return mReceiverCount.load(std::memory_order_relaxed) > 0; }

  // Delivers at once; true when a receiver handled the event. The event's
  // input device may complete the record before the receivers see it.
  bool SendEvent(CoreEvent& event);
  // Queues a copy flagged EVENT_POSTED; the caller's record is unchanged.
  void PostEvent(const CoreEvent& event);
  // Delivers the queue, including events posted while it runs.
  void DispatchQueuedEvents();

  // The manager does not own serializers passed in.
  void AddSerializer(const std::vector<int>& types, EventSerializer* serializer);
  EventSerializer* GetSerializer(int type);

  void RegisterMacro(EventMacro* macro);
  void UnregisterMacro(EventMacro* macro);

  // The manager's own step before the receivers: orientation events go to
  // the application, input events to their device. False drops the event.
  virtual bool PreDispatch(CoreEvent& event);

 private:
  struct alignas(std::max_align_t) EventSlot {
    unsigned char bytes[CoreEvent::MAX_SIZE];
  };

  // Ring of slots that only grows, so steady posting does not allocate.
  class SlotQueue {
   public:
    bool Empty() const { return mCount == 0; }
    EventSlot& PushBack();
    void PopFront(EventSlot& out);

   private:
    std::vector<EventSlot> mSlots;
    size_t mHead = 0;
    size_t mCount = 0;
  };

  bool Deliver(CoreEvent& event, int index);
  void AddEventReceiverImpl(EventReceiver* receiver, int32_t priority, const int* types, size_t count);
  // False when a listed type is not registered (that type is left out).
  bool AddEventReceiverLocked(EventReceiver* receiver, int32_t priority, const int* types, size_t count);

  std::unique_ptr<CoreEventSerializer> mCoreSerializer;
  SlotQueue mQueue;
  UserEventTypeMap mEventTypes;
  std::map<int, EventInfo> mEventInfos;
  std::vector<EventReceiverEntry> mReceivers;
  SpinLock mLock;
  std::atomic<int32_t> mReceiverCount{0};
  int32_t mNextSequence = 0;
  int32_t mNextUserType = USER_EVENT_TYPE_BASE;
  std::vector<EventMacro*> mMacros;  // not owned
};

// The framework globals' event manager.
EventManager* GetEventManager();

// Short type names of the text form: "AET_ORIENTATION", "IET_MOUSE_MOVED",
// "Notification", "UserEvent", "Unknown".
const char* GetEventTypeName(int type);
// The reverse of GetEventTypeName; -1 for any other text.
int GetEventTypeFromName(const char* name);
// "none", "external", "posted", "external+posted" or "unknown".
const char* GetEventFlagsName(uint32_t flags);

}  // namespace tbx
