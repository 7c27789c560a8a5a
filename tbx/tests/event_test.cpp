// The event manager: type registry, delivery order and filtering, the queue of
// posted events, and the pre-dispatch step for orientation and input events.
#include "tbx/core/event.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "quietAsserts.h"
#include "tbx/app/app.h"
#include "tbx/app/globals.h"
#include "tbx/core/assert.h"
#include "tbx/core/eventSerializer.h"
#include "tbx/input/inputDevice.h"
#include "testSupport.h"

namespace {

// Records what it is given; answers `handles` for every event.
class Recorder : public tbx::EventReceiver {
 public:
  // Several recorders can share one order list, which then shows the sequence in which they were
  // called. Without a list only the recorder's own vectors are filled.
  explicit Recorder(std::vector<std::string>* order = nullptr, const char* name = "", bool handles = false)
      : mOrder(order), mName(name), mHandles(handles) {}

  // Both vectors grow together, so the same index in each describes one event. The answer decides
  // whether receivers of lower priority still get it: true ends the delivery.
  bool OnEvent(const tbx::CoreEvent& event) override {
    types.push_back(event.mType);
    flags.push_back(event.mFlags);
    if (mOrder) mOrder->push_back(mName);
    return mHandles;
  }

  std::vector<int> types;
  std::vector<int> flags;

 private:
  std::vector<std::string>* mOrder;
  std::string mName;
  bool mHandles;
};

using lanthorn::test::QuietAsserts;

// A user event that adds fields to the common header. It is registered with sizeof(PayloadEvent),
// so that the size the manager knows covers both fields.
struct PayloadEvent : tbx::CoreEvent {
  explicit PayloadEvent(uint16_t type) : tbx::CoreEvent(type) {}
  int32_t source = 0;
  int32_t sequence = 0;
};

TEST(EventManager, RegistersCoreTypesWithNamesSizesAndSerializers) {
  tbx::EventManager manager;
  // A registered name is the qualified type name, a '#' and the number.
  EXPECT_EQ(manager.GetEventName(tbx::AET_ORIENTATION), "tbx::AET_ORIENTATION#100");
  EXPECT_EQ(manager.GetEventName(tbx::IET_TOUCHPAD_ENDED), "tbx::IET_TOUCHPAD_ENDED#217");
  EXPECT_EQ(manager.GetEventName(tbx::NOTIFICATION), "tbx::NOTIFICATION#300");
  EXPECT_EQ(manager.GetEventName(150), "");
  EXPECT_EQ(manager.GetEventSize(tbx::IET_MOUSE_MOVED), sizeof(tbx::MouseEvent));
  EXPECT_EQ(manager.GetEventSize(tbx::AET_DISPLAY), sizeof(tbx::DisplayEvent));
  EXPECT_EQ(manager.GetEventSize(150), 0u);
  EXPECT_EQ(manager.GetUserEventTypeCount(), 0);

  tbx::EventSerializer* core = manager.GetSerializer(tbx::AET_ORIENTATION);
  ASSERT_NE(core, nullptr);
  // The first list shares one serializer. In the second list the types are registered but have
  // none, apart from 150, which is not registered; both cases answer null, so a null serializer
  // does not prove that a type is unknown.
  for (int type : {101, 200, 201, 202, 203, 204, 205, 212, 213, 214, 215, 216, 217})
    EXPECT_EQ(manager.GetSerializer(type), core) << type;
  for (int type : {102, 206, 207, 208, 209, 210, 211, 300, 150})
    EXPECT_EQ(manager.GetSerializer(type), nullptr) << type;
}

TEST(EventManager, NamedCoreTypeDefaultsToCoreEventName) {
  tbx::EventManager manager;
  // Passing null as the name picks the default, and the number is still appended.
  manager.RegisterEventType(500, tbx::CoreEvent::MAX_SIZE, nullptr);
  EXPECT_EQ(manager.GetEventName(500), "tbx::CoreEvent#500");
  EXPECT_EQ(manager.GetEventSize(500), tbx::CoreEvent::MAX_SIZE);
}

TEST(EventManager, UserTypesAreNumberedFromTheBaseAndRegisteredOnce) {
  tbx::EventManager manager;
  int first = -1;
  int second = -1;
  // The slot is both input and output: -1 asks for a registration, and the new id is stored in it
  // as well as returned.
  EXPECT_EQ(manager.RegisterUserEventType(first, "orvane::CDeviceResizeEvent", 12), 1000);
  EXPECT_EQ(manager.RegisterUserEventType(second, "orvane::CLogEvent", 8), 1001);
  EXPECT_EQ(first, 1000);
  EXPECT_EQ(second, 1001);
  // A slot that already holds an id short-cuts the call. The other name and size are ignored, and
  // the count stays at 2.
  EXPECT_EQ(manager.RegisterUserEventType(first, "ignored while the slot holds an id", 4), 1000);
  EXPECT_EQ(manager.GetUserEventTypeCount(), 2);

  EXPECT_EQ(manager.GetUserEventType("orvane::CLogEvent"), 1001);
  EXPECT_EQ(manager.GetUserEventType("nothing"), -1);
  EXPECT_EQ(manager.GetEventName(1000), "orvane::CDeviceResizeEvent");
  EXPECT_EQ(manager.GetEventSize(1001), 8u);

  // Copying to a vector lets the size be asserted before elements are indexed. In this case order
  // by name and order of registration agree, so the check does not tell which of them the
  // iterators follow.
  std::vector<std::pair<std::string, int>> listed(manager.UserEventTypesBegin(), manager.UserEventTypesEnd());
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], std::make_pair(std::string("orvane::CDeviceResizeEvent"), 1000));
  EXPECT_EQ(listed[1], std::make_pair(std::string("orvane::CLogEvent"), 1001));
}

