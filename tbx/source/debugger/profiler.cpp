// Profiler categories and events: registration by name, event begin/end
// forwarded to the installed callbacks, and the recording of captures.
#include "tbx/debugger/profiler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/sysinfo.h"
#include "platform/threads.h"
#include "tbx/app/globals.h"
#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "tbx/core/time.h"
#include "tbx/debug/logger.h"
#include "tbx/debugger/alloc.h"

namespace tbx::debugger {
namespace {

// Plain std::mutex: the framework's own mutexes report to the profiler.
std::mutex& RegistryMutex() {
  // Built on first use, so categories constructed during static initialization find it ready.
  static std::mutex m;
  return m;
}

}  // namespace

ProfilerCategory::ProfilerCategory(const char* name, bool enabled) : mName(name ? name : ""), mEnabled(enabled) {
  // Register compares mName, so this must run after the name is set.
  Profiler::GetInstance().Register(this);
}

ProfilerCategory::~ProfilerCategory() { Profiler::GetInstance().Unregister(this); }

void Profiler::Register(ProfilerCategory* category) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  // After all categories were switched off, one registered later starts off as well.
  if (mAllOff) category->mEnabled = false;
  for (ProfilerCategory* known : mCategories) {
    if (known->mName == category->mName) {
      // Categories of one name share an id and a flag. The later ones go to a separate list, so
      // the client sees the name once.
      category->mId = known->mId;
      category->mEnabled = known->mEnabled.load();
      mDuplicates.push_back(category);
      return;
    }
  }
  // Ids only count up, so the id of an ended category does not come back for another name.
  category->mId = mNextId++;
  mCategories.push_back(category);
  mCategoriesChanged = true;
}

void Profiler::Unregister(ProfilerCategory* category) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  const auto duplicate = std::find(mDuplicates.begin(), mDuplicates.end(), category);
  if (duplicate != mDuplicates.end()) {
    mDuplicates.erase(duplicate);
    return;
  }
  const auto found = std::find(mCategories.begin(), mCategories.end(), category);
  if (found == mCategories.end()) return;
  // A later category of the same name, with the same id and flag, takes
  // the place of the first one.
  const auto heir = std::find_if(mDuplicates.begin(), mDuplicates.end(),
                                 [category](const ProfilerCategory* c) { return c->mName == category->mName; });
  if (heir != mDuplicates.end()) {
    // The list kept for the end of a capture must name the heir too, or restoring it would write
    // to a destroyed category. The client needs no new list, since name, id and flag stay the
    // same.
    std::replace(mEnabledBeforeCapture.begin(), mEnabledBeforeCapture.end(), category, *heir);
    *found = *heir;
    mDuplicates.erase(heir);
    return;
  }
  mCategories.erase(found);
  mCategoriesChanged = true;
  // A running capture never restores a category that has ended.
  mEnabledBeforeCapture.erase(std::remove(mEnabledBeforeCapture.begin(), mEnabledBeforeCapture.end(), category),
                              mEnabledBeforeCapture.end());
}

ProfilerCategory* Profiler::FindCategory(const char* name) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  for (ProfilerCategory* c : mCategories)
    if (c->mName == name) return c;
  return nullptr;
}

int Profiler::GetCategoryCount() {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  return static_cast<int>(mCategories.size());
}

void Profiler::SetCallbacks(BeginFn begin, EndFn end, void* user) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  mBegin = begin;
  mEnd = end;
  mUser = user;
}

void Profiler::SetAllCategoriesEnabled(bool enabled) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  for (ProfilerCategory* category : mCategories) category->mEnabled = enabled;
  for (ProfilerCategory* category : mDuplicates) category->mEnabled = enabled;
  mAllOff = !enabled;
}

