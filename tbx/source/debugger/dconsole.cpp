// The console and network log modules. Log records arrive on any thread with
// the logger's mutex held, so their lists have a lock of their own that is
// taken last: the debugger's lock is never waited for under the logger's.
#include "tbx/debugger/dconsole.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "tbx/core/time.h"
#include "tbx/debugger/profiler.h"

namespace tbx::debugger {

namespace {

std::mutex& LogListLock() {
  static std::mutex lock;
  return lock;
}

uint64_t (*sConsoleClock)() = GetMicroseconds;

uint64_t ConsoleNow() { return sConsoleClock ? sConsoleClock() : GetMicroseconds(); }

struct LogLevelEntry {
  const char* name;
  uint32_t colour;
};

constexpr LogLevelEntry kLogLevels[6] = {{"Debug", 0x0000FF},   {"Info", 0x000000},  {"Warning", 0xFF8000},
                              {"Error", 0xFF0000},   {"Fatal", 0x800000}, {"None", 0x000000}};

bool ClientConnected() { return Debugger::GetInstance()->IsConnected(); }

}  // namespace

DConsole* DConsole::GetInstance() {
  static DConsole* console = new DConsole();  // lives until the process ends, as its logger output does
  return console;
}

void DConsole::SetClock(uint64_t (*microseconds)()) { sConsoleClock = microseconds ? microseconds : GetMicroseconds; }

DConsole::DConsole() : Module("CONSOLE", ""), mOutput(new DConsoleOutput(this)) {
  Logger& logger = Logger::GetInstance();
  mOutputIndex = logger.AddOutput(mOutput.get(), LOG_DEBUG);
  logger.EnableOutput(mOutputIndex);
}

DConsole::~DConsole() {
  static_cast<DConsoleOutput*>(mOutput.get())->Detach();
  Logger::GetInstance().RemoveOutput(mOutput.get());
}

void DConsoleOutput::Write(const LogRecord& record) {
  if (mConsole) mConsole->OnLog(record.level, record.channel, record.text);
}

bool DConsole::ShouldKeep() const {
  return ClientConnected() || ConsoleNow() - GetProcessStartMicroseconds() < kKeepWithoutClientUs;
}

void DConsole::OnLog(int level, const char* channel, const char* text) {
  if (!ShouldKeep()) return;
  if (text == nullptr) {
    SendRecords();
    return;
  }
  ConsoleRecord record;
  record.text = text;
  if (record.text.empty() || record.text.back() != '\n') record.text += '\n';
  record.channel = channel ? channel : "";
  record.level = static_cast<uint32_t>(level);
  record.time = ConsoleNow() - GetProcessStartMicroseconds();
  record.thread = static_cast<uint32_t>(GetThreadIndex());
  {
    std::lock_guard<std::mutex> lock(LogListLock());
    mRecords.push_back(std::move(record));
  }
  NetworkMonitor::GetInstance()->Record(1, 0, text, nullptr, 0);
}

void DConsole::Print(int level, const char* channel, const char* format, ...) {
  char buffer[kPrintBufferSize];
  va_list args;
  va_start(args, format);
  const int needed = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (needed < 0) buffer[0] = '\0';
  // A longer text is cut to the buffer.
  TBX_ASSERT(needed < static_cast<int>(sizeof buffer));
  OnLog(level, channel, buffer);
}

size_t DConsole::GetRecordCount() const {
  std::lock_guard<std::mutex> lock(LogListLock());
  return mRecords.size();
}

void DConsole::SendRecords() {
  if (!ClientConnected()) return;
  std::vector<ConsoleRecord> records;
  {
    std::lock_guard<std::mutex> lock(LogListLock());
    records.swap(mRecords);
  }
  if (records.empty()) return;
  Debugger::GetInstance()->Send(*this, kPacketRecords, [&](PacketWriter& packet) {
    packet.WriteUInt32(static_cast<uint32_t>(records.size()));
    for (const ConsoleRecord& record : records) {
      packet.WriteString(record.text.c_str());
      packet.WriteString(record.channel.c_str());
      packet.WriteUInt32(record.level);
      packet.WriteUInt64(record.time);
      packet.WriteUInt32(record.thread);
    }
  });
}

void DConsole::OnConnect() {
  Debugger::GetInstance()->Send(*this, kPacketLevels, [](PacketWriter& packet) {
    packet.WriteUInt32(6);
    for (const LogLevelEntry& level : kLogLevels) {
      packet.WriteString(level.name);
      packet.WriteUInt32(level.colour);
    }
  });
}

NetworkMonitor* NetworkMonitor::GetInstance() {
  static NetworkMonitor* monitor = new NetworkMonitor();
  return monitor;
}

bool NetworkMonitor::IsRecording() const {
  std::lock_guard<std::mutex> lock(LogListLock());
  return mEnabled;
}

size_t NetworkMonitor::GetEventCount() const {
  std::lock_guard<std::mutex> lock(LogListLock());
  return mEvents.size();
}

void NetworkMonitor::Record(uint32_t kind, uint64_t value, const char* text, const void* data, uint32_t size) {
  if (!ClientConnected()) return;
  std::lock_guard<std::mutex> lock(LogListLock());
  if (!mEnabled) return;
  NetworkEvent event;
  event.kind = kind;
  event.value = value;
  event.text = text ? text : "";
  event.time = ConsoleNow();
  if (data && size) event.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  mEvents.push_back(std::move(event));
}

void NetworkMonitor::OnPacket(uint32_t type, PacketReader& reader) {
  if (type != kMessageEnable || reader.Available() < 4) return;
  const bool on = reader.ReadUInt32() != 0;
  std::lock_guard<std::mutex> lock(LogListLock());
  mEnabled = on;
}

void NetworkMonitor::Update() {
  if (!ClientConnected()) return;
  std::vector<NetworkEvent> events;
  {
    std::lock_guard<std::mutex> lock(LogListLock());
    events.swap(mEvents);
  }
  if (events.empty()) return;
  Debugger::GetInstance()->Send(*this, kPacketEvents, [&](PacketWriter& packet) {
    packet.WriteUInt32(static_cast<uint32_t>(events.size()));
    for (const NetworkEvent& event : events) {
      packet.WriteUInt32(event.kind);
      packet.WriteUInt64(event.value);
      packet.WriteString(event.text.c_str());
      packet.WriteUInt64(event.time);
      packet.WriteUInt32(static_cast<uint32_t>(event.data.size()));
      if (!event.data.empty()) packet.Write(event.data.data(), static_cast<uint32_t>(event.data.size()));
    }
  });
}

void NetworkMonitor::OnDisconnect() {
  std::lock_guard<std::mutex> lock(LogListLock());
  mEnabled = false;
  mEvents.clear();
}

}  // namespace tbx::debugger
