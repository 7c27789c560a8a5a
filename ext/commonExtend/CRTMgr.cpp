// The render-target manager. Declared attachments come before outputs: groups
// are walked in name order and "RTA_" sorts before "RTO_".
#include "commonExtend/CRTMgr.h"

#include <charconv>

#include <boost/algorithm/string/split.hpp>

#include "commonExtend/CDescriptorHandlers.h"
#include "commonExtend/RenderTargetEnums.h"
#include "orvane/core/makeRandomName.h"
#include "orvane/os.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace comext {

using orvane::s32;
using orvane::u32;
using orvane::video::IFramebufferRenderTarget;
using orvane::video::IRenderTargetPtr;
using orvane::video::ITexturePtr;

namespace {

// Compared with what getTextureId returns, this value means that no texture has the name.
// createRTA and replaceAttachmentStorage both test for it before they add a texture.
constexpr orvane::u16 NO_TEXTURE_ID = 0xFFFF;

void logRenderTargets(const std::string& text, orvane::ELOG_LEVEL level = orvane::ELL_WARNING) {
  orvane::os::log(("CRTMgr: " + text).c_str(), level);
}

// The string parameter of the map; empty when it is missing or no string.
std::string stringParam(const cpputils::CParamMap& params, const char* name) {
  orvane::core::stringc text;
  return params.tryGet(FixedString(name), text) ? std::string(text) : std::string();
}

// The value of the enum name the string parameter holds; a missing one reads
// as 0 without a warning, an unknown one as 0 with one.
u32 enumParam(const cpputils::CParamMap& params, const char* name) {
  const std::string text = stringParam(params, name);
  return text.empty() ? 0 : static_cast<u32>(getRenderEnumValue(text));
}

// The pieces of the text between the separator, empty ones dropped.
std::vector<std::string> piecesOf(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  boost::split(pieces, text, [separator](char c) { return c == separator; });
  // boost::split yields an empty piece between two adjacent separators, at either end and for an
  // empty text. "_A__B" is split into "", "A", "", "B" and leaves here as "A", "B".
  std::erase(pieces, std::string());
  return pieces;
}

// A positive decimal number; false for anything else.
bool readPositive(const std::string& text, s32& value) {
  const char* end = text.data() + text.size();
  // from_chars takes no leading blank and no plus sign, so "640, 480" fails on its second side.
  // "12px" stops before the end, a number too large for s32 sets the error, and "-5" parses but is
  // not above 0. The value may have been written even when the result is false, so use it only
  // after true.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end && value > 0;
}

}  // namespace

// A null driver is accepted here: making an attachment's storage or a frame buffer then fails with
// a log line, and onScreenResize does nothing.
CRTMgr::CRTMgr(orvane::video::IVideoDriver* driver) : mDriver(driver) { SetEnabled(true); }

CRTMgr::~CRTMgr() = default;

// Reads the set file once and turns its groups into attachments and outputs. A later call does not
// look at the file again and only brings the targets to the current screen size. A group that
// cannot be used is logged and skipped without changing the result, so true does not mean that
// each target exists.
bool CRTMgr::loadConfiguration(const orvane::io::IReadFilePtr& file) {
  if (mInitialized) {
    onScreenResize();
    return true;
  }
  if (!file) {
    logRenderTargets("no render-target set file to read.", orvane::ELL_ERROR);
    return false;
  }
  mInitialized = true;
  // The handlers must be on the parameter set before load, because createOutputGroup accepts only
  // values that were stored with the type EPT_RTA.
  registerHandlers(&mParams);
  if (!mParams.load(file)) {
    logRenderTargets(
        "the render-target set file \"" + std::string(file->getFileName()) + "\" cannot be read.",
        orvane::ELL_ERROR);
    return false;
  }
  for (const auto& [groupName, params] : mParams.getGroups()) {
    if (groupName == "__UNGROUPED__") continue;
    // "RTA_Bloom" gives "RTA" and "Bloom", and the attachment is called "Bloom" without the
    // prefix. "RTO_Main_Blur" gives three pieces and is reported, while a group with another
    // prefix is passed over silently, since the set may hold unrelated groups.
    const std::vector<std::string> pieces = piecesOf(groupName, '_');
    if (pieces.size() != 2) {
      if (pieces.size() > 2 && (pieces[0] == "RTA" || pieces[0] == "RTO"))
        logRenderTargets("group \"" + groupName + "\" is skipped: a target's name holds no \"_\".");
      continue;
    }
    if (pieces[0] == "RTA")
      createAttachmentGroup(groupName, FixedString(pieces[1]), params);
    else if (pieces[0] == "RTO")
      createOutputGroup(groupName, FixedString(pieces[1]), params);
  }
  return true;
}

