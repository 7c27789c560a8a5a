// The video driver's tweakables and the settings they feed.
#include "orvane/video/driverTweakables.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "orvane/collada/particlesystem/CParticleSystemManager.h"
#include "orvane/scene/CSceneUpdateManager.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::video {
namespace {

// Connects a panel of named, editable rows to the video driver, the scene update manager and the
// particle system manager. Driver-backed rows edit member copies, which OnValueChanged pushes out
// and copyDriverValues pulls back in; the other rows edit the file-level variables here. The
// shader substitute type takes two steps: an edit changes the plain variable, and
// refreshDriverTweakables publishes it to this atomic. One panel exists at a time, from
// createDriverTweakables to destroyDriverTweakables.
std::atomic<s32> sActiveShaderSubstituteType{0};
s32 sShaderSubstituteType = 0;
f32 sSimulatedUpdateDT = 0.0f;
bool sParticleSystemBatching = true;
bool sDisableSceneNodeIntegrityLocks = false;
std::unique_ptr<CVideoDriverTweakable> sTweakable;

}  // namespace

s32 getActiveShaderSubstituteType() { return sActiveShaderSubstituteType.load(); }
// Hands out the pending value by reference; a write through it reaches
// getActiveShaderSubstituteType only at the next refresh that finds a panel.
s32& tweakedShaderSubstituteType() { return sShaderSubstituteType; }
bool& disableSceneNodeIntegrityLocks() { return sDisableSceneNodeIntegrityLocks; }

CVideoDriverTweakable::CVideoDriverTweakable(IVideoDriver* driver)
    : mDriver(driver), mDevice(driver ? driver->getDevice() : nullptr) {
  // Runs before the rows are added, so that they are registered over the driver's current
  // settings. Without a driver the members keep their initial values.
  copyDriverValues();
  AddBool("ForceCommitTexture", &mForceCommitTexture);
  AddBool("EnableTextureFileWatcher", &mTextureFileWatcher);
  AddBool("ForceCommitShader", &mForceCommitShader);
  AddBool("DynamicBatching", &mDynamicBatching);
  SetDescription("DynamicBatching", "Enable dynamic batching");
  // This row is bound to a file-level variable, so its value survives destroyDriverTweakables and
  // shows up again in the next panel.
  AddInt("Shader Subsitute Type", &sShaderSubstituteType,
         "0=Same or none;1=Same or trivial;2=Same or derived;3=Force none;4=Force trivial;5=Force derived");
  SetDescription("Shader Subsitute Type", "Sets globally the shader substitute type");
  AddFloat("Simulated Update DT", &sSimulatedUpdateDT);
  AddBool("Particle System batching", &sParticleSystemBatching);
  AddBool("Validate Primitives", &mValidatePrimitives);
  SetDescription("Validate Primitives",
                 "Runs a (costly) validation for all indices in a primitive stream. Note: If index data is only in "
                 "host memory and mapping a buffer in read mode is not supported, no validation is run.");
  BeginGroup("Performance");
  BeginGroup("Debug");
  AddBool("Disable Scene Node Integrity Locks", &sDisableSceneNodeIntegrityLocks);
  EndGroup();
  EndGroup();
}

void CVideoDriverTweakable::copyDriverValues() {
  if (!mDriver) return;
  mForceCommitTexture = mDriver->getOption(EVDO_FORCE_COMMIT_TEXTURE);
  mForceCommitShader = mDriver->getOption(EVDO_FORCE_COMMIT_SHADER);
  mValidatePrimitives = mDriver->getOption(EVDO_VALIDATE_PRIMITIVES);
  if (CTextureManager* textures = mDriver->getTextureManager())
    mTextureFileWatcher = textures->isFileWatchingEnabled();
  mDynamicBatching = mDriver->getOption(EVDO_BATCHING);
}

// Tells whether a setting was changed on the driver behind the panel's back. Without a driver
// nothing can differ, and without a texture manager the file watcher is left out of the
// comparison.
bool CVideoDriverTweakable::differsFromDriver() const {
  if (!mDriver) return false;
  const CTextureManager* textures = mDriver->getTextureManager();
  return mForceCommitTexture != mDriver->getOption(EVDO_FORCE_COMMIT_TEXTURE) ||
         (textures && mTextureFileWatcher != textures->isFileWatchingEnabled()) ||
         mForceCommitShader != mDriver->getOption(EVDO_FORCE_COMMIT_SHADER) ||
         mValidatePrimitives != mDriver->getOption(EVDO_VALIDATE_PRIMITIVES) ||
         mDynamicBatching != mDriver->getOption(EVDO_BATCHING);
}

void CVideoDriverTweakable::Serialize(std::string& out) {
  // Pulls the driver's values first, so options set directly on the driver are written out rather
  // than stale copies.
  copyDriverValues();
  Tweakable::Serialize(out);
}

void CVideoDriverTweakable::OnValueChanged(const char* name) {
  if (!name) return;
  // Rows are recognised by exact text, so a name changed in the constructor must be changed here
  // too, or its edits no longer reach their target.
  const auto is = [name](const char* row) { return std::strcmp(name, row) == 0; };
  if (is("ForceCommitTexture")) {
    if (mDriver) mDriver->setOption(EVDO_FORCE_COMMIT_TEXTURE, mForceCommitTexture);
  } else if (is("EnableTextureFileWatcher")) {
    if (mDriver)
      if (CTextureManager* textures = mDriver->getTextureManager()) textures->setFileWatchingEnabled(mTextureFileWatcher);
  } else if (is("ForceCommitShader")) {
    if (mDriver) mDriver->setOption(EVDO_FORCE_COMMIT_SHADER, mForceCommitShader);
  } else if (is("DynamicBatching")) {
    if (mDriver) mDriver->setOption(EVDO_BATCHING, mDynamicBatching);
  } else if (is("Shader Subsitute Type")) {
    // Copied into the active setting at the next refresh.
  } else if (is("Simulated Update DT")) {
    // The time step goes to both managers, so that scene updates and particle systems run on the
    // same simulated step.
    scene::CSceneUpdateManager::getInstance().setSimulatedUpdateTimeStep(sSimulatedUpdateDT);
    collada::ps::CParticleSystemManager::getInstance().setTimeOverride(sSimulatedUpdateDT);
  } else if (is("Particle System batching")) {
    scene::CSceneUpdateManager::getInstance().setParticleSystemBatching(sParticleSystemBatching);
    collada::ps::CParticleSystemManager::getInstance().setSystemsFlag(sParticleSystemBatching);
  } else if (is("Validate Primitives")) {
    if (mDriver) mDriver->setOption(EVDO_VALIDATE_PRIMITIVES, mValidatePrimitives);
  }
}

void createDriverTweakables(IVideoDriver* driver) {
  // A second call keeps the existing panel and its first driver; a new driver is taken up only
  // after destroyDriverTweakables.
  if (!sTweakable) sTweakable = std::make_unique<CVideoDriverTweakable>(driver);
}

void refreshDriverTweakables(IVideoDriver* driver) {
  (void)driver;
  if (!sTweakable) return;
  if (sTweakable->differsFromDriver()) sTweakable->Refresh();
  // Publishes on each refresh, whether or not the driver differed; with no panel the early return
  // leaves the last published value in place.
  sActiveShaderSubstituteType = sShaderSubstituteType;
}

void destroyDriverTweakables() { sTweakable.reset(); }

CVideoDriverTweakable* getDriverTweakables() { return sTweakable.get(); }

}  // namespace orvane::video
