// The engine's module "ORVANE" of the remote debugger: typed renderer events
// (SScopedEvent) become profiler events and, while the client captures, a
// record of the frame; flagged events halt the frame at a break; the client's
// commands, the registry of live buffers and the shader cost table.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "orvane/collada/IAnimatorSceneService.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/rect.h"
#include "orvane/debugger/debuggerInspection.h"
#include "orvane/video/ITexture.h"
#include "tbx/debugger/debugger.h"
#include "tbx/debugger/packet.h"

namespace orvane {
class CTbxDevice;
namespace io {
class CAttributes;
}
namespace scene {
class CSceneManager;
class ISceneNode;
}  // namespace scene
namespace video {
class IVideoDriver;
class IBuffer;
class CVertexStreams;
class CPrimitiveStream;
struct SShaderParameterDef;
}  // namespace video
}  // namespace orvane

namespace orvane::debugger {

class CGPUAnalyzer;

enum E_DEBUGGER_EVENT : u32 {
  EDE_SCOPE = 0,
  EDE_RUN,
  EDE_CLEAR,
  EDE_CLEAR_IMPL,
  EDE_SWAP,
  EDE_DRAW,
  EDE_DRAW_IMPL,
  EDE_REDRAW,
  EDE_DRAW_INSTANCED,
  EDE_DRAW_IMPL_INSTANCED,
  EDE_REDRAW_INSTANCED,
  EDE_TEX_BIND,
  EDE_TEX_LOCK,
  EDE_TEX_UNLOCK,
  EDE_MAP_IMPL,
  EDE_UNMAP_IMPL,
  EDE_FLUSH_MAPPED_RANGE_IMPL,
  EDE_PUSH_RENDER_TARGET,
  EDE_POP_RENDER_TARGET,
  EDE_BIND_RENDER_TARGET,
  EDE_BEGIN_QUERY,
  EDE_END_QUERY,
  EDE_PUSH_SYNC,
  EDE_SKIN,
  EDE_MORPH,
  EDE_COUNT,
  EDE_NONE = 255
};

// "unknown" for types outside the table.
const char* getEventName(u32 type);

struct SEvent {
  u32 type = EDE_NONE;
  const char* name = nullptr;  // static text, never copied
  u64 start = 0;               // microseconds
  u64 end = 0;
  u32 depth = 0;
  s32 drawIndex = -1;
};

struct SDrawCallInfo {
  const video::CVertexStreams* vertexStreams = nullptr;  // null: the draw has no vertex-stream set
  const video::CPrimitiveStream* primitiveStream = nullptr;
  s32 instanceCount = -1;  // -1: not instanced
};

struct SDrawCallRecord {
  u32 vertexCount = 0;
  u32 indexCount = 0;
  s32 instanceCount = -1;
  u32 primitiveType = 0;
};

// Costs the client computed for one pass, per shader stage.
struct SPassCosts {
  struct SStage {
    u32 value0 = 0;
    u32 value1 = 0;
    u32 value2 = 0;
  };
  SStage stages[2];
};

// A GPU view: the switches the video driver applies to the draws of a range
// and the time measured while it was in force. The scope fields are kept
// here; the switches are applied by the view tools.
struct SDebugView {
  static constexpr s32 SCOPE_DEPTH_OUTSIDE = -1000000;
  u32 mode = 0;
  bool noDraw = false;
  bool noRaster = false;
  bool noTextureFetch = false;
  u32 firstDraw = 0;
  u32 lastDraw = 1000000;
  // Draw implementations met so far this frame.
  u32 drawCounter = 0;
  bool filterByScope = false;
  bool frozen = false;
  // At or above 0 while inside a selected scope (the events open inside it).
  s32 scopeDepth = SCOPE_DEPTH_OUTSIDE;
  std::set<std::string> scopes;
  std::string name;
  u64 startTime = 0;
  u64 endTime = 0;
};

// A screenshot as the last break took it: pixels after scaling, before
// compression.
struct SScreenshot {
  u32 width = 0;
  u32 height = 0;
  u32 bytesPerPixel = 0;
  std::vector<u8> pixels;
};

// Opens a typed event while a connected client is there; otherwise stores
// EDE_NONE and costs nothing more.
struct SScopedEvent {
  explicit SScopedEvent(E_DEBUGGER_EVENT type);
  SScopedEvent(E_DEBUGGER_EVENT type, const SDrawCallInfo& draw);
  // An EDE_SCOPE event under the caller's name (static text).
  explicit SScopedEvent(const char* scopeName);
  ~SScopedEvent() {
    if (mType != EDE_NONE) end();
  }
  SScopedEvent(const SScopedEvent&) = delete;
  SScopedEvent& operator=(const SScopedEvent&) = delete;