// A group with "RTA_SizeLayout" becomes a screen-sized attachment that follows later resizes, and
// its "RTA_SizeNumber" is then not read. Without a layout the size is fixed and has to be given in
// numbers.
void CRTMgr::createAttachmentGroup(const std::string& groupName, const FixedString& name,
                                   const cpputils::CParamMap& params) {
  const u32 pixelFormat = enumParam(params, "RTA_PixelFormat");
  const u32 type = enumParam(params, "RTA_Type");
  const u32 clamp = enumParam(params, "RTA_Clamp");
  const u32 minFilter = enumParam(params, "RTA_MinFilter");
  const u32 magFilter = enumParam(params, "RTA_MaxFilter");
  SRenderTargetAttachment made;
  const std::string layout = stringParam(params, "RTA_SizeLayout");
  if (!layout.empty()) {
    made = createScreenRTA(name, getRenderEnumValue(layout), pixelFormat, type, clamp, minFilter, magFilter);
  } else {
    const std::string sizeText = stringParam(params, "RTA_SizeNumber");
    const std::vector<std::string> sides = piecesOf(sizeText, ',');
    Size size;
    // "1024,512" gives a width of 1024 and a height of 512. The sides are read from left to right,
    // and the group is dropped at the first one that fails, before anything is created.
    if (sides.size() != 2 || !readPositive(sides[0], size.Width) || !readPositive(sides[1], size.Height)) {
      logRenderTargets("group \"" + groupName +
                       "\" is skipped: \"RTA_SizeNumber\" should be two positive numbers "
                       "\"<width>,<height>\", not \"" +
                       sizeText + "\".");
      return;
    }
    made = createRTA(name, size, pixelFormat, type, clamp, minFilter, magFilter);
  }
  if (!made.valid) logRenderTargets("group \"" + groupName + "\" is skipped: its attachment cannot be made.");
}

// Collects up to four attachment names and leaves the rest to createRTO. A missing key leaves its
// name empty, which means nothing is attached at that point, but a key with a value of another
// type rejects the whole group.
void CRTMgr::createOutputGroup(const std::string& groupName, const FixedString& name,
                               const cpputils::CParamMap& params) {
  FixedString names[4];
  const char* keys[4] = {"RTO_ColorName", "RTO_DepthName", "RTO_StencilName", "RTO_DepthStencilName"};
  for (int i = 0; i < 4; ++i) {
    const cpputils::CParamMap::Handle handle = params.find(FixedString(keys[i]));
    if (handle == cpputils::CParamMap::INVALID_HANDLE) continue;
    if (params.getType(handle) != cpputils::EPT_RTA) {
      logRenderTargets("group \"" + groupName + "\" is skipped: \"" + keys[i] + "\" is no RTA value.");
      return;
    }
    // Only the name is taken from the value. The attachment itself is looked up in mAttachments
    // when the frame buffer is built, so it has to exist by then.
    names[i] = params.getValue<cpputils::EPT_RTA>(handle)->name;
  }
  if (!createRTO(name, names[0], names[1], names[2], names[3]).valid)
    logRenderTargets("group \"" + groupName + "\" is skipped: its output cannot be made.");
}

