// The render-target manager of the extension library: the screen size that
// screen-sized targets follow and the targets of a render-target
// configuration. This build reads no configurations yet, so it holds no
// targets: every lookup answers empty and loading a configuration is refused.
#pragma once

#include "cpputils/CSingleton.h"
#include "orvane/io/IReadFile.h"
#include "orvane/video/IRenderTarget.h"

namespace orvane::video {
class IVideoDriver;
}

namespace comext {

class CRTMgr : public cpputils::CSingleton<CRTMgr> {
 public:
  explicit CRTMgr(orvane::video::IVideoDriver* driver) : mDriver(driver) {}
  ~CRTMgr() = default;

  void setScreenSize(orvane::u32 width, orvane::u32 height) {
    mScreenWidth = width;
    mScreenHeight = height;
  }
  orvane::u32 getScreenWidth() const { return mScreenWidth; }
  orvane::u32 getScreenHeight() const { return mScreenHeight; }

  // Refused (logged as an error): configurations cannot be read yet, and the
  // targets stay as they are.
  bool loadConfiguration(const orvane::io::IReadFilePtr& file);
  // Null when there is no target of that name, which is always so here.
  orvane::video::IRenderTargetPtr getRenderTarget(const char* name) const;
  // Ends the manager's pass after the post-process; with no targets there is
  // nothing to finish.
  void endScenePass() {}

  orvane::video::IVideoDriver* getDriver() const { return mDriver; }

 private:
  orvane::video::IVideoDriver* mDriver;
  orvane::u32 mScreenWidth = 0;
  orvane::u32 mScreenHeight = 0;
};

}  // namespace comext
