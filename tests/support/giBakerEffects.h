// "GIBaker.bdae", the global-illumination baker's effects, written with the
// asset writer: one effect "GIBaker" of the techniques "BlendIndirectLight"
// (new parameters "TextureA", "TextureB" and "InterpolationFactor") and
// "BakeDirectLight", each of the pass given. Tests leave a technique out by
// giving it another name, under an effect id of their own (the driver keeps
// renderers by effect id).
#pragma once

#include <string>

#include "bdaeWriter.h"

namespace lanthorn::test::bdae {

std::string GIBakerEffects(const PassDescription& blend, const PassDescription& direct,
                           const std::string& blendName = "BlendIndirectLight",
                           const std::string& directName = "BakeDirectLight",
                           const std::string& effectId = "GIBaker");

}  // namespace lanthorn::test::bdae
