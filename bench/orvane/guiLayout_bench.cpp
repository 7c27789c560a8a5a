// The GUI element base's layout over 10,000 elements (a root with 100 panels
// of 99 children each, some edges aligned to the right and scaled) against a
// flat loop computing the same rectangles from plain arrays; and a bitmap
// font's draw of 1,000 characters against issuing the same sprite draws
// directly, both on a null driver that counts the texture draws.
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUIFont.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CNullTexture.h"

namespace {

using namespace orvane;
using namespace orvane::gui;
using Rect = core::rect<s32>;

// Two pairs of benchmarks set a GUI routine beside a hand-written equivalent. For layout,
// buildTree makes real elements whose root updates the whole tree, while the flat version walks
// one array in which parents come before their children. For text, SFontWorld loads a bitmap font
// from generated XML; one side calls the font's draw, the other looks up sprites and advances
// beforehand and times only the sprite calls. Both font benchmarks end in CCountingDriver, whose
// sum depends on the positions drawn.
constexpr s32 kPanels = 100;
constexpr s32 kPerPanel = 99;

// ---- layout ----

struct SLayout {
  IGUIElementPtr Root;
  std::vector<IGUIElementPtr> Panels;
};

SLayout buildTree() {
  SLayout layout;
  layout.Root = new IGUIElement(EGUIET_ELEMENT, nullptr, nullptr, 0, Rect(0, 0, 1280, 1024));
  layout.Root->updateAbsoluteRect();
  for (s32 p = 0; p < kPanels; ++p) {
    IGUIElementPtr panel =
        new IGUIElement(EGUIET_ELEMENT, nullptr, layout.Root.get(), p, Rect(p, p, p + 600, p + 500));
    for (s32 c = 0; c < kPerPanel; ++c) {
      // No pointer is kept here; the child is reached through its panel's child list.
      IGUIElement* child =
          new IGUIElement(EGUIET_ELEMENT, nullptr, panel.get(), c, Rect(c, c, c + 40, c + 20));
      // Every odd child, 49 in each panel, keeps its left and top edges, follows the panel's right
      // edge and scales its bottom edge with the panel's height.
      if (c % 2) child->setAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_SCALE);
    }
    layout.Panels.push_back(panel);
  }
  return layout;
}

void BM_GuiUpdateAbsoluteRect(benchmark::State& state) {
  SLayout layout = buildTree();
  for (auto _ : state) {
    layout.Root->updateAbsoluteRect();
    // This child is the last one in the last panel, so reading its rectangle takes a result from
    // the far end of the tree.
    benchmark::DoNotOptimize(layout.Panels.back()->getChildren().back()->getAbsoluteClippingRect());
  }
  // The root counts as well: 1 + 100 * (1 + 99) = 10,001 elements, the same number as in the flat
  // array.
  state.SetItemsProcessed(state.iterations() * (1 + kPanels * (1 + kPerPanel)));
}
BENCHMARK(BM_GuiUpdateAbsoluteRect);

// The same rectangles from flat arrays: desired rectangle, alignment moves,
// size limits, absolute and clipping rectangles.
struct SFlat {
  // LastParent is the parent's absolute rectangle from the previous pass, from which the change in
  // width is taken.
  Rect Desired, Absolute, Clip, LastParent;
  f32 ScaleBottom;
  bool Aligned;
  // Index of the parent, or -1 for the root. It must be smaller than the item's own index, because
  // a single forward pass reads the parent's finished rectangles.
  s32 Parent;
};

void BM_GuiFlatRectangles(benchmark::State& state) {
  std::vector<SFlat> items;
  items.push_back({Rect(0, 0, 1280, 1024), Rect(), Rect(), Rect(), 0.0f, false, -1});
  for (s32 p = 0; p < kPanels; ++p) {
    const s32 panel = static_cast<s32>(items.size());
    items.push_back({Rect(p, p, p + 600, p + 500), Rect(), Rect(), Rect(0, 0, 1280, 1024), 0.0f, false, 0});
    for (s32 c = 0; c < kPerPanel; ++c)
      items.push_back({Rect(c, c, c + 40, c + 20), Rect(), Rect(), Rect(p, p, p + 600, p + 500),
                       f32(c + 20) / 500.0f, (c % 2) != 0, panel});
  }
  for (auto _ : state) {
    for (SFlat& item : items) {
      Rect parent, clip;
      if (item.Parent >= 0) {
        parent = items[item.Parent].Absolute;
        clip = items[item.Parent].Clip;
      }
      // The parents start out at their final size, so this is 0 in every pass and the layout stays
      // stable, though the arithmetic is still done.
      const s32 dx = parent.getWidth() - item.LastParent.getWidth();
      Rect r = item.Desired;
      if (item.Aligned) {
        r.LowerRightCorner.X += dx;
        // The bottom is worked out from the stored fraction each time, so it does not drift as
        // Desired is rewritten. For c = 5 the fraction is 25 / 500 = 0.05, which gives 25 again in
        // a panel 500 high.
        r.LowerRightCorner.Y = static_cast<s32>(static_cast<f64>(item.ScaleBottom) * parent.getHeight());
      }
      // Stored before the size limits, so a rectangle forced up to one pixel does not lose its
      // desired size.
      item.Desired = r;
      if (r.getWidth() < 1) r.LowerRightCorner.X = r.UpperLeftCorner.X + 1;
      if (r.getHeight() < 1) r.LowerRightCorner.Y = r.UpperLeftCorner.Y + 1;
      item.Absolute = r + parent.UpperLeftCorner;
      // The root has no parent to clip it and uses its own rectangle. The others are cut by the
      // parent's clip, which already includes the limits of all ancestors.
      if (item.Parent < 0) clip = item.Absolute;
      item.Clip = item.Absolute;
      item.Clip.clipAgainst(clip);
      item.LastParent = parent;
    }
    benchmark::DoNotOptimize(items.back().Clip);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<s64>(items.size()));
}
BENCHMARK(BM_GuiFlatRectangles);

