// The static text: word wrap into display lines, drawing with border,
// background and alignment, and its attributes.
#include "orvane/gui/IGUIStaticText.h"

#include <algorithm>

#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/io/CAttributes.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::gui {

CGUIStaticText::CGUIStaticText(const wchar_t* text, bool border, IGUIEnvironment* environment,
                               IGUIElement* parent, s32 id, const core::rect<s32>& rectangle, bool background)
    : IGUIStaticText(environment, parent, id, rectangle), mBorder(border), mBackground(background) {
  mText = text ? text : L"";
  if (environment && environment->getSkin()) mBackgroundColor = environment->getSkin()->getColor(EGDC_3D_FACE);
}

CGUIStaticText::~CGUIStaticText() = default;

IGUIFontPtr CGUIStaticText::activeFont() const {
  if (mOverrideFont) return mOverrideFont;
  IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  return skin ? skin->getFont(EGDF_DEFAULT) : nullptr;
}

void CGUIStaticText::setOverrideFont(const IGUIFontPtr& font) {
  if (mOverrideFont == font) return;
  mOverrideFont = font;
  wrapText();
}

void CGUIStaticText::setOverrideColor(video::SColor color) {
  mOverrideColor = color;
  mOverrideColorEnabled = true;
}

void CGUIStaticText::setBackgroundColor(video::SColor color) {
  mBackgroundColor = color;
  mBackground = true;
}

void CGUIStaticText::setBorderColor(const video::SColor& color) {
  mBorderColor = color;
  mBorder = true;
}

void CGUIStaticText::setTextAlignment(EGUIAlignment horizontal, EGUIAlignment vertical) {
  mHAlign = horizontal;
  mVAlign = vertical;
}

void CGUIStaticText::setWordWrap(bool enable) {
  mWordWrap = enable;
  wrapText();
}

s32 CGUIStaticText::getTextHeight() const {
  IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  IGUIFontPtr font = activeFont();
  if (!skin || !font) return 0;
  const s32 height = static_cast<s32>(font->getDimension(L"A").Height) + font->getKerningHeight();
  return mWordWrap ? height * static_cast<s32>(mLines.size()) : height;
}

s32 CGUIStaticText::getTextWidth() const {
  IGUIFontPtr font = activeFont();
  if (!font) return 0;
  if (!mWordWrap) return static_cast<s32>(font->getDimension(mText.c_str()).Width);
  s32 widest = 0;
  for (const core::stringw& line : mLines)
    widest = std::max(widest, static_cast<s32>(font->getDimension(line.c_str()).Width));
  return widest;
}

void CGUIStaticText::updateAbsoluteRect() {
  IGUIElement::updateAbsoluteRect();
  wrapText();
}

void CGUIStaticText::setText(const core::stringc& text) {
  IGUIElement::setText(text);
  wrapText();
}

void CGUIStaticText::setText(const wchar_t* text) {
  IGUIElement::setText(text);
  wrapText();
}

void CGUIStaticText::wrapText() {
  if (!mWordWrap || !mEnvironment || !mEnvironment->getSkin()) return;
  mLines.clear();
  IGUIFontPtr font = activeFont();
  if (!font) return;
  mWrapFont = font;
  const s32 available = mRelativeRect.getWidth() - 6;
  const auto widthOf = [&font](const core::stringw& text) {
    return static_cast<s32>(font->getDimension(text.c_str()).Width);
  };
  core::stringw line, word, whitespace;
  s32 length = 0;
  for (size_t i = 0; i < mText.size(); ++i) {
    wchar_t c = mText[i];
    bool lineBreak = false;
    if (c == L'\r') {
      lineBreak = true;
      c = L' ';
      // A CR LF pair is one break: the LF goes from the text.
      if (i + 1 < mText.size() && mText[i + 1] == L'\n') mText.erase(i + 1, 1);
    } else if (c == L'\n') {
      lineBreak = true;
      c = L' ';
    }
    const bool last = i + 1 == mText.size();
    if (c != L' ' && c != L'-' && c != 0 && !last) {
      word += c;
      continue;
    }
    if (!word.empty() || last) {
      const s32 w = widthOf(whitespace);
      s32 v = widthOf(word);
      if (last) v += widthOf(core::stringw(1, c));
      if (length + v + w >= available) {
        // A hyphen stays at the end of the upper line; spaces are dropped.
        if (whitespace == L"-") line += whitespace;
        mLines.push_back(line);
        line = word;
        length = v;
      } else {
        line += whitespace;
        line += word;
        length += w + v;
      }
      word.clear();
      whitespace.clear();
    }
    whitespace += c;
    if (lineBreak) {
      line += whitespace;
      line += word;
      mLines.push_back(line);
      line.clear();
      word.clear();
      whitespace.clear();
      length = 0;
    }
  }
  line += whitespace;
  line += word;
  mLines.push_back(line);
}

