// The command of a key press: FindShortcutCommand for 1,000,000 key events
// (a mix of table keys and keys no command has) against a plain scan of an
// array of the same 64 key tuples. Aim: at most 1.5 times the plain scan.
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/event.h>

#include "ShortcutManager.h"

namespace {

constexpr int kShortcutLookupEvents = 1000000;

struct SKeyTuple {
  bool ctrl;
  bool alt;
  bool shift;
  int key;
  int context;
  int command;
};

// Every table key, then as many keys that no command has.
std::vector<wxKeyEvent> ShortcutLookupEvents() {
  std::vector<wxKeyEvent> events;
  for (int i = 0; i < GetShortcutCount(); ++i) {
    const SShortcut* entry = GetShortcut(i);
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = entry->key;
    event.SetControlDown(entry->ctrl);
    event.SetAltDown(entry->alt);
    event.SetShiftDown(entry->shift);
    events.push_back(event);
    event.SetAltDown(!entry->alt);
    event.SetShiftDown(!entry->shift);
    events.push_back(event);
  }
  return events;
}

void BM_FindShortcutCommand(benchmark::State& state) {
  const std::vector<wxKeyEvent> events = ShortcutLookupEvents();
  for (auto _ : state) {
    long sum = 0;
    for (int i = 0; i < kShortcutLookupEvents; ++i) sum += FindShortcutCommand(0, events[i % events.size()]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kShortcutLookupEvents);
}
BENCHMARK(BM_FindShortcutCommand)->Unit(benchmark::kMillisecond);

void BM_PlainKeyTupleScan(benchmark::State& state) {
  const std::vector<wxKeyEvent> events = ShortcutLookupEvents();
  std::vector<SKeyTuple> tuples;
  for (int i = 0; i < GetShortcutCount(); ++i) {
    const SShortcut* entry = GetShortcut(i);
    tuples.push_back({entry->ctrl, entry->alt, entry->shift, entry->key, entry->context, entry->command});
  }
  for (auto _ : state) {
    long sum = 0;
    for (int i = 0; i < kShortcutLookupEvents; ++i) {
      const wxKeyEvent& event = events[i % events.size()];
      const bool ctrl = event.ControlDown(), alt = event.AltDown(), shift = event.ShiftDown();
      const int key = event.GetKeyCode();
      int command = -1;
      for (const SKeyTuple& t : tuples) {
        if (t.context == 0 && t.key == key && t.ctrl == ctrl && t.alt == alt && t.shift == shift) {
          command = t.command;
          break;
        }
      }
      sum += command;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kShortcutLookupEvents);
}
BENCHMARK(BM_PlainKeyTupleScan)->Unit(benchmark::kMillisecond);

}  // namespace
