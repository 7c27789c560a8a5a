// The spin box: its edit box and two buttons, the value read from and
// written to the edit box's text, range, step and decimals, and the change
// events it sends its parent.
#include "CGUISpinBox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "GUIControlSupport.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/io/CAttributes.h"

namespace orvane::gui {

CGUISpinBox::CGUISpinBox(const wchar_t* text, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                         const core::rect<s32>& rectangle)
    : IGUISpinBox(environment, parent, id, rectangle) {
  const s32 w = rectangle.getWidth(), h = rectangle.getHeight();
  const IGUISkinPtr skin = environment ? environment->getSkin() : nullptr;
  const s32 b = skin ? skin->getSize(EGDS_SCROLLBAR_SIZE) : DEFAULT_BUTTON_WIDTH;
  const IGUISpriteBankPtr sprites = skin ? skin->getSpriteBank() : nullptr;

  mButtonDown = environment->addButton(core::rect<s32>(w - b, h / 2 + 1, w, h), this, -1);
  mButtonDown->setSubElement(true);
  mButtonDown->setTabStop(false);
  mButtonDown->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_CENTER, EGUIA_LOWERRIGHT);

  mButtonUp = environment->addButton(core::rect<s32>(w - b, 0, w, h / 2), this, -1);
  mButtonUp->setSubElement(true);
  mButtonUp->setTabStop(false);
  mButtonUp->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_CENTER);

  if (sprites) {
    const video::SColor symbol = skin->getColor(EGDC_WINDOW_SYMBOL);
    mButtonDown->setSpriteBank(sprites);
    mButtonUp->setSpriteBank(sprites);
    for (const EGUIButtonState state : {EGBS_BUTTON_UP, EGBS_BUTTON_DOWN}) {
      mButtonDown->setSprite(state, static_cast<s32>(skin->getIcon(EGDI_SMALL_CURSOR_DOWN)), symbol, false);
      mButtonUp->setSprite(state, static_cast<s32>(skin->getIcon(EGDI_SMALL_CURSOR_UP)), symbol, false);
    }
  } else {
    mButtonDown->setText(L"-");
    mButtonUp->setText(L"+");
  }

  mEditBox = environment->addEditBox(text, core::rect<s32>(0, 0, w - b - 1, h), true, this, -1);
  mEditBox->setSubElement(true);
  mEditBox->setAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
}

CGUISpinBox::~CGUISpinBox() = default;

void CGUISpinBox::writeValue(f64 value) {
  // The format comes from the decimals alone, which are kept within
  // -1 to MAX_DECIMAL_PLACES; the text is at most 99 characters.
  char text[100];
  const std::string format(mFormatString.begin(), mFormatString.end());
  std::snprintf(text, sizeof text, format.c_str(), value);
  const std::wstring wide(text, text + std::char_traits<char>::length(text));
  mEditBox->setText(wide.c_str());
}

void CGUISpinBox::setValue(f32 value) {
  writeValue(static_cast<f64>(value));
  clampValue();
}

f32 CGUISpinBox::getValue() const {
  const wchar_t* text = mEditBox->getText();
  if (!text) return 0.f;
  // Character by character to narrow text; a character beyond ASCII is no
  // part of a number and ends it.
  std::string narrow;
  for (const wchar_t* c = text; *c; ++c) narrow.push_back(*c > 0 && *c < 128 ? static_cast<char>(*c) : '\x7f');
  return static_cast<f32>(std::strtod(narrow.c_str(), nullptr));
}

void CGUISpinBox::setRange(f32 min, f32 max) {
  mRangeMin = min;
  mRangeMax = max;
  clampValue();
}

void CGUISpinBox::setDecimalPlaces(s32 places) {
  mDecimalPlaces = std::clamp(places, -1, MAX_DECIMAL_PLACES);
  mFormatString = mDecimalPlaces == -1 ? core::stringw(L"%f") : L"%." + std::to_wstring(mDecimalPlaces) + L"f";
  setValue(getValue());
}

void CGUISpinBox::clampValue() {
  const f64 value = getValue();
  if (std::isnan(value)) return;
  const f64 lo = mRangeMin;
  // Without a value between the bounds, the minimum holds.
  const f64 hi = std::max(lo, static_cast<f64>(mRangeMax));
  if (lo > value)
    writeValue(lo);
  else if (value > hi)
    writeValue(hi);
}

bool CGUISpinBox::OnEvent(const tbx::CoreEvent& event) {
  if (isEnabled() && control::isGUIEvent(event)) {
    const GUIEvent& gui = control::asGUIEvent(event);
    bool changed = false;
    if (gui.Kind == EGEK_BUTTON_CLICKED && gui.getCaller() == mButtonUp.get()) {
      setValue(getValue() + mStepSize);
      changed = true;
    } else if (gui.Kind == EGEK_BUTTON_CLICKED && gui.getCaller() == mButtonDown.get()) {
      setValue(getValue() - mStepSize);
      changed = true;
    } else if (gui.Kind == EGEK_EDITBOX_ENTER && gui.getCaller() == mEditBox.get()) {
      clampValue();
      changed = true;
    }
    if (changed) {
      control::postToParent(this, EGEK_SPINBOX_CHANGED);
      return true;
    }
  }
  return IGUIElement::OnEvent(event);
}

void CGUISpinBox::setText(const core::stringc& text) {
  mEditBox->setText(text);
  setValue(getValue());
  clampValue();
}

void CGUISpinBox::setText(const wchar_t* text) {
  mEditBox->setText(text);
  setValue(getValue());
  clampValue();
}

const wchar_t* CGUISpinBox::getText() const { return mEditBox->getText(); }

void CGUISpinBox::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options) const {
  IGUIElement::serializeAttributes(out, options);
  out->addFloat("Min", mRangeMin);
  out->addFloat("Max", mRangeMax);
  out->addFloat("Step", mStepSize);
  out->addInt("DecimalPlaces", mDecimalPlaces);
}

void CGUISpinBox::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options) {
  IGUIElement::deserializeAttributes(in, options);
  setRange(in->getAttributeAsFloat("Min"), in->getAttributeAsFloat("Max"));
  setStepSize(in->getAttributeAsFloat("Step"));
  setDecimalPlaces(in->getAttributeAsInt("DecimalPlaces"));
}

}  // namespace orvane::gui
