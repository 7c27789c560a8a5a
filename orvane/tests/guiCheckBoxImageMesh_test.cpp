// The check box, the image and the mesh viewer on the recording driver:
// toggling by mouse and keys, the dark rectangle and texture draws of the
// image, and the mesh viewer's frame, viewport and draws.
#include <algorithm>

#include <gtest/gtest.h>

#include "gui/CGUICheckBox.h"
#include "gui/CGUIImage.h"
#include "gui/CGUIMeshViewer.h"
#include "guiEnvironmentTestSupport.h"
#include "orvane/io/CAttributes.h"
#include "orvane/scene/primitiveMeshes.h"
#include "orvane/video/CNullTexture.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;
using test::CProbePtr;
using test::GUIEnvironmentWorld;
using test::keyEvent;
using test::mouseEvent;

// Fixture with one unchecked box inside a probe parent. Input goes through the environment rather
// than straight to the box, so the tests also cover how events find their element, and the probe
// keeps the kinds of GUI events that reach it. The members build on one another: the world has to
// be declared first because the parent is made from it, and the parent before the box.
class GUICheckBoxTest : public ::testing::Test {
 protected:
  GUIEnvironmentWorld mWorld;
  CProbePtr mParent = mWorld.probe(Rect(0, 0, 400, 300));
  IGUICheckBoxPtr mBox = mWorld.Environment->addCheckBox(false, Rect(10, 10, 110, 40), mParent.get(), 2, L"Snap");

  // Counts over everything the parent has heard since the test began. Nothing clears that record,
  // so a later check expects the running total, not the number since the last action.
  int changes() const {
    const std::vector<s32> kinds = mParent->guiKinds();
    return static_cast<int>(std::count(kinds.begin(), kinds.end(), EGEK_CHECKBOX_CHANGED));
  }
  void send(const tbx::CoreEvent& event) { mWorld.Environment->OnEvent(event); }
};

TEST_F(GUICheckBoxTest, PressAndReleaseInsideToggleAndPostOnceAndOutsideChangeNothing) {
  send(mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, 20, 20));
  // The release is at another point than the press, yet still inside (10, 10) to (110, 40), so a
  // small slip of the pointer does not cancel the click.
  send(mouseEvent(tbx::IET_MOUSE_BTN_UP, 0, 30, 25));
  EXPECT_TRUE(mBox->isChecked());
  EXPECT_EQ(changes(), 1);
  send(mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, 20, 20));
  // (300, 250) is outside the box but inside the 400 x 300 parent. The box stays checked from the
  // first click and the total stays at 1.
  send(mouseEvent(tbx::IET_MOUSE_BTN_UP, 0, 300, 250));
  EXPECT_TRUE(mBox->isChecked());
  EXPECT_EQ(changes(), 1);
}

TEST_F(GUICheckBoxTest, Key73ThenTheCancelKeyThenTheReleaseLeaveItUnchanged) {
  // Key events carry no position, so the box is given the focus before they are sent.
  mWorld.Environment->setFocus(mBox.get());
  send(keyEvent(tbx::IET_KEY_PRESSED, 73));
  send(keyEvent(tbx::IET_KEY_PRESSED, 52));
  // Releasing key 73 would complete the toggle, but key 52 came in between and dropped the pending
  // press.
  send(keyEvent(tbx::IET_KEY_RELEASED, 73));
  EXPECT_FALSE(mBox->isChecked());
  EXPECT_EQ(changes(), 0);
  // A complete press and release of key 55 toggles straight afterwards, so the dropped press
  // leaves nothing behind that blocks the next one.
  send(keyEvent(tbx::IET_KEY_PRESSED, 55));
  send(keyEvent(tbx::IET_KEY_RELEASED, 55));
  EXPECT_TRUE(mBox->isChecked());
  EXPECT_EQ(changes(), 1);
}

TEST_F(GUICheckBoxTest, SetCheckedPostsNothing) {
  // A change made by code is silent; the change event is kept for input from the user.
  mBox->setChecked(true);
  EXPECT_TRUE(mBox->isChecked());
  EXPECT_EQ(changes(), 0);
}

