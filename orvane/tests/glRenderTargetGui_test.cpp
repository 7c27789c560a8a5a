// The OpenGL driver's render targets on a real context (Mesa's software
// renderer in an SDL window): frame buffers built from attachment slots,
// front faces wound for textures, discards, the multisample resolve, render
// buffers and their memory counters, pixel read-back and drawing, 2D mode,
// queries and fences. Entry points the driver calls through pointers are
// watched by swapping in recorders; pixels are read back. Every test runs
// in a child process of its own, since the framework application ends with
// its process's threads.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "assertCapture.h"
#include "glDrawSupport.h"
#include "glIsolatedRun.h"
#include "glTestSupport.h"
#include "glWindowSupport.h"
#include "logCapture.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CTextureManager.h"
#include "engineEventsClient.h"
#include "renderTaskSupport.h"
#include "tbx/debugger/profiler.h"
#include "video/CCommonGLQuery.h"
#include "video/CCommonGLRenderTarget.h"
#include "video/CCommonGLTexture.h"
#include "buildPaths.h"

namespace orvane::video::test {
namespace {

using orvane::test::AssertCapture;
using orvane::test::LogCapture;
using GLTarget = CCommonGLDriver::CTextureRenderTarget;
using GLMultisampleTarget = CCommonGLDriver::CMultisampleRenderTarget;
using GLRenderBuffer = CCommonGLDriver::CRenderBuffer;

// ---- recorders swapped in for entry points the driver calls through pointers ----

struct SRecorded {
  // Names in call order. The entries compare equal as whole strings, so a call's arguments show up
  // only where its recorder folds them into the text: the depth attachment point and the blit
  // mask.
  std::vector<std::string> calls;
  // One inner list for each glInvalidateFramebuffer call, copied from the caller's array because
  // that pointer is only good during the call.
  std::vector<std::vector<GLenum>> invalidated;
  std::vector<std::vector<GLenum>> drawBuffers;
};
// Shared by the recorders below, which are plain C functions and have no object to keep state in.
// watchFramebufferCalls starts it afresh.
SRecorded sRecorded;
// The pointers the recorders forward to. It has to be filled before the first recorder is
// installed, or a recorder would call through null.
CCommonGLFunctionPointerSet sOriginal;

// Each recorder notes the call and then forwards it, so the frame buffer really changes and the
// tests can read pixels back. Signature and APIENTRY have to match the pointer type it is assigned
// to.
void APIENTRY recordBindFramebuffer(GLenum target, GLuint name) {
  sRecorded.calls.push_back("glBindFramebuffer");
  sOriginal.pGlBindFramebuffer(target, name);
}
void APIENTRY recordGenFramebuffers(GLsizei count, GLuint* names) {
  sRecorded.calls.push_back("glGenFramebuffers");
  sOriginal.pGlGenFramebuffers(count, names);
}
void APIENTRY recordFramebufferTexture2D(GLenum target, GLenum point, GLenum textureTarget, GLuint name, GLint level) {
  sRecorded.calls.push_back("glFramebufferTexture2D");
  sOriginal.pGlFramebufferTexture2D(target, point, textureTarget, name, level);
}
void APIENTRY recordFramebufferRenderbuffer(GLenum target, GLenum point, GLenum renderTarget, GLuint name) {
  // The depth point gets a text of its own so that an expected call list can tell it from a colour
  // attachment. Every other point, stencil included, shares the plain name.
  sRecorded.calls.push_back(point == GL_DEPTH_ATTACHMENT ? "glFramebufferRenderbuffer(depth)"
                                                         : "glFramebufferRenderbuffer");
  sOriginal.pGlFramebufferRenderbuffer(target, point, renderTarget, name);
}
void APIENTRY recordDrawBuffers(GLsizei count, const GLenum* buffers) {
  sRecorded.calls.push_back("glDrawBuffers");
  // The range constructor copies count entries, so a call with one buffer and a call with four
  // stay distinguishable by the length of the list.
  sRecorded.drawBuffers.emplace_back(buffers, buffers + count);
  sOriginal.pGlDrawBuffers(count, buffers);
}
GLenum APIENTRY recordCheckFramebufferStatus(GLenum target) {
  // Recorded before forwarding, like the others, so the list keeps the order in which the driver
  // made its calls.
  sRecorded.calls.push_back("glCheckFramebufferStatus");
  return sOriginal.pGlCheckFramebufferStatus(target);
}
void APIENTRY recordInvalidateFramebuffer(GLenum target, GLsizei count, const GLenum* attachments) {
  sRecorded.calls.push_back("glInvalidateFramebuffer");
  sRecorded.invalidated.emplace_back(attachments, attachments + count);
  sOriginal.pGlInvalidateFramebuffer(target, count, attachments);
}
void APIENTRY recordBlitFramebuffer(GLint x0, GLint y0, GLint x1, GLint y1, GLint dx0, GLint dy0, GLint dx1,
                                    GLint dy1, GLbitfield mask, GLenum filter) {
  // The mask is written in decimal: GL_COLOR_BUFFER_BIT alone gives "glBlitFramebuffer mask
  // 16384", colour with depth gives 16640. A test that matches the first text therefore also rules
  // out a depth blit in the same call.
  sRecorded.calls.push_back("glBlitFramebuffer mask " + std::to_string(mask));
  sOriginal.pGlBlitFramebuffer(x0, y0, x1, y1, dx0, dy0, dx1, dy1, mask, filter);
}

// Swaps the recorders into the driver's pointer set; the originals stay callable.
void watchFramebufferCalls(COpenGLDriver& driver) {
  // The driver hands out a const reference to its own set. Binding by reference matters: changing
  // a copy would leave the driver calling OpenGL directly.
  auto& gl = const_cast<CCommonGLFunctionPointerSet&>(driver.getFunctions());
  // The copy is taken before any pointer is replaced. Calling this function a second time on the
  // same driver would store the recorders as originals, and each would then call itself without
  // end, so a test calls it once.
  sOriginal = gl;
  // Drops whatever an earlier use recorded, so counts and indices in the lists start at zero from
  // here.
  sRecorded = SRecorded();
  gl.pGlBindFramebuffer = recordBindFramebuffer;
  gl.pGlGenFramebuffers = recordGenFramebuffers;
  gl.pGlFramebufferTexture2D = recordFramebufferTexture2D;
  gl.pGlFramebufferRenderbuffer = recordFramebufferRenderbuffer;
  gl.pGlDrawBuffers = recordDrawBuffers;
  gl.pGlCheckFramebufferStatus = recordCheckFramebufferStatus;
  gl.pGlInvalidateFramebuffer = recordInvalidateFramebuffer;
  gl.pGlBlitFramebuffer = recordBlitFramebuffer;
}

// Profiler markers of the driver's category.
std::vector<std::string> sMarkers;
// Copies the label into a string, since the event belongs to the profiler. Events without a label
// are passed over, as a std::string cannot be built from null.
void recordMarker(const tbx::debugger::ProfilerEvent& event, int, void*) {
  if (event.label) sMarkers.push_back(event.label);
}
// Ends of markers carry nothing the tests count, but the profiler takes a begin and an end
// callback together.
void endMarker(int, void*) {}
void watchMarkers() {
  // Emptied before the callbacks go in, so markerCount sees only what happens after this call.
  sMarkers.clear();
  tbx::debugger::Profiler::GetInstance().SetCallbacks(recordMarker, endMarker, nullptr);
}
// Compares whole labels, not parts of them, so a test has to spell out the prefix "[Orvane] " too.
int markerCount(const std::string& label) { return static_cast<int>(std::count(sMarkers.begin(), sMarkers.end(), label)); }

// ---- helpers ----

template <typename Function>
Function entry(const char* name) {
  // The cast checks nothing: Function has to be the entry point's exact type, calling convention
  // included. A pointer fetched here bypasses the driver's pointer set, so calls through it do not
  // appear in sRecorded.
  return reinterpret_cast<Function>(platform::gl::GetProcAddress(name));
}

// Asks OpenGL itself, not the driver's shadow state, which lets a test compare the two. Use it for
// names with a single value: one with several would be written past the variable.
GLint targetInteger(GLenum name) {
  // glGetIntegerv leaves the variable alone when it rejects the name, so the result is then 0.
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

// Binds what is on top of the stack now, with its queued clears, as a draw would.
void apply(COpenGLDriver& driver) {
  // The rectangle is empty because no pixels are wanted; the call is made for the binding it does
  // first. Tests push, pop and clear, then call apply before they look at recorded calls or at
  // OpenGL's state.
  core::rect<s32> none(0, 0, 0, 0);
  driver.prepareReadBack(none);
}

// Gives null when the driver refuses, so callers can assert on the result. With a multisampling
// mode the object may be a GLMultisampleTarget behind the returned base pointer, which callers
// find out with dynamic_cast.
boost::intrusive_ptr<GLTarget> makeTarget(COpenGLDriver& driver, s32 size, u8 format = EPF_R8G8B8A8,
                                          E_MULTISAMPLING_MODE mode = EMM_NONE) {
  IRenderTargetPtr target;
  if (!driver.createRenderTarget(target, core::dimension2d<s32>(size, size), format, mode)) return nullptr;
  // The returned intrusive pointer takes its own reference before the local one is released, so
  // the target survives the return.
  return static_cast<GLTarget*>(target.get());
}

// The driver's success flag is not passed on; the caller sees the outcome through the pointer,
// which starts out null.
IRenderBufferPtr makeRenderBuffer(COpenGLDriver& driver, u8 format, s32 size) {
  IRenderBufferPtr buffer;
  driver.createRenderBuffer(buffer, format, core::dimension2d<s32>(size, size));
  return buffer;
}

// Queues a clear of the top target, cut to area when given.
void clearTo(COpenGLDriver& driver, SColor color, const core::rect<s32>* area = nullptr) {
  // The clear goes to whatever is on top of the stack, the window included, so push the target
  // first.
  IRenderTarget* top = driver.getCurrentRenderTarget();
  // The scissor is set on the engine's target and not through glScissor, so the driver's own
  // record of it stays in step with OpenGL.
  top->setScissorTest(area != nullptr);
  if (area) top->setScissor(*area);
  driver.setClearColor(color);
  driver.clearBuffers(ECB_COLOR | ECB_DEPTH);
  // Switched off whatever it was before. A clear keeps the area it was queued with: tests queue
  // blue for the whole target, then red for a strip, and expect blue outside the strip.
  top->setScissorTest(false);
}

std::vector<u32> texturePixels(const ITexturePtr& texture) {
  // The filler is none of the colours drawn here, so a pixel that was not written stands out.
  // Width is widened to size_t before the multiplication, which then cannot overflow 32 bits.
  std::vector<u32> pixels(static_cast<size_t>(texture->getWidth()) * texture->getHeight(), 0xDEADBEEF);
  // EXPECT and not ASSERT: googletest's ASSERT macros return without a value and do not compile in
  // a function that returns one. On failure the caller goes on with the filler pixels.
  EXPECT_TRUE(texture->getImageData(EPF_R8G8B8A8, 0, 0, pixels.data()));
  return pixels;
}

const ITexturePtr& colorTexture(const IFramebufferRenderTarget& target) {
  // Returns a reference to the attachment's own pointer, so the target has to outlive its use. The
  // target must have a colour attachment in slot 0.
  return target.getAttachment(EAT_COLOR, 0)->Texture;
}

// Triangles given by clip-space corners (x, y pairs, counter-clockwise as
// the caller sees them), drawn in one colour by the driver into whatever is
// on top of the stack, with the engine's vertex-colour program under identity
// transformations.
void drawTriangles(COpenGLDriver& driver, const std::vector<f32>& corners, u32 color) {
  // Program, material and buffers are made anew on each call, which keeps the helper free of state
  // between draws.
  const CMaterialPtr material = makeProgramMaterial(driver, vertexColorProgram(driver));
  // Leaves this function only. The calling test goes on, but is marked as failed.
  ASSERT_NE(material, nullptr);
  // Two numbers make a corner and three corners a triangle, so corners should hold a multiple of
  // six: 6 numbers give count 3, and the 12 of a full quad give 6.
  const u32 count = static_cast<u32>(corners.size() / 2);
  std::vector<f32> positions;
  std::vector<u32> colors(count, color);
  // Each pair gains a depth of 0: {-1, -1, 1, 1, -1, 1} becomes (-1, -1, 0), (1, 1, 0), (-1, 1,
  // 0).
  for (u32 i = 0; i < count; ++i) positions.insert(positions.end(), {corners[2 * i], corners[2 * i + 1], 0.0f});
  const IBufferPtr positionBuffer = makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, positions);
  const IBufferPtr colorBuffer = makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_STATIC, colors);
  // The strides are those of tightly packed data: three floats are 12 bytes for a position, four
  // unsigned bytes are 4 for a colour.
  const CVertexStreamsPtr streams = makeStreams(count, describeStream(positionBuffer, EVAVT_FLOAT, 3, 12),
                                                {{EVA_COLOR0, describeStream(colorBuffer, EVAVT_UBYTE, 4, 4)}});
  // With identity transformations the corners reach the rasteriser as clip-space coordinates, so
  // -1 and 1 are the target's edges whatever its size.
  setIdentityTransforms(driver);
  driver.setMaterial(material);
  driver.drawPrimitives(streams.get(), CPrimitiveStream(0, count, EPT_TRIANGLES));
  driver.flush(1);
}

// The lowest byte is red, then green, blue and alpha, so on a little-endian machine the value lies
// in memory as an RGBA pixel and compares directly with EPF_R8G8B8A8 read-back. SColor built from
// one number takes the same layout; its four-number form starts with alpha.
constexpr u32 RED = 0xFF0000FF;
constexpr u32 GREEN = 0xFF00FF00;
constexpr u32 BLUE = 0xFFFF0000;

// ---- frame buffers ----

TEST(GLRenderTargetGui, TextureTargetIsBuiltOnTheFirstBindAndOnlyBoundAfterwards) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture& log) {
    boost::intrusive_ptr<GLTarget> target = makeTarget(driver, 128);
    ASSERT_NE(target, nullptr);
    // Depth is attached before the first bind, so that one build of the frame buffer has to cover
    // both attachments.
    ASSERT_TRUE(target->setRenderBuffer(EAT_DEPTH, makeRenderBuffer(driver, EPF_DEPTH24, 128)));
    // Watching starts after the set-up, so the list holds the calls of the bind alone.
    watchFramebufferCalls(driver);

    // Pushing and clearing only queue work; the frame buffer is built when apply binds the target.
    driver.pushRenderTarget(target);
    clearTo(driver, SColor(BLUE));
    apply(driver);
    // The whole list is compared, so one extra or repeated call fails too. The order matters to
    // OpenGL: a name is bound before anything is attached to it, and completeness is checked after
    // the last attachment.
    EXPECT_EQ(sRecorded.calls,
              (std::vector<std::string>{"glGenFramebuffers", "glBindFramebuffer", "glFramebufferTexture2D",
                                        "glDrawBuffers", "glFramebufferRenderbuffer(depth)",
                                        "glCheckFramebufferStatus"}));
    ASSERT_EQ(sRecorded.drawBuffers.size(), 1u);
    // One colour attachment gives a list of one entry, not four padded with GL_NONE.
    EXPECT_EQ(sRecorded.drawBuffers[0], std::vector<GLenum>{GL_COLOR_ATTACHMENT0});
    // Name 0 would be the window's own frame buffer.
    EXPECT_NE(target->getGLFramebuffer(), 0u);
    EXPECT_FALSE(target->getNeedsAttachFlag());
    // Asked through a freshly fetched pointer, so this check does not add a call to the recorded
    // list.
    EXPECT_EQ(entry<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus")(GL_FRAMEBUFFER),
              GLenum(GL_FRAMEBUFFER_COMPLETE));
    // A counter-clockwise state is sent as clockwise while a texture is the target.
    EXPECT_EQ(driver.getShadowRenderState().FrontFace, u32(EFF_CCW));
    // Drawing upside down mirrors the picture and with it the winding of each triangle. The shadow
    // state keeps what the caller asked for, and the swap happens only in what is sent to OpenGL.
    EXPECT_EQ(targetInteger(GL_FRONT_FACE), GL_CW);
    EXPECT_TRUE(driver.getFlipFrontFace());

    // The upper-left half as the caller sees it (above the diagonal from
    // bottom-left to top-right), wound counter-clockwise.
    drawTriangles(driver, {-1, -1, 1, 1, -1, 1}, RED);
    // Popping puts the window back on top, but OpenGL hears of it at the next apply.
    driver.popRenderTarget();
    apply(driver);
    EXPECT_EQ(targetInteger(GL_FRONT_FACE), GL_CCW) << "the window winds front faces its own way";
    // Textures are drawn upside down: the caller's row r (from the top) is
    // the texture's row r (from its first).
    struct SProbe {
      // Rows count from the caller's top and columns from the left.
      s32 Row, Column;
      u32 Color;
    };
    const std::vector<u32> pixels = texturePixels(colorTexture(*target));
    // A pixel is above the diagonal when row + column is below 127: 10 + 100 = 110 is red, 117 +
    // 27 = 144 is blue. If the rows were the other way up, row 10 would hold what is now row 117
    // and both of these probes would change colour.
    for (const SProbe& probe : {SProbe{0, 0, RED}, SProbe{10, 100, RED}, SProbe{117, 27, BLUE}, SProbe{127, 127, BLUE}})
      EXPECT_EQ(pixels[probe.Row * 128 + probe.Column], probe.Color) << "row " << probe.Row << " column " << probe.Column;

    // The next bind binds the name and attaches nothing.
    sRecorded.calls.clear();
    // Nothing about the target's attachments has changed since the first bind, which is why the
    // frame buffer can be reused.
    driver.pushRenderTarget(target);
    clearTo(driver, SColor(GREEN));
    apply(driver);
    // No attachment, no draw-buffer list and no status check: those belong to the frame buffer
    // object and were kept with its name.
    EXPECT_EQ(sRecorded.calls, std::vector<std::string>{"glBindFramebuffer"});
    driver.popRenderTarget();
    apply(driver);
    // Pixel 5000 is row 39, column 8. It lies in the half that was red before, so green there
    // shows that the second clear reached the same texture.
    EXPECT_EQ(texturePixels(colorTexture(*target))[5000], GREEN);
    EXPECT_EQ(log.count("error binding render target: Some attachments are incomplete"), 0);
  });
}

