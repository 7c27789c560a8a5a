// Effect references of engine data: "file#effect" names one effect of a
// ".bdae" archive, "file" all of its effects, "#effect" an effect of the
// archive named last. They resolve into a caller's effect list.
#pragma once

#include <vector>

#include "orvane/collada/CEffectCreationContext.h"

namespace orvane::collada {

// One effect of an archive; the database keeps the archive loaded while the
// entry lives. The same list the renderer of an effect is built from.
using SEffectEntry = SEffectSource;
using CEffectList = SEffectSourceList;

// Appends the effect(s) the reference names to the list; false (list
// unchanged, the reason logged) when nothing was appended.
bool appendEffects(CEffectList& effects, const char* reference);

}  // namespace orvane::collada
