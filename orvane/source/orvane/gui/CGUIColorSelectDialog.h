// The GUI's colour-select dialog: a small movable window with a hue ring
// and seven rows (A, R, G, B, H, S, L), each a label, an edit box, a unit
// and a scroll bar whose moves write the row's value into its edit box; OK
// and Cancel tell the parent, and the dialog then removes itself.
#pragma once

#include <vector>

#include "GUIDialogSupport.h"
#include "orvane/gui/IGUIButton.h"
#include "orvane/gui/IGUIColorSelectDialog.h"
#include "orvane/gui/IGUIEditBox.h"
#include "orvane/gui/IGUIImage.h"
#include "orvane/gui/IGUIScrollBar.h"
#include "orvane/video/CImage.h"
#include "orvane/video/ITexture.h"

namespace orvane::gui {

class CGUIColorSelectDialog : public IGUIColorSelectDialog {
 public:
  static constexpr s32 WIDTH = 350;
  static constexpr s32 HEIGHT = 300;
  // The ring's texture, painted by the first dialog and kept by the
  // texture manager for the later ones.
  static constexpr const char* RING_TEXTURE_NAME = "#colorring";

  struct SRow {
    IGUIEditBoxPtr Edit;
    IGUIScrollBarPtr Scroll;
  };
  // The row template: label, unit (or none), place in the dialog and the
  // range of the value.
  struct SRowTemplate {
    const wchar_t* Label;
    const wchar_t* Unit;
    s32 X, Y;
    s32 Low, High;
  };
  static const SRowTemplate ROWS[7];

  CGUIColorSelectDialog(const wchar_t* title, IGUIEnvironment* environment, IGUIElement* parent, s32 id);
  ~CGUIColorSelectDialog() override;

  bool OnEvent(const tbx::CoreEvent& event) override;
  void draw() override;

  // Tell the parent of the selection and of a cancellation; nothing
  // without a parent.
  void sendSelectedEvent();
  void sendCancelEvent();

  // The hue ring of size x size pixels painted at supersampling times the
  // size and scaled down: from half the radius outwards the hue of the
  // angle at full saturation and half luminance, fading in to 0.55 of the
  // radius and out beyond 0.95; transparent grey elsewhere. A8R8G8B8.
  static video::CImagePtr paintColorRing(const core::dimension2du& size, u32 supersampling);

  const IGUIButtonPtr& getCloseButton() const { return mCloseButton; }
  const IGUIButtonPtr& getOkButton() const { return mOkButton; }
  const IGUIButtonPtr& getCancelButton() const { return mCancelButton; }
  const std::vector<SRow>& getRows() const { return mRows; }
  const IGUIImagePtr& getRingImage() const { return mRingImage; }
  const video::ITexturePtr& getRingTexture() const { return mRingTexture; }
  bool isDragging() const { return mDrag.Active; }

 private:
  // The ring painted into a texture of the texture manager, made without
  // mipmaps; null without a driver.
  video::ITexturePtr buildColorRing(const core::dimension2du& size, u32 supersampling);

  dialog::SDrag mDrag;
  IGUIButtonPtr mCloseButton;
  IGUIButtonPtr mOkButton;
  IGUIButtonPtr mCancelButton;
  std::vector<SRow> mRows;
  IGUIImagePtr mRingImage;
  video::ITexturePtr mRingTexture;
};

}  // namespace orvane::gui
