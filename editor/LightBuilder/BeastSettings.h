// The lightmapper's settings: the values the outside lightmapping library reads
// from its configuration file when a bake or a live preview starts, and the
// reading and writing of that file ("ILConfig", UTF-8, CR LF lines).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "orvane/core/SColor.h"
#include "orvane/core/vector2d.h"
#include "orvane/io/IReadFile.h"
#include "orvane/io/IWriteFile.h"

class CBeastSettings {
 public:
  enum EIntegrator : int32_t { EI_FINALGATHER = 0, EI_PATHTRACER = 1, EI_MONTECARLO = 2, EI_NONE = 3 };
  enum EClampMaterials : int32_t { ECM_NONE = 0, ECM_COMPONENT = 1, ECM_INTENSITY = 2 };
  enum EFGCache : int32_t { EFC_OFF = 0, EFC_IRRADIANCE = 1, EFC_RADIANCESH = 2 };
  enum EPTFilter : int32_t { EPF_NONE = 0, EPF_BOX = 1, EPF_GAUSS = 2, EPF_TRIANGLE = 3 };
  enum EAAFilter : int32_t {
    EAF_BOX = 0,
    EAF_CATMULLROM = 1,
    EAF_CUBIC = 2,
    EAF_GAUSS = 3,
    EAF_LANCZOS = 4,
    EAF_MITCHELL = 5,
    EAF_TRIANGLE = 6
  };
  enum EVertexBakeType : int32_t { EVB_TRIANGLESUBDIV = 0, EVB_PERVERTEX = 1 };
  enum EInstancing : int32_t { EIN_AUTODETECT = 0, EIN_NEVER = 1 };

  // The words by which the file and the window name an enumeration's values
  // (index = value), and the value whose word stands for one out of range.
  struct SWordTable {
    std::span<const char* const> words;
    int32_t outOfRangeValue;
  };
  static const SWordTable kIntegratorWords;
  static const SWordTable kClampMaterialsWords;
  static const SWordTable kFGCacheWords;
  static const SWordTable kPTFilterWords;
  static const SWordTable kAAFilterWords;
  static const SWordTable kVertexBakeTypeWords;
  static const SWordTable kInstancingWords;

  // The value's word, or the out-of-range word.
  static const char* GetWord(const SWordTable& table, int32_t value);
  // The first value whose word equals the text (ASCII case ignored), else
  // the fallback.
  static int32_t GetValue(const SWordTable& table, std::string_view word, int32_t fallback);

  // Every field at its default; the file name "BeastSettings.xml".
  CBeastSettings() = default;

  // Reads the values the file holds over the fields; fileName becomes the
  // file's name. Broken files are read as far as their nodes go.
  void Load(const orvane::io::IReadFilePtr& file);
  // Writes the whole configuration in one write; fileName becomes the file's
  // name. False when the bytes did not all reach the file.
  bool Save(const orvane::io::IWriteFilePtr& file);
  // Writes the configuration to the path by replacing the file whole, so a
  // failed save leaves the old file. On success fileName becomes the path.
  bool Save(const std::string& path);

  // The file's bytes for the fields as they are.
  std::string Compose() const;