namespace {

// The calling thread's depth of open profiler events.
thread_local int tEventDepth = 0;

constexpr const char* kNotCaught = "Event begin not catched";

ProfilerClock sClock;

uint64_t NowNs() { return sClock.nanoseconds ? sClock.nanoseconds() : static_cast<uint64_t>(GetNanoseconds()); }

Profiler::RecordedEvent* AppendEvent(Profiler::EventStack& stack) {
  // Events live in fixed blocks that never move, so the pointers in stack.open stay valid while
  // more events are added.
  if (stack.blocks.empty() || stack.blocks.back()->count == Profiler::kBlockEvents) {
    void* memory = DebuggerAlloc(sizeof(Profiler::EventBlock));
    if (memory == nullptr) return nullptr;
    auto* block = static_cast<Profiler::EventBlock*>(memory);
    // The memory is raw and no constructor runs, so the count has to be set by hand.
    block->count = 0;
    stack.blocks.push_back(block);
  }
  Profiler::EventBlock* block = stack.blocks.back();
  return &block->events[block->count++];
}

void ClearStack(Profiler::EventStack& stack) {
  for (Profiler::EventBlock* block : stack.blocks) DebuggerFree(block);
  stack.blocks.clear();
  stack.depth = 0;
}

// A copy of the text in the pool; texts longer than a chunk are cut to fit.
const char* CopyToPool(Profiler::StringPool& pool, const char* text) {
  if (text == nullptr) return nullptr;
  const size_t length = std::min(std::strlen(text), static_cast<size_t>(Profiler::kStringChunk - 1));
  // A text is never split: with 10 bytes left, one of 10 characters needs 11 and opens a new
  // chunk, and the old rest stays unused.
  if (pool.chunks.empty() || pool.left < length + 1) {
    char* chunk = static_cast<char*>(DebuggerAlloc(Profiler::kStringChunk));
    if (chunk == nullptr) return nullptr;
    pool.chunks.push_back(chunk);
    pool.left = Profiler::kStringChunk;
  }
  // Free space lies at the chunk's end: after a first text of 5 characters, the next copy starts
  // at offset 6.
  char* copy = pool.chunks.back() + (Profiler::kStringChunk - pool.left);
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  pool.left -= static_cast<uint32_t>(length + 1);
  return copy;
}

void ClearPool(Profiler::StringPool& pool) {
  for (char* chunk : pool.chunks) DebuggerFree(chunk);
  pool.chunks.clear();
  pool.left = 0;
}

// The calling thread's index, or -1 (after the assertion) when it is beyond
// the records.
int RecordIndex() {
  const int index = GetThreadIndex();
  const bool inRange = index >= 0 && index < Profiler::kMaxThreads;
  TBX_ASSERT_MSG(inRange, "threadID < TBX_DEBUGGER_MAXIMUM_THREAD_COUNT");
  return inRange ? index : -1;
}

}  // namespace

uint32_t Profiler::GetFrequencyMHz() {
  // Asked for once. A failed or zero answer becomes 1, so the frequency is never 0 unless no clock
  // overrides it.
  static const uint32_t sMHz = [] {
    uint32_t mhz = 0;
    return platform::sysinfo::GetProcessorSpeed(mhz) && mhz ? mhz : 1u;
  }();
  return sClock.frequencyMHz ? sClock.frequencyMHz : sMHz;
}

void Profiler::SetClock(const ProfilerClock& clock) { sClock = clock; }

// Lists the events in the order they were recorded. The pointers hold until the stack is cleared.
std::vector<const Profiler::RecordedEvent*> Profiler::GetEvents(const EventStack& stack) {
  std::vector<const RecordedEvent*> events;
  for (const EventBlock* block : stack.blocks)
    for (uint32_t i = 0; i < block->count; ++i) events.push_back(&block->events[i]);
  return events;
}

