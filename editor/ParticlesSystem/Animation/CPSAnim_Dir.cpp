// The direction animation's keys, evaluation and integration.
#include "ParticlesSystem/Animation/CPSAnim_Dir.h"

namespace cindel {

namespace {
// Beyond this the integration would take a step per 30 ms of a very long
// life; it takes longer steps instead.
constexpr int32_t kMaxIntegrationSteps = 10000;
}  // namespace

void CPSAnim_Dir::getKeyFrame(int32_t key, float& time, float& x, float& y, float& z) const {
  if (!hasKey(key)) return;
  time = m_times[key];
  x = valueOf(key)[0];
  y = valueOf(key)[1];
  z = valueOf(key)[2];
}

// Values set on keys 0 and 1 are kept and reach the attribute form, but evaluation uses the start
// velocity for them.
void CPSAnim_Dir::setKeyFrame(int32_t key, float time, float x, float y, float z) {
  if (!hasKey(key)) return;
  m_times[key] = time;
  valueOf(key)[0] = x;
  valueOf(key)[1] = y;
  valueOf(key)[2] = z;
}

// Sums the velocity at the start of each step times the step's length, so t = 1 itself is never
// sampled. With 0 or fewer steps the loop does not run and the result is zero.
void CPSAnim_Dir::integrate(orvane::core::vector3df& out, int32_t steps, const orvane::core::vector3df& start) const {
  orvane::core::vector3df sum;
  const int32_t taken = steps > kMaxIntegrationSteps ? kMaxIntegrationSteps : steps;
  // 15,000 steps become 10,000 of 45 ms. The product is a float before the division, so no
  // fraction is lost.
  const float milliseconds = steps > kMaxIntegrationSteps ? 30.0f * steps / taken : 30.0f;
  for (int32_t i = 0; i < taken; ++i) {
    orvane::core::vector3df velocity;
    evaluate(static_cast<float>(i) / taken, velocity, start);
    sum += velocity * milliseconds;
  }
  // Written only after the loop, as each pass still reads start, which may be the same object as
  // out.
  out = sum;
}

// Written unscaled, whereas the binary form multiplies by the units factor.
void CPSAnim_Dir::addValueAttribute(orvane::io::CAttributes& out, const float* value) const {
  out.addVector3d("KFValue", orvane::core::vector3df(value[0], value[1], value[2]));
}

void CPSAnim_Dir::readValueAttribute(const orvane::io::CAttributes& in, int32_t index, float* value) const {
  const orvane::core::vector3df v = in.getAttributeAsVector3d(index);
  value[0] = v.X;
  value[1] = v.Y;
  value[2] = v.Z;
}

}  // namespace cindel
