// The render-target manager of the extension library: the render-target
// attachments (a texture or a render buffer of a size and pixel format) and
// outputs (a frame buffer with up to four attachments) that a render-target
// set file declares, temporary outputs pooled for the post-process, and the
// rebuild of screen-sized attachments when the screen size changes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "commonExtend/IRTDelegate.h"
#include "cpputils/CParamSetFile.h"
#include "cpputils/CSingleton.h"
#include "cpputils/IParamHandler.h"
#include "orvane/io/IReadFile.h"
#include "orvane/video/IRenderTarget.h"
#include "tbx/core/event.h"

namespace orvane::video {
class IVideoDriver;
}

namespace comext {

// Attachment types of a render-target attachment.
enum ERenderTargetAttachmentType : orvane::u32 {
  ERTAT_RENDER_BUFFER = 0,
  ERTAT_TEXTURE = 1,
  ERTAT_UNKNOWN = 3,
};

// How an attachment's size follows the screen.
enum ERenderTargetSizeType : orvane::u32 {
  EST_FixedSize = 0,
  EST_ScreenSize = 1,
  EST_HalfScreenSize = 2,
  EST_QuarterScreenSize = 3,
};

struct SRenderTargetAttachment {
  FixedString name;
  orvane::u32 attachmentType = ERTAT_UNKNOWN;
  orvane::video::IRenderBufferPtr renderBuffer;
  orvane::video::ITexturePtr texture;
  orvane::u32 sizeType = EST_FixedSize;
  orvane::u32 pixelFormat = 62;
  orvane::core::dimension2d<orvane::s32> size{0, 0};
  bool valid = false;
};

struct SRenderTargetOutput {
  FixedString name;
  FixedString colorName;
  FixedString depthName;
  FixedString stencilName;
  FixedString depthStencilName;
  orvane::video::IRenderTargetPtr renderTarget;
  bool valid = false;
};

class CRTMgr : public cpputils::CSingleton<CRTMgr>,
               public tbx::EventReceiver,
               public cpputils::IParamHandlerDelegate,
               public IRTDelegate {
 public:
  using Size = orvane::core::dimension2d<orvane::s32>;

  explicit CRTMgr(orvane::video::IVideoDriver* driver);
  ~CRTMgr() override;
  CRTMgr(const CRTMgr&) = delete;
  CRTMgr& operator=(const CRTMgr&) = delete;

  void setScreenSize(orvane::s32 width, orvane::s32 height) {
    mScreenWidth = width;
    mScreenHeight = height;
  }
  Size getScreenSize() const { return Size(mScreenWidth, mScreenHeight); }
  orvane::s32 getScreenWidth() const { return mScreenWidth; }
  orvane::s32 getScreenHeight() const { return mScreenHeight; }
  orvane::video::IVideoDriver* getDriver() const { return mDriver; }

  // The first call reads the render-target set file and makes what its "RTA_"
  // and "RTO_" groups declare (a group that cannot be made is logged and
  // skipped); false when there is no file or it cannot be read. Every later
  // call reads nothing and rebuilds the screen-sized attachments for the size
  // setScreenSize stored.
  bool loadConfiguration(const orvane::io::IReadFilePtr& file);
  // The frame buffer of the output; null when there is none.
  orvane::video::IRenderTargetPtr getRenderTarget(const char* name) {
    return getRTOFrameBuffer(FixedString(name));
  }
  // After the post-process of a scene: every temporary output is free again.
  void endScenePass() { releaseAllTempRTOs(); }

  // An attachment of the name; an existing one is returned unchanged. An
  // invalid copy (logged) when its texture or render buffer cannot be made.
  SRenderTargetAttachment createRTA(const FixedString& name, const Size& size, orvane::u32 pixelFormat,
                                    orvane::u32 attachmentType, orvane::u32 clamp, orvane::u32 minFilter,
                                    orvane::u32 magFilter);
  // An attachment whose size follows the screen; invalid (logged) while the
  // screen size is unknown.
  SRenderTargetAttachment createScreenRTA(const FixedString& name, orvane::u32 sizeType,
                                          orvane::u32 pixelFormat, orvane::u32 attachmentType,
                                          orvane::u32 clamp, orvane::u32 minFilter, orvane::u32 magFilter);
  // An output with the named attachments (empty names: none), cleared to
  // black once. An existing one is returned unchanged; an invalid copy, with
  // nothing stored, when no attachment is named or one cannot be attached.
  SRenderTargetOutput createRTO(const FixedString& name, const FixedString& color, const FixedString& depth,
                                const FixedString& stencil, const FixedString& depthStencil);
  SRenderTargetAttachment findRTA(const FixedString& name) const;
  SRenderTargetOutput findRTO(const FixedString& name) const;

  // Rebuilds the attachments whose size follows the screen when that size
  // changed, and then every output. A screen side of 0 (a minimised window)
  // keeps the targets as they are.
  void onScreenResize();

  // Adds an RTA and an RTO handler, owned by the provider.
  void registerHandlers(cpputils::IParamHandlerProvider* provider) override;
  // A display event of kind 4 rebuilds for the stored screen size; no event
  // is reported as handled.
  bool OnEvent(const tbx::CoreEvent& event) override;

  orvane::video::ITexturePtr getRTATexture(const FixedString& attachmentName) override;
  orvane::video::ITexturePtr getTextureFrom(const FixedString& outputName,
                                            const FixedString& selector) override;
  orvane::video::IRenderTargetPtr getRTOFrameBuffer(const FixedString& outputName) override;
  orvane::video::IRenderTargetPtr acquireTempRTO(const Size& size, orvane::u32 colorType,
                                                 orvane::u32 colorFormat, orvane::u32 depthType,
                                                 orvane::u32 depthFormat, FixedString& outputName) override;
  void releaseTempRTO(const FixedString& outputName) override;
  void releaseAllTempRTOs() override;

  // "TEMP_RTO_<W>x<H>_" followed by the four codes.
  static std::string makeTempPoolKey(const Size& size, orvane::u32 colorType, orvane::u32 colorFormat,
                                     orvane::u32 depthType, orvane::u32 depthFormat);

 private:
  struct STempEntry {
    FixedString name;
    bool free = false;
  };

  void init(const orvane::io::IReadFilePtr& file);
  void createAttachmentGroup(const std::string& groupName, const FixedString& name,
                             const cpputils::CParamMap& params);
  void createOutputGroup(const std::string& groupName, const FixedString& name,
                         const cpputils::CParamMap& params);
  // The size of a size type on the current screen; never 0 for a screen size.
  Size screenSizeOf(orvane::u32 sizeType) const;
  // A new frame buffer with the output's attachments; null (logged) when one
  // cannot be attached. With checks, a depth or stencil attachment beside a
  // depth-stencil one is reported and ends the attaching.
  orvane::video::IRenderTargetPtr buildFrameBuffer(const SRenderTargetOutput& output, bool checks);
  bool attach(orvane::video::IFramebufferRenderTarget& target, orvane::video::E_ATTACHMENT_TYPE point,
              const FixedString& attachmentName, const FixedString& outputName);
  void clearToBlack(const orvane::video::IRenderTargetPtr& target);
  // A new texture or render buffer of the size; a replaced texture goes to
  // replacedTextures.
  bool replaceAttachmentStorage(SRenderTargetAttachment& attachment, const Size& size,
                                std::vector<orvane::video::ITexturePtr>& replacedTextures);

  std::map<FixedString, SRenderTargetAttachment> mAttachments;
  std::map<FixedString, SRenderTargetOutput> mOutputs;
  std::map<std::string, std::vector<STempEntry>> mTempPool;
  cpputils::CParamSetFile mParams;
  orvane::video::IVideoDriver* mDriver;
  orvane::s32 mScreenWidth = 0;
  orvane::s32 mScreenHeight = 0;
  bool mInitialized = false;

  static inline orvane::u32 sTempCounter = 0;
};

}  // namespace comext
