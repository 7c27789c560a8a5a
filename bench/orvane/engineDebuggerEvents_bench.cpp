// The engine debugger's typed events. With no client a scope object costs its
// tests and nothing more: against the profiler's scope with its category off.
// With a loopback client that captures, 100,000 draw events are recorded in
// the frame record, against the same draws without a client, in one run.
#include <benchmark/benchmark.h>

#include <cstring>

#include "orvane/core/profilerCategories.h"
#include "orvane/debugger/CDebugger.h"
#include "orvane/engineStartCounting.h"
#include "orvane/video/CPrimitiveStream.h"
#include "platform/sockets.h"
#include "sideBySide.h"
#include "tbx/core/thread.h"
#include "tbx/core/time.h"
#include "tbx/debugger/debugger.h"
#include "tbx/debugger/profiler.h"

namespace {

constexpr int kEvents = 100000;
// The frame record is emptied this often, as the frame update would.
constexpr int kDrawsPerFrame = 1000;

orvane::debugger::CDebugger& EngineDebugger() {
  static orvane::debugger::CDebugger* debugger = [] {
    // The engine debugger is a single instance: one another benchmark made
    // (and keeps) serves here as well.
    if (orvane::debugger::CDebugger* live = orvane::debugger::CDebugger::getInstance()) return live;
    orvane::startEngine();
    auto* made = new orvane::debugger::CDebugger();
    made->init(nullptr);
    return made;
  }();
  return *debugger;
}

void BM_ScopedEventWithoutClientAgainstProfilerScopeOffRatio(benchmark::State& state) {
  EngineDebugger();
  tbx::debugger::ProfilerCategory off("bench/engine debugger off", false);
  orvane::bench::sideBySide(
      state, "scoped_event",
      [&] {
        for (int i = 0; i < kEvents; ++i) {
          const orvane::debugger::SScopedEvent event(orvane::debugger::EDE_DRAW);
          benchmark::DoNotOptimize(&event);
        }
      },
      "profiler_scope_off", [&] {
        for (int i = 0; i < kEvents; ++i) {
          const tbx::debugger::ProfilerScope scope("[Orvane] draw", nullptr, off);
          benchmark::DoNotOptimize(&scope);
        }
      });
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_ScopedEventWithoutClientAgainstProfilerScopeOffRatio)->Iterations(50)->Unit(benchmark::kMillisecond);

void drawEvents(orvane::debugger::CDebugger& debugger, const orvane::debugger::SDrawCallInfo& draw) {
  for (int i = 0; i < kEvents; ++i) {
    { const orvane::debugger::SScopedEvent event(orvane::debugger::EDE_DRAW, draw); }
    if (i % kDrawsPerFrame == kDrawsPerFrame - 1) debugger.Update();
  }
}

void BM_DrawEventsCapturedByAClientAgainstNoClientRatio(benchmark::State& state) {
  orvane::debugger::CDebugger& debugger = EngineDebugger();
  tbx::debugger::Debugger* framework = tbx::debugger::Debugger::GetInstance();
  tbx::debugger::NetworkSettings settings;
  settings.port = 0;
  framework->CloseSockets();
  framework->Configure(settings);
  framework->OpenSockets();
  platform::sockets::Handle client = platform::sockets::kNoSocket;
  platform::sockets::Connect("127.0.0.1", framework->GetPort(), client);
  const uint64_t end = tbx::GetMilliseconds() + 10000;
  while (!framework->HasClient() && tbx::GetMilliseconds() < end) {
    framework->Poll();
    tbx::Sleep(1);
  }
  if (!framework->HasClient()) {
    state.SkipWithError("the loopback client did not connect");
    return;
  }
  framework->CompleteHandshake();
  // Capture on, no break flags, nothing sent per draw.
  uint8_t body[20] = {};
  body[0] = 1;
  body[8] = 1;
  body[12] = 1;
  const float scale = 1.0f;
  std::memcpy(body + 16, &scale, 4);
  tbx::debugger::PacketReader reader(body, sizeof body);
  debugger.OnPacket(3, reader);

  const orvane::video::CPrimitiveStream triangles(0, 3, orvane::video::EPT_TRIANGLES);
  orvane::debugger::SDrawCallInfo draw;
  draw.primitiveStream = &triangles;
  orvane::bench::sideBySide(
      state, "client", [&] { drawEvents(debugger, draw); }, "no_client",
      [&] {
        // The same draws while no client is there: the scope objects find
        // none and record nothing.
        debugger.setSuppressEvents(true);
        drawEvents(debugger, draw);
        debugger.setSuppressEvents(false);
      });
  state.SetItemsProcessed(state.iterations() * kEvents);
  platform::sockets::Close(client);
  framework->Disconnect();
  framework->CloseSockets();
}
BENCHMARK(BM_DrawEventsCapturedByAClientAgainstNoClientRatio)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
