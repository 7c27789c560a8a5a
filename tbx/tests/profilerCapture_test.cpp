// The profiler's capture recorder: frame records, event blocks, events that
// began before the capture, categories switched by the client, and the fixed
// sizes that must never be written past.
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "functionThread.h"
#include "recordingLogOutput.h"
#include "tbx/core/thread.h"
#include "tbx/debugger/profiler.h"

namespace {

using tbx::debugger::PacketReader;
using tbx::debugger::PacketWriter;
using tbx::debugger::Profiler;
using tbx::debugger::ProfilerCategory;
using tbx::debugger::ProfilerEvent;

// The tests share this one instance, so each has to leave it without a running capture.
Profiler& TheProfiler() { return Profiler::GetInstance(); }

// Without copy the recorded event keeps the caller's pointer, so the label must live as long as
// the record; literals do. Pass copy for text that may go away.
void Begin(const char* label, bool copy = false) {
  ProfilerEvent event;
  event.label = label;
  event.copy = copy;
  TheProfiler().BeginEvent(event);
}
// Closes the innermost event that is open on the calling thread.
void End(const char* endText = nullptr) { Profiler::EndEvent(TheProfiler(), nullptr, endText); }

// Returns copies, so the labels can be compared by content and kept after the record is discarded.
std::vector<std::string> Labels(const Profiler::EventStack& stack) {
  std::vector<std::string> labels;
  for (const Profiler::RecordedEvent* event : Profiler::GetEvents(stack)) labels.push_back(event->label);
  return labels;
}

// A capture on the calling thread as the frame thread; stopped at the end.
class Capture {
 public:
  explicit Capture(bool perFrame = true) {
    TheProfiler().Update();  // the calling thread becomes the frame thread
    TheProfiler().StartCapture(nullptr, perFrame);
  }
  // Stopping in the destructor also covers a test body that an ASSERT leaves early.
  ~Capture() { TheProfiler().StopCapture(nullptr); }
};

using CaptureWorker = tbx_test::FunctionThread;

// One step of a worker waits for the main thread and the other way round.
class Handshake {
 public:
  void Signal(int step) {
    std::lock_guard<std::mutex> lock(mMutex);
    mStep = step;
    mChanged.notify_all();
  }
  // Waits until the step or a later one is reached, so a signal given before the wait began is not
  // missed. After 20 seconds it returns false, which lets a test fail instead of hang.
  bool WaitFor(int step) {
    std::unique_lock<std::mutex> lock(mMutex);
    return mChanged.wait_for(lock, std::chrono::seconds(20), [&] { return mStep >= step; });
  }