TEST(EventManager, UserTypesTakeDenseIndexesAfterTheCoreTypes) {
  // A mask sized by the dense index lets a receiver of only the second user
  // type see it and nothing of the first.
  tbx::EventManager manager;
  int first = -1;
  int second = -1;
  manager.RegisterUserEventType(first, "a", sizeof(PayloadEvent));
  manager.RegisterUserEventType(second, "b", sizeof(PayloadEvent));
  Recorder onlySecond;
  // The filter is tested with neighbouring ids, 1000 and 1001, where an index that is off by one
  // would let the wrong event through.
  manager.AddEventReceiver(&onlySecond, 0, {second});
  PayloadEvent a(static_cast<uint16_t>(first));
  PayloadEvent b(static_cast<uint16_t>(second));
  manager.SendEvent(a);
  manager.SendEvent(b);
  EXPECT_EQ(onlySecond.types, std::vector<int>{1001});
}

TEST(EventManager, RecordSizeLimits) {
  QuietAsserts quiet;
  tbx::EventManager manager;
  // The limits differ. A core type may use all of MAX_SIZE, while a user type of the same size is
  // refused.
  manager.RegisterEventType(400, tbx::CoreEvent::MAX_SIZE, "tbx::Big");
  EXPECT_EQ(manager.GetEventSize(400), tbx::CoreEvent::MAX_SIZE);

  // A user record must leave room in the slot; one that does not is refused.
  int slot = -1;
  EXPECT_EQ(manager.RegisterUserEventType(slot, "too big", tbx::CoreEvent::MAX_SIZE), -1);
  // The refused call leaves the slot at -1, so it still counts as unregistered and a later call
  // can use it.
  EXPECT_EQ(slot, -1);
  EXPECT_EQ(manager.GetUserEventType("too big"), -1);

  manager.RegisterEventType(401, tbx::CoreEvent::MAX_SIZE + 1, "tbx::TooBig");
  // A refused core type answers size 0, just like a type that nobody registered.
  EXPECT_EQ(manager.GetEventSize(401), 0u);
}