  u32 getStoredType() const { return mType; }

 private:
  void begin(u32 type, const char* name, const SDrawCallInfo* draw);
  void end();
  u32 mType = EDE_NONE;
};

class CDebugger : public tbx::debugger::Module, public collada::IAnimatorSceneService {
 public:
  // Packets to the client.
  static constexpr u32 PACKET_FRAME_EVENTS = 43;
  static constexpr u32 PACKET_FRAME_START = 44;
  static constexpr u32 PACKET_DRAW_CALL = 45;
  static constexpr u32 PACKET_COLOUR_SCREENSHOT = 46;
  static constexpr u32 PACKET_DEPTH_SCREENSHOT = 47;
  static constexpr u32 PACKET_STENCIL_SCREENSHOT = 48;
  static constexpr u32 PACKET_DRIVER_STATE = 49;
  static constexpr u32 PACKET_TECHNIQUE_STATE = 50;
  static constexpr u32 PACKET_MATERIAL_STATE = 51;
  static constexpr u32 PACKET_BUFFERS = 54;
  static constexpr u32 PACKET_LIGHT_STATE = 55;
  static constexpr u32 PACKET_EVENT_INDEX = 56;
  static constexpr u32 PACKET_EVENT_TYPES = 57;
  static constexpr u32 PACKET_MATERIAL_RENDERER = 60;
  static constexpr u32 PACKET_SHADER = 62;
  static constexpr u32 PACKET_SCOPE_NAMES = 63;
  static constexpr u32 PACKET_VIEW_TIMINGS = 64;
  static constexpr u32 PACKET_REQUESTED_SCREENSHOT = 66;
  static constexpr u32 PACKET_DEBUG_SHADER = 67;
  static constexpr u32 PACKET_ANALYSIS_RESULT = 71;
  static constexpr u32 PACKET_REQUESTED_PASSES = 72;
  static constexpr u32 PACKET_ANALYSIS_PROGRESS = 73;
  static constexpr u32 PACKET_PASS_DESCRIPTIONS = 76;
  // Screenshot planes.
  static constexpr u32 PLANE_COLOUR = 1;
  static constexpr u32 PLANE_DEPTH = 2;
  static constexpr u32 PLANE_STENCIL = 4;
  // Frame record limits: event indices are 16-bit, nesting is 256 deep.
  static constexpr u32 MAX_OPEN_EVENTS = 256;
  static constexpr u32 MAX_FRAME_EVENTS = 65536;
  // The cost table never holds more keys than this.
  static constexpr u32 MAX_PASS_COST_KEYS = 65536;
  static constexpr s32 SCOPE_DEPTH_OUTSIDE = SDebugView::SCOPE_DEPTH_OUTSIDE;

  // Stores the one instance; the creating thread is the one recorded.
  CDebugger();
  ~CDebugger() override;

  static CDebugger* getInstance() { return sInstance; }

  // Registers the module; the engine device calls it once with itself (a
  // null device is allowed for a debugger without an engine).
  void init(CTbxDevice* device);
  // The driver and scene the debugger reads when it has no device (a
  // debugger over an engine of its own); the device's otherwise.
  void useEngine(video::IVideoDriver* driver, scene::CSceneManager* sceneManager) {
    mDriver = driver;
    mSceneManager = sceneManager;
  }

  // The framework debugger has a client that completed the handshake and
  // the debugger does not render for itself.
  bool isRecording() const { return mClientReady && !mSuppressEvents; }

  void beginEvent(SEvent& event, const SDrawCallInfo* draw);
  void endEvent(u32 type);

  void Update() override;
  void OnPacket(uint32_t type, tbx::debugger::PacketReader& reader) override;
  void OnConnect() override;
  void OnDisconnect() override;

  void registerBuffer(video::IBuffer* buffer);
  void unregisterBuffer(video::IBuffer* buffer);
  size_t getRegisteredBufferCount() const;

  static u32 makeMaterialKey(u16 rendererId, u8 technique, u8 pass) {
    return u32(rendererId) | (u32(technique) << 16) | (u32(pass) << 24);
  }
  void storePassCosts(u32 key, u32 stage, u32 value0, u32 value1, u32 value2);
  // Null when the client sent no costs for the key.
  const SPassCosts* findPassCosts(u32 key) const;

  // Attribute packets: the render state of a captured event (49, 50, 51,
  // 55) and the details the client asks for (60, 62).
  void sendDriverState();
  void sendTechniqueState();
  void sendMaterialState();
  void sendLightState();
  void sendMaterialRendererDetails(u16 rendererId);
  void sendShaderDetails(u16 shaderId);

