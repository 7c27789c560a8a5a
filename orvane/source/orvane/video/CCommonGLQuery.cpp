// OpenGL queries (samples passed, primitives, elapsed time), each owning one
// query name, and fences over sync objects or the NV and APPLE fences.
#include "CCommonGLQuery.h"

namespace orvane::video {

namespace {

// The entries are indexed by query type, so their order has to follow the type values: type 3
// reads GL_PRIMITIVES_GENERATED.
constexpr GLenum QUERY_TARGETS[EQT_COUNT] = {GL_SAMPLES_PASSED,
                                             GL_ANY_SAMPLES_PASSED,
                                             GL_ANY_SAMPLES_PASSED_CONSERVATIVE,
                                             GL_PRIMITIVES_GENERATED,
                                             GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN,
                                             GL_TIME_ELAPSED};
constexpr u32 FENCE_FEATURE = 59;

// A type past the table falls back to the first target instead of reading beyond the array.
GLenum queryTarget(u8 type) { return type < EQT_COUNT ? QUERY_TARGETS[type] : QUERY_TARGETS[0]; }

}  // namespace

bool CCommonGLDriver::createQueryImpl(IQueryPtr& out, u8 type) {
  TBX_ASSERT_MSG(queryFeature(EVDF_HARDWARE_QUERIES), "hardware queries not supported");
  // The feature flags of the query types are consecutive, so type 5 is looked up as
  // EVDF_QUERY_TYPE0 + 5.
  TBX_ASSERT_MSG(type < EQT_COUNT && queryFeature(EVDF_QUERY_TYPE0 + type), "query type %u not supported", type);
  out = new CQuery(this, type);
  return true;
}

void CCommonGLDriver::beginQueryImpl(IQuery* query) {
  TBX_ASSERT_MSG(query, "beginQuery without a query");
  // The cast yields null for a query of another class, and the call then does nothing, as it does
  // where the entry point is not loaded.
  auto* gl = dynamic_cast<CQuery*>(query);
  if (!gl || !mFunctions.pGlBeginQuery) return;
  mFunctions.pGlBeginQuery(queryTarget(gl->getType()), gl->getName());
  assertGLContext();
}

void CCommonGLDriver::endQueryImpl(IQuery* query) {
  TBX_ASSERT_MSG(query, "endQuery without a query");
  auto* gl = dynamic_cast<CQuery*>(query);
  if (!gl || !mFunctions.pGlEndQuery) return;
  // OpenGL ends a query by target, not by name, so this closes whichever query is active on that
  // target. Begin and end must therefore be paired by type.
  mFunctions.pGlEndQuery(queryTarget(gl->getType()));
  assertGLContext();
}

bool CCommonGLDriver::createFence(IFencePtr& out) {
  TBX_ASSERT_MSG(queryFeature(FENCE_FEATURE), "fences not supported");
  // The new fence is not armed yet; insertFence puts it into the command stream.
  out = new CFence(this);
  return true;
}

void CCommonGLDriver::insertFence(IFence* fence) {
  auto* gl = dynamic_cast<CFence*>(fence);
  TBX_ASSERT_MSG(gl, "insertFence without a fence of this driver");
  if (gl) gl->insert();
}

}  // namespace orvane::video
