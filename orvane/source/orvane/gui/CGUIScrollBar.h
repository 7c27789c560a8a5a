// The GUI's horizontal or vertical scroll bar: a step button at each end, a
// track that pages toward the mouse while the left button is held on it, a
// slider that follows the mouse, the wheel and the arrow keys.
#pragma once

#include "CGUIButton.h"
#include "orvane/gui/IGUIScrollBar.h"

namespace orvane::gui {

class CGUIScrollBar : public IGUIScrollBar {
 public:
  // Paging moves at most one large step this often (real milliseconds).
  static constexpr u64 PAGING_INTERVAL_MS = 200;

  CGUIScrollBar(bool horizontal, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                const core::rect<s32>& rectangle, bool noClip = false);
  ~CGUIScrollBar() override;

  s32 getMax() const override { return mMax; }
  void setMax(s32 max) override;
  s32 getSmallStep() const override { return mSmallStep; }
  void setSmallStep(s32 step) override;
  s32 getLargeStep() const override { return mLargeStep; }
  void setLargeStep(s32 step) override;
  s32 getPos() const override { return mPos; }
  void setPos(s32 pos) override;

  bool OnEvent(const tbx::CoreEvent& event) override;
  void updateAbsoluteRect() override;
  void draw() override;
  void serializeAttributes(io::CAttributes* out,
                           const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in,
                             const io::SAttributeExchangeOptions* options = nullptr) override;

  bool isHorizontal() const { return mHorizontal; }
  bool isDragging() const { return mDragging; }
  s32 getDrawPos() const { return mDrawPos; }
  const core::rect<s32>& getSliderRect() const { return mSliderRect; }
  const IGUIButtonPtr& getUpButton() const { return mUpButton; }
  const IGUIButtonPtr& getDownButton() const { return mDownButton; }
  // The position the mouse point stands for, not clamped.
  s32 getPosFromMousePos(const core::position2d<s32>& point) const;

 private:
  s32 thickness() const;
  s32 length() const;
  void refreshControls();
  void updateSlider();
  void postChanged();

  IGUIButtonPtr mUpButton;
  IGUIButtonPtr mDownButton;
  core::rect<s32> mSliderRect;
  bool mDragging = false;
  bool mHorizontal;
  bool mDraggedBySlider = false;
  bool mTrayClick = false;
  s32 mPos = 0;
  s32 mDrawPos = 0;
  s32 mDrawHeight = 0;
  s32 mMax = 100;
  s32 mSmallStep = 10;
  s32 mLargeStep = 50;
  s32 mDesiredPos = 0;
  u64 mLastChange = 0;
};

}  // namespace orvane::gui
