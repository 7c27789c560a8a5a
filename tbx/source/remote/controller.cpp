// The remote controller's two roles over one framework socket: the link's
// set-up every 250 ms at most, the framed messages both ways, and the
// feedback shapes of the events that cross it.
#include "tbx/remote/controller.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "tbx/app/app.h"
#include "tbx/core/assert.h"
#include "tbx/core/bytearray.h"
#include "tbx/core/eventSerializer.h"
#include "tbx/core/time.h"
#include "tbx/debug/console.h"
#include "tbx/debug/logger.h"

namespace tbx::remote {

namespace {

constexpr uint32_t kLoopback = 0x7F000001u;
constexpr int kReceiveChunk = 4096;
constexpr int32_t kPriority = std::numeric_limits<int32_t>::max();

bool AppOnNetwork() {
  App* app = GetApp();
  return app && app->GetCreationSettings().debuggerOnNetwork;
}

}  // namespace

void MessageHeader::SetSize(uint32_t size) {
  TBX_ASSERT(size < static_cast<uint8_t>(-1));
  bytes[3] = static_cast<uint8_t>(size);
}

ControllerSettings::ControllerSettings() : milliseconds(GetMilliseconds), everyInterface(AppOnNetwork()) {}

Controller::Controller(uint32_t address, int port) : Controller(address, port, ControllerSettings()) {}

Controller::Controller(uint32_t address, int port, const ControllerSettings& settings)
    : mCanvas(new Canvas(settings.canvasHost)),
      mListening(address == 0),
      mNextAttempt(std::numeric_limits<int64_t>::min()),
      mSettings(settings) {
  mRemote.address = address;
  mRemote.port = port;
  if (mSettings.milliseconds == nullptr) mSettings.milliseconds = GetMilliseconds;
  InitSocketLibrary();
  mHostName = GetHostName();
  if (EventManager* events = GetEventManager()) events->AddEventReceiver(this, kPriority);
}

Controller::~Controller() {
  if (EventManager* events = GetEventManager()) events->RemoveEventReceiver(this);
  if (IsConnected()) SendQuit();
  ReleaseSocketLibrary();
  delete mCanvas;
}

bool Controller::OnEvent(const CoreEvent& event) {
  const bool remote = (event.mFlags & EVENT_EXTERNAL) != 0;
  if (mListening && !remote && IsConnected()) SendEvent(event);
  if (mListening || remote) AddFeedback(event);
  return false;
}

void Controller::Update() {
  // The host did not draw since the last update: nobody ages the shapes, so
  // they go now.
  if (mDrawPending) mCanvas->Draw(nullptr);
  if (IsConnected()) {
    if (FlushOutgoing()) ProcessIncoming();
  } else {
    TryConnect();
  }
  mDrawPending = true;
}

void Controller::Draw(CanvasRenderer* renderer) {
  mCanvas->Draw(renderer);
  mDrawPending = false;
}

int Controller::GetListeningPort() {
  SocketAddress local;
  return mListening && mSocket.IsOpen() && mSocket.GetLocalPort(&local) ? local.port : 0;
}

void Controller::DropLink() {
  mSocket.Close();
  mSocket.ClearError();
  mPartial.clear();
  mOutgoing.clear();
}

void Controller::TryConnect() {
  if (mSocket.GetError() > 0) {
    Console::Print(mListening ? "Disconnected from remote receiver\n" : "Disconnected from remote controller\n");
    DropLink();
  }
  const int64_t now = static_cast<int64_t>(mSettings.milliseconds());
  if (now < mNextAttempt) return;
  mNextAttempt = now + kAttemptIntervalMs;

  const char* connected = nullptr;
  if (mListening) {
    if (!mSocket.IsOpen()) {
      // Address reuse lets the listener come back on its port while the
      // connection it served lingers in the system after a close.
      if (mSocket.OpenTcp(Socket::FLAG_NO_DELAY | Socket::FLAG_REUSE_ADDR)) {
        SocketAddress at;
        at.address = mSettings.everyInterface ? 0 : kLoopback;
        at.port = mRemote.port;
        if (!mSocket.Bind(at) || !mSocket.Listen(1)) mSocket.Close();
      }
      if (!mSocket.IsOpen()) {
        Console::Print("Unable to connect to remote receiver\n");
        return;
      }
      Console::Print("Remote controller is listening on port %d\n", static_cast<int>(mRemote.port));
      mCanvas->AddStatus(4, false);
    }
    if (mSocket.Accept(nullptr) < 0) {
      mCanvas->AddStatus(4, true);
      return;
    }
    connected = "Connected to remote receiver\n";
  } else {
    if (!mSocket.IsOpen()) {
      if (!mSocket.OpenTcp(Socket::FLAG_NO_DELAY)) {
        Console::Print("Unable to connect to remote controller\n");
        return;
      }
      mCanvas->AddStatus(4, false);
    }
    if (!mSocket.Connect(mRemote)) {
      mCanvas->AddStatus(4, true);
      return;
    }
    connected = "Connected to remote controller\n";
  }
  SendIdentification();
  Console::Print("%s", connected);
  mCanvas->AddStatus(3, false);
}

void Controller::ProcessIncoming() {
  // Room for the start of a cut message before a whole receive.
  uint8_t buffer[MessageHeader::kMaxSize + kReceiveChunk];
  uint32_t budget = kReceiveBudget;
  while (budget > 0) {
    const uint32_t kept = static_cast<uint32_t>(mPartial.size());
    if (kept) std::memcpy(buffer, mPartial.data(), kept);
    const int count = mSocket.Receive(buffer + kept, static_cast<int>(std::min<uint32_t>(kReceiveChunk, budget)), 0);
    if (count < 1) return;
    budget -= static_cast<uint32_t>(count);
    mPartial.clear();
    const uint32_t total = kept + static_cast<uint32_t>(count);
    uint32_t pos = 0;
    while (pos < total) {
      const uint8_t* message = buffer + pos;
      const uint32_t remaining = total - pos;
      if (remaining < 4) {
        // A header cut by the end of the receive waits for its rest.
        if (message[0] == 'R' && (remaining < 2 || message[1] == 'M'))
          mPartial.assign(message, message + remaining);
        else
          Console::Print("Not a remote message\n");
        break;
      }
      MessageHeader header;
      std::memcpy(header.bytes, message, 4);
      if (!header.IsRemoteMessage()) {
        Console::Print("Not a remote message\n");
        break;
      }
      const uint32_t size = header.GetSize();
      if (size < 4) {
        // Smaller than its own header: the walk could never step over it.
        Console::Print("Bad message size\n");
        break;
      }
      if (size > remaining) {
        mPartial.assign(message, message + remaining);
        break;
      }
      if (!HandleMessage(message, size)) break;
      pos += size;
    }
  }
}

bool Controller::HandleMessage(const uint8_t* message, uint32_t size) {
  ByteArrayReader reader(message + 4, size - 4);
  switch (message[2]) {
    case MessageHeader::kEvent:
      OnEventMessage(reader);
      return true;
    case MessageHeader::kIdentification:
      OnIdentificationMessage(reader);
      return true;
    case MessageHeader::kQuit:
      // The next receive finds the socket closed; the update after that
      // reports the lost link and starts over.
      mSocket.Close();
      mPartial.clear();
      mOutgoing.clear();
      return false;
    default:
      Console::Print("Unknown message type\n");
      return true;
  }
}

void Controller::OnEventMessage(ByteArrayReader& reader) {
  EventManager* events = GetEventManager();
  if (events == nullptr || reader.Available() < 2) return;
  const uint8_t* start = reader.GetData();
  const int type = start[0] | (start[1] << 8);
  EventSerializer* serializer = events->GetSerializer(type);
  if (serializer == nullptr) return;
  alignas(std::max_align_t) unsigned char storage[CoreEvent::MAX_SIZE] = {};
  CoreEvent* event = serializer->Deserialize(storage, reader);
  if (event == nullptr) return;
  event->mFlags |= EVENT_EXTERNAL;
  events->SendEvent(*event);
}

void Controller::OnIdentificationMessage(ByteArrayReader& reader) {
  const std::string host = reader.ReadString();
  const std::string platform = reader.ReadString();
  Console::Print("Receive identification from:\n");
  Console::Print(" - Hostname: %s\n", host.c_str());
  Console::Print(" - Platform: %s\n", platform.c_str());
}

void Controller::SendEvent(const CoreEvent& event) {
  EventManager* events = GetEventManager();
  EventSerializer* serializer = events ? events->GetSerializer(event.mType) : nullptr;
  if (serializer == nullptr) return;
  MessageHeader header(MessageHeader::kEvent);
  DynamicByteArray array;
  array.Write(header.bytes, 4);
  if (!serializer->Serialize(array, event)) return;
  const uint32_t size = array.GetSize();
  header.SetSize(size);
  // A size the byte cannot hold would break the framing of everything after.
  if (size > MessageHeader::kMaxSize) return;
  array.SetPos(0);
  array.Write(header.bytes, 4);
  Send(array.GetData(), size);
}

void Controller::SendIdentification() {
  MessageHeader header(MessageHeader::kIdentification);
  DynamicByteArray array;
  array.Write(header.bytes, 4);
  array.WriteString(mHostName.c_str());
  array.WriteString("Windows");  // the platform name peers expect
  const uint32_t size = array.GetSize();
  header.SetSize(size);
  if (size > MessageHeader::kMaxSize) return;
  array.SetPos(0);
  array.Write(header.bytes, 4);
  Send(array.GetData(), size);
}

void Controller::SendQuit() {
  const MessageHeader header(MessageHeader::kQuit);
  Send(header.bytes, 4);
}

bool Controller::Send(const uint8_t* bytes, uint32_t length) {
  if (!mOutgoing.empty()) {
    if (mOutgoing.size() + length > kMaxQueuedBytes) {
      Log("remote", LOG_WARNING, "the peer reads nothing: a message of %u bytes is dropped\n", length);
      return false;
    }
    mOutgoing.insert(mOutgoing.end(), bytes, bytes + length);
    FlushOutgoing();
    return true;
  }
  const int sent = mSocket.Send(bytes, static_cast<int>(length), 0);
  if (sent < 0) return false;
  if (static_cast<uint32_t>(sent) < length) mOutgoing.insert(mOutgoing.end(), bytes + sent, bytes + length);
  return true;
}

bool Controller::FlushOutgoing() {
  size_t sent = 0;
  while (sent < mOutgoing.size()) {
    const int count = mSocket.Send(mOutgoing.data() + sent, static_cast<int>(mOutgoing.size() - sent), 0);
    if (count <= 0) break;
    sent += static_cast<size_t>(count);
  }
  mOutgoing.erase(mOutgoing.begin(), mOutgoing.begin() + static_cast<std::ptrdiff_t>(sent));
  return mSocket.GetError() <= 0;
}

void Controller::AddFeedback(const CoreEvent& event) {
  FeedbackShape shape;
  shape.solid = (event.mFlags & EVENT_EXTERNAL) == 0;
  switch (event.mType) {
    case AET_ORIENTATION: {
      const int32_t value = static_cast<const OrientationEvent&>(event).mOrientation;
      shape.kind = FeedbackShape::TRIANGLE;
      shape.position = PointF(0.0f, 0.7f);
      shape.size = PointF(0.2f, 0.2f);
      shape.colour = 1;
      shape.rotation = value == 1 ? 2 : value == 2 ? 1 : value == 3 ? 3 : 0;
      break;
    }
    case AET_SYSTEM: {
      const int32_t value = static_cast<const SystemEvent&>(event).mCode;
      shape.kind = FeedbackShape::RECTANGLE;
      shape.position = PointF(static_cast<float>(value + 1) * 0.2f - 1.0f, -0.8f);
      shape.size = mCanvas->SquareSize(0.1f);
      // The remainder keeps the sign of the value: negative indexes draw white.
      shape.colour = static_cast<uint32_t>(value % 5);
      break;
    }
    case IET_MOUSE_BTN_DOWN:
    case IET_MOUSE_BTN_UP:
    case IET_MOUSE_MOVED:
    case IET_MOUSE_WHEEL: {
      const auto& mouse = static_cast<const MouseEvent&>(event);
      shape.kind = FeedbackShape::CROSS;
      shape.position = mCanvas->PointToNdc(mouse.mPosition);
      shape.size = mCanvas->SquareSize(0.03f);
      shape.life = 250.0f;
      const bool side = mouse.mButton == 3 || mouse.mButton == 4;
      if (event.mType == IET_MOUSE_BTN_DOWN)
        shape.colour = side ? 1 : 2;
      else if (event.mType == IET_MOUSE_BTN_UP)
        shape.colour = side ? 1 : 4;
      else
        shape.colour = event.mType == IET_MOUSE_MOVED ? 3 : 1;
      break;
    }
    case IET_KEY_PRESSED:
    case IET_KEY_RELEASED: {
      const int32_t key = static_cast<const KeyboardEvent&>(event).mKeyCode;
      shape.kind = FeedbackShape::CIRCLE;
      shape.position = PointF(static_cast<float>(key % 18 + 1) * 0.1f - 1.0f, static_cast<float>(key / 18) * 0.2f - 0.6f);
      shape.size = mCanvas->SquareSize(0.1f);
      shape.life = 500.0f;
      shape.colour = event.mType == IET_KEY_PRESSED ? 2 : 4;
      break;
    }
    case IET_TOUCHPAD_BEGAN:
    case IET_TOUCHPAD_MOVED:
    case IET_TOUCHPAD_ENDED:
      shape.kind = FeedbackShape::CIRCLE;
      shape.position = mCanvas->PointToNdc(static_cast<const TouchEvent&>(event).mPosition);
      shape.size = mCanvas->SquareSize(0.03f);
      shape.life = 250.0f;
      shape.colour = event.mType == IET_TOUCHPAD_BEGAN ? 2 : event.mType == IET_TOUCHPAD_MOVED ? 3 : 4;
      break;
    default:
      return;
  }
  mCanvas->AddShape(shape);
}

}  // namespace tbx::remote
