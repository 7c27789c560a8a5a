// A linked shader program as the engine sees it: its id and name, the vertex
// attributes it reads, the parameters of its two stages in two sets each,
// flags about alpha testing, discarding and skinning, and the simpler
// substitutes the debugger's view modes draw with instead of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/SSharedString.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/io/IAttributeExchangingObject.h"
#include "orvane/video/SShaderParameterDef.h"
#include "orvane/video/SShaderVertexAttribute.h"

namespace orvane::video {

class IVideoDriver;
class CShaderCompanion;
class IShader;
using IShaderPtr = boost::intrusive_ptr<IShader>;

// Shader stages and parameter sets.
enum E_SHADER_STAGE : u8 { ESS_VERTEX = 0, ESS_FRAGMENT = 1, ESS_COUNT = 2 };
enum E_SHADER_PARAMETER_SET : u8 { ESPS_MAIN = 0, ESPS_EXTRA = 1, ESPS_COUNT = 2 };

// The driver's three parameter binding lists of a draw. An entry names a
// parameter by its index in the low 14 bits and its stage in the top 2. Lists
// 0 and 1 hold pairs (the entry and a second value), list 2 single entries.
struct SShaderBindingLists {
  static constexpr u16 STAGE_SHIFT = 14;
  static constexpr u16 INDEX_MASK = 0x3FFF;

  const u16* Begin[3] = {};
  const u16* End[3] = {};
  // Holds the lists once they were rewritten for a substitute.
  std::unique_ptr<u16[]> Buffer;
};

// Where one stage's program comes from: its source file, its entry point and
// its compiler options.
struct SShaderProgramSource {
  std::string SourcePath;
  std::string EntryPoint;
  std::string CompilerOptions;
};

class IShader : public io::IAttributeExchangingObject {
 public:
  static constexpr u16 INVALID_ID = 0xFFFF;
  static constexpr u16 NOT_FOUND = 0xFFFF;
  // Bits of the flag word. Bits 0-2: the alpha-test function (E_COMPARE_FUNC).
  static constexpr u16 FLAG_ALPHA_FUNC_MASK = 0x07;
  static constexpr u16 FLAG_LINKED = 0x08;
  static constexpr u16 FLAG_HAS_DISCARD = 0x10;
  static constexpr u16 FLAG_SKINNED = 0x20;
  static constexpr u16 FLAG_HAS_ALPHA_TEST = 0x40;
  // Neither skinned nor reading irradiance or global-illumination values.
  static constexpr u16 FLAG_UNLIT_STATIC = 0x80;
  // Debugger substitute slots; slot 0 is the shader itself.
  static constexpr u8 SUBSTITUTE_SLOT_COUNT = 3;

  // An id of 0xFFFF is reported (callers always pass a valid one). Flags:
  // with the alpha test, the function and "has discard" and "has alpha
  // test"; without, "always" alone.
  IShader(u16 shaderId, const char* name, IVideoDriver* driver, bool alphaTest = false, u8 alphaFunc = 7);
  ~IShader() override;
  IShader(const IShader&) = delete;
  IShader& operator=(const IShader&) = delete;

  u16 getID() const { return mID; }
  const char* getName() const { return mName.c_str(); }
  IVideoDriver* getVideoDriver() const { return mDriver; }

  u16 getFlags() const { return mFlags; }
  void setFlags(u16 flags) { mFlags = flags; }
  bool isLinked() const { return (mFlags & FLAG_LINKED) != 0; }
  bool hasAlphaTest() const { return (mFlags & FLAG_HAS_ALPHA_TEST) != 0; }
  bool hasDiscard() const { return (mFlags & FLAG_HAS_DISCARD) != 0; }
  bool isSkinned() const { return (mFlags & FLAG_SKINNED) != 0; }
  u8 getAlphaFunc() const { return static_cast<u8>(mFlags & FLAG_ALPHA_FUNC_MASK); }
  // The smallest sub id of the per-light parameters; 255 when none.
  u8 getLowestLightIndex() const { return mLowestLightIndex; }

  // ---- programs (stage 0 vertex, 1 fragment) ----
  // An empty record for a stage out of range.
  const SShaderProgramSource& getProgramSource(u8 stage) const;
  void setProgramSource(u8 stage, SShaderProgramSource source);

  // ---- vertex attributes ----
  u8 getVertexAttributeCount() const { return static_cast<u8>(mAttributes.size()); }
  const SShaderVertexAttribute& getVertexAttribute(u8 index) const { return mAttributes[index]; }
  // Bit n set when the program reads vertex attribute n.
  u32 getVertexAttributeMask() const { return mAttributeMask; }

  // ---- parameters ----
  u16 getParameterCount(u8 stage, u8 paramSet) const;
  // Null (reported) for a stage, set or index out of range.
  const SShaderParameterDef* getParameter(u16 index, u8 stage, u8 paramSet) const;
  // The leading parameters whose values the driver supplies itself.
  u16 getAutomaticParameterCount(u8 stage, u8 paramSet) const;
  // Count minus the automatic ones: the parameters a material binds.
  u16 getMaterialParameterCount(u8 stage, u8 paramSet) const;
  // The same over both stages: the length of a pass's parameter map.
  u16 getMaterialParameterCount(u8 paramSet = ESPS_MAIN) const;

