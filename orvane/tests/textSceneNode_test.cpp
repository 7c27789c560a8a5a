// The text node: what the factory makes, its empty box, its registration,
// its one part, and its draw between the driver's 2D brackets with a
// recording font at the picker's screen position.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "orvane/scene/CSceneGraphTraversalBasedCuller.h"
#include "orvane/scene/CScenePicker.h"
#include "orvane/scene/CTextSceneNode.h"
#include "orvane/scene/ISceneNodeFactory.h"
#include "support/recordingDriver.h"
#include "support/recordingRegisterer.h"

namespace orvane::scene {
namespace {

using core::vector3df;

// One list of what the driver's brackets and the font were asked, in order.
using SEvents = std::vector<std::string>;

// Shares its event list with the font below, so one vector shows how brackets and text draws
// interleave; separate counters could not prove the draw fell between begin2D and end2D.
class CBracketRecordingDriver : public test::CSceneRecordingDriver {
 public:
  explicit CBracketRecordingDriver(SEvents& events) : Events(events) {}
  void begin2D() override { Events.push_back("begin2D"); }
  void end2D() override { Events.push_back("end2D"); }
  // A reference, not a copy: the list has to outlive the driver.
  SEvents& Events;
};

// Puts the fact of a draw into the shared list and keeps the arguments of the latest call only; a
// second draw would overwrite them but still show as an extra event.
class CRecordingFont : public gui::IGUIFont {
 public:
  explicit CRecordingFont(SEvents& events) : Events(events) {}
  void draw(const wchar_t* text, const core::rect<s32>& position, video::SColor color, bool hcenter,
            bool vcenter, const core::rect<s32>* clip) override {
    Events.push_back("draw");
    Text = text;
    Position = position;
    Color = color;
    // One flag for both axes, so centring on a single axis reads as not centred.
    Centred = hcenter && vcenter;
    // Reduced to a flag because the rectangle belongs to the caller and may be gone after the
    // call.
    Clipped = clip != nullptr;
  }
  // Every text measures zero, so no text size can enter the position a test expects.
  core::dimension2d<u32> getDimension(const wchar_t*) const override { return {0, 0}; }
  s32 getCharacterIndexAt(const wchar_t*, s32) const override { return -1; }
  SEvents& Events;
  std::wstring Text;
  core::rect<s32> Position;
  video::SColor Color;
  // Both start at the opposite of what the drawing test expects, so a draw that never arrives
  // cannot pass by default.
  bool Centred = false, Clipped = true;
};

// A scene of 800 x 600 over the recording driver, its camera at the origin
// looking down +z.
struct TextSceneNode : ::testing::Test {
  TextSceneNode()
      : driver(new CBracketRecordingDriver(events)),
        scene(new CSceneManager(nullptr, driver.get())),
        font(new CRecordingFont(events)),
        camera(new CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, 100))) {
    // This size makes (400, 300) the viewport's centre, the point the first test relies on.
    driver->onResize(core::dimension2d<s32>(800, 600));
    scene->getRootSceneNode()->addChild(camera.get());
    scene->setActiveCamera(camera);
    // No frame is run in these tests, so the camera's transformation, projection and frustum are
    // brought up to date by hand before the picker is asked for a position.
    camera->refreshAbsoluteTransformation();
    camera->recalculateProjectionMatrix();
    camera->updateViewAndFrustum();
  }
  // Asks the scene's first factory for a "text" node under the root. If the factory makes nothing,
  // or a node of another class, the cast yields null and the caller's assertion reports it.
  CTextSceneNodePtr factoryText() {
    const ISceneNodePtr made =
        scene->getSceneNodeFactories().at(0)->createNodeByName("text", scene->getRootSceneNode());
    CTextSceneNodePtr text(dynamic_cast<CTextSceneNode*>(made.get()));
    if (text) text->refreshAbsoluteTransformation();
    return text;
  }

  // Declared first so that it is built before, and destroyed after, the driver and font that refer
  // to it.
  SEvents events;
  boost::intrusive_ptr<CBracketRecordingDriver> driver;
  CSceneManagerPtr scene;
  boost::intrusive_ptr<CRecordingFont> font;
  CCameraSceneNodePtr camera;
};

TEST_F(TextSceneNode, TheFactorysNodeDrawsNothingUntilGivenAFont) {
  CTextSceneNodePtr text = factoryText();
  ASSERT_TRUE(text);
  EXPECT_EQ(-1, text->getID());
  EXPECT_EQ(L"example", text->getText());
  EXPECT_EQ(0x64FFFFFFu, text->getTextColor().color);
  EXPECT_EQ(0x74786574u, text->getType());
  EXPECT_EQ(nullptr, text->getFont());
  text->render(nullptr);
  EXPECT_TRUE(events.empty());

  // The same node and the same render call as above; only the font and position differ, so the
  // font is what turns drawing on.
  text->setFont(font.get());
  text->setPosition(vector3df(0, 0, 50));
  text->refreshAbsoluteTransformation();
  text->render(nullptr);
  // The point in front of the camera shows at the viewport's centre.
  const core::position2di at = scene->getSceneCollisionManager()->getScreenPosition(vector3df(0, 0, 50));
  // Tested apart from the node: if this fails, the projection is at fault and not the text's own
  // placement.
  EXPECT_EQ(core::position2di(400, 300), at);
  // Comparing the whole list also rules out a second draw and any bracket left over from the
  // render without a font.
  EXPECT_EQ((SEvents{"begin2D", "draw", "end2D"}), events);
  EXPECT_EQ(L"example", font->Text);
  // A rectangle of one pixel with its corner at the screen point: 400 + 1 and 300 + 1. The
  // centring flags then place the text about that point.
  EXPECT_EQ(core::rect<s32>(400, 300, 401, 301), font->Position);
  EXPECT_EQ(0x64FFFFFFu, font->Color.color);
  EXPECT_TRUE(font->Centred);
  EXPECT_FALSE(font->Clipped);
}

