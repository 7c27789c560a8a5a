// A desktop client of the remote debugger for tests: it opens the debugger's
// sockets on a free loopback port, connects over real TCP, sends frames and
// reads back the packets the debugger sends. The debugger's clock is driven
// by the test (DrivenClock); waits for the network use generous deadlines.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sockets.h"
#include "tbx/core/thread.h"
#include "tbx/core/time.h"
#include "tbx/debugger/debugger.h"

namespace tbx_test {

// The milliseconds the debugger sees; tests move them.
inline uint64_t& DrivenNow() {
  static uint64_t now = 1000;
  return now;
}
inline uint64_t DrivenMilliseconds() { return DrivenNow(); }
// The debugger's waits advance the driven clock instead of sleeping.
inline void DrivenSleep(uint32_t ms) { DrivenNow() += ms; }

struct Frame {
  uint32_t type = 0;
  std::string module;
  std::vector<uint8_t> body;
};

inline void PutLe32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A packet body of 32-bit little-endian words.
inline std::vector<uint8_t> Words(std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> out;
  for (uint32_t value : values) PutLe32(out, value);
  return out;
}

// One frame as it travels: body size, type, the name in 8 bytes, the body.
inline std::vector<uint8_t> MakeFrame(const std::string& module, uint32_t type, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> frame;
  PutLe32(frame, static_cast<uint32_t>(body.size()));
  PutLe32(frame, type);
  for (size_t i = 0; i < 8; ++i) frame.push_back(i < module.size() ? static_cast<uint8_t>(module[i]) : 0);
  frame.insert(frame.end(), body.begin(), body.end());
  return frame;
}

inline tbx::debugger::NetworkSettings LoopbackSettings() {
  tbx::debugger::NetworkSettings settings;
  settings.port = 0;
  settings.milliseconds = DrivenMilliseconds;
  settings.sleep = DrivenSleep;
  return settings;
}

// Opens the debugger's sockets with `settings` (a free port, the driven clock
// by default); closes them and restores the debugger's settings at the end.
class DebuggerSockets {
 public:
  explicit DebuggerSockets(const tbx::debugger::NetworkSettings& settings = LoopbackSettings())
      : mDebugger(tbx::debugger::Debugger::GetInstance()), mSaved(mDebugger->GetSettings()) {
    mDebugger->CloseSockets();
    mDebugger->Configure(settings);
    mDebugger->OpenSockets();
  }
  ~DebuggerSockets() {
    mDebugger->CloseSockets();
    mDebugger->Configure(mSaved);
  }
  DebuggerSockets(const DebuggerSockets&) = delete;
  DebuggerSockets& operator=(const DebuggerSockets&) = delete;

  tbx::debugger::Debugger* operator->() const { return mDebugger; }

 private:
  tbx::debugger::Debugger* mDebugger;
  tbx::debugger::NetworkSettings mSaved;
};

// Registers the module for the test's life when nothing registered a module
// of its name yet (a start-up of the debugger in this process registers the
// framework's own); unregisters only what it registered.
class ModuleRegistered {
 public:
  explicit ModuleRegistered(tbx::debugger::Module* module) : mModule(module) {
    if (tbx::debugger::Debugger::GetInstance()->FindModule(module->GetName()) == nullptr) {
      tbx::debugger::Debugger::GetInstance()->RegisterModule(module);
      mRegistered = true;
    }
  }
  ~ModuleRegistered() {
    if (mRegistered) tbx::debugger::Debugger::GetInstance()->UnregisterModule(mModule);
  }
  ModuleRegistered(const ModuleRegistered&) = delete;
  ModuleRegistered& operator=(const ModuleRegistered&) = delete;

 private:
  tbx::debugger::Module* mModule;
  bool mRegistered = false;
};

// A client connected to the debugger's listener, accepted by its Poll.
class DebuggerClient {
 public:
  static constexpr int kDeadlineMs = 10000;

  // Connects and polls the debugger until it has a client, which is this
  // one when nobody else is served.
  DebuggerClient() : DebuggerClient(kPending) { WaitAccepted(); }
  // Only connects: while the debugger serves another client this one waits
  // in the listener's queue.
  enum Pending { kPending };
  explicit DebuggerClient(Pending) {
    const platform::sockets::Status started =
        platform::sockets::Connect("127.0.0.1", tbx::debugger::Debugger::GetInstance()->GetPort(), mSocket);
    EXPECT_NE(started, platform::sockets::Status::kFailed);
  }
  // Polls the debugger until it has a client.
  void WaitAccepted() {
    tbx::debugger::Debugger* debugger = tbx::debugger::Debugger::GetInstance();
    const uint64_t end = tbx::GetMilliseconds() + kDeadlineMs;
    while (!debugger->HasClient() && tbx::GetMilliseconds() < end) {
      debugger->Poll();
      platform::sockets::WaitWritable(mSocket, 10);
    }
    EXPECT_TRUE(debugger->HasClient());
  }
  ~DebuggerClient() { Close(); }
  DebuggerClient(const DebuggerClient&) = delete;
  DebuggerClient& operator=(const DebuggerClient&) = delete;

  void Close() {
    platform::sockets::Close(mSocket);
    mSocket = platform::sockets::kNoSocket;
  }