TEST(EventManager, CallerErrorsDoNotCorruptTheRegistry) {
  QuietAsserts quiet;
  tbx::EventManager manager;
  // The second registration of type 101 is dropped, and the first name stays.
  manager.RegisterEventType(tbx::AET_SYSTEM, 8, "tbx::Again");
  EXPECT_EQ(manager.GetEventName(tbx::AET_SYSTEM), "tbx::AET_SYSTEM#101");
  // 1200 lies in the range of user ids, which start at 1000, so it cannot be registered as a core
  // type.
  manager.RegisterEventType(1200, 8, "tbx::OutOfRange");
  EXPECT_EQ(manager.GetEventSize(1200), 0u);

  Recorder recorder;
  // The unknown type 150 in the list is passed over, and the receiver is still added for
  // AET_SYSTEM.
  manager.AddEventReceiver(&recorder, 0, {150, tbx::AET_SYSTEM});
  tbx::CoreEvent unknown(150);
  // An unregistered type is neither delivered directly nor kept in the queue. The dispatch below
  // therefore yields nothing for it, and the recorder sees just the system event.
  EXPECT_FALSE(manager.SendEvent(unknown));
  manager.PostEvent(unknown);
  tbx::SystemEvent system(3);
  manager.SendEvent(system);
  manager.DispatchQueuedEvents();
  EXPECT_EQ(recorder.types, std::vector<int>{tbx::AET_SYSTEM});

  int slot = -1;
  int otherSlot = -1;
  const int id = manager.RegisterUserEventType(slot, "twice", 8);
  // Registering a known name through another slot returns the existing id. The size stays at the 8
  // of the first call and does not become 16.
  EXPECT_EQ(manager.RegisterUserEventType(otherSlot, "twice", 16), id);
  EXPECT_EQ(otherSlot, id);
  EXPECT_EQ(manager.GetUserEventTypeCount(), 1);
  EXPECT_EQ(manager.GetEventSize(id), 8u);

  tbx::CoreEventSerializer serializer;
  // Types are treated one by one: the display type takes the serializer although 150 in the same
  // list is not registered.
  manager.AddSerializer({150, tbx::AET_DISPLAY}, &serializer);
  EXPECT_EQ(manager.GetSerializer(tbx::AET_DISPLAY), &serializer);
  EXPECT_EQ(manager.GetSerializer(150), nullptr);
}

TEST(EventManager, DeliversByPriorityThenRegistrationOrder) {
  tbx::EventManager manager;
  std::vector<std::string> order;
  // The names tell the expected place of each receiver. Larger numbers come first, and the lowest
  // is registered first to show that the time of registration matters only among equal priorities.
  Recorder low(&order, "low"), first(&order, "first"), second(&order, "second"), high(&order, "high");
  manager.AddEventReceiver(&low, 10);
  manager.AddEventReceiver(&first, 200);
  manager.AddEventReceiver(&second, 200);
  manager.AddEventReceiver(&high, 1000);

  tbx::SystemEvent event(1);
  EXPECT_FALSE(manager.SendEvent(event));
  EXPECT_EQ(order, (std::vector<std::string>{"high", "first", "second", "low"}));

  // Registering again keeps one entry and moves it behind its equals.
  order.clear();
  manager.AddEventReceiver(&first, 200);
  // The queue path is used this time, so the check also shows that posted events follow the same
  // order as sent ones. Two entries for one receiver would give five names instead of four.
  manager.PostEvent(event);
  manager.DispatchQueuedEvents();
  EXPECT_EQ(order, (std::vector<std::string>{"high", "second", "first", "low"}));
}

TEST(EventManager, HandledEventStopsDelivery) {
  tbx::EventManager manager;
  std::vector<std::string> order;
  Recorder handler(&order, "handler", true), later(&order, "later");
  manager.AddEventReceiver(&handler, 300);
  manager.AddEventReceiver(&later, 200);
  tbx::SystemEvent event(1);
  // True tells the sender that a receiver handled the event; the one at 200 was not called.
  EXPECT_TRUE(manager.SendEvent(event));
  EXPECT_EQ(order, std::vector<std::string>{"handler"});

  // A disabled receiver stays registered but is passed over, so its true can no longer stop the
  // event and the next one in line is called.
  handler.SetEnabled(false);
  order.clear();
  EXPECT_FALSE(manager.SendEvent(event));
  EXPECT_EQ(order, std::vector<std::string>{"later"});
}

