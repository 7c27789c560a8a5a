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

class IQuery : public IReferenceCounted {
 public:
  explicit IQuery(u8 type) : mType(type) {}
  u8 getType() const { return mType; }

  // The counted value, waiting for the GPU until it is known. A driver that
  // draws nothing counts nothing: 0, always available.
  virtual u32 getResult() { return 0; }
  virtual bool isResultAvailable() { return true; }

 private:
  u8 mType;
};

using IQueryPtr = boost::intrusive_ptr<IQuery>;

class IFence : public IReferenceCounted {
 public:
  // True once the GPU has passed the fence (the fence is then spent until it
  // is inserted again); false when the timeout (nanoseconds, 0 only asks)
  // ran out first, the fence staying armed.
  virtual bool wait(u64 timeoutNanoseconds) = 0;
};

using IFencePtr = boost::intrusive_ptr<IFence>;

}  // namespace orvane::video
