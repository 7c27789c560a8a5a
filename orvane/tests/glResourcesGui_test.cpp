// OpenGL textures and buffers on a real context (Mesa's software renderer in
// an SDL window): uploads read back from OpenGL, sampler state queried from
// it, buffer copies and mappings, releases and uploads from a worker with a
// shared context, and the render-thread commands. Every test runs in a child
// process of its own, since the framework application ends with its
// process's threads.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "renderTaskSupport.h"
#include "glIsolatedRun.h"
#include "glWindowSupport.h"
#include "logCapture.h"
#include "orvane/CTaskHandler.h"
#include "orvane/io/CConversionCache.h"
#include "orvane/video/CTextureManager.h"
#include "platform/registry.h"
#include "tbx/task/task.h"
#include "testSupport.h"
#include "tbx/task/taskManager.h"
#include "video/CCommonGLBuffer.h"
#include "video/CCommonGLTexture.h"
#include "video/glRenderCommands.h"
#include "buildPaths.h"

namespace orvane::video::test {
namespace {

using orvane::test::AssertCapture;
using orvane::test::LogCapture;
using GLTexture = CCommonGLDriver::CTexture;
using GLBuffer = CCommonGLDriver::CBuffer;

using orvane::test::runRenderTasks;


// The defaults describe a flat texture with a single level; only volumes pass a depth and only
// chains ask for mip-maps.
STextureDesc describe(u32 type, u32 format, u32 width, u32 height, u32 depth = 1, bool mipmaps = false) {
  STextureDesc desc;
  desc.Type = type;
  desc.PixelFormat = format;
  desc.Width = width;
  desc.Height = height;
  desc.Depth = depth;
  desc.HasMipmaps = mipmaps ? 1 : 0;
  return desc;
}

// The cast is unchecked and takes no reference: pass only textures made by an OpenGL driver, and
// keep the smart pointer while the result is in use.
GLTexture* asGL(const ITexturePtr& texture) { return static_cast<GLTexture*>(texture.get()); }

// Fills a level through the lock protocol with bytes derived from seed.
void fillLevel(ITexture& texture, u32 face, u32 level, u8 seed) {
  u8* data = static_cast<u8*>(texture.lock(1, face, level));
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_NE(data, nullptr);
  const u32 size = texture.getLevelDataSize(level);
  // The sum wraps at 256. As 7 is odd, 256 bytes in a row all differ before the pattern repeats:
  // seed 3 gives 3, 10, 17 and so on.
  for (u32 i = 0; i < size; ++i) data[i] = static_cast<u8>(seed + i * 7);
  texture.unlock();
}

// Copies the host's bytes, not OpenGL's, as the expected side of a read-back. The level must still
// have its host copy, so this cannot follow a commit that drops it.
std::vector<u8> levelBytes(ITexture& texture, u32 face, u32 level) {
  const u8* data = static_cast<const u8*>(texture.getClientData(face, level));
  return std::vector<u8>(data, data + texture.getLevelDataSize(level));
}

// Asks about the texture bound to target on the active unit, so the texture in question has to be
// bound there just before.
GLint textureParameter(GLenum target, GLenum name) {
  GLint value = 0;
  glGetTexParameteriv(target, name, &value);
  return value;
}

// The same query for values that are fractions, such as LOD limits, which the integer form would
// round.
GLfloat textureParameterf(GLenum target, GLenum name) {
  GLfloat value = 0;
  glGetTexParameterfv(target, name, &value);
  return value;
}

// With data, byte i holds i modulo 256, so a test can tell from the index which bytes were left
// alone. Without data the buffer has no host copy to begin with.
IBufferPtr makeBuffer(COpenGLDriver& driver, u32 size, u8 usage, bool withData, u8 copies = 1) {
  SBufferDescription description;
  description.Kind = EBK_VERTEX_DATA;
  description.Usage = usage;
  description.Size = size;
  description.HostBufferCount = copies;
  if (withData) {
    u8* data = new u8[size];
    for (u32 i = 0; i < size; ++i) data[i] = static_cast<u8>(i);
    description.ClientData = data;
    // The buffer takes over the array, which is why nothing here deletes it.
    description.TakeOwnership = 1;
  }
  IBufferPtr buffer;
  driver.createBuffer(buffer, description);
  return buffer;
}

// Buffer entry points beyond OpenGL 1.1, which the system header leaves out.
template <typename Function>
Function bufferEntry(const char* name) {
  // The address is looked up on each call, and the cast is unchecked: Function has to be the
  // pointer type that belongs to the name.
  return reinterpret_cast<Function>(platform::gl::GetProcAddress(name));
}

void bindArrayBuffer(GLuint name) { bufferEntry<PFNGLBINDBUFFERPROC>("glBindBuffer")(GL_ARRAY_BUFFER, name); }

// OpenGL answers false for 0, for a deleted name and for a generated name that was never bound.
bool isBuffer(GLuint name) { return bufferEntry<PFNGLISBUFFERPROC>("glIsBuffer")(name) == GL_TRUE; }

// Leaves the buffer bound on GL_ARRAY_BUFFER behind the driver's back: only
// for the end of a check.
std::vector<u8> bufferBytes(GLBuffer& buffer, u32 offset, u32 size) {
  std::vector<u8> bytes(size);
  // With several copies, this reads the one the buffer currently uses, not copy 0.
  bindArrayBuffer(buffer.getGLName(buffer.getCurrentCopy()));
  // OpenGL refuses this read while the buffer is mapped, so the tests unmap first.
  bufferEntry<PFNGLGETBUFFERSUBDATAPROC>("glGetBufferSubData")(GL_ARRAY_BUFFER, offset, size, bytes.data());
  return bytes;
}

// A driver of its own on the window's context whose feature bits a test may
// change.
class CResourceFeatureDriver : public COpenGLDriver {
 public:
  // Construction alone does not set the driver up: the test calls initDriver itself and then
  // switches features off.
  CResourceFeatureDriver() : COpenGLDriver(nullptr) {}
  using IVideoDriver::setFeature;
};

// ---- textures ----

TEST(GLTextureGui, Rgba64UploadsAndReadsBackByteEqual) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    // The engine device's GUI font texture is there before the test's.
    const s64 engine[2] = {driver.getTextureMemory(0), driver.getTextureMemory(1)};
    ITexturePtr texture = driver.createTexture("rgba", describe(ETT_2D, EPF_R8G8B8A8, 64, 64));
    ASSERT_NE(texture, nullptr);
    fillLevel(*texture, 0, 0, 3);
    EXPECT_TRUE(texture->commit(0, 0));
    EXPECT_NE(asGL(texture)->getGLName(), 0u);
    // The filler differs from the expected pattern, so a read-back that wrote nothing, or only a
    // part, would show in the comparison.
    std::vector<u8> back(64 * 64 * 4, 0xEE);
    ASSERT_TRUE(texture->getImageData(EPF_R8G8B8A8, 0, 0, back.data()));
    // The host copy outlives commit(0, 0), which makes it the reference here.
    EXPECT_EQ(back, levelBytes(*texture, 0, 0));
    // Counted from the figure taken at the start: 64 x 64 texels at 4 bytes are 16,384 bytes.
    EXPECT_EQ(driver.getTextureMemory(0) - engine[0], 64 * 64 * 4);
    // Every upload drains OpenGL's errors.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // A compressed request is refused without touching the destination.
    EXPECT_FALSE(texture->getImageData(EPF_COMPRESSED_RGBA_S3TC_DXT5, 0, 0, back.data()));
  });
}

