// The remote debugger's costs: profiler events recorded during a capture
// against the same events with recording off, and small packets taken through
// Poll against a plain receive of the same bytes over loopback TCP.
#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/sockets.h"
#include "tbx/debugger/debugger.h"
#include "tbx/debugger/profiler.h"

namespace {

constexpr int kEvents = 1000000;
constexpr int kPackets = 100000;

// One event object serves every pair, so the loop measures the two profiler calls and not the
// filling in of events.
void BeginEnd(tbx::debugger::Profiler& profiler) {
  // Static, so that the pointer put in the event stays valid after this function returns.
  static const char* const kLabel = "bench";
  tbx::debugger::ProfilerEvent event;
  event.label = kLabel;
  for (int i = 0; i < kEvents; ++i) {
    profiler.BeginEvent(event);
    tbx::debugger::Profiler::EndEvent(profiler, nullptr);
  }
}

void BM_ProfilerEventsRecorded(benchmark::State& state) {
  tbx::debugger::Profiler& profiler = tbx::debugger::Profiler::GetInstance();
  profiler.Update();
  for (auto _ : state) {
    // Each iteration has a capture of its own. Starting it is timed along with the events;
    // stopping it is not.
    profiler.StartCapture(nullptr, true);
    BeginEnd(profiler);
    state.PauseTiming();
    profiler.StopCapture(nullptr);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_ProfilerEventsRecorded)->Unit(benchmark::kMillisecond);

void BM_ProfilerEventsNotRecorded(benchmark::State& state) {
  tbx::debugger::Profiler& profiler = tbx::debugger::Profiler::GetInstance();
  // No capture is started here. The profiler instance is shared with the benchmark above, which
  // stops its capture in each iteration, so recording is off whichever runs first.
  for (auto _ : state) BeginEnd(profiler);
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_ProfilerEventsNotRecorded)->Unit(benchmark::kMillisecond);

// 100,000 frames of 4-byte bodies for one module.
std::vector<uint8_t> SmallPackets() {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < kPackets; ++i) {
    // A 16-byte header and a 4-byte body. Bytes 8 to 15 hold the module's name padded with zeros;
    // it must match the one Counting registers under.
    uint8_t frame[20] = {4, 0, 0, 0, 1, 0, 0, 0, 'B', 'E', 'N', 'C', 'H', 0, 0, 0};
    // The body is the packet's number, in the machine's own byte order.
    std::memcpy(frame + 16, &i, 4);
    bytes.insert(bytes.end(), frame, frame + sizeof frame);
  }
  return bytes;
}

// Sends everything, resuming after a partial send at the first byte not yet taken. A full socket
// buffer is waited out and tried again; any other status ends the call with the rest unsent, and
// the caller is not told.
void SendAll(platform::sockets::Handle socket, const std::vector<uint8_t>& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const platform::sockets::Transfer moved = platform::sockets::Send(socket, bytes.data() + sent, bytes.size() - sent);
    if (moved.status == platform::sockets::Status::kDone) sent += moved.bytes;
    else if (moved.status == platform::sockets::Status::kWouldBlock) platform::sockets::WaitWritable(socket, 100);
    else return;
  }
}

class Counting : public tbx::debugger::Module {
 public:
  Counting() : Module("BENCH", "") {}
  void OnPacket(uint32_t, tbx::debugger::PacketReader& reader) override { sum += reader.ReadUInt32(); ++count; }
  // Needs 64 bits: one full pass adds up 0 to 99,999, which is 4,999,950,000. It runs on across
  // iterations, while count starts again in each.
  uint64_t sum = 0;
  int count = 0;
};

void BM_PacketsThroughPoll(benchmark::State& state) {
  const std::vector<uint8_t> bytes = SmallPackets();
  tbx::debugger::Debugger* debugger = tbx::debugger::Debugger::GetInstance();
  tbx::debugger::NetworkSettings settings;
  // Port 0 lets the system pick a free port; GetPort tells the client which one it was.
  settings.port = 0;
  debugger->Configure(settings);
  debugger->OpenSockets();
  Counting module;
  // The debugger is given the address of a local, so the module is unregistered below before it
  // goes out of scope.
  debugger->RegisterModule(&module);
  for (auto _ : state) {
    platform::sockets::Handle client = platform::sockets::kNoSocket;
    platform::sockets::Connect("127.0.0.1", debugger->GetPort(), client);
    while (!debugger->HasClient()) debugger->Poll();
    platform::sockets::WaitWritable(client, 1000);
    // Must be zero before the wait below: the 100,000 left from the last iteration would end that
    // loop at once.
    module.count = 0;
    // A second thread sends because both ends live in this process: 2,000,000 bytes sent from the
    // polling thread could fill the socket buffers with nobody reading.
    std::thread sender([&] { SendAll(client, bytes); });
    while (module.count < kPackets) {
      // A lost connection can bring no more packets, so without this exit the loop would never
      // end.
      if (!debugger->HasClient()) break;
      debugger->Poll();
    }
    // The sender still uses the handle and the bytes until it is joined, so the close comes after.
    sender.join();
    platform::sockets::Close(client);
    debugger->Disconnect();
  }
  debugger->UnregisterModule(&module);
  debugger->CloseSockets();
  benchmark::DoNotOptimize(module.sum);
  state.SetItemsProcessed(state.iterations() * kPackets);
}
// Wall-clock time, since part of the work is done on the sender's thread, which the main thread's
// CPU time leaves out.
BENCHMARK(BM_PacketsThroughPoll)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PacketBytesThroughRecv(benchmark::State& state) {
  const std::vector<uint8_t> bytes = SmallPackets();
  const platform::sockets::Handle listener = platform::sockets::Listen(0, false);
  std::vector<uint8_t> buffer(64 * 1024);
  for (auto _ : state) {
    platform::sockets::Handle client = platform::sockets::kNoSocket;
    platform::sockets::Connect("127.0.0.1", platform::sockets::LocalPort(listener), client);
    platform::sockets::Handle accepted = platform::sockets::kNoSocket;
    while (platform::sockets::Accept(listener, accepted) != platform::sockets::Status::kDone) {}
    platform::sockets::WaitWritable(client, 1000);
    std::thread sender([&] { SendAll(client, bytes); });
    size_t received = 0;
    uint64_t sum = 0;
    // Counts bytes, not packets, as one receive may bring many frames or part of one. Would-block
    // is tried again at once; any other failure leaves the loop.
    while (received < bytes.size()) {
      const platform::sockets::Transfer got = platform::sockets::Receive(accepted, buffer.data(), buffer.size());
      if (got.status == platform::sockets::Status::kDone) {
        received += got.bytes;
        // Touches one byte of each receive, so no frame is parsed here.
        sum += buffer[0];
      } else if (got.status != platform::sockets::Status::kWouldBlock) {
        break;
      }
    }
    benchmark::DoNotOptimize(sum);
    sender.join();
    platform::sockets::Close(client);
    platform::sockets::Close(accepted);
  }
  platform::sockets::Close(listener);
  // Reported in packets although only bytes were counted, so that the rate compares with the one
  // through Poll.
  state.SetItemsProcessed(state.iterations() * kPackets);
}
BENCHMARK(BM_PacketBytesThroughRecv)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
