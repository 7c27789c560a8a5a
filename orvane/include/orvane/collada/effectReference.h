// Effect references of engine data: "file#effect" names one effect of a
// ".bdae" archive, "file" all of its effects, "#effect" an effect of the
// archive named last. They resolve into a caller's effect list.
#pragma once

#include <vector>

#include "orvane/collada/CColladaDatabase.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::collada {

// One effect of an archive; the database keeps the archive loaded while the
// entry lives.
struct SEffectEntry {
  CColladaDatabase Database;
  const u8* Effect = nullptr;
};

using CEffectList = std::vector<SEffectEntry>;

// Appends the effect(s) the reference names to the list; false (list
// unchanged, the reason logged) when nothing was appended.
bool appendEffects(CEffectList& effects, const char* reference);

}  // namespace orvane::collada
