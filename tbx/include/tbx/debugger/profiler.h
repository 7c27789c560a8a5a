// Profiler categories, scopes and the capture recorder. Trace points test
// their category before they format anything; an enabled scope begins an
// event on the profiler and ends it when it closes. While a capture runs,
// every event is recorded with nanosecond begin and end times: the frame
// thread's into one record per frame, other threads' into their own records.
// Outside a capture an event costs a thread-local counter and the callbacks.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tbx/debugger/debugger.h"

// Threads with a framework index at or above this are not recorded.
#define TBX_DEBUGGER_MAXIMUM_THREAD_COUNT 32

namespace tbx::debugger {

class ProfilerCategory {
 public:
  ProfilerCategory(const char* name, bool enabled);
  // Leaves the profiler's registry: switching all categories, captures and
  // look-ups by name never reach a category that has ended.
  ~ProfilerCategory();
  ProfilerCategory(const ProfilerCategory&) = delete;
  ProfilerCategory& operator=(const ProfilerCategory&) = delete;

  const char* GetName() const { return mName.c_str(); }
  bool IsEnabled() const { return mEnabled.load(std::memory_order_relaxed); }
  void SetEnabled(bool enabled) { mEnabled.store(enabled, std::memory_order_relaxed); }
  int GetId() const { return mId; }

 private:
  friend class Profiler;
  std::string mName;
  // Read by trace points on every thread while the client or a capture
  // switches it.
  std::atomic<bool> mEnabled;
  int mId = 0;
};

inline bool IsEnabled(const ProfilerCategory& category) { return category.IsEnabled(); }

struct ProfilerEvent {
  const char* label = nullptr;
  const char* description = nullptr;
  uint32_t value = 0;
  uint32_t flags = 0;
  bool copy = false;       // the label is copied into the capture (descriptions always are)
  bool timeEvent = false;  // a point in time: begun and ended at once
  void Set(const char* l, const char* d, uint32_t v) {
    label = l;
    description = d;
    value = v;
    flags = 0;
  }
};

// Where the profiler takes its times; tests drive them.
struct ProfilerClock {
  uint64_t (*nanoseconds)() = nullptr;  // null: tbx::GetNanoseconds
  // A thread's CPU time in ns from its clock; null: the platform's reading.
  bool (*cpuNanoseconds)(int32_t clock, uint64_t& ns) = nullptr;
  uint32_t frequencyMHz = 0;  // 0: the processor's
};

// The debugger module "PROFILER".
class Profiler : public Module {
 public:
  using BeginFn = void (*)(const ProfilerEvent& event, int threadIndex, void* user);
  using EndFn = void (*)(int threadIndex, void* user);

  static constexpr int kMaxThreads = TBX_DEBUGGER_MAXIMUM_THREAD_COUNT;
  static constexpr uint32_t kBlockEvents = 2048;
  static constexpr int32_t kStackSlots = 256;
  static constexpr uint32_t kStringChunk = 65536;
  // Packets from the client.
  static constexpr uint32_t kPacketStartCapture = 0;
  static constexpr uint32_t kPacketStopCapture = 1;
  static constexpr uint32_t kPacketCategories = 2;
  // Packets to the client: a capture is 3, one 4 per frame, one 5 per thread
  // with events, then 6; 7 is the category list.
  static constexpr uint32_t kPacketCaptureHeader = 3;
  static constexpr uint32_t kPacketFrame = 4;
  static constexpr uint32_t kPacketThread = 5;
  static constexpr uint32_t kPacketCaptureEnd = 6;
  static constexpr uint32_t kPacketCategoryList = 7;
  // What EscapeXml writes at most, terminator included.
  static constexpr size_t kXmlLineSize = 1024;