TEST(GLTextureGui, CubeFacesAndVolumeRoundTrip) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    ITexturePtr cube = driver.createTexture("cube", describe(ETT_CUBE_MAP, EPF_R8G8B8A8, 16, 16));
    ASSERT_NE(cube, nullptr);
    // Seeds 0, 40, 80, 120, 160 and 200 give each face its own bytes, so faces sent to the wrong
    // target would not compare equal.
    for (u32 face = 0; face < 6; ++face) fillLevel(*cube, face, 0, static_cast<u8>(40 * face));
    // One commit takes all six faces along.
    EXPECT_TRUE(cube->commit(0, 0));
    for (u32 face = 0; face < 6; ++face) {
      std::vector<u8> back(16 * 16 * 4);
      ASSERT_TRUE(cube->getImageData(EPF_R8G8B8A8, face, 0, back.data()));
      EXPECT_EQ(back, levelBytes(*cube, face, 0)) << "face " << face;
    }
    ITexturePtr volume = driver.createTexture("volume", describe(ETT_3D, EPF_R8G8B8A8, 8, 8, 4));
    ASSERT_NE(volume, nullptr);
    fillLevel(*volume, 0, 0, 9);
    EXPECT_TRUE(volume->commit(0, 0));
    // 8 x 8 x 4 texels at 4 bytes each, 1,024 bytes: all four slices come back in one read.
    std::vector<u8> back(8 * 8 * 4 * 4);
    ASSERT_TRUE(volume->getImageData(EPF_R8G8B8A8, 0, 0, back.data()));
    EXPECT_EQ(back, levelBytes(*volume, 0, 0));
  });
}

TEST(GLTextureGui, SamplerStateReachesOpenGL) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    ITexturePtr volume = driver.createTexture("volume", describe(ETT_3D, EPF_R8G8B8A8, 4, 4, 4));
    fillLevel(*volume, 0, 0, 1);
    // The state is set before the texture has an OpenGL object, so the bind below has to upload
    // the texels and apply the state together.
    volume->setWrap(ETWA_R, ETC_MIRROR);
    // Also leaves the texture bound on the active unit, which the parameter queries need.
    ASSERT_TRUE(driver.setTexture(0, volume.get(), ETT_3D));
    EXPECT_EQ(textureParameter(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R), GL_MIRRORED_REPEAT);

    ITexturePtr plain = driver.createTexture("plain", describe(ETT_2D, EPF_R8G8B8A8, 4, 4));
    fillLevel(*plain, 0, 0, 1);
    // Asks for more than the driver offers, so that the value found in OpenGL must be the driver's
    // limit and not 32.
    plain->setAnisotropy(32.f);
    plain->setMinLOD(1.5f);
    plain->setMaxLOD(3.f);
    plain->setCompareRToTexture(true);
    plain->setCompareMode(ECF_LEQUAL);
    ASSERT_TRUE(driver.setTexture(1, plain.get(), ETT_2D));
    // These two checks make sure that the request of 32 really exceeds the limit; otherwise the
    // comparison after them would say nothing about clamping.
    ASSERT_GT(driver.getMaxAnisotropy(), 1.f);
    EXPECT_LT(driver.getMaxAnisotropy(), 32.f);
    EXPECT_EQ(textureParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT), driver.getMaxAnisotropy());
    EXPECT_EQ(textureParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_LOD), 1.5f);
    EXPECT_EQ(textureParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD), 3.f);
    EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE), GL_COMPARE_R_TO_TEXTURE);
    EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC), GL_LEQUAL);

    // Created with a mip-map filter and every level in range, then given its
    // own values (the trace test sees the temporary ones go by).
    ITexturePtr chain = driver.createTexture("chain", describe(ETT_2D, EPF_R8G8B8A8, 8, 8, 1, true));
    // 8, 4, 2 and 1 texels wide.
    ASSERT_EQ(chain->getMipmapCount(), 4u);
    for (u32 level = 0; level < 4; ++level) fillLevel(*chain, 0, level, static_cast<u8>(level));
    chain->setMinFilter(ETFT_LINEAR);
    chain->setMaxLOD(1.f);
    ASSERT_TRUE(driver.setTexture(2, chain.get(), ETT_2D));
    EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD), 1.f);
    std::vector<u8> back(2 * 2 * 4);
    // Level 2 lies beyond the maximum LOD of 1 set above, yet it was uploaded: the limit restricts
    // sampling, not what is sent.
    ASSERT_TRUE(chain->getImageData(EPF_R8G8B8A8, 0, 2, back.data()));
    EXPECT_EQ(back, levelBytes(*chain, 0, 2));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  });
}

