// A scene node that draws one line of text centred at the screen position of
// its own 3D position, with a GUI font, through the scene manager's picker.
#pragma once

#include <string>

#include "orvane/core/SColor.h"
#include "orvane/core/orvaneString.h"
#include "orvane/gui/IGUIFont.h"
#include "orvane/scene/ISceneNode.h"

namespace orvane::scene {

class CScenePicker;

constexpr u32 ESNT_TEXT = MakeNodeType('t', 'e', 'x', 't');

class CTextSceneNode : public ISceneNode {
 public:
  // The font is referenced when given; the picker is not (the scene manager
  // owns it). A null text is the empty text.
  CTextSceneNode(s32 id, gui::IGUIFont* font, CScenePicker* picker, const core::vector3df& position,
                 const wchar_t* text, video::SColor colour);

  // Draws nothing without font, picker or driver.
  void render(void* context) override;
  // Into the transparent pass, without material, on the node's own layer.
  bool onRegisterSceneNode(void* context) override;
  // Empty whatever the text: box tests never keep the node on their own.
  const core::aabbox3df& getBoundingBox() const override { return mBox; }
  void sendCullingData(ICullingDataConsumer& consumer) override { consumer.consume(this, 0); }
  u32 getType() const override { return ESNT_TEXT; }
  // Not supported: reported, and nothing is made.
  ISceneNodePtr clone() override;

  const core::stringw& getText() const { return mText; }
  // UTF-8: each character becomes one wide character (malformed bytes
  // become U+FFFD); ASCII is unchanged.
  void setText(const std::string& text);
  void setText(const wchar_t* text) { mText = text != nullptr ? text : L""; }
  video::SColor getTextColor() const { return mColour; }
  void setTextColor(video::SColor colour) { mColour = colour; }
  gui::IGUIFont* getFont() const { return mFont.get(); }
  void setFont(gui::IGUIFont* font) { mFont = font; }
  CScenePicker* getPicker() const { return mPicker; }

 private:
  core::stringw mText;
  video::SColor mColour;
  gui::IGUIFontPtr mFont;
  CScenePicker* mPicker;
  core::aabbox3df mBox{core::vector3df(3.4028235e38f), core::vector3df(-3.4028235e38f)};
};

using CTextSceneNodePtr = boost::intrusive_ptr<CTextSceneNode>;

}  // namespace orvane::scene