TEST(EventManager, TypeListFiltersAndEmptyListTakesEverything) {
  tbx::EventManager manager;
  Recorder buttons, everything;
  manager.AddEventReceiver(&buttons, 0, {tbx::IET_MOUSE_BTN_DOWN, tbx::IET_MOUSE_BTN_UP});
  // An empty list means no filter, not a filter that lets nothing through.
  manager.AddEventReceiver(&everything, 0, {});

  const int sent[] = {tbx::IET_MOUSE_BTN_DOWN, tbx::IET_MOUSE_MOVED, tbx::IET_MOUSE_BTN_UP,
                      tbx::IET_KEY_PRESSED,    tbx::NOTIFICATION,    tbx::IET_TOUCHPAD_ENDED};
  for (int type : sent) {
    // One record type stands for all six event types. This works because the recorder reads only
    // the common header, and because mDevice stays null, so no device is asked about the input
    // types.
    tbx::MouseEvent event(static_cast<uint16_t>(type));
    manager.SendEvent(event);
  }
  EXPECT_EQ(buttons.types, (std::vector<int>{tbx::IET_MOUSE_BTN_DOWN, tbx::IET_MOUSE_BTN_UP}));
  EXPECT_EQ(everything.types, std::vector<int>(std::begin(sent), std::end(sent)));
}

TEST(EventManager, RemovedReceiverGetsNothing) {
  tbx::EventManager manager;
  Recorder recorder, stranger;
  EXPECT_FALSE(manager.HasEventReceivers());
  manager.AddEventReceiver(&recorder, 0);
  // The second call replaces the first entry. If it added another one, the single removal below
  // would leave the manager with a receiver.
  manager.AddEventReceiver(&recorder, 5);
  EXPECT_TRUE(manager.HasEventReceivers());
  // Removing a receiver that was never added changes nothing.
  manager.RemoveEventReceiver(&stranger);
  EXPECT_TRUE(manager.HasEventReceivers());
  manager.RemoveEventReceiver(&recorder);
  EXPECT_FALSE(manager.HasEventReceivers());
  tbx::SystemEvent event(1);
  EXPECT_FALSE(manager.SendEvent(event));
  EXPECT_TRUE(recorder.types.empty());
}

TEST(EventManager, PostedEventsArriveFlaggedInsideDispatch) {
  tbx::EventManager manager;
  Recorder recorder;
  manager.AddEventReceiver(&recorder, 0);
  tbx::KeyboardEvent key(tbx::IET_KEY_PRESSED);
  tbx::SystemEvent system(7);
  manager.PostEvent(key);
  manager.PostEvent(system);
  // The posted mark is set on the queue's own copy, and the caller's event keeps flags 0. Posting
  // alone calls no receiver.
  EXPECT_EQ(key.mFlags, 0);
  EXPECT_TRUE(recorder.types.empty());

  manager.DispatchQueuedEvents();
  EXPECT_EQ(recorder.types, (std::vector<int>{tbx::IET_KEY_PRESSED, tbx::AET_SYSTEM}));
  EXPECT_EQ(recorder.flags, (std::vector<int>{tbx::EVENT_POSTED, tbx::EVENT_POSTED}));
  // The queue was emptied by the first call, so a second one delivers nothing again.
  manager.DispatchQueuedEvents();
  EXPECT_EQ(recorder.types.size(), 2u);
}