// A texture too wide for OpenGL passes the driver's own checks in createTexture and fails only on
// upload. The test follows what such a failure leaves behind: the flag, no name, no memory counted
// and no pending error.
TEST(GLTextureGui, FailedUploadIsReportedAndTheObjectMadeAgainOnTheNextBind) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture& log) {
    // The engine device's GUI font texture is there before the test's.
    const s64 engine[2] = {driver.getTextureMemory(0), driver.getTextureMemory(1)};
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // Twice the limit is refused whatever the limit is. One row at one byte per texel keeps the
    // host copy small: a limit of 16,384 gives 32,768 bytes.
    const u32 width = static_cast<u32>(largest) * 2;
    ITexturePtr wide = driver.createTexture("wide", describe(ETT_2D, EPF_L8, width, 1));
    ASSERT_NE(wide, nullptr);
    fillLevel(*wide, 0, 0, 1);
    EXPECT_FALSE(wide->commit(0, 0));
    EXPECT_TRUE(wide->getFlags() & ETF_BIND_FAILED);
    EXPECT_EQ(asGL(wide)->getGLName(), 0u);
    EXPECT_EQ(driver.getTextureMemory(0) - engine[0], 0);
    EXPECT_EQ(driver.getTextureMemory(1) - engine[1], 0);
    // The driver has already fetched the error to log it, so none is left for whoever asks next.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Only a lower bound is checked, as one failed upload may log the error more than once. The
    // count is kept to compare with the second try.
    const int reported = log.count("GL_INVALID_VALUE", ELL_ERROR);
    EXPECT_GE(reported, 1);
    // The host copy is kept and tried again.
    EXPECT_TRUE(wide->isFaceLevelDirty(0, 0));
    EXPECT_FALSE(wide->commit(0, 0));
    // A higher count shows that the second commit went to OpenGL again and did not stop at the
    // failed flag.
    EXPECT_GT(log.count("GL_INVALID_VALUE", ELL_ERROR), reported);
  });
}

TEST(GLTextureGui, BadSizesAreRefusedBeforeAnyOpenGLCall) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture& log) {
    GLint before = 0;
    // The binding before and after is compared to show that neither request bound a texture.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &before);
    EXPECT_EQ(driver.createTexture("empty", describe(ETT_2D, EPF_R8G8B8A8, 0, 16)), nullptr);
    // The message prints width, height and depth, the last from the default of 1.
    EXPECT_EQ(log.count("creating empty: null dimension not supported (provided: 0x16x1)", ELL_ERROR), 1);
    // 65,536 x 65,536 texels at 16 bytes are 68,719,476,736 bytes, which does not fit in 32 bits,
    // so the size must be worked out in a wider type.
    EXPECT_EQ(driver.createTexture("huge", describe(ETT_2D, EPF_RGBA32F, 65536, 65536)), nullptr);
    EXPECT_EQ(log.count("creating huge: texture too large (65536x65536x1 RGBA32F needs 68719476736 bytes)",
                        ELL_ERROR),
              1);
    GLint after = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &after);
    EXPECT_EQ(before, after);
  });
}

// ---- buffers ----

TEST(GLBufferGui, ThreeCopiesAreDrawnFromInTurn) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    IBufferPtr buffer = makeBuffer(driver, 64, EBU_DYNAMIC, true, 3);
    auto* gl = static_cast<GLBuffer*>(buffer.get());
    const u8 bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<u32> drawn;
    // Frames 0, 1 and 2 draw from copies 0, 1 and 2, and each then writes 8 bytes of its own.
    // Frame 3 comes round to copy 0, which by then lacks all three writes.
    for (int frame = 0; frame < 4; ++frame) {
      driver.prepareBuffer(buffer.get());
      drawn.push_back(driver.getBoundBuffer(0));
      // The last frame writes nothing, so the copy just drawn from should match the host bytes in
      // full.
      if (frame < 3) buffer->updateRange(8 * frame, 8, bytes, EBMF_RANGE_DIRTY);
    }
    const std::vector<u32> expected = {gl->getGLName(0), gl->getGLName(1), gl->getGLName(2), gl->getGLName(0)};
    EXPECT_EQ(drawn, expected);
    EXPECT_NE(gl->getGLName(0), gl->getGLName(1));
    // Every copy caught up with every write before it was drawn from.
    EXPECT_EQ(bufferBytes(*gl, 0, 24), std::vector<u8>(static_cast<const u8*>(buffer->getData()),
                                                       static_cast<const u8*>(buffer->getData()) + 24));
    // All three copies count, 192 bytes in all.
    EXPECT_EQ(driver.getBufferMemory(0), 3 * 64);
  });
}

TEST(GLBufferGui, WrittenRangeReachesTheBufferAlone) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    IBufferPtr buffer = makeBuffer(driver, 1024, EBU_STATIC, true);
    auto* gl = static_cast<GLBuffer*>(buffer.get());
    // Sends the whole buffer first, so that the next prepareBuffer has only the written range left
    // to send.
    driver.prepareBuffer(buffer.get());
    u8* mapped = static_cast<u8*>(buffer->map(EBA_WRITE, 100, 100, EBMF_RANGE_DIRTY));
    ASSERT_NE(mapped, nullptr);
    std::memset(mapped, 0xAB, 100);
    buffer->unmap();
    // Unmapping only records the range; the bytes go up with the next prepareBuffer.
    EXPECT_TRUE(buffer->isDirty());
    driver.prepareBuffer(buffer.get());
    EXPECT_FALSE(buffer->isDirty());
    const std::vector<u8> content = bufferBytes(*gl, 0, 1024);
    // Bytes outside the range keep their index modulo 256, so byte 300 is expected to be 44.
    // ASSERT stops at the first wrong byte instead of printing up to 1,024.
    for (u32 i = 0; i < 1024; ++i)
      ASSERT_EQ(content[i], i >= 100 && i < 200 ? 0xAB : static_cast<u8>(i)) << "byte " << i;
  });
}

