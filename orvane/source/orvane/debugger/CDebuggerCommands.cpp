// The engine debugger's command dispatcher, its buffer registry and the
// shader cost table the client fills. Every body comes from the peer: short
// bodies read zeros and no count sizes a loop beyond the body's bytes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "orvane/debugger/CDebugger.h"
#include "orvane/debugger/CGPUAnalyzer.h"
#include "orvane/os.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/ICodeShaderManager.h"
#include "orvane/video/IShader.h"
#include "orvane/video/IShaderManager.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::debugger {

namespace {

// What a command reads from its body; past the end every value is 0, without
// the reader's assertions, since a short body is the peer's, not ours.
class CCommandBody {
 public:
  // The wrapper keeps no position of its own: it moves the dispatcher's reader forward, so a case
  // may mix both, as command 4 does for its raw flag bytes.
  explicit CCommandBody(tbx::debugger::PacketReader& reader) : mReader(reader) {}
  u32 available() const { return mReader.Available(); }
  // A tail of one to three bytes is no value: it is thrown away and 0 returned, so the reads after
  // it give 0 too. With a six-byte body the first call returns a number, the second drops the last
  // two bytes and returns 0.
  u32 u32Value() { return available() >= 4 ? mReader.ReadUInt32() : skipAll(); }
  u8 u8Value() { return available() >= 1 ? mReader.ReadUInt8() : 0; }
  // A string up to its terminator or the body's end; "" past the end.
  std::string stringValue() {
    std::string text;
    while (available() > 0) {
      const u8 c = mReader.ReadUInt8();
      // The terminator is consumed but not stored, so the next read starts at the field behind it.
      if (c == 0) break;
      text.push_back(char(c));
    }
    return text;
  }
  // Built on u32Value, so a short body gives bits of 0, which is 0.0f. Other bit patterns pass
  // unchanged, NaN and infinity included; a caller that needs a range checks it itself, as command
  // 3 does for its scale.
  f32 f32Value() {
    const u32 bits = u32Value();
    f32 value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

 private:
  u32 skipAll() {
    // Reached with fewer than four bytes left, so this array holds the whole rest. Calling it with
    // more left would overrun it.
    u8 rest[4];
    if (available() > 0) mReader.Read(rest, available());
    return 0;
  }
  tbx::debugger::PacketReader& mReader;
};

}  // namespace

void CDebugger::OnPacket(uint32_t type, tbx::debugger::PacketReader& reader) {
  // The view commands get the packet first; the switch sees just the numbers they did not take.
  if (onViewCommand(type, reader)) return;
  CCommandBody body(reader);
  switch (type) {
    case 0:
      sendTextureList(body.u32Value() != 0);
      break;
    case 1:
      sendSceneGraph();
      break;
    case 2:
      sendNodeAttributes(body.stringValue().c_str());
      break;
    case 8:
      sendResourceFiles();
      break;
    case 9:
      sendStringHeap();
      break;
    case 12: {
      // The id is read in a statement of its own because C++ leaves the order of evaluating call
      // arguments open: two reads inside one call could swap the fields. The other cases with
      // several fields follow the same pattern.
      const u16 id = u16(body.u32Value());
      sendTexturePixels(id, u16(body.u32Value()));
      break;
    }
    case 13:
      sendMaterialRenderers();
      break;
    case 15:
      sendShaders();
      break;
    case 19: {
      const u16 id = u16(body.u32Value());
      const u32 mode = body.u32Value();
      const video::IVideoDriver* driver = getDriver();
      const video::IShaderManager* shaders = driver ? driver->getShaderManager() : nullptr;
      // The mode is tested at its full 32 bits before it is narrowed; after the cast a 256 would
      // pass as mode 0.
      if (video::IShaderPtr shader = shaders ? shaders->getShader(id) : nullptr; shader && mode < 3)
        shader->setDebuggerMode(u8(mode));
      break;
    }
    case 23:
      sendAllocationSnapshot();
      break;
    case 27: {
      const u16 id = u16(body.u32Value());
      reloadTexture(id, body.stringValue().c_str());
      break;
    }
    case 29:
      sendAnimatorList();
      break;
    case 30: {
      // The body starts with a string that is not used here, but it has to be read to reach the id
      // behind it.
      body.stringValue();
      selectAnimator(body.u32Value());
      break;
    }
    case 31:
      // The cast lets the client send a negative number: 0xFFFFFFFF becomes -1, which
      // sendAnimatorState does not count down, so the state goes out without a limit.
      setAnimatorFrames(s32(body.u32Value()));
      break;
    case 36:
      sendSamplerState(u16(body.u32Value()));
      break;
    case 37: {
      const u16 id = u16(body.u32Value());
      // The fields are read in wire order, so these lines cannot be rearranged. The compare mode
      // takes one byte where its neighbours take four.
      SSamplerState state;
      state.minFilter = body.u32Value();
      state.magFilter = body.u32Value();
      for (u32& wrap : state.wrap) wrap = body.u32Value();
      state.compareMode = body.u8Value() != 0;
      state.compareFunction = body.u32Value();
      state.maxAnisotropy = body.f32Value();
      state.secondValue = body.f32Value();
      state.minLod = body.f32Value();
      state.maxLod = body.f32Value();
      setSamplerState(id, state);
      break;
    }
    case 3: {
      mCapturing = body.u32Value() != 0;
      mBreakAtEnd = body.u32Value() != 0;
      mDrawCaptureMode = body.u32Value();
      mStateCaptureMode = body.u32Value();
      // A missing value reads as 0 and so falls back to 1, as do NaN and infinity. 4 is kept, 4.5
      // becomes 1.
      const f32 scale = body.f32Value();
      // A scale outside (0, 4] would size the screenshots without limit.
      mScreenshotScale = std::isfinite(scale) && scale > 0.0f && scale <= 4.0f ? scale : 1.0f;
      break;
    }
    case 4: {
      u8 flags[EDE_COUNT] = {};
      // One byte per event type, in the order of the type numbers. Bytes beyond EDE_COUNT are
      // ignored, and with a shorter body the remaining types keep the setting they had.
      const u32 count = std::min<u32>(body.available(), EDE_COUNT);
      if (count > 0) reader.Read(flags, count);
      for (u32 i = 0; i < count; ++i) mBreakOnType[i] = flags[i] != 0;
      break;
    }
    case 5:
      mRunning = true;
      break;
    case 6:
    case 7:
      mRunning = false;
      break;
    case 10:
      sendBuffers();
      break;
    case 11:
      sendEventTypes();
      break;
    case 14:
      sendMaterialRendererDetails(u16(body.u32Value()));
      break;
    case 16:
      sendShaderDetails(u16(body.u32Value()));
      break;
    case 17: {
      const u32 count = body.u32Value();
      // Never more pairs than the body holds.
      const u32 pairs = std::min<u32>(count, body.available() / 8);
      // The new list replaces the old one whole, so a count of 0 or an empty body removes the
      // breakpoints. An announced count of 1000 with 20 bytes behind it yields 20 / 8 = 2 pairs.
      mResourceBreakpoints.clear();
      for (u32 i = 0; i < pairs; ++i) {
        const u32 kind = body.u32Value();
        // Ids are cut to 16 bits, the width hitsResourceBreakpoint looks them up with. The kind is
        // stored unchecked; that test passes over kinds it does not know.
        const u32 id = body.u32Value() & 0xFFFF;
        mResourceBreakpoints.emplace_back(kind, id);
      }
      break;
    }
    case 18: {
      const u16 id = u16(body.u32Value());
      overrideTexture(id, body.u32Value());
      break;
    }
    case 25:
      sendScreenshot(PLANE_COLOUR, PACKET_REQUESTED_SCREENSHOT);
      break;
    case 32: {
      // Never more (name, value) pairs than the body can hold: each takes at
      // least its terminator and its value.
      const u32 count = body.u32Value();
      // With 12 bytes left at most two pairs are read. This is an upper bound: longer names use
      // the body up sooner, and the remaining rounds then read "" and 0.
      const u32 pairs = std::min<u32>(count, body.available() / 5);
      u32 flags = 0;
      for (u32 i = 0; i < pairs; ++i) {
        // The name is read before the call below, since it precedes its value in the body. The
        // options gather in one flags word that reaches the driver in a single request.
        const std::string name = body.stringValue();
        parseGPUAnalyzerOption(flags, name.c_str(), body.u32Value());
      }
      if (video::IVideoDriver* driver = getDriver()) mAnalyzerRequested = driver->requestGPUAnalysis(flags);
      break;
    }
    case 34:
    case 35: {
      const u32 count = body.u32Value();
      const u32 stride = type == 34 ? 4 : 12;
      const u32 entries = std::min<u32>(count, body.available() / stride);
      // Both commands fill the same list: 34 takes draw numbers as they come, 35 packs three words
      // into one key. Command 35 with 30 bytes left gives 30 / 12 = 2 entries, whatever count was
      // announced.
      std::vector<u32> values(entries);
      for (u32& value : values) {
        if (type == 34) {
          value = body.u32Value();
        } else {
          const u16 renderer = u16(body.u32Value());
          const u8 technique = u8(body.u32Value());
          const u8 pass = u8(body.u32Value());
          value = makeMaterialKey(renderer, technique, pass);
        }
      }
      video::IVideoDriver* driver = getDriver();
      if (!driver) break;
      // An empty list still reaches the driver, as a range from null to null, instead of being
      // dropped here.
      const u32* first = values.empty() ? nullptr : values.data();
      const u32* last = values.empty() ? nullptr : values.data() + values.size();
      if (type == 34)
        driver->setSkippedDrawUids(first, last);
      else
        driver->setSkippedMaterialKeys(first, last);
      break;
    }
    case 33: {
      const u32 count = body.u32Value();
      // Never more triples than the body holds.
      const u32 triples = std::min<u32>(count, body.available() / 12);
      // Three consecutive numbers per pass, the layout sendRequestedPassDescriptions indexes with
      // 3 * i. They stay signed, so a negative technique or pass is turned down there.
      std::vector<s32> passes(size_t(triples) * 3);
      for (s32& value : passes) value = s32(body.u32Value());
      sendRequestedPassDescriptions(passes.data(), s32(triples));
      break;
    }
    case 38: {
      const u16 renderer = u16(body.u32Value());
      const u8 technique = u8(body.u32Value());
      const u8 pass = u8(body.u32Value());
      const u32 stage = body.u32Value();
      const u32 value0 = body.u32Value();
      const u32 value1 = body.u32Value();
      const u32 value2 = body.u32Value();
      storePassCosts(makeMaterialKey(renderer, technique, pass), stage, value0, value1, value2);
      break;
    }
    default:
      // Unknown numbers are ignored.
      break;
  }
}

void CDebugger::sendEventTypes() {
  // mPacket is one buffer shared by the senders, so the lock is held from Begin to Send; otherwise
  // two packets could mix. It is recursive because helpers such as writeBufferRecord take it
  // again.
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  mPacket.Begin(PACKET_EVENT_TYPES);
  mPacket.WriteUInt32(EDE_COUNT);
  for (u32 type = 0; type < EDE_COUNT; ++type) {
    mPacket.WriteString(getEventName(type));
    mPacket.WriteBool(mBreakOnType[type]);
  }
  // The breakpoint kinds follow as a counted list. A name's position is the kind number that
  // command 17 sends back: 0 for textures, 1 for material renderers.
  mPacket.WriteUInt32(2);
  mPacket.WriteString("Texture");
  mPacket.WriteString("Material Renderer");
  Send(mPacket);
}

// ---- buffer registry ----

void CDebugger::registerBuffer(video::IBuffer* buffer) {
  // Registering a buffer again keeps its first handle: try_emplace then changes nothing, and the
  // counter moves on just for a real insertion.
  if (!buffer) return;
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  // One search of the registry: a large level registers its buffers by the
  // hundred thousand.
  if (mRegisteredBuffers.try_emplace(buffer, mNextBufferHandle).second) ++mNextBufferHandle;
}

// Has to run before the buffer's memory is released: sendBuffers reads through the registered
// pointers, and a new buffer at the same address would inherit the old handle.
void CDebugger::unregisterBuffer(video::IBuffer* buffer) {
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  // A buffer made before the debugger was never registered: nothing to do.
  mRegisteredBuffers.erase(buffer);
}

size_t CDebugger::getRegisteredBufferCount() const {
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  return mRegisteredBuffers.size();
}

void CDebugger::sendBuffers() {
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  mPacket.Begin(PACKET_BUFFERS);
  // The lock keeps the registry unchanged between this count and the records, so the two agree.
  // The records are written without contents, so no buffer gets mapped for the listing.
  mPacket.WriteUInt32(u32(mRegisteredBuffers.size()));
  for (const auto& entry : mRegisteredBuffers) writeBufferRecord(entry.first, false);
  Send(mPacket);
}

// ---- shader cost table ----

void CDebugger::storePassCosts(u32 key, u32 stage, u32 value0, u32 value1, u32 value2) {
  // Only stages 0 and 1 have an entry.
  if (stage >= 2) return;
  // The size limit holds for new keys alone; a key already in the table can still be updated when
  // it is full.
  auto found = mPassCosts.find(key);
  if (found == mPassCosts.end()) {
    // A peer cannot grow the table without end.
    if (mPassCosts.size() >= MAX_PASS_COST_KEYS) return;
    found = mPassCosts.emplace(key, SPassCosts()).first;
  }
  // One command fills one stage; the key's other stage keeps what it had.
  found->second.stages[stage] = {value0, value1, value2};
  // With its costs stored the key is skipped by sendPassDescriptions on that ground, so the entry
  // among the described passes is no longer needed.
  mDescribedPasses.erase(key);
}

// Returns null when no costs are stored for the key; otherwise the pointer leads into the table
// itself, not to a copy.
const SPassCosts* CDebugger::findPassCosts(u32 key) const {
  const auto found = mPassCosts.find(key);
  return found == mPassCosts.end() ? nullptr : &found->second;
}

}  // namespace orvane::debugger
