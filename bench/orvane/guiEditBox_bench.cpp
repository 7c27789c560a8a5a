// A keystroke in a word-wrapped edit box of 10,000 characters: the box
// re-wraps its whole text on every key, so one typed character and one
// Backspace (which keep the text as it was) cost two wraps of the text.
#include <string>

#include <benchmark/benchmark.h>

#include "benchGlobals.h"
#include "orvane/gui/IGUIEditBox.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/video/CNullDriver.h"
#include "tbx/app/globals.h"

namespace {

using namespace orvane;
using namespace orvane::gui;

constexpr int kEditBoxCharacters = 10000;

void BM_GuiEditBoxKeystrokeInAWrappedText(benchmark::State& state) {
  const lanthorn::bench::CBenchGlobals globals;
  {
    video::CNullDriverPtr driver = new video::CNullDriver(nullptr);
    driver->onResize(core::dimension2d<s32>(1280, 1024));
    IGUIEnvironmentPtr environment = createGUIEnvironment(nullptr, driver.get(), nullptr);
    std::wstring text;
    for (int i = 0; i < kEditBoxCharacters; ++i) text.push_back(i % 6 == 5 ? L' ' : static_cast<wchar_t>(L'a' + i % 26));
    IGUIEditBoxPtr box = environment->addEditBox(text.c_str(), core::rect<s32>(10, 10, 410, 610));
    box->setMultiLine(true);
    box->setWordWrap(true);
    environment->setFocus(box.get());
    tbx::KeyboardEvent typed(tbx::IET_KEY_PRESSED);
    typed.mKeyCode = 0;
    typed.mChar = L'x';
    tbx::KeyboardEvent backspace(tbx::IET_KEY_PRESSED);
    backspace.mKeyCode = 54;
    for (auto _ : state) {
      box->OnEvent(typed);
      box->OnEvent(backspace);
    }
    state.SetItemsProcessed(2 * state.iterations());
    state.counters["characters"] = static_cast<double>(std::wstring(box->getText()).size());
  }
}
BENCHMARK(BM_GuiEditBoxKeystrokeInAWrappedText)->Unit(benchmark::kMicrosecond);

}  // namespace