  // Pass descriptions: adds the group "R%dT%dP%d" of one pass to the set;
  // false, nothing added, when the renderer, technique or pass does not
  // exist.
  bool writePassDescription(io::CAttributes& attributes, s32 rendererId, s32 technique, s32 pass);
  // Packet 76 with the keys neither described nor costed yet; the GPU
  // analyzer calls it at the end of a frame.
  void sendPassDescriptions(const u32* keys, s32 count);
  // GPU analysis: packet 73 with the number of draw calls recorded so far,
  // and packet 71 with the whole result of a complete analysis.
  void sendAnalysisProgress(u32 drawCallCount);
  void sendAnalysisResult(const CGPUAnalyzer& analyzer);
  bool isAnalyzerRequested() const { return mAnalyzerRequested; }
  // Packet 71 and the analyzer's reset once a requested analysis is complete.
  void sendCompleteAnalysis();
  // Packet 72: the passes the client names, renderer, technique and pass
  // for each, without filtering.
  void sendRequestedPassDescriptions(const s32* triples, s32 count);
  bool isPassDescribed(u32 key) const { return mDescribedPasses.count(key) != 0; }

  // The screenshot of a plane (1 colour, 2 depth, 4 stencil) of the current
  // render target as packet `type`.
  void sendScreenshot(u32 plane, u32 packetType);
  // The last colour (false) or depth (true) screenshot sent; empty before
  // the first. COMMON's images show it.
  const SScreenshot& getLastScreenshot(bool depth) const { return depth ? mLastDepth : mLastColour; }

  // Debug textures (CDebuggerTextures.cpp): the 1 x 1 texture of a texture
  // kind (0 to 7), made on first use; null when the driver refuses it (the
  // next call tries again). findDebugTexture makes none.
  video::ITexture* getDebugTexture(u32 kind);
  video::ITexture* findDebugTexture(u32 kind) const;
  // Lets go of what the debugger made on the driver (its 1 x 1 textures,
  // LOD templates and read-back target); the driver calls it as it goes.
  void releaseDriverObjects(const video::IVideoDriver* driver);
  // What the driver binds in the texture's place from now on (null: the
  // texture itself).
  static void setTextureReplacement(video::ITexture* texture, video::ITexture* replacement);
  // Command 18: mode 0 takes the override off, 2 puts the kind's 1 x 1
  // texture in place; other modes change nothing here.
  void overrideTexture(u16 id, u32 mode);

  // Resource breakpoints (CDebuggerBreakpoints.cpp): whether the draw an
  // event of the type announces uses a listed texture or renderer.
  bool hitsResourceBreakpoint(u32 type) const;
  // The texture a material's texture parameter binds: the one in the block,
  // or the manager's "not found" or "bind failed" placeholder of the
  // sampler's kind. No reference is taken.
  static video::ITexture* resolveSamplerTexture(const u8* block, const video::SShaderParameterDef& parameter,
                                                video::IVideoDriver* driver);

  // The break's wait: serves the network until the client resumes.
  void waitWhileHalted();

  // State the commands set.
  bool isRunning() const { return mRunning; }
  bool isCapturing() const { return mCapturing; }
  bool getBreakAtEnd() const { return mBreakAtEnd; }
  u32 getDrawCaptureMode() const { return mDrawCaptureMode; }
  u32 getStateCaptureMode() const { return mStateCaptureMode; }
  f32 getScreenshotScale() const { return mScreenshotScale; }
  bool getBreakOnType(u32 type) const { return type < EDE_COUNT && mBreakOnType[type]; }
  const std::vector<std::pair<u32, u32>>& getResourceBreakpoints() const { return mResourceBreakpoints; }
  bool getSuppressEvents() const { return mSuppressEvents; }
  void setSuppressEvents(bool suppress) { mSuppressEvents = suppress; }
  // The view used while no view list is timed, and the view of this frame.
  SDebugView& getDefaultView() { return mDefaultView; }
  const SDebugView& getCurrentView() const { return *mCurrentView; }
  // Every scope name met while the current view filters by scope.
  const std::map<std::string, bool>& getScopeNames() const { return mScopeNames; }
  // The view list of command 22 and the position in it while it is timed
  // (-1 otherwise). Between the draws a view governs the null view, every
  // switch off, is the active one (getActiveView answers null then).
  const std::vector<SDebugView>& getViews() const { return mViews; }
  s32 getViewTimingIndex() const { return mViewTimingIndex; }
  static const SDebugView& getNullView();
  // Modes 1 to 4 draw something of their own: the first draw into each
  // render target clears it to white.
  static bool isViewModeActive(u32 mode) { return mode >= 1 && mode <= 4; }
  // This frame's record.
  const std::vector<SEvent>& getEvents() const { return mEvents; }
  const std::vector<SDrawCallRecord>& getDrawRecords() const { return mDrawRecords; }
  s32 getDepth() const { return mDepth; }
  size_t getPassCostCount() const { return mPassCosts.size(); }

