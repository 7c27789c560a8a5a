// A null driver that records the concrete calls the driver base makes (clears,
// binds, flushes, material hooks) in order, render targets that report their
// binds to it, and a logger that keeps the engine's log lines.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "logCapture.h"
#include "orvane/ILogger.h"
#include "orvane/os.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/video/CVertexStreams.h"

namespace orvane::video::test {

// One concrete call, with the state the driver had when it was made.
struct SRecordedCall {
  std::string Name;
  u32 Mask = 0;
  const IRenderTarget* Target = nullptr;  // the bound target (clears) or the target itself (binds)
  SColor ClearColor;
  f32 ClearDepth = 0.0f;
  bool ScissorTest = false;
  core::rect<s32> Scissor;
};

// A buffer of the driver holding its own copy of `size` bytes (zeros when
// bytes is null); without a host copy when size is 0.
inline IBufferPtr makeDataBuffer(IVideoDriver* driver, u16 kind, const void* bytes, u32 size) {
  SBufferDescription description;
  description.Kind = kind;
  description.Size = size;
  if (size) {
    u8* data = new u8[size]();
    if (bytes) std::memcpy(data, bytes, size);
    description.ClientData = data;
    description.TakeOwnership = 1;
  }
  IBufferPtr buffer;
  driver->createBuffer(buffer, description);
  return buffer;
}

// A mesh buffer drawn as a list of triangles: positions of three floats and
// 16-bit indices, which may pass the positions.
inline scene::CMeshBufferPtr makeTriangleListBuffer(IVideoDriver* driver, const std::vector<core::vector3df>& positions,
                                                    const std::vector<u16>& indices) {
  std::vector<f32> xyz;
  for (const core::vector3df& p : positions) xyz.insert(xyz.end(), {p.X, p.Y, p.Z});
  const IBufferPtr vertices =
      makeDataBuffer(driver, EBK_VERTEX_DATA, xyz.data(), static_cast<u32>(xyz.size() * sizeof(f32)));
  const IBufferPtr indexBuffer =
      makeDataBuffer(driver, EBK_INDEX_DATA, indices.data(), static_cast<u32>(indices.size() * sizeof(u16)));
  CVertexStreamsPtr streams = CVertexStreams::createFromMask(1u << EVA_POSITION);
  streams->setStream(0, SVertexStream{vertices, 0, EVAVT_FLOAT, 3, 0, 12});
  const auto vertexCount = static_cast<u32>(positions.size());
  streams->setVertexCount(vertexCount);
  return new scene::CMeshBuffer(streams, CPrimitiveStream(indexBuffer, 0, static_cast<u32>(indices.size()), 0,
                                                          vertexCount, EIT_16BIT, EPT_TRIANGLES));
}

class CRecordingDriver;

// A buffer whose driver copy is a record: binding makes it bound and clean,
// uploads of ranges are kept in order.
class CRecordingBuffer : public IBuffer {
 public:
  struct SUpload {
    u32 Offset, Size, Flags;
    const void* Data;
  };
  CRecordingBuffer(IVideoDriver* driver, const SBufferDescription& description) : IBuffer(driver, description) {}

  std::vector<SUpload> Uploads;
  u32 BindCount = 0;
  u32 LastBindValue = 0;
  std::vector<u32> UnbindReasons;

 protected:
  void bindImpl(u32 value, u32) override {
    ++BindCount;
    LastBindValue = value;
    setFlags(EBF_BOUND, true);
    setFlags(EBF_DIRTY, false);
  }
  void unbindImpl(u32 reason, u32) override { UnbindReasons.push_back(reason); }
  void* mapImpl(E_BUFFER_ACCESS, u32, u32, u32) override { return nullptr; }
  void unmapImpl() override {}
  bool transferImpl(u32, u32) override { return false; }
  bool createBufferImpl(IBufferPtr& out, const SBufferDescription& description) const override {
    out = new CRecordingBuffer(getDriver(), description);
    return true;
  }
  void uploadRangeImpl(u32 offset, u32 size, const void* data, u32 flags, u32) override {
    Uploads.push_back({offset, size, flags, data});
  }
  void updateImpl(CDirtyRangeSet& ranges, u32, u32) override { ranges.clear(); }
};

class CRecordingRenderTarget : public CNullRenderTarget {
 public:
  CRecordingRenderTarget(CRecordingDriver* driver, const core::dimension2d<s32>& size);
  void bind() override;
  void unbind(bool poppedWindowTarget, IRenderTarget* next, u32 event) override;

 private:
  CRecordingDriver* mRecorder;
};

class CRecordingDriver : public CNullDriver {
 public:
  explicit CRecordingDriver(bool initializeNow = true, u32 batchVertexBytes = 0, u32 batchIndexBytes = 0)
      : CNullDriver(nullptr, false) {
    setBatchCapacities(batchVertexBytes, batchIndexBytes);
    if (initializeNow) init();
  }

