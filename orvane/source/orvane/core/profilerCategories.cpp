// The engine's start-up profiler categories, registered in this order during
// static initialisation.
#include "orvane/core/profilerCategories.h"

namespace orvane {

using tbx::debugger::ProfilerCategory;

// Each accessor keeps its category in a function-local static, so the object is built on the first
// call and later calls return that same object, even when another static initialiser asks for it
// first.
#define ORVANE_CATEGORY(function, name, enabled) \
  ProfilerCategory& function() {                 \
    static ProfilerCategory category(name, enabled); \
    return category;                             \
  }

ORVANE_CATEGORY(MemoryCategory, "orvane/Memory", true)
ORVANE_CATEGORY(SceneCategory, "orvane/Scene", true)
ORVANE_CATEGORY(SceneStreamingCategory, "orvane/Scene/Streaming", true)
ORVANE_CATEGORY(ParticleSystemCategory, "orvane/Scene/Particle System", false)
ORVANE_CATEGORY(DriverCategory, "orvane/Driver", true)
ORVANE_CATEGORY(DriverRenderCategory, "orvane/Driver/Render", true)
ORVANE_CATEGORY(DriverResourceCategory, "orvane/Driver/Resource", true)
ORVANE_CATEGORY(DriverCullingCategory, "orvane/Driver/Culling", true)
ORVANE_CATEGORY(SceneAnimationCategory, "orvane/Scene/Animation", tbx::debugger::GetDefaultEnable())

#undef ORVANE_CATEGORY

}  // namespace orvane

// The comma operator runs the accessors from left to right, which fixes the registration order,
// and the closing true is the constant's value. SceneAnimationCategory reads the default enable
// state at its own first call, not here.
extern "C" const bool orvaneProfilerCategoriesRegistered =
    (orvane::MemoryCategory(), orvane::SceneCategory(), orvane::SceneStreamingCategory(),
     orvane::ParticleSystemCategory(), orvane::DriverCategory(), orvane::DriverRenderCategory(),
     orvane::DriverResourceCategory(), orvane::DriverCullingCategory(), true);