// Makes the storage of an attachment and records it under its name. The clamp and filter values
// apply to textures only; a render buffer ignores them. A failure returns an invalid attachment
// and records nothing, so a later call with the same name tries again.
SRenderTargetAttachment CRTMgr::createRTA(const FixedString& name, const Size& size, u32 pixelFormat,
                                          u32 attachmentType, u32 clamp, u32 minFilter, u32 magFilter) {
  // The first attachment made under a name wins: a second call gets it back as it is, whatever
  // size or format it asks for.
  if (const auto found = mAttachments.find(name); found != mAttachments.end()) return found->second;
  SRenderTargetAttachment attachment;
  attachment.name = name;
  attachment.attachmentType = attachmentType;
  attachment.pixelFormat = pixelFormat;
  attachment.size = size;
  if (attachmentType == ERTAT_RENDER_BUFFER) {
    if (!mDriver ||
        !mDriver->createRenderBuffer(attachment.renderBuffer, static_cast<orvane::u8>(pixelFormat), size)) {
      logRenderTargets("render buffer \"" + name.GetString() + "\" cannot be made.");
      return SRenderTargetAttachment();
    }
  } else if (attachmentType == ERTAT_TEXTURE) {
    orvane::video::CTextureManager* textures = mDriver ? mDriver->getTextureManager() : nullptr;
    // The texture shares the texture manager's names with other textures, hence the prefix. A name
    // already in use there is refused and not shared, because the attachment needs a texture of
    // its own.
    const std::string textureName = "RTA_" + name.GetString();
    if (textures && textures->getTextureId(textureName.c_str()) != NO_TEXTURE_ID) {
      TBX_ASSERT_MSG(false, "Find Duplicate Texture When Create Render Target Attachment Texture...");
      return SRenderTargetAttachment();
    }
    orvane::video::STextureDesc desc;
    desc.PixelFormat = pixelFormat;
    // Clamped before the cast, since a negative side would wrap to a huge unsigned one: -1 would
    // become 4294967295.
    desc.Width = static_cast<u32>(std::max(size.Width, 0));
    desc.Height = static_cast<u32>(std::max(size.Height, 0));
    desc.IsRenderTarget = 1;
    if (textures) attachment.texture = textures->addTexture(textureName.c_str(), desc, false);
    if (!attachment.texture) {
      logRenderTargets("texture \"" + textureName + "\" cannot be made.");
      return SRenderTargetAttachment();
    }
    attachment.texture->setWrap(clamp);
    attachment.texture->setMinFilter(minFilter);
    attachment.texture->setMagFilter(magFilter);
  }
  // Set only once the storage exists, so callers can test this flag alone. The map keeps the
  // attachment and the caller gets a copy.
  attachment.valid = true;
  return mAttachments[name] = attachment;
}

// Turns a size type into pixels with integer division: a screen of 1366x3 gives 683x1 as half and
// 341x1 as quarter. A fixed size is no case here and would give 0x0, which is why onScreenResize
// skips such attachments before it asks.
CRTMgr::Size CRTMgr::screenSizeOf(u32 sizeType) const {
  // A side never becomes 0, also on a screen of a few pixels.
  const auto side = [](s32 screen, s32 divisor) { return std::max(screen / divisor, 1); };
  switch (sizeType) {
    case EST_ScreenSize:
      return Size(mScreenWidth, mScreenHeight);
    case EST_HalfScreenSize:
      return Size(side(mScreenWidth, 2), side(mScreenHeight, 2));
    case EST_QuarterScreenSize:
      return Size(side(mScreenWidth, 4), side(mScreenHeight, 4));
    default:
      return Size(0, 0);
  }
}