TEST(EventManager, PostedRecordKeepsItsFields) {
  tbx::EventManager manager;
  // Whole records are copied inside OnEvent, so the fields can be checked after the dispatch
  // without holding a reference to the event. The type is tested before each cast.
  struct Copier : tbx::EventReceiver {
    bool OnEvent(const tbx::CoreEvent& event) override {
      if (event.mType == tbx::NOTIFICATION) notification = static_cast<const tbx::NotificationEvent&>(event);
      if (event.mType == tbx::IET_MOUSE_WHEEL) mouse = static_cast<const tbx::MouseEvent&>(event);
      return false;
    }
    tbx::NotificationEvent notification;
    tbx::MouseEvent mouse{tbx::IET_MOUSE_MOVED};
  } copier;
  manager.AddEventReceiver(&copier, 0);

  tbx::MouseEvent wheel(tbx::IET_MOUSE_WHEEL);
  wheel.mPosition = tbx::Point16(-3, 400);
  wheel.mWheelDelta = 2.5f;
  manager.PostEvent(wheel);
  // The posted object is a temporary that is gone before the dispatch. Its name and value arrive
  // only because the queue holds a copy of the whole record.
  manager.PostEvent(tbx::NotificationEvent("level loaded", 42));
  manager.DispatchQueuedEvents();

  EXPECT_EQ(copier.mouse.mPosition.x, -3);
  EXPECT_EQ(copier.mouse.mPosition.y, 400);
  EXPECT_EQ(copier.mouse.mWheelDelta, 2.5f);
  EXPECT_EQ(copier.mouse.mButton, -1);
  // The time is the one from the event's creation; waiting in the queue does not renew it.
  EXPECT_EQ(copier.mouse.mTime, wheel.mTime);
  EXPECT_STREQ(copier.notification.mName, "level loaded");
  EXPECT_EQ(copier.notification.mValue, 42);
}

TEST(EventManager, EventPostedDuringDispatchIsDeliveredInTheSameCall) {
  tbx::EventManager manager;
  struct Echo : tbx::EventReceiver {
    explicit Echo(tbx::EventManager& m) : manager(m) {}
    bool OnEvent(const tbx::CoreEvent& event) override {
      types.push_back(event.mType);
      // Only the system event causes an answer. If the notification caused one too, each dispatch
      // would feed itself and never end.
      if (event.mType == tbx::AET_SYSTEM) manager.PostEvent(tbx::NotificationEvent("echo"));
      return false;
    }
    tbx::EventManager& manager;
    std::vector<int> types;
  } echo(manager);
  manager.AddEventReceiver(&echo, 0);
  manager.PostEvent(tbx::SystemEvent(1));
  manager.PostEvent(tbx::OrientationEvent(9));
  manager.DispatchQueuedEvents();
  // The orientation event was already queued when the echo was posted, so it comes first. Its
  // value 9 is outside 0..3 and passes without an app being asked.
  EXPECT_EQ(echo.types, (std::vector<int>{tbx::AET_SYSTEM, tbx::AET_ORIENTATION, tbx::NOTIFICATION}));
}

TEST(EventManager, QueueKeepsOrderAcrossGrowth) {
  tbx::EventManager manager;
  int type = -1;
  manager.RegisterUserEventType(type, "payload", sizeof(PayloadEvent));
  struct Sequence : tbx::EventReceiver {
    bool OnEvent(const tbx::CoreEvent& event) override {
      // The cast is valid because this test posts nothing but PayloadEvents.
      seen.push_back(static_cast<const PayloadEvent&>(event).sequence);
      return false;
    }
    std::vector<int> seen;
  } receiver;
  manager.AddEventReceiver(&receiver, 0);

  std::vector<int> expected;
  int next = 0;
  // Interleave posting and dispatching so the ring wraps before it grows.
  for (int round : {50, 30, 300, 5}) {
    // The numbering runs on through the rounds of 50, 30, 300 and 5 events, so 385 events with the
    // numbers 0 to 384 must come out in one unbroken sequence.
    for (int i = 0; i < round; ++i) {
      PayloadEvent event(static_cast<uint16_t>(type));
      event.sequence = next;
      expected.push_back(next++);
      manager.PostEvent(event);
    }
    manager.DispatchQueuedEvents();
  }
  EXPECT_EQ(receiver.seen, expected);
}

