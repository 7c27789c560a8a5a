// The engine debugger's XML packets: engine objects describe themselves into
// an attribute set, which the engine's XML attribute writer renders straight
// into the module's packet (a UTF-16 document, byte-order mark first, no
// terminator). The render state of a captured event, the renderer and
// shader details the client asks for, and the pass descriptions of the
// shader cost views.
#include <cstdio>

#include "orvane/CTbxDevice.h"
#include "orvane/debugger/CDebugger.h"
#include "orvane/io/CAttributes.h"
#include "orvane/io/CXMLAttributesWriter.h"
#include "orvane/io/CXMLWriter.h"
#include "orvane/io/IWriteFile.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/ICodeShaderManager.h"
#include "orvane/video/IShader.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/SLight.h"
#include "tbx/core/assert.h"

namespace orvane::debugger {

namespace {

// The write file the XML writer writes through: its bytes go into the
// packet being built. It lives on the sender's stack; the reference taken
// here keeps the writer's drop from ever deleting it.
class CPacketWriteFile : public io::IWriteFile {
 public:
  explicit CPacketWriteFile(tbx::debugger::PacketWriter& packet) : mPacket(packet) { grab(); }
  s32 write(const void* buffer, u32 size) override {
    mPacket.Write(buffer, size);
    return s32(size);
  }
  bool seek(s32, bool) override { return false; }
  s32 getPos() const override { return s32(mPacket.GetSize()); }
  const char* getFileName() const override { return ""; }
  const char* getFullPath() const override { return ""; }

