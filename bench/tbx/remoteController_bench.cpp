// The remote controller's forwarding over loopback: 10,000 mouse moves sent
// by a controller and delivered by its receiver, against the same bytes sent
// message by message and received on a plain socket pair in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "benchGlobals.h"
#include "platform/sockets.h"
#include "tbx/app/globals.h"
#include "tbx/core/event.h"
#include "tbx/input/inputManager.h"
#include "tbx/remote/controller.h"

namespace {

namespace ps = platform::sockets;

constexpr int kMoves = 10000;
constexpr size_t kMessageSize = 28;  // header and a mouse form

uint64_t gRemoteNow = 1000;
uint64_t RemoteNow() { return gRemoteNow; }

class MoveCounter : public tbx::EventReceiver {
 public:
  bool OnEvent(const tbx::CoreEvent& event) override {
    if (event.mType == tbx::IET_MOUSE_MOVED && (event.mFlags & tbx::EVENT_EXTERNAL)) ++count;
    return false;
  }
  int64_t count = 0;
};

struct RemoteWorld {
  RemoteWorld() {
    tbx::GetEventManager()->AddEventReceiver(&counter, 0);
    const ps::Handle probe = ps::Listen(0, false);
    const int port = ps::LocalPort(probe);
    ps::Close(probe);
    tbx::remote::ControllerSettings settings;
    settings.milliseconds = RemoteNow;
    settings.everyInterface = false;
    controller = std::make_unique<tbx::remote::Controller>(0, port, settings);
    receiver = std::make_unique<tbx::remote::Controller>(0x7F000001u, port, settings);
    for (int i = 0; i < 100000 && !(controller->IsConnected() && receiver->IsConnected()); ++i) {
      gRemoteNow += 250;
      controller->Update();
      receiver->Update();
      ps::WaitReadable(ps::kNoSocket, 1);
    }
    for (int i = 0; i < 10; ++i) {  // the identifications
      receiver->Update();
      controller->Update();
    }
  }
  ~RemoteWorld() {
    receiver.reset();
    controller.reset();
    tbx::GetEventManager()->RemoveEventReceiver(&counter);
  }
  lanthorn::bench::CBenchGlobals globals;
  MoveCounter counter;
  std::unique_ptr<tbx::remote::Controller> controller;
  std::unique_ptr<tbx::remote::Controller> receiver;
};

void BM_RemoteForwardMouseMoves(benchmark::State& state) {
  RemoteWorld world;
  if (!world.controller->IsConnected()) {
    state.SkipWithError("no link");
    return;
  }
  tbx::MouseEvent move(tbx::IET_MOUSE_MOVED);
  move.mDevice = tbx::GetGlobals()->GetInputManager()->GetMouse(0);
  tbx::EventManager* events = tbx::GetEventManager();
  for (auto _ : state) {
    const int64_t target = world.counter.count + kMoves;
    for (int i = 0; i < kMoves; ++i) {
      move.mButton = i;
      events->SendEvent(move);
      // The receiver keeps up as a peer in another program would.
      if ((i & 127) == 127) world.receiver->Update();
    }
    while (world.counter.count < target) {
      world.controller->Update();
      world.receiver->Update();
    }
  }
  state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_RemoteForwardMouseMoves)->Unit(benchmark::kMillisecond);

// The same bytes, one send a message, and received in 4096-byte reads.
void BM_PlainSocketPairSameBytes(benchmark::State& state) {
  const ps::Handle listener = ps::Listen(0, false);
  ps::Handle client = ps::kNoSocket, served = ps::kNoSocket;
  ps::Connect("127.0.0.1", ps::LocalPort(listener), client);
  ps::WaitWritable(client, 10000);
  ps::WaitReadable(listener, 10000);
  ps::Accept(listener, served);
  std::vector<uint8_t> message(kMessageSize, 0x42);
  std::vector<uint8_t> buffer(4096);
  for (auto _ : state) {
    size_t received = 0;
    auto drain = [&] {
      for (;;) {
        const ps::Transfer got = ps::Receive(served, buffer.data(), buffer.size());
        if (got.status != ps::Status::kDone) break;
        received += got.bytes;
      }
    };
    for (int i = 0; i < kMoves; ++i) {
      message[12] = static_cast<uint8_t>(i);
      while (ps::Send(client, message.data(), message.size()).status == ps::Status::kWouldBlock) drain();
      if ((i & 127) == 127) drain();
    }
    while (received < kMoves * kMessageSize) drain();
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations() * kMoves);
  for (ps::Handle socket : {listener, client, served}) ps::Close(socket);
}
BENCHMARK(BM_PlainSocketPairSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