void Profiler::Record(const ProfilerEvent& event, bool push) {
  const int t = RecordIndex();
  if (t < 0) return;
  ThreadRecord& record = mThreads[t];
  std::lock_guard<std::mutex> recordLock(record.lock);
  // Checked again under the lock: the capture may have stopped and Reset may have run while this
  // thread waited, and an event added now would end up in the next capture.
  if (!IsCapturing()) return;
  const bool frameThread = t == mFrameThread.load(std::memory_order_relaxed);
  // The frame thread writes to the newest frame; other threads keep one stack for the whole
  // capture.
  EventStack* stack = frameThread ? (mFrames.empty() ? nullptr : mFrames.back()) : &record.stack;
  if (stack == nullptr) return;
  // Done by the recording thread itself, because both calls describe the thread they run on.
  // TakeSamples skips the record until its clock is known.
  if (!record.initialized) {
    record.initialized = true;
    const Thread* thread = GetCurrentThread();
    record.name = thread ? thread->GetName() : std::string();
    record.hasClock = platform::threads::GetCurrentThreadCpuClock(record.clock);
  }
  // EndEvent leaves a negative depth when it closes events that this stack never saw begin.
  if (stack->depth < 0) stack->depth = 0;
  const uint64_t now = NowNs();
  // Events the thread was already inside when the capture started.
  const int32_t open = push ? tEventDepth : tEventDepth + 1;
  // Example: a capture starts while the thread is two events deep. The next begin raises
  // tEventDepth to 3, so two placeholders fill slots 0 and 1 and the new event takes slot 2. A
  // marker adds 1 itself, because it does not raise the depth.
  while (stack->depth + 1 < open) {
    if (stack->depth < kStackSlots) {
      RecordedEvent* placeholder = AppendEvent(*stack);
      if (placeholder) {
        *placeholder = {now, now, static_cast<uint32_t>(stack->depth), 0, CopyToPool(record.strings, kNotCaught),
                        nullptr, nullptr};
        stack->open[stack->depth] = placeholder;
      }
    }
    // Counted even if no placeholder could be stored, or the depth would never reach the target.
    ++stack->depth;
  }
  if (stack->depth >= kStackSlots) {
    // Too deep to keep: counted so that its end finds the right slot.
    if (push) ++stack->depth;
    return;
  }
  RecordedEvent* recorded = AppendEvent(*stack);
  // Without event.copy the label's pointer itself is kept, so that text must live until the
  // capture's records are cleared.
  if (recorded) {
    *recorded = {now,
                 now,
                 static_cast<uint32_t>(stack->depth),
                 static_cast<uint8_t>(event.timeEvent ? 1 : 0),
                 event.copy ? CopyToPool(record.strings, event.label) : event.label,
                 CopyToPool(record.strings, event.description),
                 nullptr};
  }
  // Markers end here: they take no slot, so no end is expected for them.
  if (!push) return;
  // May be null when memory ran out; EndEvent then finds nothing to close but the depth stays
  // right.
  stack->open[stack->depth] = recorded;
  ++stack->depth;
}

void Profiler::RecordMarker(const char* label) {
  ProfilerEvent marker;
  marker.label = label;
  marker.copy = true;
  Record(marker, false);
}

void Profiler::BeginEvent(const ProfilerEvent& event) {
  // Counted outside captures too, so that a capture started later knows how deep the thread
  // already is.
  ++tEventDepth;
  if (mBegin) mBegin(event, GetThreadIndex(), mUser);
  if (IsCapturing()) Record(event, true);
}

void Profiler::EndEvent(Profiler& profiler, const ProfilerEvent*, const char* endText) {
  TBX_ASSERT_MSG(tEventDepth > 0, "sEventStackDepth.get() > 0");
  if (tEventDepth <= 0) return;
  --tEventDepth;
  if (profiler.mEnd) profiler.mEnd(GetThreadIndex(), profiler.mUser);
  if (!profiler.IsCapturing()) return;
  const int t = RecordIndex();
  if (t < 0) return;
  ThreadRecord& record = profiler.mThreads[t];
  std::lock_guard<std::mutex> recordLock(record.lock);
  if (!profiler.IsCapturing()) return;
  const bool frameThread = t == profiler.mFrameThread.load(std::memory_order_relaxed);
  EventStack* stack =
      frameThread ? (profiler.mFrames.empty() ? nullptr : profiler.mFrames.back()) : &record.stack;
  if (stack == nullptr) return;
  --stack->depth;
  // Below 0 the begin was not recorded in this stack; from kStackSlots up it was counted without a
  // slot. Both have nothing to close.
  if (stack->depth < 0 || stack->blocks.empty() || stack->depth >= kStackSlots) return;
  RecordedEvent* event = stack->open[stack->depth];
  if (event == nullptr) return;
  event->end = NowNs();
  // Copied into the pool because the caller's text need not outlast the call.
  if (endText) event->endText = CopyToPool(record.strings, endText);
}

void Profiler::TimeEvent(const ProfilerEvent& event, const ProfilerCategory& category) {
  if (!category.IsEnabled()) return;
  // The callbacks see a point in time as a begin followed at once by its end, with timeEvent set
  // on a copy.
  ProfilerEvent point = event;
  point.timeEvent = true;
  BeginEvent(point);
  EndEvent(*this, nullptr);
}

