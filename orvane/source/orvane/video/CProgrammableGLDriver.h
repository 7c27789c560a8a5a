// The OpenGL driver with the programmable pipeline: its shading-language
// check, the program entry points, the restoring of program and
// vertex-attribute state with the rest of the shadow, the selection of a
// pass's program and the commit of its uniforms, with the values the driver
// supplies itself (matrices, camera, viewport, time, irradiance, lights).
#pragma once

#include "CCommonGLDriver.h"
#include "CGLSLShaderHandler.h"
#include "glUniformValues.h"
#include <vector>

#include "orvane/core/matrix4.h"

namespace orvane::video {

struct SRenderPass;
class CMaterial;

class CProgrammableGLDriver : public CCommonGLDriver, private IUniformValueCheck {
 public:
  static constexpr u16 LIGHT_COUNT = 8;
  // The matrix parameter types the cache holds: projection compensation
  // (67) to projection compensation inverse transpose (94).
  static constexpr u8 FIRST_MATRIX_TYPE = ESPT_PROJECTION_COMPENSATION_MATRIX;
  static constexpr u8 LAST_MATRIX_TYPE = ESPT_PROJECTION_COMPENSATION_MATRIX_INVERSE_TRANSPOSE;
  static constexpr u32 MATRIX_COUNT = LAST_MATRIX_TYPE - FIRST_MATRIX_TYPE + 1;
  // Derived matrices to recompute (bit = type - 67) when a base matrix changes.
  static constexpr u32 STALE_ALL_DERIVED = 0x0FFFFFF0;
  static constexpr u32 STALE_ON_MODEL = 0x371CB0;
  static constexpr u32 STALE_ON_VIEW = 0x3BEF70;
  static constexpr u32 STALE_ON_PROJECTION = 0x1E2CA60;
  static constexpr u32 STALE_ON_COMPENSATION = 0xE000000;
  // Attribute ids a pass's texture-coordinate scales are recorded for.
  static constexpr u32 TEXCOORD_SCALE_SLOTS = 33;

  u32 getDriverType() const override { return 504; }
  // The whole shadow, then the current program and which vertex attributes
  // are enabled: OpenGL and the driver agree again afterwards.
  void restoreShadowState() override;

  const CGLSLShaderHandler& getShaderHandler() const { return mShaderHandler; }
  // Makes the GLSL program current (null: none) unless it is already;
  // false for a program that is not a linked GLSL program. OpenGL receives
  // it with the first uniform or draw that needs it, so a program made
  // current and replaced before either costs no GL call.
  bool useProgram(const IShader* program);
  // Makes OpenGL use the current program, when it does not yet.
  void bindCurrentProgram();
  // The program current in OpenGL, held while it is.
  const IShader* getCurrentProgram() const override { return mCurrentProgram.get(); }
  bool currentProgramRecordsPosition() const override;
  // The fixed-function pixel drawing with no program bound; the current
  // program is bound again afterwards.
  bool drawPixels(const core::rect<s32>& area, u8 pixelFormat, s32 pitch, u32 flipMode,
                  const void* pixels) override;
  // Bit n set: vertex attribute n is enabled (the first 32).
  u32 getEnabledVertexAttributes() const { return mEnabledVertexAttributes; }

  // ---- program selection and parameter commit ----
  // Makes the program of pass `pass` of the current technique (or the
  // debugger's variant of it) current and uploads the pass's ordinary
  // material parameters.
  void selectShader(u8 pass);
  void forceCommitShaderImpl() override { selectShader(0); }
  void commitPass(u8 pass, const CVertexStreams* vertexStreams,
                  const CMaterialVertexAttributeMap* attributeMap) override;
  // The special and global pairs, the driver-fed parameters and the
  // parameters of set 1 of the current program, for pass `pass`.
  void commitPassParameters(u8 pass, const CVertexStreams* vertexStreams,
                            const CMaterialVertexAttributeMap* attributeMap);
  // Binds a texture (its substitute, or the "not found" texture for none)
  // on a unit and points the sampler uniform at it (location -1: the caller
  // does); answers the next unit.
  u32 bindSamplerTexture(ITexture* texture, u32 type, s32 location, u32 unit);
  // How often a program variant was looked up for the debugger's selector.
  u32 getVariantLookupCount() const { return mVariantLookups; }