TEST(GLRenderTargetGui, TwoTextureTargetsInARowKeepFrontFacesFlipped) {
  // Going from one texture target to another needs no change of winding, and the driver is
  // expected to notice that and send nothing.
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    boost::intrusive_ptr<GLTarget> first = makeTarget(driver, 32);
    boost::intrusive_ptr<GLTarget> second = makeTarget(driver, 32);
    driver.pushRenderTarget(first);
    apply(driver);
    EXPECT_TRUE(driver.getFlipFrontFace());
    // Behind the driver's back: a second glFrontFace would put it right again.
    glFrontFace(GL_CCW);
    // No window bind comes between the two targets, so the flip flag stays set throughout.
    driver.pushRenderTarget(second);
    apply(driver);
    EXPECT_TRUE(driver.getFlipFrontFace());
    // The driver's own value at this point would be GL_CW, so the foreign GL_CCW is still there
    // only if the bind left the state alone.
    EXPECT_EQ(targetInteger(GL_FRONT_FACE), GL_CCW) << "the second bind sent glFrontFace";
  });
}

TEST(GLRenderTargetGui, TargetWithoutColorDrawsAndReadsNoBuffer) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    IRenderTargetPtr made;
    // This overload takes no size or format and gives a target without attachments; its size comes
    // with what is attached.
    ASSERT_TRUE(driver.createRenderTarget(made, EMM_NONE));
    auto* target = static_cast<GLTarget*>(made.get());
    ASSERT_TRUE(target->setRenderBuffer(EAT_DEPTH, makeRenderBuffer(driver, EPF_DEPTH24, 64)));
    watchFramebufferCalls(driver);
    driver.pushRenderTarget(made);
    // Colour is left out of the clear since the target has none.
    driver.clearBuffers(ECB_DEPTH);
    apply(driver);
    ASSERT_EQ(sRecorded.drawBuffers.size(), 1u);
    // All four draw buffers are named explicitly. On desktop OpenGL a draw or read buffer that
    // points at an empty attachment can make the frame buffer incomplete, so a depth-only target
    // has to switch off both kinds.
    EXPECT_EQ(sRecorded.drawBuffers[0], (std::vector<GLenum>{GL_NONE, GL_NONE, GL_NONE, GL_NONE}));
    // Reads the setting back from OpenGL, which also shows that it was made on the frame buffer
    // now bound.
    for (GLenum buffer : {GL_DRAW_BUFFER0, GL_DRAW_BUFFER1, GL_DRAW_BUFFER2, GL_DRAW_BUFFER3})
      EXPECT_EQ(targetInteger(buffer), GL_NONE);
    EXPECT_EQ(targetInteger(GL_READ_BUFFER), GL_NONE);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  });
}

TEST(GLRenderTargetGui, IncompleteFrameBufferIsLoggedWithItsStatusText) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture& log) {
    // In place before the bind, so the assertion raised there is counted here.
    AssertCapture asserts;
    // A compressed texture cannot be rendered into.
    STextureDesc desc;
    desc.PixelFormat = EPF_COMPRESSED_RGBA_S3TC_DXT5;
    desc.Width = desc.Height = 16;
    ITexturePtr texture = driver.createTexture("dxt5", desc);
    ASSERT_NE(texture, nullptr);
    // Checked before going on: had the driver picked another, renderable format, the frame buffer
    // would be complete and the rest of the test would have nothing to observe.
    ASSERT_EQ(texture->getPixelFormat(), u32(EPF_COMPRESSED_RGBA_S3TC_DXT5)) << "no S3TC on this context";
    IRenderTargetPtr made;
    ASSERT_TRUE(driver.createRenderTarget(made, EMM_NONE));
    // Attaching succeeds. The format is judged by OpenGL when the frame buffer is checked at the
    // first bind.
    ASSERT_TRUE(static_cast<GLTarget*>(made.get())->setTexture(EAT_COLOR, texture));
    driver.pushRenderTarget(made);
    apply(driver);
    EXPECT_EQ(log.count("error binding render target: Some attachments are incomplete", ELL_ERROR), 1);
    // The failure is reported twice over: as text in the log, with the error level, and as the
    // status number in an assertion.
    EXPECT_EQ(asserts.count("frame buffer status 0x8cd6"), 1);
  });
}

TEST(GLRenderTargetGui, StatusTextsFollowTheTable) {
  // Some statuses are given as numbers and two different ones share the text about samples, so the
  // text alone does not identify the status.
  const struct {
    GLenum status;
    const char* text;
  } cases[] = {
      {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, "Some attachments are incomplete"},
      {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT, "Some attachments are missing"},
      {0x8CD9, "Dimensions are not the same"},
      {0x8CDA, "Some attachments formats are not legal"},
      {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER, "Draw buffer is not set"},
      {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER, "Read buffer is not set"},
      {GL_FRAMEBUFFER_UNSUPPORTED, "Unsupported framebuffer configuration"},
      {GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE, "The number of samples is not the same for all attachments"},
      {0x9134, "The number of samples is not the same for all attachments"},
  };
  for (const auto& c : cases) EXPECT_STREQ(getFramebufferStatusText(c.status), c.text) << std::hex << c.status;
  // A status outside the table gives null, so a caller has to test the result before printing it.
  EXPECT_EQ(getFramebufferStatusText(GL_FRAMEBUFFER_UNDEFINED), nullptr);
}