void CGUIStaticText::draw() {
  if (!isVisible() || !mEnvironment) return;
  IGUISkinPtr skin = mEnvironment->getSkin();
  if (!skin) return;
  video::IVideoDriver* driver = mEnvironment->getVideoDriver();
  core::rect<s32> frame = mAbsoluteRect;
  if (mBackground && driver)
    driver->draw2DRectangle(frame, mAbsoluteClippingRect, mBackgroundColor, mBackgroundColor,
                            mBackgroundColor, mBackgroundColor);
  if (mBorder) {
    skin->drawSunkenPane(this, mBorderColor, true, false, frame, &mAbsoluteClippingRect);
    frame.UpperLeftCorner.X += skin->getSize(EGDS_TEXT_DISTANCE_X);
  }
  IGUIFontPtr font = activeFont();
  if (!mText.empty() && font) {
    const video::SColor color = mOverrideColorEnabled ? mOverrideColor
                                : isEnabled()         ? skin->getColor(EGDC_BUTTON_TEXT)
                                                      : skin->getColor(EGDC_GRAY_TEXT);
    const s32 lineHeight = static_cast<s32>(font->getDimension(L"A").Height) + font->getKerningHeight();
    if (!mWordWrap) {
      if (mVAlign == EGUIA_LOWERRIGHT) frame.UpperLeftCorner.Y = frame.LowerRightCorner.Y - lineHeight;
      if (mHAlign == EGUIA_LOWERRIGHT)
        frame.UpperLeftCorner.X =
            frame.LowerRightCorner.X - static_cast<s32>(font->getDimension(mText.c_str()).Width);
      font->draw(mText.c_str(), frame, color, mHAlign == EGUIA_CENTER, mVAlign == EGUIA_CENTER,
                 &mAbsoluteClippingRect);
    } else {
      if (font != mWrapFont) wrapText();
      const s32 spacing = font->getLineSpacing();
      const s32 count = static_cast<s32>(mLines.size());
      const s32 total = count * lineHeight + (count - 1) * spacing;
      core::rect<s32> r = frame;
      if (mVAlign == EGUIA_CENTER)
        r.UpperLeftCorner.Y = (frame.UpperLeftCorner.Y + frame.LowerRightCorner.Y) / 2 - total / 2;
      else if (mVAlign == EGUIA_LOWERRIGHT)
        r.UpperLeftCorner.Y = r.LowerRightCorner.Y - total;
      for (const core::stringw& line : mLines) {
        if (mHAlign == EGUIA_LOWERRIGHT)
          r.UpperLeftCorner.X = frame.LowerRightCorner.X - static_cast<s32>(font->getDimension(line.c_str()).Width);
        font->draw(line.c_str(), r, color, mHAlign == EGUIA_CENTER, false, &mAbsoluteClippingRect);
        r.LowerRightCorner.Y += lineHeight + spacing;
        r.UpperLeftCorner.Y += lineHeight + spacing;
      }
    }
  }
  IGUIElement::draw();
}

void CGUIStaticText::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options) const {
  IGUIElement::serializeAttributes(out, options);
  const char* const* alignments = getAlignmentNameTable();
  out->addBool("Border", mBorder);
  out->addBool("OverrideColorEnabled", mOverrideColorEnabled);
  out->addBool("WordWrap", mWordWrap);
  out->addBool("Background", mBackground);
  out->addColor("OverrideColor", mOverrideColor);
  out->addEnum("HTextAlign", mHAlign, alignments);
  out->addEnum("VTextAlign", mVAlign, alignments);
}

void CGUIStaticText::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options) {
  IGUIElement::deserializeAttributes(in, options);
  const char* const* alignments = getAlignmentNameTable();
  mBorder = in->getAttributeAsBool("Border");
  mOverrideColor = in->getAttributeAsColor("OverrideColor");
  enableOverrideColor(in->getAttributeAsBool("OverrideColorEnabled"));
  setWordWrap(in->getAttributeAsBool("WordWrap"));
  mBackground = in->getAttributeAsBool("Background");
  const auto vertical = static_cast<EGUIAlignment>(in->getAttributeAsEnumeration("VTextAlign", alignments));
  const auto horizontal = static_cast<EGUIAlignment>(in->getAttributeAsEnumeration("HTextAlign", alignments));
  setTextAlignment(horizontal, vertical);
}

}  // namespace orvane::gui