TEST_F(GUICheckBoxTest, DisabledItIgnoresInputAndDrawsItsBoxIn3DFace) {
  mBox->setEnabled(false);
  send(mouseEvent(tbx::IET_MOUSE_BTN_DOWN, 0, 20, 20));
  send(mouseEvent(tbx::IET_MOUSE_BTN_UP, 0, 20, 20));
  // The focus is requested so that the key pair is aimed at the disabled box, as the mouse pair
  // was by its position.
  mWorld.Environment->setFocus(mBox.get());
  send(keyEvent(tbx::IET_KEY_PRESSED, 55));
  send(keyEvent(tbx::IET_KEY_RELEASED, 55));
  EXPECT_FALSE(mBox->isChecked());
  EXPECT_EQ(changes(), 0);

  // The box is 18 square, centred in the 30 high element: (10, 16, 28, 34);
  // the sunken pane fills its inside with the box colour.
  mWorld.Driver->Rectangles.clear();
  mBox->draw();
  const video::SColor face = mWorld.Environment->getSkin()->getColor(EGDC_3D_FACE);
  // Searches all recorded rectangles, since drawing the box also produces others. The expected one
  // is the 18 pixel box less 2 on every side: (10 + 2, 16 + 2, 28 - 2, 34 - 2).
  EXPECT_TRUE(std::any_of(mWorld.Driver->Rectangles.begin(), mWorld.Driver->Rectangles.end(), [&](const auto& r) {
    return r.Position == Rect(12, 18, 26, 32) && r.Colors[0].color == face.color;
  }));
}

TEST_F(GUICheckBoxTest, CheckedIsReadBackFromItsAttribute) {
  boost::intrusive_ptr<io::CAttributes> attributes(new io::CAttributes());
  mBox->setChecked(true);
  mBox->serializeAttributes(attributes.get());
  EXPECT_TRUE(attributes->getAttributeAsBool("Checked"));
  // Unchecks the box first, so that reading the attribute back has to change the state for the
  // test to pass.
  mBox->setChecked(false);
  mBox->deserializeAttributes(attributes.get());
  EXPECT_TRUE(mBox->isChecked());
}

// Makes a null texture of the given size. Two calls give two separate textures despite the shared
// name, which the replacement test relies on. The returned pointer takes the reference, so the
// caller has to keep it.
video::ITexturePtr imageTexture(video::IVideoDriver* driver, u32 width, u32 height) {
  video::STextureDesc desc;
  desc.Width = width;
  desc.Height = height;
  return new video::CNullTexture("picture", driver, desc);
}

TEST(GUIImage, WithoutATextureItFillsItsRectangleIn3DDarkShadow) {
  GUIEnvironmentWorld world;
  IGUIImagePtr image = world.Environment->addImage(Rect(20, 30, 60, 70));
  world.Driver->Rectangles.clear();
  image->draw();
  ASSERT_EQ(world.Driver->Rectangles.size(), 1u);
  EXPECT_EQ(world.Driver->Rectangles[0].Position, Rect(20, 30, 60, 70));
  EXPECT_EQ(world.Driver->Rectangles[0].Colors[0].color,
            world.Environment->getSkin()->getColor(EGDC_3D_DARK_SHADOW).color);
}

TEST(GUIImage, ReplacingTheTextureReleasesTheOldOneAndNoneReturnsToTheDarkRectangle) {
  GUIEnvironmentWorld world;
  const video::ITexturePtr first = imageTexture(world.Driver.get(), 8, 8);
  const video::ITexturePtr second = imageTexture(world.Driver.get(), 8, 8);
  IGUIImagePtr image = world.Environment->addImage(first.get(), core::position2d<s32>(5, 5));
  // Read while the image already holds the texture. The absolute count does not matter, just that
  // replacing the texture lowers it by exactly one.
  const int held = first->getReferenceCount();
  image->setImage(second);
  EXPECT_EQ(first->getReferenceCount(), held - 1);
  image->setImage(nullptr);
  // Clears both records after the image has lost its texture, so what follows comes from this one
  // draw.
  world.Driver->Rectangles.clear();
  world.Driver->Textures.clear();
  image->draw();
  EXPECT_TRUE(world.Driver->Textures.empty());
  EXPECT_EQ(world.Driver->Rectangles.size(), 1u);
}

TEST(GUIImage, WithScalingOffALargeTextureIsClippedNotShrunk) {
  GUIEnvironmentWorld world;
  IGUIImagePtr image = world.Environment->addImage(Rect(10, 10, 50, 40));
  const video::ITexturePtr large = imageTexture(world.Driver.get(), 256, 128);
  image->setImage(large);
  image->setColor(video::SColor(255, 200, 100, 50));
  world.Driver->Textures.clear();
  image->draw();
  ASSERT_EQ(world.Driver->Textures.size(), 1u);
  const auto& draw = world.Driver->Textures[0];
  // The element is 40 x 30 and the texture 256 x 128. The source is still the whole texture,
  // placed at the element's upper left corner, and clipping cuts off what sticks out.
  EXPECT_EQ(draw.Source, Rect(0, 0, 256, 128));
  EXPECT_EQ(draw.Position, core::position2d<s32>(10, 10));
  EXPECT_TRUE(draw.Clipped);
  EXPECT_EQ(draw.Color.color, video::SColor(255, 200, 100, 50).color);
}

