// The GUI's push buttons drawn: drawAll of 1,000 captioned buttons on a
// recording driver, against the same fills and captions issued straight to
// that driver, timed alternately in one run; and a context menu of 200
// items laid out and drawn against its fills, texts and arrows issued
// straight to the same driver.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchGlobals.h"
#include "orvane/gui/IGUIButton.h"
#include "orvane/gui/IGUIContextMenu.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISkin.h"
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
  }
  lanthorn::bench::CBenchGlobals Globals;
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

constexpr u32 kMenuItems = 200;

// One menu of 200 items, every tenth with a sub-menu of its own (hidden, as
// a menu's sub-menus are until hovered), the fifth highlighted.
struct SMenuWorld {
  SMenuWorld() {
    Driver->onResize(core::dimension2d<s32>(1280, 4096));
    Environment = createGUIEnvironment(nullptr, Driver.get(), nullptr);
    Menu = Environment->addContextMenu(Rect(20, 20, 120, 120));
    for (u32 i = 0; i < kMenuItems; ++i) {
      const std::wstring text = L"Level " + std::to_wstring(i);
      const u32 index = Menu->addItem(text.c_str(), static_cast<s32>(i), true, i % 10 == 9, i % 7 == 0);
      if (IGUIContextMenuPtr sub = Menu->getSubMenu(index)) sub->addItem(L"Open");
    }
  }
  ~SMenuWorld() {
    Menu = nullptr;
    Environment = nullptr;
  }
  lanthorn::bench::CBenchGlobals Globals;
  boost::intrusive_ptr<CBenchRecordingDriver> Driver{new CBenchRecordingDriver()};
  IGUIEnvironmentPtr Environment;
  IGUIContextMenuPtr Menu;
};

void BM_GuiContextMenuLayoutAndDrawAgainstItsFillsAndTexts(benchmark::State& state) {
  SMenuWorld world;
  IGUIContextMenu* menu = world.Menu.get();
  // The menu lays itself out again when it is drawn with another font than
  // the last one: each round sets the font it already has and lays out.
  const IGUISkinPtr skin = world.Environment->getSkin();
  const IGUIFontPtr font = skin->getFont(EGDF_MENU);
  const IGUISpriteBankPtr sprites = skin->getSpriteBank();
  const u32 arrow = skin->getIcon(EGDI_CURSOR_RIGHT), check = skin->getIcon(EGDI_CHECK_BOX_CHECKED);
  const video::SColor ink = skin->getColor(EGDC_BUTTON_TEXT);
  menu->draw();
  const std::vector<CBenchRecordingDriver::SRectangle> fills = world.Driver->Rectangles;
  const size_t textures = world.Driver->Textures.size();
  world.Driver->clear();
  // Where the menu puts each text: 20 in from its left, at the item's top.
  struct SText {
    std::wstring Text;
    Rect Position;
    bool Arrow, Check;
  };
  std::vector<SText> texts;
  const Rect area = menu->getAbsoluteRect();
  s32 top = area.UpperLeftCorner.Y + 3;
  for (u32 i = 0; i < menu->getItemCount(); ++i) {
    const s32 height = static_cast<s32>(font->getDimension(menu->getItemText(i)).Height);
    texts.push_back({menu->getItemText(i), Rect(area.UpperLeftCorner.X + 20, top, area.LowerRightCorner.X, top + height),
                     menu->getSubMenu(i) != nullptr, menu->isItemChecked(i)});
    top += height;
  }

  orvane::bench::sideBySide(
      state, "layoutAndDraw",
      [&] {
        menu->removeItem(kMenuItems);  // past the items: nothing removed
        menu->setItemText(0, L"Level 0");  // lays the menu out
        menu->draw();
      },
      "straight",
      [&] {
        video::CNullDriver* driver = world.Driver.get();
        for (const auto& f : fills)
          driver->draw2DRectangle(f.Position, f.Clip, f.Colors[0], f.Colors[1], f.Colors[2], f.Colors[3]);
        for (const SText& t : texts) {
          font->draw(t.Text.c_str(), t.Position, ink, false, true, nullptr);
          const s32 y = (t.Position.UpperLeftCorner.Y + t.Position.LowerRightCorner.Y) / 2;
          if (sprites && t.Arrow)
            sprites->drawSprite(arrow, core::position2d<s32>(t.Position.LowerRightCorner.X - 8, y), nullptr, ink, 0, 0,
                                false, true);
          if (sprites && t.Check)
            sprites->drawSprite(check, core::position2d<s32>(t.Position.UpperLeftCorner.X - 8, y), nullptr, ink, 0, 0,
                                false, true);
        }
      },
      [&] { world.Driver->clear(); });
  state.counters["fills"] = static_cast<double>(fills.size());
  state.counters["textures"] = static_cast<double>(textures);
}
BENCHMARK(BM_GuiContextMenuLayoutAndDrawAgainstItsFillsAndTexts)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