  // ---- driver-supplied values ----
  // A cached matrix of type 67 to 94, recomputed first when stale. Any
  // other type is reported and answers the identity.
  const core::matrix4& getTransformParameter(u8 type);
  // Bit (type - 67) set: that matrix is recomputed before its next use.
  u32 getStaleTransforms() const { return mStaleTransforms; }
  // How many derived matrices were computed since the driver started.
  u32 getComputedTransformCount() const { return mComputedTransforms; }
  // Uploads the values of the program's driver-fed parameters: entries are
  // index | stage << 14, all of parameter set paramSet. attributeStreams
  // holds the stream index of each vertex attribute (255: none).
  void commitGlobalParameters(const IShader* program, const u16* entries, u32 count,
                              const CVertexStreams* vertexStreams, const u8* attributeStreams, u8 paramSet);
  // Uploads one per-light value (types 17 to 36) of the light.
  void commitLightParameter(const SShaderParameterDef& parameter, const SLight& light);
  // Float vectors, with the texture-coordinate scale and offset of the
  // stream applied to parameters of types 44 to 46.
  void uploadFloat2Parameter(const SShaderParameterDef& parameter, const f32* values,
                             const CVertexStreams* vertexStreams, const u8* attributeStreams);
  void uploadFloat3Parameter(const SShaderParameterDef& parameter, const f32* values,
                             const CVertexStreams* vertexStreams, const u8* attributeStreams);
  void uploadFloat4Parameter(const SShaderParameterDef& parameter, const f32* values,
                             const CVertexStreams* vertexStreams, const u8* attributeStreams);

  void serializeDriverAttributes(io::CAttributes* out) const override;

 protected:
  // The driver's shaders come from its GLSL shader manager.
  CProgrammableGLDriver(IDevice* device, IGLInfoSource* info);
  ~CProgrammableGLDriver() override;

  bool checkShadingLanguage() override { return mShaderHandler.queryGLSLVersion(getGLVersion(), getInfo()); }
  u32 loadProgramFunctions() override;
  u16 getLightCount() const override { return LIGHT_COUNT; }
  void setEnabledVertexAttributes(u32 mask) { mEnabledVertexAttributes = mask; }

  // ---- draws (CProgrammableGLDriverDraw.cpp) ----
  u32 setVertexAttributes(const IShader* program, const CVertexStreams* vertexStreams,
                          const CMaterialVertexAttributeMap* attributeMap, u8 pass) override;
  // Feeds a location the constant of an attribute no stream supplies.
  void setConstantVertexAttribute(u32 location, u8 attribute);

  void setTransformImpl(u32 state, const core::matrix4& matrix, const core::aabbox3df& box, u32 flags) override;
  // The material's first program is selected with it; without a material no
  // program stays current (nor referenced: programs may then be released).
  void onMaterialChanged() override { selectShader(0); }
  void onMaterialUnset() override;

 private:
  // Where a pair's value lives: a material's parameter block or the global
  // parameters' value buffer (textures, lights and 4x4 matrices as handles
  // in both).
  struct SParameterValue {
    const u8* Data = nullptr;
    u8 ValueType = SShaderParameterDef::UNSET;
    u16 ArraySize = 0;
  };

