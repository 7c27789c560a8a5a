// The material parameter service: materials of post-process groups take their
// tuning values from the material parameter set, the global parameter set
// becomes global shader parameters, and named setter functions serve
// MTL_SETTER values.
#pragma once

#include <map>
#include <string>

#include "commonExtend/IMaterialSetter.h"
#include "commonExtend/IRTDelegate.h"
#include "cpputils/CParamSetFile.h"
#include "cpputils/CSingleton.h"
#include "cpputils/Pattern.h"
#include "orvane/IReferenceCounted.h"
#include "orvane/io/IReadFile.h"
#include "orvane/video/CMaterial.h"

namespace orvane::video {
class CGlobalMaterialParameterManager;
class IVideoDriver;
}

namespace comext {

class CMaterialParams;

// Told of every material the collada factory extension creates. The base
// only lets go of the material.
class IMaterialListener {
 public:
  virtual ~IMaterialListener() = default;
  virtual void onMaterialCreated(const char* name, const cpputils::CParamMap& context,
                                 const orvane::video::CMaterialPtr& material) {
    (void)name;
    (void)context;
    (void)material;
  }
};

// A function that updates a material after its group's values were applied.
// Creation contexts carry it in a 32-bit int ("CustomMaterialUpdater") as the
// handle registerMaterialUpdater gives it.
using MaterialUpdater = void (*)(orvane::video::CMaterial* material);
// The function's handle, the same for every registration of one function;
// never 0.
orvane::s32 registerMaterialUpdater(MaterialUpdater function);
// Null for 0 and for a handle that was never given.
MaterialUpdater findMaterialUpdater(orvane::s32 handle);

// Attached to a material of a post-process group as its user data.
struct SMaterialUserData : public orvane::IReferenceCounted {
  std::string group;
  void (*apply)(orvane::video::CMaterial* material) = nullptr;
  CMaterialParams* owner = nullptr;
  MaterialUpdater customUpdater = nullptr;
  orvane::s32 customUpdaterData = 0;
  // Material parameter id to the slot of the group's map (-1: no value).
  std::map<orvane::u16, cpputils::CParamMap::Handle> slotCache;
  orvane::u8 technique = 0;
  bool hasBoneMatrices = false;
};

class CMaterialParams : public IMaterialListener,
                        public IMaterialSetter,
                        public cpputils::CSingleton<CMaterialParams> {
 public:
  CMaterialParams() = default;
  ~CMaterialParams() override;

  // Once. The files are each optional; both delegate lists end with null.
  // False (reported "Already initialized.") for a second call.
  bool init(orvane::video::IVideoDriver* driver, const orvane::io::IReadFilePtr& materialSetFile,
            const orvane::io::IReadFilePtr& globalSetFile, const orvane::io::IReadFilePtr& supplementFile,
            IRTDelegate* renderTargets, cpputils::IParamHandlerDelegate* const* handlerDelegates,
            IMaterialSetterDelegate* const* setterDelegates);
  // Publishes the sets' parameters as debugger tweakables: the material set
  // under its file name, the global set's "PP_" groups under "PostProcess"
  // and its other groups under its file name.
  void registerTweakables();

  // The first group, by name, whose asset and effect patterns find a match;
  // empty when none does.
  std::string findMaterialGroup(const char* assetName, const char* effectName) const;

  void onMaterialCreated(const char* name, const cpputils::CParamMap& context,
                         const orvane::video::CMaterialPtr& material) override;

  void registerSetter(const std::string& name, MaterialSetterFunction function, void* user) override;
  SMaterialSetter findSetter(const std::string& name) const override;

  // The apply function of the user data: writes the group's values into the
  // material's parameters of the same names, then runs the custom updater.
  static void applyMaterialParams(orvane::video::CMaterial* material);
  // Writes one stored value into a material parameter. False (reported) for
  // the id 0xFFFF and for a stored type no material parameter takes.
  static bool setMaterialParameter(IRTDelegate* renderTargets, orvane::u16 id, const cpputils::CParamMap& map,
                                   cpputils::CParamMap::Handle handle, orvane::video::CMaterial* material);

  // A stored colour read as hue (red x 360), saturation (green) and value
  // (blue), alpha kept, turned into red, green, blue.
  static orvane::video::SColor hsvToRgb(orvane::video::SColor hsv);

  cpputils::CParamSetFile& getMaterialSet() { return mMaterialSet; }
  cpputils::CParamSetFile& getGlobalSet() { return mGlobalSet; }
  IRTDelegate* getRenderTargets() const { return mRenderTargets; }
  bool isInitialized() const { return mInitialized; }

 private:
  struct SGroupFilter {
    cpputils::SPatternNode* asset = nullptr;
    cpputils::SPatternNode* effect = nullptr;
  };

  void buildGroupFilters();
  void publishGlobalParameters();
  // Writes the value the global set holds for a parameter into the driver's
  // global table.
  void publishGlobalValue(orvane::video::CGlobalMaterialParameterManager& globals, orvane::u16 id,
                          const cpputils::CParamMap& map, cpputils::CParamMap::Handle handle) const;

  bool mInitialized = false;
  orvane::video::IVideoDriver* mDriver = nullptr;
  cpputils::CParamSetFile mMaterialSet;
  cpputils::CParamSetFile mGlobalSet;
  std::map<std::string, SGroupFilter> mGroupFilters;
  std::map<std::string, SMaterialSetter> mSetters;
  IRTDelegate* mRenderTargets = nullptr;
};

}  // namespace comext
