// The GPU analyzer's hardware queries around the measured draw of a draw
// call, and the resolution of a draw call's counters at the end of the
// capture: pixels owned, query results and what transform feedback caught.
#include <cmath>
#include <cstring>

#include "orvane/debugger/CGPUAnalyzer.h"
#include "orvane/os.h"
#include "orvane/video/IBuffer.h"
#include "tbx/core/assert.h"
#include "tbx/core/thread.h"

namespace orvane::debugger {

namespace {

// One captured vertex: its output position.
struct SFeedbackRecord {
  // The records are copied raw out of the feedback buffer, so the size of this struct is also the
  // buffer's stride. Another field would change both the size asked for in
  // getTransformFeedbackBuffer and the offsets read in resolveTransformFeedback.
  f32 X, Y, Z, W;
};
constexpr u32 FEEDBACK_RECORD_BYTES = sizeof(SFeedbackRecord);
constexpr u32 QUERY_POLL_MS = 10;

// Only the upper bounds are tested, against the absolute w.
bool isUnclipped(const SFeedbackRecord& r) {
  // With W = -2 the bound is 2, so X = 1.5 passes and X = 2.5 fails. A NaN in any component makes
  // a comparison false, and the vertex then doesn't count as unclipped.
  const double w = std::fabs(double(r.W));
  return double(r.X) <= w && double(r.Y) <= w && double(r.Z) <= w;
}

}  // namespace

// The counter number doubles as the slot in mQueries, which is how resolveQueries knows where to
// store each result. The value is zeroed first, so a counter whose query type the driver doesn't
// support stays at 0. A slot already filled is reused, and type matters only when the query is
// created.
void CGPUAnalyzer::CDrawCall::addQuery(s32 counter, u8 type) {
  if (counter < 0) return;
  setValue(counter, 0);
  video::IVideoDriver* driver = mAnalyzer ? mAnalyzer->getDriver() : nullptr;
  if (!driver || type >= video::EQT_COUNT || !driver->queryFeature(video::EVDF_QUERY_TYPE0 + type)) return;
  if (mQueries.size() <= size_t(counter)) mQueries.resize(size_t(counter) + 1);
  video::IQueryPtr& slot = mQueries[size_t(counter)];
  if (!slot) driver->createQuery(slot, type);
  // The pending list holds raw pointers while mQueries owns the queries. Growing mQueries moves
  // the owning pointers but not the queries, so earlier entries stay valid.
  if (slot) mPendingQueries.push_back(slot.get());
}

// The pending list is left as it is, so that endQueries closes the same queries that were begun
// here.
void CGPUAnalyzer::CDrawCall::beginQueries() {
  video::IVideoDriver* driver = mAnalyzer ? mAnalyzer->getDriver() : nullptr;
  if (!driver) return;
  for (video::IQuery* query : mPendingQueries) driver->beginQuery(query);
}

void CGPUAnalyzer::CDrawCall::endQueries() {
  video::IVideoDriver* driver = mAnalyzer ? mAnalyzer->getDriver() : nullptr;
  if (driver)
    for (video::IQuery* query : mPendingQueries) driver->endQuery(query);
  // Cleared even without a driver, so the next beginQueries starts only queries added after this
  // point.
  mPendingQueries.clear();
}

const video::IQueryPtr& CGPUAnalyzer::CDrawCall::getQuery(s32 counter) const {
  // An empty pointer with static lifetime lets an out-of-range counter return a reference too. A
  // reference into mQueries, by contrast, goes stale once addQuery grows the vector.
  static const video::IQueryPtr none;
  return counter >= 0 && size_t(counter) < mQueries.size() ? mQueries[size_t(counter)] : none;
}

const video::IBufferPtr& CGPUAnalyzer::CDrawCall::getTransformFeedbackBuffer() {
  video::IVideoDriver* driver = mAnalyzer ? mAnalyzer->getDriver() : nullptr;
  if (!mTransformFeedbackBuffer && driver) {
    video::SBufferDescription description;
    description.Kind = video::EBK_VERTEX_DATA;
    description.Usage = video::EBU_STREAM | video::EBU_READ;
    driver->createBuffer(mTransformFeedbackBuffer, description);
  }
  if (mTransformFeedbackBuffer) {
    // The primitive count must be set before this call, because it sizes the buffer. Triangles
    // with a count of 10 need 3 * 10 = 30 records; a negative count is taken as 0 rather than
    // wrapping to a huge unsigned number.
    const u32 records = u32(getVerticesPerPrimitive()) * u32(std::max(getValue(ECC_PRIMITIVE_COUNT), 0));
    mTransformFeedbackBuffer->reset(records * FEEDBACK_RECORD_BYTES, nullptr, false);
  }
  return mTransformFeedbackBuffer;
}

void CGPUAnalyzer::CDrawCall::releaseDriverObjects() {
  // The raw pointers go first, since clearing mQueries may destroy the queries they point to.
  mPendingQueries.clear();
  mQueries.clear();
  mTransformFeedbackBuffer = nullptr;
}

void CGPUAnalyzer::releaseDriverObjects() {
  for (const CDrawCallPtr& drawCall : mDrawCalls) drawCall->releaseDriverObjects();
  // Draw calls outside the active list can still hold queries and a feedback buffer, so the free
  // list and the current one are released as well.
  for (const CDrawCallPtr& drawCall : mFreeDrawCalls) drawCall->releaseDriverObjects();
  if (mCurrentDrawCall) mCurrentDrawCall->releaseDriverObjects();
  mTransformFeedback = 0;
}

void CGPUAnalyzer::CDrawCall::resolve() {
  if (!mAnalyzer) return;
  resolveFilled();
  // Must run before resolveTransformFeedback, which reads the gpu_primitive_written counter that a
  // query may fill in here.
  resolveQueries();
  resolveTransformFeedback();
}

void CGPUAnalyzer::CDrawCall::resolveQueries() {
  // The limit applies to each query on its own, as the clock restarts for every one: three stuck
  // queries with a limit of 100 ms can hold the thread for about 300 ms.
  const u32 limit = mAnalyzer->getQueryWaitLimit();
  for (size_t i = 0; i < mQueries.size(); ++i) {
    video::IQuery* query = mQueries[i].get();
    if (!query) continue;
    u32 value = 0;
    switch (query->getState()) {
      case video::IQuery::EQS_CACHED:
        value = query->getCachedResult();
        break;
      case video::IQuery::EQS_NEW:
        os::logf(ELL_WARNING, "quering result of query object before first use");
        break;
      default: {
        // A lost context or a hung GPU never makes the result available:
        // the wait ends after the limit with 0.
        const u64 start = os::getRealTime();
        while (query->getState() == video::IQuery::EQS_PENDING) {
          if (query->isResultAvailable()) {
            query->setState(video::IQuery::EQS_AVAILABLE);
            break;
          }
          // Tested after the availability check, so even a limit of 0 gives each pending query one
          // chance.
          if (os::getRealTime() - start >= limit) break;
          tbx::Sleep(QUERY_POLL_MS);
        }
        if (query->getState() == video::IQuery::EQS_AVAILABLE) {
          // Once cached, a later resolve takes the first case and neither waits nor asks the
          // driver again.
          query->setCachedResult(query->getResult());
          query->setState(video::IQuery::EQS_CACHED);
          value = query->getCachedResult();
        } else {
          os::logf(ELL_WARNING, "GPU analyzer: no result of the \"%s\" query of draw call %d after %u ms; counted 0",
                   video::getQueryTypeName(query->getType()), getRank(), limit);
        }
        break;
      }
    }
    setValue(s32(i), s32(value));
  }
}

void CGPUAnalyzer::CDrawCall::resolveTransformFeedback() {
  const s32 enable = mAnalyzer->registerCounter("tfb_enable");
  if (!mTransformFeedbackBuffer) {
    setValue(enable, 0);
    return;
  }
  const s32 written = mAnalyzer->registerCounter("gpu_primitive_written");
  // A query result above the s32 range was stored as a negative number, and is taken as 0 here.
  const s32 n = std::max(getValue(written), 0);
  const s32 v = getVerticesPerPrimitive();
  s32 unclipped = 0;
  {
    const video::SMappedConstBuffer mapping(mTransformFeedbackBuffer);
    const u8* data = static_cast<const u8*>(mapping.getData());
    // The GPU's count of primitives written may differ from the CPU's count
    // the buffer was sized with: never read beyond the records it holds.
    const u32 held = data ? mTransformFeedbackBuffer->getSize() / FEEDBACK_RECORD_BYTES : 0;
    // The division rounds down, so a partly held primitive is not read. With 30 records held and 3
    // vertices each, a reported 12 primitives are cut to 10.
    const u32 primitives = v > 0 ? std::min<u32>(u32(n), held / u32(v)) : 0;
    for (u32 p = 0; p < primitives; ++p) {
      bool any = false;
      for (s32 k = 0; k < v; ++k) {
        SFeedbackRecord record;
        std::memcpy(&record, data + (size_t(p) * size_t(v) + size_t(k)) * FEEDBACK_RECORD_BYTES, sizeof(record));
        any = any || isUnclipped(record);
      }
      // One passing vertex is enough for the whole primitive to count: a triangle with a single
      // unclipped corner adds 3.
      if (any) unclipped += v;
    }
  }
  setValue(enable, 1);
  setValue(mAnalyzer->registerCounter("tfb_vertex_written"), v * n);
  setValue(mAnalyzer->registerCounter("tfb_vertex_unclipped"), unclipped);
}

}  // namespace orvane::debugger
