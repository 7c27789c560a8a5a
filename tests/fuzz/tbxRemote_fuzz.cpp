// The remote controller's receive walk: the input is cut into chunks (their
// size taken from its first byte) and sent by a plain peer over a loopback
// connection to a receiver, which takes each chunk in one update and
// delivers what parses as events. A quit or a broken link is mended by
// connecting again.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/sockets.h"
#include "tbx/app/globals.h"
#include "tbx/core/assert.h"
#include "tbx/remote/controller.h"

namespace {

namespace ps = platform::sockets;

uint64_t gNow = 1000;
uint64_t Now() { return gNow; }

struct Link {
  ps::Handle listener = ps::kNoSocket;
  ps::Handle peer = ps::kNoSocket;
  std::unique_ptr<tbx::remote::Controller> receiver;

  bool Connect() {
    ps::Close(peer);
    peer = ps::kNoSocket;
    for (int attempt = 0; attempt < 10000 && !(receiver->IsConnected() && peer != ps::kNoSocket); ++attempt) {
      gNow += tbx::remote::Controller::kAttemptIntervalMs;
      receiver->Update();
      if (peer == ps::kNoSocket && ps::WaitReadable(listener, 10)) ps::Accept(listener, peer);
    }
    return receiver->IsConnected() && peer != ps::kNoSocket;
  }
};

Link* Setup() {
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG | tbx::ASSERT_BEHAVIOUR_NO_LOG);
  // The globals keep their log file in the working directory.
  char folder[] = "/tmp/tbxRemote_fuzz.XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) abort();
  tbx::SetGlobals(new tbx::Globals());
  auto* link = new Link;
  link->listener = ps::Listen(0, false);
  tbx::remote::ControllerSettings settings;
  settings.milliseconds = Now;
  settings.everyInterface = false;
  link->receiver = std::make_unique<tbx::remote::Controller>(0x7F000001u, ps::LocalPort(link->listener), settings);
  if (!link->Connect()) abort();
  return link;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Link* link = Setup();
  if (size < 1) return 0;
  const size_t piece = 1 + data[0] * 17 % 5000;
  ++data;
  --size;
  for (size_t at = 0; at < size;) {
    if (!link->receiver->IsConnected() && !link->Connect()) abort();
    const size_t length = size - at < piece ? size - at : piece;
    size_t sent = 0;
    while (sent < length) {
      const ps::Transfer moved = ps::Send(link->peer, data + at + sent, length - sent);
      if (moved.status == ps::Status::kDone) sent += moved.bytes;
      else if (moved.status == ps::Status::kWouldBlock) link->receiver->Update();
      else break;
    }
    at += length;
    // Lets the receiver take the chunk; it reads a bounded amount per update.
    for (int update = 0; update < 64 && link->receiver->IsConnected() && link->receiver->GetSocket().IsReadable(0);
         ++update)
      link->receiver->Update();
  }
  link->receiver->Update();
  return 0;
}