// More ranges than a range set holds by itself, in two frames: each frame
// sends its own ranges and none of the frame before.
TEST(GLBufferGui, ManyRangesReachTheBufferFrameByFrameAndOnlyOnce) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    IBufferPtr buffer = makeBuffer(driver, 1024, EBU_DYNAMIC, true);
    auto* gl = static_cast<GLBuffer*>(buffer.get());
    // Uploads the initial bytes, so that what changes from here on comes from the ranges alone.
    driver.prepareBuffer(buffer.get());
    const u8 first[4] = {0xA0, 0xA0, 0xA0, 0xA0};
    const u8 second[4] = {0xB0, 0xB0, 0xB0, 0xB0};
    // Frame one: [20 i, 20 i + 4) for i < 40.
    for (u32 i = 0; i < 40; ++i) buffer->updateRange(20 * i, 4, first, EBMF_RANGE_DIRTY);
    driver.prepareBuffer(buffer.get());
    // Host bytes changed without a range: they must not go up with frame two.
    for (u32 i = 0; i < 40; ++i) std::memset(static_cast<u8*>(buffer->getData()) + 20 * i, 0x55, 4);
    // Frame two: [800 + 30 i, 800 + 30 i + 4) for i < 6.
    for (u32 i = 0; i < 6; ++i) buffer->updateRange(800 + 30 * i, 4, second, EBMF_RANGE_DIRTY);
    driver.prepareBuffer(buffer.get());
    EXPECT_FALSE(buffer->isDirty());
    // A range of frame one sent a second time would carry the 0x55 bytes along and show up here.
    const std::vector<u8> content = bufferBytes(*gl, 0, 1024);
    for (u32 i = 0; i < 1024; ++i) {
      // The last range of frame one begins at 780 and ends before 784, so every byte below 800
      // follows the step of 20.
      const bool inFirst = i < 800 && i % 20 < 4;
      // The sixth range begins at 950. Without the bound of 980, byte 980 would count as the start
      // of a seventh, since 180 is a multiple of 30.
      const bool inSecond = i >= 800 && i < 980 && (i - 800) % 30 < 4;
      ASSERT_EQ(content[i], inFirst ? 0xA0 : inSecond ? 0xB0 : static_cast<u8>(i)) << "byte " << i;
    }
  });
}

TEST(GLBufferGui, MapFlagsReachOpenGL) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    IBufferPtr buffer = makeBuffer(driver, 256, EBU_DYNAMIC, false);
    auto* gl = static_cast<GLBuffer*>(buffer.get());
    buffer->bind();
    ASSERT_TRUE(buffer->isBound());
    // With no host copy, the mapping below has to be one of OpenGL's own buffer memory.
    ASSERT_EQ(buffer->getData(), nullptr);
    u8* mapped = static_cast<u8*>(
        buffer->map(EBA_WRITE, 64, 128, EBMF_INVALIDATE | EBMF_UNSYNCHRONIZED | EBMF_EXPLICIT_FLUSH));
    ASSERT_NE(mapped, nullptr);
    GLint access = 0;
    // The query reads whatever is bound on GL_ARRAY_BUFFER, so the buffer is bound by name first.
    // It is still mapped at this point, which the query allows.
    bindArrayBuffer(gl->getGLName(0));
    bufferEntry<PFNGLGETBUFFERPARAMETERIVPROC>("glGetBufferParameteriv")(GL_ARRAY_BUFFER,
                                                                         GL_BUFFER_ACCESS_FLAGS, &access);
    // Compares the whole mask, so an extra bit fails the test as a missing one does.
    EXPECT_EQ(access, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT |
                          GL_MAP_FLUSH_EXPLICIT_BIT);
    std::memset(mapped, 0x5A, 128);
    // Offsets count from the start of the mapping: 0 to 127 here are bytes 64 to 191 of the
    // buffer, the ones read back below.
    buffer->flushMappedRange(0, 128);
    buffer->unmap();
    EXPECT_EQ(bufferBytes(*gl, 64, 128), std::vector<u8>(128, 0x5A));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  });
}

TEST(GLBufferGui, HostBlockWithExplicitFlushSendsFlushedRangesOnly) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver&, LogCapture&) {
    // Declared before the buffer, so that it is destroyed after it.
    boost::intrusive_ptr<CResourceFeatureDriver> driver(new CResourceFeatureDriver);
    ASSERT_TRUE(driver->initDriver(core::dimension2d<s32>(320, 240)));
    // Neither glMapBuffer nor glMapBufferRange: mappings are host blocks.
    driver->setFeature(42, false);
    driver->setFeature(44, false);
    IBufferPtr buffer = makeBuffer(*driver, 256, EBU_DYNAMIC, false);
    auto* gl = static_cast<GLBuffer*>(buffer.get());
    buffer->bind();
    // A host block does not hold the buffer's present bytes, so it can stand in for a mapping only
    // when the caller gives those bytes up.
    EXPECT_EQ(buffer->map(EBA_WRITE, 100, 50, 0), nullptr) << "without invalidation there is nothing to map";
    u8* block = static_cast<u8*>(buffer->map(EBA_WRITE, 100, 50, EBMF_INVALIDATE | EBMF_EXPLICIT_FLUSH));
    ASSERT_NE(block, nullptr);
    // The state bit marks the mapping as a host block for as long as it lasts; it must be gone
    // after unmap.
    EXPECT_TRUE(gl->getBindState() & GLBuffer::BIND_STATE_HOST_BLOCK);
    std::memset(block, 0x77, 50);
    // Relative to the mapping at 100, this is bytes 110 to 129 of the buffer.
    buffer->flushMappedRange(10, 20);
    buffer->unmap();
    EXPECT_FALSE(gl->getBindState() & GLBuffer::BIND_STATE_HOST_BLOCK);
    const std::vector<u8> content = bufferBytes(*gl, 100, 50);
    // The whole block was filled with 0x77, so finding it outside 10 to 29 would mean that
    // unmapping sent more than was flushed.
    for (u32 i = 0; i < 50; ++i) EXPECT_EQ(content[i], i >= 10 && i < 30 ? 0x77 : 0) << "byte " << 100 + i;

    // Without explicit flush the whole block goes out on unmapping.
    block = static_cast<u8*>(buffer->map(EBA_WRITE, 0, 16, EBMF_INVALIDATE));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x11, 16);
    buffer->unmap();
    EXPECT_EQ(bufferBytes(*gl, 0, 16), std::vector<u8>(16, 0x11));
  });
}

