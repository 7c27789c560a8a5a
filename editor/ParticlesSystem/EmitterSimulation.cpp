// The emitter's per-frame step: timing of the system lifetime, start delay
// and restart, emission of new particles, their update and removal, and the
// bounding box that follows them; forwards and with time reversed.
#include <algorithm>
#include <cmath>

#include "ParticlesSystem/EmitterInstance.h"
#include "orvane/core/quaternion.h"
#include "orvane/os.h"
#include "tbx/core/msRandom.h"
#include "tbx/debugger/profiler.h"

namespace cindel {

// One switch for the whole program: onAnimate reads it on each visible step, so changing it turns
// all emitters at once, with the particles they already hold.
bool g_ReverseTime = false;

namespace {

constexpr float kSimulationDegreesToRadians = 3.14159265358979f / 180.0f;
// Steps of the direction track's path per second of a reversed particle's
// life, and the most one particle takes.
constexpr float kPathStepSeconds = 0.03f;
// At 0.03 seconds a step this covers a life of about 122.9 seconds. Longer lives get longer steps,
// which keeps the work per particle bounded.
constexpr int kMostPathSteps = 4096;

// r mod n with the dividend's sign, n not 0: 0 .. |n|-1.
int64_t RandomBelow(int64_t n) { return static_cast<int64_t>(orvane::os::random()) % n; }

// An unsigned range drawn from min .. max-1; min when max is not above it.
uint32_t DrawUnsignedRange(uint32_t min, uint32_t max) {
  // Also keeps the subtraction below from wrapping and the remainder from dividing by zero.
  if (max <= min) return min;
  // With 10 and 15, r = 23 gives 10 + 23 % 5 = 13. The maximum itself is never drawn.
  return min + static_cast<uint32_t>(static_cast<uint32_t>(orvane::os::random()) % (max - min));
}

// Rotates the pair by a whole number of degrees. For a maximum of 30 the spread is 60, so r = 75
// gives 15 - 30 = -15 degrees; the range runs from -30 to 29. A maximum of 0 uses up no random
// number.
void TurnRandomlyInPlane(float& a, float& b, int32_t maxDegrees) {
  if (maxDegrees == 0) return;
  const int64_t spread = 2 * static_cast<int64_t>(maxDegrees);
  const float angle = static_cast<float>(RandomBelow(spread) - maxDegrees) * kSimulationDegreesToRadians;
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  // Both results are worked out before either is stored, because the second still needs the old a.
  const float na = a * c - b * s;
  const float nb = a * s + b * c;
  a = na;
  b = nb;
}

// dt in whole milliseconds, truncated, held within 32 bits.
int32_t StepMilliseconds(float dt) {
  // A step of 0.0166 seconds counts as 16 ms. The clamp comes before the cast because converting a
  // double outside the integer's range is undefined.
  const double ms = std::trunc(static_cast<double>(dt) * 1000.0);
  return static_cast<int32_t>(std::clamp(ms, -2147483648.0, 2147483647.0));
}

}  // namespace

// Takes time as the length of the step in milliseconds, so 16 becomes a dt of 0.016 seconds. The
// transformation and the last time are updated before the visibility test, so they stay current
// for a hidden emitter while its particles stand still.
void CEmitterInstance::onAnimate(float time) {
  tbx::debugger::ProfilerScope scope("CEmitterInstance::onAnimate", nullptr, tbx::debugger::DefaultCategory());
  refreshAbsoluteTransformation();
  m_lastAnimateTime = time;
  const float dt = time * 0.001f;
  if (!isTrulyVisible()) return;
  ISceneNode::onAnimate(time);
  if (g_ReverseTime) {
    doParticleSystemReversed(dt);
  } else {
    doParticleSystem(dt);
  }
}

bool CEmitterInstance::isTimedOut() const {
  // A bound of -1 on either side means the system has no time limit. An age equal to the lifetime
  // still counts as running.
  return m_sysMinLifeTime != -1 && m_sysMaxLifeTime != -1 && m_systemAge > m_systemLifeTime;
}

// Decides whether this step may emit. The step that completes the start delay still belongs to it:
// with a delay of 100 and steps of 40 ms, three steps are held back and the fourth emits. After a
// timeout the answer is false even when restart is called, so emission resumes on a later step at
// the earliest.
bool CEmitterInstance::advanceTimers(int32_t dtMs, bool running, bool& inDelay) {
  inDelay = false;
  if (m_startDelayTimer < m_startDelay) {
    m_startDelayTimer += dtMs;
    inDelay = true;
  }
  if (inDelay || !isTimedOut()) return running;
  if (m_restartTimeMin != -1 && m_restartTimeMax != -1 && running) {
    m_restartTimer += static_cast<uint32_t>(dtMs);
    if (m_restartTimer > m_restartWait) restart(false);
  }
  return false;
}

void CEmitterInstance::finishStep(int32_t dtMs, bool inDelay, bool mayEmit) {
  raiseFlags(orvane::scene::ESNF_BOX_DIRTY);
  if (m_globalParticles) {
    orvane::core::matrix4 inverse;
    // Global particles were bounded in world space, while the node's box is kept in its own space.
    // When the matrix has no inverse the box stays as it was.
    if (getAbsoluteTransformation().getInverse(inverse)) inverse.transformBoxEx(m_boundingBox);
  }
  // Only steps that may emit age the system, so after a timeout the age stands still and the
  // emitter remains timed out until it is restarted.
  if (!inDelay && mayEmit) m_systemAge += static_cast<uint32_t>(dtMs);
  // Stored last because placeAlongPath needs the previous step's position during emission. It must
  // use the same space as the current position there.
  m_lastPosition = m_globalParticles ? getAbsolutePosition() : getPosition();
}

// Starts the box as a single point at the emitter, in the space the particles use, so it encloses
// the emitter even without particles.
void CEmitterInstance::resetBoundingBox() {
  m_boundingBox.reset(m_globalParticles ? getAbsoluteTransformation().getTranslation()
                                        : orvane::core::vector3df(0.0f, 0.0f, 0.0f));
  m_boundingBoxEmpty = false;
}

void CEmitterInstance::doParticleSystem(float dt) {
  if (std::fabs(dt) <= 1e-6f || !std::isfinite(dt)) return;
  const int32_t dtMs = StepMilliseconds(dt);
  tbx::debugger::ProfilerScope scope("PS:doParticleSystem", nullptr, tbx::debugger::DefaultCategory());
  // Leaving before the timers means that a pause stops delay, age and particles alike.
  if (m_paused) return;

  bool inDelay = false;
  const bool mayEmit = advanceTimers(dtMs, m_emitting, inDelay);
  // Emission comes before stepping, so new particles already move within this step.
  if (m_shape && isTrulyVisible() && mayEmit && !inDelay) emitParticles(dt, m_particles);

  // One pass steps, removes and bounds the particles. What a step reads of
  // this emitter is gathered once; the box is rebuilt from the survivors, so
  // the steps do not grow it.
  resetBoundingBox();
  SParticleStepSources sources = SParticleStepSources::Of(this);
  sources.bounds = nullptr;
  StepParticles(m_particles, dt, sources, this, m_boundingBox);
  if (m_particles.getCount() == 0 && m_attachedNode) {
    m_attachedNode->setVisible(false);
    enableAttachedAnimators(true, false);
  }
  finishStep(dtMs, inDelay, mayEmit);
}

void CEmitterInstance::doParticleSystemReversed(float dt) {
  if (std::fabs(dt) <= 1e-6f || !std::isfinite(dt)) return;
  const int32_t dtMs = StepMilliseconds(dt);
  if (m_paused) return;

  bool inDelay = false;
  // Passes true where the forward step passes m_emitting, so that flag does not hold back emission
  // in reverse.
  const bool mayEmit = advanceTimers(dtMs, true, inDelay);
  if (m_shape && isTrulyVisible() && mayEmit && !inDelay) emitParticlesReversed(dt, m_particles);

  // What a step reads of this emitter, gathered once for its own particles.
  const SParticleStepSources sources = SParticleStepSources::Of(this);
  for (int i = 0; i < m_particles.getCount(); ++i) {
    SParticle& particle = m_particles[i];
    // The gathered values describe this emitter only; a particle that belongs to another one has
    // to look up its own.
    if (particle.emitter == this) {
      particle.update(-dt, sources);
    } else {
      particle.update(-dt);
    }
  }

  resetBoundingBox();
  for (int i = 0; i < m_particles.getCount();) {
    if (!m_particles[i].alive) {
      // The index stays put after a removal, so the particle now in this slot is tested too.
      m_particles.remove(i);
    } else {
      ++i;
    }
  }
  finishStep(dtMs, inDelay, mayEmit);
}

uint32_t CEmitterInstance::drawRate() {
  return DrawUnsignedRange(m_minParticlesPerSecond, m_maxParticlesPerSecond);
}

// Draws the starting values of one particle. It overwrites velocity, so it has to run before
// placeAlongPath turns that into world space. The order of the draws decides which random number
// each property receives.
void CEmitterInstance::setUpParticle(SParticle& particle, bool startSizesVary) {
  particle.width = particle.startWidth = m_particleWidth;
  particle.height = particle.startHeight = m_particleHeight;
  particle.spinAngle = 0.0f;

  particle.rotation = static_cast<float>(m_initialRotMin);
  const int64_t rotationRange = static_cast<int64_t>(m_initialRotMax) - m_initialRotMin;
  // Bounds of -30 and 30 give -30 to 29. The 64-bit range keeps the difference of two extreme
  // bounds from overflowing.
  if (rotationRange != 0) particle.rotation = static_cast<float>(m_initialRotMin + RandomBelow(rotationRange));

  if (m_sizeVariation != 0) {
    const int64_t spread = 2 * static_cast<int64_t>(m_sizeVariation);
    // One percentage serves both sides, which keeps the aspect ratio. A variation of 20 draws -20
    // to 19, and -20 turns a width of 10 into 8.
    const float v = static_cast<float>(RandomBelow(spread) - m_sizeVariation);
    particle.width = particle.width + v * particle.width / 100.0f;
    particle.height = particle.height + v * particle.height / 100.0f;
    if (startSizesVary) {
      particle.startWidth = particle.width;
      particle.startHeight = particle.height;
    }
  }

  orvane::core::vector3df direction = m_direction;
  // Each turn works on the result of the one before, so swapping them would change the spread of
  // directions.
  TurnRandomlyInPlane(direction.X, direction.Y, m_maxAngleDegXY);
  TurnRandomlyInPlane(direction.Y, direction.Z, m_maxAngleDegYZ);
  TurnRandomlyInPlane(direction.X, direction.Z, m_maxAngleDegXZ);
  particle.velocity = direction;

  particle.lifeTime = static_cast<float>(DrawUnsignedRange(m_minLifeTime, m_maxLifeTime)) * 0.001f;

  const float t = static_cast<float>(RandomBelow(100)) / 100.0f;
  particle.startColor = particle.color = m_minStartColor.blend(m_maxStartColor, t);

  // Variation only adds speed: 50 gives a factor between 1.00 and 1.49.
  if (m_speedVariation > 0) {
    const float f = static_cast<float>(static_cast<uint32_t>(orvane::os::random()) % m_speedVariation) / 100.0f;
    particle.velocity += particle.velocity * f;
  }
  particle.startVelocity = particle.velocity;
}

void CEmitterInstance::placeAlongPath(SParticle& particle, int index, int count) {
  if (m_globalParticles) {
    const orvane::core::matrix4& absolute = getAbsoluteTransformation();
    absolute.rotateVect(particle.velocity);
    absolute.transformVect(particle.position);
  }
  if (m_generateInterpPos) {
    const orvane::core::vector3df current = m_globalParticles ? getAbsolutePosition() : getPosition();
    // Spreads the particles over the way moved since the last step. After a move of 10 with a
    // count of 5, index 0 stays at the current place and index 4 goes back by 8.
    const float share = static_cast<float>(index) / static_cast<float>(count);
    particle.position -= (current - m_lastPosition) * share;
  }
}

int CEmitterInstance::emitParticles(float dt, CFpsParticleArray& particles) {
  m_emissionAccumulator += dt;
  const uint32_t rate = drawRate();
  if (rate == 0) {
    // Dropping the saved time prevents a burst once the rate rises again.
    m_emissionAccumulator = 0.0f;
    return 0;
  }
  const float period = 1.0f / static_cast<float>(rate);
  if (!(period < m_emissionAccumulator) && !m_firstEmissionPending) return 0;
  // Worked out wide and cut to the free places before it becomes a count, so
  // that a long pause cannot overflow it.
  const double wanted =
      m_firstEmissionPending ? 1.0 : static_cast<double>(m_emissionAccumulator) * static_cast<double>(rate) + 0.5;
  m_firstEmissionPending = false;
  // Keeps the part of a period not yet used. At a rate of 20 and 0.12 seconds saved, 2.4 + 0.5 is
  // cut to 2 particles and 0.02 seconds remain. Particles cut by the limit are not made up later.
  m_emissionAccumulator = std::fmod(m_emissionAccumulator, period);
  const int64_t limit = std::min<int64_t>(m_maxParticlesPerSecond, particles.getFreeCount());
  const int count = static_cast<int>(wanted >= static_cast<double>(limit) ? limit : std::max(0.0, std::trunc(wanted)));

  const orvane::core::matrix4& absolute = getAbsoluteTransformation();
  for (int i = 0; i < count; ++i) {
    SParticle& particle = *particles.add();
    particle.init(this);
    particle.age = 0.0f;
    for (const IForceFieldPtr& field : m_forceFields) field->initParticle(particle);
    m_shape->generatePosition(particle.position);
    particle.velocity = m_direction;
    particle.spawnPosition = particle.position;
    // The unit vector serves only the spawn direction and rotation; setUpParticle then starts
    // again from m_direction at its full length.
    particle.velocity.normalize();
    particle.spawnDirection = particle.velocity;
    if (!m_globalParticles) {
      absolute.transformVect(particle.spawnPosition);
      absolute.rotateVect(particle.spawnDirection);
    }
    orvane::core::quaternion turn;
    turn.rotationFromTo(particle.velocity, particle.spawnDirection);
    particle.spawnRotation = turn.getMatrix();
    setUpParticle(particle, true);
    placeAlongPath(particle, i, count);
    particle.uvSet = tbx::MsRand() % getTextureCoordinatesSets();
  }
  return count;
}

int CEmitterInstance::emitParticlesReversed(float dt, CFpsParticleArray& particles) {
  m_emissionAccumulator += dt;
  const uint32_t rate = drawRate();
  if (rate == 0) return 0;
  const float period = 1.0f / static_cast<float>(rate);
  if (!(period < m_emissionAccumulator)) return 0;
  const double wanted = static_cast<double>(m_emissionAccumulator) * static_cast<double>(rate) + 0.5;
  m_emissionAccumulator = std::fmod(m_emissionAccumulator, period);
  const int64_t limit = std::min<int64_t>(2 * static_cast<int64_t>(m_maxParticlesPerSecond), particles.getFreeCount());
  const int count = static_cast<int>(wanted >= static_cast<double>(limit) ? limit : std::trunc(wanted));

  for (int i = 0; i < count; ++i) {
    SParticle& particle = *particles.add();
    particle.init(this);
    particle.velocity = m_direction;
    setUpParticle(particle, false);
    // A reversed particle is born at the end of its life. It is moved to where a forward life
    // would have taken it, and the negative steps then lead it back towards the shape.
    particle.age = particle.lifeTime;
    m_shape->generatePosition(particle.position);
    if (const CPSAnim_Dir* path = m_dirAnim.get()) {
      // A life of 2 seconds gives 66 steps of about 30.3 ms. A life shorter than one step gives
      // none, and the particle stays at its drawn position.
      const int steps = static_cast<int>(std::min(particle.lifeTime / kPathStepSeconds, static_cast<float>(kMostPathSteps)));
      const float stepMs = steps > 0 ? particle.lifeTime * 1000.0f / static_cast<float>(steps) : 0.0f;
      for (int step = 0; step < steps; ++step) {
        orvane::core::vector3df velocity;
        path->evaluate(static_cast<float>(step) / static_cast<float>(steps), velocity, particle.startVelocity);
        particle.position += velocity * stepMs;
      }
    } else {
      // Velocity is in units per millisecond: 0.01 over 2 seconds moves the particle by 20. Force
      // fields are applied only on this branch, not along a direction path.
      particle.position += particle.velocity * (particle.lifeTime * 1000.0f);
      for (const IForceFieldPtr& field : m_forceFields) field->applyLifetime(particle);
    }
    // Comes after the travel, which was worked out in the emitter's own axes, so that global
    // particles have their end position carried into the world as a whole.
    placeAlongPath(particle, i, count);
  }
  return count;
}

}  // namespace cindel
