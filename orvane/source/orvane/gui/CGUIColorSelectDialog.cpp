// The colour-select dialog: its buttons, ring and rows, the ring painted
// once into the texture manager, the rows' scroll bars writing their
// values, OK, Cancel and close, dragging, and its frame.
#include "CGUIColorSelectDialog.h"

#include <cmath>
#include <string>

#include "../video/texturePixelFormat.h"
#include "GUIControlSupport.h"
#include "GUIDialogSupport.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/gui/IGUIStaticText.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::gui {

namespace {

constexpr f32 PI = 3.14159265358979f;

}  // namespace

// The constructor fills mRows in this order and OnEvent pairs the two by index, so both must keep
// the same order and length. X and Y give the label's corner: the A, R, G and B rows stand in a
// column at 20, the H, S and L rows in one at 180.
const CGUIColorSelectDialog::SRowTemplate CGUIColorSelectDialog::ROWS[7] = {
    {L"A:", nullptr, 20, 165, 0, 255},       {L"R:", nullptr, 20, 205, 0, 255},
    {L"G:", nullptr, 20, 230, 0, 255},       {L"B:", nullptr, 20, 255, 0, 255},
    {L"H:", L"\u00B0", 180, 205, 0, 360},    {L"S:", L"%", 180, 230, 0, 100},
    {L"L:", L"%", 180, 255, 0, 100},
};

CGUIColorSelectDialog::CGUIColorSelectDialog(const wchar_t* title, IGUIEnvironment* environment, IGUIElement* parent,
                                             s32 id)
    : IGUIColorSelectDialog(environment, parent, id, dialog::centredRect(parent, WIDTH, HEIGHT)) {
  if (title) setText(title);
  const dialog::SButtons buttons = dialog::addButtons(environment, this);
  mCloseButton = buttons.Close;
  mOkButton = buttons.Ok;
  mCancelButton = buttons.Cancel;

  // A ring already held by the texture manager is taken by its name; otherwise it is painted now,
  // at its final 128 x 128 pixels with no scaling step. Without a driver mRingTexture stays null
  // and the image element is made without a picture.
  if (video::IVideoDriver* driver = environment->getVideoDriver()) {
    if (video::CTextureManager* textures = driver->getTextureManager())
      mRingTexture = textures->getTexture(RING_TEXTURE_NAME);
    if (!mRingTexture) mRingTexture = buildColorRing(core::dimension2du(128, 128), 1);
  }
  mRingImage = environment->addImage(mRingTexture.get(), core::position2d<s32>(20, 20), true, this, -1);
  mRingImage->setSubElement(true);

  // A row reaches 130 pixels to the right of its X: label to 15, edit box from 15 to 50, unit from
  // 52 to 67, scroll bar from 70 to 130. The second column so ends at 180 + 130 = 310, inside the
  // width of 350.
  for (const SRowTemplate& row : ROWS) {
    const s32 x = row.X, y = row.Y;
    environment->addStaticText(row.Label, core::rect<s32>(x, y, x + 15, y + 20), false, false, this, -1, false)
        ->setSubElement(true);
    if (row.Unit)
      environment->addStaticText(row.Unit, core::rect<s32>(x + 52, y, x + 67, y + 20), false, false, this, -1, false)
          ->setSubElement(true);
    SRow made;
    made.Edit = environment->addEditBox(L"0", core::rect<s32>(x + 15, y, x + 50, y + 20), true, this, -1);
    made.Edit->setSubElement(true);
    made.Scroll = environment->addScrollBar(true, core::rect<s32>(x + 70, y + 4, x + 130, y + 16), this, -1);
    made.Scroll->setSubElement(true);
    // The bar counts from zero, so its maximum is the size of the range; OnEvent adds Low back
    // when it writes the value.
    made.Scroll->setMax(row.High - row.Low);
    made.Scroll->setSmallStep(1);
    mRows.push_back(made);
  }
  // The later call takes the front place, so OK ends up in front of Cancel.
  bringToFront(mCancelButton);
  bringToFront(mOkButton);
}

CGUIColorSelectDialog::~CGUIColorSelectDialog() {
  mRingTexture = nullptr;
  mRingImage = nullptr;
  mRows.clear();
  mCloseButton = nullptr;
  mOkButton = nullptr;
  mCancelButton = nullptr;
}

