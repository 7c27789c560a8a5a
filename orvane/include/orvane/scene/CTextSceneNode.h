// A scene node carrying a line of text and its colour, placed on screen at
// its own position through the scene manager's picker. It draws nothing yet.
#pragma once

#include "orvane/core/orvaneString.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/core/SColor.h"

namespace orvane::scene {

class CScenePicker;

constexpr u32 ESNT_TEXT = MakeNodeType('t', 'e', 'x', 't');

class CTextSceneNode : public ISceneNode {
 public:
  // The picker is not referenced: the scene manager owns it.
  CTextSceneNode(s32 id, CScenePicker* picker, const core::vector3df& position, const core::stringw& text,
                 video::SColor colour);

  void render(void* context) override { (void)context; }
  const core::aabbox3df& getBoundingBox() const override { return mBox; }
  u32 getType() const override { return ESNT_TEXT; }
  ISceneNodePtr clone() override { return nullptr; }

  const core::stringw& getText() const { return mText; }
  void setText(const core::stringw& text) { mText = text; }
  video::SColor getTextColor() const { return mColour; }
  void setTextColor(video::SColor colour) { mColour = colour; }
  CScenePicker* getPicker() const { return mPicker; }

 private:
  core::stringw mText;
  video::SColor mColour;
  CScenePicker* mPicker;
  core::aabbox3df mBox;
};

}  // namespace orvane::scene
