/*
 * Builds an archive of one effect with two techniques out of two passes supplied by the caller.
 * The blend pass is copied and bound to the three parameters declared here, while the direct pass
 * goes in just as given.
 */
#include "giBakerEffects.h"

namespace lanthorn::test::bdae {

std::string GIBakerEffects(const PassDescription& blend, const PassDescription& direct, const std::string& blendName,
                           const std::string& directName, const std::string& effectId) {
  DocumentWriter doc;
  const Place effects = doc.library(format::kRootEffects, 1, format::kEffectSize);
  EffectDescription effect;
  for (const char* name : {"TextureA", "TextureB"}) {
    NewParamDescription texture;
    texture.name = name;
    texture.type = kSampler2D;
    effect.newParams.push_back(texture);
  }
  NewParamDescription factor;
  factor.name = "InterpolationFactor";
  factor.type = kFloat;
  effect.newParams.push_back(factor);
  PassDescription blendPass = blend;
  // The numbers are positions in newParams: both textures, then the factor. Reordering the
  // declarations above means renumbering these.
  blendPass.fragment.binds.push_back({"TextureA", 0});
  blendPass.fragment.binds.push_back({"TextureB", 1});
  blendPass.fragment.binds.push_back({"InterpolationFactor", 2});
  effect.techniques.push_back({blendName, {blendPass}, 0});
  effect.techniques.push_back({directName, {direct}, 0});
  Effect(doc, effects.at(0), effectId, effect);
  return Archive(doc.finish());
}

}  // namespace lanthorn::test::bdae