SRenderTargetAttachment CRTMgr::createScreenRTA(const FixedString& name, u32 sizeType, u32 pixelFormat,
                                                u32 attachmentType, u32 clamp, u32 minFilter, u32 magFilter) {
  // The size has to be known first, because the storage is allocated at once. A configuration with
  // screen-sized groups therefore must not be loaded earlier.
  if (mScreenWidth <= 0 || mScreenHeight <= 0) {
    logRenderTargets("screen-sized attachment \"" + name.GetString() +
                         "\" cannot be made before the screen size is known.",
                     orvane::ELL_ERROR);
    return SRenderTargetAttachment();
  }
  SRenderTargetAttachment attachment =
      createRTA(name, screenSizeOf(sizeType), pixelFormat, attachmentType, clamp, minFilter, magFilter);
  // createRTA knows nothing of size types, so the type is added afterwards, both to the recorded
  // attachment and to the copy being returned. onScreenResize reads the recorded one to decide
  // what to resize. A valid result is already in the map, so the index does not create an entry.
  if (attachment.valid) attachment.sizeType = mAttachments[name].sizeType = sizeType;
  return attachment;
}

// Binds the current storage of a named attachment to one point of a frame buffer. Outputs keep
// names and not storage, so running this again after a resize picks up the new textures and
// buffers.
bool CRTMgr::attach(IFramebufferRenderTarget& target, orvane::video::E_ATTACHMENT_TYPE point,
                    const FixedString& attachmentName, const FixedString& outputName) {
  const auto found = mAttachments.find(attachmentName);
  bool attached = false;
  if (found == mAttachments.end()) {
    logRenderTargets("output \"" + outputName.GetString() + "\" names no attachment \"" +
                     attachmentName.GetString() + "\".");
    return false;
  }
  const SRenderTargetAttachment& attachment = found->second;
  if (attachment.attachmentType == ERTAT_RENDER_BUFFER)
    attached = target.setRenderBuffer(point, attachment.renderBuffer);
  else if (attachment.attachmentType == ERTAT_TEXTURE)
    attached = target.setTexture(point, attachment.texture);
  else
    TBX_ASSERT_MSG(false, "Never Get Here.");
  if (!attached)
    logRenderTargets("attachment \"" + attachmentName.GetString() + "\" cannot be attached to output \"" +
                     outputName.GetString() + "\".");
  return attached;
}

// Builds a new frame buffer from the attachment names of an output, without changing the output. A
// named attachment that cannot be bound makes the result null: createRTO then records no output,
// and onScreenResize keeps the old frame buffer. The checks are on for a first build and off for a
// rebuild.
IRenderTargetPtr CRTMgr::buildFrameBuffer(const SRenderTargetOutput& output, bool checks) {
  IRenderTargetPtr target;
  if (!mDriver || !mDriver->createRenderTarget(target, orvane::video::EMM_INHERITED) || !target) {
    logRenderTargets("the frame buffer of output \"" + output.name.GetString() + "\" cannot be made.");
    return nullptr;
  }
  // Attachments can be bound only through the framebuffer interface, so a render target of another
  // kind is given up here.
  auto* frameBuffer = dynamic_cast<IFramebufferRenderTarget*>(target.get());
  if (!frameBuffer) return nullptr;
  const bool withDepthStencil = !output.depthStencilName.IsEmpty();
  if (!output.colorName.IsEmpty() &&
      !attach(*frameBuffer, orvane::video::EAT_COLOR, output.colorName, output.name))
    return nullptr;
  if (!output.depthName.IsEmpty()) {
    if (checks && withDepthStencil) {
      TBX_ASSERT_MSG(false, "RR: RTO Depth presented.");
      return target;
    }
    if (!attach(*frameBuffer, orvane::video::EAT_DEPTH, output.depthName, output.name)) return nullptr;
  }
  if (!output.stencilName.IsEmpty()) {
    if (checks && withDepthStencil) {
      TBX_ASSERT_MSG(false, "RR: RTO Stencil presented.");
      return target;
    }
    if (!attach(*frameBuffer, orvane::video::EAT_STENCIL, output.stencilName, output.name)) return nullptr;
  }
  if (withDepthStencil &&
      !attach(*frameBuffer, orvane::video::EAT_DEPTH_STENCIL, output.depthStencilName, output.name))
    return nullptr;
  return target;
}

