// libFuzzer target of the LOD selectors' byte form: fuzzed bytes read by
// deserialize into a range and a projected-area selector, each then asked for
// levels over a few boxes (empty, flat, NaN and huge ones included) from a
// camera, a null viewer and fuzzed points, and written back.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/IWriteFile.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/ILodSelector.h"
#include "tbx/core/assert.h"

namespace {

using namespace orvane;
using namespace orvane::scene;
using core::aabbox3df;
using core::vector3df;

class CDiscardFile : public io::IWriteFile {
 public:
  s32 write(const void* buffer, u32 size) override {
    (void)buffer;
    mPosition += static_cast<s32>(size);
    return static_cast<s32>(size);
  }
  bool seek(s32 position, bool relative) override {
    mPosition = relative ? mPosition + position : position;
    return true;
  }
  s32 getPos() const override { return mPosition; }
  const char* getFileName() const override { return "discard"; }

 private:
  s32 mPosition = 0;
};

const CCameraSceneNodePtr& Camera() {
  static const CCameraSceneNodePtr camera = [] {
    // Refused byte forms report assertions; their reports would only slow the run.
    tbx::SetAssertsEnabled(false);
    CCameraSceneNodePtr made(new CCameraSceneNode(-1, vector3df(2.0f, 3.0f, 12.0f), vector3df(0.0f, 0.0f, 0.0f)));
    made->refreshAbsoluteTransformation();
    made->updateViewAndFrustum();
    return made;
  }();
  return camera;
}

void exercise(ILodSelector& selector, const uint8_t* data, size_t size, FuzzedDataProvider& input) {
  io::IReadFilePtr file(
      new io::CMemoryReadFile(const_cast<uint8_t*>(data), static_cast<u32>(size), "selector", false));
  selector.deserialize(file);
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  const f32 inf = std::numeric_limits<f32>::infinity();
  const aabbox3df boxes[] = {aabbox3df(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f), aabbox3df(),
                             aabbox3df(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f), aabbox3df(nan, 0.0f, 0.0f, 1.0f, nan, 1.0f),
                             aabbox3df(-inf, -inf, -inf, inf, inf, inf), aabbox3df(2.0f, 3.0f, 12.0f, 2.0f, 3.0f, 12.0f)};
  const ISceneNodePtr viewers[] = {Camera(), nullptr};
  for (const aabbox3df& box : boxes)
    for (const ISceneNodePtr& viewer : viewers) {
      const u32 current = input.ConsumeIntegral<u32>();
      const vector3df point(input.ConsumeFloatingPoint<f32>(), input.ConsumeFloatingPoint<f32>(),
                            input.ConsumeFloatingPoint<f32>());
      const u32 a = selector.selectLod(viewer, box, current, input.ConsumeFloatingPoint<f32>());
      const u32 b = selector.selectLodFromPoint(viewer, point, box, current, input.ConsumeFloatingPoint<f32>());
      if (a >= selector.getLodCount() || b >= selector.getLodCount()) __builtin_trap();
    }
  io::IWriteFilePtr out(new CDiscardFile);
  selector.serialize(out);
  selector.writeData(out);
  selector.createSubset(input.ConsumeIntegral<u32>(), input.ConsumeBool());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  CRangeLodSelector range;
  CProjectedAreaLodSelector area;
  // The bytes are read with a range tag and with an area tag in front.
  std::vector<uint8_t> tagged(size + 4);
  for (size_t i = 0; i < size; ++i) tagged[i + 4] = data[i];
  for (ILodSelector* selector : {static_cast<ILodSelector*>(&range), static_cast<ILodSelector*>(&area)}) {
    const u32 tag = selector->getType();
    for (int i = 0; i < 4; ++i) tagged[i] = static_cast<uint8_t>(tag >> (8 * i));
    exercise(*selector, tagged.data(), tagged.size(), input);
    exercise(*selector, data, size, input);
  }
  return 0;
}
