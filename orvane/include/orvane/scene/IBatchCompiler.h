// What the scene manager's compile drives instead of the screen: a compiler
// with a video driver of its own that records or batches what the nodes draw
// and turns it into data when it is finalized. Its three callback bases are
// the hooks of the batch compiler driver.
#pragma once

namespace orvane::video {
class IVideoDriver;
}

namespace orvane::scene {

struct SSegmentCompileInfo;
struct SBatchBuffer;
struct SBatchContext;

class ISegmentCompileCallback {
 public:
  virtual ~ISegmentCompileCallback() = default;
  virtual void compileSegment(const SSegmentCompileInfo& segment) = 0;
};

class IEndOfBatchCallback {
 public:
  virtual ~IEndOfBatchCallback() = default;
  virtual void onEndOfBatch(SBatchBuffer& buffer, SBatchContext& context) = 0;
};

class IStartOfBatchCallback {
 public:
  virtual ~IStartOfBatchCallback() = default;
  virtual void onStartOfBatch(SBatchContext& context) = 0;
};

class IBatchCompiler : public ISegmentCompileCallback, public IEndOfBatchCallback, public IStartOfBatchCallback {
 public:
  // Runs once everything has been rendered into getVideoDriver.
  virtual void finalize() = 0;
  // The driver the scene manager renders into while it compiles.
  virtual video::IVideoDriver* getVideoDriver() = 0;
};

}  // namespace orvane::scene
