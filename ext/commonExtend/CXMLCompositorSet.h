// The post-process compositor set of the extension library: chains of passes
// read from a parameter-set file, each pass drawing a full-screen quad with a
// material into a render target of the render-target manager; the built-in
// blit and downscaling Gaussian blur, and the material setters that read
// pass results.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "commonExtend/IMaterialSetter.h"
#include "cpputils/CParamSetFile.h"
#include "cpputils/CSingleton.h"
#include "cpputils/FixedString.h"
#include "cpputils/IParamHandler.h"
#include "orvane/io/IReadFile.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/ITexture.h"

namespace orvane::video {
class IVideoDriver;
}

namespace comext {

class CXMLCompositorSet;
class IMaterialCreater;
class IRTDelegate;

// A pass delegate's function: (driver, set, pass name, user data).
using PassFunction = void (*)(orvane::video::IVideoDriver* driver, CXMLCompositorSet* set, const FixedString& pass,
                              void* user);
// The value of a PASS parameter; a null function stands for no delegate.
using SPassDelegate = cpputils::SParamPass;

class CXMLCompositorSet : public IMaterialSetterDelegate, public cpputils::CSingleton<CXMLCompositorSet> {
 public:
  CXMLCompositorSet() = default;
  ~CXMLCompositorSet() override;
  CXMLCompositorSet(const CXMLCompositorSet&) = delete;
  CXMLCompositorSet& operator=(const CXMLCompositorSet&) = delete;

  // Once: the handler delegates (a null-terminated list) register their
  // handlers, the set adds its PRET, STR_TOKENS and PASS handlers and reads
  // the pass file; the built-in delegates are registered. False (reported)
  // for a second call or a null file; a file that cannot be read loads what
  // it can.
  bool init(const orvane::io::IReadFilePtr& passFile, IRTDelegate* renderTargets, IMaterialCreater* creater,
            cpputils::IParamHandlerDelegate* const* handlerDelegates);
  bool isInitialized() const { return mInitialized; }
  void enable() { mEnabled = true; }
  bool isEnabled() const { return mEnabled; }

  // Runs the chain's passes in order; nothing before `enable`. A missing
  // chain, pass group or "Delegate" is an error line naming chain and pass
  // (the pass is skipped); a delegate nobody registered skips its pass
  // silently. The temporaries the chain's previous run kept are released
  // first: their results were read by then.
  void render(orvane::video::IVideoDriver* driver, const FixedString& chain);
  // The level canvas's entry: `render` of the chain; false when the set is
  // not enabled or has no such chain.
  bool applyDefine(const char* define, orvane::video::IVideoDriver* driver);

  // The pass's input texture: its "Source" RTA, or the component of another
  // pass's result that its PRET names; null for a missing one (reported) or
  // another type.
  orvane::video::ITexturePtr getSource(const FixedString& pass);
  // The render target the pass drew into last; empty before it ran.
  FixedString getResult(const FixedString& pass) const;
  void setResult(const FixedString& pass, const FixedString& result);

  // The delegate of the name; an empty one for a name nobody registered.
  SPassDelegate getPassDelegate(const std::string& name) const;
  void registerPassDelegate(const std::string& name, PassFunction function, void* user);

  // "Compositor_getSource" and "Compositor_getResult".
  void registerSetters(IMaterialSetter* registry) override;

  cpputils::CParamSetFile& getPasses() { return mPasses; }
  IRTDelegate* getRenderTargets() const { return mRenderTargets; }
  IMaterialCreater* getMaterialCreater() const { return mMaterialCreater; }
  // The chain and pass being run, for the delegates' error lines.
  const std::string& getCurrentChain() const { return mCurrentChain; }

  // A temporary the running chain took and keeps until its next run.
  void keepTemporary(const FixedString& name);
  // A temporary of the running chain given back before that.
  void releaseTemporary(const FixedString& name);

 private:
  cpputils::CParamSetFile mPasses;
  bool mInitialized = false;
  bool mEnabled = false;
  std::map<std::string, SPassDelegate> mDelegates;
  IRTDelegate* mRenderTargets = nullptr;
  IMaterialCreater* mMaterialCreater = nullptr;
  std::string mCurrentChain;
  // Per chain, the temporaries its last run kept.
  std::map<std::string, std::vector<FixedString>> mKept;
};

// Draws a quad of width x height (texture coordinates 0 to 1) with the
// material, under an orthographic projection over the driver's viewport,
// from one process-wide vertex buffer.
void drawFullScreenQuad(orvane::video::IVideoDriver* driver, orvane::u32 width, orvane::u32 height,
                        const orvane::video::CMaterialPtr& material);

}  // namespace comext
