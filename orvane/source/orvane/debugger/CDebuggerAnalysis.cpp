// The GPU analysis packets: the progress of a running analysis (73) and the
// analysed frame (71). Both are built on the render thread, which also
// serves the commands.
#include "orvane/debugger/CDebugger.h"
#include "orvane/debugger/CGPUAnalyzer.h"
#include "tbx/debugger/packet.h"

namespace orvane::debugger {

// Uses a packet of its own instead of the shared mPacket, so it needs no packet lock;
// sendAnalysisResult does the same.
void CDebugger::sendAnalysisProgress(u32 drawCallCount) {
  tbx::debugger::PacketWriter packet;
  packet.Begin(PACKET_ANALYSIS_PROGRESS);
  packet.WriteUInt32(drawCallCount);
  Send(packet);
}

// Writes four lists, each preceded by its length: counter names, frame buffers, draw calls and
// coverage masks. The order is part of the format, since nothing in the packet marks where a list
// begins.
void CDebugger::sendAnalysisResult(const CGPUAnalyzer& analyzer) {
  tbx::debugger::PacketWriter packet;
  packet.Begin(PACKET_ANALYSIS_RESULT);
  // Signed values travel as the same 32 bits, so -1 is written as 0xFFFFFFFF and must be read back
  // as signed.
  const auto s32Value = [&packet](s32 value) { packet.WriteUInt32(static_cast<u32>(value)); };

  const std::vector<core::stringc>& names = analyzer.getCounterNames();
  s32Value(static_cast<s32>(names.size()));
  for (const core::stringc& name : names) packet.WriteString(name.c_str());

  const auto& frameBuffers = analyzer.getFrameBuffers();
  s32Value(static_cast<s32>(frameBuffers.size()));
  for (const CGPUAnalyzer::CFrameBufferPtr& frameBuffer : frameBuffers) {
    const CGPUAnalyzer::SFrameDesc& desc = frameBuffer->getDesc();
    packet.WriteString(desc.Name.c_str());
    s32Value(desc.Size.Width);
    s32Value(desc.Size.Height);
    s32Value(desc.SubId);
    s32Value(desc.Orientation);
    const CGPUAnalyzer::CFrameBuffer::SPlane& image = frameBuffer->getPlane(0);
    // The bytes-per-pixel field also tells whether an image follows: 0 means there are no pixels
    // and the next frame buffer comes directly after it.
    if (image.Pixels.empty()) {
      s32Value(0);
    } else {
      s32Value(static_cast<s32>(image.BytesPerPixel));
      packet.Write(image.Pixels.data(), static_cast<u32>(image.Pixels.size()));
    }
  }

  const auto& drawCalls = analyzer.getDrawCalls();
  s32Value(static_cast<s32>(drawCalls.size()));
  for (const CGPUAnalyzer::CDrawCallPtr& drawCall : drawCalls) {
    const CGPUAnalyzer::CFrameBuffer* frameBuffer = drawCall->getFrameBuffer();
    // An index of -1 stands for a draw call without a frame buffer.
    s32Value(frameBuffer ? frameBuffer->getIndex() : -1);
    const std::vector<s32>& values = drawCall->getValues();
    packet.WriteUInt32(static_cast<u32>(values.size()));
    for (s32 value : values) s32Value(value);
    const std::map<s32, s32>& links = drawCall->getCoverageLinks();
    s32Value(static_cast<s32>(links.size()));
    // The map is walked in ascending order of counter, so the pairs arrive sorted.
    for (const auto& [counter, mask] : links) {
      s32Value(counter);
      s32Value(mask);
    }
  }

  const auto& masks = analyzer.getCoverageMasks();
  s32Value(static_cast<s32>(masks.size()));
  for (const CGPUAnalyzer::CCoverageMaskPtr& mask : masks) {
    // The owner's rank is turned into a zero-based number, rank 1 becoming 0, and a mask without
    // an owner gets -1.
    s32Value(mask->getOwner() ? mask->getOwner()->getRank() - 1 : -1);
    const core::position2d<s32> origin = mask->getOrigin();
    const core::dimension2d<s32> size = mask->getSize();
    s32Value(origin.X);
    s32Value(origin.Y);
    s32Value(size.Width);
    s32Value(size.Height);
    s32Value(mask->getPixelCount());
    s32Value(mask->getChunkCount());
    // Two chunk entries are written whatever the chunk count says. An empty one is just a size of
    // 0, which keeps the layout of each mask the same.
    for (s32 chunk = 0; chunk < 2; ++chunk) {
      u32 size = 0;
      const u8* bytes = mask->getChunk(chunk, size);
      packet.WriteUInt32(size);
      if (bytes && size) packet.Write(bytes, size);
    }
  }
  Send(packet);
}

}  // namespace orvane::debugger