// With the usage EBU_NONE the data stays in host memory, and prepareBuffer hands out that address.
// Binding must not change this: no name, nothing bound and no memory counted.
TEST(GLBufferGui, ClientMemoryBufferNeverMakesAName) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    IBufferPtr buffer = makeBuffer(driver, 32, EBU_NONE, true);
    auto* gl = static_cast<GLBuffer*>(buffer.get());
    EXPECT_EQ(driver.prepareBuffer(buffer.get()), buffer->getData());
    buffer->bind();
    EXPECT_EQ(gl->getGLName(0), 0u);
    EXPECT_EQ(driver.getBoundBuffer(0), 0u);
    EXPECT_EQ(driver.getBufferMemory(0), 0);
  });
}

// Kept outside the function because the replacement must be a plain function pointer and so cannot
// capture it. The test sets it before installing the replacement.
PFNGLBUFFERDATAPROC sRealBufferData = nullptr;
// glBufferData that OpenGL refuses (an invalid target), as when memory runs out.
void APIENTRY failingBufferData(GLenum, GLsizeiptr size, const void* data, GLenum usage) {
  // Target 0 makes OpenGL raise a real error and allocate nothing, so the driver's own error check
  // is what gets tested.
  sRealBufferData(0, size, data, usage);
}

TEST(GLBufferGui, RefusedBufferDataMarksCreationFailedAndCountsNothing) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    IBufferPtr kept = makeBuffer(driver, 100, EBU_STATIC, true);
    // Bound while glBufferData still works, so the counters hold 100 bytes that the failure must
    // leave as they are.
    kept->bind();
    const s64 counted[2] = {driver.getBufferMemory(0), driver.getBufferMemory(1)};
    // The driver hands out its function table as const; the cast lets the test exchange one entry
    // in the table the driver itself calls through.
    auto& functions = const_cast<CCommonGLFunctionPointerSet&>(driver.getFunctions());
    sRealBufferData = functions.pGlBufferData;
    functions.pGlBufferData = failingBufferData;
    IBufferPtr buffer = makeBuffer(driver, 1000, EBU_STATIC, true, 2);
    buffer->bind();
    // Put back before the checks, so that only this one bind meets the failing function.
    functions.pGlBufferData = sRealBufferData;
    auto* gl = static_cast<GLBuffer*>(buffer.get());
    EXPECT_TRUE(gl->creationFailed());
    EXPECT_FALSE(buffer->isBound());
    // The name is given up with the failed storage, so a later bind cannot take it for a usable
    // buffer.
    EXPECT_EQ(gl->getGLName(0), 0u);
    EXPECT_EQ(driver.getBufferMemory(0), counted[0]);
    EXPECT_EQ(driver.getBufferMemory(1), counted[1]);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  });
}

TEST(GLBufferGui, EmptyBuffersAndOutsideRangesMapAndUploadNothing) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    AssertCapture asserts;
    IBufferPtr empty = makeBuffer(driver, 0, EBU_DYNAMIC, false);
    empty->bind();
    EXPECT_EQ(empty->map(EBA_WRITE, 0, 0, 0), nullptr);
    IBufferPtr buffer = makeBuffer(driver, 64, EBU_STATIC, true);
    buffer->bind();
    const u8 bytes[16] = {};
    // 60 + 16 is 76, past the end at 64. The mapping is refused as a whole and not cut to the 4
    // bytes that would fit.
    EXPECT_EQ(buffer->map(EBA_WRITE, 60, 16, 0), nullptr);
    buffer->updateRange(60, 16, bytes, EBMF_UPLOAD_NOW);
    // In 32 bits the end wraps round to 16, which looks like a place inside the 64 bytes. A check
    // on offset + size alone would let it through.
    buffer->updateRange(0xFFFFFFF0u, 32, bytes, EBMF_UPLOAD_NOW);
    // A refused range is not remembered either, so it cannot go up with a later prepareBuffer.
    EXPECT_FALSE(buffer->isDirty());
    const std::vector<u8> content = bufferBytes(*static_cast<GLBuffer*>(buffer.get()), 0, 64);
    for (u32 i = 0; i < 64; ++i) EXPECT_EQ(content[i], static_cast<u8>(i));
  });
}

// ---- a worker with a shared context ----

// Runs body on the engine's worker thread, which holds one of the
// framework's shared contexts, and waits for it.
template <typename Body>
void onWorker(tbx::App* app, Body body) {
  // Written by the worker and read here only after Wait has returned, so it needs no lock.
  bool hadContext = false;
  tbx::Task task(
      [&] {
        // The body runs only with a context, as its OpenGL calls would have nothing to act on
        // without one.
        hadContext = app->HasContext();
        if (hadContext) body();
      },
      false);
  pushTask(getBackgroundTaskManager(), &task);
  // The task and everything the body captures by reference live on this thread's stack, so the
  // function must not return before the task is done.
  task.Wait();
  ASSERT_TRUE(hadContext) << "the worker has no shared context";
}

TEST(GLWorkerGui, TextureDeletedOnTheWorkerWhileBoundIsDeletedByTheMainThread) {
  RunOnWindow(
      [](CGLWindowWorld& world, COpenGLDriver& driver, LogCapture&) {
        // The engine device's GUI font texture is there before the test's.
        const s64 engine[2] = {driver.getTextureMemory(0), driver.getTextureMemory(1)};
        // Clears out tasks queued before the test, so that the count of 1 further down is the
        // deletion alone.
        runRenderTasks();
        ITexturePtr texture = driver.createTexture("bound", describe(ETT_2D, EPF_R8G8B8A8, 16, 16));
        fillLevel(*texture, 0, 0, 5);
        ASSERT_TRUE(driver.setTexture(3, texture.get(), ETT_2D));
        // Noted now, because the texture cannot be asked once its pointer is dropped.
        const GLuint name = asGL(texture)->getGLName();
        EXPECT_EQ(driver.getTextureMemory(0) - engine[0], 16 * 16 * 4);
        // Dropping the pointer on the worker only queues the deletion. Until the render tasks run,
        // the memory is still counted, the unit still has its texture and the name stays valid.
        onWorker(world.app(), [&] { texture = nullptr; });
        EXPECT_EQ(driver.getTextureMemory(0) - engine[0], 16 * 16 * 4);
        EXPECT_EQ(driver.getUnitTexture(ETT_2D, 3) != nullptr, true);
        EXPECT_TRUE(glIsTexture(name));
        // The one queued task removes the texture from the unit, from the memory count and from
        // OpenGL.
        EXPECT_EQ(runRenderTasks(), 1u);
        EXPECT_EQ(driver.getTextureMemory(0) - engine[0], 0);
        EXPECT_EQ(driver.getUnitTexture(ETT_2D, 3), nullptr);
        EXPECT_FALSE(glIsTexture(name));
      },
      1);
}