  struct RecordedEvent {
    uint64_t begin;  // ns
    uint64_t end;    // ns
    uint32_t depth;  // open events below it when it began
    uint8_t timeEvent;
    const char* label;
    const char* description;  // null when none
    const char* endText;      // null when none
  };
  struct EventBlock {
    RecordedEvent events[kBlockEvents];
    uint32_t count;
  };
  // Open events of one thread (or of the frame thread in one frame) and the
  // blocks that hold its events in begin order.
  struct EventStack {
    RecordedEvent* open[kStackSlots] = {};
    int32_t depth = 0;
    std::vector<EventBlock*> blocks;
  };
  // Texts copied into 64 KiB chunks; a longer text is cut to fit one.
  struct StringPool {
    std::vector<char*> chunks;
    uint32_t left = 0;
  };
  struct CpuSample {
    uint64_t time;       // ns
    uint64_t cycles;     // thread cycles x 1000
    uint64_t reserved;   // 0
  };
  struct ThreadRecord {
    // Taken by the recording thread only while a capture runs, and by
    // capture control, so that blocks are never freed under a writer.
    std::mutex lock;
    bool hasClock = false;
    int32_t clock = 0;  // the thread's CPU clock
    uint32_t reserved = 0;
    bool initialized = false;
    std::string name;
    EventStack stack;
    StringPool strings;
    std::vector<CpuSample> samples;
  };

  static Profiler& GetInstance();
  // "cpu MHz" of the first processor, 1 when unknown (or the clock's).
  static uint32_t GetFrequencyMHz();
  // Set before a capture starts; the default clock restores the real one.
  static void SetClock(const ProfilerClock& clock);
  // The text with the XML table's bytes replaced by their entities, in at
  // most `size` bytes with the terminator: a replacement that does not fit
  // ends the text there. Returns the length written.
  static size_t EscapeXml(const char* text, char* out, size_t size);
  // A stack's events in begin order.
  static std::vector<const RecordedEvent*> GetEvents(const EventStack& stack);

  void BeginEvent(const ProfilerEvent& event);
  // Ends the thread's innermost event; an end text is kept with it.
  static void EndEvent(Profiler& profiler, const ProfilerEvent* event, const char* endText = nullptr);
  // A point in time when the category is enabled.
  void TimeEvent(const ProfilerEvent& event, const ProfilerCategory& category);

  void SetCallbacks(BeginFn begin, EndFn end, void* user);
  // Whether anything sees events besides a capture: callbacks are set.
  bool HasCallbacks() const { return mBegin != nullptr || mEnd != nullptr; }
  ProfilerCategory* FindCategory(const char* name);
  int GetCategoryCount();
  // Switches every category; while all are off, categories registered later
  // start off too.
  void SetAllCategoriesEnabled(bool enabled);

  // Starts a capture unless one runs: the listed categories (null-terminated
  // or none) are switched on until it stops. With frameByFrame every frame
  // end closes a record; otherwise the capture is one record.
  void StartCapture(ProfilerCategory* const* categories, bool frameByFrame);
  // Stops a running capture: with a file name the XML report is written,
  // else a connected client gets the capture; then the categories' flags of
  // before the capture come back.
  void StopCapture(const char* fileName);
  // The capture to the client: packet 3, one 4 per complete frame, one 5 per
  // thread with events, 6. Nothing without a complete frame.
  void SendCapture();
  // The XML report of the complete frames; no file without one.
  void WriteXmlReport(const char* fileName);
  // Packet 7 when the list changed since it was last sent.
  void SendCategories();
  // Set by the memory monitor's client; the heap check it selects always
  // passes, so nothing else reads it.
  void SetHeapCheckMode(uint32_t mode) { mHeapCheckMode = mode; }
  uint32_t GetHeapCheckMode() const { return mHeapCheckMode; }
  bool IsCapturing() const { return mCapturing.load(std::memory_order_relaxed); }
  bool IsCaptureFrameByFrame() const { return mFrameByFrame; }

  // Per frame: the frame thread becomes the caller; a running capture gets
  // the end-of-frame and begin-of-frame markers (and a new frame record in
  // per-frame mode); one the client stopped is sent to it (discarded when
  // nobody is connected); a connected client gets a changed category list.
  void Update() override;
  void OnPacket(uint32_t type, PacketReader& reader) override;
  // The client gets the category list again.
  void OnConnect() override;
  void OnDisconnect() override;

  // What a capture holds, for its senders and for tests; read on the main
  // thread while no other thread records.
  size_t GetFrameRecordCount() const { return mFrames.size(); }
  const EventStack& GetFrameRecord(size_t index) const { return *mFrames[index]; }
  const ThreadRecord& GetThreadRecord(int index) const { return mThreads[index]; }
  int GetFrameThread() const { return mFrameThread; }

