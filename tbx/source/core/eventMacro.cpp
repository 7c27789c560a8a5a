// Event macros: recording to text, playback frame by frame with its commands,
// files and the packet form tools send.
#include "tbx/core/eventMacro.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "tbx/core/assert.h"
#include "tbx/core/eventSerializer.h"
#include "tbx/core/time.h"
#include "tbx/debug/logger.h"
#include "tbx/debug/timeReport.h"
#include "tbx/debugger/packet.h"
#include "tbx/io/fileStream.h"
#include "tbx/io/fs.h"

namespace tbx {

namespace {

constexpr const char* kLogChannel = "macro";

enum Command : uint16_t {
  CMD_TEST_END = 91,
  CMD_REWIND = 92,
  CMD_STOP_PROFILING = 93,
  CMD_START_PROFILING = 94,
  CMD_REPORT = 95,
  CMD_WAIT_NOTIFICATION = 96,
  CMD_WAIT_TIME = 97,
  CMD_FILE = 98,
  CMD_WAIT_FRAMES = 99,
};

bool IsCommand(uint16_t type) { return type >= CMD_TEST_END && type <= CMD_WAIT_FRAMES; }

struct alignas(std::max_align_t) RecordBuffer {
  unsigned char bytes[CoreEvent::MAX_SIZE];
};

MacroFileHook sDefaultHook;
MacroFileHook* sHook = &sDefaultHook;

MacroNameEntry* sFirstName = nullptr;
int sNameCount = 0;

// A name from a peer may only name a file below the location's root.
bool IsContainedName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.size() > 1 && name[1] == ':') return false;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = name.find_first_of("/\\", start);
    const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

}  // namespace

bool MacroTimeWait::IsDone() const {
  return !IsWaiting() || static_cast<int64_t>(GetMilliseconds()) > mStart + mDuration;
}

MacroFileHook::~MacroFileHook() {
  if (sHook == this) sHook = nullptr;
}

MacroFileHook* GetMacroFileHook() { return sHook; }
void SetMacroFileHook(MacroFileHook* hook) { sHook = hook; }

MacroNameEntry::MacroNameEntry() : mNext(sFirstName) {
  sFirstName = this;
  ++sNameCount;
}

MacroNameEntry* MacroNameEntry::GetFirst() { return sFirstName; }
int MacroNameEntry::GetCount() { return sNameCount; }

// ---------------------------------------------------------------------------
// Life

EventMacro::EventMacro(EventManager* manager, const char* fileName, bool local, uint32_t fileFlags)
    : mManager(manager), mIsLocal(local), mFileName(fileName ? fileName : ""), mFileFlags(fileFlags) {
  if (mManager) mManager->RegisterMacro(this);
  if (local) LoadFromFile(mFileName.c_str(), fileFlags);
}

EventMacro::EventMacro(EventManager* manager, debugger::PacketReader& reader)
    : mManager(manager), mFileFlags(LocationHome) {
  if (mManager) mManager->RegisterMacro(this);
  Deserialize(reader);
}

EventMacro::~EventMacro() {
  if (mManager) mManager->UnregisterMacro(this);
  StopRecording();
  Stop();
}

void EventMacro::AddRecordedTypes(int32_t first, int32_t end) {
  for (int32_t type = first; type < end; ++type) mRecordedTypes.push_back(type);
}

void EventMacro::Notify(int code) {
  for (const auto& [callback, userData] : std::vector<std::pair<Listener, void*>>(mListeners))
    if (callback) callback(this, code, 0, userData);
}

void EventMacro::DropWait() {
  if (mCurrentWait) mCurrentWait->Reset();
  mCurrentWait = nullptr;
}

// ---------------------------------------------------------------------------
// Recording

void EventMacro::StartRecording() {
  if (mState == STATE_RECORDING) {
    StopRecording();
    return;
  }
  if (mState != STATE_IDLE) return;
  mState = STATE_RECORDING;
  mEmptyFrames = 0;
  mEventsThisFrame = 0;
  if (mManager) mManager->AddEventReceiver(this, kReceiverPriority);
  Notify(RECORDING_STARTED);
}

void EventMacro::WriteFrameLine() {
  mText.clear();
  mText.seekp(0, std::ios::end);
  mText << "NEW_FRAME" << ' ' << static_cast<int>(CMD_WAIT_FRAMES) << ' ' << (mEmptyFrames + 1) << '\n';
  mEmptyFrames = 0;
}

void EventMacro::StopRecording() {
  if (mState != STATE_RECORDING) return;
  if (mEventsThisFrame == 0) WriteFrameLine();
  Notify(RECORDING_STOPPED);
  if (mManager) mManager->RemoveEventReceiver(this);
  mState = STATE_IDLE;
}