 private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  int mStep = 0;
};

// One scenario and the name it is traced by. An ASSERT inside body leaves that function only, so
// the loop's closing checks still run.
struct RecorderCase {
  const char* what;
  std::function<void()> body;
};

TEST(ProfilerCapture, RecordsWhatThePartsOfACaptureAskFor) {
  const RecorderCase cases[] = {
      {"three per-frame frames leave four frame records, each frame marked",
       [] {
         Capture capture;
         // Each update ends the current frame and begins the next. Three updates therefore close
         // records 0 to 2 and leave record 3 open, with just its begin marker.
         for (int frame = 0; frame < 3; ++frame) TheProfiler().Update();
         ASSERT_EQ(TheProfiler().GetFrameRecordCount(), 4u);
         EXPECT_EQ(Labels(TheProfiler().GetFrameRecord(0)),
                   (std::vector<std::string>{"[tbx] Begin Frame", "[tbx] End Frame"}));
         for (size_t frame = 1; frame < 3; ++frame)
           EXPECT_EQ(Labels(TheProfiler().GetFrameRecord(frame)),
                     (std::vector<std::string>{"[tbx] Begin Frame", "[tbx] End Frame"}))
               << frame;
         EXPECT_EQ(Labels(TheProfiler().GetFrameRecord(3)), std::vector<std::string>{"[tbx] Begin Frame"});
       }},
      {"without per-frame mode the capture stays one record",
       [] {
         Capture capture(false);
         for (int frame = 0; frame < 3; ++frame) TheProfiler().Update();
         EXPECT_EQ(TheProfiler().GetFrameRecordCount(), 1u);
       }},
      {"the 2049th event of a frame starts a second block, in order",
       [] {
         Capture capture;
         // The labels are told apart by address: they are begun without copy, and the comparison
         // below is one of pointers.
         static const char kLabels[2048][8] = {};
         // The frame already holds its begin marker: 2047 more fill the block.
         for (int i = 0; i < 2048; ++i) {
           Begin(kLabels[i]);
           End();
         }
         const Profiler::EventStack& frame = TheProfiler().GetFrameRecord(0);
         // The begin marker and 2048 events make 2049, so the first block is full and the second
         // holds one.
         ASSERT_EQ(frame.blocks.size(), 2u);
         EXPECT_EQ(frame.blocks[0]->count, Profiler::kBlockEvents);
         EXPECT_EQ(frame.blocks[1]->count, 1u);
         const std::vector<const Profiler::RecordedEvent*> events = Profiler::GetEvents(frame);
         ASSERT_EQ(events.size(), 2049u);
         // The offset of one skips the frame's begin marker.
         for (int i = 0; i < 2048; ++i) EXPECT_EQ(events[static_cast<size_t>(i) + 1]->label, kLabels[i]) << i;
       }},
      {"an event begun on a worker before the capture is kept as a placeholder and ends in it",
       [] {
         // Declared before the worker, whose function refers to both, so they are destroyed after
         // it.
         Handshake steps;
         int workerIndex = -1;
         CaptureWorker worker([&] {
           workerIndex = tbx::GetThreadIndex();
           Begin("outer");
           steps.Signal(1);
           // Holds the worker until the capture runs. "outer" is then already open, while "inner"
           // begins and ends within the capture.
           steps.WaitFor(2);
           Begin("inner");
           End();
           End("done");
           steps.Signal(3);
         });
         worker.Start(0);
         ASSERT_TRUE(steps.WaitFor(1));
         Capture capture;
         steps.Signal(2);
         ASSERT_TRUE(steps.WaitFor(3));
         // The worker's number is checked before it is used to pick a thread record.
         ASSERT_GE(workerIndex, 0);
         ASSERT_LT(workerIndex, Profiler::kMaxThreads);
         const std::vector<const Profiler::RecordedEvent*> events =
             Profiler::GetEvents(TheProfiler().GetThreadRecord(workerIndex).stack);
         ASSERT_EQ(events.size(), 2u);
         EXPECT_STREQ(events[0]->label, "Event begin not catched");
         EXPECT_EQ(events[0]->depth, 0u);
         EXPECT_STREQ(events[1]->label, "inner");
         EXPECT_EQ(events[1]->depth, 1u);
         // Its end is that of the outer event, after the inner one ended.
         EXPECT_GE(events[0]->end, events[1]->end);
         EXPECT_GT(events[0]->end, events[0]->begin);
         EXPECT_STREQ(events[0]->endText, "done");
       }},
      {"nesting past 256 open events is counted, not written past the stack",
       [] {
         Capture capture;
         for (int i = 0; i < 300; ++i) Begin("deep");
         // The 300 ends must match the 300 begins. The 44 begins beyond the 256 slots leave no
         // event but still count towards the depth, so the first 44 ends use them up before a
         // recorded event is closed.
         for (int i = 0; i < 300; ++i) End();
         const Profiler::EventStack& frame = TheProfiler().GetFrameRecord(0);
         EXPECT_EQ(frame.depth, 0);
         // The marker and the 256 events that fit.
         EXPECT_EQ(Profiler::GetEvents(frame).size(), 1u + Profiler::kStackSlots);
         // A further event shows that the stack is usable again after the overflow.
         Begin("after");
         End();
         EXPECT_EQ(Labels(frame).back(), "after");
       }},
      {"labels over 64 KiB are cut to one chunk",
       [] {
         Capture capture;
         const std::string huge(70000, 'x');
         // The copy is what brings the chunk limit into play, since an uncopied label is kept as a
         // pointer.
         Begin(huge.c_str(), true);
         End();
         const std::vector<const Profiler::RecordedEvent*> events =
             Profiler::GetEvents(TheProfiler().GetFrameRecord(0));
         ASSERT_EQ(events.size(), 2u);
         // The last byte of the chunk holds the terminating zero.
         EXPECT_EQ(std::strlen(events[1]->label), Profiler::kStringChunk - 1);
       }},
  };
  for (const RecorderCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.body();
    // The body's Capture is gone by now, so nothing may carry over into the next case.
    EXPECT_FALSE(TheProfiler().IsCapturing());
    EXPECT_EQ(TheProfiler().GetFrameRecordCount(), 0u);
  }
}

TEST(ProfilerCapture, ADuplicateCategorySharesIndexAndFlagAndTheClientSwitchesBoth) {
  ProfilerCategory first("test/duplicate", false);
  // Asks to start enabled, but the name is taken: it joins the first category's flag, which is
  // off.
  ProfilerCategory second("test/duplicate", true);
  EXPECT_EQ(second.GetId(), first.GetId());
  EXPECT_FALSE(second.IsEnabled());
  const auto switchTo = [&](bool on) {
    PacketWriter body;
    // The body is a count followed by that many entries, each a 32-bit id and one byte for on or
    // off.
    body.WriteUInt32(2);
    body.WriteUInt32(static_cast<uint32_t>(first.GetId()));
    body.WriteUInt8(on ? 1 : 0);
    body.WriteUInt32(0xFFFFFF);  // out of range: ignored
    body.WriteUInt8(1);
    PacketReader reader(body.GetData(), body.GetSize());
    TheProfiler().OnPacket(Profiler::kPacketCategories, reader);
  };
  switchTo(true);
  EXPECT_TRUE(first.IsEnabled());
  EXPECT_TRUE(second.IsEnabled());
  switchTo(false);
  EXPECT_FALSE(first.IsEnabled());
  EXPECT_FALSE(second.IsEnabled());
}

TEST(ProfilerCapture, StopWithoutAClientDiscardsAndRestoresTheCategoriesOfBefore) {
  ProfilerCategory wasOn("test/was on", true);
  ProfilerCategory wasOff("test/was off", false);
  // The list of categories to record ends with a null pointer.
  ProfilerCategory* listed[] = {&wasOff, nullptr};
  TheProfiler().Update();
  TheProfiler().StartCapture(listed, true);
  // Starting with a list switches the listed category on and the unlisted one off, whatever they
  // were before. The stop has to put both back.
  EXPECT_FALSE(wasOn.IsEnabled());
  EXPECT_TRUE(wasOff.IsEnabled());
  Begin("kept until the stop");
  End();
  TheProfiler().StopCapture(nullptr);
  EXPECT_EQ(TheProfiler().GetFrameRecordCount(), 0u);
  EXPECT_TRUE(wasOn.IsEnabled());
  EXPECT_FALSE(wasOff.IsEnabled());

  // Stopped by the client's packet: the next update discards it the same way.
  TheProfiler().StartCapture(listed, true);
  PacketReader none(nullptr, 0);
  TheProfiler().OnPacket(Profiler::kPacketStopCapture, none);
  // The packet only asks for the stop. The record stays until the next Update, which discards it
  // and restores the categories.
  EXPECT_EQ(TheProfiler().GetFrameRecordCount(), 1u);
  TheProfiler().Update();
  EXPECT_EQ(TheProfiler().GetFrameRecordCount(), 0u);
  EXPECT_TRUE(wasOn.IsEnabled());
  EXPECT_FALSE(wasOff.IsEnabled());
}

TEST(ProfilerCapture, ThreadsBeyondTheRecordsAreNotRecorded) {
  // Framework thread numbers run to 32, one past the last record: hold
  // threads until one of them has that number.
  constexpr int kThreads = 33;
  std::mutex mutex;
  std::condition_variable changed;
  int numbered = 0;
  bool release = false;
  bool sawLast = false;
  bool recordedNothing = true;
  Capture capture;
  // Installed before the threads start, to catch the assertion that the thread beyond the records
  // sets off.
  tbx_test::LogCapture log;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      const int index = tbx::GetThreadIndex();
      // With 33 threads alive at once, one of them must get a number that has no record.
      if (index >= Profiler::kMaxThreads) {
        Begin("beyond");
        End();
        // This lock ends with the block, as the same mutex is locked again just below and cannot
        // be taken twice by one thread.
        std::lock_guard<std::mutex> lock(mutex);
        sawLast = true;
      }
      std::unique_lock<std::mutex> lock(mutex);
      ++numbered;
      changed.notify_all();
      // Keeps the thread alive, so its number isn't free for another one to take.
      changed.wait_for(lock, std::chrono::seconds(20), [&] { return release; });
    });
  }
  {
    std::unique_lock<std::mutex> lock(mutex);
    // Waiting releases the mutex, which lets the threads count themselves in.
    changed.wait_for(lock, std::chrono::seconds(20), [&] { return numbered == kThreads; });
    release = true;
    changed.notify_all();
  }
  // Joined before the records are read, so no thread is still recording.
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < Profiler::kMaxThreads; ++i)
    for (const Profiler::RecordedEvent* event : Profiler::GetEvents(TheProfiler().GetThreadRecord(i).stack))
      if (std::strcmp(event->label, "beyond") == 0) recordedNothing = false;
  EXPECT_TRUE(recordedNothing);
  EXPECT_TRUE(sawLast);
  EXPECT_TRUE(log.AssertLogged("threadID < TBX_DEBUGGER_MAXIMUM_THREAD_COUNT"));
}