  // The clock of the event times, microseconds; tests drive it.
  using Clock = u64 (*)();
  void setClock(Clock clock) { mClock = clock; }

  // Texture inspection and LOD template textures (CDebuggerTextures.cpp).
  void sendTextureList(bool withPreview);
  void sendTextureRecord(u16 id, bool withPreview);
  void sendTexturePixels(u16 id, u16 level);
  // Command 18's mode 1: the texture's override becomes the LOD template of
  // its kind and size (none for kinds other than 2D); a 3D texture keeps its
  // override.
  void overrideWithLodTemplate(video::ITexture& texture);
  // Null for kinds other than 2D and when the level-0 template is missing.
  video::ITexturePtr buildLodTemplate(u32 kind, s32 width, s32 height);
  // False, with a log line, for a path outside the engine file system.
  bool reloadTexture(u16 id, const char* path);
  void sendSamplerState(u16 id);
  void setSamplerState(u16 id, const SSamplerState& state);
  size_t getLodTemplateCount() const { return mInspection.lodTemplates[video::ETT_2D].size(); }

  // Resource listings and the animator watch (CDebuggerListings.cpp).
  void sendSceneGraph();
  void sendNodeAttributes(const char* name);
  void sendResourceFiles();
  void sendStringHeap();
  void sendMaterialRenderers();
  void sendShaders();
  void sendAllocationSnapshot();
  void sendAnimatorList();
  void selectAnimator(u32 animatorId);
  void setAnimatorFrames(s32 frames);
  void registerAnimator(collada::IColladaSceneNodeAnimator* animator, collada::CRootSceneNode* root) override;
  void unregisterAnimator(collada::IColladaSceneNodeAnimator* animator) override;
  void unregisterNode(scene::ISceneNode* node) override;
  // The animator's id on the wire: a handle of its own, 0 for none.
  u32 getAnimatorId(const collada::IColladaSceneNodeAnimator* animator) const;
  const collada::IColladaSceneNodeAnimator* getSelectedAnimator() const { return mWatch.selectedAnimator; }
  s32 getAnimatorFramesLeft() const { return mWatch.framesLeft; }

 private:
  // Read by every event of the engine: one load.
  static inline CDebugger* sInstance = nullptr;

  u64 now() const;
  video::IVideoDriver* getDriver() const;
  scene::CSceneManager* getScene() const;
  void sendEventTypes();
  void sendFrameStart();
  void sendEventIndex(u32 index);
  void sendFrameEvents(u32 index);
  void sendBuffers();
  // Packet 45 for a draw with vertex streams.
  void sendDrawCall(const SDrawCallInfo& draw, u32 index);
  // One buffer's record into the packet being built; null writes false.
  void writeBufferRecord(const video::IBuffer* buffer, bool withContents);
  void breakAt(u32 index);
  void publishCounters();
  // The view bookkeeping of an event begun and ended on the owner thread.
  void beginViewEvent(const SEvent& event);
  void endViewEvent();
  // The GPU views, the camera override and the shader tools
  // (CDebuggerViews.cpp): their commands (false for any other number), the
  // view cycle and the frame's view of Update, and what a view hands the
  // driver.
  bool onViewCommand(u32 type, tbx::debugger::PacketReader& reader);
  void advanceViewTiming();
  void beginViewFrame();
  void makeViewActive(const SDebugView* view);
  // Hands the driver no view and the camera its own view again.
  void leaveViews();
  void clearBeforeFirstDraw();
  void buildViewList(bool withScopes);
  void sendScopeNames();
  void sendViewTimings();
  void loadShaderAttributes(u16 id, const std::string& xml);
  void compileDebugShader(u32 requestId, u32 profile, const std::string& source);
  // Packet 56 and the render-state packets of a captured event.
  void sendStateCapture(u32 index);
  // Renders the set as the body of packet `type` and sends it.
  void sendAttributesPacket(u32 type, io::CAttributes& attributes);
  // Reads a plane of the rectangle (0, 0, width, height) into the read-back
  // buffer; the bytes read, 0 when the read failed.
  u32 readBackPlane(s32 width, s32 height, u32 plane) {
    return readBackPlane(core::rect<s32>(0, 0, width, height), plane);
  }
  // The same for any rectangle of the current target.
  u32 readBackPlane(const core::rect<s32>& area, u32 plane);
  // Reads a plane of the rectangle straight into `destination`, which holds
  // its pixels; false when the read failed.
  bool readBackInto(const core::rect<s32>& area, u32 plane, u8* destination);