  IRenderTargetPtr makeTarget(s32 width = 64, s32 height = 32) {
    return new CRecordingRenderTarget(this, core::dimension2d<s32>(width, height));
  }
  // The calls of that name, in order.
  std::vector<SRecordedCall> callsNamed(const std::string& name) const {
    std::vector<SRecordedCall> out;
    for (const SRecordedCall& call : Calls)
      if (call.Name == name) out.push_back(call);
    return out;
  }
  std::vector<std::string> callNames() const {
    std::vector<std::string> out;
    for (const SRecordedCall& call : Calls) out.push_back(call.Name);
    return out;
  }
  void record(const std::string& name, const IRenderTarget* target, u32 mask = 0) {
    SRecordedCall call;
    call.Name = name;
    call.Mask = mask;
    call.Target = target;
    call.ClearColor = getFramebufferState()->ClearColor;
    call.ClearDepth = getFramebufferState()->ClearDepth;
    if (const IRenderTarget* top = getCurrentRenderTarget()) {
      call.ScissorTest = top->getScissorTest();
      call.Scissor = top->getScissor();
    }
    Calls.push_back(call);
  }
  // A draw of one triangle, as scene code issues it.
  void drawTriangle() {
    CVertexStreamsPtr streams = CVertexStreams::createFromMask(1);
    streams->setVertexCount(3);
    drawPrimitives(streams.get(), CPrimitiveStream(0, 3, EPT_TRIANGLES));
  }

  bool createWindowRenderTarget(IRenderTargetPtr& out, void*) override {
    out = makeTarget(0, 0);
    return true;
  }
  // Query objects without an API behind them, for the interface's checks.
  bool createQueryImpl(IQueryPtr& out, u8 type) override {
    out = new IQuery(type);
    return true;
  }
  bool createBuffer(IBufferPtr& out, const SBufferDescription& description) override {
    out = new CRecordingBuffer(this, description);
    return true;
  }
  u32 flush(u32 what) override {
    record("flush", nullptr, what);
    return CNullDriver::flush(what);
  }
  void setScissor(bool enable, const core::rect<s32>& area) override {
    record("setScissor", nullptr, enable ? 1 : 0);
    Calls.back().Scissor = area;
  }
  void setViewportImpl(const core::rect<s32>& area) override {
    record("setViewport", nullptr);
    Calls.back().Scissor = area;
  }

  using IVideoDriver::clearFramebufferStateDirty;
  using IVideoDriver::clearRenderStateDirty;
  using IVideoDriver::isFramebufferStateDirty;
  using IVideoDriver::setFeature;
  using IVideoDriver::setFlags;
  using IVideoDriver::setRenderTargetLimits;
  using IVideoDriver::setSupportedOptions;

  // One drawImpl call, with the state it was made in.
  struct SDraw {
    const CVertexStreams* Streams;
    CPrimitiveStream Primitives;
    core::matrix4 World;
    CMaterialPtr Material;
    u8 Technique;
    u32 Instances;
  };
  std::vector<SDraw> Draws;
  u32 DriverType = 0;
  u32 getDriverType() const override { return DriverType; }
  using IVideoDriver::drawPendingBatch;
  // initialize once more with the configuration it has.
  bool reinitialize() { return initialize(nullptr, getDriverCaps()); }
  using IVideoDriver::releaseResources;
  using IVideoDriver::setBatchCapacities;

  std::vector<SRecordedCall> Calls;
  core::aabbox3df LastTransformBox;
  u32 MaterialChanges = 0;
  u32 MaterialUnsets = 0;
  u32 ShadowRestores = 0;

 protected:
  void clearBuffersImpl(u32 mask) override { record("clear", getBoundTarget().get(), mask); }
  void drawImpl(const CVertexStreams* streams, const CPrimitiveStream& primitives, u32 instances,
                const CMaterialVertexAttributeMap* map) override {
    Draws.push_back({streams, primitives, getTransform(ETS_WORLD), getCurrentMaterial(), getCurrentTechnique(), instances});
    CNullDriver::drawImpl(streams, primitives, instances, map);
  }
  void setTransformImpl(u32, const core::matrix4&, const core::aabbox3df& box, u32) override {
    LastTransformBox = box;
  }
  void onMaterialChanged() override {
    ++MaterialChanges;
    CNullDriver::onMaterialChanged();
  }
  void onMaterialUnset() override { ++MaterialUnsets; }
  void restoreShadowState() override { ++ShadowRestores; }
};

inline CRecordingRenderTarget::CRecordingRenderTarget(CRecordingDriver* driver,
                                                      const core::dimension2d<s32>& size)
    : CNullRenderTarget(driver, size, EMM_NONE), mRecorder(driver) {}

inline void CRecordingRenderTarget::bind() {
  mRecorder->record("bind", this);
  CNullRenderTarget::bind();
}

inline void CRecordingRenderTarget::unbind(bool, IRenderTarget*, u32) { mRecorder->record("unbind", this); }

// Keeps every line the engine logs while it is installed.
using CLogCapture = orvane::test::LogCapture;

}  // namespace orvane::video::test