// ---- discards ----

TEST(GLRenderTargetGui, LeavingATargetDiscardsWhatNeedNotSurvive) {
  // Calls discardAttachments directly with the written flags set by hand, which lets each rule be
  // tried without drawing.
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    boost::intrusive_ptr<GLTarget> target = makeTarget(driver, 64);
    IRenderBufferPtr shared = makeRenderBuffer(driver, EPF_R8G8B8A8, 64);
    IRenderTargetPtr made;
    ASSERT_TRUE(driver.createRenderTarget(made, EMM_NONE));
    auto* other = static_cast<GLTarget*>(made.get());
    // APPEND takes the next colour slot, so this buffer becomes GL_COLOR_ATTACHMENT0 and the next
    // one GL_COLOR_ATTACHMENT1. The last argument marks the buffer as discardable.
    ASSERT_TRUE(other->setRenderBuffer(EAT_COLOR, shared, IFramebufferRenderTarget::APPEND, true));
    ASSERT_TRUE(other->setRenderBuffer(EAT_COLOR, makeRenderBuffer(driver, EPF_R8G8B8A8, 64),
                                       IFramebufferRenderTarget::APPEND, true));
    // Depth is left without the discardable mark, so whether it is discarded depends on whether it
    // was written.
    ASSERT_TRUE(other->setRenderBuffer(EAT_DEPTH, makeRenderBuffer(driver, EPF_DEPTH24, 64)));
    boost::intrusive_ptr<GLTarget> next = makeTarget(driver, 64);
    // The next target shares the first colour render buffer.
    IRenderTargetPtr nextMade;
    ASSERT_TRUE(driver.createRenderTarget(nextMade, EMM_NONE));
    ASSERT_TRUE(static_cast<GLTarget*>(nextMade.get())
                    ->setRenderBuffer(EAT_COLOR, shared, IFramebufferRenderTarget::APPEND, true));
    driver.pushRenderTarget(made);
    driver.clearBuffers(ECB_COLOR);
    // Builds and binds the frame buffer before watching starts: glInvalidateFramebuffer acts on
    // the frame buffer bound at that moment.
    apply(driver);
    watchFramebufferCalls(driver);
    // The markers are the engine's typed events: a client is there.
    orvane::test::CEngineEventsClient recorded;
    watchMarkers();

    // Depth never written, its flag clear, no next target: depth is listed.
    driver.setWrittenFlags(false, false);
    // With no next target nothing can still need the colours, so both discardable ones are listed.
    // Depth joins them because nothing was written to it that could be lost.
    other->discardAttachments(true, nullptr);
    ASSERT_EQ(sRecorded.invalidated.size(), 1u);
    EXPECT_EQ(sRecorded.invalidated[0],
              (std::vector<GLenum>{GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_DEPTH_ATTACHMENT}));
    EXPECT_EQ(markerCount("[Orvane] discard depth"), 1);

    // The colour buffer the next target draws into stays; a written depth
    // that is not discardable stays too.
    driver.setWrittenFlags(true, false);
    // Three rules meet here: slot 0 is kept because nextMade draws into the same buffer, slot 1 is
    // discardable and unshared and so goes, and depth is now written and not marked, so it stays.
    other->discardAttachments(true, nextMade.get());
    ASSERT_EQ(sRecorded.invalidated.size(), 2u);
    EXPECT_EQ(sRecorded.invalidated[1], std::vector<GLenum>{GL_COLOR_ATTACHMENT1});

    // Without discard nothing reaches OpenGL and the opportunity is recorded.
    other->discardAttachments(false, nullptr);
    // Still the two lists from the calls above, so the third call sent none.
    EXPECT_EQ(sRecorded.invalidated.size(), 2u);
    // Exactly one: the two calls that did discard must not have recorded a missed opportunity.
    EXPECT_EQ(markerCount("[Orvane] perf warning: push-draw-push pattern, missing discard buffer opportunity"), 1);
    (void)target;
    (void)next;
  });
}

TEST(GLRenderTargetGui, PushDrawPushRecordsTheMissedDiscard) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    // The same warning as above, reached here through an ordinary push, clear and pop instead of a
    // direct call.
    boost::intrusive_ptr<GLTarget> target = makeTarget(driver, 64);
    // Depth is marked discardable, so leaving the target without a discard is something worth
    // reporting.
    ASSERT_TRUE(target->setRenderBuffer(EAT_DEPTH, makeRenderBuffer(driver, EPF_DEPTH24, 64), 0, true));
    // The markers are the engine's typed events: a client is there.
    orvane::test::CEngineEventsClient recorded;
    watchMarkers();
    driver.pushRenderTarget(target);
    // The clear stands in for the drawing between the push and the pop.
    driver.clearBuffers(ECB_COLOR);
    driver.popRenderTarget();
    // The bind of the window is where the old target is left, so the marker is expected only after
    // it.
    apply(driver);
    EXPECT_EQ(markerCount("[Orvane] perf warning: push-draw-push pattern, missing discard buffer opportunity"), 1);
  });
}

// ---- multisampling ----

TEST(GLRenderTargetGui, MultisampledTargetIsResolvedIntoItsTextureByABlit) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    boost::intrusive_ptr<GLTarget> made = makeTarget(driver, 64, EPF_R8G8B8A8, EMM_4X);
    ASSERT_NE(made, nullptr);
    // Null if the driver made a single-sampled target instead, which the next assertion turns into
    // a clear failure.
    auto* target = dynamic_cast<GLMultisampleTarget*>(made.get());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getSamples(), 4u);
    IRenderBufferPtr depth = makeRenderBuffer(driver, EPF_DEPTH24, 64);
    // An ordinary depth buffer is handed over. The samples are the target's business, and this
    // buffer would only be needed if depth had to be resolved into it.
    ASSERT_TRUE(target->setRenderBuffer(EAT_DEPTH, depth, 0, true));
    watchFramebufferCalls(driver);

    driver.pushRenderTarget(made);
    clearTo(driver, SColor(BLUE));
    apply(driver);
    // Read from OpenGL, so it tells that the frame buffer now bound is the multisampled one.
    EXPECT_EQ(targetInteger(GL_SAMPLES), 4);
    // The lower-left half as the caller sees it.
    drawTriangles(driver, {-1, -1, 1, -1, -1, 1}, RED);
    driver.popRenderTarget();
    // Leaving the target is what triggers the resolve, so the blit and the discards below belong
    // to this call.
    apply(driver);

    // The text must match the colour bit alone, so a blit that also carried depth would not be
    // counted and the result would be 0.
    EXPECT_EQ(std::count(sRecorded.calls.begin(), sRecorded.calls.end(),
                         "glBlitFramebuffer mask " + std::to_string(GL_COLOR_BUFFER_BIT)),
              1)
        << "the discardable depth is not blitted";
    ASSERT_FALSE(sRecorded.invalidated.empty());
    // The last list is taken because the discard that matters comes when the target is left.
    const std::vector<GLenum>& discarded = sRecorded.invalidated.back();
    // Looks for depth anywhere in the list, since other attachments may be discarded in the same
    // call.
    EXPECT_NE(std::find(discarded.begin(), discarded.end(), GLenum(GL_DEPTH_ATTACHMENT)), discarded.end());
    EXPECT_EQ(static_cast<GLRenderBuffer*>(depth.get())->getGLName(), GLRenderBuffer::NO_STORAGE)
        << "the discardable depth never gets single-sampled storage";

    // Upside down in the texture: the caller's bottom-left is its last rows.
    const std::vector<u32> pixels = texturePixels(colorTexture(*target));
    // Red covers the pixels whose column is smaller than their row: row 61, column 2 is red, while
    // row 2, column 61 keeps the clear colour.
    EXPECT_EQ(pixels[61 * 64 + 2], RED);
    EXPECT_EQ(pixels[2 * 64 + 61], BLUE);
    // Pixels the diagonal crosses (their centres on it) take a share of both
    // colours.
    u32 mixed = 0;
    // Walks the 64 pixels with row equal to column, the ones the triangle's long edge runs
    // through.
    for (s32 i = 0; i < 64; ++i) {
      const u32 p = pixels[i * 64 + i];
      // The low byte is red and the third byte is blue. A pixel counts only if both are strictly
      // between 0 and 255; without multisampling a pixel is wholly one colour and fails this.
      if ((p & 0xFF) != 0 && (p & 0xFF) != 0xFF && ((p >> 16) & 0xFF) != 0 && ((p >> 16) & 0xFF) != 0xFF) ++mixed;
    }
    // More than half of the 64 is enough, so the test does not hang on where exactly the samples
    // lie in a pixel.
    EXPECT_GT(mixed, 32u) << "no anti-aliased edge";
  });
}

TEST(GLRenderTargetGui, ResolveBlitCopiesTheWholeTargetWhateverItsScissorTest) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    boost::intrusive_ptr<GLTarget> made = makeTarget(driver, 64, EPF_R8G8B8A8, EMM_4X);
    ASSERT_NE(dynamic_cast<GLMultisampleTarget*>(made.get()), nullptr);
    // Taken before the push, while the window is still on top of the stack.
    IRenderTarget* window = driver.getCurrentRenderTarget();
    window->setScissorTest(true);
    // The window gets a small scissor of its own, so a blit that picked up either target's scissor
    // would miss the pixels probed below.
    window->setScissor(core::rect<s32>(0, 0, 8, 8));

    driver.pushRenderTarget(made);
    clearTo(driver, SColor(BLUE));
    apply(driver);
    // The lower-left half as the caller sees it.
    drawTriangles(driver, {-1, -1, 1, -1, -1, 1}, RED);
    // Left on by the target as it is left: a corner of 4 x 4 pixels.
    made->setScissorTest(true);
    // Set after the drawing, so it has no part in what the samples contain. glBlitFramebuffer
    // obeys the scissor test, so a resolve with this one left on would copy just 4 x 4 pixels.
    made->setScissor(core::rect<s32>(0, 0, 4, 4));
    driver.popRenderTarget();
    apply(driver);

    // Upside down in the texture; both pixels lie far outside the scissor.
    const std::vector<u32> pixels = texturePixels(colorTexture(*made));
    // Red lies where the column is smaller than the row: column 10 in row 40 is red, column 40 in
    // row 10 is blue.
    EXPECT_EQ(pixels[40 * 64 + 10], RED);
    EXPECT_EQ(pixels[10 * 64 + 40], BLUE);
    // The resolve needs the test off, yet the window asked for it, so it has to be on again once
    // the window is bound.
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST)) << "the window's own scissor test is on again";
    window->setScissorTest(false);
  });
}

TEST(GLRenderTargetGui, SixteenSamplesAskedUseTheDriversMaximum) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    boost::intrusive_ptr<GLTarget> made = makeTarget(driver, 16, EPF_R8G8B8A8, EMM_16X);
    // A request above the maximum still yields a multisampled target, not a refusal or a
    // single-sampled one.
    auto* target = dynamic_cast<GLMultisampleTarget*>(made.get());
    ASSERT_NE(target, nullptr);
    // The limit the rest of this test builds on; a context with another maximum fails here first.
    EXPECT_EQ(driver.getDriverCaps().maxSamples, 4u);
    EXPECT_EQ(target->getSamples(), 4u);
    driver.pushRenderTarget(made);
    // The multisampled storage is looked at after the bind, which is when the frame buffer is
    // built.
    apply(driver);
    const GLRenderBuffer* cached = target->getCachedRenderBuffer(IFramebufferRenderTarget::SLOT_COLOR0);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->getSamples(), 4u);
    // 16 x 16 pixels of 4 bytes with 4 samples each: 4096 bytes. The samples count towards the
    // memory, and at the reduced number, not the sixteen asked for.
    EXPECT_EQ(driver.getRenderBufferMemory(CCommonGLDriver::ERBC_USED_MULTISAMPLED), 16 * 16 * 4 * 4);
  });
}