// Gives a new output defined content before its first use. Push and pop enclose the drawing, so
// the caller's render target is current again afterwards. The driver is not tested, because a
// target exists only if the driver made it.
void CRTMgr::clearToBlack(const IRenderTargetPtr& target) {
  const orvane::video::SColor black(255, 0, 0, 0);
  mDriver->pushRenderTarget(target);
  mDriver->clearBuffers(0xFFFFFFFFu);
  mDriver->begin2D();
  const orvane::core::rect<s32> corner(-2, -2, -1, -1);
  mDriver->draw2DRectangle(corner, corner, black, black, black, black);
  mDriver->end2D();
  mDriver->popRenderTarget();
}

SRenderTargetOutput CRTMgr::createRTO(const FixedString& name, const FixedString& color,
                                      const FixedString& depth, const FixedString& stencil,
                                      const FixedString& depthStencil) {
  // As with attachments, an existing output is returned unchanged, even if the call names other
  // attachments.
  if (const auto found = mOutputs.find(name); found != mOutputs.end()) return found->second;
  if (color.IsEmpty() && depth.IsEmpty() && stencil.IsEmpty() && depthStencil.IsEmpty()) {
    TBX_ASSERT_MSG(false, "RTO Missing Attachement Spec...");
    return SRenderTargetOutput();
  }
  SRenderTargetOutput output;
  output.name = name;
  output.colorName = color;
  output.depthName = depth;
  output.stencilName = stencil;
  output.depthStencilName = depthStencil;
  // The output is recorded only after its frame buffer is complete, so mOutputs holds no entry
  // from a failed build.
  output.renderTarget = buildFrameBuffer(output, true);
  if (!output.renderTarget) return SRenderTargetOutput();
  output.valid = true;
  mOutputs[name] = output;
  clearToBlack(output.renderTarget);
  return output;
}

// Returns a copy, or an invalid attachment for an unknown name. A copy kept across a resize still
// refers to the old texture or buffer, so look it up again.
SRenderTargetAttachment CRTMgr::findRTA(const FixedString& name) const {
  const auto found = mAttachments.find(name);
  return found == mAttachments.end() ? SRenderTargetAttachment() : found->second;
}

SRenderTargetOutput CRTMgr::findRTO(const FixedString& name) const {
  const auto found = mOutputs.find(name);
  return found == mOutputs.end() ? SRenderTargetOutput() : found->second;
}

// Creates the new storage before it lets go of the old, so on false the attachment is unchanged
// and still usable. Old textures are handed to the caller through replacedTextures, because the
// frame buffers still refer to them at this moment.
bool CRTMgr::replaceAttachmentStorage(SRenderTargetAttachment& attachment, const Size& size,
                                      std::vector<ITexturePtr>& replacedTextures) {
  if (attachment.attachmentType == ERTAT_TEXTURE && attachment.texture) {
    orvane::video::CTextureManager* textures = mDriver->getTextureManager();
    // Starting from the old description keeps the pixel format and the render-target flag; only
    // the sides change.
    orvane::video::STextureDesc desc = attachment.texture->getDescription();
    desc.Width = static_cast<u32>(size.Width);
    desc.Height = static_cast<u32>(size.Height);
    std::string textureName;
    // The old texture is still registered under its own name, so the new one needs another, drawn
    // until one is unused. After a resize the texture is thus no longer found in the texture
    // manager as "RTA_" and the attachment's name; use getRTATexture.
    do textureName = "RTA_" + std::string(orvane::core::makeRandomName(5));
    while (textures->getTextureId(textureName.c_str()) != NO_TEXTURE_ID);
    ITexturePtr texture = textures->addTexture(textureName.c_str(), desc, false);
    if (!texture) return false;
    // The filters have to be copied before the move below, which leaves attachment.texture empty.
    texture->setMinFilter(attachment.texture->getMinFilter());
    texture->setMagFilter(attachment.texture->getMagFilter());
    replacedTextures.push_back(std::move(attachment.texture));
    attachment.texture = std::move(texture);
  } else if (attachment.attachmentType == ERTAT_RENDER_BUFFER && attachment.renderBuffer) {
    orvane::video::IRenderBufferPtr buffer;
    if (!mDriver->createRenderBuffer(buffer, attachment.renderBuffer->getPixelFormat(), size) || !buffer)
      return false;
    attachment.renderBuffer = std::move(buffer);
  }
  attachment.size = size;
  return true;
}

