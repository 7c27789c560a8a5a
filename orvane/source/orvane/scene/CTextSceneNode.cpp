// The text node: construction, UTF-8 text, registration and drawing.
#include "orvane/scene/CTextSceneNode.h"

#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/CScenePicker.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::scene {

namespace {

// One UTF-8 sequence from text[i]; i moves past it. Overlong forms,
// surrogates and truncated sequences give U+FFFD for their first byte.
wchar_t decodeUtf8(const std::string& text, size_t& i) {
  // Plain char may be signed; without the cast a byte such as 0xE2 could turn negative and fail
  // every range and mask test below.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned lead = byte(i++);
  if (lead < 0x80) return static_cast<wchar_t>(lead);
  unsigned length = 0, code = 0, least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 1, code = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    // For E2 82 AC the lead gives 2, the next byte 0x82 and the last 0x20AC. least is the smallest
    // code that needs this many bytes, so C0 80, which decodes to 0, is refused against 0x80.
    length = 2, code = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 3, code = lead & 0x07, least = 0x10000;
  } else {
    return L'\uFFFD';
  }
  // Here i is already one past the lead, and the failing returns leave it there, so the next call
  // starts at the byte after the bad one.
  if (i + length > text.size()) return L'\uFFFD';
  for (unsigned k = 0; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return L'\uFFFD';
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return L'\uFFFD';
  i += length;
  return static_cast<wchar_t>(code);
}

}  // namespace

CTextSceneNode::CTextSceneNode(s32 id, gui::IGUIFont* font, CScenePicker* picker,
                               const core::vector3df& position, const wchar_t* text, video::SColor colour)
    : ISceneNode(id, position),
      mText(text != nullptr ? text : L""),
      mColour(colour),
      mFont(font),
      mPicker(picker) {}

void CTextSceneNode::setText(const std::string& text) {
  mText.clear();
  // The loop has no step of its own: decodeUtf8 moves i by at least one byte, even on bad input,
  // which is what ends it.
  for (size_t i = 0; i < text.size();) mText.push_back(decodeUtf8(text, i));
}

bool CTextSceneNode::onRegisterSceneNode(void* context) {
  if (m_sceneManager != nullptr) {
    video::CMaterialPtr material;
    m_sceneManager->drawNodeBuffer(this, context, material, 0, ESNRP_TRANSPARENT, nullptr, NO_LAYER_OVERRIDE);
  }
  return true;
}

void CTextSceneNode::render(void*) {
  if (!mFont || mPicker == nullptr || m_sceneManager == nullptr) return;
  video::IVideoDriver* driver = m_sceneManager->getVideoDriver();
  if (driver == nullptr) return;
  const core::position2di at = mPicker->getScreenPosition(getAbsolutePosition());
  // The rectangle covers one pixel, so a node projected to (100, 50) hands the font (100, 50) to
  // (101, 51): a point, not an area to fill.
  const core::rect<s32> cell(at.X, at.Y, at.X + 1, at.Y + 1);
  // All early returns come before this call, so begin2D and end2D stay paired.
  driver->begin2D();
  mFont->draw(mText.c_str(), cell, mColour, true, true, nullptr);
  driver->end2D();
}

ISceneNodePtr CTextSceneNode::clone() {
  TBX_ASSERT_MSG(false, "CTextSceneNode::clone is not supported");
  return nullptr;
}

}  // namespace orvane::scene