bool EventMacro::OnEvent(const CoreEvent& event) {
  if (mState == STATE_RECORDING) {
    if (std::find(mRecordedTypes.begin(), mRecordedTypes.end(), event.mType) == mRecordedTypes.end()) return false;
    if (mEventsThisFrame == 0) WriteFrameLine();
    ++mEventsThisFrame;
    mText.clear();
    mText.seekp(0, std::ios::end);
    WriteEventText(mText, event, 0);
  } else if ((mState == STATE_PLAYING || mState == STATE_PAUSED) && event.mType == NOTIFICATION &&
             mNotificationWait.IsWaiting()) {
    const auto& notification = static_cast<const NotificationEvent&>(event);
    if (mNotificationWait.GetName() == notification.mName) mNotificationWait.Signal();
  }
  return false;
}

// ---------------------------------------------------------------------------
// Playback

void EventMacro::StartPlayback() {
  if (mState == STATE_PAUSED) {
    mState = STATE_PLAYING;
    Notify(PLAYBACK_RESUMED);
    return;
  }
  if (mState != STATE_IDLE) return;
  mState = STATE_PLAYING;
  mText.clear();
  mText.seekg(0);
  mCurrentEntry = 0;
  DropWait();
  mEntryCount = CountEntries();
  if (mManager) mManager->AddEventReceiver(this, kReceiverPriority);
  Notify(PLAYBACK_STARTED);
}

void EventMacro::TogglePause() {
  if (mState == STATE_PLAYING)
    mState = STATE_PAUSED;
  else if (mState == STATE_PAUSED)
    mState = STATE_PLAYING;
  else
    return;
  Notify(PAUSE_TOGGLED);
}

void EventMacro::Stop() {
  if (mState == STATE_PLAYING || mState == STATE_PAUSED) {
    mState = STATE_IDLE;
    Notify(PLAYBACK_STOPPED);
    DropWait();
  }
  if (mManager) mManager->RemoveEventReceiver(this);
}

void EventMacro::Finish() {
  Notify(PLAYBACK_ENDED);
  Stop();
}

void EventMacro::Update() {
  if (mState == STATE_RECORDING) {
    if (mEventsThisFrame == 0) ++mEmptyFrames;
    mEventsThisFrame = 0;
    return;
  }
  if (mState != STATE_PLAYING) return;
  if (mCurrentWait && mCurrentWait->IsWaiting()) {
    mCurrentWait->Update();
    if (mCurrentWait->IsDone()) DropWait();
    return;
  }
  for (;;) {
    if (mText.eof()) {
      Finish();
      return;
    }
    ++mCurrentEntry;
    std::string name;
    uint16_t type = 0;
    if (!(mText >> name >> type)) {
      Finish();
      return;
    }
    std::printf("%s\n", name.c_str());
    if (IsCommand(type)) {
      RunCommand(type);
      return;
    }
    PlayEvent(type);
  }
}

void EventMacro::PlayEvent(uint16_t type) {
  RecordBuffer buffer{};  // fields the text does not carry are zero
  uint16_t flags = 0;
  if (type >= USER_EVENT_TYPE_BASE) {
    CoreEvent* event = ReadUserEventText(buffer.bytes, type, mText, &flags);
    if (!mText) return;
    if (mManager == nullptr || mManager->GetEventSize(type) == 0) {
      Log(kLogChannel, LOG_WARNING, "macro entry %d: event type %u is not registered: skipped\n", mCurrentEntry,
          type);
      return;
    }
    event->mFlags = 0;
    mManager->SendEvent(*event);
    return;
  }
  CoreEvent* event = ReadEventTextBody(buffer.bytes, type, mText, &flags);
  if (event == nullptr || mManager == nullptr) return;  // no body, or refused with a log line
  event->mFlags = 0;
  mManager->SendEvent(*event);
}

void EventMacro::RunCommand(uint16_t command) {
  switch (command) {
    case CMD_WAIT_FRAMES: {
      int32_t frames = 0;
      if (!(mText >> frames)) return;
      if (frames < 0) {
        // A count below zero would never end: the entry is malformed.
        Log(kLogChannel, LOG_WARNING, "macro entry %d: frame count %d is negative\n", mCurrentEntry, frames);
        mText.setstate(std::ios::failbit);
        return;
      }
      mFrameWait.Set(frames);
      mCurrentWait = &mFrameWait;
      return;
    }
    case CMD_FILE: {
      int32_t location = 0;
      std::string name;
      if (!(mText >> location >> name)) return;
      Fs* fs = GetFs();
      const char* root = fs ? fs->GetRoot(static_cast<uint32_t>(location) & LocationMask) : "";
      const std::string path = std::string(root ? root : "") + "/" + name;
      if (!path.empty() && sHook && IsFunctionalTestMode()) sHook->OnFile(path.c_str());
      return;
    }
    case CMD_WAIT_TIME: {
      int64_t milliseconds = 0;
      if (!(mText >> milliseconds)) return;
      mTimeWait.Set(static_cast<int64_t>(GetMilliseconds()), milliseconds);
      mCurrentWait = &mTimeWait;
      return;
    }
    case CMD_WAIT_NOTIFICATION: {
      std::string name;
      if (!(mText >> name)) return;
      mNotificationWait.Set(name);
      mCurrentWait = &mNotificationWait;
      return;
    }
    case CMD_REPORT: {
      std::string tag;
      if (mText >> tag) WriteDeviceTestReport(tag.c_str());
      return;
    }
    case CMD_START_PROFILING:
      StartTestProfiling();
      return;
    case CMD_STOP_PROFILING: {
      std::string name;
      if (mText >> name) StopTestProfiling(name.empty() ? nullptr : name.c_str());
      return;
    }
    case CMD_REWIND:
      mText.clear();
      mText.seekg(0);
      mCurrentEntry = 0;
      return;
    case CMD_TEST_END:
      WriteDeviceTestEnd();
      return;
    default:
      return;
  }
}

