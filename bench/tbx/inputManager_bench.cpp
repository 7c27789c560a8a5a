// Input throughput: 1,000 SDL mouse and key events a frame taken through the
// input manager's update and the event dispatch (devices applied), against
// draining the same events from SDL's queue alone. SDL 1.2's queue holds at
// most 127 events, so a frame's events arrive in eight batches of 125, each
// followed by one pump.
#include <cstdlib>

#include <SDL/SDL.h>
#include <benchmark/benchmark.h>

#include "benchGlobals.h"
#include "tbx/app/globals.h"
#include "tbx/core/event.h"
#include "tbx/input/inputManager.h"

namespace {

constexpr int kBatches = 8;
constexpr int kBatchSize = 125;

// SDL video on the dummy driver, so that SDL keeps an event queue, and the
// framework globals.
struct InputBenchWorld {
  InputBenchWorld() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  ~InputBenchWorld() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  lanthorn::bench::CBenchGlobals globals;
};

// Half motion, a quarter keys, a quarter buttons (left and right), in pairs.
void PushBatch(int batch) {
  for (int i = 0; i < kBatchSize; ++i) {
    SDL_Event event = {};
    const int n = batch * kBatchSize + i;
    switch (n % 8) {
      case 0:
      case 2:
      case 4:
      case 6:
        event.type = SDL_MOUSEMOTION;
        event.motion.x = static_cast<Uint16>(n % 640);
        event.motion.y = static_cast<Uint16>(n % 480);
        break;
      case 1:
      case 5:
        event.type = (n % 16) < 8 ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.sym = SDLK_a;
        break;
      case 3:
      case 7:
        event.type = (n % 16) < 8 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = (n % 32) < 16 ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
        event.button.x = 10;
        event.button.y = 20;
        break;
    }
    SDL_PushEvent(&event);
  }
}

void BM_InputManagerUpdateAndDispatch(benchmark::State& state) {
  InputBenchWorld world;
  tbx::InputManager* input = world.globals->GetInputManager();
  tbx::EventManager* events = world.globals->GetEventManager();
  for (auto _ : state) {
    for (int batch = 0; batch < kBatches; ++batch) {
      state.PauseTiming();
      PushBatch(batch);
      state.ResumeTiming();
      input->Update();
    }
    events->DispatchQueuedEvents();
  }
  state.SetItemsProcessed(state.iterations() * kBatches * kBatchSize);
}
BENCHMARK(BM_InputManagerUpdateAndDispatch);

void BM_SdlPeepEventsAlone(benchmark::State& state) {
  InputBenchWorld world;
  for (auto _ : state) {
    for (int batch = 0; batch < kBatches; ++batch) {
      state.PauseTiming();
      PushBatch(batch);
      state.ResumeTiming();
      SDL_PumpEvents();
      SDL_Event event;
      int taken = 0;
      while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_MOUSEMOTIONMASK | SDL_MOUSEBUTTONDOWNMASK |
                                                         SDL_MOUSEBUTTONUPMASK) > 0)
        ++taken;
      while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_KEYDOWNMASK | SDL_KEYUPMASK) > 0) ++taken;
      benchmark::DoNotOptimize(taken);
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatches * kBatchSize);
}
BENCHMARK(BM_SdlPeepEventsAlone);

}  // namespace