TEST(GUIImage, AddedFromATextureItTakesTheTexturesSize) {
  GUIEnvironmentWorld world;
  const video::ITexturePtr texture = imageTexture(world.Driver.get(), 32, 16);
  IGUIImagePtr image = world.Environment->addImage(texture.get(), core::position2d<s32>(7, 9), true);
  // 7 + 32 = 39 and 9 + 16 = 25.
  EXPECT_EQ(image->getRelativeRect(), Rect(7, 9, 39, 25));
  EXPECT_TRUE(image->isAlphaChannelUsed());
  IGUIImagePtr empty = world.Environment->addImage(nullptr, core::position2d<s32>(7, 9), false);
  // With no texture there is no size to take, so the element is empty but keeps its position.
  EXPECT_EQ(empty->getRelativeRect(), Rect(7, 9, 7, 9));
}

// Keeps the viewport and the world transform each mesh-buffer draw sees.
class CViewportRecordingDriver : public test::CGUIRecordingDriver {
 public:
  void drawPrimitivesImpl(const video::CVertexStreams*, const video::CPrimitiveStream&, u32,
                          const video::CMaterialVertexAttributeMap*, scene::IMeshBufferAttachment**,
                          IReferenceCounted*) override {
    // Reads the viewport during the draw itself, because the viewer has put the old one back by
    // the time its own draw returns.
    DrawViewports.push_back(getViewPort());
  }
  std::vector<Rect> DrawViewports;
};

class GUIMeshViewerTest : public ::testing::Test {
 protected:
  // The globals are set before the environment is created. The viewport is set last, so the tests
  // know exactly which one the viewer has to restore.
  GUIMeshViewerTest() {
    tbx::SetGlobals(&mGlobals);
    mDriver->onResize(core::dimension2d<s32>(640, 480));
    mEnvironment = new CGUIEnvironment(nullptr, mDriver.get(), nullptr);
    mDriver->setViewPort(Rect(0, 0, 640, 480));
  }
  ~GUIMeshViewerTest() override {
    // Drops the environment while the globals are still set. Left to the member's own destruction,
    // it would go after the next line has cleared them.
    mEnvironment = nullptr;
    tbx::SetGlobals(nullptr);
  }

  tbx::Globals mGlobals;
  boost::intrusive_ptr<CViewportRecordingDriver> mDriver{new CViewportRecordingDriver()};
  boost::intrusive_ptr<CGUIEnvironment> mEnvironment;
};

TEST_F(GUIMeshViewerTest, WithoutAMeshOnlyTheFrameIsDrawnAndViewportAndTransformsStay) {
  IGUIMeshViewerPtr viewer = mEnvironment->addMeshViewer(Rect(100, 50, 300, 200));
  core::matrix4 world;
  // A translation rather than the identity, so a viewer that reset the transform without having a
  // mesh would be noticed.
  world.setTranslation(core::vector3df(1, 2, 3));
  mDriver->setTransform(video::ETS_WORLD, world);
  mDriver->Rectangles.clear();
  viewer->draw();
  std::vector<Rect> lines;
  for (const auto& r : mDriver->Rectangles) lines.push_back(r.Position);
  // Four lines one pixel thick, in drawing order: top, left, right, bottom. The comparison is of
  // whole vectors, so another order or an extra rectangle fails too.
  const std::vector<Rect> frame = {Rect(100, 50, 300, 51), Rect(100, 50, 101, 200), Rect(299, 50, 300, 200),
                                   Rect(100, 199, 300, 200)};
  EXPECT_EQ(lines, frame);
  EXPECT_EQ(mDriver->getViewPort(), Rect(0, 0, 640, 480));
  EXPECT_EQ(mDriver->getTransform(video::ETS_WORLD), world);
  EXPECT_TRUE(mDriver->DrawViewports.empty());
}

TEST_F(GUIMeshViewerTest, WithAMeshItDrawsEachBufferInItsViewportAndRestoresTheOldOne) {
  scene::IMeshPtr mesh;
  scene::buildCubeMesh(mesh, 0x1, mDriver.get(), 2.0f, video::SColor(0xFFFFFFFF), video::EBU_STATIC);
  ASSERT_TRUE(mesh);
  IGUIMeshViewerPtr viewer = mEnvironment->addMeshViewer(Rect(100, 50, 300, 200));
  viewer->setMesh(mesh);
  EXPECT_EQ(viewer->getMesh(), mesh);
  viewer->draw();
  // One recorded viewport for each mesh buffer.
  ASSERT_EQ(mDriver->DrawViewports.size(), mesh->getMeshBufferCount());
  // One pixel in from the viewer's rectangle on every side, which keeps the mesh off the frame
  // lines.
  EXPECT_EQ(mDriver->DrawViewports[0], Rect(101, 51, 299, 199));
  EXPECT_EQ(mDriver->getViewPort(), Rect(0, 0, 640, 480));
  // The test sets no world transform of its own before the draw, so the identity is what is
  // expected afterwards.
  EXPECT_EQ(mDriver->getTransform(video::ETS_WORLD), core::matrix4());
}

}  // namespace
}  // namespace orvane::gui
