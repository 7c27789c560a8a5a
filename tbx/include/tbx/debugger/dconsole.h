// The debugger's log modules: "CONSOLE" forwards every framework log record
// to the desktop client and keeps those of the first ten seconds for a client
// that connects late; "NETWORK" collects events (kind, value, text, bytes)
// while the client has switched it on.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "tbx/debug/logger.h"
#include "tbx/debugger/debugger.h"

namespace tbx::debugger {

struct ConsoleRecord {
  std::string text;  // always ends with a line feed
  std::string channel;
  uint32_t level = 0;
  uint64_t time = 0;  // microseconds since the process start
  uint32_t thread = 0;
};

class DConsole : public Module {
 public:
  static constexpr uint32_t kPacketRecords = 0;
  static constexpr uint32_t kPacketLevels = 1;
  static constexpr uint64_t kKeepWithoutClientUs = 10000000;
  static constexpr int kPrintBufferSize = 1024;

  // The process's console module, created on first use.
  static DConsole* GetInstance();
  // The clock records are stamped with, microseconds; tests drive it.
  static void SetClock(uint64_t (*microseconds)());

  // Registers a logger output that hands every record to OnLog.
  DConsole();
  ~DConsole() override;

  bool ShouldKeep() const;
  // A record with the text; without a text, sends the kept records.
  void OnLog(int level, const char* channel, const char* text);
  // Formats into kPrintBufferSize characters, cutting what does not fit.
  void Print(int level, const char* channel, const char* format, ...) __attribute__((format(printf, 4, 5)));
  void SendRecords();
  size_t GetRecordCount() const;

  void Update() override { SendRecords(); }
  void OnConnect() override;

 private:
  std::vector<ConsoleRecord> mRecords;
  intrusive_ptr<LogOutput> mOutput;
  int mOutputIndex = -1;
};

// Hands the logger's records to a console module.
class DConsoleOutput : public LogOutput {
 public:
  explicit DConsoleOutput(DConsole* console) : mConsole(console) {}
  void Write(const LogRecord& record) override;
  void Detach() { mConsole = nullptr; }

 private:
  DConsole* mConsole;
};

struct NetworkEvent {
  uint32_t kind = 0;
  uint64_t value = 0;
  std::string text;
  uint64_t time = 0;  // microseconds
  std::vector<uint8_t> data;
};

class NetworkMonitor : public Module {
 public:
  static constexpr uint32_t kMessageEnable = 0;
  static constexpr uint32_t kPacketEvents = 1;

  static NetworkMonitor* GetInstance();

  NetworkMonitor() : Module("NETWORK", "") {}
  ~NetworkMonitor() override = default;

  // Kept only while the client has switched the monitor on.
  void Record(uint32_t kind, uint64_t value, const char* text, const void* data, uint32_t size);
  bool IsRecording() const;
  size_t GetEventCount() const;

  void OnPacket(uint32_t type, PacketReader& reader) override;
  void Update() override;
  void OnDisconnect() override;

 private:
  bool mEnabled = false;
  std::vector<NetworkEvent> mEvents;
};

}  // namespace tbx::debugger