 private:
  friend class ProfilerCategory;
  Profiler() : Module("PROFILER", "") {}
  void Register(ProfilerCategory* category);
  void Unregister(ProfilerCategory* category);
  // All categories off, the listed ones on, duplicates as their primary.
  void ApplyCategories(const std::vector<ProfilerCategory*>& enabled);
  void FollowPrimaries();
  // Frees what the capture recorded.
  void Reset();
  void TakeSamples();
  // Records on the calling thread's stack; `push` keeps the event open.
  void Record(const ProfilerEvent& event, bool push);
  void RecordMarker(const char* label);
  // The frames a capture sends or reports; the last record is still open
  // in per-frame mode.
  size_t CompleteFrames() const;
  uint64_t BaseTime() const;
  void WriteEvents(PacketWriter& packet, const EventStack& stack, uint64_t base) const;
  // The capture's sender for the current state: sends when connected, then
  // frees it and restores the categories.
  void FinishCapture(const char* fileName);

  std::vector<ProfilerCategory*> mCategories;
  std::vector<ProfilerCategory*> mDuplicates;
  std::vector<ProfilerCategory*> mEnabledBeforeCapture;
  BeginFn mBegin = nullptr;
  EndFn mEnd = nullptr;
  void* mUser = nullptr;
  // Ids are never reused, also after a category has ended.
  int mNextId = 0;
  bool mAllOff = false;
  // The client's list is out of date (at start-up it has none).
  bool mCategoriesChanged = true;
  uint32_t mHeapCheckMode = 0;
  std::atomic<bool> mCapturing{false};
  bool mFrameByFrame = false;
  std::atomic<int> mFrameThread{0};
  // Every record's lock: recorders hold their own one, so capture control
  // holding all of them never meets a writer (frame records included, which
  // only the frame thread writes, under its record's lock).
  class AllRecordsLock {
   public:
    explicit AllRecordsLock(Profiler& profiler);
    ~AllRecordsLock();
    AllRecordsLock(const AllRecordsLock&) = delete;
    AllRecordsLock& operator=(const AllRecordsLock&) = delete;

   private:
    Profiler& mProfiler;
  };

  ThreadRecord mThreads[kMaxThreads];
  std::vector<EventStack*> mFrames;
};

// The process-wide default-enable setting (on): the "<default>" category and
// engine categories made on first use take their flag from it. The time
// report switches it off while a report runs.
bool GetDefaultEnable();
void SetDefaultCategoryEnabled(bool enabled);

// The categories that exist from start-up, in their registration order.
ProfilerCategory& DefaultCategory();     // "<default>"
ProfilerCategory& ConditionCategory();   // "tbx/Synchronization/Condition"
ProfilerCategory& MutexCategory();       // "tbx/Synchronization/Mutex"
ProfilerCategory& SemaphoreCategory();   // "tbx/Synchronization/Semaphore"
ProfilerCategory& ThreadCategory();      // "tbx/Thread"
ProfilerCategory& StreamCategory();      // "tbx/Stream"
ProfilerCategory& LoadingCategory();     // "tbx/Loading"
// "tbx/Loading" alone, null-terminated, for StartCapture.
ProfilerCategory* const* LoadingCategories();

// Microseconds at static initialisation.
uint64_t GetProcessStartMicroseconds();

// Begins an event when its category is enabled and ends it on destruction.
class ProfilerScope {
 public:
  ProfilerScope(const char* label, const char* description, const ProfilerCategory& category);
  // Lock form: the object's address, formatted "0x%X", is the description.
  ProfilerScope(const ProfilerCategory& category, const char* label, const void* address);
  ~ProfilerScope();
  ProfilerScope(const ProfilerScope&) = delete;
  ProfilerScope& operator=(const ProfilerScope&) = delete;

 private:
  bool mBegun = false;
};

// Receives named trace events for a platform trace tool. The application may
// install one in the framework globals; this program installs none.
class TraceHook {
 public:
  virtual ~TraceHook() = default;
  virtual void BeginNamedTrace(const char* name) = 0;
  virtual void EndNamedTrace() = 0;
};

// Begin a named trace event and end the current one through the trace hook of
// the framework globals; nothing happens when none is installed.
void BeginNamedTrace(const char* name);
void EndNamedTrace();

}  // namespace tbx::debugger
