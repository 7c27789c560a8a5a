// The mesh viewer: its frame through the skin, then the mesh's buffers
// through the driver in the viewport inside the frame.
#include "CGUIMeshViewer.h"

#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::gui {

// Holds a shared mesh and material and draws them inside the element's rectangle, lending the
// driver a smaller viewport for the duration of the draw.
CGUIMeshViewer::~CGUIMeshViewer() {
  mMesh = nullptr;
  mMaterial = nullptr;
}

void CGUIMeshViewer::draw() {
  if (!isVisible()) return;
  const IGUISkinPtr skin = mEnvironment->getSkin();
  video::IVideoDriver* driver = mEnvironment->getVideoDriver();
  const s32 L = mAbsoluteRect.UpperLeftCorner.X, T = mAbsoluteRect.UpperLeftCorner.Y,
            R = mAbsoluteRect.LowerRightCorner.X, B = mAbsoluteRect.LowerRightCorner.Y;
  // Inset by one pixel a side to leave room for the frame: a rectangle from (10, 10) to (110, 60)
  // gives a viewport from (11, 11) to (109, 59), then cut to the visible part.
  core::rect<s32> viewPort(L + 1, T + 1, R - 1, B - 1);
  viewPort.clipAgainst(mAbsoluteClippingRect);
  if (skin) {
    const video::SColor shadow = skin->getColor(EGDC_3D_SHADOW), light = skin->getColor(EGDC_3D_HIGH_LIGHT);
    skin->drawRectangle(this, shadow, core::rect<s32>(L, T, R, T + 1), &mAbsoluteClippingRect);
    skin->drawRectangle(this, shadow, core::rect<s32>(L, T, L + 1, B), &mAbsoluteClippingRect);
    skin->drawRectangle(this, light, core::rect<s32>(R - 1, T, R, B), &mAbsoluteClippingRect);
    skin->drawRectangle(this, light, core::rect<s32>(L, B - 1, R, B), &mAbsoluteClippingRect);
  }
  if (mMesh && driver) {
    // The viewport is driver state shared with whatever is drawn next, so it is saved here and put
    // back before the children are drawn.
    const core::rect<s32> previous = driver->getViewPort();
    driver->setViewPort(viewPort);
    driver->setTransform(video::ETS_WORLD, core::matrix4());
    driver->setMaterial(mMaterial);
    for (u32 i = 0; i < mMesh->getMeshBufferCount(); ++i)
      driver->drawMeshBuffer(boost::intrusive_ptr<scene::CMeshBuffer>(mMesh->getMeshBuffer(i)));
    driver->setViewPort(previous);
  }
  IGUIElement::draw();
}

}  // namespace orvane::gui