// Gives duplicates the flag of the listed category with the same id. The caller holds the registry
// mutex, as for ApplyCategories.
void Profiler::FollowPrimaries() {
  for (ProfilerCategory* duplicate : mDuplicates)
    for (const ProfilerCategory* primary : mCategories)
      if (primary->mId == duplicate->mId) duplicate->mEnabled = primary->mEnabled.load();
}

void Profiler::ApplyCategories(const std::vector<ProfilerCategory*>& enabled) {
  for (ProfilerCategory* category : mCategories) category->mEnabled = false;
  for (ProfilerCategory* category : enabled) category->mEnabled = true;
  FollowPrimaries();
}

Profiler::AllRecordsLock::AllRecordsLock(Profiler& profiler) : mProfiler(profiler) {
  // Recording threads read mFrames under their own record's lock, so changing the list takes all
  // of them. They are locked in index order, and the caller must not hold one already.
  for (ThreadRecord& record : mProfiler.mThreads) record.lock.lock();
}

Profiler::AllRecordsLock::~AllRecordsLock() {
  for (int i = kMaxThreads - 1; i >= 0; --i) mProfiler.mThreads[i].lock.unlock();
}

void Profiler::Reset() {
  AllRecordsLock lock(*this);
  for (ThreadRecord& record : mThreads) {
    record.hasClock = false;
    // Cleared so that the thread stores its name and clock again in the next capture.
    record.initialized = false;
    ClearStack(record.stack);
    ClearPool(record.strings);
    record.samples.clear();
  }
  for (EventStack* frame : mFrames) {
    ClearStack(*frame);
    delete frame;
  }
  mFrames.clear();
}

void Profiler::TakeSamples() {
  // Nanoseconds times MHz are thousandths of a cycle: 2,000,000 ns at 3000 MHz give 6,000,000,000,
  // which stands for 6 million cycles.
  const uint64_t mhz = GetFrequencyMHz();
  for (ThreadRecord& record : mThreads) {
    std::lock_guard<std::mutex> lock(record.lock);
    uint64_t cpuNs = 0;
    if (!record.hasClock) continue;
    const bool read = sClock.cpuNanoseconds ? sClock.cpuNanoseconds(record.clock, cpuNs)
                                            : platform::threads::ReadCpuClockNanoseconds(record.clock, cpuNs);
    if (!read) continue;
    // Cycles are CPU time times the clock rate; sent multiplied by 1000.
    record.samples.push_back({NowNs(), cpuNs * mhz, 0});
  }
}

void Profiler::StartCapture(ProfilerCategory* const* categories, bool frameByFrame) {
  if (IsCapturing()) return;
  Reset();
  {
    AllRecordsLock lock(*this);
    mFrames.reserve(128);
    // The first frame must exist before mCapturing is set, or the frame thread would have no stack
    // to record into.
    mFrames.push_back(new EventStack);
  }
  {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    mEnabledBeforeCapture.clear();
    // Remembers which categories were on, for FinishCapture to restore. With a null list the flags
    // stay as they are; otherwise the list has to end with a null pointer.
    for (ProfilerCategory* category : mCategories)
      if (category->mEnabled) mEnabledBeforeCapture.push_back(category);
    if (categories) {
      std::vector<ProfilerCategory*> listed;
      for (ProfilerCategory* const* c = categories; *c; ++c) listed.push_back(*c);
      ApplyCategories(listed);
    }
    mFrameByFrame = frameByFrame;
  }
  // Set last, when the records are empty and the categories are chosen, so no event reaches a
  // half-prepared capture.
  mCapturing.store(true);
  RecordMarker("[tbx] Begin Frame");
}

void Profiler::StopCapture(const char* fileName) {
  if (!IsCapturing()) return;
  // Cleared before the report is written, so that threads stop adding events.
  mCapturing.store(false);
  FinishCapture(fileName);
}

void Profiler::FinishCapture(const char* fileName) {
  if (fileName && fileName[0])
    WriteXmlReport(fileName);
  else if (Debugger::GetInstance()->IsConnected())
    SendCapture();
  // Frees the recorded events, so it has to follow the report or the sending. The categories are
  // restored after that.
  Reset();
  std::lock_guard<std::mutex> lock(RegistryMutex());
  ApplyCategories(mEnabledBeforeCapture);
}

