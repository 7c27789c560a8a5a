// What the sun-occlusion bake of the extension library reads of the editor:
// the engine device's scene root and video driver and the level's colliding
// objects.
#pragma once

#include "commonExtend/SunOcclusionManager.h"

// The editor's source, one for the process; start-up hands it to the manager.
comext::ISunOcclusionSource& GetEditorSunOcclusionSource();