  // Uploads the pairs (shader entry in the low, value in the high half) of
  // the program from the material (globals false) or from the global
  // parameters; answers the next free texture unit.
  u32 uploadParameters(const IShader* program, const CMaterial* material, bool globals, const u32* pairs, u32 count,
                       const CVertexStreams* vertexStreams, const u8* attributeStreams, u32 firstTextureUnit);
  u32 uploadValue(const SShaderParameterDef& parameter, const SParameterValue& value,
                  const CVertexStreams* vertexStreams, const u8* attributeStreams, u32 unit);
  static ITexture* textureOf(const SParameterValue& value, u32 element);
  // The texture a sampler of the type draws: its substitute or the
  // debugger's override; the "not found" texture for none or a wrong type.
  ITexture* resolveTexture(ITexture* texture, u32 type);
  void uploadTextureProperty(const SShaderParameterDef& parameter, const ITexture& texture);
  void uploadTextureMatrix(const SShaderParameterDef& parameter, const f32* matrix, u32 size,
                           const CVertexStreams* vertexStreams, const u8* attributeStreams);
  void uploadMatrix(const SShaderParameterDef& parameter, const core::matrix4& matrix, u32 count);
  // The stream's scale and offset of the attribute a texture-coordinate
  // modifier names (its sub id); null when there is none.
  const SScaleOffset* findTexCoordScaleOffset(const SShaderParameterDef& parameter,
                                              const CVertexStreams* vertexStreams,
                                              const u8* attributeStreams) const;
  void computeTransformParameter(u8 type);
  void raiseStale(u32 mask) { mStaleTransforms |= mask; }
  struct SPassLists;
  // Pass `pass` of the current material's technique; null (reported) when
  // there is none.
  const SRenderPass* getCurrentPass(u8 pass) const;
  // The program the pass draws with (the debugger's variant when the
  // selector asks for one) and the pass's binding lists for it; false for a
  // pass without a program.
  bool resolvePass(const SRenderPass& pass, SPassLists& lists);
  // The stream index of every vertex attribute for the pass: the material's
  // map, or the streams' own order without one.
  void buildAttributeStreams(u8 pass, const CVertexStreams* vertexStreams,
                             const CMaterialVertexAttributeMap* attributeMap, u8 (&out)[32]) const;

  bool uniformChanges(GLint location, const void* bytes, u32 size, u32 count) override;

  CGLSLShaderHandler mShaderHandler;
  // The uniform calls of the parameter commit: each value goes out only
  // when the current program's location does not hold it.
  SGLUniformCalls mUniformCalls;
  // Changed when OpenGL may hold other uniform values than those recorded.
  u32 mUniformGeneration = 1;
  IShaderPtr mCurrentProgram;
  // The program name OpenGL uses (what the driver last sent).
  u32 mBoundProgramName = 0;
  // The pass whose program and render state were made current last.
  u8 mCommittedPass = 0;
  u32 mVariantLookups = 0;
  std::vector<u16> mExtraEntries;
  u32 mEnabledVertexAttributes = 0;
  // The instance divisor OpenGL holds for each location.
  u8 mAttributeDivisors[32] = {};
  // What OpenGL holds for each location's array (sent last), and the
  // constant row it holds while the array is off (255: unknown); forgotten
  // when the shadow is sent again or a buffer name is deleted.
  struct SAttributePointer {
    u32 Buffer = 0;
    const void* Pointer = nullptr;
    GLsizei Stride = -1;
    GLenum Type = 0;
    GLint Components = 0;
    GLboolean Normalised = GL_FALSE;
    bool operator==(const SAttributePointer&) const = default;
  };
  SAttributePointer mAttributePointers[32];
  u8 mConstantRows[32];
  u32 mAttributeDeletionCount = 0;
  void forgetAttributeRecords();

  core::matrix4 mTransformCache[MATRIX_COUNT];
  u32 mStaleTransforms = STALE_ALL_DERIVED;
  u32 mComputedTransforms = 0;

  // The texture-coordinate scales recorded while one pass is committed.
  const f32* mTexCoordScales[TEXCOORD_SCALE_SLOTS] = {};
  u64 mTexCoordScaleMask = 0;
};

}  // namespace orvane::video