TEST(GLWorkerGui, BufferDeletedOnTheWorkerWhileBoundIsDeletedByTheMainThread) {
  RunOnWindow(
      [](CGLWindowWorld& world, COpenGLDriver& driver, LogCapture&) {
        // Empties the queue first, since the test counts the tasks it finds later.
        runRenderTasks();
        IBufferPtr buffer = makeBuffer(driver, 128, EBU_STATIC, true);
        driver.prepareBuffer(buffer.get());
        // The name is read from the binding while the buffer exists and is used afterwards to ask
        // OpenGL about it.
        const u32 name = driver.getBoundBuffer(0);
        ASSERT_NE(name, 0u);
        // The same two steps as for textures: until the main thread serves its tasks, both the
        // binding and the 128 bytes stay as they were.
        onWorker(world.app(), [&] { buffer = nullptr; });
        EXPECT_EQ(driver.getBufferMemory(0), 128);
        EXPECT_EQ(driver.getBoundBuffer(0), name);
        EXPECT_EQ(runRenderTasks(), 1u);
        EXPECT_EQ(driver.getBufferMemory(0), 0);
        // The driver's record of the binding has to be cleared with the deletion, or it would go
        // on naming a buffer that is gone.
        EXPECT_EQ(driver.getBoundBuffer(0), 0u);
        EXPECT_FALSE(isBuffer(name));
      },
      1);
}

TEST(GLWorkerGui, TextureUploadedOnTheWorkerDrawsOnTheMainThread) {
  RunOnWindow(
      [](CGLWindowWorld& world, COpenGLDriver& driver, LogCapture&) {
        ITexturePtr texture = driver.createTexture("worker", describe(ETT_2D, EPF_R8G8B8A8, 4, 4));
        u8* data = static_cast<u8*>(texture->lock(1, 0, 0));
        for (u32 i = 0; i < 16; ++i) {
          // Red, green and blue all differ, so swapped channels would show in the pixel. All 16
          // texels are alike, so neither filtering nor orientation matters.
          data[4 * i] = 200;
          data[4 * i + 1] = 40;
          data[4 * i + 2] = 90;
          data[4 * i + 3] = 255;
        }
        texture->unlock();
        // OpenGL does not report -1 here, so a 0 afterwards comes from the query itself.
        GLint boundOnWorker = -1;
        onWorker(world.app(), [&] {
          EXPECT_TRUE(texture->commit(0, 0));
          glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundOnWorker);
        });
        EXPECT_EQ(boundOnWorker, 0) << "the worker leaves nothing bound";
        // A context sees changes made through another one for certain only after binding the
        // object again. The flag asks for that bind, and setTexture clears it.
        EXPECT_TRUE(asGL(texture)->getNeedsRebind());
        ASSERT_TRUE(driver.setTexture(0, texture.get(), ETT_2D));
        EXPECT_FALSE(asGL(texture)->getNeedsRebind());

        // A plain textured quad over the window, read back in its middle.
        glViewport(0, 0, 320, 240);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_TEXTURE_2D);
        // The texel replaces the vertex colour, so the pixel read back is the texture's own.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        // With both matrices set to identity, corners at -1 and 1 cover the whole viewport.
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(-1, -1);
        glTexCoord2f(1, 0);
        glVertex2f(1, -1);
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(0, 1);
        glVertex2f(-1, 1);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        u8 pixel[4] = {};
        // The middle of the 320 x 240 window, well away from the quad's edges.
        glReadPixels(160, 120, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[0], 200);
        EXPECT_EQ(pixel[1], 40);
        EXPECT_EQ(pixel[2], 90);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
      },
      1);
}

// ---- mapping without client data, render-thread commands ----

TEST(GLTextureMappingGui, MappingWithoutClientDataReallocatesOnceAndZeroes) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture& log) {
    ITexturePtr texture = driver.createTexture("mapped", describe(ETT_2D, EPF_R8G8B8A8, 8, 8));
    fillLevel(*texture, 0, 0, 7);
    ASSERT_TRUE(texture->commit(1, 0));
    ASSERT_EQ(texture->getClientData(), nullptr) << "request 1 drops the host copy after the upload";
    // Counts only the lines that match in text, hint and level, so it can be asked again to show
    // that no second warning came.
    const auto warnings = [&] {
      int n = 0;
      for (const auto& line : log.lines())
        n += line.text == "CTexture::mapImpl" && line.hint == "reallocating client data" && line.level == ELL_WARNING;
      return n;
    };
    u8* data = static_cast<u8*>(texture->lock(1, 0, 0));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(texture->getFlags() & ETF_LEVEL0_LOCKED);
    // 8 x 8 texels at 4 bytes. The pattern filled in before the commit is not read back from
    // OpenGL: the new block starts as zeroes.
    EXPECT_EQ(std::vector<u8>(data, data + 256), std::vector<u8>(256, 0));
    // A nested mapping of the same level does not reach the driver again.
    EXPECT_EQ(texture->lock(1, 0, 0), data);
    // One unlock for each of the two locks.
    texture->unlock();
    texture->unlock();
    EXPECT_EQ(warnings(), 1);
  });
}

