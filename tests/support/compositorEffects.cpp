// The compositor's effect files, written with the asset writer.
#include "compositorEffects.h"

#include <utility>
#include <vector>

#include "bdaeWriter.h"

namespace lanthorn::test::bdae {

namespace {

// A pass over the engine's default shaders with the options, drawing the
// whole target as it is.
PassDescription FullScreenPass(const std::vector<const char*>& fragmentOptions) {
  // Callers list fragment options alone: TEXTURE0 for the vertex stage is added below for each
  // pass, while the fragment stage gets it only when they name it.
  PassDescription pass;
  pass.state.cull = false;
  pass.state.depthTest = false;
  pass.state.depthWrite = false;
  pass.vertex.source = "DefaultVS.glsl";
  pass.fragment.source = "DefaultFS.glsl";
  pass.vertex.options.push_back({"TEXTURE0", ""});
  for (const char* option : fragmentOptions) pass.fragment.options.push_back({option, ""});
  return pass;
}

// The file of one effect whose samplers, in order, feed the symbols.
std::string EffectFile(const std::string& id,
                       const std::vector<std::pair<std::string, std::string>>& samplers,
                       std::vector<TechniqueDescription> techniques) {
  DocumentWriter doc;
  EffectDescription effect;
  // The sampler at position i of newParams is bound by index i in each pass, so both lists must
  // grow in the same loop. For bloom_combine, texture0 feeds DiffuseMap at 0 and texture1 feeds
  // DetailMap at 1.
  for (size_t i = 0; i < samplers.size(); ++i) {
    NewParamDescription sampler;
    sampler.name = samplers[i].first;
    sampler.type = kSampler2D;
    effect.newParams.push_back(sampler);
    for (TechniqueDescription& technique : techniques)
      for (PassDescription& pass : technique.passes)
        pass.fragment.binds.push_back({samplers[i].second, static_cast<uint16_t>(i)});
  }
  // Moved only once the loop is done, since the binds go into this function's own copy of the
  // techniques.
  effect.techniques = std::move(techniques);
  Effect(doc, doc.library(format::kRootEffects, 1, format::kEffectSize), id, effect);
  return Archive(doc.finish());
}

}  // namespace

std::string GaussBlurFile() {
  // Both techniques share the one sampler parameter and differ in a single fragment option; their
  // order here is the technique number.
  return EffectFile("gauss_5x5_faked", {{"texture0", "DiffuseMap"}},
                    {{"horizontal", {FullScreenPass({"TEXTURE0", "GAUSS_5X5_H"})}, 0},
                     {"vertical", {FullScreenPass({"TEXTURE0", "GAUSS_5X5_V"})}, 0}});
}

std::string BloomCombineFile() {
  return EffectFile("bloom_combine", {{"texture0", "DiffuseMap"}, {"texture1", "DetailMap"}},
                    {{"default", {FullScreenPass({"TEXTURE0", "ADD_TEXTURE1"})}, 0}});
}

std::string CompositorCopyFile() {
  return EffectFile("compositor_copy", {{"texture0", "DiffuseMap"}},
                    {{"default", {FullScreenPass({"TEXTURE0"})}, 0}});
}

}  // namespace lanthorn::test::bdae
