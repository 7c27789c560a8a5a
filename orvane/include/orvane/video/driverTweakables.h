// The video driver's tweakables: one "VideoDriver" group in the framework's
// tweaker with switches kept in step with the driver's options, and the
// process-wide settings a few of them feed.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/orvaneTypes.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/debugger/tweakable.h"

namespace orvane {
class IDevice;
}

namespace orvane::video {


// The shader-substitute type the shader code uses (0 to 5), copied from the
// tweakable "Shader Subsitute Type" at each refresh.
s32 getActiveShaderSubstituteType();
// The process-wide variables of the tweakables that are not driver options.
s32& tweakedShaderSubstituteType();
bool& disableSceneNodeIntegrityLocks();

// The one tweakable object; the driver may be null. It holds a reference to
// the driver, so a driver replaced after the tweakables were made stays valid
// for them.
class CVideoDriverTweakable : public tbx::debugger::Tweakable {
 public:
  explicit CVideoDriverTweakable(IVideoDriver* driver);

  const char* GetName() const override { return "VideoDriver"; }
  // The driver's current values go into the variables before the text is made.
  void Serialize(std::string& out) override;
  void OnValueChanged(const char* name) override;

  // Whether a bound switch differs from the driver's state.
  bool differsFromDriver() const;
  void copyDriverValues();

  IVideoDriver* getDriver() const { return mDriver.get(); }
  IDevice* getDevice() const { return mDevice; }

 private:
  boost::intrusive_ptr<IVideoDriver> mDriver;
  IDevice* mDevice;
  bool mForceCommitTexture = false;
  bool mTextureFileWatcher = false;
  bool mForceCommitShader = false;
  bool mDynamicBatching = false;
  bool mValidatePrimitives = false;
};

// Creates the object unless it exists.
void createDriverTweakables(IVideoDriver* driver);
// Refreshes the client's display when a switch differs from the driver, and
// copies the shader-substitute type into the active setting.
void refreshDriverTweakables(IVideoDriver* driver);
void destroyDriverTweakables();
// Null when none exists.
CVideoDriverTweakable* getDriverTweakables();

}  // namespace orvane::video
