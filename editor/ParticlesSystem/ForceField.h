// Force fields: attraction to a point, gravity, rotation about a pivot and
// spin of the sprite, each acting inside a window of the particle's life
// (start <= age / life time <= end) and written as attributes and as a
// binary body.
#pragma once

#include <cstdint>

#include <boost/intrusive_ptr.hpp>

#include "ParticlesSystem/Particle.h"
#include "orvane/core/vector3d.h"
#include "orvane/io/CAttributes.h"
#include "orvane/io/IAttributeExchangingObject.h"

class CMemoryStream;

namespace cindel {

class IEmitterView;

// The force-field codes of the emitter's "ForceField" attribute and binary record.
enum EForceFieldType { EFF_ATTRACTION = 1, EFF_GRAVITY = 2, EFF_ROTATION = 3, EFF_SPIN = 4 };

class IForceField : public orvane::io::IAttributeExchangingObject {
 public:
  using IAttributeExchangingObject::deserializeAttributes;
  using IAttributeExchangingObject::serializeAttributes;
  using CAttributesPtr = boost::intrusive_ptr<orvane::io::CAttributes>;

  virtual int getType() const = 0;
  // Prepares a particle that has just been emitted.
  virtual void initParticle(SParticle& particle) = 0;
  // Applies the field over the whole life of a new particle at once.
  virtual void applyLifetime(SParticle& particle) = 0;
  // One step of dt seconds at the life fraction t; nothing when disabled.
  virtual void apply(float dt, float t, SParticle& particle) = 0;
  virtual void setEnabled(bool enabled) { m_enabled = enabled; }
  virtual bool isEnabled() const { return m_enabled; }
  virtual float getStartTime() const { return 0.0f; }
  virtual float getEndTime() const { return 1.0f; }
  virtual void scale(double factor, unsigned parts) {
    (void)factor;
    (void)parts;
  }
  virtual void serializeAttributes(const CAttributesPtr& out) const { (void)out; }
  // Reads by position from `index`; returns the index after the last read.
  virtual int32_t deserializeAttributes(int32_t index, const CAttributesPtr& in) {
    (void)index;
    (void)in;
    return 0;
  }
  virtual void serialize(CMemoryStream& out) const = 0;
  // False when the body was short or held values that are not finite (read as 0).
  virtual bool deserialize(CMemoryStream& in) = 0;

 protected:
  // Both bounds count; a window with start > end holds nothing.
  static bool inWindow(float t, float start, float end) { return start <= t && t <= end; }

  bool m_enabled = true;
};

using IForceFieldPtr = boost::intrusive_ptr<IForceField>;

class CFFAttraction : public IForceField {
 public:
  CFFAttraction(const orvane::core::vector3df& point, float speed, bool attract, bool affectX, bool affectY,
                bool affectZ);
  int getType() const override { return EFF_ATTRACTION; }
  void initParticle(SParticle& particle) override { (void)particle; }
  void applyLifetime(SParticle& particle) override { (void)particle; }
  void apply(float dt, float t, SParticle& particle) override;
  float getStartTime() const override { return m_start; }
  float getEndTime() const override { return m_end; }
  void scale(double factor, unsigned parts) override;
  void serializeAttributes(const CAttributesPtr& out) const override;
  int32_t deserializeAttributes(int32_t index, const CAttributesPtr& in) override;
  void serialize(CMemoryStream& out) const override;
  bool deserialize(CMemoryStream& in) override;

  virtual void setPoint(const orvane::core::vector3df& point) { m_point = point; }
  virtual void setSpeed(float speed) { m_speed = speed; }
  virtual void setAttract(bool attract) { m_attract = attract; }
  virtual void setAffectX(bool affect) { m_affectX = affect; }
  virtual void setAffectY(bool affect) { m_affectY = affect; }
  virtual void setAffectZ(bool affect) { m_affectZ = affect; }
  // Each keeps start <= end by moving the other bound.
  virtual void setStartTime(float start);
  virtual void setEndTime(float end);
  virtual const orvane::core::vector3df& getPoint() const { return m_point; }
  virtual float getSpeed() const { return m_speed; }
  virtual bool getAttract() const { return m_attract; }
  virtual bool getAffectX() const { return m_affectX; }
  virtual bool getAffectY() const { return m_affectY; }
  virtual bool getAffectZ() const { return m_affectZ; }

