// The GUI environment's input routing: 100,000 mouse moves over a tree of
// 1,000 elements against a bare findElementAt loop over the same points,
// timed alternately in one run; and saving and loading a GUI file of 2,000
// static texts (reported).
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchGlobals.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUIStaticText.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/IWriteFile.h"
#include "orvane/video/CNullDriver.h"
#include "sideBySide.h"
#include "tbx/app/globals.h"

namespace {

using namespace orvane;
using namespace orvane::gui;
using Rect = core::rect<s32>;

// SGuiWorld gives each benchmark an environment of its own. For routing, buildTree fills it with a
// grid of panels and movePoints prepares the positions, which then go in as mouse events on one
// side and straight to the root's findElementAt on the other. The save benchmark writes its texts
// to a file held in memory, a new one for each iteration. The load benchmark saves once, then
// empties the environment and reads those bytes back in every iteration.
constexpr s32 kPanels = 20;
constexpr s32 kPerPanel = 49;  // 20 panels and 980 children: 1,000 elements
constexpr s32 kMoves = 100000;

// Framework globals for the GUI events that hover changes send, and an
// environment over a null driver of 1280 x 1024.
struct SGuiWorld {
  SGuiWorld() {
    Driver->onResize(core::dimension2d<s32>(1280, 1024));
    Environment = createGUIEnvironment(nullptr, Driver.get(), nullptr);
  }
  ~SGuiWorld() {
    Environment = nullptr;
  }
  // Declared first, so the globals exist before the driver and the environment and are destroyed
  // after both.
  lanthorn::bench::CBenchGlobals Globals;
  video::CNullDriverPtr Driver{new video::CNullDriver(nullptr)};
  IGUIEnvironmentPtr Environment;
};

void buildTree(IGUIEnvironment* environment) {
  for (s32 p = 0; p < kPanels; ++p) {
    // Panels stand five to a row, 256 apart but 250 wide, so some points fall into the gaps
    // between them. Panel 7 starts at 512, 256.
    const s32 x = (p % 5) * 256, y = (p / 5) * 256;
    IGUIElementPtr panel(new IGUIElement(EGUIET_ELEMENT, environment, environment, p, Rect(x, y, x + 250, y + 250)));
    for (s32 c = 0; c < kPerPanel; ++c) {
      // Seven by seven children fit inside the panel: the last one, 48, covers 210 to 240 both
      // ways.
      const s32 cx = (c % 7) * 35, cy = (c / 7) * 35;
      IGUIElementPtr child(new IGUIElement(EGUIET_ELEMENT, environment, panel.get(), c, Rect(cx, cy, cx + 30, cy + 30)));
    }
  }
}

std::vector<core::position2d<s32>> movePoints() {
  std::vector<core::position2d<s32>> points;
  u32 seed = 12345;
  for (s32 i = 0; i < kMoves; ++i) {
    // The fixed seed gives the same points in every run, and the unsigned product is meant to
    // wrap. The upper 16 bits are used because the low bits of such a generator repeat quickly.
    // The first step gives 40352, and modulo 1280 that is x = 672.
    seed = seed * 214013u + 2531011u;
    const s32 x = static_cast<s32>((seed >> 16) % 1280);
    seed = seed * 214013u + 2531011u;
    const s32 y = static_cast<s32>((seed >> 16) % 1024);
    points.emplace_back(x, y);
  }
  return points;
}

void BM_GuiRouteMouseMovesAgainstFindElementAt(benchmark::State& state) {
  SGuiWorld world;
  buildTree(world.Environment.get());
  const std::vector<core::position2d<s32>> points = movePoints();
  IGUIElement* root = world.Environment->getRootElement();
  orvane::bench::sideBySide(
      state, "route",
      [&] {
        for (const core::position2d<s32>& p : points) {
          tbx::MouseEvent move(tbx::IET_MOUSE_MOVED);
          // Coordinates stay below 1280 and 1024, so the narrowing to 16 bits loses nothing.
          move.mPosition.x = static_cast<s16>(p.X);
          move.mPosition.y = static_cast<s16>(p.Y);
          benchmark::DoNotOptimize(world.Environment->OnEvent(move));
        }
      },
      "findElementAt",
      [&] {
        for (const core::position2d<s32>& p : points) benchmark::DoNotOptimize(root->findElementAt(p));
      });
}
BENCHMARK(BM_GuiRouteMouseMovesAgainstFindElementAt)->Unit(benchmark::kMillisecond)->Iterations(15);

// Keeps what the saver writes.
class CMemoryWriteFile : public io::IWriteFile {
 public:
  s32 write(const void* buffer, u32 size) override {
    Bytes.append(static_cast<const char*>(buffer), size);
    return static_cast<s32>(size);
  }
  // Seeking is refused and write only appends, so the position is always the number of bytes held.
  bool seek(s32, bool) override { return false; }
  s32 getPos() const override { return static_cast<s32>(Bytes.size()); }
  const char* getFileName() const override { return "bench.xml"; }
  std::string Bytes;
};

void addTexts(IGUIEnvironment* environment) {
  // The steps keep all the labels within the 1280 x 1024 screen: the last, 1999, reaches from 999,
  // 999 to 1119, 1019.
  for (s32 i = 0; i < 2000; ++i)
    environment->addStaticText(L"A label of the benchmark", Rect(i % 1000, i / 2, i % 1000 + 120, i / 2 + 20), true,
                               true, nullptr, i);
}

void BM_GuiSave2000Elements(benchmark::State& state) {
  SGuiWorld world;
  addTexts(world.Environment.get());
  size_t bytes = 0;
  for (auto _ : state) {
    // A new file each time keeps the byte count that of one save instead of a growing total.
    boost::intrusive_ptr<CMemoryWriteFile> file(new CMemoryWriteFile());
    world.Environment->saveGUI(file);
    bytes = file->Bytes.size();
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GuiSave2000Elements)->Unit(benchmark::kMillisecond);

void BM_GuiLoad2000Elements(benchmark::State& state) {
  SGuiWorld world;
  addTexts(world.Environment.get());
  boost::intrusive_ptr<CMemoryWriteFile> saved(new CMemoryWriteFile());
  world.Environment->saveGUI(saved);
  for (auto _ : state) {
    state.PauseTiming();
    // Without this the texts of earlier iterations would stay and each load would work on a larger
    // tree. Clearing and copying are kept out of the measured time.
    world.Environment->clear();
    // Every iteration gets its own buffer and reader, so parsing starts at the first byte again.
    auto* memory = new u8[saved->Bytes.size()];
    std::memcpy(memory, saved->Bytes.data(), saved->Bytes.size());
    io::IReadFilePtr file = io::createMemoryReadFile(memory, static_cast<u32>(saved->Bytes.size()), "bench.xml", true);
    state.ResumeTiming();
    world.Environment->loadGUI(file);
  }
  state.counters["elements"] = static_cast<double>(world.Environment->getChildren().size());
}
BENCHMARK(BM_GuiLoad2000Elements)->Unit(benchmark::kMillisecond);

}  // namespace