TEST(EventManager, PostingFromSeveralThreadsWhileDispatchingLosesNothing) {
  tbx::EventManager manager;
  int type = -1;
  manager.RegisterUserEventType(type, "payload", sizeof(PayloadEvent));
  constexpr int kThreads = 4;
  constexpr int kPerThread = 5000;
  struct Counter : tbx::EventReceiver {
    bool OnEvent(const tbx::CoreEvent& event) override {
      const auto& payload = static_cast<const PayloadEvent&>(event);
      // Order is checked for each thread on its own, since nothing fixes how the threads' events
      // interleave. The next expected number is taken from the event just seen, so a single gap is
      // counted once and not for all later events.
      if (payload.sequence != next[payload.source]) ++outOfOrder;
      next[payload.source] = payload.sequence + 1;
      ++received;
      return true;
    }
    // No lock guards these fields. Only the test's own thread dispatches, and OnEvent runs inside
    // the dispatch.
    int next[kThreads] = {};
    int outOfOrder = 0;
    int received = 0;
  } counter;
  manager.AddEventReceiver(&counter, 0);

  std::atomic<int> running{kThreads};
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop changes `t` while the threads run.
    // The other captures outlive the threads, which are joined before the test returns.
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        PayloadEvent event(static_cast<uint16_t>(type));
        event.source = t;
        event.sequence = i;
        manager.PostEvent(event);
      }
      // Lowered after the thread's last post, so a count of 0 means that every event is in the
      // queue.
      running.fetch_sub(1);
    });
  }
  while (running.load() > 0) manager.DispatchQueuedEvents();
  // Events posted after the last dispatch in the loop are still waiting when the count reaches 0.
  // One more dispatch after the joins fetches them; without it the total could fall short of 4 *
  // 5000 = 20000.
  for (std::thread& poster : posters) poster.join();
  manager.DispatchQueuedEvents();

  EXPECT_EQ(counter.received, kThreads * kPerThread);
  EXPECT_EQ(counter.outOfOrder, 0);
}

// A device whose answer is fixed at construction. It notes each event it is asked about and moves
// a button press to (7, 8), so a test can tell whether receivers see the event before or after the
// device.
class Device : public tbx::InputDevice {
 public:
  explicit Device(bool accept) : mAccept(accept) {}
  // Takes the event by non-const reference, which is what lets a device correct an event on its
  // way to the receivers. False makes the manager drop it.
  bool UpdateFromEvent(tbx::InputEvent& event) override {
    seen.push_back(event.mType);
    if (event.mType == tbx::IET_MOUSE_BTN_DOWN)
      static_cast<tbx::MouseEvent&>(event).mPosition = tbx::Point16(7, 8);
    return mAccept;
  }
  std::vector<int> seen;

 private:
  bool mAccept;
};