  // outputVerbosity
  bool errorPrint = true;
  bool warningPrint = true;
  bool benchmarkPrint = true;
  bool infoPrint = true;
  bool verbosePrint = true;
  bool progressPrint = true;
  bool eventLogPrint = true;
  // RenderSettings
  float bias = 0.005f;
  bool tsIntersectionNormalization = true;
  bool tsIntersectionOrthogonalization = true;
  bool tsOddUVFlipping = true;
  bool tsVertexNormalization = true;
  bool tsVertexOrthogonalization = true;
  float vertexMergeThreshold = 0.001f;
  uint32_t giTransparencyDepth = 50;
  bool ignoreLightsLinks = false;
  uint32_t maxRayDepth = 6;
  uint32_t maxShadowRays = 4294967295u;
  uint32_t minShadowRays = 0;
  uint32_t reflectionDepth = 2;
  float reflectionThreshold = 0.001f;
  uint32_t shadowDepth = 2;
  bool shadowIgnoreLightsLinks = false;
  uint32_t transparencyDepth = 2;
  // AASettings
  int32_t maxSampleRate = 0;
  int32_t minSampleRate = -2;
  float contrast = 0.1f;
  bool diagnose = false;
  bool clamp = true;
  float minValue = 0.0f;
  float maxValue = 1.0f;
  EAAFilter filter = EAF_BOX;
  orvane::core::vector2d<float> filterSize{1.0f, 1.0f};
  // GISettings
  bool enableGI = true;
  EIntegrator primaryIntegrator = EI_FINALGATHER;
  float primaryIntensity = 1.0f;
  float primarySaturation = 1.0f;
  EIntegrator secondaryIntegrator = EI_PATHTRACER;
  float secondaryIntensity = 1.0f;
  float secondarySaturation = 1.0f;
  EClampMaterials clampMaterials = ECM_NONE;
  float diffuseBoost = 1.0f;
  float emissiveScale = 1.0f;
  float specularScale = 1.0f;
  bool enableCaustics = true;
  bool ignoreNonDiffuse = true;
  float prepassMaxSampleRate = 0.0f;
  float prepassMinSampleRate = -4.0f;
  uint32_t fgRays = 300;
  float fgContrastThreshold = 0.1f;
  uint32_t fgDepth = 1;
  uint32_t fgInterpolationPoints = 15;
  EFGCache fgUseCache = EFC_IRRADIANCE;
  bool fgPreview = true;
  uint32_t fgEstimatePoints = 15;
  float fgNormalThreshold = 0.2f;
  float fgGradientThreshold = 0.5f;
  float fgMaxRayLength = 0.0f;
  bool fgClampRadiance = false;
  bool fgCacheDirectLight = false;
  bool fgCheckVisibility = false;
  uint32_t fgCheckVisibilityDepth = 1;
  bool fgLightLeakReduction = false;
  float fgLightLeakRadius = 0.0f;
  float fgMaxSearchRadius = 0.0f;
  float fgAttenuationStart = 0.0f;
  float fgAttenuationStop = 0.0f;
  float fgFalloffExponent = 0.0f;
  float fgAOContrast = 1.0f;
  float fgAOInfluence = 0.0f;
  float fgAOMaxDistance = 0.0f;
  float fgAOScale = 1.0f;
  bool fgAOVisualize = false;
  bool fgUseLegacy = false;
  uint32_t fgAccuracy = 1;
  float fgSmooth = 1.0f;
  bool fgDisableMinRadius = false;
  float ptAccuracy = 1.0f;
  float ptPointSize = 0.0f;
  float ptNormalThreshold = 0.707f;
  uint32_t ptDepth = 5;
  float ptConservativeEnergyLimit = 0.95f;
  bool ptPrecalcIrradiance = true;
  bool ptPreview = true;
  bool ptCacheDirectLight = true;
  bool ptCheckVisibility = false;
  bool ptDiffuseIllum = true;
  bool ptSpecularIllum = true;
  bool ptTransmissiveIllum = true;
  EPTFilter ptFilterType = EPF_BOX;
  float ptFilterSize = 3.0f;
  orvane::video::SColor ptDefaultColor{255, 255, 0, 0};
  // TextureBakeSettings
  uint32_t edgeDilation = 5;
  bool bilinearFilter = true;
  bool conservativeRasterization = false;
  // VertexBakeSamplingOptions
  EVertexBakeType Type = EVB_TRIANGLESUBDIV;
  uint32_t SubDivStepSize = 0;
  uint32_t MinSamples = 2;
  uint32_t MaxSamples = 8;
  // ADSSettings
  bool useSSE = true;
  EInstancing useInstancing = EIN_AUTODETECT;
  uint32_t instancingThreshold = 500;
  uint32_t gridMaxDepth = 4;
  uint32_t gridThreshold = 25;
  uint32_t gridDensity = 1;

  // The configuration file the library is handed; not written to the file.
  std::string fileName = "BeastSettings.xml";
};
