// The bake's lights: the wrappers of the lightmapping library's five light
// kinds, the small matrix toolkit that frames them (4 x 4 floats in rows,
// translation in the fourth column, the library's layout), and the
// submission of a level's light objects and of the light builder's global
// sky and ambient lights.
#pragma once

#include <memory>

#include "LightBuilder/BeastJob.h"
#include "lightmapper/lightmapper.h"
#include "orvane/core/SColor.h"
#include "orvane/core/quaternion.h"
#include "orvane/core/vector3d.h"
#include "orvane/video/ITexture.h"

class CLevelObject;
class CLightBuilder;

// Ids of the global lights, in place of a level object's id.
inline constexpr int kBeastSkyLightId = 0x7FFF0000;
inline constexpr int kBeastAmbientLightId = 0x7FFF0001;

ILBMatrix4x4 identityMatrix();
ILBMatrix4x4 translationMatrix(const orvane::core::vector3df& point);
// a x b.
ILBMatrix4x4 multiplyMatrices(const ILBMatrix4x4& a, const ILBMatrix4x4& b);
// Rows 0 to 2 of the column (0 to 3); another column throws
// std::runtime_error "Invalid matrix column".
void setMatrixColumn(ILBMatrix4x4& matrix, const orvane::core::vector3df& vector, int column);
// Columns: side (forward x up), the negated forward, and forward x side, all
// normalised. Throws std::runtime_error when forward and up are (close to)
// parallel, which includes a zero forward vector.
ILBMatrix4x4 lookAtRotation(const orvane::core::vector3df& forward, const orvane::core::vector3df& up);
// translationMatrix(position) x lookAtRotation(forward, up).
ILBMatrix4x4 lightFrameMatrix(const orvane::core::vector3df& position, const orvane::core::vector3df& forward,
                              const orvane::core::vector3df& up);
// The axis along the vector's smallest component: (1, 0, 0) when |x| is the
// smallest, else (0, 1, 0) when |y| < |z|, else (0, 0, 1).
orvane::core::vector3df perpendicularAxis(const orvane::core::vector3df& vector);
// lookAtRotation with an up vector at right angles to the forward vector.
ILBMatrix4x4 lookAtAnyUp(const orvane::core::vector3df& forward);

// A light of the job's scene. Destroying a wrapper leaves the library light
// in the scene. Every setter is one library call; a failure throws
// bex::Exception.
class BeastJob::Light {
 public:
  enum EKind { POINT = 0, SPOT = 1, DIRECTIONAL = 2, SKY = 5, AMBIENT = 6 };

  virtual ~Light() = default;
  Light(const Light&) = delete;
  Light& operator=(const Light&) = delete;

  ILBLightHandle getHandle() const { return m_light; }
  int getKind() const { return m_kind; }

  void setIntensity(float intensity);
  void setCastShadows(bool on);
  void setShadowSamples(int count);
  void setIntensityScale(float direct, float indirect);
  // The three falloff setters do nothing for directional, sky and ambient
  // lights.
  void setExponentFalloff(float cutoff, float exponent, bool clampToOne);
  void setMaxRangeFalloff(float cutoff, float exponent);
  void setPolynomialFalloff(float cutoff, float constant, float linear, float quadratic, bool clampToOne);
  // Replaces the light's statistics bits with these.
  void setStats(int bits);
  void setShadowRadius(float radius);
  // Angles in degrees.
  void setSpotCone(float angleDegrees, float penumbraAngleDegrees, float penumbraExponent);
  void setShadowAngle(float angleDegrees);
  void setSkyTexture(ILBTextureHandle texture, float filterWidth);
  void setSkyVolumeType(int index);
  void setVolumeType(int index);

 protected:
  explicit Light(int kind) : m_kind(kind) {}

  ILBLightHandle m_light = nullptr;
  int m_kind;

 private:
  bool hasFalloff() const { return m_kind == POINT || m_kind == SPOT; }
};

// The constructors frame the light and create it in the job's scene under
// "Beast_<Kind>Light." and the id. A frame that cannot be made (a zero
// forward vector, a position or rotation that is not a number) throws
// std::runtime_error before anything reaches the library.
class BeastJob::PointLight : public BeastJob::Light {
 public:
  PointLight(BeastJob& job, int id, orvane::video::SColor colour, const orvane::core::vector3df& position);
};

// Shines along the rotation applied to (0, -1, 0).
class BeastJob::SpotLight : public BeastJob::Light {
 public:
  SpotLight(BeastJob& job, int id, orvane::video::SColor colour, const orvane::core::vector3df& position,
            const orvane::core::quaternion& rotation);
};

class BeastJob::DirectionalLight : public BeastJob::Light {
 public:
  DirectionalLight(BeastJob& job, int id, orvane::video::SColor colour, const orvane::core::vector3df& position,
                   const orvane::core::quaternion& rotation);
};

// With volume type 0; the texture (may be empty) is uploaded and set with
// the filter width.
class BeastJob::SkyLight : public BeastJob::Light {
 public:
  SkyLight(BeastJob& job, int id, orvane::video::SColor colour, const orvane::core::vector3df& position,
           const orvane::video::ITexturePtr& texture, float filterWidth);
};

// With volume type 0.
class BeastJob::AmbientLight : public BeastJob::Light {
 public:
  AmbientLight(BeastJob& job, int id, orvane::video::SColor colour, const orvane::core::vector3df& position);
};

// The light of a level object whose template is a bake light, created in
// the job's scene with the settings of its template's `Beast_` properties;
// null when its `LightType` makes no light, or with a warning when the
// light cannot be framed. Missing or unusable properties keep their
// defaults, each with a warning naming the object and the property.
// Library failures throw bex::Exception.
std::unique_ptr<BeastJob::Light> submitLevelLight(BeastJob& job, const CLevelObject& object);

// The light builder's sky light (`UseSky`) and ambient light (`UseAmbient`)
// at the origin with their settings.
void addGlobalLights(BeastJob& job, const CLightBuilder& settings);
