// The framework's remote debugger: one desktop client connects over TCP and
// exchanges framed packets with named modules; while nobody is connected the
// debugger answers discovery queries on a multicast group. It has no thread
// of its own: the application calls Update once per frame.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tbx/core/event.h"
#include "tbx/debugger/packet.h"

namespace tbx::debugger {

class CNetServer;
class CNetSocket;
class Debugger;

// The debugger's one process-wide lock, recursive. Modules build and send
// their packets under it; it never opens a profiler event.
std::recursive_mutex& GetLock();

class ScopedLock {
 public:
  ScopedLock() { GetLock().lock(); }
  ~ScopedLock() { GetLock().unlock(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;
};

// Base of the debugger's modules, addressed on the wire by a name of at most
// 8 characters. A module leaves the debugger when it ends.
class Module {
 public:
  Module(const char* name, const char* description)
      : mName(name ? name : ""), mDescription(description ? description : "") {}
  virtual ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  virtual void Update() {}
  // A packet addressed to this module arrived.
  virtual void OnPacket(uint32_t type, PacketReader& reader) {
    (void)type;
    (void)reader;
  }
  // The client completed the handshake.
  virtual void OnConnect() {}
  // The client went away.
  virtual void OnDisconnect() {}
  // The debugger is being destroyed.
  virtual void OnShutdown() {}

  const char* GetName() const { return mName.c_str(); }
  const char* GetDescription() const { return mDescription.c_str(); }
  Debugger* GetDebugger() const { return mDebugger; }
  bool IsEnabled() const { return mEnabled; }
  // The debugger's shared packet; build and send it under ScopedLock.
  PacketWriter& GetPacket() const;
  // To the connected client, handshake or not; nothing without a client.
  void Send(const PacketWriter& packet) const;

 protected:
  bool mEnabled = false;

 private:
  friend class Debugger;
  std::string mName;
  std::string mDescription;
  Debugger* mDebugger = nullptr;
};

inline bool IsEnabled(const Module& module) { return module.IsEnabled(); }

// How the debugger meets the network. Tests give it a port and a clock.
struct NetworkSettings {
  // -1 tries 7940 to 7949 and takes the first free one; any other port is
  // tried once (0: any free port).
  int port = -1;
  // Listen and answer discovery on every interface, not only 127.0.0.1.
  bool everyAddress = false;
  // A larger announced body disconnects the client before anything is kept.
  uint32_t maxBodySize = 64u << 20;
  // A frame still incomplete this long after its first byte disconnects.
  uint32_t frameTimeoutMs = 5000;
  // What one Poll takes from the client at most, so a flood cannot hold the
  // frame loop.
  uint32_t maxPacketsPerPoll = 4096;
  uint32_t maxBytesPerPoll = 4u << 20;
  uint64_t (*milliseconds)() = nullptr;  // null: tbx::GetMilliseconds
  void (*sleep)(uint32_t ms) = nullptr;  // null: tbx::Sleep
};

class Debugger : public EventReceiver {
 public:
  // The one debugger, created on first use; never null. No sockets yet.
  static Debugger* GetInstance();
  static const char* GetRendererName(uint32_t rendererKind);
  static const char* GetOSName() { return "Windows"; }

  // System events: sub-kind 2 (the application went to the background)
  // closes the sockets, 1 opens them again. Never consumes the event.
  bool OnEvent(const CoreEvent& event) override;

  // Read by Init and OpenSockets.
  void Configure(const NetworkSettings& settings) { mSettings = settings; }
  const NetworkSettings& GetSettings() const { return mSettings; }

  // Opens the sockets and registers the framework's modules; with the
  // environment's "WAIT_CONNECTION" set to "true" waits 10 s for a client.
  // False, with a logged error and nothing changed, while the sockets are
  // open already (a second start).
  bool Init(uint32_t rendererKind);
  // The sockets are open (Init or OpenSockets), whether or not the listener
  // got its port.
  bool IsStarted() const { return mNet != nullptr; }
  // Per frame: every module's update, the allocation counters, then Poll.
  void Update();
  // The network step: discovery and accept while nobody is connected, then
  // the client's complete packets to their modules.
  void Poll();
  bool WaitConnection(uint32_t seconds);
  // A client is connected and has completed the handshake.
  bool IsConnected() const;
  bool HasClient() const { return mClient != nullptr; }
  // Marks the handshake done: every module's OnConnect, then the callbacks.
  void CompleteHandshake();
  void Disconnect();
  void OpenSockets();
  void CloseSockets();
  // What ending the debugger does: every module's OnShutdown in name order,
  // Disconnect, then the sockets close. The modules stay registered.
  void Shutdown();
  bool IsListening() const;
  bool IsDiscoveryOpen() const;

  void RegisterModule(Module* module);
  void UnregisterModule(Module* module);
  Module* FindModule(const char* name) const;
  const std::map<std::string, Module*, std::less<>>& GetModules() const { return mModules; }
  // Each function at most once; true when the handshake completed, false on
  // a disconnection.
  void AddConnectionCallback(void (*callback)(bool));

  bool GetHostAddress(char* buffer, size_t size) const;
  int GetPort() const { return mPort; }
  // The dotted address the listener is bound to; "" when not listening.
  std::string GetListenAddress() const;
  // The dotted address the discovery socket is bound to; "" when closed.
  std::string GetDiscoveryAddress() const;
  // Discovery datagrams received so far, answered or not.
  uint32_t GetDiscoveryQueryCount() const { return mDiscoveryQueries; }
  // The discovery answer; false when it does not fit.
  bool BuildAnnouncement(char* buffer, size_t length) const;
  // Answers at most one waiting discovery query; true when it answered.
  bool AnswerDiscovery();

  // Bytes from the client: complete frames go to their modules, at most the
  // packet budget of one Poll. False when the connection must end (a frame
  // announcing a body above the cap).
  bool TakeBytes(const void* data, size_t size);
  void StartPollBudget() { mPacketsThisPoll = 0; }
  size_t GetPendingBytes() const { return mReceived.size(); }

  PacketWriter& GetPacket() { return mPacket; }
  // One packet to the client: header, name, body; each write waits at most
  // 1.0 s for room.
  void SendPacket(const PacketWriter& packet, const Module& module);
  // Under the lock: the shared packet restarts with the type, `build` fills
  // it, and the module sends it.
  template <class Build>
  void Send(const Module& module, uint32_t type, Build build) {
    ScopedLock lock;
    mPacket.Begin(type);
    build(mPacket);
    module.Send(mPacket);
  }

 private:
  Debugger() = default;
  ~Debugger() override;
  bool Listen();
  uint64_t Now() const;
  // Takes what has arrived and dispatches the complete packets; false when
  // the client must be disconnected.
  bool ReceiveFrames();
  bool WantsMoreBytes() const;

  NetworkSettings mSettings;
  CNetServer* mDiscovery = nullptr;
  CNetServer* mNet = nullptr;
  CNetSocket* mClient = nullptr;
  PacketWriter mPacket;
  bool mHandshakeDone = false;
  uint32_t mRendererKind = 0;
  std::map<std::string, Module*, std::less<>> mModules;
  int mPort = -1;
  std::set<void (*)(bool)> mCallbacks;
  // Received bytes not yet dispatched, and when the oldest of them came.
  std::vector<uint8_t> mReceived;
  uint64_t mFrameStart = 0;
  uint32_t mDiscoveryQueries = 0;
  uint32_t mPacketsThisPoll = 0;
};

// A discovery query, "<dotted address>:<port>": false without ':', with an
// address part over 255 characters, without a port in 1-65535 or with
// anything but its digits after the ':'.
bool ParseDiscoveryQuery(const char* text, size_t size, std::string& address, int& port);

}  // namespace tbx::debugger