// Works in a fixed order: new storage for the attachments, then new frame buffers, then removal of
// the old textures. Does nothing without a driver or a known screen size.
void CRTMgr::onScreenResize() {
  if (!mDriver || mScreenWidth <= 0 || mScreenHeight <= 0) return;
  bool replaced = false;
  std::vector<ITexturePtr> replacedTextures;
  for (auto& [name, attachment] : mAttachments) {
    if (attachment.sizeType == EST_FixedSize) continue;
    const Size size = screenSizeOf(attachment.sizeType);
    // An unchanged size costs nothing, so repeated calls, such as a second loadConfiguration,
    // leave the targets alone.
    if (size == attachment.size) continue;
    if (replaceAttachmentStorage(attachment, size, replacedTextures))
      replaced = true;
    else
      logRenderTargets("attachment \"" + name.GetString() + "\" keeps its size: a new one cannot be made.");
  }
  if (!replaced) return;
  // Each output is rebuilt once anything was replaced, also one with only fixed-size attachments,
  // as no record tells which outputs use which attachment.
  for (auto& [name, output] : mOutputs) {
    IRenderTargetPtr target = buildFrameBuffer(output, false);
    if (target)
      output.renderTarget = std::move(target);
    else
      logRenderTargets("output \"" + name.GetString() + "\" cannot be rebuilt for the new screen size.");
  }
  // The replaced textures leave the texture manager, so their storage goes
  // now, or with the last material that still holds one.
  for (const ITexturePtr& texture : replacedTextures)
    mDriver->getTextureManager()->removeTexture(texture.get());
  mDriver->afterTextureReplacement();
}

// Creates a fresh pair of handlers on each call, so parameter sets other than the manager's own
// can be given them too.
void CRTMgr::registerHandlers(cpputils::IParamHandlerProvider* provider) {
  if (!provider) return;
  provider->addHandler(new CParamHandler_RTA, true);
  provider->addHandler(new CParamHandler_RTO, true);
}

bool CRTMgr::OnEvent(const tbx::CoreEvent& event) {
  // The type is tested first, because the cast to DisplayEvent is valid only for a display event.
  if (event.mType == tbx::AET_DISPLAY && static_cast<const tbx::DisplayEvent&>(event).mKind == 4)
    onScreenResize();
  return false;
}

// Null for an unknown name and also for an attachment that is a render buffer, which has no
// texture to sample.
ITexturePtr CRTMgr::getRTATexture(const FixedString& attachmentName) {
  const auto found = mAttachments.find(attachmentName);
  return found == mAttachments.end() ? nullptr : found->second.texture;
}

