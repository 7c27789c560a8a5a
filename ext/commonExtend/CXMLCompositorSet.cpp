// The compositor set: pass chains from a parameter-set file, the built-in
// blit and downscaling Gaussian blur, the result setters of materials and
// the full-screen quad the passes draw.
#include "commonExtend/CXMLCompositorSet.h"

#include <algorithm>
#include <cstring>

#include "commonExtend/CDescriptorHandlers.h"
#include "commonExtend/CMaterialParams.h"
#include "commonExtend/IMaterialCreater.h"
#include "commonExtend/IRTDelegate.h"
#include "orvane/core/matrix4.h"
#include "orvane/os.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/IRenderTarget.h"
#include "orvane/video/IVideoDriver.h"

namespace comext {

using cpputils::CParamMap;
using orvane::s32;
using orvane::u32;
using orvane::video::CMaterialPtr;
using orvane::video::ITexturePtr;
using Size = orvane::core::dimension2d<s32>;

namespace {

// Runs post-process chains. render looks up the chain's list of passes and calls the delegate
// function each pass names; the built-in ones draw a full-screen quad with the pass's material. A
// pass leaves the name of the output it drew as "Result" in its own parameter group, and later
// passes and material setters find their input texture through that name. Temporary outputs are
// recorded per chain and stay reserved until the same chain is rendered again, so results can be
// sampled after render returns. Much of the bookkeeping relies on the current chain name, which
// render sets first.
const FixedString kDelegate("Delegate");
const FixedString kSource("Source");
const FixedString kTarget("Target");
const FixedString kMaterial("Material");
const FixedString kRenderSize("RenderSize");
const FixedString kTargetSize("TargetSize");
const FixedString kDownscalingStep("DownscalingStep");
const FixedString kResult("Result");
const FixedString kColor("Color");

void logCompositorError(const std::string& text) { orvane::os::log(("CXMLCompositorSet: " + text).c_str(), orvane::ELL_ERROR); }

// The chain part is the one render last started, so the text is only accurate for messages raised
// while that chain's passes run.
std::string passPlace(const CXMLCompositorSet& set, const FixedString& pass) {
  return "chain \"" + set.getCurrentChain() + "\", pass \"" + pass.GetString() + "\"";
}

template <s32 Id>
const typename cpputils::ParamValueOf<Id>::type* compositorValueOf(const CParamMap& map, const FixedString& key) {
  const CParamMap::Handle handle = map.find(key);
  // A value of another type gives null, so callers treat a wrongly typed parameter like an absent
  // one. The result is the map's own value rather than a copy.
  return map.getType(handle) == Id ? map.getValue<Id>(handle) : nullptr;
}

// Calls the apply function of a post-process material's user data.
void applyCompositorMaterial(const CMaterialPtr& material) {
  // The dynamic_cast lets materials carrying some other kind of user data, or none, pass through
  // without an apply call.
  auto* data = material ? dynamic_cast<SMaterialUserData*>(material->getUserData()) : nullptr;
  if (data && data->apply) data->apply(material.get());
}

orvane::core::dimension2d<s32> compositorTargetSize(orvane::video::IVideoDriver* driver) {
  // With no render target bound, the viewport's extent stands in for the target size.
  if (orvane::video::IRenderTarget* target = driver->getCurrentRenderTarget()) return target->getSize();
  const orvane::core::rect<s32> viewport = driver->getViewPort();
  return Size(viewport.getWidth(), viewport.getHeight());
}

// Draws one quad into the pass's "Target", or into whatever is currently bound when the pass has
// none. In that second case the stored result is an empty name, so later passes find no texture
// for it.
void doBlit(orvane::video::IVideoDriver* driver, CXMLCompositorSet* set, const FixedString& pass, void*) {
  CParamMap* params = set->getPasses().findParams(pass.GetString());
  if (!params) return;
  const cpputils::SParamMTL* mtl = compositorValueOf<cpputils::EPT_MTL>(*params, kMaterial);
  const CMaterialPtr material = mtl ? mtl->material : nullptr;
  applyCompositorMaterial(material);

  FixedString result;
  orvane::video::IRenderTargetPtr target;
  if (const cpputils::SParamRTO* rto = compositorValueOf<cpputils::EPT_RTO>(*params, kTarget)) {
    IRTDelegate* targets = set->getRenderTargets();
    if (targets && rto->temporary) {
      // The words hold width, height, both attachment types, then both formats, whereas
      // acquireTempRTO wants each type next to its format. That is why 4 comes before 3 here.
      target = targets->acquireTempRTO(Size(static_cast<s32>(rto->words[0]), static_cast<s32>(rto->words[1])),
                                       rto->words[2], rto->words[4], rto->words[3], rto->words[5], result);
      // Recording the output under the current chain keeps it reserved for later passes; the next
      // render of this chain gives it back.
      if (target) set->keepTemporary(result);
    } else if (targets) {
      target = targets->getRTOFrameBuffer(rto->name);
      result = rto->name;
    }
    // Leaving before the push keeps the target stack balanced, since the matching pop is at the
    // end of the function.
    if (!target) {
      logCompositorError(passPlace(*set, pass) + ": its render target \"" + rto->name.GetString() + "\" is not found.");
      return;
    }
    driver->pushRenderTarget(target);
  }
  // Done after the push, so the pass's own target is cleared. Without a "Target" the clear hits
  // the target that was already bound.
  driver->setClearColor(orvane::video::SColor(255, 0, 0, 0));
  driver->clearBuffers(orvane::video::ECB_COLOR);
  Size size = compositorTargetSize(driver);
  if (const auto* rect = compositorValueOf<cpputils::EPT_VECTOR4D>(*params, kRenderSize)) {
    // Four zeros mean that no size was given. Otherwise only the differences count and the origin
    // is dropped: (10, 20, 110, 70) draws a quad of 100 x 50.
    if (rect->X != 0 || rect->Y != 0 || rect->Z != 0 || rect->W != 0)
      size = Size(static_cast<s32>(rect->Z - rect->X), static_cast<s32>(rect->W - rect->Y));
  }
  // The clamp has to precede the cast, because a reversed rectangle gives a negative side that
  // would turn into a huge unsigned one.
  drawFullScreenQuad(driver, static_cast<u32>(std::max(size.Width, 0)), static_cast<u32>(std::max(size.Height, 0)),
                     material);
  if (target) driver->popRenderTarget();
  set->setResult(pass, result);
}


// Two temporaries of the size; technique 0 draws the source into the first,
// technique 1 the first into the second. The first goes back; the second,
// the result, is kept.
FixedString blurTwice(orvane::video::IVideoDriver* driver, CXMLCompositorSet* set, const Size& size,
                      orvane::u16 textureParameter, ITexturePtr source, const CMaterialPtr& material,
                      const FixedString& pass) {
  // The caller must have checked that a render-target manager exists. An empty name is returned
  // when a temporary cannot be had, and source is a by-value copy, so reassigning it below does
  // not affect the caller.
  IRTDelegate* targets = set->getRenderTargets();
  FixedString names[2];
  orvane::video::IRenderTargetPtr drawn[2];
  for (int i = 0; i < 2; ++i) {
    // Going by the attachment types of the render-target manager, 1 asks for a texture as colour,
    // which must be sampled afterwards, and 3 for no known depth attachment.
    drawn[i] = targets->acquireTempRTO(size, 1, 10, 3, 62, names[i]);
    if (!drawn[i]) {
      logCompositorError(passPlace(*set, pass) + ": no temporary render target of " + std::to_string(size.Width) +
                         " x " + std::to_string(size.Height) + ".");
      for (int j = 0; j < i; ++j) targets->releaseTempRTO(names[j]);
      return FixedString();
    }
    set->keepTemporary(names[i]);
  }
  for (orvane::u8 technique = 0; technique < 2; ++technique) {
    material->setBaseTechnique(technique);
    material->setParameter(textureParameter, 0, source);
    driver->pushRenderTarget(drawn[technique]);
    drawFullScreenQuad(driver, static_cast<u32>(size.Width), static_cast<u32>(size.Height), material);
    driver->popRenderTarget();
    // Links the two draws: the second round reads what the first has just written. Two separate
    // targets are needed because the second draw samples one while filling the other.
    source = targets->getTextureFrom(names[technique], kColor);
  }
  // Only possible now, since the second draw was still reading the first temporary.
  set->releaseTemporary(names[0]);
  return names[1];
}

// Shrinks the source in steps, blurring twice at each size, until the smaller side reaches that of
// "TargetSize". Each iteration reads the previous iteration's output, and only the last output
// remains as the pass's result.
void doBlur(orvane::video::IVideoDriver* driver, CXMLCompositorSet* set, const FixedString& pass, void*) {
  CParamMap* params = set->getPasses().findParams(pass.GetString());
  if (!params) return;
  if (!set->getRenderTargets()) {
    logCompositorError(passPlace(*set, pass) + ": there is no render-target manager.");
    return;
  }
  CMaterialPtr material;
  if (const cpputils::SParamMTL* mtl = compositorValueOf<cpputils::EPT_MTL>(*params, kMaterial)) material = mtl->material;
  if (!material) {
    if (!set->getMaterialCreater()) {
      logCompositorError(passPlace(*set, pass) + ": the blur has no material and nothing creates one.");
      return;
    }
    material = set->getMaterialCreater()->createMaterial(driver, "gauss_5x5_faked.bdae", pass.GetString().c_str());
    if (!material) {
      logCompositorError(passPlace(*set, pass) + ": the blur material \"gauss_5x5_faked.bdae\" cannot be made.");
      return;
    }
    // Storing the new material in the pass's group means the next render finds it there and does
    // not create another.
    if (auto* stored = static_cast<cpputils::SParamMTL*>(params->setSlot(kMaterial, cpputils::EPT_MTL)))
      stored->material = material;
  }
  applyCompositorMaterial(material);

  orvane::core::vector2df targetSize(0, 0);
  if (const auto* value = compositorValueOf<cpputils::EPT_VECTOR2D>(*params, kTargetSize)) targetSize = *value;
  const s32 targetWidth = static_cast<s32>(targetSize.X), targetHeight = static_cast<s32>(targetSize.Y);
  // The loop is steered by the smaller sides alone: stop for the target, current for the source.
  // Without "TargetSize" stop is 0 and the blur shrinks until current reaches 0, with the drawn
  // sides held at 1 or more.
  const s32 stop = std::min(targetWidth, targetHeight);
  ITexturePtr source = set->getSource(pass);
  if (!source) {
    logCompositorError(passPlace(*set, pass) + ": the blur has no source texture.");
    return;
  }
  const orvane::video::STextureDesc description = source->getDescription();
  s32 width = static_cast<s32>(description.Width), height = static_cast<s32>(description.Height);
  s32 current = std::min(width, height);
  const orvane::u16 textureParameter = material->getMaterialRenderer()
                                           ? material->getMaterialRenderer()->getParameterID("texture0")
                                           : orvane::video::CMaterialRenderer::INVALID_PARAMETER_ID;
  const s32* stepValue = compositorValueOf<cpputils::EPT_INT>(*params, kDownscalingStep);
  // Only the low five bits count as a shift; a step that shifts nothing runs
  // one iteration, at the source size raised to the target size.
  const u32 step = static_cast<u32>(stepValue ? *stepValue : 0) & 31u;
  FixedString result;
  // With a 1024 x 512 source, a 128 x 64 target and step 1, the sizes are 512 x 256, 256 x 128 and
  // 128 x 64; current is then 64, equal to stop, and the loop ends.
  do {
    width >>= step;
    height >>= step;
    current >>= step;
    // Raising current to stop makes the loop end even when a shift overshoots. With 640 x 480, a
    // target of 100 x 100 and step 2, the first size is 160 x 120; the second would be 40 x 30 and
    // is raised to 100 x 100.
    current = std::max(current, stop);
    width = std::max({width, targetWidth, 1});
    height = std::max({height, targetHeight, 1});
    const FixedString previous = result;
    if (!previous.IsEmpty()) source = set->getRenderTargets()->getTextureFrom(previous, kColor);
    result = blurTwice(driver, set, Size(width, height), textureParameter, source, material, pass);
    // The previous result may go back only after blurTwice has sampled it. On the first iteration
    // the name is empty, as the input was the pass's own source.
    if (!previous.IsEmpty()) set->releaseTemporary(previous);
    // A failed blur ends the loop, and the empty name is then stored as the pass's result.
    if (result.IsEmpty()) break;
  } while (current > stop && step != 0);
  set->setResult(pass, result);
}

}  // namespace

CXMLCompositorSet::~CXMLCompositorSet() = default;

// Returns false only for a second call or a null file. A file that fails to load is logged, yet
// the set still counts as initialized.
bool CXMLCompositorSet::init(const orvane::io::IReadFilePtr& passFile, IRTDelegate* renderTargets,
                             IMaterialCreater* creater, cpputils::IParamHandlerDelegate* const* handlerDelegates) {
  if (mInitialized) {
    logCompositorError("Already initialized.");
    return false;
  }
  if (!passFile) {
    logCompositorError("no pass file to read.");
    return false;
  }
  mInitialized = true;
  // The delegates form an array ended by a null pointer, and the array itself may be null. Their
  // handlers must be in place before load, which needs them to parse values such as RTO.
  for (cpputils::IParamHandlerDelegate* const* d = handlerDelegates; d && *d; ++d) (*d)->registerHandlers(&mPasses);
  mPasses.addHandler(new CParamHandler_PRET, true);
  mPasses.addHandler(new CParamHandler_STR_TOKENS, true);
  mPasses.addHandler(new CParamHandler_PASS, true);
  if (!mPasses.load(passFile)) logCompositorError("the pass file \"" + std::string(passFile->getFileName()) + "\" cannot be read.");
  mRenderTargets = renderTargets;
  mMaterialCreater = creater;
  // Registered last, so an entry made earlier under one of these names is replaced. To override a
  // built-in pass, register its name after init.
  registerPassDelegate("BuiltIn_Blit", &doBlit, nullptr);
  registerPassDelegate("BuiltIn_GaussianBlur", &doBlur, nullptr);
  return true;
}

void CXMLCompositorSet::render(orvane::video::IVideoDriver* driver, const FixedString& chain) {
  if (!mEnabled || !driver) return;
  mCurrentChain = chain.GetString();
  std::vector<FixedString>& kept = mKept[mCurrentChain];
  // Frees what the previous render of this same chain kept, before any pass acquires, so those
  // outputs can be reused. Outputs kept by other chains are not touched.
  if (mRenderTargets)
    for (const FixedString& name : kept) mRenderTargets->releaseTempRTO(name);
  kept.clear();
  const CParamMap* chains = mPasses.findParams(cpputils::CParamSetFile::UNGROUPED);
  const cpputils::SParamStrTokens* passes =
      chains ? compositorValueOf<cpputils::EPT_STR_TOKENS>(*chains, chain) : nullptr;
  if (!passes) {
    logCompositorError("chain \"" + mCurrentChain + "\" is not in the pass file.");
    return;
  }
  // The chain's list lives in the file's map, which passes write into.
  const std::vector<orvane::core::stringc> names = *passes;
  for (const orvane::core::stringc& name : names) {
    const FixedString pass(name);
    const CParamMap* group = mPasses.findParams(name);
    const orvane::core::stringc* delegate = group ? compositorValueOf<cpputils::EPT_STRING>(*group, kDelegate) : nullptr;
    if (!delegate) {
      logCompositorError(passPlace(*this, pass) + (group ? ": the pass names no \"Delegate\"." : ": the pass is not in the file."));
      // A faulty pass is logged and skipped, and the remaining passes still run.
      continue;
    }
    const SPassDelegate found = getPassDelegate(*delegate);
    // The stored void pointer is cast back to the very type registerPassDelegate took. A name with
    // no registered function is skipped without a message.
    if (found.function) reinterpret_cast<PassFunction>(found.function)(driver, this, pass, found.user);
  }
}

bool CXMLCompositorSet::applyDefine(const char* define, orvane::video::IVideoDriver* driver) {
  const CParamMap* chains = mPasses.findParams(cpputils::CParamSetFile::UNGROUPED);
  const FixedString chain(define ? define : "");
  // Checking for the chain here lets an unknown name return false quietly, where render would log
  // an error.
  if (!mEnabled || !chains || !compositorValueOf<cpputils::EPT_STR_TOKENS>(*chains, chain)) return false;
  render(driver, chain);
  return true;
}

// A source is either a named attachment (RTA) or the chosen component of another pass's output
// (PRET). For the latter, the other pass must already have stored its result, so the order of
// passes in the chain matters.
ITexturePtr CXMLCompositorSet::getSource(const FixedString& pass) {
  const CParamMap* params = mPasses.findParams(pass.GetString());
  if (!params || !mRenderTargets) return nullptr;
  const CParamMap::Handle handle = params->find(kSource);
  switch (params->getType(handle)) {
    case cpputils::EPT_RTA: {
      const ITexturePtr texture = mRenderTargets->getRTATexture(params->getValue<cpputils::EPT_RTA>(handle)->name);
      if (!texture) logCompositorError(passPlace(*this, pass) + ": no RTA found!");
      return texture;
    }
    case cpputils::EPT_PRET: {
      const cpputils::SParamPRET* pret = params->getValue<cpputils::EPT_PRET>(handle);
      const FixedString result = getResult(FixedString(pret->pass));
      const ITexturePtr texture = result.IsEmpty() ? nullptr : mRenderTargets->getTextureFrom(result, pret->component);
      if (!texture) logCompositorError(passPlace(*this, pass) + ": no PPRET found!");
      return texture;
    }
    default:
      // An absent "Source", or one of another type, gives null without a message here; the blur
      // reports that case itself.
      return nullptr;
  }
}

// The name is empty when the pass is unknown, has no result yet, or drew without a target of its
// own. Callers test for that before asking for a texture.
FixedString CXMLCompositorSet::getResult(const FixedString& pass) const {
  const CParamMap* params = mPasses.findParams(pass.GetString());
  const cpputils::SParamRTO* result = params ? compositorValueOf<cpputils::EPT_RTO>(*params, kResult) : nullptr;
  return result ? result->name : FixedString();
}

void CXMLCompositorSet::setResult(const FixedString& pass, const FixedString& result) {
  CParamMap* params = mPasses.findParams(pass.GetString());
  if (!params) return;
  auto* value = static_cast<cpputils::SParamRTO*>(params->setSlot(kResult, cpputils::EPT_RTO));
  if (!value) return;
  value->name = result;
  // The text form is rewritten together with the name so that the two agree; the other fields of
  // the value keep what they had.
  value->text = "RTO(" + result.GetString() + ")";
}

SPassDelegate CXMLCompositorSet::getPassDelegate(const std::string& name) const {
  const auto found = mDelegates.find(name);
  return found != mDelegates.end() ? found->second : SPassDelegate();
}

void CXMLCompositorSet::registerPassDelegate(const std::string& name, PassFunction function, void* user) {
  SPassDelegate& delegate = mDelegates[name];
  // The function pointer is stored untyped, so whoever fetches it must cast it to PassFunction
  // before calling. Registering a name again overwrites both function and user pointer.
  delegate.function = reinterpret_cast<void*>(function);
  delegate.user = user;
}

// Both setters receive this object as their user pointer, so the set must outlive any use the
// registry makes of them. The first argument is a pass name; the second setter also takes the
// component to read.
void CXMLCompositorSet::registerSetters(IMaterialSetter* registry) {
  if (!registry) return;
  registry->registerSetter(
      "Compositor_getSource",
      [](orvane::video::CMaterial* material, orvane::u16 id, const FixedString* arguments, void* user) {
        if (material) material->setParameter(id, 0, static_cast<CXMLCompositorSet*>(user)->getSource(arguments[0]));
      },
      this);
  registry->registerSetter(
      "Compositor_getResult",
      [](orvane::video::CMaterial* material, orvane::u16 id, const FixedString* arguments, void* user) {
        auto* set = static_cast<CXMLCompositorSet*>(user);
        const FixedString result = set->getResult(arguments[0]);
        // Without a result the parameter keeps its earlier texture, unlike the source setter
        // above, which passes on a null one.
        if (!material || !set->getRenderTargets() || result.IsEmpty()) return;
        material->setParameter(id, 0, set->getRenderTargets()->getTextureFrom(result, arguments[1]));
      },
      this);
}

// Files the name under the chain being rendered, so it is meant to be called from within a pass.
void CXMLCompositorSet::keepTemporary(const FixedString& name) { mKept[mCurrentChain].push_back(name); }

// Gives an output back before the chain's next render. A name the current chain does not keep is
// ignored, which stops a second release. The argument must not refer to an element of the kept
// list, because it is still used after the erase.
void CXMLCompositorSet::releaseTemporary(const FixedString& name) {
  std::vector<FixedString>& kept = mKept[mCurrentChain];
  const auto found = std::find(kept.begin(), kept.end(), name);
  if (found == kept.end()) return;
  kept.erase(found);
  if (mRenderTargets) mRenderTargets->releaseTempRTO(name);
}

void drawFullScreenQuad(orvane::video::IVideoDriver* driver, u32 width, u32 height, const CMaterialPtr& material) {
  if (!driver) return;
  // One buffer for the process, made again for another driver.
  static orvane::video::IBufferPtr sBuffer;
  static orvane::video::IVideoDriver* sBufferDriver = nullptr;
  // Five floats of 4 bytes per vertex: three for the position and two for the texture coordinate.
  constexpr u32 kStride = 20;
  if (!sBuffer || sBufferDriver != driver) {
    orvane::video::SBufferDescription description;
    description.Kind = orvane::video::EBK_VERTEX_DATA;
    description.Usage = orvane::video::EBU_DYNAMIC;
    description.Size = 4 * kStride;
    // The zeroed block only gives the buffer its initial contents and is handed over through
    // TakeOwnership. The real vertices are written on each call.
    description.ClientData = new orvane::u8[4 * kStride]();
    description.TakeOwnership = 1;
    sBuffer = nullptr;
    if (!driver->createBuffer(sBuffer, description) || !sBuffer) return;
    // Set only after success, so a failed creation is tried again on the next call.
    sBufferDriver = driver;
  }
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // Strip order: the first three vertices form one triangle and the last three the other. Texture
  // coordinates run from 0 to 1 along with the position, so the whole texture covers the quad
  // whatever its size.
  const float vertices[4][5] = {{w, h, 0, 1, 1}, {w, 0, 0, 1, 0}, {0, h, 0, 0, 1}, {0, 0, 0, 0, 0}};
  void* mapped = sBuffer->map(orvane::video::EBA_WRITE, 0);
  if (!mapped) return;
  std::memcpy(mapped, vertices, sizeof(vertices));
  sBuffer->unmap();

  // The mask names only the texture coordinate; the position goes into stream 0 below. Both
  // streams read the same interleaved buffer.
  orvane::video::CVertexStreamsPtr streams =
      orvane::video::CVertexStreams::createFromMask(1u << orvane::video::EVA_TEXCOORD0);
  streams->setVertexCount(4);
  orvane::video::SVertexStream position;
  position.Buffer = sBuffer;
  position.ValueType = orvane::video::EVCT_FLOAT;
  position.ArraySize = 3;
  position.Stride = kStride;
  streams->setStream(0, position);
  orvane::video::SVertexStream texture = position;
  // Skips the three position floats, 3 x 4 bytes, at the start of each vertex.
  texture.Offset = 12;
  texture.ArraySize = 2;
  streams->setStream(streams->getStreamIndex(orvane::video::EVA_TEXCOORD0), texture);

  driver->begin2D();
  driver->setMaterial(material);
  // The projection follows the viewport and not the quad, so one unit is one viewport pixel. A 320
  // x 180 quad in a 640 x 360 viewport covers a quarter of it; filling the viewport takes a quad
  // of the same size.
  const orvane::core::rect<s32> viewport = driver->getViewPort();
  driver->setTransform(orvane::video::ETS_PROJECTION,
                       orvane::core::makeOrthographicProjection(0.0f, static_cast<float>(viewport.getWidth()),
                                                                static_cast<float>(viewport.getHeight()), 0.0f,
                                                                -1.0f, 1.0f));
  driver->drawPrimitives(streams.get(), orvane::video::CPrimitiveStream(0, 4, orvane::video::EPT_TRIANGLE_STRIP));
  driver->end2D();
}

}  // namespace comext