 private:
  tbx::debugger::PacketWriter& mPacket;
};

// A set bound to the driver's textures, owned by the sending scope.
class CPacketAttributes : public io::CAttributes {
 public:
  explicit CPacketAttributes(const video::IVideoDriver* driver)
      : io::CAttributes(driver ? video::ITextureLookupPtr(driver->getTextureManager()) : nullptr, true) {}
};

}  // namespace

void CDebugger::sendAttributesPacket(u32 type, io::CAttributes& attributes) {
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  mPacket.Begin(type);
  {
    CPacketWriteFile file(mPacket);
    io::IXMLWriterPtr xml = new io::CXMLWriter(io::IWriteFilePtr(&file), false);
    io::CXMLAttributesWriter writer(xml, true, nullptr);
    writer.grab();  // on the stack: the writer is never deleted through a drop
    writer.write(&attributes);
  }
  Send(mPacket);
}

void CDebugger::sendDriverState() {
  const video::IVideoDriver* driver = getDriver();
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  CPacketAttributes attributes(driver);
  if (driver) {
    io::SAttributeExchangeOptions options;
    options.m_flags = mSerializationOptions;
    driver->serializeAttributes(&attributes, &options);
  }
  sendAttributesPacket(PACKET_DRIVER_STATE, attributes);
}

void CDebugger::sendTechniqueState() {
  const video::IVideoDriver* driver = getDriver();
  if (!driver || !driver->getCurrentMaterial()) return;
  const video::CMaterialPtr material = driver->getCurrentMaterial();
  const video::CMaterialRendererPtr renderer = material->getMaterialRenderer();
  if (!renderer) return;
  const u8 technique = material->getTechnique();
  // A technique past the renderer's list has nothing to describe; the
  // packet is left out rather than reading past the techniques.
  TBX_ASSERT_MSG(technique < renderer->getTechniqueCount(), "technique %u of %u", technique,
                 renderer->getTechniqueCount());
  if (technique >= renderer->getTechniqueCount()) return;
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  CPacketAttributes attributes(driver);
  const video::STechnique& record = renderer->getTechnique(technique);
  attributes.beginGroup(record.Name.text() ? record.Name.text() : "");
  for (u8 pass = 0; pass < record.PassCount; ++pass) {
    char name[16];
    std::snprintf(name, sizeof name, "Pass %hhu", pass);
    attributes.beginGroup(name);
    record.Passes[pass].serializeAttributes(&attributes, &mSerializationOptions);
    attributes.endGroup();
  }
  attributes.endGroup();
  sendAttributesPacket(PACKET_TECHNIQUE_STATE, attributes);
}

void CDebugger::sendMaterialState() {
  const video::IVideoDriver* driver = getDriver();
  if (!driver || !driver->getCurrentMaterial()) return;
  const video::CMaterialPtr material = driver->getCurrentMaterial();
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  CPacketAttributes attributes(driver);
  material->serializeAttributes(&attributes, &mSerializationOptions);
  sendAttributesPacket(PACKET_MATERIAL_STATE, attributes);
}

void CDebugger::sendLightState() {
  const video::IVideoDriver* driver = getDriver();
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  CPacketAttributes attributes(driver);
  const u16 count = driver ? driver->getBoundDynamicLightCount() : 0;
  for (u16 i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Light %d", int(i));
    attributes.beginGroup(name);
    if (const video::SLightPtr light = driver->getDynamicLight(i)) light->serializeAttributes(&attributes);
    attributes.endGroup();
  }
  sendAttributesPacket(PACKET_LIGHT_STATE, attributes);
}

void CDebugger::sendMaterialRendererDetails(u16 rendererId) {
  const video::IVideoDriver* driver = getDriver();
  const video::CMaterialRendererManager* manager = driver ? driver->getMaterialRendererManager() : nullptr;
  const video::CMaterialRendererPtr renderer = manager ? manager->getMaterialRenderer(rendererId) : nullptr;
  if (!renderer) return;
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  CPacketAttributes attributes(driver);
  renderer->serializeAttributes(&attributes, &mSerializationOptions);
  sendAttributesPacket(PACKET_MATERIAL_RENDERER, attributes);
}

void CDebugger::sendShaderDetails(u16 shaderId) {
  const video::IVideoDriver* driver = getDriver();
  const video::IShaderManager* shaders = driver ? driver->getShaderManager() : nullptr;
  const video::IShaderPtr shader = shaders ? shaders->getShader(shaderId) : nullptr;
  if (!shader) return;
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  CPacketAttributes attributes(driver);
  shader->serializeAttributes(&attributes, nullptr);
  sendAttributesPacket(PACKET_SHADER, attributes);
}

// ---- pass descriptions ----

bool CDebugger::writePassDescription(io::CAttributes& attributes, s32 rendererId, s32 technique, s32 pass) {
  const video::IVideoDriver* driver = getDriver();
  const video::CMaterialRendererManager* manager = driver ? driver->getMaterialRendererManager() : nullptr;
  // The lookup takes the id's low 16 bits; the names carry what was asked.
  const video::CMaterialRendererPtr renderer = manager ? manager->getMaterialRenderer(u16(rendererId)) : nullptr;
  if (!renderer) return false;
  if (technique < 0 || technique >= s32(renderer->getTechniqueCount())) return false;
  const video::STechnique& record = renderer->getTechnique(u8(technique));
  if (pass < 0 || pass >= s32(record.PassCount)) return false;
  const video::SRenderPass& first = record.Passes[0];

  char name[48];
  std::snprintf(name, sizeof name, "R%dT%dP%d", rendererId, technique, pass);
  attributes.beginGroup(name);
  attributes.addString("name", renderer->getName() ? renderer->getName() : "", false);
  attributes.addInt("id", rendererId, false);
  attributes.addBool("is_transparent", first.RenderState.BlendEnable != 0, false);
  attributes.addBool("has_discard", first.Shader && first.Shader->hasDiscard(), false);
  attributes.beginGroup("technique");
  attributes.addString("name", record.Name.text() ? record.Name.text() : "", false);
  attributes.addInt("id", technique, false);
  attributes.beginGroup("pass");
  attributes.addInt("id", pass, false);
  record.Passes[pass].serializeAttributes(&attributes, &mSerializationOptions);
  attributes.endGroup();
  attributes.endGroup();
  attributes.endGroup();
  return true;
}

void CDebugger::sendPassDescriptions(const u32* keys, s32 count) {
  if (count <= 0 || !keys) return;
  CPacketAttributes attributes(getDriver());
  bool written = false;
  for (s32 i = 0; i < count; ++i) {
    const u32 key = keys[i];
    if (mDescribedPasses.count(key) || mPassCosts.count(key)) continue;
    // Remembered before it is described: a key whose pass is gone is not
    // asked about again.
    mDescribedPasses.insert(key);
    if (writePassDescription(attributes, s32(key & 0xFFFF), s32((key >> 16) & 0xFF), s32(key >> 24)))
      written = true;
  }
  if (written) sendAttributesPacket(PACKET_PASS_DESCRIPTIONS, attributes);
}

void CDebugger::sendRequestedPassDescriptions(const s32* triples, s32 count) {
  if (count <= 0 || !triples) return;
  CPacketAttributes attributes(getDriver());
  bool written = false;
  for (s32 i = 0; i < count; ++i)
    if (writePassDescription(attributes, triples[3 * i], triples[3 * i + 1], triples[3 * i + 2])) written = true;
  if (written) sendAttributesPacket(PACKET_REQUESTED_PASSES, attributes);
}

}  // namespace orvane::debugger
