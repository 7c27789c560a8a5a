// The OpenGL driver's queries, each owning one query name, and its fences
// over sync objects or the NV and APPLE fences.
#pragma once

#include "CCommonGLDriver.h"
#include "tbx/core/assert.h"

namespace orvane::video {

// The driver is held by plain pointer and used again in the destructor, so it has to outlive the
// query.
class CCommonGLDriver::CQuery : public IQuery {
 public:
  CQuery(CCommonGLDriver* driver, u8 type) : IQuery(type), mDriver(driver) {
    assertGLContext();
    const CCommonGLFunctionPointerSet& gl = driver->getFunctions();
    // Where the entry point is not loaded the name stays 0, and get() then answers 0 for each
    // request.
    if (gl.pGlGenQueries) gl.pGlGenQueries(1, &mName);
    assertGLContext();
  }

  u32 getName() const { return mName; }

  // OpenGL makes the caller wait here until the GPU has finished the query. Poll
  // isResultAvailable() first where a stall matters.
  u32 getResult() override { return get(GL_QUERY_RESULT); }
  bool isResultAvailable() override { return get(GL_QUERY_RESULT_AVAILABLE) != 0; }

 protected:
  ~CQuery() override {
    const CCommonGLFunctionPointerSet& gl = mDriver->getFunctions();
    if (mName && gl.pGlDeleteQueries) {
      gl.pGlDeleteQueries(1, &mName);
      assertGLContext();
    }
  }

 private:
  u32 get(GLenum what) const {
    assertGLContext();
    TBX_ASSERT_MSG(mName, "query without a name");
    const CCommonGLFunctionPointerSet& gl = mDriver->getFunctions();
    GLuint value = 0;
    if (mName && gl.pGlGetQueryObjectuiv) gl.pGlGetQueryObjectuiv(mName, what, &value);
    assertGLContext();
    return value;
  }

  CCommonGLDriver* mDriver;
  GLuint mName = 0;
};

// A handle of 0 means that the fence is not armed. One object can be used again and again:
// insert() arms it, and a successful wait() disarms it.
class CCommonGLDriver::CFence : public IFence {
 public:
  explicit CFence(CCommonGLDriver* driver) : mDriver(driver) {}

  u64 getHandle() const { return mHandle; }

  // Arms the fence here, deleting the handle of an earlier point.
  void insert() {
    release();
    mHandle = mDriver->getFunctions().fenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    assertGLContext();
  }

  // A timeout of 0 only polls. A longer wait also flushes, because a fence still sitting in the
  // unsent command buffer could not signal.
  bool wait(u64 timeoutNanoseconds) override {
    TBX_ASSERT_MSG(mHandle, "waiting on a fence that was never inserted");
    if (!mHandle) return false;
    const GLenum status = mDriver->getFunctions().clientWaitSync(
        mHandle, timeoutNanoseconds ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, timeoutNanoseconds);
    assertGLContext();
    // A timeout or a failed wait keeps the handle, so the caller can wait again on the same point.
    if (status != GL_CONDITION_SATISFIED && status != GL_ALREADY_SIGNALED) return false;
    // Success consumes the fence: another wait() needs a new insert() first.
    release();
    return true;
  }

 protected:
  ~CFence() override { release(); }

 private:
  void release() {
    if (!mHandle) return;
    mDriver->getFunctions().deleteFence(mHandle);
    assertGLContext();
    mHandle = 0;
  }

  CCommonGLDriver* mDriver;
  u64 mHandle = 0;
};

}  // namespace orvane::video