TEST(ProfilerCapture, RecordingThreadsAndCaptureControlNeverMeetOnABlock) {
  std::atomic<bool> stop{false};
  std::atomic<int> rounds{0};
  std::vector<std::unique_ptr<CaptureWorker>> workers;
  for (int i = 0; i < 3; ++i) {
    workers.push_back(std::make_unique<CaptureWorker>([&] {
      while (!stop.load()) {
        // The copied label and the end text below make the workers store text as well as events
        // while captures start and stop.
        Begin("worker", true);
        Begin("nested");
        End("text");
        End();
        rounds.fetch_add(1);
      }
    }));
    workers.back()->Start(0);
  }
  for (int capture = 0; capture < 40; ++capture) {
    TheProfiler().Update();
    TheProfiler().StartCapture(nullptr, true);
    const int seen = rounds.load();
    // Each capture runs until the workers have recorded into it.
    for (int frame = 0; frame < 1000 && rounds.load() < seen + 20; ++frame) {
      Begin("main");
      End();
      TheProfiler().Update();
    }
    TheProfiler().StopCapture(nullptr);
  }
  // Set before the workers are destroyed, since their loops end on nothing else.
  stop.store(true);
  workers.clear();
  EXPECT_EQ(TheProfiler().GetFrameRecordCount(), 0u);
  EXPECT_GT(rounds.load(), 0);
}

TEST(ProfilerCapture, CpuSamplesComeFromTheThreadCpuClockAtTheProcessorFrequency) {
  EXPECT_GE(Profiler::GetFrequencyMHz(), 1u);
  Capture capture;
  Begin("work");
  End();
  // Busy until the thread's CPU clock has moved.
  volatile uint64_t spin = 0;
  // The volatile variable keeps the loop from being optimized away.
  for (int i = 0; i < 2000000; ++i) spin = spin + static_cast<uint64_t>(i);
  // Each of the two updates adds one sample to the frame thread's own record.
  TheProfiler().Update();
  TheProfiler().Update();
  const Profiler::ThreadRecord& record = TheProfiler().GetThreadRecord(tbx::GetThreadIndex());
  ASSERT_EQ(record.samples.size(), 2u);
  EXPECT_GT(record.samples[0].cycles, 0u);
  // Equality is allowed, because the clock may not have advanced between two updates in a row.
  EXPECT_GE(record.samples[1].cycles, record.samples[0].cycles);
  EXPECT_EQ(record.samples[0].reserved, 0u);
  EXPECT_GE(record.samples[1].time, record.samples[0].time);
}

}  // namespace
