// The remote controller: one program (the controller) listens and forwards
// its local input and application events to one peer (the receiver), which
// delivers them as its own, marked as remote. Both show the events and the
// link's state on a feedback canvas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tbx/core/event.h"
#include "tbx/remote/canvas.h"
#include "tbx/remote/socket.h"

namespace tbx {
class ByteArrayReader;
}

namespace tbx::remote {

// 'R', 'M', the type and the message size, header included (4 to 254).
struct MessageHeader {
  static constexpr uint8_t kEvent = 'E';
  static constexpr uint8_t kIdentification = 'I';
  static constexpr uint8_t kQuit = 'Q';
  static constexpr uint32_t kMaxSize = 254;

  explicit MessageHeader(uint8_t type = 0) : bytes{'R', 'M', type, 4} {}
  // Asserts above kMaxSize and keeps only the low byte.
  void SetSize(uint32_t size);
  bool IsRemoteMessage() const { return bytes[0] == 'R' && bytes[1] == 'M'; }
  uint8_t GetType() const { return bytes[2]; }
  uint8_t GetSize() const { return bytes[3]; }

  uint8_t bytes[4];
};

// How a controller meets its program; tests drive the clock and the windows.
struct ControllerSettings {
  ControllerSettings();

  uint64_t (*milliseconds)();  // the framework clock by default
  // The controller role listens on every interface instead of 127.0.0.1;
  // by default the application's network switch.
  bool everyInterface;
  CanvasHost* canvasHost = nullptr;  // null: the application's windows
};

class Controller : public EventReceiver {
 public:
  // Bytes read from the peer in one Update, at most.
  static constexpr uint32_t kReceiveBudget = 64 * 1024;
  // Messages waiting for a peer that does not read, at most; beyond it new
  // messages are dropped whole.
  static constexpr size_t kMaxQueuedBytes = 256 * 1024;
  static constexpr int64_t kAttemptIntervalMs = 250;

  // Address 0 (0.0.0.0) makes the controller role; any other the receiver,
  // which connects there. Nothing is opened before the first Update.
  Controller(uint32_t address, int port);
  Controller(uint32_t address, int port, const ControllerSettings& settings);
  ~Controller() override;
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  // Forwards (controller) and shows (controller, or a remote event on the
  // receiver); never consumes the event.
  bool OnEvent(const CoreEvent& event) override;
  // Once a frame: connects, or serves the link.
  void Update();
  void Draw(CanvasRenderer* renderer);

  bool IsConnected() const { return mSocket.IsConnected(); }
  bool IsListening() const { return mListening; }
  const SocketAddress& GetRemoteAddress() const { return mRemote; }
  Canvas& GetCanvas() { return *mCanvas; }
  Socket& GetSocket() { return mSocket; }
  // The port the controller role listens on (the one given, or the one the
  // system chose for 0); 0 while not listening.
  int GetListeningPort();
  size_t GetQueuedBytes() const { return mOutgoing.size(); }

  void SendEvent(const CoreEvent& event);
  void SendIdentification();
  void SendQuit();

 private:
  void TryConnect();
  void ProcessIncoming();
  // False when the walk must stop (the link was closed).
  bool HandleMessage(const uint8_t* message, uint32_t size);
  void OnEventMessage(ByteArrayReader& reader);
  void OnIdentificationMessage(ByteArrayReader& reader);
  void AddFeedback(const CoreEvent& event);
  // A message goes out whole or waits whole behind the others; false when it
  // was dropped.
  bool Send(const uint8_t* bytes, uint32_t length);
  // Sends what waits; false when the link failed.
  bool FlushOutgoing();
  void DropLink();

  Canvas* mCanvas;
  SocketAddress mRemote;
  bool mListening;
  std::string mHostName;
  Socket mSocket;
  int64_t mNextAttempt;
  bool mDrawPending = false;
  ControllerSettings mSettings;
  // The start of a message cut by the end of a receive, kept for the next.
  std::vector<uint8_t> mPartial;
  // Bytes of whole messages the socket did not take yet.
  std::vector<uint8_t> mOutgoing;
};

}  // namespace tbx::remote
