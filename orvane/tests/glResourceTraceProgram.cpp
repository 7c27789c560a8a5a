// A small program for tracing: it starts the OpenGL driver in a window and
// uploads textures and buffers scene by scene, each scene between debug
// markers, so that a trace shows which GL calls each upload made. Exit status
// 0 when every scene ran.
#include <cstring>

#include "glTraceMarkers.h"
#include "glWindowSupport.h"
#include "video/CCommonGLTexture.h"

namespace {

using namespace orvane::video;
using orvane::u8;
using orvane::u32;

orvane::test::CTraceMarkers sMarkers;

ITexturePtr makeTexture(COpenGLDriver& driver, const char* name, u32 format, u32 width, u32 height, bool mipmaps) {
  STextureDesc desc;
  desc.Type = ETT_2D;
  desc.PixelFormat = format;
  desc.Width = width;
  desc.Height = height;
  desc.HasMipmaps = mipmaps ? 1 : 0;
  ITexturePtr texture = driver.createTexture(name, desc);
  if (!texture) return nullptr;
  for (u32 level = 0; level < texture->getMipmapCount(); ++level) {
    void* data = texture->lock(1, 0, level);
    if (!data) return nullptr;
    std::memset(data, static_cast<int>(level + 1), texture->getLevelDataSize(level));
    texture->unlock();
  }
  return texture;
}

IBufferPtr makeBuffer(COpenGLDriver& driver, u32 size, bool withData) {
  SBufferDescription description;
  description.Usage = EBU_STATIC;
  description.Size = size;
  if (withData) {
    description.ClientData = new u8[size]();
    description.TakeOwnership = 1;
  }
  IBufferPtr buffer;
  driver.createBuffer(buffer, description);
  return buffer;
}

}  // namespace

int main() {
  test::CGLWindowWorld world;
  COpenGLDriver* driver = world.driver();
  if (!driver) return 2;
  if (!sMarkers.load()) return 3;

  // A 16 x 16 chain of 5 levels, of which only level 2 changes.
  ITexturePtr chain = makeTexture(*driver, "chain", EPF_R8G8B8A8, 16, 16, true);
  if (!chain || chain->getMipmapCount() != 5) return 4;
  chain->setMinFilter(ETFT_LINEAR);
  sMarkers.scene("first-upload", [&] { chain->commit(0, 0); });
  std::memset(chain->lock(1, 0, 2), 0x7F, chain->getLevelDataSize(2));
  chain->unlock();
  sMarkers.scene("level-2", [&] { chain->commit(0, 0); });

  // Rows of 303 and 306 bytes, then another of 306.
  ITexturePtr odd = makeTexture(*driver, "odd", EPF_R8G8B8, 101, 64, false);
  ITexturePtr even = makeTexture(*driver, "even", EPF_R8G8B8, 102, 64, false);
  ITexturePtr again = makeTexture(*driver, "again", EPF_R8G8B8, 102, 64, false);
  if (!odd || !even || !again) return 5;
  sMarkers.scene("pitch-303", [&] { odd->commit(0, 0); });
  sMarkers.scene("pitch-306", [&] { even->commit(0, 0); });
  sMarkers.scene("pitch-306-again", [&] { again->commit(0, 0); });

  // Bytes 100 to 199 of a 1,024-byte static buffer.
  IBufferPtr ranged = makeBuffer(*driver, 1024, true);
  driver->prepareBuffer(ranged.get());
  void* written = ranged->map(EBA_WRITE, 100, 100, EBMF_RANGE_DIRTY);
  if (!written) return 6;
  std::memset(written, 0xAB, 100);
  ranged->unmap();
  sMarkers.scene("buffer-range", [&] { driver->prepareBuffer(ranged.get()); });

  // A mapping of a buffer that lives in OpenGL only.
  IBufferPtr mapped = makeBuffer(*driver, 256, false);
  mapped->bind();
  sMarkers.scene("map-flags", [&] {
    if (void* memory = mapped->map(EBA_WRITE, 64, 128, EBMF_INVALIDATE | EBMF_UNSYNCHRONIZED | EBMF_EXPLICIT_FLUSH)) {
      std::memset(memory, 1, 128);
      mapped->flushMappedRange(0, 128);
      mapped->unmap();
    }
  });
  glFinish();
  return 0;
}
