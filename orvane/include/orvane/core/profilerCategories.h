// The engine's profiler categories that exist from program start.
#pragma once

#include "tbx/debugger/profiler.h"

namespace orvane {

tbx::debugger::ProfilerCategory& MemoryCategory();          // "orvane/Memory"
tbx::debugger::ProfilerCategory& SceneCategory();           // "orvane/Scene"
tbx::debugger::ProfilerCategory& SceneStreamingCategory();  // "orvane/Scene/Streaming"
tbx::debugger::ProfilerCategory& ParticleSystemCategory();  // "orvane/Scene/Particle System"
tbx::debugger::ProfilerCategory& DriverCategory();          // "orvane/Driver"
tbx::debugger::ProfilerCategory& DriverRenderCategory();    // "orvane/Driver/Render"
tbx::debugger::ProfilerCategory& DriverResourceCategory();  // "orvane/Driver/Resource"
tbx::debugger::ProfilerCategory& DriverCullingCategory();   // "orvane/Driver/Culling"
// Registered the first time it is used.
tbx::debugger::ProfilerCategory& SceneAnimationCategory();  // "orvane/Scene/Animation"

}  // namespace orvane

// Referenced by the library's link options, so the registrations are linked
// into every program even though nothing else names them.
extern "C" const bool orvaneProfilerCategoriesRegistered;