// ---- bitmap font ----

class CCountingDriver : public video::CNullDriver {
 public:
  CCountingDriver() : video::CNullDriver(nullptr) {}
  void draw2DTexture(video::ITexture*, const core::position2d<s32>& position, const core::rect<s32>& source,
                     const core::rect<s32>*, video::SColor, bool) override {
    // Adding up coordinates gives each draw a visible effect at little cost, without storing the
    // calls.
    Sum += position.X + source.LowerRightCorner.X;
  }
  s64 Sum = 0;
};

constexpr u32 kCharacters = 1000;

std::string fontXml() {
  std::string xml = "<?xml version=\"1.0\"?>\n<font type=\"bitmap\">\n";
  for (char c = 32; c < 127; ++c) {
    // The 95 printable ASCII characters get cells 8 apart and 7 wide. The letter A, code 65, has x
    // = 33 * 8 = 264 and the rectangle 264,0,271,12.
    const s32 x = (c - 32) * 8;
    xml += "<c c=\"";
    // These four have a meaning in XML markup and are written as entities to keep the attribute
    // well formed.
    if (c == '"')
      xml += "&quot;";
    else if (c == '&')
      xml += "&amp;";
    else if (c == '<')
      xml += "&lt;";
    else if (c == '>')
      xml += "&gt;";
    else
      xml += c;
    xml +=
        "\" r=\"" + std::to_string(x) + ",0," + std::to_string(x + 7) + ",12\" u=\"0\" o=\"1\" i=\"0\"/>\n";
  }
  return xml + "</font>\n";
}

std::wstring sampleText() {
  std::wstring text;
  // Only the letters a to z occur, so each character has an entry in the generated font.
  for (u32 i = 0; i < kCharacters; ++i) text.push_back(static_cast<wchar_t>(L'a' + i % 26));
  return text;
}

struct SFontWorld {
  SFontWorld() : Driver(new CCountingDriver()), Environment(createGUIEnvironment(Driver.get())) {
    Font = new CGUIFont(Environment.get(), "bench.xml");
    const std::string xml = fontXml();
    auto* memory = new u8[xml.size()];
    std::memcpy(memory, xml.data(), xml.size());
    Font->load(
        io::createWideXMLReader(io::createMemoryReadFile(memory, u32(xml.size()), "bench.xml", true)).get());
    // The XML names no texture, so one is put into slot 0 by hand.
    Font->getSpriteBank()->setTexture(0, new video::CNullTexture("glyphs"));
  }
  // Must stay ahead of Environment, which is constructed from this pointer.
  boost::intrusive_ptr<CCountingDriver> Driver;
  IGUIEnvironmentPtr Environment;
  boost::intrusive_ptr<CGUIFont> Font;
};

void BM_GuiBitmapFontDraw(benchmark::State& state) {
  SFontWorld world;
  const std::wstring text = sampleText();
  for (auto _ : state) world.Font->draw(text.c_str(), Rect(0, 0, 1280, 20), video::SColor(255, 0, 0, 0));
  benchmark::DoNotOptimize(world.Driver->Sum);
  state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_GuiBitmapFontDraw);

// The same sprite draws issued straight to the bank.
void BM_GuiDirectSpriteDraws(benchmark::State& state) {
  SFontWorld world;
  const std::wstring text = sampleText();
  std::vector<std::pair<u32, s32>> glyphs;  // sprite, advance
  for (wchar_t c : text) {
    const CGUIFont::SFontArea& area = world.Font->getAreas()[world.Font->getAreaIndex(c)];
    // The lookup from character to area is done once, outside the timed loop, so the direct side
    // pays only for the draws and the addition.
    glyphs.emplace_back(area.spriteIndex, area.width + area.overhang);
  }
  IGUISpriteBankPtr bank = world.Font->getSpriteBank();
  for (auto _ : state) {
    // Back to 0 for each iteration, so every round draws at the same positions.
    s32 x = 0;
    for (const auto& [sprite, advance] : glyphs) {
      bank->drawSprite(sprite, {x, 0}, nullptr, video::SColor(255, 0, 0, 0), 0, 0, true, false);
      x += advance;
    }
  }
  benchmark::DoNotOptimize(world.Driver->Sum);
  state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_GuiDirectSpriteDraws);

}  // namespace