  // Installs what a link produced: the attributes (the mask follows them)
  // and a stage's set of descriptions with its automatic count. The lowest
  // light index follows the per-light parameters of every table.
  void setVertexAttributes(std::vector<SShaderVertexAttribute> attributes);
  void setParameters(u8 stage, u8 paramSet, std::vector<SShaderParameterDef> parameters, u16 automaticCount);
  // Replaces one description (a renderer's binding overrides a type the
  // uniform's name suggested); out of range is reported and ignored.
  void replaceParameter(u16 index, u8 stage, u8 paramSet, const SShaderParameterDef& parameter);

  // Sets "skinned" when the program reads skin weights or indices and its
  // vertex stage has bone matrices, and FLAG_UNLIT_STATIC when it is not
  // skinned and no vertex-stage parameter is an irradiance or
  // global-illumination value.
  virtual void updateDerivedFlags();

  // "Name", "ShaderId", the vertex attributes, "VertexAttributeMask", a
  // "Stage 0" and "Stage 1" group with the parameters, "HasDiscard",
  // "HasAlphaTest", "AlphaFunc".
  void serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options = nullptr) const override;
  // Reads a description written for the same program into this shader's
  // tables: name, attributes, parameter types, sub ids and extras, mask and
  // alpha settings. A description whose attribute groups or parameter counts
  // do not fit is logged and changes nothing.
  void deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options = nullptr) override;

  // Releases what the graphics API holds for the program; kinds that hold
  // something override it.
  virtual void releaseDeviceObjects() {}

  // Index of the first parameter of the type (normal set) or of exactly that
  // name at or after `first`; NOT_FOUND when there is none.
  u16 findParameterOfType(u8 type, u8 stage, u16 first = 0) const;
  u16 findParameter(const core::SSharedString& name, u8 stage, u16 first = 0) const;

  // The substitute slot of a debug view mode: 1 for modes 1, 4, 5, 9, 16, 17
  // and 18, 2 for modes 2, 6, 8, 10, 20, 21 and 22, else 0 (this shader).
  // An empty slot asks the driver's shader manager for its substitute.
  u8 getDebuggerSubstituteSlot(u8 debugViewMode);
  // Puts a substitute into slot 1 or 2 and maps this shader's parameters onto
  // its parameters of the same name; its parameters nothing maps onto are
  // logged.
  void setDebuggerSubstitute(u8 slot, const IShaderPtr& substitute);
  // The slot's substitute, with the binding lists rewritten for it (entries
  // it has no parameter for dropped); null, and the lists untouched, for an
  // empty slot.
  IShaderPtr getDebuggerSubstitute(u8 slot, SShaderBindingLists& lists) const;
  // Where slot's map sends a parameter of the stage; NOT_FOUND when unmapped.
  u16 getSubstituteParameter(u8 slot, u8 stage, u16 index) const;

  // The debugger's mode of this shader (0 to 2), which the client sets.
  u8 getDebuggerMode() const { return mDebuggerMode; }
  void setDebuggerMode(u8 mode) { mDebuggerMode = mode; }

  // The companion the driver's shader manager keeps for this shader.
  boost::intrusive_ptr<CShaderCompanion> getCompanion() const;

  // Semantics (bit n for semantic n) that the shader's batching object leaves
  // out of a material's hash code. A shader without one answers bone matrices
  // and weight mask (semantics 12 and 13).
  virtual u64 getBatchingExcludedSemantics() const { return DEFAULT_EXCLUDED_SEMANTICS; }
  static constexpr u64 DEFAULT_EXCLUDED_SEMANTICS = 0x3000;

 private:
  struct SParameterSet {
    std::vector<SShaderParameterDef> Parameters;
    u16 AutomaticCount = 0;
  };

  bool validStageAndSet(u8 stage, u8 paramSet) const;
  // Whether a stored description fits this program; logs why when it does not.
  bool descriptionFits(io::CAttributes* in) const;
  void updateLowestLightIndex();
  void clearSubstituteMaps(u8 slot);

  u16 mID;
  std::string mName;
  IVideoDriver* mDriver;
  u16 mFlags;
  u8 mLowestLightIndex = 255;
  u8 mDebuggerMode = 0;
  u32 mAttributeMask = 0;
  std::vector<SShaderVertexAttribute> mAttributes;
  SParameterSet mSets[ESS_COUNT][ESPS_COUNT];
  SShaderProgramSource mPrograms[ESS_COUNT];
  IShaderPtr mSubstitutes[SUBSTITUTE_SLOT_COUNT];
  // Per slot one block of map entries over both stages' normal sets, and
  // where each stage's part starts (null for a stage without parameters).
  std::unique_ptr<u16[]> mSubstituteMapBlocks[SUBSTITUTE_SLOT_COUNT];
  const u16* mSubstituteMaps[SUBSTITUTE_SLOT_COUNT][ESS_COUNT] = {};
};

}  // namespace orvane::video
