// A hardware query (samples passed, primitives written, elapsed time...)
// made by the concrete driver, and a fence that tells when the GPU has passed
// a point of the command stream.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

enum E_QUERY_TYPE : u8 {
  EQT_SAMPLES_PASSED = 0,
  EQT_ANY_SAMPLES_PASSED = 1,
  EQT_ANY_SAMPLES_PASSED_CONSERVATIVE = 2,
  EQT_EMITTED_VERTEX = 3,
  EQT_PRIMITIVES_WRITTEN = 4,
  EQT_ELAPSED_SERVER_TIME = 5,
  EQT_COUNT = 6,
};

// "Samples Passed" ... "Elapsed server time"; "unknown" otherwise (255 included).
const char* getQueryTypeName(u8 type);

// What a counted GPU object is, for code that holds either.
enum E_GPU_SYNC_KIND : u8 {
  EGSK_QUERY = 0,
  EGSK_FENCE = 1,
};

class IQuery : public IReferenceCounted {
 public:
  explicit IQuery(u8 type) : mType(type) {}
  u8 getType() const { return mType; }
  u8 getKind() const { return mKind; }

  // The counted value, waiting for the GPU until it is known. A driver that
  // draws nothing counts nothing: 0, always available.
  virtual u32 getResult() { return 0; }
  virtual bool isResultAvailable() { return true; }

  // Where the query is for a reader that collects results later: 0 never
  // begun, 1 begun and pending, 2 available, 3 fetched into the cache.
  enum E_STATE : u8 { EQS_NEW = 0, EQS_PENDING = 1, EQS_AVAILABLE = 2, EQS_CACHED = 3 };
  u8 getState() const { return mState; }
  void setState(u8 state) { mState = state; }
  u32 getCachedResult() const { return mCachedResult; }
  void setCachedResult(u32 result) { mCachedResult = result; }

 private:
  u8 mType;
  u8 mKind = EGSK_QUERY;
  u8 mState = EQS_NEW;
  u32 mCachedResult = 0;
};

using IQueryPtr = boost::intrusive_ptr<IQuery>;

class IFence : public IReferenceCounted {
 public:
  // The value is the creator's own; the fence only keeps it.
  explicit IFence(u8 value = 0) : mValue(value) {}
  u8 getValue() const { return mValue; }
  u8 getKind() const { return mKind; }

  // True once the GPU has passed the fence (the fence is then spent until it
  // is inserted again); false when the timeout (nanoseconds, 0 only asks)
  // ran out first, the fence staying armed.
  virtual bool wait(u64 timeoutNanoseconds) = 0;

 private:
  u8 mValue;
  u8 mKind = EGSK_FENCE;
};

using IFencePtr = boost::intrusive_ptr<IFence>;

}  // namespace orvane::video