// ---- render buffers ----

// A driver on a scripted context whose format table a test may change.
class CFormatTableDriver : public CFakeContextDriver {
 public:
  using CFakeContextDriver::CFakeContextDriver;
  using CCommonGLDriver::getFormatRecordForUpdate;
};

// A desktop 4.5 context with frame-buffer objects and S3TC textures; nothing
// here reaches OpenGL.
class GLRenderBufferFormats : public ::testing::Test {
 protected:
  void SetUp() override {
    // The extensions have to be set before discoverCapabilities, which works out the features from
    // them.
    context.setExtensions("GL_ARB_framebuffer_object GL_EXT_texture_compression_s3tc");
    driver = new CFormatTableDriver(context);
    ASSERT_TRUE(driver->discoverCapabilities());
    // The render buffer paths tested here need this feature, so the fixture stops early without
    // it.
    ASSERT_TRUE(driver->queryFeature(EVDF_FRAMEBUFFER_OBJECT));
  }

  // Members are destroyed in reverse order: first the driver, then the context it refers to, and
  // the log last. Keep this order, or the driver would outlive its context.
  LogCapture log;
  CFakeGLContext context{"4.5 Fake", "4.50"};
  boost::intrusive_ptr<CFormatTableDriver> driver;
};

TEST_F(GLRenderBufferFormats, SubstitutedAndUnsupportedFormatsAreLogged) {
  // Makes the table say that R8G8B8A8 is rendered as R5G6B5. The next line gives that substitute
  // an OpenGL format, so creation can succeed with it.
  driver->getFormatRecordForUpdate(EPF_R8G8B8A8).RenderFormat = EPF_R5G6B5;
  driver->getFormatRecordForUpdate(EPF_R5G6B5).RenderBufferFormat = GL_RGB565;

  IRenderBufferPtr buffer;
  ASSERT_TRUE(driver->createRenderBuffer(buffer, EPF_R8G8B8A8, core::dimension2d<s32>(8, 8)));
  EXPECT_EQ(buffer->getPixelFormat(), u8(EPF_R5G6B5));
  // The buffer remembers both formats: the one it really has and the one it was asked for.
  EXPECT_EQ(static_cast<GLRenderBuffer*>(buffer.get())->getRequestedFormat(), u8(EPF_R8G8B8A8));
  // A substitution is logged as an error even though the call succeeds.
  EXPECT_EQ(log.count("Render buffer format not supported", "using R5G6B5 instead of R8G8B8A8", ELL_ERROR), 1);
  EXPECT_EQ(driver->getRenderBufferCount(), 1u);

  log.clear();
  // EPF_UNKNOWN as the render format means there is nothing to fall back on, so the request is
  // refused outright.
  driver->getFormatRecordForUpdate(EPF_L16).RenderFormat = EPF_UNKNOWN;
  // The pointer still holds the buffer made above. A refusal resets it to null, which releases
  // that buffer and explains the count of 0 below.
  EXPECT_FALSE(driver->createRenderBuffer(buffer, EPF_L16, core::dimension2d<s32>(8, 8)));
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(log.count("Render buffer format not supported", pixel_format::getName(EPF_L16), ELL_ERROR), 1);
  EXPECT_EQ(driver->getRenderBufferCount(), 0u);

  // Sizes of 0 and above the largest texture are refused before any storage.
  for (s32 bad : {0, 4097}) {
    log.clear();
    // The bad size is the width here and the height in the render target below, so both sides are
    // checked for both kinds of object.
    EXPECT_FALSE(driver->createRenderBuffer(buffer, EPF_DEPTH24, core::dimension2d<s32>(bad, 8)));
    // Exactly one line: a refusal is reported once and does not set off further messages.
    EXPECT_EQ(log.lines().size(), 1u);
    IRenderTargetPtr target;
    EXPECT_FALSE(driver->createRenderTarget(target, core::dimension2d<s32>(8, bad), EPF_R8G8B8A8, EMM_NONE));
    EXPECT_EQ(target, nullptr);
  }
}

TEST_F(GLRenderBufferFormats, TexturesWithoutARenderTargetFormatAreRefused) {
  STextureDesc desc;
  desc.PixelFormat = EPF_COMPRESSED_RGB_S3TC_DXT1;
  desc.Width = desc.Height = 16;
  // Making the texture works, since the fixture's context offers S3TC. Only its use as a target is
  // refused.
  ITexturePtr dxt1 = driver->createTexture("dxt1", desc);
  ASSERT_NE(dxt1, nullptr);
  IRenderTargetPtr target;
  EXPECT_FALSE(driver->createRenderTargetFromTexture(target, dxt1));
  EXPECT_EQ(target, nullptr);
  // The message is put together from the format names, so it must match word for word, the
  // suggested format included.
  const std::string expected = std::string("Texture has an unsupported render target pixel format: ") +
                               pixel_format::getName(EPF_COMPRESSED_RGB_S3TC_DXT1) + " (R8G8B8A8 is suggested instead)";
  EXPECT_EQ(log.count(expected, ELL_ERROR), 1);

  log.clear();
  desc.PixelFormat = EPF_R8G8B8A8;
  ITexturePtr rgba = driver->createTexture("rgba", desc);
  // The texture already exists; changing the table now shows that the check is made when the
  // target is created. With no render format left, the suggestion itself is "unknown".
  driver->getFormatRecordForUpdate(EPF_R8G8B8A8).RenderFormat = EPF_UNKNOWN;
  EXPECT_FALSE(driver->createRenderTargetFromTexture(target, rgba));
  EXPECT_EQ(log.count("Texture has an unsupported render target pixel format: R8G8B8A8 (unknown is suggested instead)",
                      ELL_ERROR),
            1);
  // The entry is put back and the same texture is accepted, which shows that nothing but the table
  // stood in the way.
  driver->getFormatRecordForUpdate(EPF_R8G8B8A8).RenderFormat = EPF_R8G8B8A8;
  EXPECT_TRUE(driver->createRenderTargetFromTexture(target, rgba));
  ASSERT_NE(target, nullptr);
  // The target renders into the very texture it was given, not into a copy.
  EXPECT_EQ(static_cast<GLTarget*>(target.get())->getAttachment(EAT_COLOR, 0)->Texture, rgba);
}

TEST(GLRenderBufferGui, MemoryCountersFallAsTheyRoseAlsoWhenReleasedWithoutAContext) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    boost::intrusive_ptr<GLTarget> target = makeTarget(driver, 32);
    IRenderBufferPtr depth = makeRenderBuffer(driver, EPF_DEPTH24, 32);
    ASSERT_TRUE(target->setRenderBuffer(EAT_DEPTH, depth));
    // Bound once, so the depth buffer has been used as an attachment by the time the counters are
    // read.
    driver.pushRenderTarget(target);
    apply(driver);
    driver.popRenderTarget();
    apply(driver);
    // 1024 pixels times the bytes the format table gives for one. The colour attachment is a
    // texture and does not appear in this sum.
    const s32 bytes = 32 * 32 * (pixel_format::getDesc(EPF_DEPTH24).bitsPerPixel / 8);
    EXPECT_EQ(driver.getRenderBufferMemory(CCommonGLDriver::ERBC_USED), bytes);
    EXPECT_EQ(driver.getRenderBufferMemory(CCommonGLDriver::ERBC_REQUESTED), bytes);
    // Kept in a variable because the object that knows the name is gone by the time OpenGL is
    // asked about it.
    const GLuint name = static_cast<GLRenderBuffer*>(depth.get())->getGLName();
    ASSERT_NE(name, 0u);
    // The target holds a reference to the depth buffer. It has to go first, or the worker below
    // would not release the last one.
    target = nullptr;

    // The context is current on the main thread, not on this one, so the release here cannot call
    // OpenGL and has to leave the deletion to a render task.
    std::thread worker([&depth] { depth = nullptr; });
    // Joined before anything is read, so the release has fully happened and the checks below do
    // not race with it.
    worker.join();
    // The memory is still in use until OpenGL is told, and the counter follows that, not the
    // object's lifetime.
    EXPECT_EQ(driver.getRenderBufferMemory(CCommonGLDriver::ERBC_USED), bytes) << "released before the task ran";
    // Runs the queued deletion on the thread that has the context.
    EXPECT_GE(orvane::test::runRenderTasks(), 1u);
    for (u32 counter = 0; counter < CCommonGLDriver::ERBC_COUNT; ++counter)
      EXPECT_EQ(driver.getRenderBufferMemory(counter), 0) << counter;
    // Confirms with OpenGL that the name itself was deleted, beyond the driver's own bookkeeping.
    EXPECT_EQ(entry<PFNGLISRENDERBUFFERPROC>("glIsRenderbuffer")(name), GL_FALSE);
    EXPECT_EQ(driver.getRenderBufferCount(), 0u);
  });
}

// A driver of its own on the window's context whose feature bits a test may
// change.
class CFeatureDriver : public COpenGLDriver {
 public:
  CFeatureDriver() : COpenGLDriver(nullptr) {}
  using IVideoDriver::setFeature;
};

TEST(GLRenderTargetGui, WithoutFrameBufferObjectsTheWindowIsCopiedIntoTheTexture) {
  RunIsolated([] {
    // Supplies the window and the context; the driver under test is a second one made on top of
    // it.
    CGLWindowWorld world;
    ASSERT_NE(world.driver(), nullptr);
    boost::intrusive_ptr<CFeatureDriver> own(new CFeatureDriver());
    ASSERT_TRUE(own->initDriver(core::dimension2d<s32>(320, 240)));
    CFeatureDriver& driver = *own;
    STextureDesc desc;
    desc.PixelFormat = EPF_R8G8B8A8;
    // 256 x 128 fits inside the 320 x 240 window, so the whole picture can be drawn there and
    // copied out.
    desc.Width = 256;
    desc.Height = 128;
    desc.IsRenderTarget = 1;
    ITexturePtr texture = driver.createTexture("copied", desc);
    IRenderTargetPtr target;
    ASSERT_TRUE(driver.createRenderTargetFromTexture(target, texture));
    // Switched off after the target was made: it is then drawn in the window.
    driver.setFeature(EVDF_FRAMEBUFFER_OBJECT, false);
    // Drawing goes to the window now, and the copy into the texture is due when the target is
    // left.
    driver.pushRenderTarget(target);
    clearTo(driver, SColor(GREEN));
    driver.popRenderTarget();
    apply(driver);
    const std::vector<u32> pixels = texturePixels(texture);
    EXPECT_EQ(pixels[0], GREEN);
    // The last of the 256 x 128 pixels. Together with the first it shows that the copy covers the
    // texture from corner to corner.
    EXPECT_EQ(pixels[127 * 256 + 255], GREEN);
  });
}

// ---- pixel transfer ----

TEST(GLPixelTransferGui, TextureTargetBlockIsReadStraightAndUnflipped) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    boost::intrusive_ptr<GLTarget> target = makeTarget(driver, 16);
    driver.pushRenderTarget(target);
    // Rows 0 to 3 from the caller's top; the lower edge of a rectangle is not part of it.
    const core::rect<s32> top(0, 0, 16, 4);
    clearTo(driver, SColor(BLUE));
    // The order counts: the red strip is cleared over the blue, not under it.
    clearTo(driver, SColor(RED), &top);
    // Four more elements than the block needs, to catch a write past its end.
    std::vector<u32> pixels(16 * 16 + 4, 0xDEADBEEF);
    // The pitch of 64 bytes is one row of 16 pixels at 4 bytes each, so pixel (x, y) is found at y
    // * 16 + x.
    ASSERT_TRUE(driver.readPixels(core::rect<s32>(0, 0, 16, 16), EPF_R8G8B8A8, 64, 2, 1, pixels.data()));
    EXPECT_EQ(pixels[0], RED);
    // The last pixel of row 3 and, in the next check, the first of row 4 bracket the colour change
    // exactly.
    EXPECT_EQ(pixels[3 * 16 + 15], RED);
    EXPECT_EQ(pixels[4 * 16], BLUE);
    EXPECT_EQ(pixels[255], BLUE);
    EXPECT_EQ(pixels[256], 0xDEADBEEFu) << "written past the block";
  });
}

