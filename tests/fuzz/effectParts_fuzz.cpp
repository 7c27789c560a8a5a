// libFuzzer target for the binary bodies of the particle-effect model: the
// first byte picks the data version (0x00020006 to 0x00020015), the second
// the file's axis flags (Z up, centimetres); the rest is read by every
// shape, force field, keyframe track and the influences. No reader may read
// past the data, allocate without limit or hold a value that is not finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "IO/MemoryStream.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/Animation/CPSAnim_CSInfluences.h"
#include "ParticlesSystem/Animation/CPSAnim_Color.h"
#include "ParticlesSystem/Animation/CPSAnim_Dir.h"
#include "ParticlesSystem/Animation/CPSAnim_Size.h"
#include "ParticlesSystem/EmitterShape.h"
#include "ParticlesSystem/ForceField.h"
#include "ParticlesSystem/Particle.h"

namespace {

using orvane::core::vector3df;

// One instance serves the whole run. Its version and both axis flags are set again for each input
// that passes the size check, before any reader runs, so none of these three carries over from the
// input before.
CEffectsManagerCQE* manager = nullptr;

void Check(bool finite) {
  if (!finite) std::abort();
}
// std::isfinite yields a bool, so this call picks the bool overload above and does not recurse.
void Check(float v) { Check(std::isfinite(v)); }
void Check(const vector3df& v) {
  Check(v.X);
  Check(v.Y);
  Check(v.Z);
}

// A stream over the body bytes, which the stream only reads.
template <class Read>
void ReadBody(const uint8_t* body, size_t size, Read read) {
  CMemoryStream stream(const_cast<uint8_t*>(body), static_cast<int>(size), false);
  read(stream);
  // Leaving bytes unread is fine, and so is stopping exactly at the end; only a position beyond
  // the size aborts.
  if (stream.GetPosition() > static_cast<int>(size)) std::abort();
}

void Shape(const uint8_t* body, size_t size, cindel::IEmitterShape* raw) {
  cindel::IEmitterShapePtr shape(raw);
  ReadBody(body, size, [&](CMemoryStream& stream) { shape->deserialize(stream); });
  CMemoryStream written(64);
  shape->serialize(written);
  // Treats the written shape as a plain run of 4-byte floats, so a field of another type could
  // fail here: an integer -1, for one, has the bits of a NaN. A tail under four bytes is skipped;
  // 10 bytes would be checked at offsets 0 and 4 only.
  for (int at = 0; at + 4 <= written.GetSize(); at += 4) {
    float v;
    std::memcpy(&v, written.GetBuffer() + at, 4);
    Check(v);
  }
  vector3df position;
  // Called for its own faults on the values just read; the position it gives is not checked.
  shape->generatePosition(position);
}

void Field(const uint8_t* body, size_t size, cindel::IForceField* raw) {
  cindel::IForceFieldPtr field(raw);
  ReadBody(body, size, [&](CMemoryStream& stream) { field->deserialize(stream); });
  Check(field->getStartTime());
  Check(field->getEndTime());
  cindel::SParticle particle;
  particle.lifeTime = 1.0f;
  field->initParticle(particle);
  field->apply(0.016f, 0.5f, particle);
  CMemoryStream written(64);
  field->serialize(written);
}

// The key check comes from the caller because getKeyFrame has a different number of outputs in
// each track type.
template <class Track, class Check3>
void TrackBody(const uint8_t* body, size_t size, Check3 checkKey) {
  Track track;
  ReadBody(body, size, [&](CMemoryStream& stream) { track.deserialize(stream); });
  for (int32_t key = 0; key < track.getNumKeyFrames(); ++key) checkKey(track, key);
  CMemoryStream written(64);
  track.serialize(written);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  manager = new CEffectsManagerCQE();
  // The handler can be a lambda without captures, as atexit requires, because manager has
  // namespace scope.
  std::atexit([] {
    delete manager;
    manager = nullptr;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Two bytes are the least that hold both selectors, and leave an empty body. The upper limit of
  // 65536 also keeps the casts of the size to int exact.
  if (size < 2 || size > (1u << 16)) return 0;
  // The remainder wraps the byte into 16 versions: 0x0F gives 0x00020015, and 0x10 starts again at
  // 0x00020006.
  manager->SetVersion(0x00020006 + data[0] % 16);
  manager->FileZUp = (data[1] & 1) != 0;
  manager->FileInCm = (data[1] & 2) != 0;
  const uint8_t* body = data + 2;
  const size_t bodySize = size - 2;

  // Each reader gets its own stream from the first body byte, so how much one consumes does not
  // shift the next.
  Shape(body, bodySize, new cindel::CEmitter_Point(vector3df()));
  Shape(body, bodySize, new cindel::CEmitter_Box(orvane::core::aabbox3df(vector3df())));
  Shape(body, bodySize, new cindel::CEmitter_Sphere(vector3df()));
  Shape(body, bodySize, new cindel::CEmitter_Disc(vector3df()));
  Shape(body, bodySize, new cindel::CEmitter_Cylinder(vector3df()));

  Field(body, bodySize, new cindel::CFFAttraction(vector3df(), 1, true, true, true, true));
  Field(body, bodySize, new cindel::CFFGravity(vector3df(0, 0, -0.03f), 0, 1));
  Field(body, bodySize, new cindel::CFFRotation(nullptr, vector3df(5, 5, 5), vector3df(5, 5, 5), vector3df(), 0, 1));
  Field(body, bodySize, new cindel::CFFSpin(0, 360, 0, 1));

  TrackBody<cindel::CPSAnim_Color>(body, bodySize, [](const cindel::CPSAnim_Color& track, int32_t key) {
    float time, r, g, b, a;
    track.getKeyFrame(key, time, r, g, b, a);
    Check(time);
    Check(r);
    Check(g);
    Check(b);
    Check(a);
  });
  TrackBody<cindel::CPSAnim_Size>(body, bodySize, [](const cindel::CPSAnim_Size& track, int32_t key) {
    float time, w, h;
    track.getKeyFrame(key, time, w, h);
    Check(time);
    Check(w);
    Check(h);
  });
  TrackBody<cindel::CPSAnim_Dir>(body, bodySize, [](const cindel::CPSAnim_Dir& track, int32_t key) {
    float time, x, y, z;
    track.getKeyFrame(key, time, x, y, z);
    Check(vector3df(x, y, z));
    Check(time);
  });
  cindel::CPSAnim_CSInfluences influences;
  ReadBody(body, bodySize, [&](CMemoryStream& stream) { influences.deserialize(stream); });
  for (int32_t channel = 0; channel < cindel::CPSAnim_CSInfluences::CHANNEL_COUNT; ++channel) {
    // The key count is asked for per channel, since channels may differ in length.
    for (int32_t key = 0; key < influences.getNumKeys(channel); ++key) {
      Check(influences.getKeyTime(channel, key));
      Check(influences.getLocalWeight(channel, key));
    }
  }
  float weight = 0.0f;
  influences.evaluate(0.5f, &weight, nullptr, nullptr);
  return 0;
}
