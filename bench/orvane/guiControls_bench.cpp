// The GUI's push buttons drawn: drawAll of 1,000 captioned buttons on a
// recording driver, against the same fills and captions issued straight to
// that driver, timed alternately in one run.
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/gui/IGUIButton.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/video/CNullDriver.h"
#include "sideBySide.h"
#include "tbx/app/globals.h"

namespace {

using namespace orvane;
using namespace orvane::gui;
using Rect = core::rect<s32>;

constexpr s32 kButtonColumns = 25;
constexpr s32 kButtons = 1000;

// Keeps every 2D fill and texture draw, as the GUI tests' driver does.
class CBenchRecordingDriver : public video::CNullDriver {
 public:
  CBenchRecordingDriver() : video::CNullDriver(nullptr) {
    Rectangles.reserve(8 * kButtons);
    Textures.reserve(8 * kButtons);
  }
  struct SRectangle {
    Rect Position;
    Rect Clip;
    video::SColor Colors[4];
  };
  struct STextureDraw {
    video::ITexture* Texture;
    core::position2d<s32> Position;
    Rect Source;
    video::SColor Color;
  };
  void draw2DRectangle(const Rect& position, const Rect& clip, video::SColor leftUp, video::SColor rightUp,
                       video::SColor leftDown, video::SColor rightDown) override {
    Rectangles.push_back({position, clip, {leftUp, rightUp, leftDown, rightDown}});
  }
  void draw2DTexture(video::ITexture* texture, const core::position2d<s32>& position, const Rect& source,
                     const Rect*, video::SColor color, bool) override {
    Textures.push_back({texture, position, source, color});
  }
  void clear() {
    Rectangles.clear();
    Textures.clear();
  }
  std::vector<SRectangle> Rectangles;
  std::vector<STextureDraw> Textures;
};

struct SButtonWorld {
  SButtonWorld() {
    tbx::SetGlobals(&Globals);
    Driver->onResize(core::dimension2d<s32>(1280, 1024));
    Environment = createGUIEnvironment(nullptr, Driver.get(), nullptr);
    for (s32 i = 0; i < kButtons; ++i) {
      const s32 x = (i % kButtonColumns) * 51, y = (i / kButtonColumns) * 25;
      Buttons.push_back(Environment->addButton(Rect(x, y, x + 50, y + 24), nullptr, i, L"Bake"));
    }
  }
  ~SButtonWorld() {
    Buttons.clear();
    Environment = nullptr;
    tbx::SetGlobals(nullptr);
  }
  tbx::Globals Globals;
  boost::intrusive_ptr<CBenchRecordingDriver> Driver{new CBenchRecordingDriver()};
  IGUIEnvironmentPtr Environment;
  std::vector<IGUIButtonPtr> Buttons;
};

void BM_GuiDrawAllButtonsAgainstTheirFillsAndTexts(benchmark::State& state) {
  SButtonWorld world;
  // What one drawAll asks of the driver: the fills as they came, and each
  // caption as the button hands it to its font.
  world.Environment->drawAll();
  const std::vector<CBenchRecordingDriver::SRectangle> fills = world.Driver->Rectangles;
  const size_t glyphs = world.Driver->Textures.size();
  const IGUISkinPtr skin = world.Environment->getSkin();
  const IGUIFontPtr font = skin->getFont(EGDF_BUTTON);
  const video::SColor ink = skin->getColor(EGDC_BUTTON_TEXT);
  world.Driver->clear();

  orvane::bench::sideBySide(
      state, "drawAll", [&] { world.Environment->drawAll(); }, "straight",
      [&] {
        video::CNullDriver* driver = world.Driver.get();
        for (const auto& f : fills)
          driver->draw2DRectangle(f.Position, f.Clip, f.Colors[0], f.Colors[1], f.Colors[2], f.Colors[3]);
        for (const IGUIButtonPtr& button : world.Buttons)
          font->draw(button->getText(), button->getAbsoluteRect(), ink, true, true,
                     &button->getAbsoluteClippingRect());
      },
      [&] { world.Driver->clear(); });
  state.counters["fills"] = static_cast<double>(fills.size());
  state.counters["glyphs"] = static_cast<double>(glyphs);
}
BENCHMARK(BM_GuiDrawAllButtonsAgainstTheirFillsAndTexts)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