TEST(GLPixelTransferGui, TheDebuggersColourScreenshotOfAClearedTargetIsThatColour) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    orvane::test::CEngineEventsClient recorded;
    recorded.engineDebugger().useEngine(&driver, nullptr);
    boost::intrusive_ptr<GLTarget> target = makeTarget(driver, 32);
    driver.pushRenderTarget(target);
    clearTo(driver, SColor(GREEN));
    // Command 25: the colour plane of the current target.
    const std::vector<tbx_test::Frame> sent =
        tbx_test::Exchange(recorded.client(), {tbx_test::MakeFrame("ORVANE", 25, {})});
    // One command must bring exactly one frame in answer, since the fields below are read from the
    // first.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, 66u);
    // Reads straight through the body, so the fields have to be taken in the order they were
    // written: the two sides, a third number, the compression flag and then the pixel data.
    tbx::debugger::PacketReader reader(sent[0].body.data(), u32(sent[0].body.size()));
    EXPECT_EQ(reader.ReadUInt32(), 32u);
    EXPECT_EQ(reader.ReadUInt32(), 32u);
    EXPECT_EQ(reader.ReadUInt32(), 4u);
    ASSERT_EQ(reader.ReadUInt8(), 1u) << "compressed";
    // Whatever is left after the flag is the compressed block; its length is not sent as a field.
    std::vector<u8> packed(reader.Available());
    reader.Read(packed.data(), u32(packed.size()));
    std::vector<u32> pixels(32 * 32 + 1, 0);
    // For uncompress this is input and output: the room available going in, 4096 bytes, and the
    // bytes really written coming out.
    uLongf size = 32 * 32 * 4;
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(pixels.data()), &size, packed.data(), uLong(packed.size())), Z_OK);
    EXPECT_EQ(size, 32u * 32u * 4u);
    // ASSERT stops at the first wrong pixel, so a bad picture does not print a thousand failures.
    for (u32 i = 0; i < 32 * 32; ++i) ASSERT_EQ(pixels[i], GREEN) << i;
    driver.popRenderTarget();
  });
}

TEST(GLPixelTransferGui, WindowRowsAreFlippedAndOneRowNever) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    // The window's top 10 rows red, the rest blue.
    const core::rect<s32> top(0, 0, 320, 10);
    clearTo(driver, SColor(BLUE));
    clearTo(driver, SColor(RED), &top);
    std::vector<u32> pixels(4 * 20, 0);
    // A pitch of 0 stands for rows without padding: the checks below find row y at y * 4.
    ASSERT_TRUE(driver.readPixels(core::rect<s32>(0, 0, 4, 20), EPF_R8G8B8A8, 0, 0, 1, pixels.data()));
    EXPECT_EQ(pixels[0], RED);
    // The end of row 9 is the last red pixel and the start of row 10 the first blue one. OpenGL
    // counts window rows from the bottom, so without the flip the block would start with its
    // lowest row.
    EXPECT_EQ(pixels[9 * 4 + 3], RED);
    EXPECT_EQ(pixels[10 * 4], BLUE);
    EXPECT_EQ(pixels[19 * 4 + 3], BLUE);

    // One row: the same with or without asking for a flip.
    u32 row[2][4] = {};
    // Row 9 alone. In a single row there is nothing to swap, so the two flip arguments must give
    // the same pixels.
    ASSERT_TRUE(driver.readPixels(core::rect<s32>(0, 9, 4, 10), EPF_R8G8B8A8, 0, 1, 1, row[0]));
    ASSERT_TRUE(driver.readPixels(core::rect<s32>(0, 9, 4, 10), EPF_R8G8B8A8, 0, 2, 1, row[1]));
    EXPECT_EQ(std::memcmp(row[0], row[1], sizeof(row[0])), 0);

    // Into B8G8R8: converted.
    u8 bgr[3 * 2 * 2] = {};
    ASSERT_TRUE(driver.readPixels(core::rect<s32>(0, 0, 2, 2), EPF_B8G8R8, 0, 0, 1, bgr));
    // Three bytes a pixel, blue first: the red window gives 00 at index 0 and FF at index 2, so a
    // plain copy of RGBA bytes would be noticed.
    EXPECT_EQ(bgr[0], 0x00);
    EXPECT_EQ(bgr[2], 0xFF);

    // Outside the window: clamped, never written past the destination.
    std::vector<u32> edge(4 * 4 + 1, 0xDEADBEEF);
    // The rectangle runs from column 318 to 322 while the window ends at 320, so two of its four
    // columns lie outside. The call still succeeds, and the pitch of 16 bytes keeps the places of
    // the full width.
    ASSERT_TRUE(driver.readPixels(core::rect<s32>(318, 0, 322, 4), EPF_R8G8B8A8, 16, 0, 1, edge.data()));
    EXPECT_EQ(edge[0], RED);
    // Index 16 is the first element after the 4 x 4 block.
    EXPECT_EQ(edge[16], 0xDEADBEEFu);
    // A pitch too small for a row is refused.
    EXPECT_FALSE(driver.readPixels(core::rect<s32>(0, 0, 4, 4), EPF_R8G8B8A8, 8, 0, 1, edge.data()));
  });
}

TEST(GLPixelTransferGui, DrawPixelsRefusesDepthStencilAndRestoresState) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    // Makes sure the window is bound and the driver's state sent before OpenGL is used directly.
    apply(driver);
    const u32 block[4] = {RED, RED, RED, RED};
    EXPECT_FALSE(driver.drawPixels(core::rect<s32>(0, 0, 2, 2), EPF_DEPTH24_STENCIL8, 0, 2, block));
    // Refused before anything reached OpenGL, so no error is left behind.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Padded rows are refused as well.
    EXPECT_FALSE(driver.drawPixels(core::rect<s32>(0, 0, 2, 2), EPF_R8G8B8A8, 12, 2, block));

    // These states are set behind the driver's back, so its shadow state does not know them. They
    // come through the call unchanged only if drawPixels saves and restores what OpenGL really
    // has.
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    // A mixed mask: putting back "all on" or "all off" afterwards would be noticed. It also shuts
    // out green and alpha, so drawPixels has to open it for its own writing.
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    glDepthMask(GL_TRUE);
    glStencilMask(0x0F);
    // Pixels are drawn from the current raster position, so the 2 x 2 block lands on window pixels
    // 0 and 1 in both directions.
    entry<PFNGLWINDOWPOS2IPROC>("glWindowPos2i")(0, 0);
    ASSERT_TRUE(driver.drawPixels(core::rect<s32>(0, 0, 2, 2), EPF_R8G8B8A8, 0, 2, block));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    // Tests that were off have to stay off; restoring is not the same as enabling.
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(std::vector<GLboolean>(mask, mask + 4), (std::vector<GLboolean>{GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE}));
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, GL_TRUE);
    EXPECT_EQ(targetInteger(GL_STENCIL_WRITEMASK), 0x0F);
    // Starts at 0, so an unsuccessful read cannot pass for RED.
    u32 drawn = 0;
    // Pixel (1, 1) is the far corner of the block, so it also shows that the second row was drawn.
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &drawn);
    EXPECT_EQ(drawn, RED) << "written with every colour channel";
    // The direct calls above left OpenGL and the shadow state apart. This sends the shadow state
    // again so that the driver can be used further.
    driver.restoreShadowState();
  });
}

TEST(GLPixelTransferGui, DrawPixelsReadsStencilRowsOfAnOddWidthPacked) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    apply(driver);
    // Three bytes a row, no padding: read as four-byte rows, the second row
    // would start at 5 and run past the six bytes.
    const std::vector<u8> rows = {1, 2, 3, 4, 5, 6};
    // Puts the block's first row at the window's lowest row, where glReadPixels below starts as
    // well.
    entry<PFNGLWINDOWPOS2IPROC>("glWindowPos2i")(0, 0);
    ASSERT_TRUE(driver.drawPixels(core::rect<s32>(0, 0, 3, 2), EPF_STENCIL8, 0, 2, rows.data()));
    std::vector<u8> read(rows.size(), 0);
    // The default alignment of 4 would place the second row at byte 4 and write 4 + 3 = 7 bytes
    // into a vector of six.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 3, 2, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, read.data());
    EXPECT_EQ(read, rows);
    driver.restoreShadowState();
  });
}

TEST(GLPixelTransferGui, TwoDModeLeavesBatchingAndTransformsAsFound) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    // Off beforehand, so that begin2D has something to switch on and end2D something to put back.
    driver.setOption(EVDO_BATCHING, false);
    core::matrix4 matrices[ETS_COUNT];
    for (u32 i = 0; i < ETS_COUNT; ++i) {
      matrices[i].makeIdentity();
      // Element 12 is the translation in x. Each matrix gets a different one, so transforms
      // restored into the wrong slot are told apart.
      matrices[i][12] = static_cast<f32>(i + 1);
      driver.setTransform(i, matrices[i]);
    }
    driver.begin2D();
    // The mode reads 1 between begin2D and end2D and 2 after end2D.
    EXPECT_EQ(driver.getMode2D(), 1);
    EXPECT_TRUE(driver.getOption(EVDO_BATCHING));
    EXPECT_TRUE(driver.getTransform(ETS_VIEW).isIdentity());
    EXPECT_TRUE(driver.getTransform(ETS_WORLD).isIdentity());
    driver.end2D();
    EXPECT_EQ(driver.getMode2D(), 2);
    EXPECT_FALSE(driver.getOption(EVDO_BATCHING));
    // Compares every transform, not just the view and world that were seen to change.
    for (u32 i = 0; i < ETS_COUNT; ++i) EXPECT_EQ(driver.getTransform(i), matrices[i]) << i;
  });
}

// Keeps the rectangles 2D mode hands to its drawer.
class CRectangleDriver : public COpenGLDriver {
 public:
  CRectangleDriver() : COpenGLDriver(nullptr) {}
  // One entry per rectangle: where it goes, and its four texture coordinates.
  std::vector<std::pair<core::rect<s32>, std::vector<f32>>> drawn;

 protected:
  // Replaces the drawing entirely and does not call the base class, so only the clipping done
  // before this point is tested.
  void draw2DTexturedRectangle(const core::rect<s32>& destination, const f32 (&textureRect)[4], u32) override {
    // The coordinates are copied, as the array reference is only good during the call.
    drawn.emplace_back(destination, std::vector<f32>(textureRect, textureRect + 4));
  }
};

TEST(GLPixelTransferGui, ImagesWithoutATextureAreClippedToTheClipRectangle) {
  RunIsolated([] {
    CGLWindowWorld world;
    ASSERT_NE(world.driver(), nullptr);
    boost::intrusive_ptr<CRectangleDriver> driver(new CRectangleDriver());
    ASSERT_TRUE(driver->initDriver(core::dimension2d<s32>(320, 240)));
    driver->begin2D();
    const core::rect<s32> clip(10, 10, 50, 50);
    // 0 to 40 cut by 10 to 50 leaves 10 to 40 on both axes.
    driver->draw2DImage(core::rect<s32>(0, 0, 40, 40), core::rect<s32>(0, 0, 8, 8), 0, &clip);
    // Starts at 60, past the clip's end at 50, so it must be dropped before it reaches the drawer
    // instead of arriving as an empty rectangle.
    driver->draw2DImage(core::rect<s32>(60, 60, 80, 80), core::rect<s32>(0, 0, 8, 8), 0, &clip);
    driver->end2D();
    ASSERT_EQ(driver->drawn.size(), 1u) << "nothing of the second image is left";
    EXPECT_EQ(driver->drawn[0].first, core::rect<s32>(10, 10, 40, 40));
    // No texture is set, so the source rectangle yields no coordinates and clipping leaves them at
    // zero.
    EXPECT_EQ(driver->drawn[0].second, (std::vector<f32>{0, 0, 0, 0}));
  });
}

