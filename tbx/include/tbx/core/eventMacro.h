// Event macros: recording input events as text, frame by frame, and playing
// such text back, with the commands that wait for frames, time or
// notifications and drive the device-testing operations.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tbx/core/event.h"

namespace tbx {

namespace debugger {
class PacketReader;
class PacketWriter;
}  // namespace debugger

class MacroWait {
 public:
  virtual void Update() = 0;
  virtual void Reset() = 0;
  virtual bool IsWaiting() const = 0;
  virtual bool IsDone() const = 0;
  virtual ~MacroWait() = default;
};

class MacroFrameWait : public MacroWait {
 public:
  void Set(int32_t frames) { mFramesLeft = frames; }
  void Update() override {
    if (mFramesLeft != 0) --mFramesLeft;
  }
  void Reset() override { mFramesLeft = 0; }
  bool IsWaiting() const override { return mFramesLeft != 0; }
  bool IsDone() const override { return mFramesLeft == 0; }

 private:
  int32_t mFramesLeft = 0;
};

class MacroTimeWait : public MacroWait {
 public:
  void Set(int64_t start, int64_t duration) {
    mStart = start;
    mDuration = duration;
  }
  void Update() override {}
  void Reset() override { mStart = mDuration = 0; }
  bool IsWaiting() const override { return mDuration > 0; }
  bool IsDone() const override;

 private:
  int64_t mStart = 0;
  int64_t mDuration = 0;
};

class MacroNotificationWait : public MacroWait {
 public:
  void Set(const std::string& name) {
    mName = name;
    mSignalled = false;
  }
  void Update() override {}
  void Reset() override {
    mName.clear();
    mSignalled = false;
  }
  bool IsWaiting() const override { return !mName.empty(); }
  bool IsDone() const override { return !IsWaiting() || mSignalled; }
  void Signal() {
    if (IsWaiting()) mSignalled = true;
  }
  const std::string& GetName() const { return mName; }

 private:
  std::string mName;
  bool mSignalled = false;
};

// Receives the paths of command 98. The slot starts with a default hook that
// does nothing; destroying the hook in the slot empties it.
class MacroFileHook {
 public:
  virtual void OnFile(const char* path) { (void)path; }
  virtual ~MacroFileHook();
};
MacroFileHook* GetMacroFileHook();
void SetMacroFileHook(MacroFileHook* hook);

// Names a tool may offer for macros; entries join a process-wide list, newest
// first, and stay for the life of the process.
class MacroNameEntry {
 public:
  MacroNameEntry();
  virtual const char* GetName() const = 0;
  virtual ~MacroNameEntry() = default;
  MacroNameEntry* GetNext() const { return mNext; }
  static MacroNameEntry* GetFirst();
  static int GetCount();

  class Iterator {
   public:
    explicit Iterator(MacroNameEntry* entry) : mEntry(entry) {}
    MacroNameEntry& operator*() const { return *mEntry; }
    Iterator& operator++() {
      mEntry = mEntry->mNext;
      return *this;
    }
    bool operator==(const Iterator& other) const { return mEntry == other.mEntry; }
    bool operator!=(const Iterator& other) const { return mEntry != other.mEntry; }

   private:
    MacroNameEntry* mEntry;
  };
  static Iterator begin() { return Iterator(GetFirst()); }
  static Iterator end() { return Iterator(nullptr); }

 private:
  MacroNameEntry* mNext;
};

class EventMacro : public EventReceiver {
 public:
  enum State { STATE_IDLE = 0, STATE_RECORDING = 1, STATE_PLAYING = 2, STATE_PAUSED = 3 };
  // Codes handed to the listeners (the argument is always 0).
  enum Notification {
    PLAYBACK_STARTED = 0,
    PAUSE_TOGGLED = 1,
    PLAYBACK_RESUMED = 2,
    PLAYBACK_STOPPED = 3,
    PLAYBACK_ENDED = 4,
    RECORDING_STARTED = 5,
    RECORDING_STOPPED = 6,
  };
  using Listener = void* (*)(EventMacro* macro, int code, int argument, void* userData);

  static constexpr int32_t kReceiverPriority = 300;

  // A local macro loads its file at once.
  EventMacro(EventManager* manager, const char* fileName, bool local, uint32_t fileFlags);
  // A macro sent by a tool.
  EventMacro(EventManager* manager, debugger::PacketReader& reader);
  ~EventMacro() override;

  bool OnEvent(const CoreEvent& event) override;
  // Once per frame, from the event manager.
  void Update();

  void StartRecording();
  void StopRecording();
  void StartPlayback();
  void Stop();
  void TogglePause();

  bool IsIdle() const { return mState == STATE_IDLE; }
  bool IsRecording() const { return mState == STATE_RECORDING; }
  bool IsPlaying() const { return mState == STATE_PLAYING; }
  bool IsPaused() const { return mState == STATE_PAUSED; }
  bool IsLocal() const { return mIsLocal; }
  int32_t GetCurrentEntry() const { return mCurrentEntry; }
  int32_t GetEntryCount() const { return mEntryCount; }
  const std::string& GetFileName() const { return mFileName; }
  uint32_t GetFileFlags() const { return mFileFlags; }

  void ClearRecordedTypes() { mRecordedTypes.clear(); }
  // Every type from first to end - 1.
  void AddRecordedTypes(int32_t first, int32_t end);
  void AddListener(Listener callback, void* userData) { mListeners.emplace_back(callback, userData); }

  void LoadFromFile(const char* fileName, uint32_t fileFlags);
  void SaveToFile();
  void SaveAs(const char* fileName, uint32_t fileFlags);
  void SetText(const void* bytes, uint32_t count);
  std::string GetText() const { return mText.str(); }

  void Serialize(debugger::PacketWriter& writer) const;
  // Refuses a file name that could leave the home and data folders and a
  // length the packet does not hold (logged; the text stays empty).
  void Deserialize(debugger::PacketReader& reader);

  // Entries from the read position to the end; the position is kept.
  int32_t CountEntries();

 private:
  void Notify(int code);
  void DropWait();
  void Finish();
  // Reads and carries out one command; false when its arguments are malformed.
  void RunCommand(uint16_t command);
  // Reads a command's arguments without carrying it out.
  void SkipCommand(uint16_t command);
  void PlayEvent(uint16_t type);
  void WriteFrameLine();

  EventManager* mManager;
  bool mIsLocal = false;
  std::string mFileName;
  uint32_t mFileFlags = 0;
  std::stringstream mText;
  int32_t mCurrentEntry = 0;
  int32_t mEntryCount = 0;
  std::vector<int32_t> mRecordedTypes;
  State mState = STATE_IDLE;
  int32_t mEmptyFrames = 0;
  int32_t mEventsThisFrame = 0;
  MacroWait* mCurrentWait = nullptr;
  MacroFrameWait mFrameWait;
  MacroTimeWait mTimeWait;
  MacroNotificationWait mNotificationWait;
  std::vector<std::pair<Listener, void*>> mListeners;
};

}  // namespace tbx