// The list must stay empty, so a node that cannot draw may not open the 2D brackets either.
TEST_F(TextSceneNode, WithoutFontOrPickerNothingIsDrawn) {
  const struct {
    const char* name;
    bool font, picker;
  } cases[] = {{"no font", false, true}, {"no picker", true, false}, {"neither", false, false}};
  for (const auto& c : cases) {
    events.clear();
    CTextSceneNodePtr text(new CTextSceneNode(-1, c.font ? font.get() : nullptr,
                                              c.picker ? scene->getSceneCollisionManager() : nullptr,
                                              vector3df(0, 0, 50), L"label", video::SColor(0xFFFFFFFF)));
    scene->getRootSceneNode()->addChild(text.get());
    text->render(nullptr);
    EXPECT_TRUE(events.empty()) << c.name;
    // Taken out of the scene so that the next row starts without this row's node.
    text->remove();
  }
}

TEST_F(TextSceneNode, ItsBoxIsEmptyAndItRegistersIntoTheTransparentPass) {
  CTextSceneNodePtr text = factoryText();
  ASSERT_TRUE(text);
  // The empty and the long label show that the box does not follow the text.
  for (const char* label : {"", "example", "a much longer label"}) {
    text->setText(std::string(label));
    const core::aabbox3df& box = text->getBoundingBox();
    // The largest finite float as minimum and its negative as maximum: an inverted box that
    // contains no point.
    EXPECT_EQ(vector3df(3.4028235e38f), box.MinCorner) << label;
    EXPECT_EQ(vector3df(-3.4028235e38f), box.MaxCorner) << label;
  }

  CRecordingRegisterer registerer;
  scene->setNodeRegisterer(&registerer);
  EXPECT_TRUE(text->onRegisterSceneNode(nullptr));
  // The recorder is a local, so the scene gets itself back as registerer before the recorder goes
  // out of scope.
  scene->setNodeRegisterer(scene.get());
  ASSERT_EQ(1u, registerer.Entries.size());
  EXPECT_EQ((CRecordingRegisterer::SEntry{nullptr, 0, 9}), registerer.Entries[0]);
  EXPECT_EQ(text.get(), registerer.Nodes[0]);
}

TEST_F(TextSceneNode, ItHandsItselfAsPartZero) {
  struct SRecordingConsumer : ICullingDataConsumer {
    void consume(ISceneNode* node, u32 part) override { Calls.emplace_back(node, part); }
    std::vector<std::pair<ISceneNode*, u32>> Calls;
  } consumer;
  CTextSceneNodePtr text = factoryText();
  text->sendCullingData(consumer);
  // Comparing the whole list shows exactly one call, for this node and part 0.
  EXPECT_EQ((std::vector<std::pair<ISceneNode*, u32>>{{text.get(), 0u}}), consumer.Calls);
}

TEST_F(TextSceneNode, CloningIsReportedAndMakesNothing) {
  // Set up before the clone call so that it is in place when the report is raised.
  test::AssertCapture asserts;
  CTextSceneNodePtr text = factoryText();
  EXPECT_EQ(nullptr, text->clone());
  EXPECT_EQ(1, asserts.count("clone is not supported"));
}

TEST_F(TextSceneNode, NarrowTextIsReadAsUtf8) {
  // The valid rows by hand: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, and E2 82 AC gives (0x2 << 12)
  // | (0x02 << 6) | 0x2C = 0x20AC. In the malformed rows the neighbouring x survives, so one bad
  // byte costs one replacement character and not the rest of the text.
  const struct {
    const char* narrow;
    std::wstring wide;
  } cases[] = {
      {"abc", L"abc"},
      {"\xC3\xA9", std::wstring(1, wchar_t(0xE9))},
      {"a\xE2\x82\xAC", std::wstring{L'a', wchar_t(0x20AC)}},
      // A lone continuation byte and a truncated sequence are replaced.
      {"\x80x", std::wstring{wchar_t(0xFFFD), L'x'}},
      {"x\xC3", std::wstring{L'x', wchar_t(0xFFFD)}},
  };
  CTextSceneNodePtr text = factoryText();
  for (const auto& c : cases) {
    text->setText(std::string(c.narrow));
    EXPECT_EQ(c.wide, text->getText()) << c.narrow;
  }
  // The cast selects the wide overload. The last row left text in the node, so the empty result
  // shows that null clears it.
  text->setText(static_cast<const wchar_t*>(nullptr));
  EXPECT_EQ(L"", text->getText());
}

}  // namespace
}  // namespace orvane::scene