// Follows the output's colour or depth name to the attachment's texture. A combined depth-stencil
// attachment is not reached through "Depth"; ask getRTATexture for it by its own name.
ITexturePtr CRTMgr::getTextureFrom(const FixedString& outputName, const FixedString& selector) {
  const auto found = mOutputs.find(outputName);
  if (found == mOutputs.end()) {
    TBX_ASSERT_MSG(false, "comext::CRTMgr::getTextureFrom : RTO not found! (%s)",
                   outputName.GetString().c_str());
    return nullptr;
  }
  if (selector == FixedString("Color")) return getRTATexture(found->second.colorName);
  if (selector == FixedString("Depth")) return getRTATexture(found->second.depthName);
  TBX_ASSERT_MSG(false, "Unsupport RTT");
  return nullptr;
}

// A resize puts a new frame buffer into the output, so fetch it again for each use and do not
// store the pointer.
IRenderTargetPtr CRTMgr::getRTOFrameBuffer(const FixedString& outputName) {
  const auto found = mOutputs.find(outputName);
  return found == mOutputs.end() ? nullptr : found->second.renderTarget;
}

// For 256x128 with colour type 1, colour format 2, depth type 1 and depth format 3 the key is
// "TEMP_RTO_256x128_1213". Outputs with the same key share a pool.
std::string CRTMgr::makeTempPoolKey(const Size& size, u32 colorType, u32 colorFormat, u32 depthType,
                                    u32 depthFormat) {
  return "TEMP_RTO_" + std::to_string(size.Width) + "x" + std::to_string(size.Height) + "_" +
         std::to_string(colorType) + std::to_string(colorFormat) + std::to_string(depthType) +
         std::to_string(depthFormat);
}

// Hands out a free output of the matching pool, or makes one if all are in use. outputName
// receives the name that releaseTempRTO needs. A reused output is not cleared again and may show
// what its last user drew.
IRenderTargetPtr CRTMgr::acquireTempRTO(const Size& size, u32 colorType, u32 colorFormat, u32 depthType,
                                        u32 depthFormat, FixedString& outputName) {
  const std::string key = makeTempPoolKey(size, colorType, colorFormat, depthType, depthFormat);
  std::vector<STempEntry>& pool = mTempPool[key];
  for (STempEntry& entry : pool) {
    if (!entry.free) continue;
    entry.free = false;
    outputName = entry.name;
    return getRTOFrameBuffer(outputName);
  }
  // The counter keeps the names within a pool apart, and the bar marks where the key ends, as in
  // "TEMP_RTO_256x128_1213|7". Its attachments add "_color" and "_depth" to that name.
  const std::string name = key + "|" + std::to_string(sTempCounter++);
  FixedString color, depth;
  if (colorType != ERTAT_UNKNOWN) {
    color = FixedString(name + "_color");
    createRTA(color, size, colorFormat, colorType, 2, 1, 1);
  }
  if (depthType != ERTAT_UNKNOWN) {
    depth = FixedString(name + "_depth");
    createRTA(depth, size, depthFormat, depthType, 2, 1, 1);
  }
  outputName = FixedString(name);
  createRTO(outputName, color, depth, FixedString(), FixedString());
  pool.push_back({outputName, false});
  return getRTOFrameBuffer(outputName);
}

// Only marks the output as free; its storage stays for the next acquireTempRTO with the same key.
// Do not draw to it after this call, since another user may receive it.
void CRTMgr::releaseTempRTO(const FixedString& outputName) {
  const std::string& name = outputName.GetString();
  const size_t bar = name.rfind('|');
  // Cuts "TEMP_RTO_256x128_1213|7" at the last bar to get the pool key back. A name without a bar
  // is looked up whole, and one that matches no pool is ignored.
  const auto pool = mTempPool.find(bar == std::string::npos ? name : name.substr(0, bar));
  if (pool == mTempPool.end()) return;
  for (STempEntry& entry : pool->second)
    if (entry.name == outputName) entry.free = true;
}

// Frees outputs still in use as well, so call it only when no user of a temporary output is left.
void CRTMgr::releaseAllTempRTOs() {
  for (auto& [key, entries] : mTempPool)
    for (STempEntry& entry : entries) entry.free = true;
}

}  // namespace comext
