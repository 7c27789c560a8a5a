// The GUI table's sort: 10,000 rows ordered by a column's texts, the
// selection kept on its row, against std::stable_sort of the same texts alone,
// timed alternately in one run (aim: at most 1.5 times).
#include <algorithm>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchGlobals.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUITable.h"
#include "orvane/video/CNullDriver.h"
#include "sideBySide.h"
#include "tbx/app/globals.h"

namespace {

using namespace orvane;
using namespace orvane::gui;

constexpr u32 kTableRows = 10000;

// Harbour-like names of 6 to 13 letters from a fixed generator, many with a
// shared start.
std::vector<std::wstring> tableTexts() {
  std::vector<std::wstring> texts;
  u32 seed = 12345;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (u32 i = 0; i < kTableRows; ++i) {
    std::wstring text = (next() >> 28) < 6 ? L"harbour " : L"";
    const u32 length = 6 + (next() >> 29);
    for (u32 c = 0; c < length; ++c) text += static_cast<wchar_t>(L'a' + (next() >> 24) % 26);
    texts.push_back(text);
  }
  return texts;
}

void BM_GuiTableSortTenThousandRowsAgainstStableSortOfTheTexts(benchmark::State& state) {
  const lanthorn::bench::CBenchGlobals globals;
  {
    boost::intrusive_ptr<video::CNullDriver> driver(new video::CNullDriver(nullptr));
    driver->onResize(core::dimension2d<s32>(1280, 1024));
    const IGUIEnvironmentPtr environment = createGUIEnvironment(nullptr, driver.get(), nullptr);
    const IGUITablePtr table = environment->addTable(core::rect<s32>(0, 0, 600, 400));
    table->addColumn(L"Harbour");
    table->addColumn(L"Berths");
    const std::vector<std::wstring> texts = tableTexts();
    for (u32 i = 0; i < kTableRows; ++i) {
      table->addRow(i);
      table->setCellText(i, 1, std::to_wstring(i).c_str());
    }
    std::vector<std::wstring> alone;
    const auto refill = [&] {
      for (u32 i = 0; i < kTableRows; ++i) table->setCellText(i, 0, texts[i].c_str());
      table->setSelected(static_cast<s32>(kTableRows / 2));
      alone = texts;
    };
    refill();
    orvane::bench::sideBySide(
        state, "table", [&] { table->orderRows(0, EGOM_ASCENDING); }, "stable_sort",
        [&] { std::stable_sort(alone.begin(), alone.end()); }, refill);
    benchmark::DoNotOptimize(table->getSelected());
    benchmark::DoNotOptimize(alone.data());
  }
}
BENCHMARK(BM_GuiTableSortTenThousandRowsAgainstStableSortOfTheTexts)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
