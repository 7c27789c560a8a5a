// The framework's remote debugger: its modules, the client connection packets
// go to, and the per-frame step. The networking that would accept a client is
// not built yet: Init refuses, and a connection exists only when the host (or
// a test) attaches one.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tbx/core/event.h"
#include "tbx/debugger/packet.h"

namespace tbx::debugger {

class Debugger;

// Base of the debugger's modules; the debugger calls them every frame and
// hands them the messages addressed to them.
class Module {
 public:
  Module(const char* name, const char* description)
      : mName(name ? name : ""), mDescription(description ? description : "") {}
  virtual ~Module() = default;
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  virtual void Update() {}
  virtual void OnMessage(int32_t type, PacketReader& reader) {
    (void)type;
    (void)reader;
  }
  virtual void OnClientConnected() {}
  virtual void OnClientDisconnected() {}

  const char* GetName() const { return mName.c_str(); }
  const char* GetDescription() const { return mDescription.c_str(); }
  Debugger* GetDebugger() const { return mDebugger; }
  bool IsEnabled() const { return mEnabled; }

 protected:
  bool mEnabled = false;

 private:
  friend class Debugger;
  std::string mName;
  std::string mDescription;
  Debugger* mDebugger = nullptr;
};

inline bool IsEnabled(const Module& module) { return module.IsEnabled(); }

// Where packets for the client go.
class ClientConnection {
 public:
  virtual ~ClientConnection() = default;
  virtual bool IsConnected() const = 0;
  // The packet is only valid during the call.
  virtual void Send(const Module& module, const PacketWriter& packet) = 0;
};

class Debugger : public EventReceiver {
 public:
  // The one debugger, created on first use; never null.
  static Debugger* GetInstance();

  bool OnEvent(const CoreEvent&) override { return false; }

  // Starting the debugger needs its networking, which does not exist yet: the
  // answer is false, and the first call logs why.
  bool Init(int32_t graphicsApi);
  // Per-frame step: every module's update, then the allocator counters.
  void Update();
  bool IsConnected() const;

  void RegisterModule(Module* module);
  void UnregisterModule(Module* module);
  Module* FindModule(const char* name) const;
  // Hands a message to the module it is addressed to; false when there is none.
  bool DispatchMessage(const char* moduleName, int32_t type, PacketReader& reader);

  // Not owned; null detaches.
  void SetConnection(ClientConnection* connection);
  // Under the send lock: the packet is reset to the type, `build` fills it,
  // and it goes to the client; nothing is sent without one.
  template <class Build>
  void Send(const Module& module, int32_t type, Build build) {
    std::lock_guard<std::mutex> lock(mSendMutex);
    mPacket.Reset(type);
    build(mPacket);
    if (mConnection && mConnection->IsConnected()) mConnection->Send(module, mPacket);
  }

 private:
  Debugger() = default;

  std::atomic<bool> mReportedUnavailable{false};
  mutable std::mutex mModulesMutex;
  std::vector<Module*> mModules;
  std::mutex mSendMutex;
  PacketWriter mPacket;
  ClientConnection* mConnection = nullptr;
};

// Launching the desktop debugger client needs a running debugger; the call
// only logs that the client is not available.
void LaunchClient(bool console);

}  // namespace tbx::debugger
