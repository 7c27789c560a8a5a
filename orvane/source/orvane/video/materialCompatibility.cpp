// Two materials drawn from one buffer: same renderer, same technique, same
// values of the parameters that are compared.
#include "orvane/video/materialCompatibility.h"

#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"

namespace orvane::video {

bool areMaterialsCompatible(const CMaterial* a, u8 techniqueA, const CMaterial* b, u8 techniqueB, u32 options,
                            u32, u32) {
  if (!a || !b) return false;
  if (a == b) return techniqueA == techniqueB;
  const CMaterialRenderer* renderer = a->getMaterialRenderer().get();
  if (!renderer || renderer != b->getMaterialRenderer().get() || techniqueA != techniqueB) return false;
  if (techniqueA >= renderer->getTechniqueCount()) return false;
  const u8 passes = renderer->getPassCount(techniqueA);
  return a->hasSameParameters(techniqueA, passes, *b, techniqueB, options, false);
}

}  // namespace orvane::video