 private:
  orvane::core::vector3df m_point;
  float m_speed;
  bool m_attract;
  bool m_affectX;
  bool m_affectY;
  bool m_affectZ;
  float m_start = 0.0f;
  float m_end = 1.0f;
};

class CFFGravity : public IForceField {
 public:
  CFFGravity(const orvane::core::vector3df& gravity, float start, float end)
      : m_gravity(gravity), m_start(start), m_end(end) {}
  int getType() const override { return EFF_GRAVITY; }
  void initParticle(SParticle& particle) override { (void)particle; }
  // Steps of 0.03 s over the life; a life beyond 300 s takes 10,000 longer
  // steps instead.
  void applyLifetime(SParticle& particle) override;
  // Inline: a particle step calls it directly when the field is a gravity.
  void apply(float dt, float t, SParticle& particle) override {
    if (!m_enabled || !inWindow(t, m_start, m_end)) return;
    particle.velocity += m_gravity * dt;
  }
  float getStartTime() const override { return m_start; }
  float getEndTime() const override { return m_end; }
  void scale(double factor, unsigned parts) override;
  void serializeAttributes(const CAttributesPtr& out) const override;
  int32_t deserializeAttributes(int32_t index, const CAttributesPtr& in) override;
  void serialize(CMemoryStream& out) const override;
  bool deserialize(CMemoryStream& in) override;

  virtual void setStartTime(float start) { m_start = start; }
  virtual void setEndTime(float end) { m_end = end; }
  virtual void setGravity(const orvane::core::vector3df& gravity) { m_gravity = gravity; }
  virtual const orvane::core::vector3df& getGravity() const { return m_gravity; }

 private:
  orvane::core::vector3df m_gravity;
  float m_start;
  float m_end;
};

class CFFRotation : public IForceField {
 public:
  // The emitter is not counted: the field must not outlive it.
  CFFRotation(IEmitterView* emitter, const orvane::core::vector3df& minSpeed, const orvane::core::vector3df& maxSpeed,
              const orvane::core::vector3df& pivot, float start, float end)
      : m_emitter(emitter), m_pivot(pivot), m_minSpeed(minSpeed), m_maxSpeed(maxSpeed), m_start(start), m_end(end) {}
  int getType() const override { return EFF_ROTATION; }
  void initParticle(SParticle& particle) override;
  void applyLifetime(SParticle& particle) override { initParticle(particle); }
  void apply(float dt, float t, SParticle& particle) override;
  float getStartTime() const override { return m_start; }
  float getEndTime() const override { return m_end; }
  void serializeAttributes(const CAttributesPtr& out) const override;
  int32_t deserializeAttributes(int32_t index, const CAttributesPtr& in) override;
  void serialize(CMemoryStream& out) const override;
  bool deserialize(CMemoryStream& in) override;

  virtual void setPivotPoint(const orvane::core::vector3df& pivot) { m_pivot = pivot; }
  virtual void setMinSpeed(const orvane::core::vector3df& speed) { m_minSpeed = speed; }
  virtual void setMaxSpeed(const orvane::core::vector3df& speed) { m_maxSpeed = speed; }
  virtual void setStartTime(float start) { m_start = start; }
  virtual void setEndTime(float end) { m_end = end; }
  virtual const orvane::core::vector3df& getPivotPoint() const { return m_pivot; }
  virtual const orvane::core::vector3df& getMinSpeed() const { return m_minSpeed; }
  virtual const orvane::core::vector3df& getMaxSpeed() const { return m_maxSpeed; }

 private:
  IEmitterView* m_emitter;
  orvane::core::vector3df m_pivot;
  orvane::core::vector3df m_minSpeed;
  orvane::core::vector3df m_maxSpeed;
  float m_start;
  float m_end;
};

class CFFSpin : public IForceField {
 public:
  // Degrees per second.
  CFFSpin(int32_t minSpin, int32_t maxSpin, float start, float end)
      : m_minSpin(minSpin), m_maxSpin(maxSpin), m_start(start), m_end(end) {}
  int getType() const override { return EFF_SPIN; }
  void initParticle(SParticle& particle) override;
  void applyLifetime(SParticle& particle) override;
  // Inline: a particle step calls it directly when the field is a spin.
  void apply(float dt, float t, SParticle& particle) override {
    if (!m_enabled || !inWindow(t, m_start, m_end)) return;
    particle.spinAngle += particle.spinSpeed * dt;
  }
  float getStartTime() const override { return m_start; }
  float getEndTime() const override { return m_end; }
  void serializeAttributes(const CAttributesPtr& out) const override;
  int32_t deserializeAttributes(int32_t index, const CAttributesPtr& in) override;
  void serialize(CMemoryStream& out) const override;
  bool deserialize(CMemoryStream& in) override;

  virtual void setMinSpin(int32_t spin) { m_minSpin = spin; }
  virtual void setMaxSpin(int32_t spin) { m_maxSpin = spin; }
  virtual void setStartTime(float start) { m_start = start; }
  virtual void setEndTime(float end) { m_end = end; }
  virtual int32_t getMinSpin() const { return m_minSpin; }
  virtual int32_t getMaxSpin() const { return m_maxSpin; }

 private:
  // The drawn spin speed in radians per second.
  float drawSpinSpeed() const;

  int32_t m_minSpin;
  int32_t m_maxSpin;
  float m_start;
  float m_end;
};

// A life fraction as the stored percentage: start x 100 truncated toward zero.
int32_t LifePercent(float fraction);

}  // namespace cindel