  void SendBytes(const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    const uint64_t end = tbx::GetMilliseconds() + kDeadlineMs;
    while (sent < bytes.size() && tbx::GetMilliseconds() < end) {
      const platform::sockets::Transfer moved =
          platform::sockets::Send(mSocket, bytes.data() + sent, bytes.size() - sent);
      if (moved.status == platform::sockets::Status::kDone) sent += moved.bytes;
      if (moved.status == platform::sockets::Status::kWouldBlock) platform::sockets::WaitWritable(mSocket, 100);
      if (moved.status == platform::sockets::Status::kClosed || moved.status == platform::sockets::Status::kFailed)
        break;
    }
    ASSERT_EQ(sent, bytes.size());
  }
  void SendFrame(const std::string& module, uint32_t type, const std::vector<uint8_t>& body = {}) {
    SendBytes(MakeFrame(module, type, body));
  }

  // The next packet from the debugger; false when none came in time.
  bool ReceiveFrame(Frame& frame, int timeoutMs = kDeadlineMs) {
    const uint64_t end = tbx::GetMilliseconds() + static_cast<uint64_t>(timeoutMs);
    for (;;) {
      if (mBuffer.size() >= 16) {
        const uint32_t size = Le32(0);
        if (mBuffer.size() >= 16 + static_cast<size_t>(size)) {
          frame.type = Le32(4);
          frame.module.assign(reinterpret_cast<const char*>(mBuffer.data() + 8),
                              strnlen(reinterpret_cast<const char*>(mBuffer.data() + 8), 8));
          frame.body.assign(mBuffer.begin() + 16, mBuffer.begin() + 16 + size);
          mBuffer.erase(mBuffer.begin(), mBuffer.begin() + 16 + size);
          return true;
        }
      }
      const uint64_t now = tbx::GetMilliseconds();
      if (now >= end) return false;
      if (!platform::sockets::WaitReadable(mSocket, static_cast<int>(end - now))) return false;
      uint8_t chunk[4096];
      const platform::sockets::Transfer got = platform::sockets::Receive(mSocket, chunk, sizeof chunk);
      if (got.status == platform::sockets::Status::kClosed || got.status == platform::sockets::Status::kFailed)
        return false;
      mBuffer.insert(mBuffer.end(), chunk, chunk + got.bytes);
    }
  }
  // True when the debugger closed the connection within the deadline.
  bool WaitClosedByPeer() {
    const uint64_t end = tbx::GetMilliseconds() + kDeadlineMs;
    while (tbx::GetMilliseconds() < end) {
      if (!platform::sockets::WaitReadable(mSocket, 100)) continue;
      uint8_t chunk[4096];
      const platform::sockets::Status status = platform::sockets::Receive(mSocket, chunk, sizeof chunk).status;
      if (status == platform::sockets::Status::kClosed || status == platform::sockets::Status::kFailed) return true;
    }
    return false;
  }

  platform::sockets::Handle Handle() const { return mSocket; }

 private:
  uint32_t Le32(size_t at) const {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | mBuffer[at + static_cast<size_t>(i)];
    return value;
  }

  platform::sockets::Handle mSocket = platform::sockets::kNoSocket;
  std::vector<uint8_t> mBuffer;
};

// Polls the debugger until `done` holds or the deadline passes.
template <class Done>
bool PollUntil(Done done, int timeoutMs = DebuggerClient::kDeadlineMs) {
  const uint64_t end = tbx::GetMilliseconds() + static_cast<uint64_t>(timeoutMs);
  while (!done()) {
    if (tbx::GetMilliseconds() >= end) return false;
    tbx::debugger::Debugger::GetInstance()->Poll();
    tbx::Sleep(1);
  }
  return true;
}

// Answers every packet with an empty packet of the same type: a client that
// sends one after its requests knows, when the answer comes, that the
// requests were handled and their replies came before it.
class EchoModule : public tbx::debugger::Module {
 public:
  EchoModule() : Module("ECHO", "") { tbx::debugger::Debugger::GetInstance()->RegisterModule(this); }
  void OnPacket(uint32_t type, tbx::debugger::PacketReader&) override {
    GetDebugger()->Send(*this, type, [](tbx::debugger::PacketWriter&) {});
  }
};

// Sends the frames, then an echo request, and polls the debugger until the
// echo is back: the packets the debugger sent in between are returned.
inline std::vector<Frame> Exchange(DebuggerClient& client, const std::vector<std::vector<uint8_t>>& frames) {
  EchoModule echo;
  static uint32_t sequence = 0;
  const uint32_t marker = ++sequence;
  for (const auto& frame : frames) client.SendBytes(frame);
  client.SendFrame("ECHO", marker);
  std::vector<Frame> received;
  const uint64_t end = tbx::GetMilliseconds() + DebuggerClient::kDeadlineMs;
  while (tbx::GetMilliseconds() < end) {
    tbx::debugger::Debugger::GetInstance()->Poll();
    Frame frame;
    if (!client.ReceiveFrame(frame, 1)) continue;
    if (frame.module == "ECHO" && frame.type == marker) return received;
    received.push_back(frame);
  }
  ADD_FAILURE() << "the debugger did not answer in time";
  return received;
}

}  // namespace tbx_test
