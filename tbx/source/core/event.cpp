// The event manager: type registry, receivers in delivery order, immediate
// sending and the per-frame queue of posted events.
#include "tbx/core/event.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

#include "tbx/app/app.h"
#include "tbx/core/assert.h"
#include "tbx/core/eventMacro.h"
#include "tbx/core/eventSerializer.h"
#include "tbx/core/time.h"
#include "tbx/input/inputDevice.h"

// Caller errors are reported after the lock is released: the report may log,
// show a dialog or run a frame, and any of those may reach the manager again.

namespace tbx {

static_assert(sizeof(OrientationEvent) <= CoreEvent::MAX_SIZE);
static_assert(sizeof(SystemEvent) <= CoreEvent::MAX_SIZE);
static_assert(sizeof(DisplayEvent) <= CoreEvent::MAX_SIZE);
static_assert(sizeof(NotificationEvent) <= CoreEvent::MAX_SIZE);
static_assert(sizeof(MouseEvent) <= CoreEvent::MAX_SIZE);
static_assert(sizeof(KeyboardEvent) <= CoreEvent::MAX_SIZE);
static_assert(sizeof(GamepadEvent) <= CoreEvent::MAX_SIZE);
static_assert(sizeof(GamepadCursorEvent) <= CoreEvent::MAX_SIZE);
static_assert(sizeof(SensorEvent) <= CoreEvent::MAX_SIZE);
static_assert(sizeof(TouchEvent) <= CoreEvent::MAX_SIZE);

NotificationEvent::NotificationEvent(const char* name, int32_t value)
    : CoreEvent(NOTIFICATION), mValue(value), mName{} {
  if (name) std::snprintf(mName, sizeof(mName), "%s", name);
}

InputEvent::InputEvent(uint16_t type) : CoreEvent(type), mDevice(nullptr), mTime(GetMilliseconds()) {}

namespace {

struct CoreTypeRecord {
  int type;
  uint32_t size;
  const char* name;
};

// In registration order; the dense indexes follow it.
const CoreTypeRecord kCoreTypes[] = {
    {AET_ORIENTATION, sizeof(OrientationEvent), "tbx::AET_ORIENTATION"},
    {AET_SYSTEM, sizeof(SystemEvent), "tbx::AET_SYSTEM"},
    {AET_DISPLAY, sizeof(DisplayEvent), "tbx::AET_DISPLAY"},
    {NOTIFICATION, sizeof(NotificationEvent), "tbx::NOTIFICATION"},
    {IET_MOUSE_BTN_DOWN, sizeof(MouseEvent), "tbx::IET_MOUSE_BTN_DOWN"},
    {IET_MOUSE_BTN_UP, sizeof(MouseEvent), "tbx::IET_MOUSE_BTN_UP"},
    {IET_MOUSE_MOVED, sizeof(MouseEvent), "tbx::IET_MOUSE_MOVED"},
    {IET_MOUSE_WHEEL, sizeof(MouseEvent), "tbx::IET_MOUSE_WHEEL"},
    {IET_KEY_PRESSED, sizeof(KeyboardEvent), "tbx::IET_KEY_PRESSED"},
    {IET_KEY_RELEASED, sizeof(KeyboardEvent), "tbx::IET_KEY_RELEASED"},
    {IET_GAMEPAD_CONNECTION, sizeof(GamepadEvent), "tbx::IET_GAMEPAD_CONNECTION"},
    {IET_GAMEPAD_BUTTON_PRESSED, sizeof(GamepadEvent), "tbx::IET_GAMEPAD_BUTTON_PRESSED"},
    {IET_GAMEPAD_BUTTON_RELEASED, sizeof(GamepadEvent), "tbx::IET_GAMEPAD_BUTTON_RELEASED"},
    {IET_GAMEPAD_CURSOR_IN, sizeof(GamepadCursorEvent), "tbx::IET_GAMEPAD_CURSOR_IN"},
    {IET_GAMEPAD_CURSOR_MOVED, sizeof(GamepadCursorEvent), "tbx::IET_GAMEPAD_CURSOR_MOVED"},
    {IET_GAMEPAD_CURSOR_OUT, sizeof(GamepadCursorEvent), "tbx::IET_GAMEPAD_CURSOR_OUT"},
    {IET_GAMEPAD_SENSOR_STICK_CHANGED, sizeof(SensorEvent), "tbx::IET_GAMEPAD_SENSOR_STICK_CHANGED"},
    {IET_GAMEPAD_SENSOR_ACCELEROMETER_CHANGED, sizeof(SensorEvent),
     "tbx::IET_GAMEPAD_SENSOR_ACCELEROMETER_CHANGED"},
    {IET_GAMEPAD_SENSOR_GYROSCOPE_CHANGED, sizeof(SensorEvent), "tbx::IET_GAMEPAD_SENSOR_GYROSCOPE_CHANGED"},
    {IET_TOUCHPAD_BEGAN, sizeof(TouchEvent), "tbx::IET_TOUCHPAD_BEGAN"},
    {IET_TOUCHPAD_MOVED, sizeof(TouchEvent), "tbx::IET_TOUCHPAD_MOVED"},
    {IET_TOUCHPAD_ENDED, sizeof(TouchEvent), "tbx::IET_TOUCHPAD_ENDED"},
};

// The core types that have a binary form.
const std::vector<int> kSerializedCoreTypes = {
    AET_ORIENTATION,
    AET_SYSTEM,
    IET_MOUSE_BTN_DOWN,
    IET_MOUSE_BTN_UP,
    IET_MOUSE_MOVED,
    IET_MOUSE_WHEEL,
    IET_KEY_PRESSED,
    IET_KEY_RELEASED,
    IET_TOUCHPAD_BEGAN,
    IET_TOUCHPAD_MOVED,
    IET_TOUCHPAD_ENDED,
    IET_GAMEPAD_SENSOR_STICK_CHANGED,
    IET_GAMEPAD_SENSOR_ACCELEROMETER_CHANGED,
    IET_GAMEPAD_SENSOR_GYROSCOPE_CHANGED,
};

const char* const kApplicationTypeNames[] = {"AET_ORIENTATION", "AET_SYSTEM", "AET_DISPLAY"};

const char* const kInputTypeNames[] = {
    "IET_MOUSE_BTN_DOWN",
    "IET_MOUSE_BTN_UP",
    "IET_MOUSE_MOVED",
    "IET_MOUSE_WHEEL",
    "IET_KEY_PRESSED",
    "IET_KEY_RELEASED",
    "IET_GAMEPAD_CONNECTION",
    "IET_GAMEPAD_BUTTON_PRESSED",
    "IET_GAMEPAD_BUTTON_RELEASED",
    "IET_GAMEPAD_CURSOR_IN",
    "IET_GAMEPAD_CURSOR_MOVED",
    "IET_GAMEPAD_CURSOR_OUT",
    "IET_GAMEPAD_SENSOR_STICK_CHANGED",
    "IET_GAMEPAD_SENSOR_ACCELEROMETER_CHANGED",
    "IET_GAMEPAD_SENSOR_GYROSCOPE_CHANGED",
    "IET_TOUCHPAD_BEGAN",
    "IET_TOUCHPAD_MOVED",
    "IET_TOUCHPAD_ENDED",
};

bool IsDeviceInputType(int type) {
  return (type >= IET_MOUSE_BTN_DOWN && type <= IET_KEY_RELEASED) ||
         (type >= IET_GAMEPAD_BUTTON_PRESSED && type <= IET_TOUCHPAD_ENDED);
}

bool Accepts(const EventReceiverEntry& entry, int index) {
  if (!entry.receiver->IsEnabled()) return false;
  if (entry.typeMask.empty()) return true;
  return static_cast<size_t>(index) < entry.typeMask.size() && entry.typeMask[index];
}

}  // namespace

EventManager::EventSlot& EventManager::SlotQueue::PushBack() {
  if (mCount == mSlots.size()) {
    // Unroll the ring into a larger one, oldest first.
    std::vector<EventSlot> grown(mSlots.empty() ? 64 : mSlots.size() * 2);
    for (size_t i = 0; i < mCount; ++i) grown[i] = mSlots[(mHead + i) % mSlots.size()];
    mSlots.swap(grown);
    mHead = 0;
  }
  EventSlot& slot = mSlots[(mHead + mCount) % mSlots.size()];
  ++mCount;
  return slot;
}

void EventManager::SlotQueue::PopFront(EventSlot& out) {
  out = mSlots[mHead];
  mHead = (mHead + 1) % mSlots.size();
  --mCount;
}

EventManager::EventManager() {
  for (const CoreTypeRecord& record : kCoreTypes) RegisterEventType(record.type, record.size, record.name);
  mCoreSerializer = std::make_unique<CoreEventSerializer>();
  AddSerializer(kSerializedCoreTypes, mCoreSerializer.get());
}

EventManager::~EventManager() = default;

void EventManager::RegisterEventType(int type, uint32_t size, const char* name) {
  TBX_ASSERT(size <= CoreEvent::MAX_SIZE);
  TBX_ASSERT(type >= 0 && type < USER_EVENT_TYPE_BASE);
  // A larger record would overrun its queue slot, and a number outside the
  // core range would collide with user ids.
  if (size > CoreEvent::MAX_SIZE || type < 0 || type >= USER_EVENT_TYPE_BASE) return;

  char formatted[256];
  std::snprintf(formatted, sizeof(formatted), "%s#%d", name ? name : "tbx::CoreEvent", type);
  bool added = false;
  {
    LockScope<SpinLock> lock(mLock);
    auto [it, inserted] = mEventInfos.try_emplace(type);
    if (inserted) {
      it->second.name = formatted;
      it->second.size = size;
      it->second.index = static_cast<int32_t>(mEventInfos.size()) - 1;
    }
    added = inserted;
  }
  TBX_ASSERT_MSG(added, "mEventInfos.find(type) == mEventInfos.end()");
}

int EventManager::RegisterUserEventType(int& typeSlot, const char* name, uint32_t size) {
  TBX_ASSERT(size < CoreEvent::MAX_SIZE);
  if (size >= CoreEvent::MAX_SIZE) return -1;

  // The slot is read without the lock; it is written only under it, so a
  // caller that shares one slot between threads sees either value whole.
  std::atomic_ref<int> slot(typeSlot);
  const int type = slot.load(std::memory_order_acquire);
  if (type >= USER_EVENT_TYPE_BASE) return type;
  TBX_ASSERT(type < 0);

  const std::string eventName = name ? name : "";
  int id;
  {
    LockScope<SpinLock> lock(mLock);
    // Another thread may have registered through the same slot meanwhile.
    const int again = slot.load(std::memory_order_relaxed);
    if (again >= USER_EVENT_TYPE_BASE) return again;

    auto [it, inserted] = mEventTypes.try_emplace(eventName, mNextUserType);
    id = it->second;
    slot.store(id, std::memory_order_release);
    if (inserted) {
      ++mNextUserType;
      EventInfo& info = mEventInfos[id];
      info.name = eventName;
      info.size = size;
      info.index = static_cast<int32_t>(mEventInfos.size()) - 1;
      return id;
    }
  }
  // A name registered before through another slot keeps its first id.
  TBX_ASSERT_MSG(false, "mEventTypes.find(eventName) == mEventTypes.end()");
  return id;
}

int EventManager::GetUserEventType(const char* name) {
  if (!name) return -1;
  LockScope<SpinLock> lock(mLock);
  auto it = mEventTypes.find(name);
  return it == mEventTypes.end() ? -1 : it->second;
}

std::string EventManager::GetEventName(int type) {
  LockScope<SpinLock> lock(mLock);
  auto it = mEventInfos.find(type);
  return it == mEventInfos.end() ? std::string() : it->second.name;
}

uint32_t EventManager::GetEventSize(int type) {
  LockScope<SpinLock> lock(mLock);
  auto it = mEventInfos.find(type);
  return it == mEventInfos.end() ? 0 : it->second.size;
}

void EventManager::AddEventReceiver(EventReceiver* receiver, int32_t priority) {
  AddEventReceiverImpl(receiver, priority, nullptr, 0);
}

void EventManager::AddEventReceiver(EventReceiver* receiver, int32_t priority,
                                    const std::vector<int>& types) {
  AddEventReceiverImpl(receiver, priority, types.data(), types.size());
}

void EventManager::AddEventReceiverImpl(EventReceiver* receiver, int32_t priority, const int* types,
                                        size_t count) {
  bool allRegistered = true;
  {
    LockScope<SpinLock> lock(mLock);
    allRegistered = AddEventReceiverLocked(receiver, priority, types, count);
  }
  TBX_ASSERT_MSG(allRegistered, "it != mEventInfos.end()");
}

bool EventManager::AddEventReceiverLocked(EventReceiver* receiver, int32_t priority, const int* types,
                                          size_t count) {
  auto entry = std::find_if(mReceivers.begin(), mReceivers.end(),
                            [receiver](const EventReceiverEntry& e) { return e.receiver == receiver; });
  if (entry == mReceivers.end()) {
    mReceivers.push_back(EventReceiverEntry{receiver, 0, 0, {}});
    entry = mReceivers.end() - 1;
    mReceiverCount.fetch_add(1, std::memory_order_relaxed);
  }
  entry->priority = priority;
  entry->sequence = mNextSequence++;
  entry->typeMask.clear();
  bool allRegistered = true;
  for (size_t i = 0; i < count; ++i) {
    auto it = mEventInfos.find(types[i]);
    if (it == mEventInfos.end()) {
      allRegistered = false;
      continue;
    }
    const size_t index = static_cast<size_t>(it->second.index);
    if (entry->typeMask.size() < index + 1) entry->typeMask.resize(index + 1, false);
    entry->typeMask[index] = true;
  }
  std::stable_sort(mReceivers.begin(), mReceivers.end(),
                   [](const EventReceiverEntry& a, const EventReceiverEntry& b) {
                     if (a.priority != b.priority) return a.priority > b.priority;
                     return a.sequence < b.sequence;
                   });
  return allRegistered;
}

void EventManager::RemoveEventReceiver(EventReceiver* receiver) {
  LockScope<SpinLock> lock(mLock);
  auto entry = std::find_if(mReceivers.begin(), mReceivers.end(),
                            [receiver](const EventReceiverEntry& e) { return e.receiver == receiver; });
  if (entry == mReceivers.end()) return;
  mReceivers.erase(entry);
  mReceiverCount.fetch_sub(1, std::memory_order_relaxed);
}

bool EventManager::SendEvent(CoreEvent& event) {
  int index = -1;
  {
    LockScope<SpinLock> lock(mLock);
    auto it = mEventInfos.find(event.mType);
    if (it != mEventInfos.end()) index = it->second.index;
  }
  TBX_ASSERT_MSG(index >= 0, "mEventInfos.find(event.mType) != mEventInfos.end()");
  if (index < 0) return false;
  return Deliver(event, index);
}

void EventManager::PostEvent(const CoreEvent& event) {
  bool registered = false;
  {
    LockScope<SpinLock> lock(mLock);
    auto it = mEventInfos.find(event.mType);
    if (it != mEventInfos.end()) {
      registered = true;
      EventSlot& slot = mQueue.PushBack();
      // The header is always taken, so a record registered too small still
      // arrives with its own type.
      std::memcpy(slot.bytes, &event, std::max<size_t>(it->second.size, sizeof(CoreEvent)));
      reinterpret_cast<CoreEvent*>(slot.bytes)->mFlags |= EVENT_POSTED;
    }
  }
  TBX_ASSERT_MSG(registered, "it != mEventInfos.end()");
}

void EventManager::DispatchQueuedEvents() {
  // A macro's step may delete macros or build new ones: walk a copy, and
  // skip those that left the list meanwhile.
  const std::vector<EventMacro*> macros = mMacros;
  for (EventMacro* macro : macros)
    if (std::find(mMacros.begin(), mMacros.end(), macro) != mMacros.end()) macro->Update();
  for (;;) {
    EventSlot slot;
    int index = 0;
    {
      LockScope<SpinLock> lock(mLock);
      if (mQueue.Empty()) return;
      mQueue.PopFront(slot);
      auto it = mEventInfos.find(reinterpret_cast<const CoreEvent*>(slot.bytes)->mType);
      if (it != mEventInfos.end()) index = it->second.index;
    }
    Deliver(*std::launder(reinterpret_cast<CoreEvent*>(slot.bytes)), index);
  }
}

bool EventManager::Deliver(CoreEvent& event, int index) {
  if (!PreDispatch(event)) return false;
  if (mReceiverCount.load(std::memory_order_relaxed) == 0) return false;
  for (const EventReceiverEntry& entry : mReceivers) {
    if (!Accepts(entry, index)) continue;
    if (entry.receiver->OnEvent(event)) return true;
  }
  return false;
}

bool EventManager::PreDispatch(CoreEvent& event) {
  if (event.mType == AET_ORIENTATION) {
    const int32_t orientation = static_cast<OrientationEvent&>(event).mOrientation;
    if (orientation < 0 || orientation > 3) return true;
    // Without an application nothing can refuse the orientation.
    App* app = GetApp();
    return app ? app->SetOrientation(1 << orientation) : true;
  }
  if (IsDeviceInputType(event.mType)) {
    InputEvent& input = static_cast<InputEvent&>(event);
    return input.mDevice ? input.mDevice->UpdateFromEvent(input) : true;
  }
  return true;
}

void EventManager::AddSerializer(const std::vector<int>& types, EventSerializer* serializer) {
  int unregistered = 0;
  {
    LockScope<SpinLock> lock(mLock);
    for (int type : types) {
      auto it = mEventInfos.find(type);
      if (it == mEventInfos.end())
        ++unregistered;
      else
        it->second.serializer = serializer;
    }
  }
  for (int i = 0; i < unregistered; ++i) TBX_ASSERT(!"Can not add a serializer for an unregistred event.");
}

EventSerializer* EventManager::GetSerializer(int type) {
  LockScope<SpinLock> lock(mLock);
  auto it = mEventInfos.find(type);
  return it == mEventInfos.end() ? nullptr : it->second.serializer;
}

void EventManager::RegisterMacro(EventMacro* macro) {
  if (std::find(mMacros.begin(), mMacros.end(), macro) == mMacros.end()) mMacros.push_back(macro);
}

void EventManager::UnregisterMacro(EventMacro* macro) {
  auto it = std::find(mMacros.begin(), mMacros.end(), macro);
  if (it != mMacros.end()) mMacros.erase(it);
}

const char* GetEventTypeName(int type) {
  if (type >= AET_ORIENTATION && type <= AET_DISPLAY) return kApplicationTypeNames[type - AET_ORIENTATION];
  if (type >= IET_MOUSE_BTN_DOWN && type <= IET_TOUCHPAD_ENDED)
    return kInputTypeNames[type - IET_MOUSE_BTN_DOWN];
  if (type >= USER_EVENT_TYPE_BASE) return "UserEvent";
  if (type >= NOTIFICATION) return "Notification";
  return "Unknown";
}

int GetEventTypeFromName(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < static_cast<int>(std::size(kApplicationTypeNames)); ++i)
    if (std::strcmp(name, kApplicationTypeNames[i]) == 0) return AET_ORIENTATION + i;
  for (int i = 0; i < static_cast<int>(std::size(kInputTypeNames)); ++i)
    if (std::strcmp(name, kInputTypeNames[i]) == 0) return IET_MOUSE_BTN_DOWN + i;
  if (std::strcmp(name, "Notification") == 0) return NOTIFICATION;
  if (std::strcmp(name, "UserEvent") == 0) return USER_EVENT_TYPE_BASE;
  return -1;
}

const char* GetEventFlagsName(uint32_t flags) {
  switch (flags) {
    case 0:
      return "none";
    case EVENT_EXTERNAL:
      return "external";
    case EVENT_POSTED:
      return "posted";
    case EVENT_EXTERNAL | EVENT_POSTED:
      return "external+posted";
    default:
      return "unknown";
  }
}

}  // namespace tbx
