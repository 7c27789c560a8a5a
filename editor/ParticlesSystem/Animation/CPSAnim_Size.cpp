// The size animation's keys and evaluation.
#include "ParticlesSystem/Animation/CPSAnim_Size.h"

namespace cindel {

void CPSAnim_Size::getKeyFrame(int32_t key, float& time, float& width, float& height) const {
  if (!hasKey(key)) return;
  time = m_times[key];
  width = valueOf(key)[0];
  height = valueOf(key)[1];
}

// Two keys may share a time to make a jump: with keys 2 and 3 both at 0.5, t = 0.5 gives key 3's
// size.
void CPSAnim_Size::setKeyFrame(int32_t key, float time, float width, float height) {
  if (!hasKey(key)) return;
  m_times[key] = time;
  valueOf(key)[0] = width;
  valueOf(key)[1] = height;
}

void CPSAnim_Size::addValueAttribute(orvane::io::CAttributes& out, const float* value) const {
  out.addVector2d("KFValue", orvane::core::vector2df(value[0], value[1]));
}

// The index is that of the value itself: deserializeAttributes has already read the key's time
// from the attribute before it.
void CPSAnim_Size::readValueAttribute(const orvane::io::CAttributes& in, int32_t index, float* value) const {
  const orvane::core::vector2df v = in.getAttributeAsVector2d(index);
  value[0] = v.X;
  value[1] = v.Y;
}

}  // namespace cindel