  // The packet lock: re-entrant for its holder.
  mutable std::recursive_mutex mPacketLock;
  std::recursive_mutex mCaptureLock;
  tbx::debugger::PacketWriter mPacket;
  CTbxDevice* mDevice = nullptr;
  video::IVideoDriver* mDriver = nullptr;
  scene::CSceneManager* mSceneManager = nullptr;
  bool mInitialized = false;
  Clock mClock = nullptr;

  std::map<const video::IBuffer*, u32> mRegisteredBuffers;
  u32 mNextBufferHandle = 1;

  // The framework debugger has a client that completed the handshake; kept
  // here from its connect and disconnect calls, so an event tests a flag.
  bool mClientReady = false;
  bool mRunning = true;
  bool mSuppressEvents = false;
  bool mBreakOnType[EDE_COUNT] = {};
  std::vector<std::pair<u32, u32>> mResourceBreakpoints;
  std::vector<SDrawCallRecord> mDrawRecords;
  bool mBreakAtEnd = false;
  u32 mDrawCaptureMode = 1;
  u32 mStateCaptureMode = 1;
  bool mFrameStartPending = true;
  std::vector<SEvent> mEvents;
  u16 mOpenEvents[MAX_OPEN_EVENTS] = {};
  s32 mDepth = 0;
  // Events begun after the frame's record was full, still open: their ends
  // are not the recorded ones'.
  u32 mUnrecordedOpen = 0;
  bool mFrameFull = false;
  f32 mScreenshotScale = 1.0f;
  std::thread::id mOwnerThread;
  bool mCapturing = false;

  std::map<u32, SPassCosts> mPassCosts;
  std::set<u32> mDescribedPasses;
  // Handed to every attribute serialisation of the packets: empty texture
  // parameters name the texture manager's placeholder.
  u32 mSerializationOptions = 2;
  bool mAnalyzerRequested = false;

  SDebugView mDefaultView;
  SDebugView* mCurrentView = &mDefaultView;
  std::map<std::string, bool> mScopeNames;
  std::vector<SDebugView> mViews;
  s32 mViewTimingIndex = -1;
  const SDebugView* mActiveView = &getNullView();
  // The switches handed to the driver for the active view (noDraw,
  // noRaster, noTextureFetch), and the raster switch its viewport was last
  // set under.
  u8 mActiveOptions[3] = {};
  bool mViewportOnePixel = false;
  // Per pushed render target: whether the active view's mode clears it
  // before its first draw.
  std::deque<bool> mRenderTargetViewActive{false};
  bool mRestoreViewport = false;

  // Screenshot staging; grown as needed, never shrunk.
  std::vector<u8> mReadbackBuffer;
  std::vector<u8> mScaledBuffer;
  std::vector<u8> mPackedBuffer;
  SScreenshot mLastColour;
  SScreenshot mLastDepth;

  void sendTexturePreview(video::ITexture& texture);
  void sendAnimatorDescription(collada::IColladaSceneNodeAnimator& animator);
  void sendAnimatorState();
  // The packets' 32-bit stand-in for an engine address, the same for the
  // same address.
  u32 registerHandle(const void* object);
  // The bytes the last preview read back, 0 when the read failed.
  u32 mPreviewBytes = 0;
  STextureInspection mInspection;
  SAnimatorWatch mWatch;
  // The 1 x 1 texture of each kind, made on first request.
  video::ITexturePtr mDebugTextures[video::ETT_COUNT];
};

inline SScopedEvent::SScopedEvent(E_DEBUGGER_EVENT type) {
  if (CDebugger* debugger = CDebugger::getInstance(); debugger && debugger->isRecording())
    begin(type, getEventName(type), nullptr);
}

inline SScopedEvent::SScopedEvent(E_DEBUGGER_EVENT type, const SDrawCallInfo& draw) {
  if (CDebugger* debugger = CDebugger::getInstance(); debugger && debugger->isRecording())
    begin(type, getEventName(type), &draw);
}

inline SScopedEvent::SScopedEvent(const char* scopeName) {
  if (CDebugger* debugger = CDebugger::getInstance(); debugger && debugger->isRecording())
    begin(EDE_SCOPE, scopeName ? scopeName : "", nullptr);
}

}  // namespace orvane::debugger