video::CImagePtr CGUIColorSelectDialog::paintColorRing(const core::dimension2du& size, u32 supersampling) {
  // A factor of zero counts as one, which keeps the working size from collapsing to nothing.
  const u32 s = supersampling > 0 ? supersampling : 1;
  const core::dimension2du work(size.Width * s, size.Height * s);
  video::CImagePtr image = new video::CImage(video::EPF_A8R8G8B8, work.Width, work.Height);
  if (!image->getData()) return image;
  image->fill(video::SColor(0, 128, 128, 128));

  // The margin of 4 keeps the circle off the image's edge: a width of 128 gives R = 60 and a
  // centre of 64, so the columns run from 4 to 124. A width below 10 gives an R of zero or less
  // and leaves just the grey fill.
  const s32 R = static_cast<s32>(work.Width / 2) - 4;
  const s32 R2 = R * R;
  const s32 centre = R + 4;
  u8* data = image->getData();
  const u32 pitch = image->getPitch();
  // The places of red, green, blue and alpha inside a pixel come from the format's description, so
  // the writes below need not assume a byte order.
  const u8* at = video::pixel_format::getDesc(video::EPF_A8R8G8B8).componentIndex;
  for (s32 y = -R; y <= R; ++y) {
    // The centre row and column lie inside the image only where its height
    // holds them (a ring is painted into a square).
    const s32 py = centre + y;
    if (py < 0 || static_cast<u32>(py) >= work.Height) continue;
    for (s32 x = -R; x <= R; ++x) {
      // Comparing squares spares the root for pixels outside the circle.
      if (x * x + y * y >= R2) continue;
      const f32 r = std::sqrt(static_cast<f32>(x * x + y * y));
      const f32 t = r / static_cast<f32>(R);
      // This also drops the centre pixel, whose r of 0 would otherwise be the divisor in the next
      // step.
      if (t < 0.5f) continue;
      // The arc cosine runs from 0 at the left over the top to PI at the right, and the lower half
      // is mirrored to continue up to 2 PI. Less a quarter turn, the top gets hue 0, the right PI
      // / 2, the bottom PI and the left -PI / 2.
      f32 hue = std::acos(static_cast<f32>(-x) / r);
      if (y > 0) hue = 2.0f * PI - hue;
      hue -= PI / 2.0f;
      video::SColor colour(255, 0, 0, 0);
      video::SColorHSL(hue, 1.0f, 0.5f).toRGB(colour);
      // 5100 is 255 / 0.05, so alpha climbs from 0 to 255 across the inner band: t = 0.525 gives
      // about 127. The outer band falls with the same slope, t = 0.975 giving about 128.
      if (t <= 0.55) colour.setAlpha(static_cast<u32>((t - 0.5f) * 5100.0f));
      if (t >= 0.95f) colour.setAlpha(255 - static_cast<u32>((t - 0.95f) * 5100.0f));
      u8* pixel = data + static_cast<size_t>(py) * pitch + static_cast<size_t>(centre + x) * 4;
      pixel[at[0]] = static_cast<u8>(colour.getRed());
      pixel[at[1]] = static_cast<u8>(colour.getGreen());
      pixel[at[2]] = static_cast<u8>(colour.getBlue());
      pixel[at[3]] = static_cast<u8>(colour.getAlpha());
    }
  }
  if (s > 1) {
    video::CImagePtr scaled = new video::CImage(video::EPF_A8R8G8B8, size.Width, size.Height);
    image->copyToScaling(scaled);
    image = scaled;
  }
  return image;
}

video::ITexturePtr CGUIColorSelectDialog::buildColorRing(const core::dimension2du& size, u32 supersampling) {
  video::IVideoDriver* driver = mEnvironment->getVideoDriver();
  video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
  if (!textures) return nullptr;
  const video::CImagePtr image = paintColorRing(size, supersampling);
  // The option belongs to the driver and not to this texture, so its value is remembered and put
  // back once the ring is added.
  const bool mipmaps = driver->getOption(video::EVDO_TEXTURE_MIPMAPS);
  driver->setOption(video::EVDO_TEXTURE_MIPMAPS, false);
  video::ITexturePtr texture = textures->addTexture(RING_TEXTURE_NAME, image);
  driver->setOption(video::EVDO_TEXTURE_MIPMAPS, mipmaps);
  return texture;
}

void CGUIColorSelectDialog::sendSelectedEvent() { control::postToParent(this, EGEK_DIALOG_ACCEPTED); }

void CGUIColorSelectDialog::sendCancelEvent() { control::postToParent(this, EGEK_DIALOG_CANCELLED); }

bool CGUIColorSelectDialog::OnEvent(const tbx::CoreEvent& event) {
  if (!isEnabled()) return IGUIElement::OnEvent(event);
  if (control::isGUIEvent(event)) {
    const GUIEvent& gui = control::asGUIEvent(event);
    IGUIElement* caller = gui.getCaller();
    switch (gui.Kind) {
      case EGEK_SCROLL_BAR_CHANGED:
        for (size_t i = 0; i < mRows.size(); ++i)
          if (caller && caller == mRows[i].Scroll.get())
            mRows[i].Edit->setText(std::to_wstring(ROWS[i].Low + mRows[i].Scroll->getPos()).c_str());
        // A scroll bar event ends here even when its caller is in none of the rows.
        return true;
      case EGEK_ELEMENT_FOCUS_LOST:
        // A drag cannot outlast a change of focus; the event itself still goes on to the base
        // class.
        mDrag.Active = false;
        break;
      case EGEK_BUTTON_CLICKED:
        // The close button counts as a cancellation. The answer is returned at once because the
        // dialog removes itself while giving it.
        if (caller && (caller == mCloseButton.get() || caller == mCancelButton.get()))
          return dialog::answerAndClose(this, &CGUIColorSelectDialog::sendCancelEvent);
        if (caller && caller == mOkButton.get())
          return dialog::answerAndClose(this, &CGUIColorSelectDialog::sendSelectedEvent);
        break;
      default:
        break;
    }
    return IGUIElement::OnEvent(event);
  }
  // Dragging gets the first look at an event from outside the GUI; what it does not take goes to
  // the base class.
  if (mDrag.onMouse(this, event, true)) return true;
  return IGUIElement::OnEvent(event);
}

void CGUIColorSelectDialog::draw() {
  // Its frame comes from the skin: without one the ring and the rows would
  // float over whatever lies below, so nothing is drawn.
  if (!isVisible() || !mEnvironment->getSkin()) return;
  // The frame goes first so that the child elements drawn by the base class lie on top of it.
  dialog::drawFrame(this, mText.c_str());
  IGUIElement::draw();
}

}  // namespace orvane::gui