void Profiler::Update() {
  // The thread that calls Update becomes the one whose events are split into frames.
  mFrameThread.store(GetThreadIndex());
  if (IsCapturing()) {
    TakeSamples();
    RecordMarker("[tbx] End Frame");
    // The end marker goes to the old frame and the begin marker to the new one. Without
    // frame-by-frame recording, all frames share one stack.
    if (mFrameByFrame) {
      AllRecordsLock lock(*this);
      mFrames.push_back(new EventStack);
    }
    RecordMarker("[tbx] Begin Frame");
  } else if (!mFrames.empty()) {
    // Only capture control, on this thread, changes the list of frames.
    // Stopped by the client (sent now) or by its disconnection (discarded).
    TakeSamples();
    FinishCapture(nullptr);
  }
  if (Debugger::GetInstance()->IsConnected()) SendCategories();
}

void Profiler::OnPacket(uint32_t type, PacketReader& reader) {
  if (type == kPacketStartCapture) {
    StartCapture(nullptr, true);
  } else if (type == kPacketStopCapture) {
    // Only stops the recording. The next Update finds the frames still there, sends them and
    // clears up.
    mCapturing.store(false);
  } else if (type == kPacketCategories) {
    ScopedLock scoped;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    const uint32_t count = reader.ReadUInt32();
    // Each switch takes 5 bytes: a count beyond the body is not believed.
    for (uint32_t i = 0; i < count && reader.Available() >= 5; ++i) {
      // Categories are matched by id, and an unknown id changes nothing. With a count of 3 but 12
      // bytes left, two switches are read and the last 2 bytes ignored.
      const uint32_t index = reader.ReadUInt32();
      const bool enabled = reader.ReadUInt8() != 0;
      for (ProfilerCategory* category : mCategories)
        if (static_cast<uint32_t>(category->mId) == index) category->mEnabled = enabled;
    }
    FollowPrimaries();
  }
}

void Profiler::SendCategories() {
  // Taken before the registry mutex, as in OnPacket; the opposite order in one of them could
  // deadlock.
  ScopedLock scoped;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  // Update calls this each time while connected, so the list goes out only after a change or a new
  // connection.
  if (!mCategoriesChanged) return;
  Debugger::GetInstance()->Send(*this, kPacketCategoryList, [this](PacketWriter& packet) {
    packet.WriteUInt32(static_cast<uint32_t>(mCategories.size()));
    for (const ProfilerCategory* category : mCategories) {
      packet.WriteString(category->GetName());
      packet.WriteBool(category->IsEnabled());
      packet.WriteUInt32(static_cast<uint32_t>(category->mId));
    }
  });
  mCategoriesChanged = false;
}

void Profiler::OnConnect() {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  // A new client has no list yet, so the next Update has to send it even if nothing changed.
  mCategoriesChanged = true;
}

void Profiler::OnDisconnect() { mCapturing.store(false); }

ProfilerScope::ProfilerScope(const char* label, const char* description, const ProfilerCategory& category) {
  if (!category.IsEnabled()) return;
  ProfilerEvent event;
  event.Set(label, description, 1);
  // mBegun is set only after this, so the destructor ends just what was begun, even if the
  // category is switched in between.
  Profiler::GetInstance().BeginEvent(event);
  mBegun = true;
}

ProfilerScope::ProfilerScope(const ProfilerCategory& category, const char* label, const void* address) {
  if (!category.IsEnabled()) return;
  // Enough for 0x, 16 hexadecimal digits and the terminator.
  char description[64];
  std::snprintf(description, sizeof(description), "0x%llX",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
  ProfilerEvent event;
  event.Set(label, description, 1);
  event.copy = true;
  Profiler::GetInstance().BeginEvent(event);
  mBegun = true;
}

ProfilerScope::~ProfilerScope() {
  if (mBegun) Profiler::EndEvent(Profiler::GetInstance(), nullptr);
}

namespace {

TraceHook* InstalledTraceHook() {
  Globals* globals = GetGlobals();
  // The globals may not exist, and no hook may be installed; named traces then do nothing.
  return globals ? globals->GetTraceHook() : nullptr;
}

}  // namespace

void BeginNamedTrace(const char* name) {
  if (TraceHook* hook = InstalledTraceHook()) hook->BeginNamedTrace(name);
}

void EndNamedTrace() {
  if (TraceHook* hook = InstalledTraceHook()) hook->EndNamedTrace();
}

}  // namespace tbx::debugger
