// The text node's construction.
#include "orvane/scene/CTextSceneNode.h"

namespace orvane::scene {

CTextSceneNode::CTextSceneNode(s32 id, CScenePicker* picker, const core::vector3df& position,
                               const core::stringw& text, video::SColor colour)
    : ISceneNode(id, position), mText(text), mColour(colour), mPicker(picker) {}

}  // namespace orvane::scene
