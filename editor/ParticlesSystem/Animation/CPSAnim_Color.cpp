// The colour animation's keys and evaluation.
#include "ParticlesSystem/Animation/CPSAnim_Color.h"

namespace cindel {

// Gives what the key holds, also for keys 0 and 1, whose colour evaluation replaces with the start
// colour.
void CPSAnim_Color::getKeyFrame(int32_t key, float& time, float& red, float& green, float& blue, float& alpha) const {
  if (!hasKey(key)) return;
  const float* v = valueOf(key);
  time = m_times[key];
  red = v[0];
  green = v[1];
  blue = v[2];
  alpha = v[3];
}

// The time is stored as given, neither clamped nor sorted. segmentAt scans back from the last key,
// so times must ascend: with 0, 0, 0.8, 0.5, t = 0.6 stops at key 3 and key 2 is passed over.
void CPSAnim_Color::setKeyFrame(int32_t key, float time, float red, float green, float blue, float alpha) {
  if (!hasKey(key)) return;
  float* v = valueOf(key);
  m_times[key] = time;
  v[0] = red;
  v[1] = green;
  v[2] = blue;
  v[3] = alpha;
}

void CPSAnim_Color::addValueAttribute(orvane::io::CAttributes& out, const float* value) const {
  out.addVector4d("KFValue", orvane::core::vector4df(value[0], value[1], value[2], value[3]));
}

// Fills the key's four floats in place; deserializeAttributes then turns those that are not finite
// into 0.
void CPSAnim_Color::readValueAttribute(const orvane::io::CAttributes& in, int32_t index, float* value) const {
  const orvane::core::vector4df v = in.getAttributeAsVector4d(index);
  value[0] = v.X;
  value[1] = v.Y;
  value[2] = v.Z;
  value[3] = v.W;
}

}  // namespace cindel
