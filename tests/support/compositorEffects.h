// The compositor's effect files over the engine's shader pak, written with
// the asset writer: the blur the engine ships ("gauss_5x5_faked.bdae"), and
// the copy and the bloom's combining effect that tests of post-process
// chains use.
#pragma once

#include <string>

namespace lanthorn::test::bdae {

// One effect, "gauss_5x5_faked": technique 0 blurs "texture0" along rows,
// technique 1 along columns, five texels weighted 1 4 6 4 1 each, over the
// whole target (no blending, depth or culling).
std::string GaussBlurFile();

// One effect, "bloom_combine": "texture0" with "texture1" added to it, both
// on the quad's one UV set, over the whole target.
std::string BloomCombineFile();

// One effect, "compositor_copy": "texture0" as it is, over the whole target.
std::string CompositorCopyFile();

}  // namespace lanthorn::test::bdae