TEST(GLTextureMappingGui, CubeFaceThreeLevelTwoIsRecordedAsNineteen) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
    ITexturePtr cube = driver.createTexture("cube", describe(ETT_CUBE_MAP, EPF_R8G8B8A8, 8, 8, 1, true));
    for (u32 face = 0; face < 6; ++face)
      for (u32 level = 0; level < cube->getMipmapCount(); ++level) fillLevel(*cube, face, level, 1);
    // Drops the host copies, as in the test above, so the lock that follows has to go through the
    // driver.
    ASSERT_TRUE(cube->commit(1, 0));
    ASSERT_NE(cube->lock(1, 3, 2), nullptr);
    // One number stands for both the face and the level of the mapping.
    EXPECT_EQ(cube->getLockedFaceAndLevel(), 19u);
    // The flag is for level 0 only, and level 2 is the one mapped here.
    EXPECT_FALSE(cube->getFlags() & ETF_LEVEL0_LOCKED);
    cube->unlock();
  });
}

// A 2 x 2 uncompressed true-colour TGA (blue, green, red, alpha per pixel).
void writeTGA(const char* path) {
  const u8 header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 8};
  const u8 pixels[16] = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255};
  // The path is relative, so the file lands in the current directory, where the texture manager is
  // asked for it under the same name.
  FILE* file = std::fopen(path, "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(header, 1, sizeof(header), file);
  std::fwrite(pixels, 1, sizeof(pixels), file);
  std::fclose(file);
}

TEST(GLTextureMappingGui, ReloadOptionMapsTheReloadedData) {
  RunOnWindow([](CGLWindowWorld&, COpenGLDriver& driver, LogCapture& log) {
    writeTGA("reload.tga");
    CTextureManager* manager = driver.getTextureManager();
    ASSERT_NE(manager, nullptr);
    ITexturePtr texture = manager->getTexture("reload.tga", "reload");
    ASSERT_NE(texture, nullptr);
    texture->commit(0, 0);
    ASSERT_TRUE(texture->isBound());
    // The texels now live in OpenGL only.
    texture->setClientData(nullptr, true, false);
    ASSERT_EQ(texture->getClientData(), nullptr);
    // Added to the options already set, so the others stay in force.
    manager->setOptions(manager->getOptions() | ETMO_LOAD_ON_LOCK);
    const u32 options = manager->getOptions();
    const u8* data = static_cast<const u8*>(texture->lock(1, 0, 0));
    ASSERT_NE(data, nullptr);
    const u8* start = static_cast<const u8*>(texture->getClientData());
    // The mapping must point into the client data that the reload brought in, not into a block of
    // its own.
    EXPECT_TRUE(data >= start && data < start + texture->getDataSize());
    // The reload must leave the manager's options as it found them.
    EXPECT_EQ(manager->getOptions(), options);
    // That line belongs to the zero-filled reallocation seen in the test without client data. Its
    // absence shows that the reload took its place.
    for (const auto& line : log.lines()) EXPECT_NE(line.text, "CTexture::mapImpl");
    const u8 none[16] = {};
    EXPECT_NE(std::memcmp(data, none, 16), 0) << "the file's texels are mapped";
    texture->unlock();
  });
}

// ---- automatic compression through the engine's texture converter ----

// The engine's own converter (ImageMagick under it) writes into a local
// conversion cache in a folder of the test's.
class CCompressionSetUp {
 public:
  // The members are initialized before this body runs, so the environment is already changed when
  // the registry values are written. The caches are set up again last, because the folder they are
  // to use is known only then.
  explicit CCompressionSetUp(const std::filesystem::path& root) : mRoot(root) {
    std::filesystem::create_directories(root / "config");
    lanthorn::test::WriteAll(root / "config/Registry.xml",
                             "<registry><key id=\"LocalCachePath\"><string>cache</string></key></registry>");
    setEnginePath(LANTHORN_ENGINE_DIR);
    platform::registry::SetString("Software\\Hollenby\\Lanthorn", "OrvaneConfigPath", (root / "config").string());
    io::reinitializeConversionCaches();
  }
  // Separate from the constructor so that a test can later point it at a folder with no converter.
  void setEnginePath(const std::string& path) {
    platform::registry::SetString("Software\\Hollenby\\Lanthorn", "Path", path);
  }
  size_t cacheEntries() const {
    size_t n = 0;
    // Counts the entries directly inside the folder, which must exist by then, as the iterator
    // throws otherwise.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(mRoot / "config/cache")) ++n;
    return n;
  }

 private:
  // Must stay the first member: mConfigHome is initialized from it, and members are initialized in
  // the order they are declared.
  std::filesystem::path mRoot;
  lanthorn::test::ScopedEnv mConfigHome{"XDG_CONFIG_HOME", mRoot.c_str()};
  // The system's python3 first: interpreter managers' shims take seconds to start.
  lanthorn::test::ScopedEnv mPath{
      "PATH", ("/usr/bin:" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "")).c_str()};
};