TEST(EventManager, InputEventsGoThroughTheirDeviceFirst) {
  tbx::EventManager manager;
  struct Positions : tbx::EventReceiver {
    bool OnEvent(const tbx::CoreEvent& event) override {
      types.push_back(event.mType);
      if (event.mType == tbx::IET_MOUSE_BTN_DOWN) x = static_cast<const tbx::MouseEvent&>(event).mPosition.x;
      return false;
    }
    std::vector<int> types;
    int x = 0;
  } receiver;
  manager.AddEventReceiver(&receiver, 0);

  Device accepting(true), refusing(false);
  tbx::MouseEvent down(tbx::IET_MOUSE_BTN_DOWN);
  down.mDevice = &accepting;
  down.mPosition = tbx::Point16(0, 0);
  manager.SendEvent(down);
  // The press was sent at x = 0. The receiver reads 7, so the device had changed the event before
  // delivery.
  EXPECT_EQ(receiver.x, 7);

  tbx::TouchEvent touch(tbx::IET_TOUCHPAD_BEGAN);
  touch.mDevice = &refusing;
  // The same touch goes through both paths, directly and over the queue. The device is asked each
  // time and no receiver gets it, which explains the two entries in refusing.seen.
  EXPECT_FALSE(manager.SendEvent(touch));
  manager.PostEvent(touch);
  manager.DispatchQueuedEvents();

  // The connection event is not applied to the device; no device lets it pass.
  tbx::GamepadEvent connection(tbx::IET_GAMEPAD_CONNECTION);
  connection.mDevice = &refusing;
  manager.SendEvent(connection);
  // A default mDevice is null, so this key press has no device to ask and goes straight to the
  // receivers.
  tbx::KeyboardEvent key(tbx::IET_KEY_PRESSED);
  manager.SendEvent(key);

  EXPECT_EQ(accepting.seen, std::vector<int>{tbx::IET_MOUSE_BTN_DOWN});
  EXPECT_EQ(refusing.seen, (std::vector<int>{tbx::IET_TOUCHPAD_BEGAN, tbx::IET_TOUCHPAD_BEGAN}));
  EXPECT_EQ(receiver.types,
            (std::vector<int>{tbx::IET_MOUSE_BTN_DOWN, tbx::IET_GAMEPAD_CONNECTION, tbx::IET_KEY_PRESSED}));
}

TEST(EventManager, OrientationOutsideTheRangePassesUntouched) {
  tbx::EventManager manager;
  Recorder recorder;
  manager.AddEventReceiver(&recorder, 0);
  // No app is created in this process, so an orientation with a wide value has to reach the
  // receivers without one.
  tbx::OrientationEvent event(7);
  manager.SendEvent(event);
  EXPECT_EQ(recorder.types, std::vector<int>{tbx::AET_ORIENTATION});
}

// An application object takes process-wide state with it when it goes, so
// this check runs in a child process that ends without tearing anything down.
// The exit code names the first check that failed.
int CheckOrientationThroughTheApp() {
  tbx::SetGlobals(new tbx::Globals());
  tbx::App* app = new tbx::App(0);
  // Orientation n corresponds to the bit 1 << n. The mask allows 0, 1 and 3 and leaves out 2,
  // whose bit is 4.
  app->SetSupportedOrientations(1 | 2 | 8);
  tbx::EventManager manager;
  Recorder recorder;
  manager.AddEventReceiver(&recorder, 0);

  tbx::OrientationEvent refused(2);  // bit 4
  // The recorder answers false for every event, so SendEvent returning false does not show a
  // refusal by itself. The empty list does.
  if (manager.SendEvent(refused) || !recorder.types.empty()) return 1;

  manager.PostEvent(tbx::OrientationEvent(3));  // bit 8
  manager.DispatchQueuedEvents();
  // Orientation 3 is stored by the app as its bit, 1 << 3 = 8. This also shows that the step
  // before delivery applies to posted events.
  if (app->GetOrientation() != 8 || recorder.types.size() != 1) return 2;

  // Outside 0..3 the application is not asked.
  tbx::OrientationEvent outside(7);
  manager.SendEvent(outside);
  if (recorder.types.size() != 2 || app->GetOrientation() != 8) return 3;
  return 0;
}

TEST(EventManagerWithApp, OrientationTheAppRefusesIsDropped) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The inner block ends before the process does, so the working directory is restored and the
  // folder cleaned up in reverse order of their creation. Leaving through std::_Exit then skips
  // static destructors, which would otherwise run against the globals and the app still in place.
  EXPECT_EXIT(
      {
        int code = 0;
        {
          // The globals rotate "log.txt" in the working directory.
          lanthorn::test::ScopedTempDir folder("lanthorn-event");
          lanthorn::test::ScopedWorkingDirectory workingDirectory(folder.path());
          code = CheckOrientationThroughTheApp();
        }
        std::_Exit(code);
      },
      testing::ExitedWithCode(0), "");
}

