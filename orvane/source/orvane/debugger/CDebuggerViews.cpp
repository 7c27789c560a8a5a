// The engine debugger's GPU views: the default view and the timed view list
// (commands 20 to 22, packets 63 and 64), which draws a view governs and
// what it hands the video driver for them, and the white clear before the
// first draw of the drawing modes; the camera override (command 24) and the
// shader tools (commands 26 and 28, packet 67). Every body comes from the
// peer: short bodies read zeros and no count runs past the body's bytes.
#include <cstring>
#include <string>

#include "orvane/debugger/CDebugger.h"
#include "orvane/debugger/viewOptions.h"
#include "orvane/io/CAttributes.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CXMLAttributesReader.h"
#include "orvane/io/IXMLReader.h"
#include "orvane/os.h"
#include "orvane/video/ICodeShaderManager.h"
#include "orvane/video/IRenderTarget.h"
#include "orvane/video/IShaderCode.h"
#include "orvane/video/IShaderManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::debugger {

namespace {

// Each experiment of the view list is repeated in this many views.
constexpr u32 VIEW_REPEATS = 8;
// Driver types of this family compile and run shaders.
constexpr u32 SHADER_DRIVER_FAMILY = 0x38;
// Shader profiles from this index on are fragment profiles.
constexpr u32 FIRST_FRAGMENT_PROFILE = 10;
// Valid profile indices run from 0 to 22. With FIRST_FRAGMENT_PROFILE at 10, indices 0 to 9
// compile as stage 0 and 10 to 22 as stage 1.
constexpr u32 PROFILE_COUNT = 23;

// A tail of one to three bytes is consumed and read as 0, so the reads after it find an empty body
// and also give 0. For a body of six bytes the first word is real, and the second is 0 and uses up
// the last two bytes.
u32 readWord(tbx::debugger::PacketReader& reader) {
  if (reader.Available() >= 4) return reader.ReadUInt32();
  u8 rest[4];
  if (reader.Available() > 0) reader.Read(rest, reader.Available());
  return 0;
}

// The word is taken as the bit pattern of the float, not converted as a number. A missing word has
// all bits clear and gives 0.0f.
f32 readFloat(tbx::debugger::PacketReader& reader) {
  const u32 bits = readWord(reader);
  f32 value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string readText(tbx::debugger::PacketReader& reader) {
  return reader.Available() > 0 ? reader.ReadString() : std::string();
}

SDebugView makeNullView() {
  SDebugView view;
  view.lastDraw = 0;
  view.scopeDepth = 0;
  return view;
}

// One bit of the mask is enough: types with 0x08, 0x10 or 0x20 set pass. A null driver counts as
// having no shader support, so callers need no check of their own.
bool supportsShaders(const video::IVideoDriver* driver) {
  return driver && (driver->getDriverType() & SHADER_DRIVER_FAMILY) != 0;
}

}  // namespace

// Stands for "no view applies". It is recognised by its address, so there must be just this one
// object; a copy would not compare equal in makeViewActive or buildViewList.
const SDebugView& CDebugger::getNullView() {
  static const SDebugView nullView = makeNullView();
  return nullView;
}

// The return value tells whether the type belongs to this group, not whether the command had an
// effect: a shader command on an unsuitable driver or with an unknown profile still returns true.
bool CDebugger::onViewCommand(u32 type, tbx::debugger::PacketReader& reader) {
  switch (type) {
    case 20: {
      SDebugView& view = mDefaultView;
      view.mode = readWord(reader);
      // This word is read and dropped. The read has to stay, or the fields after it would each
      // shift by one word.
      readWord(reader);
      view.noDraw = readWord(reader) != 0;
      view.noRaster = readWord(reader) != 0;
      view.noTextureFetch = readWord(reader) != 0;
      view.firstDraw = readWord(reader);
      view.lastDraw = readWord(reader);
      view.filterByScope = readWord(reader) != 0;
      const u32 count = readWord(reader);
      view.scopes.clear();
      // Every name takes at least its terminator.
      for (u32 i = 0; i < count && reader.Available() > 0; ++i) {
        const std::string name = reader.ReadString();
        // A filter can name only scopes already met by beginViewEvent; other names are dropped.
        // The string is read before the test, so a dropped name does not disturb the position of
        // the next one.
        if (mScopeNames.count(name)) view.scopes.insert(name);
      }
      // The view in force takes its new switches at once.
      if (mActiveView == &view) makeViewActive(&view);
      return true;
    }
    case 21:
      sendScopeNames();
      return true;
    case 22:
      buildViewList(readWord(reader) == 1);
      return true;
    case 24: {
      readWord(reader);
      SCameraOverride& camera = getCameraOverride();
      camera.enabled = readWord(reader) != 0;
      camera.follow = readWord(reader) != 0;
      for (u32 i = 0; i < 16; ++i) camera.matrix[i] = readFloat(reader);
      return true;
    }
    case 26: {
      if (!supportsShaders(getDriver())) return true;
      // The id is the low 16 bits of the word: 0x10005 selects shader 5.
      const u16 id = u16(readWord(reader));
      loadShaderAttributes(id, readText(reader));
      return true;
    }
    case 28: {
      if (!supportsShaders(getDriver())) return true;
      // The id is not interpreted here. It goes back unchanged in the reply, so the peer can match
      // the log to its request.
      const u32 requestId = readWord(reader);
      const std::string profileName = readText(reader);
      const char* const* names = video::getShaderTypeNames();
      u32 profile = 0;
      while (profile < PROFILE_COUNT && profileName != names[profile]) ++profile;
      // No name matched, so the request ends without a reply. The test also keeps an index of 23
      // from reaching compileDebugShader.
      if (profile == PROFILE_COUNT) return true;
      compileDebugShader(requestId, profile, readText(reader));
      return true;
    }
    default:
      return false;
  }
}

// ---- the view list ----

void CDebugger::buildViewList(bool withScopes) {
  // A list being timed is rebuilt under the default view: the current view
  // and the active one may be entries of the old list.
  if (mCurrentView != &mDefaultView) {
    mCurrentView = &mDefaultView;
    // The null view is not an entry of the list, so it survives the clear below and may stay
    // active.
    if (mActiveView != &getNullView()) makeViewActive(mCurrentView);
  }
  mViews.clear();
  // Adds one experiment as eight equal entries in a row, so a reader of the timings can group them
  // by VIEW_REPEATS. The four general experiments make 32 views; each scope adds three more, so
  // two scopes bring the list to 80.
  const auto add = [this](const char* name, bool noDraw, bool noRaster, bool noTextureFetch, const char* scope) {
    for (u32 i = 0; i < VIEW_REPEATS; ++i) {
      SDebugView& view = mViews.emplace_back();
      view.name = name;
      view.noDraw = noDraw;
      view.noRaster = noRaster;
      view.noTextureFetch = noTextureFetch;
      if (scope) {
        view.filterByScope = true;
        view.scopes.insert(scope);
      }
    }
  };
  add("[All]", false, false, false, nullptr);
  add("[All-draw]", true, false, false, nullptr);
  add("[All-raster]", false, true, false, nullptr);
  add("[All-textureFetch]", false, false, true, nullptr);
  if (withScopes)
    for (const auto& [scope, met] : mScopeNames) {
      add(scope.c_str(), true, false, false, scope.c_str());
      add(scope.c_str(), false, true, false, scope.c_str());
      add(scope.c_str(), false, false, true, scope.c_str());
    }
  // Arms the timing: the next call of advanceViewTiming starts entry 0. The value -1 means that no
  // list is being timed.
  mViewTimingIndex = 0;
  // Every view sees the same frame: the engine's time stands still.
  os::setSpeed(0.0f);
}

// mViewTimingIndex is the entry to start next. Each call ends the current view and starts the next
// with the same time stamp, so no time falls between two entries. A list of 32 views takes 33
// calls: the first starts entry 0 and the last ends entry 31 and sends the report.
void CDebugger::advanceViewTiming() {
  if (mViewTimingIndex == -1) return;
  const u64 time = now();
  // On the first call this is still the default view, which is not part of the report, so its end
  // time has no effect there.
  mCurrentView->endTime = time;
  if (mViewTimingIndex < s32(mViews.size())) {
    mCurrentView = &mViews[size_t(mViewTimingIndex)];
    mCurrentView->startTime = time;
    ++mViewTimingIndex;
    return;
  }
  sendViewTimings();
  mCurrentView = &mDefaultView;
  mViewTimingIndex = -1;
  os::setSpeed(1.0f);
}

// mPacket is shared by the senders, so the lock is held from Begin to Send; otherwise another
// thread could write into a half-built packet.
void CDebugger::sendScopeNames() {
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  mPacket.Begin(PACKET_SCOPE_NAMES);
  mPacket.WriteUInt32(u32(mScopeNames.size()));
  for (const auto& [name, met] : mScopeNames) mPacket.WriteString(name.c_str());
  Send(mPacket);
}

// The repeat count precedes the number of views, so 8 and 32 describe four experiments. The scope
// set is not sent: for a scoped entry the name is the scope.
void CDebugger::sendViewTimings() {
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  mPacket.Begin(PACKET_VIEW_TIMINGS);
  mPacket.WriteUInt32(VIEW_REPEATS);
  mPacket.WriteUInt32(u32(mViews.size()));
  for (const SDebugView& view : mViews) {
    mPacket.WriteString(view.name.c_str());
    mPacket.WriteUInt64(view.endTime - view.startTime);
    mPacket.WriteBool(view.noDraw);
    mPacket.WriteBool(view.noRaster);
    mPacket.WriteBool(view.noTextureFetch);
    mPacket.WriteUInt32(view.firstDraw);
    mPacket.WriteUInt32(view.lastDraw);
    mPacket.WriteBool(view.filterByScope);
  }
  Send(mPacket);
}

// ---- the view of the frame and of each draw ----

void CDebugger::beginViewFrame() {
  SDebugView& view = *mCurrentView;
  TBX_ASSERT_MSG(!view.frozen, "the current view is frozen at the end of a frame");
  // Arms the white clear for the frame's own target, the bottom entry of the stack. The first draw
  // that uses it disarms the entry again.
  mRenderTargetViewActive.back() = isViewModeActive(view.mode);
  view.drawCounter = 0;
  view.scopeDepth = SCOPE_DEPTH_OUTSIDE;
  // Without a client no event moves the active view: nothing is applied.
  makeViewActive(isRecording() ? &view : &getNullView());
  mRestoreViewport = view.noRaster;
}

// Puts all switches of a view in force together: the active pointer, the option array, the shader
// variant, the view state and the viewport. Code outside sees the null view as a null pointer,
// while mActiveView keeps its address and can be dereferenced.
void CDebugger::makeViewActive(const SDebugView* view) {
  mActiveView = view;
  setActiveView(view == &getNullView() ? nullptr : view);
  mActiveOptions[VIEW_OPTION_SKIP_DRAWS] = view->noDraw ? 1 : 0;
  mActiveOptions[VIEW_OPTION_ONE_PIXEL_VIEWPORT] = view->noRaster ? 1 : 0;
  mActiveOptions[VIEW_OPTION_NO_TEXTURE_FETCH] = view->noTextureFetch ? 1 : 0;
  setViewOptions(view == &getNullView() ? nullptr : mActiveOptions);
  setShaderVariantSelector(view->mode);
  // Only the mode belongs to the view; the limit is carried over from the state in force.
  setDebugViewState({view->mode, getDebugViewState().limit});
  // The one-pixel viewport is the driver's viewport, set again under the
  // new switch.
  if (view->noRaster != mViewportOnePixel) {
    // Remembers the switch last applied, so the viewport is set again only on a change. If draws 3
    // to 5 are governed by a view without raster, that happens at draw 3 and at draw 6.
    mViewportOnePixel = view->noRaster;
    video::IVideoDriver* driver = getDriver();
    if (driver && driver->getCurrentRenderTarget()) driver->setViewportImpl(driver->getViewPort());
  }
}

// Withdraws the view from the code that consults it. The view list and the default view keep their
// settings, and the camera keeps its matrix; only its switch goes off.
void CDebugger::leaveViews() {
  mActiveView = &getNullView();
  setActiveView(nullptr);
  setViewOptions(nullptr);
  setShaderVariantSelector(0);
  setDebugViewState({0, getDebugViewState().limit});
  getCameraOverride().enabled = false;
}

void CDebugger::beginViewEvent(const SEvent& event) {
  SDebugView& view = *mCurrentView;
  // Raised for every event type, so whatever is nested in a chosen scope lies deeper than the
  // scope itself.
  ++view.scopeDepth;
  switch (event.type) {
    case EDE_SCOPE:
      if (view.filterByScope) {
        const char* name = event.name ? event.name : "";
        // emplace leaves a known name alone, so a scope met again adds nothing. Names are
        // collected only while the current view filters by scope.
        mScopeNames.emplace(name, true);
        // A chosen scope sets the depth to 0, and events inside it count up from there. Once the
        // depth is 0 or more, an inner scope with another name does not reset it and still belongs
        // to the chosen one.
        if (view.scopeDepth < 0) view.scopeDepth = view.scopes.count(name) ? 0 : SCOPE_DEPTH_OUTSIDE;
      }
      break;
    case EDE_SWAP:
      if (!view.frozen) makeViewActive(&view);
      break;
    case EDE_DRAW:
    case EDE_REDRAW:
    case EDE_DRAW_INSTANCED:
    case EDE_REDRAW_INSTANCED:
      if (mRenderTargetViewActive.back() && isViewModeActive(mActiveView->mode)) clearBeforeFirstDraw();
      if (mRestoreViewport) {
        if (video::IVideoDriver* driver = getDriver(); driver && driver->getCurrentRenderTarget())
          driver->setViewportImpl(driver->getViewPort());
        mRestoreViewport = false;
      }
      break;
    case EDE_DRAW_IMPL:
    case EDE_DRAW_IMPL_INSTANCED:
      if (!view.frozen) {
        // The counter is compared before it is raised, so the first draw is 0, and both ends are
        // included: 3 and 5 govern draws 3, 4 and 5. The depth must exceed 0 because this event
        // has already raised it above its scope.
        const bool governed = view.drawCounter >= view.firstDraw && view.drawCounter <= view.lastDraw &&
                              (!view.filterByScope || view.scopeDepth > 0);
        makeViewActive(governed ? &view : &getNullView());
      }
      // Draws outside the range or scope count too, so a draw keeps its number whatever the filter
      // is.
      ++view.drawCounter;
      break;
    case EDE_PUSH_RENDER_TARGET:
      // A new target gets its own entry, so it has its own first-draw clear and the outer target's
      // state returns on the pop.
      mRenderTargetViewActive.push_back(isViewModeActive(mActiveView->mode));
      break;
    case EDE_POP_RENDER_TARGET:
      // The frame's own target stays.
      if (mRenderTargetViewActive.size() > 1) mRenderTargetViewActive.pop_back();
      break;
    default:
      break;
  }
}

void CDebugger::clearBeforeFirstDraw() {
  TBX_ASSERT_MSG(mRenderTargetViewActive.back(), "a first-draw clear for a target that had it");
  video::IVideoDriver* driver = getDriver();
  // Put back whatever happens in the clear.
  struct SRestore {
    CDebugger& debugger;
    bool capturing;
    const SDebugView* active;
    bool frozen;
    // Runs on the early return too, so a target is not tried twice. The entry is disarmed before
    // the saved view comes back.
    ~SRestore() {
      debugger.mCapturing = capturing;
      debugger.mRenderTargetViewActive.back() = false;
      debugger.mCurrentView->frozen = frozen;
      debugger.makeViewActive(active);
    }
  } restore{*this, mCapturing, mActiveView, mCurrentView->frozen};
  // The clear is the debugger's own work: it must not be recorded, run under the view's switches,
  // or let events raised inside it activate the view again. Hence capturing goes off, the null
  // view goes in and the current view is frozen.
  mCapturing = false;
  makeViewActive(&getNullView());
  mCurrentView->frozen = true;
  if (!driver || !driver->getCurrentRenderTarget()) return;
  struct SClearColour {
    video::IVideoDriver& driver;
    video::SColor saved;
    // Destroyed before restore, so the clear colour is back before the view is active again.
    ~SClearColour() { driver.setClearColor(saved); }
  } colour{*driver, driver->getFramebufferState()->ClearColor};
  driver->setClearColor(video::SColor(0xFFFFFFFFu));
  driver->clearBuffers(video::ECB_COLOR);
}

// ---- the shader tools ----

void CDebugger::loadShaderAttributes(u16 id, const std::string& xml) {
  video::IVideoDriver* driver = getDriver();
  const video::IShaderManager* shaders = driver ? driver->getShaderManager() : nullptr;
  const video::IShaderPtr shader = shaders ? shaders->getShader(id) : nullptr;
  if (!shader) return;
  const boost::intrusive_ptr<io::CAttributes> attributes =
      new io::CAttributes(video::ITextureLookupPtr(driver->getTextureManager()));
  // The file reads straight from this buffer. It is declared before the file and the reader, so it
  // is destroyed after them.
  std::string text = xml;
  const io::IReadFilePtr file = new io::CMemoryReadFile(text.data(), u32(text.size()), "shader.xml", false);
  const boost::intrusive_ptr<io::IXMLReader> reader = io::createWideXMLReader(file);
  // The shader is touched only after a successful read; text that does not parse leaves it as it
  // was.
  if (!reader || !io::CXMLAttributesReader(reader, false).read(attributes.get())) return;
  shader->deserializeAttributes(attributes.get());
}

void CDebugger::compileDebugShader(u32 requestId, u32 profile, const std::string& source) {
  video::IVideoDriver* driver = getDriver();
  video::IShaderManager* shaders = driver ? driver->getShaderManager() : nullptr;
  std::string log;
  const u8 stage = profile >= FIRST_FRAGMENT_PROFILE ? 1 : 0;
  // A driver family without a compiler of its own has no log to give.
  if (!shaders || !shaders->compileDebugShader(stage, source.c_str(), log)) return;
  // Taken after the compilation, so other senders do not wait for the compiler.
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  mPacket.Begin(PACKET_DEBUG_SHADER);
  mPacket.WriteUInt32(requestId);
  mPacket.WriteString(log.c_str());
  Send(mPacket);
}

}  // namespace orvane::debugger
