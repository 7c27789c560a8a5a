// The GUI's spin box: a number in an edit box with an up and a down button
// beside it, kept in a range, stepped by the buttons and written with a
// fixed number of decimals; it tells its parent of every change.
#pragma once

#include "CGUIEditBox.h"
#include "orvane/gui/IGUIButton.h"
#include "orvane/gui/IGUISpinBox.h"

namespace orvane::gui {

class CGUISpinBox : public IGUISpinBox {
 public:
  // The widest decimals written; more would not fit the value's text.
  static constexpr s32 MAX_DECIMAL_PLACES = 20;
  // The button column without a skin (pixels).
  static constexpr s32 DEFAULT_BUTTON_WIDTH = 16;

  CGUISpinBox(const wchar_t* text, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
              const core::rect<s32>& rectangle);
  ~CGUISpinBox() override;

  IGUIEditBoxPtr getEditBox() const override { return mEditBox; }
  void setValue(f32 value) override;
  f32 getValue() const override;
  void setRange(f32 min, f32 max) override;
  f32 getMin() const override { return mRangeMin; }
  f32 getMax() const override { return mRangeMax; }
  void setStepSize(f32 step = 1.f) override { mStepSize = step; }
  void setDecimalPlaces(s32 places) override;
  f32 getStepSize() const override { return mStepSize; }
  void clampValue() override;

  bool OnEvent(const tbx::CoreEvent& event) override;
  void setText(const core::stringc& text) override;
  void setText(const wchar_t* text) override;
  const wchar_t* getText() const override;
  void serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options = nullptr) override;

  const IGUIButtonPtr& getUpButton() const { return mButtonUp; }
  const IGUIButtonPtr& getDownButton() const { return mButtonDown; }
  s32 getDecimalPlaces() const { return mDecimalPlaces; }
  const core::stringw& getFormatString() const { return mFormatString; }

 private:
  // Writes the value into the edit box without clamping it.
  void writeValue(f64 value);

  IGUIEditBoxPtr mEditBox;
  IGUIButtonPtr mButtonUp;
  IGUIButtonPtr mButtonDown;
  f32 mStepSize = 1.f;
  f32 mRangeMin = -3.4028235e38f;
  f32 mRangeMax = 3.4028235e38f;
  core::stringw mFormatString = L"%f";
  s32 mDecimalPlaces = -1;
};

}  // namespace orvane::gui