void EventMacro::SkipCommand(uint16_t command) {
  std::string token;
  int64_t number = 0;
  switch (command) {
    case CMD_WAIT_FRAMES: {
      int32_t frames = 0;
      if ((mText >> frames) && frames < 0) mText.setstate(std::ios::failbit);
      return;
    }
    case CMD_FILE: {
      int32_t location = 0;
      mText >> location >> token;
      return;
    }
    case CMD_WAIT_TIME:
      mText >> number;
      return;
    case CMD_WAIT_NOTIFICATION:
    case CMD_REPORT:
    case CMD_STOP_PROFILING:
      mText >> token;
      return;
    default:
      return;
  }
}

int32_t EventMacro::CountEntries() {
  const std::streampos start = mText.tellg();
  int32_t count = 0;
  RecordBuffer buffer{};
  for (;;) {
    if (mText.eof()) break;
    ++count;
    std::string name;
    uint16_t type = 0;
    if (!(mText >> name >> type)) break;
    uint16_t flags = 0;
    if (IsCommand(type))
      SkipCommand(type);
    else if (type >= USER_EVENT_TYPE_BASE)
      ReadUserEventText(buffer.bytes, type, mText, &flags);
    else
      ReadEventTextBody(buffer.bytes, type, mText, &flags);
  }
  mText.clear();
  mText.seekg(start);
  return count;
}

// ---------------------------------------------------------------------------
// Files and packets

void EventMacro::LoadFromFile(const char* fileName, uint32_t fileFlags) {
  StopRecording();
  Stop();
  mIsLocal = true;
  mFileName = fileName ? fileName : "";
  mFileFlags = fileFlags;
  mText.str(std::string());
  mText.clear();
  LoadFile(mFileName.c_str(), mFileFlags, mText);
  mText.clear();
  mText.seekg(0);
}

void EventMacro::SaveToFile() {
  TBX_ASSERT(mIsLocal);
  FileStream stream(mFileName.c_str(), mFileFlags | Create | Truncate | Write);
  if (!stream.IsOpened()) return;
  const std::string text = mText.str();
  stream.Write(text.data(), static_cast<uint32_t>(text.size()));
  stream.Close();
}

void EventMacro::SaveAs(const char* fileName, uint32_t fileFlags) {
  SaveFile(fileName, fileFlags | Create | Truncate | Write, mText.str());
}

void EventMacro::SetText(const void* bytes, uint32_t count) {
  mText.str(std::string());
  mText.clear();
  if (count) mText.write(static_cast<const char*>(bytes), count);
  mText.seekg(0);
}

void EventMacro::Serialize(debugger::PacketWriter& writer) const {
  const std::string text = mText.str();
  writer.WriteUInt32(static_cast<uint32_t>(text.size()));
  writer.Write(text.data(), static_cast<uint32_t>(text.size()));
}

void EventMacro::Deserialize(debugger::PacketReader& reader) {
  StopRecording();
  Stop();
  const bool local = reader.Available() >= 4 && reader.ReadUInt32() != 0;
  const bool force = reader.Available() >= 4 && reader.ReadUInt32() != 0;
  // Only the location bits pick where the file is; other bits (create,
  // truncate, ...) are not a peer's to choose.
  const uint32_t flags = (reader.Available() >= 4 ? reader.ReadUInt32() : 0) & LocationMask;
  const std::string name = reader.ReadString();
  mIsLocal = local;
  mFileName = name;
  mFileFlags = flags;
  // A local file, loaded now or saved later, stays below the location's root.
  const bool contained = !local || IsContainedName(name);
  if (!contained) {
    Log(kLogChannel, LOG_WARNING, "macro file name \"%s\" leaves the home and data folders: not loaded\n",
        name.c_str());
    mIsLocal = false;
    mFileName.clear();
  }
  if (!local || force) {
    mText.str(std::string());
    mText.clear();
    const uint32_t length = reader.Available() >= 4 ? reader.ReadUInt32() : 0;
    if (length > reader.Available()) {
      Log(kLogChannel, LOG_WARNING, "macro packet announces %u bytes of text but holds %u: ignored\n", length,
          reader.Available());
      return;
    }
    std::string text(length, '\0');
    reader.Read(text.data(), length);
    SetText(text.data(), length);
    return;
  }
  if (!contained) {
    mText.str(std::string());
    mText.clear();
    return;
  }
  LoadFromFile(name.c_str(), flags);
}

}  // namespace tbx
