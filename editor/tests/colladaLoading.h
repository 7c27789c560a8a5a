// What the editor's scene loading needs beside the editor scene fixture:
// the resource-file and animation-streaming managers over the fixture's
// collada file system, and that file system under the driver's texture
// manager, so that files of the working folder load as they would from the
// editor's data folder.
#pragma once

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/thread.h"

namespace lanthorn::test {

struct SColladaLoading {
  SColladaLoading(orvane::io::CTbxFileSystem* fileSystem, orvane::video::IVideoDriver* driver)
      : mManager(new orvane::collada::CResFileManager(fileSystem)),
        mStreaming(new orvane::collada::CColladaAnimationStreamingManager),
        mDriver(driver) {
    mDriver->getTextureManager()->setFileSystem(fileSystem);
    // The test's thread owns the rendering context.
    tbx::ThreadMgr::Get()->SetMainThread();
  }
  ~SColladaLoading() {
    // What holds an animation block gives it back before the streaming
    // manager ends: a block still held then is never freed.
    EXPECT_EQ(mStreaming->getBlockCount(), 0u) << "animation blocks held past the test";
    mDriver->getTextureManager()->removeAll();
  }

  boost::intrusive_ptr<orvane::collada::CResFileManager> mManager;
  boost::intrusive_ptr<orvane::collada::CColladaAnimationStreamingManager> mStreaming;
  orvane::video::IVideoDriver* mDriver;
};

}  // namespace lanthorn::test