TEST(GLTextureCompressionGui, Rgba256WithNineLevelsGoesUpAsDxt5AtAQuarterOfItsSize) {
  lanthorn::test::ScopedTempDir dir{"lanthorn-autocompress"};
  RunOnWindow([&](CGLWindowWorld&, COpenGLDriver& driver, LogCapture& log) {
    CCompressionSetUp setUp(dir.path());
    CTextureManager* manager = driver.getTextureManager();
    ASSERT_NE(manager, nullptr);
    manager->setAutomaticCompression(true);
    ITexturePtr texture = driver.createTexture("brick", describe(ETT_2D, EPF_R8G8B8A8, 256, 256, 1, true));
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->getMipmapCount(), 9u);
    // Every level gets a seed of its own; the last, 8 x 40 = 320, wraps to 64.
    for (u32 level = 0; level < 9; ++level) fillLevel(*texture, 0, level, static_cast<u8>(level * 40));
    // A file name the file system does not find: the texels go to the
    // converter through a raw TGA file.
    texture->setSource((dir.path() / "brick.tga").c_str(), 0, -1);

    EXPECT_TRUE(texture->commit(0, 0));
    // DXT5 stores a block of 4 x 4 texels in 16 bytes, one byte per texel against four in RGBA.
    EXPECT_EQ(log.count("Automatic compression of \"brick\": 25.0%", ELL_INFORMATION), 1);
    GLint internal = 0, compressed = 0, size = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    // Level 8 is the 1 x 1 end of the chain, so the check covers the smallest level as well as the
    // largest.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 8, GL_TEXTURE_COMPRESSED, &compressed);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
    EXPECT_EQ(internal, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
    EXPECT_EQ(compressed, GL_TRUE) << "every level came from the converter";
    // One byte per texel makes 65,536 bytes for level 0.
    EXPECT_EQ(size, 256 * 256);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Levels of 65,536 + 16,384 + ... + 64 bytes and three 16-byte blocks.
    EXPECT_EQ(texture->getVideoMemorySize(true, true), 87408u);
    EXPECT_EQ(setUp.cacheEntries(), 1u);

    // The unchanged texture again: the cached result, with no converter to run.
    setUp.setEnginePath((dir.path() / "no engine").string());
    // Forgets the first report, so that the count of 1 below belongs to the second commit.
    log.clear();
    // Without this the commit would find nothing to upload and would not ask for a compressed
    // result.
    texture->markAllDirty(true);
    texture->commit(0, 0);
    // The same success with the converter out of reach can only come from the cache, and the entry
    // count stays at 1.
    EXPECT_EQ(log.count("Automatic compression of \"brick\": 25.0%", ELL_INFORMATION), 1);
    EXPECT_EQ(log.count("Texture conversion failed (2)\n"), 0);
    EXPECT_EQ(setUp.cacheEntries(), 1u);
  });
}

TEST(GLTextureCompressionGui, FailedCompressionIsLoggedAndTheTexelsGoUpAsTheyAre) {
  lanthorn::test::ScopedTempDir dir{"lanthorn-autocompress"};
  RunOnWindow([&](CGLWindowWorld&, COpenGLDriver& driver, LogCapture& log) {
    CCompressionSetUp setUp(dir.path());
    // Replaces the path the constructor set, so that the conversion fails from the first try.
    setUp.setEnginePath((dir.path() / "no engine").string());
    driver.getTextureManager()->setAutomaticCompression(true);
    ITexturePtr texture = driver.createTexture("plain", describe(ETT_2D, EPF_R8G8B8A8, 16, 16));
    fillLevel(*texture, 0, 0, 5);
    texture->setSource((dir.path() / "plain.tga").c_str(), 0, -1);
    // A failed compression is not a failed upload: the commit still succeeds with the original
    // texels.
    EXPECT_TRUE(texture->commit(0, 0));
    EXPECT_EQ(log.count("Texture conversion failed (2)\n", ELL_ERROR), 1);
    EXPECT_EQ(log.count("Automatic compression of \"plain\": failed because Compression failed", ELL_INFORMATION),
              1);
    std::vector<u8> back(16 * 16 * 4);
    ASSERT_TRUE(texture->getImageData(EPF_R8G8B8A8, 0, 0, back.data()));
    EXPECT_EQ(back, levelBytes(*texture, 0, 0));
    // 1,024 bytes, the uncompressed size; DXT5 would need 256.
    EXPECT_EQ(texture->getVideoMemorySize(true, true), 16u * 16 * 4);
  });
}

TEST(GLRenderCommandGui, BufferUpdatesWaitUnlessAskedNotTo) {
  RunOnWindow(
      [](CGLWindowWorld&, COpenGLDriver& driver, LogCapture&) {
        // Starts from an empty queue, so that only the updates posted below are waiting.
        runRenderTasks();
        IBufferPtr buffer = makeBuffer(driver, 64, EBU_STATIC, true);
        driver.prepareBuffer(buffer.get());
        // Points at the buffer's host copy, which the updates write to. Byte 0 starts as 0, which
        // the check on host[0] relies on.
        const u8* host = static_cast<const u8*>(buffer->getData());
        std::atomic<bool> firstReturned{false};
        std::atomic<bool> secondReturned{false};
        // A plain bool is enough, since the main thread reads it only after joining the worker.
        bool secondSawItsUpdate = false;
        std::thread worker([&] {
          // Copied, not waited for: the bytes may go at once.
          u8* bytes = new u8[16];
          std::memset(bytes, 0xC3, 16);
          postBufferUpdate(buffer.get(), 0, 16, bytes, ERCF_NO_WAIT | ERCF_COPY_DATA, 0);
          // Overwriting and freeing the source straight away shows that the update works on its
          // own copy; otherwise the 0xC3 bytes could not arrive.
          std::memset(bytes, 0, 16);
          delete[] bytes;
          firstReturned = true;
          const u8 waited[8] = {9, 9, 9, 9, 9, 9, 9, 9};
          // Without flags the call returns only after the render thread has done the update, so an
          // array on the worker's stack will do as the source.
          postBufferUpdate(buffer.get(), 32, 8, waited, 0, 0);
          // Looks at the first and last byte of the range 32 to 39 as soon as the call returns.
          secondSawItsUpdate = host[32] == 9 && host[39] == 9;
          secondReturned = true;
        });
        while (!firstReturned) std::this_thread::yield();
        // The first call has returned, yet this thread has only yielded so far, so the update must
        // still be in the queue.
        EXPECT_EQ(host[0], 0) << "nothing ran before the render thread served the queue";
        // This thread has to keep serving the queue while it waits: the worker is blocked in its
        // second update, and joining it right away would never end.
        while (!secondReturned) {
          runRenderTasks();
          std::this_thread::yield();
        }
        worker.join();
        EXPECT_TRUE(secondSawItsUpdate);
        EXPECT_EQ(std::vector<u8>(host, host + 16), std::vector<u8>(16, 0xC3));
        // The updates have changed only the host copy so far; this sends them on to OpenGL.
        driver.prepareBuffer(buffer.get());
        EXPECT_EQ(bufferBytes(*static_cast<GLBuffer*>(buffer.get()), 0, 16), std::vector<u8>(16, 0xC3));
      },
      0);
}

}  // namespace
}  // namespace orvane::video::test