TEST(EventRecords, BuildWithTheirDefaults) {
  tbx::DisplayEvent display(4);
  EXPECT_EQ(display.mType, tbx::AET_DISPLAY);
  EXPECT_EQ(display.mFlags, 0);
  // The kind is the one argument of the constructor. One size is counted from the start, and its
  // width is 0 until somebody fills it in.
  EXPECT_EQ(display.mKind, 4);
  EXPECT_EQ(display.mSizeCount, 1);
  EXPECT_EQ(display.mSizes[0].width, 0);
  EXPECT_EQ(display.mParam0, 0);
  EXPECT_EQ(display.mParam1, 0);

  tbx::KeyboardEvent key(tbx::IET_KEY_RELEASED);
  EXPECT_EQ(key.mDevice, nullptr);
  EXPECT_EQ(key.mChar, 0);
  // The key code starts at -1 while the character and the modifiers start at 0.
  EXPECT_EQ(key.mKeyCode, -1);
  EXPECT_EQ(key.mModifiers, 0);
  EXPECT_EQ(key.mValue, 0);
  // The constructor stamps the time, so it is set without any action by the sender.
  EXPECT_GT(key.mTime, 0u);

  EXPECT_EQ(tbx::GamepadEvent(tbx::IET_GAMEPAD_BUTTON_PRESSED).mButton, -1);
  tbx::SensorEvent sensor(tbx::IET_GAMEPAD_SENSOR_GYROSCOPE_CHANGED);
  EXPECT_EQ(sensor.mSensorIndex, 0);
  EXPECT_EQ(sensor.mValues[2], 0.0f);

  const std::string longName(200, 'n');
  tbx::NotificationEvent notification(longName.c_str());
  // A name of 200 characters is cut to 115 and still ends with a terminator, as strlen needs one
  // to stop there.
  EXPECT_EQ(std::strlen(notification.mName), 115u);
}

TEST(EventNames, TypeNamesAndTheirReverse) {
  // `back` is listed apart from `type` because the names do not lead back to each number.
  struct Case {
    int type;
    const char* name;
    int back;
  };
  // Several numbers share a name: 999 is still called "Notification" and leads back to 300, and
  // 1500 leads back to 1000. The numbers 103, 150 and 218 lie in gaps between the known types and
  // have no way back, hence -1.
  const Case cases[] = {
      {100, "AET_ORIENTATION", 100},
      {102, "AET_DISPLAY", 102},
      {200, "IET_MOUSE_BTN_DOWN", 200},
      {206, "IET_GAMEPAD_CONNECTION", 206},
      {213, "IET_GAMEPAD_SENSOR_ACCELEROMETER_CHANGED", 213},
      {217, "IET_TOUCHPAD_ENDED", 217},
      {300, "Notification", 300},
      {999, "Notification", 300},
      {1000, "UserEvent", 1000},
      {1500, "UserEvent", 1000},
      {150, "Unknown", -1},
      {103, "Unknown", -1},
      {218, "Unknown", -1},
      {-1, "Unknown", -1},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(tbx::GetEventTypeName(c.type), c.name) << c.type;
    EXPECT_EQ(tbx::GetEventTypeFromName(c.name), c.back) << c.name;
  }
  // The registry's form with prefix and number is not accepted here; only the short names are.
  EXPECT_EQ(tbx::GetEventTypeFromName("tbx::AET_SYSTEM#101"), -1);
  EXPECT_EQ(tbx::GetEventTypeFromName(nullptr), -1);
}

TEST(EventNames, FlagNames) {
  // The value is a set of bits: 1 is external, 2 is posted, and 3 joins both names with a plus
  // sign. The value 4 has neither bit and is unknown. These are the words that stand before the
  // flag number in the text form.
  EXPECT_STREQ(tbx::GetEventFlagsName(0), "none");
  EXPECT_STREQ(tbx::GetEventFlagsName(1), "external");
  EXPECT_STREQ(tbx::GetEventFlagsName(2), "posted");
  EXPECT_STREQ(tbx::GetEventFlagsName(3), "external+posted");
  EXPECT_STREQ(tbx::GetEventFlagsName(4), "unknown");
}

}  // namespace