// A clipped image in a vertex-colour material, read back in the caller's
// row order from the window and from a texture target (drawn upside down
// there, read unflipped). 2D mode switches batching on, and the built-in
// "Unlit Non Textured" technique is batchable: a material set before 2D mode
// was never given a batch, so its draws go straight through; one set inside
// 2D mode is batched. Either way nothing is reported.
struct SImageTargetCase {
  // Also becomes the end of the test's name, so it may hold letters and digits but no spaces.
  const char* Name;
  // True draws into a 64 x 64 texture target, false into the window.
  bool Texture;
  // Chooses between the built-in material from the shader archive and the one made by the test
  // helper.
  bool Builtin;
  // Decides on which side of begin2D the material is set, and so whether its draws are batched.
  bool SetInside2D;
};

class GLTwoDImagePixelsGui : public ::testing::TestWithParam<SImageTargetCase> {};

TEST_P(GLTwoDImagePixelsGui, ClippedImageCoversItsPixelsOnly) {
  const SImageTargetCase c = GetParam();
  RunOnWindow([c](CGLWindowWorld&, COpenGLDriver& driver, LogCapture& log) {
    AssertCapture asserts;
    CMaterialPtr material;
    if (c.Builtin) {
      // The built-in material needs its shaders, which come from this archive, so it is added
      // first.
      ASSERT_TRUE(driver.getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
      material = driver.getMaterialRendererManager()->createMaterialInstance(&driver, EBMR_UNLIT_NON_TEXTURED, 0,
                                                                             "image");
      ASSERT_NE(material, nullptr);
      // Without a batchable technique the batched cases would pass without trying batching at all.
      ASSERT_TRUE(material->getMaterialRenderer()->getTechnique(0).Batchable);
    } else {
      material = makeProgramMaterial(driver, vertexColorProgram(driver));
    }
    ASSERT_NE(material, nullptr);
    boost::intrusive_ptr<GLTarget> target;
    if (c.Texture) {
      target = makeTarget(driver, 64);
      ASSERT_NE(target, nullptr);
      driver.pushRenderTarget(target);
    }
    ASSERT_TRUE(driver.beginScene(0));
    clearTo(driver, SColor(BLUE));
    // One of the two setMaterial calls runs, never both, and begin2D lies between them.
    if (!c.SetInside2D) driver.setMaterial(material);
    driver.begin2D();
    if (c.SetInside2D) driver.setMaterial(material);
    // Pixels 10..49 by 20..39, the clip keeping columns 30..49.
    const core::rect<s32> clip(30, 0, 64, 64);
    // The clip starts at column 30, so of columns 10 to 49 only 30 to 49 are drawn. The rows are
    // untouched by it.
    driver.draw2DImage(core::rect<s32>(10, 20, 50, 40), core::rect<s32>(0, 0, 8, 8), RED, &clip);
    driver.end2D();
    std::vector<u32> pixels(64 * 64, 0xDEADBEEF);
    // Read before endScene, and in the caller's row order for both kinds of target, so the same
    // probes serve window and texture.
    ASSERT_TRUE(driver.readPixels(core::rect<s32>(0, 0, 64, 64), EPF_R8G8B8A8, 64 * 4, 0, 1, pixels.data()));
    driver.endScene();
    struct SProbe {
      s32 X, Y;
      u32 Color;
    };
    // The probes sit on both sides of each edge: columns 29 and 30, 49 and 50, rows 19 and 20, 39
    // and 40. Column 20 is inside the image but outside the clip and has to stay blue.
    for (const SProbe& probe : {SProbe{30, 20, RED}, SProbe{49, 39, RED}, SProbe{40, 30, RED}, SProbe{29, 30, BLUE},
                                SProbe{20, 30, BLUE}, SProbe{50, 30, BLUE}, SProbe{40, 19, BLUE},
                                SProbe{40, 40, BLUE}})
      EXPECT_EQ(pixels[probe.Y * 64 + probe.X], probe.Color) << "x " << probe.X << " y " << probe.Y;
    EXPECT_EQ(log.count("not drawn yet"), 0);
    // The first report is printed when there is one; the inner check keeps reports()[0] from being
    // read on an empty list.
    EXPECT_TRUE(asserts.empty()) << (asserts.empty() ? "" : asserts.reports()[0]);
  });
}

INSTANTIATE_TEST_SUITE_P(Targets, GLTwoDImagePixelsGui,
                         ::testing::Values(SImageTargetCase{"Window", false, false, false},
                                           SImageTargetCase{"Texture", true, false, false},
                                           SImageTargetCase{"WindowBuiltin", false, true, false},
                                           SImageTargetCase{"TextureBuiltin", true, true, false},
                                           SImageTargetCase{"WindowBuiltinBatched", false, true, true},
                                           SImageTargetCase{"TextureBuiltinBatched", true, true, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Four corner colours shaded across the rectangle (left-top red, right-top
// green, left-bottom blue, right-bottom white), cut to the clip rectangle
// with the whole rectangle's shading kept; outside 2D mode the rectangle
// brings 2D mode itself.
struct SGradientCase {
  const char* Name;
  // In window pixels. It cuts the drawn area but must not move the shading.
  core::rect<s32> Clip;
  // False draws without begin2D and end2D around the call.
  bool In2D;
};

class GLTwoDRectanglePixelsGui : public ::testing::TestWithParam<SGradientCase> {};

TEST_P(GLTwoDRectanglePixelsGui, CornerColoursAreShadedAcrossTheClippedRectangle) {
  const SGradientCase c = GetParam();
  RunOnWindow([c](CGLWindowWorld&, COpenGLDriver& driver, LogCapture& log) {
    AssertCapture asserts;
    ASSERT_TRUE(driver.getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    const core::rect<s32> position(8, 8, 56, 56);
    const SColor corners[4] = {SColor(255, 255, 0, 0), SColor(255, 0, 255, 0), SColor(255, 0, 0, 255),
                               SColor(255, 255, 255, 255)};
    // None of the corner colours has 40 in a channel, so a pixel left alone is told from a drawn
    // one.
    const SColor background(255, 40, 40, 40);
    ASSERT_TRUE(driver.beginScene(0));
    clearTo(driver, background);
    if (c.In2D) driver.begin2D();
    driver.draw2DRectangle(position, c.Clip, corners[0], corners[1], corners[2], corners[3]);
    if (c.In2D) driver.end2D();
    // Holds for the case outside 2D mode as well: the rectangle has to leave the mode it entered
    // for itself.
    EXPECT_EQ(driver.getMode2D(), 2);
    std::vector<u32> pixels(64 * 64, 0xDEADBEEF);
    ASSERT_TRUE(driver.readPixels(core::rect<s32>(0, 0, 64, 64), EPF_R8G8B8A8, 64 * 4, 0, 1, pixels.data()));
    driver.endScene();

    core::rect<s32> drawn = position;
    // The expected area. For the right-half case it is columns 32 to 55, so the probes at column
    // 31 expect the background.
    drawn.clipAgainst(c.Clip);
    // Along the edges the shading is linear between the two corners, whatever
    // way the rectangle is cut into triangles inside.
    for (const auto& [x, y] : {std::pair{8, 8}, {55, 8}, {8, 55}, {55, 55}, {31, 8}, {8, 31}, {55, 31}, {31, 55},
                               {40, 8}, {20, 8}, {40, 55}, {4, 30}, {60, 30}, {30, 60}}) {
      const SColor got(pixels[y * 64 + x]);
      if (!drawn.isPointInside(core::position2d<s32>(x, y))) {
        EXPECT_EQ(got.color, background.color) << "x " << x << " y " << y;
        continue;
      }
      // The corners' weights at the pixel's centre.
      const f32 u = (x + 0.5f - 8) / 48, v = (y + 0.5f - 8) / 48;
      // Weights come from the whole rectangle, even when clipped. At (40, 8) u is 32.5 / 48 =
      // 0.677, which gives red of about 83 and green of about 173. Shading that restarted at the
      // clip's edge would have u = 8.5 / 24 = 0.354 there and far more red.
      const f32 weights[4] = {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
      const u32 channels[3] = {got.getRed(), got.getGreen(), got.getBlue()};
      for (u32 channel = 0; channel < 3; ++channel) {
        f32 expected = 0;
        // Sums the four corners' share of one channel. The weights add up to 1, so the result
        // stays within 0 to 255.
        for (u32 k = 0; k < 4; ++k) {
          const u32 values[3] = {corners[k].getRed(), corners[k].getGreen(), corners[k].getBlue()};
          expected += weights[k] * static_cast<f32>(values[channel]);
        }
        // The probes lie half a pixel inside the edge, where two triangles and the four-corner
        // formula differ slightly. The tolerance covers that and the rounding to bytes.
        EXPECT_NEAR(static_cast<f32>(channels[channel]), expected, 8.0f)
            << "x " << x << " y " << y << " channel " << channel;
      }
    }
    EXPECT_EQ(log.count("not drawn"), 0);
    EXPECT_TRUE(asserts.empty()) << (asserts.empty() ? "" : asserts.reports()[0]);
  });
}

INSTANTIATE_TEST_SUITE_P(Rectangles, GLTwoDRectanglePixelsGui,
                         ::testing::Values(SGradientCase{"Whole", core::rect<s32>(0, 0, 64, 64), true},
                                           SGradientCase{"ClippedRightHalf", core::rect<s32>(32, 0, 64, 64), true},
                                           SGradientCase{"OutsideTwoDMode", core::rect<s32>(0, 0, 64, 64), false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A texture's source rectangle drawn into a destination rectangle through
// the 2D material: swapped source corners sample the texture mirrored, and
// the clip cuts the quad with its texture coordinates. The texture has four
// 4 x 4 quadrants: red, green on top; blue, white below.
struct SImageQuadCase {
  const char* Name;
  // Left greater than right mirrors in x, and top greater than bottom mirrors in y.
  core::rect<s32> Source;
  core::rect<s32> Clip;
  // The quadrant colours seen at the destination's four quarters (left-top,
  // right-top, left-bottom, right-bottom); 0 for the background.
  u32 Quarters[4];
};

constexpr u32 QUAD_GREEN = GREEN, QUAD_WHITE = 0xFFFFFFFF;
// Indexed by (row half) * 2 + (column half), the same order as Quarters and the probe points in
// the tests.
constexpr u32 QUADRANTS[4] = {RED, QUAD_GREEN, BLUE, QUAD_WHITE};

// The 8 x 8 texture of the four quadrants, sampled nearest; null when it
// cannot be made.
ITexturePtr makeQuadrantTexture(COpenGLDriver& driver, const char* name) {
  STextureDesc desc;
  desc.PixelFormat = EPF_R8G8B8A8;
  desc.Width = desc.Height = 8;
  ITexturePtr texture = driver.getTextureManager()->addTexture(name, desc, false);
  // Stays null both when the texture could not be made and when it could not be locked, so one
  // check covers the two.
  u8* texels = texture ? static_cast<u8*>(texture->lock(1, 0, 0)) : nullptr;
  if (!texels) return nullptr;
  // Rows are written 8 texels, 32 bytes, apart. Integer division picks the quadrant: texel x 5, y
  // 2 gives (2 / 4) * 2 + 5 / 4 = 1, green.
  for (u32 y = 0; y < 8; ++y)
    for (u32 x = 0; x < 8; ++x) std::memcpy(texels + 4 * (y * 8 + x), &QUADRANTS[(y / 4) * 2 + x / 4], 4);
  texture->unlock();
  // Nearest sampling keeps neighbouring quadrants from blending, so a probe can expect one exact
  // colour.
  texture->setMinFilter(ETFT_NEAREST);
  texture->setMagFilter(ETFT_NEAREST);
  return texture;
}

// Engine rectangles as OpenGL window coordinates: the 320 x 240 window
// counts y from its bottom, a 128 x 128 texture target keeps the engine's y
// unless asked to count from its bottom too; empty rectangles only when
// allowed, and never sides or places beyond s32.
TEST(GLPixelTransferGui, RectanglesBecomeWindowCoordinatesOfTheCurrentTarget) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    const struct {
      const char* name;
      bool offScreen;
      core::rect<s32> area;
      bool allowEmpty, forceFlip, accepted;
      // Left edge, lower edge or top as counted by the target, width, height. In the window 240 -
      // 70 = 170 is the new y. An inverted rectangle gets sides of 0, INT32_MAX - INT32_MIN does
      // not fit in s32, and in the last case 128 - (INT32_MIN + 11) is 2147483765, above the
      // largest s32.
      s32 expected[4];
    } cases[] = {
        {"window", false, {10, 20, 110, 70}, false, false, true, {10, 240 - 70, 100, 50}},
        {"window flipped anyway", false, {10, 20, 110, 70}, false, true, true, {10, 240 - 70, 100, 50}},
        {"off-screen", true, {10, 20, 110, 70}, false, false, true, {10, 20, 100, 50}},
        {"off-screen flipped", true, {10, 20, 110, 70}, false, true, true, {10, 128 - 70, 100, 50}},
        {"empty", true, {10, 20, 10, 70}, false, false, false, {}},
        {"empty allowed", true, {10, 20, 10, 70}, true, false, true, {10, 20, 0, 50}},
        {"inverted allowed", true, {110, 70, 10, 20}, true, false, true, {110, 70, 0, 0}},
        {"wider than s32", true, {INT32_MIN, 0, INT32_MAX, 10}, false, false, false, {}},
        {"taller than s32 in the window", false, {0, INT32_MIN, 10, INT32_MAX}, false, false, false, {}},
        {"flipped beyond s32", true, {0, INT32_MIN + 1, 10, INT32_MIN + 11}, false, true, false, {}},
    };
    // One target serves every off-screen case; its height of 128 is what the flipped y values are
    // counted from.
    boost::intrusive_ptr<GLTarget> target = makeTarget(driver, 128);
    ASSERT_TRUE(target);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      if (c.offScreen) driver.pushRenderTarget(target);
      // Filled with a value no case expects, so an output that was not written shows up.
      s32 out[4] = {-7, -7, -7, -7};
      EXPECT_EQ(driver.toWindowRect(c.area, c.allowEmpty, out, c.forceFlip), c.accepted);
      if (c.accepted)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.expected[i]) << i;
      // Popped in each round, so the next window case is measured against the window again.
      if (c.offScreen) driver.popRenderTarget();
    }
  });
}

// Ten thousand rectangles, batched in 2D mode and one outside it, fill the
// one vertex buffer of the driver's 2D draws; a list of glyph-like textures
// grows it. The last rectangle is where it was drawn.
TEST(GLPixelTransferGui, TwoDDrawsShareOneVertexBuffer) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture& log) {
    AssertCapture asserts;
    ASSERT_TRUE(driver.getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    const SColor background(255, 40, 40, 40), red(255, 255, 0, 0);
    const core::rect<s32> all(0, 0, 320, 240);
    ASSERT_TRUE(driver.beginScene(0));
    clearTo(driver, background);
    // Nothing drawn in 2D yet, so the buffer is made on demand.
    EXPECT_EQ(driver.get2DVertexBuffer(), nullptr);
    driver.begin2D();
    driver.draw2DRectangle(core::rect<s32>(0, 0, 4, 4), all, red, red, red, red);
    const IBuffer* buffer = driver.get2DVertexBuffer();
    ASSERT_NE(buffer, nullptr);
    // 4 corners of 24 bytes: 96 bytes.
    EXPECT_EQ(buffer->getSize(), 4u * 24u) << "a quad's four corners";
    for (s32 i = 1; i < 10000; ++i) {
      // Sixteen rectangles of 4 pixels fill a row and sixteen rows fill the 64 x 64 area, after
      // which the places repeat. For i = 17, x is 68 % 64 = 4 and y is 68 / 64 * 4 = 4.
      const s32 x = (i * 4) % 64, y = ((i * 4) / 64 * 4) % 64;
      driver.draw2DRectangle(core::rect<s32>(x, y, x + 4, y + 4), all, red, red, red, red);
    }
    driver.end2D();
    driver.draw2DRectangle(core::rect<s32>(100, 100, 110, 110), all, red, red, red, red);
    // The same object after ten thousand more draws, one of them outside 2D mode.
    EXPECT_EQ(driver.get2DVertexBuffer(), buffer);
    const ITexturePtr texture = makeQuadrantTexture(driver, "shared 2D buffer");
    ASSERT_TRUE(texture);
    std::vector<core::position2d<s32>> positions;
    std::vector<core::rect<s32>> sources;
    for (s32 i = 0; i < 100; ++i) {
      // A grid of ten by ten cells, 8 pixels apart. The last one starts at 200 + 72 = 272 and 10 +
      // 72 = 82.
      positions.emplace_back(200 + (i % 10) * 8, 10 + (i / 10) * 8);
      sources.emplace_back(0, 0, 8, 8);
    }
    driver.draw2DTextures(texture.get(), positions.data(), sources.data(), 100, nullptr, SColor(0xFFFFFFFF),
                          true);
    EXPECT_EQ(driver.get2DVertexBuffer(), buffer);
    // Here each texture takes six corners, two separate triangles, so a hundred need 100 * 6 * 24
    // = 14400 bytes. The buffer object stays the same while its size changes.
    EXPECT_EQ(buffer->getSize(), 100u * 6u * 24u) << "grown to the largest draw";
    std::vector<u32> pixels(320 * 240, 0xDEADBEEF);
    ASSERT_TRUE(driver.readPixels(all, EPF_R8G8B8A8, 320 * 4, 0, 1, pixels.data()));
    driver.endScene();
    // Read back as red, green, blue, alpha bytes.
    const u32 grey = 0xFF282828;
    // Inside the rectangle drawn last, from 100 to 109; the next check is two rows below its lower
    // edge.
    EXPECT_EQ(pixels[105 * 320 + 105], RED);
    EXPECT_EQ(pixels[112 * 320 + 105], grey);
    EXPECT_EQ(pixels[2 * 320 + 2], RED);
    // The repeated rectangles end at row 63, so row 70 shows that none of them strayed.
    EXPECT_EQ(pixels[70 * 320 + 2], grey) << "below the ten thousand";
    // The glyph material: the corner colour, the texture's alpha.
    EXPECT_EQ(pixels[11 * 320 + 201], 0xFFFFFFFFu);
    // Column 273, row 85 lies in the cell that starts at (272, 82), so the draw reached the end of
    // the list.
    EXPECT_EQ(pixels[85 * 320 + 273], 0xFFFFFFFFu) << "the last of the hundred";
    EXPECT_EQ(pixels[110 * 320 + 201], grey);
    EXPECT_EQ(log.count("not drawn"), 0);
    EXPECT_TRUE(asserts.empty()) << (asserts.empty() ? "" : asserts.reports()[0]);
  });
}

// On an 800 x 600 window the one-pixel rectangle (10, 20, 11, 21) colours
// exactly pixel (10, 20) counted from the top left.
TEST(GLTwoDDrawerGui, OnePixelRectangleColoursExactlyItsPixel) {
  RunIsolated([] {
    LogCapture log;
    AssertCapture asserts;
    CGLWindowWorld world(800, 600);
    COpenGLDriver* driver = world.driver();
    ASSERT_NE(driver, nullptr);
    ASSERT_TRUE(driver->getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    const core::rect<s32> all(0, 0, 800, 600);
    std::vector<u32> pixels(800 * 600, 0xDEADBEEF);
    // Read back after this returns and before endScene closes the scene.
    ASSERT_TRUE(drawClearedFrame(
        *driver,
        [&] {
          const SColor red(255, 255, 0, 0);
          driver->draw2DRectangle(core::rect<s32>(10, 20, 11, 21), all, red, red, red, red);
        },
        "twoDDrawerOnePixel.ppm", 800, 600));
    ASSERT_TRUE(driver->readPixels(all, EPF_R8G8B8A8, 800 * 4, 0, 1, pixels.data()));
    driver->endScene();
    EXPECT_EQ(pixels[20 * 800 + 10], RED);
    // Counts the whole window, so a rectangle that spread to a neighbour by rounding fails even if
    // its own pixel is right.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), RED), 1) << "one pixel and no other";
    EXPECT_EQ(log.countContaining("2D drawing", ELL_ERROR), 0);
    EXPECT_TRUE(asserts.empty()) << (asserts.empty() ? "" : asserts.reports()[0]);
  });
}

// The quadrant texture drawn through the drawer into a texture target and
// into the window reads back the same way up in both: red at the top left,
// green at the top right, blue at the bottom left, white at the bottom right.
TEST(GLTwoDDrawerGui, TexturedImageShowsTheSameWayUpInATargetAndTheWindow) {
  RunIsolated([] {
    LogCapture log;
    AssertCapture asserts;
    CGLWindowWorld world(800, 600);
    COpenGLDriver* driver = world.driver();
    ASSERT_NE(driver, nullptr);
    ASSERT_TRUE(driver->getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    const ITexturePtr texture = makeQuadrantTexture(*driver, "drawer quadrants");
    ASSERT_TRUE(texture);
    boost::intrusive_ptr<GLTarget> target = makeTarget(*driver, 64);
    ASSERT_TRUE(target);
    // Draws and reads the same scene for both places, so any difference in the result comes from
    // the place alone.
    const auto drawAndRead = [&](bool offScreen) {
      std::vector<u32> pixels(64 * 64, 0xDEADBEEF);
      // Pushed before beginScene and popped after endScene, so the whole scene goes to the target.
      if (offScreen) driver->pushRenderTarget(target);
      EXPECT_TRUE(driver->beginScene(0));
      clearTo(*driver, SColor(255, 0, 0, 0));
      // The 8 x 8 texture is enlarged to 32 x 32 pixels, which makes each quadrant 16 pixels wide,
      // from 16 to 31 and from 32 to 47.
      driver->get2DDrawer()->draw2DImage(texture.get(), core::rect<s32>(16, 16, 48, 48), core::rect<s32>(0, 0, 8, 8),
                                         nullptr, nullptr, false);
      EXPECT_TRUE(driver->readPixels(core::rect<s32>(0, 0, 64, 64), EPF_R8G8B8A8, 64 * 4, 0, 1, pixels.data()));
      if (!offScreen) std::printf("screenshot: %s\n", saveScreenshot("twoDDrawerImage.ppm", 800, 600).c_str());
      driver->endScene();
      if (offScreen) driver->popRenderTarget();
      return pixels;
    };
    for (bool offScreen : {true, false}) {
      SCOPED_TRACE(offScreen ? "texture target" : "window");
      const std::vector<u32> pixels = drawAndRead(offScreen);
      // 20 falls in the first quadrant range and 44 in the second on either axis, so an
      // upside-down picture would swap red with blue and green with white.
      EXPECT_EQ(pixels[20 * 64 + 20], RED);
      EXPECT_EQ(pixels[20 * 64 + 44], QUAD_GREEN);
      EXPECT_EQ(pixels[44 * 64 + 20], BLUE);
      EXPECT_EQ(pixels[44 * 64 + 44], QUAD_WHITE);
      EXPECT_EQ(pixels[10 * 64 + 10], 0xFF000000u) << "outside the image";
    }
    EXPECT_EQ(log.countContaining("2D drawing", ELL_ERROR), 0);
    EXPECT_TRUE(asserts.empty()) << (asserts.empty() ? "" : asserts.reports()[0]);
  });
}

class GLTwoDImageQuadGui : public ::testing::TestWithParam<SImageQuadCase> {};

TEST_P(GLTwoDImageQuadGui, SourceCornersPickTheTexelsAndTheClipCutsThem) {
  const SImageQuadCase c = GetParam();
  RunOnWindow([c](CGLWindowWorld&, COpenGLDriver& driver, LogCapture& log) {
    AssertCapture asserts;
    ASSERT_TRUE(driver.getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    const ITexturePtr texture = makeQuadrantTexture(driver, "quadrants.tga");
    ASSERT_TRUE(texture);

    const SColor background(255, 40, 40, 40);
    ASSERT_TRUE(driver.beginScene(0));
    clearTo(driver, background);
    driver.begin2D();
    // draw2DImageQuad takes no texture, so the material chosen here decides what it draws with.
    const CMaterialPtr material = driver.get2DMaterial(texture.get(), true);
    ASSERT_NE(material, nullptr);
    // The texture is bound to it.
    ITexturePtr bound;
    const u16 textureParameter = material->getParameterID("DiffuseMap");
    // 0xFFFF is the answer for a name the material does not have, and must not be used as an index
    // below.
    ASSERT_NE(textureParameter, 0xFFFF);
    material->getParameter(textureParameter, 0, bound);
    EXPECT_EQ(bound, texture);
    const SColor white(255, 255, 255, 255);
    const SColor colors[4] = {white, white, white, white};
    driver.draw2DImageQuad(core::rect<s32>(8, 8, 56, 56), c.Source, colors, &c.Clip);
    // Without a texture the untextured material, another one.
    const CMaterialPtr untextured = driver.get2DMaterial(nullptr, true);
    EXPECT_NE(untextured, nullptr);
    // The two kinds of material must not share one object, or a draw without a texture would still
    // sample the bound one.
    EXPECT_NE(untextured, material);
    driver.end2D();
    std::vector<u32> pixels(64 * 64, 0xDEADBEEF);
    ASSERT_TRUE(driver.readPixels(core::rect<s32>(0, 0, 64, 64), EPF_R8G8B8A8, 64 * 4, 0, 1, pixels.data()));
    driver.endScene();

    // The centres of the destination's quarters, then outside it.
    const std::pair<s32, s32> centres[4] = {{20, 20}, {44, 20}, {20, 44}, {44, 44}};
    for (int i = 0; i < 4; ++i) {
      const auto [x, y] = centres[i];
      // The destination runs from 8 to 55, so its quarters are 24 pixels wide with centres at 20
      // and 44. A 0 in the table means the clip removed that quarter and the background is still
      // there.
      const u32 expected = c.Quarters[i] != 0 ? c.Quarters[i] : background.color;
      EXPECT_EQ(pixels[y * 64 + x], expected) << "quarter " << i;
    }
    for (const auto& [x, y] : {std::pair{4, 30}, {60, 30}, {30, 4}, {30, 60}})
      EXPECT_EQ(pixels[y * 64 + x], background.color) << "x " << x << " y " << y;
    EXPECT_EQ(log.count("not drawn"), 0);
    EXPECT_TRUE(asserts.empty()) << (asserts.empty() ? "" : asserts.reports()[0]);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Quads, GLTwoDImageQuadGui,
    ::testing::Values(
        SImageQuadCase{"Plain", core::rect<s32>(0, 0, 8, 8), core::rect<s32>(0, 0, 64, 64),
                       {RED, QUAD_GREEN, BLUE, QUAD_WHITE}},
        SImageQuadCase{"MirroredInX", core::rect<s32>(8, 0, 0, 8), core::rect<s32>(0, 0, 64, 64),
                       {QUAD_GREEN, RED, QUAD_WHITE, BLUE}},
        SImageQuadCase{"MirroredInY", core::rect<s32>(0, 8, 8, 0), core::rect<s32>(0, 0, 64, 64),
                       {BLUE, QUAD_WHITE, RED, QUAD_GREEN}},
        // The clip keeps the right half, which still shows the texture's
        // left half mirrored there.
        SImageQuadCase{"MirroredAndClipped", core::rect<s32>(8, 0, 0, 8), core::rect<s32>(32, 0, 64, 64),
                       {0, RED, 0, BLUE}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A tinted image, as the sprites draw it: each texel times the corner colour,
// blended over the background by the colour's alpha. The texture has the
// four quadrants above; the expected pixels follow from the texel and the
// tint alone.
struct STintCase {
  const char* Name;
  // Given as alpha, red, green, blue, and used for all four corners.
  SColor Tint;
  // Handed to get2DMaterial; true goes with the tints whose alpha is 255.
  bool Opaque;
};

class GLTwoDTintGui : public ::testing::TestWithParam<STintCase> {};

TEST_P(GLTwoDTintGui, TheCornerColourTintsTheTexels) {
  const STintCase c = GetParam();
  RunOnWindow([c](CGLWindowWorld&, COpenGLDriver& driver, LogCapture& log) {
    AssertCapture asserts;
    ASSERT_TRUE(driver.getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    const ITexturePtr texture = makeQuadrantTexture(driver, "tinted quadrants");
    ASSERT_TRUE(texture);

    const SColor background(255, 40, 40, 40);
    ASSERT_TRUE(driver.beginScene(0));
    clearTo(driver, background);
    driver.begin2D();
    // Called for its effect as much as for its result: it picks the material, blended or opaque,
    // for the quad that follows.
    ASSERT_NE(driver.get2DMaterial(texture.get(), c.Opaque), nullptr);
    const SColor colors[4] = {c.Tint, c.Tint, c.Tint, c.Tint};
    driver.draw2DImageQuad(core::rect<s32>(8, 8, 56, 56), core::rect<s32>(0, 0, 8, 8), colors, nullptr);
    driver.end2D();
    std::vector<u32> pixels(64 * 64, 0xDEADBEEF);
    ASSERT_TRUE(driver.readPixels(core::rect<s32>(0, 0, 64, 64), EPF_R8G8B8A8, 64 * 4, 0, 1, pixels.data()));
    driver.endScene();

    const f32 alpha = c.Tint.getAlpha() / 255.0f;
    const f32 tint[3] = {static_cast<f32>(c.Tint.getRed()), static_cast<f32>(c.Tint.getGreen()),
                         static_cast<f32>(c.Tint.getBlue())};
    const std::pair<s32, s32> centres[4] = {{20, 20}, {44, 20}, {20, 44}, {44, 44}};
    for (int i = 0; i < 4; ++i) {
      const auto [x, y] = centres[i];
      const u32 got = pixels[y * 64 + x];
      for (u32 channel = 0; channel < 3; ++channel) {
        // Takes one byte of the texel, red lowest, matching how the pixel read back is taken apart
        // below.
        const f32 texel = static_cast<f32>((QUADRANTS[i] >> (8 * channel)) & 0xFF);
        // Texel times tint, then blended over the background of 40. At alpha 128 a full white
        // channel becomes 255 * 0.502 + 40 * 0.498, about 148, and an empty one about 20. With
        // alpha 255 the background drops out.
        const f32 expected = texel * tint[channel] / 255.0f * alpha + 40.0f * (1.0f - alpha);
        EXPECT_NEAR(static_cast<f32>((got >> (8 * channel)) & 0xFF), expected, 3.0f)
            << "quarter " << i << " channel " << channel;
      }
    }
    EXPECT_EQ(log.count("not drawn"), 0);
    EXPECT_TRUE(asserts.empty()) << (asserts.empty() ? "" : asserts.reports()[0]);
  });
}

INSTANTIATE_TEST_SUITE_P(Tints, GLTwoDTintGui,
                         ::testing::Values(STintCase{"White", SColor(255, 255, 255, 255), true},
                                           STintCase{"Red", SColor(255, 255, 0, 0), true},
                                           STintCase{"HalfGrey", SColor(255, 128, 128, 128), true},
                                           STintCase{"HalfTransparent", SColor(128, 255, 255, 255), false},
                                           STintCase{"CyanThreeQuarters", SColor(192, 0, 255, 255), false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- queries and fences ----

TEST(GLQueryGui, SamplesPassedCountTheQuadsPixelsAndTimeElapses) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    boost::intrusive_ptr<GLTarget> target = makeTarget(driver, 64);
    driver.pushRenderTarget(target);
    // Binds the target before the queries begin, so the bind is not part of what they measure.
    apply(driver);
    IQueryPtr samples, time;
    ASSERT_TRUE(driver.createQuery(samples, EQT_SAMPLES_PASSED));
    ASSERT_TRUE(driver.createQuery(time, EQT_ELAPSED_SERVER_TIME));
    driver.beginQuery(time.get());
    // Nested inside the time query. OpenGL allows this because the two have different targets.
    driver.beginQuery(samples.get());
    // Two triangles sharing a diagonal cover the target. OpenGL rasterises a pixel on a shared
    // edge once, so the count is exactly 64 x 64 = 4096.
    drawTriangles(driver, {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1}, GREEN);
    driver.endQuery(samples.get());
    driver.endQuery(time.get());
    EXPECT_EQ(samples->getResult(), 4096u);
    // Asked after getResult, by which time the result has arrived.
    EXPECT_TRUE(samples->isResultAvailable());
    // The time differs from run to run, so only its being there is checked.
    EXPECT_GT(time->getResult(), 0u);
  });
}

TEST(GLQueryGui, FenceIsSpentByASuccessfulWaitAndReplacedByInsert) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    IFencePtr fence;
    ASSERT_TRUE(driver.createFence(fence));
    auto* gl = static_cast<CCommonGLDriver::CFence*>(fence.get());
    // A handle of 0 stands for a fence that is not armed: before the first insert, and again after
    // a successful wait.
    EXPECT_EQ(gl->getHandle(), 0u);
    driver.insertFence(fence.get());
    const u64 first = gl->getHandle();
    ASSERT_NE(first, 0u);
    // Inserting again without a wait in between has to give up the first sync object, or it would
    // leak.
    driver.insertFence(fence.get());
    const auto isSync = entry<PFNGLISSYNCPROC>("glIsSync");
    const u64 second = gl->getHandle();
    // Mesa may give the new sync object the deleted one's address; only a
    // handle of its own shows that the first is gone.
    if (second != first) {
      EXPECT_EQ(isSync(reinterpret_cast<GLsync>(first)), GL_FALSE) << "the first handle was not deleted";
    }
    // Asked without waiting: false leaves the fence armed.
    if (!fence->wait(0)) {
      EXPECT_EQ(gl->getHandle(), second);
    }
    // All commands sent so far are complete after this, so a fence that is still armed must now
    // succeed without waiting.
    glFinish();
    // The wait above may already have succeeded and spent the fence. Waiting on it again would
    // raise the assertion tested at the end.
    if (gl->getHandle()) {
      EXPECT_TRUE(fence->wait(0));
    }
    EXPECT_EQ(gl->getHandle(), 0u);
    // Placed here so that it counts only the assertion of the next wait.
    AssertCapture asserts;
    // A spent fence is treated like one that was not inserted: the wait gives false and raises an
    // assertion.
    EXPECT_FALSE(fence->wait(0));
    EXPECT_EQ(asserts.count("never inserted"), 1);
  });
}

}  // namespace
}  // namespace orvane::video::test
