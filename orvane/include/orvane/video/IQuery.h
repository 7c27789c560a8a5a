// A hardware query (samples passed, primitives written, elapsed time...)
// made by the concrete driver.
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

 private:
  u8 mType;
};

using IQueryPtr = boost::intrusive_ptr<IQuery>;

}  // namespace orvane::video
